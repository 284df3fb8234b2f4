#include "app/batch/io/line_reader.h"

#include <cerrno>
#include <cstring>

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

// A line that is not too long, its line end and a block to read into.
LineReader::LineReader(int fd) : fd_(fd), buffer_(MAX_LINE_BYTES + 2 + BLOCK) {}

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
  while (n == 1 && (static_cast<unsigned char>(buffer_[0]) | 1) == 0xFF) {
    const long more = readRaw(buffer_.data() + 1, UTF16_BLOCK - 1);
    if (more < 0) return -1;
    if (more == 0) break;
    n += more;
  }
  ByteOrder order;
  if (n < 0 || !utf16ByteOrderMark(buffer_.data(), static_cast<std::size_t>(n), order)) return n;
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
