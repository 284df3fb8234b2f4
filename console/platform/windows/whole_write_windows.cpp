// Writing a block whole to a C runtime descriptor on Windows: the batch program's
// results. The dialogue's streams write to the system's handles instead
// (console_windows.cpp).
#include <io.h>

#include <cerrno>

#include "console/platform/whole_write.h"

namespace platform {

// A runtime descriptor blocks until a call is done and has no signal mask to hold
// (Windows runs a Ctrl+C handler on a thread of its own): `requests` and `whenFull`
// change nothing here.
int writeWhole(int fd, const void* bytes, std::size_t count, Requests, WhenFull) noexcept {
  // One call takes an unsigned count; 1 GiB a call stays far below its limit.
  constexpr std::size_t MAX_CALL = 0x40000000u;
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const int n = _write(fd, next, static_cast<unsigned>(count > MAX_CALL ? MAX_CALL : count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? EIO : errno;
    next += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace platform
