/*
 * Throttles the run's progress reports by a steady clock and sends them to one of two places,
 * chosen at compile time. On a page each report goes to showProgressOnPage(); otherwise update()
 * overwrites one line on standard error, and clear() blanks it. shown_ links the two: update()
 * sets it after drawing, and clear() does nothing without it.
 */
#include "app/batch/io/progress.h"

#include <cstdio>

#include "app/batch/core/texts.h"
#include "app/batch/core/translations.h"
#include "app/batch/system/terminal.h"

namespace batch {

namespace {
constexpr double SHOW_AFTER_SECONDS = 1.0;
constexpr double REFRESH_SECONDS = 0.25;
constexpr int LINE_WIDTH = 72;
constexpr double PAGE_REFRESH_SECONDS = 0.05;
}  // namespace

Progress::Progress(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), lastShown_(start_) {}

void Progress::update(std::uint64_t rows, std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if constexpr (PAGE_SHOWS_PROGRESS) {
    // The page wants to hear from the start and often: it draws no line, only a bar.
    if (std::chrono::duration<double>(now - lastShown_).count() < PAGE_REFRESH_SECONDS) return;
    lastShown_ = now;
    showProgressOnPage(rows, bytesDone, bytesTotal);
    return;
  }
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed < SHOW_AFTER_SECONDS) return;
  // After clear(), shown_ is false, so the next update redraws at once instead of waiting out the
  // interval.
  if (shown_ && std::chrono::duration<double>(now - lastShown_).count() < REFRESH_SECONDS) return;
  lastShown_ = now;
  const double rate = static_cast<double>(rows) / elapsed;
  char line[128];
  int n;
  // An unknown total, or more bytes done than the total, gives no usable share, so the rate alone
  // is shown.
  if (bytesTotal > 0 && bytesDone <= bytesTotal) {
    const double fraction = static_cast<double>(bytesDone) / static_cast<double>(bytesTotal);
    // Assumes the rest goes at the average speed so far: 10 s for a share of 0.25 leaves 10 * 0.75
    // / 0.25 = 30 s. A share of zero would divide by zero.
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
  // The second carriage return puts the cursor back at the first column, where the next message
  // starts.
  line[LINE_WIDTH + 1] = '\r';
  std::fwrite(line, 1, sizeof line, stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace batch
