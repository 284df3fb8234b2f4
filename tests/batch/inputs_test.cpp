// The inputs from outside: the same file named twice is refused before anything is
// read, every input is checked first but only one is open at a time, and what is
// read is the file that was checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using batch_test::readFile;
using batch_test::WorkFolder;
using batch_test::writeFile;

// A good row and a failed one: a run that read anything would report the failed row.
constexpr char BOOK[] = "1 5000 5000 5300 5400 60 55\n2 5000 5000 5300 5400 60\n";
constexpr char OLD_CONTENT[] = "the results of an earlier run\n";

// ---- The same file twice ----

struct TwiceCase {
  const char* name;
  std::vector<std::string> arguments;
  bool inputFromBook;  // standard input is book.txt
  const char* first;   // the names the message gives
  const char* second;
};

class SameInputTwice : public ::testing::TestWithParam<TwiceCase> {};

TEST_P(SameInputTwice, UsageErrorBeforeAnythingIsRead) {
  const TwiceCase& c = GetParam();
  WorkFolder work;
  writeFile(work.path() / "book.txt", BOOK);
  fs::create_directory(work.path() / "sub");
  fs::create_symlink("book.txt", work.path() / "link.txt");
  fs::create_hard_link(work.path() / "book.txt", work.path() / "sub" / "hard.txt");
  writeFile(work.path() / "out.txt", OLD_CONTENT);

  std::vector<std::string> arguments{"-o", "out.txt"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const batch_test::RunResult result = batch_test::runBatch(
      work.path(), arguments, c.inputFromBook ? (work.path() / "book.txt").string() : "");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, std::string("wciecie-batch: the same input given twice: ") + c.first +
                            " and " + c.second + " (try --help)\n");
  EXPECT_EQ(readFile(work.path() / "out.txt"), OLD_CONTENT);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SameInputTwice,
    ::testing::Values(
        TwiceCase{"SameName", {"book.txt", "book.txt"}, false, "book.txt", "book.txt"},
        TwiceCase{
            "AnotherPath", {"book.txt", "sub/../book.txt"}, false, "book.txt", "sub/../book.txt"},
        TwiceCase{"SymbolicLink", {"link.txt", "book.txt"}, false, "link.txt", "book.txt"},
        TwiceCase{"HardLink", {"book.txt", "sub/hard.txt"}, false, "book.txt", "sub/hard.txt"},
        // Named twice among others, not next to each other.
        TwiceCase{"NotNextToEachOther",
                  {"book.txt", "/dev/null", "sub/hard.txt"},
                  false,
                  "book.txt",
                  "sub/hard.txt"},
        TwiceCase{"StandardInputTwice", {"-", "-"}, true, "-", "-"},
        // Standard input redirected from the very file named too.
        TwiceCase{"StandardInputAndItsFile", {"book.txt", "-"}, true, "book.txt", "-"},
        TwiceCase{"StandardInputTwiceFromNothing", {"-", "-"}, false, "-", "-"}),
    [](const ::testing::TestParamInfo<TwiceCase>& info) { return std::string(info.param.name); });

// Two files with the same bytes are two inputs: each row is read from both and the
// second determination checks the first.
TEST(SameInputTwice, EqualContentIsNoSameFile) {
  WorkFolder work;
  writeFile(work.path() / "one.txt", "1 5000 5000 5300 5400 60 55\n");
  writeFile(work.path() / "two.txt", "1 5000 5000 5300 5400 60 55\n");
  const batch_test::RunResult result = batch_test::runBatch(work.path(), {"one.txt", "two.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "wciecie-batch: 2 rows read, 1 points computed, 0 weak, 0 failed\n");
}

// ---- More inputs than open files ----

// `count` files of one row each, f0001.txt...; their names in order.
std::vector<std::string> oneRowFiles(const fs::path& folder, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    writeFile(folder / name, batch_test::inlineRows(1, i));
    names.push_back(name);
  }
  return names;
}

struct Ended {
  int code = -1;
  std::string out, err;
};

// The program in `folder` with at most `openFiles` descriptors.
Ended runWithOpenFiles(const fs::path& folder, const std::vector<std::string>& arguments,
                       rlim_t openFiles) {
  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = child_process::temporaryFile();
  setup.error = child_process::temporaryFile();
  std::vector<std::string> argv{WCIECIE_BATCH_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t child = child_process::startChild(setup, [&] {
    const rlimit limit{openFiles, openFiles};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || chdir(folder.c_str()) != 0) _exit(126);
    batch_test::englishMessages();
    child_process::execute(argv);
  });
  Ended ended;
  ended.code = child_process::waitForExit(child, 120);
  ended.out = child_process::fileContent(setup.output);
  ended.err = child_process::fileContent(setup.error);
  close(setup.input);
  close(setup.output);
  close(setup.error);
  return ended;
}

constexpr int MANY = 1100;
constexpr rlim_t OPEN_FILES = 1024;

TEST(ManyInputs, MoreThanTheOpenFilesLimitAreAllRead) {
  WorkFolder work;
  std::vector<std::string> arguments = oneRowFiles(work.path(), MANY);
  std::string all;
  for (const std::string& name : arguments) all += readFile(work.path() / name);
  writeFile(work.path() / "all.txt", all);
  const batch_test::RunResult together = batch_test::runBatch(work.path(), {"all.txt"});
  ASSERT_EQ(together.exitCode, 0) << together.err;

  const Ended run = runWithOpenFiles(work.path(), arguments, OPEN_FILES);
  EXPECT_EQ(run.code, 0) << run.err;
  // Compared whole; shown only in part when they differ.
  EXPECT_TRUE(run.out == together.out) << run.out.substr(0, 200);
  EXPECT_EQ(run.err, together.err);
}

// The checks before anything is read still see every input: the last one missing,
// or -o naming the first, stops the run with nothing written, under the same limit.
TEST(ManyInputs, CheckedBeforeAnythingIsRead) {
  WorkFolder work;
  std::vector<std::string> names = oneRowFiles(work.path(), MANY);
  writeFile(work.path() / "out.txt", OLD_CONTENT);
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
    std::string err;
  };
  const std::vector<Case> cases{
      {"an input missing at the end",
       {"-o", "out.txt"},
       {"missing.txt"},
       "wciecie-batch: cannot read missing.txt: No such file or directory (try --help)\n"},
      {"the output is the first input",
       {"-o", "f0001.txt"},
       {},
       "wciecie-batch: cannot write f0001.txt: it is the input f0001.txt (try --help)\n"},
      {"the last input named twice",
       {"-o", "out.txt"},
       {"./f1100.txt"},
       "wciecie-batch: the same input given twice: f1100.txt and ./f1100.txt (try --help)\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.before;
    arguments.insert(arguments.end(), names.begin(), names.end());
    arguments.insert(arguments.end(), c.after.begin(), c.after.end());
    const Ended run = runWithOpenFiles(work.path(), arguments, OPEN_FILES);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(readFile(work.path() / "out.txt"), OLD_CONTENT);
    EXPECT_EQ(readFile(work.path() / "f0001.txt"), batch_test::inlineRows(1, 1));
  }
}

// ---- What is read is what was checked ----

// An input replaced (renamed over) or removed after the checks and before its turn
// is not read: the run fails (exit 1), says why, and leaves -o FILE as it was. The
// run is held between the two on a FIFO named first, whose writer waits until the
// later input has been checked (opened and closed, as inotify tells).
struct ChangeCase {
  const char* name;
  bool replace;  // else removed
  const char* reason;
};

class InputChanged : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(InputChanged, AfterTheCheckIsNotRead) {
  const ChangeCase& c = GetParam();
  WorkFolder work;
  const fs::path fifo = work.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  writeFile(work.path() / "later.txt", batch_test::inlineRows(1, 2));
  writeFile(work.path() / "other.txt", "9 5000 5000 5300 5400 60\n");
  writeFile(work.path() / "out.txt", OLD_CONTENT);
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (work.path() / "later.txt").c_str(), IN_CLOSE_NOWRITE), 0);

  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.output = child_process::temporaryFile();
  setup.error = child_process::temporaryFile();
  const pid_t child =
      batch_test::startBatch(work.path(), {"-o", "out.txt", "fifo", "later.txt"}, setup);
  // Opens once the program has opened the FIFO for its check.
  const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A program that keeps later.txt open from its check on never closes it before
  // reading it: no event then, and the run is let go as it is.
  pollfd ready{watch, POLLIN, 0};
  const bool checked = poll(&ready, 1, 10000) == 1;
  close(watch);
  EXPECT_TRUE(checked) << "later.txt was not closed after its check";
  if (c.replace)
    fs::rename(work.path() / "other.txt", work.path() / "later.txt");
  else
    fs::remove(work.path() / "later.txt");
  ASSERT_TRUE(batch_test::writeAll(writer, batch_test::inlineRows(1, 1)));
  close(writer);

  const int code = child_process::waitForExit(child, 60);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(child_process::fileContent(setup.error),
            std::string("wciecie-batch: cannot read later.txt: ") + c.reason +
                "\nwciecie-batch: 1 rows read, 1 points computed, 0 weak, 0 failed\n");
  EXPECT_EQ(child_process::fileContent(setup.output), "");
  EXPECT_EQ(readFile(work.path() / "out.txt"), OLD_CONTENT);
  close(setup.input);
  close(setup.output);
  close(setup.error);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InputChanged,
    ::testing::Values(ChangeCase{"Replaced", true, "it was replaced after the run began"},
                      ChangeCase{"Removed", false, "No such file or directory"}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
