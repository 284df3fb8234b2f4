// Every text the program writes for a person, as a code and its arguments: the
// reasons of failed rows and weak points, the notes, the usage errors, the words of
// the HTML report and the progress line. A text is made where its cause is known and
// rendered where it is written: in English into the results (the status column and
// the list's comments, which scripts read), in the language chosen on standard error
// and in the report. An argument is a field, a file name, a figure or a system's
// message, taken as it is in both languages, or another text rendered in the same
// language: nothing that comes from the input is ever looked up as a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/batch/core/translations.h"

namespace batch {

enum class TextCode : std::uint8_t {
  None,      // no text: a row that did not fail, a point that is not weak
  Verbatim,  // a text taken as it is (Text::value): a field, a name, a system's words

  // The reasons of a failed row.
  NotANumber,
  NotANumberGrouped,  // one that holds a no-break space: how groups are read
  NotFinite,
  MissingDmsPart,
  MinutesTooLarge,
  SecondsTooLarge,
  DeviationOutOfRange,
  TooManyFields,
  MissingField,
  UnfitForList,
  DefinedTwice,
  DefinedTwiceInList,
  UnknownPoint,
  KnownPointNeedsNrXY,
  HeightNotANumber,  // a list's 4th field, or its h column, not a number
  LineTooLong,
  NotInEncoding,       // a line against the encoding its input was decided in
  NotInGivenEncoding,  // a line against --encoding
  TooManyDeterminations,
  ControlPointsCoincide,
  RaysParallel,
  RaysApart,
  FloatingOverflow,
  FloatingDivisionByZero,
  FloatingInvalid,
  CheckBeyond,
  FailedCheckUsed,

  // A weak point: its arguments are the parts, joined by "; ".
  Weak,
  WeakAngle,

  // Notes and the messages about files.
  Summary,
  NoWorkerThread,
  SomeWorkerThreads,
  // What a header made of its columns: the note and its parts, one a column.
  HeaderColumns,
  ColumnReadAs,
  ColumnNotRead,
  CannotRead,
  ReadAs,  // an input read in an encoding other than UTF-8
  InputGivenTwice,
  InputReplaced,
  CannotWrite,
  StandardOutput,
  ItIsTheInput,
  NoTemporaryName,
  ErrorNumber,
  OutOfMemory,
  CrsNotStated,
  CrsLikely,
  Pl2000Zone,

  // Usage errors.
  TryHelp,
  BadValue,
  NeedsValue,
  TakesNoValue,
  UnknownOption,
  DecimalCommaMisplaced,
  ColumnsMisplaced,
  CrsMisplaced,
  ReportOptionMisplaced,  // --title, --contractor, --registration without --format html
  // The combined list of known and new points, and the drawing's scale.
  CombinedNeedsPoints,
  CombinedMisplaced,
  OrderMisplaced,
  ColumnsWithCombined,
  ScaleMisplaced,
  CommaMayBeDecimal,

  // The words of the HTML report.
  ReportTitle,
  FieldBooks,
  StandardInput,
  KnownPoints,
  Date,
  Settings,
  AngleUnit,
  Grads,
  DecimalDegrees,
  DegreesMinutesSeconds,
  AngleDeviation,
  WhereARowGivesNone,
  TheRowsOwn,
  GoodAngleAtP,
  LargestCheckDifference,
  CoordinateDecimals,
  Overview,
  Point,
  RowWithoutNumber,
  Status,
  Good,
  Failed,
  AngleAtP,
  CheckDifference,
  ErrorEllipse,
  Ellipse,
  SummaryTitle,
  Row,
  FirstRow,
  NotFormed,
  OverviewShowsFirst,
  LegendKnownPoint,
  LegendNewPoint,
  LegendWeakPoint,
  LegendFailedPoint,
  LegendRay,
  OverviewFailedRows,
  OverviewWeakPoints,
  OverviewUnlabelled,
  ReportIncomplete,
  ReportBrokeOff,
  // The report's head, the known points it used and its legend.
  JobTitle,
  Contractor,
  JobNumber,
  CoordinateSystem,
  Pl2000ZoneNamed,
  Program,
  KnownPointsUsed,
  Code,
  Legend,
  LegendStations,
  LegendAngles,
  LegendDeviations,
  LegendAngleAtP,
  LegendDetermination,
  LegendPoint,
  LegendCheck,
  LegendPointDeviations,
  LegendPositionDeviation,
  LegendEllipse,
  LegendStatus,

  // The progress line: formats of snprintf, without arguments of their own.
  ProgressWithShare,
  ProgressRate,

  Count
};

struct Text;

// A text taken as it is, in both languages.
Text verbatim(std::string text);

// A code with its arguments, one for each "{}" of its template in order (the parts
// of a weak point, or of a header's note, take its one "{}" together).
//
// What a row costs decides the layout. Most rows have no failure: an empty Text holds
// no memory. A failed row's reason names at most one field: a code whose only
// argument is a string keeps it in `value`, which costs no allocation of its own
// (short fields fit the string itself). Other arguments are Texts in `args`.
struct Text {
  TextCode code = TextCode::None;
  // Verbatim: the text itself; another code: its one argument, taken as it is, when
  // `args` is empty.
  std::string value;
  std::vector<Text> args;  // the arguments otherwise, in the template's order

  Text() = default;
  // A code with its arguments: each a Text, or a string taken as it is.
  template <class... Arguments>
  Text(TextCode textCode, Arguments&&... arguments) : code(textCode) {
    if constexpr (sizeof...(Arguments) == 1 &&
                  (std::is_convertible_v<Arguments&&, std::string> && ...)) {
      value = std::string(std::forward<Arguments>(arguments)...);
    } else if constexpr (sizeof...(Arguments) > 0) {
      args.reserve(sizeof...(Arguments));
      (args.push_back(argument(std::forward<Arguments>(arguments))), ...);
    }
  }

  // No text holds nothing: `value` and `args` are empty whenever `code` is None. So
  // no text over no text, the case of nearly every row, costs a comparison.
  Text(const Text&) = default;
  Text(Text&&) noexcept = default;
  Text& operator=(const Text& other) {
    if (code == TextCode::None && other.code == TextCode::None) return *this;
    code = other.code;
    value = other.value;
    args = other.args;
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (code == TextCode::None && other.code == TextCode::None) return *this;
    code = other.code;
    value = std::move(other.value);
    args = std::move(other.args);
    return *this;
  }

  bool empty() const { return code == TextCode::None; }
  void clear() {
    if (code == TextCode::None) return;
    code = TextCode::None;
    value.clear();
    args.clear();
  }
  bool operator==(const Text& other) const = default;

 private:
  static Text argument(Text text) { return text; }
  static Text argument(std::string text) { return verbatim(std::move(text)); }
};

inline Text verbatim(std::string text) {
  Text made;
  made.code = TextCode::Verbatim;
  made.value = std::move(text);
  return made;
}

// Appends `text` in `language` to `out`: the template with each "{}" replaced by its
// argument (Verbatim's value, a nested text rendered in the same language); the
// parts of a weak point, and of a header's note, joined by "; ". An empty text
// appends nothing.
void appendText(std::string& out, const Text& text, Language language);
std::string render(const Text& text, Language language);

// A template by itself (the progress line's formats, a report's word).
const char* textTemplate(TextCode code, Language language);

// One entry of the catalogue: a code and its templates, where "{}" stands for an
// argument. The Polish template has as many as the English, in the same order.
struct CatalogueEntry {
  TextCode code;
  std::string_view english;
  std::string_view polish;
};
// Every code but None and Verbatim, in the order of TextCode.
std::span<const CatalogueEntry> textCatalogue();

}  // namespace batch
