// What the plain random drivers share, where clang's libFuzzer runtime is missing:
// mutation of a text towards the bytes that matter to the case, and the bounded
// loop that feeds the case and says how much it ran.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace random_fuzz {

struct Mutation {
  std::string_view alphabet;               // the bytes most edits take
  int maxEdits = 4;                        // 1 to this many edits
  std::span<const char* const> splices{};  // texts that may be inserted whole
  bool runsOfNines = true;                 // long runs of 9s (carries, long mantissas)
};

// Inserts, deletes or replaces a few bytes (one in eight of them any byte at all),
// and now and then inserts a run of nines or a whole splice.
inline std::string mutate(std::string text, std::mt19937_64& random, const Mutation& how) {
  const int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(how.maxEdits));
  for (int i = 0; i < edits; ++i) {
    const auto pick = [&] {
      return random() % 8 == 0 ? static_cast<char>(random() % 256)
                               : how.alphabet[random() % how.alphabet.size()];
    };
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 5) {
      case 0:
        text.insert(at, 1, pick());
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 2:
        if (how.runsOfNines) text.insert(at, std::string(random() % 70, '9'));
        break;
      case 3:
        if (!how.splices.empty()) text.insert(at, how.splices[random() % how.splices.size()]);
        break;
      default:
        if (at < text.size()) text[at] = pick();
        break;
    }
  }
  return text;
}

// `driver [seconds] [seed]`: calls `oneCase(random)` in batches of `batch` until the
// time is up, then prints "NAME: N cases, seed S, no broken promise" (a broken
// promise ends the process inside the case).
template <class OneCase>
int run(int argc, char** argv, const char* name, int batch, OneCase&& oneCase) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261216;
  std::mt19937_64 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long cases = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < batch; ++i, ++cases) oneCase(random);
  }
  std::printf("%s: %ld cases, seed %llu, no broken promise\n", name, cases,
              static_cast<unsigned long long>(seed));
  return 0;
}

}  // namespace random_fuzz
