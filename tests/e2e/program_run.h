// Running the real program as a child process with its standard streams wired to
// files, pipes, terminals or nothing at all, and watching what it does.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/child_process.h"

namespace e2e {

using child_process::ChildSetup;
using child_process::CLOSED;

// Starts the program with no arguments, as a shell would: SIGPIPE at its default.
pid_t startProgram(const ChildSetup& setup);

// True once the child sleeps in a system call with the given number whose first
// argument is `fd`, within `seconds`.
bool waitUntilBlockedIn(pid_t child, long syscallNumber, int fd, double seconds = 10.0);

// True once the child sleeps waiting for a descriptor to become ready.
bool waitUntilPolling(pid_t child, double seconds = 10.0);

// Blocked reading its standard input, with nothing left unread in `inputWriter`
// (the parent's end of the pipe that feeds it, or CLOSED when not a pipe).
bool waitUntilWaitingForInput(pid_t child, int inputWriter, double seconds = 10.0);

// Reads until end of file or `seconds` pass.
std::string readAll(int fd, double seconds = 10.0);

}  // namespace e2e
