// Labels on crowded pages: never over one another, a mark or a fixed text, never off
// the page; further out with a leader where the near places are taken; left out
// (and, on the overview, named beside it) where nothing within reach is free. Then
// the same on whole sketches, read back from their SVG.
#include "sketch/label_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "numerics/extended_arithmetic.h"
#include "sketch/frame.h"
#include "sketch/intersection_sketch.h"
#include "sketch/overview_sketch.h"
#include "sketch/strict_xml.h"

namespace {

using sketch::Box;
using sketch::LabelPlacer;
using sketch::LabelSpot;
using sketch::PagePoint;

constexpr Box PAGE{0, 0, sketch::PAGE_WIDTH, sketch::PAGE_HEIGHT};

// "P7" and the like, appended (GCC 12 warns of a literal + to_string at -O3).
std::string numbered(const char* prefix, int n) {
  std::string name = prefix;
  name += std::to_string(n);
  return name;
}

struct Mark {
  PagePoint at;
  std::string label;
};

struct CrowdedCase {
  const char* name;
  double fontSize;
  std::vector<Mark> marks;
  std::vector<Box> fixed;  // texts already on the page
  std::vector<std::pair<PagePoint, PagePoint>> lines;
  bool allFit;  // whether every label must find a place
};

std::vector<Mark> onOneSpot(int count) {
  std::vector<Mark> marks;
  for (int i = 1; i <= count; ++i) marks.push_back({{320, 320}, numbered("P", i)});
  return marks;
}

std::vector<Mark> grid(int side, double spacing) {
  std::vector<Mark> marks;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      marks.push_back(
          {{250 + c * spacing, 250 + r * spacing}, std::to_string(1001 + r * side + c)});
  return marks;
}

std::vector<Mark> alongTheTop() {
  std::vector<Mark> marks;
  for (int i = 0; i < 40; ++i) marks.push_back({{10.0 + 15 * i, 6}, std::to_string(i)});
  return marks;
}

std::vector<Mark> longAndShort() {
  std::vector<Mark> marks;
  for (int i = 0; i < 12; ++i) {
    const double angle = i * 0.5;
    marks.push_back(
        {{320 + 30 * std::cos(angle), 320 + 30 * std::sin(angle)},
         i % 2 ? numbered("K", i) : numbered("\u0141\u00f3d\u017a-p\u00f3\u0142noc-", i)});
  }
  return marks;
}

const CrowdedCase CASES[] = {
    {"ten marks on one spot", 11, onOneSpot(10), {}, {}, true},
    {"a grid closer than a label", 11, grid(7, 12), {}, {}, false},
    {"a row along the page's top edge", 11, alongTheTop(), {}, {}, false},
    {"long names among short ones", 19, longAndShort(), {}, {}, false},
    {"fixed texts round a spot, one gap left",
     19,
     {{{320, 320}, "203"}, {{330, 318}, "204"}},
     {{200, 200, 640, 300}, {200, 340, 640, 440}, {0, 200, 300, 440}},
     {},
     false},
    {"lines through every near place",
     19,
     {{{320, 320}, "17"}},
     {},
     {{{0, 300}, {640, 300}},
      {{0, 340}, {640, 340}},
      {{300, 0}, {300, 640}},
      {{345, 0}, {345, 640}}},
     true},
    {"a name wider than the page", 19, {{{320, 320}, std::string(60, 'W')}}, {}, {}, false},
};

double distanceToBox(PagePoint p, const Box& box) {
  const double dx = std::max({box.left - p.left, 0.0, p.left - box.right});
  const double dy = std::max({box.top - p.down, 0.0, p.down - box.bottom});
  return std::hypot(dx, dy);
}

// Whether the segment passes through the box's inside (its ends may touch it).
bool crosses(PagePoint p, PagePoint q, const Box& box) {
  for (int i = 1; i < 200; ++i) {
    const double t = i / 200.0;
    const PagePoint at{p.left + t * (q.left - p.left), p.down + t * (q.down - p.down)};
    if (at.left > box.left + 1e-6 && at.left < box.right - 1e-6 && at.down > box.top + 1e-6 &&
        at.down < box.bottom - 1e-6)
      return true;
  }
  return false;
}

TEST(LabelPlacement, CrowdedPagesNeverOverlap) {
  constexpr double GAP = 2, RADIUS = 5;
  for (const CrowdedCase& c : CASES) {
    SCOPED_TRACE(c.name);
    LabelPlacer placer(PAGE, c.fontSize, GAP);
    std::vector<Box> obstacles = c.fixed;
    for (const Mark& m : c.marks) {
      obstacles.push_back(
          {m.at.left - RADIUS, m.at.down - RADIUS, m.at.left + RADIUS, m.at.down + RADIUS});
    }
    for (const Box& box : obstacles) placer.block(box);
    for (const auto& [from, to] : c.lines) placer.avoid(from, to);
    std::vector<std::pair<LabelSpot, const Mark*>> placed;
    std::size_t missing = 0;
    for (const Mark& m : c.marks) {
      const std::optional<LabelSpot> spot =
          placer.place(m.at, std::numbers::sqrt2 * (RADIUS + GAP), m.label);
      if (spot) {
        placed.push_back({*spot, &m});
      } else {
        ++missing;
      }
    }
    if (c.allFit) {
      EXPECT_EQ(missing, 0u);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto& [spot, mark] = placed[i];
      SCOPED_TRACE(mark->label);
      // The box is the text's as written from the spot.
      const Box text = sketch::textBox(spot.x, spot.baseline, mark->label, c.fontSize);
      EXPECT_NEAR(text.left, spot.box.left, 1e-9);
      EXPECT_NEAR(text.top, spot.box.top, 1e-9);
      EXPECT_NEAR(text.right, spot.box.right, 1e-9);
      EXPECT_NEAR(text.bottom, spot.box.bottom, 1e-9);
      EXPECT_GE(spot.box.left, PAGE.left);
      EXPECT_GE(spot.box.top, PAGE.top);
      EXPECT_LE(spot.box.right, PAGE.right);
      EXPECT_LE(spot.box.bottom, PAGE.bottom);
      for (const Box& obstacle : obstacles) {
        EXPECT_FALSE(spot.box.grown(GAP * 0.999).overlaps(obstacle))
            << obstacle.left << " " << obstacle.top;
      }
      for (std::size_t j = 0; j < placed.size(); ++j) {
        if (j == i) continue;
        EXPECT_FALSE(spot.box.grown(GAP * 0.999).overlaps(placed[j].first.box))
            << placed[j].second->label;
        if (spot.leader) {
          EXPECT_FALSE(crosses(spot.leaderFrom, spot.leaderTo, placed[j].first.box))
              << "leader over " << placed[j].second->label;
        }
      }
      if (spot.leader) {
        // From the mark's neighbourhood to the label's edge.
        EXPECT_NEAR(distanceToBox(spot.leaderTo, spot.box), 0, 1e-9);
        EXPECT_LE(
            std::hypot(spot.leaderFrom.left - mark->at.left, spot.leaderFrom.down - mark->at.down),
            std::numbers::sqrt2 * (RADIUS + GAP) + 1e-9);
      } else {
        // Beside its mark: within a gap or two of its clearance.
        EXPECT_LE(distanceToBox(mark->at, spot.box),
                  std::numbers::sqrt2 * (RADIUS + GAP) + 2 * GAP);
      }
      for (const auto& [from, to] : c.lines) {
        EXPECT_FALSE(crosses(from, to, spot.box)) << "a line through the label";
      }
    }
    // The page's width of W cannot be placed; everything else in the table fits
    // somewhere, the crowded ones not all of it.
    if (c.marks.size() == 1 && c.marks[0].label.size() == 60) {
      EXPECT_EQ(missing, 1u);
    }
  }
}

// Beside the mark where that is free: no leader, and up and to the right first.
TEST(LabelPlacement, AFreeMarkIsLabelledBesideIt) {
  LabelPlacer placer(PAGE, 11, 2);
  placer.block({315, 315, 325, 325});
  const std::optional<LabelSpot> spot = placer.place({320, 320}, 10, "101");
  ASSERT_TRUE(spot);
  EXPECT_FALSE(spot->leader);
  EXPECT_GT(spot->box.left, 320);
  EXPECT_LT(spot->box.bottom, 320);
  // A second label for the same place takes another side.
  const std::optional<LabelSpot> second = placer.place({320, 320}, 10, "102");
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->box.overlaps(spot->box));
}

// Where every side of a mark is taken, the label stands off with a leader.
TEST(LabelPlacement, StandsOffWithALeaderWhenTheNearPlacesAreTaken) {
  LabelPlacer placer(PAGE, 11, 2);
  placer.block({315, 315, 325, 325});
  // A ring of fixed boxes round the mark, one text's height deep.
  placer.block({240, 280, 400, 312});
  placer.block({240, 328, 400, 360});
  placer.block({240, 312, 312, 328});
  placer.block({328, 312, 400, 328});
  const std::optional<LabelSpot> spot = placer.place({320, 320}, 8, "7");
  ASSERT_TRUE(spot);
  EXPECT_TRUE(spot->leader);
  EXPECT_NEAR(distanceToBox(spot->leaderTo, spot->box), 0, 1e-9);
}

TEST(LabelPlacement, TextEstimate) {
  // Characters, not bytes: Polish and Greek letters count one, wide ones two, a
  // stray byte of no character one.
  EXPECT_EQ(sketch::characterWidths("\u03b1 = 1"), 5);
  EXPECT_EQ(sketch::characterWidths("\u0141\u00f3d\u017a"), 4);
  EXPECT_EQ(sketch::characterWidths("\u6e2c\u91cf"), 4);
  EXPECT_EQ(sketch::characterWidths("a\xff\xc5"), 3);
  EXPECT_DOUBLE_EQ(sketch::textWidth("12345", 10), 5 * sketch::ADVANCE_EM * 10);
  const Box end = sketch::textBox(100, 50, "ab", 10, true);
  EXPECT_DOUBLE_EQ(end.right, 100);
  EXPECT_DOUBLE_EQ(end.left, 100 - 2 * sketch::ADVANCE_EM * 10);
  EXPECT_LT(end.top, 50 - 0.9 * 10);
  EXPECT_GT(end.bottom, 50 + 0.2 * 10);
}

TEST(LabelPlacement, WrappedLinesFitAndGiveTheTextBack) {
  const struct {
    const char* text;
    double width;
  } cases[] = {
      {"201: weak: angle at P 13.7844 gon outside [30, 170]", 200},
      {"short", 600},
      {"a-word-far-wider-than-any-line-of-the-page and more", 120},
      {"\u0141\u00f3d\u017a \u015bwi\u0119ta \u017c\u00f3\u0142ta", 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = sketch::wrappedLines(c.text, c.width, 10);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    std::string glued;
    for (const std::string& line : lines) {
      EXPECT_LE(sketch::textWidth(line, 10), c.width) << line;
      EXPECT_FALSE(line.empty());
      joined += (joined.empty() ? "" : " ") + line;
      glued += line;
    }
    std::string bare = c.text;
    std::erase(bare, ' ');
    std::string gluedBare = glued;
    std::erase(gluedBare, ' ');
    // Every character kept, in order, none split.
    EXPECT_EQ(gluedBare, bare);
    if (std::string(c.text).find("far-wider") == std::string::npos) {
      EXPECT_EQ(joined, c.text);
    }
  }
}

// ---- Whole sketches: every text box, as its x, y and letters give it ----

using strict_xml::Element;

struct Drawn {
  std::vector<std::pair<Box, std::string>> texts;
  std::vector<Box> marks;
};

double attribute(const Element& e, const char* key) {
  return std::stod(e.get(key));
}

// The font size the sketch's sheet gives its texts.
double fontSizeOf(const std::string& svg) {
  const std::size_t at = svg.find("font-size:");
  return std::stod(svg.substr(at + 10));
}

void collect(const Element& e, double fontSize, Drawn& drawn) {
  if (e.name == "text") {
    const bool end = e.hasClass("ellipse-label");
    if (e.children.empty()) {
      drawn.texts.push_back(
          {sketch::textBox(attribute(e, "x"), attribute(e, "y"), e.text, fontSize, end), e.text});
    }
    for (const Element& line : e.children) {
      drawn.texts.push_back(
          {sketch::textBox(attribute(line, "x"), attribute(line, "y"), line.text, fontSize, end),
           line.text});
    }
    return;
  }
  const bool mark = e.hasClass("point") || e.hasClass("determination");
  if (mark && e.name == "circle") {
    const double r = attribute(e, "r");
    drawn.marks.push_back({attribute(e, "cx") - r, attribute(e, "cy") - r, attribute(e, "cx") + r,
                           attribute(e, "cy") + r});
  }
  for (const Element& child : e.children) collect(child, fontSize, drawn);
}

void expectApart(const std::string& svg) {
  Drawn drawn;
  collect(strict_xml::parse(svg), fontSizeOf(svg), drawn);
  ASSERT_FALSE(drawn.texts.empty());
  for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
    const auto& [box, text] = drawn.texts[i];
    EXPECT_GE(box.left, 0) << text;
    EXPECT_LE(box.right, sketch::PAGE_WIDTH) << text;
    for (std::size_t j = i + 1; j < drawn.texts.size(); ++j)
      EXPECT_FALSE(box.overlaps(drawn.texts[j].first)) << text << " over " << drawn.texts[j].second;
    for (const Box& mark : drawn.marks)
      EXPECT_FALSE(box.overlaps(mark))
          << text << " over the mark at " << mark.left << " " << mark.top;
  }
}

class WholeSketches : public ::testing::Test {
 protected:
  void SetUp() override { initNumericEnvironment(); }
};

// A point with eight bases round it, each station named at length, weak, with its
// ellipse: every text the sketch keeps stands clear.
TEST_F(WholeSketches, ACrowdedIntersectionKeepsItsTextsApart) {
  sketch::IntersectionInput in;
  in.nr = "P-1234";
  in.hasPosition = true;
  in.xP = 1000;
  in.yP = 2000;
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4, b = a + std::numbers::pi / 3;
    sketch::SketchDetermination d;
    d.a = {numbered("ST-", i), 1000 + 300 * std::cos(a), 2000 + 300 * std::sin(a)};
    d.b = {numbered("ST-", i + 1), 1000 + 280 * std::cos(b), 2000 + 280 * std::sin(b)};
    d.ok = true;
    d.xP = 1000 + 0.01 * i;
    d.yP = 2000 - 0.01 * i;
    d.alphaGon = 60.1234 + i;
    d.betaGon = 55.4321 + i;
    d.gammaGon = 84.4445 - 2 * i;
    in.determinations.push_back(d);
  }
  in.status = sketch::PointStatus::Weak;
  in.reason = "weak: check difference 72.1 mm beyond 50 mm, and the angle at P below 30 gon";
  in.hasEllipse = true;
  in.ellipse = {12, 5, 30};
  expectApart(sketch::renderIntersection(in));
}

// Sixty points where one would fit: the labels that find room are apart, the others
// are left out and named, each point once in the one or the other.
TEST_F(WholeSketches, ACrowdedOverviewLeavesOutWhatCannotFitAndSaysWhich) {
  std::vector<sketch::OverviewPoint> points;
  for (int i = 0; i < 60; ++i) {
    sketch::OverviewPoint p;
    p.point = {numbered("N", i), 5000 + 0.5 * (i % 8), 7000 + 0.5 * (i / 8)};
    points.push_back(p);
  }
  for (int i = 0; i < 3; ++i) {
    sketch::OverviewPoint p;
    p.point = {numbered("K", i), 4000.0 + 1000 * i, 6000.0 + 900 * (i % 2)};
    p.kind = sketch::OverviewKind::Control;
    points.push_back(p);
  }
  const sketch::OverviewDrawing drawing = sketch::renderOverview(points);
  expectApart(drawing.svg);
  EXPECT_FALSE(drawing.unlabelled.empty());
  const Element root = strict_xml::parse(drawing.svg);
  for (const sketch::OverviewPoint& p : points) {
    std::size_t labels = 0;
    for (const Element* e : strict_xml::allElements(root))
      if (e->name == "text" && e->has("data-nr") && e->get("data-nr") == p.point.nr) ++labels;
    const std::size_t listed =
        std::count(drawing.unlabelled.begin(), drawing.unlabelled.end(), p.point.nr);
    EXPECT_EQ(labels + listed, 1u) << p.point.nr;
  }
  // The known points are labelled before the crowd takes the room.
  for (const char* known : {"K0", "K1", "K2"})
    EXPECT_EQ(std::count(drawing.unlabelled.begin(), drawing.unlabelled.end(), known), 0);
}

}  // namespace
