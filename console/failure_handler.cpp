#include "console/failure_handler.h"

#include <cstring>

#include "console/console_streams.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "console/platform_failure.h"
#include "failures/premade_failures.h"
#include "failures/trap.h"
#include "numerics/extended_arithmetic.h"

namespace {

// The report's buffers are static: a failure may come with little stack left (a
// small stack limit, a deep call), and a report is made once per process. A failure
// met while reporting starts the report afresh, and the first is never taken up
// again, so nothing is still in use when a buffer is filled anew.
char modulePath[platform::MODULE_PATH_CAPACITY];
char reportModuleName[MODULE_FILE_NAME_CAPACITY];
char trapModuleName[MODULE_FILE_NAME_CAPACITY];
TrapFailureStorage trapFailure;

char reportText[REPORT_CAPACITY];
// The report and the empty line after it, written in one piece.
constexpr char LINE_END[] = "\r\n";
char reportWithLineEnd[REPORT_CAPACITY + sizeof LINE_END - 1];

// The file name and load address of the module holding `location`; an empty name
// and base 0 when no module holds it.
CodeAddress locateModule(CodeAddress location, char (&name)[MODULE_FILE_NAME_CAPACITY]) {
  CodeAddress base = 0;
  name[0] = '\0';
  if (platform::findModule(location, modulePath, sizeof modulePath, base))
    moduleFileName(modulePath, platform::MODULE_PATH_SEPARATORS, name);
  return base;
}

}  // namespace

std::size_t formatFailureReport(const Exception& failure, CodeAddress where,
                                char (&report)[REPORT_CAPACITY]) {
  const CodeAddress base = locateModule(where, reportModuleName);
  // Image offsets of this program fit in 32 bits; the report shows 8 digits.
  const auto offset = static_cast<std::uint32_t>(where - base);
  return fillReport(report, failure.className(), reportModuleName, offset, failure.message());
}

void showFailure(const Exception& failure, CodeAddress where) {
  const std::size_t length = formatFailureReport(failure, where, reportText);
  // Whatever the program wrote before the failure comes out before the report.
  consoleOutput().flushOutput();
  checkIoResult();
  platform::toConsoleCharacters(reportText, length);
  // One write for all of it: nothing can come between the report and its end.
  std::memcpy(reportWithLineEnd, reportText, length);
  std::memcpy(reportWithLineEnd + length, LINE_END, sizeof LINE_END - 1);
  platform::writeStandardError(reportWithLineEnd, length + sizeof LINE_END - 1);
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
  locateModule(trap.location, trapModuleName);
  // An access violation names the module it happened in, when there is one.
  if (trapModuleName[0] != '\0') located.moduleName = trapModuleName;
  showFailure(failureFromTrap(located, trapFailure), trap.location);
  platform::exitProcess(1);
}

void registerLastResortHandler() {
  platform::deliverFaultsTo(finalFailureHandler);
}

void installFailureMachinery() {
  makePremadeFailures();
  setFailureHandler(finalFailureHandler);
}
