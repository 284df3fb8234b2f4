// The mark of a point on a sketch: a small circle with the point's number beside it.
#pragma once

#include <string>

#include "sketch/frame.h"
#include "sketch/svg_text.h"

namespace sketch {

// A circle of class `classes` at `at` and a label of class "label" beside it, both
// carrying the point's number `nr` in data-nr.
void drawMark(SvgWriter& svg, PagePoint at, const std::string& classes, const std::string& nr,
              const std::string& label);

}  // namespace sketch
