// Stands in for libFuzzer where clang's runtime is missing: feeds the dialogue fuzz
// case with inputs made from whole runs whose lines are replaced, cut and garbled,
// and now and then with random bytes, for a bounded time.
//   dialogue_random_fuzz [seconds] [seed]
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dialogue_fuzz.h"
#include "support/random_fuzz.h"

namespace {

using Lines = std::vector<std::string>;

// Runs that end normally or fail in the reading, the differences or the computation.
const Lines SEEDS[] = {
    {"5000", "5000", "5300", "5400", "60", "55", ""},
    {"1000", "2000", "1250", "2100", "30", "-30"},
    {"0", "0", "1.5e308", "1.5e308", "50", "50"},
    {"-1e308", "0", "1e308", "0", "60", "55", ""},
    {"0", "0", "1e6000", "0", "60", "55"},
    {"1.6e308", "0", "1.75e308", "0", "20", "150"},
    {"0", "0", "1e300", "0", "100", "-99.99999999"},
    {"5000 7000", "", "5000", "5300", "5400 1", "60", "55", "x"},
};

// Entries that reach the edges: zero, the double and extended ranges, infinities,
// subnormals, axis bearings, angles that cancel, and text that is not a number.
const char* const ENTRIES[] = {
    "0",
    "-0",
    "1e308",
    "-1e308",
    "1.7976931348623157e308",
    "1e400",
    "1e5119",
    "-1e5119",
    "1e6000",
    "-1e6000",
    "4e-320",
    "1e-300",
    "100",
    "200",
    "300",
    "400",
    "-400",
    "1600",
    "1e19",
    "9.3e18",
    "-60",
    "60",
    "55",
    "x",
    "5,5",
    "6O",
    ".",
    "-.",
    "1e",
    "+",
    "",
    "12x4 words",
    "0.0000000000000000001",
};

std::string randomNumber(std::mt19937_64& random) {
  std::string text;
  if (random() % 2) text += "-+"[random() % 2];
  for (int i = static_cast<int>(random() % 25); i > 0; --i)
    text += static_cast<char>('0' + random() % 10);
  if (random() % 2) {
    text += '.';
    for (int i = static_cast<int>(random() % 10); i > 0; --i)
      text += static_cast<char>('0' + random() % 10);
  }
  if (random() % 3 == 0) {
    text += 'e';
    text += std::to_string(static_cast<int>(random() % 12000) - 6000);
  }
  return text;
}

std::string garble(std::string text, std::mt19937_64& random) {
  static const char BYTES[] = "0123456789.+-eE \t\r\n\x1a";
  for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const char c = random() % 6 == 0 ? static_cast<char>(random() % 256)
                                     : BYTES[random() % (sizeof BYTES - 1)];
    switch (random() % 3) {
      case 0:
        text.insert(at, 1, c);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text[at] = c;
        break;
    }
  }
  return text;
}

std::string nextCase(std::mt19937_64& random) {
  if (random() % 16 == 0) {
    std::string bytes(random() % 200, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }
  Lines lines = SEEDS[random() % std::size(SEEDS)];
  for (std::string& line : lines) {
    switch (random() % 8) {
      case 0:
        line = ENTRIES[random() % std::size(ENTRIES)];
        break;
      case 1:
        line = randomNumber(random);
        break;
      default:
        break;
    }
  }
  if (random() % 4 == 0) lines.resize(random() % (lines.size() + 1));
  std::string input;
  const char* const ends[] = {"\n", "\r\n", "\r", " ", "\n\n"};
  for (const std::string& line : lines) input += line + ends[random() % 8 < 6 ? 0 : random() % 5];
  return random() % 3 == 0 ? garble(input, random) : input;
}

}  // namespace

int main(int argc, char** argv) {
  prepareDialogueFuzzing();
  return random_fuzz::run(argc, argv, "dialogue fuzz", 100, [](std::mt19937_64& random) {
    const std::string input = nextCase(random);
    fuzzDialogue(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  });
}
