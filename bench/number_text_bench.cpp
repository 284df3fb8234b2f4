// Number text against the C library, side by side on two mixes of numbers:
//   survey — the numbers a surveyor types and reads in the dialogue: coordinates,
//            angles, small increments and a few large values (18 numbers);
//   batch  — the numbers of a batch report, drawn from a fixed seed (1000 numbers):
//            coordinates 0 to 10^7 m with 3 decimals, angles 0 to 400 grads with 4,
//            distances 0.1 to 10^5 m with 3, standard errors 0.1 to 500 mm with 1.
// Each pair runs on the same mix:
//   Read/textToReal      vs Read/strtold
//   Write/realToText     vs Write/snprintf      (width 7, 3 decimals, as the dialogue)
// and, on the batch mix, each number with its own decimals:
//   Write/realToText/own vs Write/snprintf/own
// The fast_share counter is the share of the mix that the fast path of reading or
// writing took (the rest went the general way).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "numerics/number_text_detail.h"

namespace {

const char* const SURVEY_NUMBERS[] = {
    "5373.661", "4884.832", "5000",     "5300",          "60",        "55",
    "0.0015",   "-12.5",    "399.9999", "123456789.123", "24.223788", "1066.045",
    "2261.033", "100",      "0.5",      "6543210.987",   "-0.001",    "1250.000"};

constexpr std::uint64_t BATCH_SEED = 20261216;
constexpr int BATCH_SIZE = 1000;

struct Mix {
  std::vector<std::string> tokens;
  std::vector<long double> values;  // the dialogue writes doubles widened to extended
  std::vector<int> decimals;        // each number's own
};

void add(Mix& mix, std::string token, int decimals) {
  mix.values.push_back(std::strtod(token.c_str(), nullptr));
  mix.tokens.push_back(std::move(token));
  mix.decimals.push_back(decimals);
}

Mix surveyMix() {
  Mix mix;
  for (const char* number : SURVEY_NUMBERS) {
    const char* point = std::strchr(number, '.');
    add(mix, number, point ? static_cast<int>(std::strlen(point + 1)) : 0);
  }
  return mix;
}

// Integers of the generator's raw output only (no distribution objects), so the mix
// is the same with every standard library.
std::string fixed(std::uint64_t units, int decimals) {
  char text[32];
  const std::uint64_t unit = static_cast<std::uint64_t>(std::pow(10, decimals));
  std::snprintf(text, sizeof text, "%llu.%0*llu", static_cast<unsigned long long>(units / unit),
                decimals, static_cast<unsigned long long>(units % unit));
  return text;
}

Mix batchMix() {
  Mix mix;
  std::mt19937_64 random(BATCH_SEED);
  for (int i = 0; i < BATCH_SIZE; ++i) {
    switch (i % 4) {
      case 0:  // a coordinate, 0 to 10^7 m, to the millimetre
        add(mix, fixed(random() % 10'000'000'001, 3), 3);
        break;
      case 1:  // an angle, 0 to 400 grads, to the ten-thousandth
        add(mix, fixed(random() % 4'000'001, 4), 4);
        break;
      case 2:  // a distance, 0.1 to 10^5 m, to the millimetre
        add(mix, fixed(100 + random() % 99'999'901, 3), 3);
        break;
      default:  // a standard error, 0.1 to 500 mm, to the tenth
        add(mix, fixed(1 + random() % 5'000, 1), 1);
        break;
    }
  }
  return mix;
}

const Mix& mixNamed(const std::string& name) {
  static const Mix survey = surveyMix();
  static const Mix batch = batchMix();
  return name == "survey" ? survey : batch;
}

template <class Read>
void readAll(benchmark::State& state, const Mix& mix, Read read) {
  std::vector<std::size_t> lengths;
  for (const std::string& token : mix.tokens) lengths.push_back(token.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < mix.tokens.size(); ++i) {
      long double value = read(mix.tokens[i].c_str(), lengths[i]);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix.tokens.size()));
}

void readTextToReal(benchmark::State& state, const char* mixName) {
  const Mix& mix = mixNamed(mixName);
  readAll(state, mix,
          [](const char* text, std::size_t length) { return textToReal(text, length).value; });
  int fast = 0;
  for (const std::string& token : mix.tokens) {
    long double value;
    fast += number_text_detail::textToRealFast(token.data(), token.size(), value);
  }
  state.counters["fast_share"] = static_cast<double>(fast) / static_cast<double>(mix.tokens.size());
}

void readStrtold(benchmark::State& state, const char* mixName) {
  readAll(state, mixNamed(mixName),
          [](const char* text, std::size_t) { return std::strtold(text, nullptr); });
}

template <class Write>
void writeAll(benchmark::State& state, const Mix& mix, Write write) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < mix.values.size(); ++i) {
      int length = write(mix.values[i], mix.decimals[i]);
      benchmark::DoNotOptimize(length);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix.values.size()));
}

void countFastWrites(benchmark::State& state, const Mix& mix, bool ownDecimals) {
  int fast = 0;
  for (std::size_t i = 0; i < mix.values.size(); ++i) {
    NumberText text;
    fast += number_text_detail::realToTextFast(mix.values[i], 7, ownDecimals ? mix.decimals[i] : 3,
                                               text);
  }
  state.counters["fast_share"] = static_cast<double>(fast) / static_cast<double>(mix.values.size());
}

void writeRealToText(benchmark::State& state, const char* mixName) {
  const Mix& mix = mixNamed(mixName);
  writeAll(state, mix, [](long double x, int) {
    const NumberText text = realToText(x, 7, 3);
    benchmark::DoNotOptimize(text.text);
    return text.length;
  });
  countFastWrites(state, mix, false);
}

void writeSnprintf(benchmark::State& state, const char* mixName) {
  writeAll(state, mixNamed(mixName), [](long double x, int) {
    char text[NUMBER_TEXT_MAX + 1];
    const int length = std::snprintf(text, sizeof text, "%7.3Lf", x);
    benchmark::DoNotOptimize(text);
    return length;
  });
}

void writeRealToTextOwnDecimals(benchmark::State& state, const char* mixName) {
  const Mix& mix = mixNamed(mixName);
  writeAll(state, mix, [](long double x, int decimals) {
    const NumberText text = realToText(x, 7, decimals);
    benchmark::DoNotOptimize(text.text);
    return text.length;
  });
  countFastWrites(state, mix, true);
}

void writeSnprintfOwnDecimals(benchmark::State& state, const char* mixName) {
  writeAll(state, mixNamed(mixName), [](long double x, int decimals) {
    char text[NUMBER_TEXT_MAX + 1];
    const int length = std::snprintf(text, sizeof text, "%7.*Lf", decimals, x);
    benchmark::DoNotOptimize(text);
    return length;
  });
}

}  // namespace

BENCHMARK_CAPTURE(readTextToReal, survey, "survey")->Name("Read/textToReal/survey");
BENCHMARK_CAPTURE(readStrtold, survey, "survey")->Name("Read/strtold/survey");
BENCHMARK_CAPTURE(writeRealToText, survey, "survey")->Name("Write/realToText/survey");
BENCHMARK_CAPTURE(writeSnprintf, survey, "survey")->Name("Write/snprintf/survey");
BENCHMARK_CAPTURE(readTextToReal, batch, "batch")->Name("Read/textToReal/batch");
BENCHMARK_CAPTURE(readStrtold, batch, "batch")->Name("Read/strtold/batch");
BENCHMARK_CAPTURE(writeRealToText, batch, "batch")->Name("Write/realToText/batch");
BENCHMARK_CAPTURE(writeSnprintf, batch, "batch")->Name("Write/snprintf/batch");
BENCHMARK_CAPTURE(writeRealToTextOwnDecimals, batch, "batch")->Name("Write/realToText/own/batch");
BENCHMARK_CAPTURE(writeSnprintfOwnDecimals, batch, "batch")->Name("Write/snprintf/own/batch");

int main(int argc, char** argv) {
  // Both sides run under the program's control word, as they would in the program.
  initNumericEnvironment();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
