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
};

// Where a list line's nr, x and y are (-1: a header named none); h, code and any
// further field are not read.
struct ListLayout {
  int nr = 0, x = 1, y = 2;
};
inline constexpr LineShape LIST_SHAPE{3, SIZE_MAX, 0x6u};

// The fields of a list's first line as a header (see readHeader): it names `nr x y
// [h] [code]` in any order, x or y where a line has its coordinates. Unknown names
// stand for nr, x and y where those are not named, as `note` says.
Header readListHeader(const std::vector<std::string_view>& fields, bool decimalComma,
                      ListLayout& layout, Text& note);

// Reads the content of one list line (no line end, no comment; not blank) split by
// `separator`, a decimal comma taken wherever that is not a comma. Returns the
// problem, its fields quoted for a message, or an empty text when `point` holds the
// line's point. `fields` is the caller's scratch.
Text readListPoint(std::string_view content, Separator separator, const ListLayout& layout,
                   std::vector<std::string_view>& fields, ListPoint& point);

}  // namespace batch
