#include "app/dialogue.h"

#include "console/console_streams.h"
#include "console/io_error.h"
#include "console/number_io.h"
#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"

namespace {

constexpr char PROMPT_XA[] = "Podaj wspolrzedna X punktu A ";
constexpr char PROMPT_YA[] = "Podaj wspolrzedna Y punktu A ";
constexpr char PROMPT_XB[] = "Podaj wspolrzedna X punktu B ";
constexpr char PROMPT_YB[] = "Podaj wspolrzedna Y punktu B ";
constexpr char PROMPT_ALPHA[] = "Podaj pomierzony kat a ";
constexpr char PROMPT_BETA[] = "Podaj pomierzony kat b ";
constexpr char RESULT_HEADING[] = "Wspolrzedne szukanego punktu P:";
constexpr char X_LABEL[] = "X = ";
constexpr char Y_LABEL[] = "Y = ";
constexpr char UNIT[] = "m";
constexpr char CLOSING_PROMPT[] = "*Nacisnij Enter, aby wyjsc z programu*";

// The coordinates of P as the result lines show them.
constexpr int RESULT_WIDTH = 7;
constexpr int RESULT_DECIMALS = 3;

template <std::size_t N>
void writeConstant(const char (&text)[N]) {
  consoleOutput().writeText(text, N - 1);
}

// One whole line; the prompts keep their trailing blank and the entry goes on the
// line below.
template <std::size_t N>
void writeWholeLine(const char (&text)[N]) {
  writeConstant(text);
  consoleOutput().writeLine();
}

// One entry, short of its check: the number, stored to double where a value beyond
// the double range traps (inlined, and given the caller's site, so each entry's
// store is a trap site of its own), then the rest of the line. A bad entry is
// reported only at the check, once its whole line is consumed.
[[gnu::always_inline]] inline void enter(double& field, CheckSite site = CheckSite::current()) {
  ConsoleInput& input = consoleInput();
  field = storeDouble(readReal(input), site);
  input.skipLine();
}

void enterControlPoints(IntersectionData& data) {
  writeWholeLine(PROMPT_XA);
  checkIoResult();
  enter(data.xA);
  checkIoResult();
  writeWholeLine(PROMPT_YA);
  checkIoResult();
  enter(data.yA);
  checkIoResult();
  consoleOutput().writeLine();
  checkIoResult();
  writeWholeLine(PROMPT_XB);
  checkIoResult();
  enter(data.xB);
  checkIoResult();
  writeWholeLine(PROMPT_YB);
  checkIoResult();
  enter(data.yB);
  checkIoResult();
  consoleOutput().writeLine();
  checkIoResult();
}

void enterAngles(IntersectionData& data) {
  writeWholeLine(PROMPT_ALPHA);
  checkIoResult();
  enter(data.alpha);
  checkIoResult();
  writeWholeLine(PROMPT_BETA);
  checkIoResult();
  enter(data.beta);
  checkIoResult();
}

// A trap in the differences comes before the empty line, one in the rest after it.
void computePoint(IntersectionData& data) {
  formDifferences(data);
  consoleOutput().writeLine();
  checkIoResult();
  computeIntersection(data);
  consoleOutput().writeLine();
  checkIoResult();
}

template <std::size_t N>
void writeCoordinate(const char (&label)[N], double value) {
  ConsoleOutput& output = consoleOutput();
  writeConstant(label);
  writeReal(output, value, RESULT_WIDTH, RESULT_DECIMALS);
  writeConstant(UNIT);
  output.writeLine();
}

void writeResult(const IntersectionData& data) {
  ConsoleOutput& output = consoleOutput();
  output.writeLine();
  checkIoResult();
  writeWholeLine(RESULT_HEADING);
  checkIoResult();
  writeCoordinate(X_LABEL, data.xP);
  checkIoResult();
  writeCoordinate(Y_LABEL, data.yP);
  checkIoResult();
  output.writeLine();
  checkIoResult();
  output.writeLine();
  checkIoResult();
  output.writeLine();
  checkIoResult();
  output.writeLine();
  checkIoResult();
  output.writeLine();
  checkIoResult();
}

// The closing prompt stays on its line; any line, or the end of input, ends the wait.
void waitForEnter() {
  writeConstant(CLOSING_PROMPT);
  consoleOutput().endWrite();
  checkIoResult();
  consoleInput().skipLine();
  checkIoResult();
}

// The run's one record: constant-initialised, all zero before anything runs.
constinit IntersectionData theRun{};

}  // namespace

void runDialogue() {
  IntersectionData& data = theRun;
  enterControlPoints(data);
  enterAngles(data);
  computePoint(data);
  writeResult(data);
  waitForEnter();
}

void resetDialogueRecord() {
  theRun = IntersectionData{};
}
