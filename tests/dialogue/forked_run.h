// Runs the dialogue in a forked child of the test process, with its standard input
// and output on files, so that each run starts from the program's initial state
// (closed streams, an all-zero record) as a fresh process does.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "app/dialogue.h"
#include "app/run.h"
#include "console/console_streams.h"
#include "console/platform.h"
#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "support/child_process.h"

namespace forked_run {

using child_process::sharedValue;

struct ChildRun {
  int exitCode;
  std::string output;
};

// In the child, with standard error discarded: `startUp` in place of the program's
// start-up, then the dialogue and the normal end.
template <class StartUp>
ChildRun runDialogueInChild(const std::string& input, StartUp&& startUp) {
  const int in = child_process::temporaryFile(input);
  const int out = child_process::temporaryFile();
  const int discard = open("/dev/null", O_WRONLY);
  const pid_t child = child_process::startChild({in, out, discard}, [&startUp] {
    startUp();
    runDialogue();
    finishRun();
  });
  close(discard);
  ChildRun run{child_process::waitForEnd(child).code(), child_process::fileContent(out)};
  close(in);
  close(out);
  return run;
}

// The program's start-up, then `handler` in place of its failure reporting.
inline void startUpWith(FailureHandler handler) {
  startRun();
  setFailureHandler(handler);
}

}  // namespace forked_run
