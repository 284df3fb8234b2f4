#include "failures/premade_failures.h"

#include <new>

namespace {

// Texts of the program's string table; the names keep their identifiers.
constexpr const char S_OUT_OF_MEMORY[] = "Out of memory";                // 65520
constexpr const char S_INVALID_POINTER[] = "Invalid pointer operation";  // 65504

alignas(EOutOfMemory) unsigned char outOfMemoryStorage[sizeof(EOutOfMemory)];
alignas(EInvalidPointer) unsigned char invalidPointerStorage[sizeof(EInvalidPointer)];
const EOutOfMemory* outOfMemory = nullptr;
const EInvalidPointer* invalidPointer = nullptr;

// The allocator found no memory: raised where it gave up, with the object made ahead.
[[noreturn]] void raiseOutOfMemory() {
  raiseFailure(*outOfMemory, reinterpret_cast<CodeAddress>(__builtin_return_address(0)));
}

}  // namespace

void makePremadeFailures() noexcept {
  outOfMemory = ::new (static_cast<void*>(outOfMemoryStorage)) EOutOfMemory(S_OUT_OF_MEMORY);
  invalidPointer =
      ::new (static_cast<void*>(invalidPointerStorage)) EInvalidPointer(S_INVALID_POINTER);
  std::set_new_handler(raiseOutOfMemory);
}

const EOutOfMemory& outOfMemoryFailure() noexcept {
  return *outOfMemory;
}

const EInvalidPointer& invalidPointerFailure() noexcept {
  return *invalidPointer;
}
