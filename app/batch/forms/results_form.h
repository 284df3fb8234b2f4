// One interface for every form of the results, and the one place that picks the form
// from the run's style. A form is told the points and failed rows in the order of the
// results and appends its text; the caller decides when that text goes out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/output_style.h"
#include "app/batch/core/point_grouping.h"
#include "app/batch/core/point_list_line.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/forms/html_report.h"

namespace batch {

class ResultsForm {
 public:
  virtual ~ResultsForm() = default;
  // A computed point; `place` (its first row's) and `group` (the good determinations
  // it comes from, valid during the call only) are for the forms that show them.
  virtual void point(std::string& out, const RowPlace& place, std::string_view nr,
                     const PointResult& point, const std::vector<const Determination*>& group) = 0;
  // The streamed forms write `reason` in English (scripts read it), the report in its
  // own language.
  virtual void failedRow(std::string& out, const RowPlace& place, std::string_view nr,
                         const Text& reason) = 0;
  // A point whose determinations give none: a failed row with `reason` to the
  // streamed forms (no figures in any), the report shows the determinations too.
  virtual void failedPoint(std::string& out, const RowPlace& place, std::string_view nr,
                           const Text& reason, const std::vector<const Determination*>& group) {
    (void)group;
    failedRow(out, place, nr, reason);
  }
  // A known point of the --points lists that a row used as a station, once each:
  // the report lists them; the other forms have no place for them.
  virtual void knownPointUsed(const ReportKnownPoint& point) { (void)point; }
  // The known points the results use, in the lists' order, told once after the last
  // point and before the finish when the combined list is asked for (the stations
  // are known only once every row is read).
  virtual void knownPoints(std::string& out, const std::vector<const ListedPoint*>& used) {
    (void)out;
    (void)used;
  }
  // After the last point or failed row (or none): whatever the form still owes, the
  // header of an empty table included; `counts` are the run's.
  virtual void finish(std::string& out, const ReportCounts& counts) = 0;
  // After the finish, a form that held its records hands them over in pieces, so
  // that they are not all in memory twice: appends the next piece to `out`, false
  // once there is none.
  virtual bool finishMore(std::string& out) {
    (void)out;
    return false;
  }
  // A form whose beginning depends on every record (a drawing's extents, the known
  // points the combined list puts first) writes it last: the caller holds the text of
  // the records and the finish, and puts `beginning` before it.
  virtual bool beginsLast() const { return false; }
  virtual void beginning(std::string& out) { (void)out; }
  // What ends the text already written when the run breaks off before the finish,
  // for a reader to see that it is incomplete; empty where a form has none (a
  // table's last row is whole and a row never promises the next).
  virtual std::string incompleteNotice() const { return {}; }
};

// The form of `style`. `heading` is the report's inputs, date and settings, used
// only by the HTML report (whose entries it leaves empty).
std::unique_ptr<ResultsForm> makeResultsForm(const OutputStyle& style, const HtmlReport& heading);

// The forms with files of their own, which makeResultsForm picks: the drawing
// (dxf_form.h) and the combined list of list, CSV and TSV (combined_list.h).
std::unique_ptr<ResultsForm> makeDxfForm(const OutputStyle& style);
std::unique_ptr<ResultsForm> makeCombinedListForm(const OutputStyle& style);

// The streamed forms' pieces on their own (the list, the tables and GeoJSON; the
// drawing and the combined list have forms of their own), as the forms themselves
// write them: the header, a point's or a failed row's record, what goes between two
// records, and the end (nothing where a form has none).
void appendHeader(std::string& out, const OutputStyle& style);
void appendPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                 const PointResult& point);
void appendFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                     const Text& reason);
void appendRecordSeparator(std::string& out, const OutputStyle& style);
void appendFooter(std::string& out, const OutputStyle& style);

}  // namespace batch
