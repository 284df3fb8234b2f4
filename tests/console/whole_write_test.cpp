// The whole-block writer both programs write through (console/platform/whole_write.h),
// on real pipes: the dialogue waits for room on a full non-blocking descriptor, the
// batch program's results fail there with the system's EAGAIN; in either way an
// interrupted or short write is continued, and a failure comes back as the errno
// value the batch program reports (and the dialogue translates).
#include "console/platform/whole_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace {

using child_process::bytesInPipe;
using child_process::Pipe;
using child_process::syscallFileOfThread;
using child_process::waitForSyscall;
using platform::Requests;
using platform::WhenFull;
using platform::writeWhole;

// Bytes that show where each one belongs: a block written out of order or twice
// does not read back as itself.
std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
  return text;
}

std::string readAvailable(int fd) {
  std::string seen;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    seen.append(chunk, static_cast<std::size_t>(n));
  return seen;
}

// What a non-blocking `fd` gives until the writer is `done`, a little at a time, so
// that the writer meets a full pipe often; a writer that gives up ends it too,
// instead of leaving the test waiting for bytes that never come.
std::string drainUntilDone(int fd, const std::atomic<bool>& done) {
  std::string seen;
  for (bool finished = false; !finished;) {
    // Looked at before the pipe is read: what the writer put out before it was
    // done is in the pipe by then.
    finished = done;
    char chunk[1000];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
      seen.append(chunk, static_cast<std::size_t>(n));
    std::this_thread::yield();
  }
  return seen;
}

// SIGPIPE ignored for the life of the object, as both programs have it while they
// write: a reader gone is a failed write.
class BrokenPipeIgnored {
 public:
  BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

struct FullCase {
  const char* what;
  std::size_t room;   // free bytes in the pipe before the write
  std::size_t block;  // bytes written
  std::size_t taken;  // of them, in the pipe when the write fails
};

// The batch program's results on a descriptor set non-blocking by whoever started
// it: what fits goes in, short writes included, and then the write fails with
// EAGAIN instead of waiting.
TEST(WholeWrite, FullNonBlockingPipeFailsWhenAskedTo) {
  const FullCase cases[] = {
      {"a small block waits whole for room: nothing of it goes in", 50, 128, 0},
      {"a block larger than the room: the part that fits, then the failure", 4096, 8192, 4096},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe pipe(O_NONBLOCK);
    ASSERT_EQ(fcntl(pipe.writer, F_SETPIPE_SZ, 4096), 4096);
    const std::string filler(4096 - c.room, '#');
    ASSERT_EQ(write(pipe.writer, filler.data(), filler.size()),
              static_cast<ssize_t>(filler.size()));
    const std::string block = pattern(c.block);
    EXPECT_EQ(
        writeWhole(pipe.writer, block.data(), block.size(), Requests::Delivered, WhenFull::Fail),
        EAGAIN);
    EXPECT_EQ(readAvailable(pipe.reader), filler + block.substr(0, c.taken));
  }
}

// The dialogue's way, with the requests delivered or held: a block many times the
// pipe's size goes out in short writes and waits for room, whole and in order, and
// the signal mask is the one from before afterwards.
TEST(WholeWrite, FullNonBlockingPipeIsWaitedOutWholeAndInOrder) {
  for (const Requests requests : {Requests::Delivered, Requests::HeldDuringEachWrite}) {
    SCOPED_TRACE(requests == Requests::Delivered ? "delivered" : "held during each write");
    Pipe pipe(O_NONBLOCK);
    ASSERT_EQ(fcntl(pipe.writer, F_SETPIPE_SZ, 4096), 4096);
    const std::string block = pattern(256 * 1024);
    sigset_t before, after;
    std::atomic<bool> done{false};
    int result = -1;
    std::thread writer([&] {
      pthread_sigmask(SIG_SETMASK, nullptr, &before);
      result = writeWhole(pipe.writer, block.data(), block.size(), requests, WhenFull::Wait);
      pthread_sigmask(SIG_SETMASK, nullptr, &after);
      done = true;
    });
    const std::string seen = drainUntilDone(pipe.reader, done);
    writer.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(seen == block) << "read back " << seen.size() << " of " << block.size();
    EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
  }
}

std::atomic<int> interruptions{0};
void countInterruption(int) {
  interruptions.fetch_add(1);
}

// A write call that a signal interrupts is made again, whichever way a full
// descriptor is met: an interruption is no failure of the results.
TEST(WholeWrite, InterruptedWriteIsMadeAgain) {
  struct sigaction interrupt {};
  interrupt.sa_handler = countInterruption;  // no SA_RESTART: write fails with EINTR
  sigemptyset(&interrupt.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &interrupt, &previous);
  for (const WhenFull whenFull : {WhenFull::Wait, WhenFull::Fail}) {
    SCOPED_TRACE(whenFull == WhenFull::Wait ? "wait" : "fail");
    interruptions = 0;
    Pipe pipe;  // blocking: the write call itself sleeps until there is room
    ASSERT_EQ(fcntl(pipe.writer, F_SETPIPE_SZ, 4096), 4096);
    const std::string filler(4096, '#');
    ASSERT_EQ(write(pipe.writer, filler.data(), filler.size()), 4096);
    const std::string block = pattern(100);
    std::atomic<pid_t> writerTid{0};
    std::atomic<bool> done{false};
    int result = -1;
    std::thread writer([&] {
      writerTid = static_cast<pid_t>(syscall(SYS_gettid));
      result = writeWhole(pipe.writer, block.data(), block.size(), Requests::Delivered, whenFull);
      done = true;
    });
    while (writerTid == 0) std::this_thread::yield();
    const std::string writing = std::to_string(SYS_write) + " ";
    EXPECT_TRUE(waitForSyscall(syscallFileOfThread(writerTid), writing, 10.0));
    pthread_kill(writer.native_handle(), SIGUSR1);
    while (interruptions == 0) std::this_thread::yield();
    EXPECT_TRUE(waitForSyscall(syscallFileOfThread(writerTid), writing, 10.0));  // again
    EXPECT_EQ(bytesInPipe(pipe.reader), 4096);
    // Drained until the writer is done, so that a writer that gave up fails the test
    // instead of leaving it waiting for bytes that never come.
    EXPECT_EQ(fcntl(pipe.reader, F_SETFL, O_NONBLOCK), 0);
    const std::string seen = drainUntilDone(pipe.reader, done);
    writer.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen, filler + block);
  }
  sigaction(SIGUSR1, &previous, nullptr);
}

// A reader gone is EPIPE itself, which the batch program tells apart from other
// failures (it then ends quietly, as a filter does).
TEST(WholeWrite, ReaderGoneIsBrokenPipe) {
  const BrokenPipeIgnored ignored;
  for (const WhenFull whenFull : {WhenFull::Wait, WhenFull::Fail}) {
    SCOPED_TRACE(whenFull == WhenFull::Wait ? "wait" : "fail");
    Pipe pipe;
    pipe.closeReader();
    const std::string block = pattern(10);
    EXPECT_EQ(writeWhole(pipe.writer, block.data(), block.size(), Requests::Delivered, whenFull),
              EPIPE);
  }
}

}  // namespace
