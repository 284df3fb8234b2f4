// Program faults end in a report and exit code 1: the fault program fails on purpose
// and its standard error is compared byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

using report_test::ChildResult;
using report_test::ChildRun;
using report_test::firstLine;
using report_test::maskLocations;
using report_test::Output;
using report_test::runProgram;
using report_test::withOutput;

const std::string PROGRAM = FAULT_PROGRAM;
const std::string MODULE = PROGRAM.substr(PROGRAM.rfind('/') + 1);

ChildResult runFault(const std::string& mode, const ChildRun& run = {}) {
  return runProgram({PROGRAM, mode}, run);
}

#if defined(__x86_64__)
// The faults at known sites are x86-64 instructions of the fault program: an
// integer division by zero, a privileged instruction, an undefined one. Other
// processors trap differently or not at all (an integer division by zero gives
// 0 on ARM64), so those cases are the x86-64's alone.
// What the program announced before faulting: the faulting instruction's absolute
// address and offset, and the address the fault touches.
struct Announced {
  std::string site, offset, touched;
};

Announced announced(const std::string& output) {
  Announced a;
  std::istringstream(output) >> a.site >> a.offset >> a.touched;
  return a;
}
#endif  // x86-64

std::string report(const std::string& className, const std::string& offset,
                   const std::string& message) {
  return "Exception " + className + " in module " + MODULE + " at " + offset + ".\r\n" + message +
         ".\r\n\r\n";
}

struct FaultCase {
  const char* mode;
  const char* className;
  // {SITE} and {TOUCHED} stand for the announced absolute addresses.
  std::string message;
};

#if defined(__x86_64__)
std::string expand(std::string text, const Announced& a) {
  for (const auto& [key, value] :
       {std::pair{"{SITE}", a.site}, std::pair{"{TOUCHED}", a.touched}}) {
    const auto at = text.find(key);
    if (at != std::string::npos) text.replace(at, std::string(key).size(), value);
  }
  return text;
}

const std::string IN_MODULE = " in module '" + MODULE + "'. ";

const FaultCase FAULTS_AT_KNOWN_SITES[] = {
    {"read-null", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Read of address {TOUCHED}"},
    {"read-unmapped", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Read of address {TOUCHED}"},
    {"write-code", "EAccessViolation",
     "Access violation at address {SITE}" + IN_MODULE + "Write of address {TOUCHED}"},
    {"divide-by-zero", "EDivByZero", "Division by zero"},
    // The home platform's code for an undefined instruction, which its trap table
    // does not know.
    {"undefined-instruction", "EExternalException", "External exception C000001D"},
    {"halt", "EPrivilege", "Privileged instruction"},
    {"clear-interrupts", "EPrivilege", "Privileged instruction"},
};

TEST(ProgramFault, ReportsTheFaultAtItsInstruction) {
  for (const FaultCase& c : FAULTS_AT_KNOWN_SITES) {
    const ChildResult run = runFault(c.mode);
    const Announced site = announced(run.output);
    ASSERT_EQ(site.offset.size(), 8u) << c.mode << ": " << run.output;
    EXPECT_EQ(run.signal, 0) << c.mode;
    EXPECT_EQ(run.exitCode, 1) << c.mode;
    EXPECT_EQ(run.error, report(c.className, site.offset, expand(c.message, site))) << c.mode;
  }
}
#endif  // x86-64

const FaultCase FAULTS_ELSEWHERE[] = {
    {"stack-overflow", "EStackOverflow", "Stack overflow"},
    {"float-divide", "EZeroDivide", "Floating point division by zero"},
    {"invalid-entry", "EInOutError", "Invalid numeric input"},
    {"out-of-memory", "EOutOfMemory", "Out of memory"},
};

TEST(ProgramFault, ReportsFailuresRaisedElsewhere) {
  for (const FaultCase& c : FAULTS_ELSEWHERE) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator ends the run itself when memory runs out.
    if (std::string(c.mode) == "out-of-memory") continue;
#endif
    const ChildResult run = runFault(c.mode);
    EXPECT_EQ(run.signal, 0) << c.mode;
    EXPECT_EQ(run.exitCode, 1) << c.mode;
    EXPECT_EQ(maskLocations(run.error), report(c.className, "XXXXXXXX", c.message)) << c.mode;
  }
}

#if defined(__x86_64__)
// Faults at the fault program's own x86-64 instructions (a read, an integer
// division, an undefined instruction, a halt).
TEST(ProgramFault, SameSiteSameDigitsOtherSiteOtherDigits) {
  std::vector<std::string> digits;
  for (const char* mode : {"divide-by-zero", "divide-by-zero", "halt", "invalid-entry"})
    maskLocations(runFault(mode).error, &digits);
  ASSERT_EQ(digits.size(), 4u);
  EXPECT_EQ(digits[0], digits[1]);
  EXPECT_NE(digits[0], digits[2]);
  EXPECT_NE(digits[2], digits[3]);
}

TEST(ProgramFault, OutputHeldBeforeTheFaultComesFirst) {
  const ChildResult run = runFault("output-then-fault", withOutput(Output::Shared));
  EXPECT_EQ(run.exitCode, 1);
  const std::string prompt = "Wspolrzedna X punktu A: ";
  ASSERT_TRUE(run.output.starts_with(prompt + "Exception EAccessViolation in module "))
      << run.output;
  EXPECT_TRUE(run.output.ends_with(". Read of address 0000000000000000.\r\n\r\n"));
}

TEST(ProgramFault, WithErrorStreamClosedStillEndsWithCodeOne) {
  const ChildResult run = runFault("read-null", withOutput(Output::ErrorClosed));
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
}

// A parent may start the program with the fault signals blocked; a fault must still
// be reported, not end the run the system's way without a word.
TEST(ProgramFault, FaultSignalsBlockedByTheParentAreReportedAnyway) {
  const struct {
    const char* mode;
    const char* className;
  } cases[] = {
      {"read-null", "EAccessViolation"},
      {"divide-by-zero", "EDivByZero"},
      {"undefined-instruction", "EExternalException"},
  };
  ChildRun run;
  run.prepare = [] {
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaddset(&faults, signal);
    sigprocmask(SIG_BLOCK, &faults, nullptr);
  };
  for (const auto& c : cases) {
    const ChildResult result = runFault(c.mode, run);
    EXPECT_EQ(result.signal, 0) << c.mode;
    EXPECT_EQ(result.exitCode, 1) << c.mode;
    EXPECT_EQ(
        maskLocations(firstLine(result.error)),
        "Exception " + std::string(c.className) + " in module " + MODULE + " at XXXXXXXX.\r\n")
        << c.mode;
  }
}
#endif  // x86-64

// A fault signal sent by a process is no processor fault and has no faulting
// address: it has its usual effect, and nothing is reported.
TEST(ProgramFault, FaultSignalsSentByAProcessKeepTheirUsualEffect) {
  ChildRun run;
  run.prepare = [] {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  };
  for (const auto& [mode, signal] :
       {std::pair{"kill-segv", SIGSEGV}, std::pair{"sigqueue-bus", SIGBUS},
        std::pair{"raise-fpe", SIGFPE}, std::pair{"kill-ill", SIGILL}}) {
    const ChildResult result = runFault(mode, run);
    EXPECT_EQ(result.signal, signal) << mode;
    EXPECT_EQ(result.error, "") << mode;
  }
}

// The report is made in buffers of its own, not on the stack: with one page of stack
// left, a bad entry is still reported as what it is, not as a stack overflow.
TEST(ProgramFault, BadEntryWithLittleStackLeftIsReportedAsItself) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's guard zones take more than the page";
#endif
  const ChildResult run = runFault("invalid-entry-on-small-stack");
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(maskLocations(run.error), report("EInOutError", "XXXXXXXX", "Invalid numeric input"));
}

#if defined(__x86_64__)
// The fault program faults at an x86-64 instruction of its own here.
// A directory path longer than the system will report for a running executable,
// holding a copy of the fault program under its own name; removed with the object.
class DeepDirectory {
 public:
  static constexpr int LEVELS = 24;  // 24 levels of 200 characters: over 4096 in all

  DeepDirectory() {
    char pattern[] = "/tmp/wciecie-deep-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    top_ = pattern;
    int parent = open(top_.c_str(), O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < LEVELS && parent >= 0; ++i) {
      mkdirat(parent, LEVEL.c_str(), 0700);
      const int child = openat(parent, LEVEL.c_str(), O_DIRECTORY | O_CLOEXEC);
      close(parent);
      parent = child;
    }
    copied_ = parent >= 0 && copyProgramInto(parent);
    if (parent >= 0) close(parent);
  }
  ~DeepDirectory() {
    if (top_.empty()) return;
    std::vector<int> levels{open(top_.c_str(), O_DIRECTORY | O_CLOEXEC)};
    for (int i = 0; i < LEVELS && levels.back() >= 0; ++i)
      levels.push_back(openat(levels.back(), LEVEL.c_str(), O_DIRECTORY | O_CLOEXEC));
    if (levels.back() >= 0) unlinkat(levels.back(), MODULE.c_str(), 0);
    for (std::size_t i = levels.size() - 1; i > 0; --i) {
      if (levels[i] >= 0) close(levels[i]);
      if (levels[i - 1] >= 0) unlinkat(levels[i - 1], LEVEL.c_str(), AT_REMOVEDIR);
    }
    if (levels[0] >= 0) close(levels[0]);
    rmdir(top_.c_str());
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  bool ready() const { return copied_; }
  std::size_t pathLength() const { return top_.size() + LEVELS * (LEVEL.size() + 1); }

  // In the child: makes the deepest level the working directory, one step at a time
  // (the whole path is too long for a single call).
  void enter() const {
    if (chdir(top_.c_str()) != 0) _exit(125);
    for (int i = 0; i < LEVELS; ++i) {
      if (chdir(LEVEL.c_str()) != 0) _exit(125);
    }
  }

 private:
  static inline const std::string LEVEL = std::string(200, 'd');

  static bool copyProgramInto(int directory) {
    const int from = open(PROGRAM.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = openat(directory, MODULE.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
    bool copied = from >= 0 && to >= 0;
    char chunk[65536];
    ssize_t n = 0;
    while (copied && (n = read(from, chunk, sizeof chunk)) > 0)
      copied = write(to, chunk, static_cast<std::size_t>(n)) == n;
    if (from >= 0) close(from);
    if (to >= 0) close(to);  // before any exec: a file open for writing cannot run
    return copied && n == 0;
  }

  std::string top_;
  bool copied_ = false;
};

// A sanitizer's runtime cannot read the path either and says so on standard error
// first, in lines of its own that start with "==".
std::string withoutSanitizerNotes(std::string text) {
  while (text.starts_with("==")) text.erase(0, text.find('\n') + 1);
  return text;
}

// Without a path from the system (no /proc in a chroot or container; here a path
// longer than the system gives) the report names the file the program was started
// as, never an empty module.
TEST(ModuleName, WithoutThePathFromTheSystemTheNameStartedWithIsUsed) {
  const DeepDirectory deep;
  ASSERT_TRUE(deep.ready());
  ASSERT_GT(deep.pathLength(), 4096u);
  ChildRun run;
  run.prepare = [&deep] { deep.enter(); };
  const ChildResult result = runProgram({"./" + MODULE, "divide-by-zero"}, run);
  const Announced site = announced(result.output);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(withoutSanitizerNotes(result.error),
            report("EDivByZero", site.offset, "Division by zero"));
}
#endif  // x86-64

// Interrupt and termination requests are no program faults: the system ends the run.
TEST(ProgramFault, InterruptAndTerminationKeepTheirDefault) {
  for (const auto& [mode, signal] :
       {std::pair{"interrupt", SIGINT}, std::pair{"terminate", SIGTERM}}) {
    const ChildResult run = runFault(mode);
    EXPECT_EQ(run.signal, signal) << mode;
    EXPECT_EQ(run.error, "") << mode;
  }
}

}  // namespace
