#include "console/failure_handler.h"

#include "console/console_streams.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "console/platform_failure.h"
#include "failures/premade_failures.h"
#include "failures/trap.h"
#include "numerics/extended_arithmetic.h"

namespace {

// The file name and load address of the module holding `location`; an empty name
// and base 0 when no module holds it.
CodeAddress locateModule(CodeAddress location, char (&name)[MODULE_FILE_NAME_CAPACITY]) {
  char path[platform::MODULE_PATH_CAPACITY];
  CodeAddress base = 0;
  name[0] = '\0';
  if (platform::findModule(location, path, sizeof path, base))
    moduleFileName(path, platform::MODULE_PATH_SEPARATORS, name);
  return base;
}

}  // namespace

std::size_t formatFailureReport(const Exception& failure, CodeAddress where,
                                char (&report)[REPORT_CAPACITY]) {
  char moduleName[MODULE_FILE_NAME_CAPACITY];
  const CodeAddress base = locateModule(where, moduleName);
  // Image offsets of this program fit in 32 bits; the report shows 8 digits.
  const auto offset = static_cast<std::uint32_t>(where - base);
  return fillReport(report, failure.className(), moduleName, offset, failure.message());
}

void showFailure(const Exception& failure, CodeAddress where) {
  char report[REPORT_CAPACITY];
  const std::size_t length = formatFailureReport(failure, where, report);
  // Whatever the program wrote before the failure comes out before the report.
  consoleOutput().flushOutput();
  checkIoResult();
  platform::toConsoleCharacters(report, length);
  platform::writeStandardErrorOnce(report, length);
  platform::writeStandardErrorOnce("\r\n", 2);
}

void finalFailureHandler(const Exception& failure, CodeAddress where) {
  // A floating-point trap must leave nothing behind that could trap again while
  // the report is made.
  initNumericEnvironment();
  showFailure(failure, where);
  platform::exitProcess(1);
}

void finalFailureHandler(const TrapRecord& trap) {
  initNumericEnvironment();
  TrapRecord located = trap;
  char moduleName[MODULE_FILE_NAME_CAPACITY];
  locateModule(trap.location, moduleName);
  // An access violation names the module it happened in, when there is one.
  if (moduleName[0] != '\0') located.moduleName = moduleName;
  TrapFailureStorage storage;
  showFailure(failureFromTrap(located, storage), trap.location);
  platform::exitProcess(1);
}

void registerLastResortHandler() {
  platform::deliverFaultsTo(finalFailureHandler);
}

void installFailureMachinery() {
  makePremadeFailures();
  setFailureHandler(finalFailureHandler);
}
