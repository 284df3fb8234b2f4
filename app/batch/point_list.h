// One line of a point list, `nr x y [h] [code]`: the form --points reads and the
// list output writes, so that the results of one run are the known points of the
// next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/row_parser.h"

namespace batch {

// True when `nr` reads back from the first field of a list line as itself. It must
// not be empty, and it must hold no blank, tab or other control byte (they split the
// field, or make it something else on the screen), no `#` (a comment starts there),
// no `;` or `,` (either would change the separator the list's first line decides),
// and must not start with the UTF-8 byte order mark (skipped before a first line).
bool fitsPointList(std::string_view nr);

struct ListPoint {
  std::string_view nr;
  double x = 0, y = 0;
};

// Reads the content of one list line (no line end, no comment; not blank) split by
// `separator`. Returns the problem, its fields quoted for a message, or an empty
// text when `point` holds the line's point. `fields` is the caller's scratch.
std::string readListPoint(std::string_view content, Separator separator,
                          std::vector<std::string_view>& fields, ListPoint& point);

}  // namespace batch
