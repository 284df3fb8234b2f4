// The command line of wciecie-batch: read by the table of options (option_table.h)
// into the run's options (run_options.h).
#pragma once

#include <string>
#include <vector>

#include "app/batch/core/run_options.h"
#include "app/batch/core/texts.h"
#include "app/batch/core/translations.h"

namespace batch {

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
