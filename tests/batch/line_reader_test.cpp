// The line reader at its limit, in-process: what is a line and what is too long,
// with LF, CR LF and no line end, and where reading goes on after a line too long.
// Every input is read from a file (large reads) and from a pipe fed in small
// pieces, so that a line's end and the limit fall in every position of a read.
// UTF-16 inputs come out as the same lines in UTF-8, whichever byte order they have
// and wherever a read splits a character.
#include "app/batch/io/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "app/batch/io/utf16_decoder.h"
#include "support/child_process.h"

namespace {

using batch::LineReader;
using batch::LineStatus;
using batch::MAX_LINE_BYTES;
using batch::UTF16_BLOCK;

constexpr std::size_t L = MAX_LINE_BYTES;

struct Item {
  LineStatus status;
  std::string line;  // for a Line
};

struct ReaderCase {
  const char* what;
  std::string input;
  std::vector<Item> items;  // before End
};

Item line(std::string text) {
  return {LineStatus::Line, std::move(text)};
}
const Item TOO_LONG{LineStatus::TooLong, ""};

std::vector<Item> readAll(int fd, std::uint64_t& bytes) {
  LineReader reader(fd);
  std::vector<Item> items;
  std::string_view text;
  for (;;) {
    const LineStatus status = reader.next(text);
    if (status == LineStatus::End) break;
    items.push_back({status, status == LineStatus::Line ? std::string(text) : ""});
  }
  EXPECT_FALSE(reader.failed());
  bytes = reader.bytesRead();
  return items;
}

// Which item differs, without echoing lines of megabytes.
void expectItems(const std::vector<Item>& seen, const std::vector<Item>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].status, expected[i].status) << "item " << i;
    EXPECT_TRUE(seen[i].line == expected[i].line)
        << "item " << i << ": " << seen[i].line.size() << " bytes seen, " << expected[i].line.size()
        << " expected";
  }
}

// Reads `c.input` from a file and from a pipe fed `piece` bytes at a time.
void expectRead(const ReaderCase& c, std::size_t piece) {
  SCOPED_TRACE(c.what);
  std::uint64_t bytes = 0;
  {
    SCOPED_TRACE("from a file");
    const int fd = child_process::temporaryFile(c.input);
    expectItems(readAll(fd, bytes), c.items);
    EXPECT_EQ(bytes, c.input.size());
    close(fd);
  }
  {
    SCOPED_TRACE("from a pipe fed " + std::to_string(piece) + " bytes at a time");
    child_process::Pipe pipe;
    std::thread feeder([&] {
      for (std::size_t at = 0; at < c.input.size(); at += piece) {
        const std::size_t size = std::min<std::size_t>(piece, c.input.size() - at);
        if (write(pipe.writer, c.input.data() + at, size) != static_cast<ssize_t>(size)) break;
      }
      pipe.closeWriter();
    });
    expectItems(readAll(pipe.reader, bytes), c.items);
    feeder.join();
    EXPECT_EQ(bytes, c.input.size());
  }
}

TEST(LineReader, LinesUpToTheLimitAndLongerOnes) {
  const std::string x(L, 'x');
  const std::string big(3 << 20, 'm');
  const ReaderCase cases[] = {
      {"nothing", "", {}},
      {"empty lines", "\n\r\n", {line("\n"), line("\r\n")}},
      {"last line without a line end", "a\nb", {line("a\n"), line("b")}},
      {"the limit with LF", x + "\n" + "n", {line(x + "\n"), line("n")}},
      {"the limit with CR LF", x + "\r\n", {line(x + "\r\n")}},
      {"the limit at the end of input", x, {line(x)}},
      {"the limit and a CR at the end of input", x + "\r", {line(x + "\r")}},
      {"a byte more with LF", x + "y\n" + "next\n", {TOO_LONG, line("next\n")}},
      {"a byte more at the end of input", x + "y", {TOO_LONG}},
      {"a CR inside counts", x + "\ry\n" + "n", {TOO_LONG, line("n")}},
      {"megabytes, then rows", "a\n" + big + "\n" + "b\n", {line("a\n"), TOO_LONG, line("b\n")}},
      {"two too long in a row", x + "1\n" + x + "2\n" + "c", {TOO_LONG, TOO_LONG, line("c")}},
      {"too long up to the end of input", "a\n" + big, {line("a\n"), TOO_LONG}},
  };
  for (const ReaderCase& c : cases) expectRead(c, 4093);
}

// A line too long is reported before its end has been read: a caller that stops
// there (the point list) does not wait for an end that may never come.
TEST(LineReader, TooLongIsKnownBeforeTheLinesEnd) {
  child_process::Pipe pipe;
  ASSERT_GE(fcntl(pipe.writer, F_SETPIPE_SZ, 4 * L), static_cast<int>(2 * L));
  const std::string start(L + 2, 'z');
  ASSERT_EQ(write(pipe.writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  LineReader reader(pipe.reader);
  std::string_view text;
  // The writer stays open: a reader that looked for the line's end would block, and
  // the alarm end the test.
  alarm(20);
  EXPECT_EQ(reader.next(text), LineStatus::TooLong);
  alarm(0);
}

// UTF-16 text with its byte order mark, as bytes in either order.
std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

const std::string UTF8_MARK = "\xEF\xBB\xBF";
const std::string REPLACED = "\xEF\xBF\xBD";  // U+FFFD

// A spreadsheet's "Unicode text": the same lines as UTF-8, its mark turned into the
// UTF-8 one, which the first line keeps (the callers drop it). A character outside
// the BMP (a surrogate pair) falls across the boundary of the reader's first block
// of a file, and every read of a pipe fed 3 or 4093 bytes at a time splits a code
// unit somewhere.
TEST(LineReader, Utf16IsReadAsUtf8Lines) {
  // Before the pair, so that its high half is the first block's last code unit:
  // the mark and lines of 1 KiB.
  std::u16string padding;
  std::vector<Item> paddingLines;
  for (std::size_t left = UTF16_BLOCK / 2 - 2; left > 0;) {
    const std::size_t size = std::min<std::size_t>(left, 1024);
    padding.append(size - 1, u'p');
    padding += u'\n';
    paddingLines.push_back(
        line((paddingLines.empty() ? UTF8_MARK : "") + std::string(size - 1, 'p') + "\n"));
    left -= size;
  }
  std::vector<Item> pairAcross = paddingLines;
  pairAcross.push_back(line("𝄞\n"));
  const std::string x(L, 'x');
  // L one-byte characters, then L + 1 bytes of two-byte ones.
  std::u16string longLines = u"\n";
  longLines.append(L, u'x');
  longLines += u"\r\n";
  longLines.append(L / 2, u'\u0142');
  longLines += u"x\nn";
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const ReaderCase cases[] = {
        {"CR LF lines of Polish and a pair",
         utf16(u"Nr;X\r\n\u01411;5000,5\r\nsłup \U0001D11E;1\r\n", big),
         {line(UTF8_MARK + "Nr;X\r\n"), line("Ł1;5000,5\r\n"), line("słup 𝄞;1\r\n")}},
        {"a pair across the first block of a file", utf16(padding + u"\U0001D11E\n", big),
         pairAcross},
        {"the line limit counts UTF-8 bytes",
         utf16(longLines, big),
         {line(UTF8_MARK + "\n"), line(x + "\r\n"), TOO_LONG, line("n")}},
        {"a lone surrogate of either half",
         utf16(u"a\xD834"
               u"b\n\xDD1E"
               u"c",
               big),
         {line(UTF8_MARK + "a" + REPLACED + "b\n"), line(REPLACED + "c")}},
        {"a high surrogate at the end",
         utf16(u"a\n\xD834", big),
         {line(UTF8_MARK + "a\n"), line(REPLACED)}},
        {"an odd last byte",
         utf16(u"a\nb", big) + "c",
         {line(UTF8_MARK + "a\n"), line("b" + REPLACED)}},
    };
    for (const ReaderCase& c : cases) {
      expectRead(c, 3);
      expectRead(c, 4093);
    }
  }
}

// Only the mark at the very start makes an input UTF-16: 8-bit point numbers pass
// byte for byte, a lone 0xFF or 0xFE first byte included.
TEST(LineReader, EightBitInputsPassAsTheyAre) {
  const ReaderCase cases[] = {
      {"0xFF alone", "\xFF", {line("\xFF")}},
      {"0xFE then no mark", "\xFE\xFE 1\n\xFF\xFE\n", {line("\xFE\xFE 1\n"), line("\xFF\xFE\n")}},
      {"a mark not at the start",
       "a\n\xFF\xFE"
       "b\n",
       {line("a\n"), line("\xFF\xFE"
                          "b\n")}},
      {"cp1250 bytes",
       "\xA3\xF3"
       "d\x9F 1\r\n",
       {line("\xA3\xF3"
             "d\x9F 1\r\n")}},
  };
  for (const ReaderCase& c : cases) expectRead(c, 1);
}

// The decoder on its own, a surrogate pair and a code unit split at every byte:
// the same UTF-8 as in one piece.
TEST(LineReader, Utf16DecoderAcrossEverySplit) {
  const std::string bytes = utf16(u"\u0141\U0001D11Ez\xDC00", false).substr(2);
  const std::string whole = "Ł𝄞z" + REPLACED;
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    batch::Utf16Decoder decoder(batch::ByteOrder::LittleEndian);
    std::string out(batch::maxDecodedBytes(bytes.size()) * 2 + 6, '\0');
    std::size_t n = decoder.decode(bytes.data(), cut, out.data());
    n += decoder.decode(bytes.data() + cut, bytes.size() - cut, out.data() + n);
    n += decoder.finish(out.data() + n);
    EXPECT_EQ(out.substr(0, n), whole);
  }
}

// The code units at the edges of the surrogate ranges (D800-DBFF high, DC00-DFFF
// low) and next to them: each pair of halves is one character, a half without its
// partner is U+FFFD, and the units beside the ranges are characters of their own.
TEST(LineReader, Utf16DecoderAtTheSurrogateBounds) {
  struct UnitsCase {
    std::vector<unsigned> units;
    std::string utf8;
  };
  const UnitsCase cases[] = {
      {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},         // U+10000
      {{0xD83C, 0xDFFF}, "\xF0\x9F\x8F\xBF"},         // U+1F3FF
      {{0xD800, 0xDFFF}, "\xF0\x90\x8F\xBF"},         // U+103FF
      {{0xDBFF, 0xDC00}, "\xF4\x8F\xB0\x80"},         // U+10FC00
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},         // U+10FFFF
      {{0xD7FF}, "\xED\x9F\xBF"},                     // below the high halves
      {{0xE000}, "\xEE\x80\x80"},                     // above the low halves
      {{0xD83C, 0xD7FF}, REPLACED + "\xED\x9F\xBF"},  // a high half, then no low one
      {{0xD83C, 0xE000}, REPLACED + "\xEE\x80\x80"},
      {{0xD83C, 0xD83C, 0xDFFF}, REPLACED + "\xF0\x9F\x8F\xBF"},
      {{0xDC00}, REPLACED},
      {{0xDFFF}, REPLACED},
      {{0xDBFF}, REPLACED},
  };
  for (const bool big : {false, true}) {
    for (const UnitsCase& c : cases) {
      std::string bytes;
      for (const unsigned u : c.units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += big ? high : low;
        bytes += big ? low : high;
      }
      SCOPED_TRACE(std::string(big ? "big-endian " : "little-endian ") +
                   std::to_string(c.units.front()));
      batch::Utf16Decoder decoder(big ? batch::ByteOrder::BigEndian
                                      : batch::ByteOrder::LittleEndian);
      std::string out(batch::maxDecodedBytes(bytes.size()) + 6, '\0');
      std::size_t n = decoder.decode(bytes.data(), bytes.size(), out.data());
      n += decoder.finish(out.data() + n);
      EXPECT_EQ(out.substr(0, n), c.utf8);
    }
  }
}

}  // namespace
