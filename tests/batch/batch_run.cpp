#include "batch_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

void englishMessages() {
  setenv("LANG", "C", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
}

namespace {

// In the child, before the program replaces it: the start a test asks for, from a
// known state whatever the test process itself ignores or blocks.
void enterSurroundings(const Surroundings& surroundings) {
  englishMessages();
  for (const auto& [name, value] : surroundings.environment) setenv(name.c_str(), value.c_str(), 1);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
  for (int s : surroundings.ignoredSignals) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (surroundings.fileSizeLimit != RLIM_INFINITY) {
    const rlimit size{surroundings.fileSizeLimit, surroundings.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  umask(022);
  if (surroundings.user >= 0) {
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(surroundings.user)) != 0 ||
        setuid(static_cast<uid_t>(surroundings.user)) != 0)
      _exit(126);
  }
}

}  // namespace

pid_t startBatch(const fs::path& folder, const std::vector<std::string>& arguments,
                 const child_process::ChildSetup& setup, const Surroundings& surroundings) {
  std::vector<std::string> argv{WCIECIE_BATCH_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return child_process::startChild(setup, [folder, argv, surroundings] {
    enterSurroundings(surroundings);
    if (chdir(folder.c_str()) != 0) _exit(126);
    child_process::execute(argv);
  });
}

namespace {

pid_t start(const fs::path& folder, const std::vector<std::string>& arguments, int input,
            int output, int error, const Surroundings& surroundings = {}) {
  child_process::ChildSetup setup;
  setup.input = input;
  setup.output = output;
  setup.error = error;
  return startBatch(folder, arguments, setup, surroundings);
}

bool closedIn(const Surroundings& surroundings, int fd) {
  return std::find(surroundings.closed.begin(), surroundings.closed.end(), fd) !=
         surroundings.closed.end();
}

}  // namespace

RunResult runBatch(const fs::path& folder, const std::vector<std::string>& arguments,
                   const std::string& input, const Surroundings& surroundings) {
  const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
  const int out = child_process::temporaryFile();
  const int err = child_process::temporaryFile();
  const auto wired = [&](int fd, int number) {
    return closedIn(surroundings, number) ? child_process::CLOSED : fd;
  };
  const pid_t child =
      start(folder, arguments, wired(in, 0), wired(out, 1), wired(err, 2), surroundings);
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

bool usePrivateDevices() {
  static const bool ready = [] {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("tmpfs", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=0755") != 0) return false;
    if (mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
    if (chmod("/dev/null", 0666) != 0) return false;
    const char* links[][2] = {{"/proc/self/fd", "/dev/fd"},
                              {"/proc/self/fd/0", "/dev/stdin"},
                              {"/proc/self/fd/1", "/dev/stdout"},
                              {"/proc/self/fd/2", "/dev/stderr"}};
    for (const auto& link : links)
      if (symlink(link[0], link[1]) != 0) return false;
    return true;
  }();
  return ready;
}

std::string inlineRows(int count, int first) {
  std::string text;
  char line[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%d 5000.%03d 5000 5300 5400 60 55\n", first + i, i % 1000);
    text += line;
  }
  return text;
}

std::string readToEnd(int fd) {
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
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
