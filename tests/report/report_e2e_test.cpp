// The reports of the real program: what a failed run leaves on standard error, in
// what order against standard output, and with which exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "support/dialogue_cases.h"

namespace {

using report_test::ChildResult;
using report_test::ChildRun;
using report_test::maskLocations;
using report_test::Output;
using report_test::runProgram;
using report_test::withOutput;

const std::string PROGRAM = WCIECIE_EXE;
const std::string MODULE = PROGRAM.substr(PROGRAM.rfind('/') + 1);

ChildResult runWith(const std::string& input, Output output = Output::Separate) {
  ChildRun run = withOutput(output);
  run.input = input;
  return runProgram({PROGRAM}, run);
}

// The report with its location digits masked.
std::string report(const std::string& className, const std::string& message) {
  return "Exception " + className + " in module " + MODULE + " at XXXXXXXX.\r\n" + message +
         ".\r\n\r\n";
}

// Every run of the shared table that ends in a report, here with standard input and
// output on pipes: the output up to where the run stopped and not a byte more (no
// result, no closing wait), the report, and exit code 1.
using dialogue_cases::DialogueCase;

class FailingCase : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(FailingCase, ReportsOnStandardErrorAndEndsWithCodeOne) {
  const DialogueCase& c = GetParam();
  const ChildResult run = runWith(c.input);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(maskLocations(run.error), c.expectedError(MODULE, "XXXXXXXX"));
  EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Piped, FailingCase, ::testing::ValuesIn(dialogue_cases::failingCases()),
                         [](const auto& info) {
                           return dialogue_cases::testName(info.param.name);
                         });

TEST(FailedRun, StopsAtThePromptOfTheBadEntry) {
  const ChildResult run = runWith("abc\n5000\n");
  EXPECT_NE(run.output.find("X punktu A"), std::string::npos);
  EXPECT_EQ(run.output.find("Y punktu A"), std::string::npos);
}

TEST(FailedRun, OutputComesOutBeforeTheReport) {
  const std::string input = "5000\n5000\n5300\nx\n";
  const ChildResult separate = runWith(input);
  const ChildResult shared = runWith(input, Output::Shared);
  ASSERT_FALSE(separate.output.empty());
  EXPECT_EQ(shared.exitCode, 1);
  EXPECT_EQ(maskLocations(shared.output),
            maskLocations(separate.output) + report("EInOutError", "Invalid numeric input"));
}

TEST(FailedRun, SameSiteSameDigitsOtherSiteOtherDigits) {
  std::vector<std::string> digits;
  for (const char* input : {"abc\n", "abc\n", "5000\nabc\n", "5000\n1e400\n"})
    maskLocations(runWith(input).error, &digits);
  ASSERT_EQ(digits.size(), 4u);
  EXPECT_EQ(digits[0], digits[1]);
  EXPECT_NE(digits[0], digits[2]);
  EXPECT_NE(digits[2], digits[3]);
}

TEST(FailedRun, WithErrorStreamClosedWritesNothingAndEndsWithCodeOne) {
  const ChildResult closed = runWith("abc\n", Output::ErrorClosed);
  EXPECT_EQ(closed.exitCode, 1);
  EXPECT_EQ(closed.output, runWith("abc\n").output);
}

// The output still held cannot be written out: that failure is reported in place of
// the bad entry, and the second pass has nothing left to write.
TEST(FailedRun, FailedWriteOutWhileReportingIsReportedInstead) {
  const struct {
    Output output;
    std::string error;
  } cases[] = {
      {Output::OutputReaderGone, report("EInOutError", "I/O error 232")},
      {Output::OutputToFull, report("EInOutError", "I/O error 112")},
  };
  for (const auto& c : cases) {
    const ChildResult run = runWith("abc\n", c.output);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(maskLocations(run.error), c.error);
  }
}

// A system code that has a row of its own in the message table prints that row's
// text: a write refused with "access denied" is code 5.
TEST(FailedRun, RefusedWriteIsReportedAsAccessDenied) {
  const ChildResult run = runWith("5000\n5000\n5300\n5400\n60\n55\n\n", Output::OutputDenied);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(maskLocations(run.error), report("EInOutError", "File access denied"));
  // The first write-out comes with the 128th byte, at step 10: nothing reached the
  // pipe, and the prompts after it were never written.
  EXPECT_EQ(run.output, "");
}

const std::string WORKED_INPUT = "5000\n5000\n5300\n5400\n60\n55\n\n";

// Writing beyond the file-size limit is a full disk, reported, not a death by
// SIGXFSZ with part of the output written.
TEST(FailedRun, FileSizeLimitIsADiskFullFailure) {
  ChildRun run = withOutput(Output::OutputToFile);
  run.input = WORKED_INPUT;
  run.prepare = [] {
    signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
    const rlimit fileSize{200, 200};
    setrlimit(RLIMIT_FSIZE, &fileSize);
  };
  const ChildResult limited = runProgram({PROGRAM}, run);
  const ChildResult whole = runWith(WORKED_INPUT);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.exitCode, 1);
  EXPECT_EQ(limited.output, whole.output.substr(0, 200));
  EXPECT_EQ(maskLocations(limited.error), report("EInOutError", "I/O error 112"));
}

// Limits under which a wait by poll fails with EINVAL: no descriptors allowed at
// all. A wait that spins instead ends by SIGXCPU, not by hanging the test.
void forbidDescriptors() {
  const rlimit cpu{2, 3};
  const rlimit noDescriptors{0, 0};
  setrlimit(RLIMIT_CPU, &cpu);
  setrlimit(RLIMIT_NOFILE, &noDescriptors);
}

// Input that never comes: a non-blocking pipe whose writer stays open.
void inputNeverComes() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK) != 0 || dup2(ends[0], STDIN_FILENO) < 0) _exit(125);
}

// Output with no room: a full non-blocking pipe whose reader stays open and never
// reads.
void outputHasNoRoom() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(125);
  const std::string filler(4096, '#');
  while (write(STDOUT_FILENO, filler.data(), filler.size()) > 0) {
  }
}

// A wait for a non-blocking stream that the system refuses is an I/O error of that
// stream, reported with its code (EINVAL: 87), not a wait that spins for ever.
TEST(FailedRun, RefusedWaitIsAnIoError) {
  if (!WCIECIE_EXE_STATIC) GTEST_SKIP() << "the dynamic loader needs descriptors to start";
  const struct {
    const char* name;
    void (*wire)();
    std::string input;
  } cases[] = {
      {"reading input not there yet", inputNeverComes, ""},
      // The first write-out, with the 128th byte, finds no room.
      {"writing output without room", outputHasNoRoom, WORKED_INPUT},
  };
  for (const auto& c : cases) {
    ChildRun run;
    run.input = c.input;
    run.prepare = [&c] {
      c.wire();
      forbidDescriptors();
    };
    const ChildResult result = runProgram({PROGRAM}, run);
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(maskLocations(result.error), report("EInOutError", "I/O error 87")) << c.name;
  }
}

TEST(FailedRun, WorkedRunWritesNoReport) {
  const ChildResult run = runWith(WORKED_INPUT);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_NE(run.output.find("X = 4884.832m\r\n"), std::string::npos);
}

}  // namespace
