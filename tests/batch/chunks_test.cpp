// Rows computed by worker threads in chunks come out in input order, and a point
// whose determinations straddle two chunks is still one point.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "batch_run.h"

namespace {

// `count` points, one of them, "check", measured from two bases (rows `split` and
// `split` + 1).
std::string fieldBook(int count, int split) {
  std::string text;
  char line[96];
  for (int i = 1; i <= count; ++i) {
    if (i == split) {
      text += "check 5300 5400 5000 5000 46.5841 101.0569\n";
      text += "check 5600 4900 5300 5400 106.5012 28.7866\n";
      continue;
    }
    std::snprintf(line, sizeof line, "%d 5000.%03d 5000 5300 5400 60 55\n", i, i % 1000);
    text += line;
  }
  return text;
}

TEST(Chunks, InputOrderAndAGroupAcrossTheBoundary) {
  batch_test::WorkFolder work;
  // Chunks hold 4096 rows: the check's rows are the 4096th and the 4097th.
  batch_test::writeFile(work.path() / "rows.txt", fieldBook(10000, 4096));
  const batch_test::RunResult one = batch_test::runBatch(work.path(), {"--jobs", "1", "rows.txt"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.err, "wciecie-batch: 10001 rows read, 10000 points computed, 0 weak, 0 failed\n");
  // Every point once, in input order.
  std::size_t at = 0;
  for (int i = 1; i <= 10000; ++i) {
    const std::string nr = i == 4096 ? std::string("check ") : std::to_string(i) + " ";
    ASSERT_EQ(one.out.compare(at, nr.size(), nr), 0) << "point " << i;
    at = one.out.find('\n', at) + 1;
  }
  EXPECT_EQ(at, one.out.size());
  for (const char* jobs : {"2", "3"}) {
    const batch_test::RunResult many =
        batch_test::runBatch(work.path(), {"--jobs", jobs, "rows.txt"});
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_EQ(many.out, one.out) << "--jobs " << jobs;
    EXPECT_EQ(many.err, one.err) << "--jobs " << jobs;
  }
}

}  // namespace
