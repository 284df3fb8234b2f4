// Number text against the C library on the numbers a surveyor types and reads:
// coordinates, angles, small increments and a few large values. Each pair runs on
// the same mix, side by side:
//   Read/textToReal   vs Read/strtold
//   Write/realToText  vs Write/snprintf     (width 7, 3 decimals, as the dialogue)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "numerics/number_text.h"
#include "numerics/extended_arithmetic.h"

namespace {

const char* const SURVEY_NUMBERS[] = {
    "5373.661", "4884.832", "5000",     "5300",          "60",        "55",
    "0.0015",   "-12.5",    "399.9999", "123456789.123", "24.223788", "1066.045",
    "2261.033", "100",      "0.5",      "6543210.987",   "-0.001",    "1250.000"};

template <class Read>
void readAll(benchmark::State& state, Read read) {
  std::size_t lengths[std::size(SURVEY_NUMBERS)];
  for (std::size_t i = 0; i < std::size(SURVEY_NUMBERS); ++i)
    lengths[i] = std::strlen(SURVEY_NUMBERS[i]);
  for (auto _ : state) {
    for (std::size_t i = 0; i < std::size(SURVEY_NUMBERS); ++i) {
      long double value = read(SURVEY_NUMBERS[i], lengths[i]);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::size(SURVEY_NUMBERS)));
}

void readTextToReal(benchmark::State& state) {
  readAll(state,
          [](const char* text, std::size_t length) { return textToReal(text, length).value; });
}

void readStrtold(benchmark::State& state) {
  readAll(state, [](const char* text, std::size_t) { return std::strtold(text, nullptr); });
}

template <class Write>
void writeAll(benchmark::State& state, Write write) {
  // The dialogue writes doubles widened to extended.
  long double values[std::size(SURVEY_NUMBERS)];
  for (std::size_t i = 0; i < std::size(SURVEY_NUMBERS); ++i)
    values[i] = std::strtod(SURVEY_NUMBERS[i], nullptr);
  for (auto _ : state) {
    for (const long double x : values) {
      int length = write(x);
      benchmark::DoNotOptimize(length);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(values)));
}

void writeRealToText(benchmark::State& state) {
  writeAll(state, [](long double x) {
    const NumberText text = realToText(x, 7, 3);
    benchmark::DoNotOptimize(text.text);
    return text.length;
  });
}

void writeSnprintf(benchmark::State& state) {
  writeAll(state, [](long double x) {
    char text[NUMBER_TEXT_MAX + 1];
    const int length = std::snprintf(text, sizeof text, "%7.3Lf", x);
    benchmark::DoNotOptimize(text);
    return length;
  });
}

}  // namespace

BENCHMARK(readTextToReal)->Name("Read/textToReal");
BENCHMARK(readStrtold)->Name("Read/strtold");
BENCHMARK(writeRealToText)->Name("Write/realToText");
BENCHMARK(writeSnprintf)->Name("Write/snprintf");

int main(int argc, char** argv) {
  // Both sides run under the program's control word, as they would in the program.
  initNumericEnvironment();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
