#include "child_run.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

#include "support/child_process.h"

namespace report_test {
namespace {

using child_process::CLOSED;
using child_process::Pipe;

bool hasErrorPipe(Output output) {
  return output != Output::Shared && output != Output::ErrorClosed;
}

// The child's standard descriptors as the run asks, and the parent's ends of them.
struct Wiring {
  Pipe input{O_CLOEXEC};
  Pipe output{O_CLOEXEC};
  Pipe error{O_CLOEXEC};
  int full = CLOSED;  // /dev/full, or the file that takes the output
  child_process::ChildSetup child;

  explicit Wiring(Output where) {
    if (!hasErrorPipe(where)) {
      error.closeReader();
      error.closeWriter();
    }
    if (where == Output::OutputToFull) full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (where == Output::OutputToFile) full = child_process::temporaryFile();
    // No reader at all: the child's first write into the pipe fails.
    if (where == Output::OutputReaderGone) output.closeReader();
    child.input = input.reader;
    child.output = full != CLOSED ? full : output.writer;
    // Nothing is written to the pipe: its end of output comes at once.
    if (where == Output::OutputToFile) output.closeWriter();
    if (hasErrorPipe(where))
      child.error = error.writer;
    else if (where == Output::ErrorClosed)
      child.error = CLOSED;
    else
      child.error = output.writer;
  }
  ~Wiring() {
    if (full != CLOSED) close(full);
  }
  Wiring(const Wiring&) = delete;
  Wiring& operator=(const Wiring&) = delete;
};

// Reads both pipes to their end, whichever the child writes first.
void collect(Wiring& w, ChildResult& result) {
  pollfd fds[2] = {{w.output.reader, POLLIN, 0}, {w.error.reader, POLLIN, 0}};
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
  w.input.closeReader();
  w.output.closeWriter();
  w.error.closeWriter();
  // The child may end before it reads all: its input is small enough for the pipe.
  if (!run.input.empty() &&
      write(w.input.writer, run.input.data(), run.input.size()) < 0) { /* the child is gone */
  }
  w.input.closeWriter();
  ChildResult result;
  collect(w, result);
  w.output.closeReader();
  w.error.closeReader();
  const child_process::Ending ending = child_process::waitForEnd(child);
  if (run.output == Output::OutputToFile) result.output = child_process::fileContent(w.full);
  result.exitCode = ending.exitCode;
  result.signal = ending.signal;
  return result;
}

// From here on, in this process and the program it becomes, write(1, ...) fails
// with EACCES: the one way to make a real write report "access denied".
void denyWritesToStandardOutput() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    _exit(126);
}

}  // namespace

// SIGPIPE is ignored from here on: the parent's write of the input may find the
// child gone, and the child (and the program it becomes) must see a write to a pipe
// without reader fail rather than end it.
ChildResult runProgram(const std::vector<std::string>& argv, const ChildRun& run) {
  signal(SIGPIPE, SIG_IGN);
  Wiring w(run.output);
  const bool denied = run.output == Output::OutputDenied;
  const pid_t child = child_process::startChild(w.child, [&argv, &run, denied] {
    if (run.prepare) run.prepare();
    if (denied) denyWritesToStandardOutput();
    child_process::execute(argv);
  });
  return finish(child, w, run);
}

ChildResult runInChild(const std::function<void()>& body, const ChildRun& run) {
  signal(SIGPIPE, SIG_IGN);
  Wiring w(run.output);
  const pid_t child = child_process::startChild(w.child, [&body, &run] {
    if (run.prepare) run.prepare();
    body();
  });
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
