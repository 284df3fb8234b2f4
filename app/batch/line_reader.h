// Lines of an input, of any length, read in large blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// Reads whatever the descriptor has (a pipe's rows are handled as they come), and
// retries an interrupted read.
class LineReader {
 public:
  explicit LineReader(int fd);
  // The next line with its line end (none on a last line without one); false at the
  // end of input or on a read error (then failed() is true). The view lives until
  // the next call.
  bool next(std::string_view& line);
  bool failed() const { return failed_; }
  int error() const { return error_; }
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  bool fill();

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line end
  bool atEnd_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace batch
