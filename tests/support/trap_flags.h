// The x87's exception flags as they stand now, of the three that end the run. The
// unit keeps its flags from one operation to the next, so a flag that a routine
// leaves set would be reported by the program's next checked operation, at the
// wrong place; the tests that watch for that read them here. The software engine
// keeps no flags between operations: there is nothing to read, and those checks are
// the x87's alone.
#pragma once

#include <cstdint>

#include "numerics/extended_arithmetic.h"

#if !defined(WCIECIE_ENGINE_SOFT)
inline std::uint16_t trapFlagsSet() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status & STATUS_TRAP_FLAGS;
}
#endif
