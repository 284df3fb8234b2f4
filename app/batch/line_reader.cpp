#include "app/batch/line_reader.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace batch {

namespace {

// One read asks for this much at least: a pipe or a file is read in few calls.
constexpr std::size_t BLOCK = 1 << 20;

long readSome(int fd, char* into, std::size_t size) {
#ifdef _WIN32
  return _read(fd, into, static_cast<unsigned>(size > 0x40000000u ? 0x40000000u : size));
#else
  return ::read(fd, into, size);
#endif
}

// The length of a line's text without its line end, when `bytes` are all that is
// known of it yet: a carriage return at the end may be the first half of CR LF.
std::size_t textLength(const char* start, std::size_t bytes) {
  return bytes > 0 && start[bytes - 1] == '\r' ? bytes - 1 : bytes;
}

}  // namespace

// A line that is not too long, its line end and a block to read into.
LineReader::LineReader(int fd) : fd_(fd), buffer_(MAX_LINE_BYTES + 2 + BLOCK) {}

// Moves what is left to the front and reads more behind it. What is left is part of
// one line not longer than MAX_LINE_BYTES and its CR, so a block always fits.
bool LineReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  long n;
  do {
    n = readSome(fd_, buffer_.data() + end_, buffer_.size() - end_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    atEnd_ = true;
    if (n < 0) {
      failed_ = true;
      error_ = errno;
    }
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  bytesRead_ += static_cast<std::uint64_t>(n);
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
