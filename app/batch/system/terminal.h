// Where the progress of a run is shown: a line on standard error when that is a
// terminal, or, in the browser page, the page's own bar, which hears of the figures
// through a hook of the runtime instead of reading a line.
#pragma once

#include <cstdint>

namespace batch {

// Whether standard error is a terminal. The browser page counts as one: it shows
// the progress itself.
bool standardErrorIsTerminal();

// The browser page takes the figures of the progress through showProgressOnPage,
// and wants them from the start and often; elsewhere the progress is a line.
#ifdef __EMSCRIPTEN__
inline constexpr bool PAGE_SHOWS_PROGRESS = true;
#else
inline constexpr bool PAGE_SHOWS_PROGRESS = false;
#endif

// Hands the figures to the page's handler (the worker passes them on to the page at
// once, while the run goes on). Does nothing where PAGE_SHOWS_PROGRESS is false.
void showProgressOnPage(std::uint64_t rows, std::uint64_t bytesDone, std::uint64_t bytesTotal);

}  // namespace batch
