// wciecie-batch: many points in one run, each computed by the dialogue's exact
// engine. Reading, grouping and writing happen in the main thread; inline rows are
// computed by worker threads in chunks, and written in input order.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/core/options.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/core/translations.h"
#include "app/batch/forms/figures_text.h"
#include "app/batch/io/known_points.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/environment_language.h"
#include "app/batch/system/input_files.h"
#include "app/batch/system/output_target.h"
#include "app/batch/system/safe_output.h"
#include "app/batch/system/signals.h"
#include "app/batch/system/standard_descriptors.h"
#include "app/batch/system/wide_names.h"
#include "numerics/extended_arithmetic.h"

#ifndef WCIECIE_VERSION
#define WCIECIE_VERSION "unknown"
#endif

using namespace batch;

namespace {

int writeStandardOutput(const std::string& text) {
  writeText(stdout, text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Standard output, FILE written directly (not a regular file), or FILE replaced at
// the end. The temporary is made only now, after the usage errors of the points
// list: a usage error leaves nothing behind.
std::unique_ptr<OutputSink> openOutput(const std::string& file, const OutputTarget& target) {
  if (file.empty() || target.standardOutput) return std::make_unique<StreamOutput>();
  if (!target.replace) {
    auto direct = std::make_unique<StreamOutput>();
    if (!direct->open(file))
      usageError(Text(TextCode::CannotWrite, escapedText(file), direct->error));
    return direct;
  }
  auto replaced = std::make_unique<ReplacedFile>(target.path);
  if (!replaced->open())
    usageError(Text(TextCode::CannotWrite, escapedText(file), replaced->error));
  return replaced;
}

int run(int argc, char** argv, std::unique_ptr<OutputSink>& sink) {
  setEnvironmentLanguage(environmentLanguage());
  setLanguage(chosenLanguage(argc, argv));
  Options options;
  Text problem;
  if (!parseOptions(argc, argv, options, problem)) usageError(problem);
  if (options.hasLanguage) setLanguage(options.language);
  if (options.help) return writeStandardOutput(withLineEnds(helpText().c_str()));
  if (options.version)
    return writeStandardOutput(std::string(PROGRAM) + " " + WCIECIE_VERSION +
                               std::string(LINE_END));

  // Every input is checked before any row is read: an unreadable one, or one named
  // twice, is a usage error. Each is read in its turn, opened again then.
  if (options.inputs.empty()) options.inputs.push_back("-");
  std::vector<Input> inputs = checkInputs(options.inputs);

  // FILE is checked before anything is read: it may be an input, or unwritable.
  OutputTarget target;
  if (!options.outputFile.empty())
    target = checkOutput(options.outputFile, inputs, options.pointsFiles);

  std::vector<ListedPoint> listed;
  PointMap known =
      loadKnownPoints(options.pointsFiles, options.encoding,
                      options.combined || options.format == Format::Html ? &listed : nullptr);

  sink = openOutput(options.outputFile, target);

  BatchRun fieldBook(options, std::move(known), *sink, std::move(listed));
  fieldBook.process(inputs);
  if (!fieldBook.refusal().empty()) {
    sink->abandon();
    usageError(fieldBook.refusal(), fieldBook.refusalPlace());
  }
  const bool allRows = fieldBook.summarise();
  if (fieldBook.readFailed()) {
    // An input that broke off: the results are incomplete, FILE keeps what it held.
    sink->abandon();
    return 1;
  }
  if (!sink->finish()) {
    writeNote(Text(TextCode::CannotWrite, outputName(options), sink->error));
    sink->abandon();
    return 1;
  }
  return allRows ? 0 : 1;
}

int start(int argc, char** argv) {
  // Before anything opens a file or starts a thread.
  reopenClosedStandardDescriptors();
  takeOverSignals();
  writeStandardStreamsAsBytes();
  initNumericEnvironment();
  installRowFailureHandler();

  std::unique_ptr<OutputSink> sink;
  try {
    return run(argc, argv, sink);
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had ends the run with one line; -o FILE keeps what it held.
    if (sink) sink->abandon();
    writeNote(TextCode::OutOfMemory);
    return 1;
  }
}

}  // namespace

// The entry point is the platform's: Windows gives the command line as the system
// keeps it, in UTF-16, to wmain (linked with -municode), and the arguments become
// UTF-8 there; other systems give main the bytes as they are.
#ifdef _WIN32
int wmain(int argc, wchar_t** wideArgv) {
  Utf8Arguments arguments(argc, wideArgv);
  return start(argc, arguments.argv());
}
#else
int main(int argc, char** argv) {
  return start(argc, argv);
}
#endif
