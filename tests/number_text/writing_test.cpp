// Writing numbers: fixed and exponent forms, the two-stage rounding of the digits,
// field widths, the special values, and agreement with the C library wherever the
// two-stage rounding cannot decide otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/number_io.h"
#include "extended_bits.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "numerics/number_text_detail.h"
#include "support/failure_capture.h"

using number_text_detail::decimalScale;
using number_text_detail::DecimalScaled;
using number_text_detail::DigitString;
using number_text_detail::formDigits;
using number_text_detail::scaleByPowerOfTen;

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();

std::string textOf(Extended x, int width, int decimals) {
  const NumberText t = realToText(x, width, decimals);
  EXPECT_EQ(static_cast<int>(std::strlen(t.text)), t.length);
  return {t.text, static_cast<std::size_t>(t.length)};
}

std::string text(long double x, int width, int decimals) {
  return textOf(fromHost(x), width, decimals);
}

// The format's limits, as the tables write their values.
const long double EXTENDED_MAX = toHost(extendedMax());
const long double EXTENDED_MIN = toHost(extendedMinNormal());
const long double EXTENDED_TRUE_MIN = toHost(extendedTrueMin());

struct WriteCase {
  long double value;
  int width;
  int decimals;
  std::string text;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << formatBits(fromHost(c.value)) << " w" << c.width << " d" << c.decimals;
}

class Writing : public FailureTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Writing, GivesTheText) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(text(c.value, c.width, c.decimals), c.text);
}

// The values are doubles written as decimal literals, widened to extended.
long double fromDouble(double x) {
  return x;
}

INSTANTIATE_TEST_SUITE_P(
    DialogueForm, Writing,
    ::testing::Values(
        WriteCase{0.0L, 7, 3, "  0.000"}, WriteCase{-0.0L, 7, 3, " -0.000"},
        WriteCase{fromDouble(-0.0001), 7, 3, " -0.000"}, WriteCase{0.5L, 7, 3, "  0.500"},
        // The double of 1.0005 lies below it, that of 2.0005 above it.
        WriteCase{fromDouble(1.0005), 7, 3, "  1.000"},
        WriteCase{fromDouble(2.0005), 7, 3, "  2.001"},
        // Exactly halfway rounds away from zero.
        WriteCase{1.0625L, 7, 3, "  1.063"}, WriteCase{-1.0625L, 7, 3, " -1.063"},
        // Just below halfway, but 17 decimals of it make the halfway point.
        WriteCase{fromDouble(0.0045), 7, 3, "  0.005"}, WriteCase{-2.5L, 7, 3, " -2.500"},
        WriteCase{fromDouble(9.9996), 7, 3, " 10.000"},
        WriteCase{fromDouble(12.3456), 7, 3, " 12.346"},
        WriteCase{fromDouble(123456.789), 7, 3, "123456.789"},
        WriteCase{fromDouble(1e20), 7, 3, "100000000000000000000.000"},
        WriteCase{fromDouble(123456789012345678901.0), 7, 3, "123456789012345684000.000"},
        WriteCase{fromDouble(1e36), 7, 3, "1000000000000000042000000000000000000.000"},
        WriteCase{fromDouble(2e36), 7, 3, " 2.0E+0036"},
        WriteCase{fromDouble(-1e40), 7, 3, "-1.0E+0040"},
        WriteCase{fromDouble(1e308), 7, 3, " 1.0E+0308"}, WriteCase{INF, 7, 3, "   +Inf"},
        WriteCase{-INF, 7, 3, "   -Inf"},
        WriteCase{std::numeric_limits<long double>::quiet_NaN(), 7, 3, "    Nan"},
        WriteCase{-std::numeric_limits<long double>::quiet_NaN(), 7, 3, "    Nan"},
        WriteCase{fromDouble(4884.832), 7, 3, "4884.832"},
        WriteCase{fromDouble(5373.661), 7, 3, "5373.661"}));

const std::string BLANKS_200(200, ' ');

INSTANTIATE_TEST_SUITE_P(
    OtherFields, Writing,
    ::testing::Values(
        WriteCase{2.5L, 7, 0, "      3"}, WriteCase{-2.5L, 0, 0, "-3"},
        WriteCase{fromDouble(123456.789), 20, -1, " 1.23456789000E+0005"},
        // A field narrower than the text never cuts it.
        WriteCase{1.5L, 0, 3, "1.500"}, WriteCase{1.5L, -40, 1, "1.5"},
        WriteCase{1.5L, 20, 3, "               1.500"},
        // Exponent form: n = width - 8 digits, at least 2 and at most 18.
        WriteCase{0.0L, 10, -1, " 0.0E+0000"}, WriteCase{0.0L, 0, -1, " 0.0E+0000"},
        WriteCase{-0.0L, 7, -1, "-0.0E+0000"}, WriteCase{fromDouble(1e-5), 11, -1, " 1.00E-0005"},
        WriteCase{fromDouble(0.5), -3, -5, " 5.0E-0001"},
        WriteCase{2.0L / 3.0L, 30, -1, "     6.66666666666666667E-0001"},
        WriteCase{fromDouble(9.96), 7, -1, " 1.0E+0001"}, WriteCase{1.0L, 7, 3, "  1.000"},
        // Below 10 there is no scaling; at 10 and above decimalScale gives y in [1, 16).
        WriteCase{fromDouble(15.5), 4, 0, "  16"}, WriteCase{10.0L, 1, 1, "10.0"},
        // Extended values beyond the double range. The largest scales to y = 11.89...:
        // its digits start at the lead "1", so the digit rounded in the second
        // stage is the one dropped, and 1.19 comes out as 1.1.
        WriteCase{EXTENDED_MAX, 10, -1, " 1.1E+4932"},
        WriteCase{EXTENDED_MAX, 11, -1, " 1.19E+4932"},
        WriteCase{EXTENDED_TRUE_MIN, 10, 2, "      0.00"},
        WriteCase{EXTENDED_TRUE_MIN, 10, -1, " 3.6E-4951"},
        WriteCase{INF, 300, 2, std::string(251, ' ') + "+Inf"}, WriteCase{-INF, 0, -1, "-Inf"}));

// The exponent form takes over exactly at 2^120, and the longest fixed text fills
// the whole 255 characters: sign, 37 integer digits, point, 216 decimals.
TEST(FixedNotation, ReachesUpTo2To120) {
  // The largest extended number below 2^120.
  const long double belowLimit = toHost(extendedFromFields(0x3FFF + 119, ~std::uint64_t{0}));
  const std::string longest = text(-belowLimit, 0, 300);
  EXPECT_EQ(longest.size(), 255u);
  EXPECT_EQ(longest.substr(0, 39), "-1329227995784915873000000000000000000.");
  EXPECT_EQ(longest.substr(39), std::string(216, '0'));
  EXPECT_EQ(text(0x1p120L, 0, 3), " 1.3E+0036");
}

TEST(FixedNotation, DecimalsAreCappedAt216) {
  EXPECT_EQ(text(1.0L, 7, 300), "1." + std::string(216, '0'));
  EXPECT_EQ(text(1.0L, 7, 216), "1." + std::string(216, '0'));
  EXPECT_EQ(text(1.0L, 7, 215), "1." + std::string(215, '0'));
  // Digits past the 17th decimal of y are always zeros.
  EXPECT_EQ(text(1.0L / 3.0L, 0, 20), "0.33333333333333333000");
}

TEST(Widths, FieldsUpTo255ArePaddedByTheTextAndWiderOnesByWriteReal) {
  struct Field {
    int width;
    std::size_t textLength;
    std::size_t written;
  };
  for (const Field f : {Field{0, 5, 5}, Field{7, 7, 7}, Field{20, 20, 20}, Field{255, 255, 255},
                        Field{256, 255, 256}, Field{300, 255, 300}, Field{1000, 255, 1000}}) {
    EXPECT_EQ(text(1.5L, f.width, 3).size(), f.textLength) << f.width;
    StringOutput out;
    writeReal(out, 1.5, f.width, 3);
    EXPECT_EQ(out.text.size(), f.written) << f.width;
    EXPECT_EQ(out.text.substr(out.text.size() - 5), "1.500") << f.width;
    EXPECT_EQ(out.text.find_first_not_of(' '), f.written - 5) << f.width;
  }
}

TEST(Widths, WriteRealWritesNoLineEnd) {
  StringOutput out;
  writeReal(out, fromHost(-4884.832L), 7, 3);
  writeReal(out, fromHost(std::numeric_limits<long double>::quiet_NaN()), 7, 3);
  EXPECT_EQ(out.text, "-4884.832    Nan");
}

// ---- the two steps of realToText ----------------------------------------

struct DigitsCase {
  long double y;
  int count;
  std::string digits;
};

TEST(FormDigits, RoundsTwiceAndCarriesIntoTheLead) {
  const DigitsCase cases[] = {
      {1.0625L, 4, "01063"},
      {1.0625L, 18, "0106250000000000000"},
      {1.0625L, 20, "010625000000000000000"},
      {9.99996L, 4, "10000"},
      {9.99996L, 5, "100000"},
      {9.99996L, 6, "0999996"},
      {12.0L, 4, "12000"},
      {15.999999999999999999L, 17, "160000000000000000"},
      {0.0L, 1, "00"},
      {0.0L, 2, "000"},
      // y * 10^17 exactly halfway between integers: the first rounding goes to even.
      {0x1p-18L, 18, "0000000381469726562"},
      {0x3p-18L, 18, "0000001144409179688"},
  };
  for (const DigitsCase& c : cases) {
    const DigitString d = formDigits(fromHost(c.y), c.count);
    EXPECT_EQ(std::string(d.digits, static_cast<std::size_t>(d.length)), c.digits)
        << formatBits(fromHost(c.y)) << " count " << c.count;
    EXPECT_EQ(d.digits[d.length], '\0');
  }
}

TEST(DecimalScale, BringsEveryMagnitudeIntoOneToSixteen) {
  struct Case {
    long double x;
    int exponent;
  };
  for (const Case c :
       {Case{1.0L, 0}, Case{9.5L, 0}, Case{12.0L, 0}, Case{15.99L, 0}, Case{16.0L, 1},
        Case{1e20L, 19}, Case{0.5L, -1}, Case{0.001L, -4}, Case{EXTENDED_MAX, 4931},
        Case{EXTENDED_MIN, -4932}, Case{EXTENDED_TRUE_MIN, -4951}}) {
    const DecimalScaled scaled = decimalScale(fromHost(c.x));
    EXPECT_EQ(scaled.exponent, c.exponent) << formatBits(fromHost(c.x));
    EXPECT_GE(toHost(scaled.y), 1.0L) << formatBits(fromHost(c.x));
    EXPECT_LT(toHost(scaled.y), 16.0L) << formatBits(fromHost(c.x));
  }
  // The estimate of log10 2 falls short, so y may stop at 10 or above: the lead "1".
  EXPECT_EQ(toHost(decimalScale(1e20).y), 10.0L);
  EXPECT_GT(toHost(decimalScale(fromHost(0.001L)).y), 9.99L);
  const DecimalScaled zero = decimalScale(0.0);
  EXPECT_EQ(toHost(zero.y), 0.0L);
  EXPECT_EQ(zero.exponent, 0);
}

// A comparison with a signalling NaN would leave the invalid-operation flag set,
// and the next checked operation would report a trap that never happened.
class SpecialValues : public FailureTest {};

TEST_F(SpecialValues, ASignallingNanLeavesNoFlagBehind) {
  const Extended signalling = fromBits({0x7FFF, 0x8000000000000001});
  EXPECT_EQ(textOf(signalling, 7, 3), "    Nan");
  EXPECT_EQ(textOf(signalling, 7, -1), "    Nan");
  EXPECT_EQ(toHost(scaleByPowerOfTen(2.0, 3)), 2000.0L);
}

// ---- agreement with the C library ------------------------------------------

// Whether |x| lies so close to a point halfway between two 3-decimal results that
// the first rounding, to a whole multiple of 10^(e-17) where e is the decimal
// exponent of x (0 below 10), may carry it onto or across that point. Decided with
// exact integers: x = M * 2^E, so 2000 x = 2000 M / 2^-E and the halfway points are
// the odd integers.
bool nearHalfwayOfThreeDecimals(double x) {
  x = std::fabs(x);
  if (x < 0x1p-12) return false;  // the first halfway point, 0.0005, is far above
  int binaryExponent;
  const double fraction = std::frexp(x, &binaryExponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - binaryExponent;
  if (shift <= 0) return false;  // an integer
  __extension__ typedef unsigned __int128 U128;
  const U128 numerator = U128{significand} * 2000;
  const U128 denominator = U128{1} << shift;
  const U128 below = numerator / denominator;
  const U128 odd = (below % 2 == 1) ? below : below + 1;
  const U128 scaledOdd = odd * denominator;
  const U128 distance = scaledOdd > numerator ? scaledOdd - numerator : numerator - scaledOdd;
  const int decimalExponent = x < 10 ? 0 : static_cast<int>(std::floor(std::log10(x)));
  // |x - H| = distance / (2000 * 2^shift); the zone is three steps of the first
  // rounding, far more than its half step plus the scaling's few ulps.
  U128 tenPower = 1;
  for (int i = 0; i < 17 - decimalExponent; ++i) tenPower *= 10;
  return distance * tenPower < U128{6000} * denominator;
}

TEST(AgainstTheCLibrary, HalfwayDetectionFindsTheKnownCases) {
  EXPECT_TRUE(nearHalfwayOfThreeDecimals(1.0625));   // exactly halfway
  EXPECT_TRUE(nearHalfwayOfThreeDecimals(0.0045));   // its 17 decimals are halfway
  EXPECT_FALSE(nearHalfwayOfThreeDecimals(1.0005));  // 1.1e-16 below: decided alike
  EXPECT_FALSE(nearHalfwayOfThreeDecimals(12.3456));
  EXPECT_FALSE(nearHalfwayOfThreeDecimals(4096.0));
}

double randomValue(std::mt19937_64& random) {
  switch (random() % 4) {
    case 0: {  // any bit pattern of magnitude 2^-20 to 2^39
      const double m = std::ldexp(static_cast<double>(random() >> 11), -53);
      return std::ldexp(0.5 + m / 2, static_cast<int>(random() % 60) - 20);
    }
    case 1:  // coordinates and angles typed with up to 3 decimals
      return static_cast<double>(random() % 1'000'000'000'000ull) / 1000.0;
    case 2:  // halves of the last decimal: halfway as typed, off it as stored
      return static_cast<double>(2 * (random() % 100'000'000) + 1) / 2000.0;
    default:  // finer readings
      return static_cast<double>(random() % 100'000'000'000ull) /
             std::pow(10.0, static_cast<double>(4 + random() % 5));
  }
}

TEST(AgainstTheCLibrary, FixedFormMatchesPrintfAwayFromHalfwayPoints) {
  initNumericEnvironment();
  std::mt19937_64 random(7);
  int compared = 0;
  int nearHalfway = 0;
  for (int i = 0; i < 300000; ++i) {
    double x = randomValue(random);
    if (random() % 2) x = -x;
    if (std::fabs(x) >= 1e12) continue;
    if (nearHalfwayOfThreeDecimals(x)) {
      ++nearHalfway;
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%7.3f", x);
    ASSERT_EQ(text(x, 7, 3), expected) << std::hexfloat << x;
    ++compared;
  }
  // The exclusion must stay a thin sliver around the halfway points.
  EXPECT_GT(compared, 290000);
  EXPECT_GT(nearHalfway, 0);
}

}  // namespace
