// The printable report (--format html): one self-contained HTML document with inline
// CSS and SVG, laid out for A4. It is written as the run goes, like the other forms:
// the head, the settings and the legend first, each point's section as the point is
// finished, and the known points used, the overview sketch and the summary at the
// end. The memory it holds does not grow with the rows: the overview keeps at most
// OVERVIEW_MOST points and stations (the first ones of the run) and the corners of
// the run's area, which its frame covers, and says in words that it shows no more;
// the known points used are at most those of the --points lists. Its figures are
// written as the report's language writes them (decimal commas in Polish).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/batch/core/row_compute.h"
#include "app/batch/core/texts.h"
#include "app/batch/core/translations.h"

namespace batch {

// The run's counts, as the summary line on standard error gives them.
struct ReportCounts {
  std::uint64_t rows = 0, points = 0, weak = 0, failed = 0;
};

// A computed point with the determinations it comes from, or a failed row (a point
// whose check failed keeps its determinations).
struct ReportEntry {
  std::string nr;
  // Where its row stands (a point's: its first row): the input's name and line.
  std::string input;
  std::uint64_t line = 0;
  bool failed = false;
  Text reason;  // a failed row's, rendered in the report's language
  PointResult point;
  std::vector<Determination> determinations;
  // The place of each determination's row ("input:line"), where known.
  std::vector<std::string> rows;
};

// A known point of a --points list that a row used as A or B, as the report lists
// it. `code` is empty where the list gives none; the table has its column only when
// one of the points has a code.
struct ReportKnownPoint {
  std::string nr;
  double x = 0, y = 0;
  std::string code;
};

struct HtmlReport {
  std::vector<std::string> inputs;  // as named on the command line; "-" standard input
  std::vector<std::string> pointsFiles;
  // The head's words from the command line, each left out when empty: --title,
  // --contractor, --registration and --crs ("EPSG:NNNN" as given).
  std::string title, contractor, job, crs;
  std::string program;  // the program's name and version
  // The moment of the report (see reportMoment): `date` as dateText writes it,
  // `isoDate` as isoDateText does.
  std::string date, isoDate;
  QualitySettings quality;
  int decimals = 3;
  Language language = Language::English;
  std::vector<ReportEntry> entries;  // in the order of the results
  // appendHtmlReport's known points used; the writer is told them one by one.
  std::vector<ReportKnownPoint> knownPoints;
  ReportCounts counts;
};

// The most points and stations, together, that the overview draws (or lists, for the
// failed ones). A few hundred points already fill its 150 mm square; beyond this
// the sketch would be a blot, and holding every point would make the report's
// memory grow with the run.
inline constexpr std::size_t OVERVIEW_MOST = 1000;

// The document written piece by piece into `out`, its lines ended by LINE_END:
// start() once before the first entry, entry() for each point or failed row in the
// order of the results, finish() after the last. Long texts from the inputs (point
// numbers, stations, file names) are cut in the tables and sketches as messages cut
// a field; a point's number stands whole in its section's heading, a file's name in
// the report's heading.
class HtmlReportWriter {
 public:
  // `heading`: the inputs, date, settings and language (its entries are not read).
  explicit HtmlReportWriter(const HtmlReport& heading);
  ~HtmlReportWriter();
  void start(std::string& out);
  void entry(std::string& out, const ReportEntry& entry);
  void finish(std::string& out, const ReportCounts& counts);
  // A known point the run used, once each, in any order: kept for the table of the
  // finish, in the order of their numbers. They are at most the --points lists'
  // points, which the run holds anyway.
  void knownPoint(ReportKnownPoint point);
  // What ends a report that breaks off after some of its sections (written whole,
  // so between two sections): a notice, in the report's language, that it is
  // incomplete, and the document's end.
  std::string incompleteNotice() const;

  // What the writer keeps between its calls (bounded; see OVERVIEW_MOST).
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The whole document at once (the entries of `report`), as the writer above writes
// it. Every figure has the digits the CSV gives it; every text from the inputs is escaped; the
// words are in the report's language. The sketches are drawn under the calling thread's numeric
// environment.
void appendHtmlReport(std::string& out, const HtmlReport& report);

}  // namespace batch
