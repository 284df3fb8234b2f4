// A point from several determinations: the mean formed in extended and rounded once,
// the check difference, when the point is weak, and the accuracy of the mean.
#include "app/batch/row_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace {

using namespace batch;

Determination determination(double x, double y, double gamma = 100) {
  Determination d;
  d.ok = true;
  d.data.xP = x;
  d.data.yP = y;
  d.gammaGon = gamma;
  return d;
}

PointResult combine(const std::vector<Determination>& group, const QualitySettings& settings = {}) {
  std::vector<const Determination*> pointers;
  for (const Determination& d : group) pointers.push_back(&d);
  PointResult point;
  combineDeterminations(pointers, settings, point);
  return point;
}

class CombineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNumericEnvironment();
    installRowFailureHandler();
  }
};

TEST_F(CombineTest, SingleDeterminationIsReportedUnchanged) {
  const PointResult point = combine({determination(4884.832, 5373.661, 85)});
  EXPECT_EQ(point.xP, 4884.832);
  EXPECT_EQ(point.yP, 5373.661);
  EXPECT_FALSE(point.hasDiff);
  EXPECT_EQ(point.gammaGon, 85);
  EXPECT_EQ(point.weak, "");
}

// 2^53 + 1 + 1 is exact in extended; summed in double each 1 would be lost.
TEST_F(CombineTest, MeanIsSummedInExtendedAndRoundedOnce) {
  const double big = 9007199254740992.0;  // 2^53
  const PointResult point =
      combine({determination(big, 0), determination(1, 0), determination(1, 0)});
  EXPECT_EQ(point.xP, static_cast<double>((9007199254740994.0L) / 3));
  EXPECT_NE(point.xP, (big + 1 + 1) / 3);
  EXPECT_EQ(point.yP, 0);
}

TEST_F(CombineTest, CheckDifferenceIsTheLargestDistanceFromTheMean) {
  // Mean (0, 0); the determinations lie 0.03, 0.05 and 0.04 m away.
  const PointResult point =
      combine({determination(0.03, 0), determination(-0.03, -0.04), determination(0, 0.04)});
  EXPECT_NEAR(point.xP, 0, 1e-18);
  EXPECT_NEAR(point.yP, 0, 1e-18);
  ASSERT_TRUE(point.hasDiff);
  EXPECT_NEAR(point.diffMm, 50, 1e-9);
  EXPECT_EQ(point.determinations, 3);
}

TEST_F(CombineTest, WeakAboveMaxDiffAndOutsideTheAngleRange) {
  QualitySettings settings;
  settings.maxDiffM = 0.05;
  EXPECT_EQ(combine({determination(0, 0), determination(0.1, 0)}, settings).weak, "");
  EXPECT_EQ(combine({determination(0, 0), determination(0.1002, 0)}, settings).weak,
            "weak: check difference 50.1 mm");
  EXPECT_EQ(combine({determination(0, 0, 100), determination(0.2, 0, 25.12341)}, settings).weak,
            "weak: angle at P 25.1234 gon; check difference 100.0 mm");
  // The angle furthest from a right angle speaks for the point, on either side.
  EXPECT_EQ(combine({determination(0, 0, 60), determination(0, 0, 171)}, settings).gammaGon, 171);
  EXPECT_EQ(angleWeakness(30, settings), "");
  EXPECT_EQ(angleWeakness(170, settings), "");
  EXPECT_EQ(angleWeakness(170.0001, settings), "angle at P 170.0001 gon");
}

// Two equal, independent determinations: every figure of the mean shrinks by sqrt(2),
// the ellipse keeps its bearing.
TEST_F(CombineTest, AccuracyOfTheMean) {
  Determination d = determination(5000, 5000);
  d.hasAccuracy = true;
  d.accuracy = {3, 4, 5, 4.5, 2.179449, 37.5};
  const PointResult point = combine({d, d});
  ASSERT_TRUE(point.hasAccuracy);
  EXPECT_NEAR(point.accuracy.aMm, 4.5 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(point.accuracy.bMm, 2.179449 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(point.accuracy.thetaGon, 37.5, 1e-9);
  EXPECT_NEAR(point.accuracy.mpMm, std::hypot(4.5, 2.179449) / std::sqrt(2.0), 1e-9);
  // Without the deviations of every determination there is no accuracy.
  Determination without = d;
  without.hasAccuracy = false;
  EXPECT_FALSE(combine({d, without}).hasAccuracy);
}

}  // namespace

namespace {

// The x87 tag word: two bits a register, 11 for an empty one.
std::uint16_t x87TagWord() {
  unsigned char environment[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  return static_cast<std::uint16_t>(environment[8] | environment[9] << 8);
}

std::uint16_t x87StatusWord() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

RowInput inlineRow(double xA, double yA, double xB, double yB, double alpha, double beta) {
  RowInput row;
  row.nr = "p";
  row.xA = xA;
  row.yA = yA;
  row.xB = xB;
  row.yB = yB;
  row.alpha = alpha;
  row.beta = beta;
  return row;
}

struct TrappingRow {
  const char* name;
  RowInput row;
  const char* reason;
};

// A row that traps leaves the unit as the next row needs it: no trap or stack-fault
// flag set, and no value
// of the abandoned computation on the register stack (eight of them would make every
// later load an invalid operation).
TEST_F(CombineTest, ATrapLeavesTheNumericEnvironmentClean) {
  const TrappingRow rows[] = {
      {"difference overflows", inlineRow(1e308, 0, -1e308, 0, 60, 55), "floating-point overflow"},
      {"distance A-B overflows", inlineRow(0, 0, 1.5e308, 1.5e308, 60, 55),
       "floating-point overflow"},
      {"distance B-P overflows", inlineRow(0, 0, 1e308, 0, 100, 99.9999999),
       "floating-point overflow"},
      {"B-P beyond the range", inlineRow(0, 0, 1.7e308, 0, 150, 25), "floating-point overflow"},
      {"X of P beyond the range", inlineRow(1.6e308, 0, 1.7e308, 0, 5, 190),
       "not a finite coordinate"},
      {"rays nearly parallel", inlineRow(0, 0, 1e300, 0, 199.9999999, 0.0000001),
       "rays are parallel"},
  };
  for (const TrappingRow& c : rows) {
    for (int i = 0; i < 12; ++i) {
      Determination out;
      computeDetermination(c.row, QualitySettings{}, out);
      ASSERT_FALSE(out.ok) << c.name;
      EXPECT_EQ(out.failure, c.reason) << c.name;
      EXPECT_EQ(x87TagWord(), 0xFFFF) << c.name << ", row " << i;
      EXPECT_EQ(x87StatusWord() & 0x4D, 0) << c.name << ", row " << i;
    }
  }
  Determination good;
  computeDetermination(inlineRow(5000, 5000, 5300, 5400, 60, 55), QualitySettings{}, good);
  ASSERT_TRUE(good.ok) << good.failure;
  const NumberText x = realToText(good.data.xP, 7, 3);
  const NumberText y = realToText(good.data.yP, 7, 3);
  EXPECT_STREQ(x.text, "4884.832");
  EXPECT_STREQ(y.text, "5373.661");
}

}  // namespace
