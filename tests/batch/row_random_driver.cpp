// Stands in for libFuzzer where clang's runtime is missing: feeds the row case with
// mutated field-book lines and random bytes for a bounded time.
//   batch_row_random_fuzz [seconds] [seed]
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "row_fuzz.h"
#include "support/random_fuzz.h"

namespace {

// Valid rows keep mutations close to the accepted format, while the rest start at its edges: a
// comma as decimal mark in one row and separator in another, header lines, a byte order mark, A
// and B at the same point, and 1e99999, which no double can hold.
const char* const SEEDS[] = {
    "1 5000 5000 5300 5400 60 55",
    "201;5000,000;5000,000;5300,000;5400,000;46,5841;101,0569;10;10",
    "2,5000,5000,5300,5400,60,55,,",
    "nr xa ya xb yb alpha beta m_alpha m_beta",
    "NR;A;B;ALPHA;BETA",
    "201 102 101 46.5841 101.0569 10 10 # check",
    "n14 3226 8516 2639 8665 1.599e308 1.473e308",
    "n15 5000 5000 5300 5400 50 1180591620717411303424",
    "n12 5000 1e99999 5300 5400 60 55",
    "p\t5000\t5000\t5000\t5000\t60\t55",
    "x 1e-5000 -0 .5 5. 200 0",
    "P 1;5000;5000;5300;5400;60;55",
    "a,b 5000 5000 5300 5400 10 15",
    "\xEF\xBB\xBFp\t5000\t5000\t5300\t5400\t10\t15",
    "p\x1B[2J 5000 5000 5300 5400 190 5",
    "d 5000 5000 5300 5400 54-00-00 49-30-00.5 3.24 6.48",
    "d;5000;5000;5300;5400;54,0000;-49,30455",
};

constexpr random_fuzz::Mutation ROW_MUTATION{"0123456789.,;+-eE \t#\"x\r\x7F", 5, SEEDS};

}  // namespace

int main(int argc, char** argv) {
  prepareRowFuzzing();
  // Every choice below draws from the generator passed in, so the cases follow from its state
  // alone.
  return random_fuzz::run(argc, argv, "row fuzz", 1000, [](std::mt19937_64& random) {
    std::string line;
    // Remainder 0 of 5 gives about one case in five raw bytes; the others mutate a seed.
    if (random() % 5 == 0) {
      // Lengths run from 0 to 119, so the empty line is tried too.
      const std::size_t length = random() % 120;
      for (std::size_t j = 0; j < length; ++j) line += static_cast<char>(random());
    } else {
      line = random_fuzz::mutate(SEEDS[random() % std::size(SEEDS)], random, ROW_MUTATION);
    }
    // The size goes along because raw bytes may include NUL; the pointer is good only until this
    // lambda returns.
    fuzzRow(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  });
}
