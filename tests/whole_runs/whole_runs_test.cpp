// Whole runs in-process: six entries read by the number reader and stored as the
// dialogue stores them, the differences, the computation, and the two result texts
// as the result lines print them; or the failure that ends the run.
//
// The cases are reference vectors from an exact rational model of the program's
// arithmetic (tests/data/runs.tsv); cases whose last digits hang on the last bit of
// a sine, cosine or arctangent were left out of it.
#include <cstring>
#include <string>
#include <vector>

#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "support/failure_capture.h"
#include "support/reference_runs.h"

namespace {

using reference_runs::ReferenceRun;

// The dialogue's entry: read the whole token, round it to double when storing.
double enter(const std::string& token) {
  const TextToRealResult read = textToReal(token.data(), token.size());
  EXPECT_EQ(read.errorPosition, 0) << token;
  return storeDouble(read.value);
}

IntersectionData data;

void runDialogueArithmetic(const ReferenceRun& run) {
  // Entered one after the other, as the dialogue asks for them: of two entries that
  // trap, the first one typed ends the run.
  double entered[6];
  for (int i = 0; i < 6; ++i) entered[i] = enter(run.entries[i]);
  data =
      intersectionEntries(entered[0], entered[1], entered[2], entered[3], entered[4], entered[5]);
  formDifferences(data);
  computeIntersection(data);
}

std::string resultText(double value) {
  const NumberText text = realToText(value, 7, 3);
  return std::string(text.text, static_cast<std::size_t>(text.length));
}

class WholeRuns : public FailureTest {};

TEST_F(WholeRuns, MatchTheReferenceModel) {
  const std::vector<ReferenceRun> runs = reference_runs::load(WCIECIE_RUNS_FILE);
  ASSERT_GT(runs.size(), 500u) << "reference file not found or truncated";
  int points = 0, failures = 0;
  for (const ReferenceRun& run : runs) {
    SCOPED_TRACE("runs.tsv line " + std::to_string(run.line));
    if (run.printed) {
      ASSERT_NO_THROW(runDialogueArithmetic(run));
      EXPECT_EQ(resultText(data.xP), run.xText);
      EXPECT_EQ(resultText(data.yP), run.yText);
      ++points;
    } else {
      const RaisedFailure failure = captureFailure([&] { runDialogueArithmetic(run); });
      EXPECT_EQ(failure.className, run.failureClass);
      ++failures;
    }
  }
  // Both kinds of outcome were exercised.
  EXPECT_GT(points, 0);
  EXPECT_GT(failures, 0);
}

}  // namespace
