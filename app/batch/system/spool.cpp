#include "app/batch/system/spool.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/batch/system/diagnostics.h"

namespace batch {

namespace {

#ifdef _WIN32
// The C library's tmpfile() makes its file in the root of the drive, which a user
// may not write to: the user's own folder for temporaries instead, opened to be
// deleted when closed ("D"), which the system does even for a process killed.
std::FILE* temporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  if (GetTempFileNameW(folder, L"wcb", 0, name) == 0) return nullptr;
  std::FILE* file = _wfopen(name, L"w+bD");
  if (!file) DeleteFileW(name);
  return file;
}
#else
std::FILE* temporaryFile() {
  return std::tmpfile();
}
#endif

}  // namespace

Spool::~Spool() {
  if (file_) std::fclose(file_);
}

bool Spool::open() {
  tried_ = true;
  file_ = temporaryFile();
  return file_ != nullptr;
}

bool Spool::write(const char* data, std::size_t size) {
  if (size == 0) return true;
  if (!tried_) open();
  if (!file_) {
    memory_.append(data, size);
    return true;
  }
  if (std::fwrite(data, 1, size, file_) == size) return true;
  error = systemErrorText(errno);
  return false;
}

bool Spool::readBack(std::string& out, std::size_t most) {
  if (!file_) {
    if (memoryRead_ >= memory_.size()) return false;
    const std::size_t piece = std::min(most, memory_.size() - memoryRead_);
    out.append(memory_, memoryRead_, piece);
    memoryRead_ += piece;
    return true;
  }
  if (!reading_) {
    reading_ = true;
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
      error = systemErrorText(errno);
      return false;
    }
  }
  const std::size_t start = out.size();
  out.resize(start + most);
  const std::size_t got = std::fread(out.data() + start, 1, most, file_);
  out.resize(start + got);
  if (got > 0) return true;
  if (std::ferror(file_)) error = systemErrorText(errno);
  return false;
}

}  // namespace batch
