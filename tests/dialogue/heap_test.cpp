// A normal run takes nothing from the heap: every allocation made while the
// program's own code runs is counted by replacing the allocator's entry points.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/run.h"
#include "console/failure_handler.h"
#include "forked_run.h"
#include "support/counting_allocator.h"
#include "support/dialogue_text.h"

namespace {
// In shared memory while a child runs, so the parent can read the child's count.
std::atomic<long>* allocationCount = nullptr;

void countOne() {
  if (allocationCount) allocationCount->fetch_add(1, std::memory_order_relaxed);
}

class HeapUse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!counting_allocator::REPLACED)
      GTEST_SKIP() << "the sanitizer's allocator replaces the one counted here";
    counter_ = forked_run::sharedValue<std::atomic<long>>();
  }
  // Allocations from the program's start-up (its own, failure reporting included)
  // to its end, counted in a child only.
  forked_run::ChildRun run(const std::string& input) {
    std::atomic<long>* counter = counter_;
    return forked_run::runDialogueInChild(input, [counter] {
      allocationCount = counter;
      counting_allocator::observe(countOne);
      startRun();
    });
  }
  std::atomic<long>* counter_ = nullptr;
};

TEST_F(HeapUse, CountingSeesAnAllocation) {
  allocationCount = counter_;
  counting_allocator::observe(countOne);
  std::string* text = new std::string(100, 'x');
  counting_allocator::observe(nullptr);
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
