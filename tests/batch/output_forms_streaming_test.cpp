// GeoJSON is written as the rows come: a program that gathered the features until
// the input's end (to close the collection, or to know the last one) would keep
// every point in memory. The first block of output must arrive while the field book
// is still open, and the whole output must still close properly. (The drawing
// begins with the extents of everything drawn, so it holds its entities in a
// temporary file until the end: resource_limits_test measures its memory.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

struct StreamingCase {
  const char* format;
  const char* closing;  // the end of a whole output
};

class OutputForms : public testing::TestWithParam<StreamingCase> {};

// Rows written while nothing has come out; the output's blocks are 1 MiB, some
// 3,500 features or 7,000 points of a drawing, so this many rows are well beyond.
constexpr int MOST_ROWS = 100000;
constexpr int ROWS_A_BATCH = 500;

TEST_P(OutputForms, FirstBlockArrivesWhileTheInputIsOpen) {
  batch_test::WorkFolder work;
  child_process::Pipe input, output;
  const int null = open("/dev/null", O_WRONLY);
  child_process::ChildSetup setup;
  setup.input = input.reader;
  setup.output = output.writer;
  setup.error = null;
  const std::string format = GetParam().format;
  const pid_t child = child_process::startChild(setup, [&] {
    batch_test::englishMessages();
    child_process::execute({WCIECIE_BATCH_EXE, "--jobs", "1", "--format", format, "-"});
  });
  close(null);
  input.closeReader();
  output.closeWriter();
  // Neither side may block the other: rows go in as far as the pipe takes them.
  ASSERT_EQ(fcntl(input.writer, F_SETFL, O_NONBLOCK), 0);

  int rows = 0;
  std::string pending;
  bool outputSeen = false;
  while (!outputSeen && rows < MOST_ROWS) {
    if (pending.empty()) {
      pending = batch_test::inlineRows(ROWS_A_BATCH, rows + 1);
      rows += ROWS_A_BATCH;
    }
    pollfd looks[2] = {{output.reader, POLLIN, 0}, {input.writer, POLLOUT, 0}};
    ASSERT_GT(poll(looks, 2, 10000), 0) << "neither output nor room for rows";
    if (looks[0].revents != 0) {
      outputSeen = true;
      break;
    }
    const ssize_t n = write(input.writer, pending.data(), pending.size());
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(outputSeen) << "nothing written after " << rows << " rows";

  // The rest: the output is read to its end while the last rows go in and the
  // input ends.
  std::string text;
  std::thread reader([&] { text = batch_test::readToEnd(output.reader); });
  ASSERT_EQ(fcntl(input.writer, F_SETFL, 0), 0);
  const bool written = batch_test::writeAll(input.writer, pending);
  input.closeWriter();
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(child_process::waitForExit(child, 60.0), 0);
  const std::string closing = GetParam().closing;
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
}

INSTANTIATE_TEST_SUITE_P(Streaming, OutputForms,
                         testing::Values(StreamingCase{"geojson", "\"status\":\"ok\"}}\n]}\n"}),
                         [](const testing::TestParamInfo<StreamingCase>& info) {
                           return std::string(info.param.format);
                         });

}  // namespace
