// Failure reporting's system services on Windows: standard error is the handle
// behind STD_ERROR_HANDLE, modules are found through the memory region that holds
// a location, and processor faults arrive as structured exceptions whose codes are
// the trap codes already.
#include <windows.h>

#include <cstdint>

#include "console/platform.h"
#include "console/platform_failure.h"

namespace platform {
namespace {

TrapHandler trapHandler = nullptr;

// The stack a stack overflow is reported on: what is left of the overflowed one is
// too little for the report's buffers and the system calls behind them.
constexpr SIZE_T REPORT_STACK_SIZE = 64 * 1024;

// ExceptionInformation[0] of an access violation: 0 marks a read; 1 (write) and 8
// (execution of a non-executable page) both count as writes in the report.
constexpr ULONG_PTR ACCESS_KIND_READ = 0;

TrapRecord trapRecordOf(const EXCEPTION_RECORD& exception) {
  TrapRecord trap;
  trap.code = exception.ExceptionCode;
  trap.location = reinterpret_cast<CodeAddress>(exception.ExceptionAddress);
  if (exception.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && exception.NumberParameters >= 2) {
    trap.access = exception.ExceptionInformation[0] == ACCESS_KIND_READ ? MemoryAccess::Read
                                                                        : MemoryAccess::Write;
    trap.accessAddress = exception.ExceptionInformation[1];
  }
  return trap;
}

// The system's unhandled-exception filter calls this only when no debugger is
// attached; under a debugger the fault stays the debugger's, unreported.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  trapHandler(trapRecordOf(*pointers->ExceptionRecord));
  return EXCEPTION_EXECUTE_HANDLER;  // not reached: the handler ends the process
}

// A stack overflow is taken as soon as it is raised, while a little stack is left,
// and handed to a new thread with a stack of its own; the overflowed thread waits
// there until the report ends the process. Nothing in the program would handle the
// overflow later, so taking it early changes nothing but where the report is made.
TrapRecord overflowTrap;

DWORD WINAPI reportOverflow(void*) {
  trapHandler(overflowTrap);
  return 0;  // not reached
}

LONG WINAPI onStackOverflow(EXCEPTION_POINTERS* pointers) {
  if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW || IsDebuggerPresent())
    return EXCEPTION_CONTINUE_SEARCH;
  overflowTrap = trapRecordOf(*pointers->ExceptionRecord);
  const HANDLE reporter =
      CreateThread(nullptr, REPORT_STACK_SIZE, reportOverflow, nullptr, 0, nullptr);
  if (reporter == nullptr) trapHandler(overflowTrap);  // the last chance, on what is left
  WaitForSingleObject(reporter, INFINITE);
  return EXCEPTION_CONTINUE_SEARCH;  // not reached: the report ends the process
}

}  // namespace

// Through the streams' own writer, so a short write is continued here too.
void writeStandardError(const char* bytes, std::size_t count) noexcept {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == INVALID_HANDLE_VALUE || error == nullptr) return;
  writeBytes(reinterpret_cast<Handle>(error), bytes, count);
}

bool findModule(CodeAddress location, char* path, std::size_t capacity,
                CodeAddress& base) noexcept {
  MEMORY_BASIC_INFORMATION region;
  if (capacity == 0 ||
      VirtualQuery(reinterpret_cast<const void*>(location), &region, sizeof region) == 0 ||
      region.State != MEM_COMMIT)
    return false;
  const auto module = static_cast<HMODULE>(region.AllocationBase);
  const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
  const DWORD length = GetModuleFileNameA(module, path, size);
  if (length == 0) return false;  // memory that belongs to no module
  // A path cut to the buffer is not terminated on every version of the system.
  path[length < size ? length : size - 1] = '\0';
  base = reinterpret_cast<CodeAddress>(region.AllocationBase);
  return true;
}

const char MODULE_PATH_SEPARATORS[] = "\\";

// The program's texts are ANSI; a console shows the OEM code page. Only bytes above
// 127 change, and those can come only from the executable's file name.
void toConsoleCharacters(char* text, std::size_t length) noexcept {
  CharToOemBuffA(text, text, static_cast<DWORD>(length));
}

void deliverFaultsTo(TrapHandler onTrap) noexcept {
  trapHandler = onTrap;
  SetUnhandledExceptionFilter(onUnhandledException);
  AddVectoredExceptionHandler(TRUE, onStackOverflow);
}

}  // namespace platform
