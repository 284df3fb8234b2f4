#include "app/batch/system/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "app/batch/core/quoted_text.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/standard_descriptors.h"
#include "app/batch/system/wide_names.h"

namespace batch {

namespace {

int openForReading(const std::string& name) {
#ifdef _WIN32
  return _wopen(wideText(name).c_str(), _O_RDONLY | _O_BINARY);
#else
  return open(name.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

#ifdef _WIN32

FileIdentity identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
  return {true, info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

#endif

}  // namespace

#ifdef _WIN32

FileIdentity identityOfDescriptor(int fd) {
  if (fd < 0) return {};
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

FileIdentity identityOfPath(const std::string& path) {
  const HANDLE handle =
      CreateFileW(wideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

#else

FileIdentity identityOfDescriptor(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return {};
  return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileIdentity identityOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

#endif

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
    input.fd = openForReading(name);
    if (input.fd < 0)
      usageError(Text(TextCode::CannotRead, escapedText(name), systemErrorText(errno)));
  }
  struct stat info {};
  if (fstat(input.fd, &info) == 0) {
    if (S_ISDIR(info.st_mode))
      usageError(Text(TextCode::CannotRead, escapedText(name), systemErrorText(EISDIR)));
    if (S_ISREG(info.st_mode)) {
      input.size = static_cast<std::uint64_t>(info.st_size);
      input.regular = true;
    }
  }
  input.identity = identityOfDescriptor(input.fd);
  return input;
}

std::vector<Input> checkInputs(const std::vector<std::string>& names) {
  std::vector<Input> inputs;
  inputs.reserve(names.size());
  for (const std::string& name : names) {
    Input input = openInput(name);
    // Read twice, every point would be "checked" against itself from a second base,
    // with a difference of nothing: the same file is refused before anything is read.
    for (const Input& before : inputs)
      if ((name == "-" && before.name == "-") || before.identity == input.identity)
        usageError(Text(TextCode::InputGivenTwice, escapedText(before.name), escapedText(name)));
    if (input.regular) closeInput(input);
    inputs.push_back(std::move(input));
  }
  return inputs;
}

bool openAgain(Input& input, Text& why) {
  if (input.fd >= 0 || !input.regular) return true;
  input.fd = openForReading(input.name);
  if (input.fd < 0) {
    why = systemErrorText(errno);
    return false;
  }
  // Renamed over or replaced since the check: reading it would take rows that no
  // check saw (it may even be the output now), so the run reads nothing of it.
  if (!(identityOfDescriptor(input.fd) == input.identity)) {
    closeInput(input);
    why = TextCode::InputReplaced;
    return false;
  }
  return true;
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

void closeInput(Input& input) {
  if (input.fd <= 0) return;
#ifdef _WIN32
  _close(input.fd);
#else
  close(input.fd);
#endif
  input.fd = -1;
}

}  // namespace batch
