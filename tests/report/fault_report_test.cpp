// Program faults end in a report and exit code 1: the fault program fails on purpose
// and its standard error is compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>

#include "child_run.h"

namespace {

using report_test::ChildResult;
using report_test::ChildRun;
using report_test::maskLocations;
using report_test::Output;
using report_test::runProgram;
using report_test::withOutput;

const std::string PROGRAM = FAULT_PROGRAM;
const std::string MODULE = PROGRAM.substr(PROGRAM.rfind('/') + 1);

ChildResult runFault(const std::string& mode, const ChildRun& run = {}) {
  return runProgram({PROGRAM, mode}, run);
}

// What the program announced before faulting: the faulting instruction's absolute
// address and offset, and the address the fault touches.
struct Announced {
  std::string site, offset, touched;
};

Announced announced(const std::string& output) {
  Announced a;
  std::istringstream(output) >> a.site >> a.offset >> a.touched;
  return a;
}

std::string report(const std::string& className, const std::string& offset,
                   const std::string& message) {
  return "Exception " + className + " in module " + MODULE + " at " + offset + ".\r\n" + message +
         ".\r\n\r\n";
}

struct FaultCase {
  const char* mode;
  const char* className;
  // {SITE} and {TOUCHED} stand for the announced absolute addresses.
  std::string message;
};

std::string expand(std::string text, const Announced& a) {
  for (const auto& [key, value] :
       {std::pair{"{SITE}", a.site}, std::pair{"{TOUCHED}", a.touched}}) {
    const auto at = text.find(key);
    if (at != std::string::npos) text.replace(at, std::string(key).size(), value);
  }
  return text;
}

const std::string IN_MODULE = " in module '" + MODULE + "'. ";

const FaultCase FAULTS_AT_KNOWN_SITES[] = {
    {"read-null", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Read of address {TOUCHED}"},
    {"read-unmapped", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Read of address {TOUCHED}"},
    {"write-code", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Write of address {TOUCHED}"},
    {"divide-by-zero", "EDivByZero", "Division by zero"},
    {"undefined-instruction", "EPrivilege", "Privileged instruction"},
    {"halt", "EPrivilege", "Privileged instruction"},
    {"clear-interrupts", "EPrivilege", "Privileged instruction"},
};

TEST(ProgramFault, ReportsTheFaultAtItsInstruction) {
  for (const FaultCase& c : FAULTS_AT_KNOWN_SITES) {
    const ChildResult run = runFault(c.mode);
    const Announced site = announced(run.output);
    ASSERT_EQ(site.offset.size(), 8u) << c.mode << ": " << run.output;
    EXPECT_EQ(run.signal, 0) << c.mode;
    EXPECT_EQ(run.exitCode, 1) << c.mode;
    EXPECT_EQ(run.error, report(c.className, site.offset, expand(c.message, site))) << c.mode;
  }
}

const FaultCase FAULTS_ELSEWHERE[] = {
    {"stack-overflow", "EStackOverflow", "Stack overflow"},
    {"float-divide", "EZeroDivide", "Floating point division by zero"},
    {"invalid-entry", "EInOutError", "Invalid numeric input"},
    {"out-of-memory", "EOutOfMemory", "Out of memory"},
};

TEST(ProgramFault, ReportsFailuresRaisedElsewhere) {
  for (const FaultCase& c : FAULTS_ELSEWHERE) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator ends the run itself when memory runs out.
    if (std::string(c.mode) == "out-of-memory") continue;
#endif
    const ChildResult run = runFault(c.mode);
    EXPECT_EQ(run.signal, 0) << c.mode;
    EXPECT_EQ(run.exitCode, 1) << c.mode;
    EXPECT_EQ(maskLocations(run.error), report(c.className, "XXXXXXXX", c.message)) << c.mode;
  }
}

TEST(ProgramFault, SameSiteSameDigitsOtherSiteOtherDigits) {
  std::vector<std::string> digits;
  for (const char* mode : {"divide-by-zero", "divide-by-zero", "halt", "invalid-entry"})
    maskLocations(runFault(mode).error, &digits);
  ASSERT_EQ(digits.size(), 4u);
  EXPECT_EQ(digits[0], digits[1]);
  EXPECT_NE(digits[0], digits[2]);
  EXPECT_NE(digits[2], digits[3]);
}

TEST(ProgramFault, OutputHeldBeforeTheFaultComesFirst) {
  const ChildResult run = runFault("output-then-fault", withOutput(Output::Shared));
  EXPECT_EQ(run.exitCode, 1);
  const std::string prompt = "Wspolrzedna X punktu A: ";
  ASSERT_TRUE(run.output.starts_with(prompt + "Exception EAccessViolation in module "))
      << run.output;
  EXPECT_TRUE(run.output.ends_with(". Read of address 0000000000000000.\r\n\r\n"));
}

TEST(ProgramFault, WithErrorStreamClosedStillEndsWithCodeOne) {
  const ChildResult run = runFault("read-null", withOutput(Output::ErrorClosed));
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
}

// Interrupt and termination requests are no program faults: the system ends the run.
TEST(ProgramFault, InterruptAndTerminationKeepTheirDefault) {
  for (const auto& [mode, signal] :
       {std::pair{"interrupt", SIGINT}, std::pair{"terminate", SIGTERM}}) {
    const ChildResult run = runFault(mode);
    EXPECT_EQ(run.signal, signal) << mode;
    EXPECT_EQ(run.error, "") << mode;
  }
}

}  // namespace
