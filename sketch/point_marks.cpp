/*
 * Writes a point's mark and its label as SVG elements, and gives the box that a mark takes;
 * nothing is kept between calls, so elements stack in the order of the calls.
 */
#include "sketch/point_marks.h"

namespace sketch {

void drawMark(SvgWriter& svg, PagePoint at, double radius, const std::string& classes,
              const std::string& nr) {
  svg.empty("circle", attr("class", classes) + attr("data-nr", nr) + attr("cx", at.left) +
                          attr("cy", at.down) + attr("r", radius));
}

Box markBox(PagePoint at, double radius) {
  return {at.left - radius, at.down - radius, at.left + radius, at.down + radius};
}

void drawLabel(SvgWriter& svg, const LabelSpot& spot, const std::string& classes,
               const std::string& nr, const std::string& text, const std::string& extraAttrs) {
  // The leader goes first so that the text lies on top of it.
  if (spot.leader) {
    svg.empty("line", attr("class", "leader") + attr("data-nr", nr) +
                          attr("x1", spot.leaderFrom.left) + attr("y1", spot.leaderFrom.down) +
                          attr("x2", spot.leaderTo.left) + attr("y2", spot.leaderTo.down));
  }
  // extraAttrs goes in as it stands, so it needs the leading blank that attr() gives.
  svg.withText("text",
               attr("class", classes) + attr("data-nr", nr) + extraAttrs + attr("x", spot.x) +
                   attr("y", spot.baseline),
               text);
}

}  // namespace sketch
