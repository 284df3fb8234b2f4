// The points as an ASCII drawing for CAD (DXF of release 12): a POINT and a TEXT with
// its number for each computed point, on the layer POINTS or, weak, WEAK_POINTS, and
// with the combined list the known points the results use on KNOWN_POINTS, their
// code in a second TEXT. CAD takes east first: the drawing's x is the surveyor's Y,
// its y is X. The header holds the extents of everything drawn ($EXTMIN, $EXTMAX),
// so that the drawing opens where its points are, however far from the origin: the
// form begins last (see ResultsForm::beginsLast), its entities held until the end.
#pragma once

#include <string>
#include <string_view>

#include "app/batch/forms/figures_text.h"

namespace batch {

// (The form itself: makeDxfForm of results_form.h.)

// A label's height in the drawing's metres: 2 mm on a plan at 1:scale.
double dxfTextHeight(int scale);

// A point number as the text of the drawing, in its code page ANSI_1250: the
// characters of UTF-8 that the code page has are written in it, and a character it
// lacks as \U+XXXX (a CAD program shows the character); a control byte and a byte
// of no UTF-8 character become '?'; '%' is written "%%%" and '^' "^ ", so that no
// number reads as one of the text's control codes or as a control byte.
std::string dxfText(std::string_view nr);

}  // namespace batch
