// The known points of the by-reference form: the --points list, and every point the
// run computes, which later rows may use as A or B.
#pragma once

#include <string>
#include <unordered_map>

namespace batch {

struct KnownPoint {
  double x, y;
};
using PointMap = std::unordered_map<std::string, KnownPoint>;

// Reads the list `name`: `nr x y [h] [code]` a line, the separator decided by its
// first line, whatever the rows use. Any bad line is a usage error.
PointMap loadKnownPoints(const std::string& name);

}  // namespace batch
