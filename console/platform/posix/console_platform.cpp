// The console streams' system services on a POSIX system: the standard streams are
// descriptors 0, 1 and 2.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform.h"
#include "console/platform/posix/descriptor_io.h"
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

// A descriptor set non-blocking by whoever started us is waited on, not failed: the
// program has nothing else to do meanwhile.
ReadResult readBytes(Handle handle, void* buffer, std::size_t capacity) noexcept {
  const int fd = static_cast<int>(handle);
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR) continue;
    if (!mustWait(errno)) return {0, posix::systemErrorCode(errno)};
    const std::int32_t error = posix::waitUntilReady(fd, POLLIN);
    if (error != 0) return {0, error};
  }
}

std::int32_t writeBytes(Handle handle, const void* bytes, std::size_t count) noexcept {
  return posix::writeAll(static_cast<int>(handle), bytes, count, Requests::Delivered);
}

void markConsoleProgram() noexcept {
  // Writing into a pipe whose reader has gone must fail with EPIPE, and writing
  // beyond the file-size limit with EFBIG, which the output stream reports, instead
  // of killing the process without a word.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void exitProcess(int exitCode) noexcept {
  _exit(exitCode);
}

}  // namespace platform
