// The entry point: start-up, the dialogue, the normal end.
#include "app/dialogue.h"
#include "console/console_streams.h"
#include "console/failure_report.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "failures/failure.h"
#include "geodesy/numerics.h"

// Arguments are ignored: a run is one fixed dialogue.
int main() {
  // Nothing is written, and neither console stream opened, before the first prompt.
  platform::markConsoleProgram();
  registerLastResortHandler();
  initNumericEnvironment();
  installFailureMachinery();

  runDialogue();

  // Output lost at the very end is a failure like anywhere else: a file or pipe
  // still holds at least the closing prompt here.
  consoleOutput().flushOutput();
  checkIoResult();
  platform::exitProcess(0);
}
