// Stands in for libFuzzer where clang's runtime is missing: feeds the same fuzz case
// with random bytes and with mutated number-like tokens for a bounded time.
//   number_text_random_fuzz [seconds] [seed]
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "number_text_fuzz.h"
#include "support/random_fuzz.h"

namespace {

// Tokens at the edges of the number grammar and range: 99e4931 equals 9.9e4932, above the 80-bit
// extended maximum of about 1.19e4932, while 1.1e4932 stays just below it.
const char* const SEEDS[] = {"12.5",
                             "-0.0015",
                             "1e5119",
                             "1e5120",
                             "-1e-5120",
                             "569.805453",
                             ".",
                             "-.",
                             "E5",
                             "1e",
                             "1e+",
                             "0x10",
                             "INF",
                             "1,5",
                             "1.2.3",
                             "5373.661",
                             "1e99999999999999999999999",
                             "1e-000000000000000000005",
                             "123456789.123",
                             "99e4931",
                             "1.1e4932",
                             "0.000000000000000000000000000000000000000000000001e-4900"};

// Signs, the point, both exponent letters and white space sit among the digits, so a mutated seed
// stays close to number syntax.
constexpr random_fuzz::Mutation NUMBER_MUTATION{"0123456789.+-eE \n\t9", 4};

// Builds one case as a mode byte followed by its input; the mode, length, raw bytes and seed index
// are all drawn from the caller's generator.
std::vector<std::uint8_t> nextCase(std::mt19937_64& random) {
  std::vector<std::uint8_t> bytes;
  const auto mode = static_cast<std::uint8_t>(random() % 3);
  bytes.push_back(mode);
  // Mode 2 always takes raw bytes, modes 0 and 1 one time in four, so about half of all cases are
  // raw: 1/3 + 2/3 * 1/4.
  if (mode == 2 || random() % 4 == 0) {
    // Length runs from 0 to 79; at 0 the case is the mode byte alone.
    const std::size_t length = random() % 80;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    return bytes;
  }
  const std::string token =
      random_fuzz::mutate(SEEDS[random() % std::size(SEEDS)], random, NUMBER_MUTATION);
  bytes.insert(bytes.end(), token.begin(), token.end());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the first case, or a legitimate overflow trap would not arrive as a catchable
  // exception.
  prepareNumberTextFuzzing();
  return random_fuzz::run(argc, argv, "number text fuzz", 1000, [](std::mt19937_64& random) {
    const std::vector<std::uint8_t> bytes = nextCase(random);
    fuzzNumberText(bytes.data(), bytes.size());
  });
}
