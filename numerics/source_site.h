// The call site of a check where no instruction label can name it (check_site.h):
// the record of the call's source location, one of its own for every call in the
// source, passed as a defaulted argument.
//
// The C++ library of the WebAssembly toolchain we build the browser page with
// predates std::source_location, and so does clang 14 (the fuzzing compiler) with
// GCC 12's library: the header is there but declares nothing without a builtin that
// compiler lacks. There the site is the call's line number, read by the compiler's
// builtin the same way. The page does not show a location anyway (a code address
// means nothing there), so only the size matters: one word, as the record's address
// is everywhere else.
#pragma once

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
using SourceSite = std::source_location;
#else
struct SourceSite {
  std::uintptr_t line;
  static constexpr SourceSite current(std::uintptr_t line = __builtin_LINE()) noexcept {
    return SourceSite{line};
  }
};
#endif
