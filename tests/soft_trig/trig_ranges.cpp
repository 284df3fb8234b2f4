// Every exponent, arguments just beside multiples of pi66/4 (the quadrant
// boundaries and the points where the reduced argument cancels), the reduction's
// largest arguments and the bound 2^63, near zero, subnormals, the arctangent's
// breakpoints, and the angles a surveyor enters (0 to 400 grads, and sums of two up
// to 800).
#include "trig_ranges.h"

#include "trig_model.h"

namespace trig_ranges {
namespace {

SoftExtended withSign(SoftExtended x, bool negative) {
  if (negative) x.signExponent = static_cast<std::uint16_t>(x.signExponent | SOFT_SIGN);
  return x;
}

// A normal number with a random significand and an unbiased exponent in [lo, hi].
SoftExtended randomNormal(std::mt19937_64& g, int lo, int hi) {
  const int exponent = lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo + 1));
  const SoftExtended x{g() | (std::uint64_t{1} << 63),
                       static_cast<std::uint16_t>(exponent + SOFT_EXPONENT_BIAS)};
  return withSign(x, (g() & 1) != 0);
}

const Range RANGES[] = {
    {"every exponent", 60000, [](std::mt19937_64& g) { return randomNormal(g, -16382, 16383); }},
    {"beside arctangent breakpoints, their reciprocals", 40000,
     [](std::mt19937_64& g) {
       // n/64 for n up to 64: the breakpoints j/32, the points between them where
       // the nearest breakpoint changes, and 1; or their reciprocals.
       const long long n = 1 + static_cast<long long>(g() % 64);
       const bool reciprocal = (g() & 1) != 0;
       const SoftExtended centre = reciprocal ? trig_model::ratio(64, n) : trig_model::ratio(n, 64);
       const int step = static_cast<int>(g() % 9) - 4;
       return withSign(trig_model::stepped(centre, step), (g() & 1) != 0);
     }},
    {"small [2^-32, 1)", 100000, [](std::mt19937_64& g) { return randomNormal(g, -32, -1); }},
    {"medium [1, 2^20)", 100000, [](std::mt19937_64& g) { return randomNormal(g, 0, 19); }},
    {"large [2^20, 2^63)", 100000, [](std::mt19937_64& g) { return randomNormal(g, 20, 62); }},
    {"largest [2^61, 2^64)", 50000, [](std::mt19937_64& g) { return randomNormal(g, 61, 63); }},
    {"beside multiples of pi66/4", 200000,
     [](std::mt19937_64& g) {
       // k up to 2^bits, so every magnitude of the multiple is met.
       const int bits = 1 + static_cast<int>(g() % 62);
       const long long k = static_cast<long long>(g() >> (64 - bits)) | 1;
       const SoftExtended centre = trig_model::multipleOfQuarterPi66(k);
       const int step = static_cast<int>(g() % 9) - 4;
       return withSign(trig_model::stepped(centre, step), (g() & 1) != 0);
     }},
    {"near zero [2^-80, 2^-20)", 50000,
     [](std::mt19937_64& g) { return randomNormal(g, -80, -21); }},
    {"subnormal and smallest normal", 20000,
     [](std::mt19937_64& g) {
       const bool subnormal = (g() & 1) != 0;
       const SoftExtended x{subnormal ? g() >> (1 + g() % 63) : g() | (std::uint64_t{1} << 63),
                            static_cast<std::uint16_t>(subnormal ? 0 : 1 + g() % 4)};
       return withSign(x, (g() & 1) != 0);
     }},
    {"survey angles, 0 to 400 grads", 200000,
     [](std::mt19937_64& g) {
       // Angles as typed: up to 4 decimals of a grad.
       const double tenThousandths = static_cast<double>(g() % 4000000);
       return trig_model::piTimes(tenThousandths, 200.0 * 10000.0);
     }},
    {"sums of two survey angles, to 800 grads", 80000,
     [](std::mt19937_64& g) {
       const double tenThousandths = static_cast<double>(g() % 8000000);
       return trig_model::piTimes(tenThousandths, 200.0 * 10000.0);
     }},
};

}  // namespace

std::span<const Range> all() {
  return RANGES;
}

}  // namespace trig_ranges
