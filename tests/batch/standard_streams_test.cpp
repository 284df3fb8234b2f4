// The standard descriptors from outside: closed at start, and a reader of standard
// output that goes away before the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

using batch_test::readFile;
using batch_test::WorkFolder;
using batch_test::writeFile;

constexpr char OLD_CONTENT[] = "the results of an earlier run\n";
constexpr char ROWS[] = "1 5000 5000 5300 5400 60 55\n2 5000 5000 5300 5400 60\n";
constexpr char RESULTS[] = "1        4884.832        5373.661\n";
constexpr char ROWS_REPORT[] =
    "rows.txt:2: 2: missing field: beta\n"
    "wciecie-batch: 2 rows read, 1 points computed, 0 weak, 1 failed\n";
constexpr char CLOSED_INPUT[] = "wciecie-batch: cannot read -: Bad file descriptor\n";
constexpr char ROWS_FROM_INPUT_REPORT[] =
    "-:2: 2: missing field: beta\n"
    "wciecie-batch: 2 rows read, 1 points computed, 0 weak, 1 failed\n";
constexpr char NOTHING_READ[] = "wciecie-batch: 0 rows read, 0 points computed, 0 weak, 0 failed\n";

// A run with some standard descriptors closed. No file the program opens may take
// their numbers (the messages would go into the results, an input would pass for
// standard input), and reading `-` is then a read error, not an empty input.
struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  std::vector<std::string> arguments;
  const char* input;     // the work folder's file on standard input, or nullptr
  std::string out, err;  // what the descriptors that are open receive
  int exitCode;
  std::string file;  // what out.txt holds afterwards (it held OLD_CONTENT)
};

class StandardDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(StandardDescriptors, ClosedAtStart) {
  const ClosedCase& c = GetParam();
  WorkFolder work;
  writeFile(work.path() / "rows.txt", ROWS);
  writeFile(work.path() / "points.txt", "A 5000 5000\nB 5300 5400\n");
  writeFile(work.path() / "references.txt", "1 A B 60 55\n");
  writeFile(work.path() / "out.txt", OLD_CONTENT);
  batch_test::Surroundings surroundings;
  surroundings.closed = c.closed;
  const batch_test::RunResult result = batch_test::runBatch(
      work.path(), c.arguments, c.input ? (work.path() / c.input).string() : "", surroundings);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(readFile(work.path() / "out.txt"), c.file);
  EXPECT_EQ(work.names(),
            (std::vector<std::string>{"out.txt", "points.txt", "references.txt", "rows.txt"}));
}

const std::string CLOSED_DASH = std::string(CLOSED_INPUT) + NOTHING_READ;

INSTANTIATE_TEST_SUITE_P(
    Closed, StandardDescriptors,
    ::testing::Values(
        // The temporary of -o would be the first file opened, on descriptor 2.
        ClosedCase{"ErrorWithFile", {2}, {"-o", "out.txt", "-"}, "rows.txt", "", "", 1, RESULTS},
        ClosedCase{
            "AllWithFile", {0, 1, 2}, {"-o", "out.txt", "rows.txt"}, nullptr, "", "", 1, RESULTS},
        ClosedCase{"Output", {1}, {"rows.txt"}, nullptr, "", ROWS_REPORT, 1, OLD_CONTENT},
        ClosedCase{"OutputWithFile",
                   {1},
                   {"-o", "out.txt", "-"},
                   "rows.txt",
                   "",
                   ROWS_FROM_INPUT_REPORT,
                   1,
                   RESULTS},
        ClosedCase{
            "InputFileNamed", {0}, {"rows.txt"}, nullptr, RESULTS, ROWS_REPORT, 1, OLD_CONTENT},
        // rows.txt would be opened on descriptor 0 and read as `-`.
        ClosedCase{"InputDashThenFile",
                   {0},
                   {"-", "rows.txt"},
                   nullptr,
                   RESULTS,
                   CLOSED_INPUT + std::string(ROWS_REPORT),
                   1,
                   OLD_CONTENT},
        ClosedCase{"InputDash", {0}, {"-"}, nullptr, "", CLOSED_DASH, 1, OLD_CONTENT},
        ClosedCase{"InputNoFile", {0}, {}, nullptr, "", CLOSED_DASH, 1, OLD_CONTENT},
        ClosedCase{"InputDashWithFile",
                   {0},
                   {"-o", "out.txt", "-"},
                   nullptr,
                   "",
                   CLOSED_DASH,
                   1,
                   OLD_CONTENT},
        ClosedCase{"InputByReference",
                   {0},
                   {"--points", "points.txt", "-"},
                   nullptr,
                   "",
                   CLOSED_DASH,
                   1,
                   OLD_CONTENT},
        ClosedCase{"InputPointsList",
                   {0},
                   {"-o", "out.txt", "--points", "-", "references.txt"},
                   nullptr,
                   "",
                   CLOSED_INPUT,
                   1,
                   OLD_CONTENT}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

// The reader of the results goes away (`wciecie-batch big.txt | head -1`): the run
// ends quietly, no message and no summary, by SIGPIPE as filters do, or with exit
// code 1 when SIGPIPE was ignored at start. Worker threads are computing meanwhile.
struct PipeCase {
  const char* name;
  // -o FILE, or nullptr: standard output. /dev/fd is procfs, where a wrong program
  // could create nothing: no /dev of the test's own is needed.
  const char* file;
  bool ignored;  // SIGPIPE ignored at start
};

class BrokenPipeOutput : public ::testing::TestWithParam<PipeCase> {};

TEST_P(BrokenPipeOutput, EndsQuietly) {
  const PipeCase& c = GetParam();
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(200000));
  std::vector<std::string> arguments{"--jobs", "2", "rows.txt"};
  if (c.file) arguments.insert(arguments.end(), {"-o", c.file});
  child_process::Pipe output;
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = output.writer;
  setup.error = child_process::temporaryFile();
  batch_test::Surroundings surroundings;
  if (c.ignored) surroundings.ignoredSignals = {SIGPIPE};
  const pid_t child = batch_test::startBatch(work.path(), arguments, setup, surroundings);
  output.closeWriter();
  char first[64];
  EXPECT_GT(read(output.reader, first, sizeof first), 0);  // as head -1 reads, then goes
  output.closeReader();
  const child_process::Ending ending = child_process::waitForEnd(child);
  if (c.ignored) {
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.exitCode, 1);
  } else {
    EXPECT_EQ(ending.signal, SIGPIPE);
  }
  EXPECT_EQ(child_process::fileContent(setup.error), "");
  EXPECT_EQ(work.names(), std::vector<std::string>{"rows.txt"});
  close(setup.input);
  close(setup.error);
}

INSTANTIATE_TEST_SUITE_P(Readers, BrokenPipeOutput,
                         ::testing::Values(PipeCase{"Default", nullptr, false},
                                           PipeCase{"Ignored", nullptr, true},
                                           PipeCase{"DevFd1Default", "/dev/fd/1", false},
                                           PipeCase{"DevFd1Ignored", "/dev/fd/1", true}),
                         [](const ::testing::TestParamInfo<PipeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
