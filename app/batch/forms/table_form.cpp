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

// A number as a spreadsheet reads one: a sign, digits, and decimals after a point
// or a comma. It stays as it is in a point number's field: a value, no formula.
bool plainNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  };
  if (!digits()) return false;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// A spreadsheet opening the table takes a field that starts with = + - @ (or with a
// tab or CR before them) for a formula, which may run a command or send data away.
// A point number from the input is no formula: such a number gets the leading
// apostrophe that makes a spreadsheet show the rest as text. The list, which
// --points reads back, writes the number as it is.
bool readsAsFormula(std::string_view nr) {
  if (nr.empty()) return false;
  const char c = nr.front();
  if (c != '=' && c != '+' && c != '-' && c != '@' && c != '\t' && c != '\r') return false;
  return !plainNumber(nr);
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
    if (kind == FieldKind::Number) {
      appendFigure(out, style, text);
    } else if (kind == FieldKind::Text) {
      if (column == COLUMN_NR && readsAsFormula(text)) text.insert(0, 1, '\'');
      appendText(out, style, text);
    }
  };
  if (style.columns.empty())
    for (int column = 0; column < TABLE_COLUMN_COUNT; ++column) write(column, column == 0);
  else
    for (std::size_t i = 0; i < style.columns.size(); ++i) write(style.columns[i], i == 0);
  out += LINE_END;
}

// The spreadsheet's CSV (semicolons, decimal commas) is opened by a double-click, and
// Excel then takes a file without the UTF-8 byte order mark for the Windows code page
// and shows a Polish name's letters wrong; other readers (--points among them) skip
// the mark. The plain CSV and TSV, which scripts read, stay without it.
void appendSpreadsheetMark(std::string& out, const OutputStyle& style) {
  if (style.format == Format::Csv && style.decimalComma) out += "\xEF\xBB\xBF";
}

}  // namespace

void appendTableHeader(std::string& out, const OutputStyle& style) {
  if (style.format == Format::List) return;
  appendSpreadsheetMark(out, style);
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

namespace {

// What the combined list writes for an h or code it does not have: a mark that keeps
// the blank-separated list's fields in place, and that --points reads as none.
constexpr std::string_view NONE_MARK = "-";

// A text field of the combined list: in the blank-separated list a blank or tab
// inside it (a code from a ';' list) becomes '_', so that the line keeps its fields;
// in CSV and TSV as their lines write text, a formula's first character guarded.
void appendCombinedText(std::string& out, const OutputStyle& style, std::string_view text) {
  if (text.empty()) text = style.format == Format::List ? NONE_MARK : std::string_view();
  if (style.format == Format::List) {
    for (char c : text) out += (c == ' ' || c == '\t') ? '_' : c;
    return;
  }
  if (readsAsFormula(text)) {
    std::string guarded = "'";
    guarded += text;
    appendText(out, style, guarded);
    return;
  }
  appendText(out, style, text);
}

void appendCombinedFigure(std::string& out, const OutputStyle& style, double value) {
  const NumberText text = realToText(value, DIALOGUE_WIDTH, style.decimals);
  if (style.format == Format::List)
    appendPadded(out, text);
  else
    appendFigure(out, style, numberText(text));
}

void appendCombinedNone(std::string& out, const OutputStyle& style) {
  if (style.format != Format::List) return;
  out.append(static_cast<std::size_t>(LIST_COLUMN_WIDTH) - NONE_MARK.size(), ' ');
  out += NONE_MARK;
}

char combinedDelimiter(const OutputStyle& style) {
  return style.format == Format::List ? ' ' : style.delimiter;
}

}  // namespace

void appendCombinedHeader(std::string& out, const OutputStyle& style) {
  appendSpreadsheetMark(out, style);
  const char delimiter = combinedDelimiter(style);
  const auto padded = [&](std::string_view name) {
    out += delimiter;
    if (style.format == Format::List)
      out.append(static_cast<std::size_t>(LIST_COLUMN_WIDTH) - name.size(), ' ');
    out += name;
  };
  out += "nr";
  padded("x");
  padded("y");
  padded("h");
  out += delimiter;
  out += "code";
  out += delimiter;
  out += "status";
  out += LINE_END;
}

void appendCombinedLine(std::string& out, const OutputStyle& style, const CombinedLine& line) {
  const char delimiter = combinedDelimiter(style);
  if (style.format == Format::List)
    out += line.nr;
  else
    appendCombinedText(out, style, line.nr);
  out += delimiter;
  appendCombinedFigure(out, style, line.x);
  out += delimiter;
  appendCombinedFigure(out, style, line.y);
  out += delimiter;
  if (line.hasH)
    appendCombinedFigure(out, style, line.h);
  else
    appendCombinedNone(out, style);
  out += delimiter;
  appendCombinedText(out, style, line.code);
  out += delimiter;
  if (line.known) {
    out += "known";
  } else if (!line.weak || line.weak->empty()) {
    out += "new";
  } else if (style.format == Format::List) {
    // The list keeps a status word; the reason follows as the plain list writes it, a
    // comment that --points skips.
    out += "weak  # ";
    appendText(out, *line.weak, Language::English);
  } else {
    std::string status;
    appendText(status, *line.weak, Language::English);
    appendText(out, style, status);
  }
  out += LINE_END;
}

}  // namespace batch
