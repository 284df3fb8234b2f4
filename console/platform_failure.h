// The operating-system services that failure reporting rests on.
//
// Above this seam the report is built and written the same way on every platform:
// it needs an unbuffered, completed write to standard error, the module that holds a code
// location (its path and load address), the console's character set, and processor
// faults delivered as trap records numbered as the home platform numbers them. Each
// platform supplies these functions in console/platform/<name>/. Ending the process
// is the console's seam (console/platform.h).
#pragma once

#include <cstddef>

#include "failures/failure.h"

namespace platform {

// Writes all `count` bytes to standard error, its handle fetched anew, the way the
// console streams write theirs (short writes continued, a descriptor without room
// waited on). The result is ignored: with standard error missing or unwritable the
// report is lost.
void writeStandardError(const char* bytes, std::size_t count) noexcept;

// Room for the full path of a module. Generous, because the file name sits at the
// end of the path: a path cut to a small buffer would lose exactly that name.
inline constexpr std::size_t MODULE_PATH_CAPACITY = 4096;

// The loaded module that holds `location`: writes its full path (NUL-terminated) to
// `path` and its load address to `base`. False when no module holds the location.
bool findModule(CodeAddress location, char* path, std::size_t capacity, CodeAddress& base) noexcept;

// The program's own file name: the module name a report falls back on where the
// system cannot tell the executable's path (so far only on POSIX systems, whose
// layer defines it weakly as "wciecie"; another program built on this library
// defines its own).
extern const char PROGRAM_FILE_NAME[];

// The characters that end a directory component of a module path.
extern const char MODULE_PATH_SEPARATORS[];

// Converts the report in place to the character set the error stream expects.
void toConsoleCharacters(char* text, std::size_t length) noexcept;

// Called with the trap record of a processor fault; must not return.
using TrapHandler = void (*)(const TrapRecord& trap);

// From now on the program's processor faults (bad memory access, stack overflow,
// integer division, illegal or privileged instruction) reach `onTrap` instead of
// ending the process the system's way. Interrupt and termination requests are left
// to the system.
void deliverFaultsTo(TrapHandler onTrap) noexcept;

}  // namespace platform
