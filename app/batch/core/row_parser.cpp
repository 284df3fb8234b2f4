/*
 * Turns a line of text into the entries of a row, and settles beforehand how lines split and which
 * field feeds which column. A line is cut by contentOf, split by splitFields, and read by parseRow
 * through a RowLayout that maps a column to a field index, -1 for none. That layout comes from
 * defaultLayout, or from readHeader when a line names its columns. Numbers pass from readColumn
 * down to readNumber as a value with a status, and columnFailed turns a bad status into
 * row.failure. Fields are views, so the line's buffer must outlive them.
 */
#include "app/batch/core/row_parser.h"

#include <cstring>
#include <utility>

#include "app/batch/core/column_names.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_failures.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace batch {

namespace {

// A carriage return is no blank here, so contentOf has to take it off before a line is split.
bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// Gives a view into the same text; a text of blanks alone gives an empty one, which present()
// later takes as a missing field.
std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Indexed by Column, so the order here must follow that enumeration; failure messages take their
// column names from it.
constexpr const char* COLUMN_NAMES[COLUMN_COUNT] = {"nr", "xa",    "ya",   "xb",      "yb",    "a",
                                                    "b",  "alpha", "beta", "m_alpha", "m_beta"};

// The columns of each form in their default order; the last two are optional.
constexpr Column INLINE_COLUMNS[] = {NR, XA, YA, XB, YB, ALPHA, BETA, M_ALPHA, M_BETA};
// Must keep the order of REFERENCE_HEADER, as INLINE_COLUMNS must keep that of INLINE_HEADER:
// readHeader pairs the two lists by counting.
constexpr Column REFERENCE_COLUMNS[] = {NR, A, B, ALPHA, BETA, M_ALPHA, M_BETA};

// Calls f in the default order, on which defaultLayout and readHeader rely when they count along.
// The loop cannot be left early from inside f.
template <class F>
void forEachColumn(RowForm form, F&& f) {
  if (form == RowForm::Inline) {
    for (Column c : INLINE_COLUMNS) f(c);
  } else {
    for (Column c : REFERENCE_COLUMNS) f(c);
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bit i of the mask stands for field i. The bound is tested first because a shift by the full
// width of a 32-bit mask is undefined; fields from the 33rd on count as no number.
bool isNumberField(const LineShape& shape, std::size_t i) {
  return i < 32 && (shape.numberFieldMask >> i & 1u) != 0;
}

// Splitting at a separator fits the form: a count it takes, and no number field
// holding both a digit and a blank (`000 5000` is two numbers, not one).
bool splitFits(const std::vector<std::string_view>& fields, const LineShape& shape) {
  // A header of known names fits whatever its count: a column it lacks fails the rows.
  bool named = !fields.empty();
  // One unknown name is enough to send the line on to the test by count and content.
  for (std::string_view field : fields) named = named && columnNamed(field) != ColumnName::Unknown;
  if (named) return true;
  if (fields.size() < shape.least || fields.size() > shape.most) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!isNumberField(shape, i)) continue;
    bool digit = false, blank = false;
    for (char c : fields[i]) {
      digit = digit || isDigit(c);
      blank = blank || isSpace(c);
    }
    // Example: `1 1000,5 2000,5 3000,5 2000,5 60,5 70,5`, split at its commas, gives 7 fields and
    // passes the inline count, but its second field is `5 2000`. That refuses the comma, and the
    // line is split at blanks.
    if (digit && blank) return false;
  }
  return true;
}

}  // namespace

// A semicolon decides by its mere presence. A tab or a comma must first prove itself in a trial
// split, since a comma may be a decimal mark and a tab mere spacing.
Separator detectSeparator(std::string_view firstLine, const LineShape& shape) {
  if (firstLine.find(';') != std::string_view::npos) return Separator::Semicolon;
  std::vector<std::string_view> fields;
  // The tab is tried before the comma, so tab-separated numbers with decimal commas are split at
  // the tabs.
  for (const auto& [mark, separator] : {std::pair{'\t', Separator::Tab}, {',', Separator::Comma}}) {
    if (firstLine.find(mark) == std::string_view::npos) continue;
    splitFields(firstLine, separator, fields);
    if (splitFits(fields, shape)) return separator;
  }
  // Splitting at blanks breaks at tabs too, so a line whose tabs failed the trial is still divided
  // there.
  return Separator::Blank;
}

// The line feed goes first, because the carriage return of a CRLF ending is last only once it is
// gone.
std::string_view contentOf(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t comment = line.find('#');
  // The first `#` cuts wherever it stands, within a field as well. Blanks left before it are
  // dropped in splitting.
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  return line;
}

// Separators without content count as blank whatever separator the input uses: `;;;` is an empty
// line, not a row of missing fields.
bool isBlank(std::string_view content) {
  for (char c : content)
    if (!isSpace(c) && c != ';' && c != ',') return false;
  return true;
}

// Refills the caller's vector, so its storage serves row after row. A run of blanks is one
// separator and yields no empty field; between marks an empty field is kept, as it holds its
// column's place.
void splitFields(std::string_view content, Separator separator,
                 std::vector<std::string_view>& fields) {
  fields.clear();
  if (separator == Separator::Blank || separator == Separator::Automatic) {
    std::size_t i = 0;
    while (i < content.size()) {
      while (i < content.size() && isSpace(content[i])) ++i;
      const std::size_t start = i;
      while (i < content.size() && !isSpace(content[i])) ++i;
      // Trailing blanks leave an empty run at the end of the content, which is not a field.
      if (i > start) fields.push_back(content.substr(start, i - start));
    }
    return;
  }
  const char mark = separator == Separator::Semicolon ? ';'
                    : separator == Separator::Comma   ? ','
                                                      : '\t';
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = content.find(mark, start);
    if (end == std::string_view::npos) {
      // Empty fields at the end are dropped: `7;1;2;;` gives three fields, not five. Surplus
      // closing separators thus do not make a row too long, and a header's count is not inflated
      // by them.
      fields.push_back(trim(content.substr(start)));
      while (!fields.empty() && fields.back().empty()) fields.pop_back();
      return;
    }
    fields.push_back(trim(content.substr(start, end - start)));
    // After a mark at the very end, start equals the size; substr accepts that and gives an empty
    // last field.
    start = end + 1;
  }
}

// Gives 9 fields for the inline form and 7 for the other. Columns of the other form stay at -1,
// which present() reads as absent.
RowLayout defaultLayout(RowForm form) {
  RowLayout layout;
  layout.form = form;
  for (int& p : layout.position) p = -1;
  int next = 0;
  forEachColumn(form, [&](Column c) { layout.position[c] = next++; });
  layout.fieldCount = next;
  return layout;
}

// The counts run from the required columns alone to those with both deviations. The mask follows
// the default order: 0x1FE sets bits 1 to 8, all but the leading nr.
LineShape rowShape(RowForm form) {
  // Every field but the point numbers is a number.
  if (form == RowForm::Inline) return {7, 9, 0x1FEu};
  // 0x78 sets bits 3 to 6, the angles and deviations; fields 0 to 2 are nr, a and b, which are
  // names.
  return {5, 7, 0x78u};
}

// Looks at the number fields alone, each read both as a plain number and as an angle, since an
// angle in degrees, minutes and seconds need not be a plain number. Empty fields count as no
// number.
bool holdsNoNumber(const std::vector<std::string_view>& fields, const LineShape& shape,
                   bool decimalComma, AngleUnit angles) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!isNumberField(shape, i)) continue;
    try {
      // A status other than NotANumber betrays a number, even one too large or an angle with a
      // part missing, so such a line is treated as data rather than as a header.
      if (readNumber(fields[i], decimalComma).status != NumberStatus::NotANumber) return false;
      if (readAngle(fields[i], decimalComma, angles).status != NumberStatus::NotANumber)
        return false;
    } catch (const RowTrap&) {
      return false;  // a number, if one the row cannot take
    }
  }
  return true;
}

namespace {

// The column of `columns` named `name` (-1: none of them).
int columnOf(std::span<const FormColumn> columns, ColumnName name) {
  // Settled before the search, so an unrecognised name can match no column.
  if (name == ColumnName::Unknown) return -1;
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k].name == name) return static_cast<int>(k);
  return -1;
}

// The columns of a row form as a header names them, in the form's default order.
constexpr FormColumn INLINE_HEADER[] = {
    {ColumnName::Nr, "nr", true},         {ColumnName::XA, "xa", true},
    {ColumnName::YA, "ya", true},         {ColumnName::XB, "xb", true},
    {ColumnName::YB, "yb", true},         {ColumnName::Alpha, "alpha", true},
    {ColumnName::Beta, "beta", true},     {ColumnName::MAlpha, "m_alpha", false},
    {ColumnName::MBeta, "m_beta", false},
};
// The last member marks a required column: placeColumns may fill such a column from a field of
// unknown name, but an optional one by its own name alone.
constexpr FormColumn REFERENCE_HEADER[] = {
    {ColumnName::Nr, "nr", true},         {ColumnName::A, "a", true},
    {ColumnName::B, "b", true},           {ColumnName::Alpha, "alpha", true},
    {ColumnName::Beta, "beta", true},     {ColumnName::MAlpha, "m_alpha", false},
    {ColumnName::MBeta, "m_beta", false},
};

}  // namespace

// A header needs a column name of this form in a number field and no number in any of them. Names
// in the other fields prove nothing: in the row `a b c 60 70` the first three are point numbers.
bool isHeader(const std::vector<std::string_view>& fields, std::span<const FormColumn> columns,
              const LineShape& shape, bool decimalComma, AngleUnit angles) {
  bool names = false;
  for (std::size_t i = 0; i < fields.size() && !names; ++i)
    names = isNumberField(shape, i) && columnOf(columns, columnNamed(fields[i])) >= 0;
  return names && holdsNoNumber(fields, shape, decimalComma, angles);
}

// Works in two passes: known names take their columns, then fields of unknown name fill the
// required columns still open, left to right. With an unknown name in place of alpha in an
// otherwise complete header, that field is read as alpha and the note says so.
Header placeColumns(const std::vector<std::string_view>& fields,
                    std::span<const FormColumn> columns, std::vector<int>& position, Text& note) {
  position.assign(columns.size(), -1);
  // Each field's column: by its name, or (unknown names) one a name does not cover.
  constexpr int UNKNOWN = -2;
  // What became of a field: a column's index, UNKNOWN while its name is not recognised, or -1 for
  // a known name that gets no column, being a repeat or not of this form.
  std::vector<int> fed(fields.size(), -1);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ColumnName name = columnNamed(fields[i]);
    const int k = columnOf(columns, name);
    // The first field of a name wins. A repeat stays at -1, which keeps the second pass from using
    // it and has it noted as not read.
    if (k >= 0 && position[static_cast<std::size_t>(k)] < 0) {
      position[static_cast<std::size_t>(k)] = static_cast<int>(i);
      fed[i] = k;
    } else if (name == ColumnName::Unknown) {
      fed[i] = UNKNOWN;
    }
  }
  // Recorded before the second pass, which gives fields placed by order a column index too;
  // afterwards they could not be told from the named ones and would go unreported.
  std::vector<bool> byName(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) byName[i] = fed[i] >= 0;
  std::size_t next = 0;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // An optional deviation without its name stays unplaced, so a stray column is not taken for an
    // accuracy.
    if (!columns[k].required || position[k] >= 0) continue;
    while (next < fields.size() && fed[next] != UNKNOWN) ++next;
    // With no unknown field left, the remaining columns stay at -1 and parseRow reports them as
    // missing in the rows.
    if (next == fields.size()) break;
    position[k] = static_cast<int>(next);
    // Marks the field as used; the search for the next open column then steps past it.
    fed[next] = static_cast<int>(k);
  }
  note = Text(TextCode::HeaderColumns);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (byName[i]) continue;
    if (fed[i] >= 0)
      note.args.push_back(Text(TextCode::ColumnReadAs, quotedField(fields[i]),
                               std::string(columns[static_cast<std::size_t>(fed[i])].shown)));
    else
      note.args.push_back(Text(TextCode::ColumnNotRead, quotedField(fields[i])));
  }
  if (!note.args.empty()) return Header::Noted;
  // Takes away the HeaderColumns text set above, so that a fully named header leaves the note
  // empty.
  note.clear();
  return Header::Named;
}

// The layout comes in with its angle unit set, which the test for a header needs. Without a
// header, layout and note stay as they were.
Header readHeader(const std::vector<std::string_view>& fields, RowForm form, bool decimalComma,
                  RowLayout& layout, Text& note) {
  const std::span<const FormColumn> columns = form == RowForm::Inline
                                                  ? std::span<const FormColumn>(INLINE_HEADER)
                                                  : std::span<const FormColumn>(REFERENCE_HEADER);
  if (!isHeader(fields, columns, rowShape(form), decimalComma, layout.angles)) return Header::None;
  std::vector<int> position;
  const Header header = placeColumns(fields, columns, position, note);
  // These three settings do not come from the header; they are saved because defaultLayout below
  // replaces the whole layout.
  const bool numbersMustFitList = layout.numbersMustFitList;
  const AngleUnit angles = layout.angles;
  const bool digitGroups = layout.digitGroups;
  layout = defaultLayout(form);
  layout.numbersMustFitList = numbersMustFitList;
  layout.angles = angles;
  layout.digitGroups = digitGroups;
  std::size_t k = 0;
  forEachColumn(form, [&](Column c) { layout.position[c] = position[k++]; });
  // The header's own width, unread columns included, becomes the limit for rows; the default count
  // would fail rows that carry an extra column.
  layout.fieldCount = static_cast<int>(fields.size());
  return header;
}

// Example: `1,0,0,100,0,60,5,70,5` has 9 fields and reads either as angles 60 and 5 with
// deviations 70 and 5, or as angles 60,5 and 70,5. A decimal point in a number field settles the
// matter, as does a count of exactly the required fields.
bool commaRowIsAmbiguous(const std::vector<std::string_view>& fields, RowForm form) {
  const LineShape shape = rowShape(form);
  // Two fields more than a row needs: room for the two angles written 60,5.
  if (fields.size() <= shape.least || fields.size() > shape.most) return false;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (isNumberField(shape, i) && fields[i].find('.') != std::string_view::npos) return false;
  return true;
}

// The length limit is also the size of the buffer below, so the copy cannot overrun it. Overflow
// is returned as NotFinite, whether it shows as a trap or as an infinity; other traps go on to the
// caller.
NumberRead readNumber(std::string_view field, bool decimalComma) {
  if (field.empty() || field.size() > static_cast<std::size_t>(NUMBER_TOKEN_MAX))
    return {NumberStatus::NotANumber, 0};
  // The mantissa must hold a digit: ".", "-." and "e5" are not numbers here.
  bool digit = false;
  bool comma = false;
  for (char c : field) {
    if (c == 'e' || c == 'E') break;
    if (isDigit(c)) digit = true;
    if (c == ',') comma = true;
  }
  if (!digit) return {NumberStatus::NotANumber, 0};
  const char* token = field.data();
  char withPoint[NUMBER_TOKEN_MAX];
  // Swaps the mark in a copy of the same length, `60,5` to `60.5`, since the field is a view of
  // the caller's line. Neither token is null-terminated, hence the explicit size.
  if (comma && decimalComma) {
    for (std::size_t i = 0; i < field.size(); ++i) withPoint[i] = field[i] == ',' ? '.' : field[i];
    token = withPoint;
  }
  try {
    const TextToRealResult read = textToReal(token, field.size());
    if (read.errorPosition != 0) return {NumberStatus::NotANumber, 0};
    const double stored = storeDouble(read.value);
    // A finite value minus itself is 0; an infinity minus itself is NaN, which compares unequal to
    // 0.
    if (stored - stored != 0) return {NumberStatus::NotFinite, 0};  // an infinity
    return {NumberStatus::Ok, stored};
  } catch (const RowTrap& trap) {
    // A value beyond the range, in the reader's scaling or in the store to double.
    if (trap.kind == TrapKind::Overflow) return {NumberStatus::NotFinite, 0};
    // Not a matter of range: computeRowText catches it and makes it the row's failure.
    throw;
  }
}

// Gives the length of the space in bytes, so the result serves both as a test and as the step past
// it.
std::size_t noBreakSpaceAt(std::string_view text) {
  if (text.starts_with("\xC2\xA0")) return 2;      // U+00A0
  if (text.starts_with("\xE2\x80\xAF")) return 3;  // U+202F, the narrow one
  return 0;
}

// Going byte by byte finds no false match, as the first byte of either sequence cannot occur
// inside another UTF-8 character.
bool holdsNoBreakSpace(std::string_view field) {
  for (std::size_t i = 0; i < field.size(); ++i)
    if (noBreakSpaceAt(field.substr(i))) return true;
  return false;
}

// With a no-break space after the 12, `-12 345,6` becomes `-12345,6`. The result views either the
// field or `joined`, so `joined` must live as long as the result is used.
std::string_view joinDigitGroups(std::string_view field, std::string& joined) {
  std::size_t at = field.starts_with('-') || field.starts_with('+') ? 1 : 0;
  const auto digitsFrom = [&](std::size_t from) {
    std::size_t end = from;
    while (end < field.size() && isDigit(field[end])) ++end;
    return end - from;
  };
  const std::size_t lead = digitsFrom(at);
  // A leading group has one to three digits; `1234` before a space is no grouping, and the field
  // goes back untouched.
  if (lead < 1 || lead > 3) return field;
  joined.assign(field.substr(0, at + lead));
  at += lead;
  bool grouped = false;
  while (const std::size_t space = noBreakSpaceAt(field.substr(at))) {
    // Exactly three digits must follow. Two or four return the original field, whatever `joined`
    // holds by then, and the reader then judges the text as written.
    if (digitsFrom(at + space) != 3) return field;
    joined += field.substr(at + space, 3);
    at += space + 3;
    grouped = true;
  }
  if (!grouped) return field;
  // The rest as it is: a no-break space there is no number's.
  joined += field.substr(at);
  return joined;
}

namespace {

// Runs a conversion of an angle read; a value beyond the double range is no angle of
// the row but NotFinite, as readNumber has it for an entry.
template <class Read>
NumberRead overflowIsNotFinite(Read&& read) {
  try {
    return read();
  } catch (const RowTrap& trap) {
    if (trap.kind == TrapKind::Overflow) return {NumberStatus::NotFinite, 0};
    throw;
  }
}

}  // namespace

// The result is in gon whatever the unit: 90 degrees give 100. The plain units go through
// readNumber; degrees, minutes and seconds have their own reader, whose statuses are passed on so
// that the message can name the faulty part.
NumberRead readAngle(std::string_view field, bool decimalComma, AngleUnit unit) {
  if (unit == AngleUnit::Gon) return readNumber(field, decimalComma);
  if (unit == AngleUnit::Degree) {
    const NumberRead degrees = readNumber(field, decimalComma);
    if (degrees.status != NumberStatus::Ok) return degrees;
    // A gon figure is 10/9 of the degrees, so a value near the end of the double range can
    // overflow in the conversion although it was read without trouble.
    return overflowIsNotFinite([&]() -> NumberRead {
      return {NumberStatus::Ok, degreesToGon(degrees.value)};
    });
  }
  const DmsRead dms = readDms(field, decimalComma);
  switch (dms.status) {
    case DmsStatus::Ok:
      break;
    case DmsStatus::NotANumber:
      return {NumberStatus::NotANumber, 0};
    case DmsStatus::MissingPart:
      return {NumberStatus::MissingPart, 0};
    case DmsStatus::MinutesTooLarge:
      return {NumberStatus::MinutesTooLarge, 0};
    case DmsStatus::SecondsTooLarge:
      return {NumberStatus::SecondsTooLarge, 0};
  }
  // The angle arrives as one total of seconds: 324000 of them are 90 degrees, or 100 gon.
  return {NumberStatus::Ok, secondsToGon(dms.seconds)};
}

// The limits apply to the figure as written, before conversion, so they are in seconds for angles
// in degrees and in cc for gon. The result is in cc; one second is about 3.086 cc.
NumberRead readAngleDeviation(std::string_view field, bool decimalComma, AngleUnit unit) {
  const NumberRead read = readNumber(field, decimalComma);
  // A value too large for a double also becomes OutOfRange, so the message names the limit rather
  // than an overflow.
  if (read.status == NumberStatus::NotFinite ||
      (read.status == NumberStatus::Ok &&
       !(read.value >= ANGLE_DEVIATION_LEAST && read.value <= ANGLE_DEVIATION_MOST)))
    return {NumberStatus::OutOfRange, 0};
  if (unit == AngleUnit::Gon || read.status != NumberStatus::Ok) return read;
  return overflowIsNotFinite([&]() -> NumberRead {
    return {NumberStatus::Ok, secondsToCc(read.value)};
  });
}

namespace {

// Reads the number of `column` (an angle or its deviation in the layout's unit), or
// sets the row's failure; false when it failed.
// The number of a column in its unit.
NumberRead readColumnNumber(std::string_view text, bool decimalComma, AngleUnit angles,
                            Column column) {
  // Coordinates fall through to the plain reader, as the angle unit does not concern them.
  return column == ALPHA || column == BETA       ? readAngle(text, decimalComma, angles)
         : column == M_ALPHA || column == M_BETA ? readAngleDeviation(text, decimalComma, angles)
                                                 : readNumber(text, decimalComma);
}

// Why `field` is no number of `column`, into the row. Kept out of line with the
// digit groups below: every number of every row passes readColumn, which stays small.
[[gnu::cold, gnu::noinline]] bool columnFailed(const NumberRead& read, std::string_view field,
                                               Column column, RowInput& row) {
  // Each path returns false, so that a caller can set the failure and report it in one return
  // statement.
  switch (read.status) {
    case NumberStatus::Ok:
      break;
    case NumberStatus::NotFinite:
      row.failure = TextCode::NotFinite;
      return false;
    case NumberStatus::MissingPart:
      row.failure = Text(TextCode::MissingDmsPart, quotedField(field));
      return false;
    case NumberStatus::MinutesTooLarge:
      row.failure = Text(TextCode::MinutesTooLarge, quotedField(field));
      return false;
    case NumberStatus::SecondsTooLarge:
      row.failure = Text(TextCode::SecondsTooLarge, quotedField(field));
      return false;
    case NumberStatus::OutOfRange:
      row.failure =
          Text(TextCode::DeviationOutOfRange, std::string(COLUMN_NAMES[column]),
               std::to_string(static_cast<long long>(ANGLE_DEVIATION_MOST)), quotedField(field));
      return false;
    case NumberStatus::NotANumber:
      break;
  }
  // A no-break space in the refused field gets its own message, since on screen it looks like an
  // ordinary blank and the field like a proper number.
  row.failure = Text(holdsNoBreakSpace(field) ? TextCode::NotANumberGrouped : TextCode::NotANumber,
                     quotedField(field));
  return false;
}

[[gnu::noinline]] bool readGroupedColumn(std::string_view field, const RowLayout& layout,
                                         bool decimalComma, Column column, double& value,
                                         RowInput& row) {
  // Must outlive the read below, which may be looking at a view of it.
  std::string joined;
  const NumberRead read =
      readColumnNumber(joinDigitGroups(field, joined), decimalComma, layout.angles, column);
  // Passes the field as written, not the joined digits: the message quotes the input, and the test
  // for a no-break space needs it still there.
  if (read.status != NumberStatus::Ok) return columnFailed(read, field, column, row);
  value = read.value;
  return true;
}

// Indexes without a check, so the column must be present; parseRow makes sure of that first. The
// value is written on success alone.
bool readColumn(const std::vector<std::string_view>& fields, const RowLayout& layout,
                bool decimalComma, Column column, double& value, RowInput& row) {
  const std::string_view field = fields[static_cast<std::size_t>(layout.position[column])];
  if (layout.digitGroups) return readGroupedColumn(field, layout, decimalComma, column, value, row);
  const NumberRead read = readColumnNumber(field, decimalComma, layout.angles, column);
  if (read.status != NumberStatus::Ok) [[unlikely]]
    return columnFailed(read, field, column, row);
  value = read.value;
  return true;
}

// The field of `column` is present and not empty.
bool present(const std::vector<std::string_view>& fields, const RowLayout& layout, Column column) {
  // A position can be -1, or lie past the end of a short row whose trailing empty fields were
  // dropped; both mean absent.
  const int p = layout.position[column];
  return p >= 0 && static_cast<std::size_t>(p) < fields.size() &&
         !fields[static_cast<std::size_t>(p)].empty();
}

}  // namespace

// Checks run from the row's shape to its numbers, and the first failure ends the reading with its
// reason in row.failure. Entries read before that keep their values, so callers must look at the
// failure first.
void parseRow(const std::vector<std::string_view>& fields, const RowLayout& layout,
              bool decimalComma, RowInput& row) {
  row = RowInput{};
  // Taken before the checks, so that a row which fails still carries its number.
  if (present(fields, layout, NR)) row.nr = fields[static_cast<std::size_t>(layout.position[NR])];
  if (fields.size() > static_cast<std::size_t>(layout.fieldCount)) {
    row.failure = TextCode::TooManyFields;
    return;
  }
  // Every required column first, so that a short row names what is missing.
  bool missing = false;
  forEachColumn(layout.form, [&](Column c) {
    // The flag turns the remaining calls into no-ops, which keeps the first missing column as the
    // one reported.
    if (missing || c == M_ALPHA || c == M_BETA) return;
    if (!present(fields, layout, c)) {
      row.failure = Text(TextCode::MissingField, COLUMN_NAMES[c]);
      missing = true;
    }
  });
  if (missing) return;
  if (layout.numbersMustFitList && !fitsPointList(row.nr)) {
    row.failure = Text(TextCode::UnfitForList, quotedField(row.nr));
    return;
  }
  const bool sigmaAlpha = present(fields, layout, M_ALPHA);
  const bool sigmaBeta = present(fields, layout, M_BETA);
  // Deviations come as a pair or not at all; with one of them present, the failure names the
  // other.
  if (sigmaAlpha != sigmaBeta) {
    row.failure = Text(TextCode::MissingField, COLUMN_NAMES[sigmaAlpha ? M_BETA : M_ALPHA]);
    return;
  }
  if (layout.form == RowForm::Inline) {
    // The chain stops at the first column that fails, so a later one cannot overwrite its reason.
    if (!readColumn(fields, layout, decimalComma, XA, row.xA, row) ||
        !readColumn(fields, layout, decimalComma, YA, row.yA, row) ||
        !readColumn(fields, layout, decimalComma, XB, row.xB, row) ||
        !readColumn(fields, layout, decimalComma, YB, row.yB, row))
      return;
  } else {
    // Kept as text here; the coordinates come afterwards from the ControlPointLookup, before the
    // row is computed.
    row.a = fields[static_cast<std::size_t>(layout.position[A])];
    row.b = fields[static_cast<std::size_t>(layout.position[B])];
  }
  if (!readColumn(fields, layout, decimalComma, ALPHA, row.alpha, row) ||
      !readColumn(fields, layout, decimalComma, BETA, row.beta, row))
    return;
  if (sigmaAlpha) {
    if (!readColumn(fields, layout, decimalComma, M_ALPHA, row.sigmaAlpha, row) ||
        !readColumn(fields, layout, decimalComma, M_BETA, row.sigmaBeta, row))
      return;
    // Set once both deviations have been read; computeDetermination then takes them in place of
    // the default from the settings.
    row.hasSigma = true;
  }
}

// Accepts a point number that can stand as one field of a list: not empty, without blanks, control
// bytes, separators or the comment sign. Other bytes above 0x7F pass, so names with UTF-8 letters
// are accepted.
bool fitsPointList(std::string_view nr) {
  if (nr.empty() || nr.substr(0, 3) == "\xEF\xBB\xBF") return false;
  // As the list's first line these two bytes would make it read as UTF-16.
  if (nr.substr(0, 2) == "\xFF\xFE" || nr.substr(0, 2) == "\xFE\xFF") return false;
  for (char c : nr) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would compare as below a
    // blank; the cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F || c == '#' || c == ';' || c == ',') return false;
  }
  return true;
}

// Takes off one leading UTF-8 mark, which would otherwise become part of the first field. A line
// shorter than the mark is handled by substr, which stops at its end.
std::string_view withoutByteOrderMark(std::string_view line) {
  constexpr std::string_view MARK = "\xEF\xBB\xBF";
  if (line.substr(0, MARK.size()) == MARK) line.remove_prefix(MARK.size());
  return line;
}

}  // namespace batch
