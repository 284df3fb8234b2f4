// A long run writing into FILE with -o, ended by a signal in the middle: the old
// FILE must be byte for byte as it was and no temporary may be left in its folder.
// The rows come through a pipe that the test keeps feeding, so the run is surely
// in the middle, with results already written into the unnamed file, when the
// signal arrives. Also: a write to standard output that fails is reported, exit 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using batch_test::WorkFolder;

constexpr char OLD_CONTENT[] = "101 5000.000 5000.000\nthe results of an earlier run\n";

std::string rows(int count, int first) {
  std::string text;
  char line[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%d 5000.%03d 5000 5300 5400 60 55\n", first + i, i % 1000);
    text += line;
  }
  return text;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The bytes the child has written into files no longer (or not yet) named in its
// folder: the results on their way to FILE.
long long bytesInUnnamedFiles(pid_t child) {
  long long bytes = 0;
  const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fds, error)) {
    std::error_code ignored;
    const fs::path target = fs::read_symlink(entry.path(), ignored);
    if (target.string().find("(deleted)") == std::string::npos) continue;
    struct stat info {};
    if (stat(entry.path().c_str(), &info) == 0) bytes += info.st_size;
  }
  return bytes;
}

class Interruption : public ::testing::TestWithParam<int> {};

TEST_P(Interruption, OldFileUnchangedAndNoTemporaryLeft) {
  signal(SIGPIPE, SIG_IGN);
  WorkFolder work;
  batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    child_process::Pipe input;
    const pid_t child =
        batch_test::startBatch(work.path(), {"--jobs", jobs, "-o", "out.txt", "-"}, input.reader);
    input.closeReader();
    // Rows until several blocks of results are out of the program's buffers.
    int fed = 0;
    const child_process::Deadline deadline(60);
    while (bytesInUnnamedFiles(child) < (2 << 20) && !deadline.passed()) {
      ASSERT_TRUE(writeAll(input.writer, rows(20000, fed)));
      fed += 20000;
    }
    ASSERT_FALSE(deadline.passed()) << "no results reached the temporary";
    ASSERT_EQ(kill(child, GetParam()), 0);
    const child_process::Ending ending = child_process::waitForEnd(child);
    EXPECT_EQ(ending.signal, GetParam());
    EXPECT_EQ(batch_test::readFile(work.path() / "out.txt"), OLD_CONTENT);
    EXPECT_EQ(work.names(), std::vector<std::string>{"out.txt"});
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruption, ::testing::Values(SIGTERM, SIGKILL, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM   ? "SIGTERM"
                                              : info.param == SIGKILL ? "SIGKILL"
                                                                      : "SIGINT");
                         });

// The same run, finished: FILE then holds every result.
TEST(ReplacedFile, FinishedRunReplacesTheFile) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
  batch_test::writeFile(work.path() / "rows.txt", rows(10000, 1));
  chmod((work.path() / "out.txt").c_str(), 0640);
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "out.txt", "rows.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string written = batch_test::readFile(work.path() / "out.txt");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 10000);
  EXPECT_EQ(written.substr(0, 2), "1 ");
  EXPECT_NE(written.find("\n10000 "), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((work.path() / "out.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";
  EXPECT_EQ(work.names(), (std::vector<std::string>{"out.txt", "rows.txt"}));
}

// A full disk: the write fails, FILE keeps its bytes, exit 1 with a message.
TEST(ReplacedFile, FailedWriteLeavesTheFile) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
  batch_test::writeFile(work.path() / "rows.txt", rows(100000, 1));
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = child_process::temporaryFile();
  setup.error = child_process::temporaryFile();
  setup.fileSizeLimit = 100000;  // the disk fills up after so many bytes
  const fs::path folder = work.path();
  signal(SIGXFSZ, SIG_IGN);
  const pid_t child = child_process::startChild(setup, [folder] {
    signal(SIGXFSZ, SIG_IGN);
    if (chdir(folder.c_str()) != 0) _exit(126);
    child_process::execute({WCIECIE_BATCH_EXE, "-o", "out.txt", "rows.txt"});
  });
  EXPECT_EQ(child_process::waitForExit(child, 60), 1);
  const std::string err = child_process::fileContent(setup.error);
  EXPECT_NE(err.find("wciecie-batch: cannot write out.txt: File too large\n"), std::string::npos)
      << err;
  EXPECT_EQ(batch_test::readFile(work.path() / "out.txt"), OLD_CONTENT);
  EXPECT_EQ(work.names(), (std::vector<std::string>{"out.txt", "rows.txt"}));
}

TEST(StandardOutput, FailedWriteIsReported) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", rows(10, 1));
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = open("/dev/full", O_WRONLY);
  setup.error = child_process::temporaryFile();
  const fs::path folder = work.path();
  const pid_t child = child_process::startChild(setup, [folder] {
    if (chdir(folder.c_str()) != 0) _exit(126);
    child_process::execute({WCIECIE_BATCH_EXE, "rows.txt"});
  });
  EXPECT_EQ(child_process::waitForExit(child, 60), 1);
  EXPECT_EQ(child_process::fileContent(setup.error),
            "wciecie-batch: cannot write standard output: No space left on device\n");
}

}  // namespace

namespace {

// A FILE whose folder does not exist is a usage error before any row is read.
TEST(ReplacedFile, MissingFolderIsAUsageError) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", rows(3, 1));
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "missing/out.txt", "rows.txt"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err,
      "wciecie-batch: cannot write missing/out.txt: No such file or directory (try --help)\n");
  EXPECT_EQ(work.names(), std::vector<std::string>{"rows.txt"});
}

}  // namespace
