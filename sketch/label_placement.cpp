#include "sketch/label_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "geodesy/plane_trig.h"

namespace sketch {

namespace {

// Whether the segment from `p` to `q` meets the box (Liang and Barsky's clipping).
bool segmentMeets(PagePoint p, PagePoint q, const Box& box) {
  double t0 = 0, t1 = 1;
  const double dx = q.left - p.left, dy = q.down - p.down;
  const double edges[4][2] = {{-dx, p.left - box.left},
                              {dx, box.right - p.left},
                              {-dy, p.down - box.top},
                              {dy, box.bottom - p.down}};
  for (const auto& [step, room] : edges) {
    if (step == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / step;
    if (step < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

bool contains(const Box& box, PagePoint p) {
  return p.left >= box.left && p.left <= box.right && p.down >= box.top && p.down <= box.bottom;
}

// The point of the box nearest to `p`.
PagePoint nearest(const Box& box, PagePoint p) {
  return {std::clamp(p.left, box.left, box.right), std::clamp(p.down, box.top, box.bottom)};
}

constexpr double CELL = 32;  // px: a few labels' heights
constexpr double RING_COST = 2;
constexpr double CROSSING_COST = 3;

}  // namespace

// The boxes and lines by the cells of a grid over the page, so that a label looks
// only at what stands near it: an overview of a thousand points stays quick.
struct LabelPlacer::Index {
  explicit Index(const Box& page)
      : left(page.left),
        top(page.top),
        columns(std::max(1, static_cast<int>(std::ceil((page.right - page.left) / CELL)))),
        rows(std::max(1, static_cast<int>(std::ceil((page.bottom - page.top) / CELL)))),
        boxCells(static_cast<std::size_t>(columns * rows)),
        lineCells(static_cast<std::size_t>(columns * rows)),
        leaderCells(static_cast<std::size_t>(columns * rows)) {}

  void add(const Box& box, bool label) {
    const std::size_t id = boxes.size();
    boxes.push_back(box);
    labels.push_back(label);
    cells(box, [&](std::size_t cell) { boxCells[cell].push_back(id); });
  }

  int column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - left) / CELL)), 0, columns - 1);
  }
  int row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - top) / CELL)), 0, rows - 1);
  }
  // Calls `visit` with each cell that `box` covers.
  template <typename Visit>
  void cells(const Box& box, Visit visit) const {
    for (int r = row(box.top); r <= row(box.bottom); ++r) {
      for (int c = column(box.left); c <= column(box.right); ++c) {
        visit(static_cast<std::size_t>(r * columns + c));
      }
    }
  }
  // The cells a line passes through: those of its bounding box that it meets.
  template <typename Visit>
  void lineCellsOf(PagePoint p, PagePoint q, Visit visit) const {
    const Box bounds{std::min(p.left, q.left), std::min(p.down, q.down), std::max(p.left, q.left),
                     std::max(p.down, q.down)};
    for (int r = row(bounds.top); r <= row(bounds.bottom); ++r) {
      for (int c = column(bounds.left); c <= column(bounds.right); ++c) {
        const Box cell{left + c * CELL, top + r * CELL, left + (c + 1) * CELL,
                       top + (r + 1) * CELL};
        // The edge cells reach out to whatever lies beyond the page.
        const Box reach{c == 0 ? -INFINITY : cell.left, r == 0 ? -INFINITY : cell.top,
                        c == columns - 1 ? INFINITY : cell.right,
                        r == rows - 1 ? INFINITY : cell.bottom};
        if (segmentMeets(p, q, reach)) visit(static_cast<std::size_t>(r * columns + c));
      }
    }
  }

  double left, top;
  int columns, rows;
  std::vector<Box> boxes;
  std::vector<bool> labels;  // of the boxes: a placed label's, not a mark's
  std::vector<std::pair<PagePoint, PagePoint>> lines, leaders;
  std::vector<std::vector<std::size_t>> boxCells, lineCells, leaderCells;
  std::set<std::array<double, 4>> blocked, avoided;
  // Which lines a query has counted already (one line spans several cells).
  mutable std::vector<unsigned> seen;
  mutable unsigned stamp = 0;
};

LabelPlacer::LabelPlacer(Box page, double fontSize, double gap, int rings)
    : page_(page), fontSize_(fontSize), gap_(gap), rings_(rings), index_(new Index(page)) {}

LabelPlacer::~LabelPlacer() = default;

void LabelPlacer::block(const Box& box) {
  // Marks drawn on one another (the same point again) are one obstacle.
  if (!index_->blocked.insert({box.left, box.top, box.right, box.bottom}).second) return;
  index_->add(box, false);
}

void LabelPlacer::avoid(PagePoint from, PagePoint to) {
  if (!std::isfinite(from.left) || !std::isfinite(from.down) || !std::isfinite(to.left) ||
      !std::isfinite(to.down))
    return;
  if (!index_->avoided.insert({from.left, from.down, to.left, to.down}).second) return;
  const std::size_t id = index_->lines.size();
  index_->lines.push_back({from, to});
  index_->seen.push_back(0);
  index_->lineCellsOf(from, to, [&](std::size_t cell) { index_->lineCells[cell].push_back(id); });
}

bool LabelPlacer::clear(const Box& box) const {
  if (box.left < page_.left || box.top < page_.top || box.right > page_.right ||
      box.bottom > page_.bottom)
    return false;
  const Box kept = box.grown(gap_);
  bool free = true;
  index_->cells(kept, [&](std::size_t cell) {
    if (!free) return;
    for (std::size_t id : index_->boxCells[cell]) {
      if (index_->boxes[id].overlaps(kept)) {
        free = false;
        return;
      }
    }
    for (std::size_t id : index_->leaderCells[cell]) {
      const auto& [p, q] = index_->leaders[id];
      if (segmentMeets(p, q, kept)) {
        free = false;
        return;
      }
    }
  });
  return free;
}

bool LabelPlacer::leaderClear(PagePoint from, PagePoint to) const {
  bool free = true;
  index_->lineCellsOf(from, to, [&](std::size_t cell) {
    if (!free) return;
    for (std::size_t id : index_->boxCells[cell]) {
      const Box& box = index_->boxes[id];
      // The anchor's own mark holds the leader's start (and marks drawn on it); a
      // label holding it is in the way.
      if ((index_->labels[id] || !contains(box, from)) && segmentMeets(from, to, box)) {
        free = false;
        return;
      }
    }
  });
  return free;
}

int LabelPlacer::crossings(const Box& box) const {
  ++index_->stamp;
  int count = 0;
  index_->cells(box, [&](std::size_t cell) {
    for (std::size_t id : index_->lineCells[cell]) {
      if (index_->seen[id] == index_->stamp) continue;
      index_->seen[id] = index_->stamp;
      const auto& [p, q] = index_->lines[id];
      if (segmentMeets(p, q, box)) ++count;
    }
  });
  return count;
}

std::optional<LabelSpot> LabelPlacer::place(PagePoint anchor, double clearance,
                                            std::string_view text,
                                            std::optional<double> preferred) {
  if (!std::isfinite(anchor.left) || !std::isfinite(anchor.down)) return std::nullopt;
  const double width = textWidth(text, fontSize_);
  const double height = (ASCENT_EM + DESCENT_EM) * fontSize_;
  const double step = 1.2 * fontSize_;
  // Up and to the right first, then the other sides as a map labels its points
  // (grads, as the page turns: 100 is down).
  const double usual[] = {-50, 0, 50, -150, 200, 150, -100, 100};
  const double first = preferred.value_or(-50);

  std::optional<LabelSpot> best;
  double bestCost = INFINITY;
  for (int ring = 0; ring <= rings_; ++ring) {
    // A line through a label costs more than a ring further out, less than two.
    if (bestCost < RING_COST * ring) break;
    std::vector<double> directions;
    if (ring == 0 && !preferred) {
      directions.assign(std::begin(usual), std::end(usual));
    } else {
      const int sides = ring == 0 ? 4 : 8;
      directions.push_back(first);
      for (int k = 1; k <= sides; ++k) {
        directions.push_back(first + k * 200.0 / sides);
        if (k < sides) directions.push_back(first - k * 200.0 / sides);
      }
    }
    const double distance = clearance + gap_ + ring * step;
    for (std::size_t order = 0; order < directions.size(); ++order) {
      const SineCosine turn = sinCosGon(directions[order]);
      const double ux = turn.cos, uy = turn.sin;
      // The box's corner (on a diagonal) or the middle of its side (along an axis)
      // nearest the anchor stands `distance` out.
      const double fx = std::clamp(ux * std::numbers::sqrt2, -1.0, 1.0);
      const double fy = std::clamp(uy * std::numbers::sqrt2, -1.0, 1.0);
      const double centreX = anchor.left + ux * distance + fx * width / 2;
      const double centreY = anchor.down + uy * distance + fy * height / 2;
      const Box box{centreX - width / 2, centreY - height / 2, centreX + width / 2,
                    centreY + height / 2};
      // The lines crossed counted last: only for a free place that could still win.
      const double nearness = RING_COST * ring + 0.01 * static_cast<double>(order);
      if (nearness >= bestCost || !clear(box)) continue;
      const double cost = nearness + CROSSING_COST * crossings(box);
      if (cost >= bestCost) continue;
      LabelSpot spot;
      spot.x = box.left;
      spot.baseline = box.top + ASCENT_EM * fontSize_;
      spot.box = box;
      if (ring > 0) {
        const PagePoint to = nearest(box, anchor);
        const double dx = to.left - anchor.left, dy = to.down - anchor.down;
        const double length = hypotenuse(dx, dy);
        if (!(length > clearance)) continue;
        const PagePoint from{anchor.left + dx / length * clearance,
                             anchor.down + dy / length * clearance};
        if (!leaderClear(from, to)) continue;
        spot.leader = true;
        spot.leaderFrom = from;
        spot.leaderTo = to;
      }
      best = spot;
      bestCost = cost;
    }
  }
  if (!best) return std::nullopt;
  index_->add(best->box, true);
  if (best->leader) {
    const std::size_t id = index_->leaders.size();
    index_->leaders.push_back({best->leaderFrom, best->leaderTo});
    index_->lineCellsOf(best->leaderFrom, best->leaderTo,
                        [&](std::size_t cell) { index_->leaderCells[cell].push_back(id); });
  }
  return best;
}

}  // namespace sketch
