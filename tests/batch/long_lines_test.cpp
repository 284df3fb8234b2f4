// Lines of any length: a comment and a point number of several megabytes, longer
// than the reader's block, pass through the real program like short ones.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

namespace {

TEST(LongLines, CommentAndPointNumberLongerThanTheReadersBlock) {
  batch_test::WorkFolder work;
  const std::string longComment = "# " + std::string(5 << 20, 'c') + "\n";
  const std::string longNumber(3 << 20, 'n');
  batch_test::writeFile(work.path() / "rows.txt", "1 5000 5000 5300 5400 60 55\n" + longComment +
                                                      longNumber + " 5000 5000 5300 5400 60 55\n" +
                                                      "3 5000 5000 5300 5400 60 55");
  for (const char* jobs : {"1", "2"}) {
    const batch_test::RunResult result =
        batch_test::runBatch(work.path(), {"--jobs", jobs, "rows.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1        4884.832        5373.661\n" + longNumber +
                              "        4884.832        5373.661\n"
                              "3        4884.832        5373.661\n");
    EXPECT_EQ(result.err, "wciecie-batch: 3 rows read, 3 points computed, 0 weak, 0 failed\n");
  }
}

}  // namespace
