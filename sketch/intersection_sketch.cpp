#include "sketch/intersection_sketch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geodesy/accuracy.h"
#include "geodesy/plane_trig.h"
#include "sketch/frame.h"
#include "sketch/point_marks.h"
#include "sketch/svg_text.h"

namespace sketch {

namespace {

constexpr double ARC_RADIUS_PX = 30;
constexpr double DEGREES_PER_GON = 0.9;

struct Direction {
  double dx = 0, dy = 0;  // unit vector on the page
};

Direction towards(PagePoint from, PagePoint to) {
  double dx = to.left - from.left, dy = to.down - from.down;
  double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return {};
  return {dx / length, dy / length};
}

double pageDistance(PagePoint p, PagePoint q) {
  return hypotenuse(q.left - p.left, q.down - p.down);
}

// The angle at `vertex` between the directions to `one` and `other` as an arc, the
// short way round (a triangle's angle is below a half circle), with its value beside
// it on the bisector.
void drawAngle(SvgWriter& svg, PagePoint vertex, PagePoint one, PagePoint other, const char* name,
               const char* symbol, double valueGon, const std::string& text,
               const std::string& nr) {
  Direction u = towards(vertex, one), v = towards(vertex, other);
  double radius = std::min(ARC_RADIUS_PX,
                           0.3 * std::min(pageDistance(vertex, one), pageDistance(vertex, other)));
  if (!(radius > 0)) radius = ARC_RADIUS_PX;
  // SVG's sweep flag 1 turns from +x towards +y; the cross product says which way
  // the short turn from u to v goes on the page.
  bool positive = u.dx * v.dy - u.dy * v.dx > 0;
  std::string path =
      "M " + pixels(vertex.left + radius * u.dx) + " " + pixels(vertex.down + radius * u.dy) +
      " A " + pixels(radius) + " " + pixels(radius) + " 0 0 " + (positive ? "1 " : "0 ") +
      pixels(vertex.left + radius * v.dx) + " " + pixels(vertex.down + radius * v.dy);
  std::string arcClass = std::string("arc arc-") + name;
  svg.empty("path", attr("class", arcClass) + attr("data-nr", nr) + attr("d", path));
  Direction mid{u.dx + v.dx, u.dy + v.dy};
  double midLength = hypotenuse(mid.dx, mid.dy);
  if (midLength > 1e-9) {
    mid.dx /= midLength;
    mid.dy /= midLength;
  } else {
    mid = {-u.dy, u.dx};
  }
  double labelDistance = radius + 16;
  svg.withText("text",
               attr("class", std::string("arc-label arc-") + name) + attr("data-nr", nr) +
                   attr("data-angle", figure(valueGon, 4)) +
                   attr("x", vertex.left + labelDistance * mid.dx - 20) +
                   attr("y", vertex.down + labelDistance * mid.dy + 4),
               std::string(symbol) + " = " + (text.empty() ? figure(valueGon, 4) : text));
}

std::string statusClass(PointStatus status) {
  switch (status) {
    case PointStatus::Weak:
      return " weak";
    case PointStatus::Failed:
      return " failed";
    case PointStatus::Good:
      break;
  }
  return "";
}

void drawEllipse(SvgWriter& svg, const Frame& frame, const IntersectionInput& input) {
  const SketchEllipse& e = input.ellipse;
  double magnification = ellipseMagnification(e.aMm, frame.scale());
  if (!(magnification > 0) || !std::isfinite(e.bMm) || !std::isfinite(e.thetaGon)) return;
  PagePoint centre = frame.map(input.xP, input.yP);
  double pxPerMm = magnification / MM_PER_M * frame.scale();
  // Unrotated, rx lies along the page's +x, which is east (bearing 100). SVG's rotate
  // turns +x towards +y (down the page), that is clockwise as seen, as bearings turn:
  // a bearing theta is reached by turning theta - 100 grads.
  double rotation = (e.thetaGon - 100) * DEGREES_PER_GON;
  svg.empty("ellipse",
            attr("class", "ellipse") + attr("data-nr", input.nr) + attr("cx", centre.left) +
                attr("cy", centre.down) + attr("rx", e.aMm * pxPerMm) +
                attr("ry", e.bMm * pxPerMm) +
                attr("transform", "rotate(" + pixels(rotation) + " " + pixels(centre.left) + " " +
                                      pixels(centre.down) + ")"));
  svg.withText("text",
               attr("class", "ellipse-label") + attr("data-nr", input.nr) +
                   attr("x", PAGE_WIDTH - 200) + attr("y", PAGE_HEIGHT - 20),
               input.ellipseWord + " x " + roundLengthText(magnification) +
                   " (a = " + figure(e.aMm, 1) + " mm, b = " + figure(e.bMm, 1) + " mm)");
}

}  // namespace

double ellipseMagnification(double aMm, double scale) {
  double naturalPx = aMm / MM_PER_M * scale;
  if (!(naturalPx > 0) || !std::isfinite(naturalPx)) return 0;
  // On a drawing of a continent's extent a millimetre has no size: nothing to draw.
  double magnification = roundLengthBelow(ELLIPSE_TARGET_PX / naturalPx);
  return std::isfinite(magnification) ? magnification : 0;
}

std::string renderIntersection(const IntersectionInput& input) {
  std::vector<PlaneXY> extent;
  for (const SketchDetermination& d : input.determinations) {
    extent.push_back({d.a.x, d.a.y});
    extent.push_back({d.b.x, d.b.y});
    if (d.ok) extent.push_back({d.xP, d.yP});
  }
  if (input.hasPosition) extent.push_back({input.xP, input.yP});
  Frame frame(extent);

  SvgWriter svg(PAGE_WIDTH, PAGE_HEIGHT, "intersection");
  svg.open("g", attr("class", "intersection" + statusClass(input.status)) +
                    attr("data-nr", input.nr) + attr("data-scale", scaleText(frame.scale())));

  std::size_t good = std::count_if(input.determinations.begin(), input.determinations.end(),
                                   [](const SketchDetermination& d) { return d.ok; });
  bool checked = input.determinations.size() > 1;
  int index = 0;
  for (const SketchDetermination& d : input.determinations) {
    ++index;
    PagePoint a = frame.map(d.a.x, d.a.y), b = frame.map(d.b.x, d.b.y);
    std::string group =
        attr("class", std::string("determination-group") + (d.ok ? "" : " failed")) +
        attr("data-nr", input.nr) + attr("data-index", std::to_string(index));
    svg.open("g", group);
    svg.empty("line", attr("class", std::string("base") + (d.ok ? "" : " failed")) +
                          attr("data-nr", input.nr) + attr("x1", a.left) + attr("y1", a.down) +
                          attr("x2", b.left) + attr("y2", b.down));
    if (d.ok) {
      PagePoint p = frame.map(d.xP, d.yP);
      svg.empty("line", attr("class", "ray ray-a") + attr("data-nr", input.nr) +
                            attr("x1", a.left) + attr("y1", a.down) + attr("x2", p.left) +
                            attr("y2", p.down));
      svg.empty("line", attr("class", "ray ray-b") + attr("data-nr", input.nr) +
                            attr("x1", b.left) + attr("y1", b.down) + attr("x2", p.left) +
                            attr("y2", p.down));
      drawAngle(svg, a, b, p, "alpha", "\u03b1", d.alphaGon, d.alphaText, input.nr);
      drawAngle(svg, b, p, a, "beta", "\u03b2", d.betaGon, d.betaText, input.nr);
      drawAngle(svg, p, a, b, "gamma", "\u03b3", d.gammaGon, d.gammaText, input.nr);
      if (checked) {
        drawMark(svg, p, "determination", input.nr, input.nr + " (" + std::to_string(index) + ")");
      }
    } else {
      PagePoint middle{(a.left + b.left) / 2, (a.down + b.down) / 2};
      svg.withText("text",
                   attr("class", "determination-reason failed") + attr("data-nr", input.nr) +
                       attr("x", middle.left) + attr("y", middle.down + 16),
                   d.failure);
    }
    drawMark(svg, a, "point point-a control", d.a.nr, d.a.nr);
    drawMark(svg, b, "point point-b control", d.b.nr, d.b.nr);
    svg.close("g");
  }

  if (input.hasPosition) {
    PagePoint p = frame.map(input.xP, input.yP);
    bool mean = checked && good > 1;
    drawMark(svg, p,
             std::string("point point-p") + (mean ? " mean" : "") + statusClass(input.status),
             input.nr, input.nr);
    if (input.hasEllipse) drawEllipse(svg, frame, input);
  }
  if (input.status != PointStatus::Good) {
    std::string reasonClass = std::string("reason") + statusClass(input.status);
    svg.withText(
        "text",
        attr("class", reasonClass) + attr("data-nr", input.nr) + attr("x", 20) + attr("y", 24),
        input.nr + ": " + input.reason);
  }
  svg.close("g");
  drawNorthArrow(svg);
  drawScaleBar(svg, frame);
  return svg.finish();
}

}  // namespace sketch
