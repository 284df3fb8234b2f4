#include "app/batch/io/progress.h"

#include <cstdio>

#include "app/batch/core/texts.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The browser page runs the program in a worker and shows the progress itself: the
// figures go to the page's handler (the worker passes them on to the page at once,
// while the run goes on), never as a line into the error text the page captures.
EM_JS(void, wciecie_progress, (double rows, double bytesDone, double bytesTotal), {
  if (Module["onBatchProgress"]) Module["onBatchProgress"](rows, bytesDone, bytesTotal);
});
#endif

namespace batch {

namespace {
constexpr double SHOW_AFTER_SECONDS = 1.0;
constexpr double REFRESH_SECONDS = 0.25;
constexpr int LINE_WIDTH = 72;
#ifdef __EMSCRIPTEN__
constexpr double PAGE_REFRESH_SECONDS = 0.05;
#endif
}  // namespace

bool standardErrorIsTerminal() {
#if defined(__EMSCRIPTEN__)
  // The page stands for the terminal: it shows the progress (see update).
  return true;
#elif defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

Progress::Progress(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), lastShown_(start_) {}

void Progress::update(std::uint64_t rows, std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
  // The page wants to hear from the start and often: it draws no line, only a bar.
  if (std::chrono::duration<double>(now - lastShown_).count() < PAGE_REFRESH_SECONDS) return;
  lastShown_ = now;
  wciecie_progress(static_cast<double>(rows), static_cast<double>(bytesDone),
                   static_cast<double>(bytesTotal));
  return;
#endif
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed < SHOW_AFTER_SECONDS) return;
  if (shown_ && std::chrono::duration<double>(now - lastShown_).count() < REFRESH_SECONDS) return;
  lastShown_ = now;
  const double rate = static_cast<double>(rows) / elapsed;
  char line[128];
  int n;
  if (bytesTotal > 0 && bytesDone <= bytesTotal) {
    const double fraction = static_cast<double>(bytesDone) / static_cast<double>(bytesTotal);
    const double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : 0;
    n = std::snprintf(line, sizeof line, textTemplate(TextCode::ProgressWithShare, language()),
                      static_cast<unsigned long long>(rows), fraction * 100, rate, left);
  } else {
    n = std::snprintf(line, sizeof line, textTemplate(TextCode::ProgressRate, language()),
                      static_cast<unsigned long long>(rows), rate);
  }
  // Blanks over whatever a longer earlier line left.
  while (n > 0 && n < LINE_WIDTH) line[n++] = ' ';
  std::fwrite(line, 1, static_cast<std::size_t>(n), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  char line[LINE_WIDTH + 2];
  line[0] = '\r';
  for (int i = 1; i <= LINE_WIDTH; ++i) line[i] = ' ';
  line[LINE_WIDTH + 1] = '\r';
  std::fwrite(line, 1, sizeof line, stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace batch
