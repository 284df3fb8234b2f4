// The page of a sketch: the surveyor's plane (X north up the page, Y east to the
// right) mapped onto SVG's pixels (x right, y down) at one scale for both axes, and
// the north arrow and scale bar that tell the reader how.
#pragma once

#include <string>
#include <vector>

#include "sketch/svg_text.h"
#include "sketch/text_box.h"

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

// How large the report prints a sketch: its PAGE_WIDTH px span the printed width,
// and its texts are of the one size that makes them SMALLEST_TEXT_MM high there
// (about 6 pt), whatever the size they are shown at elsewhere.
inline constexpr int INTERSECTION_PRINT_MM = 72;
inline constexpr int OVERVIEW_PRINT_MM = 130;
inline constexpr double SMALLEST_TEXT_MM = 2.0;
inline constexpr double INTERSECTION_TEXT_PX = 19;  // 2.14 mm
inline constexpr double OVERVIEW_TEXT_PX = 11;      // 2.23 mm
constexpr double printedMm(double px, int printMm) {
  return px * printMm / PAGE_WIDTH;
}
static_assert(printedMm(INTERSECTION_TEXT_PX, INTERSECTION_PRINT_MM) >= SMALLEST_TEXT_MM);
static_assert(printedMm(OVERVIEW_TEXT_PX, OVERVIEW_PRINT_MM) >= SMALLEST_TEXT_MM);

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

// The north arrow in the top right corner, pointing up the page (+X), its N in
// letters of `fontSize`; the box it takes.
Box drawNorthArrow(SvgWriter& svg, double fontSize);

// A scale bar of a round length near a quarter of the page, bottom left, labelled
// with its length in metres in letters of `fontSize`; the box it takes, an empty
// one at the corner when there is no length to show.
Box drawScaleBar(SvgWriter& svg, const Frame& frame, double fontSize, char decimalMark = '.');

}  // namespace sketch
