/*
 * Asks the C library whether standard error is a terminal, and in an Emscripten build passes
 * progress figures to a JavaScript hook instead.
 */
#include "app/batch/system/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The page's handler, never a line into the error text the page captures.
EM_JS(void, wciecie_progress, (double rows, double bytesDone, double bytesTotal), {
  if (Module["onBatchProgress"]) Module["onBatchProgress"](rows, bytesDone, bytesTotal);
});
#endif

namespace batch {

bool standardErrorIsTerminal() {
#if defined(__EMSCRIPTEN__)
  return true;
#elif defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

void showProgressOnPage([[maybe_unused]] std::uint64_t rows,
                        [[maybe_unused]] std::uint64_t bytesDone,
                        [[maybe_unused]] std::uint64_t bytesTotal) {
#ifdef __EMSCRIPTEN__
  // JavaScript numbers are doubles: a count crosses exactly up to 2^53 (about 9 * 10^15) and may
  // be rounded beyond that.
  wciecie_progress(static_cast<double>(rows), static_cast<double>(bytesDone),
                   static_cast<double>(bytesTotal));
#endif
}

}  // namespace batch
