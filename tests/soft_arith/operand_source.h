// A deterministic source of operands for the software extended operations, biased
// towards the inputs where an implementation goes wrong: results that lie exactly
// half-way between two neighbours, differences of nearly equal numbers, results at
// the edges of the exponent range (overflow, the subnormals, underflow to zero),
// subnormal operands, zeros of both signs, infinities, quiet and signalling NaNs,
// and the edges of the stores to double and to a 64-bit integer.
#pragma once

#include <cstdint>
#include <utility>

#include "numerics/soft_float.h"

namespace soft_operands {

enum class Operation {
  Add,
  Sub,
  Mul,
  Div,
  Sqrt,
  ToDouble,
  ToInt64,
  FromDouble,
  FromInt64,
  FromUint64,
  Compare
};

inline constexpr Operation ALL_OPERATIONS[] = {
    Operation::Add,       Operation::Sub,        Operation::Mul,     Operation::Div,
    Operation::Sqrt,      Operation::ToDouble,   Operation::ToInt64, Operation::FromDouble,
    Operation::FromInt64, Operation::FromUint64, Operation::Compare};

const char* name(Operation op);

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : state_(seed) {}

  // Two operands for a binary operation, built for that operation's hard cases.
  std::pair<SoftExtended, SoftExtended> pair(Operation op);
  // One operand for the square root or a store.
  SoftExtended single(Operation op);
  double anyDouble();
  std::uint64_t anyInteger();

  std::uint64_t next();  // splitmix64

 private:
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  bool oneIn(std::uint64_t n) { return below(n) == 0; }

  std::uint64_t significand();        // with the integer bit, often patterned
  SoftExtended finite(int exponent);  // a normal number (or a subnormal at exponent 0)
  SoftExtended special();             // zero, subnormal, infinity or NaN
  SoftExtended anyExtended();
  SoftExtended withSign(SoftExtended x) {
    x.signExponent ^= static_cast<std::uint16_t>(next() & SOFT_SIGN);
    return x;
  }

  std::pair<SoftExtended, SoftExtended> sumPair();
  std::pair<SoftExtended, SoftExtended> productPair(bool quotient);

  std::uint64_t state_;
};

}  // namespace soft_operands
