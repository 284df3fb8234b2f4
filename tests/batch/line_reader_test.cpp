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

// What one line of an 8-bit input comes out as: its UTF-8 text, or the byte that
// does not fit and the line that decided the encoding (0: given).
struct Decoded {
  LineStatus status;
  std::string line;
  unsigned byte = 0;
  std::uint64_t decidedAt = 0;
};

struct DecodingCase {
  const char* what;
  batch::Encoding given;
  std::string input;
  std::vector<Decoded> lines;
  batch::Encoding decided;
};

Decoded text(std::string line) {
  return {LineStatus::Line, std::move(line)};
}
Decoded misfit(unsigned byte, std::uint64_t decidedAt) {
  return {LineStatus::Undecodable, "", byte, decidedAt};
}

// Without a mark an input is decided at its first line beyond ASCII, UTF-8 when that
// line is well-formed UTF-8, else Windows-1250, and later lines are held to it;
// --encoding holds from the first byte. Read from a pipe a byte at a time, so that
// the decision never leans on what a read happened to bring.
TEST(LineReader, EightBitInputsAreDecidedByTheirFirstLineBeyondAscii) {
  using batch::Encoding;
  const std::string L_STROKE = "\xC5\x81", L_SMALL = "\xC5\x82";  // Ł ł in UTF-8
  const DecodingCase cases[] = {
      {"ASCII alone decides nothing",
       Encoding::Automatic,
       "a 1\r\nb 2\n",
       {text("a 1\r\n"), text("b 2\n")},
       Encoding::Automatic},
      {"UTF-8 at line 2, then a Windows-1250 byte",
       Encoding::Automatic,
       "a\n" + L_STROKE + "-5\n\xA3-6\n" + L_SMALL + "\n",
       {text("a\n"), text(L_STROKE + "-5\n"), misfit(0xA3, 2), text(L_SMALL + "\n")},
       Encoding::Utf8},
      {"Windows-1250 at line 1, then UTF-8 bytes read as Windows-1250",
       Encoding::Automatic,
       "\xA3\xB9ka;1\r\n\xC3\xB3\n" + L_STROKE + "\n\xFF\xFE\n",
       // 0xC3 0xB3 are two letters there; 0x81 of Ł is none.
       {text("\xC5\x81\xC4\x85ka;1\r\n"), text("\xC4\x82\xC5\x82\n"), misfit(0x81, 1),
        text("\xCB\x99\xC5\xA3\n")},
       Encoding::Windows1250},
      {"each byte Windows-1250 leaves undefined",
       Encoding::Automatic,
       "\xA0\x80\n\x81\n\x83\n\x88\n\x90\n\x98\n\x9F\n",
       {text("\xC2\xA0\xE2\x82\xAC\n"), misfit(0x81, 1), misfit(0x83, 1), misfit(0x88, 1),
        misfit(0x90, 1), misfit(0x98, 1), text("\xC5\xBA\n")},
       Encoding::Windows1250},
      {"an overlong form and a surrogate are no UTF-8",
       Encoding::Automatic,
       "\xC3\xB3\n\xC0\xAF\n\xED\xA0\x80\n",
       {text("\xC3\xB3\n"), misfit(0xC0, 1), misfit(0xED, 1)},
       Encoding::Utf8},
      {"a UTF-16 mark's bytes after the start",
       Encoding::Automatic,
       "a\n\xFF\xFE\n",
       {text("a\n"), text("\xCB\x99\xC5\xA3\n")},
       Encoding::Windows1250},
      {"--encoding utf-8: a mark's bytes do not fit",
       Encoding::Utf8,
       "\xFF\xFE"
       "a\n" +
           L_SMALL + "\n",
       {misfit(0xFF, 0), text(L_SMALL + "\n")},
       Encoding::Utf8},
      {"--encoding cp1250 over a UTF-8 line",
       Encoding::Windows1250,
       L_SMALL + "\n" + "\xEF\xBB\xBF\n",
       {text("\xC4\xB9\xE2\x80\x9A\n"), text("\xC4\x8F\xC2\xBB\xC5\xBC\n")},
       Encoding::Windows1250},
      {"--encoding utf-16le without a mark",
       Encoding::Utf16Le,
       std::string("\x41\x01"
                   "a\0\n\0",
                   6),
       {text(L_STROKE + "a\n")},
       Encoding::Utf16Le},
      {"--encoding utf-16be without a mark",
       Encoding::Utf16Be,
       std::string("\x01\x41\0a\0\n", 6),
       {text(L_STROKE + "a\n")},
       Encoding::Utf16Be},
  };
  for (const DecodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    child_process::Pipe pipe;
    std::thread feeder([&] {
      for (const char byte : c.input)
        if (write(pipe.writer, &byte, 1) != 1) break;
      pipe.closeWriter();
    });
    LineReader reader(pipe.reader, c.given);
    std::vector<Decoded> seen;
    std::string_view line;
    for (LineStatus status; (status = reader.next(line)) != LineStatus::End;) {
      if (status == LineStatus::Undecodable)
        seen.push_back(misfit(reader.fault().byte, reader.fault().decidedAt));
      else
        seen.push_back({status, std::string(line)});
    }
    feeder.join();
    ASSERT_EQ(seen.size(), c.lines.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      EXPECT_EQ(seen[i].status, c.lines[i].status);
      EXPECT_EQ(seen[i].line, c.lines[i].line);
      EXPECT_EQ(seen[i].byte, c.lines[i].byte);
      EXPECT_EQ(seen[i].decidedAt, c.lines[i].decidedAt);
    }
    EXPECT_EQ(reader.encoding(), c.decided);
  }
}

// The line limit is the decoded text's: L bytes of Windows-1250 letters are 2L of
// UTF-8, too long, where as many ASCII bytes are a line.
TEST(LineReader, Windows1250LinesAreLimitedAsDecoded) {
  const std::string input = "\xA3\n" + std::string(L, 'a') + "\n" + std::string(L / 2, '\xB3') +
                            "\n" + std::string(L / 2 + 1, '\xB3') + "\nz";
  std::string halfLimit;
  for (std::size_t i = 0; i < L / 2; ++i) halfLimit += "\xC5\x82";
  expectRead({"Windows-1250 against the limit",
              input,
              {line("\xC5\x81\n"), line(std::string(L, 'a') + "\n"), line(halfLimit + "\n"),
               TOO_LONG, line("z")}},
             4093);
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
