// The progress line on standard error: rows, percent of the input, rows per second
// and time left, overwritten in place, only on a terminal and only once a run has
// lasted about a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace batch {

class Progress {
 public:
  explicit Progress(bool enabled);
  // Called now and then with the rows so far and the input's bytes (total 0: unknown).
  void update(std::uint64_t rows, std::uint64_t bytesDone, std::uint64_t bytesTotal);
  // Removes the line, if one is shown (before any other message, and at the end).
  void clear();

 private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace batch
