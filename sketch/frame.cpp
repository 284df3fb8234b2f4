#include "sketch/frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sketch/text_box.h"

namespace sketch {

Frame::Frame(const std::vector<PlaneXY>& points) {
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const PlaneXY& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  if (!(xMin <= xMax)) xMin = xMax = yMin = yMax = 0;
  // Half extents: the difference of two halves stays finite where the whole one
  // would overflow (coordinates near the largest double), and halving is exact.
  double halfSpanX = xMax / 2 - xMin / 2;
  double halfSpanY = yMax / 2 - yMin / 2;
  if (!(halfSpanX > 0) && !(halfSpanY > 0)) {
    // One place: a metre around it.
    xMax += 0.5;
    yMin -= 0.5;
    halfSpanX = halfSpanY = 0.5;
  }
  double innerWidth = PAGE_WIDTH - 2 * PAGE_MARGIN;
  double innerHeight = PAGE_HEIGHT - 2 * PAGE_MARGIN;
  scale_ = std::min(halfSpanY > 0 ? innerWidth / 2 / halfSpanY : INFINITY,
                    halfSpanX > 0 ? innerHeight / 2 / halfSpanX : INFINITY);
  xMax_ = xMax;
  yMin_ = yMin;
  // Centred: the shorter side of the box gets the spare room on both of its ends.
  offsetLeft_ = PAGE_MARGIN + (innerWidth / 2 - halfSpanY * scale_);
  offsetDown_ = PAGE_MARGIN + (innerHeight / 2 - halfSpanX * scale_);
}

PagePoint Frame::map(double x, double y) const {
  return {offsetLeft_ + (y / 2 - yMin_ / 2) * scale_ * 2,
          offsetDown_ + (xMax_ / 2 - x / 2) * scale_ * 2};
}

// The power of ten and the decimals are found by exact steps of ten rather than the
// C library's logarithm and power, whose last bits differ between libraries: every
// build of the report (the browser's included) draws the same scale bar.
double roundLengthBelow(double limit) {
  // What the logarithm gave outside the contract: NaN below 0, 0 and infinity as they are.
  if (std::isnan(limit) || limit < 0) return NAN;
  if (limit == 0 || std::isinf(limit)) return limit;
  double power = 1;
  while (power * 10 <= limit) power *= 10;
  while (power > limit && power / 10 > 0) power /= 10;
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= limit) return step * power;
  }
  return power;
}

std::string roundLengthText(double length) {
  // As many decimals as a length below 1 needs: 0.05, not 0.
  int decimals = 0;
  for (double scaled = length; scaled < 1 - 1e-9 && scaled > 0; scaled *= 10) ++decimals;
  return figure(length, decimals);
}

Box drawNorthArrow(SvgWriter& svg, double fontSize) {
  const double left = PAGE_WIDTH - 30, top = 12, length = 40;
  svg.open("g", attr("class", "north-arrow"));
  svg.empty("line", attr("class", "north-arrow") + attr("x1", left) + attr("y1", top + length) +
                        attr("x2", left) + attr("y2", top));
  svg.empty("polygon", attr("class", "north-arrow") +
                           attr("points", pixels(left) + "," + pixels(top) + " " +
                                              pixels(left - 5) + "," + pixels(top + 12) + " " +
                                              pixels(left + 5) + "," + pixels(top + 12)));
  // The N centred under the arrow.
  const double baseline = top + length + 4 + fontSize;
  const double half = textWidth("N", fontSize) / 2;
  svg.withText("text", attr("class", "north-arrow") + attr("x", left - half) + attr("y", baseline),
               "N");
  svg.close("g");
  return {left - std::max(half, 6.0), top, left + std::max(half, 6.0),
          baseline + DESCENT_EM * fontSize};
}

Box drawScaleBar(SvgWriter& svg, const Frame& frame, double fontSize, char decimalMark) {
  const double left = 20, down = PAGE_HEIGHT - 16;
  double metres = roundLengthBelow((PAGE_WIDTH / 4) / frame.scale());
  // Only an extent of a few subnormal metres has no length to show.
  if (!(metres > 0) || !std::isfinite(metres)) return {left, down, left, down};
  std::string label = roundLengthText(metres);
  double length = metres * frame.scale();
  svg.open("g", attr("class", "scale-bar") + attr("data-metres", label));
  svg.empty("line", attr("class", "scale-bar") + attr("x1", left) + attr("y1", down) +
                        attr("x2", left + length) + attr("y2", down));
  const double baseline = down - 6 - DESCENT_EM * fontSize;
  // The attribute keeps the decimal point for a reader that measures; the text is
  // the reader's.
  const std::string shown = withDecimalMark(label, decimalMark) + " m";
  svg.withText("text", attr("class", "scale-bar") + attr("x", left) + attr("y", baseline), shown);
  svg.close("g");
  const Box text = textBox(left, baseline, shown, fontSize);
  return {left, text.top, std::max(left + length, text.right), down + 2};
}

}  // namespace sketch
