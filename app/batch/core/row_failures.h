// Why a row fails: the traps of the numeric environment, which end a row instead of
// the run, and the reason such a row is given.
#pragma once

#include "app/batch/core/texts.h"

namespace batch {

// The kinds of trap a row's arithmetic can raise. The x87 or software engine
// reports them as failure classes; a row needs only to tell them apart.
enum class TrapKind { Overflow, ZeroDivide, InvalidOp, Other };

// A trap of the numeric environment, thrown by the failure handler that
// installRowFailureHandler installs, so that a row can fail and the run go on.
struct RowTrap {
  TrapKind kind;
  const char* className;  // the failure class's name, for a kind not listed above
};

// Installs the throwing handler (process-wide; once, before any thread starts).
void installRowFailureHandler();

// The reason a trap gives a row: `floating-point overflow`, ... or, for a kind not
// listed, the class name as it is.
Text trapReason(const RowTrap& trap);

}  // namespace batch
