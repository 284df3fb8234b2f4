// The batch computes each row on the dialogue's own engine: over the whole-run
// reference vectors (tests/data/runs.tsv), every row whose six entries the batch
// grammar accepts gives, in the list line the program writes, the X and Y text the
// dialogue printed, when it printed finite coordinates, and fails otherwise.
//
// Three refusals come before the engine by design: coinciding control points (the
// engine would give P = B), parallel rays (a stored alpha + beta that is a multiple
// of 200, or the angles reduced into (-200, 200] summing to one) and rays that do not
// meet in front of both stations. The dialogue prints finite coordinates for many of
// those rows; for them the batch's reason must be that refusal, and the refusal's
// condition must hold on the stored entries. Where the rays do not meet, the engine
// itself is still compared with the dialogue's text on the row's record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/forms/table_form.h"
#include "geodesy/accuracy.h"
#include "numerics/extended_arithmetic.h"
#include "support/reference_runs.h"
#include "support/solved_intersection.h"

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

// The row trap of a failure class the dialogue reported.
RowTrap trapOfClass(const std::string& className) {
  const TrapKind kind = className == "EOverflow"     ? TrapKind::Overflow
                        : className == "EZeroDivide" ? TrapKind::ZeroDivide
                        : className == "EInvalidOp"  ? TrapKind::InvalidOp
                                                     : TrapKind::Other;
  return RowTrap{kind, className.c_str()};
}

// The list line the program writes for the point of this one determination (a weak
// point's comment included).
std::string listLine(const Determination& result) {
  PointResult point;
  combineDeterminations({&result}, QualitySettings{}, point);
  std::string line;
  appendTablePoint(line, OutputStyle{}, "r", point);
  return line;
}

// X and Y as that list line holds them (empty when the line is not `nr X Y`).
std::vector<std::string> writtenCoordinates(const Determination& result) {
  const std::string line = listLine(result);
  std::vector<std::string_view> fields;
  splitFields(contentOf(line), Separator::Blank, fields);
  if (fields.size() != 3) return {};
  return {std::string(fields[1]), std::string(fields[2])};
}

TEST(EngineIdentity, EveryAcceptedRowOfTheWholeRunVectors) {
  initNumericEnvironment();
  installRowFailureHandler();
  const std::vector<ReferenceRun> runs = reference_runs::load(WCIECIE_RUNS_FILE);
  ASSERT_GT(runs.size(), 500u);
  const RowLayout layout = defaultLayout(RowForm::Inline);
  QualitySettings quality;
  int compared = 0, failedAlike = 0, notAccepted = 0;
  int refusedCoincide = 0, refusedParallel = 0, refusedApart = 0, comparedRefused = 0;
  for (const ReferenceRun& run : runs) {
    SCOPED_TRACE("runs.tsv line " + std::to_string(run.line));
    std::vector<std::string_view> fields{"r"};
    for (const std::string& entry : run.entries) fields.emplace_back(entry);
    RowInput row;
    parseRow(fields, layout, false, row);
    if (row.failure.code == TextCode::NotANumber) {
      ++notAccepted;
      continue;
    }
    Determination result;
    if (row.failure.empty()) computeDetermination(row, quality, result);
    const bool finite = run.printed && finiteText(run.xText) && finiteText(run.yText);
    if (result.ok) {
      ASSERT_TRUE(finite) << "the batch computed a row the dialogue did not finish";
      const std::vector<std::string> written = writtenCoordinates(result);
      ASSERT_EQ(written.size(), 2u);
      EXPECT_EQ(written[0], withoutLeadingBlanks(run.xText));
      EXPECT_EQ(written[1], withoutLeadingBlanks(run.yText));
      ++compared;
      continue;
    }
    const Text reason = row.failure.empty() ? result.failure : row.failure;
    if (finite) {
      // Only the two refusals may turn down a row the dialogue finished.
      const bool coincide = row.xA == row.xB && row.yA == row.yB;
      const double sum = storeDouble(extAdd(row.alpha, row.beta));
      const RayMeeting meeting = raysMeet(row.alpha, row.beta);
      if (coincide) {
        EXPECT_EQ(reason.code, TextCode::ControlPointsCoincide);
        ++refusedCoincide;
      } else if (std::fmod(sum, 200.0) == 0 || meeting == RayMeeting::Parallel) {
        EXPECT_EQ(reason.code, TextCode::RaysParallel);
        ++refusedParallel;
      } else {
        EXPECT_EQ(meeting, RayMeeting::Apart);
        EXPECT_EQ(reason.code, TextCode::RaysApart);
        ++refusedApart;
        // The batch refuses the row, but its engine is still the dialogue's: on the
        // same record it gives the dialogue's text.
        IntersectionData d;
        try {
          d = solvedIntersection(row.xA, row.yA, row.xB, row.yB, row.alpha, row.beta);
        } catch (const RowTrap& trap) {
          ADD_FAILURE() << "the engine trapped where the dialogue did not: " << trap.className;
          continue;
        }
        Determination engineOnly;
        engineOnly.ok = true;
        engineOnly.data = d;
        engineOnly.gammaGon = 100;
        const std::vector<std::string> written = writtenCoordinates(engineOnly);
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[0], withoutLeadingBlanks(run.xText));
        EXPECT_EQ(written[1], withoutLeadingBlanks(run.yText));
        ++comparedRefused;
      }
      continue;
    }
    // The dialogue ended in a trap or printed an infinity or NaN: the batch fails
    // with the same trap, unless a refusal or the finiteness of entries and result
    // came first.
    if (!run.printed && reason.code != TextCode::ControlPointsCoincide &&
        reason.code != TextCode::RaysParallel && reason.code != TextCode::RaysApart &&
        reason.code != TextCode::NotFinite) {
      EXPECT_EQ(render(reason, Language::English),
                render(trapReason(trapOfClass(run.failureClass)), Language::English));
    }
    EXPECT_FALSE(reason.empty());
    ++failedAlike;
  }
  // The table exercises each outcome.
  EXPECT_GT(compared, 100);
  EXPECT_EQ(comparedRefused, refusedApart);
  EXPECT_GT(compared + comparedRefused, 600);
  EXPECT_GT(failedAlike, 50);
  EXPECT_GT(refusedCoincide, 0);
  EXPECT_GT(refusedParallel, 0);
  EXPECT_GT(refusedApart, 0);
  std::printf(
      "compared %d, failed alike %d, not accepted %d; of the rows the dialogue finished, "
      "refused before the engine: %d control points coincide, %d rays are parallel, %d rays "
      "do not intersect (the engine compared on them too)\n",
      compared, failedAlike, notAccepted, refusedCoincide, refusedParallel, refusedApart);
}

}  // namespace
