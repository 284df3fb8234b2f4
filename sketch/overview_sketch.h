// The overview of a whole run: every control point and new point with its number,
// each kind in its own symbol, the rays from the stations to the points they
// determined, a legend, north arrow and scale bar. Failed new points that have no
// position at all are left for the caller to list beside the drawing.
#pragma once

#include <string>
#include <vector>

#include "sketch/frame.h"
#include "sketch/sketch_input.h"

namespace sketch {

struct OverviewDrawing {
  std::string svg;
  // The numbers of the points drawn without their label, which found no free place
  // in a crowded part of the drawing: the caller names them beside it.
  std::vector<std::string> unlabelled;
};

// The SVG document, classed and numbered as renderIntersection's; the scale bar's
// length is written with the number text, under the caller's numeric environment.
// `alsoInFrame`: places the frame takes in besides the points' (the corners of a
// run of which only some points are drawn), with no mark of their own.
OverviewDrawing renderOverview(const std::vector<OverviewPoint>& points,
                               const std::vector<OverviewRay>& rays = {},
                               const std::vector<PlaneXY>& alsoInFrame = {},
                               const OverviewWords& words = {});

}  // namespace sketch
