/*
 * Delivers the bytes of a run either straight to standard output or into a temporary beside the
 * destination, which takes the destination's name at the very end. A ReplacedFile goes through
 * open(), any number of write() calls and then finish(); the destructor calls abandon(), which
 * finds nothing left to remove after a successful finish(). The member temporary_ tells these
 * methods whether a named file exists. A file-wide buffer and flag hold the same name for the
 * signal handler, so the two are set and cleared together.
 */
#include "app/batch/safe_output.h"

#include <cerrno>
#include <csignal>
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

namespace batch {

namespace {

#ifndef _WIN32
// Every byte, across interrupted calls and short writes; false with the system's
// message in `error` when the write fails.
bool writeWhole(int fd, const char* data, std::size_t size, std::string& error) {
  // A short write moves the pointer on and shrinks the rest: of 10 bytes with 4 taken, the next
  // call gets the remaining 6. A size of 0 succeeds without any system call.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
#endif

std::string folderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos) return ".";
  // "/out.csv" has its slash at 0, where the general case would give an empty folder; "a/out.csv"
  // gives "a".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The named temporary that a signal must remove: a fixed buffer, as a signal
// handler may only read what is there already.
char pendingTemporary[4096];
volatile std::sig_atomic_t temporaryNamed = 0;

// The flag is lowered before the buffer changes and raised after, so a signal in between never
// sees half a name. A name that does not fit with its terminating null stays unregistered, and
// then only abandon() removes the file.
void setPendingTemporary(const std::string& name) {
  temporaryNamed = 0;
  if (name.size() >= sizeof pendingTemporary) return;
  std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
  temporaryNamed = 1;
}

void clearPendingTemporary() {
  temporaryNamed = 0;
}

extern "C" void removeTemporaryAndDie(int signalNumber) {
  if (temporaryNamed) {
#ifdef _WIN32
    DeleteFileA(pendingTemporary);
#else
    unlink(pendingTemporary);
#endif
  }
  // With the default action restored, raising the signal again ends the process by that signal, so
  // its parent sees the true cause instead of an ordinary exit.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void installSignalCleanup() {
#ifdef _WIN32
  std::signal(SIGINT, removeTemporaryAndDie);
  std::signal(SIGTERM, removeTemporaryAndDie);
  std::signal(SIGBREAK, removeTemporaryAndDie);
#else
  struct sigaction action {};
  action.sa_handler = removeTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
#endif
}

#ifdef _WIN32
std::wstring wide(const std::string& text) {
  // A length of -1 makes the count include the terminating null: "ab" gives 3, and the resize
  // below cuts the result back to 2. A failed conversion starts from one null character and so
  // ends as an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result.data(), n);
  result.resize(result.size() - 1);
  return result;
}

std::string systemMessage(DWORD code) {
  char buffer[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, n);
  // System messages end in a period and a line break, which would break up a one-line report. If
  // no text is found, the code number stands in for it.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}
#endif

}  // namespace

StandardOutput::StandardOutput() {
#ifdef _WIN32
  // In text mode the C library would turn each LF into CR LF and so change the bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StandardOutput::write(const char* data, std::size_t size) {
#ifdef _WIN32
  if (std::fwrite(data, 1, size, stdout) != size) {
    error = std::strerror(errno);
    return false;
  }
  return true;
#else
  return writeWhole(STDOUT_FILENO, data, size, error);
#endif
}

bool StandardOutput::finish() {
#ifdef _WIN32
  // On Windows write() goes through the stdio buffer, so a failure may show only at this flush.
  // Elsewhere write() uses the descriptor directly and nothing is left to flush.
  if (std::fflush(stdout) != 0) {
    error = std::strerror(errno);
    return false;
  }
#endif
  return true;
}

ReplacedFile::ReplacedFile(std::string path) : path_(std::move(path)) {}

ReplacedFile::~ReplacedFile() {
  abandon();
}

#ifdef _WIN32

bool ReplacedFile::open() {
  installSignalCleanup();
  const std::string folder = folderOf(path_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + "\\.wciecie-batch-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(attempt) + ".tmp";
    setPendingTemporary(name);
    // Shared for deletion, so that the Ctrl+C handler can remove it while it is open.
    HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temporary_ = name;
      handle_ = h;
      return true;
    }
    // Only a name already taken is worth another attempt; any other error would meet the next name
    // as well.
    if (GetLastError() != ERROR_FILE_EXISTS) {
      error = systemMessage(GetLastError());
      clearPendingTemporary();
      return false;
    }
  }
  clearPendingTemporary();
  error = "no temporary name free";
  return false;
}

bool ReplacedFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    // WriteFile takes a 32-bit count, so a large block goes out in parts of at most 1 GiB: 3 GiB
    // takes at least three calls.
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
  // Cleared at once, so that abandon() does not close the handle a second time if the move fails.
  // In that case temporary_ is still set and abandon() deletes the file.
  handle_ = nullptr;
  if (!MoveFileExW(wide(temporary_).c_str(), wide(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = systemMessage(GetLastError());
    return false;
  }
  temporary_.clear();
  clearPendingTemporary();
  return true;
}

void ReplacedFile::abandon() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(wide(temporary_).c_str());
  temporary_.clear();
  clearPendingTemporary();
}

#else

bool ReplacedFile::open() {
  installSignalCleanup();
  const std::string folder = folderOf(path_);
  // The new file takes the old one's permissions, or the usual ones under the umask.
  mode_t mode = 0666;
  struct stat old {};
  const bool hadFile = ::stat(path_.c_str(), &old) == 0;
  // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
  if (hadFile) mode = old.st_mode & 07777;
#ifdef O_TMPFILE
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd_ >= 0) {
    // open() applies the umask to the mode, so 0664 under umask 022 would come out as 0644; fchmod
    // sets the old file's bits exactly.
    if (hadFile) fchmod(fd_, mode);
    return true;
  }
  // These errors can mean that the kernel or file system lacks unnamed files, so the named way is
  // tried. If the folder itself is missing, mkstemp fails too and reports it.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
#endif
  // No unnamed files here: a named temporary, which a signal removes.
  std::string name = folder + "/.wciecie-batch-XXXXXX";
  sigset_t all, previous;
  sigfillset(&all);
  // Signals wait until the new name is registered; one arriving between creation and registration
  // would leave the file behind.
  sigprocmask(SIG_BLOCK, &all, &previous);
  fd_ = mkstemp(name.data());
  if (fd_ >= 0) {
    temporary_ = name;
    setPendingTemporary(name);
  }
  const int saved = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) {
    error = std::strerror(saved);
    return false;
  }
  if (!hadFile) {
    // The umask can be read only by setting it, hence the immediate restore. mkstemp creates the
    // file with 0600, so a new FILE needs its usual mode worked out here: 0666 under umask 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd_, mode);
  return true;
}

bool ReplacedFile::write(const char* data, std::size_t size) {
  return writeWhole(fd_, data, size, error);
}

bool ReplacedFile::finish() {
  // The data must reach the disk before the rename, or a crash could leave FILE's name on
  // incomplete contents. EINVAL means that this kind of file cannot be synced, which is not a
  // failed write.
  if (fsync(fd_) != 0 && errno != EINVAL) {
    error = std::strerror(errno);
    return false;
  }
  if (temporary_.empty()) {
    // Give the unnamed file a name next to FILE; from here a signal removes it.
    const std::string folder = folderOf(path_);
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
    for (unsigned attempt = 0;; ++attempt) {
      const std::string name =
          folder + "/.wciecie-batch-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      sigset_t all, previous;
      sigfillset(&all);
      sigprocmask(SIG_BLOCK, &all, &previous);
      // linkat follows the /proc entry to the open file itself. It never replaces an existing
      // name, so it cannot put the file over FILE directly: a free temporary name comes first,
      // then the rename.
      const int linked =
          linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      const int saved = errno;
      if (linked == 0) {
        temporary_ = name;
        setPendingTemporary(name);
      }
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (linked == 0) break;
      if (saved != EEXIST || attempt > 100) {
        error = std::strerror(saved);
        return false;
      }
    }
  }
  if (::close(fd_) != 0) {
    // The descriptor counts as gone even when close fails; closing it again in abandon() could hit
    // an unrelated file.
    fd_ = -1;
    error = std::strerror(errno);
    return false;
  }
  fd_ = -1;
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  clearPendingTemporary();
  temporary_.clear();
  return true;
}

// Can be called repeatedly, since each resource is reset once released. An unnamed file vanishes
// with its last descriptor and needs no unlink.
void ReplacedFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  clearPendingTemporary();
}

#endif

}  // namespace batch
