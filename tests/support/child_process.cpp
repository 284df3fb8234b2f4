#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

namespace child_process {
namespace {

// Parks a descriptor above the standard ones so that wiring 0..2 cannot clobber it.
// The copy is not closed on exec, whatever the original's flags.
int park(int fd) {
  return fd == CLOSED ? CLOSED : fcntl(fd, F_DUPFD, 10);
}

void wire(int parked, int target) {
  if (parked == CLOSED) {
    close(target);
  } else {
    dup2(parked, target);
  }
}

// In the child, before it runs anything of its own.
void becomeChild(const ChildSetup& setup) {
  const int input = park(setup.input);
  const int output = park(setup.output);
  const int error = park(setup.error);
  wire(input, 0);
  wire(output, 1);
  wire(error, 2);
  // Nothing else of the parent's may stay open: a stray pipe end would keep the
  // child's input, or the parent's reading of its output, from ever ending.
  syscall(SYS_close_range, 3u, ~0u, 0u);
  if (setup.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
  }
}

Ending endingOf(int status) {
  Ending ending;
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

}  // namespace

Deadline::Deadline(double seconds)
    : at_(std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(seconds))) {}

bool Deadline::passed() const {
  return std::chrono::steady_clock::now() >= at_;
}

void pauseBriefly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

int temporaryFile(const std::string& content) {
  char name[] = "/tmp/wciecie-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  unlink(name);
  if (!content.empty() &&
      write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string fileContent(int fd) {
  std::string content;
  char chunk[4096];
  ssize_t n;
  off_t offset = 0;
  while ((n = pread(fd, chunk, sizeof chunk, offset)) > 0) {
    content.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
  return content;
}

int bytesInPipe(int fd) {
  int count = -1;
  ioctl(fd, FIONREAD, &count);
  return count;
}

Pipe::Pipe(int flags) {
  int fds[2];
  if (pipe2(fds, flags) != 0) std::abort();
  reader = fds[0];
  writer = fds[1];
}

Pipe::~Pipe() {
  closeReader();
  closeWriter();
}

void Pipe::closeReader() {
  if (reader != CLOSED) close(reader);
  reader = CLOSED;
}

void Pipe::closeWriter() {
  if (writer != CLOSED) close(writer);
  writer = CLOSED;
}

StdRedirect::StdRedirect(int target, int replacement) : target_(target), saved_(dup(target)) {
  if (replacement == NONE) {
    close(target);
  } else {
    dup2(replacement, target);
  }
}

StdRedirect::~StdRedirect() {
  dup2(saved_, target_);
  close(saved_);
}

pid_t startChild(const ChildSetup& setup, const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    becomeChild(setup);
    body();
    _exit(0);
  }
  return child;
}

#ifdef WCIECIE_TEST_EMULATOR
namespace {

// The ELF machine of a program file (0 when it is not one).
std::uint16_t elfMachine(const char* path) {
  unsigned char header[20] = {};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = read(fd, header, sizeof header);
  close(fd);
  if (got != sizeof header || std::memcmp(header,
                                          "\x7f"
                                          "ELF",
                                          4) != 0)
    return 0;
  return static_cast<std::uint16_t>(header[18] | header[19] << 8);
}

// The test program's own machine, read as the process starts: a child that has
// changed user is no longer dumpable, and its /proc/self/exe may not be read.
const std::uint16_t OWN_MACHINE = elfMachine("/proc/self/exe");

}  // namespace
#endif

std::vector<std::string> command(const std::vector<std::string>& argv) {
  std::vector<std::string> words;
#ifdef WCIECIE_TEST_EMULATOR
  // A cross build's programs run under the emulator that runs the tests, which
  // cannot start a program of its processor by itself: the command (its words
  // separated by blanks) goes first. The machine's own programs (a shell) start as
  // they are.
  if (!argv.empty() && elfMachine(argv[0].c_str()) == OWN_MACHINE) {
    const std::string emulator = WCIECIE_TEST_EMULATOR;
    std::size_t start = 0;
    while ((start = emulator.find_first_not_of(' ', start)) != std::string::npos) {
      const std::size_t end = std::min(emulator.find(' ', start), emulator.size());
      words.push_back(emulator.substr(start, end - start));
      start = end;
    }
  }
#endif
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

void execute(const std::vector<std::string>& argv) {
  const std::vector<std::string> words = command(argv);
  std::vector<char*> args;
  for (const std::string& w : words) args.push_back(const_cast<char*>(w.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

Ending waitForEnd(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return endingOf(status);
}

int waitForExit(pid_t child, double seconds) {
  const Deadline deadline(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (deadline.passed()) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    pauseBriefly();
  }
  return endingOf(status).code();
}

std::string syscallFileOfProcess(pid_t pid) {
  return "/proc/" + std::to_string(pid) + "/syscall";
}

std::string syscallFileOfThread(pid_t tid) {
  return "/proc/self/task/" + std::to_string(tid) + "/syscall";
}

bool waitForSyscall(const std::string& syscallFile, const std::string& prefix, double seconds) {
  const Deadline deadline(seconds);
  do {
    std::ifstream file(syscallFile);
    std::string line;
    std::getline(file, line);
    if (line.rfind(prefix, 0) == 0) return true;
    pauseBriefly();
  } while (!deadline.passed());
  return false;
}

bool waitUntilPolling(const std::string& syscallFile, double seconds) {
  const Deadline deadline(seconds);
  do {
#if defined(SYS_poll)
    if (waitForSyscall(syscallFile, std::to_string(SYS_poll) + " ", 0.0)) return true;
#endif
    // Where there is no poll system call (ARM64), the C library's poll is ppoll.
    if (waitForSyscall(syscallFile, std::to_string(SYS_ppoll) + " ", 0.0)) return true;
  } while (!deadline.passed());
  return false;
}

}  // namespace child_process
