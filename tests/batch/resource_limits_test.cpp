// Starved of threads and memory, the program never ends in std::terminate: under
// every address-space limit, a run with many worker threads either finishes with
// the right points (and a note if it had fewer workers), or says in one line that
// memory ran out and leaves the -o file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

// The HTML report holds every point until the end, so it is the format that meets the
// limit first: it either comes out whole or says that memory ran out and leaves the
// earlier report as it was, never half a document.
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
  for (rlim_t megabytes : {16, 32, 48, 64, 96, 128, 256, 1024}) {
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
  // The limits reach from too little for the report to plenty.
  EXPECT_GT(finished, 0);
  EXPECT_GT(outOfMemory, 0);
}

}  // namespace
