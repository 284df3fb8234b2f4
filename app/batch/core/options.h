// The command line of wciecie-batch.
#pragma once

#include <string>
#include <vector>

#include "app/batch/core/output_style.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/core/translations.h"
#include "app/batch/core/texts.h"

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
  std::string crs;            // GeoJSON: "EPSG:NNNN", or empty
  Separator separator = Separator::Automatic;
  QualitySettings quality;
  int jobs = 0;  // 0: one per core
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool hasLanguage = false;  // --lang given: it overrides the environment
  Language language = Language::English;
};

// Reads the command line. On a problem returns false with `problem` set to the
// text of the one-line usage error (without the program name and the hint).
bool parseOptions(int argc, char** argv, Options& options, Text& problem);

// Where the results go, as a message names it: "standard output" (in the message's
// language), or the file's name with its control bytes quoted.
Text outputName(const Options& options);

// The text of --help, in the language chosen, or in `language`: made from the table
// of options (option_table.h).
std::string helpText();
std::string helpText(Language language);

// The language of the messages: --lang when given (its last value, written whole as
// --lang or --lang=), else the environment's. Read ahead of the other options, so that
// a usage error among them is already in that language; a bad value is left to
// parseOptions.
Language chosenLanguage(int argc, char** argv);

}  // namespace batch
