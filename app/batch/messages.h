// The program's own lines on standard error: row reports, notes, the summary and the
// one-line usage error.
#pragma once

#include <string>

namespace batch {

inline constexpr char PROGRAM[] = "wciecie-batch";

// Writes `text` to standard error as it stands.
void writeError(const std::string& text);

// "wciecie-batch: PROBLEM (try --help)" and exit code 2.
[[noreturn]] void usageError(const std::string& problem);

// "wciecie-batch: TEXT" and a line end.
void writeNote(const std::string& text);

// `text` with each LF written as the platform's line end.
std::string withLineEnds(const char* text);

}  // namespace batch
