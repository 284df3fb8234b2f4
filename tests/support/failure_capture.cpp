/*
 * Turns each failure passed to the handler into a thrown RaisedFailure, whose I/O code stays 0
 * unless it is an EInOutError.
 */
#include "support/failure_capture.h"

#include "numerics/extended_arithmetic.h"

namespace {
void throwFailure(const Exception& failure, CodeAddress where) {
  RaisedFailure raised{failure.className(), failure.message(), where, 0};
  if (auto* io = dynamic_cast<const EInOutError*>(&failure)) raised.ioErrorCode = io->ioErrorCode();
  throw raised;
}
}  // namespace

void installThrowingFailureHandler() {
  initNumericEnvironment();
  setFailureHandler(throwFailure);
}
