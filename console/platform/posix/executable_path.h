// Which path a report names the executable by, when the system's own answer may be
// missing.
#pragma once

namespace platform::posix {

// The first of the two paths that ends in a file name: the one the system reports
// for the running executable, then the one the program was started as. When
// neither does (either may be null), the program's own name, PROGRAM_FILE_NAME.
const char* executablePath(const char* fromSystem, const char* fromExec) noexcept;

}  // namespace platform::posix
