/*
 * Turns points and failed rows into text, appended to a string the caller owns. For CSV and TSV
 * one line builder walks the chosen columns and asks a callback for each field; the callback fills
 * a scratch string, and the FieldKind it returns decides between decimal comma, quoting and
 * nothing at all. List lines are put together here, while DXF and GeoJSON go to their own writers.
 * The caller keeps the order: header, records with a separator between them, footer.
 */
#include "app/batch/output_format.h"

#include <iterator>

#include "app/batch/dxf_writer.h"
#include "app/batch/geojson_writer.h"
#include "numerics/number_text.h"

namespace batch {

namespace {

constexpr int DIALOGUE_WIDTH = 7;

// The columns of CSV and TSV, in their order: the header names them, a point fills
// them, a failed row fills the first and the last.
constexpr const char* TABLE_COLUMNS[] = {"nr",      "x",     "y",         "gamma_gon",
                                         "diff_mm", "mx_mm", "my_mm",     "mp_mm",
                                         "a_mm",    "b_mm",  "theta_gon", "status"};
constexpr int TABLE_COLUMN_COUNT = static_cast<int>(std::size(TABLE_COLUMNS));
// These indices must follow the order of TABLE_COLUMNS. The five figures from mx_mm to b_mm (5 to
// 9) must also stay adjacent, because pointField finds them by their distance from COLUMN_MX.
constexpr int COLUMN_GAMMA = 3, COLUMN_DIFF = 4, COLUMN_MX = 5, COLUMN_THETA = 10;
constexpr int COLUMN_STATUS = TABLE_COLUMN_COUNT - 1;

// Drops the blanks that pad a number on the left. The result points into `text` and holds only as
// long as that does.
std::string_view numberText(const NumberText& text) {
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}

FieldKind number(std::string& text, Extended value, int width, int decimals) {
  // The view refers to a temporary that lives until the end of this statement; the assignment
  // copies the digits before it goes.
  text = numberText(realToText(value, width, decimals));
  return FieldKind::Number;
}

// A figure of the table, with the decimal comma where the style asks for it.
void appendFigure(std::string& out, const OutputStyle& style, std::string_view digits) {
  // Only the digits added here are searched, so a point in an earlier field, such as the number
  // `12.5`, keeps its form.
  const std::size_t start = out.size();
  out += digits;
  if (style.decimalComma)
    for (std::size_t i = start; i < out.size(); ++i)
      if (out[i] == '.') out[i] = ',';
}

// One field of a CSV line (quoted as RFC 4180 asks when it must be) or a TSV line
// (where a tab or line end cannot be quoted and becomes a blank).
void appendText(std::string& out, const OutputStyle& style, std::string_view text) {
  // Each offending character becomes one blank, so the field stays in its column and the record on
  // its line.
  if (style.format == Format::Tsv) {
    for (char c : text) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return;
  }
  // A quick test for whatever could need quotes under either CSV delimiter; text without these
  // five characters goes out as it is.
  if (text.find_first_of(std::string_view("\"\r\n;,", 5)) == std::string_view::npos) {
    out += text;
    return;
  }
  // Now the delimiter in use decides: `A;1` stays bare in a comma-separated line but is quoted in
  // a semicolon-separated one.
  bool quote = false;
  for (char c : text)
    if (c == '"' || c == '\r' || c == '\n' || c == style.delimiter) quote = true;
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // A quote inside a quoted field is doubled: `5"` is written as `"5"""`.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Aligns to the right: `1234.500` has 8 characters and gets 7 blanks before it. A longer number is
// written in full, and the size test keeps the unsigned subtraction from wrapping round.
void appendPadded(std::string& out, const NumberText& text) {
  const std::string_view view = numberText(text);
  if (view.size() < static_cast<std::size_t>(LIST_COLUMN_WIDTH))
    out.append(static_cast<std::size_t>(LIST_COLUMN_WIDTH) - view.size(), ' ');
  out += view;
}

// The fields of CSV and TSV, in the columns the style picks.
template <typename Field>
void appendTableLine(std::string& out, const OutputStyle& style, Field field) {
  // One scratch string serves the whole line. An Empty field may leave the previous field's text
  // in it, so it is read only for the other two kinds.
  std::string text;
  const auto write = [&](int column, bool first) {
    // The delimiter is written before an empty field too, which keeps later values under their
    // headers.
    if (!first) out += style.delimiter;
    const FieldKind kind = field(text, column);
    if (kind == FieldKind::Number)
      appendFigure(out, style, text);
    else if (kind == FieldKind::Text)
      appendText(out, style, text);
  };
  if (style.columns.empty())
    for (int column = 0; column < TABLE_COLUMN_COUNT; ++column) write(column, column == 0);
  else
    for (std::size_t i = 0; i < style.columns.size(); ++i) write(style.columns[i], i == 0);
  out += LINE_END;
}

}  // namespace

std::string coordinateText(double value, int decimals) {
  std::string text;
  number(text, value, DIALOGUE_WIDTH, decimals);
  return text;
}

std::string angleText(double gon, AngleUnit angles) {
  std::string text;
  // The angle is converted before it is rounded, so the four decimals count in the written unit.
  number(text, gonInWrittenUnit(gon, angles), 0, 4);
  return text;
}

int tableColumnCount() {
  return TABLE_COLUMN_COUNT;
}

std::string columnName(std::string_view name, AngleUnit angles) {
  constexpr std::string_view GON = "_gon";
  std::string column(name);
  if (name.size() >= GON.size() && name.substr(name.size() - GON.size()) == GON) {
    // The extra 1 keeps the underscore: `gamma_gon` is cut to 9 - 4 + 1 = 6 characters, `gamma_`,
    // and the unit's word follows.
    column.resize(name.size() - GON.size() + 1);
    column += writtenAngleUnit(angles);
  }
  return column;
}

// `column` is not checked and must lie between 0 and tableColumnCount() - 1.
std::string tableColumnName(int column, AngleUnit angles) {
  return columnName(TABLE_COLUMNS[column], angles);
}

// Names are compared after the unit is put in: with degrees `gamma_deg` gives 3, while `gamma_gon`
// gives -1.
int tableColumn(std::string_view name, AngleUnit angles) {
  for (int column = 0; column < TABLE_COLUMN_COUNT; ++column)
    if (name == tableColumnName(column, angles)) return column;
  return -1;
}

FieldKind pointField(std::string& text, const OutputStyle& style, int column, std::string_view nr,
                     const PointResult& point) {
  const PointAccuracy& accuracy = point.accuracy;
  switch (column) {
    case COLUMN_NR:
      text = nr;
      return FieldKind::Text;
    case COLUMN_X:
      text = coordinateText(point.xP, style.decimals);
      return FieldKind::Number;
    case COLUMN_Y:
      text = coordinateText(point.yP, style.decimals);
      return FieldKind::Number;
    case COLUMN_GAMMA:
      text = angleText(point.gammaGon, style.angles);
      return FieldKind::Number;
    case COLUMN_DIFF:
      // A point from a single determination has nothing to compare with, so this field is empty
      // rather than 0.0, which would read as perfect agreement.
      return point.hasDiff ? number(text, point.diffMm, 0, 1) : FieldKind::Empty;
    case COLUMN_STATUS:
      // `weak` already starts with its own `weak: ` and goes out as the status unchanged.
      text = point.weak.empty() ? std::string_view("ok") : std::string_view(point.weak);
      return FieldKind::Text;
    default:
      break;
  }
  // What is left are the accuracy columns, 5 to 10, which stay empty together when no standard
  // deviations were given.
  if (!point.hasAccuracy) return FieldKind::Empty;
  if (column == COLUMN_THETA) {
    text = angleText(accuracy.thetaGon, style.angles);
    return FieldKind::Number;
  }
  // mx, my, mp, a and b, in the columns' order.
  const double figures[] = {accuracy.mxMm, accuracy.myMm, accuracy.mpMm, accuracy.aMm,
                            accuracy.bMm};
  // Here `column` can only be 5 to 9 for a valid column; b_mm, for one, is 9 - 5 = 4, the last
  // figure. A new column needs its own case above, or it would index past this array.
  return number(text, figures[column - COLUMN_MX], 0, 1);
}

FieldKind failedField(std::string& text, int column, std::string_view nr, std::string_view reason) {
  if (column == COLUMN_NR) {
    text = nr;
    return FieldKind::Text;
  }
  // Every column between the number and the status stays empty.
  if (column != COLUMN_STATUS) return FieldKind::Empty;
  text = "failed: ";
  text += reason;
  return FieldKind::Text;
}

void appendHeader(std::string& out, const OutputStyle& style) {
  if (style.format == Format::Dxf) return appendDxfHeader(out);
  if (style.format == Format::GeoJson) return appendGeoJsonHeader(out, style);
  if (style.format == Format::List || style.format == Format::Html) return;
  appendTableLine(out, style, [&](std::string& text, int column) {
    text = tableColumnName(column, style.angles);
    return FieldKind::Text;
  });
}

void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point) {
  if (style.format == Format::Dxf) return appendDxfPoint(out, style, nr, point);
  if (style.format == Format::GeoJson) return appendGeoJsonPoint(out, style, nr, point);
  if (style.format == Format::List) {
    // The number is written raw, so the line reads back as the same point only for an `nr` that
    // fitsPointList accepts.
    out += nr;
    out += ' ';
    appendPadded(out, realToText(point.xP, DIALOGUE_WIDTH, style.decimals));
    out += ' ';
    appendPadded(out, realToText(point.yP, DIALOGUE_WIDTH, style.decimals));
    if (!point.weak.empty()) {
      out += "  # ";
      out += point.weak;
    }
    out += LINE_END;
    return;
  }
  // Only CSV and TSV should get this far: ResultsWriter keeps HTML points for its report, and one
  // passed here would be written as a table line.
  appendTableLine(out, style, [&](std::string& text, int column) {
    return pointField(text, style, column, nr, point);
  });
}

void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     std::string_view reason) {
  if (style.format == Format::GeoJson) return appendGeoJsonFailedRow(out, style, nr, reason);
  if (style.format == Format::List || style.format == Format::Dxf) return;
  appendTableLine(out, style, [&](std::string& text, int column) {
    return failedField(text, column, nr, reason);
  });
}

void appendRecordSeparator(std::string& out, const OutputStyle& style) {
  if (style.format == Format::GeoJson) out += ',';
}

void appendFooter(std::string& out, const OutputStyle& style) {
  if (style.format == Format::Dxf) appendDxfFooter(out);
  if (style.format == Format::GeoJson) appendGeoJsonFooter(out);
}

}  // namespace batch
