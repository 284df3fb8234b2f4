#include "app/batch/forms/table_form.h"

#include "numerics/number_text.h"

namespace batch {

namespace {

// A figure of the table, with the decimal comma where the style asks for it.
void appendFigure(std::string& out, const OutputStyle& style, std::string_view digits) {
  const std::size_t start = out.size();
  out += digits;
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

// The fields of CSV and TSV, in the columns the style picks; a figure that does not
// apply or could not be formed is an empty field.
template <typename Field>
void appendTableLine(std::string& out, const OutputStyle& style, Field field) {
  std::string text;
  const auto write = [&](int column, bool first) {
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

void appendTableHeader(std::string& out, const OutputStyle& style) {
  if (style.format == Format::List) return;
  appendTableLine(out, style, [&](std::string& text, int column) {
    text = tableColumnName(column, style.angles);
    return FieldKind::Text;
  });
}

void appendTablePoint(std::string& out, const OutputStyle& style, std::string_view nr,
                      const PointResult& point) {
  if (style.format == Format::List) {
    out += nr;
    out += ' ';
    appendPadded(out, realToText(point.xP, DIALOGUE_WIDTH, style.decimals));
    out += ' ';
    appendPadded(out, realToText(point.yP, DIALOGUE_WIDTH, style.decimals));
    if (!point.weak.empty()) {
      out += "  # ";
      appendText(out, point.weak, Language::English);
    }
    out += LINE_END;
    return;
  }
  appendTableLine(out, style, [&](std::string& text, int column) {
    return pointField(text, style, column, nr, point);
  });
}

void appendTableFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                          const Text& reason) {
  if (style.format == Format::List) return;
  appendTableLine(out, style, [&](std::string& text, int column) {
    return failedField(text, column, nr, reason);
  });
}

}  // namespace batch
