/*
 * Turns a processor trap record into a failure object and raises it. Codes with a fixed message
 * are looked up in a table that pairs each with a builder for its class; an access violation or an
 * unlisted code gets a message composed from the record. The object is constructed in storage the
 * caller supplies, so the returned reference is good only as long as that storage.
 */
#include "failures/trap.h"

#include <cstddef>
#include <cstring>

#include "failures/bounded_text.h"

namespace {

// Addresses are written with as many digits as a pointer has on the target.
constexpr int POINTER_DIGITS = 2 * sizeof(void*);

template <class Failure>
const EExternal& build(TrapFailureStorage& storage, const char* message, const TrapRecord& trap) {
  // A subclass that gained a data member would overrun the storage, which is sized for EExternal;
  // this stops it at compile time.
  static_assert(sizeof(Failure) == sizeof(EExternal));
  return *::new (static_cast<void*>(storage.bytes)) Failure(message, trap);
}

struct TrapRow {
  std::uint32_t code;
  const EExternal& (*make)(TrapFailureStorage&, const char*, const TrapRecord&);
  const char* message;
};

// The trap table: first matching code wins.
constexpr TrapRow TRAP_TABLE[] = {
    {trap_code::FLOAT_INVALID_OPERATION, build<EInvalidOp>, "Invalid floating point operation"},
    {trap_code::FLOAT_STACK_CHECK, build<EInvalidOp>, "Invalid floating point operation"},
    {trap_code::FLOAT_INEXACT_RESULT, build<EInvalidOp>, "Invalid floating point operation"},
    {trap_code::FLOAT_DIVIDE_BY_ZERO, build<EZeroDivide>, "Floating point division by zero"},
    {trap_code::FLOAT_OVERFLOW, build<EOverflow>, "Floating point overflow"},
    {trap_code::FLOAT_UNDERFLOW, build<EUnderflow>, "Floating point underflow"},
    {trap_code::FLOAT_DENORMAL_OPERAND, build<EUnderflow>, "Floating point underflow"},
    {trap_code::INTEGER_DIVIDE_BY_ZERO, build<EDivByZero>, "Division by zero"},
    {trap_code::ARRAY_BOUNDS_EXCEEDED, build<ERangeError>, "Range check error"},
    {trap_code::INTEGER_OVERFLOW, build<EIntOverflow>, "Integer overflow"},
    {trap_code::PRIVILEGED_INSTRUCTION, build<EPrivilege>, "Privileged instruction"},
    {trap_code::STACK_OVERFLOW, build<EStackOverflow>, "Stack overflow"},
    {trap_code::CONTROL_C, build<EControlC>, "Control-C hit"},
};

}  // namespace

const EExternal& failureFromTrap(const TrapRecord& trap, TrapFailureStorage& storage) noexcept {
  for (const TrapRow& row : TRAP_TABLE) {
    if (row.code == trap.code) return row.make(storage, row.message, trap);
  }
  // A local buffer is enough, because the Exception constructor copies the text into the object.
  char message[Exception::MESSAGE_MAX + 1];
  BoundedText text(message);
  if (trap.code == trap_code::ACCESS_VIOLATION) {
    text.text("Access violation at address ").hex(trap.location, POINTER_DIGITS);
    if (trap.moduleName) text.text(" in module '").text(trap.moduleName).text("'");
    text.text(". ")
        .text(trap.access == MemoryAccess::Read ? "Read" : "Write")
        .text(" of address ")
        .hex(trap.accessAddress, POINTER_DIGITS);
    return build<EAccessViolation>(storage, message, trap);
  }
  // No padding: code 0xC000001D prints as C000001D, and 0 still gives one digit.
  text.text("External exception ").hex(trap.code, 1);
  return build<EExternalException>(storage, message, trap);
}

void raiseTrap(const TrapRecord& trap) {
  // The failure lives in this frame while the handler runs; a handler that leaves by throwing must
  // first copy what it keeps.
  TrapFailureStorage storage;
  raiseFailure(failureFromTrap(trap, storage), trap.location);
}
