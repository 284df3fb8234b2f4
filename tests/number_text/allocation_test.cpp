// The number routines work in fixed buffers: this program replaces the allocator
// with one that counts, armed only around the calls under test, and checks that
// reading and writing numbers never reach it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "console/number_text.h"
#include "extended_bits.h"
#include "support/failure_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#define WCIECIE_ALLOCATOR_REPLACED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WCIECIE_ALLOCATOR_REPLACED 0
#endif
#endif
#ifndef WCIECIE_ALLOCATOR_REPLACED
#define WCIECIE_ALLOCATOR_REPLACED 1
#endif

namespace {
bool armed = false;
int allocations = 0;
}  // namespace

#if WCIECIE_ALLOCATOR_REPLACED
namespace {
void noteAllocation() {
  if (armed) ++allocations;
}
}  // namespace

// The address sanitizer brings an allocator of its own; elsewhere every C and C++
// allocation of the program passes through here to the C library's own.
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

template <class Body>
int allocationsDuring(Body&& body) {
  allocations = 0;
  armed = true;
  body();
  armed = false;
  return allocations;
}

class NoAllocation : public FailureTest {
 protected:
  void SetUp() override {
    if (!WCIECIE_ALLOCATOR_REPLACED) GTEST_SKIP() << "the sanitizer owns the allocator";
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
    for (const long double x : values) {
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
