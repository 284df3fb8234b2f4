// libFuzzer entry point for the row reader (built with clang, WCIECIE_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "row_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prepareRowFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzRow(data, size);
  return 0;
}
