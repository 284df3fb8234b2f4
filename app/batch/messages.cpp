/*
 * Builds each message whole and hands it to standard error in one fwrite; the usage error then
 * ends the process.
 */
#include "app/batch/messages.h"

#include <cstdio>
#include <cstdlib>

#include "app/batch/output_format.h"

namespace batch {

void writeError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void usageError(const std::string& problem) {
  writeError(std::string(PROGRAM) + ": " + problem + " (try --help)" + std::string(LINE_END));
  std::exit(2);
}

void writeNote(const std::string& text) {
  writeError(std::string(PROGRAM) + ": " + text + std::string(LINE_END));
}

// Expects bare LF: on Windows a CR LF in `text` would come out as CR CR LF.
std::string withLineEnds(const char* text) {
  std::string result;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      result += LINE_END;
    else
      result += *p;
  }
  return result;
}

}  // namespace batch
