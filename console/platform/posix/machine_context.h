// What a fault handler reads from the interrupted processor's registers: the
// instruction that faulted, the stack pointer, and whether a memory fault was a
// write. One small seam per processor, so that the signal handling stays common.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

namespace platform::machine {

#if defined(__x86_64__)

inline std::uintptr_t instructionAddress(const mcontext_t& m) {
  return static_cast<std::uintptr_t>(m.gregs[REG_RIP]);
}
inline std::uintptr_t stackPointer(const mcontext_t& m) {
  return static_cast<std::uintptr_t>(m.gregs[REG_RSP]);
}
// Bit 1 of an x86 page fault's error code: the access was a write.
inline bool isWriteFault(const mcontext_t& m) {
  return (m.gregs[REG_ERR] & 0x2) != 0;
}
// Linux reports a privileged instruction executed in user mode as a general
// protection fault (SIGSEGV without a faulting address), not as SIGILL.
inline constexpr bool PRIVILEGED_FAULTS_AS_SEGV = true;

#elif defined(__aarch64__)

inline std::uintptr_t instructionAddress(const mcontext_t& m) {
  return static_cast<std::uintptr_t>(m.pc);
}
inline std::uintptr_t stackPointer(const mcontext_t& m) {
  return static_cast<std::uintptr_t>(m.sp);
}
// The kernel appends the exception syndrome to the saved context as a record of its
// own; for a data abort, bit 6 (WnR) says the access was a write.
inline bool isWriteFault(const mcontext_t& m) {
  constexpr std::uint32_t ESR_RECORD = 0x45535201;
  const auto* at = reinterpret_cast<const unsigned char*>(m.__reserved);
  const unsigned char* const end = at + sizeof m.__reserved;
  while (at + 8 <= end) {
    std::uint32_t magic, size;
    __builtin_memcpy(&magic, at, 4);
    __builtin_memcpy(&size, at + 4, 4);
    if (magic == 0 || size < 8) break;
    if (magic == ESR_RECORD && at + 16 <= end) {
      std::uint64_t esr;
      __builtin_memcpy(&esr, at + 8, 8);
      return (esr & (std::uint64_t{1} << 6)) != 0;
    }
    at += size;
  }
  return false;
}
// A privileged instruction raises SIGILL here.
inline constexpr bool PRIVILEGED_FAULTS_AS_SEGV = false;

#else
#error "no machine context reader for this processor"
#endif

}  // namespace platform::machine
