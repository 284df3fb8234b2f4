// What the command line asks of a run, once read: its inputs, output, form and
// settings. The table of options (option_table.h) fills it.
#pragma once

#include <string>
#include <vector>

#include "app/batch/core/output_style.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/core/text_encodings.h"
#include "app/batch/core/translations.h"

namespace batch {

struct Options {
  std::vector<std::string> inputs;  // "-" is standard input; none: standard input
  // Every --points list, merged; none: inline rows.
  std::vector<std::string> pointsFiles;
  std::string outputFile;  // empty: standard output
  Format format = Format::List;
  int decimals = 3;
  bool decimalComma = false;  // CSV and TSV: ';' (CSV) and decimal commas, whatever the input
  std::vector<int> columns;   // CSV and TSV: the table's columns picked, in order
  std::string crs;            // GeoJSON and the HTML report: "EPSG:NNNN", or empty
  // The HTML report's head: --title, --contractor, --registration; empty when not given.
  std::string title, contractor, job;
  bool combined = false;  // the known points used with the new ones (--combined-list)
  bool hasOrder = false;  // --order given
  ListOrder order = ListOrder::Input;
  bool hasScale = false;  // --scale given
  int scale = DEFAULT_SCALE;
  Separator separator = Separator::Automatic;
  Encoding encoding = Encoding::Automatic;  // of every input; Automatic: each decides
  QualitySettings quality;
  int jobs = 0;  // 0: one per core
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool hasLanguage = false;  // --lang given: it overrides the environment
  Language language = Language::English;
};

}  // namespace batch
