// Lines of an input, read in large blocks into a buffer of a fixed size: whatever an
// input holds (a line of gigabytes, /dev/zero), the reader's memory stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/batch/io/utf16_decoder.h"

namespace batch {

// The longest line, its line end (LF or CR LF) not counted. A row needs some 100
// bytes; 64 KiB leaves room for any comment or point number a person writes, and
// keeps a line of every chunk of rows in flight small. A longer one is a row that
// fails (LineTooLong), or a points list that cannot be read.
inline constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

enum class LineStatus {
  Line,     // a line, as long as MAX_LINE_BYTES at most
  TooLong,  // a longer one, not kept
  End,      // the end of the input, or a read error (then failed() is true)
};

// How much of a UTF-16 input one read asks for: decoded, it fits where a block of
// UTF-8 would.
inline constexpr std::size_t UTF16_BLOCK = 1 << 19;

// Reads whatever the descriptor has (a pipe's rows are handled as they come), and
// retries an interrupted read. An input that starts with a UTF-16 byte order mark
// is decoded into UTF-8 as it comes (the mark itself into the UTF-8 one): the lines,
// their limit and their line ends are those of the decoded text.
class LineReader {
 public:
  explicit LineReader(int fd);
  // The next line with its line end (none on a last line without one); the view
  // lives until the next call. TooLong as soon as a line is known to be longer than
  // MAX_LINE_BYTES, with no line given: the caller decides whether to go on, and
  // the next call starts after that line's end.
  LineStatus next(std::string_view& line);
  bool failed() const { return failed_; }
  int error() const { return error_; }
  // Bytes of the input as it is stored, before any decoding.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  bool fill();
  // One read into `into`, retried when interrupted: the bytes read, 0 at the end,
  // or -1 on an error (failed() is then true).
  long readRaw(char* into, std::size_t size);
  // The first read: at least the two bytes of a UTF-16 byte order mark, when the
  // input may start with one, and the decoder when it does.
  long readStart();
  long readDecoded();
  // Drops the rest of a line that was too long; false when the input ended first.
  bool skipRestOfLine();

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line end
  bool skipping_ = false;    // in the middle of a line that was too long
  bool atEnd_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool started_ = false;
  std::unique_ptr<Utf16Decoder> decoder_;  // a UTF-16 input only
  std::vector<char> raw_;                  // its bytes before decoding
};

}  // namespace batch
