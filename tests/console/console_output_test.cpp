// ConsoleOutput on real descriptors: pipes, a terminal, a full device, none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "console/console_streams.h"
#include "console/platform.h"
#include "support/child_process.h"

namespace {

using child_process::bytesInPipe;
using child_process::Pipe;
using child_process::StdRedirect;
using child_process::syscallFileOfThread;
using child_process::waitUntilPolling;

std::string drain(int fd) {
  std::string seen;
  char chunk[4096];
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN)) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  return seen;
}

class ConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pendingIoError = 0;
    platform::markConsoleProgram();  // a closed pipe must fail the write, not kill us
  }
  void TearDown() override { pendingIoError = 0; }
};

// To a pipe, text leaves only in whole buffers, or when flushed.
TEST_F(ConsoleOutputTest, PipeGetsWholeBuffersOnly) {
  Pipe pipe;
  int afterPartial = -1, afterFull = -1, afterLine = -1, afterFlush = -1, afterLong = -1;
  {
    StdRedirect out(1, pipe.writer);
    ConsoleOutput output;
    output.writeText(std::string(127, 'a').c_str());
    afterPartial = bytesInPipe(pipe.reader);
    output.writeText('b');
    afterFull = bytesInPipe(pipe.reader);
    output.writeLine();
    output.endWrite();
    afterLine = bytesInPipe(pipe.reader);
    output.flushOutput();
    afterFlush = bytesInPipe(pipe.reader);
    const std::string longText(300, 'c');
    output.writeText(longText.data(), longText.size());
    afterLong = bytesInPipe(pipe.reader);
  }
  EXPECT_EQ(afterPartial, 0);
  EXPECT_EQ(afterFull, 128);
  EXPECT_EQ(afterLine, 128);
  EXPECT_EQ(afterFlush, 130);
  EXPECT_EQ(afterLong, 130 + 256);  // 44 bytes still held
  EXPECT_EQ(drain(pipe.reader), std::string(127, 'a') + "b\r\n" + std::string(256, 'c'));
  EXPECT_EQ(pendingIoError, 0);
}

// What reaches a terminal's other side within `milliseconds`, stopping early once
// `expected` bytes are there. The terminal passes bytes on asynchronously.
std::string receive(int master, std::size_t expected, int milliseconds) {
  std::string seen;
  char chunk[512];
  pollfd entry{master, POLLIN, 0};
  for (int waited = 0; waited < milliseconds && seen.size() < expected; waited += 5) {
    if (poll(&entry, 1, 5) <= 0) continue;
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  return seen;
}

// On a terminal every statement's text is shown when the statement ends, and not
// before.
TEST_F(ConsoleOutputTest, TerminalShowsEachStatementAtItsEnd) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  std::string beforeEnd, afterEnd, afterLine;
  {
    StdRedirect out(1, slave);
    ConsoleOutput output;
    output.writeText("prompt ");
    beforeEnd = receive(master, 1, 100);
    output.endWrite();
    afterEnd = receive(master, 7, 5000);
    output.writeText("x");
    output.writeLine();
    afterLine = receive(master, 3, 5000);
  }
  EXPECT_EQ(beforeEnd, "");
  EXPECT_EQ(afterEnd, "prompt ");
  EXPECT_EQ(afterLine, "x\r\n");
  EXPECT_EQ(pendingIoError, 0);
  close(master);
  close(slave);
}

TEST_F(ConsoleOutputTest, MissingStandardOutputIsCode105AndTriedAgain) {
  Pipe pipe;
  std::int32_t code = 0;
  {
    ConsoleOutput output;
    {
      StdRedirect out(1, StdRedirect::NONE);
      output.writeText("lost");
      output.writeLine();
      code = pendingIoError;
    }
    StdRedirect out(1, pipe.writer);
    output.writeText("kept");
    output.flushOutput();
  }
  EXPECT_EQ(code, 105);
  EXPECT_EQ(drain(pipe.reader), "kept");
}

// /dev/full is a character device, so the statement's end writes, and fails.
TEST_F(ConsoleOutputTest, FullDeviceFailsTheStatementsWrite) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  std::int32_t code = 0;
  std::int32_t afterFlush = -1;
  {
    StdRedirect out(1, full);
    ConsoleOutput output;
    output.writeText("prompt");
    output.writeLine();
    code = pendingIoError;
    pendingIoError = 0;
    output.flushOutput();  // the lost bytes are gone: nothing is written again
    afterFlush = pendingIoError;
  }
  EXPECT_EQ(code, 112);
  EXPECT_EQ(afterFlush, 0);
  close(full);
}

// After a failed write-out the rest of that text is dropped, not buffered.
TEST_F(ConsoleOutputTest, FailedWriteOutDropsTheRestOfTheText) {
  Pipe pipe;
  pipe.closeReader();
  std::int32_t code = 0;
  std::int32_t afterFlush = -1;
  {
    StdRedirect out(1, pipe.writer);
    ConsoleOutput output;
    const std::string text(300, 'd');
    output.writeText(text.data(), text.size());
    code = pendingIoError;
    pendingIoError = 0;
    output.flushOutput();
    afterFlush = pendingIoError;
  }
  EXPECT_EQ(code, 232);
  EXPECT_EQ(afterFlush, 0);
}

TEST_F(ConsoleOutputTest, FlushOfANeverOpenedStreamDoesNothing) {
  ConsoleOutput output;
  {
    StdRedirect out(1, StdRedirect::NONE);
    output.flushOutput();
    output.endWrite();
  }
  EXPECT_EQ(pendingIoError, 0);
}

// A non-blocking pipe without room for a buffer: the write waits for room instead of
// failing, and the text follows in order. (A write of up to one pipe page is never
// split, so the program's 128 bytes wait whole; short writes are continued too:
// see the end-to-end run whose output file fills up inside a buffer.)
TEST_F(ConsoleOutputTest, FullNonBlockingPipeIsWaitedOut) {
  Pipe pipe(O_NONBLOCK);
  const int room = fcntl(pipe.writer, F_SETPIPE_SZ, 4096);
  ASSERT_EQ(room, 4096);
  const std::string filler(static_cast<std::size_t>(room - 50), '#');
  ASSERT_EQ(write(pipe.writer, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  std::string text;
  for (int i = 0; i < 128; ++i) text += static_cast<char>('A' + i % 26);
  std::int32_t codeInWriter = -1;
  bool waited = false;
  int waitingWhileBlocked = -1;
  std::string seen;
  {
    StdRedirect out(1, pipe.writer);
    std::atomic<pid_t> writerTid{0};
    std::thread writer([&] {
      writerTid = static_cast<pid_t>(syscall(SYS_gettid));
      ConsoleOutput output;
      output.writeText(text.data(), text.size());
      codeInWriter = pendingIoError;
    });
    while (writerTid == 0) std::this_thread::yield();
    waited = waitUntilPolling(syscallFileOfThread(writerTid));
    waitingWhileBlocked = bytesInPipe(pipe.reader);
    seen = drain(pipe.reader);
    writer.join();
    seen += drain(pipe.reader);
  }
  EXPECT_TRUE(waited);
  EXPECT_EQ(waitingWhileBlocked, room - 50);
  EXPECT_EQ(codeInWriter, 0);
  EXPECT_EQ(seen, filler + text);
}

}  // namespace
