// ConsoleInput on real descriptors: files, pipes, a directory, none at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "console/console_streams.h"
#include "console/number_io.h"
#include "numerics/number_text.h"
#include "support/child_process.h"
#include "support/host_extended.h"

namespace {

using child_process::StdRedirect;
using child_process::syscallFileOfThread;
using child_process::temporaryFile;
using child_process::waitForSyscall;

// Reads up to `limit` characters, END_OF_INPUT shown as '$'.
std::string readChars(ConsoleInput& input, int limit) {
  std::string seen;
  for (int i = 0; i < limit; ++i) {
    const int c = input.readChar();
    seen += c == END_OF_INPUT ? '$' : static_cast<char>(c);
  }
  return seen;
}

class ConsoleInputTest : public ::testing::Test {
 protected:
  void SetUp() override { pendingIoError = 0; }
  void TearDown() override { pendingIoError = 0; }
};

TEST_F(ConsoleInputTest, EndOfInputIsFinal) {
  const int file = temporaryFile("ab");
  std::string first;
  std::string afterMoreArrived;
  std::string freshReaderSees;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    first = readChars(input, 4);
    // More bytes arrive after the end was met: they are never read.
    ASSERT_EQ(pwrite(file, "cd", 2, 2), 2);
    afterMoreArrived = readChars(input, 2);
    ConsoleInput fresh;  // shows that the bytes were there to be read
    freshReaderSees = readChars(fresh, 2);
  }
  EXPECT_EQ(first, "ab$$");
  EXPECT_EQ(afterMoreArrived, "$$");
  EXPECT_EQ(freshReaderSees, "cd");
  EXPECT_EQ(pendingIoError, 0);
  close(file);
}

TEST_F(ConsoleInputTest, CharacterTwentySixEndsInputAndIsNeverConsumed) {
  const int file = temporaryFile(
      "5\x1a"
      "6\n");
  std::string seen;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    seen = readChars(input, 4);
  }
  EXPECT_EQ(seen, "5$$$");
  EXPECT_EQ(pendingIoError, 0);
  close(file);
}

TEST_F(ConsoleInputTest, UnreadCharGivesTheSameCharacterAgain) {
  const int file = temporaryFile("xy");
  std::string seen;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    seen += static_cast<char>(input.readChar());
    input.unreadChar();
    seen += readChars(input, 3);
  }
  EXPECT_EQ(seen, "xxy$");
  close(file);
}

struct SkipCase {
  const char* input;
  const char* afterSkip;  // the next characters read, '$' for end of input
};

// A line ends at LF, CR LF, or CR followed by end of input; a CR followed by
// anything else belongs to the line.
const SkipCase SKIP_CASES[] = {
    {"abc\nX", "X$"},   {"abc\r\nX", "X$"}, {"ab\rcd\nX", "X$"}, {"ab\r", "$$"},
    {"\nX", "X$"},      {"ab", "$$"},       {"a\r\rb\nX", "X$"}, {"a\r\r\nX", "X$"},
    {"a\r\x1aX", "$$"}, {"\r\n\nX", "\nX"},
};

TEST_F(ConsoleInputTest, SkipLineStopsAfterTheLineEnd) {
  for (const SkipCase& c : SKIP_CASES) {
    const int file = temporaryFile(c.input);
    std::string seen;
    {
      StdRedirect in(0, file);
      ConsoleInput input;
      input.skipLine();
      seen = readChars(input, static_cast<int>(std::string(c.afterSkip).size()));
    }
    EXPECT_EQ(seen, c.afterSkip) << "input " << testing::PrintToString(std::string(c.input));
    close(file);
  }
}

TEST_F(ConsoleInputTest, CrThenTextIsOneLine) {
  const int file = temporaryFile("12\r34\nX");
  long double value = -1;
  std::string next;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    value = toHost(readReal(input));
    input.skipLine();
    next = readChars(input, 1);
  }
  EXPECT_EQ(value, 12.0L);
  EXPECT_EQ(next, "X");
  EXPECT_EQ(pendingIoError, 0);
  close(file);
}

// A file is read 128 bytes at a time: the line end and the token below straddle
// two reads.
TEST_F(ConsoleInputTest, LinesAndTokensCrossBufferBoundaries) {
  const int file =
      temporaryFile(std::string(127, 'a') + "\r\n" + std::string(124, ' ') + "12345\nX");
  long double value = -1;
  std::string next;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    input.skipLine();
    value = toHost(readReal(input));
    input.skipLine();
    next = readChars(input, 2);
  }
  EXPECT_EQ(value, 12345.0L);
  EXPECT_EQ(next, "X$");
  close(file);
}

TEST_F(ConsoleInputTest, MissingStandardInputIsCode104AndTriedAgain) {
  const int file = temporaryFile("7");
  std::string whileMissing;
  std::int32_t code = 0;
  std::string afterwards;
  {
    ConsoleInput input;
    {
      StdRedirect in(0, StdRedirect::NONE);
      whileMissing = readChars(input, 1);
      code = pendingIoError;
    }
    StdRedirect in(0, file);
    afterwards = readChars(input, 2);
  }
  EXPECT_EQ(whileMissing, "$");
  EXPECT_EQ(code, 104);
  EXPECT_EQ(afterwards, "7$");
  close(file);
}

struct ReadFailure {
  const char* name;
  const char* path;
  int flags;
  std::int32_t code;
};

TEST_F(ConsoleInputTest, FailedReadLeavesTheSystemCode) {
  const ReadFailure failures[] = {
      {"directory", "/", O_RDONLY | O_DIRECTORY, 1},
      {"write-only descriptor", "/dev/null", O_WRONLY, 6},
  };
  for (const ReadFailure& f : failures) {
    pendingIoError = 0;
    const int fd = open(f.path, f.flags);
    ASSERT_GE(fd, 0);
    std::string seen;
    {
      StdRedirect in(0, fd);
      ConsoleInput input;
      seen = readChars(input, 1);
    }
    EXPECT_EQ(seen, "$") << f.name;
    EXPECT_EQ(pendingIoError, f.code) << f.name;
    close(fd);
  }
}

TEST_F(ConsoleInputTest, ClosedPipeIsEndOfInputNotAFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "9", 1), 1);
  close(fds[1]);
  std::string seen;
  {
    StdRedirect in(0, fds[0]);
    ConsoleInput input;
    seen = readChars(input, 3);
  }
  EXPECT_EQ(seen, "9$$");
  EXPECT_EQ(pendingIoError, 0);
  close(fds[0]);
}

TEST_F(ConsoleInputTest, SuccessDoesNotClearAPendingCode) {
  const int file = temporaryFile("z");
  std::string seen;
  {
    StdRedirect in(0, file);
    ConsoleInput input;
    pendingIoError = 77;
    seen = readChars(input, 1);
  }
  EXPECT_EQ(seen, "z");
  EXPECT_EQ(pendingIoError, 77);
  close(file);
}

// Waits until thread `tid` of this process sleeps in the system call `number`.
bool threadBlockedIn(pid_t tid, long number) {
  return waitForSyscall(syscallFileOfThread(tid), std::to_string(number) + " ", 10.0);
}

// ConsoleInput reading `count` characters on a thread of its own, so that the test
// can watch it wait and wake it. Standard input is redirected before it starts.
struct ReaderThread {
  std::string seen;
  std::int32_t codeInReader = -1;
  std::atomic<pid_t> tid{0};
  std::thread thread;

  explicit ReaderThread(int count)
      : thread([this, count] {
          tid = static_cast<pid_t>(syscall(SYS_gettid));
          ConsoleInput input;
          seen = readChars(input, count);
          codeInReader = pendingIoError;
        }) {
    while (tid == 0) std::this_thread::yield();
  }
};

std::atomic<int> interruptions{0};
void countInterruption(int) {
  interruptions.fetch_add(1);
}

// A read that a signal interrupts is made again, not reported.
TEST_F(ConsoleInputTest, InterruptedReadIsRetried) {
  struct sigaction interrupt {};
  interrupt.sa_handler = countInterruption;  // no SA_RESTART: read fails with EINTR
  sigemptyset(&interrupt.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &interrupt, &previous);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string seen;
  std::int32_t codeInReader = -1;
  {
    StdRedirect in(0, fds[0]);
    ReaderThread reader(1);
    EXPECT_TRUE(threadBlockedIn(reader.tid, SYS_read));
    pthread_kill(reader.thread.native_handle(), SIGUSR1);
    while (interruptions == 0) std::this_thread::yield();
    EXPECT_TRUE(threadBlockedIn(reader.tid, SYS_read));  // reading again
    EXPECT_EQ(write(fds[1], "q", 1), 1);
    reader.thread.join();
    seen = reader.seen;
    codeInReader = reader.codeInReader;
  }
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(seen, "q");
  EXPECT_EQ(codeInReader, 0);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(ConsoleInputTest, NonBlockingInputIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  std::string seen;
  std::int32_t codeInReader = -1;
  {
    StdRedirect in(0, fds[0]);
    ReaderThread reader(2);
#if defined(SYS_poll)
    EXPECT_TRUE(threadBlockedIn(reader.tid, SYS_poll) || threadBlockedIn(reader.tid, SYS_ppoll));
#else  // no poll system call (ARM64): the C library's poll is ppoll
    EXPECT_TRUE(threadBlockedIn(reader.tid, SYS_ppoll));
#endif
    EXPECT_EQ(write(fds[1], "w", 1), 1);
    close(fds[1]);
    reader.thread.join();
    seen = reader.seen;
    codeInReader = reader.codeInReader;
  }
  EXPECT_EQ(seen, "w$");
  EXPECT_EQ(codeInReader, 0);
  close(fds[0]);
}

}  // namespace
