/*
 * Forks and execs the program named by WCIECIE_EXE with descriptors 0 to 2 rewired, then observes
 * it from outside. Progress comes from the kernel, not from the program: /proc shows which system
 * call the child sleeps in, and FIONREAD how much of a pipe is unread. Waits poll against a
 * steady-clock deadline, so a stuck child yields false or -1. waitForExit reaps the child, so the
 * other waits on that pid must come before it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef WCIECIE_EXE
#error "WCIECIE_EXE must name the program under test"
#endif

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Parks a descriptor above the standard ones so that wiring 0..2 cannot clobber it.
int park(int fd) {
  // F_DUPFD picks the lowest free descriptor from 10 up. Without it, an output that is itself
  // descriptor 0 would be overwritten when input is wired first.
  return fd == CLOSED ? CLOSED : fcntl(fd, F_DUPFD, 10);
}

void wire(int parked, int target) {
  if (parked == CLOSED) {
    // The fork inherited the parent's own stream here, so it has to be closed explicitly.
    close(target);
  } else {
    dup2(parked, target);
  }
}

[[noreturn]] void becomeProgram(const ChildSetup& setup) {
  const int input = park(setup.input);
  const int output = park(setup.output);
  const int error = park(setup.error);
  wire(input, 0);
  wire(output, 1);
  wire(error, 2);
  // Nothing else of the parent's may stay open: a stray pipe end would keep the
  // child's input from ever ending.
  syscall(SYS_close_range, 3u, ~0u, 0u);
  // Resource limits and ignored signals survive exec, so both can be set before the program
  // starts.
  if (setup.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
  }
  signal(SIGPIPE, SIG_DFL);  // as a shell would start it
  execl(WCIECIE_EXE, WCIECIE_EXE, static_cast<char*>(nullptr));
  // Reached only when execl fails, since it does not return on success.
  _exit(127);
}

}  // namespace

pid_t startProgram(const ChildSetup& setup) {
  const pid_t child = fork();
  if (child == 0) becomeProgram(setup);
  return child;
}

int waitForExit(pid_t child, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      // The blocking wait reaps the killed child, leaving no zombie.
      waitpid(child, &status, 0);
      return -1;
    }
    pause();
  }
  // Death by SIGKILL (9), for example, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

namespace {

// /proc/<pid>/syscall shows "<number> <arg1> ..." only while the task sleeps in a
// system call; a running task shows "running".
bool waitForSyscallLine(pid_t child, const std::string& prefix, double seconds) {
  const std::string path = "/proc/" + std::to_string(child) + "/syscall";
  const auto deadline = deadlineAfter(seconds);
  // The condition is tested last, so a timeout of 0.0 still looks once; the callers below use that
  // as a single probe.
  do {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    if (line.rfind(prefix, 0) == 0) return true;
    pause();
  } while (Clock::now() < deadline);
  return false;
}

}  // namespace

bool waitUntilBlockedIn(pid_t child, long syscallNumber, int fd, double seconds) {
  std::ostringstream prefix;
  // The trailing space ends the argument: without it, descriptor 1 (0x1) would also match 0x10.
  prefix << syscallNumber << " 0x" << std::hex << fd << ' ';
  return waitForSyscallLine(child, prefix.str(), seconds);
}

bool waitUntilPolling(pid_t child, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  do {
    if (waitForSyscallLine(child, std::to_string(SYS_poll) + " ", 0.0) ||
        waitForSyscallLine(child, std::to_string(SYS_ppoll) + " ", 0.0))
      return true;
  } while (Clock::now() < deadline);
  return false;
}

bool waitUntilWaitingForInput(pid_t child, int inputWriter, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  while (Clock::now() < deadline) {
    // A child can still appear asleep in read when bytes have just arrived, so the pipe must be
    // empty first.
    const bool drained = inputWriter == CLOSED || bytesInPipe(inputWriter) == 0;
    if (drained && waitUntilBlockedIn(child, SYS_read, 0, 0.0)) {
      // Seen twice in a row: not a read that is just being woken.
      pause();
      if (waitUntilBlockedIn(child, SYS_read, 0, 0.0)) return true;
    }
    pause();
  }
  return false;
}

int temporaryFile(const std::string& content) {
  char name[] = "/tmp/wciecie-e2e-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  unlink(name);
  if (!content.empty() &&
      write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    std::abort();
  // The child shares this file offset, so without the rewind it would start reading at the end.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string fileContent(int fd) {
  std::string content;
  char chunk[4096];
  ssize_t n;
  off_t offset = 0;
  // pread leaves the offset shared with the child untouched.
  while ((n = pread(fd, chunk, sizeof chunk, offset)) > 0) {
    content.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
  return content;
}

int bytesInPipe(int fd) {
  // Stays -1 if ioctl fails, which no caller can mistake for an empty pipe.
  int count = -1;
  ioctl(fd, FIONREAD, &count);
  return count;
}

std::string readAll(int fd, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  std::string content;
  char chunk[4096];
  while (Clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    // Waiting in slices of 10 ms keeps the deadline checked while nothing arrives.
    if (poll(&entry, 1, 10) <= 0) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    content.append(chunk, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace e2e
