#include "app/interim_failure.h"

#include <cstring>

#include "console/console_streams.h"
#include "console/platform.h"

namespace {

// Appends `text` while there is room; the line is cut, never overrun.
std::size_t append(char* line, std::size_t length, std::size_t capacity, const char* text) {
  const std::size_t available = capacity - length;
  std::size_t count = std::strlen(text);
  if (count > available) count = available;
  std::memcpy(line + length, text, count);
  return length + count;
}

}  // namespace

void interimFailureHandler(const Exception& failure, CodeAddress /*where*/) {
  // Whatever the run wrote before the failure comes out before the report.
  consoleOutput().flushOutput();

  char line[16 + 256 + Exception::MESSAGE_MAX];
  std::size_t length = 0;
  length = append(line, length, sizeof line, "Exception ");
  length = append(line, length, sizeof line, failure.className());
  length = append(line, length, sizeof line, ": ");
  length = append(line, length, sizeof line, failure.message());
  length = append(line, length, sizeof line, "\r\n");

  const platform::Handle error = platform::standardHandle(platform::StandardStream::Error);
  if (error != platform::NO_HANDLE) platform::writeBytes(error, line, length);
  platform::exitProcess(1);
}
