// The reports of the real program: what a failed run leaves on standard error, in
// what order against standard output, and with which exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "child_run.h"
#include "support/dialogue_cases.h"

namespace {

using report_test::ChildResult;
using report_test::ChildRun;
using report_test::firstLine;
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

// Every operation of a run that can fail is a site of its own: a trap or I/O failure
// in one operation names the same digits in every run, and no other operation names
// the same digits. Each row makes the run fail in one operation; rows that name the
// same operation fail there by other inputs (or with another failure class) and
// must agree. The location is the checked instruction itself, so it must not hang
// on how the compiler laid out, merged or duplicated the slow paths of the checks.
struct SiteCase {
  const char* operation;
  std::vector<std::string> entries;  // the lines fed to the dialogue, then an empty one
  const char* failureClass;
  Output output = Output::Separate;
};

std::string entryLines(const std::vector<std::string>& entries) {
  std::string input;
  for (const std::string& entry : entries) input += entry + "\n";
  return input + "\n";
}

const SiteCase SITE_CASES[] = {
    // Reading and storing the entries: each entry's store to double, the reader's
    // own scaling (one operation, whichever entry it reads), each entry's check.
    {"store of entry 1", {"1e400"}, "EOverflow"},
    {"store of entry 2", {"0", "1e400"}, "EOverflow"},
    {"store of entry 3", {"0", "0", "1e400"}, "EOverflow"},
    {"store of entry 4", {"0", "0", "0", "1e400"}, "EOverflow"},
    {"store of entry 5", {"0", "0", "0", "0", "1e400"}, "EOverflow"},
    {"store of entry 6", {"0", "0", "0", "0", "0", "1e400"}, "EOverflow"},
    {"scaling in the reader", {"1e5119"}, "EOverflow"},
    {"scaling in the reader", {"0", "0", "0", "-1e5119"}, "EOverflow"},
    {"check of entry 1", {"x"}, "EInOutError"},
    {"check of entry 2", {"0", "x"}, "EInOutError"},
    {"check of entry 3", {"0", "0", "x"}, "EInOutError"},
    {"check of entry 4", {"0", "0", "0", "x"}, "EInOutError"},
    {"check of entry 5", {"0", "0", "0", "0", "x"}, "EInOutError"},
    {"check of entry 6", {"0", "0", "0", "0", "0", "x"}, "EInOutError"},
    // Writing into a pipe whose reader has gone: the first write-out (128 bytes) fails
    // at the check of the statement that filled the buffer; a failed run's at the
    // check after the reporter's write-out. (A full device is a character device,
    // written out after every statement: it would fail at the first prompt's check.)
    {"check of the first write-out",
     {"5000", "5000", "5300", "5400", "60", "55"},
     "EInOutError",
     Output::OutputReaderGone},
    {"check of the reporter's write-out", {"x"}, "EInOutError", Output::OutputReaderGone},
    {"check of the first prompt", {"5000"}, "EInOutError", Output::OutputToFull},
    // The differences: 1e6000 reads as infinity and is stored as it is.
    {"xB - xA", {"1e6000", "0", "1e6000", "0", "60", "55"}, "EInvalidOp"},
    {"store of dxAB", {"-1e308", "0", "1e308", "0", "60", "55"}, "EOverflow"},
    {"yB - yA", {"0", "1e6000", "0", "1e6000", "60", "55"}, "EInvalidOp"},
    {"store of dyAB", {"0", "-1e308", "0", "1e308", "60", "55"}, "EOverflow"},
    // The computation, step by step.
    {"store of dAB", {"0", "0", "1.5e308", "1.5e308", "50", "50"}, "EOverflow"},
    {"dyAB / dxAB", {"0", "0", "1e6000", "1e6000", "60", "55"}, "EInvalidOp"},
    {"alpha + beta", {"5000", "5000", "5300", "5400", "1e6000", "-1e6000"}, "EInvalidOp"},
    {"store of the angle sum", {"1000", "2000", "1250", "2100", "1e308", "1e308"}, "EOverflow"},
    {"sine of alpha", {"5000", "5000", "5300", "5400", "1e6000", "55"}, "EInvalidOp"},
    {"sine of alpha times dAB", {"0", "0", "1e6000", "0", "0", "55"}, "EInvalidOp"},
    {"sine of the angle sum", {"5000", "5000", "5300", "5400", "60", "1e6000"}, "EInvalidOp"},
    {"quotient of the sine rule", {"5000", "5000", "5300", "5400", "30", "-30"}, "EZeroDivide"},
    {"quotient of the sine rule", {"5000", "5000", "5300", "5400", "0", "0"}, "EInvalidOp"},
    {"store of dBP", {"0", "0", "1e300", "0", "100", "-99.99999999"}, "EOverflow"},
    {"xB + dxBP", {"0", "0", "1e6000", "0", "60", "55"}, "EInvalidOp"},
    {"store of xP", {"1.6e308", "0", "1.75e308", "0", "20", "150"}, "EOverflow"},
    {"yB + dyBP", {"0", "0", "0", "-1e6000", "60", "55"}, "EInvalidOp"},
    {"store of yP", {"0", "0", "0", "1.75e308", "20", "150"}, "EOverflow"},
};

TEST(FailedRun, EachOperationFailsAtDigitsOfItsOwn) {
  std::map<std::string, std::string> digitsOfOperation;
  std::map<std::string, std::string> operationOfDigits;
  for (const SiteCase& c : SITE_CASES) {
    const std::string input = entryLines(c.entries);
    std::vector<std::string> digits;
    for (int run = 0; run < 2; ++run) {
      ChildRun child = withOutput(c.output);
      child.input = input;
      const ChildResult result = runProgram({PROGRAM}, child);
      EXPECT_EQ(result.exitCode, 1) << c.operation;
      EXPECT_EQ(
          firstLine(maskLocations(result.error)),
          "Exception " + std::string(c.failureClass) + " in module " + MODULE + " at XXXXXXXX.\r\n")
          << c.operation << ", run " << run + 1;
      maskLocations(result.error, &digits);
    }
    ASSERT_EQ(digits.size(), 2u) << c.operation;
    EXPECT_EQ(digits[0], digits[1]) << c.operation << ": not the same digits in two runs";

    const auto [known, firstOfOperation] = digitsOfOperation.emplace(c.operation, digits[0]);
    EXPECT_EQ(known->second, digits[0]) << c.operation << ": another site for the same operation";
    if (!firstOfOperation) continue;
    const auto [owner, firstOfDigits] = operationOfDigits.emplace(digits[0], c.operation);
    EXPECT_TRUE(firstOfDigits) << c.operation << " and " << owner->second << " share the digits "
                               << digits[0];
  }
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
