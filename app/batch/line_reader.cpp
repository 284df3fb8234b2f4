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
constexpr std::size_t BLOCK = 1 << 20;
}

LineReader::LineReader(int fd) : fd_(fd), buffer_(2 * BLOCK) {}

namespace {
long readSome(int fd, char* into, std::size_t size) {
#ifdef _WIN32
  return _read(fd, into, static_cast<unsigned>(size > 0x40000000u ? 0x40000000u : size));
#else
  return ::read(fd, into, size);
#endif
}
}  // namespace

// Moves what is left to the front and reads more behind it; the buffer grows only
// when a single line fills it.
bool LineReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < BLOCK) buffer_.resize(buffer_.size() * 2);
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

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* newline = std::memchr(start + scanned_, '\n', available - scanned_);
    if (newline) {
      const std::size_t length =
          static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      line = std::string_view(start, length);
      begin_ += length;
      scanned_ = 0;
      return true;
    }
    scanned_ = available;
    if (!fill()) {
      if (failed_ || end_ == begin_) return false;
      // The last line, without a line end.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
  }
}

}  // namespace batch
