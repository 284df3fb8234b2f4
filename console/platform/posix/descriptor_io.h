// Waiting on and writing to a descriptor until the work is done, for the console
// streams and for the failure report alike.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace platform::posix {

// Waits until `fd` is ready for `events` (or has hung up or failed, which the next
// read or write then finds out). `mask`, when given, is the signal mask in force
// during the wait. 0, or the system error code of a wait that cannot be made: a
// descriptor that can never be waited on is a failure of its stream, not a reason
// to spin.
std::int32_t waitUntilReady(int fd, short events, const sigset_t* mask = nullptr) noexcept;

// How a write treats the requests to end the process (interrupt, termination,
// hang-up, quit) that arrive meanwhile.
enum class Requests {
  Delivered,           // as they come
  HeldDuringEachWrite  // held back while a write system call runs, let in while waiting
};

// Writes all `count` bytes: an interrupted write is made again, a short one is
// continued, and a non-blocking descriptor without room is waited on. 0, or the
// system error code of the write or the wait that failed.
std::int32_t writeAll(int fd, const void* bytes, std::size_t count, Requests requests) noexcept;

}  // namespace platform::posix
