/*
 * Gathers consecutive rows of one number and hands the listener one point when the number changes
 * or finish is called. Failed rows go to the listener at once, so ahead of their own group's
 * point. Without a finish after the last row, the last group is never reported.
 */
#include "app/batch/core/point_grouping.h"

namespace batch {

PointGroups::PointGroups(const QualitySettings& quality, GroupListener& listener,
                         std::size_t maxDeterminations)
    : quality_(quality), listener_(listener), maxDeterminations_(maxDeterminations) {}

void PointGroups::add(const RowPlace& place, std::string_view nr, const Determination& result) {
  ++rowsRead_;
  if (!open_ || nr != nr_) {
    // Must come before nr_, place_ and size_ are overwritten: the ending group is reported from
    // them.
    finish();
    open_ = true;
    nr_.assign(nr.data(), nr.size());
    place_ = place;
    size_ = 0;
  }
  if (!result.ok) {
    fail(place, nr, result.failure);
    return;
  }
  if (size_ == maxDeterminations_) {
    fail(place, nr, TextCode::TooManyDeterminations);
    return;
  }
  // Grows only past the largest group so far: after a group of 3, a group of 2 overwrites slots 0
  // and 1.
  if (rows_.size() <= size_) rows_.emplace_back();
  Determination& kept = rows_[size_++];
  kept = result;
  kept.input = place.input;
  kept.line = place.line;
}

void PointGroups::addUnnamedFailure(const RowPlace& place, const Text& reason) {
  ++rowsRead_;
  finish();
  fail(place, {}, reason);
}

void PointGroups::fail(const RowPlace& place, std::string_view nr, const Text& reason) {
  ++failed_;
  listener_.failedRow(place, nr, reason);
}

void PointGroups::finish() {
  if (!open_) return;
  open_ = false;
  // Every row of the group failed and was already reported and counted, so no point follows.
  if (size_ == 0) return;
  pointers_.clear();
  // Pointers are taken only now, since growing rows_ in add may move its elements.
  for (std::size_t i = 0; i < size_; ++i) pointers_.push_back(&rows_[i]);
  combineDeterminations(pointers_, quality_, point_);
  if (!point_.failure.empty()) {
    ++failed_;
    listener_.pointFailed(place_, nr_, point_, pointers_);
    return;
  }
  ++pointsComputed_;
  if (!point_.weak.empty()) ++weak_;
  listener_.pointDone(place_, nr_, point_, pointers_);
}

}  // namespace batch
