// Running the real wciecie-batch as a child process in a folder of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Runs the program with `arguments` in `folder`, standard input from `input` (a
// file's path; empty: /dev/null).
RunResult runBatch(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   const std::string& input = "");

// Starts it with standard input from `inputFd` and output and error to /dev/null.
pid_t startBatch(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 int inputFd);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace batch_test
