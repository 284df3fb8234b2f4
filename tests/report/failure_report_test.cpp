// The report: its text, the module and location it names, and the order in which
// showFailure and the final handler write it (in forked children, since a report
// ends the process).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "child_run.h"
#include "console/console_streams.h"
#include "console/failure_handler.h"
#include "console/io_error.h"
#include "console/platform_failure.h"
#include "failures/premade_failures.h"
#include "failures/trap.h"

namespace {

using report_test::ChildResult;
using report_test::ChildRun;
using report_test::maskLocations;
using report_test::Output;
using report_test::runInChild;
using report_test::withOutput;

const std::string CRLF = "\r\n";

// Builds a report in a buffer of full capacity and returns it as a string. The length check ties
// the returned count to the position of the terminator: the count leaves the terminator out, and
// no zero byte may stand inside the report.
std::string fill(const char* className, const char* module, std::uint32_t offset,
                 const char* message) {
  char report[REPORT_CAPACITY];
  const std::size_t length = fillReport(report, className, module, offset, message);
  EXPECT_EQ(length, std::char_traits<char>::length(report));
  return std::string(report, length);
}

// One row of arguments for fillReport and the exact bytes they must give. `name` becomes part of
// the test's name, so it must be unique in the table and hold only letters, digits or underscores.
struct FillCase {
  const char* name;
  const char* className;
  const char* module;
  std::uint32_t offset;
  const char* message;
  std::string expected;
};

// A message gets a full stop unless it already ends in one: "Bad value." stays as it is, while
// "a.b" becomes "a.b.". The empty message gets none, so its line is a bare CR LF. Texts with
// percent signs must come out unchanged, which would fail if a message or module name were ever
// used as a format string. These reports end in a single CR LF; the blank line after a written
// report is not part of what fillReport makes.
const FillCase FILL_CASES[] = {
    {"MessageWithoutFullStopGetsOne", "EInOutError", "wciecie", 0x1234, "File access denied",
     "Exception EInOutError in module wciecie at 00001234.\r\nFile access denied.\r\n"},
    {"MessageEndingInFullStopGetsNoSecond", "EConvertError", "wciecie", 0x1234, "Bad value.",
     "Exception EConvertError in module wciecie at 00001234.\r\nBad value.\r\n"},
    {"FullStopInsideTheMessageCountsForNothing", "Exception", "w", 0, "a.b",
     "Exception Exception in module w at 00000000.\r\na.b.\r\n"},
    {"EmptyMessageLeavesAnEmptySecondLine", "EZeroDivide", "wciecie", 0x10, "",
     "Exception EZeroDivide in module wciecie at 00000010.\r\n\r\n"},
    {"OffsetIsEightUpperCaseDigits", "EOverflow", "wciecie", 0xABCDEF01, "Floating point overflow",
     "Exception EOverflow in module wciecie at ABCDEF01.\r\nFloating point overflow.\r\n"},
    {"PercentInMessageAndModuleIsPrintedAsItStands", "EInOutError", "50%s%p.exe", 0x1,
     "100% %s %p %d %",
     "Exception EInOutError in module 50%s%p.exe at 00000001.\r\n"
     "100% %s %p %d %.\r\n"},
    {"EmptyModuleName", "EInvalidOp", "", 0xFF, "Invalid floating point operation",
     "Exception EInvalidOp in module  at 000000FF.\r\nInvalid floating point operation.\r\n"},
};

class FillReport : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillReport, GivesExactBytes) {
  const FillCase& c = GetParam();
  EXPECT_EQ(fill(c.className, c.module, c.offset, c.message), c.expected);
}

// Names each instance after its row, so that a failing case can be told from the test's name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, FillReport, ::testing::ValuesIn(FILL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The first line takes 10 + 255 + 11 + 260 + 13 characters and its CR LF, 551 in all, which leaves
// 472 of the 1023 for the message and its ending. The cut is a plain one: the expected text is a
// prefix of the whole report, with no closing full stop or CR LF put back.
TEST(FillReportLimits, StopsAt1023Characters) {
  const std::string className(255, 'C');
  const std::string module(260, 'm');
  const std::string message(Exception::MESSAGE_MAX, 'x');
  const std::string whole = "Exception " + className + " in module " + module + " at 0000ABCD." +
                            CRLF + message + "." + CRLF;
  // Guards the test itself: with a shorter MESSAGE_MAX the whole report might fit, and the
  // comparison would then pass without any cut having been made.
  ASSERT_GT(whole.size(), 1023u);
  EXPECT_EQ(fill(className.c_str(), module.c_str(), 0xABCD, message.c_str()),
            whole.substr(0, 1023));
}

// Only the class name is shortened, from 400 characters to 255. The text after it must follow
// complete, so an overlong name does not use up the room of the module, the offset or the message.
TEST(FillReportLimits, ClassNameIsCutToItsBuffer) {
  const std::string className(400, 'C');
  EXPECT_EQ(
      fill(className.c_str(), "w", 0, "m"),
      "Exception " + std::string(255, 'C') + " in module w at 00000000." + CRLF + "m." + CRLF);
}

struct NameCase {
  std::string path;
  std::string name;
};

// The name is what follows the last separator, so a path that ends in one gives an empty name, and
// a path without any is a name as a whole. A name of 300 characters keeps its first 260.
TEST(ModuleFileName, IsTheLastComponentCutTo260) {
  const std::string longName(300, 'n');
  const std::string longDirectory(4000, 'd');
  const NameCase cases[] = {
      {"/usr/local/bin/wciecie", "wciecie"},
      {"wciecie", "wciecie"},
      {"/wciecie 2%s.exe", "wciecie 2%s.exe"},
      {"/a/b/", ""},
      {"", ""},
      {"/tmp/" + longName, longName.substr(0, 260)},
      // A long path must not cost the file name at its end.
      {"/" + longDirectory + "/wciecie", "wciecie"},
  };
  for (const NameCase& c : cases) {
    char name[MODULE_FILE_NAME_CAPACITY];
    moduleFileName(c.path.c_str(), platform::MODULE_PATH_SEPARATORS, name);
    // The label shows at most 40 characters of the path, since one of the paths is over 4000 long.
    EXPECT_EQ(std::string(name), c.name) << c.path.substr(0, 40);
  }
}

// The test program's own file name and load address, found another way than the
// report finds them.
std::string ownFileName() {
  // readlink returns a length and writes no terminator, so the string is built from `n`; a failure
  // (-1) gives an empty one. Where there is no slash, rfind gives npos, and npos + 1 wraps to 0,
  // which keeps the whole string.
  char path[PATH_MAX + 1] = {};
  const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  const std::string whole(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return whole.substr(whole.rfind('/') + 1);
}

// Asks the loader which object holds ownFileName and where that object starts. `info` is zeroed
// first, so a failed lookup gives 0, which the first test that uses the address checks for.
CodeAddress ownLoadAddress() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&ownFileName), &info);
  return reinterpret_cast<CodeAddress>(info.dli_fbase);
}

// Eight digits and the terminator fill the nine bytes exactly. The digits are upper-case as in the
// report, so the two can be compared as text.
std::string hex8(std::uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", value);
  return digits;
}

// Takes the path of a failed input or output operation: the code is left in pendingIoError,
// createIoFailure turns it into a failure, and that is formatted for `where`. The code has to be
// set anew for each call, because creating the failure resets it to 0.
std::string formatIoFailure(std::int32_t code, CodeAddress where) {
  pendingIoError = code;
  const EInOutError failure = createIoFailure();
  char report[REPORT_CAPACITY];
  const std::size_t length = formatFailureReport(failure, where, report);
  return std::string(report, length);
}

TEST(FormatFailureReport, NamesTheExecutableAndTheOffsetFromItsLoadAddress) {
  const CodeAddress base = ownLoadAddress();
  ASSERT_NE(base, 0u);
  // An address three bytes into the function, so that the report must give the offset of the
  // address itself and not that of the symbol it belongs to.
  const CodeAddress where = reinterpret_cast<CodeAddress>(&ownFileName) + 3;
  EXPECT_EQ(formatIoFailure(5, where), "Exception EInOutError in module " + ownFileName() + " at " +
                                           hex8(static_cast<std::uint32_t>(where - base)) +
                                           ".\r\nFile access denied.\r\n");
}

// Codes 2, 5 and 106 have a text of their own; the others are reported by number, with their sign.
// Only the part after the first CR LF is compared, as the first line is the same for each code.
// Creating the failure must also clear the pending code, or the next check would report it again.
TEST(FormatFailureReport, IoMessagesOfTheTableAndOtherCodes) {
  const struct {
    std::int32_t code;
    std::string message;
  } cases[] = {
      {5, "File access denied."},
      {105, "I/O error 105."},
      {106, "Invalid numeric input."},
      {2, "File not found."},
      {-7, "I/O error -7."},
      // The extremes of a code: the most negative one has no 32-bit magnitude.
      {INT32_MIN, "I/O error -2147483648."},
      {INT32_MAX, "I/O error 2147483647."},
      {0, "I/O error 0."},
  };
  const CodeAddress where = reinterpret_cast<CodeAddress>(&ownFileName);
  for (const auto& c : cases) {
    const std::string report = formatIoFailure(c.code, where);
    EXPECT_EQ(report.substr(report.find(CRLF) + 2), c.message + CRLF) << c.code;
    EXPECT_EQ(pendingIoError, 0);
  }
}

TEST(FormatFailureReport, DifferentLocationsGiveDifferentDigits) {
  const CodeAddress where = reinterpret_cast<CodeAddress>(&ownFileName);
  std::vector<std::string> digits;
  // Joins two reports so that one pass collects both locations in order. The masked text itself is
  // not needed.
  maskLocations(formatIoFailure(106, where) + formatIoFailure(106, where + 0x40), &digits);
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_EQ(std::stoul(digits[1], nullptr, 16) - std::stoul(digits[0], nullptr, 16), 0x40u);
}

// A location outside every module: no name, and the location itself as the offset.
TEST(FormatFailureReport, LocationOutsideTheExecutable) {
  const EZeroDivide failure("Floating point division by zero", TrapRecord{});
  char report[REPORT_CAPACITY];
  const std::size_t length = formatFailureReport(failure, 0x10, report);
  EXPECT_EQ(
      std::string(report, length),
      "Exception EZeroDivide in module  at 00000010.\r\nFloating point division by zero.\r\n");
}

EInOutError ioFailure(std::int32_t code) {
  pendingIoError = code;
  return createIoFailure();
}

// An address inside this program's own code, so that a report for it names this executable. It
// serves only as a location to look up.
CodeAddress someSite() {
  return reinterpret_cast<CodeAddress>(&ioFailure) + 1;
}

// The report as it reaches a stream, with the digits masked. `message` must bring its own full
// stop. The second CR LF is the blank line that follows a written report and that
// formatFailureReport does not give.
std::string expectedReport(const std::string& className, const std::string& message) {
  return "Exception " + className + " in module " + ownFileName() + " at XXXXXXXX." + CRLF +
         message + CRLF + CRLF;
}

// Output and error share one pipe here, since only then does the collected text show which was
// written first. Exit code 7 proves that showFailure came back to its caller instead of ending the
// process.
TEST(ShowFailure, WritesWhatOutputHoldsBeforeTheReport) {
  const ChildResult run = runInChild(
      [] {
        consoleOutput().writeText("Wspolrzedna X punktu A: ");
        consoleOutput().endWrite();  // to a pipe this keeps the text in the buffer
        showFailure(ioFailure(106), someSite());
        _exit(7);
      },
      withOutput(Output::Shared));
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(maskLocations(run.output),
            "Wspolrzedna X punktu A: " + expectedReport("EInOutError", "Invalid numeric input."));
}

// The body returns after the report, and runInChild turns that into exit code 0. The streams have
// separate pipes, so an empty output shows that nothing was written to descriptor 1.
TEST(ShowFailure, WithOutputNeverOpenedWritesOnlyTheReport) {
  const ChildResult run = runInChild([] { showFailure(ioFailure(105), someSite()); });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(maskLocations(run.error), expectedReport("EInOutError", "I/O error 105."));
}

// One CR LF ends the first line, one the empty message line, and one is the blank line that closes
// the report.
TEST(ShowFailure, EmptyMessageEndsInThreeLineEnds) {
  const ChildResult run = runInChild([] { showFailure(EAssertionFailed(""), someSite()); });
  EXPECT_EQ(maskLocations(run.error), expectedReport("EAssertionFailed", ""));
  EXPECT_TRUE(run.error.ends_with("\r\n\r\n\r\n"));
}

// One way to wire the child's streams and what must arrive on each. `name` only labels a failed
// check, so unlike a FillCase name it may hold spaces.
struct HandlerCase {
  const char* name;
  Output output;
  std::string expectedOutput;
  std::string expectedError;
};

// The final handler, in a child with the machinery installed, for the ways the
// streams can be wired.
TEST(FinalFailureHandler, ReportsAndEndsWithCodeOne) {
  const HandlerCase cases[] = {
      {"output to a pipe", Output::Separate,
       "Wspolrzedna X punktu A: ", expectedReport("EInOutError", "Invalid numeric input.")},
      // The failed write-out is reported instead of the failure that caused it.
      {"output to a full disk", Output::OutputToFull, "",
       expectedReport("EInOutError", "I/O error 112.")},
      {"output to a pipe without reader", Output::OutputReaderGone, "",
       expectedReport("EInOutError", "I/O error 232.")},
      {"error stream closed", Output::ErrorClosed, "Wspolrzedna X punktu A: ", ""},
  };
  for (const HandlerCase& c : cases) {
    // The text is still held when the handler runs, so the handler has to write it out first, and
    // that is where a full disk (112) or a missing reader (232) shows. The latter can be seen as a
    // failed write only because runInChild ignores SIGPIPE; otherwise the signal would end the
    // child. With the error stream closed the report has nowhere to go, yet the exit code must
    // still be 1.
    const ChildResult run = runInChild(
        [] {
          installFailureMachinery();
          consoleOutput().writeText("Wspolrzedna X punktu A: ");
          finalFailureHandler(ioFailure(106), someSite());
        },
        withOutput(c.output));
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(run.output, c.expectedOutput) << c.name;
    EXPECT_EQ(maskLocations(run.error), c.expectedError) << c.name;
  }
}

// Runs the same failed write-out with two first locations that lie 0x100 apart. If the handler
// passed on the location it was given, the two reports would differ by that much.
TEST(FinalFailureHandler, FailedFlushIsReportedAtItsOwnCheck) {
  std::vector<std::string> digits;
  for (const CodeAddress site : {someSite(), someSite() + 0x100}) {
    const ChildResult run = runInChild(
        [site] {
          installFailureMachinery();
          consoleOutput().writeText("x");
          finalFailureHandler(ioFailure(106), site);
        },
        withOutput(Output::OutputToFull));
    maskLocations(run.error, &digits);
  }
  // The location is that of the check after the write-out, whatever the first failure's.
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_EQ(digits[0], digits[1]);
  EXPECT_NE(digits[0], hex8(static_cast<std::uint32_t>(someSite() - ownLoadAddress())));
}

// Hands the handler a trap record filled in by hand, so no processor fault is needed and the
// location is known beforehand. The forked child has the same load address as the test, which is
// why the offset and the absolute address worked out here also hold there. The message shows
// addresses with 16 digits, the first line an offset with 8.
TEST(FinalFailureHandler, TrapRecordBecomesItsFailure) {
  const CodeAddress location = reinterpret_cast<CodeAddress>(&ownFileName) + 0x10;
  const std::string offset = hex8(static_cast<std::uint32_t>(location - ownLoadAddress()));
  char absolute[17];
  std::snprintf(absolute, sizeof absolute, "%016lX", static_cast<unsigned long>(location));
  const ChildResult run = runInChild([location] {
    TrapRecord trap;
    trap.code = trap_code::ACCESS_VIOLATION;
    trap.location = location;
    trap.access = MemoryAccess::Write;
    trap.accessAddress = 0x1F;
    finalFailureHandler(trap);
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.error, "Exception EAccessViolation in module " + ownFileName() + " at " + offset +
                           ".\r\nAccess violation at address " + absolute + " in module '" +
                           ownFileName() + "'. Write of address 000000000000001F.\r\n\r\n");
}

// Unlike the tests above, this one installs the machinery in the test process itself, so it has to
// take the handlers out again at the end. The checks are of the kind that lets the test go on, so
// the clean-up is reached even when one fails.
TEST(FailureMachinery, MakesTheTwoFailuresAhead) {
  installFailureMachinery();
  EXPECT_STREQ(outOfMemoryFailure().className(), "EOutOfMemory");
  EXPECT_STREQ(outOfMemoryFailure().message(), "Out of memory");
  EXPECT_STREQ(invalidPointerFailure().className(), "EInvalidPointer");
  EXPECT_STREQ(invalidPointerFailure().message(), "Invalid pointer operation");
  // finalFailureHandler is overloaded, for a failure with its location and for a trap record; the
  // cast picks the one that fits FailureHandler.
  EXPECT_EQ(failureHandler(), static_cast<FailureHandler>(finalFailureHandler));
  setFailureHandler(nullptr);
  // Without a new handler, a failed allocation in a later test throws std::bad_alloc as usual.
  std::set_new_handler(nullptr);
}

}  // namespace
