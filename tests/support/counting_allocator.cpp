#include "support/counting_allocator.h"

#include <cerrno>
#include <cstddef>
#include <new>

namespace counting_allocator {
namespace {
Observer installed = nullptr;
}  // namespace

void observe(Observer observer) {
  installed = observer;
}

}  // namespace counting_allocator

#if WCIECIE_ALLOCATOR_REPLACED
namespace {
void noteAllocation() {
  if (counting_allocator::Observer observer = counting_allocator::installed) observer();
}
}  // namespace

// Every C and C++ allocation of the program passes through here to the C library's
// own allocator.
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
  return *block ? 0 : ENOMEM;
}
void free(void* block) {
  __libc_free(block);
}
}

// operator new goes through malloc in libstdc++, but a replacement of its own makes
// the count independent of that.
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
