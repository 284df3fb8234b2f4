// The text of the results: the point list, and CSV or TSV with every figure.
#pragma once

#include <string>
#include <string_view>

#include "app/batch/angle_units.h"
#include "app/batch/row_compute.h"

namespace batch {

enum class Format { List, Csv, Tsv };

// Every line the program writes ends so: LF, or CR LF from the Windows program.
#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

struct OutputStyle {
  Format format = Format::List;
  int decimals = 3;
  char delimiter = ',';               // CSV: ',' or ';' (with decimal commas); TSV: tab
  bool decimalComma = false;          // CSV after ';' input
  AngleUnit angles = AngleUnit::Gon;  // gamma and theta, and their columns' names
};

inline constexpr int LIST_COLUMN_WIDTH = 15;

// A column's name in the unit of the angles: an angle's column (gamma_gon,
// theta_gon) ends in the unit's word, `_deg` with deg and dms.
std::string columnName(std::string_view name, AngleUnit angles);

// The CSV or TSV header line; nothing for the list.
void appendHeader(std::string& out, const OutputStyle& style);

// The line of a computed point. In the list a weak point's reason follows as a
// comment (`  # weak: ...`), which --points skips.
void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point);

// The line of a failed row: CSV and TSV only; the list has none.
void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     std::string_view reason);

}  // namespace batch
