#include "app/run.h"

#include "console/console_streams.h"
#include "console/failure_handler.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "numerics/extended_arithmetic.h"

void startRun() {
  platform::markConsoleProgram();
  registerLastResortHandler();
  initNumericEnvironment();
  installFailureMachinery();
}

void writeOutAtEnd() {
  // Output lost at the very end is a failure like anywhere else: a file or pipe
  // still holds at least the closing prompt here.
  consoleOutput().flushOutput();
  checkIoResult();
}

void finishRun() {
  writeOutAtEnd();
  platform::exitProcess(0);
}
