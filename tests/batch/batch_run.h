// Running the real wciecie-batch as a child process in a folder of its own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"

namespace batch_test {

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // or 128 + signal; -1 after a hang
};

// A fresh, empty folder under the temporary directory, removed with the object.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The names of the files in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// What a run finds at start beyond its arguments: the hostile settings a program
// meets from outside. Every run starts with the signals a test may send at their
// default action and unblocked, no core files, and umask 022; then what is asked.
struct Surroundings {
  std::vector<int> closed;          // standard descriptors left closed (0, 1, 2)
  std::vector<int> ignoredSignals;  // ignored at start, as nohup or a script's `&` leaves them
  rlim_t fileSizeLimit = RLIM_INFINITY;
  // >= 0: run as this user and group id, not as the test's (which takes root). That
  // user starts a copy of the program it may reach; a test asks obstacleFor() first
  // whether the user reaches its files too.
  int user = -1;
  // Locale variables set after englishMessages(), e.g. {"LC_ALL", "pl_PL.UTF-8"}.
  std::vector<std::pair<std::string, std::string>> environment;
};

// In a child about to start the program: LANG=C, and LC_ALL and LC_MESSAGES unset,
// so that its messages are English whatever the locale of the machine running the
// tests. Every start of the program here goes through it.
void englishMessages();

// Runs the program with `arguments` in `folder`, standard input from `input` (a
// file's path; empty: /dev/null).
RunResult runBatch(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   const std::string& input = "", const Surroundings& surroundings = {});

// Starts it with standard input from `inputFd` and output and error to /dev/null.
pid_t startBatch(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 int inputFd);

// Starts it with the standard descriptors of `setup` (the child gets copies).
pid_t startBatch(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 const child_process::ChildSetup& setup, const Surroundings& surroundings = {});

// Gives this test process, and every run it starts from now on, a /dev of its own:
// a mount namespace with a tmpfs on /dev that holds the null device and the links
// to the standard descriptors. A program that wrongly replaced -o /dev/null or
// -o /dev/stdout as root would then replace that copy, never the machine's. False
// when the system allows no such namespace: then no test may write there.
bool usePrivateDevices();

// What keeps `user` from a run of the program that uses `paths`: empty when that
// user may start the program's copy, enter every folder on the way to each path,
// enter each folder among them and read each file; else the first place it stops
// at, and why. A checkout or TMPDIR may lie in a folder only its owner may enter (a
// clone in root's home or in a `mktemp -d` folder), where another user reaches
// nothing. Found by trying, as that user, in a child.
std::string obstacleFor(int user, const std::vector<std::filesystem::path>& paths);

// `count` inline rows, each a point (numbered from `first`) that the engine computes.
std::string inlineRows(int count, int first = 1);

// Every byte until the end of a pipe, FIFO or socket (all writers gone).
std::string readToEnd(int fd);
// Writes every byte; false when a write fails.
bool writeAll(int fd, const std::string& text);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace batch_test
