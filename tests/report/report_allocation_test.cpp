// Reporting takes no memory from the heap, so that even memory exhaustion can be
// reported. This program replaces the allocator with one that, once armed, announces
// every allocation on standard error; a report compared byte for byte then shows any
// allocation made while it was built or written, even on paths that end the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "child_run.h"
#include "console/console_streams.h"
#include "console/failure_handler.h"
#include "console/io_error.h"
#include "failures/trap.h"
#include "support/counting_allocator.h"

namespace {

// Installed once a test arms the allocator: marks each allocation on standard error.
void announceAllocation() {
  static const char MARK[] = "<allocation>";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, MARK, sizeof MARK - 1);
}

using report_test::ChildResult;
using report_test::maskLocations;
using report_test::Output;
using report_test::runInChild;
using report_test::withOutput;

class NoAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!counting_allocator::REPLACED) GTEST_SKIP() << "the sanitizer owns the allocator";
  }
};

CodeAddress someSite() {
  return reinterpret_cast<CodeAddress>(&announceAllocation);
}

// Starts the run's machinery and output first: only the report itself is watched.
void prepare() {
  installFailureMachinery();
  consoleOutput().writeText("Podaj: ");
  counting_allocator::observe(announceAllocation);
}

// The mark must reach the report's stream, or the checks below prove nothing.
TEST_F(NoAllocation, TheMarkShowsAnAllocation) {
  const ChildResult run = runInChild([] {
    counting_allocator::observe(announceAllocation);
    std::string text(100, 'x');
  });
  EXPECT_EQ(run.error, "<allocation>");
}

TEST_F(NoAllocation, RaisedFailureReportedWithoutAllocating) {
  const ChildResult run = runInChild([] {
    prepare();
    pendingIoError = IO_INVALID_NUMBER;
    checkIoResult();
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Podaj: ");
  EXPECT_TRUE(maskLocations(run.error).starts_with("Exception EInOutError in module "))
      << run.error;
  EXPECT_EQ(run.error.find("<allocation>"), std::string::npos) << run.error;
}

TEST_F(NoAllocation, FailedWriteOutReportedWithoutAllocating) {
  const ChildResult run = runInChild(
      [] {
        prepare();
        finalFailureHandler(EZeroDivide("Floating point division by zero", TrapRecord{}),
                            someSite());
      },
      withOutput(Output::OutputToFull));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.error.ends_with(".\r\nI/O error 112.\r\n\r\n")) << run.error;
  EXPECT_EQ(run.error.find("<allocation>"), std::string::npos) << run.error;
}

TEST_F(NoAllocation, TrapReportedWithoutAllocating) {
  const ChildResult run = runInChild([] {
    prepare();
    TrapRecord trap;
    trap.code = trap_code::ACCESS_VIOLATION;
    trap.location = someSite();
    finalFailureHandler(trap);
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.error.ends_with(". Read of address 0000000000000000.\r\n\r\n")) << run.error;
  EXPECT_EQ(run.error.find("<allocation>"), std::string::npos) << run.error;
}

}  // namespace
