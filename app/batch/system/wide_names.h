// File names and the command line on Windows. Inside, the program keeps every text
// in UTF-8, as on other systems; the system's wide (UTF-16) functions take and give
// the names, so that a name outside the ANSI code page (dziennik_łódź.txt) opens.
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

namespace batch {

// UTF-8 as the wide functions take it; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wideText(const std::string& utf8);

// What a wide function gave, in UTF-8.
std::string utf8Text(const wchar_t* wide);

// The command line as wmain has it, in UTF-16, into UTF-8: the program's own text.
// The narrow arguments would have lost every character outside the code page.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, wchar_t** wideArgv);
  // The arguments as main's argv, ending in a null pointer; valid while this lives.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace batch

#endif
