// libFuzzer entry point for the whole dialogue (built with clang, WCIECIE_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "dialogue_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prepareDialogueFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzDialogue(data, size);
  return 0;
}
