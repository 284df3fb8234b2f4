// The sketches read back as XML: where the points land on the page, the ellipse's
// size and bearing, the angles' arcs and labels, the escaping of surveyors' texts,
// the styles of weak and failed points, a checked point's determinations and mean,
// and the overview of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/plane_trig.h"
#include "numerics/extended_arithmetic.h"
#include "sketch/frame.h"
#include "sketch/intersection_sketch.h"
#include "sketch/overview_sketch.h"
#include "sketch/strict_xml.h"

namespace {

using sketch::IntersectionInput;
using sketch::OverviewKind;
using sketch::OverviewPoint;
using sketch::PointStatus;
using sketch::SketchDetermination;
using sketch::SketchPoint;
using strict_xml::Element;

constexpr double PX_TOLERANCE = 0.02;  // coordinates are written with 2 decimals

double number(const std::string& text) {
  std::size_t used = 0;
  double value = std::stod(text, &used);
  EXPECT_EQ(used, text.size()) << text;
  return value;
}

double normalisedGon(double g) {
  return std::fmod(std::fmod(g, 400) + 400, 400);
}

// A determination whose angles follow from the three points themselves, as the field
// would have measured them.
SketchDetermination triangle(SketchPoint a, SketchPoint b, double xP, double yP) {
  SketchDetermination d;
  d.a = a;
  d.b = b;
  d.ok = true;
  d.xP = xP;
  d.yP = yP;
  double azAB = atan2Gon(b.y - a.y, b.x - a.x), azAP = atan2Gon(yP - a.y, xP - a.x);
  double azBP = atan2Gon(yP - b.y, xP - b.x), azBA = atan2Gon(a.y - b.y, a.x - b.x);
  d.alphaGon = normalisedGon(azAP - azAB);
  d.betaGon = normalisedGon(azBA - azBP);
  if (d.alphaGon > 200) d.alphaGon -= 400;  // P left of A->B: both angles negative
  if (d.betaGon > 200) d.betaGon -= 400;
  d.gammaGon = 200 - std::fabs(d.alphaGon + d.betaGon);
  return d;
}

OverviewPoint overviewPoint(const std::string& nr, double x, double y, OverviewKind kind,
                            PointStatus status = PointStatus::Good, bool hasPosition = true) {
  OverviewPoint p;
  p.point = {nr, x, y};
  p.kind = kind;
  p.status = status;
  p.hasPosition = hasPosition;
  return p;
}

IntersectionInput onePoint(const std::string& nr, const SketchDetermination& d) {
  IntersectionInput in;
  in.nr = nr;
  in.determinations = {d};
  in.hasPosition = d.ok;
  in.xP = d.xP;
  in.yP = d.yP;
  return in;
}

struct Rendered {
  std::string text;
  Element root;
  std::vector<const Element*> all;
};

Rendered render(const std::string& svg) {
  Rendered r{svg, strict_xml::parse(svg), {}};
  r.all = strict_xml::allElements(r.root);
  return r;
}

std::vector<const Element*> withClass(const Rendered& r, const std::string& cls,
                                      const std::string& tag = "") {
  std::vector<const Element*> out;
  for (const Element* e : r.all) {
    if (e->hasClass(cls) && (tag.empty() || e->name == tag)) out.push_back(e);
  }
  return out;
}

const Element& only(const Rendered& r, const std::string& cls, const std::string& tag) {
  auto found = withClass(r, cls, tag);
  if (found.size() != 1) {
    throw std::runtime_error(std::to_string(found.size()) + " <" + tag + "> of class " + cls);
  }
  return *found.front();
}

// A text's words: its own and those of its lines (<tspan>), a blank between lines.
std::string textOf(const Element& e) {
  std::string text = e.text;
  for (const Element& line : e.children) {
    if (!text.empty()) text += ' ';
    text += textOf(line);
  }
  return text;
}

struct Page {
  double left, down;
};
// A mark's centre: a circle's, or the centroid of a known point's triangle.
Page centre(const Element& mark) {
  if (mark.name == "polygon") {
    std::istringstream in(mark.get("points"));
    double left = 0, down = 0, x, y;
    char comma;
    int corners = 0;
    while (in >> x >> comma >> y) {
      left += x;
      down += y;
      ++corners;
    }
    EXPECT_EQ(corners, 3) << mark.get("points");
    return {left / corners, down / corners};
  }
  return {number(mark.get("cx")), number(mark.get("cy"))};
}

bool isRoundLength(double v) {
  double power = std::pow(10.0, std::floor(std::log10(v) + 1e-9));
  double lead = v / power;
  return std::fabs(lead - 1) < 1e-9 || std::fabs(lead - 2) < 1e-9 || std::fabs(lead - 5) < 1e-9;
}

// What every sketch must have: a self-contained, classed drawing with a north arrow
// and a round scale bar as long as its length at `scale` px per metre; no transform
// but the ellipse's.
void expectCommonParts(const Rendered& r, double scale) {
  EXPECT_EQ(r.root.name, "svg");
  EXPECT_EQ(r.root.get("xmlns"), "http://www.w3.org/2000/svg");
  for (const Element* e : r.all) {
    if (e->name != "style") {
      EXPECT_TRUE(e->has("class")) << "<" << e->name << "> without class";
    }
    if (e->has("transform")) {
      EXPECT_TRUE(e->name == "ellipse") << "transform on <" << e->name << ">";
    }
    for (const auto& [key, value] : e->attributes) {
      EXPECT_EQ(key.find("href"), std::string::npos) << "reference in <" << e->name << ">";
      EXPECT_EQ(value.find("url("), std::string::npos) << key << " of <" << e->name << ">";
    }
  }
  EXPECT_EQ(r.text.find("@import"), std::string::npos);
  EXPECT_FALSE(withClass(r, "north-arrow", "polygon").empty());
  const Element& bar = only(r, "scale-bar", "line");
  double metres = number(only(r, "scale-bar", "g").get("data-metres"));
  EXPECT_TRUE(isRoundLength(metres)) << metres;
  double length = std::fabs(number(bar.get("x2")) - number(bar.get("x1")));
  EXPECT_NEAR(length, metres * scale, 0.02 + 1e-4 * length);
  EXPECT_GT(length, 40);  // readable, and not wider than the page
  EXPECT_LT(length, sketch::PAGE_WIDTH);
  EXPECT_EQ(only(r, "scale-bar", "text").text, only(r, "scale-bar", "g").get("data-metres") + " m");
}

class SketchTest : public ::testing::Test {
 protected:
  void SetUp() override { initNumericEnvironment(); }
};

// --- Where the points land: X up the page, Y to the right, one scale ---

struct GeometryCase {
  const char* name;
  SketchPoint a, b;
  double xP, yP;
};

const GeometryCase GEOMETRIES[] = {
    {"P east of a northward base", {"1", 0, 0}, {"2", 100, 0}, 50, 50},
    {"P west, negative angles", {"1", 0, 0}, {"2", 100, 0}, 50, -50},
    {"national grid coordinates",
     {"101", 5431200.25, 7480100.5},
     {"102", 5431050.75, 7480420.0},
     5431390.5,
     7480330.25},
    {"base running east, P north", {"7", 2000, 3000}, {"8", 2000, 3800}, 2600, 3500},
    {"thin triangle", {"A", 0, 0}, {"B", 0, 1000}, -8, 500},
    {"short base, long rays", {"11", 0, 0}, {"12", 3, 4}, 900, 30},
};

TEST_F(SketchTest, PointsLandWhereTheirCoordinatesSay) {
  for (const GeometryCase& c : GEOMETRIES) {
    SCOPED_TRACE(c.name);
    Rendered r = render(sketch::renderIntersection(onePoint("P", triangle(c.a, c.b, c.xP, c.yP))));
    Page a = centre(only(r, "point-a", "circle")), b = centre(only(r, "point-b", "circle"));
    Page p = centre(only(r, "point-p", "circle"));
    // One scale for both axes: east is +x on the page, north is -y.
    double scale = number(only(r, "intersection", "g").get("data-scale"));
    EXPECT_NEAR(b.left - a.left, (c.b.y - c.a.y) * scale, 2 * PX_TOLERANCE);
    EXPECT_NEAR(a.down - b.down, (c.b.x - c.a.x) * scale, 2 * PX_TOLERANCE);
    EXPECT_NEAR(p.left - a.left, (c.yP - c.a.y) * scale, 2 * PX_TOLERANCE + 1e-3);
    EXPECT_NEAR(a.down - p.down, (c.xP - c.a.x) * scale, 2 * PX_TOLERANCE + 1e-3);
    if (c.xP > c.a.x) {
      EXPECT_LT(p.down, a.down);
    }
    if (c.yP > c.a.y) {
      EXPECT_GT(p.left, a.left);
    }
    for (Page q : {a, b, p}) {
      EXPECT_GE(q.left, 0);
      EXPECT_LE(q.left, sketch::PAGE_WIDTH);
      EXPECT_GE(q.down, 0);
      EXPECT_LE(q.down, sketch::PAGE_HEIGHT);
    }
    // The drawing uses the page: the larger extent spans the page inside its margin.
    double spanLeft = std::max({a.left, b.left, p.left}) - std::min({a.left, b.left, p.left});
    double spanDown = std::max({a.down, b.down, p.down}) - std::min({a.down, b.down, p.down});
    EXPECT_NEAR(std::max(spanLeft, spanDown), sketch::PAGE_WIDTH - 2 * sketch::PAGE_MARGIN, 0.05);
    // The base joins A and B, the rays join the stations to P.
    const Element& base = only(r, "base", "line");
    EXPECT_NEAR(number(base.get("x1")), a.left, PX_TOLERANCE);
    EXPECT_NEAR(number(base.get("y2")), b.down, PX_TOLERANCE);
    const Element& rayA = only(r, "ray-a", "line");
    const Element& rayB = only(r, "ray-b", "line");
    EXPECT_NEAR(number(rayA.get("x1")), a.left, PX_TOLERANCE);
    EXPECT_NEAR(number(rayA.get("y1")), a.down, PX_TOLERANCE);
    EXPECT_NEAR(number(rayB.get("x1")), b.left, PX_TOLERANCE);
    EXPECT_NEAR(number(rayB.get("y1")), b.down, PX_TOLERANCE);
    for (const Element* ray : {&rayA, &rayB}) {
      EXPECT_NEAR(number(ray->get("x2")), p.left, PX_TOLERANCE);
      EXPECT_NEAR(number(ray->get("y2")), p.down, PX_TOLERANCE);
      EXPECT_EQ(ray->get("data-nr"), "P");
    }
    expectCommonParts(r, scale);
  }
}

// --- The angles: arcs between the right rays, labels with the values ---

struct ArcEnds {
  Page start, end;
  double radius;
  bool sweep;  // SVG's flag: 1 turns from +x towards +y
};
ArcEnds arcEnds(const Element& path) {
  // "M x y A r r 0 0 s x y"
  std::istringstream in(path.get("d"));
  std::string m, a;
  ArcEnds ends{};
  double rx, ry, rotation, large, sweep;
  in >> m >> ends.start.left >> ends.start.down >> a >> rx >> ry >> rotation >> large >> sweep >>
      ends.end.left >> ends.end.down;
  EXPECT_EQ(m, "M");
  EXPECT_EQ(a, "A");
  EXPECT_EQ(rx, ry);
  EXPECT_EQ(large, 0);  // a triangle's angle is below half a circle
  ends.radius = rx;
  ends.sweep = sweep == 1;
  return ends;
}

// Whether `q` lies on the ray from `from` through `to`, `radius` away from `from`.
void expectOnRay(Page from, Page to, Page q, double radius) {
  double ux = to.left - from.left, uy = to.down - from.down, length = std::hypot(ux, uy);
  double qx = q.left - from.left, qy = q.down - from.down;
  EXPECT_NEAR(std::hypot(qx, qy), radius, 0.03);
  EXPECT_NEAR((ux * qy - uy * qx) / length, 0, 0.03);  // on the line
  EXPECT_GT(ux * qx + uy * qy, 0);                     // on the ray's side
}

TEST_F(SketchTest, ArcsSpanTheAnglesAndShowTheirValues) {
  for (const GeometryCase& c : GEOMETRIES) {
    SCOPED_TRACE(c.name);
    SketchDetermination d = triangle(c.a, c.b, c.xP, c.yP);
    Rendered r = render(sketch::renderIntersection(onePoint("P", d)));
    Page a = centre(only(r, "point-a", "circle")), b = centre(only(r, "point-b", "circle"));
    Page p = centre(only(r, "point-p", "circle"));
    const struct {
      const char* cls;
      Page vertex, one, other;
      double value;
      const char* symbol;
    } arcs[] = {{"arc-alpha", a, b, p, d.alphaGon, "\u03b1"},
                {"arc-beta", b, p, a, d.betaGon, "\u03b2"},
                {"arc-gamma", p, a, b, d.gammaGon, "\u03b3"}};
    for (const auto& arc : arcs) {
      SCOPED_TRACE(arc.cls);
      ArcEnds ends = arcEnds(only(r, arc.cls, "path"));
      EXPECT_GT(ends.radius, 0);
      expectOnRay(arc.vertex, arc.one, ends.start, ends.radius);
      expectOnRay(arc.vertex, arc.other, ends.end, ends.radius);
      // The arc turns through the triangle's angle, not the rest of the circle.
      double from =
          std::atan2(ends.start.down - arc.vertex.down, ends.start.left - arc.vertex.left);
      double to = std::atan2(ends.end.down - arc.vertex.down, ends.end.left - arc.vertex.left);
      double turned = std::fmod((ends.sweep ? to - from : from - to) + 4 * std::numbers::pi,
                                2 * std::numbers::pi);
      // Endpoints to 2 decimals on a small radius leave that much of an angle open.
      EXPECT_NEAR(turned, std::fabs(arc.value) * std::numbers::pi / 200,
                  2 * PX_TOLERANCE / ends.radius);
      const Element& label = only(r, arc.cls, "text");
      std::string prefix = std::string(arc.symbol) + " = ";
      ASSERT_EQ(label.text.substr(0, prefix.size()), prefix);
      std::string digits = label.text.substr(prefix.size());
      ASSERT_EQ(digits.size() - digits.find('.'), 5u) << "4 decimals: " << digits;
      EXPECT_NEAR(number(digits), arc.value, 0.5e-4 + 1e-9);
    }
  }
}

TEST_F(SketchTest, RoundAnglesPrintAsTheConsoleDoes) {
  // A right isosceles triangle: 50, 50 and 100 grads; mirrored, -50 and -50.
  const struct {
    double yP;
    const char *alpha, *beta, *gamma;
  } cases[] = {{50, "\u03b1 = 50.0000", "\u03b2 = 50.0000", "\u03b3 = 100.0000"},
               {-50, "\u03b1 = -50.0000", "\u03b2 = -50.0000", "\u03b3 = 100.0000"}};
  for (const auto& c : cases) {
    Rendered r = render(
        sketch::renderIntersection(onePoint("P", triangle({"1", 0, 0}, {"2", 100, 0}, 50, c.yP))));
    EXPECT_EQ(only(r, "arc-alpha", "text").text, c.alpha);
    EXPECT_EQ(only(r, "arc-beta", "text").text, c.beta);
    EXPECT_EQ(only(r, "arc-gamma", "text").text, c.gamma);
  }
}

// --- The error ellipse: axes to scale times the stated magnification, bearing ---

struct EllipseCase {
  double aMm, bMm, thetaGon;
};

TEST_F(SketchTest, EllipseAxesAndBearingFollowTheFigures) {
  const EllipseCase cases[] = {{12, 5, 0},       {12, 5, 100},       {12, 5, 50},   {30, 3, 150},
                               {7.5, 2, 325},    {0.8, 0.8, 0},      {4, 1, 199.9}, {250, 40, 12.5},
                               {0.03, 0.01, 75}, {50000, 20000, 380}};
  for (const GeometryCase& g : {GEOMETRIES[0], GEOMETRIES[2]}) {
    for (const EllipseCase& c : cases) {
      SCOPED_TRACE(std::string(g.name) + ", a " + std::to_string(c.aMm) + " theta " +
                   std::to_string(c.thetaGon));
      IntersectionInput in = onePoint("P", triangle(g.a, g.b, g.xP, g.yP));
      in.hasEllipse = true;
      in.ellipse = {c.aMm, c.bMm, c.thetaGon};
      Rendered r = render(sketch::renderIntersection(in));
      double scale = number(only(r, "intersection", "g").get("data-scale"));
      const Element& e = only(r, "ellipse", "ellipse");
      EXPECT_EQ(e.get("data-nr"), "P");
      Page p = centre(only(r, "point-p", "circle"));
      EXPECT_NEAR(number(e.get("cx")), p.left, PX_TOLERANCE);
      EXPECT_NEAR(number(e.get("cy")), p.down, PX_TOLERANCE);
      // The magnification as the drawing states it.
      const std::string label = textOf(only(r, "ellipse-label", "text"));
      ASSERT_EQ(label.rfind("ellipse x ", 0), 0u) << label;
      double magnification = number(label.substr(10, label.find(' ', 10) - 10));
      EXPECT_TRUE(isRoundLength(magnification)) << magnification;
      double rx = number(e.get("rx")), ry = number(e.get("ry"));
      EXPECT_NEAR(rx, c.aMm * magnification / 1000 * scale, PX_TOLERANCE + rx * 1e-3);
      EXPECT_NEAR(ry, c.bMm * magnification / 1000 * scale, PX_TOLERANCE + ry * 1e-3);
      // Visible at the drawing's scale, and not larger than the drawing.
      EXPECT_GE(rx, 10);
      EXPECT_LE(rx, 100);
      // rotate(angle cx cy) about its own centre.
      std::string t = e.get("transform");
      ASSERT_EQ(t.rfind("rotate(", 0), 0u) << t;
      std::istringstream in2(t.substr(7, t.size() - 8));
      double degrees, rcx, rcy;
      in2 >> degrees >> rcx >> rcy;
      ASSERT_FALSE(in2.fail()) << t;
      EXPECT_EQ(t.back(), ')');
      EXPECT_NEAR(rcx, number(e.get("cx")), 1e-9);
      EXPECT_NEAR(rcy, number(e.get("cy")), 1e-9);
      if (c.aMm == c.bMm) continue;  // a circle has no bearing
      // The major axis (the rotated +x) must point along the bearing theta: north is
      // up the page (-y), east is +x. An axis has no sense: either way along it.
      double phi = degrees * std::numbers::pi / 180;
      double theta = c.thetaGon * std::numbers::pi / 200;
      double wantX = std::sin(theta), wantY = -std::cos(theta);
      EXPECT_NEAR(std::fabs(std::cos(phi) * wantX + std::sin(phi) * wantY), 1, 1e-6) << t;
    }
  }
}

TEST_F(SketchTest, NoEllipseWithoutFiniteFigures) {
  const EllipseCase cases[] = {{0, 0, 0}, {INFINITY, INFINITY, NAN}, {NAN, NAN, NAN}, {5, 2, NAN}};
  for (const EllipseCase& c : cases) {
    IntersectionInput in = onePoint("P", triangle({"1", 0, 0}, {"2", 100, 0}, 50, 50));
    in.hasEllipse = true;
    in.ellipse = {c.aMm, c.bMm, c.thetaGon};
    Rendered r = render(sketch::renderIntersection(in));
    EXPECT_TRUE(withClass(r, "ellipse").empty()) << c.aMm;
    EXPECT_EQ(r.text.find("nan"), std::string::npos);
    EXPECT_EQ(r.text.find("inf"), std::string::npos);
  }
}

// Figures that overflowed or were never formed must not leave "nan" or "inf" in the
// coordinates: the document stays valid and every number in it finite.
TEST_F(SketchTest, NonFiniteInputLeavesOnlyFiniteNumbers) {
  const double big = 1.7e308;  // the extent, twice this, is beyond the doubles
  const struct {
    const char* name;
    SketchPoint a, b;
    double xP, yP;
  } cases[] = {
      {"P infinite", {"1", 0, 0}, {"2", 100, 0}, INFINITY, 50},
      {"A not a number", {"1", NAN, 0}, {"2", 100, 0}, 50, 50},
      {"extent overflows", {"1", -big, -big}, {"2", big, big}, 0, big},
      {"all in one place", {"1", 7, 7}, {"2", 7, 7}, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SketchDetermination d;
    d.a = c.a;
    d.b = c.b;
    d.ok = true;
    d.xP = c.xP;
    d.yP = c.yP;
    IntersectionInput in = onePoint("P", d);
    in.hasEllipse = true;
    in.ellipse = {5, 2, 10};
    std::vector<OverviewPoint> overview = {overviewPoint("1", c.a.x, c.a.y, OverviewKind::Control),
                                           overviewPoint("P", c.xP, c.yP, OverviewKind::New)};
    for (const std::string& svg :
         {sketch::renderIntersection(in), sketch::renderOverview(overview).svg}) {
      Rendered r = render(svg);
      for (const Element* e : r.all) {
        for (const char* key : {"x", "y", "cx", "cy", "x1", "y1", "x2", "y2", "rx", "ry"}) {
          if (e->has(key)) {
            EXPECT_TRUE(std::isfinite(number(e->get(key)))) << e->name << " " << key;
          }
        }
      }
      for (const char* word : {"nan", "inf", "NaN", "Inf"}) {
        EXPECT_EQ(svg.find(word), std::string::npos) << word;
      }
    }
  }
}

// --- Surveyors' texts: any characters, escaped ---

TEST_F(SketchTest, NumbersAndReasonsAreEscaped) {
  const struct {
    const char *a, *b, *p, *reason;
  } cases[] = {
      {"A&1", "<B>", "P\"x'", "rays & <more>"},
      {"&amp;", "]]>", "'", "\"quoted\" 'reason'"},
      {"\u0141\u00f3d\u017a 5", "<!--", "-->", "<![CDATA[x]]>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    IntersectionInput in = onePoint(c.p, triangle({c.a, 0, 0}, {c.b, 100, 0}, 50, 50));
    in.status = PointStatus::Weak;
    in.reason = c.reason;
    Rendered r = render(sketch::renderIntersection(in));
    EXPECT_EQ(only(r, "point-a", "circle").get("data-nr"), c.a);
    EXPECT_EQ(only(r, "point-a", "text").text, c.a);
    EXPECT_EQ(only(r, "point-b", "text").text, c.b);
    EXPECT_EQ(only(r, "point-p", "circle").get("data-nr"), c.p);
    EXPECT_EQ(only(r, "point-p", "text").text, c.p);
    EXPECT_EQ(textOf(only(r, "reason", "text")), std::string(c.p) + ": " + c.reason);

    std::vector<OverviewPoint> overview = {
        overviewPoint(c.a, 0, 0, OverviewKind::Control),
        overviewPoint(c.p, 5, 5, OverviewKind::New, PointStatus::Weak, true)};
    Rendered o = render(sketch::renderOverview(overview).svg);
    // The marks (class point; the legend's symbols are not).
    EXPECT_EQ(only(o, "point", "circle").get("data-nr"), c.p);
    EXPECT_EQ(only(o, "new", "text").text, c.p);
    EXPECT_EQ(only(o, "point", "polygon").get("data-nr"), c.a);
    EXPECT_EQ(only(o, "control", "text").text, c.a);
  }
}

// --- Weak and failed points: their own style, their reason ---

TEST_F(SketchTest, WeakAndFailedPointsShowTheirStyleAndReason) {
  SketchDetermination good = triangle({"1", 0, 0}, {"2", 100, 0}, 50, 50);
  SketchDetermination parallel = good;
  parallel.ok = false;
  parallel.failure = "rays are parallel";
  const struct {
    const char* name;
    PointStatus status;
    SketchDetermination d;
    const char* reason;
    const char* cls;
  } cases[] = {
      {"good", PointStatus::Good, good, "", ""},
      {"weak geometry", PointStatus::Weak, good, "weak: angle at P 12.0000 outside [30, 170]",
       "weak"},
      {"failed", PointStatus::Failed, parallel, "rays are parallel", "failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntersectionInput in = onePoint("9", c.d);
    in.status = c.status;
    in.reason = c.reason;
    Rendered r = render(sketch::renderIntersection(in));
    expectCommonParts(r, number(only(r, "intersection", "g").get("data-scale")));
    for (const char* other : {"weak", "failed"}) {
      if (std::string(other) != c.cls) {
        EXPECT_TRUE(withClass(r, other).empty()) << other;
      }
    }
    if (c.status == PointStatus::Good) {
      EXPECT_TRUE(withClass(r, "reason").empty());
      continue;
    }
    const Element& reason = only(r, "reason", "text");
    EXPECT_TRUE(reason.hasClass(c.cls));
    EXPECT_EQ(reason.get("data-nr"), "9");
    EXPECT_NE(textOf(reason).find(c.reason), std::string::npos) << textOf(reason);
    if (c.status == PointStatus::Weak) {
      // Still drawn where it is, in the weak style.
      EXPECT_TRUE(only(r, "point-p", "circle").hasClass("weak"));
      EXPECT_EQ(withClass(r, "ray", "line").size(), 2u);
    } else {
      // No position: no P, no rays, no arcs; the stations and the base still show.
      EXPECT_TRUE(withClass(r, "point-p").empty());
      EXPECT_TRUE(withClass(r, "ray").empty());
      EXPECT_TRUE(withClass(r, "arc").empty());
      EXPECT_TRUE(only(r, "base", "line").hasClass("failed"));
      EXPECT_EQ(withClass(r, "control", "circle").size(), 2u);
    }
  }
}

// --- A point with a check: every determination and the mean ---

TEST_F(SketchTest, CheckedPointShowsEveryDeterminationAndTheMean) {
  // Three bases around P (100, 100); each determination a few centimetres off, and
  // one base that failed.
  std::vector<SketchDetermination> dets = {
      triangle({"1", 0, 0}, {"2", 200, 0}, 100.03, 100.01),
      triangle({"2", 200, 0}, {"3", 200, 200}, 99.98, 100.02),
      triangle({"3", 200, 200}, {"4", 0, 200}, 100.00, 99.96),
  };
  SketchDetermination failed = triangle({"4", 0, 200}, {"1", 0, 0}, 100, 100);
  failed.ok = false;
  failed.failure = "rays do not intersect";
  dets.push_back(failed);
  IntersectionInput in;
  in.nr = "P7";
  in.determinations = dets;
  in.hasPosition = true;
  in.xP = (100.03 + 99.98 + 100.00) / 3;
  in.yP = (100.01 + 100.02 + 99.96) / 3;
  in.status = PointStatus::Weak;
  in.reason = "weak: check difference 72.1 mm";
  Rendered r = render(sketch::renderIntersection(in));

  auto marks = withClass(r, "determination", "circle");
  ASSERT_EQ(marks.size(), 3u);
  // The page distance between two determinations is their distance in the field: the
  // scale from base 1-2.
  auto stations = withClass(r, "point-a", "circle");
  ASSERT_EQ(stations.size(), 4u);
  double scale = number(only(r, "intersection", "g").get("data-scale"));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i]->get("data-nr"), "P7");
    Page m = centre(*marks[i]);
    Page a = centre(*stations[i]);
    EXPECT_NEAR(m.left - a.left, (dets[i].yP - dets[i].a.y) * scale, 0.5);
    EXPECT_NEAR(a.down - m.down, (dets[i].xP - dets[i].a.x) * scale, 0.5);
  }
  const Element& mean = only(r, "mean", "circle");
  EXPECT_TRUE(mean.hasClass("point-p"));
  EXPECT_TRUE(mean.hasClass("weak"));
  Page mp = centre(mean);
  Page first = centre(*stations[0]);
  EXPECT_NEAR(mp.left - first.left, in.yP * scale, 0.5);
  EXPECT_NEAR(first.down - mp.down, in.xP * scale, 0.5);
  // Every good base has its rays and angles; the failed one its base and reason.
  EXPECT_EQ(withClass(r, "ray", "line").size(), 6u);
  EXPECT_EQ(withClass(r, "arc-gamma", "path").size(), 3u);
  EXPECT_EQ(withClass(r, "base", "line").size(), 4u);
  const Element& failedReason = only(r, "determination-reason", "text");
  EXPECT_TRUE(failedReason.hasClass("failed"));
  EXPECT_EQ(failedReason.text, "rays do not intersect");
  EXPECT_TRUE(only(r, "reason", "text").hasClass("weak"));
  EXPECT_NE(textOf(only(r, "reason", "text")).find("check difference 72.1 mm"), std::string::npos);
  // Labels tell the determinations apart.
  std::vector<std::string> labels;
  for (const Element* e : withClass(r, "determination", "text")) labels.push_back(e->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"P7 (1)", "P7 (2)", "P7 (3)"}));
}

// --- The overview of a run ---

// Each kind of point in its own symbol at its place: a known point a triangle, a new
// one a dot, a weak one a ring, a failed one a cross at each place a base gave it
// (none at all without such places: the caller lists it); rays from the stations;
// a legend naming exactly the symbols drawn.
struct OverviewCase {
  const char* name;
  std::vector<OverviewPoint> points;
  std::vector<sketch::OverviewRay> rays;
  std::vector<std::string> legend;
};

OverviewPoint triedPoint(const std::string& nr, std::vector<sketch::SketchPlace> tried) {
  OverviewPoint p = overviewPoint(nr, 0, 0, OverviewKind::New, PointStatus::Failed, false);
  p.tried = std::move(tried);
  return p;
}

TEST_F(SketchTest, OverviewShowsEveryPointAtItsPlace) {
  const sketch::OverviewWords words;
  const OverviewCase cases[] = {
      {"every kind",
       {overviewPoint("1", 1000, 2000, OverviewKind::Control),
        overviewPoint("2", 1000, 2600, OverviewKind::Control),
        overviewPoint("3", 1400, 2300, OverviewKind::Control),
        overviewPoint("10", 1200, 2250, OverviewKind::New),
        overviewPoint("11", 1350, 2500, OverviewKind::New, PointStatus::Weak, true),
        overviewPoint("12", 0, 0, OverviewKind::New, PointStatus::Failed, false),
        triedPoint("13", {{1100, 2400}, {1104, 2397}})},
       {{{1000, 2000}, {1200, 2250}, PointStatus::Good},
        {{1000, 2600}, {1200, 2250}, PointStatus::Good},
        {{1400, 2300}, {1350, 2500}, PointStatus::Weak},
        {{1000, 2600}, {1100, 2400}, PointStatus::Failed}},
       {words.known, words.fresh, words.weak, words.failed, words.ray}},
      // One point alone: no extent, the page still has a finite scale.
      {"one known point",
       {overviewPoint("5", 5431200.5, 7480100.25, OverviewKind::Control)},
       {},
       {words.known}},
      // Points on one north-south line.
      {"a line",
       {overviewPoint("1", 0, 0, OverviewKind::Control),
        overviewPoint("2", 250, 0, OverviewKind::New)},
       {{{0, 0}, {250, 0}, PointStatus::Good}},
       {words.known, words.fresh, words.ray}},
  };
  for (const OverviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    const sketch::OverviewDrawing drawing = sketch::renderOverview(c.points, c.rays);
    EXPECT_TRUE(drawing.unlabelled.empty());
    Rendered r = render(drawing.svg);
    double scale = number(only(r, "overview", "g").get("data-scale"));
    EXPECT_GT(scale, 0);
    expectCommonParts(r, scale);
    // The page place of a point in metres, from the first point drawn.
    const Element* firstMark = nullptr;
    sketch::SketchPlace firstPlace;
    const auto expectAt = [&](const Element& mark, sketch::SketchPlace place) {
      if (firstMark == nullptr) {
        firstMark = &mark;
        firstPlace = place;
      }
      Page m = centre(mark), f = centre(*firstMark);
      EXPECT_NEAR(m.left - f.left, (place.y - firstPlace.y) * scale,
                  0.05 + 1e-3 * std::fabs(m.left - f.left));
      EXPECT_NEAR(f.down - m.down, (place.x - firstPlace.x) * scale,
                  0.05 + 1e-3 * std::fabs(m.down - f.down));
      EXPECT_GE(m.left, 0);
      EXPECT_LE(m.left, sketch::PAGE_WIDTH);
      EXPECT_GE(m.down, 0);
      EXPECT_LE(m.down, sketch::PAGE_HEIGHT);
    };
    for (const OverviewPoint& p : c.points) {
      SCOPED_TRACE(p.point.nr);
      std::vector<const Element*> marks, labels;
      for (const Element* e : r.all) {
        if (!e->has("data-nr") || e->get("data-nr") != p.point.nr) continue;
        (e->name == "text" ? labels : marks).push_back(e);
      }
      if (!p.hasPosition && p.tried.empty()) {
        EXPECT_TRUE(marks.empty());
        EXPECT_TRUE(labels.empty());
        continue;
      }
      ASSERT_EQ(labels.size(), 1u);
      EXPECT_EQ(labels[0]->text, p.point.nr);
      if (!p.hasPosition) {
        ASSERT_EQ(marks.size(), p.tried.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
          EXPECT_EQ(marks[i]->name, "path");
          EXPECT_TRUE(marks[i]->hasClass("tried"));
          EXPECT_TRUE(marks[i]->hasClass("failed"));
          // The cross's two strokes meet at the place.
          std::istringstream d(marks[i]->get("d"));
          std::string m, l;
          double x1, y1, x2, y2;
          d >> m >> x1 >> y1 >> l >> x2 >> y2;
          Element dot;
          dot.name = "circle";
          dot.attributes = {{"cx", std::to_string((x1 + x2) / 2)},
                            {"cy", std::to_string((y1 + y2) / 2)}};
          expectAt(dot, p.tried[i]);
        }
        continue;
      }
      ASSERT_EQ(marks.size(), 1u);
      const bool known = p.kind == OverviewKind::Control;
      EXPECT_EQ(marks[0]->name, known ? "polygon" : "circle");
      EXPECT_TRUE(marks[0]->hasClass(known ? "control" : "new"));
      EXPECT_EQ(marks[0]->hasClass("weak"), p.status == PointStatus::Weak);
      expectAt(*marks[0], {p.point.x, p.point.y});
    }
    // Each ray from its station's place to its point's, in the point's status.
    const auto rayLines = withClass(r, "ray", "line");
    std::vector<const Element*> drawnRays;
    for (const Element* e : rayLines) {
      if (!e->hasClass("legend-symbol")) drawnRays.push_back(e);
    }
    ASSERT_EQ(drawnRays.size(), c.rays.size());
    for (std::size_t i = 0; i < c.rays.size(); ++i) {
      const Element& line = *drawnRays[i];
      Element from, to;
      from.attributes = {{"cx", line.get("x1")}, {"cy", line.get("y1")}};
      to.attributes = {{"cx", line.get("x2")}, {"cy", line.get("y2")}};
      expectAt(from, c.rays[i].from);
      expectAt(to, c.rays[i].to);
      EXPECT_EQ(line.hasClass("weak"), c.rays[i].status == PointStatus::Weak);
      EXPECT_EQ(line.hasClass("failed"), c.rays[i].status == PointStatus::Failed);
    }
    std::vector<std::string> legend;
    for (const Element* e : withClass(r, "legend", "text")) legend.push_back(e->text);
    EXPECT_EQ(legend, c.legend);
  }
}

// --- The XML reader itself must refuse what is not well-formed ---

TEST(StrictXml, RefusesMalformedDocuments) {
  const char* bad[] = {
      "<svg>",
      "<svg></g>",
      "<svg a=\"1\" a=\"2\"/>",
      "<svg a=\"x<y\"/>",
      "<svg>a & b</svg>",
      "<svg>&nbsp;</svg>",
      "<svg a=1/>",
      "<svg/><svg/>",
      "<svg><g></svg></g>",
      "<svg a=\"\"b=\"\"/>",
      "<svg>]]></svg>",
      "<svg>\x01</svg>",
  };
  for (const char* text : bad) {
    EXPECT_THROW(strict_xml::parse(text), strict_xml::ParseError) << text;
  }
  Element e =
      strict_xml::parse("<?xml version=\"1.0\"?>\n<svg a='&lt;&#38;&#x41;'>x&amp;y<g/></svg>");
  EXPECT_EQ(e.get("a"), "<&A");
  EXPECT_EQ(e.text, "x&y");
  EXPECT_EQ(e.children.size(), 1u);
}

}  // namespace
