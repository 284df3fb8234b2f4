// Consecutive rows of one point number form one point: the field book's layout (the
// point, then its check from a second base). The rows of a group are held until the
// group ends, then combined into the point; a failed row is passed on at once. A
// group whose determinations lie further apart than --max-diff fails as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/row_compute.h"

namespace batch {

// The most determinations one point keeps. A surveyor measures a point two or three
// times; the bound keeps memory and the pairwise check difference small whatever the
// input holds. Rows beyond it fail (TooManyDeterminations).
inline constexpr std::size_t MAX_DETERMINATIONS = 100;

// Where a row stands: its input's name and its line number.
struct RowPlace {
  const std::string* input;
  std::uint64_t line;
};

class GroupListener {
 public:
  virtual ~GroupListener() = default;
  virtual void failedRow(const RowPlace& place, std::string_view nr, const Text& reason) = 0;
  // A finished point, with the place of its group's first row and the good
  // determinations it was combined from (valid during the call only).
  virtual void pointDone(const RowPlace& place, std::string_view nr, const PointResult& point,
                         const std::vector<const Determination*>& group) = 0;
  // A point whose determinations give none (point.failure says why), with the same
  // place and determinations; it counts as one failure.
  virtual void pointFailed(const RowPlace& place, std::string_view nr, const PointResult& point,
                           const std::vector<const Determination*>& group) = 0;
};

class PointGroups {
 public:
  PointGroups(const QualitySettings& quality, GroupListener& listener,
              std::size_t maxDeterminations = MAX_DETERMINATIONS);

  // The next row, in input order.
  void add(const RowPlace& place, std::string_view nr, const Determination& result);
  // A row that failed before its point number was known (a line too long to
  // read). It cannot be the open point's, so that point ends first: the results
  // keep the input's order.
  void addUnnamedFailure(const RowPlace& place, const Text& reason);
  // Ends the open group (at the end of the run).
  void finish();
  // Ends the open group when it is not point `nr`'s: before a row of another point
  // looks up its stations, which may be the point just measured.
  void finishUnless(std::string_view nr) {
    if (open_ && nr != nr_) finish();
  }

  std::uint64_t rowsRead() const { return rowsRead_; }
  std::uint64_t pointsComputed() const { return pointsComputed_; }
  std::uint64_t weak() const { return weak_; }
  std::uint64_t failed() const { return failed_; }

 private:
  void fail(const RowPlace& place, std::string_view nr, const Text& reason);

  const QualitySettings& quality_;
  GroupListener& listener_;
  std::size_t maxDeterminations_;

  bool open_ = false;
  std::string nr_;
  RowPlace place_{nullptr, 0};  // of the group's first row
  std::vector<Determination> rows_;
  std::size_t size_ = 0;  // rows_ is reused: only its first size_ are the group's
  std::vector<const Determination*> pointers_;
  PointResult point_;

  std::uint64_t rowsRead_ = 0, pointsComputed_ = 0, weak_ = 0, failed_ = 0;
};

}  // namespace batch
