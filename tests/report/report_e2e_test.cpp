// The reports of the real program: what a failed run leaves on standard error, in
// what order against standard output, and with which exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_run.h"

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

const std::string INVALID_INPUT = report("EInOutError", "Invalid numeric input");

struct FailedRun {
  const char* name;
  std::string input;
  std::string error;
};

const std::string OVERFLOW = report("EOverflow", "Floating point overflow");
const std::string ZERO_DIVIDE = report("EZeroDivide", "Floating point division by zero");
const std::string INVALID_OP = report("EInvalidOp", "Invalid floating point operation");

const FailedRun FAILED_RUNS[] = {
    {"not a number at the first prompt", "abc\n", INVALID_INPUT},
    {"not a number at the fifth prompt", "5000\n5000\n5300\n5400\n6O\n55\n", INVALID_INPUT},
    {"not a number at the last prompt", "5000\n5000\n5300\n5400\n60\n5,5\n", INVALID_INPUT},
    {"stored value beyond double range", "5000\n1e400\n", OVERFLOW},
    {"reader's scaling beyond extended range", "1e5119\n", OVERFLOW},
    {"distance A-B beyond double range", "0\n0\n1.5e308\n1.5e308\n50\n50\n", OVERFLOW},
    {"sum of the angles beyond double range", "1000\n2000\n1250\n2100\n1e308\n1e308\n", OVERFLOW},
    {"angles summing to zero", "5000\n5000\n5300\n5400\n60\n-60\n", ZERO_DIVIDE},
    {"angles 30 and -30", "1000\n2000\n1250\n2100\n30\n-30\n", ZERO_DIVIDE},
    {"both angles zero", "1000\n2000\n1250\n2100\n0\n0\n", INVALID_OP},
    {"input ending at once: zero by zero", "", INVALID_OP},
};

TEST(FailedRun, ReportsOnStandardErrorAndEndsWithCodeOne) {
  for (const FailedRun& c : FAILED_RUNS) {
    const ChildResult run = runWith(c.input);
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(maskLocations(run.error), c.error) << c.name;
    // Nothing more of the dialogue: no result and no closing wait.
    EXPECT_EQ(run.output.find("Wspolrzedne szukanego punktu P"), std::string::npos) << c.name;
    EXPECT_EQ(run.output.find("Nacisnij Enter"), std::string::npos) << c.name;
  }
}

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

TEST(FailedRun, WorkedRunWritesNoReport) {
  const ChildResult run = runWith("5000\n5000\n5300\n5400\n60\n55\n\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_NE(run.output.find("X = 4884.832m\r\n"), std::string::npos);
}

}  // namespace
