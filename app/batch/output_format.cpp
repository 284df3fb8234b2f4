#include "app/batch/output_format.h"

#include <iterator>

#include "numerics/number_text.h"

namespace batch {

namespace {

constexpr int DIALOGUE_WIDTH = 7;

// The columns of CSV and TSV, in their order: the header names them, a point fills
// them, a failed row fills the first and the last.
constexpr const char* TABLE_COLUMNS[] = {"nr",      "x",     "y",         "gamma_gon",
                                         "diff_mm", "mx_mm", "my_mm",     "mp_mm",
                                         "a_mm",    "b_mm",  "theta_gon", "status"};
constexpr std::size_t TABLE_COLUMN_COUNT = std::size(TABLE_COLUMNS);

std::string_view numberText(const NumberText& text) {
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}

// A figure of the table, with the decimal comma where the input had it.
void appendFigure(std::string& out, const OutputStyle& style, long double value, int width,
                  int decimals) {
  const NumberText text = realToText(value, width, decimals);
  const std::size_t start = out.size();
  out += numberText(text);
  if (style.decimalComma)
    for (std::size_t i = start; i < out.size(); ++i)
      if (out[i] == '.') out[i] = ',';
}

// One field of a CSV line (quoted as RFC 4180 asks when it must be) or a TSV line
// (where a tab or line end cannot be quoted and becomes a blank).
void appendText(std::string& out, const OutputStyle& style, std::string_view text) {
  if (style.format == Format::Tsv) {
    for (char c : text) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return;
  }
  if (text.find_first_of(std::string_view("\"\r\n;,", 5)) == std::string_view::npos) {
    out += text;
    return;
  }
  bool quote = false;
  for (char c : text)
    if (c == '"' || c == '\r' || c == '\n' || c == style.delimiter) quote = true;
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendPadded(std::string& out, const NumberText& text) {
  const std::string_view view = numberText(text);
  if (view.size() < static_cast<std::size_t>(LIST_COLUMN_WIDTH))
    out.append(static_cast<std::size_t>(LIST_COLUMN_WIDTH) - view.size(), ' ');
  out += view;
}

}  // namespace

std::string columnName(std::string_view name, AngleUnit angles) {
  constexpr std::string_view GON = "_gon";
  std::string column(name);
  if (name.size() >= GON.size() && name.substr(name.size() - GON.size()) == GON) {
    column.resize(name.size() - GON.size() + 1);
    column += writtenAngleUnit(angles);
  }
  return column;
}

void appendHeader(std::string& out, const OutputStyle& style) {
  if (style.format == Format::List) return;
  bool first = true;
  for (const char* name : TABLE_COLUMNS) {
    if (!first) out += style.delimiter;
    out += columnName(name, style.angles);
    first = false;
  }
  out += LINE_END;
}

void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point) {
  if (style.format == Format::List) {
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
  const char d = style.delimiter;
  appendText(out, style, nr);
  out += d;
  appendFigure(out, style, point.xP, DIALOGUE_WIDTH, style.decimals);
  out += d;
  appendFigure(out, style, point.yP, DIALOGUE_WIDTH, style.decimals);
  out += d;
  appendFigure(out, style, gonInWrittenUnit(point.gammaGon, style.angles), 0, 4);
  out += d;
  if (point.hasDiff) appendFigure(out, style, point.diffMm, 0, 1);
  const double mm[] = {point.accuracy.mxMm, point.accuracy.myMm, point.accuracy.mpMm,
                       point.accuracy.aMm, point.accuracy.bMm};
  for (double figure : mm) {
    out += d;
    if (point.hasAccuracy) appendFigure(out, style, figure, 0, 1);
  }
  out += d;
  if (point.hasAccuracy)
    appendFigure(out, style, gonInWrittenUnit(point.accuracy.thetaGon, style.angles), 0, 4);
  out += d;
  if (point.weak.empty())
    out += "ok";
  else
    appendText(out, style, point.weak);
  out += LINE_END;
}

void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     std::string_view reason) {
  if (style.format == Format::List) return;
  appendText(out, style, nr);
  // Every column between the number and the status stays empty.
  out.append(TABLE_COLUMN_COUNT - 1, style.delimiter);
  std::string status = "failed: ";
  status += reason;
  appendText(out, style, status);
  out += LINE_END;
}

}  // namespace batch
