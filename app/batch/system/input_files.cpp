#include "app/batch/system/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "app/batch/core/quoted_text.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/standard_descriptors.h"
#include "app/batch/system/wide_names.h"

namespace batch {

Input openInput(const std::string& name) {
  Input input;
  input.name = name;
  if (name == "-") {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
    // Closed at start (now the null device): reading it fails as reading a closed
    // descriptor does, instead of passing for an empty input.
    input.fd = standardInputWasClosed() ? -1 : 0;
  } else {
#ifdef _WIN32
    input.fd = _wopen(wideText(name).c_str(), _O_RDONLY | _O_BINARY);
#else
    input.fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (input.fd < 0)
      usageError(Text(TextCode::CannotRead, escapedText(name), systemErrorText(errno)));
  }
  struct stat info {};
  if (fstat(input.fd, &info) == 0) {
    if (S_ISDIR(info.st_mode))
      usageError(Text(TextCode::CannotRead, escapedText(name), systemErrorText(EISDIR)));
    if (S_ISREG(info.st_mode)) input.size = static_cast<std::uint64_t>(info.st_size);
  }
  return input;
}

long readInput(int fd, char* into, std::size_t size) {
  long n;
  do {
#ifdef _WIN32
    // One call takes an unsigned count; 1 GiB a call stays far below its limit.
    n = _read(fd, into, static_cast<unsigned>(size > 0x40000000u ? 0x40000000u : size));
#else
    n = ::read(fd, into, size);
#endif
  } while (n < 0 && errno == EINTR);
  return n;
}

void closeInput(const Input& input) {
  if (input.fd <= 0) return;
#ifdef _WIN32
  _close(input.fd);
#else
  close(input.fd);
#endif
}

}  // namespace batch
