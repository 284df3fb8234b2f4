// Reporting takes no memory from the heap, so that even memory exhaustion can be
// reported. This program replaces the allocator with one that, once armed, announces
// every allocation on standard error; a report compared byte for byte then shows any
// allocation made while it was built or written, even on paths that end the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "child_run.h"
#include "console/console_streams.h"
#include "console/failure_report.h"
#include "console/io_error.h"
#include "failures/trap.h"

#if defined(__SANITIZE_ADDRESS__)
#define REPORT_ALLOCATOR_REPLACED 0
#else
#define REPORT_ALLOCATOR_REPLACED 1
#endif

namespace {
bool armed = false;

void noteAllocation() {
  static const char MARK[] = "<allocation>";
  if (!armed) return;
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, MARK, sizeof MARK - 1);
}
}  // namespace

#if REPORT_ALLOCATOR_REPLACED
// The address sanitizer brings an allocator of its own; elsewhere every C and C++
// allocation passes through here to the C library's own.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  noteAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  noteAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
  noteAllocation();
  return __libc_realloc(block, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  noteAllocation();
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  noteAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  noteAllocation();
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : 12;  // ENOMEM
}
void free(void* block) {
  __libc_free(block);
}
}

void* operator new(std::size_t size) {
  noteAllocation();
  if (void* block = __libc_malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  __libc_free(block);
}
void operator delete[](void* block) noexcept {
  __libc_free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  __libc_free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  __libc_free(block);
}
#endif

namespace {

using report_test::ChildResult;
using report_test::maskLocations;
using report_test::Output;
using report_test::runInChild;
using report_test::withOutput;

class NoAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!REPORT_ALLOCATOR_REPLACED) GTEST_SKIP() << "the sanitizer owns the allocator";
  }
};

CodeAddress someSite() {
  return reinterpret_cast<CodeAddress>(&noteAllocation);
}

// Starts the run's machinery and output first: only the report itself is watched.
void prepare() {
  installFailureMachinery();
  consoleOutput().writeText("Podaj: ");
  armed = true;
}

// The mark must reach the report's stream, or the checks below prove nothing.
TEST_F(NoAllocation, TheMarkShowsAnAllocation) {
  const ChildResult run = runInChild([] {
    armed = true;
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
