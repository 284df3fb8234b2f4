// The combined list's order by number, in-process: whole numbers by their value
// before every other number in byte order. The order must be one (a strict weak
// order) whatever the names, or sorting a list is undefined: a rule "by value when
// both are whole numbers, else by bytes" puts 2 < 10 < 1a < 2.
#include "app/batch/forms/combined_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using batch::numberedBefore;

TEST(CombinedListOrder, WholeNumbersByValueThenOthersByBytes) {
  std::vector<std::string> names = {"P1",
                                    "10",
                                    "2",
                                    "1a",
                                    "007",
                                    "7",
                                    "1001",
                                    "A",
                                    "\xC5\x81"
                                    "1",
                                    "-5",
                                    "0",
                                    "",
                                    "99999999999999999999999",
                                    "12"};
  std::sort(names.begin(), names.end(), numberedBefore);
  const std::vector<std::string> expected = {"0",
                                             "2",
                                             "007",
                                             "7",
                                             "10",
                                             "12",
                                             "1001",
                                             "99999999999999999999999",
                                             "",
                                             "-5",
                                             "1a",
                                             "A",
                                             "P1",
                                             "\xC5\x81"
                                             "1"};
  EXPECT_EQ(names, expected);
}

TEST(CombinedListOrder, IsAStrictWeakOrder) {
  const std::vector<std::string> names = {"1", "2",  "10",   "1a",  "2b",  "007", "7",
                                          "",  "a",  "A",    "b10", "b9",  "-1",  "00",
                                          "0", "9 ", "\xFF", "01",  "1.5", "+2"};
  for (const std::string& a : names) {
    EXPECT_FALSE(numberedBefore(a, a)) << a;
    for (const std::string& b : names) {
      if (numberedBefore(a, b)) {
        EXPECT_FALSE(numberedBefore(b, a)) << a << " " << b;
      }
      for (const std::string& c : names) {
        if (numberedBefore(a, b) && numberedBefore(b, c)) {
          EXPECT_TRUE(numberedBefore(a, c)) << a << " < " << b << " < " << c;
        }
      }
    }
  }
}

}  // namespace
