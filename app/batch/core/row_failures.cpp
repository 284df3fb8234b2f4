#include "app/batch/core/row_failures.h"

#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"

namespace batch {

namespace {

TrapKind kindOf(const Exception& failure) {
  if (dynamic_cast<const EOverflow*>(&failure)) return TrapKind::Overflow;
  if (dynamic_cast<const EZeroDivide*>(&failure)) return TrapKind::ZeroDivide;
  if (dynamic_cast<const EInvalidOp*>(&failure)) return TrapKind::InvalidOp;
  return TrapKind::Other;
}

[[noreturn]] void throwRowTrap(const Exception& failure, CodeAddress /*where*/) {
  // The abandoned computation may leave operands on the x87 register stack (the
  // compiler owes no clean stack to a call that never returns); the next row starts
  // from an empty stack and the program's control word, as the final handler does.
  initNumericEnvironment();
  throw RowTrap{kindOf(failure), failure.className()};
}

}  // namespace

void installRowFailureHandler() {
  setFailureHandler(throwRowTrap);
}

Text trapReason(const RowTrap& trap) {
  switch (trap.kind) {
    case TrapKind::Overflow:
      return TextCode::FloatingOverflow;
    case TrapKind::ZeroDivide:
      return TextCode::FloatingDivisionByZero;
    case TrapKind::InvalidOp:
      return TextCode::FloatingInvalid;
    case TrapKind::Other:
      break;
  }
  return verbatim(trap.className);
}

}  // namespace batch
