// The real program, run as a child process with its standard streams on files,
// pipes, a pseudo-terminal or nothing: the bytes it writes, when they reach the
// device, and the exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "support/child_process.h"
#include "support/dialogue_cases.h"
#include "support/dialogue_text.h"

namespace {

using namespace e2e;
using namespace child_process;
using namespace dialogue_text;

struct Outcome {
  std::string output;
  std::string error;
  int exitCode;
};

// Input from a file, output and error to files: the usual redirected run.
Outcome runWithInput(const std::string& input) {
  const int in = temporaryFile(input);
  const int out = temporaryFile();
  const int err = temporaryFile();
  const pid_t child = startProgram({in, out, err});
  Outcome outcome{"", "", waitForExit(child)};
  outcome.output = fileContent(out);
  outcome.error = fileContent(err);
  close(in);
  close(out);
  close(err);
  return outcome;
}

TEST(RedirectedRun, WorkedRunWritesExactlyTheDialogue) {
  const Outcome run = runWithInput(WORKED_INPUT);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.size(), 295u);
  EXPECT_EQ(run.output, WORKED_OUTPUT);
  EXPECT_EQ(run.error, "");
}

TEST(RedirectedRun, EveryLineEndsInCrLfButTheClosingPrompt) {
  const std::string output = runWithInput(WORKED_INPUT).output;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n') {
      EXPECT_TRUE(i > 0 && output[i - 1] == '\r') << "bare LF at " << i;
    }
    if (output[i] == '\r') {
      EXPECT_TRUE(i + 1 < output.size() && output[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  ASSERT_GE(output.size(), CLOSING_PROMPT.size());
  EXPECT_EQ(output.substr(output.size() - CLOSING_PROMPT.size()), CLOSING_PROMPT);
}

TEST(RedirectedRun, ArgumentsAreIgnored) {
  const int in = temporaryFile(WORKED_INPUT);
  const int out = temporaryFile();
  const pid_t child = startChild({in, out, STDERR_FILENO}, [] {
    execute({WCIECIE_EXE, "--help", "-x", "1"});
  });
  EXPECT_EQ(waitForExit(child), 0);
  EXPECT_EQ(fileContent(out), WORKED_OUTPUT);
  close(in);
  close(out);
}

// Every case of the table shared with the Windows runner: the input from a file,
// the exact output, the exit code and the report but for its location digits.
using dialogue_cases::DialogueCase;

class InputTable : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(InputTable, WritesTheExpectedBytesAndExitCode) {
  const DialogueCase& c = GetParam();
  const Outcome run = runWithInput(c.input);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(locationMasked(run.error), c.expectedError("wciecie", "########"));
}

INSTANTIATE_TEST_SUITE_P(Stdin, InputTable, ::testing::ValuesIn(dialogue_cases::allCases()),
                         [](const auto& info) {
                           return dialogue_cases::testName(info.param.name);
                         });

// A table that reads with problems loses the lines in question, and their cases
// would quietly not run.
TEST(DialogueCaseFile, ReadsWithoutProblems) {
  const dialogue_cases::CaseFile& file = dialogue_cases::dialogueCases();
  for (const std::string& problem : file.problems) ADD_FAILURE() << problem;
  EXPECT_FALSE(file.cases.empty());
}

// The Windows runner decodes each field through bash's printf %b: it must give the
// bytes these tests use, or the two builds are not held to the same cases.
#ifdef WCIECIE_BASH
TEST(DialogueCaseFile, ShellDecodesEveryFieldToTheSameBytes) {
  for (const DialogueCase& c : dialogue_cases::allCases()) {
    const std::pair<const std::string&, const std::string&> fields[] = {
        {c.escapedInput, c.input}, {c.escapedOutput, c.output}, {c.escapedError, c.error}};
    for (const auto& [escaped, bytes] : fields) {
      const int out = temporaryFile();
      const pid_t child = startChild({CLOSED, out, STDERR_FILENO}, [&] {
        execute({WCIECIE_BASH, "-c", "printf '%b' \"$1\"", "bash", escaped});
      });
      EXPECT_EQ(waitForExit(child), 0) << c.name;
      EXPECT_EQ(fileContent(out), bytes) << c.name << ": " << escaped;
      close(out);
    }
  }
}
#endif

// The decoding of the byte fields: every escape the table may use, and the text
// that would decode differently in the shell, which the table refuses.
TEST(DialogueCaseFile, Escapes) {
  const struct {
    std::string escaped;
    std::optional<std::string> bytes;
  } cases[] = {
      {"5000\\n", std::string("5000\n")},
      {"a\\nb\\rc\\td", std::string("a\nb\rc\td")},
      {"\\x1a5", std::string("\x1a") + "5"},
      {"\\xFf\\x00", std::string("\xff", 1) + std::string(1, '\0')},
      // A doubled backslash is one backslash, and what follows it is plain text.
      {"\\\\x1a", std::string("\\x1a")},
      {"\\x1", std::nullopt},
      {"\\x1g", std::nullopt},
      {"\\", std::nullopt},
      {"\\0", std::nullopt},
      {"\\c", std::nullopt},
      {"\\e", std::nullopt},
      {"tab\tas it is", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialogue_cases::decodeEscapes(c.escaped), c.bytes) << c.escaped;
  }
}

// The masks of the error field: what a build's report must read in their place, and
// the lines the table refuses because a mask is missing or misspelt.
TEST(DialogueCaseFile, ErrorMasks) {
  const std::string path = ::testing::TempDir() + "dialogue_masks.tsv";
  std::ofstream(path, std::ios::binary)
      << "# a comment\n"
      << "masked\tabc\\n\tP\\r\\n\t1\tException E in module {MODULE} at {LOCATION}.\\r\\n\n"
      << "no-report\t\t\t0\t\n"
      << "misspelt\t\t\t1\tat {LOCATON}\n"
      << "no-location\t\t\t1\tin module {MODULE}\n"
      << "two-locations\t\t\t1\t{LOCATION} {LOCATION}\n"
      << "report-with-exit-0\t\t\t0\t{LOCATION}\n"
      << "bad-output-escape\t\t\\q\t0\t\n"
      << "six-fields\t\t\t0\t\t\n";
  const dialogue_cases::CaseFile file = dialogue_cases::readCaseFile(path);
  ASSERT_EQ(file.cases.size(), 2u);
  const DialogueCase& masked = file.cases[0];
  EXPECT_EQ(masked.input, "abc\n");
  EXPECT_EQ(masked.output, "P\r\n");
  EXPECT_EQ(masked.exitCode, 1);
  EXPECT_EQ(masked.expectedError("wciecie.exe", "########"),
            "Exception E in module wciecie.exe at ########.\r\n");
  EXPECT_FALSE(file.cases[1].reportsFailure());
  EXPECT_EQ(file.cases[1].expectedError("wciecie", "########"), "");
  const std::string refused[] = {"misspelt",           "no-location",       "two-locations",
                                 "report-with-exit-0", "bad-output-escape", "six-fields"};
  ASSERT_EQ(file.problems.size(), std::size(refused));
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    // Each problem names the line it comes from: lines 4 to 9.
    std::string line = ":";
    line.append(std::to_string(i + 4)).append(": ");
    EXPECT_NE(file.problems[i].find(line), std::string::npos)
        << refused[i] << ": " << file.problems[i];
  }
}

// The worked run's input, line by line.
const std::vector<std::string> WORKED_LINES = {"5000\n", "5000\n", "5300\n", "5400\n",
                                               "60\n",   "55\n",   "\n"};

void writeString(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The program with its input and output on pipes whose other ends the test holds,
// and its standard error on a file.
struct PipedRun {
  Pipe input;
  Pipe output;
  const int err = temporaryFile();
  const pid_t child = startProgram({input.reader, output.writer, err});

  PipedRun() {
    input.closeReader();
    output.closeWriter();
  }
  ~PipedRun() { close(err); }
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;
};

// Output to a pipe leaves only in whole buffers of 128 bytes until the normal end.
TEST(OutputToPipe, ReaderSeesOnlyWholeBuffersUntilTheEnd) {
  PipedRun run;
  auto& [input, output, err, child] = run;

  // Bytes visible in the pipe while the program waits for each of the seven lines:
  // the first 128 complete with step 10; the next 128 during step 25, before the
  // closing wait.
  const int visibleBeforeLine[] = {0, 0, 0, 0, 128, 128, 256};
  for (std::size_t line = 0; line < WORKED_LINES.size(); ++line) {
    ASSERT_TRUE(waitUntilWaitingForInput(child, input.writer)) << "before line " << line + 1;
    EXPECT_EQ(bytesInPipe(output.reader), visibleBeforeLine[line]) << "before line " << line + 1;
    writeString(input.writer, WORKED_LINES[line]);
  }
  EXPECT_EQ(waitForExit(child), 0);
  const std::string seen = readAll(output.reader);
  EXPECT_EQ(seen, WORKED_OUTPUT);
  // The last 39 bytes: the LF of step 25's line end, then the closing prompt.
  EXPECT_EQ(seen.substr(256), "\n" + CLOSING_PROMPT);
  EXPECT_EQ(locationMasked(fileContent(err)), "");
}

// After a 26 the program never reads again: with the pipe still open and nothing
// more in it, the run goes on with zeros instead of waiting.
TEST(InputFromPipe, NothingIsReadAfterCharacterTwentySix) {
  Pipe input;
  const int out = temporaryFile();
  const int err = temporaryFile();
  writeString(input.writer, "5000\x1a\n");
  const pid_t child = startProgram({input.reader, out, err});
  input.closeReader();
  EXPECT_EQ(waitForExit(child), 1);  // both angles 0: the sine rule's 0 / 0
  EXPECT_EQ(fileContent(out), throughDifferences());
  EXPECT_EQ(locationMasked(fileContent(err)),
            failureReport("EInvalidOp", "Invalid floating point operation"));
  close(out);
  close(err);
}

// On a terminal every prompt is on screen before the program waits for its answer.
class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Canonical input with CR read as LF, as a user's Enter key; no echo and no
    // output processing, so the screen holds exactly the program's bytes.
    termios mode{};
    mode.c_iflag = ICRNL;
    mode.c_oflag = 0;
    mode.c_cflag = CS8 | CREAD;
    mode.c_lflag = ICANON;
    mode.c_cc[VEOF] = 4;
    mode.c_cc[VMIN] = 1;
    cfsetispeed(&mode, B38400);
    cfsetospeed(&mode, B38400);
    child_ = forkpty(&terminal_, nullptr, &mode, nullptr);
    if (child_ == 0) {
      execute({WCIECIE_EXE});
      _exit(127);
    }
    ASSERT_GT(child_, 0);
  }
  void TearDown() override {
    if (terminal_ >= 0) close(terminal_);
  }
  // The screen once the program waits for input. A terminal passes the program's
  // bytes on asynchronously, so they are awaited (up to `expected`'s length, for a
  // few seconds at most); a program that held them back until later fails here.
  const std::string& screenWhenWaiting(const std::string& expected) {
    EXPECT_TRUE(waitUntilWaitingForInput(child_, CLOSED));
    pollfd entry{terminal_, POLLIN, 0};
    char chunk[512];
    for (int waits = 0; waits < 500 && screen_.size() < expected.size(); ++waits) {
      if (poll(&entry, 1, 10) <= 0) continue;
      const ssize_t n = read(terminal_, chunk, sizeof chunk);
      if (n <= 0) break;
      screen_.append(chunk, static_cast<std::size_t>(n));
    }
    return screen_;
  }
  void type(const std::string& keys) { writeString(terminal_, keys); }

  pid_t child_ = -1;
  int terminal_ = -1;
  std::string screen_;
};

TEST_F(TerminalRun, EachPromptShowsBeforeItsAnswerIsTyped) {
  const char* answers[] = {"5000\r", "5000\r", "5300\r", "5400\r", "60\r", "55\r"};
  for (int entry = 1; entry <= 6; ++entry) {
    EXPECT_EQ(screenWhenWaiting(throughPrompt(entry)), throughPrompt(entry));
    type(answers[entry - 1]);
  }
  // The closing prompt stands alone on its line, with no line end, while it waits.
  EXPECT_EQ(screenWhenWaiting(WORKED_OUTPUT), WORKED_OUTPUT);
  type("\r");
  EXPECT_EQ(waitForExit(child_), 0);
}

TEST_F(TerminalRun, EndOfInputKeyEndsTheClosingWait) {
  type("5000\r5000\r5300\r5400\r60\r55\r");
  EXPECT_EQ(screenWhenWaiting(WORKED_OUTPUT), WORKED_OUTPUT);
  type("\x04");  // Ctrl+D at the start of a line: a read of 0 bytes
  EXPECT_EQ(waitForExit(child_), 0);
}

// Standard streams the program cannot use. Each case ends with its I/O failure and
// exit code 1, or runs normally where nothing is wrong; none hangs or dies silently.
struct Environment {
  const char* name;
  int (*input)();   // the descriptor for stdin, CLOSED for none
  int (*output)();  // the descriptor for stdout, CLOSED for none
  std::string expectedOutput;
  int exitCode;
  std::string error;
};

int workedInputFile() {
  return temporaryFile(WORKED_INPUT);
}
int outputFile() {
  return temporaryFile();
}
int closed() {
  return CLOSED;
}
int directory() {
  return open("/", O_RDONLY | O_DIRECTORY);
}
int deviceFull() {
  return open("/dev/full", O_WRONLY);
}
int deviceNull() {
  return open("/dev/null", O_WRONLY);
}
int writeOnlyFile() {
  return open("/dev/null", O_WRONLY);
}

const Environment ENVIRONMENTS[] = {
    {"StdinClosed", closed, outputFile, throughPrompt(1), 1, ioFailureReport(104)},
    {"StdoutClosed", workedInputFile, closed, "", 1, ioFailureReport(105)},
    {"StdinADirectory", directory, outputFile, throughPrompt(1), 1, ioFailureReport(1)},
    {"StdinNotReadable", writeOnlyFile, outputFile, throughPrompt(1), 1, ioFailureReport(6)},
    // /dev/full is a character device: the first prompt is written at once, and fails.
    {"StdoutDeviceFull", workedInputFile, deviceFull, "", 1, ioFailureReport(112)},
    {"StdoutDeviceNull", workedInputFile, deviceNull, "", 0, ""},
};

void PrintTo(const Environment& e, std::ostream* os) {
  *os << e.name;
}

class BadEnvironment : public ::testing::TestWithParam<Environment> {};

TEST_P(BadEnvironment, EndsWithItsFailure) {
  const Environment& e = GetParam();
  const int in = e.input();
  const int out = e.output();
  const int err = temporaryFile();
  const pid_t child = startProgram({in, out, err});
  EXPECT_EQ(waitForExit(child), e.exitCode);
  if (e.output == outputFile) {
    EXPECT_EQ(fileContent(out), e.expectedOutput);
  }
  EXPECT_EQ(locationMasked(fileContent(err)), e.error);
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, BadEnvironment, ::testing::ValuesIn(ENVIRONMENTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadEnvironment, ReaderClosingThePipeEarlyIsABrokenPipe) {
  const int in = temporaryFile(WORKED_INPUT);
  const int err = temporaryFile();
  Pipe output;
  output.closeReader();
  const pid_t child = startProgram({in, output.writer, err});
  output.closeWriter();
  // The first write-out, at step 10, meets the closed pipe.
  EXPECT_EQ(waitForExit(child), 1);
  EXPECT_EQ(locationMasked(fileContent(err)), ioFailureReport(232));
  close(in);
  close(err);
}

TEST(BadEnvironment, NoStandardErrorStillExitsOne) {
  const int in = temporaryFile("oops\n");
  const int out = temporaryFile();
  const pid_t child = startProgram({in, out, CLOSED});
  EXPECT_EQ(waitForExit(child), 1);
  EXPECT_EQ(fileContent(out), throughPrompt(1));
  close(in);
  close(out);
}

// Output lost at the normal end is reported, not passed off as success.
TEST(LostOutputAtTheEnd, ReaderLeavingBeforeTheLastWriteOutIsAFailure) {
  PipedRun run;
  auto& [input, output, err, child] = run;
  for (std::size_t line = 0; line + 1 < WORKED_LINES.size(); ++line)
    writeString(input.writer, WORKED_LINES[line]);
  ASSERT_TRUE(waitUntilWaitingForInput(child, input.writer));
  EXPECT_EQ(bytesInPipe(output.reader), 256);
  output.closeReader();  // the last 39 bytes now have nowhere to go
  writeString(input.writer, WORKED_LINES.back());
  EXPECT_EQ(waitForExit(child), 1);
  EXPECT_EQ(locationMasked(fileContent(err)), ioFailureReport(232));
}

TEST(LostOutputAtTheEnd, DiskFillingUpAtTheLastWriteOutIsAFailure) {
  const int in = temporaryFile(WORKED_INPUT);
  const int out = temporaryFile();
  const int err = temporaryFile();
  ChildSetup setup{in, out, err};
  setup.fileSizeLimit = 256;  // room for two whole buffers, not for the closing prompt
  EXPECT_EQ(waitForExit(startProgram(setup)), 1);
  EXPECT_EQ(fileContent(out), WORKED_OUTPUT.substr(0, 256));
  EXPECT_EQ(locationMasked(fileContent(err)), ioFailureReport(112));
  for (int fd : {in, out, err}) close(fd);
}

TEST(LostOutputAtTheEnd, DiskFillingUpInsideABufferStopsTheRun) {
  const int in = temporaryFile(WORKED_INPUT);
  const int out = temporaryFile();
  const int err = temporaryFile();
  ChildSetup setup{in, out, err};
  // The second write-out (during step 25) gets only 72 of its bytes on disk: the
  // rest fails, and the run ends at that statement's check.
  setup.fileSizeLimit = 200;
  EXPECT_EQ(waitForExit(startProgram(setup)), 1);
  EXPECT_EQ(fileContent(out), WORKED_OUTPUT.substr(0, 200));
  EXPECT_EQ(locationMasked(fileContent(err)), ioFailureReport(112));
  for (int fd : {in, out, err}) close(fd);
}

// A non-blocking descriptor handed over by whoever started the program is waited
// on, not failed.
TEST(NonBlockingStreams, InputNotYetThereIsWaitedFor) {
  Pipe input;
  fcntl(input.reader, F_SETFL, fcntl(input.reader, F_GETFL) | O_NONBLOCK);
  const int out = temporaryFile();
  const int err = temporaryFile();
  const pid_t child = startProgram({input.reader, out, err});
  input.closeReader();
  // The program's read found nothing and it now waits for its input to be ready.
  EXPECT_TRUE(waitUntilPolling(child));
  for (const std::string& line : WORKED_LINES) writeString(input.writer, line);
  EXPECT_EQ(waitForExit(child), 0);
  EXPECT_EQ(fileContent(out), WORKED_OUTPUT);
  EXPECT_EQ(locationMasked(fileContent(err)), "");
  close(out);
  close(err);
}

TEST(NonBlockingStreams, FullOutputPipeIsWaitedFor) {
  const int in = temporaryFile(WORKED_INPUT);
  const int err = temporaryFile();
  Pipe output;
  fcntl(output.writer, F_SETFL, fcntl(output.writer, F_GETFL) | O_NONBLOCK);
  // One page of room, filled but for 50 bytes: the first write-out goes out short,
  // then finds the pipe full.
  const int room = fcntl(output.writer, F_SETPIPE_SZ, 4096);
  ASSERT_EQ(room, 4096);
  const std::string filler(static_cast<std::size_t>(room - 50), '#');
  writeString(output.writer, filler);
  const pid_t child = startProgram({in, output.writer, err});
  output.closeWriter();
  EXPECT_TRUE(waitUntilPolling(child));
  const std::string seen = readAll(output.reader);
  EXPECT_EQ(waitForExit(child), 0);
  EXPECT_EQ(seen, filler + WORKED_OUTPUT);
  EXPECT_EQ(locationMasked(fileContent(err)), "");
  close(in);
  close(err);
}

}  // namespace
