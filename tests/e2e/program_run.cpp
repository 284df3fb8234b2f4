/*
 * Starts the program under test and observes it from outside. The waits compare the child's
 * syscall file with an expected call, so a test can act once the child is really blocked; output
 * is then collected under a deadline.
 */
#include "program_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sstream>

#ifndef WCIECIE_EXE
#error "WCIECIE_EXE must name the program under test"
#endif

namespace e2e {

using child_process::Deadline;
using child_process::pauseBriefly;

pid_t startProgram(const ChildSetup& setup) {
  return child_process::startChild(setup, [] {
    signal(SIGPIPE, SIG_DFL);
    child_process::execute({WCIECIE_EXE});
  });
}

bool waitUntilBlockedIn(pid_t child, long syscallNumber, int fd, double seconds) {
  std::ostringstream prefix;
  // The number goes out before std::hex, so it stays decimal: call 0 on descriptor 16 gives "0
  // 0x10 ". The closing blank keeps descriptor 1 from matching 0x10.
  prefix << syscallNumber << " 0x" << std::hex << fd << ' ';
  return child_process::waitForSyscall(child_process::syscallFileOfProcess(child), prefix.str(),
                                       seconds);
}

bool waitUntilPolling(pid_t child, double seconds) {
  return child_process::waitUntilPolling(child_process::syscallFileOfProcess(child), seconds);
}

bool waitUntilWaitingForInput(pid_t child, int inputWriter, double seconds) {
  const Deadline deadline(seconds);
  while (!deadline.passed()) {
    const bool drained = inputWriter == CLOSED || child_process::bytesInPipe(inputWriter) == 0;
    if (drained && waitUntilBlockedIn(child, SYS_read, 0, 0.0)) {
      // Seen twice in a row: not a read that is just being woken.
      pauseBriefly();
      if (waitUntilBlockedIn(child, SYS_read, 0, 0.0)) return true;
    }
    pauseBriefly();
  }
  return false;
}

std::string readAll(int fd, double seconds) {
  const Deadline deadline(seconds);
  std::string content;
  char chunk[4096];
  while (!deadline.passed()) {
    pollfd entry{fd, POLLIN, 0};
    // Short 10 ms polls let the deadline be rechecked while the writer is silent; a poll error is
    // retried like a timeout.
    if (poll(&entry, 1, 10) <= 0) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    content.append(chunk, static_cast<std::size_t>(n));
  }
  // End of file, a read error and the deadline all return what has arrived so far,
  // indistinguishably.
  return content;
}

}  // namespace e2e
