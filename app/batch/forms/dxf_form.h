// The points as an ASCII drawing for CAD (DXF of release 12): a POINT and a TEXT with
// its number for each computed point, on the layer POINTS or, weak, WEAK_POINTS.
// CAD takes east first: the drawing's x is the surveyor's Y, its y is X.
#pragma once

#include <string>
#include <string_view>

#include "app/batch/forms/figures_text.h"

namespace batch {

// The header with the code page, the tables of line types and layers, and the
// opening of the entities.
void appendDxfHeader(std::string& out);
void appendDxfPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                    const PointResult& point);
// The end of the entities and of the file.
void appendDxfFooter(std::string& out);

// A point number as the text of the drawing, in its code page ANSI_1250: the
// characters of UTF-8 that the code page has are written in it, and a character it
// lacks as \U+XXXX (a CAD program shows the character); a control byte and a byte
// of no UTF-8 character become '?'; '%' is written "%%%" and '^' "^ ", so that no
// number reads as one of the text's control codes or as a control byte.
std::string dxfText(std::string_view nr);

}  // namespace batch
