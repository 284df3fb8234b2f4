#include "batch_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/child_process.h"

namespace batch_test {

namespace fs = std::filesystem;

WorkFolder::WorkFolder() {
  std::string pattern = (fs::temp_directory_path() / "wciecie-batch-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<std::string> WorkFolder::names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

pid_t start(const fs::path& folder, const std::vector<std::string>& arguments, int input,
            int output, int error) {
  child_process::ChildSetup setup;
  setup.input = input;
  setup.output = output;
  setup.error = error;
  std::vector<std::string> argv{WCIECIE_BATCH_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return child_process::startChild(setup, [folder, argv] {
    if (chdir(folder.c_str()) != 0) _exit(126);
    child_process::execute(argv);
  });
}

}  // namespace

RunResult runBatch(const fs::path& folder, const std::vector<std::string>& arguments,
                   const std::string& input) {
  const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
  const int out = child_process::temporaryFile();
  const int err = child_process::temporaryFile();
  const pid_t child = start(folder, arguments, in, out, err);
  RunResult result;
  result.exitCode = child_process::waitForExit(child, 60);
  result.out = child_process::fileContent(out);
  result.err = child_process::fileContent(err);
  close(in);
  close(out);
  close(err);
  return result;
}

pid_t startBatch(const fs::path& folder, const std::vector<std::string>& arguments, int inputFd) {
  const int null = open("/dev/null", O_WRONLY);
  const pid_t child = start(folder, arguments, inputFd, null, null);
  close(null);
  return child;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

}  // namespace batch_test
