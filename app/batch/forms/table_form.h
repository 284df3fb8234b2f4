// The point list (the form --points reads back) and the tables for spreadsheets:
// CSV, quoted as RFC 4180 asks where it must be, and TSV.
#pragma once

#include <string>
#include <string_view>

#include "app/batch/forms/figures_text.h"

namespace batch {

// CSV and TSV: the line of column names; the list has none.
void appendTableHeader(std::string& out, const OutputStyle& style);

// The line of a computed point. In the list a weak point's reason follows as a
// comment (`  # weak: ...`), which --points skips.
void appendTablePoint(std::string& out, const OutputStyle& style, std::string_view nr,
                      const PointResult& point);

// CSV and TSV: the line of a failed row; the list has none.
void appendTableFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                          const Text& reason);

// The combined list: the known points the results use and the new points, in the
// columns `nr x y h code status` of a point list, so that --points reads it back
// (its header names them). A line is a known point's (h and code from its list) or
// a new point's (no h, no code; status new, or the weak reason).
struct CombinedLine {
  std::string_view nr;
  double x = 0, y = 0;
  bool hasH = false;
  double h = 0;
  std::string_view code;
  bool known = false;
  const Text* weak = nullptr;  // a new point's weak reason, or null
};
void appendCombinedHeader(std::string& out, const OutputStyle& style);
void appendCombinedLine(std::string& out, const OutputStyle& style, const CombinedLine& line);

}  // namespace batch
