// File names and the command line on Windows. Inside, the program keeps every text
// in UTF-8, as on other systems; the system's wide (UTF-16) functions take and give
// the names, so that a name outside the ANSI code page (dziennik_łódź.txt) opens.
#pragma once

#ifdef _WIN32

#include <string>

namespace batch {

// UTF-8 as the wide functions take it; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wideText(const std::string& utf8);

// What a wide function gave, in UTF-8.
std::string utf8Text(const wchar_t* wide);

}  // namespace batch

#endif
