#include "app/batch/system/safe_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/batch/system/diagnostics.h"
#include "app/batch/system/output_target.h"
#include "app/batch/system/signals.h"
#include "app/batch/system/wide_names.h"
#include "console/platform/whole_write.h"

namespace batch {

namespace {

// Every byte, across interrupted calls and short writes, through the writer the
// dialogue uses too; a descriptor set non-blocking that has no room fails the write
// (EAGAIN), as does a call that takes nothing (EIO). 0 or the errno value.
int writeWhole(int fd, const char* data, std::size_t size) {
  return platform::writeWhole(fd, data, size, platform::Requests::Delivered,
                              platform::WhenFull::Fail);
}

#ifdef _WIN32
// The system's words in UTF-8, as every message is; they are in the language of the
// system, and stay as they are.
Text systemMessage(DWORD code) {
  wchar_t buffer[256];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buffer, 256, nullptr);
  buffer[n < 256 ? n : 255] = L'\0';
  std::string text = utf8Text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? Text(TextCode::ErrorNumber, std::to_string(code)) : verbatim(text);
}
#else
// The replacement keeps the old file's owner and group where this process may set
// them (root always; others a group they belong to), and its permissions without
// the set-user-ID, set-group-ID and sticky bits: a file of results must not become
// a program that runs as someone else. Owner first: a change of owner may itself
// clear mode bits.
void takeOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid)) {
    // Neither may be set: the file stays the process's own.
  }
  fchmod(fd, old.st_mode & 0777);
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}
#endif

}  // namespace

StreamOutput::StreamOutput() : fd_(1) {
  ignoreBrokenPipeSignal();
}

StreamOutput::~StreamOutput() {
  clearNoticeOnSignal();
#ifdef _WIN32
  if (owned_) _close(fd_);
#else
  if (owned_) ::close(fd_);
#endif
}

bool StreamOutput::open(const std::string& path) {
#ifdef _WIN32
  const int fd = _wopen(wideText(path).c_str(), _O_WRONLY | _O_BINARY);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0) {
    error = systemErrorText(errno);
    return false;
  }
  fd_ = fd;
  owned_ = true;
  return true;
}

bool StreamOutput::write(const char* data, std::size_t size) {
  // Nothing to write is nothing written: no notice may follow it.
  if (size == 0) return true;
  // The requests wait for the end of the block in the handler (HeldSignals), not in
  // the writer's mask: a mask would hold them in this thread only.
  const HeldSignals held;
  const int failure = writeWhole(fd_, data, size);
  if (failure == 0) {
    // From the first byte on, a signal that ends the run leaves the notice too.
    if (!wrote_ && !notice_.empty()) setNoticeOnSignal(fd_, notice_.data(), notice_.size());
    wrote_ = true;
    return true;
  }
  // Some of the block may be out.
  wrote_ = true;
  readerGone = failure == EPIPE;
  error = systemErrorText(failure);
  return false;
}

void StreamOutput::setIncompleteNotice(std::string notice) {
  const HeldSignals held;
  clearNoticeOnSignal();
  notice_ = std::move(notice);
  if (wrote_ && !notice_.empty()) setNoticeOnSignal(fd_, notice_.data(), notice_.size());
}

void StreamOutput::abandon() {
  const HeldSignals held;
  clearNoticeOnSignal();
  if (!wrote_ || notice_.empty() || readerGone) return;
  // The run fails with exit code 1 whether or not the notice gets out.
  writeWhole(fd_, notice_.data(), notice_.size());
  notice_.clear();
}

ReplacedFile::ReplacedFile(std::string path) : path_(std::move(path)) {}

ReplacedFile::~ReplacedFile() {
  abandon();
}

#ifdef _WIN32

bool ReplacedFile::open() {
  const std::string folder = folderOf(path_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + "\\.wciecie-batch-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(attempt) + ".tmp";
    const HeldSignals held;
    // Shared for deletion, so that the Ctrl+C handler can remove it while it is open.
    HANDLE h = CreateFileW(wideText(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temporary_ = name;
      setTemporaryToRemove(name);
      handle_ = h;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
      error = systemMessage(GetLastError());
      return false;
    }
  }
  error = TextCode::NoTemporaryName;
  return false;
}

bool ReplacedFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), data, part, &written, nullptr)) {
      error = systemMessage(GetLastError());
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool ReplacedFile::finish() {
  if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) {
    error = systemMessage(GetLastError());
    return false;
  }
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  const HeldSignals held;
  if (!MoveFileExW(wideText(temporary_).c_str(), wideText(path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    error = systemMessage(GetLastError());
    return false;
  }
  temporary_.clear();
  clearTemporaryToRemove();
  return true;
}

void ReplacedFile::abandon() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(wideText(temporary_).c_str());
  temporary_.clear();
  clearTemporaryToRemove();
}

#else

bool ReplacedFile::open() {
  const std::string folder = folderOf(path_);
  struct stat old {};
  const bool hadFile = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
#ifdef O_TMPFILE
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    error = systemErrorText(errno);
    return false;
  }
#endif
  if (fd_ < 0) {
    // No unnamed files here: a named temporary, which a signal removes.
    std::string name = folder + "/.wciecie-batch-XXXXXX";
    int saved = 0;
    {
      const HeldSignals held;
      fd_ = mkostemp(name.data(), O_CLOEXEC);
      saved = errno;
      if (fd_ >= 0) {
        temporary_ = name;
        setTemporaryToRemove(name);
      }
    }
    if (fd_ < 0) {
      error = systemErrorText(saved);
      return false;
    }
    if (!hadFile) fchmod(fd_, 0666 & ~currentUmask());
  }
  if (hadFile) takeOwnerAndMode(fd_, old);
  return true;
}

bool ReplacedFile::write(const char* data, std::size_t size) {
  const int failure = writeWhole(fd_, data, size);
  if (failure == 0) return true;
  error = systemErrorText(failure);
  return false;
}

bool ReplacedFile::finish() {
  if (fsync(fd_) != 0 && errno != EINVAL) {
    error = systemErrorText(errno);
    return false;
  }
  if (temporary_.empty()) {
    // Give the unnamed file a name next to FILE; from here a signal removes it.
    const std::string folder = folderOf(path_);
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
    for (unsigned attempt = 0;; ++attempt) {
      const std::string name =
          folder + "/.wciecie-batch-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      const HeldSignals held;
      const int linked =
          linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked == 0) {
        temporary_ = name;
        setTemporaryToRemove(name);
        break;
      }
      if (errno != EEXIST || attempt > 100) {
        error = systemErrorText(errno);
        return false;
      }
    }
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    error = systemErrorText(errno);
    return false;
  }
  fd_ = -1;
  const HeldSignals held;
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = systemErrorText(errno);
    return false;
  }
  clearTemporaryToRemove();
  temporary_.clear();
  return true;
}

void ReplacedFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  clearTemporaryToRemove();
}

#endif

}  // namespace batch
