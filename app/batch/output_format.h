// The text of the results: the point list, CSV or TSV with every figure, and the
// points for CAD (DXF) and GIS (GeoJSON). The printable report (HTML) is written by
// html_report.h from the same figures' texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/angle_units.h"
#include "app/batch/row_compute.h"

namespace batch {

enum class Format { List, Csv, Tsv, Dxf, GeoJson, Html };

// Every line the program writes ends so: LF, or CR LF from the Windows program.
#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

struct OutputStyle {
  Format format = Format::List;
  int decimals = 3;
  char delimiter = ',';       // CSV: ',' or ';' (with decimal commas); TSV: tab
  bool decimalComma = false;  // CSV after ';' input, or --decimal-comma
  std::vector<int> columns;   // CSV and TSV: the table's columns written, in order; empty: all
  std::string crs;            // GeoJSON: "EPSG:NNNN" as the user stated it, or empty
  AngleUnit angles = AngleUnit::Gon;  // gamma and theta, and their columns' names
};

inline constexpr int LIST_COLUMN_WIDTH = 15;

// The columns of CSV and TSV (and the properties of GeoJSON), by their header names.
inline constexpr int COLUMN_NR = 0;
inline constexpr int COLUMN_X = 1;
inline constexpr int COLUMN_Y = 2;
int tableColumnCount();
// A column's name in the unit of the angles: an angle's column (gamma_gon,
// theta_gon) ends in the unit's word, `_deg` with deg and dms.
std::string columnName(std::string_view name, AngleUnit angles);
std::string tableColumnName(int column, AngleUnit angles);
// The column of a header name in the unit of the angles, or -1.
int tableColumn(std::string_view name, AngleUnit angles);

// A coordinate and an angle (given in grads, written in the unit of the results) as
// every form writes them: the digits of the CSV's x and gamma columns.
std::string coordinateText(double value, int decimals);
std::string angleText(double gon, AngleUnit angles);

// What one column holds for a point or a failed row: nothing, a number's digits (the
// program's own text, with a decimal point) or text from the input or the status.
enum class FieldKind { Empty, Number, Text };
FieldKind pointField(std::string& text, const OutputStyle& style, int column, std::string_view nr,
                     const PointResult& point);
FieldKind failedField(std::string& text, int column, std::string_view nr, std::string_view reason);

// The CSV or TSV header line, DXF's sections up to its entities, GeoJSON's opening;
// nothing for the list.
void appendHeader(std::string& out, const OutputStyle& style);

// The line of a computed point. In the list a weak point's reason follows as a
// comment (`  # weak: ...`), which --points skips.
void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point);

// The line of a failed row: CSV and TSV, and a GeoJSON feature without geometry;
// the list and DXF have none.
void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     std::string_view reason);

// What goes between two points or failed rows (GeoJSON's comma), and what closes the
// output (DXF's end of file, GeoJSON's closing brackets).
void appendRecordSeparator(std::string& out, const OutputStyle& style);
void appendFooter(std::string& out, const OutputStyle& style);

}  // namespace batch
