// The list the program writes is a points list it reads: whatever bytes the point
// numbers of the rows hold, a run's list output given back as --points gives every
// point it holds, each found by its number as written. Names are drawn at random
// (seeded, so a failure repeats) from pieces that have tripped a list before: the
// bytes of byte order marks at the start of a name, separators, blanks, control
// bytes, UTF-8 and one-byte Polish letters, bytes of no UTF-8 character.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "batch_run.h"

namespace {

using batch_test::readFile;
using batch_test::runBatch;
using batch_test::WorkFolder;
using batch_test::writeFile;

const char* const PIECES[] = {
    "\xFF\xFE",
    "\xFE\xFF",
    "\xFF",
    "\xFE",
    "\xEF\xBB\xBF",
    "\xC5\x82",
    "\xC5\x81",
    "\xA3",
    "\xB9",
    "\xC0",
    "\x80",
    " ",
    "\t",
    "#",
    ";",
    ",",
    "\x01",
    "\x7F",
    "\"",
    "=",
    "-",
    "\xF0\x9D\x84\x9E",
};

std::string randomName(std::mt19937& random, int index) {
  std::string name;
  // A third of the names start with a UTF-16 mark's bytes, the fault this holds off.
  if (random() % 3 == 0) name = random() % 2 ? "\xFF\xFE" : "\xFE\xFF";
  const int pieces = static_cast<int>(random() % 5);
  for (int i = 0; i < pieces; ++i) {
    if (random() % 2)
      name += static_cast<char>('a' + random() % 26);
    else
      name += PIECES[random() % std::size(PIECES)];
  }
  // Distinct numbers: a number given twice would be a check of one point.
  return name + std::to_string(index);
}

struct Summary {
  int rows = -1, computed = -1, weak = -1, failed = -1;
};

// The summary, the last line of standard error; -1 in every figure when it is not
// there in that form.
Summary summaryOf(const std::string& err) {
  Summary s;
  const std::size_t start = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
  const std::string last = err.substr(start == std::string::npos ? 0 : start + 1);
  Summary read;
  char end = 0;
  if (std::sscanf(last.c_str(),
                  "wciecie-batch: %d rows read, %d points computed, %d weak, %d failed%c",
                  &read.rows, &read.computed, &read.weak, &read.failed, &end) == 5 &&
      end == '\n' && last.back() == '\n')
    s = read;
  return s;
}

// The first field of each line of a list: the point numbers as written.
std::vector<std::string> listNumbers(const std::string& list) {
  std::vector<std::string> numbers;
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = list.find('\n', at);
    const std::string line = list.substr(at, end - at);
    numbers.push_back(line.substr(0, line.find_first_of(" \t")));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return numbers;
}

TEST(ListReadBack, EveryListWrittenReadsBackAsPoints) {
  constexpr int NAMES = 24;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    WorkFolder folder;
    // Inline rows, each a point of its own place: the base moves 10 m a row. A
    // comment first, so that the rows file itself never starts with a mark's bytes.
    std::string rows = "# random point numbers\n";
    for (int i = 0; i < NAMES; ++i)
      rows += randomName(random, i) + ";" + std::to_string(5000 + 10 * i) + ";5000;" +
              std::to_string(5300 + 10 * i) + ";5400;60;55\n";
    writeFile(folder.path() / "rows.txt", rows);
    const auto first = runBatch(folder.path(), {"--separator", ";", "-o", "list.txt", "rows.txt"});
    ASSERT_TRUE(first.exitCode == 0 || first.exitCode == 1) << first.err;
    const Summary written = summaryOf(first.err);
    // Every row accounted for: a point in the list or a failed row (a number that
    // starts with # makes its line a comment).
    ASSERT_GE(written.rows, 0) << first.err;
    ASSERT_EQ(written.computed + written.failed, written.rows) << first.err;
    const std::string list = readFile(folder.path() / "list.txt");
    const std::vector<std::string> numbers = listNumbers(list);
    ASSERT_EQ(static_cast<int>(numbers.size()), written.computed) << list;
    if (numbers.size() < 2) continue;
    // Each point of the list as A, the next one as B: all found, all computed.
    std::string byReference;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      byReference += "Q" + std::to_string(i) + ";" + numbers[i] + ";" +
                     numbers[(i + 1) % numbers.size()] + ";60;55\n";
    writeFile(folder.path() / "again.txt", byReference);
    const auto second = runBatch(folder.path(), {"--separator", ";", "--points", "list.txt", "-o",
                                                 "again.list", "again.txt"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    const Summary read = summaryOf(second.err);
    EXPECT_EQ(read.rows, static_cast<int>(numbers.size())) << second.err;
    EXPECT_EQ(read.computed, static_cast<int>(numbers.size())) << second.err;
  }
}

}  // namespace
