#include "operand_source.h"

#include <algorithm>
#include <bit>

namespace soft_operands {

namespace {

constexpr std::uint64_t INTEGER_BIT = 0x8000000000000000u;
constexpr std::uint64_t QUIET_BIT = 0x4000000000000000u;
constexpr int BIAS = SOFT_EXPONENT_BIAS;
constexpr int TOP = 0x7FFE;  // the largest exponent of a finite number

SoftExtended make(std::uint64_t significand, int exponent) {
  return {significand, static_cast<std::uint16_t>(exponent)};
}

// The bits below `count` cleared and bit count - 1 set: shifted out, they are
// exactly one half.
std::uint64_t halfBelow(std::uint64_t significand, int count) {
  if (count <= 0 || count > 64) return significand;
  std::uint64_t low = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  return (significand & ~low) | (std::uint64_t{1} << (count - 1));
}

}  // namespace

const char* name(Operation op) {
  switch (op) {
    case Operation::Add:
      return "add";
    case Operation::Sub:
      return "sub";
    case Operation::Mul:
      return "mul";
    case Operation::Div:
      return "div";
    case Operation::Sqrt:
      return "sqrt";
    case Operation::ToDouble:
      return "to_double";
    case Operation::ToInt64:
      return "to_int64";
    case Operation::FromDouble:
      return "from_double";
    case Operation::FromInt64:
      return "from_int64";
    case Operation::FromUint64:
      return "from_uint64";
    case Operation::Compare:
      return "compare";
  }
  return "?";
}

std::uint64_t OperandSource::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t OperandSource::significand() {
  std::uint64_t r = next();
  switch (below(6)) {
    case 0:
      return INTEGER_BIT | (r & 0xFF);  // just above a power of two
    case 1:
      return ~std::uint64_t{0} - (r & 0xFF);  // just below one
    case 2:
      return (INTEGER_BIT | r) & (~std::uint64_t{0} << below(64));  // short
    case 3:
      return INTEGER_BIT | (r >> below(64));  // a run of zeros after the top
    default:
      return INTEGER_BIT | r;
  }
}

SoftExtended OperandSource::finite(int exponent) {
  exponent = std::clamp(exponent, 0, TOP);
  std::uint64_t s = significand();
  if (exponent == 0) s >>= 1 + below(63);  // a subnormal: no integer bit
  return withSign(make(s, exponent));
}

SoftExtended OperandSource::special() {
  std::uint64_t r = next();
  switch (below(6)) {
    case 0:
      return withSign(make(0, 0));
    case 1:
      return withSign(make(r >> (1 + below(63)), 0));  // subnormal (or zero)
    case 2:
      return withSign(make(INTEGER_BIT, 0x7FFF));
    case 3:
      return withSign(make(INTEGER_BIT | QUIET_BIT | (r >> below(64) >> 2), 0x7FFF));
    default: {  // signalling: quiet bit clear, some payload left
      std::uint64_t payload = (r >> below(64)) & (QUIET_BIT - 1);
      return withSign(make(INTEGER_BIT | (payload ? payload : 1), 0x7FFF));
    }
  }
}

SoftExtended OperandSource::anyExtended() {
  switch (below(7)) {
    case 0:
      return special();
    case 1:
      return finite(static_cast<int>(below(TOP + 1)));
    case 2:
      return finite(static_cast<int>(below(140)));  // subnormals and just above
    case 3:
      return finite(TOP - static_cast<int>(below(140)));  // near overflow
    default:
      return finite(BIAS - 80 + static_cast<int>(below(160)));  // ordinary magnitudes
  }
}

std::pair<SoftExtended, SoftExtended> OperandSource::sumPair() {
  switch (below(6)) {
    case 0:
      return {anyExtended(), anyExtended()};
    case 1: {  // nearly equal magnitudes: heavy cancellation in a difference
      SoftExtended a = anyExtended();
      if (a.signExponent % 0x8000 == 0x7FFF) return {a, anyExtended()};
      SoftExtended b = a;
      std::uint64_t delta = next() >> below(64);
      b.significand = below(2) ? b.significand + delta : b.significand - delta;
      int e = a.signExponent & 0x7FFF;
      if (e == 0) {
        b.significand &= ~INTEGER_BIT;
      } else {
        b.significand |= INTEGER_BIT;
        if (oneIn(4))
          b.signExponent = static_cast<std::uint16_t>(
              (b.signExponent & SOFT_SIGN) | std::clamp(e + 1 - 2 * int(below(2)), 1, TOP));
      }
      return {a, withSign(b)};
    }
    case 2:
    case 3: {  // a smaller term whose shifted-out bits are exactly one half
      int e = oneIn(4) ? static_cast<int>(below(80)) : BIAS - 40 + static_cast<int>(below(80));
      if (oneIn(8)) e = TOP - static_cast<int>(below(3));
      SoftExtended a = finite(e);
      int shift = 1 + static_cast<int>(below(66));
      int eb = (a.signExponent & 0x7FFF) - shift;
      if (eb < 1) return {a, finite(0)};
      SoftExtended b = finite(eb);
      b.significand = halfBelow(b.significand, shift) | INTEGER_BIT;
      if (oneIn(2)) std::swap(a, b);
      return {a, b};
    }
    case 4: {  // both near the top, or both subnormal
      if (oneIn(2))
        return {finite(TOP - static_cast<int>(below(2))), finite(TOP - static_cast<int>(below(3)))};
      return {finite(static_cast<int>(below(2))), finite(static_cast<int>(below(3)))};
    }
    default:
      return {special(), anyExtended()};
  }
}

std::pair<SoftExtended, SoftExtended> OperandSource::productPair(bool quotient) {
  switch (below(6)) {
    case 0:
      return {anyExtended(), anyExtended()};
    case 1:
    case 2:
    case 3: {
      // Aim the result at a chosen exponent: around overflow, around the smallest
      // normal, deep in the subnormals or below them, or anywhere.
      int target;
      switch (below(4)) {
        case 0:
          target = TOP - 3 + static_cast<int>(below(6));
          break;
        case 1:
          target = -3 + static_cast<int>(below(8));
          break;
        case 2:
          target = -70 + static_cast<int>(below(70));
          break;
        default:
          target = static_cast<int>(below(TOP + 1));
          break;
      }
      // Exponent a: chosen so that b's exponent is a valid one.
      int low = quotient ? target - BIAS + 1 : target + BIAS - TOP;
      int high = quotient ? target - BIAS + TOP : target + BIAS - 1;
      low = std::max(low, 1);
      high = std::min(high, TOP);
      if (low > high) return {anyExtended(), anyExtended()};
      int ea = low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
      int eb = quotient ? ea - target + BIAS : target + BIAS - ea;
      SoftExtended a = finite(ea), b = finite(eb);
      if (oneIn(2)) {
        if (quotient) {
          // A power of two divides exactly: the quotient's ties are those of a
          // subnormal result.
          b.significand = INTEGER_BIT;
        } else {
          // Odd 32-bit and 33-bit factors: a 65-bit product ends in a lone 1, a tie.
          a.significand = ((next() | 0x80000001u) & 0xFFFFFFFFu) << 32;
          b.significand = ((next() & 0x1FFFFFFFFu) | 0x100000001u) << 31;
        }
      }
      return {a, b};
    }
    case 4:
      return {finite(static_cast<int>(below(3))), anyExtended()};
    default:
      return oneIn(2) ? std::pair{special(), anyExtended()} : std::pair{anyExtended(), special()};
  }
}

std::pair<SoftExtended, SoftExtended> OperandSource::pair(Operation op) {
  if (oneIn(32)) {  // two NaNs: which one wins, equal significands included
    SoftExtended a = special(), b = special();
    a.signExponent |= 0x7FFF;
    b.signExponent |= 0x7FFF;
    a.significand |= INTEGER_BIT | 1;
    b.significand |= INTEGER_BIT | 1;
    if (oneIn(3)) b.significand = a.significand;
    if (oneIn(3)) b.significand = (a.significand ^ QUIET_BIT) | 1;
    return {a, b};
  }
  switch (op) {
    case Operation::Add:
    case Operation::Sub:
    case Operation::Compare:
      return sumPair();
    case Operation::Mul:
      return productPair(false);
    default:
      return productPair(true);
  }
}

SoftExtended OperandSource::single(Operation op) {
  if (oneIn(8)) return anyExtended();
  std::uint64_t s = significand();
  switch (op) {
    case Operation::Sqrt: {
      if (oneIn(3)) {  // a perfect square: an exact root
        std::uint64_t root = (next() | 0x80000000u) & 0xFFFFFFFFu;
        std::uint64_t square = root * root;
        int shift = std::countl_zero(square);
        // square * 2^(2k) = (square << shift) * 2^(power - 63), with power kept of the
        // parity that makes it so.
        int power = 63 - shift + 2 * (static_cast<int>(below(64)) - 32);
        return make(square << shift, BIAS + power);
      }
      SoftExtended x = anyExtended();
      if (!oneIn(4)) x.signExponent &= 0x7FFF;
      return x;
    }
    case Operation::ToDouble: {
      int power;
      switch (below(5)) {
        case 0:  // around the largest double: ties and carries into 2^1024
          power = 1023;
          s = (0xFFFFFFFFFFFFF800u & ~(next() & 0x7FF000u)) + (next() & 0xFFF) - 0x800;
          s |= INTEGER_BIT;
          break;
        case 1:
          power = 1022 + static_cast<int>(below(4));
          break;
        case 2:
          power = -1022 - static_cast<int>(below(56));
          break;  // the double subnormals
        case 3:
          power = -1074 - static_cast<int>(below(4));
          break;  // the smallest, its half
        default:
          power = static_cast<int>(below(2100)) - 1050;
          break;
      }
      if (oneIn(2)) {  // a tie at the double's last place
        int dropped = 11 + std::max(0, -1022 - power);
        s = halfBelow(s, std::min(dropped, 64)) | INTEGER_BIT;
      }
      if (power == -1075 && oneIn(2)) s = INTEGER_BIT | (next() & 1);
      return withSign(make(s, BIAS + power));
    }
    default: {  // ToInt64
      int power = static_cast<int>(below(68)) - 3;
      if (oneIn(2) && power >= -1 && power <= 62) s = halfBelow(s, 63 - power) | INTEGER_BIT;
      if (oneIn(6)) {  // 2^63, just above and just below it
        power = 62 + static_cast<int>(below(2));
        s = oneIn(2) ? INTEGER_BIT | below(3) : ~std::uint64_t{0} - below(3);
      }
      return withSign(make(s, BIAS + power));
    }
  }
}

double OperandSource::anyDouble() {
  std::uint64_t r = next();
  std::uint64_t sign = r & INTEGER_BIT;
  std::uint64_t fraction = (next() >> below(64)) & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t field;
  switch (below(6)) {
    case 0:
      field = 0;
      break;  // zeros and subnormals
    case 1:
      field = 0x7FF;
      break;  // infinities and NaNs of both kinds
    case 2:
      field = 0x7FE - below(2);
      break;  // the largest
    default:
      field = 1 + below(0x7FE);
      break;
  }
  return std::bit_cast<double>(sign | (field << 52) | fraction);
}

std::uint64_t OperandSource::anyInteger() {
  switch (below(4)) {
    case 0:
      return next() >> below(64);
    case 1:
      return 0 - (next() >> below(64));
    case 2:
      return (INTEGER_BIT >> below(64)) + below(3) - 1;  // powers of two and neighbours
    default:
      return next();
  }
}

}  // namespace soft_operands
