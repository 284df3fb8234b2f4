// The table of whole dialogue runs in tests/data/dialogue_cases.tsv: input bytes,
// the exact output, the exit code and the exact standard error. The Linux tests read it
// here; the Windows runner under wine reads the same file, so both builds answer to
// one set of cases. The file's own header describes its columns.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dialogue_cases {

// The two masks of the error field: the parts of a report that differ from build
// to build.
inline constexpr char MODULE_MASK[] = "{MODULE}";
inline constexpr char LOCATION_MASK[] = "{LOCATION}";

struct DialogueCase {
  std::string name;  // as in the file
  // The three byte fields as in the file, escapes and all.
  std::string escapedInput;
  std::string escapedOutput;
  std::string escapedError;
  std::string input;   // the bytes fed to standard input
  std::string output;  // the bytes standard output must hold
  int exitCode = 0;
  std::string error;  // standard error's bytes, masks and all; empty for none
  int line = 0;       // in the file

  bool reportsFailure() const { return !error.empty(); }
  // Standard error as a build of the program must write it: the module name in
  // place of its mask, and `location` (whatever the caller masks the digits it
  // sees with) in place of the location's.
  std::string expectedError(const std::string& module, const std::string& location) const;
};

// Test parameters print as their case's name and line.
void PrintTo(const DialogueCase& c, std::ostream* os);

struct CaseFile {
  std::vector<DialogueCase> cases;    // every line that read cleanly, in file order
  std::vector<std::string> problems;  // one per line that did not, or the file unread
};

// Reads a table of cases. A malformed line is left out and described in `problems`
// rather than thrown: the table is read while the tests are registered, where an
// exception would end the test program before any test could say what is wrong.
CaseFile readCaseFile(const std::string& path);

// The table the tests share (the repository's file), read once.
const CaseFile& dialogueCases();

// Every case of the shared table, and those whose run ends in a report.
std::vector<DialogueCase> allCases();
std::vector<DialogueCase> failingCases();

// The bytes of an input, output or error field: \n \r \t \\ and \xHH with exactly
// two hexadecimal digits. Any other backslash is refused, as is a control character
// written as it is: the shell's printf %b would read such text differently, or not
// at all alike from one shell to the next.
std::optional<std::string> decodeEscapes(const std::string& escaped);

// A case name as a test name: "bad-entry-at-prompt-1" gives "BadEntryAtPrompt1".
std::string testName(const std::string& caseName);

}  // namespace dialogue_cases
