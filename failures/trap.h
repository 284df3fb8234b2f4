// From a processor trap to a failure object.
#pragma once

#include <cstdint>
#include <new>

#include "failures/failure.h"

// Trap codes, numbered as the home platform numbers its structured exceptions.
// The floating-point checks and the signal handlers of other platforms report in
// these codes, so one table (failureFromTrap) classifies every trap.
namespace trap_code {
inline constexpr std::uint32_t ACCESS_VIOLATION = 0xC0000005;
inline constexpr std::uint32_t ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
inline constexpr std::uint32_t FLOAT_DENORMAL_OPERAND = 0xC000008D;
inline constexpr std::uint32_t FLOAT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr std::uint32_t FLOAT_INEXACT_RESULT = 0xC000008F;
inline constexpr std::uint32_t FLOAT_INVALID_OPERATION = 0xC0000090;
inline constexpr std::uint32_t FLOAT_OVERFLOW = 0xC0000091;
inline constexpr std::uint32_t FLOAT_STACK_CHECK = 0xC0000092;
inline constexpr std::uint32_t FLOAT_UNDERFLOW = 0xC0000093;
inline constexpr std::uint32_t INTEGER_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr std::uint32_t INTEGER_OVERFLOW = 0xC0000095;
inline constexpr std::uint32_t PRIVILEGED_INSTRUCTION = 0xC0000096;
inline constexpr std::uint32_t STACK_OVERFLOW = 0xC00000FD;
inline constexpr std::uint32_t CONTROL_C = 0xC000013A;
}  // namespace trap_code

// Room for any failure made from a trap; every class under EExternal has
// EExternal's layout, so one size fits all.
struct TrapFailureStorage {
  alignas(EExternal) unsigned char bytes[sizeof(EExternal)];
};

// Classifies the trap and builds its failure in `storage`. Never allocates.
const EExternal& failureFromTrap(const TrapRecord& trap, TrapFailureStorage& storage) noexcept;

// Builds the trap's failure and raises it at the trap's location.
[[noreturn]] void raiseTrap(const TrapRecord& trap);
