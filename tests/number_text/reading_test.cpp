// Reading numbers: the token grammar with its error positions and values, the
// token collection of readReal over a character source, the scaling, and the
// overflow trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/number_io.h"
#include "extended_bits.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "numerics/number_text_detail.h"
#include "support/failure_capture.h"
#include "support/host_extended.h"
#include "support/number_grammar.h"

using number_text_detail::decimalScale;
using number_text_detail::DecimalScaled;
using number_text_detail::DigitString;
using number_text_detail::formDigits;
using number_text_detail::scaleByPowerOfTen;

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double NEGATIVE_ZERO = -0.0L;

TextToRealResult convert(const std::string& token) {
  return textToReal(token.data(), token.size());
}

struct GrammarCase {
  std::string token;
  int errorPosition;
  long double value;  // the converted value, or the mantissa so far on failure
};

void PrintTo(const GrammarCase& c, std::ostream* os) {
  *os << '"' << c.token << '"';
}

class Grammar : public FailureTest, public ::testing::WithParamInterface<GrammarCase> {};

TEST_P(Grammar, GivesTheValueAndTheErrorPosition) {
  const GrammarCase& c = GetParam();
  const TextToRealResult result = convert(c.token);
  EXPECT_EQ(result.errorPosition, c.errorPosition);
  // Bits, so that the sign of a zero counts.
  EXPECT_EQ(formatBits(result.value), formatBits(fromHost(c.value)));
}

INSTANTIATE_TEST_SUITE_P(
    Valid, Grammar,
    ::testing::Values(
        GrammarCase{"12.5", 0, 12.5L}, GrammarCase{"1.5", 0, 1.5L}, GrammarCase{".", 0, 0.0L},
        GrammarCase{"-.", 0, NEGATIVE_ZERO}, GrammarCase{"-0", 0, NEGATIVE_ZERO},
        GrammarCase{"+0", 0, 0.0L}, GrammarCase{"E5", 0, 0.0L}, GrammarCase{".e1", 0, 0.0L},
        GrammarCase{"-E5", 0, NEGATIVE_ZERO}, GrammarCase{".5", 0, 0.5L},
        GrammarCase{"5.", 0, 5.0L}, GrammarCase{"1e+5", 0, 100000.0L},
        GrammarCase{"1E5", 0, 100000.0L}, GrammarCase{"-42", 0, -42.0L},
        GrammarCase{"+7.25", 0, 7.25L},
        // 15 / 10^4, one rounded quotient.
        GrammarCase{"1.5e-3", 0, toHost(plainDiv(15.0, 10000.0))},
        GrammarCase{"12e-1", 0, toHost(plainDiv(12.0, 10.0))},
        // Leading zeros of an exponent are just digits.
        GrammarCase{"1e-000000000000000000005", 0, toHost(plainDiv(1.0, 100000.0))},
        GrammarCase{"0001.2500", 0, 1.25L},
        // Scales from SCALE_LIMIT on, however written, saturate.
        GrammarCase{"1e5120", 0, INF}, GrammarCase{"-1e5120", 0, -INF},
        GrammarCase{"1e99999999999", 0, INF}, GrammarCase{"1e99999999999999999999999", 0, INF},
        GrammarCase{"-1e99999999999999999999999999999999999999999999999999", 0, -INF},
        GrammarCase{"1e-5120", 0, 0.0L}, GrammarCase{"1e-99999999999999999999999", 0, 0.0L},
        // A zero mantissa stays zero at any scale.
        GrammarCase{"0e9999", 0, 0.0L}, GrammarCase{"-0e99999999999999999999", 0, NEGATIVE_ZERO},
        // Fraction digits lower the scale; the exponent raises it back.
        GrammarCase{"0.0000000000000000000000000000000000000000000000000000001e55", 0, 1.0L},
        GrammarCase{"1e5119999999999999999999999999999999999999999999999999999999", 0, INF}));

INSTANTIATE_TEST_SUITE_P(
    Invalid, Grammar,
    ::testing::Values(
        GrammarCase{"", 1, 0.0L}, GrammarCase{"+", 2, 0.0L}, GrammarCase{"-", 2, 0.0L},
        GrammarCase{"e", 2, 0.0L}, GrammarCase{"1e", 3, 1.0L}, GrammarCase{"1e+", 4, 1.0L},
        GrammarCase{"1e-", 4, 1.0L}, GrammarCase{"1ex", 3, 1.0L}, GrammarCase{"1e5x", 4, 1.0L},
        GrammarCase{"1e--5", 4, 1.0L}, GrammarCase{"1e5.0", 4, 1.0L},
        // The value of a failed token is its mantissa so far: unsigned, unscaled.
        GrammarCase{"12.5abc", 5, 125.0L}, GrammarCase{"-12.5abc", 6, 125.0L},
        GrammarCase{"1.2.3", 4, 12.0L}, GrammarCase{"1,5", 2, 1.0L},
        GrammarCase{"-1.5e3,", 7, 15.0L}, GrammarCase{"+-1", 2, 0.0L}, GrammarCase{"--1", 2, 0.0L},
        GrammarCase{"1-", 2, 1.0L}, GrammarCase{"0x10", 2, 0.0L}, GrammarCase{"$10", 1, 0.0L},
        GrammarCase{"INF", 1, 0.0L}, GrammarCase{"-INF", 2, 0.0L}, GrammarCase{"NAN", 1, 0.0L},
        GrammarCase{"nan", 1, 0.0L}, GrammarCase{"inf", 1, 0.0L}, GrammarCase{"1d5", 2, 1.0L},
        GrammarCase{"12 5", 3, 12.0L},
        // Bytes outside the digits, control and high bytes included.
        GrammarCase{std::string("1\0"
                                "5",
                                3),
                    2, 1.0L},
        GrammarCase{"\x80"
                    "1",
                    1, 0.0L},
        GrammarCase{"9\xff", 2, 9.0L}, GrammarCase{"3.\xe9", 3, 3.0L}));

// Every token of up to five characters drawn from the grammar's symbols and a few it
// refuses is a number exactly when the grammar of number_text.h says so, on the
// fast path and on the reference path alike.
class ShortTokens : public FailureTest {};

TEST_F(ShortTokens, AreNumbersExactlyWhenTheGrammarSaysSo) {
  int numbers = 0;
  std::vector<std::string> misread;
  number_grammar::forEachShortToken("07.eE+- ,x", 5, [&](const std::string& token) {
    const bool expected = std::regex_match(token, number_grammar::NUMBER);
    numbers += expected;
    const bool fast = convert(token).errorPosition == 0;
    const bool reference =
        number_text_detail::textToRealReference(token.data(), token.size()).errorPosition == 0;
    if (fast != expected || reference != expected) misread.push_back(token);
  });
  misread.resize(std::min<std::size_t>(misread.size(), 20));
  EXPECT_EQ(misread, std::vector<std::string>{}) << "(the first 20 at most)";
  // Both answers were given many times: the transcription is neither empty nor total.
  EXPECT_GT(numbers, 1000);
}

// An entry of 64 digits accumulates every digit, each step rounded to 64 bits.
TEST(TokenValue, EveryDigitCountsWithTwoRoundingsPerDigit) {
  const std::string digits(64, '1');
  Extended expected = 0.0;
  for (char c : digits) {
    expected = plainMul(expected, 10.0);
    expected = plainAdd(expected, extFromInt64(c - '0'));
  }
  EXPECT_EQ(formatBits(convert(digits).value), formatBits(expected));
  EXPECT_EQ(formatBits(convert(digits).value), "40D0:ACDC8D971C46CD30");
  // 2^64 + 1 no longer fits the exact integer: the digits go on in extended.
  EXPECT_EQ(formatBits(convert("18446744073709551617").value),
            formatBits(fromHost(18446744073709551616.0L)));
  EXPECT_EQ(formatBits(convert("18446744073709551615").value),
            formatBits(extFromUint64(18446744073709551615u)));
}

// Entries of up to 19 digits without fraction or exponent are exact in extended,
// so storing them to double gives the nearest double, as the C library reads it.
TEST(TokenValue, IntegersOfUpTo19DigitsStoreAsTheNearestDouble) {
  initNumericEnvironment();
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + static_cast<int>(random() % 19);
    std::string token = (random() % 4 == 0) ? "-" : "";
    for (int k = 0; k < length; ++k) token += static_cast<char>('0' + random() % 10);
    const TextToRealResult result = convert(token);
    ASSERT_EQ(result.errorPosition, 0) << token;
    const double stored = storeDouble(result.value);
    const double expected = std::strtod(token.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(stored), std::bit_cast<std::uint64_t>(expected))
        << token;
  }
}

// The extended value of this entry lies exactly halfway between two doubles; the
// store rounds to the even one, just below the nearest.
TEST(TokenValue, HalfwayEntryStoresBelowTheNearestDouble) {
  initNumericEnvironment();
  const Extended value = convert("569.805453").value;
  const double nearest = std::strtod("569.805453", nullptr);
  const double below = std::nextafter(nearest, 0.0);
  EXPECT_EQ(toHost(extSub(value, below)), toHost(extSub(nearest, value)));
  EXPECT_EQ(storeDouble(value), below);
  EXPECT_EQ(storeDouble(convert("0.1").value), 0.1);
}

class Scaling : public FailureTest {};

TEST_F(Scaling, OverflowBelowTheScaleLimitTraps) {
  for (const char* token : {"1e5119", "-1e5119", "99e4931", "1.2e4932"}) {
    const RaisedFailure failure = captureFailure([&] { convert(token); });
    EXPECT_EQ(failure.className, "EOverflow") << token;
  }
  // The largest extended powers of ten still fit.
  EXPECT_TRUE(extIsFinite(convert("1e4932").value));
  EXPECT_TRUE(extIsFinite(convert("1.1e4932").value));
}

TEST_F(Scaling, ExtendedValuesBeyondTheDoubleRangeTrapWhenStored) {
  const Extended value = convert("1e400").value;
  EXPECT_TRUE(extIsFinite(value));
  const RaisedFailure failure = captureFailure([&] { storeDouble(value); });
  EXPECT_EQ(failure.className, "EOverflow");
  // Infinities pass the store; tiny values become subnormal or zero.
  EXPECT_EQ(storeDouble(convert("-1e5120").value), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(storeDouble(convert("1e-320").value), 1e-320);
  EXPECT_EQ(storeDouble(convert("1e-400").value), 0.0);
}

TEST_F(Scaling, LimitsAndZero) {
  EXPECT_EQ(toHost(scaleByPowerOfTen(0.0, 99999)), 0.0L);
  EXPECT_EQ(toHost(scaleByPowerOfTen(3.0, 0)), 3.0L);
  EXPECT_EQ(toHost(scaleByPowerOfTen(1.0, SCALE_LIMIT)), INF);
  EXPECT_EQ(toHost(scaleByPowerOfTen(1.0, std::numeric_limits<std::int64_t>::max())), INF);
  EXPECT_EQ(formatBits(scaleByPowerOfTen(1.0, -SCALE_LIMIT)), formatBits(0.0));
  EXPECT_EQ(toHost(scaleByPowerOfTen(1.0, std::numeric_limits<std::int64_t>::min())), 0.0L);
  // Quotients lose precision gradually: subnormal, then zero, never a trap.
  const Extended tiny = scaleByPowerOfTen(1.0, -4940);
  EXPECT_GT(toHost(tiny), 0.0L);
  EXPECT_EQ(extSignExponent(tiny), 0) << "below the smallest normal extended number";
  EXPECT_EQ(toHost(scaleByPowerOfTen(1.0, -5119)), 0.0L);
  // 7 * 10^20 still fits 64 bits, so both directions are exact.
  EXPECT_EQ(toHost(scaleByPowerOfTen(7.0, 20)), 7e20L);
  EXPECT_EQ(toHost(scaleByPowerOfTen(7e20, -20)), 7.0L);
}

// ---- readReal over a character source ------------------------------------

class ReadReal : public FailureTest {
 protected:
  void SetUp() override {
    FailureTest::SetUp();
    pendingIoError = 0;
  }
  void TearDown() override { pendingIoError = 0; }
};

struct ReadCase {
  std::string input;
  long double value;
  int pending;       // pendingIoError afterwards, from 0
  std::string rest;  // what stays in the input
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input);
}

class ReadRealCases : public ReadReal, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRealCases, ConsumesOneTokenAndLeavesTheRest) {
  const ReadCase& c = GetParam();
  StringSource source(c.input);
  const Extended value = readReal(source);
  EXPECT_EQ(formatBits(value), formatBits(fromHost(c.value)));
  EXPECT_EQ(pendingIoError, c.pending);
  EXPECT_EQ(source.rest(), c.rest);
  EXPECT_FALSE(source.misused());
}

const std::string SEVENTY_ONES(70, '1');

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadRealCases,
    ::testing::Values(
        // Empty and blank lines are crossed; the line end after the number stays.
        ReadCase{"\n\n   \t \r\n12.5\r\n", 12.5L, 0, "\r\n"},
        ReadCase{"12.5 abc\r\n", 12.5L, 0, " abc\r\n"},
        ReadCase{"12.5abc\r\n", 125.0L, IO_INVALID_NUMBER, "\r\n"},
        ReadCase{"1,5\n", 1.0L, IO_INVALID_NUMBER, "\n"}, ReadCase{"1.5\n", 1.5L, 0, "\n"},
        ReadCase{"42", 42.0L, 0, ""}, ReadCase{"-.", -0.0L, 0, ""},
        ReadCase{"+\n", 0.0L, IO_INVALID_NUMBER, "\n"},
        ReadCase{"INF\n", 0.0L, IO_INVALID_NUMBER, "\n"},
        ReadCase{"1e", 1.0L, IO_INVALID_NUMBER, ""},
        // NUL and every other control character separate like a blank.
        ReadCase{std::string("\0\x01\x1f 7\0"
                             "8",
                             7),
                 7.0L, 0,
                 std::string("\0"
                             "8",
                             2)},
        // Bytes above 127 belong to the token.
        ReadCase{"\x80\xff"
                 "1 2",
                 0.0L, IO_INVALID_NUMBER, " 2"},
        // End of input before any token: zero, nothing pending.
        ReadCase{"", 0.0L, 0, ""}, ReadCase{" \r\n\t\n", 0.0L, 0, ""},
        // Only the first 64 characters make the token; the rest stays in the input.
        ReadCase{SEVENTY_ONES + "\n", toHost(parseBits("40D0:ACDC8D971C46CD30")), 0, "111111\n"},
        ReadCase{std::string(64, '0') + "x", 0.0L, 0, "x"},
        ReadCase{"0." + std::string(62, '0') + "5e", 0.0L, 0, "5e"},
        ReadCase{"0." + std::string(60, '0') + "5e", 5.0L, IO_INVALID_NUMBER, ""}));

TEST_F(ReadReal, AFailedReadReplacesAPendingCodeAndASuccessKeepsIt) {
  pendingIoError = 5;
  StringSource good("7 ");
  EXPECT_EQ(toHost(readReal(good)), 7.0L);
  EXPECT_EQ(pendingIoError, 5);

  StringSource empty("   ");
  EXPECT_EQ(toHost(readReal(empty)), 0.0L);
  EXPECT_EQ(pendingIoError, 5);

  StringSource bad("x7 ");
  readReal(bad);
  EXPECT_EQ(pendingIoError, IO_INVALID_NUMBER);
}

TEST_F(ReadReal, SuccessiveReadsTakeSuccessiveTokens) {
  StringSource source("1 -2.5\n\n3e2 x 4");
  EXPECT_EQ(toHost(readReal(source)), 1.0L);
  EXPECT_EQ(toHost(readReal(source)), -2.5L);
  EXPECT_EQ(toHost(readReal(source)), 300.0L);
  EXPECT_EQ(pendingIoError, 0);
  readReal(source);
  EXPECT_EQ(pendingIoError, IO_INVALID_NUMBER);
  pendingIoError = 0;
  EXPECT_EQ(toHost(readReal(source)), 4.0L);
  EXPECT_EQ(pendingIoError, 0);
  EXPECT_EQ(toHost(readReal(source)), 0.0L);
  EXPECT_FALSE(source.misused());
}

TEST_F(ReadReal, OverflowingScaleTrapsBeforeAnyCodeIsSet) {
  StringSource source("1e5119\n");
  const RaisedFailure failure = captureFailure([&] { readReal(source); });
  EXPECT_EQ(failure.className, "EOverflow");
  EXPECT_EQ(failure.message, "Floating point overflow");
  EXPECT_EQ(pendingIoError, 0);
  EXPECT_EQ(source.rest(), "\n");
}

}  // namespace
