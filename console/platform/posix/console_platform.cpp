// The console streams' system services on a POSIX system: the standard streams are
// descriptors 0, 1 and 2.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform.h"
#include "console/platform/posix/system_error_codes.h"

namespace platform {
namespace {

int descriptorOf(StandardStream which) {
  switch (which) {
    case StandardStream::Input:
      return STDIN_FILENO;
    case StandardStream::Output:
      return STDOUT_FILENO;
    case StandardStream::Error:
      return STDERR_FILENO;
  }
  return -1;
}

// A descriptor set non-blocking by whoever started us is waited on, not failed:
// the program has nothing else to do meanwhile.
void waitUntilReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool mustWait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

Handle standardHandle(StandardStream which) noexcept {
  const int fd = descriptorOf(which);
  // A standard descriptor the process was started without is no handle at all.
  return fcntl(fd, F_GETFD) == -1 ? NO_HANDLE : static_cast<Handle>(fd);
}

DeviceKind deviceKind(Handle handle) noexcept {
  struct stat status;
  if (fstat(static_cast<int>(handle), &status) != 0) return DeviceKind::Undetermined;
  return S_ISCHR(status.st_mode) ? DeviceKind::Character : DeviceKind::Other;
}

ReadResult readBytes(Handle handle, void* buffer, std::size_t capacity) noexcept {
  const int fd = static_cast<int>(handle);
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR) continue;
    if (!mustWait(errno)) return {0, posix::systemErrorCode(errno)};
    waitUntilReady(fd, POLLIN);
  }
}

std::int32_t writeBytes(Handle handle, const void* bytes, std::size_t count) noexcept {
  const int fd = static_cast<int>(handle);
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(fd, next, count);
    if (n > 0) {
      // A short write is no failure: the rest goes out with the next call.
      next += n;
      count -= static_cast<std::size_t>(n);
    } else if (n == 0 || mustWait(errno)) {
      waitUntilReady(fd, POLLOUT);
    } else if (errno != EINTR) {
      return posix::systemErrorCode(errno);
    }
  }
  return 0;
}

void markConsoleProgram() noexcept {
  // Writing into a pipe whose reader has gone must fail with EPIPE, which the
  // output stream reports, instead of killing the process without a word.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void exitProcess(int exitCode) noexcept {
  _exit(exitCode);
}

}  // namespace platform
