/*
 * Turns the run's points and rays into one SVG string, painted from the bottom layer up: north
 * arrow and scale bar, rays, marks, legend, labels. A first pass over the points gathers the
 * extent that fixes the frame's mapping to the page, so no coordinate can be mapped before it
 * ends. Each layer under the labels reports its room to one shared LabelPlacer, and labels are
 * placed only after the last of them, since a spot once given is not revised. Anchors and spots
 * run parallel to the points by index, and the flags in present tell the legend which symbols to
 * explain.
 */
#include "sketch/overview_sketch.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>

#include "sketch/label_placement.h"
#include "sketch/point_marks.h"
#include "sketch/svg_text.h"

namespace sketch {

namespace {

constexpr double FONT = OVERVIEW_TEXT_PX;
constexpr double LINE_HEIGHT = 1.3 * FONT;
constexpr double MARK_RADIUS = 5;
constexpr double GAP = 2;
constexpr double EDGE = 8;
// The half diagonal of a square that reaches MARK_RADIUS + GAP = 7 px from the point on each side,
// about 9.9 px: a circle of this radius holds the square's corners too.
constexpr double MARK_CLEARANCE = std::numbers::sqrt2 * (MARK_RADIUS + GAP);

// Each kind its own shape, so that a print in black and white tells them apart:
// known points triangles, new points dots, a weak one a ring, a failed one's tried
// places crosses.
const std::string& sheet() {
  static const std::string text =
      styleSheet("overview", FONT,
                 {"polygon.control{fill:#000}", "circle.new{fill:#06c}",
                  "circle.new.weak{fill:#fff;stroke:#d80;stroke-width:2.5}",
                  "path.tried{fill:none;stroke:#c00;stroke-width:2.5}",
                  "line.ray{stroke:#8ab;stroke-width:1}", "line.ray.weak{stroke:#d80}",
                  "line.ray.failed{stroke:#c00;stroke-dasharray:4 3}", "text.label.weak{fill:#a50}",
                  "text.label.failed{fill:#b00}", "line.leader{stroke:#666;stroke-width:0.8}",
                  "line.north-arrow{stroke:#000;stroke-width:1.5}",
                  "polygon.north-arrow{fill:#000}", "line.scale-bar{stroke:#000;stroke-width:3}"});
  return text;
}

// A known point's triangle, its centroid on the point.
std::string triangle(PagePoint at) {
  // Here r is the distance from the centroid to a corner: with r = 6 the top lies 6 px above the
  // point and the base 3 px below it, 10.39 px wide, so the corners' heights average out on the
  // point.
  const double r = MARK_RADIUS + 1, half = r * std::numbers::sqrt3 / 2;
  return pixels(at.left) + "," + pixels(at.down - r) + " " + pixels(at.left - half) + "," +
         pixels(at.down + r / 2) + " " + pixels(at.left + half) + "," + pixels(at.down + r / 2);
}

// A cross through the point.
std::string cross(PagePoint at) {
  const double r = MARK_RADIUS;
  return "M " + pixels(at.left - r) + " " + pixels(at.down - r) + " L " + pixels(at.left + r) +
         " " + pixels(at.down + r) + " M " + pixels(at.left - r) + " " + pixels(at.down + r) +
         " L " + pixels(at.left + r) + " " + pixels(at.down - r);
}

enum class Symbol { Known, New, Weak, Tried, Ray };

void drawSymbol(SvgWriter& svg, Symbol symbol, PagePoint at, const std::string& classes,
                const std::string& nr) {
  const std::string number = nr.empty() ? std::string() : attr("data-nr", nr);
  switch (symbol) {
    case Symbol::Known:
      svg.empty("polygon",
                attr("class", classes + " control") + number + attr("points", triangle(at)));
      break;
    case Symbol::New:
      svg.empty("circle", attr("class", classes + " new") + number + attr("cx", at.left) +
                              attr("cy", at.down) + attr("r", MARK_RADIUS - 0.5));
      break;
    // The stroke straddles the outline: radius 4 with the sheet's 2.5 px stroke reaches 5.25 px,
    // still inside the 6 px box blocked round a mark.
    case Symbol::Weak:
      svg.empty("circle", attr("class", classes + " new weak") + number + attr("cx", at.left) +
                              attr("cy", at.down) + attr("r", MARK_RADIUS - 1));
      break;
    case Symbol::Tried:
      svg.empty("path", attr("class", classes + " tried failed") + number + attr("d", cross(at)));
      break;
    case Symbol::Ray:
      svg.empty("line", attr("class", classes + " ray") + attr("x1", at.left - MARK_RADIUS - 3) +
                            attr("y1", at.down) + attr("x2", at.left + MARK_RADIUS + 3) +
                            attr("y2", at.down));
      break;
  }
}

// The kind outranks the status: a known point stays a triangle even when weak or failed, and only
// its label's classes show the status.
Symbol symbolOf(const OverviewPoint& p) {
  if (p.kind == OverviewKind::Control) return Symbol::Known;
  if (p.status == PointStatus::Failed) return Symbol::Tried;
  return p.status == PointStatus::Weak ? Symbol::Weak : Symbol::New;
}

std::string labelClasses(const OverviewPoint& p) {
  std::string classes = p.kind == OverviewKind::Control ? "label point control" : "label point new";
  if (p.status == PointStatus::Weak) classes += " weak";
  if (p.status == PointStatus::Failed) classes += " failed";
  return classes;
}

bool finite(const SketchPlace& place) {
  return std::isfinite(place.x) && std::isfinite(place.y);
}

}  // namespace

OverviewDrawing renderOverview(const std::vector<OverviewPoint>& points,
                               const std::vector<OverviewRay>& rays,
                               const std::vector<PlaneXY>& alsoInFrame,
                               const OverviewWords& words) {
  std::vector<PlaneXY> extent = alsoInFrame;
  // One flag per Symbol, indexed by its value: the size has to grow with the enum.
  bool present[5] = {};
  for (const OverviewPoint& p : points) {
    if (p.hasPosition) {
      extent.push_back({p.point.x, p.point.y});
      present[static_cast<int>(symbolOf(p))] = true;
    }
    for (const SketchPlace& tried : p.tried) extent.push_back({tried.x, tried.y});
    if (!p.tried.empty()) present[static_cast<int>(Symbol::Tried)] = true;
  }
  Frame frame(extent);
  SvgWriter svg(PAGE_WIDTH, PAGE_HEIGHT, "overview", sheet());
  LabelPlacer placer({EDGE, EDGE, PAGE_WIDTH - EDGE, PAGE_HEIGHT - EDGE}, FONT, GAP);
  placer.block(drawNorthArrow(svg, FONT));
  placer.block(drawScaleBar(svg, frame, FONT, words.decimalMark));

  svg.open("g", attr("class", "overview") + attr("data-scale", scaleText(frame.scale())));
  // The rays underneath the marks, each once.
  std::set<std::tuple<double, double, double, double, PointStatus>> drawnRays;
  for (const OverviewRay& ray : rays) {
    // Tested before the set sees the ray: a NaN among the keys would break the ordering that
    // std::set relies on.
    if (!finite(ray.from) || !finite(ray.to)) continue;
    // Direction and status belong to the key, so the same line given once as Good and once as Weak
    // is drawn twice.
    if (!drawnRays.insert({ray.from.x, ray.from.y, ray.to.x, ray.to.y, ray.status}).second)
      continue;
    present[static_cast<int>(Symbol::Ray)] = true;
    const PagePoint from = frame.map(ray.from.x, ray.from.y), to = frame.map(ray.to.x, ray.to.y);
    std::string classes = "ray";
    if (ray.status == PointStatus::Weak) classes += " weak";
    if (ray.status == PointStatus::Failed) classes += " failed";
    svg.empty("line", attr("class", classes) + attr("x1", from.left) + attr("y1", from.down) +
                          attr("x2", to.left) + attr("y2", to.down));
    placer.avoid(from, to);
  }
  // The marks; each point's first place is where its label goes.
  std::vector<std::optional<PagePoint>> anchors(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const OverviewPoint& p = points[i];
    std::vector<SketchPlace> places = p.tried;
    // Put in front so that the reported position, not a tried place, becomes the label's anchor.
    if (p.hasPosition) places.insert(places.begin(), {p.point.x, p.point.y});
    for (const SketchPlace& place : places) {
      if (!finite(place)) continue;
      const PagePoint at = frame.map(place.x, place.y);
      drawSymbol(svg, p.hasPosition ? symbolOf(p) : Symbol::Tried, at, "point", p.point.nr);
      // One px more than MARK_RADIUS, because the triangle's top reaches 6 px from the point.
      placer.block(markBox(at, MARK_RADIUS + 1));
      // The first finite place wins; a point with none keeps an empty anchor and is passed over by
      // the label steps below, so it is not listed as unlabelled either.
      if (!anchors[i]) anchors[i] = at;
    }
  }
  svg.close("g");

  // The legend in the top left corner: only the kinds the drawing holds.
  const std::pair<Symbol, const std::string*> legend[] = {{Symbol::Known, &words.known},
                                                          {Symbol::New, &words.fresh},
                                                          {Symbol::Weak, &words.weak},
                                                          {Symbol::Tried, &words.failed},
                                                          {Symbol::Ray, &words.ray}};
  svg.open("g", attr("class", "legend"));
  // Puts the top of the first row's text box on the margin, as textBox takes ASCENT_EM * FONT off
  // again.
  double baseline = EDGE + ASCENT_EM * FONT;
  for (const auto& [symbol, word] : legend) {
    if (!present[static_cast<int>(symbol)]) continue;
    const PagePoint at{EDGE + MARK_RADIUS + 4, baseline - 0.35 * FONT};
    drawSymbol(svg, symbol, at, "legend-symbol", "");
    const double textLeft = EDGE + 2 * MARK_RADIUS + 14;
    svg.withText("text", attr("class", "legend") + attr("x", textLeft) + attr("y", baseline),
                 *word);
    Box box = textBox(textLeft, baseline, *word, FONT);
    // Stretched left over the symbol, so that labels keep off the whole row and not just its word.
    box.left = EDGE;
    placer.block(box);
    // Reached only by rows that are drawn, so an absent kind leaves no blank row.
    baseline += LINE_HEIGHT;
  }
  svg.close("g");

  // Labels: the known points first, as the frame the rest hangs on, then the weak
  // and failed points, which the reader looks for, then the others.
  OverviewDrawing drawing;
  std::vector<std::optional<LabelSpot>> spots(points.size());
  const auto rank = [](const OverviewPoint& p) {
    if (p.kind == OverviewKind::Control) return 0;
    return p.status == PointStatus::Good ? 2 : 1;
  };
  // One pass per rank from 0 to 2, in input order within a rank: a place taken early is closed to
  // later labels, so rank decides who gets the room where it is short.
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A station of an inline row has no number to show.
      if (rank(points[i]) != pass || !anchors[i] || points[i].point.nr.empty()) continue;
      spots[i] = placer.place(*anchors[i], MARK_CLEARANCE, points[i].point.nr);
    }
  }
  svg.open("g", attr("class", "labels"));
  // Written in input order, whatever the order of placing, so the passes above leave no trace in
  // the order of the elements.
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!anchors[i] || points[i].point.nr.empty()) continue;
    if (spots[i]) {
      drawLabel(svg, *spots[i], labelClasses(points[i]), points[i].point.nr, points[i].point.nr);
    } else {
      drawing.unlabelled.push_back(points[i].point.nr);
    }
  }
  svg.close("g");
  drawing.svg = svg.finish();
  return drawing;
}

}  // namespace sketch
