#include "app/batch/system/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/batch/core/output_style.h"
#include "app/batch/core/translations.h"
#ifdef _WIN32
#include <windows.h>

#include "app/batch/system/wide_names.h"
#endif

namespace batch {

// Messages are UTF-8. A Windows console shows them in its own code page, which
// would garble a file name's ł and every Polish message: there they go as UTF-16; a
// file or a pipe gets the bytes.
void writeText(std::FILE* stream, const std::string& text) {
#ifdef _WIN32
  const HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
    std::fflush(stream);  // what went before through the stream stays before
    const std::wstring wide = wideText(text);
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
      return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

void writeError(const std::string& text) {
  writeText(stderr, text);
}

void usageError(const Text& problem, const std::string& where) {
  std::string line = std::string(PROGRAM) + ": " + where;
  appendText(line, problem, language());
  appendText(line, TextCode::TryHelp, language());
  line += LINE_END;
  writeError(line);
  std::exit(2);
}

void inputError(const Text& problem, const std::string& where) {
  writeNote(problem, where);
  std::exit(2);
}

void writeNote(const Text& text, const std::string& where) {
  std::string line = std::string(PROGRAM) + ": " + where;
  appendText(line, text, language());
  line += LINE_END;
  writeError(line);
}

Text systemErrorText(int code) {
  return verbatim(std::strerror(code));
}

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
