// The rules of the software extended operations, each shown on a case whose answer
// is worked out by hand: rounding of ties, signed zeros, gradual underflow,
// overflow, the invalid operations, the choice of NaN, and the stores and loads.
// Independent of the x87, so it holds on every processor the engine runs on.
//
// Values are written as {sign and exponent word, significand}: 0x3FFF with the
// integer bit alone is 1, each step of the exponent doubles it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>

#include "numerics/soft_float.h"

namespace {

// With the exponent word 0x3FFF this bit is worth 1 and the lowest bit 2^-63, so I | 1 there means
// 1 + 2^-63, the next value above 1.
constexpr std::uint64_t I = 0x8000000000000000u;  // the integer bit
// In a NaN, bit 62 tells quiet from signalling: I | 7 is a signalling NaN and Q | 7 the same one
// after quieting.
constexpr std::uint64_t Q = 0xC000000000000000u;  // integer bit and quiet bit
// As a significand this is one last place short of the next power of two. ALL >> 1 clears the
// integer bit, and ALL - 1 clears the lowest bit.
constexpr std::uint64_t ALL = ~std::uint64_t{0};
// The tests compare the whole flag word, so NONE states that nothing may be raised.
constexpr unsigned NONE = 0;
constexpr unsigned INV = soft_flag::INVALID;
constexpr unsigned ZD = soft_flag::ZERO_DIVIDE;
constexpr unsigned OV = soft_flag::OVERFLOW;

// Takes the exponent word first, as the cases are written, while SoftExtended is initialised with
// the significand first.
constexpr SoftExtended X(std::uint16_t signExponent, std::uint64_t significand) {
  return {significand, signExponent};
}

// The sign is the top bit of the exponent word: 0x3FFF | 0x8000 = 0xBFFF, which makes -1 out of 1.
constexpr SoftExtended ONE = X(0x3FFF, I), MINUS_ONE = X(0xBFFF, I), TWO = X(0x4000, I);
// The word 0x4000 scales by 2 and the significand 0xC000... stands for 1.5, which gives 3.
constexpr SoftExtended HALF_ = X(0x3FFE, I), THREE = X(0x4000, 0xC000000000000000u);
// 0x4001 scales by 4 and 0xA000... stands for 1.25, which gives 5.
constexpr SoftExtended FIVE = X(0x4001, 0xA000000000000000u);
constexpr SoftExtended ZERO = X(0, 0), MINUS_ZERO = X(0x8000, 0);
// With the exponent bits all set, the integer bit alone means infinity; further bits below it make
// a NaN.
constexpr SoftExtended INF = X(0x7FFF, I), MINUS_INF = X(0xFFFF, I);
// The value is 2^16384 - 2^16320, and its last place is worth 2^16320. Half of that is 2^16319,
// written X(0x7FBE, I) in the overflow cases, since 0x7FBE - 0x3FFF = 16319.
constexpr SoftExtended MAX = X(0x7FFE, ALL);
constexpr SoftExtended MIN_NORMAL = X(0x0001, I);
// Exponent word 0 has the same scale as word 1 but no integer bit, so one unit is 2^-16445. The
// largest subnormal plus one unit carries into the integer bit and becomes the smallest normal.
constexpr SoftExtended MIN_SUBNORMAL = X(0, 1), MAX_SUBNORMAL = X(0, ALL >> 1);
// Two different payloads, so that the cases with two NaNs show which operand was chosen.
constexpr SoftExtended QNAN_5 = X(0x7FFF, Q | 5), QNAN_3 = X(0x7FFF, Q | 3);
constexpr SoftExtended MINUS_QNAN_5 = X(0xFFFF, Q | 5);
constexpr SoftExtended SNAN_7 = X(0x7FFF, I | 7), SNAN_3 = X(0x7FFF, I | 3);
// Taken from the library, so the cases check that invalid operations return this constant, not
// which bits it has.
constexpr SoftExtended INDEFINITE = SOFT_INDEFINITE;

// A failing case is named by its rule.
template <typename Case>
requires requires(const Case& c) {
  c.rule;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case structs. The constraint limits it to types with a rule member and leaves the printing of
// other types alone.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.rule;
}

// The operation is stored as a pointer, so sums, differences, products and quotients share one
// table and one test body.
struct Binary {
  const char* rule;
  SoftExtended (*op)(SoftExtended, SoftExtended, unsigned&);
  SoftExtended a, b, expected;
  unsigned flags;
};

// A tie is an exact result halfway between two neighbours. 2^-64 is half the last place of 1, so 1
// + 2^-64 stays at 1, whose last bit is 0, while I | 1 plus the same half moves on to I | 2. The
// product near 2^-16384 guards against rounding twice: in subnormal units it is 2^61 + 1/2 +
// 2^-65, so it must round up, but rounding to 64 bits first would lose the 2^-65 and leave a tie
// that falls back to 2^61.
const Binary BINARY[] = {
    // Sums: ties to even, exact zeros and their signs, cancellation, the range ends.
    {"1 + 1", softAdd, ONE, ONE, TWO, NONE},
    {"1 + 2^-64 is a tie: stays at the even 1", softAdd, ONE, X(0x3FBF, I), ONE, NONE},
    {"(1 + 2^-63) + 2^-64 is a tie: goes up to the even neighbour", softAdd, X(0x3FFF, I | 1),
     X(0x3FBF, I), X(0x3FFF, I | 2), NONE},
    {"1 + (2^-64 + 2^-127): above the tie, rounds up", softAdd, ONE, X(0x3FBF, I | 1),
     X(0x3FFF, I | 1), NONE},
    {"1 + -1 is +0", softAdd, ONE, MINUS_ONE, ZERO, NONE},
    {"-1 - -1 is +0", softSub, MINUS_ONE, MINUS_ONE, ZERO, NONE},
    {"-0 + -0 is -0", softAdd, MINUS_ZERO, MINUS_ZERO, MINUS_ZERO, NONE},
    {"-0 + +0 is +0", softAdd, MINUS_ZERO, ZERO, ZERO, NONE},
    {"-0 - +0 is -0", softSub, MINUS_ZERO, ZERO, MINUS_ZERO, NONE},
    {"(1 + 2^-63) - 1 cancels to 2^-63, exactly", softSub, X(0x3FFF, I | 1), ONE, X(0x3FC0, I),
     NONE},
    {"2 - (2 - 2^-62): cancellation across a power of two", softSub, TWO, X(0x3FFF, ALL),
     X(0x3FC0, I), NONE},
    {"max + max overflows to infinity", softAdd, MAX, MAX, INF, OV},
    {"max + half its last place is a tie, rounds to the even 2^16384: overflow", softAdd, MAX,
     X(0x7FBE, I), INF, OV},
    {"max + less than half its last place stays max", softAdd, MAX, X(0x7FBD, ALL), MAX, NONE},
    {"subnormal + subnormal", softAdd, MIN_SUBNORMAL, MIN_SUBNORMAL, X(0, 2), NONE},
    {"largest subnormal + smallest subnormal is the smallest normal", softAdd, MAX_SUBNORMAL,
     MIN_SUBNORMAL, MIN_NORMAL, NONE},
    {"smallest normal - smallest subnormal is the largest subnormal", softSub, MIN_NORMAL,
     MIN_SUBNORMAL, MAX_SUBNORMAL, NONE},
    {"inf + 1 is inf", softAdd, INF, ONE, INF, NONE},
    {"1 - inf is -inf", softSub, ONE, INF, MINUS_INF, NONE},
    {"inf + -inf is invalid", softAdd, INF, MINUS_INF, INDEFINITE, INV},
    {"inf - inf is invalid", softSub, INF, INF, INDEFINITE, INV},
    {"-inf - inf is -inf", softSub, MINUS_INF, INF, MINUS_INF, NONE},

    // Products.
    {"3 * 5", softMul, THREE, FIVE, X(0x4002, 0xF000000000000000u), NONE},
    {"(1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: a tie, stays even", softMul, X(0x3FFF, I | 1u << 31),
     X(0x3FFF, I | 1u << 31), X(0x3FFF, I | std::uint64_t{1} << 32), NONE},
    {"(1 + 3*2^-32)(1 + 2^-32) ends in 2^-63 + 2^-64: a tie, goes up to even", softMul,
     X(0x3FFF, I | std::uint64_t{3} << 31), X(0x3FFF, I | 1u << 31),
     X(0x3FFF, I | std::uint64_t{1} << 33 | 2), NONE},
    {"-0 * 5 is -0", softMul, MINUS_ZERO, FIVE, MINUS_ZERO, NONE},
    {"-1 * -0 is +0", softMul, MINUS_ONE, MINUS_ZERO, ZERO, NONE},
    {"0 * inf is invalid", softMul, ZERO, INF, INDEFINITE, INV},
    {"inf * -0 is invalid", softMul, INF, MINUS_ZERO, INDEFINITE, INV},
    {"-inf * -inf is inf", softMul, MINUS_INF, MINUS_INF, INF, NONE},
    {"2^16383 * 2 overflows", softMul, X(0x7FFE, I), TWO, INF, OV},
    {"-2^16383 * 2 overflows to -inf", softMul, X(0xFFFE, I), TWO, MINUS_INF, OV},
    {"smallest normal / 2 is an exact subnormal", softMul, MIN_NORMAL, HALF_,
     X(0, 0x4000000000000000u), NONE},
    {"smallest subnormal / 2 is a tie between 0 and it: 0, the even one", softMul, MIN_SUBNORMAL,
     HALF_, ZERO, NONE},
    {"-smallest subnormal / 2 keeps its sign: -0", softMul, X(0x8000, 1), HALF_, MINUS_ZERO, NONE},
    {"3 subnormal units / 2 is a tie: 2 units, the even one", softMul, X(0, 3), HALF_, X(0, 2),
     NONE},
    {"(2^64 - 1) units of 2^-16446 round up into the smallest normal", softMul, X(0x0001, ALL),
     HALF_, MIN_NORMAL, NONE},
    {"3 subnormal units * 2^64 is normal again, exactly", softMul, X(0, 3), X(0x403F, I),
     X(0x0003, 0xC000000000000000u), NONE},
    {"2^-16384 (1 + 2^-62 + 2^-126): a subnormal tie and a trace beyond it, rounds up", softMul,
     X(0x0001, I | 1), X(0x3FFD, I | 1), X(0, (std::uint64_t{1} << 61) + 1), NONE},
    {"smallest normal squared underflows to 0", softMul, MIN_NORMAL, MIN_NORMAL, ZERO, NONE},

    // Quotients.
    {"1 / 3 rounds up its last place", softDiv, ONE, THREE, X(0x3FFD, 0xAAAAAAAAAAAAAAABu), NONE},
    {"2 / 3", softDiv, TWO, THREE, X(0x3FFE, 0xAAAAAAAAAAAAAAABu), NONE},
    {"15 / 5 is exact", softDiv, X(0x4002, 0xF000000000000000u), FIVE, THREE, NONE},
    {"1 / 0 divides by zero", softDiv, ONE, ZERO, INF, ZD},
    {"1 / -0 is -inf", softDiv, ONE, MINUS_ZERO, MINUS_INF, ZD},
    {"-subnormal / 0 is -inf", softDiv, X(0x8000, 1), ZERO, MINUS_INF, ZD},
    {"0 / 0 is invalid, not a division by zero", softDiv, ZERO, ZERO, INDEFINITE, INV},
    {"inf / inf is invalid", softDiv, INF, MINUS_INF, INDEFINITE, INV},
    {"inf / 0 is inf, no flag", softDiv, INF, ZERO, INF, NONE},
    {"-0 / 5 is -0", softDiv, MINUS_ZERO, FIVE, MINUS_ZERO, NONE},
    {"5 / -inf is -0", softDiv, FIVE, MINUS_INF, MINUS_ZERO, NONE},
    {"max / 0.5 overflows", softDiv, MAX, HALF_, INF, OV},
    {"smallest subnormal / 2 is a tie: 0", softDiv, MIN_SUBNORMAL, TWO, ZERO, NONE},
    {"1 / max is subnormal, rounded once", softDiv, ONE, MAX, X(0, 0x2000000000000000u), NONE},

    // NaNs: a lone NaN comes through (quieted); of two, a quiet one beats a
    // signalling one, then the larger significand wins, then the positive sign.
    {"qNaN + 1 is that qNaN", softAdd, MINUS_QNAN_5, ONE, MINUS_QNAN_5, NONE},
    {"1 - (-qNaN): the NaN's sign is not flipped", softSub, ONE, MINUS_QNAN_5, MINUS_QNAN_5, NONE},
    {"sNaN * 1 is quieted, invalid", softMul, SNAN_7, ONE, X(0x7FFF, Q | 7), INV},
    {"qNaN / 0 is the NaN, no division by zero", softDiv, QNAN_3, ZERO, QNAN_3, NONE},
    {"inf - qNaN is the NaN, not invalid", softSub, INF, QNAN_3, QNAN_3, NONE},
    {"two qNaNs: the larger significand", softAdd, QNAN_3, QNAN_5, QNAN_5, NONE},
    {"two qNaNs, the other order", softAdd, QNAN_5, QNAN_3, QNAN_5, NONE},
    {"sNaN with a larger significand against a qNaN: the qNaN", softMul, SNAN_7, QNAN_3, QNAN_3,
     INV},
    {"two sNaNs: the larger, quieted", softDiv, SNAN_3, SNAN_7, X(0x7FFF, Q | 7), INV},
    {"equal significands, opposite signs: the positive one", softAdd, MINUS_QNAN_5, QNAN_5, QNAN_5,
     NONE},
    {"equal significands, both negative: stays negative", softSub, MINUS_QNAN_5, MINUS_QNAN_5,
     MINUS_QNAN_5, NONE},
};

class BinaryRules : public testing::TestWithParam<Binary> {};

TEST_P(BinaryRules, GiveTheWorkedOutAnswer) {
  const Binary& c = GetParam();
  // Flags start clear, so the equality below catches a flag raised wrongly as well as one that is
  // missing.
  unsigned flags = 0;
  SoftExtended r = c.op(c.a, c.b, flags);
  // Both parts are checked separately, so a failure shows whether the exponent word or the
  // significand is off.
  EXPECT_EQ(r.signExponent, c.expected.signExponent) << c.rule;
  EXPECT_EQ(r.significand, c.expected.significand) << c.rule;
  EXPECT_EQ(flags, c.flags) << c.rule;
}

// Makes one test out of each row, so a new case needs just a new line in the table.
INSTANTIATE_TEST_SUITE_P(Table, BinaryRules, testing::ValuesIn(BINARY));

// Starts with ZERO_DIVIDE already set. inf + -inf must add INVALID to it, and the plain 1 + 1
// after it must clear neither. A caller who wants the flags of a single operation therefore has to
// pass in a zeroed word.
TEST(BinaryRules, FlagsAccumulateAndAreNeverCleared) {
  unsigned flags = soft_flag::ZERO_DIVIDE;
  softAdd(INF, MINUS_INF, flags);
  softAdd(ONE, ONE, flags);
  EXPECT_EQ(flags, soft_flag::ZERO_DIVIDE | soft_flag::INVALID);
}

struct Root {
  const char* rule;
  SoftExtended a, expected;
  unsigned flags;
};

// The input just below 1 is 1 - 2^-64, and its root is about 1 - 2^-65 - 2^-131. That lies
// slightly under the midpoint between the input and 1, so it rounds back to the input. For the
// subnormal root, the word 0x1FE1 is 8161, and 8161 - 16383 = -8222.
const Root ROOTS[] = {
    {"sqrt 4 = 2", X(0x4001, I), TWO, NONE},
    {"sqrt 2 rounds down", TWO, X(0x3FFF, 0xB504F333F9DE6484u), NONE},
    {"sqrt 3 rounds up", THREE, X(0x3FFF, 0xDDB3D742C265539Eu), NONE},
    {"sqrt of the largest significand below 1 is just below 1", X(0x3FFE, ALL), X(0x3FFE, ALL),
     NONE},
    {"sqrt of a subnormal, 2^-16444, is 2^-8222", X(0, 2), X(0x1FE1, I), NONE},
    {"sqrt -0 = -0", MINUS_ZERO, MINUS_ZERO, NONE},
    {"sqrt +inf = +inf", INF, INF, NONE},
    {"sqrt -1 is invalid", MINUS_ONE, INDEFINITE, INV},
    {"sqrt of a negative subnormal is invalid", X(0x8000, 1), INDEFINITE, INV},
    {"sqrt -inf is invalid", MINUS_INF, INDEFINITE, INV},
    {"sqrt sNaN is quieted, invalid", X(0xFFFF, I | 7), X(0xFFFF, Q | 7), INV},
    {"sqrt -qNaN is the NaN, not invalid", MINUS_QNAN_5, MINUS_QNAN_5, NONE},
};

class RootRules : public testing::TestWithParam<Root> {};

TEST_P(RootRules, GiveTheWorkedOutAnswer) {
  const Root& c = GetParam();
  unsigned flags = 0;
  SoftExtended r = softSqrt(c.a, flags);
  EXPECT_EQ(r.signExponent, c.expected.signExponent) << c.rule;
  EXPECT_EQ(r.significand, c.expected.significand) << c.rule;
  EXPECT_EQ(flags, c.flags) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Table, RootRules, testing::ValuesIn(ROOTS));

// The expected double is held as bits, because comparing values would take -0 for +0 and would
// never find a NaN equal to itself.
struct ToDouble {
  const char* rule;
  SoftExtended a;
  std::uint64_t expected;  // the double's bits
  unsigned flags;
};

// The exponent field is 0x7FE, the highest finite one, and the 52 fraction bits are all set.
constexpr std::uint64_t DBL_MAX_BITS = 0x7FEFFFFFFFFFFFFFu;

// A normal double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 is
// exactly half a place. I | 0x400 is a tie that stays at 1; I | 0xC00 is one and a half places and
// goes to two. A NaN's payload moves down by the same 11 bits without rounding: 0x5 << 11 | 0x7FF
// leaves 5.
const ToDouble TO_DOUBLE[] = {
    {"1", ONE, 0x3FF0000000000000u, NONE},
    {"-0 keeps its sign", MINUS_ZERO, 0x8000000000000000u, NONE},
    {"1 + 2^-53 is a tie: 1", X(0x3FFF, I | 0x400), 0x3FF0000000000000u, NONE},
    {"1 + 3*2^-53 is a tie: up to the even", X(0x3FFF, I | 0xC00), 0x3FF0000000000002u, NONE},
    {"DBL_MAX exactly", X(0x43FE, 0xFFFFFFFFFFFFF800u), DBL_MAX_BITS, NONE},
    {"just under DBL_MAX and a half place: DBL_MAX", X(0x43FE, 0xFFFFFFFFFFFFFBFFu), DBL_MAX_BITS,
     NONE},
    {"DBL_MAX and a half place is a tie, to 2^1024: overflow", X(0x43FE, 0xFFFFFFFFFFFFFC00u),
     0x7FF0000000000000u, OV},
    {"-2^1024 overflows to -inf", X(0xC3FF, I), 0xFFF0000000000000u, OV},
    {"the largest extended overflows", MAX, 0x7FF0000000000000u, OV},
    {"2^-1074, the smallest subnormal", X(0x3BCD, I), 1, NONE},
    {"2^-1075 is a tie between 0 and it: 0", X(0x3BCC, I), 0, NONE},
    {"just above 2^-1075: the smallest subnormal", X(0x3BCC, I | 1), 1, NONE},
    {"3 * 2^-1075 is a tie: 2 * 2^-1074", X(0x3BCD, 0xC000000000000000u), 2, NONE},
    {"rounding up the largest subnormal gives the smallest normal", X(0x3C00, 0xFFFFFFFFFFFFFC00u),
     0x0010000000000000u, NONE},
    {"extended subnormals underflow to 0", MIN_SUBNORMAL, 0, NONE},
    {"inf", MINUS_INF, 0xFFF0000000000000u, NONE},
    {"qNaN keeps the top of its payload", X(0xFFFF, Q | 0x123u << 11), 0xFFF8000000000123u, NONE},
    {"sNaN is quieted, invalid", X(0x7FFF, I | 0x5u << 11 | 0x7FF), 0x7FF8000000000005u, INV},
};

class ToDoubleRules : public testing::TestWithParam<ToDouble> {};

TEST_P(ToDoubleRules, GiveTheWorkedOutAnswer) {
  const ToDouble& c = GetParam();
  unsigned flags = 0;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(softToDouble(c.a, flags)), c.expected) << c.rule;
  EXPECT_EQ(flags, c.flags) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Table, ToDoubleRules, testing::ValuesIn(TO_DOUBLE));

struct ToInteger {
  const char* rule;
  SoftExtended a;
  std::int64_t expected;
  unsigned flags;
};

// This is both the correct answer for -2^63 and the result of an invalid conversion, so the flags
// are what separate the two in the table.
constexpr std::int64_t INT_MIN64 = std::numeric_limits<std::int64_t>::min();

// At the word 0x403D the exponent is 62 and the lowest bit is worth 1/2. ALL - 1 is therefore 2^63
// - 1, which fits, and ALL is 2^63 - 1/2, a tie that goes to the even 2^63 and out of range. At
// 0xC03E the lowest bit is worth 1, which makes I | 1 the first integer below the range.
const ToInteger TO_INTEGER[] = {
    {"2.5 is a tie: 2", X(0x4000, 0xA000000000000000u), 2, NONE},
    {"3.5 is a tie: 4", X(0x4000, 0xE000000000000000u), 4, NONE},
    {"-2.5 is a tie: -2", X(0xC000, 0xA000000000000000u), -2, NONE},
    {"0.5 is a tie: 0", HALF_, 0, NONE},
    {"0.75 rounds to 1", X(0x3FFE, 0xC000000000000000u), 1, NONE},
    {"-0.75 rounds to -1", X(0xBFFE, 0xC000000000000000u), -1, NONE},
    {"a subnormal is 0", MIN_SUBNORMAL, 0, NONE},
    {"2^63 - 1 fits", X(0x403D, ALL - 1), std::numeric_limits<std::int64_t>::max(), NONE},
    {"2^63 - 0.5 is a tie, rounds to 2^63: invalid", X(0x403D, ALL), INT_MIN64, INV},
    {"2^63 is invalid", X(0x403E, I), INT_MIN64, INV},
    {"-2^63 fits", X(0xC03E, I), INT_MIN64, NONE},
    {"-2^63 - 1 is invalid", X(0xC03E, I | 1), INT_MIN64, INV},
    {"2^64 is invalid", X(0x403F, I), INT_MIN64, INV},
    {"inf is invalid", INF, INT_MIN64, INV},
    {"a qNaN is invalid", QNAN_5, INT_MIN64, INV},
};

class ToIntegerRules : public testing::TestWithParam<ToInteger> {};

TEST_P(ToIntegerRules, GiveTheWorkedOutAnswer) {
  const ToInteger& c = GetParam();
  unsigned flags = 0;
  EXPECT_EQ(softToInt64(c.a, flags), c.expected) << c.rule;
  EXPECT_EQ(flags, c.flags) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Table, ToIntegerRules, testing::ValuesIn(TO_INTEGER));

// The input is given as bits so that a row can spell out a signalling NaN or a payload, which a
// decimal literal can't.
struct Load {
  const char* rule;
  std::uint64_t doubleBits;
  SoftExtended expected;
  unsigned flags;
};

// Loads never round, since a double has fewer significand bits and a smaller exponent range. A
// double subnormal gets a leading integer bit: 0x000C000000000000 is 2^51 + 2^50 units of 2^-1074,
// or 1.5 * 2^-1023, hence the word 0x3C00 (16383 - 1023) with the significand 0xC000.... NaN
// payloads move up 11 bits.
const Load LOADS[] = {
    {"1", 0x3FF0000000000000u, ONE, NONE},
    {"-0", 0x8000000000000000u, MINUS_ZERO, NONE},
    {"DBL_MAX", DBL_MAX_BITS, X(0x43FE, 0xFFFFFFFFFFFFF800u), NONE},
    {"the smallest double subnormal is a normal extended", 1, X(0x3BCD, I), NONE},
    {"a double subnormal with more bits", 0x000C000000000000u, X(0x3C00, 0xC000000000000000u),
     NONE},
    {"-inf", 0xFFF0000000000000u, MINUS_INF, NONE},
    {"qNaN keeps its payload", 0xFFF8000000000123u, X(0xFFFF, Q | 0x123u << 11), NONE},
    {"sNaN is quieted, invalid", 0x7FF0000000000001u, X(0x7FFF, Q | 1u << 11), INV},
};

class LoadRules : public testing::TestWithParam<Load> {};

TEST_P(LoadRules, AreExact) {
  const Load& c = GetParam();
  unsigned flags = 0;
  EXPECT_EQ(softFromDouble(std::bit_cast<double>(c.doubleBits), flags), c.expected) << c.rule;
  EXPECT_EQ(flags, c.flags) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRules, testing::ValuesIn(LOADS));

// A 64-bit significand holds any 64-bit integer exactly, so there is no flag word to check. The
// leading 1 is moved to the integer bit: 5 is binary 101, shifted up 61 places to 0xA000..., with
// the word 0x3FFF + 2. Zero has no leading 1 and must give the all-zero form.
TEST(IntegerLoads, AreExactAndNormalized) {
  EXPECT_EQ(softFromInt64(0), ZERO);
  EXPECT_EQ(softFromInt64(-1), MINUS_ONE);
  EXPECT_EQ(softFromInt64(5), FIVE);
  // The magnitude 2^63 has no positive std::int64_t counterpart, so this case catches a conversion
  // that negates in the signed type.
  EXPECT_EQ(softFromInt64(INT_MIN64), X(0xC03E, I));
  EXPECT_EQ(softFromInt64(std::numeric_limits<std::int64_t>::max()), X(0x403D, ALL - 1));
  EXPECT_EQ(softFromUint64(0), ZERO);
  EXPECT_EQ(softFromUint64(3), THREE);
  // The same 64 bits read as signed would be -1; here they must give 2^64 - 1 with a positive
  // sign.
  EXPECT_EQ(softFromUint64(ALL), X(0x403E, ALL));
}

struct Order {
  const char* rule;
  SoftExtended a, b;
  SoftOrder expected;
};

// Comparing the raw words would fail several of these rows: the two zeros differ in the sign bit
// yet are equal, a larger magnitude means a smaller value among negatives, and a NaN has no order
// even against identical bits. The largest subnormal and the smallest normal are one unit apart,
// across the change of exponent word.
const Order ORDERS[] = {
    {"-1 < 1", MINUS_ONE, ONE, SoftOrder::Less},
    {"-1 > -2", MINUS_ONE, X(0xC000, I), SoftOrder::Greater},
    {"+0 = -0", ZERO, MINUS_ZERO, SoftOrder::Equal},
    {"1 = 1", ONE, ONE, SoftOrder::Equal},
    {"1 < 1 + 2^-63", ONE, X(0x3FFF, I | 1), SoftOrder::Less},
    {"smallest subnormal > -0", MIN_SUBNORMAL, MINUS_ZERO, SoftOrder::Greater},
    {"largest subnormal < smallest normal", MAX_SUBNORMAL, MIN_NORMAL, SoftOrder::Less},
    {"-inf < -max", MINUS_INF, X(0xFFFE, ALL), SoftOrder::Less},
    {"a NaN is unordered, even with itself", QNAN_5, QNAN_5, SoftOrder::Unordered},
    {"inf against a signalling NaN is unordered", INF, SNAN_3, SoftOrder::Unordered},
};

class OrderRules : public testing::TestWithParam<Order> {};

TEST_P(OrderRules, AreTheX87Ones) {
  const Order& c = GetParam();
  // The result describes the first operand relative to the second, so swapping the arguments would
  // turn Less into Greater.
  EXPECT_EQ(softCompare(c.a, c.b), c.expected) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Table, OrderRules, testing::ValuesIn(ORDERS));

}  // namespace
