// A point from several determinations: the mean formed in extended and rounded once,
// the check difference, when the point is weak, and the accuracy of the mean.
#include "app/batch/core/row_compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/core/distinct_figures.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace {

using namespace batch;

// A reason as the results write it.
std::string english(const Text& text) {
  return render(text, Language::English);
}

std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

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
  EXPECT_TRUE(point.weak.empty()) << english(point.weak);
}

// 2^53 + 1 + 1 is exact in extended; summed in double each 1 would be lost.
TEST_F(CombineTest, MeanIsFormedInExtendedAndRoundedOnce) {
  const double big = 9007199254740992.0;  // 2^53
  const PointResult point =
      combine({determination(big, 0), determination(1, 0), determination(1, 0)});
  EXPECT_EQ(point.xP, static_cast<double>((9007199254740994.0L) / 3));
  EXPECT_NE(point.xP, (big + 1 + 1) / 3);
  EXPECT_EQ(point.yP, 0);
  // (2^53 + 1) / 3 is an integer below 2^53: the mean itself, not a rounding of a
  // rounded sum (2^53 + 1 in double is 2^53, and 2^53 / 3 is 3002399751580330.5).
  const PointResult exact =
      combine({determination(big, 7), determination(1, 7), determination(0, 7)});
  EXPECT_EQ(exact.xP, 3002399751580331.0);
  EXPECT_EQ(exact.yP, 7);
  // The order of the determinations does not matter here.
  EXPECT_EQ(combine({determination(0, 7), determination(1, 7), determination(big, 7)}).xP,
            3002399751580331.0);
}

// n copies of one determination give it bit for bit, with a check difference of 0:
// realistic coordinates, ones whose sum would lose their last bits or leave the
// double range, a signed zero and the smallest subnormal.
const double LARGEST = std::numeric_limits<double>::max();
const double TINY = std::numeric_limits<double>::denorm_min();
const double COPIED_POINTS[][2] = {
    {5360.12, 4720.45}, {5545123.456, 7654321.987}, {1e15 + 0.125, -(1e15 + 0.125)},
    {1e300, -1e300},    {LARGEST, -LARGEST},        {-0.0, 0.0},
    {TINY, -TINY},
};

TEST_F(CombineTest, CopiesOfOneDeterminationGiveItBitForBit) {
  for (const auto& p : COPIED_POINTS) {
    for (const std::size_t n : {2u, 3u, 10u, 300u}) {
      SCOPED_TRACE(::testing::Message()
                   << std::setprecision(17) << p[0] << ", " << p[1] << ", " << n << " copies");
      Determination d = determination(p[0], p[1]);
      const std::vector<const Determination*> copies(n, &d);
      PointResult point;
      combineDeterminations(copies, QualitySettings{}, point);
      EXPECT_EQ(bitsOf(point.xP), bitsOf(p[0]));
      EXPECT_EQ(bitsOf(point.yP), bitsOf(p[1]));
      ASSERT_TRUE(point.hasDiff);
      EXPECT_EQ(bitsOf(point.diffMm), bitsOf(0.0));
      EXPECT_TRUE(point.weak.empty()) << english(point.weak);
      EXPECT_EQ(point.determinations, static_cast<int>(n));
    }
  }
}

// The mean alone over many copies (summed and divided, 10^4 copies of 5360.12 drift
// by 9e-13 m, 5000 of 1e15 + 0.125 give 1e15, and 4097 of the largest double give
// infinity, an overflow when stored).
TEST_F(CombineTest, MeanOfAMillionCopiesIsTheCopy) {
  for (const auto& p : COPIED_POINTS) {
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << p[0] << ", " << p[1]);
    Determination d = determination(p[0], p[1]);
    for (const std::size_t n : {4097u, 5000u, 10000u, 1000000u}) {
      const std::vector<const Determination*> copies(n, &d);
      const PlanePoint mean = meanOfDeterminations(copies);
      EXPECT_EQ(bitsOf(mean.x), bitsOf(p[0])) << n;
      EXPECT_EQ(bitsOf(mean.y), bitsOf(p[1])) << n;
    }
  }
}

// Near the ends of the double range the mean stays finite and exact where it can.
TEST_F(CombineTest, MeanAtTheEndsOfTheRange) {
  const double largest = std::numeric_limits<double>::max();
  const PointResult point =
      combine({determination(largest, -largest), determination(-largest, largest),
               determination(largest, -largest)});
  EXPECT_EQ(point.xP, largest / 3);
  EXPECT_EQ(point.yP, -largest / 3);
  EXPECT_EQ(point.diffMm, std::numeric_limits<double>::infinity());
  // The distance itself, 2 * sqrt(2) times the largest double, is beyond the double
  // range but not beyond the extended one the check is decided in: the reason gives
  // its 312 digits of millimetres, never "+Inf".
  const std::string reason = english(point.failure);
  const std::string start = "check difference 508";
  const std::string end = " mm beyond 50 mm";
  ASSERT_GT(reason.size(), start.size() + end.size());
  EXPECT_EQ(reason.substr(0, start.size()), start);
  EXPECT_EQ(reason.substr(reason.size() - end.size()), end);
  EXPECT_EQ(reason.find('.'), start.size() - 3 + 312) << reason;
}

struct DiffCase {
  const char* name;
  std::vector<std::pair<double, double>> points;
  double diffMm;        // expected exactly
  double maxDiffM;      // the setting
  std::string failure;  // expected reason: empty when the point stands
};

// The check difference is the largest distance between two determinations, not the
// distance of one from the mean, and it is the double nearest that distance.
TEST_F(CombineTest, CheckDifferenceIsTheLargestDistanceBetweenTwoDeterminations) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const DiffCase cases[] = {
      // 99.6 mm apart: 49.8 mm from their mean, but 99.6 is what a surveyor compares.
      // 1000 times a double is exact in extended: cast once, it is the nearest double.
      {"two 99.6 mm apart",
       {{0, 0}, {0.0996, 0}},
       static_cast<double>(1000.0L * 0.0996),
       0.05,
       "check difference 99.6 mm beyond 50 mm"},
      {"two 99.6 mm apart, --max-diff 0.1",
       {{5000, 5000}, {5000, 5000.0996}},
       static_cast<double>(1000.0L * (5000.0996 - 5000)),
       0.1,
       ""},
      // 0.08544 m between the second and third; 0.05 m is the most from the mean.
      // 625 mm between the first two; the most from their mean (0.225, 0.2) is 335.4.
      {"three, the largest pair",
       {{0, 0}, {0.375, 0.5}, {0.3, 0.1}},
       625,
       0.05,
       "check difference 625.0 mm beyond 50 mm"},
      {"3-4-5", {{0, 0}, {3, 4}}, 5000, 0.05, "check difference 5000.0 mm beyond 50 mm"},
      {"3-4-5 scaled by 2^-40",
       {{1, 1}, {1 + 0x3p-40, 1 - 0x4p-40}},
       5e3 * 0x1p-40,
       0,
       "check difference 0.000000005 mm beyond 0 mm"},
      // Squares that underflow in double (and overflow): exact in extended.
      {"3-4-5 among subnormals",
       {{0, 0}, {3 * tiny, 4 * tiny}},
       5000 * tiny,
       0,
       "check difference 0." + std::string(319, '0') + "2 mm beyond 0 mm"},
      {"3-4-5 near the top", {{0, 0}, {0x3p1000, 0x4p1000}}, 5000 * 0x1p1000, 1e308, ""},
      {"just within --max-diff", {{0, 0}, {0.05, 0}}, 50, 0.05, ""},
      {"just beyond --max-diff",
       {{0, 0}, {std::nextafter(0.05, 1.0), 0}},
       std::nextafter(0.05, 1.0) * 1000,
       0.05,
       "check difference 50.00000000000001 mm beyond 50 mm"},
      {"--max-diff 0: any difference",
       {{0, 0}, {0, 1e-9}},
       static_cast<double>(1000.0L * 1e-9),
       0,
       "check difference 0.000001 mm beyond 0 mm"},
      {"--max-diff 0: none", {{5, 5}, {5, 5}}, 0, 0, ""},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Determination> group;
    for (const auto& [x, y] : c.points) group.push_back(determination(x, y));
    QualitySettings settings;
    settings.maxDiffM = c.maxDiffM;
    const PointResult point = combine(group, settings);
    ASSERT_TRUE(point.hasDiff);
    EXPECT_EQ(point.diffMm, c.diffMm);
    EXPECT_EQ(english(point.failure), c.failure);
    // The order of the determinations does not matter.
    std::reverse(group.begin(), group.end());
    EXPECT_EQ(combine(group, settings).diffMm, c.diffMm);
  }
}

TEST_F(CombineTest, FailsBeyondMaxDiffWeakOutsideTheAngleRange) {
  QualitySettings settings;
  settings.maxDiffM = 0.05;
  const PointResult within = combine({determination(0, 0), determination(0.05, 0)}, settings);
  EXPECT_TRUE(within.failure.empty());
  EXPECT_TRUE(within.weak.empty());
  EXPECT_EQ(english(combine({determination(0, 0), determination(0.0501, 0)}, settings).failure),
            "check difference 50.1 mm beyond 50 mm");
  // A narrow angle does not make a failed point merely weak.
  const PointResult both =
      combine({determination(0, 0, 100), determination(0.2, 0, 25.12341)}, settings);
  EXPECT_EQ(english(both.failure), "check difference 200.0 mm beyond 50 mm");
  EXPECT_TRUE(both.weak.empty());
  EXPECT_EQ(
      english(combine({determination(0, 0, 100), determination(0.02, 0, 25.12341)}, settings).weak),
      "weak: angle at P 25.1234 gon");
  // The angle furthest from a right angle speaks for the point, on either side.
  EXPECT_EQ(combine({determination(0, 0, 60), determination(0, 0, 171)}, settings).gammaGon, 171);
  EXPECT_TRUE(angleWeakness(30, settings).empty());
  EXPECT_TRUE(angleWeakness(170, settings).empty());
  EXPECT_EQ(english(angleWeakness(170.0001, settings)), "angle at P 170.0001 gon");
}

// Two equal, independent determinations: every figure of the mean shrinks by sqrt(2),
// the ellipse keeps its bearing. The covariance: eigenvalues 25 and 1 mm^2 along
// 50 gon.
TEST_F(CombineTest, AccuracyOfTheMean) {
  Determination d = determination(5000, 5000);
  d.hasAccuracy = true;
  d.covariance = {13e-6, 13e-6, 12e-6};
  d.accuracy = accuracyFromCovariance(d.covariance);
  const PointResult single = combine({d});
  ASSERT_TRUE(single.hasAccuracy);
  EXPECT_EQ(single.accuracy.aMm, d.accuracy.aMm);
  const PointResult point = combine({d, d});
  ASSERT_TRUE(point.hasAccuracy);
  EXPECT_NEAR(point.accuracy.aMm, 5 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(point.accuracy.bMm, 1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(point.accuracy.thetaGon, 50, 1e-9);
  EXPECT_NEAR(point.accuracy.mxMm, std::sqrt(13 / 2.0), 1e-9);
  EXPECT_NEAR(point.accuracy.mpMm, std::sqrt(13.0), 1e-9);
  // Without the deviations of every determination there is no accuracy.
  Determination without = d;
  without.hasAccuracy = false;
  EXPECT_FALSE(combine({d, without}).hasAccuracy);
}

struct FiguresCase {
  const char* what;
  Extended value, bound;  // metres
  const char* valueMm;
  const char* boundMm;
};

// A value beyond its bound reads as beyond: the texts come from the exact binary
// values compared, with the decimals that tell them apart and no fewer than one.
TEST_F(CombineTest, FiguresBeyondABoundShowIt) {
  const double below = 0.3;  // 0.29999999999999998889776975... as a double
  const double next = std::nextafter(below, 1.0);
  const double hair = std::nextafter(0.05, 1.0);
  clearExceptionFlags();  // nextafter's, not the sum's below
  const Extended pastBelow = extAdd(below, extendedConstant(0x8000000000000000, -123));  // 2^-60
  const FiguresCase cases[] = {
      {"one decimal is enough", 0.2215, 0.05, "221.5", "50"},
      {"a hair beyond", 0.0500000001, 0.05, "50.0000001", "50"},
      {"the next double", hair, 0.05, "50.00000000000001", "50"},
      {"beyond zero", 0.05, 0.0, "50.0", "0"},
      {"rounding carries into a new digit", 9.96, 9.0, "9960.0", "9000"},
      {"the next double above one below 0.3", next, below, "300.00000000000004",
       "299.99999999999999"},
      // Between the double the bound is and the decimal it was typed as: beyond the
      // bound, though not beyond 300; the bound is written as it is.
      {"beyond the bound's double by 2^-60", pastBelow, below, "299.999999999999990",
       "299.999999999999989"},
  };
  for (const FiguresCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DistinctFigures figures = distinctFigures(c.value, c.bound, 3);
    EXPECT_EQ(figures.value, c.valueMm);
    EXPECT_EQ(figures.bound, c.boundMm);
  }
  EXPECT_EQ(distinctFigures(2.5, 2.0, 0).value, "2.5");
}

// How far apart two points are, never "0" for two that differ.
TEST_F(CombineTest, NonzeroFigureOfADistance) {
  const std::pair<Extended, const char*> cases[] = {
      {0.0, "0"},   {0.019, "19"},     {0.0014142, "1.4"},     {3e-7, "0.0003"},
      {0.001, "1"}, {0.00004, "0.04"}, {1e9, "1000000000000"},
  };
  for (const auto& [metres, text] : cases) EXPECT_EQ(nonzeroFigure(metres, 3), text) << text;
}

}  // namespace

namespace {

#if !defined(WCIECIE_ENGINE_SOFT)
// The x87 unit's state after a row. The software engine keeps none between
// operations.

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
#endif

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

struct RowCase {
  const char* name;
  double alpha, beta;
  const char* failure;  // "" when the row is computed
  double gammaGon;      // when computed
};

// Which rows are computed, and why the others are refused, on the base
// A(5000, 5000), B(5300, 5400). The rays meet in front of both stations when the
// angles reduced into (-200, 200] are both non-zero, of one sign, and sum to less
// than 200 in size; a sum that is a multiple of 200 is parallel.
TEST_F(CombineTest, RaysThatDoNotMeetAreRefused) {
  const double two70 = std::ldexp(1.0, 70);  // 2^70 = 224 (mod 400)
  const RowCase cases[] = {
      {"the worked run", 60, 55, "", 85},
      {"mirrored", -60, -55, "", 85},
      {"written beyond the circle", 460, 55, "", 85},
      {"beta written as -350", 30, -350, "", 120},
      {"a sharp angle at P", 199, 0.5, "", 0.5},
      {"crossing behind the base", 150, 150, "rays do not intersect", 0},
      {"crossing behind, mirrored", -150, -150, "rays do not intersect", 0},
      {"opposite signs", -100, 50, "rays do not intersect", 0},
      {"opposite signs, the other way", 100, -50, "rays do not intersect", 0},
      {"alpha 0: P on B", 0, 16, "rays do not intersect", 0},
      {"beta 0: P on A", 16, 0, "rays do not intersect", 0},
      {"sum 200", 100, 100, "rays are parallel", 0},
      {"sum -200", -150, -50, "rays are parallel", 0},
      {"sum 0", 0, 0, "rays are parallel", 0},
      {"sum 0, opposite signs", 50, -50, "rays are parallel", 0},
      {"sum 600", 300, 300, "rays are parallel", 0},
      {"sum -200 as written", -250, 50, "rays are parallel", 0},
      // 1e19 + 30 is stored as 1e19, a multiple of 200: parallel for the engine (1e19
      // itself is 0 modulo 400: the ray from A runs through B, refused either way).
      {"beta lost in the stored sum", 1e19, 30, "rays are parallel", 0},
      // Both reduce to 0, a parallel pair; their sum rounds to 25 * 2^59 + 2048,
      // which is no multiple of 200.
      {"exactly parallel, not so when rounded", 25 * std::ldexp(1.0, 59), 1200, "rays are parallel",
       0},
      // Rays that meet, with an angle the engine cannot take (the x87 sine leaves an
      // argument beyond 2^63 unreduced): its traps stay the row's failure.
      // 2^70 + 7 * 2^18 is 32 (mod 400); the stored sum is that angle itself.
      {"meeting, the sine of the sum unreduced", 50, two70 + 7 * std::ldexp(1.0, 18),
       "floating-point division by zero", 0},
      // 2^70 is -176 and 2^70 + 15 * 2^18 is -16 (mod 400), meeting at 8 gon.
      {"meeting, both sines unreduced", two70, two70 + 15 * std::ldexp(1.0, 18),
       "invalid floating-point operation", 0},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Determination out;
    computeDetermination(inlineRow(5000, 5000, 5300, 5400, c.alpha, c.beta), QualitySettings{},
                         out);
    EXPECT_EQ(english(out.failure), c.failure);
    EXPECT_EQ(out.ok, *c.failure == 0);
    if (out.ok) {
      EXPECT_NEAR(out.gammaGon, c.gammaGon, 1e-9);
    }
  }
}

// An accepted row keeps the dialogue's digits: P from the angles as given. Mirrored
// angles give the point mirrored in the base line, on its left.
TEST_F(CombineTest, AcceptedRowsKeepTheEnginesPoint) {
  Determination right, left;
  computeDetermination(inlineRow(0, 0, 0, 100, 50, 50), QualitySettings{}, right);
  computeDetermination(inlineRow(0, 0, 0, 100, -50, -50), QualitySettings{}, left);
  ASSERT_TRUE(right.ok && left.ok);
  // A->B due east: P to the right is south (-X), to the left north.
  EXPECT_NEAR(right.data.xP, -50, 1e-9);
  EXPECT_NEAR(left.data.xP, 50, 1e-9);
  EXPECT_NEAR(right.data.yP, 50, 1e-9);
  EXPECT_NEAR(left.data.yP, 50, 1e-9);
  EXPECT_EQ(right.gammaGon, 100);
  EXPECT_EQ(left.gammaGon, 100);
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
      EXPECT_EQ(english(out.failure), c.reason) << c.name;
#if !defined(WCIECIE_ENGINE_SOFT)
      EXPECT_EQ(x87TagWord(), 0xFFFF) << c.name << ", row " << i;
      EXPECT_EQ(x87StatusWord() & 0x4D, 0) << c.name << ", row " << i;
#endif
    }
  }
  Determination good;
  computeDetermination(inlineRow(5000, 5000, 5300, 5400, 60, 55), QualitySettings{}, good);
  ASSERT_TRUE(good.ok) << english(good.failure);
  const NumberText x = realToText(good.data.xP, 7, 3);
  const NumberText y = realToText(good.data.yP, 7, 3);
  EXPECT_STREQ(x.text, "4884.832");
  EXPECT_STREQ(y.text, "5373.661");
}

}  // namespace
