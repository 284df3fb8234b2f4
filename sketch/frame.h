// The page of a sketch: the surveyor's plane (X north up the page, Y east to the
// right) mapped onto SVG's pixels (x right, y down) at one scale for both axes, and
// the north arrow and scale bar that tell the reader how.
#pragma once

#include <string>
#include <vector>

#include "sketch/svg_text.h"

namespace sketch {

inline constexpr double PAGE_WIDTH = 640;   // px
inline constexpr double PAGE_HEIGHT = 640;  // px
inline constexpr double PAGE_MARGIN = 90;   // px around the points, for labels and legend

struct PlaneXY {
  double x = 0;  // m, north
  double y = 0;  // m, east
};

struct PagePoint {
  double left = 0;  // SVG x, px
  double down = 0;  // SVG y, px
};

// The mapping of the points' bounding box into the page inside its margin, centred,
// with one scale (px per metre) for both axes. Non-finite points are left out of the
// box; an empty box or one of no extent is taken as 1 m around its centre.
class Frame {
 public:
  explicit Frame(const std::vector<PlaneXY>& points);
  PagePoint map(double x, double y) const;
  double scale() const { return scale_; }  // px per metre

 private:
  double xMax_ = 0, yMin_ = 0;
  double offsetLeft_ = 0, offsetDown_ = 0;
  double scale_ = 1;
};

// The largest 1, 2 or 5 x 10^n not above `limit` (> 0, finite).
double roundLengthBelow(double limit);

// The text of such a round length (> 0, finite) with the decimals it needs and no
// more: "500", "0.02".
std::string roundLengthText(double length);

// The north arrow in the top right corner, pointing up the page (+X).
void drawNorthArrow(SvgWriter& svg);

// A scale bar of a round length near a quarter of the page, bottom left, labelled
// with its length in metres.
void drawScaleBar(SvgWriter& svg, const Frame& frame);

}  // namespace sketch
