// The digit rounding's integer store. Inside the range the writer gives it, it
// leaves no invalid-operation flag behind; beyond it (a caller's mistake) it traps
// at its own site instead of leaving the flag set for a later, unrelated check to
// report as its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/extended_arithmetic.h"
#include "numerics/number_text_detail.h"
#include "support/failure_capture.h"
#include "support/host_extended.h"
#include "support/trap_flags.h"

using number_text_detail::DigitString;
using number_text_detail::formDigits;

namespace {

Extended runtime(long double x) {
  volatile long double v = x;
  return fromHost(v);
}

class DigitRounding : public FailureTest {};

TEST_F(DigitRounding, InsideItsRangeLeavesNoFlag) {
  const long double belowSixteen = toHost(extendedFromFields(0x4002, ~std::uint64_t{0}));
  for (const long double y : {0.0L, 1.0L, 9.5L, 12.345678901234567891L, belowSixteen}) {
    const DigitString digits = formDigits(runtime(y), 18);
    EXPECT_EQ(digits.length, 19) << static_cast<double>(y);
#if !defined(WCIECIE_ENGINE_SOFT)
    EXPECT_EQ(trapFlagsSet(), 0) << static_cast<double>(y);
#endif
  }
}

// 2^63 / 10^17 is about 92.2: from there on y * 10^17 has no 64-bit integer.
TEST_F(DigitRounding, BeyondItsRangeTrapsAtItsOwnSite) {
  const long double beyond[] = {93.0L, -93.0L, 1e30L, std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN()};
  CodeAddress site = 0;
  for (const long double y : beyond) {
    const RaisedFailure failure = captureFailure([y] { formDigits(runtime(y), 18); });
    EXPECT_EQ(failure.className, "EInvalidOp") << static_cast<double>(y);
    EXPECT_NE(failure.where, 0u);
    if (site == 0) site = failure.where;
    EXPECT_EQ(failure.where, site) << static_cast<double>(y);
#if !defined(WCIECIE_ENGINE_SOFT)
    EXPECT_EQ(trapFlagsSet(), 0) << "the trap clears what it found";
#endif
  }
  // Just inside the bound the store is exact and quiet.
  EXPECT_NO_THROW(formDigits(runtime(92.0L), 18));
#if !defined(WCIECIE_ENGINE_SOFT)
  EXPECT_EQ(trapFlagsSet(), 0);
#endif
}

}  // namespace
