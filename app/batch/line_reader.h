// Lines of an input, of any length, read in large blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

class LineReader {
 public:
  explicit LineReader(std::FILE* file);
  // The next line with its line end (none on a last line without one); false at the
  // end of input or on a read error (then failed() is true). The view lives until
  // the next call.
  bool next(std::string_view& line);
  bool failed() const { return failed_; }
  int error() const { return error_; }
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  bool fill();

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line end
  bool atEnd_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace batch
