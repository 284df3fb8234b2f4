#include "console/platform/posix/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform/posix/system_error_codes.h"

namespace platform {
namespace {

bool mustWait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// The requests a held write keeps back. The fault signals are never among them: a
// fault while writing must still reach its handler.
constexpr int REQUEST_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// 0, or the errno value of a wait that cannot be made.
int waitForEvents(int fd, short events, const sigset_t* mask) noexcept {
  pollfd entry{fd, events, 0};
#if defined(__EMSCRIPTEN__)
  // The browser page's runtime has no ppoll, and no signals for a mask to hold.
  (void)mask;
  while (poll(&entry, 1, -1) < 0) {
#else
  while (ppoll(&entry, 1, nullptr, mask) < 0) {
#endif
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int writeWhole(int fd, const void* bytes, std::size_t count, Requests requests,
               WhenFull whenFull) noexcept {
  // Held, a request cannot end the process in the middle of a write, so what one
  // write call puts out arrives whole. Every wait runs under the mask from before
  // (ppoll sets it for exactly the wait), so a request still ends a write that cannot
  // get out.
  const bool hold = requests == Requests::HeldDuringEachWrite;
  sigset_t before;
  if (hold) {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : REQUEST_SIGNALS) sigaddset(&held, signalNumber);
    pthread_sigmask(SIG_BLOCK, &held, &before);
  }
  const sigset_t* waitMask = hold ? &before : nullptr;
  const char* next = static_cast<const char*>(bytes);
  int error = 0;
  while (count > 0 && error == 0) {
    // A blocking descriptor would stall inside the write itself, with the requests
    // held; wait for room first where they can arrive. A wait the system refuses
    // leaves the decision to the write.
    if (hold) waitForEvents(fd, POLLOUT, waitMask);
    const ssize_t n = write(fd, next, count);
    if (n > 0) {
      // A short write is no failure: the rest goes out with the next call.
      next += n;
      count -= static_cast<std::size_t>(n);
    } else if (n == 0 || mustWait(errno)) {
      if (whenFull == WhenFull::Wait)
        error = waitForEvents(fd, POLLOUT, waitMask);
      else
        error = n == 0 ? EIO : errno;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (hold) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

namespace posix {

std::int32_t waitUntilReady(int fd, short events, const sigset_t* mask) noexcept {
  const int error = waitForEvents(fd, events, mask);
  return error == 0 ? 0 : systemErrorCode(error);
}

std::int32_t writeAll(int fd, const void* bytes, std::size_t count, Requests requests) noexcept {
  const int error = writeWhole(fd, bytes, count, requests, WhenFull::Wait);
  return error == 0 ? 0 : systemErrorCode(error);
}

}  // namespace posix
}  // namespace platform
