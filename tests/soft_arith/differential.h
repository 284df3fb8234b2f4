// The software operations against this machine's x87, operand by operand: the
// result's bits and the invalid, zero-divide and overflow flags must agree. x86 only.
#pragma once

#include <cstdint>
#include <string>

#include "operand_source.h"

namespace soft_operands {

struct Tally {
  std::uint64_t operands = 0;
  std::uint64_t mismatches = 0;
  std::uint64_t flagged = 0;    // operands the x87 raised one of the three flags for
  std::string firstMismatches;  // operands and both results in hex, up to a limit
};

// `count` operand sets for `op` from the stream `seed`, describing at most
// `reportLimit` mismatches.
Tally compareWithX87(Operation op, std::uint64_t count, std::uint64_t seed, int reportLimit);

}  // namespace soft_operands
