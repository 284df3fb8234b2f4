/*
 * Feeds one arbitrary line through the row reader, the computation and the list writer, and aborts
 * when a result breaks a rule. fuzzRow splits the line by several separators and tries each split
 * under both row forms, with and without the list rule, and in three angle units. Each split that
 * is not a fully named header goes to checkRow, which accepts a documented failure or checks the
 * values and the computed point. Where numbers must fit a list, checkListLine then writes that
 * point and reads it back. prepareRowFuzzing has to run before the first line.
 */
#include "row_fuzz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/point_list_line.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/forms/table_form.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace {

using namespace batch;

// The view need not end in a null byte, so its length is passed as the precision. Aborting is what
// makes a broken promise count as a crash for the fuzzer.
[[noreturn]] void broken(const char* promise, std::string_view line) {
  std::fprintf(stderr, "broken promise: %s\nline: %.*s\n", promise, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

// Every reason a row may fail with: the ones that name a field carry it as their one
// argument, taken as it is, and the others nothing.
bool knownReason(const Text& reason) {
  const bool namesAField = reason.args.empty() && !reason.value.empty();
  switch (reason.code) {
    case TextCode::NotANumber:
    case TextCode::NotANumberGrouped:
    case TextCode::MissingField:
    case TextCode::UnfitForList:
    case TextCode::MinutesTooLarge:
    case TextCode::SecondsTooLarge:
    case TextCode::MissingDmsPart:
      return namesAField;
    case TextCode::DeviationOutOfRange:
      // The column, the largest deviation taken and the field.
      return reason.args.size() == 3;
    case TextCode::TooManyFields:
    case TextCode::ControlPointsCoincide:
    case TextCode::RaysParallel:
    case TextCode::RaysApart:
    case TextCode::NotFinite:
    case TextCode::FloatingOverflow:
    case TextCode::FloatingDivisionByZero:
    case TextCode::FloatingInvalid:
      return reason.args.empty() && reason.value.empty();
    default:
      return false;
  }
}

// The value a coordinate's text in the list stands for: what the writer writes for
// it, read as a number.
double listedValue(double coordinate, int decimals) {
  const NumberText text = realToText(coordinate, 7, decimals);
  // Leading blanks are dropped because a field with a blank in it does not read as a number.
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return readNumber(view, false).value;
}

// The list line written for the point reads back, as the first line of a point list
// (which decides its separator), as the same number and the coordinates it shows; a
// weak point's comment is skipped.
void checkListLine(std::string_view line, std::string_view nr, const PointResult& point) {
  OutputStyle style;
  // The number's length picks 0 to 9 decimals, so inputs vary the precision without extra data: a
  // 12-character number gives 2.
  style.decimals = static_cast<int>(nr.size() % 10);
  std::string text;
  appendTablePoint(text, style, nr, point);
  if (text.empty() || text.back() != '\n') broken("a point line ends its line", line);
  if (text.find('\n') != text.size() - 1) broken("a point line is one line", line);
  if ((text.find('#') != std::string::npos) != !point.weak.empty())
    broken("a weak point, and only a weak point, has a comment in the list", line);
  // This cuts the comment and the line end, so a weak point must still leave exactly three fields.
  const std::string_view content = contentOf(text);
  if (isBlank(content)) broken("a list line is no blank line", line);
  std::vector<std::string_view> fields;
  ListPoint back;
  if (!readListPoint(content, detectSeparator(content, LIST_SHAPE), ListLayout{}, fields, back)
           .empty())
    broken("a list line reads as a known point", line);
  if (fields.size() != 3) broken("a list line has three fields", line);
  if (back.nr != nr) broken("the point number reads back unchanged", line);
  // Exact equality holds because both sides come from the same rounded text; comparing with
  // point.xP itself would fail wherever rounding changed it.
  if (back.x != listedValue(point.xP, style.decimals) ||
      back.y != listedValue(point.yP, style.decimals))
    broken("the coordinates read back as written", line);
}

void checkRow(std::string_view line, const std::vector<std::string_view>& fields,
              const RowLayout& layout, bool decimalComma) {
  RowInput row;
  try {
    parseRow(fields, layout, decimalComma, row);
  } catch (const RowTrap&) {
    broken("reading a row raises no trap", line);
  }
  if (!row.failure.empty()) {
    if (!knownReason(row.failure)) broken("a row fails with one of the documented reasons", line);
    return;
  }
  // Fewer fields are allowed, since the deviations may be left out.
  if (fields.size() > static_cast<std::size_t>(layout.fieldCount))
    broken("too many fields fail", line);
  if (row.nr.empty()) broken("a row read has a point number", line);
  for (double v :
       {row.xA, row.yA, row.xB, row.yB, row.alpha, row.beta, row.sigmaAlpha, row.sigmaBeta})
    if (!std::isfinite(v)) broken("every entry read is finite", line);
  if (row.sigmaAlpha < 0 || row.sigmaBeta < 0) broken("a deviation read is not negative", line);
  // A row by reference names its stations instead of giving coordinates, so there is nothing to
  // compute from here.
  if (layout.form == RowForm::Reference) return;
  Determination result;
  computeDetermination(row, QualitySettings{}, result);
  if (result.ok) {
    if (!std::isfinite(result.data.xP) || !std::isfinite(result.data.yP))
      broken("a computed point is finite", line);
    // Written as a negated range so that a NaN, which fails every comparison, is caught too.
    if (!(result.gammaGon >= 0 && result.gammaGon < 200)) broken("gamma lies in [0, 200)", line);
    if (raysMeet(row.alpha, row.beta) != RayMeeting::Meet)
      broken("a computed point has rays that meet", line);
    PointResult point;
    // The group only points at result, which outlives it here. With one member there is nothing to
    // average, so the coordinates must match bit for bit in value.
    std::vector<const Determination*> group{&result};
    combineDeterminations(group, QualitySettings{}, point);
    if (point.xP != result.data.xP || point.yP != result.data.yP)
      broken("a single determination is reported unchanged", line);
    // Without the list rule a number such as "P 1" is accepted, and it would split in two when
    // read back.
    if (layout.numbersMustFitList) checkListLine(line, row.nr, point);
  } else if (!knownReason(result.failure)) {
    broken("a row fails with one of the documented reasons", line);
  }
}

}  // namespace

void prepareRowFuzzing() {
  initNumericEnvironment();
  installRowFailureHandler();
}

void fuzzRow(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view content = contentOf(line);
  if (isBlank(content)) return;
  std::vector<std::string_view> fields;
  // The detected separator comes first and is then tried again among the four fixed ones, so wrong
  // splits are exercised too. One line gives at most 5 x 2 x 2 x 3 = 60 row checks.
  for (Separator separator :
       {detectSeparator(content, rowShape(RowForm::Inline)), Separator::Semicolon, Separator::Comma,
        Separator::Tab, Separator::Blank}) {
    splitFields(content, separator, fields);
    // Only runs of blanks count as one separator; "a;;b" rightly has an empty field.
    if (separator == Separator::Blank)
      for (std::string_view f : fields)
        if (f.empty()) broken("blank separation gives no empty field", line);
    for (RowForm form : {RowForm::Inline, RowForm::Reference}) {
      // Rows for CSV, and rows for a point list, whose numbers must read back.
      for (bool numbersMustFitList : {false, true}) {
        for (AngleUnit angles : {AngleUnit::Gon, AngleUnit::Degree, AngleUnit::Dms}) {
          // Built anew for each combination, because readHeader may rewrite the column positions
          // and the field count.
          RowLayout layout = defaultLayout(form);
          layout.numbersMustFitList = numbersMustFitList;
          layout.angles = angles;
          Text note;
          // A comma cannot both part fields and mark decimals, hence the flag. A Noted header is
          // still checked as a row, under the columns it has just set.
          if (readHeader(fields, form, separator != Separator::Comma, layout, note) ==
              Header::Named)
            continue;
          checkRow(line, fields, layout, separator != Separator::Comma);
        }
      }
    }
  }
}
