// The program's own lines on standard error: row reports, notes, the summary and the
// one-line usage error. Their texts are made in English and written in the language
// chosen (texts.h).
#pragma once

#include <cstdio>
#include <string>

namespace batch {

inline constexpr char PROGRAM[] = "wciecie-batch";

// Writes the UTF-8 `text` to `stream` (standard output or error): on a Windows
// console as its characters, elsewhere as its bytes.
void writeText(std::FILE* stream, const std::string& text);

// Writes `text` to standard error as it stands.
void writeError(const std::string& text);

// "wciecie-batch: WHERE PROBLEM (try --help)" and exit code 2. PROBLEM is written
// in the language chosen (texts.h); WHERE, a place such as "FILE:LINE: ", as it is.
[[noreturn]] void usageError(const std::string& problem, const std::string& where = {});

// "wciecie-batch: WHERE TEXT" and a line end, TEXT in the language chosen.
void writeNote(const std::string& text, const std::string& where = {});

// `text` with each LF written as the platform's line end.
std::string withLineEnds(const char* text);

}  // namespace batch
