#include "sketch/point_marks.h"

namespace sketch {

void drawMark(SvgWriter& svg, PagePoint at, const std::string& classes, const std::string& nr,
              const std::string& label) {
  svg.empty("circle", attr("class", classes) + attr("data-nr", nr) + attr("cx", at.left) +
                          attr("cy", at.down) + attr("r", 4.0));
  svg.withText("text",
               attr("class", "label " + classes) + attr("data-nr", nr) + attr("x", at.left + 7) +
                   attr("y", at.down - 7),
               label);
}

}  // namespace sketch
