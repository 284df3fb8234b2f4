/*
 * Picks the form of a run's results from its style and holds two of the forms itself: a streamed
 * one for the list, CSV, TSV and GeoJSON, and one that turns records into entries for an HTML
 * report writer. The streamed form keeps just two flags and passes each record to the append
 * functions below, which switch on the format and hand over to the table or GeoJSON code. Points
 * and failed rows come first, then the known points, then the finish, all through the same form
 * object, since its flags or writer carry the state between calls.
 */
#include "app/batch/forms/results_form.h"

#include "app/batch/forms/geojson_form.h"
#include "app/batch/forms/table_form.h"

namespace batch {

namespace {

// The list, the tables, DXF and GeoJSON: a header before the first record, and every
// record written as it comes.
class StreamedForm : public ResultsForm {
 public:
  explicit StreamedForm(const OutputStyle& style) : style_(style) {}

  void point(std::string& out, const RowPlace& /*place*/, std::string_view nr,
             const PointResult& point,
             const std::vector<const Determination*>& /*group*/) override {
    startRecord(out);
    appendPoint(out, style_, nr, point);
  }

  void failedRow(std::string& out, const RowPlace& /*place*/, std::string_view nr,
                 const Text& reason) override {
    startRecord(out);
    appendFailedRow(out, style_, nr, reason);
  }

  // GeoJSON with the combined list: the known points as features of their own, after
  // the new ones (they are known only once every row is read).
  void knownPoints(std::string& out, const std::vector<const ListedPoint*>& used) override {
    if (style_.format != Format::GeoJson) return;
    for (const ListedPoint* known : used) {
      // Shares the flag of the other records, so a comma also falls between the last new point and
      // the first known one.
      startRecord(out);
      appendGeoJsonKnownPoint(out, style_, *known);
    }
  }

  void finish(std::string& out, const ReportCounts& /*counts*/) override {
    // Without records startRecord never ran and the header is still owed; after a record this adds
    // nothing.
    ensureHeader(out);
    appendFooter(out, style_);
  }

 private:
  void ensureHeader(std::string& out) {
    if (headerWritten_) return;
    headerWritten_ = true;
    appendHeader(out, style_);
  }

  // The header before the first point or failed row, a separator before the others.
  void startRecord(std::string& out) {
    ensureHeader(out);
    // Three records give header, first, separator, second, separator, third: none is left over
    // before the footer.
    if (recordWritten_) appendRecordSeparator(out, style_);
    recordWritten_ = true;
  }

  const OutputStyle style_;
  bool headerWritten_ = false;
  bool recordWritten_ = false;
};

// The printable report, written as it goes: each point's or failed row's section as
// it comes, the overview and summary at the finish.
class HtmlForm : public ResultsForm {
 public:
  HtmlForm(const OutputStyle& style, const HtmlReport& heading)
      : writer_(withStyle(style, heading)) {}

  void point(std::string& out, const RowPlace& place, std::string_view nr, const PointResult& point,
             const std::vector<const Determination*>& group) override {
    ReportEntry entry = newEntry(place, nr);
    entry.point = point;
    for (const Determination* determination : group) addDetermination(entry, *determination);
    writer_.entry(out, entry);
  }

  void failedRow(std::string& out, const RowPlace& place, std::string_view nr,
                 const Text& reason) override {
    // An empty group gives an entry with its place and reason but no determinations.
    failedPoint(out, place, nr, reason, {});
  }

  void failedPoint(std::string& out, const RowPlace& place, std::string_view nr, const Text& reason,
                   const std::vector<const Determination*>& group) override {
    ReportEntry entry = newEntry(place, nr);
    entry.failed = true;
    entry.reason = reason;
    for (const Determination* determination : group) addDetermination(entry, *determination);
    writer_.entry(out, entry);
  }

  void knownPointUsed(const ReportKnownPoint& point) override { writer_.knownPoint(point); }

  void finish(std::string& out, const ReportCounts& counts) override {
    writer_.finish(out, counts);
  }

  std::string incompleteNotice() const override { return writer_.incompleteNotice(); }

 private:
  // Takes `heading` by value, so the caller's report stays unchanged. Its entries are dropped
  // because records reach the writer one at a time, and the style's decimals and angles replace
  // the heading's own.
  static HtmlReport withStyle(const OutputStyle& style, HtmlReport heading) {
    heading.entries.clear();
    heading.decimals = style.decimals;
    heading.quality.angles = style.angles;
    return heading;
  }

  static void addDetermination(ReportEntry& entry, const Determination& determination) {
    Determination& kept = entry.determinations.emplace_back(determination);
    kept.input = nullptr;
    entry.rows.push_back((determination.input ? *determination.input : std::string()) + ":" +
                         std::to_string(determination.line));
  }

  static ReportEntry newEntry(const RowPlace& place, std::string_view nr) {
    ReportEntry added;
    added.nr = nr;
    // Dereferenced unchecked: `place.input` must be set for the report, even for a failed row.
    added.input = *place.input;
    added.line = place.line;
    return added;
  }

  HtmlReportWriter writer_;
};

}  // namespace

std::unique_ptr<ResultsForm> makeResultsForm(const OutputStyle& style, const HtmlReport& heading) {
  if (style.format == Format::Html) return std::make_unique<HtmlForm>(style, heading);
  if (style.format == Format::Dxf) return makeDxfForm(style);
  // The order of the tests matters: HTML and DXF are settled before `combined` is looked at.
  // Combined GeoJSON stays streamed and gets its known points through knownPoints; combined CSV
  // goes to the combined list form.
  if (style.combined && style.format != Format::GeoJson) return makeCombinedListForm(style);
  return std::make_unique<StreamedForm>(style);
}

void appendHeader(std::string& out, const OutputStyle& style) {
  switch (style.format) {
    case Format::GeoJson:
      return appendGeoJsonHeader(out, style);
    case Format::List:
    case Format::Csv:
    case Format::Tsv:
      return appendTableHeader(out, style);
    case Format::Dxf:
    case Format::Html:
      return;
  }
}

void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point) {
  switch (style.format) {
    case Format::GeoJson:
      return appendGeoJsonPoint(out, style, nr, point);
    case Format::List:
    case Format::Csv:
    case Format::Tsv:
      return appendTablePoint(out, style, nr, point);
    case Format::Dxf:
    case Format::Html:
      return;
  }
}

// The list passes through here too, but the table code adds nothing for it.
void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     const Text& reason) {
  switch (style.format) {
    case Format::GeoJson:
      return appendGeoJsonFailedRow(out, style, nr, reason);
    case Format::List:
    case Format::Csv:
    case Format::Tsv:
      return appendTableFailedRow(out, style, nr, reason);
    case Format::Dxf:
    case Format::Html:
      return;
  }
}

void appendRecordSeparator(std::string& out, const OutputStyle& style) {
  // Table and list lines bring their own line end, so only GeoJSON needs something between
  // records.
  if (style.format == Format::GeoJson) out += ',';
}

void appendFooter(std::string& out, const OutputStyle& style) {
  if (style.format == Format::GeoJson) appendGeoJsonFooter(out);
}

}  // namespace batch
