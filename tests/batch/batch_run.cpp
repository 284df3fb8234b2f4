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

// In a child: takes `user` as its user and group id, with no supplementary groups.
bool becomeUser(int user) {
  return setgroups(0, nullptr) == 0 && setgid(static_cast<gid_t>(user)) == 0 &&
         setuid(static_cast<uid_t>(user)) == 0;
}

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
  if (surroundings.user >= 0 && !becomeUser(surroundings.user)) _exit(126);
}

// The program as another user starts it. The build tree may lie in a folder only its
// owner may enter, so a run as another user starts a copy, in a folder of its own
// under the temporary directory that anyone may enter but not list; made on first
// use, removed when the test program ends. The file alone runs anywhere: the program
// is linked statically, or (a sanitizer build) against the system's libraries only,
// as the project builds no shared library of its own.
class ProgramCopy {
 public:
  ProgramCopy() : owner_(getpid()) {
    std::string pattern = (fs::temp_directory_path() / "wciecie-batch-program-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      problem_ = "no folder for a copy of the program: " + pattern;
      return;
    }
    folder_ = pattern;
    const fs::path file = folder_ / fs::path(WCIECIE_BATCH_EXE).filename();
    std::error_code error;
    fs::permissions(folder_, fs::perms(0711), error);
    if (!error) fs::copy_file(WCIECIE_BATCH_EXE, file, error);
    if (!error) fs::permissions(file, fs::perms(0755), error);
    if (error) {
      problem_ = "no copy of the program in " + folder_.string() + ": " + error.message();
      return;
    }
    path_ = file;
  }

  ~ProgramCopy() {
    // A forked child that ended through exit() would come here too: only the process
    // that made the copy removes it, once no run of it is left.
    std::error_code ignored;
    if (getpid() == owner_ && !folder_.empty()) fs::remove_all(folder_, ignored);
  }

  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const fs::path& path() const { return path_; }  // empty when it could not be made
  const std::string& problem() const { return problem_; }

 private:
  pid_t owner_;
  fs::path folder_;
  fs::path path_;
  std::string problem_;
};

const ProgramCopy& programCopy() {
  static const ProgramCopy copy;
  return copy;
}

}  // namespace

pid_t startBatch(const fs::path& folder, const std::vector<std::string>& arguments,
                 const child_process::ChildSetup& setup, const Surroundings& surroundings) {
  std::vector<std::string> argv{surroundings.user >= 0 ? programCopy().path().string()
                                                       : std::string(WCIECIE_BATCH_EXE)};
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

std::string obstacleFor(int user, const std::vector<fs::path>& paths) {
  const ProgramCopy& program = programCopy();
  if (!program.problem().empty()) return program.problem();
  // What the run needs, in the order the system meets it: each folder on the way to
  // a path entered, then the path itself.
  struct Need {
    fs::path path;
    int mode;
  };
  std::vector<Need> needs;
  const auto reach = [&needs](const fs::path& path, int mode) {
    const fs::path full = fs::absolute(path).lexically_normal();
    fs::path way;
    for (const fs::path& part : full.parent_path()) {
      way /= part;
      needs.push_back({way, X_OK});
    }
    needs.push_back({full, mode});
  };
  // What the system starts (under a cross build's emulator, the emulator, which then
  // reads the copy) and the copy.
  reach(child_process::command({program.path().string()}).front(), X_OK);
  reach(program.path(), R_OK | X_OK);
  for (const fs::path& path : paths) reach(path, fs::is_directory(path) ? X_OK : R_OK);
  // The child's exit code names the first need not met: 1 for the first.
  constexpr int NOT_THAT_USER = 255;
  if (needs.size() >= NOT_THAT_USER) return "too many paths to check at once";
  const pid_t child = child_process::startChild({}, [&needs, user] {
    if (!becomeUser(user)) _exit(NOT_THAT_USER);
    for (std::size_t i = 0; i < needs.size(); ++i)
      if (access(needs[i].path.c_str(), needs[i].mode) != 0) _exit(static_cast<int>(i + 1));
  });
  const child_process::Ending end = child_process::waitForEnd(child);
  const int code = end.exitCode;
  const std::string who = "user " + std::to_string(user);
  if (end.signal == 0 && code == 0) return "";
  if (end.signal == 0 && code == NOT_THAT_USER) return "this test process cannot become " + who;
  if (end.signal != 0 || code < 1 || static_cast<std::size_t>(code) > needs.size())
    return "the check as " + who + " ended with " + std::to_string(end.code());
  const Need& need = needs[static_cast<std::size_t>(code) - 1];
  struct stat info {};
  if (stat(need.path.c_str(), &info) != 0) return who + " finds no " + need.path.string();
  const char* verb = S_ISDIR(info.st_mode) ? "enter " : need.mode & X_OK ? "start " : "read ";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return who + " may not " + verb + need.path.string() + " (mode " + mode + ", owner " +
         std::to_string(info.st_uid) + ")";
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
