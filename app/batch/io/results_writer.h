// The results on their way out: the form's text for each point or failed row,
// gathered into blocks of whole lines and handed to the output; a failed write ends
// the run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/batch/core/point_grouping.h"
#include "app/batch/forms/geojson_form.h"
#include "app/batch/forms/results_form.h"
#include "app/batch/io/progress.h"
#include "app/batch/system/safe_output.h"
#include "app/batch/system/spool.h"

namespace batch {

class ResultsWriter {
 public:
  // `destination` names the output in a message ("standard output" or the file).
  ResultsWriter(OutputSink& sink, const OutputStyle& style, Text destination, Progress& progress);
  ~ResultsWriter();

  // The style may still change until the first point or failed row.
  OutputStyle& style() { return style_; }

  // The report's heading and settings (with --format html), filled before the
  // first point.
  HtmlReport& report() { return heading_; }

  // `place` (of the row, or of a point's first row) and `group` are the report's.
  void point(const RowPlace& place, std::string_view nr, const PointResult& point,
             const std::vector<const Determination*>& group);
  void failedRow(const RowPlace& place, std::string_view nr, const Text& reason);
  // A known point a row used as a station, once each (the report lists them).
  void knownPointUsed(const ReportKnownPoint& point) { form().knownPointUsed(point); }
  // A point whose determinations give none: a failed row to every form, and its
  // determinations to the report.
  void failedPoint(const RowPlace& place, std::string_view nr, const Text& reason,
                   const std::vector<const Determination*>& group);
  // The known points the results used, in the lists' order (the combined list).
  void knownPoints(const std::vector<const ListedPoint*>& used);
  // Writes everything still held (and the header of an empty table); the report
  // closes with the run's counts. After an input that broke off (`whole` false) a
  // form with an incomplete notice is not closed: the caller abandons the output,
  // and the notice ends it instead of a summary that would pass for the whole run's.
  void finish(const ReportCounts& counts, bool whole = true);

 private:
  ResultsForm& form();
  // Hands the held lines to the output once they fill a block (or `all`); a failed
  // write ends the run with exit code 1, the output abandoned. A form that begins
  // last has them go into the spool instead, until its beginning is written.
  void writeOut(bool all);
  [[noreturn]] void failed(const Text& why);

  OutputSink& sink_;
  OutputStyle style_;
  Text destination_;
  Progress& progress_;
  HtmlReport heading_;
  std::unique_ptr<ResultsForm> form_;
  std::string out_;
  bool held_ = false;
  Spool spool_;
  // GeoJSON without --crs: what its points will be taken for (noted at the finish).
  bool guessCrs_ = false;
  CrsGuess crsGuess_;
};

}  // namespace batch
