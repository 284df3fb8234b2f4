// Input bytes in messages: the quoting of a field in-process, over the bytes that
// matter (controls, DEL, C1 controls, malformed UTF-8) and the cut at 40 bytes with
// a character of each length straddling it; then the input file's name in the real
// program's messages.
#include "app/batch/core/quoted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"

namespace {

using batch::escapedText;
using batch::quotedField;

struct QuotingCase {
  const char* what;
  std::string field;
  std::string shown;
};

TEST(MessageText, QuotedFieldTable) {
  const std::string a38(38, 'a'), a39(39, 'a'), a40(40, 'a'), a37(37, 'a');
  const QuotingCase cases[] = {
      {"plain", "P-101/7", "P-101/7"},
      {"empty", "", ""},
      {"carriage return", "P\r1", "P\\x0D1"},
      {"escape sequence", "\x1B[2J", "\\x1B[2J"},
      {"tab and line feed", "a\tb\n", "a\\x09b\\x0A"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"unit separator, the last control", "\x1F", "\\x1F"},
      {"blank, the first printable", " ", " "},
      {"DEL", "\x7F", "\\x7F"},
      {"backslash stays", "C:\\pomiary\\x41", "C:\\pomiary\\x41"},
      {"two-byte character", "Pó\xC5\x82", "Pó\xC5\x82"},
      {"C1 control U+009B",
       "\xC2\x9B"
       "1m",
       "\\xC2\\x9B1m"},
      {"U+00A0 after the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"three-byte character", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a byte of a one-byte code page",
       "\xB3\xF3"
       "d\xBC",
       "\\xB3\\xF3d\\xBC"},
      {"lone continuation byte", "\x80", "\\x80"},
      {"character cut short at the end", "a\xC3", "a\\xC3"},
      {"lead byte before a non-continuation", "\xE2\x82x", "\\xE2\\x82x"},
      {"overlong form", "\xC0\xAF", "\\xC0\\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"never a lead byte", "\xFF\xFE", "\\xFF\\xFE"},
      {"exactly 40 bytes", a40, a40},
      {"41 bytes", a40 + "b", a40 + "..."},
      {"megabytes", std::string(1 << 20, 'x'), std::string(40, 'x') + "..."},
      {"two-byte character ending at byte 40", a38 + "ó" + "b", a38 + "ó..."},
      {"two-byte character straddling byte 40", a39 + "ó" + "b", a39 + "..."},
      {"three-byte character straddling byte 40", a38 + "\xE2\x82\xAC" + "b", a38 + "..."},
      {"four-byte character straddling byte 40", a37 + "\xF0\x9F\x98\x80" + "b", a37 + "..."},
      {"four-byte character from byte 39", a39 + "\xF0\x9F\x98\x80", a39 + "..."},
      {"malformed bytes cut one by one", a39 + "\xFF\xFF", a39 + "\\xFF..."},
      {"control byte at byte 40 kept whole", a39 + "\r" + "b", a39 + "\\x0D..."},
  };
  for (const QuotingCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(quotedField(c.field), c.shown);
  }
  // The name of a file is escaped, never cut.
  EXPECT_EQ(escapedText(std::string(100, 'f') + "\r"), std::string(100, 'f') + "\\x0D");
}

// The name of an input file may hold any byte but '/' and NUL: each message that
// names the file shows it escaped.
TEST(MessageText, FileNameInTheProgramsMessages) {
  batch_test::WorkFolder work;
  const std::string name = "rows\r\x1B[2J.txt";
  batch_test::writeFile(work.path() / name, "1 5000 5000 5300 5400 60 x\n");
  batch_test::writeFile(work.path() / "points\x1B.txt", "101 5000 x\n");
  batch_test::RunResult result = batch_test::runBatch(work.path(), {name});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "rows\\x0D\\x1B[2J.txt:1: 1: not a number: x\n"
            "wciecie-batch: 1 rows read, 0 points computed, 0 weak, 1 failed\n");
  result = batch_test::runBatch(work.path(), {"--points", "points\x1B.txt", name});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "wciecie-batch: points\\x1B.txt:1: not a number: x (try --help)\n");
  // The usage errors about files name them quoted too: an input that is missing, an
  // output in a missing folder, an output that is an input.
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } usage[] = {
      {{"gone\x1B[2J.txt"},
       "wciecie-batch: cannot read gone\\x1B[2J.txt: No such file or directory (try --help)\n"},
      {{"-o", "none\r/out.txt", name},
       "wciecie-batch: cannot write none\\x0D/out.txt: No such file or directory (try --help)\n"},
      {{"-o", name, name},
       "wciecie-batch: cannot write rows\\x0D\\x1B[2J.txt: it is the input "
       "rows\\x0D\\x1B[2J.txt (try --help)\n"},
  };
  for (const auto& c : usage) {
    result = batch_test::runBatch(work.path(), c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
