#include "failures/report_text.h"

#include "failures/bounded_text.h"

namespace {

// Texts of the program's string table; the names keep their identifiers.
constexpr const char S_REPORT_FORMAT[] = "Exception %s in module %s at %p.\r\n%s%s\r\n";  // 65511

constexpr char FULL_STOP = '.';

// A %p is the 32-bit offset in full, leading zeros and all.
constexpr int OFFSET_DIGITS = 8;

// One argument of the report format: `text` fills a %s, `value` a %p.
struct FormatArgument {
  const char* text;
  std::uint32_t value;
};

// A small formatter of %s and %p (upper-case hexadecimal), taken in order.
// Arguments are only ever copied, never read as formats, so a "%" in a message or a
// file name prints as it stands.
std::size_t formatText(char* out, std::size_t capacity, const char* format,
                       const FormatArgument* args, std::size_t count) {
  BoundedText text(out, capacity);
  std::size_t next = 0;
  for (const char* p = format; *p; ++p) {
    const bool directive = p[0] == '%' && (p[1] == 's' || p[1] == 'p');
    if (!directive) {
      text.put(*p);
      continue;
    }
    ++p;
    if (next == count) continue;
    const FormatArgument& arg = args[next++];
    if (*p == 's')
      text.text(arg.text);
    else
      text.hex(arg.value, OFFSET_DIGITS);
  }
  return text.length();
}

bool isOneOf(char c, const char* set) {
  for (; *set; ++set) {
    if (*set == c) return true;
  }
  return false;
}

const char* fullStopAfter(const char* message) {
  std::size_t length = 0;
  while (message[length]) ++length;
  return length > 0 && message[length - 1] != FULL_STOP ? "." : "";
}

}  // namespace

void moduleFileName(const char* path, const char* separators,
                    char (&name)[MODULE_FILE_NAME_CAPACITY]) {
  const char* last = path;
  for (const char* p = path; *p; ++p) {
    if (isOneOf(*p, separators)) last = p + 1;
  }
  BoundedText(name).text(last);
}

std::size_t fillReport(char (&report)[REPORT_CAPACITY], const char* className,
                       const char* moduleName, std::uint32_t offset, const char* message) {
  char format[REPORT_FORMAT_CAPACITY];
  BoundedText(format).text(S_REPORT_FORMAT);
  char name[CLASS_NAME_CAPACITY];
  BoundedText(name).text(className);
  const FormatArgument args[] = {
      {name, 0}, {moduleName, 0}, {nullptr, offset}, {message, 0}, {fullStopAfter(message), 0},
  };
  return formatText(report, REPORT_CAPACITY, format, args, sizeof args / sizeof args[0]);
}
