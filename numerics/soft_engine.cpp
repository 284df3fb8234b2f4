#include "numerics/soft_engine.h"

#include "failures/trap.h"

namespace soft_detail {

void raiseSoftTrap(unsigned flags, const CheckSite& site) {
  // The record of the site's source location is an object of its own for every
  // call in the source, in the program's read-only data: its address tells the
  // sites apart as the x87 engine's instruction addresses do.
  static_assert(sizeof(CheckSite) == sizeof(std::uintptr_t),
                "a source location is the address of its record");
  TrapRecord trap;
  trap.location = __builtin_bit_cast(std::uintptr_t, site);
  // One operation raises one of the three; invalid operation outranks the others as
  // it does in the x87's own priority.
  if (flags & soft_flag::INVALID)
    trap.code = trap_code::FLOAT_INVALID_OPERATION;
  else if (flags & soft_flag::ZERO_DIVIDE)
    trap.code = trap_code::FLOAT_DIVIDE_BY_ZERO;
  else
    trap.code = trap_code::FLOAT_OVERFLOW;
  raiseTrap(trap);
}

}  // namespace soft_detail
