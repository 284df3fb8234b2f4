// Stands in for libFuzzer where clang's runtime is missing: feeds the same fuzz case
// with random bytes and with mutated number-like tokens for a bounded time.
//   number_text_random_fuzz [seconds] [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "number_text_fuzz.h"

namespace {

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

// Replaces, inserts or deletes a few bytes, biased towards the characters of numbers.
std::string mutate(std::string text, std::mt19937_64& random) {
  static const char NUMBER_BYTES[] = "0123456789.+-eE \n\t9";
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const auto pick = [&] {
      return random() % 8 == 0 ? static_cast<char>(random() % 256)
                               : NUMBER_BYTES[random() % (sizeof NUMBER_BYTES - 1)];
    };
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 4) {
      case 0:
        text.insert(at, 1, pick());
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 2:
        text.insert(at, std::string(random() % 70, '9'));
        break;
      default:
        if (at < text.size()) text[at] = pick();
        break;
    }
  }
  return text;
}

std::vector<std::uint8_t> nextCase(std::mt19937_64& random) {
  std::vector<std::uint8_t> bytes;
  const auto mode = static_cast<std::uint8_t>(random() % 3);
  bytes.push_back(mode);
  if (mode == 2 || random() % 4 == 0) {
    const std::size_t length = random() % 80;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    return bytes;
  }
  const std::string token = mutate(SEEDS[random() % std::size(SEEDS)], random);
  bytes.insert(bytes.end(), token.begin(), token.end());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261215;
  prepareNumberTextFuzzing();
  std::mt19937_64 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long cases = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 1000; ++i, ++cases) {
      const std::vector<std::uint8_t> bytes = nextCase(random);
      fuzzNumberText(bytes.data(), bytes.size());
    }
  }
  std::printf("number text fuzz: %ld cases, seed %llu, no broken promise\n", cases,
              static_cast<unsigned long long>(seed));
  return 0;
}
