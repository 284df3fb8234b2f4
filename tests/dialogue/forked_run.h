// Runs the dialogue in a forked child of the test process, with its standard input
// and output on files, so that each run starts from the program's initial state
// (closed streams, an all-zero record) as a fresh process does.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/dialogue.h"
#include "console/console_streams.h"
#include "console/platform.h"
#include "failures/failure.h"
#include "geodesy/numerics.h"

namespace forked_run {

// A value the child leaves for the parent: anonymous shared memory, mapped before
// the fork.
template <class T>
T* sharedValue() {
  void* memory =
      mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  return new (memory) T{};
}

inline int fileWith(const std::string& content) {
  char name[] = "/tmp/wciecie-dialogue-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  unlink(name);
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

inline std::string contentOf(int fd) {
  std::string content;
  char chunk[512];
  ssize_t n;
  off_t offset = 0;
  while ((n = pread(fd, chunk, sizeof chunk, offset)) > 0) {
    content.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
  return content;
}

struct ChildRun {
  int exitCode;
  std::string output;
};

// In the child, with standard error discarded: `startUp` in place of the program's
// start-up, then the dialogue and the normal end.
template <class StartUp>
ChildRun runDialogueInChild(const std::string& input, StartUp&& startUp) {
  const int in = fileWith(input);
  const int out = fileWith("");
  const pid_t child = fork();
  if (child == 0) {
    dup2(in, 0);
    dup2(out, 1);
    const int discard = open("/dev/null", O_WRONLY);
    dup2(discard, 2);
    close(discard);
    startUp();
    runDialogue();
    consoleOutput().flushOutput();
    checkIoResult();
    platform::exitProcess(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ChildRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contentOf(out)};
  close(in);
  close(out);
  return run;
}

// The program's start-up with `handler` in place of its failure reporting.
inline void startUpWith(FailureHandler handler) {
  platform::markConsoleProgram();
  setFailureHandler(handler);
  initNumericEnvironment();
}

}  // namespace forked_run
