// The console streams' system services on Windows: the standard handles, one
// ReadFile or WriteFile per buffer, and the system's own error codes as they are.
#include <windows.h>

#include "console/platform.h"

namespace platform {
namespace {

DWORD selectorOf(StandardStream which) {
  switch (which) {
    case StandardStream::Input:
      return STD_INPUT_HANDLE;
    case StandardStream::Output:
      return STD_OUTPUT_HANDLE;
    case StandardStream::Error:
      return STD_ERROR_HANDLE;
  }
  return STD_ERROR_HANDLE;
}

HANDLE toSystem(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// One call moves at most this much; the streams never ask for more than a buffer.
DWORD clampedCount(std::size_t count) {
  constexpr std::size_t MAX_CALL = 0x7FFFFFFF;
  return static_cast<DWORD>(count < MAX_CALL ? count : MAX_CALL);
}

std::int32_t lastError() {
  return static_cast<std::int32_t>(GetLastError());
}

}  // namespace

Handle standardHandle(StandardStream which) noexcept {
  const HANDLE handle = GetStdHandle(selectorOf(which));
  // INVALID_HANDLE_VALUE is the one answer that means "none"; it is NO_HANDLE here.
  return handle == INVALID_HANDLE_VALUE ? NO_HANDLE : reinterpret_cast<Handle>(handle);
}

DeviceKind deviceKind(Handle handle) noexcept {
  // FILE_TYPE_UNKNOWN is also the answer for a kind the system does not name; only
  // a failed call leaves an error behind, so the stale one is cleared first.
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(toSystem(handle));
  if (type == FILE_TYPE_CHAR) return DeviceKind::Character;
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return DeviceKind::Undetermined;
  return DeviceKind::Other;
}

ReadResult readBytes(Handle handle, void* buffer, std::size_t capacity) noexcept {
  DWORD count = 0;
  if (!ReadFile(toSystem(handle), buffer, clampedCount(capacity), &count, nullptr))
    return {0, lastError()};
  return {count, 0};
}

// A call may write less than it was given (a pipe, a console, a call clamped to the
// largest count): the rest goes out with the next, as on every other system.
std::int32_t writeBytes(Handle handle, const void* bytes, std::size_t count) noexcept {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(toSystem(handle), next, clampedCount(count), &written, nullptr))
      return lastError();
    // A successful call that wrote nothing would never end the loop; the system
    // reports a full disk as a failure, so this is a device that takes no more.
    if (written == 0) return ERROR_WRITE_FAULT;
    next += written;
    count -= written;
  }
  return 0;
}

// Built for the console subsystem, the program reports on standard error already,
// and a write into a closed pipe fails with a code of its own: nothing to change.
void markConsoleProgram() noexcept {}

void exitProcess(int exitCode) noexcept {
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace platform
