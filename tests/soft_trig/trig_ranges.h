// The argument ranges the software trigonometry is checked over, shared by the
// comparison with the MPFR model and the count of differences from the x87.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>

#include "numerics/soft_float.h"

namespace trig_ranges {

using Generator = std::function<SoftExtended(std::mt19937_64&)>;

struct Range {
  const char* name;
  int count;
  Generator draw;
};

// Together a million arguments.
std::span<const Range> all();

}  // namespace trig_ranges
