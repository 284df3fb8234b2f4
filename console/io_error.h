// The pending I/O error of the run and the check that turns it into a failure.
//
// Console operations never raise: a failed one leaves a code in pendingIoError and
// carries on. The dialogue calls checkIoResult after each of its statements; a code
// found there becomes an EInOutError raised at that check site.
#pragma once

#include <cstdint>

#include "failures/failure.h"
#include "numerics/check_site.h"
#include "numerics/source_site.h"

// 0 means none. Set by the streams and by the number reader; a later success never
// clears it; only createIoFailure reads and clears it. A plain variable: the dialogue
// has one thread, and a thread-local one is emulated on some toolchains, which
// allocates on first use and gives a reporting thread a copy of its own.
inline std::int32_t pendingIoError = 0;

// Codes of the program's own.
inline constexpr std::int32_t IO_INPUT_NOT_OPEN = 104;   // no standard input handle
inline constexpr std::int32_t IO_OUTPUT_NOT_OPEN = 105;  // no usable standard output handle
inline constexpr std::int32_t IO_INVALID_NUMBER = 106;   // an entry that is not a number

// Takes the pending code, clears it, and makes the failure with its message.
EInOutError createIoFailure() noexcept;

namespace io_detail {
// `site` is the address of the check that found the code (see checkIoResult).
[[noreturn, gnu::noinline, gnu::cold]] void raiseIoFailure(std::uintptr_t site);
}  // namespace io_detail

// Returns at once while nothing is pending; otherwise raises the I/O failure with
// this check as its location. Inlined, so that every call site is a check of its
// own: an asm statement marks the check with a label numbered for each emitted copy
// and takes that label's address, which the slow path receives as a value, just as
// the x87 checks do (check_site.h tells why the address is not left to the
// return address of the slow call). The memory clobber keeps the mark in order with
// the statement before, whose stream operation sets the code.
#if !defined(WCIECIE_NO_CHECK_SITE_LABELS)
[[gnu::always_inline]] inline void checkIoResult() {
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("") WCIECIE_CHECK_SITE_TAKE : [site] "=r"(site) : : "memory");
  if (pendingIoError != 0) [[unlikely]]
    io_detail::raiseIoFailure(site);
}
#else
// Without labels in the code (WebAssembly has no code addresses), the record of the
// call's source location stands for the site, one of its own for every call.
[[gnu::always_inline]] inline void checkIoResult(SourceSite site = SourceSite::current()) {
  if (pendingIoError != 0) [[unlikely]]
    io_detail::raiseIoFailure(__builtin_bit_cast(std::uintptr_t, site));
}
#endif
