// Reading the rows of a field book: where a line's fields are, which column is
// which, and the numbers in them.
//
// Nothing here touches a stream or keeps state between calls beyond what the caller
// holds (the layout of its input), so worker threads parse rows side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/angle_units.h"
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
// The column names in the default order, for a note: `nr xa ya ...`.
std::string defaultOrder(RowForm form);

// True when no field at a number position of `shape` holds a number: such a first
// line is a header. A mistyped first row, with some numbers, is none. An angle
// written in `angles` (D-MM-SS with dms, even a malformed one) counts as a number.
bool holdsNoNumber(const std::vector<std::string_view>& fields, const LineShape& shape,
                   bool decimalComma, AngleUnit angles = AngleUnit::Gon);

// A header names its columns (each a column of the form, once; any order), or some
// of its names are not known but its field count fits the form: the columns it does
// not name are then taken in the default order, which is the whole default order
// when it names none, and the caller notes that.
enum class Header { None, Named, DefaultOrder };

// Places a header's fields into a form's columns, `position[k]` the field of its
// k-th column in the default order: `named[i]` is the column field i names (-1:
// none of the form's), and fields of names unknown or repeated take the columns
// left, in order. Named when every field names a column of its own.
Header placeColumns(const std::vector<int>& named, std::vector<int>& position);

// Reads the first row line's fields as a header: sets `layout`'s columns from it
// (its numbersMustFitList and angles stay) unless it is none.
Header readHeader(const std::vector<std::string_view>& fields, RowForm form, bool decimalComma,
                  RowLayout& layout);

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

// A standard deviation of an angle in cc: cc with gon, arc seconds (a number) with
// deg and dms, converted once.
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
