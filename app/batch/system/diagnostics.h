// The program's own lines on standard error: row reports, notes, the summary and the
// one-line usage error. Their texts are codes with arguments (texts.h), rendered here
// in the language chosen.
#pragma once

#include <cstdio>
#include <string>

#include "app/batch/core/texts.h"

namespace batch {

inline constexpr char PROGRAM[] = "wciecie-batch";

// Writes the UTF-8 `text` to `stream` (standard output or error): on a Windows
// console as its characters, elsewhere as its bytes.
void writeText(std::FILE* stream, const std::string& text);

// Writes `text` to standard error as it stands.
void writeError(const std::string& text);

// "wciecie-batch: WHERE PROBLEM (try --help)" and exit code 2. PROBLEM is written
// in the language chosen; WHERE, a place such as "FILE:LINE: ", as it is.
[[noreturn]] void usageError(const Text& problem, const std::string& where = {});

// "wciecie-batch: WHERE PROBLEM" and exit code 2: a fault of an input that stops the
// run before it starts, where --help has nothing to tell.
[[noreturn]] void inputError(const Text& problem, const std::string& where);

// "wciecie-batch: WHERE TEXT" and a line end, TEXT in the language chosen.
void writeNote(const Text& text, const std::string& where = {});

// The C library's text for an error number, as it is: the system's own words, which
// stay the same in either language of the messages.
Text systemErrorText(int code);

// `text` with each LF written as the platform's line end.
std::string withLineEnds(const char* text);

}  // namespace batch
