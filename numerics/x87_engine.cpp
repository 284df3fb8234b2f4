#include "numerics/x87_engine.h"

#include "failures/trap.h"

void initNumericEnvironment() noexcept {
  const std::uint16_t word = LOADED_CONTROL_WORD;
  // fninit empties the whole register stack: every register is clobbered.
  asm volatile("fninit\n\tfldcw %0"
               :
               : "m"(word)
               : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

std::uint16_t currentControlWord() noexcept {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

namespace x87_detail {

void raiseFloatTrap(std::uint16_t status, std::uintptr_t site) {
  // The flags are sticky: clear them, or every later check would find them again.
  asm volatile("fnclex");
  TrapRecord trap;
  trap.location = site;
  // One operation raises one of the three; invalid operation outranks the others as
  // it does in the processor's own priority.
  if (status & STATUS_INVALID)
    trap.code = trap_code::FLOAT_INVALID_OPERATION;
  else if (status & STATUS_ZERO_DIVIDE)
    trap.code = trap_code::FLOAT_DIVIDE_BY_ZERO;
  else
    trap.code = trap_code::FLOAT_OVERFLOW;
  raiseTrap(trap);
}

}  // namespace x87_detail
