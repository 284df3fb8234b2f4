// Where a sketch's labels go: each beside its mark or arc where that is free, else
// further out with a leader line back to it, never over another label or a mark.
// Texts are not measured (the renderer has no fonts): their boxes are estimated
// as sketch/text_box.h says.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sketch/frame.h"
#include "sketch/text_box.h"

namespace sketch {

// A label's place: the text's start (text-anchor start) and the box it takes; with a
// leader line from the mark's edge to the box when it stands off.
struct LabelSpot {
  double x = 0, baseline = 0;
  Box box;
  bool leader = false;
  PagePoint leaderFrom, leaderTo;
};

// Places labels one after another on a page of fixed marks and texts. A label is
// tried beside its anchor in a few directions (the preferred one first), then on
// rings further out with a leader; a place over another label, a mark or a blocked
// text, or off the page, is never taken, and one over a line only where every free
// place nearer the anchor crosses more lines.
class LabelPlacer {
 public:
  // `page`: where labels may go; `fontSize`: their text's size; `gap`: the least
  // room kept between a label and anything else; `rings`: how many rings beyond the
  // first a label may stand off.
  LabelPlacer(Box page, double fontSize, double gap, int rings = 6);
  ~LabelPlacer();
  LabelPlacer(const LabelPlacer&) = delete;
  LabelPlacer& operator=(const LabelPlacer&) = delete;

  // A mark or a fixed text: no label or leader goes over it.
  void block(const Box& box);
  // A line of the drawing: labels keep off it where they can.
  void avoid(PagePoint from, PagePoint to);

  // A place for `text` by `anchor`, outside the circle of radius `clearance` round
  // it, trying first the direction `preferred` (grads as the page turns: 0 to the
  // right, 100 down) when given, else up and to the right as maps label points.
  // The directions' sines and cosines are the project's own (geodesy/plane_trig.h),
  // so that every build places the labels alike. The
  // label's box is then taken: later labels keep clear of it and of its leader.
  // Nothing when no place within reach is free.
  std::optional<LabelSpot> place(PagePoint anchor, double clearance, std::string_view text,
                                 std::optional<double> preferred = std::nullopt);

 private:
  struct Index;
  bool clear(const Box& box) const;
  bool leaderClear(PagePoint from, PagePoint to) const;
  int crossings(const Box& box) const;

  Box page_;
  double fontSize_, gap_;
  int rings_;
  std::unique_ptr<Index> index_;
};

}  // namespace sketch
