#include "row_fuzz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/output_format.h"
#include "app/batch/row_compute.h"
#include "app/batch/row_parser.h"
#include "numerics/extended_arithmetic.h"

namespace {

using namespace batch;

[[noreturn]] void broken(const char* promise, std::string_view line) {
  std::fprintf(stderr, "broken promise: %s\nline: %.*s\n", promise, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Every reason a row may fail with.
bool knownReason(const std::string& reason) {
  return startsWith(reason, "not a number: ") || startsWith(reason, "missing field: ") ||
         reason == "too many fields" || reason == REASON_COINCIDE || reason == REASON_PARALLEL ||
         reason == REASON_NO_INTERSECTION || reason == REASON_NOT_FINITE ||
         reason == "floating-point overflow" || reason == "floating-point division by zero" ||
         reason == "invalid floating-point operation";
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
  if (fields.size() > static_cast<std::size_t>(layout.fieldCount))
    broken("too many fields fail", line);
  if (row.nr.empty()) broken("a row read has a point number", line);
  for (double v :
       {row.xA, row.yA, row.xB, row.yB, row.alpha, row.beta, row.sigmaAlpha, row.sigmaBeta})
    if (!std::isfinite(v)) broken("every entry read is finite", line);
  if (layout.form == RowForm::Reference) return;
  Determination result;
  computeDetermination(row, QualitySettings{}, result);
  if (result.ok) {
    if (!std::isfinite(result.data.xP) || !std::isfinite(result.data.yP))
      broken("a computed point is finite", line);
    if (!(result.gammaGon >= 0 && result.gammaGon < 200)) broken("gamma lies in [0, 200)", line);
    if (raysMeet(row.alpha, row.beta) != RayMeeting::Meet)
      broken("a computed point has rays that meet", line);
    std::string text;
    OutputStyle style;
    PointResult point;
    std::vector<const Determination*> group{&result};
    combineDeterminations(group, QualitySettings{}, point);
    if (point.xP != result.data.xP || point.yP != result.data.yP)
      broken("a single determination is reported unchanged", line);
    appendPoint(text, style, row.nr, point);
    if (text.empty() || text.back() != '\n') broken("a point line ends its line", line);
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
  for (Separator separator : {detectSeparator(content), Separator::Semicolon, Separator::Comma,
                              Separator::Tab, Separator::Blank}) {
    splitFields(content, separator, fields);
    if (separator == Separator::Blank)
      for (std::string_view f : fields)
        if (f.empty()) broken("blank separation gives no empty field", line);
    for (RowForm form : {RowForm::Inline, RowForm::Reference}) {
      RowLayout layout = defaultLayout(form);
      if (readHeader(fields, form, layout)) continue;
      checkRow(line, fields, layout, separator == Separator::Semicolon);
    }
  }
}
