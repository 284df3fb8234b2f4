// The angle at P and the accuracy figures in geometries solved by hand.
//
// Unit of the expected figures: 10 cc is pi / 200000 rad, so a distance of 100 m
// turned by 10 cc moves by pi / 2 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "geodesy/accuracy.h"
#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "support/failure_capture.h"

namespace {

constexpr double PI = std::numbers::pi;

// The difference of two axis bearings, modulo 200 gon, in [-100, 100].
double axisDifference(double a, double b) {
  return std::remainder(a - b, 200.0);
}

// ---- angleAtP ----------------------------------------------------------------

struct AngleCase {
  double alpha, beta, gamma;
};

TEST(AngleAtP, TableOfCases) {
  const AngleCase cases[] = {
      {60, 55, 85},       // the plain triangle
      {-60, -55, 85},     // mirrored: the same angle
      {55, 60, 85},       // the angles swapped
      {150, 100, 150},    // sum above 200: the lines meet behind the base
      {-150, -100, 150},  // the same, mirrored
      {300, 150, 150},    // sum above 400
      {-30, 10, 180},     // negative sum
      {30, -10, 180},     // mixed signs
      // The same two directions written as 399.5 and as -0.5: the definition takes the
      // sum as written, so the two give supplementary angles, of the same sine.
      {399.5, 0.25, 0.25},
      {-0.5, 0.25, 199.75},
      {0.5, 0.25, 199.25},      // a very flat triangle
      {100, 100, 0},            // parallel rays
      {0, 0, 0},                // parallel rays, both along the base
      {250, 150, 0},            // sum 400: parallel again
      {-500, 100, 0},           // sum -400
      {1e-12, 0, 200 - 1e-12},  // a hair above 0 sum
  };
  for (const AngleCase& c : cases) {
    const double gamma = angleAtP(c.alpha, c.beta);
    SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha << " beta " << c.beta);
    EXPECT_NEAR(gamma, c.gamma, 1e-12);
    // A zero angle is +0: text output must not show "-0".
    EXPECT_FALSE(std::signbit(gamma));
  }
}

TEST(AngleAtP, StaysInRangeIsMirrorSymmetricAndHasTheSineOfTheSum) {
  std::mt19937_64 engine(404);
  std::uniform_real_distribution<double> angle(-1000, 1000);
  for (int i = 0; i < 20000; ++i) {
    const double alpha = angle(engine), beta = angle(engine);
    const double gamma = angleAtP(alpha, beta);
    ASSERT_GE(gamma, 0) << alpha << " " << beta;
    ASSERT_LT(gamma, 200) << alpha << " " << beta;
    ASSERT_EQ(gamma, angleAtP(-alpha, -beta)) << alpha << " " << beta;
    ASSERT_NEAR(std::sin(gamma * PI / 200), std::fabs(std::sin((alpha + beta) * PI / 200)), 1e-12)
        << alpha << " " << beta;
  }
}

// ---- pointAccuracy -------------------------------------------------------------

struct Figures {
  double mx, my, mp, a, b, theta;  // mm, gon; theta NaN: any bearing (a circle)
};

struct HandCase {
  const char* name;
  double xA, yA, xB, yB, alpha, beta, sigmaAlphaCc, sigmaBetaCc;
  Figures expected;
};

class PointAccuracyTest : public FailureTest {
 protected:
  static IntersectionData solve(double xA, double yA, double xB, double yB, double alpha,
                                double beta) {
    IntersectionData d{};
    d.xA = xA;
    d.yA = yA;
    d.xB = xB;
    d.yB = yB;
    d.alpha = alpha;
    d.beta = beta;
    clearExceptionFlags();
    formDifferences(d);
    computeIntersection(d);
    return d;
  }
  static IntersectionData solve(const HandCase& c) {
    return solve(c.xA, c.yA, c.xB, c.yB, c.alpha, c.beta);
  }
};

const double NO_BEARING = std::numeric_limits<double>::quiet_NaN();

// A(0,0), B(0,200), both angles 50 gon: P(-100, 100), the angle at P 100 gon, the
// rays at right angles. The error of alpha moves P along the ray from B (bearing
// 250, axis 50), that of beta along the ray from A (bearing 150), each by
// 100 sqrt(2) m times its deviation; with 10 and 20 cc the ellipse has the axes
// sqrt(2) pi and sqrt(2) pi / 2 mm, the major one on the ray from A.
//
// A(0,0), B(0,100), alpha 100, beta 50: P(-100, 0), the angle at P 50 gon, AP 100 m,
// BP 100 sqrt(2) m. Shifts 100 sqrt(2) s along (-1,-1)/sqrt(2) and 200 s along
// (-1, 0), so C = 10^4 s^2 [[5, 1], [1, 1]]: eigenvalues 3 +- sqrt(5), major axis at
// half the angle whose tangent is 2/4.
//
// An angle of 0 puts P on a control point: alpha 0 on B, beta 0 on A. The station
// whose ray's error matters is then 200 m away and the angle at P 150 gon, so P moves
// by 200 sqrt(2) s along the other ray: a flat ellipse, sqrt(2) pi mm long.
const double HALF_PI = PI / 2;
const double RIGHT_AT_A_THETA = 0.5 * std::atan(0.5) * 200 / PI;
const HandCase HAND_CASES[] = {
    {"right angle at P",
     0,
     0,
     0,
     200,
     50,
     50,
     10,
     20,
     {PI * std::sqrt(1.25), PI* std::sqrt(1.25), PI* std::sqrt(2.5), std::sqrt(2.0) * PI,
      std::sqrt(2.0) * PI / 2, 150}},
    {"right angle at P, equal deviations: a circle",
     0,
     0,
     0,
     200,
     50,
     50,
     10,
     10,
     {PI / std::sqrt(2.0), PI / std::sqrt(2.0), PI, PI / std::sqrt(2.0), PI / std::sqrt(2.0),
      NO_BEARING}},
    {"right angle at A",
     0,
     0,
     0,
     100,
     100,
     50,
     10,
     10,
     {HALF_PI * std::sqrt(5.0), HALF_PI, HALF_PI* std::sqrt(6.0),
      HALF_PI* std::sqrt(3 + std::sqrt(5.0)), HALF_PI* std::sqrt(3 - std::sqrt(5.0)),
      RIGHT_AT_A_THETA}},
    {"right angle at A, alpha errorless", 0, 0, 0, 100, 100, 50, 0, 10, {PI, 0, PI, PI, 0, 0}},
    {"right angle at A, beta errorless",
     0,
     0,
     0,
     100,
     100,
     50,
     10,
     0,
     {HALF_PI, HALF_PI, HALF_PI* std::sqrt(2.0), HALF_PI* std::sqrt(2.0), 0, 50}},
    {"alpha 0: P on B",
     0,
     0,
     0,
     200,
     0,
     50,
     10,
     10,
     {PI, PI, std::sqrt(2.0) * PI, std::sqrt(2.0) * PI, 0, 50}},
    {"beta 0: P on A",
     0,
     0,
     0,
     200,
     50,
     0,
     10,
     10,
     {PI, PI, std::sqrt(2.0) * PI, std::sqrt(2.0) * PI, 0, 150}},
};

TEST_F(PointAccuracyTest, GeometriesSolvedByHand) {
  for (const HandCase& c : HAND_CASES) {
    SCOPED_TRACE(c.name);
    const PointAccuracy got = pointAccuracy(solve(c), c.sigmaAlphaCc, c.sigmaBetaCc);
    const Figures& want = c.expected;
    // The figures are formed in double from a P rounded to double.
    const double tolerance = 1e-9 * want.mp;
    EXPECT_NEAR(got.mxMm, want.mx, tolerance);
    EXPECT_NEAR(got.myMm, want.my, tolerance);
    EXPECT_NEAR(got.mpMm, want.mp, tolerance);
    EXPECT_NEAR(got.aMm, want.a, tolerance);
    EXPECT_NEAR(got.bMm, want.b, 1e-6 * want.mp);  // the root of a difference
    EXPECT_GE(got.thetaGon, 0);
    EXPECT_LT(got.thetaGon, 200);
    EXPECT_FALSE(std::signbit(got.thetaGon));
    if (!std::isnan(want.theta)) {
      EXPECT_NEAR(axisDifference(got.thetaGon, want.theta), 0, 1e-9);
    }
  }
}

// The same triangle under another set of axes: the figures that belong to the
// ellipse itself (a, b) stay, its bearing turns with the axes.
TEST_F(PointAccuracyTest, MirroredTriangleHasTheMirroredEllipse) {
  const double xA = 5000, yA = 5000, xB = 5300, yB = 5400;
  const IntersectionData right = solve(xA, yA, xB, yB, 40, 70);
  const IntersectionData left = solve(xA, yA, xB, yB, -40, -70);
  const PointAccuracy r = pointAccuracy(right, 10, 15);
  const PointAccuracy l = pointAccuracy(left, 10, 15);
  EXPECT_NEAR(l.aMm, r.aMm, 1e-9 * r.aMm);
  EXPECT_NEAR(l.bMm, r.bMm, 1e-9 * r.aMm);
  EXPECT_NEAR(l.mpMm, r.mpMm, 1e-9 * r.aMm);
  EXPECT_GT(r.aMm, 1.1 * r.bMm);  // an ellipse whose bearing means something
  // Reflection in the base line takes a bearing t to 2 azAB - t.
  const double azAB = std::atan2(yB - yA, xB - xA) * 200 / PI;
  EXPECT_NEAR(axisDifference(l.thetaGon, 2 * azAB - r.thetaGon), 0, 1e-9);
}

TEST_F(PointAccuracyTest, FiguresScaleWithTheDeviations) {
  const IntersectionData d = solve(5000, 5000, 5300, 5400, 40, 70);
  const PointAccuracy once = pointAccuracy(d, 10, 15);
  const PointAccuracy thrice = pointAccuracy(d, 30, 45);
  EXPECT_NEAR(thrice.mxMm, 3 * once.mxMm, 1e-12 * thrice.mpMm);
  EXPECT_NEAR(thrice.myMm, 3 * once.myMm, 1e-12 * thrice.mpMm);
  EXPECT_NEAR(thrice.mpMm, 3 * once.mpMm, 1e-12 * thrice.mpMm);
  EXPECT_NEAR(thrice.aMm, 3 * once.aMm, 1e-12 * thrice.mpMm);
  EXPECT_NEAR(thrice.bMm, 3 * once.bMm, 1e-9 * thrice.mpMm);
  EXPECT_NEAR(axisDifference(thrice.thetaGon, once.thetaGon), 0, 1e-9);
  const PointAccuracy none = pointAccuracy(d, 0, 0);
  EXPECT_EQ(none.mpMm, 0);
  EXPECT_EQ(none.aMm, 0);
}

// Rays that never meet fix no point: every figure is infinite and there is no
// bearing, whatever P the engine left (far away, or on a control point).
TEST_F(PointAccuracyTest, ParallelRaysGiveInfiniteFigures) {
  IntersectionData onB{};  // alpha 0, beta 0: the engine traps; P taken as B
  onB.xA = 0;
  onB.yA = 0;
  onB.xB = 0;
  onB.yB = 200;
  onB.xP = 0;
  onB.yP = 200;
  const IntersectionData cases[] = {
      solve(0, 0, 0, 100, 100, 100),    // P some 10^20 m away across the base
      solve(0, 0, 300, 400, 150, 250),  // sum 400
      solve(0, 0, 300, 400, 0, 200),    // P on B
      onB,
  };
  for (const IntersectionData& d : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha " << d.alpha << " beta " << d.beta);
    for (const double sigma : {10.0, 0.0}) {
      const PointAccuracy got = pointAccuracy(d, sigma, sigma);
      for (const double figure : {got.mxMm, got.myMm, got.mpMm, got.aMm, got.bMm}) {
        EXPECT_TRUE(std::isinf(figure) && figure > 0) << figure;
      }
      EXPECT_TRUE(std::isnan(got.thetaGon));
    }
  }
}

}  // namespace
