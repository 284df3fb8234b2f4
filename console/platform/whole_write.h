// Writing a block whole to a descriptor: the one loop behind the dialogue's streams
// and failure report and the batch program's results. A write call may take only
// part of a block (a pipe, a signal's interruption); the rest follows with the next
// call, so that a reader never meets half a block where the writer meant a whole.
// No heap and no stdio: the dialogue writes its failure report through it.
#pragma once

#include <cstddef>

namespace platform {

// What the writer itself does with the requests to end the process (interrupt,
// termination, hang-up, quit) that arrive during a write.
enum class Requests {
  // As they come, to whatever handles them. A program whose handler holds a
  // request back until its block is out (the batch program's, app/batch/system/
  // signals.h) writes this way: a per-thread mask would send the request to another
  // of its threads instead.
  Delivered,
  // Blocked while each write system call runs, let in while waiting for room, so
  // that a request still ends a write that cannot get out. On Windows, which has no
  // signal mask, as Delivered.
  HeldDuringEachWrite,
};

// What a descriptor that takes nothing now gets: one set non-blocking and full, or a
// write call that moved no byte.
enum class WhenFull {
  Wait,  // for room, as long as it takes
  Fail,  // the write fails: EAGAIN as the system said it, EIO for no byte moved
};

// Writes all `count` bytes: an interrupted write call is made again and a short one
// continued. 0, or the errno value of the write call or the wait that failed.
// Windows' C runtime descriptors block until a call is done, so there a call that
// moves no byte fails with EIO whatever `whenFull` says.
int writeWhole(int fd, const void* bytes, std::size_t count, Requests requests,
               WhenFull whenFull) noexcept;

}  // namespace platform
