// The overview of a whole run: every control point and new point with its number,
// north arrow and scale bar; failed new points, which have no position, are listed
// with their reasons.
#pragma once

#include <string>
#include <vector>

#include "sketch/frame.h"
#include "sketch/sketch_input.h"

namespace sketch {

// The SVG document, classed and numbered as renderIntersection's; the scale bar's
// length is written with the number text, under the caller's numeric environment.
// `alsoInFrame`: places the frame takes in besides the points' (the corners of a
// run of which only some points are drawn), with no mark of their own.
std::string renderOverview(const std::vector<OverviewPoint>& points,
                           const std::vector<PlaneXY>& alsoInFrame = {});

}  // namespace sketch
