#include "dialogue_fuzz.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/dialogue.h"
#include "app/run.h"
#include "console/console_streams.h"
#include "console/io_error.h"
#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "support/dialogue_text.h"

namespace {

using dialogue_text::CLOSING_PROMPT;
using dialogue_text::EMPTY_LINE;

// What the one failure of a run was, and the numeric environment it met.
struct Failure {
  int count = 0;
  char className[32] = {};
  std::int32_t ioErrorCode = 0;
  std::uint16_t status = 0;
  std::uint16_t control = 0;
};

Failure failure;

struct Unwind {};

// The case's stand-ins for standard input and output, and the originals.
int inputFile = -1;
int outputFile = -1;
int savedInput = -1;
int savedOutput = -1;

[[noreturn]] void broken(const char* promise, std::string_view detail = {}) {
  std::fprintf(stderr, "dialogue fuzz: broken promise: %s%s%.*s\n", promise,
               detail.empty() ? "" : ": ", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void require(bool condition, const char* promise, std::string_view detail = {}) {
  if (!condition) broken(promise, detail);
}

// The x87 unit's state, which the run must leave as it found it. The software
// engine keeps no state between operations: there is nothing to look at there.
#if !defined(WCIECIE_ENGINE_SOFT)
std::uint16_t statusWord() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

// The number of values on the x87 register stack: TOP counts down from 0 as
// values are pushed.
int stackDepth() {
  return (8 - ((statusWord() >> 11) & 7)) % 8;
}
#endif

// As the program's own handler: the environment is taken as the failure found it,
// and whatever output is held is written out (showFailure does that before the
// report). Then back to the case instead of ending the process.
[[noreturn]] void recordAndUnwind(const Exception& raised, CodeAddress) {
#if !defined(WCIECIE_ENGINE_SOFT)
  const std::uint16_t status = statusWord();
#endif
  if (++failure.count > 1) broken("exactly one failure per run", raised.className());
#if !defined(WCIECIE_ENGINE_SOFT)
  failure.status = status;
  failure.control = currentControlWord();
#endif
  std::snprintf(failure.className, sizeof failure.className, "%s", raised.className());
  if (auto* io = dynamic_cast<const EInOutError*>(&raised)) failure.ioErrorCode = io->ioErrorCode();
  consoleOutput().flushOutput();
  throw Unwind{};
}

void requireCall(bool succeeded, const char* what) {
  if (!succeeded) {
    std::perror(what);
    std::abort();
  }
}

// Standard input holds the case's bytes from its start; standard output is empty.
void wireStandardStreams(const std::uint8_t* data, std::size_t size) {
  requireCall(ftruncate(inputFile, 0) == 0, "ftruncate");
  for (std::size_t written = 0; written < size;) {
    const ssize_t n =
        pwrite(inputFile, data + written, size - written, static_cast<off_t>(written));
    requireCall(n > 0, "pwrite");
    written += static_cast<std::size_t>(n);
  }
  requireCall(lseek(inputFile, 0, SEEK_SET) == 0, "lseek");
  requireCall(ftruncate(outputFile, 0) == 0 && lseek(outputFile, 0, SEEK_SET) == 0, "ftruncate");
  requireCall(dup2(inputFile, 0) == 0 && dup2(outputFile, 1) == 1, "dup2");
}

std::string writtenOutput() {
  requireCall(dup2(savedInput, 0) == 0 && dup2(savedOutput, 1) == 1, "dup2");
  struct stat info {};
  requireCall(fstat(outputFile, &info) == 0, "fstat");
  std::string output(static_cast<std::size_t>(info.st_size), '\0');
  if (!output.empty())
    requireCall(
        pread(outputFile, output.data(), output.size(), 0) == static_cast<ssize_t>(output.size()),
        "pread");
  return output;
}

// A coordinate as the result line shows it: realToText's field of width 7 with 3
// decimals, so at least 7 characters, blanks in front, then a number of the
// program's own grammar (fixed, or in exponent form when large) or a special value.
bool isResultField(const std::string& field) {
  if (field.size() < 7 || field.size() > NUMBER_TEXT_MAX) return false;
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const std::string number = field.substr(start);
  if (number == "+Inf" || number == "-Inf" || number == "Nan") return true;
  if (number.find_first_not_of("0123456789.+-E") != std::string::npos) return false;
  if (number.find('E') == std::string::npos) {
    const std::size_t point = number.find('.');
    if (point == std::string::npos || number.size() - point - 1 != 3) return false;
  }
  return textToReal(number.data(), number.size()).errorPosition == 0;
}

void requireWholeRun(const std::string& output) {
  const std::string head = dialogue_text::throughDifferences() + EMPTY_LINE + EMPTY_LINE +
                           "Wspolrzedne szukanego punktu P:\r\nX = ";
  const std::string between = "m\r\nY = ";
  require(output.compare(0, head.size(), head) == 0,
          "a normal run writes every prompt and the "
          "result heading",
          output);
  const std::size_t xEnd = output.find(between, head.size());
  require(xEnd != std::string::npos, "a normal run writes both result lines", output);
  const std::size_t yStart = xEnd + between.size();
  const std::size_t yEnd = output.find('m', yStart);
  require(yEnd != std::string::npos, "a normal run writes both result lines", output);
  const std::string x = output.substr(head.size(), xEnd - head.size());
  const std::string y = output.substr(yStart, yEnd - yStart);
  require(isResultField(x) && isResultField(y), "each coordinate is a number field of width 7",
          output);
  require(output == dialogue_text::wholeRun(x, y),
          "a normal run ends with the result block and the closing prompt", output);
}

// Where a failed run stopped: after the prompt of entry N (1 to 6), or 7 once the
// computation had begun (step 15's empty line written); -1 for any other output.
int stoppedAt(const std::string& output) {
  for (int entry = 1; entry <= 6; ++entry)
    if (output == dialogue_text::throughPrompt(entry)) return entry;
  return output == dialogue_text::throughDifferences() ? 7 : -1;
}

void requireFailedRun(const std::string& output) {
  const int stop = stoppedAt(output);
  require(stop > 0, "a failed run's output ends at a prompt or before the computation", output);
  const std::string_view name = failure.className;
  if (name == "EInOutError") {
    // Standard input and output are files that never fail: only a bad entry.
    require(failure.ioErrorCode == IO_INVALID_NUMBER, "the only I/O failure is a bad entry");
    require(stop <= 6, "a bad entry stops the run at its prompt", output);
  } else if (name == "EOverflow") {
    // An entry beyond range, a difference, or a step of the computation.
    return;
  } else if (name == "EInvalidOp") {
    // No entry reads as a NaN: the first invalid operation is a difference or later.
    require(stop >= 6, "an invalid operation comes with the differences or later", output);
  } else if (name == "EZeroDivide") {
    require(stop == 7, "a division by zero comes in the computation", output);
  } else {
    broken("a failure of a class the dialogue raises", name);
  }
}

}  // namespace

void prepareDialogueFuzzing() {
  setFailureHandler(recordAndUnwind);
  inputFile = memfd_create("dialogue-input", 0);
  outputFile = memfd_create("dialogue-output", 0);
  savedInput = dup(0);
  savedOutput = dup(1);
  requireCall(inputFile >= 0 && outputFile >= 0 && savedInput >= 0 && savedOutput >= 0,
              "descriptors for the fuzz case");
}

void fuzzDialogue(const std::uint8_t* data, std::size_t size) {
  // The state of a new process: closed streams, nothing pending, an all-zero
  // record, the program's numeric environment.
  wireStandardStreams(data, size);
  consoleInput() = ConsoleInput{};
  consoleOutput() = ConsoleOutput{};
  pendingIoError = 0;
  resetDialogueRecord();
  initNumericEnvironment();
  failure = Failure{};

  bool normalEnd = false;
  try {
    runDialogue();
    writeOutAtEnd();
    normalEnd = true;
  } catch (const Unwind&) {
  }
#if !defined(WCIECIE_ENGINE_SOFT)
  // A flag left set would be found by a later check and reported there.
  const std::uint16_t status = normalEnd ? statusWord() : failure.status;
  require((status & STATUS_TRAP_FLAGS) == 0,
          "no invalid-operation, zero-divide or overflow flag left set");
  const std::uint16_t control = normalEnd ? currentControlWord() : failure.control;
  require(control == (LOADED_CONTROL_WORD | CONTROL_WORD_RESERVED_BIT),
          "the control word stays as loaded");
  if (normalEnd) require(stackDepth() == 0, "a normal end leaves the x87 register stack empty");
#endif
  const std::string output = writtenOutput();
  if (normalEnd) {
    require(failure.count == 0, "a normal end raised nothing");
    requireWholeRun(output);
  } else {
    requireFailedRun(output);
  }
}
