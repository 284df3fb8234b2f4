// Running a report in a child process and collecting exactly what it wrote.
//
// A report ends the process, so every test of it runs a child: either a program
// (the fault program, the dialogue) or a function in a forked copy of the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace report_test {

// Where the child's standard output and error go.
enum class Output {
  Separate,          // each to a pipe of its own
  Shared,            // both to one pipe, so their relative order is kept
  ErrorClosed,       // output to a pipe, descriptor 2 not open at all
  OutputToFull,      // output to /dev/full (every write fails: disk full)
  OutputReaderGone,  // output to a pipe whose reading end is already closed
  OutputDenied,      // output to a pipe, but every write to descriptor 1 is refused
                     // with EACCES (a seccomp filter set up before the program starts)
  OutputToFile,      // output to a file of its own (read back afterwards), errors to a pipe
};

struct ChildRun {
  std::string input;  // fed to standard input, which then ends
  Output output = Output::Separate;
  // Runs in the child once its descriptors are wired, just before the program or the
  // body starts: limits, signal masks, another working directory.
  std::function<void()> prepare;
};

inline ChildRun withOutput(Output output) {
  ChildRun run;
  run.output = output;
  return run;
}

struct ChildResult {
  std::string output;  // with Output::Shared, everything
  std::string error;
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

ChildResult runProgram(const std::vector<std::string>& argv, const ChildRun& run = {});

// Runs `body` in a forked copy of this process; a body that returns exits with 0.
ChildResult runInChild(const std::function<void()>& body, const ChildRun& run = {});

// `text` with every run of 8 upper-case hexadecimal digits after " at " replaced by
// "XXXXXXXX", so that reports can be compared whole; `digits` receives them in order.
std::string maskLocations(const std::string& text, std::vector<std::string>* digits = nullptr);

// The report's first line, up to and including its CR LF.
std::string firstLine(const std::string& report);

}  // namespace report_test
