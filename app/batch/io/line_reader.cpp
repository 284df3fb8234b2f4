#include "app/batch/io/line_reader.h"

#include <cerrno>
#include <cstring>

#include "app/batch/core/quoted_text.h"
#include "app/batch/system/input_files.h"

namespace batch {

namespace {

// One read asks for this much at least: a pipe or a file is read in few calls.
constexpr std::size_t BLOCK = 1 << 20;
static_assert(maxDecodedBytes(UTF16_BLOCK) <= BLOCK);

// The length of a line's text without its line end, when `bytes` are all that is
// known of it yet: a carriage return at the end may be the first half of CR LF.
std::size_t textLength(const char* start, std::size_t bytes) {
  return bytes > 0 && start[bytes - 1] == '\r' ? bytes - 1 : bytes;
}

}  // namespace

Text encodingFaultText(const EncodingFault& fault) {
  const std::string byte = escapedText(std::string(1, static_cast<char>(fault.byte)));
  if (fault.decidedAt == 0)
    return Text(TextCode::NotInGivenEncoding, byte, encodingName(fault.encoding));
  return Text(TextCode::NotInEncoding, byte, encodingName(fault.encoding),
              std::to_string(fault.decidedAt));
}

// A line that is not too long, its line end and a block to read into.
LineReader::LineReader(int fd, Encoding given)
    : fd_(fd), buffer_(MAX_LINE_BYTES + 2 + BLOCK), given_(given) {
  if (given == Encoding::Utf8 || given == Encoding::Windows1250) encoding_ = given;
}

long LineReader::readRaw(char* into, std::size_t size) {
  const long n = readInput(fd_, into, size);
  if (n < 0) {
    failed_ = true;
    error_ = errno;
    return -1;
  }
  bytesRead_ += static_cast<std::uint64_t>(n);
  return n;
}

// Asks for no more than a UTF-16 block, so that a UTF-16 input's first bytes can
// be decoded into the buffer in place of themselves. 0xFF and 0xFE start no UTF-8
// text: only after one of them is a second byte waited for.
long LineReader::readStart() {
  started_ = true;
  long n = readRaw(buffer_.data(), UTF16_BLOCK);
  // An 8-bit encoding given reads a mark's bytes as its characters.
  if (encoding_ != Encoding::Automatic) return n;
  while (given_ == Encoding::Automatic && n == 1 &&
         (static_cast<unsigned char>(buffer_[0]) | 1) == 0xFF) {
    const long more = readRaw(buffer_.data() + 1, UTF16_BLOCK - 1);
    if (more < 0) return -1;
    if (more == 0) break;
    n += more;
  }
  ByteOrder order = given_ == Encoding::Utf16Be ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
  if (n < 0) return n;
  if (given_ == Encoding::Automatic &&
      !utf16ByteOrderMark(buffer_.data(), static_cast<std::size_t>(n), order))
    return n;
  encoding_ = order == ByteOrder::BigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
  decoder_ = std::make_unique<Utf16Decoder>(order);
  raw_.assign(buffer_.data(), buffer_.data() + n);
  raw_.resize(UTF16_BLOCK);
  return static_cast<long>(
      decoder_->decode(raw_.data(), static_cast<std::size_t>(n), buffer_.data()));
}

// A block of a UTF-16 input, decoded behind what is left. Its end may leave half
// a character (then nothing is added this time), and the decoder's last word.
long LineReader::readDecoded() {
  const long n = readRaw(raw_.data(), raw_.size());
  if (n < 0) return -1;
  if (n == 0) {
    const std::size_t last = decoder_->finish(buffer_.data() + end_);
    atEnd_ = true;
    return static_cast<long>(last);
  }
  return static_cast<long>(
      decoder_->decode(raw_.data(), static_cast<std::size_t>(n), buffer_.data() + end_));
}

// Moves what is left to the front and reads more behind it. What is left is part of
// one line not longer than MAX_LINE_BYTES and its CR, so a block always fits (a
// decoded UTF-16 block as well: maxDecodedBytes(UTF16_BLOCK) < BLOCK).
bool LineReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  long n;
  if (!started_)
    n = readStart();
  else if (decoder_)
    n = readDecoded();
  else
    n = readRaw(buffer_.data() + end_, buffer_.size() - end_);
  if (n < 0 || (n == 0 && !decoder_)) {
    atEnd_ = true;
    return false;
  }
  // A decoder's block may add nothing yet (half a character): read on.
  if (n == 0) return !atEnd_;
  end_ += static_cast<std::size_t>(n);
  return true;
}

bool LineReader::skipRestOfLine() {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    if (newline) {
      begin_ += static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      skipping_ = false;
      return true;
    }
    begin_ = end_;
    if (!fill()) return false;
  }
}

LineStatus LineReader::next(std::string_view& line) {
  const LineStatus status = nextRaw(line);
  if (status == LineStatus::End) return status;
  ++lines_;
  if (status != LineStatus::Line || decoder_) return status;
  return decoded(line);
}

LineStatus LineReader::decoded(std::string_view& line) {
  if (encoding_ == Encoding::Automatic) {
    // Lines of ASCII alone are the same text in either encoding.
    if (!holdsNonAscii(line)) return LineStatus::Line;
    encoding_ =
        firstNonUtf8(line) == std::string_view::npos ? Encoding::Utf8 : Encoding::Windows1250;
    decidedAt_ = lines_;
  }
  std::size_t bad;
  if (encoding_ == Encoding::Utf8) {
    bad = firstNonUtf8(line);
    if (bad == std::string_view::npos) return LineStatus::Line;
  } else {
    if (!holdsNonAscii(line)) return LineStatus::Line;
    decodedLine_.clear();
    bad = appendWindows1250(line, decodedLine_);
    if (bad == std::string_view::npos) {
      // The limit is the decoded text's, as it is for UTF-16.
      if (textLength(decodedLine_.data(), decodedLine_.size() - (decodedLine_.back() == '\n')) >
          MAX_LINE_BYTES)
        return LineStatus::TooLong;
      line = decodedLine_;
      return LineStatus::Line;
    }
  }
  fault_ = {static_cast<unsigned char>(line[bad]), encoding_, decidedAt_};
  return LineStatus::Undecodable;
}

LineStatus LineReader::nextRaw(std::string_view& line) {
  if (skipping_ && !skipRestOfLine()) return LineStatus::End;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* newline = std::memchr(start + scanned_, '\n', available - scanned_);
    if (newline) {
      const std::size_t length =
          static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      begin_ += length;
      scanned_ = 0;
      if (textLength(start, length - 1) > MAX_LINE_BYTES) return LineStatus::TooLong;
      line = std::string_view(start, length);
      return LineStatus::Line;
    }
    if (textLength(start, available) > MAX_LINE_BYTES) {
      // Known to be too long before its end: the rest is dropped as it comes.
      begin_ = end_;
      scanned_ = 0;
      skipping_ = true;
      return LineStatus::TooLong;
    }
    scanned_ = available;
    if (!fill()) {
      if (failed_ || end_ == begin_) return LineStatus::End;
      // The last line, without a line end.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      scanned_ = 0;
      return LineStatus::Line;
    }
  }
}

}  // namespace batch
