// The printable report (--format html): one self-contained HTML document with inline
// CSS and SVG, laid out for A4. Unlike the other forms it cannot be streamed: the
// overview sketch needs every point, so the points are held until the end of the run.
#pragma once

#include <cstdint>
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

struct HtmlReport {
  std::vector<std::string> inputs;  // as named on the command line; "-" standard input
  std::vector<std::string> pointsFiles;
  std::string date;  // reportDate's text
  QualitySettings quality;
  int decimals = 3;
  Language language = Language::English;
  std::vector<ReportEntry> entries;  // in the order of the results
  ReportCounts counts;
};

// The whole document, its lines ended by LINE_END. Every figure has the digits the
// CSV gives it; every text from the inputs is escaped; the words are in the report's
// language. The sketches are drawn under the calling thread's numeric environment.
void appendHtmlReport(std::string& out, const HtmlReport& report);

}  // namespace batch
