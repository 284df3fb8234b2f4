// The number routines work in fixed buffers: this program replaces the allocator
// with one that counts, armed only around the calls under test, and checks that
// reading and writing numbers never reach it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "console/number_io.h"
#include "extended_bits.h"
#include "numerics/number_text.h"
#include "support/counting_allocator.h"
#include "support/failure_capture.h"

namespace {

int allocations = 0;

void countAllocation() {
  ++allocations;
}

template <class Body>
int allocationsDuring(Body&& body) {
  allocations = 0;
  counting_allocator::observe(countAllocation);
  body();
  counting_allocator::observe(nullptr);
  return allocations;
}

class NoAllocation : public FailureTest {
 protected:
  void SetUp() override {
    if (!counting_allocator::REPLACED) GTEST_SKIP() << "the sanitizer owns the allocator";
    FailureTest::SetUp();
  }
};

// The counter must see both kinds of allocation, or the checks below prove nothing.
TEST_F(NoAllocation, TheCountingAllocatorSeesAllocations) {
  EXPECT_EQ(allocationsDuring([] { delete new int(1); }), 1);
  EXPECT_EQ(allocationsDuring([] { std::free(std::malloc(16)); }), 1);
  EXPECT_EQ(allocationsDuring([] { std::string s(100, 'x'); }), 1);
}

TEST_F(NoAllocation, ReadingAndWritingNumbersNeverAllocates) {
  const std::string input =
      "  5373.661\n-0.0015 1e300 " + std::string(70, '9') + " 1e5120 12.5abc 1e-400 .\n";
  StringOutput out;
  out.text.reserve(4096);
  const long double values[] = {0.0L,
                                -2.5L,
                                1e36L,
                                2e36L,
                                1e-300L,
                                1.0L / 3.0L,
                                std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN()};
  const int count = allocationsDuring([&] {
    StringSource source(input);
    for (int i = 0; i < 9; ++i) readReal(source);
    for (const long double value : values) {
      const Extended x = fromHost(value);
      writeReal(out, x, 7, 3);
      writeReal(out, x, 300, 216);
      writeReal(out, x, 20, -1);
    }
  });
  pendingIoError = 0;
  EXPECT_EQ(count, 0);
  EXPECT_GT(out.text.size(), 2500u);
}

}  // namespace
