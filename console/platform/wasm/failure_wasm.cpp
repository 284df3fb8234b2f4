// Failure reporting's system services in WebAssembly (the browser page): standard
// error is descriptor 2 of the runtime, which the page captures. The program has no
// module file and no code addresses a reader could look up, and a processor fault
// there is no signal but a trap that ends the whole instance; the page reports that
// itself.
#include <unistd.h>

#include <cstring>

#include "console/platform/posix/descriptor_io.h"
#include "console/platform_failure.h"

namespace platform {

void writeStandardError(const char* bytes, std::size_t count) noexcept {
  posix::writeAll(STDERR_FILENO, bytes, count, Requests::Delivered);
}

// A program of its own built on these streams defines its own name.
[[gnu::weak]] extern const char PROGRAM_FILE_NAME[] = "wciecie";

// The report names the program as elsewhere; the location it gives is the site's own
// number (numerics/source_site.h), counted from 0.
bool findModule(CodeAddress, char* path, std::size_t capacity, CodeAddress& base) noexcept {
  if (capacity == 0) return false;
  const std::size_t size = std::strlen(PROGRAM_FILE_NAME);
  const std::size_t kept = size < capacity - 1 ? size : capacity - 1;
  std::memcpy(path, PROGRAM_FILE_NAME, kept);
  path[kept] = '\0';
  base = 0;
  return true;
}

const char MODULE_PATH_SEPARATORS[] = "/";

void toConsoleCharacters(char*, std::size_t) noexcept {}

void deliverFaultsTo(TrapHandler) noexcept {}

}  // namespace platform
