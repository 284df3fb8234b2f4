// The few operating-system services the console streams and the end of a run rest on.
//
// Everything above this seam is the same on every platform: it sees opaque handles,
// a device kind, byte counts and error codes numbered as the home platform numbers
// its system errors (so a report shows the same number wherever the program runs).
// Each platform supplies these functions in console/platform/<name>/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// An open standard stream; opaque above the seam.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

enum class StandardStream { Input, Output, Error };

// The stream's handle, or NO_HANDLE when the process has none.
Handle standardHandle(StandardStream which) noexcept;

enum class DeviceKind {
  Undetermined,  // the system could not tell
  Character,     // an interactive console or another character device
  Other,         // disk file, pipe, socket
};

DeviceKind deviceKind(Handle handle) noexcept;

// Home-platform system error codes the streams themselves look at.
inline constexpr std::int32_t BROKEN_PIPE_ERROR = 109;  // a read from a pipe whose writer left

struct ReadResult {
  std::size_t count;   // bytes read; 0 at end of input
  std::int32_t error;  // 0, or the system error code
};

// One read of at most `capacity` bytes. Waits until there is something to return;
// an interrupted or not-yet-ready read is retried, never reported.
ReadResult readBytes(Handle handle, void* buffer, std::size_t capacity) noexcept;

// Writes all `count` bytes; 0, or the system error code of the write that failed.
std::int32_t writeBytes(Handle handle, const void* bytes, std::size_t count) noexcept;

// Once, first thing: marks the process as a console program. Failures are then
// reported on standard error, and the streams can report every failure of theirs
// as a code (a write into a closed pipe must fail, not kill the process).
void markConsoleProgram() noexcept;

// Ends the process at once with `exitCode`.
[[noreturn]] void exitProcess(int exitCode) noexcept;

}  // namespace platform
