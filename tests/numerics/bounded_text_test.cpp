// The bounded text builder that failure messages, reports and I/O error texts are
// written with: what it keeps at a buffer's end, and that it never writes past it.
#include "failures/bounded_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The builder is given the front `capacity` bytes of a larger buffer; the rest holds
// a guard byte, so a write past the end shows.
constexpr char GUARD = '#';
constexpr std::size_t ROOM = 64;

struct Case {
  const char* name;
  std::size_t capacity;
  void (*build)(BoundedText&);
  const char* expected;
};

constexpr std::int64_t INT64_MOST_NEGATIVE = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t INT64_MOST_POSITIVE = std::numeric_limits<std::int64_t>::max();
constexpr std::uintmax_t ALL_BITS = std::numeric_limits<std::uintmax_t>::max();

// The I/O error text at its longest, for the edge cases of a decimal.
void ioErrorOfInt32Min(BoundedText& b) {
  b.text("I/O error ").decimal(INT32_MIN);
}

const Case CASES[] = {
    // Nothing, and the smallest buffers: only the terminator fits, or not even that.
    {"Nothing", 8, [](BoundedText&) {}, ""},
    {"Capacity1Put", 1, [](BoundedText& b) { b.put('a'); }, ""},
    {"Capacity1Text", 1, [](BoundedText& b) { b.text("abc"); }, ""},
    {"Capacity1Hex", 1, [](BoundedText& b) { b.hex(0xAB, 8); }, ""},
    {"Capacity1Decimal", 1, [](BoundedText& b) { b.decimal(-5); }, ""},
    {"Capacity2KeepsOne", 2, [](BoundedText& b) { b.text("ab"); }, "a"},
    // Exactly full, one over, and going on once full.
    {"ExactlyFull", 4, [](BoundedText& b) { b.text("abc"); }, "abc"},
    {"OneOver", 4, [](BoundedText& b) { b.text("abcd"); }, "abc"},
    {"FullStaysFull", 4, [](BoundedText& b) { b.text("abc").put('d').text("ef").decimal(7); },
     "abc"},
    {"PiecesMeetAtTheEnd", 5, [](BoundedText& b) { b.text("ab").put('c').text("de"); }, "abcd"},
    {"EmptyText", 4, [](BoundedText& b) { b.text("").put('x').text(""); }, "x"},
    // Hexadecimal: upper case, padded to the minimum, never cut short by it.
    {"Hex8", 16, [](BoundedText& b) { b.hex(0xDEADBEEF, 8); }, "DEADBEEF"},
    {"Hex8Padded", 16, [](BoundedText& b) { b.hex(0x10, 8); }, "00000010"},
    {"HexZero", 16, [](BoundedText& b) { b.hex(0, 1); }, "0"},
    {"HexMinimal", 16, [](BoundedText& b) { b.hex(0xC0000001, 1); }, "C0000001"},
    {"HexLongerThanMinimum", 16, [](BoundedText& b) { b.hex(0x1F2, 2); }, "1F2"},
    {"HexAllDigits", 32, [](BoundedText& b) { b.hex(0x0123456789ABCDEF, 16); }, "0123456789ABCDEF"},
    {"HexAllBits", 32, [](BoundedText& b) { b.hex(ALL_BITS, 1); }, "FFFFFFFFFFFFFFFF"},
    {"HexPaddingStopsAtTheTypesWidth", 40, [](BoundedText& b) { b.hex(1, 30); },
     "0000000000000001"},
    // A number at the buffer's end keeps its leading digits.
    {"Hex8ExactlyFull", 9, [](BoundedText& b) { b.hex(0xDEADBEEF, 8); }, "DEADBEEF"},
    {"Hex8OneOver", 8, [](BoundedText& b) { b.hex(0xDEADBEEF, 8); }, "DEADBEE"},
    {"HexAfterText", 6, [](BoundedText& b) { b.text("at ").hex(0x0A, 8); }, "at 00"},
    // Decimal.
    {"DecimalZero", 8, [](BoundedText& b) { b.decimal(0); }, "0"},
    {"DecimalPositive", 8, [](BoundedText& b) { b.decimal(105); }, "105"},
    {"DecimalNegative", 8, [](BoundedText& b) { b.decimal(-7); }, "-7"},
    {"DecimalTen", 8, [](BoundedText& b) { b.decimal(-10); }, "-10"},
    {"DecimalInt32Min", 16, [](BoundedText& b) { b.decimal(INT32_MIN); }, "-2147483648"},
    {"DecimalInt32Max", 16, [](BoundedText& b) { b.decimal(INT32_MAX); }, "2147483647"},
    {"DecimalInt64Min", 32, [](BoundedText& b) { b.decimal(INT64_MOST_NEGATIVE); },
     "-9223372036854775808"},
    {"DecimalInt64Max", 32, [](BoundedText& b) { b.decimal(INT64_MOST_POSITIVE); },
     "9223372036854775807"},
    // The I/O error text at the edge: whole, one digit short, only the sign, not even it.
    {"IoErrorExactlyFull", 22, ioErrorOfInt32Min, "I/O error -2147483648"},
    {"IoErrorOneOver", 21, ioErrorOfInt32Min, "I/O error -214748364"},
    {"IoErrorOnlyTheSign", 12, ioErrorOfInt32Min, "I/O error -"},
    {"IoErrorNoRoomForTheSign", 11, ioErrorOfInt32Min, "I/O error "},
};

class BoundedTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(BoundedTextCases, KeepsWhatFitsAndNothingPastTheEnd) {
  const Case& c = GetParam();
  ASSERT_LE(c.capacity, ROOM);
  char buffer[ROOM + 1];
  std::memset(buffer, GUARD, sizeof buffer);
  BoundedText text(buffer, c.capacity);
  c.build(text);

  const std::size_t expectedLength = std::strlen(c.expected);
  ASSERT_LT(expectedLength, c.capacity);
  EXPECT_EQ(text.length(), expectedLength);
  EXPECT_EQ(std::string(buffer, expectedLength), c.expected);
  EXPECT_EQ(buffer[expectedLength], '\0') << "the text is terminated";
  for (std::size_t i = c.capacity; i < sizeof buffer; ++i)
    EXPECT_EQ(buffer[i], GUARD) << "written past the end at " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedTextCases, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// A buffer of no bytes has no room even for the terminator: it is left as it was.
TEST(BoundedText, CapacityZeroWritesNothing) {
  char buffer[4];
  std::memset(buffer, GUARD, sizeof buffer);
  BoundedText text(buffer, 0);
  text.put('a').text("bc").hex(0xF, 4).decimal(-1);
  EXPECT_EQ(text.length(), 0u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, GUARD));
}

// The array form takes the whole array, terminator included, as its capacity.
TEST(BoundedText, ArrayFormTakesTheArraysSize) {
  char buffer[5];
  BoundedText text(buffer);
  text.text("abcdefgh");
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(text.length(), 4u);
}

}  // namespace
