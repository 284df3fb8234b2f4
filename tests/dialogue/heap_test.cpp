// A normal run takes nothing from the heap: every allocation made while the
// program's own code runs is counted by replacing the allocator's entry points.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "console/failure_report.h"
#include "e2e/dialogue_text.h"
#include "forked_run.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
// In shared memory while a child runs, so the parent can read the child's count.
std::atomic<long>* allocationCount = nullptr;

void countOne() {
  if (allocationCount) allocationCount->fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  countOne();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  countOne();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
  countOne();
  return __libc_realloc(pointer, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  countOne();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  countOne();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  countOne();
  *result = __libc_memalign(alignment, size);
  return *result ? 0 : ENOMEM;
}
}

// operator new goes through malloc in libstdc++, but a replacement of its own makes
// the count independent of that.
void* operator new(std::size_t size) {
  countOne();
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

class HeapUse : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the one counted here";
#endif
    counter_ = forked_run::sharedValue<std::atomic<long>>();
  }
  // Allocations from the program's start-up (its own, failure reporting included)
  // to its end, counted in a child only.
  forked_run::ChildRun run(const std::string& input) {
    std::atomic<long>* counter = counter_;
    return forked_run::runDialogueInChild(input, [counter] {
      allocationCount = counter;
      platform::markConsoleProgram();
      registerLastResortHandler();
      initNumericEnvironment();
      installFailureMachinery();
    });
  }
  std::atomic<long>* counter_ = nullptr;
};

TEST_F(HeapUse, CountingSeesAnAllocation) {
  allocationCount = counter_;
  std::string* text = new std::string(100, 'x');
  allocationCount = nullptr;
  delete text;
  EXPECT_GE(counter_->load(), 1);
}

TEST_F(HeapUse, NormalRunAllocatesNothing) {
  const forked_run::ChildRun normal = run(dialogue_text::WORKED_INPUT);
  ASSERT_EQ(normal.exitCode, 0);
  EXPECT_EQ(normal.output, dialogue_text::WORKED_OUTPUT);
  EXPECT_EQ(counter_->load(), 0);
}

TEST_F(HeapUse, RunEndedByAFailureAllocatesNothing) {
  const forked_run::ChildRun failed = run("5000\nnot-a-number\n");
  ASSERT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.output, dialogue_text::throughPrompt(2));
  EXPECT_EQ(counter_->load(), 0);
}

}  // namespace
