// The two constants that turn grads into radians and back, exactly as the program's
// arithmetic model stores them.
#pragma once

#include <bit>

// The two conversion constants, defined by their stored bytes (lowest address
// first). The in-memory long double pads the ten bytes to 16 on x86-64 and to 12
// on 32-bit x86; the padding is left to zero-initialisation.
namespace x87_detail {
struct ExtendedBytes {
  unsigned char bytes[sizeof(long double)];
};
static_assert(sizeof(long double) == 16 || sizeof(long double) == 12,
              "the x87 long double occupies 16 bytes (x86-64) or 12 (32-bit x86)");
}  // namespace x87_detail

// 200 / pi, one unit in the last place below the extended number nearest to it.
inline constexpr long double GRADS_PER_RADIAN = std::bit_cast<long double>(
    x87_detail::ExtendedBytes{{0x11, 0x61, 0x4A, 0x5A, 0x5C, 0xDD, 0xA5, 0xFE, 0x04, 0x40}});
// pi / 200, the extended number nearest to it.
inline constexpr long double RADIANS_PER_GRAD = std::bit_cast<long double>(
    x87_detail::ExtendedBytes{{0x36, 0xCE, 0x38, 0xB9, 0x90, 0xFC, 0xAD, 0x80, 0xF9, 0x3F}});
