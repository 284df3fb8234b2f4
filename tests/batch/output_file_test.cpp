// -o FILE from outside, with what only Linux has (FIFOs, links, sockets, owners):
// what is replaced and what is written directly, links followed, the owner and
// the mode of a replaced file, and the checks that come before anything is read
// (FILE naming an input, a folder that may not be written). The cases that any
// system has are in the table of batch cases, which the Windows program runs too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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

constexpr char OLD_CONTENT[] = "101 5000.000 5000.000\nthe results of an earlier run\n";
constexpr char SUMMARY[] = "wciecie-batch: 50 rows read, 50 points computed, 0 weak, 0 failed\n";

// The results of `rows.txt`, as a run into standard output writes them.
std::string resultsOf(const WorkFolder& work) {
  const batch_test::RunResult plain = batch_test::runBatch(work.path(), {"rows.txt"});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_FALSE(plain.out.empty());
  return plain.out;
}

struct stat statOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// ---- What is not a regular file is written directly ----

// Where the results come out: a FIFO in the work folder, or the child's standard
// output (a pipe or a socket) named through /dev/stdout or /dev/fd/1.
enum class Reader { Fifo, StdoutPipe, StdoutSocket };

struct DirectCase {
  const char* name;
  Reader reader;
  const char* file;  // the argument of -o
};

class OutputDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(OutputDirect, WrittenIntoItNothingReplaced) {
  const DirectCase& c = GetParam();
  // /dev/fd is procfs, where nothing can be created; /dev itself could be harmed.
  const bool inDev =
      std::string(c.file).rfind("/dev/", 0) == 0 && std::string(c.file).rfind("/dev/fd/", 0) != 0;
  if (inDev && !batch_test::usePrivateDevices())
    GTEST_SKIP() << "no private /dev here, and the machine's must never be at stake";
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const std::string expected = resultsOf(work);

  child_process::ChildSetup setup;
  setup.input = open("/dev/null", O_RDONLY);
  setup.error = child_process::temporaryFile();
  int reader = -1, writer = -1;
  if (c.reader == Reader::Fifo) {
    ASSERT_EQ(mkfifo((work.path() / "fifo").c_str(), 0644), 0);
    // Open already, so that the program's open finds a reader and does not wait.
    reader = open((work.path() / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    setup.output = child_process::temporaryFile();
  } else {
    int ends[2];
    if (c.reader == Reader::StdoutPipe) {
      ASSERT_EQ(pipe(ends), 0);
    } else {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    }
    reader = ends[0];
    writer = ends[1];
    setup.output = writer;
  }
  ASSERT_GE(reader, 0);
  const pid_t child = batch_test::startBatch(work.path(), {"-o", c.file, "rows.txt"}, setup);
  if (writer >= 0) close(writer);  // the child's copy is the only writer left
  const int code = child_process::waitForExit(child, 60);
  if (c.reader == Reader::Fifo) fcntl(reader, F_SETFL, 0);
  const std::string written = batch_test::readToEnd(reader);
  close(reader);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(child_process::fileContent(setup.error), SUMMARY);
  EXPECT_EQ(written, expected);
  if (c.reader == Reader::Fifo) {
    EXPECT_TRUE(S_ISFIFO(statOf(work.path() / "fifo").st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(child_process::fileContent(setup.output), "");
    close(setup.output);
  }
  EXPECT_EQ(work.names().size(), c.reader == Reader::Fifo ? 2u : 1u) << "a temporary left";
  EXPECT_TRUE(S_ISLNK(statOf("/dev/stdout").st_mode));
  close(setup.input);
  close(setup.error);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OutputDirect,
    ::testing::Values(DirectCase{"Fifo", Reader::Fifo, "fifo"},
                      DirectCase{"DevStdoutPipe", Reader::StdoutPipe, "/dev/stdout"},
                      DirectCase{"DevFd1Pipe", Reader::StdoutPipe, "/dev/fd/1"},
                      DirectCase{"DevStdoutSocket", Reader::StdoutSocket, "/dev/stdout"}),
    [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

// The null device takes the results and stays the device. The run has a /dev of
// its own, so that a wrong program cannot replace the machine's null device.
TEST(OutputDirect, NullDeviceStaysADevice) {
  if (!batch_test::usePrivateDevices())
    GTEST_SKIP() << "no private /dev here, and the machine's must never be at stake";
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "/dev/null", "rows.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, SUMMARY);
  const struct stat null = statOf("/dev/null");
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_EQ(null.st_rdev, makedev(1, 3));
  EXPECT_EQ(work.names(), std::vector<std::string>{"rows.txt"});
}

// ---- Links ----

// A symbolic link stays a link and the file at its end is replaced, through any
// number of links, relative or absolute, and also when that file does not exist
// yet. A file with several hard links is replaced, and the other names keep the
// old content: the results never appear under a name the command did not give.
enum class Layout { Relative, Absolute, Chain, Dangling, HardLink };

struct LinkCase {
  const char* name;
  Layout layout;
};

class OutputLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OutputLinks, TheFileAtTheEndIsReplaced) {
  const Layout layout = GetParam().layout;
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const std::string expected = resultsOf(work);
  const fs::path data = work.path() / "data";
  fs::create_directory(data);
  const fs::path real = data / "real.txt";
  if (layout != Layout::Dangling) writeFile(real, OLD_CONTENT);
  std::string target = "data/real.txt";
  switch (layout) {
    case Layout::Relative:
    case Layout::Dangling:
      fs::create_symlink(target, work.path() / "out.txt");
      break;
    case Layout::Absolute:
      target = real.string();
      fs::create_symlink(target, work.path() / "out.txt");
      break;
    case Layout::Chain:
      fs::create_symlink("real.txt", data / "middle.txt");
      target = "data/middle.txt";
      fs::create_symlink(target, work.path() / "out.txt");
      break;
    case Layout::HardLink:
      fs::create_hard_link(real, work.path() / "out.txt");
      break;
  }

  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "out.txt", "rows.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(work.path() / "out.txt"), expected);
  if (layout == Layout::HardLink) {
    EXPECT_EQ(readFile(real), OLD_CONTENT) << "the other name keeps the old file";
    EXPECT_EQ(statOf(real).st_nlink, 1u);
    EXPECT_EQ(statOf(work.path() / "out.txt").st_nlink, 1u);
  } else {
    ASSERT_TRUE(fs::is_symlink(work.path() / "out.txt")) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(work.path() / "out.txt").string(), target);
    EXPECT_EQ(readFile(real), expected);
  }
  EXPECT_EQ(work.names(), (std::vector<std::string>{"data", "out.txt", "rows.txt"}));
  std::vector<std::string> inData;
  for (const fs::directory_entry& entry : fs::directory_iterator(data))
    inData.push_back(entry.path().filename().string());
  std::sort(inData.begin(), inData.end());
  EXPECT_EQ(inData, layout == Layout::Chain ? (std::vector<std::string>{"middle.txt", "real.txt"})
                                            : std::vector<std::string>{"real.txt"});
}

INSTANTIATE_TEST_SUITE_P(Links, OutputLinks,
                         ::testing::Values(LinkCase{"Relative", Layout::Relative},
                                           LinkCase{"Absolute", Layout::Absolute},
                                           LinkCase{"Chain", Layout::Chain},
                                           LinkCase{"Dangling", Layout::Dangling},
                                           LinkCase{"HardLink", Layout::HardLink}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- A file directly in the root folder ----

// The temporary names beginning ".wciecie-batch-" directly in `folder`.
std::vector<std::string> temporariesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".wciecie-batch-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// -o /NAME: its folder is / itself, which must be taken as a folder like any other
// (new there, and there already). Only where / may be written (root, as in CI); the
// folder part of such a path is also checked in-process (output_target_test). The
// file has a name of this test's own and is removed however the test ends.
TEST(OutputInRootFolder, CreatedAndReplaced) {
  if (access("/", W_OK | X_OK) != 0) GTEST_SKIP() << "/ may not be written here";
  const fs::path file = "/wciecie-batch-output-test-" + std::to_string(getpid()) + ".txt";
  struct Removed {
    fs::path path;
    ~Removed() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } removed{file};
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const std::string expected = resultsOf(work);
  const std::vector<std::string> temporariesBefore = temporariesIn("/");

  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file in /" : "a new file in /");
    if (existing) writeFile(file, OLD_CONTENT);
    const batch_test::RunResult result =
        batch_test::runBatch(work.path(), {"-o", file.string(), "rows.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, SUMMARY);
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(temporariesIn("/"), temporariesBefore) << "a temporary left in /";
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

// ---- Owner and mode of the replaced file ----

// The old file's owner, group and permissions; never its set-user-ID, set-group-ID
// or sticky bit. The modes are ones that umask 022 would not give a new file, so
// that each must be copied. A new file gets 0666 under the umask.
struct OwnerCase {
  const char* name;
  bool exists;
  mode_t mode;
  uid_t uid;
  gid_t gid;
  mode_t expectedMode;
};

class OutputOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OutputOwner, KeptWithoutSetIdBits) {
  const OwnerCase& c = GetParam();
  const bool otherOwner = c.uid != getuid() || c.gid != getgid();
  if (otherOwner && geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const std::string expected = resultsOf(work);
  const fs::path out = work.path() / "out.txt";
  if (c.exists) {
    writeFile(out, OLD_CONTENT);
    ASSERT_EQ(chown(out.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
  }
  const batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"-o", "out.txt", "rows.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(out), expected);
  const struct stat info = statOf(out);
  EXPECT_EQ(info.st_mode & 07777, c.expectedMode);
  EXPECT_EQ(info.st_uid, c.uid);
  EXPECT_EQ(info.st_gid, c.gid);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OutputOwner,
    ::testing::Values(OwnerCase{"New", false, 0, getuid(), getgid(), 0644},
                      OwnerCase{"ReadWriteForAll", true, 0666, getuid(), getgid(), 0666},
                      OwnerCase{"SetIdOtherOwner", true, 06755, 1234, 1234, 0755},
                      OwnerCase{"StickyOtherGroup", true, 01664, getuid(), 5678, 0664},
                      OwnerCase{"PrivateOtherOwner", true, 0600, 1234, 5678, 0600}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// ---- FILE naming an input: a usage error before anything is read ----

// Each way FILE can be an input the table of batch cases cannot build: a link to
// it, standard input redirected from it, the points list through another path.
// The rows hold a failed row and the points list a bad line, so that a report of
// either would show that something was read.
struct InputCase {
  const char* name;
  std::vector<std::string> arguments;
  bool inputFromOut;  // standard input is out.txt
  std::string input;  // as the message names it
};

class OutputNamesAnInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(OutputNamesAnInput, UsageErrorAndTheInputUntouched) {
  const InputCase& c = GetParam();
  WorkFolder work;
  const std::string book = "1 5000 5000 5300 5400 60 55\n2 5000 5000 5300 5400 60\n";
  writeFile(work.path() / "out.txt", book);
  writeFile(work.path() / "bad-points.txt", "101 5000\n");
  fs::create_symlink("out.txt", work.path() / "link.txt");
  fs::create_hard_link(work.path() / "out.txt", work.path() / "hard.txt");
  const std::vector<std::string> before = work.names();

  const batch_test::RunResult result = batch_test::runBatch(
      work.path(), c.arguments, c.inputFromOut ? (work.path() / "out.txt").string() : "");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "wciecie-batch: cannot write " + c.arguments[1] + ": it is the input " +
                            c.input + " (try --help)\n");
  EXPECT_EQ(readFile(work.path() / "out.txt"), book);
  EXPECT_EQ(work.names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OutputNamesAnInput,
    ::testing::Values(
        InputCase{"SymbolicLink", {"-o", "link.txt", "out.txt"}, false, "out.txt"},
        InputCase{"HardLink", {"-o", "hard.txt", "out.txt"}, false, "out.txt"},
        InputCase{"InputThroughLink", {"-o", "out.txt", "link.txt"}, false, "link.txt"},
        InputCase{"StandardInput", {"-o", "out.txt"}, true, "-"},
        InputCase{"StandardInputDash", {"-o", "out.txt", "-"}, true, "-"},
        InputCase{
            "PointsThroughLink", {"-o", "out.txt", "--points", "link.txt", "-"}, false, "link.txt"},
        InputCase{"BeforeTheBadPointsList",
                  {"-o", "out.txt", "--points", "bad-points.txt", "out.txt"},
                  false,
                  "out.txt"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Standard input counts only when it is read: here the rows come from a file, and
// FILE, though it is what standard input is open on, is replaced.
TEST(OutputNamesAnInput, StandardInputNotRead) {
  WorkFolder work;
  writeFile(work.path() / "rows.txt", batch_test::inlineRows(50));
  const std::string expected = resultsOf(work);
  writeFile(work.path() / "out.txt", OLD_CONTENT);
  const batch_test::RunResult result = batch_test::runBatch(
      work.path(), {"-o", "out.txt", "rows.txt"}, (work.path() / "out.txt").string());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(work.path() / "out.txt"), expected);
}

// ---- A folder that may not be written ----

// The user and group id of nobody, who owns nothing here.
constexpr int NOBODY = 65534;

// Checked before anything is read: the points list has a bad line, whose usage
// error would show that it was read. A folder without write permission, for a user that is
// not root (root may write any folder, so a root test runs the program as nobody, and
// skips where nobody cannot reach the work folder), and a folder on a read-only mount,
// which stops root too (a bind mount in the test's own mount namespace).
struct LockedCase {
  const char* name;
  bool readOnlyMount;  // else: mode 0555
  const char* reason;
};

class OutputChecked : public ::testing::TestWithParam<LockedCase> {};

TEST_P(OutputChecked, FolderThatMayNotBeWritten) {
  const LockedCase& c = GetParam();
  WorkFolder work;
  fs::permissions(work.path(), fs::perms(0755));
  writeFile(work.path() / "rows.txt", "1 5000 5000 5300 5400 60 55\n2 5000 5000 5300 5400 60\n");
  fs::permissions(work.path() / "rows.txt", fs::perms(0644));
  writeFile(work.path() / "bad-points.txt", "101 5000\n");
  fs::permissions(work.path() / "bad-points.txt", fs::perms(0644));
  const fs::path locked = work.path() / "locked";
  fs::create_directory(locked);
  writeFile(locked / "out.txt", OLD_CONTENT);
  batch_test::Surroundings surroundings;
  if (c.readOnlyMount) {
    if (!batch_test::usePrivateDevices())
      GTEST_SKIP() << "no mount namespace here for a read-only mount of its own";
    ASSERT_EQ(mount(locked.c_str(), locked.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(mount(nullptr, locked.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
              0);
  } else {
    fs::permissions(locked, fs::perms(0555));
    if (geteuid() == 0) {
      surroundings.user = NOBODY;
      const std::string obstacle = batch_test::obstacleFor(
          NOBODY, {work.path() / "rows.txt", work.path() / "bad-points.txt", locked});
      if (!obstacle.empty()) GTEST_SKIP() << "no run as another user here: " << obstacle;
    }
  }
  const batch_test::RunResult result = batch_test::runBatch(
      work.path(), {"-o", "locked/out.txt", "--points", "bad-points.txt", "rows.txt"}, "",
      surroundings);
  const std::string left = readFile(locked / "out.txt");
  if (c.readOnlyMount) umount(locked.c_str());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, std::string("wciecie-batch: cannot write locked/out.txt: ") + c.reason +
                            " (try --help)\n");
  EXPECT_EQ(left, OLD_CONTENT);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OutputChecked,
    ::testing::Values(LockedCase{"WithoutWritePermission", false, "Permission denied"},
                      LockedCase{"ReadOnlyMount", true, "Read-only file system"}),
    [](const ::testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

}  // namespace
