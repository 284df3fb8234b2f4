// A replacement for the C and C++ allocators that tells a test about every
// allocation, so that a test can show that code under it takes nothing from the heap.
//
// The replacement must be part of the test executable itself to take the place of
// the C library's allocator: link the `counting_allocator` object library into
// exactly the test programs that watch allocations, and into no other.
#pragma once

// The address sanitizer brings an allocator of its own, which must stay in place:
// there the replacement is left out and the tests that need it skip.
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

namespace counting_allocator {

// True where this program's allocations pass through the replacement.
inline constexpr bool REPLACED = WCIECIE_ALLOCATOR_REPLACED != 0;

// Called on every allocation (malloc, calloc, realloc, the aligned ones and
// operator new) while installed. It runs inside the allocator: it must not allocate.
using Observer = void (*)();

// Installs `observer`, or none with nullptr (the state at start-up). A forked child
// inherits the observer installed when it was forked.
void observe(Observer observer);

}  // namespace counting_allocator
