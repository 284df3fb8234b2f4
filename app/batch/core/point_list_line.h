// One line of a point list, `nr x y [h] [code]`: the form --points reads and the
// list output writes, so that the results of one run are the known points of the
// next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/row_parser.h"

namespace batch {

struct ListPoint {
  std::string_view nr;
  double x = 0, y = 0;
  // The height, when the line gives one: an empty field and "-" (how the combined
  // list writes a height it does not know) give none.
  bool hasH = false;
  double h = 0;
  std::string_view code;  // empty, or "-" read as none
};

// A known point as its list gives it, kept for the combined list and the drawings
// that show the known points beside the new ones.
struct ListedPoint {
  std::string nr;
  double x = 0, y = 0;
  bool hasH = false;
  double h = 0;
  std::string code;
};

// Where a list line's fields are (-1: a header named none). Without a header h and
// code are the 4th and 5th fields; under one they are read by their names alone, as
// the m_ columns of the rows are. Any further field is not read.
struct ListLayout {
  int nr = 0, x = 1, y = 2, h = 3, code = 4;
};
inline constexpr LineShape LIST_SHAPE{3, SIZE_MAX, 0x6u};

// The fields of a list's first line as a header (see readHeader): it names `nr x y
// [h] [code] [status]` in any order (status, which the combined list writes, is
// left aside), x or y where a line has its coordinates. Unknown names
// stand for nr, x and y where those are not named, as `note` says.
Header readListHeader(const std::vector<std::string_view>& fields, bool decimalComma,
                      ListLayout& layout, Text& note);

// Reads the content of one list line (no line end, no comment; not blank) split by
// `separator`, a decimal comma taken wherever that is not a comma. An h that is no
// number is the line's problem rather than a code taken for it: a list that leaves
// out h and gives a code in its place would lose the code silently. Returns the
// problem, its fields quoted for a message, or an empty text when `point` holds the
// line's point. `fields` is the caller's scratch.
Text readListPoint(std::string_view content, Separator separator, const ListLayout& layout,
                   std::vector<std::string_view>& fields, ListPoint& point);

}  // namespace batch
