// Waiting on and writing to a descriptor until the work is done, for the console
// streams and for the failure report alike, their failures as the home platform's
// system error codes.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

#include "console/platform/whole_write.h"

namespace platform::posix {

// Waits until `fd` is ready for `events` (or has hung up or failed, which the next
// read or write then finds out). `mask`, when given, is the signal mask in force
// during the wait. 0, or the system error code of a wait that cannot be made: a
// descriptor that can never be waited on is a failure of its stream, not a reason
// to spin.
std::int32_t waitUntilReady(int fd, short events, const sigset_t* mask = nullptr) noexcept;

// Writes all `count` bytes through writeWhole, waiting on a non-blocking descriptor
// without room. 0, or the system error code of the write or the wait that failed.
std::int32_t writeAll(int fd, const void* bytes, std::size_t count, Requests requests) noexcept;

}  // namespace platform::posix
