#include "console/failure_report.h"

#include <new>

#include "console/console_streams.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "console/platform_failure.h"
#include "failures/trap.h"
#include "geodesy/numerics.h"

namespace {

// Texts of the program's string table; the names keep their identifiers.
constexpr const char S_REPORT_FORMAT[] = "Exception %s in module %s at %p.\r\n%s%s\r\n";  // 65511
constexpr const char S_OUT_OF_MEMORY[] = "Out of memory";                                 // 65520
constexpr const char S_INVALID_POINTER[] = "Invalid pointer operation";                   // 65504

constexpr char FULL_STOP = '.';

// Appends to a caller's buffer and silently stops one short of its end, which is
// kept for the terminator.
class BoundedText {
 public:
  BoundedText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
  }
  void put(char c) {
    if (length_ + 1 >= capacity_) return;
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }
  void text(const char* s) {
    while (*s) put(*s++);
  }
  void hex8(std::uint32_t value) {
    for (int shift = 28; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(value >> shift) & 0xF]);
  }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

template <std::size_t N>
void copyText(char (&to)[N], const char* from) {
  BoundedText(to, N).text(from);
}

// One argument of the report format: `text` fills a %s, `value` a %p.
struct FormatArgument {
  const char* text;
  std::uint32_t value;
};

// A small formatter of %s and %p (8 upper-case hexadecimal digits), taken in order.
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
      text.hex8(arg.value);
  }
  return text.length();
}

const char* fullStopAfter(const char* message) {
  std::size_t length = 0;
  while (message[length]) ++length;
  return length > 0 && message[length - 1] != FULL_STOP ? "." : "";
}

// The file name and load address of the module holding `location`; an empty name
// and base 0 when no module holds it.
CodeAddress locateModule(CodeAddress location, char (&name)[MODULE_FILE_NAME_CAPACITY]) {
  char path[platform::MODULE_PATH_CAPACITY];
  CodeAddress base = 0;
  name[0] = '\0';
  if (platform::findModule(location, path, sizeof path, base))
    report_detail::moduleFileName(path, name);
  return base;
}

// Made at start-up in static storage, so that raising them needs no memory.
alignas(EOutOfMemory) unsigned char outOfMemoryStorage[sizeof(EOutOfMemory)];
alignas(EInvalidPointer) unsigned char invalidPointerStorage[sizeof(EInvalidPointer)];
const EOutOfMemory* outOfMemory = nullptr;
const EInvalidPointer* invalidPointer = nullptr;

// The allocator found no memory: raised where it gave up, with the object made ahead.
[[noreturn]] void raiseOutOfMemory() {
  raiseFailure(*outOfMemory, reinterpret_cast<CodeAddress>(__builtin_return_address(0)));
}

}  // namespace

namespace report_detail {

void moduleFileName(const char* path, char (&name)[MODULE_FILE_NAME_CAPACITY]) {
  const char* last = path;
  for (const char* p = path; *p; ++p) {
    if (platform::isPathSeparator(*p)) last = p + 1;
  }
  copyText(name, last);
}

std::size_t fillReport(char (&report)[REPORT_CAPACITY], const char* className,
                       const char* moduleName, std::uint32_t offset, const char* message) {
  char format[REPORT_FORMAT_CAPACITY];
  copyText(format, S_REPORT_FORMAT);
  char name[CLASS_NAME_CAPACITY];
  copyText(name, className);
  const FormatArgument args[] = {
      {name, 0}, {moduleName, 0}, {nullptr, offset}, {message, 0}, {fullStopAfter(message), 0},
  };
  return formatText(report, REPORT_CAPACITY, format, args, sizeof args / sizeof args[0]);
}

}  // namespace report_detail

std::size_t formatFailureReport(const Exception& failure, CodeAddress where,
                                char (&report)[REPORT_CAPACITY]) {
  char moduleName[MODULE_FILE_NAME_CAPACITY];
  const CodeAddress base = locateModule(where, moduleName);
  // Image offsets of this program fit in 32 bits; the report shows 8 digits.
  const auto offset = static_cast<std::uint32_t>(where - base);
  return report_detail::fillReport(report, failure.className(), moduleName, offset,
                                   failure.message());
}

void showFailure(const Exception& failure, CodeAddress where) {
  char report[REPORT_CAPACITY];
  const std::size_t length = formatFailureReport(failure, where, report);
  // Whatever the program wrote before the failure comes out before the report.
  consoleOutput().flushOutput();
  checkIoResult();
  platform::toConsoleCharacters(report, length);
  platform::writeStandardErrorOnce(report, length);
  platform::writeStandardErrorOnce("\r\n", 2);
}

void finalFailureHandler(const Exception& failure, CodeAddress where) {
  // A floating-point trap must leave nothing behind that could trap again while
  // the report is made.
  initNumericEnvironment();
  showFailure(failure, where);
  platform::exitProcess(1);
}

void finalFailureHandler(const TrapRecord& trap) {
  initNumericEnvironment();
  TrapRecord located = trap;
  char moduleName[MODULE_FILE_NAME_CAPACITY];
  locateModule(trap.location, moduleName);
  // An access violation names the module it happened in, when there is one.
  if (moduleName[0] != '\0') located.moduleName = moduleName;
  TrapFailureStorage storage;
  showFailure(failureFromTrap(located, storage), trap.location);
  platform::exitProcess(1);
}

void registerLastResortHandler() {
  platform::deliverFaultsTo(finalFailureHandler);
}

void installFailureMachinery() {
  outOfMemory = ::new (static_cast<void*>(outOfMemoryStorage)) EOutOfMemory(S_OUT_OF_MEMORY);
  invalidPointer =
      ::new (static_cast<void*>(invalidPointerStorage)) EInvalidPointer(S_INVALID_POINTER);
  setFailureHandler(finalFailureHandler);
  std::set_new_handler(raiseOutOfMemory);
}

const EOutOfMemory& outOfMemoryFailure() {
  return *outOfMemory;
}

const EInvalidPointer& invalidPointerFailure() {
  return *invalidPointer;
}
