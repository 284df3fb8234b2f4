#include "sketch/overview_sketch.h"

#include "sketch/frame.h"
#include "sketch/point_marks.h"
#include "sketch/svg_text.h"

namespace sketch {

namespace {

std::string pointClasses(const OverviewPoint& p) {
  std::string classes = p.kind == OverviewKind::Control ? "point control" : "point new";
  if (p.status == PointStatus::Weak) classes += " weak";
  if (p.status == PointStatus::Failed) classes += " failed";
  return classes;
}

}  // namespace

std::string renderOverview(const std::vector<OverviewPoint>& points,
                           const std::vector<PlaneXY>& alsoInFrame) {
  std::vector<PlaneXY> extent = alsoInFrame;
  for (const OverviewPoint& p : points) {
    if (p.hasPosition) extent.push_back({p.point.x, p.point.y});
  }
  Frame frame(extent);
  SvgWriter svg(PAGE_WIDTH, PAGE_HEIGHT, "overview");
  svg.open("g", attr("class", "overview") + attr("data-scale", scaleText(frame.scale())));
  double listDown = 24;
  for (const OverviewPoint& p : points) {
    std::string classes = pointClasses(p);
    if (p.hasPosition) {
      drawMark(svg, frame.map(p.point.x, p.point.y), classes, p.point.nr, p.point.nr);
    }
    if (p.status != PointStatus::Good || !p.hasPosition) {
      // Reasons go to a list in the top left corner: beside the points they would
      // cover one another where points crowd.
      svg.withText("text",
                   attr("class", "reason " + classes) + attr("data-nr", p.point.nr) +
                       attr("x", 20) + attr("y", listDown),
                   p.point.nr + ": " + p.reason);
      listDown += 14;
    }
  }
  svg.close("g");
  drawNorthArrow(svg);
  drawScaleBar(svg, frame);
  return svg.finish();
}

}  // namespace sketch
