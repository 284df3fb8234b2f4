// The results on their way out: the header, a line per point or failed row, gathered
// into blocks of whole lines and handed to the output. The HTML report is the
// exception: its points are held and the document written at the end.
#pragma once

#include <string>
#include <string_view>

#include "app/batch/html_report.h"
#include "app/batch/output_format.h"
#include "app/batch/point_groups.h"
#include "app/batch/progress.h"
#include "app/batch/safe_output.h"

namespace batch {

class ResultsWriter {
 public:
  // `destination` names the output in a message ("standard output" or the file).
  ResultsWriter(OutputSink& sink, const OutputStyle& style, std::string destination,
                Progress& progress);

  // The style may still change until the first line is written.
  OutputStyle& style() { return style_; }

  // The report's heading and settings (with --format html), filled before the
  // first point.
  HtmlReport& report() { return report_; }

  // `place` (of the row, or of a point's first row) and `group` are the report's.
  void point(const RowPlace& place, std::string_view nr, const PointResult& point,
             const std::vector<const Determination*>& group);
  void failedRow(const RowPlace& place, std::string_view nr, std::string_view reason);
  // Writes everything still held (and the header of an empty table); the report
  // closes with the run's counts.
  void finish(const ReportCounts& counts);

 private:
  void ensureHeader();
  // The header before the first point or failed row, a separator before the others.
  void startRecord();
  // Hands the held lines to the output once they fill a block (or `all`); a failed
  // write ends the run with exit code 1, the output abandoned.
  void writeOut(bool all);
  ReportEntry& reportEntry(const RowPlace& place, std::string_view nr);

  OutputSink& sink_;
  OutputStyle style_;
  std::string destination_;
  Progress& progress_;
  bool headerWritten_ = false;
  bool recordWritten_ = false;
  std::string out_;
  HtmlReport report_;
};

}  // namespace batch
