// Starved of threads and memory, the program never ends in std::terminate: under
// every address-space limit, a run with many worker threads either finishes with
// the right points (and a note if it had fewer workers), or says in one line that
// memory ran out and leaves the -o file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr char OLD_CONTENT[] = "the results of an earlier run\n";

std::string fieldBook(int rows) {
  std::string text;
  char line[96];
  for (int i = 1; i <= rows; ++i) {
    std::snprintf(line, sizeof line, "%d 5000.%03d 5000 5300 5400 60 55\n", i, i % 1000);
    text += line;
  }
  return text;
}

struct LimitedRun {
  child_process::Ending ending;
  std::string err;
};

LimitedRun runLimited(const fs::path& folder, const std::vector<std::string>& arguments,
                      rlim_t addressSpace) {
  const int null = open("/dev/null", O_RDWR);
  const int err = child_process::temporaryFile();
  child_process::ChildSetup setup;
  setup.input = null;
  setup.output = null;
  setup.error = err;
  std::vector<std::string> argv{WCIECIE_BATCH_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t child = child_process::startChild(setup, [&] {
    const rlimit limit{addressSpace, addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0 || chdir(folder.c_str()) != 0) _exit(126);
    batch_test::englishMessages();
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    child_process::execute(argv);
  });
  LimitedRun run;
  run.ending = child_process::waitForEnd(child);
  run.err = child_process::fileContent(err);
  close(null);
  close(err);
  return run;
}

TEST(ResourceLimits, ManyWorkersUnderEveryAddressSpaceLimitEndCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limits";
#endif
  batch_test::WorkFolder work;
  batch_test::writeFile(work.path() / "book.txt", fieldBook(20000));
  const batch_test::RunResult reference =
      batch_test::runBatch(work.path(), {"--jobs", "1", "book.txt"});
  ASSERT_EQ(reference.exitCode, 0);

  int finished = 0, outOfMemory = 0, fewerWorkers = 0;
  for (rlim_t megabytes : {8, 12, 16, 24, 32, 48, 64, 128, 256, 512, 1024}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB of address space");
    batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
    const LimitedRun run =
        runLimited(work.path(), {"--jobs", "256", "-o", "out.txt", "book.txt"}, megabytes << 20);
    ASSERT_EQ(run.ending.signal, 0) << run.err;
    const std::string result = batch_test::readFile(work.path() / "out.txt");
    if (run.ending.exitCode == 0) {
      ++finished;
      EXPECT_EQ(result, reference.out);
      if (run.err.find("worker thread") != std::string::npos) ++fewerWorkers;
    } else {
      // Too little even to start: exit 1 or 2 from the program, never a crash, and
      // the earlier results untouched.
      EXPECT_EQ(result, OLD_CONTENT);
      if (run.ending.exitCode == 1) {
        ++outOfMemory;
        EXPECT_NE(run.err.find("wciecie-batch: out of memory\n"), std::string::npos) << run.err;
      }
    }
    EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
    for (const std::string& name : work.names())
      EXPECT_TRUE(name == "book.txt" || name == "out.txt") << "left behind: " << name;
  }
  // The limits reach from too little to plenty: some runs finish with fewer workers.
  EXPECT_GT(fewerWorkers, 0);
  EXPECT_GT(finished, 0);
  std::printf("finished %d (%d with fewer workers), out of memory %d\n", finished, fewerWorkers,
              outOfMemory);
}

// The HTML report is written into the temporary file as it goes: it either comes out
// whole or says that memory ran out and leaves the earlier report as it was, never
// half a document.
TEST(ResourceLimits, HtmlReportUnderAddressSpaceLimitsIsWholeOrLeavesTheFileAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limits";
#endif
  batch_test::WorkFolder work;
  batch_test::writeFile(work.path() / "book.txt", fieldBook(20000));
  const LimitedRun reference =
      runLimited(work.path(), {"--format", "html", "-o", "whole.html", "book.txt"}, RLIM_INFINITY);
  ASSERT_EQ(reference.ending.exitCode, 0) << reference.err;
  const std::string whole = batch_test::readFile(work.path() / "whole.html");
  ASSERT_NE(whole.find("</html>"), std::string::npos);
  fs::remove(work.path() / "whole.html");

  int finished = 0, outOfMemory = 0;
  for (rlim_t megabytes : {4, 8, 12, 16, 32, 64, 256, 1024}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB of address space");
    batch_test::writeFile(work.path() / "out.html", OLD_CONTENT);
    const LimitedRun run = runLimited(
        work.path(), {"--format", "html", "-o", "out.html", "book.txt"}, megabytes << 20);
    ASSERT_EQ(run.ending.signal, 0) << run.err;
    const std::string result = batch_test::readFile(work.path() / "out.html");
    if (run.ending.exitCode == 0) {
      ++finished;
      EXPECT_EQ(result, whole);
    } else {
      EXPECT_EQ(run.ending.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("wciecie-batch: out of memory\n"), std::string::npos) << run.err;
      EXPECT_EQ(result, OLD_CONTENT);
      ++outOfMemory;
    }
    for (const std::string& name : work.names())
      EXPECT_TRUE(name == "book.txt" || name == "out.html") << "left behind: " << name;
  }
  // The limits reach from too little even to start to plenty.
  EXPECT_GT(finished, 0);
  EXPECT_GT(outOfMemory, 0);
}

struct MeasuredRun {
  child_process::Ending ending;
  long peakKib = 0;  // the most resident memory the run had
};

// `rows` rows written to standard output (/dev/null) in `format`, under
// `addressSpace`.
MeasuredRun formRun(const fs::path& folder, int rows, rlim_t addressSpace,
                    const std::string& format) {
  batch_test::writeFile(folder / "book.txt", fieldBook(rows));
  const int null = open("/dev/null", O_RDWR);
  child_process::ChildSetup setup;
  setup.input = null;
  setup.output = null;
  setup.error = null;
  const std::vector<std::string> argv{WCIECIE_BATCH_EXE, "--format", format, "book.txt"};
  const pid_t child = child_process::startChild(setup, [&] {
    const rlimit limit{addressSpace, addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0 || chdir(folder.c_str()) != 0) _exit(126);
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    child_process::execute(argv);
  });
  int status = 0;
  rusage usage{};
  MeasuredRun run;
  if (wait4(child, &status, 0, &usage) != child) return run;
  if (WIFEXITED(status)) run.ending.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.ending.signal = WTERMSIG(status);
  run.peakKib = usage.ru_maxrss;
  close(null);
  return run;
}

MeasuredRun htmlReportRun(const fs::path& folder, int rows, rlim_t addressSpace) {
  return formRun(folder, rows, addressSpace, "html");
}

// The peak resident memory of a run of `form` at 30,000 rows and at six times as
// many, within 8 MiB of each other (the address sanitizer's own memory aside).
void expectMemoryFlatWithTheRows(const char* form) {
  batch_test::WorkFolder work;
  const MeasuredRun small = formRun(work.path(), 30000, RLIM_INFINITY, form);
  const MeasuredRun large = formRun(work.path(), 180000, RLIM_INFINITY, form);
  ASSERT_EQ(small.ending.code(), 0);
  ASSERT_EQ(large.ending.code(), 0);
  std::printf("%s: peak resident memory %ld KiB at 30,000 rows, %ld KiB at 180,000\n", form,
              small.peakKib, large.peakKib);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(large.peakKib, small.peakKib + 8 * 1024);
#endif
}

// Six times the rows need no more memory: the sections go out as they are written
// and the overview keeps a bounded number of points. (Holding the report took about
// 10 KB a row: 1.5 GB more for the larger run.) From 30,000 rows on, the reading of
// the rows has its full size too.
TEST(ResourceLimits, HtmlReportMemoryDoesNotGrowWithTheRows) {
  expectMemoryFlatWithTheRows("html");
}

// The same under an address-space limit: the smallest of the limits below at which
// a report of 30,000 rows comes out is enough for 180,000.
TEST(ResourceLimits, HtmlReportThatFitsALimitFitsItAtSixTimesTheRows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limits";
#endif
  batch_test::WorkFolder work;
  rlim_t fitting = 0;
  for (rlim_t megabytes : {24, 32, 48, 64, 96, 128, 256}) {
    if (htmlReportRun(work.path(), 30000, megabytes << 20).ending.code() == 0) {
      fitting = megabytes;
      break;
    }
  }
  ASSERT_NE(fitting, 0u) << "no limit up to 256 MiB fits 30,000 rows";
  SCOPED_TRACE(std::to_string(fitting) + " MiB of address space");
  EXPECT_EQ(htmlReportRun(work.path(), 180000, fitting << 20).ending.code(), 0);
}

// The drawing's header gives the extents of everything drawn, known only at the
// end: its entities wait in a temporary file, not in memory, so six times the rows
// (some 30 MB of entities more) need no more memory.
TEST(ResourceLimits, DrawingMemoryDoesNotGrowWithTheRows) {
  expectMemoryFlatWithTheRows("dxf");
}

}  // namespace
