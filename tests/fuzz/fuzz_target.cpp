// libFuzzer entry point for the number text (built with clang, WCIECIE_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "number_text_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prepareNumberTextFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzNumberText(data, size);
  return 0;
}
