// The sketch of one intersected point: its base(s), rays, angles, error ellipse, and
// for a point with a check every determination beside the mean.
#pragma once

#include <string>

#include "sketch/sketch_input.h"

namespace sketch {

// The SVG document (self-contained, no external references). Every element carries a
// class; those that belong to a point carry its number in data-nr. The root carries
// the drawing's scale (data-scale, px per metre) and, with an ellipse, its
// magnification (data-magnification), so that a reader can measure the drawing.
//
// The figures are written with the number text, under the calling thread's numeric
// environment (initNumericEnvironment first, as for any number text).
std::string renderIntersection(const IntersectionInput& input);

// The magnification of an ellipse of semi-major axis `aMm` drawn at `scale` px per
// metre: a round 1, 2 or 5 x 10^n that makes it about ELLIPSE_TARGET_PX long; 0 when
// there is nothing to draw (a non-positive or non-finite axis, or one too small to be
// magnified into the double range).
inline constexpr double ELLIPSE_TARGET_PX = 40;
double ellipseMagnification(double aMm, double scale);

}  // namespace sketch
