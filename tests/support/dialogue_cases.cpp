/*
 * Turns a tab-separated table of dialogue runs into checked cases for tests. Each line that is
 * neither empty nor starts with '#' is split and passed to readFields, which decodes its escapes
 * before applying the checks that need the decoded text; the first problem found rejects the line.
 * A rejected line leaves a message with its path and number, and reading goes on with the next.
 * The shared table is parsed on first use, and callers wanting a list of cases get copies.
 */
#include "support/dialogue_cases.h"

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace dialogue_cases {

namespace {

constexpr std::size_t FIELD_COUNT = 5;

// Empty fields count, so a line with n tabs gives n + 1 fields: "a", two tabs and nothing more
// give "a", "" and "". A case without error text therefore still needs its fourth tab.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // For the last field `tab` is npos, and npos - start is still large enough for substr to take
    // the whole rest of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
  // without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::optional<int> exitCodeOf(const std::string& field) {
  // At most three digits get through, so `code` stays below 1000 and cannot overflow. Leading
  // zeros are accepted: "007" gives 7.
  if (field.empty() || field.size() > 3) return std::nullopt;
  int code = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
  }
  if (code > 255) return std::nullopt;
  return code;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// What is wrong with a decoded error field, or nothing: a brace only ever opens a
// mask, and a report has its location masked once (the digits differ by build).
std::optional<std::string> maskProblem(const std::string& error) {
  for (std::size_t at = error.find('{'); at != std::string::npos; at = error.find('{', at + 1)) {
    if (error.compare(at, std::strlen(MODULE_MASK), MODULE_MASK) != 0 &&
        error.compare(at, std::strlen(LOCATION_MASK), LOCATION_MASK) != 0)
      return "a brace in the error field that opens neither " + std::string(MODULE_MASK) + " nor " +
             LOCATION_MASK;
  }
  if (!error.empty() && occurrences(error, LOCATION_MASK) != 1)
    return "a report without exactly one " + std::string(LOCATION_MASK);
  return std::nullopt;
}

// What is wrong with the line's fields, or nothing; fills `c` as it goes.
std::optional<std::string> readFields(const std::vector<std::string>& fields, DialogueCase& c) {
  // Checked first, because the indexing below, up to fields[4], relies on it.
  if (fields.size() != FIELD_COUNT)
    return std::to_string(fields.size()) + " fields, not " + std::to_string(FIELD_COUNT);
  for (const std::string& field : fields) {
    for (char ch : field) {
      if (isControl(ch)) return "a control character written as it is";
    }
  }
  c.name = fields[0];
  if (c.name.empty() || c.name.front() == '-' || c.name.back() == '-')
    return "name '" + c.name + "' neither starts nor ends with a letter or digit";
  for (char ch : c.name) {
    if (!isNameCharacter(ch)) return "name '" + c.name + "' holds more than a-z, 0-9 and '-'";
  }
  // The members are references, so the loop below writes straight into `c`. fields[3], the exit
  // code, is left out because it is a number and has no escapes.
  const struct {
    const char* what;
    const std::string& escaped;
    std::string& escapedCopy;
    std::string& bytes;
  } byteFields[] = {
      {"input", fields[1], c.escapedInput, c.input},
      {"output", fields[2], c.escapedOutput, c.output},
      {"error", fields[4], c.escapedError, c.error},
  };
  for (const auto& field : byteFields) {
    field.escapedCopy = field.escaped;
    const std::optional<std::string> bytes = decodeEscapes(field.escaped);
    if (!bytes)
      return std::string(field.what) + " '" + field.escaped +
             "' has an escape other than \\n \\r \\t \\\\ \\xHH";
    field.bytes = *bytes;
  }
  const std::optional<int> exitCode = exitCodeOf(fields[3]);
  if (!exitCode) return "exit code '" + fields[3] + "' is not a number from 0 to 255";
  c.exitCode = *exitCode;
  // Works on the decoded bytes, so a brace written as \x7B has to open a mask too.
  if (const std::optional<std::string> problem = maskProblem(c.error)) return problem;
  if (c.reportsFailure() && c.exitCode == 0) return "a reported failure with exit code 0";
  return std::nullopt;
}

}  // namespace

void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.name << " (line " << c.line << ")";
}

std::optional<std::string> decodeEscapes(const std::string& escaped) {
  std::string bytes;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (isControl(c)) return std::nullopt;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // Steps on to the character after the backslash; a backslash at the very end has none and is
    // refused.
    if (++i == escaped.size()) return std::nullopt;
    switch (escaped[i]) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case '\\':
        bytes += '\\';
        break;
      case 'x': {
        // Exactly two digits: printf %b takes one or two, and one would leave the
        // next character's meaning to how it happens to look.
        if (i + 2 >= escaped.size()) return std::nullopt;
        const int high = hexDigit(escaped[i + 1]);
        const int low = hexDigit(escaped[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        // Leaves `i` on the second digit, and the loop's own ++i moves past it. For \x41 the byte
        // is 4 * 16 + 1 = 65, 'A'.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return bytes;
}

std::string DialogueCase::expectedError(const std::string& module,
                                        const std::string& location) const {
  std::string expected;
  // One pass from left to right: text put in for a mask is not searched again, even if it contains
  // a brace.
  for (std::size_t at = 0; at < error.size();) {
    if (error.compare(at, std::strlen(MODULE_MASK), MODULE_MASK) == 0) {
      expected += module;
      at += std::strlen(MODULE_MASK);
    } else if (error.compare(at, std::strlen(LOCATION_MASK), LOCATION_MASK) == 0) {
      expected += location;
      at += std::strlen(LOCATION_MASK);
    } else {
      expected += error[at++];
    }
  }
  return expected;
}

// Different case names can meet here: "a-1" and "a1" both give "A1", which is why readCaseFile
// keeps a second set for test names.
std::string testName(const std::string& caseName) {
  std::string name;
  bool wordStart = true;
  for (char c : caseName) {
    const bool letter = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      wordStart = true;
      continue;
    }
    name += wordStart && letter ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return name;
}

CaseFile readCaseFile(const std::string& path) {
  CaseFile file;
  // In binary mode a carriage return before the line feed stays in the line, so a case line ending
  // in CRLF is refused.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.problems.push_back(path + ": cannot be read");
    return file;
  }
  // Filled only from lines whose fields read cleanly, so a malformed line does not turn a later
  // case into a duplicate.
  std::set<std::string> names;
  std::set<std::string> testNames;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line.front() == '#') continue;
    DialogueCase c;
    c.line = number;
    std::optional<std::string> problem = readFields(splitFields(line), c);
    // Two cases with one name would make two tests with one name, which the test
    // framework refuses while registering them.
    if (!problem && !names.insert(c.name).second) problem = "name '" + c.name + "' used before";
    if (!problem && !testNames.insert(testName(c.name)).second)
      problem = "name '" + c.name + "' gives the same test name as an earlier one";
    if (problem) {
      file.problems.push_back(path + ":" + std::to_string(number) + ": " + *problem);
      continue;
    }
    file.cases.push_back(std::move(c));
  }
  // Without this, a table of nothing but blank and '#' lines would look like a clean read.
  if (file.cases.empty() && file.problems.empty())
    file.problems.push_back(path + ": holds no cases");
  return file;
}

const CaseFile& dialogueCases() {
  // Initialised on the first call, so it is ready even when that call comes during another file's
  // static initialisation.
  static const CaseFile file = readCaseFile(WCIECIE_DIALOGUE_CASES);
  return file;
}

std::vector<DialogueCase> allCases() {
  return dialogueCases().cases;
}

std::vector<DialogueCase> failingCases() {
  std::vector<DialogueCase> failing;
  for (const DialogueCase& c : dialogueCases().cases) {
    if (c.reportsFailure()) failing.push_back(c);
  }
  return failing;
}

}  // namespace dialogue_cases
