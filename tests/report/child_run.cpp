#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace report_test {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  return {fds[0], fds[1]};
}

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool hasErrorPipe(Output output) {
  return output != Output::Shared && output != Output::ErrorClosed;
}

struct Wiring {
  Pipe input, output, error;
  int full = -1;
};

Wiring prepare(const ChildRun& run) {
  Wiring w;
  w.input = makePipe();
  w.output = makePipe();
  if (hasErrorPipe(run.output)) w.error = makePipe();
  if (run.output == Output::OutputToFull) w.full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  // No reader at all: the child's first write into the pipe fails.
  if (run.output == Output::OutputReaderGone) closeIfOpen(w.output.read);
  return w;
}

// In the child: descriptors 0, 1 and 2 as the run asks; the rest close on exec.
void wireChild(const Wiring& w, const ChildRun& run) {
  dup2(w.input.read, 0);
  dup2(run.output == Output::OutputToFull ? w.full : w.output.write, 1);
  if (hasErrorPipe(run.output))
    dup2(w.error.write, 2);
  else if (run.output == Output::ErrorClosed)
    close(2);
  else
    dup2(w.output.write, 2);
}

// Reads both pipes to their end, whichever the child writes first.
void collect(Wiring& w, ChildResult& result) {
  pollfd fds[2] = {{w.output.read, POLLIN, 0}, {w.error.read, POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.error};
  for (;;) {
    int open = 0;
    for (pollfd& p : fds) open += p.fd >= 0;
    if (open == 0) return;
    if (poll(fds, 2, 20000) <= 0) throw std::runtime_error("the child hangs");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) sinks[i]->append(buffer, static_cast<std::size_t>(n));
      if (n <= 0) fds[i].fd = -1;
    }
  }
}

ChildResult finish(pid_t child, Wiring& w, const ChildRun& run) {
  closeIfOpen(w.input.read);
  closeIfOpen(w.output.write);
  closeIfOpen(w.error.write);
  closeIfOpen(w.full);
  // The child may end before it reads all: its input is small enough for the pipe.
  if (!run.input.empty() &&
      write(w.input.write, run.input.data(), run.input.size()) < 0) { /* the child is gone */
  }
  closeIfOpen(w.input.write);
  ChildResult result;
  collect(w, result);
  closeIfOpen(w.output.read);
  closeIfOpen(w.error.read);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

ChildResult runProgram(const std::vector<std::string>& argv, const ChildRun& run) {
  signal(SIGPIPE, SIG_IGN);
  Wiring w = prepare(run);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    wireChild(w, run);
    execv(args[0], args.data());
    _exit(127);
  }
  return finish(child, w, run);
}

ChildResult runInChild(const std::function<void()>& body, const ChildRun& run) {
  signal(SIGPIPE, SIG_IGN);
  Wiring w = prepare(run);
  const pid_t child = fork();
  if (child == 0) {
    wireChild(w, run);
    for (int fd = 3; fd < 64; ++fd) close(fd);  // nothing of the parent's stays open
    body();
    _exit(0);
  }
  return finish(child, w, run);
}

namespace {

bool isUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// " at " + 8 upper-case hexadecimal digits + ".\r\n" starts at `at`.
bool isLocation(const std::string& text, std::size_t at) {
  if (text.compare(at, 4, " at ") != 0 || text.compare(at + 12, 3, ".\r\n") != 0) return false;
  for (std::size_t i = at + 4; i < at + 12; ++i) {
    if (!isUpperHex(text[i])) return false;
  }
  return true;
}

}  // namespace

std::string maskLocations(const std::string& text, std::vector<std::string>* digits) {
  std::string masked;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isLocation(text, i)) {
      masked += " at XXXXXXXX.\r\n";
      if (digits) digits->push_back(text.substr(i + 4, 8));
      i += 15;
    } else {
      masked += text[i++];
    }
  }
  return masked;
}

std::string firstLine(const std::string& report) {
  const auto end = report.find("\r\n");
  return end == std::string::npos ? report : report.substr(0, end + 2);
}

}  // namespace report_test
