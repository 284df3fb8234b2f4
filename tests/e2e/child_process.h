// Running the real program as a child process with its standard streams wired to
// files, pipes, terminals or nothing at all, and watching what it does.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>

namespace e2e {

// What the child's descriptors 0, 1 and 2 become; CLOSED leaves one not open.
inline constexpr int CLOSED = -1;

struct ChildSetup {
  int input = CLOSED;
  int output = CLOSED;
  int error = CLOSED;
  rlim_t fileSizeLimit = RLIM_INFINITY;  // a disk that fills up after so many bytes
};

// Starts the program; the parent keeps its own copies of the descriptors.
pid_t startProgram(const ChildSetup& setup);

// The exit code, or -1 after killing a child still running after `seconds`
// (a hang) and 128 + signal for a child that died of a signal.
int waitForExit(pid_t child, double seconds = 10.0);

// True once the child sleeps in a system call with the given number whose first
// argument is `fd`, within `seconds`.
bool waitUntilBlockedIn(pid_t child, long syscallNumber, int fd, double seconds = 10.0);

// True once the child sleeps waiting for a descriptor to become ready.
bool waitUntilPolling(pid_t child, double seconds = 10.0);

// Blocked reading its standard input, with nothing left unread in `inputWriter`
// (the parent's end of the pipe that feeds it, or CLOSED when not a pipe).
bool waitUntilWaitingForInput(pid_t child, int inputWriter, double seconds = 10.0);

// A file in the temporary directory, already unlinked, holding `content`,
// positioned at its start.
int temporaryFile(const std::string& content = "");

// Everything in the file from its start.
std::string fileContent(int fd);

// Bytes waiting unread in a pipe.
int bytesInPipe(int fd);

// Reads until end of file or `seconds` pass.
std::string readAll(int fd, double seconds = 10.0);

}  // namespace e2e
