// The batch computes each row on the dialogue's own engine: over the whole-run
// reference vectors (tests/data/runs.tsv), every row whose six entries the batch
// grammar accepts gives, in the list line the program writes, the X and Y text the
// dialogue printed, when it printed finite coordinates, and fails otherwise.
//
// Two refusals come before the engine by design: coinciding control points (the
// engine would give P = B) and a stored alpha + beta that is a multiple of 200
// (parallel rays). The dialogue prints finite coordinates for some of those rows;
// for them the batch's reason must be that refusal, and the refusal's condition must
// hold on the stored entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/batch/output_format.h"
#include "app/batch/row_compute.h"
#include "app/batch/row_parser.h"
#include "numerics/extended_arithmetic.h"
#include "support/reference_runs.h"

namespace {

using namespace batch;

using reference_runs::ReferenceRun;

std::string withoutLeadingBlanks(const std::string& text) {
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool finiteText(const std::string& text) {
  return text.find("Inf") == std::string::npos && text.find("Nan") == std::string::npos &&
         text.find("NAN") == std::string::npos && text.find("nan") == std::string::npos;
}

// The list line the program writes for the point of this one determination (a weak
// point's comment included).
std::string listLine(const Determination& result) {
  PointResult point;
  combineDeterminations({&result}, QualitySettings{}, point);
  std::string line;
  appendPoint(line, OutputStyle{}, "r", point);
  return line;
}

TEST(EngineIdentity, EveryAcceptedRowOfTheWholeRunVectors) {
  initNumericEnvironment();
  installRowFailureHandler();
  const std::vector<ReferenceRun> runs = reference_runs::load(WCIECIE_RUNS_FILE);
  ASSERT_GT(runs.size(), 500u);
  const RowLayout layout = defaultLayout(RowForm::Inline);
  QualitySettings quality;
  int compared = 0, failedAlike = 0, refused = 0, notAccepted = 0;
  for (const ReferenceRun& run : runs) {
    SCOPED_TRACE("runs.tsv line " + std::to_string(run.line));
    std::vector<std::string_view> fields{"r"};
    for (const std::string& entry : run.entries) fields.emplace_back(entry);
    RowInput row;
    parseRow(fields, layout, false, row);
    if (row.failure.rfind("not a number: ", 0) == 0) {
      ++notAccepted;
      continue;
    }
    Determination result;
    if (row.failure.empty()) computeDetermination(row, quality, result);
    const bool finite = run.printed && finiteText(run.xText) && finiteText(run.yText);
    if (result.ok) {
      ASSERT_TRUE(finite) << "the batch computed a row the dialogue did not finish";
      const std::string line = listLine(result);
      std::vector<std::string_view> written;
      splitFields(contentOf(line), Separator::Blank, written);
      ASSERT_EQ(written.size(), 3u) << line;
      EXPECT_EQ(written[1], withoutLeadingBlanks(run.xText));
      EXPECT_EQ(written[2], withoutLeadingBlanks(run.yText));
      ++compared;
      continue;
    }
    const std::string reason = row.failure.empty() ? result.failure : row.failure;
    if (finite) {
      // Only the two refusals may turn down a row the dialogue finished.
      const bool coincide = row.xA == row.xB && row.yA == row.yB;
      const double sum = storeDouble(extAdd(row.alpha, row.beta));
      if (coincide) {
        EXPECT_EQ(reason, REASON_COINCIDE);
      } else {
        EXPECT_TRUE(reason == REASON_PARALLEL && std::fmod(sum, 200.0) == 0) << reason;
      }
      ++refused;
      continue;
    }
    // The dialogue ended in a trap or printed an infinity or NaN: the batch fails
    // with the same trap, unless a refusal or the finiteness of entries and result
    // came first.
    if (!run.printed && reason != REASON_COINCIDE && reason != REASON_PARALLEL &&
        reason != REASON_NOT_FINITE) {
      EXPECT_EQ(reason, trapReason(run.failureClass.c_str()));
    }
    EXPECT_FALSE(reason.empty());
    ++failedAlike;
  }
  // The table exercises each outcome.
  EXPECT_GT(compared, 500);
  EXPECT_GT(failedAlike, 50);
  EXPECT_GT(refused, 0);
  std::printf("compared %d, failed alike %d, refused before the engine %d, not accepted %d\n",
              compared, failedAlike, refused, notAccepted);
}

}  // namespace
