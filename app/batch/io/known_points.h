// The known points of the by-reference form: the --points list, and every point the
// run computes, which later rows may use as A or B.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "app/batch/core/point_list_line.h"
#include "app/batch/core/text_encodings.h"

namespace batch {

struct KnownPoint {
  double x, y;
};
using PointMap = std::unordered_map<std::string, KnownPoint>;

// Reads the lists `names` into one: `nr x y [h] [code]` a line, the separator of
// each decided by its first line, whatever the rows use. Any bad line is a usage
// error; so is a number given twice in one list, or in two lists with other
// coordinates (the same doubles as read are the same point, listed again). Each
// list is read in `encoding`, or decided for itself (see LineReader). With `listed`,
// every point also goes there whole (h and code too), once, in the lists' order:
// only the combined list needs them, so that a run without it keeps no more.
PointMap loadKnownPoints(const std::vector<std::string>& names,
                         Encoding encoding = Encoding::Automatic,
                         std::vector<ListedPoint>* listed = nullptr);

}  // namespace batch
