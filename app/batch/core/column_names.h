// The names a header may give its columns: what surveyors and their spreadsheets
// write over a field book or a point list, in Polish or English, in UTF-8 or in
// Windows-1250 text, with or without a unit.
#pragma once

#include <string_view>

namespace batch {

enum class ColumnName {
  Unknown,
  Nr,
  XA,
  YA,
  XB,
  YB,
  A,
  B,
  Alpha,
  Beta,
  MAlpha,
  MBeta,
  X,
  Y,
  H,
  Code,
  // A point list's status column (known, new, weak): read by its name and left aside.
  Status
};

// The column `field` names. Letters are compared without case (ASCII, and the
// Polish and Greek letters of the names); the whole name is tried first, then the
// name without a bracketed unit (`X [m]`) or a trailing unit word (m, g, gon, cc, °).
ColumnName columnNamed(std::string_view field);

}  // namespace batch
