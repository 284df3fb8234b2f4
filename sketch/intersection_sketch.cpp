#include "sketch/intersection_sketch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geodesy/accuracy.h"
#include "geodesy/plane_trig.h"
#include "sketch/frame.h"
#include "sketch/label_placement.h"
#include "sketch/point_marks.h"
#include "sketch/svg_text.h"

namespace sketch {

namespace {

constexpr double ARC_RADIUS_PX = 30;
constexpr double DEGREES_PER_GON = 0.9;
constexpr double FONT = INTERSECTION_TEXT_PX;
constexpr double LINE_HEIGHT = 1.25 * FONT;
constexpr double MARK_RADIUS = 6;
constexpr double GAP = 3;   // px between a label and what is next to it
constexpr double EDGE = 8;  // px of the page's edge that no text takes
// A label's box keeps out of this circle round its mark: off the mark and its gap
// on the diagonals too.
constexpr double MARK_CLEARANCE = std::numbers::sqrt2 * (MARK_RADIUS + GAP);

// Shapes take their colours by class; texts only their fill: a weak or failed
// point's geometry is drawn in its colour, its letters stay solid.
const std::string& sheet() {
  static const std::string text = styleSheet(
      "intersection", FONT,
      {"line.base{stroke:#000;stroke-width:2}",
       "line.base.failed{stroke:#c00;stroke-dasharray:8 5}",
       "line.ray{stroke:#06c;stroke-width:1.5}", "g.weak line.ray{stroke:#d80}",
       "path.arc{fill:none;stroke:#c60;stroke-width:1.5}", "text.arc-label{fill:#a50}",
       "circle.point{fill:#000}", "circle.point-p{fill:#06c}", "circle.point-p.weak{fill:#d80}",
       "circle.determination{fill:none;stroke:#06c;stroke-width:1.5}",
       "ellipse.ellipse{fill:none;stroke:#c00;stroke-width:1.5}",
       "text.ellipse-label{fill:#c00;text-anchor:end}", "text.reason.weak{fill:#a50}",
       "text.reason.failed{fill:#b00}", "text.determination-reason{fill:#b00}",
       "line.leader{stroke:#666;stroke-width:1}", "line.north-arrow{stroke:#000;stroke-width:1.5}",
       "polygon.north-arrow{fill:#000}", "line.scale-bar{stroke:#000;stroke-width:3}"});
  return text;
}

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

// An angle at a vertex as drawn: its arc and where its label is wanted.
struct Arc {
  std::string name;  // alpha, beta, gamma
  std::string path;
  PagePoint middle;    // of the arc
  double outward = 0;  // the bisector's direction, away from the vertex, in grads
  std::string label;
  std::string value;  // data-angle
  std::optional<LabelSpot> spot;
};

// The angle at `vertex` between the directions to `one` and `other` as an arc, the
// short way round (a triangle's angle is below a half circle), its value to go
// beside it on the bisector.
Arc angleArc(PagePoint vertex, PagePoint one, PagePoint other, const char* name, const char* symbol,
             double valueGon, const std::string& text) {
  Direction u = towards(vertex, one), v = towards(vertex, other);
  double radius = std::min(ARC_RADIUS_PX,
                           0.3 * std::min(pageDistance(vertex, one), pageDistance(vertex, other)));
  if (!(radius > 0)) radius = ARC_RADIUS_PX;
  // SVG's sweep flag 1 turns from +x towards +y; the cross product says which way
  // the short turn from u to v goes on the page.
  bool positive = u.dx * v.dy - u.dy * v.dx > 0;
  Arc arc;
  arc.name = name;
  arc.path = "M " + pixels(vertex.left + radius * u.dx) + " " +
             pixels(vertex.down + radius * u.dy) + " A " + pixels(radius) + " " + pixels(radius) +
             " 0 0 " + (positive ? "1 " : "0 ") + pixels(vertex.left + radius * v.dx) + " " +
             pixels(vertex.down + radius * v.dy);
  Direction mid{u.dx + v.dx, u.dy + v.dy};
  double midLength = hypotenuse(mid.dx, mid.dy);
  if (midLength > 1e-9) {
    mid.dx /= midLength;
    mid.dy /= midLength;
  } else {
    mid = {-u.dy, u.dx};
  }
  arc.middle = {vertex.left + radius * mid.dx, vertex.down + radius * mid.dy};
  arc.outward = atan2Gon(mid.dy, mid.dx);
  arc.value = figure(valueGon, 4);
  arc.label = std::string(symbol) + " = " + (text.empty() ? arc.value : text);
  return arc;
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

// One determination as drawn.
struct Drawn {
  PagePoint a, b, p;
  std::vector<Arc> arcs;
  std::optional<LabelSpot> aLabel, bLabel, pLabel, reason;
};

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

  SvgWriter svg(PAGE_WIDTH, PAGE_HEIGHT, "intersection", sheet());
  LabelPlacer placer({EDGE, EDGE, PAGE_WIDTH - EDGE, PAGE_HEIGHT - EDGE}, FONT, GAP);
  // The corners' furniture first: the labels keep clear of it.
  placer.block(drawNorthArrow(svg, FONT));
  placer.block(drawScaleBar(svg, frame, FONT, input.decimalMark));

  // The reason along the top, in as many lines as it takes beside the north arrow.
  std::vector<std::string> reasonLines;
  const double reasonBaseline = EDGE + ASCENT_EM * FONT;
  if (input.status != PointStatus::Good) {
    reasonLines = wrappedLines(input.nr + ": " + input.reason, PAGE_WIDTH - 2 * EDGE - 50, FONT);
    for (std::size_t i = 0; i < reasonLines.size(); ++i) {
      placer.block(textBox(EDGE, reasonBaseline + static_cast<double>(i) * LINE_HEIGHT,
                           reasonLines[i], FONT));
    }
  }
  // The ellipse's magnification and axes in the bottom right corner, in two lines.
  const SketchEllipse& e = input.ellipse;
  const double magnification =
      input.hasPosition && input.hasEllipse ? ellipseMagnification(e.aMm, frame.scale()) : 0;
  const bool ellipse = magnification > 0 && std::isfinite(e.bMm) && std::isfinite(e.thetaGon);
  std::vector<std::string> ellipseLines;
  const double ellipseBaseline = PAGE_HEIGHT - EDGE - DESCENT_EM * FONT - LINE_HEIGHT;
  if (ellipse) {
    const char mark = input.decimalMark;
    ellipseLines = {
        input.ellipseWord + " x " + withDecimalMark(roundLengthText(magnification), mark),
        "(a = " + withDecimalMark(figure(e.aMm, 1), mark) +
            " mm, b = " + withDecimalMark(figure(e.bMm, 1), mark) + " mm)"};
    for (std::size_t i = 0; i < ellipseLines.size(); ++i) {
      placer.block(textBox(PAGE_WIDTH - EDGE,
                           ellipseBaseline + static_cast<double>(i) * LINE_HEIGHT, ellipseLines[i],
                           FONT, true));
    }
  }

  // Every mark and line where it stands, before any label is placed.
  std::size_t good = std::count_if(input.determinations.begin(), input.determinations.end(),
                                   [](const SketchDetermination& d) { return d.ok; });
  bool checked = input.determinations.size() > 1;
  std::vector<Drawn> drawn;
  drawn.reserve(input.determinations.size());
  for (const SketchDetermination& d : input.determinations) {
    Drawn& g = drawn.emplace_back();
    g.a = frame.map(d.a.x, d.a.y);
    g.b = frame.map(d.b.x, d.b.y);
    placer.block(markBox(g.a, MARK_RADIUS));
    placer.block(markBox(g.b, MARK_RADIUS));
    placer.avoid(g.a, g.b);
    if (!d.ok) continue;
    g.p = frame.map(d.xP, d.yP);
    placer.avoid(g.a, g.p);
    placer.avoid(g.b, g.p);
    if (checked) placer.block(markBox(g.p, MARK_RADIUS));
    g.arcs = {angleArc(g.a, g.b, g.p, "alpha", "\u03b1", d.alphaGon, d.alphaText),
              angleArc(g.b, g.p, g.a, "beta", "\u03b2", d.betaGon, d.betaText),
              angleArc(g.p, g.a, g.b, "gamma", "\u03b3", d.gammaGon, d.gammaText)};
  }
  const PagePoint p = frame.map(input.xP, input.yP);
  if (input.hasPosition) placer.block(markBox(p, MARK_RADIUS));
  const double pxPerMm = magnification / MM_PER_M * frame.scale();
  // Unrotated, rx lies along the page's +x, which is east (bearing 100). SVG's rotate
  // turns +x towards +y (down the page), that is clockwise as seen, as bearings turn:
  // a bearing theta is reached by turning theta - 100 grads.
  const double rotation = (e.thetaGon - 100) * DEGREES_PER_GON;
  if (ellipse) {
    // Its outline, as a polygon of short sides, for the labels to keep off.
    constexpr int SIDES = 16;
    const SineCosine turn = sinCosGon(e.thetaGon - 100);
    PagePoint previous{};
    for (int k = 0; k <= SIDES; ++k) {
      const SineCosine t = sinCosGon(400.0 * k / SIDES);
      const double u = e.aMm * pxPerMm * t.cos, v = e.bMm * pxPerMm * t.sin;
      const PagePoint at{p.left + u * turn.cos - v * turn.sin,
                         p.down + u * turn.sin + v * turn.cos};
      if (k > 0) placer.avoid(previous, at);
      previous = at;
    }
  }

  // The labels, the points' numbers before the angles: where the drawing is
  // crowded, what cannot be placed is an angle, which the tables give as well. A
  // station serving several bases is named once.
  std::optional<LabelSpot> pLabel;
  if (input.hasPosition) pLabel = placer.place(p, MARK_CLEARANCE, input.nr);
  std::set<std::tuple<std::string, double, double>> named;
  const auto nameStation = [&](const SketchPoint& station, PagePoint at) {
    if (!named.insert({station.nr, at.left, at.down}).second) return std::optional<LabelSpot>();
    return placer.place(at, MARK_CLEARANCE, station.nr);
  };
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    drawn[i].aLabel = nameStation(input.determinations[i].a, drawn[i].a);
    drawn[i].bLabel = nameStation(input.determinations[i].b, drawn[i].b);
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (checked && input.determinations[i].ok) {
      drawn[i].pLabel =
          placer.place(drawn[i].p, MARK_CLEARANCE, input.nr + " (" + std::to_string(i + 1) + ")");
    }
  }
  for (Drawn& g : drawn) {
    for (Arc& arc : g.arcs) arc.spot = placer.place(arc.middle, 0, arc.label, arc.outward);
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const SketchDetermination& d = input.determinations[i];
    if (d.ok) continue;
    const PagePoint middle{(drawn[i].a.left + drawn[i].b.left) / 2,
                           (drawn[i].a.down + drawn[i].b.down) / 2};
    drawn[i].reason = placer.place(middle, 0, d.failure, 100.0);
  }

  svg.open("g", attr("class", "intersection" + statusClass(input.status)) +
                    attr("data-nr", input.nr) + attr("data-scale", scaleText(frame.scale())));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const SketchDetermination& d = input.determinations[i];
    const Drawn& g = drawn[i];
    std::string group =
        attr("class", std::string("determination-group") + (d.ok ? "" : " failed")) +
        attr("data-nr", input.nr) + attr("data-index", std::to_string(i + 1));
    svg.open("g", group);
    svg.empty("line", attr("class", std::string("base") + (d.ok ? "" : " failed")) +
                          attr("data-nr", input.nr) + attr("x1", g.a.left) + attr("y1", g.a.down) +
                          attr("x2", g.b.left) + attr("y2", g.b.down));
    if (d.ok) {
      svg.empty("line", attr("class", "ray ray-a") + attr("data-nr", input.nr) +
                            attr("x1", g.a.left) + attr("y1", g.a.down) + attr("x2", g.p.left) +
                            attr("y2", g.p.down));
      svg.empty("line", attr("class", "ray ray-b") + attr("data-nr", input.nr) +
                            attr("x1", g.b.left) + attr("y1", g.b.down) + attr("x2", g.p.left) +
                            attr("y2", g.p.down));
      for (const Arc& arc : g.arcs) {
        svg.empty("path", attr("class", "arc arc-" + arc.name) + attr("data-nr", input.nr) +
                              attr("d", arc.path));
        if (arc.spot) {
          drawLabel(svg, *arc.spot, "arc-label arc-" + arc.name, input.nr, arc.label,
                    attr("data-angle", arc.value));
        }
      }
      if (checked) {
        drawMark(svg, g.p, MARK_RADIUS, "determination", input.nr);
        if (g.pLabel) {
          drawLabel(svg, *g.pLabel, "label determination", input.nr,
                    input.nr + " (" + std::to_string(i + 1) + ")");
        }
      }
    } else if (g.reason) {
      drawLabel(svg, *g.reason, "determination-reason failed", input.nr, d.failure);
    }
    drawMark(svg, g.a, MARK_RADIUS, "point point-a control", d.a.nr);
    if (g.aLabel) drawLabel(svg, *g.aLabel, "label point point-a control", d.a.nr, d.a.nr);
    drawMark(svg, g.b, MARK_RADIUS, "point point-b control", d.b.nr);
    if (g.bLabel) drawLabel(svg, *g.bLabel, "label point point-b control", d.b.nr, d.b.nr);
    svg.close("g");
  }

  if (input.hasPosition) {
    bool mean = checked && good > 1;
    std::string classes =
        std::string("point point-p") + (mean ? " mean" : "") + statusClass(input.status);
    drawMark(svg, p, MARK_RADIUS, classes, input.nr);
    if (pLabel) drawLabel(svg, *pLabel, "label " + classes, input.nr, input.nr);
    if (ellipse) {
      svg.empty("ellipse", attr("class", "ellipse") + attr("data-nr", input.nr) +
                               attr("cx", p.left) + attr("cy", p.down) +
                               attr("rx", e.aMm * pxPerMm) + attr("ry", e.bMm * pxPerMm) +
                               attr("transform", "rotate(" + pixels(rotation) + " " +
                                                     pixels(p.left) + " " + pixels(p.down) + ")"));
      svg.textLines(attr("class", "ellipse-label") + attr("data-nr", input.nr), ellipseLines,
                    PAGE_WIDTH - EDGE, ellipseBaseline, LINE_HEIGHT);
    }
  }
  if (!reasonLines.empty()) {
    svg.textLines(attr("class", "reason" + statusClass(input.status)) + attr("data-nr", input.nr),
                  reasonLines, EDGE, reasonBaseline, LINE_HEIGHT);
  }
  svg.close("g");
  return svg.finish();
}

}  // namespace sketch
