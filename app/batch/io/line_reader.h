// Lines of an input, read in large blocks into a buffer of a fixed size: whatever an
// input holds (a line of gigabytes, /dev/zero), the reader's memory stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/text_encodings.h"
#include "app/batch/core/texts.h"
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
  // A line with a byte the input's encoding does not allow (see fault()), not kept.
  Undecodable,
  End,  // the end of the input, or a read error (then failed() is true)
};

// How much of a UTF-16 input one read asks for: decoded, it fits where a block of
// UTF-8 would.
inline constexpr std::size_t UTF16_BLOCK = 1 << 19;

// Why a line was Undecodable: its first byte that does not fit, and where the
// encoding was decided (the line's number; 0 when --encoding gave it).
struct EncodingFault {
  unsigned char byte = 0;
  Encoding encoding = Encoding::Utf8;
  std::uint64_t decidedAt = 0;
};

// The reason of an Undecodable line: the byte, the encoding and where it was decided.
Text encodingFaultText(const EncodingFault& fault);

// Reads whatever the descriptor has (a pipe's rows are handled as they come), and
// retries an interrupted read. Every line comes out as UTF-8, decoded once here so
// that everything after the reader sees one text whichever way a file was saved:
// an input that starts with a UTF-16 byte order mark is decoded as it comes (the
// mark itself into the UTF-8 one). Any other is decided at its first line holding a
// byte above 0x7F: UTF-8 when that line is well-formed UTF-8, else Windows-1250.
// The input is streamed and cannot be read again, so a later line that does not
// fit the decision is Undecodable, as is a byte Windows-1250 leaves undefined. An
// encoding given (--encoding) holds from the first byte, UTF-16 without a mark
// too. The lines, their limit and their line ends are those of the decoded text.
class LineReader {
 public:
  explicit LineReader(int fd, Encoding given = Encoding::Automatic);
  // The next line with its line end (none on a last line without one); the view
  // lives until the next call. TooLong as soon as a line is known to be longer than
  // MAX_LINE_BYTES, with no line given: the caller decides whether to go on, and
  // the next call starts after that line's end.
  LineStatus next(std::string_view& line);
  // After Undecodable: why.
  const EncodingFault& fault() const { return fault_; }
  // The input's encoding as read so far: Automatic while no line has decided it.
  Encoding encoding() const { return encoding_; }
  bool failed() const { return failed_; }
  int error() const { return error_; }
  // Bytes of the input as it is stored, before any decoding.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  LineStatus nextRaw(std::string_view& line);
  // The line as UTF-8, by the encoding decided (or deciding it).
  LineStatus decoded(std::string_view& line);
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
  Encoding given_;
  Encoding encoding_ = Encoding::Automatic;
  std::uint64_t lines_ = 0;      // lines given so far, too long ones included
  std::uint64_t decidedAt_ = 0;  // the line that decided the encoding
  std::string decodedLine_;      // a Windows-1250 line as UTF-8
  EncodingFault fault_;
};

}  // namespace batch
