// The line reader at its limit, in-process: what is a line and what is too long,
// with LF, CR LF and no line end, and where reading goes on after a line too long.
// Every input is read from a file (large reads) and from a pipe fed in small
// pieces, so that a line's end and the limit fall in every position of a read.
#include "app/batch/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace {

using batch::LineReader;
using batch::LineStatus;
using batch::MAX_LINE_BYTES;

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
  for (const ReaderCase& c : cases) {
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
      SCOPED_TRACE("from a pipe fed 4093 bytes at a time");
      child_process::Pipe pipe;
      std::thread feeder([&] {
        for (std::size_t at = 0; at < c.input.size(); at += 4093) {
          const std::size_t size = std::min<std::size_t>(4093, c.input.size() - at);
          if (write(pipe.writer, c.input.data() + at, size) != static_cast<ssize_t>(size)) break;
        }
        pipe.closeWriter();
      });
      expectItems(readAll(pipe.reader, bytes), c.items);
      feeder.join();
      EXPECT_EQ(bytes, c.input.size());
    }
  }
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

}  // namespace
