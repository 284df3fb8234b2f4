// Lines of any length through the real program, and memory that stays flat. A line
// may be 64 KiB long, its line end not counted: a comment or a point number of that
// length passes like a short one. A longer line is a failed row without a number,
// reported with its line number and not kept, however long it is; the rows around
// it are computed. An endless line (/dev/zero) neither grows the program's memory
// as a field book nor keeps it reading as the point list, and rows as long as a
// line may be do not pile up in memory on their way to the workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

constexpr std::size_t LIMIT = 64 * 1024;
constexpr char ROW[] = " 5000 5000 5300 5400 60 55";
constexpr char POINT[] = "        4884.832        5373.661";

// Rows 1 and 7 short; line 2 a comment of exactly the limit before its CR LF; line 3
// a row of exactly the limit, most of it the point number; line 4 a row a byte too
// long; line 5 some megabytes; line 6 blank; the last line without a line end.
std::string longRows(const std::string& longNumber) {
  std::string text = "1";
  text += ROW;
  text += "\n#";
  text.append(LIMIT - 1, 'c');
  text += "\r\n";
  text += longNumber;
  text += ROW;
  text += "\n4";
  text.append(LIMIT, 'x');
  text += ROW;
  text += "\n5";
  text.append(3 << 20, 'm');
  text += ROW;
  text += "\n\n7";
  text += ROW;
  return text;
}

// The first byte where `seen` and `expected` part, for a message that does not
// echo megabytes.
std::string firstDifference(const std::string& seen, const std::string& expected) {
  std::size_t at = 0;
  while (at < seen.size() && at < expected.size() && seen[at] == expected[at]) ++at;
  return "outputs part at byte " + std::to_string(at) + " of " + std::to_string(seen.size()) +
         " seen, " + std::to_string(expected.size()) + " expected";
}

TEST(LongLines, UpToTheLimitARowBeyondItAFailedRowWithoutANumber) {
  batch_test::WorkFolder work;
  const std::string longNumber(LIMIT - (sizeof ROW - 1), 'n');
  batch_test::writeFile(work.path() / "rows.txt", longRows(longNumber));
  const std::string reports =
      "rows.txt:4: line too long\nrows.txt:5: line too long\n"
      "wciecie-batch: 5 rows read, 3 points computed, 0 weak, 2 failed\n";
  const std::string fields = ",4884.832,5373.661,85.0000,,,,,,,,ok\n";
  const std::string list =
      std::string("1") + POINT + "\n" + longNumber + POINT + "\n7" + POINT + "\n";
  const std::string csv =
      "nr,x,y,gamma_gon,diff_mm,mx_mm,my_mm,mp_mm,a_mm,b_mm,theta_gon,status\n1" + fields +
      longNumber + fields + ",,,,,,,,,,,failed: line too long\n" +
      ",,,,,,,,,,,failed: line too long\n7" + fields;
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    batch_test::RunResult result = batch_test::runBatch(work.path(), {"--jobs", jobs, "rows.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out == list) << firstDifference(result.out, list);
    EXPECT_EQ(result.err, reports);

    result = batch_test::runBatch(work.path(), {"--jobs", jobs, "--format", "csv", "rows.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out == csv) << firstDifference(result.out, csv);
    EXPECT_EQ(result.err, reports);
  }
}

// A line too long to be a row cannot be the open point's: that point ends before it,
// and the results keep the input's order. Between the rows of one point number it
// leaves two points, each as its row alone gives it.
TEST(LongLines, TooLongLineEndsTheOpenPoint) {
  batch_test::WorkFolder work;
  const std::string first = "201 5300.000 5400.000 5000.000 5000.000 46.5841 101.0569\n";
  const std::string second = "201 5600.000 4900.000 5300.000 5400.000 106.5012 28.7866\n";
  batch_test::writeFile(work.path() / "first.txt", first);
  batch_test::writeFile(work.path() / "second.txt", second);
  batch_test::writeFile(work.path() / "rows.txt",
                        first + std::string(LIMIT + 1, 'z') + "\n" + second);
  const std::string header =
      "nr,x,y,gamma_gon,diff_mm,mx_mm,my_mm,mp_mm,a_mm,b_mm,theta_gon,status\n";
  std::string alone[2];
  for (int i = 0; i < 2; ++i) {
    const batch_test::RunResult result =
        batch_test::runBatch(work.path(), {"--format", "csv", i == 0 ? "first.txt" : "second.txt"});
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.out.rfind(header + "201,", 0), 0u) << result.out;
    alone[i] = result.out.substr(header.size());
  }
  ASSERT_NE(alone[0], alone[1]);

  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"--format", "csv", "rows.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, header + alone[0] + ",,,,,,,,,,,failed: line too long\n" + alone[1]);
  EXPECT_EQ(result.err,
            "rows.txt:2: line too long\n"
            "wciecie-batch: 3 rows read, 2 points computed, 0 weak, 1 failed\n");
}

// The highest resident memory of a running process, in KiB (VmHWM).
long peakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(LongLines, EndlessLineAsTheFieldBookKeepsMemoryFlat) {
  batch_test::WorkFolder work;
  const int err = child_process::temporaryFile();
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = open("/dev/null", O_WRONLY);
  setup.error = err;
  const pid_t child = child_process::startChild(setup, [] {
    batch_test::englishMessages();
    child_process::execute({WCIECIE_BATCH_EXE, "--jobs", "2", "/dev/zero"});
  });
  close(setup.input);
  close(setup.output);
  // Gigabytes of /dev/zero go by meanwhile: a reader that kept its line would have
  // run out of memory or ended by now.
  sleep(2);
  const long peak = peakResidentKiB(child);
  const bool running = kill(child, 0) == 0 && waitpid(child, nullptr, WNOHANG) == 0;
  kill(child, SIGKILL);
  child_process::waitForEnd(child);
  EXPECT_TRUE(running) << "the program should still be skipping the endless line";
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 64 * 1024) << "peak resident memory in KiB";
  // Reported at once, not at the line's end.
  EXPECT_EQ(child_process::fileContent(err), "/dev/zero:1: line too long\n");
  close(err);
}

// Rows as long as a line may be, one after another: the chunks of rows handed to
// the workers are bounded by their bytes as well as by their rows, so memory stays
// small for 128 MB of them.
TEST(LongLines, RowsAtTheLimitKeepMemoryFlat) {
  batch_test::WorkFolder work;
  child_process::Pipe input;
  const int null = open("/dev/null", O_WRONLY);
  child_process::ChildSetup setup;
  setup.input = input.reader;
  setup.output = null;
  setup.error = null;
  const pid_t child = child_process::startChild(setup, [] {
    batch_test::englishMessages();
    child_process::execute({WCIECIE_BATCH_EXE, "--jobs", "2", "-"});
  });
  close(null);
  input.closeReader();
  for (int i = 0; i < 2000; ++i) {
    std::string row = std::to_string(i);
    row.append(LIMIT - 40, ' ');
    row += ROW;
    row += '\n';
    std::size_t done = 0;
    while (done < row.size()) {
      const ssize_t n = write(input.writer, row.data() + done, row.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }
  input.closeWriter();
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident memory in KiB";
}

TEST(LongLines, EndlessLineAsThePointListIsAUsageErrorAtOnce) {
  batch_test::WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", "1 101 102 60 55\n");
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"--points", "/dev/zero", "rows.txt"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "wciecie-batch: /dev/zero:1: line too long (try --help)\n");
}

}  // namespace
