// Writes sketches whose point numbers and reasons hold every character XML reserves,
// for an XML reader other than the tests' own: FOLDER/NAME.svg, and beside it
// NAME.nr with the new point's number as given, which the reader must get back.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "numerics/extended_arithmetic.h"
#include "sketch/intersection_sketch.h"
#include "sketch/overview_sketch.h"

namespace {

using namespace sketch;

SketchDetermination determination(const std::string& a, const std::string& b, double shift) {
  SketchDetermination d;
  d.a = {a, 0, 0};
  d.b = {b, 100, shift};
  d.ok = true;
  d.xP = 50 + shift / 1000;
  d.yP = 50;
  d.alphaGon = 50;
  d.betaGon = 50;
  d.gammaGon = 100;
  return d;
}

void write(const std::string& folder, const std::string& name, const std::string& nr,
           const std::string& svg) {
  std::ofstream(folder + "/" + name + ".svg", std::ios::binary) << svg;
  std::ofstream(folder + "/" + name + ".nr", std::ios::binary) << nr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sample_sketches FOLDER\n";
    return 2;
  }
  initNumericEnvironment();
  const std::string folder = argv[1];
  const struct {
    const char* name;
    const char* nr;
    PointStatus status;
    const char* reason;
  } cases[] = {
      {"markup", "<P&7>", PointStatus::Weak, "weak: \"gamma\" < 30 & 'check' > 50 mm"},
      {"entities", "&amp;&lt;", PointStatus::Good, ""},
      {"cdata_end", "]]>", PointStatus::Failed, "<![CDATA[ rays are parallel ]]>"},
      {"comment", "--><!--", PointStatus::Weak, "-->"},
      {"polish", "\u0141\u00f3d\u017a-\u015awi\u0119ta 12", PointStatus::Good, ""},
  };
  for (const auto& c : cases) {
    IntersectionInput in;
    in.nr = c.nr;
    in.determinations = {determination(c.reason, c.nr, 0), determination("'", "\"", 3)};
    in.status = c.status;
    in.reason = c.reason;
    in.hasPosition = c.status != PointStatus::Failed;
    in.xP = 50;
    in.yP = 50;
    in.hasEllipse = true;
    in.ellipse = {10, 4, 33};
    write(folder, c.name, c.nr, renderIntersection(in));

    OverviewPoint control, point;
    control.point = {c.reason, 0, 0};
    control.kind = OverviewKind::Control;
    point.point = {c.nr, 10, 20};
    point.status = c.status;
    point.hasPosition = c.status != PointStatus::Failed;
    // A failed point shows where each of its bases put it.
    if (!point.hasPosition) point.tried = {{10, 20}, {10.5, 20.5}};
    write(folder, std::string(c.name) + "_overview", c.nr,
          renderOverview({control, point}, {{{0, 0}, {10, 20}, c.status}}).svg);
  }
  return 0;
}
