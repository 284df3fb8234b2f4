// Reading the rows of a field book: where a line's fields are, which column is
// which, and the numbers in them.
//
// Nothing here touches a stream or keeps state between calls beyond what the caller
// holds (the layout of its input), so worker threads parse rows side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/angle_units.h"
#include "app/batch/core/column_names.h"
#include "app/batch/core/texts.h"

namespace batch {

// How the fields of a line are separated.
enum class Separator { Automatic, Semicolon, Comma, Tab, Blank };

// What a full line of a form holds: at least `least` and at most `most` fields, and
// a number in each field whose bit is set in `numberFieldMask` (bit i: field i, in the
// form's default order).
struct LineShape {
  std::size_t least, most;
  std::uint32_t numberFieldMask;
};

// The separator a first line asks for: ';' if it has one; else a tab, then ',', if
// the line has one and splitting at it fits `shape` (column names alone, or a field
// count it takes and no number field holding a digit and a blank, as a
// blank-separated line with decimal commas would when split at its commas); else
// blanks and tabs.
Separator detectSeparator(std::string_view firstLine, const LineShape& shape);

// The line without its line end (LF, CR LF) and without a comment ('#' to the end).
std::string_view contentOf(std::string_view line);

// True when nothing but blanks, tabs, ';' and ',' is left: an empty row of a
// spreadsheet's export (`;;;;;;`) is a blank line.
bool isBlank(std::string_view content);

// Splits `content` into `fields`. With ';', ',' or a tab every separator starts a
// new field (an empty field stays, blanks around a field are trimmed) but for empty
// fields at the end, which are dropped: spreadsheets end rows in separators. With
// blanks, runs of blanks and tabs separate and nothing is empty.
void splitFields(std::string_view content, Separator separator,
                 std::vector<std::string_view>& fields);

// The two row forms and their columns, in their default order.
enum class RowForm { Inline, Reference };

enum Column : int { NR, XA, YA, XB, YB, A, B, ALPHA, BETA, M_ALPHA, M_BETA, COLUMN_COUNT };

// Where each column of a row form sits in a line's fields (-1: not there).
struct RowLayout {
  RowForm form = RowForm::Inline;
  int position[COLUMN_COUNT];
  int fieldCount = 0;  // fields of a full row; more are `too many fields`
  // The points go into a point list: a number that cannot stand in one (see
  // fitsPointList) fails the row.
  bool numbersMustFitList = false;
  // The unit of the angles and their standard deviations (--angles).
  AngleUnit angles = AngleUnit::Gon;
  // Numbers may have digit groups (see joinDigitGroups): ';' and tab input.
  bool digitGroups = false;
};

// True when `nr` reads back from the first field of a list line as itself. It must
// not be empty, and it must hold no blank, tab or other control byte (they split the
// field, or make it something else on the screen), no `#` (a comment starts there),
// no `;` or `,` (either would change the separator the list's first line decides),
// and must not start with the UTF-8 byte order mark (skipped before a first line)
// nor with the bytes of a UTF-16 one (FF FE, FE FF: the list would read as UTF-16).
// A row for the list whose number does not fails as UnfitForList.
bool fitsPointList(std::string_view nr);

RowLayout defaultLayout(RowForm form);
LineShape rowShape(RowForm form);

// True when no field at a number position of `shape` holds a number. An angle
// written in `angles` (D-MM-SS with dms, even a malformed one) counts as a number.
bool holdsNoNumber(const std::vector<std::string_view>& fields, const LineShape& shape,
                   bool decimalComma, AngleUnit angles = AngleUnit::Gon);

// One column of a form as a header names it: the name it is known by, the name a
// note calls it, and whether a row needs it.
struct FormColumn {
  ColumnName name;
  const char* shown;
  bool required;
};

// What a first line is. None: a row (a mistyped first row, with no name where a
// row has numbers, fails as a row). Named: a header whose every field names a
// column of the form, once. Noted: a header with fields that do not, which a note
// accounts for.
enum class Header { None, Named, Noted };

// A first line is a header only when a field at a number position of `shape` names
// a column of `columns` and none of those fields reads as a number. Names of
// stations (`A`, `X`) at the places of a row's names, and names of the other form's
// columns, make no header.
bool isHeader(const std::vector<std::string_view>& fields, std::span<const FormColumn> columns,
              const LineShape& shape, bool decimalComma, AngleUnit angles);

// Places a header's fields into `columns`: `position[k]` is the field of the k-th
// column (-1: none). A field feeds the column its name is known for. The required
// columns that no name covers then take the fields of unknown names, left to right;
// an optional column is fed by its name alone. A field left over, a name repeated
// and a name known for a column of another form feed nothing. `note` gets a part
// for each field that did not feed its own name's column (HeaderColumns): what
// became of it. Named when there is none.
Header placeColumns(const std::vector<std::string_view>& fields,
                    std::span<const FormColumn> columns, std::vector<int>& position, Text& note);

// Reads the first row line's fields as a header: sets `layout`'s columns from it
// (its numbersMustFitList and angles stay) unless it is none. A row longer than the
// header has a field without a name: too many fields. `note` is set when the
// header is Noted.
Header readHeader(const std::vector<std::string_view>& fields, RowForm form, bool decimalComma,
                  RowLayout& layout, Text& note);

// A comma-separated first row that cannot be told from one with decimal commas:
// 8 or 9 fields inline (6 or 7 by reference), and no number field with a decimal
// point. `1,5000,5000,5300,5400,60,5,55,5` is nine fields, or seven with the angles
// 60,5 and 55,5: the program does not choose.
bool commaRowIsAmbiguous(const std::vector<std::string_view>& fields, RowForm form);

// One entry. A field is a number of the grammar in numerics/number_text.h, except: a
// digit must stand before the exponent (".", "-.", "+.e5" and "E5" are not numbers);
// a field of more than NUMBER_TOKEN_MAX characters is not a number rather than cut to
// that length; and with `decimalComma` every ',' is read as '.', so "1,5" and "1.5"
// both read 1.5 but "1,5.0" and "1,5,0" are not numbers. The value is stored to double
// as the dialogue stores an entry; one whose double is infinite or beyond the double
// range is NotFinite, not a value. Traps of the numeric environment pass through to
// the caller.
enum class NumberStatus {
  Ok,
  NotANumber,
  NotFinite,
  // A DMS angle's own (see readDms of angle_units.h).
  MissingPart,
  MinutesTooLarge,
  SecondsTooLarge,
  // A standard deviation outside [ANGLE_DEVIATION_LEAST, ANGLE_DEVIATION_MOST].
  OutOfRange,
};
struct NumberRead {
  NumberStatus status;
  double value;
};
NumberRead readNumber(std::string_view field, bool decimalComma);

// A spreadsheet's thousands separator: a no-break space (U+00A0 or U+202F; the
// line reader has made Windows-1250's 0xA0 the first) at the start of `text`, and
// its bytes there; 0 when none.
std::size_t noBreakSpaceAt(std::string_view text);
// True when `field` holds such a space anywhere.
bool holdsNoBreakSpace(std::string_view field);

// A number as a spreadsheet writes it with thousands separators, `5 812 345,678`
// with no-break spaces, put into `joined` without them and returned: an optional
// sign, one to three digits, then groups of exactly three digits each after one
// no-break space, then the rest of the number. Any other field is returned as it
// is: a field with a no-break space elsewhere is then not a number.
std::string_view joinDigitGroups(std::string_view field, std::string& joined);

// An angle in `unit`, in grads: the number itself for gon, converted once from
// degrees or from DMS (angle_units.h). A result beyond the double range is NotFinite.
NumberRead readAngle(std::string_view field, bool decimalComma, AngleUnit unit);

// The standard deviations of the angles taken, a row's own m_alpha and m_beta and
// --sigma-angle's alike, in the unit given (cc, or arc seconds with deg and dms). A
// negative one is a typing error, not its absolute value; beyond a billion the
// accuracy figures would be no figures at all.
inline constexpr double ANGLE_DEVIATION_LEAST = 0;
inline constexpr double ANGLE_DEVIATION_MOST = 1e9;

// A standard deviation of an angle in cc: cc with gon, arc seconds (a number) with
// deg and dms, converted once. A number outside the range above, or beyond the
// double range, is OutOfRange.
NumberRead readAngleDeviation(std::string_view field, bool decimalComma, AngleUnit unit);

// A row's fields by column. `failure` is the row's reason when it cannot be read
// (the numbers are then not all read); empty otherwise.
struct RowInput {
  std::string_view nr;
  std::string_view a, b;  // reference form: the names of A and B
  double xA = 0, yA = 0, xB = 0, yB = 0;
  double alpha = 0, beta = 0;  // grads, whatever the unit of the input
  bool hasSigma = false;
  double sigmaAlpha = 0, sigmaBeta = 0;  // cc
  Text failure;
};

// Reads one row of fields by its layout.
void parseRow(const std::vector<std::string_view>& fields, const RowLayout& layout,
              bool decimalComma, RowInput& row);

// Spreadsheets put a UTF-8 byte order mark before the first line of their CSV; it
// belongs to no field.
std::string_view withoutByteOrderMark(std::string_view line);

// How the lines of one input are read: decided by its first row line.
struct InputLayout {
  bool decided = false;
  Separator separator = Separator::Blank;
  bool decimalComma = false;
  RowLayout layout;
};

}  // namespace batch
