// The mark of a point on a sketch and the labels that name points and angles.
#pragma once

#include <string>

#include "sketch/frame.h"
#include "sketch/label_placement.h"
#include "sketch/svg_text.h"

namespace sketch {

// A circle of radius `radius` and class `classes` at `at`, carrying the point's
// number `nr` in data-nr.
void drawMark(SvgWriter& svg, PagePoint at, double radius, const std::string& classes,
              const std::string& nr);

// The box a mark of `radius` at `at` takes.
Box markBox(PagePoint at, double radius);

// A label placed by a LabelPlacer: its leader line (class "leader") when it stands
// off, then the text of class `classes` carrying `nr` in data-nr.
void drawLabel(SvgWriter& svg, const LabelSpot& spot, const std::string& classes,
               const std::string& nr, const std::string& text, const std::string& extraAttrs = "");

}  // namespace sketch
