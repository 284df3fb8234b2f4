// The three tables of powers of ten, proven entry by entry against the exact powers
// computed here with a small multi-word integer, rounded to 64 significant bits to
// nearest with ties to even.
#include "numerics/powers_of_ten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "extended_bits.h"

namespace {

// A non-negative integer in 32-bit words, least significant first.
class BigInteger {
 public:
  explicit BigInteger(std::uint32_t value) : words_{value} {}

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& word : words_) {
      const std::uint64_t product = std::uint64_t{word} * factor + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
  }

  int bitLength() const {
    const std::uint32_t top = words_.back();
    return static_cast<int>(words_.size() - 1) * 32 + (32 - __builtin_clz(top));
  }

  bool bit(int index) const {
    if (index < 0) return false;
    return (words_[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u;
  }

  bool anyBitBelow(int index) const {
    for (int i = 0; i < index; ++i)
      if (bit(i)) return true;
    return false;
  }

 private:
  std::vector<std::uint32_t> words_;
};

BigInteger powerOfTen(int exponent) {
  BigInteger value(1);
  for (int i = 0; i < exponent; ++i) value.multiplyBy(10);
  return value;
}

// The exact power rounded to a 64-bit significand, as its extended encoding.
ExtendedBits roundedPowerOfTen(int exponent) {
  const BigInteger exact = powerOfTen(exponent);
  const int length = exact.bitLength();
  const int dropped = length > 64 ? length - 64 : 0;
  std::uint64_t significand = 0;
  for (int i = length - 1; i >= dropped; --i) significand = significand << 1 | exact.bit(i);
  int binaryExponent = length - 1;
  const bool roundBit = exact.bit(dropped - 1);
  const bool sticky = exact.anyBitBelow(dropped - 1);
  if (roundBit && (sticky || (significand & 1))) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++binaryExponent;
    }
  }
  significand <<= (64 - (length - dropped));
  return {static_cast<std::uint16_t>(binaryExponent + 16383), significand};
}

struct Table {
  const char* name;
  const Extended* entries;
  std::size_t count;
  std::size_t expectedCount;
  int firstExponent;
  int exponentStep;
};

TEST(PowersOfTen, EveryEntryIsTheExactPowerRoundedToNearestEven) {
  const Table tables[] = {
      {"FINE", POWERS_OF_TEN_FINE, std::size(POWERS_OF_TEN_FINE), 32, 0, 1},
      {"MID", POWERS_OF_TEN_MID, std::size(POWERS_OF_TEN_MID), 15, 32, 32},
      {"COARSE", POWERS_OF_TEN_COARSE, std::size(POWERS_OF_TEN_COARSE), 9, 512, 512},
  };
  for (const Table& table : tables) {
    ASSERT_EQ(table.count, table.expectedCount) << table.name;
    for (std::size_t i = 0; i < table.count; ++i) {
      const int exponent = table.firstExponent + static_cast<int>(i) * table.exponentStep;
      const ExtendedBits expected = roundedPowerOfTen(exponent);
      const ExtendedBits actual = toBits(table.entries[i]);
      EXPECT_EQ(actual.signAndExponent, expected.signAndExponent)
          << table.name << " 10^" << exponent;
      EXPECT_EQ(actual.significand, expected.significand) << table.name << " 10^" << exponent;
    }
  }
}

// The rounding above must itself be right: known encodings, one of them rounded up.
TEST(PowersOfTen, ExactRoundingAgreesWithKnownEncodings) {
  // 10^27 = 2^27 * 5^27 still fits 64 bits exactly; 10^28 is the first rounded one.
  EXPECT_EQ(roundedPowerOfTen(27), toBits(fromHost(1e27L)));
  EXPECT_EQ(roundedPowerOfTen(1), (ExtendedBits{0x4002, 0xA000000000000000}));
  // 10^32 = 0x4069:9DC5ADA82B70B59D(F...) rounds up in its last place.
  EXPECT_EQ(roundedPowerOfTen(32), (ExtendedBits{0x4069, 0x9DC5ADA82B70B59E}));
}

}  // namespace
