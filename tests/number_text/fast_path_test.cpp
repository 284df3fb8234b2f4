// The fast paths of reading and writing against the reference routines, on a few
// million inputs biased towards where a shortcut would go wrong (see
// fast_path_inputs.h). Any difference in value, error position, text or left-over
// trap flag fails; so does a family of inputs that never reaches the fast path, or,
// for the families built across the paths' limits, never leaves it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "extended_bits.h"
#include "fast_path_inputs.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text_detail.h"

namespace {

using fast_path_inputs::RunResult;
using fast_path_inputs::Tally;

constexpr std::uint64_t INPUTS_PER_FAMILY = 250'000;
constexpr std::uint64_t SEED = 20261216;

void expectAgreement(const Tally& tally, const char* family, bool straddlesTheLimit) {
  EXPECT_EQ(tally.mismatches, 0u) << family;
  EXPECT_GT(tally.fast, 0u) << family << ": the fast path never taken";
  if (straddlesTheLimit) {
    EXPECT_LT(tally.fast, tally.inputs) << family << ": never refused";
  }
  std::printf("  %-24s %9llu inputs, %5.1f%% fast\n", family,
              static_cast<unsigned long long>(tally.inputs),
              100.0 * static_cast<double>(tally.fast) / static_cast<double>(tally.inputs));
}

TEST(FastPaths, AgreeWithTheReferenceRoutines) {
  const RunResult result = fast_path_inputs::run(INPUTS_PER_FAMILY, SEED, 20);
  EXPECT_EQ(result.firstDifferences, "");
  std::printf("reading:\n");
  for (int family = 0; family < fast_path_inputs::READ_FAMILIES; ++family)
    expectAgreement(result.read[family], fast_path_inputs::readFamilyName(family),
                    family == 1 || family == 4 || family == 6 || family == 7);
  std::printf("writing:\n");
  for (int family = 0; family < fast_path_inputs::WRITE_FAMILIES; ++family)
    expectAgreement(result.write[family], fast_path_inputs::writeFamilyName(family),
                    family == 1 || family == 4 || family == 5);
}

// Where each path stops: the inputs just inside are taken, with the reference's
// result; those just outside go the general way.
TEST(FastPaths, ReadingTakesUpTo19DigitsAndScalesUpTo31) {
  initNumericEnvironment();
  const struct {
    const char* token;
    bool taken;
  } cases[] = {
      {"5373.661", true},
      {"-0", true},
      {".", true},
      {"-.", true},
      {"9999999999999999999", true},  // 19 digits, above 2^63
      {"99999999999999999999", false},
      {"0.0000000000000000001", false},
      {"1e31", true},
      {"1e32", false},
      {"1e-31", true},
      {"1e-32", false},
      {"0.1e-30", true},
      {"100e-33", false},
      {"1e0031", true},
      {"1e00031", false},
      {"0e9999", true},
      {"12.5abc", false},
      {"1e", false},
      {"+", false},
      {"", false},
      {"1.2.3", false},
  };
  for (const auto& c : cases) {
    Extended fast = 0.0;
    const std::size_t length = std::strlen(c.token);
    EXPECT_EQ(number_text_detail::textToRealFast(c.token, length, fast), c.taken) << c.token;
    const TextToRealResult reference = number_text_detail::textToRealReference(c.token, length);
    if (c.taken) {
      EXPECT_EQ(reference.errorPosition, 0) << c.token;
      EXPECT_EQ(formatBits(fast), formatBits(reference.value)) << c.token;
    }
  }
}

TEST(FastPaths, WritingTakesFixedNotationOf17DigitsAfterTheLeadBelow2To60) {
  initNumericEnvironment();
  const long double infinity = std::numeric_limits<long double>::infinity();
  const struct {
    long double x;
    int width;
    int decimals;
    bool taken;
    const char* text;
  } cases[] = {
      {5373.661, 7, 3, true, "5373.661"},
      {-0.0L, 7, 3, true, " -0.000"},
      {-0.0004L, 7, 3, true, " -0.000"},
      {9.9995L, 7, 3, true, " 10.000"},  // 9.99949999... as stored: the second rounding carries
      {0x1p-16445L, 7, 3, true, "  0.000"},
      {9999999999999999.0L, 0, 0, true, "9999999999999999"},
      {1e16L, 0, 0, true, "10000000000000000"},  // 17 digits
      // Scaled to y = 10: the lead 1 comes on top of the 17 digits.
      {1e17L, 0, 0, true, "100000000000000000"},
      {2e17L, 0, 0, false, "200000000000000000"},
      {123.456L, 0, 14, true, "123.45600000000000"},
      {123.456L, 0, 15, true, "123.456000000000000"},  // y = 12.3456
      {123.456L, 0, 16, false, "123.4560000000000000"},
      {163.456L, 0, 15, false, "163.456000000000000"},  // y = 1.63456
      // Nothing below the 18th digit survives the first rounding.
      {0x1p60L, 0, 0, false, "1152921504606846980"},
      {2.5L, 30, 1, true, "                           2.5"},
      {2.5L, 300, 1, true, nullptr},  // the field stops at 255
      {2.5L, 7, -1, false, nullptr},
      {-infinity, 7, 3, false, "   -Inf"},
  };
  for (const auto& c : cases) {
    const Extended x = fromHost(c.x);
    NumberText fast;
    const bool taken = number_text_detail::realToTextFast(x, c.width, c.decimals, fast);
    EXPECT_EQ(taken, c.taken) << formatBits(x) << " decimals " << c.decimals;
    const NumberText reference = number_text_detail::realToTextReference(x, c.width, c.decimals);
    if (c.text) {
      EXPECT_STREQ(reference.text, c.text) << formatBits(x);
    }
    if (taken) {
      EXPECT_EQ(fast.length, reference.length) << formatBits(x);
      EXPECT_STREQ(fast.text, reference.text) << formatBits(x);
    }
  }
}

}  // namespace
