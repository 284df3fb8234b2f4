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

}  // namespace batch
