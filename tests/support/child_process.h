// Child processes and the descriptors around them, for tests that run code or a
// program with its standard streams on files, pipes or nothing at all.
//
// A fresh process starts from the program's initial state (closed streams, an
// all-zero record), and some code under test ends the process; those tests run it
// in a child, either as a function in a forked copy of the test or as a program.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace child_process {

// In place of a descriptor: a standard descriptor left not open at all.
inline constexpr int CLOSED = -1;

// A file in the temporary directory, already unlinked, holding `content`,
// positioned at its start.
int temporaryFile(const std::string& content = "");

// Everything in the file from its start, wherever its offset stands.
std::string fileContent(int fd);

// Bytes waiting unread in a pipe.
int bytesInPipe(int fd);

// A pipe whose ends close with it, or earlier on request.
struct Pipe {
  int reader = CLOSED;
  int writer = CLOSED;

  explicit Pipe(int flags = 0);
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void closeReader();
  void closeWriter();
};

// A value a child leaves for the parent: anonymous shared memory, mapped before the
// fork. It stays mapped for the rest of the test program.
template <class T>
T* sharedValue() {
  void* memory =
      mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  return new (memory) T{};
}

// Puts another descriptor (or none, with CLOSED) in place of one of the test
// process's standard descriptors for the life of the object, so that fresh stream
// objects open onto it. Checks belong after the scope: test output may go to the
// swapped descriptor meanwhile.
class StdRedirect {
 public:
  static constexpr int NONE = CLOSED;

  StdRedirect(int target, int replacement);
  ~StdRedirect();
  StdRedirect(const StdRedirect&) = delete;
  StdRedirect& operator=(const StdRedirect&) = delete;

 private:
  int target_;
  int saved_;
};

// What a child's descriptors 0, 1 and 2 become, and the limits it runs under. The
// parent keeps its own copies of the descriptors.
struct ChildSetup {
  int input = CLOSED;
  int output = CLOSED;
  int error = CLOSED;
  rlim_t fileSizeLimit = RLIM_INFINITY;  // a disk that fills up after so many bytes
};

// Forks a child wired as `setup` says, with no other descriptor of the parent's
// open, that runs `body`; a body that returns exits with 0.
pid_t startChild(const ChildSetup& setup, const std::function<void()>& body);

// The words that start the program `argv[0]` with its arguments: in a cross build,
// the emulator's command first, whose program is then the one the system starts.
std::vector<std::string> command(const std::vector<std::string>& argv);

// In a child: becomes the program `argv[0]` (its command()), or exits with 127 when
// it cannot.
[[noreturn]] void execute(const std::vector<std::string>& argv);

// How a child ended: its exit code, or the signal that ended it.
struct Ending {
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it

  // The exit code, or 128 + the signal, as a shell shows it.
  int code() const { return signal != 0 ? 128 + signal : exitCode; }
};

// Waits for the child's end, however long it takes.
Ending waitForEnd(pid_t child);

// The child's Ending::code(), or -1 after killing a child still running after
// `seconds` (a hang).
int waitForExit(pid_t child, double seconds = 10.0);

// A limit on waiting for a child, `seconds` after it is set.
class Deadline {
 public:
  explicit Deadline(double seconds);
  bool passed() const;

 private:
  std::chrono::steady_clock::time_point at_;
};

// The short sleep between two looks at a child that a test waits for.
void pauseBriefly();

// The file that shows what a process, or one thread of this process, sleeps in:
// "<number> <first argument> ..." while it sleeps in a system call, "running" or
// the like otherwise.
std::string syscallFileOfProcess(pid_t pid);
std::string syscallFileOfThread(pid_t tid);

// True once `syscallFile` shows a line that starts with `prefix`, within `seconds`
// (looked at once at least).
bool waitForSyscall(const std::string& syscallFile, const std::string& prefix, double seconds);

// True once `syscallFile` shows a sleep waiting for a descriptor to become ready,
// within `seconds`.
bool waitUntilPolling(const std::string& syscallFile, double seconds = 10.0);

}  // namespace child_process
