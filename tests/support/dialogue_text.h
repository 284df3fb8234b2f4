// The bytes the dialogue writes, piece by piece, to compare runs against.
#pragma once

#include <string>

namespace dialogue_text {

inline const std::string LINE_END = "\r\n";
inline const std::string EMPTY_LINE = LINE_END;
inline const std::string PROMPTS[6] = {
    "Podaj wspolrzedna X punktu A \r\n", "Podaj wspolrzedna Y punktu A \r\n",
    "Podaj wspolrzedna X punktu B \r\n", "Podaj wspolrzedna Y punktu B \r\n",
    "Podaj pomierzony kat a \r\n",       "Podaj pomierzony kat b \r\n",
};
inline const std::string CLOSING_PROMPT = "*Nacisnij Enter, aby wyjsc z programu*";

// Everything written up to and including the prompt of entry `entry` (1 to 6):
// the empty lines of steps 5 and 10 separate the point groups and the angles.
inline std::string throughPrompt(int entry) {
  std::string text;
  for (int i = 1; i <= entry; ++i) {
    if (i == 3 || i == 5) text += EMPTY_LINE;
    text += PROMPTS[i - 1];
  }
  return text;
}

// Everything before the computation: all prompts and the empty line of step 15.
inline std::string throughDifferences() {
  return throughPrompt(6) + EMPTY_LINE;
}

// A whole run that ends normally with P at the two result texts.
inline std::string wholeRun(const std::string& xText, const std::string& yText) {
  std::string text = throughDifferences() + EMPTY_LINE + EMPTY_LINE;
  text += "Wspolrzedne szukanego punktu P:\r\n";
  text += "X = " + xText + "m\r\n";
  text += "Y = " + yText + "m\r\n";
  for (int i = 0; i < 5; ++i) text += EMPTY_LINE;
  return text + CLOSING_PROMPT;
}

// The worked run: A(5000, 5000), B(5300, 5400), alpha 60, beta 55.
inline const std::string WORKED_INPUT = "5000\n5000\n5300\n5400\n60\n55\n\n";
inline const std::string WORKED_OUTPUT = wholeRun("4884.832", "5373.661");

// The failure report on standard error: two lines and an empty one. The location
// differs from build to build, so reports are compared with it masked.
inline std::string failureReport(const std::string& className, const std::string& message) {
  return "Exception " + className + " in module wciecie at ########.\r\n" + message + ".\r\n\r\n";
}
inline std::string ioFailureReport(int code) {
  return failureReport("EInOutError", "I/O error " + std::to_string(code));
}

// The report with the 8 hexadecimal digits of its location replaced by '#'.
inline std::string locationMasked(std::string report) {
  const std::string marker = " in module wciecie at ";
  const std::size_t at = report.find(marker);
  if (at == std::string::npos) return report;
  const std::size_t digits = at + marker.size();
  for (std::size_t i = digits; i < digits + 8 && i < report.size(); ++i) {
    const char c = report[i];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) report[i] = '#';
  }
  return report;
}

}  // namespace dialogue_text
