// Why a row fails: the traps of the numeric environment, which end a row instead of
// the run, and the fixed reasons a row or a point is given.
#pragma once

#include <string>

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

// The reason a trap gives a row: `floating-point overflow`, ... or the class name.
std::string trapReason(const RowTrap& trap);

// The exact reasons of a failed row.
inline constexpr char REASON_COINCIDE[] = "control points coincide";
inline constexpr char REASON_PARALLEL[] = "rays are parallel";
inline constexpr char REASON_NO_INTERSECTION[] = "rays do not intersect";
inline constexpr char REASON_NOT_FINITE[] = "not a finite coordinate";

}  // namespace batch
