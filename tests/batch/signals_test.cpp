// Signals from outside. One ignored at start stays ignored (nohup, a script's
// background job), whether the results go to a file or to standard output. And
// SIGINT, SIGTERM, SIGHUP and SIGQUIT never cut a row: a reader of standard output
// gets whole rows only, even when the signal comes in the middle of a block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

using batch_test::WorkFolder;

std::string signalName(int signalNumber) {
  return std::string("SIG") + sigabbrev_np(signalNumber);
}

struct IgnoredCase {
  int signalNumber;
  bool toFile;  // -o out.txt; else standard output
};

class SignalIgnoredAtStart : public ::testing::TestWithParam<IgnoredCase> {};

// The signal comes while the run waits for more rows, after it has read the first
// ones (so after its start); the run must go on to the end.
TEST_P(SignalIgnoredAtStart, StaysIgnored) {
  const IgnoredCase& c = GetParam();
  signal(SIGPIPE, SIG_IGN);
  WorkFolder work;
  child_process::Pipe input;
  child_process::ChildSetup setup;
  setup.input = input.reader;
  setup.output = child_process::temporaryFile();
  setup.error = child_process::temporaryFile();
  batch_test::Surroundings surroundings;
  surroundings.ignoredSignals = {c.signalNumber};
  std::vector<std::string> arguments{"--jobs", "2", "-"};
  if (c.toFile) arguments.insert(arguments.begin(), {"-o", "out.txt"});
  const pid_t child = batch_test::startBatch(work.path(), arguments, setup, surroundings);
  input.closeReader();

  ASSERT_TRUE(batch_test::writeAll(input.writer, batch_test::inlineRows(1000)));
  const child_process::Deadline deadline(30);
  while (child_process::bytesInPipe(input.writer) > 0 && !deadline.passed())
    child_process::pauseBriefly();
  ASSERT_FALSE(deadline.passed()) << "the run read nothing";
  ASSERT_EQ(kill(child, c.signalNumber), 0);
  ASSERT_TRUE(batch_test::writeAll(input.writer, batch_test::inlineRows(1000, 1001)));
  input.closeWriter();

  EXPECT_EQ(child_process::waitForExit(child, 60), 0);
  const std::string results = c.toFile ? batch_test::readFile(work.path() / "out.txt")
                                       : child_process::fileContent(setup.output);
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 2000);
  EXPECT_EQ(child_process::fileContent(setup.error),
            "wciecie-batch: 2000 rows read, 2000 points computed, 0 weak, 0 failed\n");
  close(setup.output);
  close(setup.error);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalIgnoredAtStart,
                         ::testing::Values(IgnoredCase{SIGHUP, true}, IgnoredCase{SIGHUP, false},
                                           IgnoredCase{SIGINT, true}, IgnoredCase{SIGINT, false},
                                           IgnoredCase{SIGQUIT, true}, IgnoredCase{SIGTERM, false}),
                         [](const ::testing::TestParamInfo<IgnoredCase>& info) {
                           return signalName(info.param.signalNumber) +
                                  (info.param.toFile ? "_File" : "_StandardOutput");
                         });

// The results of a long run go into a pipe that the test does not read at first:
// the pipe fills, and the program waits inside the write of a block with part of
// it in the pipe, part of a row most likely. Then the signal. The test reads
// everything: the run must have finished the block and ended by the signal, its
// output a run of whole rows, the beginning of what an uninterrupted run writes.
class SignalDuringWrite : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringWrite, RowsGoOutWhole) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", batch_test::inlineRows(200000));
  const batch_test::RunResult whole = batch_test::runBatch(work.path(), {"rows.txt"});
  ASSERT_EQ(whole.exitCode, 0) << whole.err;

  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    child_process::Pipe output;
    const int capacity = fcntl(output.writer, F_GETPIPE_SZ);
    child_process::ChildSetup setup;
    setup.input = open("/dev/null", O_RDONLY);
    setup.output = output.writer;
    setup.error = open("/dev/null", O_WRONLY);
    const pid_t child = batch_test::startBatch(work.path(), {"--jobs", jobs, "rows.txt"}, setup);
    output.closeWriter();
    close(setup.input);
    close(setup.error);
    const child_process::Deadline deadline(60);
    while (child_process::bytesInPipe(output.reader) < capacity && !deadline.passed())
      child_process::pauseBriefly();
    ASSERT_FALSE(deadline.passed()) << "the pipe never filled";
    EXPECT_TRUE(child_process::waitForSyscall(child_process::syscallFileOfProcess(child), "1 ", 10))
        << "not waiting in a write";
    ASSERT_EQ(kill(child, GetParam()), 0);
    const std::string out = batch_test::readToEnd(output.reader);
    const child_process::Ending ending = child_process::waitForEnd(child);
    EXPECT_EQ(ending.signal, GetParam());
    ASSERT_GE(out.size(), static_cast<std::size_t>(capacity));
    EXPECT_LT(out.size(), whole.out.size()) << "the signal did not end the run";
    EXPECT_EQ(out.back(), '\n') << "cut inside a row: ..." << out.substr(out.size() - 40);
    EXPECT_EQ(whole.out.compare(0, out.size(), out), 0) << "not the beginning of the results";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringWrite,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return signalName(info.param);
                         });

}  // namespace
