// The progress line: on standard error when that is a terminal and the run has lasted
// about a second, overwritten in place with CR and cleared before the summary; none
// with --quiet. (With standard error on a file there is none either: the table of
// batch cases compares that standard error byte for byte.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch_run.h"
#include "support/child_process.h"

namespace {

std::string rows(int count, int first) {
  std::string text;
  char line[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%d 5000 5000 5300 5400 60 55\n", first + i);
    text += line;
  }
  return text;
}

// Reads what the terminal has for up to `seconds`.
void drain(int master, std::string& into, int milliseconds) {
  pollfd watch{master, POLLIN, 0};
  char buffer[4096];
  while (poll(&watch, 1, milliseconds) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

// Rows fed through a pipe for about two seconds; standard error on a terminal.
std::string errorOnTerminal(const std::vector<std::string>& options) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  signal(SIGPIPE, SIG_IGN);
  child_process::Pipe input;
  child_process::ChildSetup setup;
  setup.input = input.reader;
  setup.output = open("/dev/null", O_WRONLY);
  setup.error = slave;
  std::vector<std::string> argv{WCIECIE_BATCH_EXE};
  argv.insert(argv.end(), options.begin(), options.end());
  const pid_t child = child_process::startChild(setup, [argv] {
    batch_test::englishMessages();
    child_process::execute(argv);
  });
  input.closeReader();
  close(slave);
  close(setup.output);
  std::string seen;
  for (int round = 0; round < 10; ++round) {
    const std::string text = rows(5000, round * 5000);
    EXPECT_EQ(write(input.writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    drain(master, seen, 250);
  }
  input.closeWriter();
  EXPECT_EQ(child_process::waitForExit(child, 30), 0);
  drain(master, seen, 100);
  close(master);
  return seen;
}

TEST(Progress, ShownOnATerminalOnceTheRunLastsASecond) {
  const std::string seen = errorOnTerminal({"--jobs", "1"});
  const std::size_t first = seen.find('\r');
  ASSERT_NE(first, std::string::npos) << seen;
  EXPECT_NE(seen.find(" rows, ", first), std::string::npos) << seen;
  EXPECT_NE(seen.find(" rows/s", first), std::string::npos) << seen;
  // Cleared before the summary, which starts a line of its own.
  const std::string summary =
      "wciecie-batch: 50000 rows read, 50000 points computed, 0 weak, 0 failed\n";
  ASSERT_GE(seen.size(), summary.size());
  EXPECT_EQ(seen.substr(seen.size() - summary.size()), summary);
  EXPECT_EQ(seen[seen.size() - summary.size() - 1], '\r');
}

TEST(Progress, InPolishWithTheMessages) {
  const std::string seen = errorOnTerminal({"--jobs", "1", "--lang", "pl"});
  const std::size_t first = seen.find('\r');
  ASSERT_NE(first, std::string::npos) << seen;
  EXPECT_NE(seen.find(" wierszy, ", first), std::string::npos) << seen;
  EXPECT_NE(seen.find(" wierszy/s", first), std::string::npos) << seen;
  EXPECT_EQ(seen.find(" rows", first), std::string::npos) << seen;
  const std::string summary =
      "wciecie-batch: wiersze wczytane: 50000, punkty obliczone: 50000, s\u0142abe: 0, "
      "nieudane: 0\n";
  ASSERT_GE(seen.size(), summary.size());
  EXPECT_EQ(seen.substr(seen.size() - summary.size()), summary);
}

TEST(Progress, NoneWithQuiet) {
  const std::string seen = errorOnTerminal({"--jobs", "2", "--quiet"});
  EXPECT_EQ(seen, "wciecie-batch: 50000 rows read, 50000 points computed, 0 weak, 0 failed\n");
}

}  // namespace
