#include "app/batch/system/diagnostics.h"

#include <cstdio>
#include <cstdlib>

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

void usageError(const std::string& problem, const std::string& where) {
  writeError(std::string(PROGRAM) + ": " + where + localized(problem) + localized(" (try --help)") +
             std::string(LINE_END));
  std::exit(2);
}

void writeNote(const std::string& text, const std::string& where) {
  writeError(std::string(PROGRAM) + ": " + where + localized(text) + std::string(LINE_END));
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
