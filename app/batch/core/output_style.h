// How the results are to be written: the form chosen, its figures' decimals and
// separators, and the columns of the table forms by their header names. The options
// decide it; the forms write by it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/angle_units.h"

namespace batch {

enum class Format { List, Csv, Tsv, Dxf, GeoJson, Html };

// The order of the combined list: the known points as their lists give them and then
// the new points as the rows give them, or every point by its number.
enum class ListOrder { Input, Number };

// Every line the program writes ends so: LF, or CR LF from the Windows program.
#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

// DXF: the scale a drawing is sized for by default, 1:500 (a label 1 m high).
inline constexpr int DEFAULT_SCALE = 500;

struct OutputStyle {
  Format format = Format::List;
  int decimals = 3;
  char delimiter = ',';       // CSV: ',' or ';' (with decimal commas); TSV: tab
  bool decimalComma = false;  // CSV after ';' input, or --decimal-comma
  std::vector<int> columns;   // CSV and TSV: the table's columns written, in order; empty: all
  std::string crs;            // GeoJSON: "EPSG:NNNN" as the user stated it, or empty
  AngleUnit angles = AngleUnit::Gon;  // gamma and theta, and their columns' names
  // The combined list: the known points the results use with the new points (list,
  // CSV, TSV), or drawn and written beside them (DXF, GeoJSON).
  bool combined = false;
  ListOrder order = ListOrder::Input;
  int scale = DEFAULT_SCALE;  // DXF: the plan's scale 1:scale its labels are sized for
};

inline constexpr int LIST_COLUMN_WIDTH = 15;

// The columns of CSV and TSV (and the properties of GeoJSON), by their header names.
inline constexpr int COLUMN_NR = 0;
inline constexpr int COLUMN_X = 1;
inline constexpr int COLUMN_Y = 2;
inline constexpr int COLUMN_GAMMA = 3, COLUMN_DIFF = 4, COLUMN_MX = 5, COLUMN_THETA = 10;
inline constexpr int COLUMN_STATUS = 11;
inline constexpr int TABLE_COLUMN_COUNT = COLUMN_STATUS + 1;
int tableColumnCount();
// A column's name in the unit of the angles: an angle's column (gamma_gon,
// theta_gon) ends in the unit's word, `_deg` with deg and dms.
std::string columnName(std::string_view name, AngleUnit angles);
std::string tableColumnName(int column, AngleUnit angles);
// The column of a header name in the unit of the angles, or -1.
int tableColumn(std::string_view name, AngleUnit angles);

}  // namespace batch
