// How the report reaches standard error: whole, however the descriptor behaves, and
// under which module name when the system cannot tell the executable's path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_run.h"
#include "console/failure_handler.h"
#include "console/io_error.h"
#include "console/platform/posix/executable_path.h"
#include "support/child_process.h"

namespace {

using child_process::ChildSetup;
using child_process::CLOSED;
using child_process::Pipe;
using report_test::maskLocations;

EInOutError invalidEntry() {
  pendingIoError = IO_INVALID_NUMBER;
  return createIoFailure();
}

CodeAddress someSite() {
  return reinterpret_cast<CodeAddress>(&invalidEntry) + 1;
}

// Standard error on a pipe with no room left, as the child leaves it: a pipe of one
// page, filled until a write finds no room.
constexpr int PIPE_ROOM = 4096;

void fillStandardError() {
  const std::string filler(PIPE_ROOM, '#');
  while (write(STDERR_FILENO, filler.data(), filler.size()) > 0) {
  }
}

// A child that reports a bad entry on standard error (shared with standard output,
// as with 2>&1) while that pipe is full, then exits with 7. Standard error is made
// non-blocking or left blocking as `nonBlocking` says.
pid_t reportIntoFullPipe(Pipe& pipe, bool nonBlocking) {
  if (fcntl(pipe.writer, F_SETPIPE_SZ, PIPE_ROOM) != PIPE_ROOM) return -1;
  const int flags = fcntl(pipe.writer, F_GETFL);
  fcntl(pipe.writer, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
  const pid_t child = child_process::startChild(ChildSetup{CLOSED, pipe.writer, pipe.writer}, [] {
    // Filling a blocking pipe would stall here: only its last write may wait.
    const int flags = fcntl(STDERR_FILENO, F_GETFL);
    fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
    fillStandardError();
    fcntl(STDERR_FILENO, F_SETFL, flags);
    showFailure(invalidEntry(), someSite());
    _exit(7);
  });
  pipe.closeWriter();
  return child;
}

// Reads the pipe to its end in small pieces with pauses between them.
std::string readSlowly(int fd) {
  std::string seen;
  char piece[256];
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, 10000) > 0) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n <= 0) break;
    seen.append(piece, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return seen;
}

std::string withoutFiller(const std::string& text) {
  const auto end = text.find_first_not_of('#');
  return end == std::string::npos ? "" : text.substr(end);
}

const std::string REPORT =
    "Exception EInOutError in module report_writing_test at XXXXXXXX.\r\n"
    "Invalid numeric input.\r\n\r\n";

// A standard error that someone set non-blocking, or that blocks, with a reader
// slower than the report: the report waits for room and arrives whole.
TEST(ReportWriting, FullPipeWithASlowReaderGetsTheWholeReport) {
  for (const bool nonBlocking : {true, false}) {
    Pipe pipe;
    const pid_t child = reportIntoFullPipe(pipe, nonBlocking);
    ASSERT_GT(child, 0);
    // The reader takes nothing until the report waits for room.
    const bool waited =
        child_process::waitUntilPolling(child_process::syscallFileOfProcess(child), 5.0);
    const std::string seen = readSlowly(pipe.reader);
    EXPECT_TRUE(waited) << "non-blocking " << nonBlocking;
    EXPECT_EQ(child_process::waitForExit(child), 7) << "non-blocking " << nonBlocking;
    EXPECT_GE(seen.size(), static_cast<std::size_t>(PIPE_ROOM));
    EXPECT_EQ(maskLocations(withoutFiller(seen)), REPORT) << "non-blocking " << nonBlocking;
  }
}

// A report that cannot get out is no reason to ignore Ctrl+C: an interrupt ends the
// wait, and the process, the usual way.
TEST(ReportWriting, InterruptEndsAReportThatCannotGetOut) {
  for (const bool nonBlocking : {true, false}) {
    Pipe pipe;
    const pid_t child = reportIntoFullPipe(pipe, nonBlocking);
    ASSERT_GT(child, 0);
    const bool waited =
        child_process::waitUntilPolling(child_process::syscallFileOfProcess(child), 5.0);
    kill(child, SIGINT);
    EXPECT_TRUE(waited) << "non-blocking " << nonBlocking;
    EXPECT_EQ(child_process::waitForExit(child), 128 + SIGINT) << "non-blocking " << nonBlocking;
  }
}

// The module name's fallbacks: the path the system reports, then the one the
// program was started as, then the program's own name; never an empty name.
TEST(ExecutablePath, FirstPathThatNamesAFile) {
  const struct {
    const char* fromSystem;
    const char* fromExec;
    std::string chosen;
  } cases[] = {
      {"/usr/bin/wciecie", "./w", "/usr/bin/wciecie"},
      {"", "./wciecie", "./wciecie"},
      {nullptr, "wciecie", "wciecie"},
      {"", "", "wciecie"},
      {nullptr, nullptr, "wciecie"},
      {"", "/usr/bin/", "wciecie"},
      {"/", nullptr, "wciecie"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(platform::posix::executablePath(c.fromSystem, c.fromExec)), c.chosen)
        << (c.fromSystem ? c.fromSystem : "null") << " " << (c.fromExec ? c.fromExec : "null");
  }
}

}  // namespace
