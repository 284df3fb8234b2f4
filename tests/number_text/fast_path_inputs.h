// Inputs for holding the fast paths of the number text against the reference
// routines, and the comparison itself. The inputs lean towards the places where a
// shortcut would go wrong: ties of the 64-bit rounding when reading, ties at the
// decimals and at the 18th digit when writing, carries through nines, powers of ten
// and of two, the largest values each path takes and the first ones it refuses,
// zeros of both signs and subnormals. The same generator serves the test run in CI
// and the long run of the separate program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "numerics/number_text.h"

namespace fast_path_inputs {

// What one family of inputs gave.
struct Tally {
  std::uint64_t inputs = 0;
  std::uint64_t fast = 0;        // taken by the fast path
  std::uint64_t mismatches = 0;  // any difference from the reference, fast or not
};

inline constexpr int READ_FAMILIES = 8;
inline constexpr int WRITE_FAMILIES = 8;
const char* readFamilyName(int family);
const char* writeFamilyName(int family);

struct Token {
  char text[NUMBER_TOKEN_MAX];
  std::size_t length;
};

struct WriteInput {
  Extended x;
  int width;
  int decimals;
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}
  Token token(int family);
  WriteInput writeInput(int family);

 private:
  std::uint64_t below(std::uint64_t bound) { return random_() % bound; }
  Extended nearby(Extended x, int maxSteps);
  std::mt19937_64 random_;
};

// Reads `token` both ways and compares value bits, error position, what the fast
// path says on its own, and the x87 flags the fast path leaves. Returns true when
// everything agrees; on a difference `why` says what differed. `tookFast` tells
// whether the fast path took the token.
bool compareRead(const Token& token, bool& tookFast, std::string& why);
bool compareWrite(const WriteInput& input, bool& tookFast, std::string& why);

// Runs `count` inputs of every family from `seed` through both comparisons. Stops
// describing differences after `reportLimit` of them (they are still counted).
struct RunResult {
  Tally read[READ_FAMILIES];
  Tally write[WRITE_FAMILIES];
  std::string firstDifferences;
};
RunResult run(std::uint64_t countPerFamily, std::uint64_t seed, int reportLimit);

}  // namespace fast_path_inputs
