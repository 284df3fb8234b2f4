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
      ASSERT_TRUE(batch_test::writeAll(input.writer, batch_test::inlineRows(20000, fed)));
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

INSTANTIATE_TEST_SUITE_P(Signals, Interruption, ::testing::Values(SIGTERM, SIGKILL, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

// The same run, finished: FILE then holds every result.
TEST(ReplacedFile, FinishedRunReplacesTheFile) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
  batch_test::writeFile(work.path() / "rows.txt", batch_test::inlineRows(10000));
  // 0666: what umask 022 would not give a new file, so the old mode must be copied.
  chmod((work.path() / "out.txt").c_str(), 0666);
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "out.txt", "rows.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string written = batch_test::readFile(work.path() / "out.txt");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 10000);
  EXPECT_EQ(written.substr(0, 2), "1 ");
  EXPECT_NE(written.find("\n10000 "), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((work.path() / "out.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u) << "the file keeps its permissions";
  EXPECT_EQ(work.names(), (std::vector<std::string>{"out.txt", "rows.txt"}));
}

// A full disk, as a file-size limit makes it: the write fails, FILE keeps its bytes,
// exit 1 with a message. The run starts with SIGXFSZ at its default action (which
// would kill it silently): the program itself must take the limit as a write error.
// Into a file replaced with -o, and into standard output redirected to a file.
struct FullDisk {
  const char* name;
  bool replaced;  // -o out.txt; else standard output
};

class FileSizeLimit : public ::testing::TestWithParam<FullDisk> {};

TEST_P(FileSizeLimit, WriteErrorNotASignal) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "out.txt", OLD_CONTENT);
  batch_test::writeFile(work.path() / "rows.txt", batch_test::inlineRows(100000));
  std::vector<std::string> arguments{"rows.txt"};
  if (GetParam().replaced) arguments = {"-o", "out.txt", "rows.txt"};
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = child_process::temporaryFile();
  setup.error = child_process::temporaryFile();
  batch_test::Surroundings surroundings;
  surroundings.fileSizeLimit = 100000;  // the disk fills up after so many bytes
  const pid_t child = batch_test::startBatch(work.path(), arguments, setup, surroundings);
  EXPECT_EQ(child_process::waitForExit(child, 60), 1);
  const std::string err = child_process::fileContent(setup.error);
  const std::string destination = GetParam().replaced ? "out.txt" : "standard output";
  EXPECT_EQ(err, "wciecie-batch: cannot write " + destination + ": File too large\n");
  if (!GetParam().replaced) {
    EXPECT_EQ(child_process::fileContent(setup.output).size(), 100000u);
  }
  EXPECT_EQ(batch_test::readFile(work.path() / "out.txt"), OLD_CONTENT);
  EXPECT_EQ(work.names(), (std::vector<std::string>{"out.txt", "rows.txt"}));
  close(setup.input);
  close(setup.output);
  close(setup.error);
}

INSTANTIATE_TEST_SUITE_P(Output, FileSizeLimit,
                         ::testing::Values(FullDisk{"ReplacedFile", true},
                                           FullDisk{"StandardOutput", false}),
                         [](const ::testing::TestParamInfo<FullDisk>& info) {
                           return std::string(info.param.name);
                         });

TEST(StandardOutput, FailedWriteIsReported) {
  WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", batch_test::inlineRows(10));
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = open("/dev/full", O_WRONLY);
  setup.error = child_process::temporaryFile();
  const fs::path folder = work.path();
  const pid_t child = child_process::startChild(setup, [folder] {
    if (chdir(folder.c_str()) != 0) _exit(126);
    batch_test::englishMessages();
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
  batch_test::writeFile(work.path() / "rows.txt", batch_test::inlineRows(3));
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
