// The angle at P and the accuracy figures in geometries solved by hand.
//
// Unit of the expected figures: 10 cc is pi / 200000 rad, so a distance of 100 m
// turned by 10 cc moves by pi / 2 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <numbers>
#include <random>

#include "geodesy/accuracy.h"
#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "support/failure_capture.h"
#include "support/solved_intersection.h"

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
      // The same direction written as 399.5 and as -0.5: the angles are reduced into
      // (-200, 200] first, so both give the same angle.
      {399.5, 0.25, 199.75},
      {-0.5, 0.25, 199.75},
      // A triangle whose angle at P is 120, with beta written as -350 (that is, 50):
      // the sum as written, -320, would give its supplement, 80.
      {30, -350, 120},
      {-30, 350, 120},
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

// ---- reducedAngle and raysMeet -----------------------------------------------

TEST(ReducedAngle, IntoMinus200To200ExactlyAndWithoutRounding) {
  const struct {
    double angle, reduced;
  } cases[] = {
      {0, 0},
      {200, 200},
      {-200, 200},
      {400, 0},
      {399.5, -0.5},
      {-399.5, 0.5},
      {200.0000001, 200.0000001 - 400},
      {-200.0000001, -200.0000001 + 400},
      {1000, 200},  // 2 * 400 + 200
      {-1000, 200},
      {std::ldexp(1.0, 70), -176},  // 2^70 = 2951479051793528258 * 400 + 224
      {-std::ldexp(1.0, 70), 176},
      {1e-300, 1e-300},
      {-1e-300, -1e-300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << c.angle);
    const double got = reducedAngle(c.angle);
    EXPECT_GT(got, -200);
    EXPECT_LE(got, 200);
    EXPECT_EQ(got, c.reduced);
  }
}

struct MeetCase {
  double alpha, beta;
  RayMeeting meeting;
};

TEST(RaysMeet, TableOfCases) {
  constexpr RayMeeting MEET = RayMeeting::Meet, PARALLEL = RayMeeting::Parallel,
                       APART = RayMeeting::Apart;
  const double justBelow200 = std::nextafter(200.0, 0.0);
  const MeetCase cases[] = {
      {60, 55, MEET},
      {-60, -55, MEET},  // mirrored: P to the left of A->B
      {199, 0.5, MEET},
      {0.5, 199, MEET},
      {150, 150, APART},    // the lines cross behind the base
      {-150, -150, APART},  // mirrored
      {-100, 50, APART},    // opposite signs: behind a station
      {100, -50, APART},
      {0, 50, APART},  // P on B
      {50, 0, APART},  // P on A
      {-0.0, 50, APART},
      {100, 100, PARALLEL},    // sum 200
      {-100, -100, PARALLEL},  // sum -200
      {150, 50, PARALLEL},
      {0, 0, PARALLEL},  // sum 0: both along the base
      {50, -50, PARALLEL},
      {200, 0, PARALLEL},  // sum 200
      {0, 200, PARALLEL},
      {200, 200, PARALLEL},  // sum 400
      {200, 100, APART},     // 200 is a positive angle: sum 300
      {200, -100, APART},    // opposite signs
      // Written beyond the circle: reduced first.
      {460, 55, MEET},   // 60 + 55
      {-340, 55, MEET},  // 60 + 55
      {60, 455, MEET},
      {399, 399, MEET},      // -1 and -1
      {250, 150, PARALLEL},  // -150 + 150
      {300, 300, PARALLEL},  // -100 + -100
      // Sums a hair either side of 200, decided without rounding: the sum of
      // 200 - 2^-45 and 2^-47 rounds to 200 in double, yet it is below.
      {200 - std::ldexp(1.0, -45), std::ldexp(1.0, -47), MEET},
      {std::ldexp(1.0, -47), 200 - std::ldexp(1.0, -45), MEET},
      {justBelow200, std::ldexp(1.0, -44), APART},
      {justBelow200, 200 - justBelow200, PARALLEL},
      {100, std::nextafter(100.0, 0.0), MEET},
      {100, std::nextafter(100.0, 200.0), APART},
      {-100, -std::nextafter(100.0, 200.0), APART},
      {1e-300, 1e-300, MEET},
      {-1e-300, 1e-300, PARALLEL},
      {-1e-300, 2e-300, APART},
  };
  for (const MeetCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::setprecision(17) << "alpha " << c.alpha << " beta " << c.beta);
    EXPECT_EQ(raysMeet(c.alpha, c.beta), c.meeting);
    // Mirrored rays meet or not alike; so do swapped ones.
    EXPECT_EQ(raysMeet(-c.alpha, -c.beta) == RayMeeting::Meet, c.meeting == MEET);
    EXPECT_EQ(raysMeet(c.beta, c.alpha), c.meeting);
  }
}

// Where the rays meet, the angle at P is that of the triangle: 200 less the sum of
// the reduced angles, strictly between 0 and 200; and the engine's P lies on both
// rays, in front of both stations.
TEST(RaysMeet, MeetingRaysGiveATriangle) {
  std::mt19937_64 engine(1413);
  std::uniform_real_distribution<double> angle(-600, 600);
  int met = 0;
  for (int i = 0; i < 20000; ++i) {
    const double alpha = angle(engine), beta = angle(engine);
    const double a = reducedAngle(alpha), b = reducedAngle(beta);
    const bool expected = a != 0 && b != 0 && (a > 0) == (b > 0) && std::fabs(a + b) < 200;
    ASSERT_EQ(raysMeet(alpha, beta) == RayMeeting::Meet, expected) << alpha << " " << beta;
    if (!expected) continue;
    ++met;
    const double gamma = angleAtP(alpha, beta);
    ASSERT_GT(gamma, 0);
    ASSERT_LT(gamma, 200);
    ASSERT_NEAR(gamma, 200 - std::fabs(a + b), 1e-12);
  }
  EXPECT_GT(met, 2000);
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
  static IntersectionData solve(const HandCase& c) {
    return solvedIntersection(c.xA, c.yA, c.xB, c.yB, c.alpha, c.beta);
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
  const IntersectionData right = solvedIntersection(xA, yA, xB, yB, 40, 70);
  const IntersectionData left = solvedIntersection(xA, yA, xB, yB, -40, -70);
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
  const IntersectionData d = solvedIntersection(5000, 5000, 5300, 5400, 40, 70);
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

// A(0,0), B(102.22, 56.78), alpha 0, beta 16: P on B, the ray from A along the
// base; the ellipse is a segment along that ray (only alpha's error moves P, BP being
// 0), and the smaller eigenvalue of its covariance comes out a hair below zero in
// double. The clamp makes b 0, not the NaN of the root of a negative number.
TEST_F(PointAccuracyTest, FlatEllipseHasASemiMinorAxisOfZero) {
  const IntersectionData d = solvedIntersection(0, 0, 102.22, 56.78, 0, 16);
  const PointAccuracy got = pointAccuracy(d, 10, 10);
  EXPECT_FALSE(std::isnan(got.bMm));
  EXPECT_EQ(got.bMm, 0);
  // The half-length of the segment: AP * s_alpha / sin gamma, with AP = AB.
  const double ab = std::hypot(102.22, 56.78);
  const double s = 10 / CC_PER_GRAD * RADIANS_PER_GON;
  EXPECT_NEAR(got.aMm, ab * s / std::sin(16 * RADIANS_PER_GON) * MM_PER_M, 1e-9);
  EXPECT_NEAR(got.mpMm, got.aMm, 1e-9);
}

// The figures of a covariance, whatever its source: a circle, an ellipse along an
// axis, a turned one, and one with no bearing sign to lose (-0 is written +0). The
// bearings along the axes and the diagonal are exact, and a circle's is +0, so that
// no processor prints 199.9999 or -0.0000 for them.
TEST(AccuracyFromCovariance, FiguresOfAGivenCovariance) {
  const double mm2 = 1e-6;  // 1 mm^2 in m^2
  const PointAccuracy circle = accuracyFromCovariance({4 * mm2, 4 * mm2, 0});
  EXPECT_NEAR(circle.mxMm, 2, 1e-12);
  EXPECT_NEAR(circle.aMm, 2, 1e-12);
  EXPECT_NEAR(circle.bMm, 2, 1e-12);
  EXPECT_NEAR(circle.mpMm, std::sqrt(8.0), 1e-12);
  EXPECT_EQ(circle.thetaGon, 0);
  EXPECT_FALSE(std::signbit(circle.thetaGon));
  const PointAccuracy alongY = accuracyFromCovariance({9 * mm2, 16 * mm2, 0});
  EXPECT_NEAR(alongY.aMm, 4, 1e-12);
  EXPECT_NEAR(alongY.bMm, 3, 1e-12);
  EXPECT_EQ(alongY.thetaGon, 100);
  const PointAccuracy alongX = accuracyFromCovariance({16 * mm2, 9 * mm2, -0.0});
  EXPECT_EQ(alongX.thetaGon, 0);
  EXPECT_FALSE(std::signbit(alongX.thetaGon));
  // Eigenvalues 25 and 1 along 50 gon: xx = yy = 13, xy = 12.
  const PointAccuracy turned = accuracyFromCovariance({13 * mm2, 13 * mm2, 12 * mm2});
  EXPECT_NEAR(turned.aMm, 5, 1e-12);
  EXPECT_NEAR(turned.bMm, 1, 1e-12);
  EXPECT_EQ(turned.thetaGon, 50);
  const double inf = std::numeric_limits<double>::infinity();
  const PointAccuracy unbounded = accuracyFromCovariance({inf, inf, inf});
  EXPECT_EQ(unbounded.aMm, inf);
  EXPECT_EQ(unbounded.bMm, inf);
  EXPECT_TRUE(std::isnan(unbounded.thetaGon));
}

// Rays that never meet fix no point: every figure is infinite and there is no
// bearing, whatever P the engine left (far away, or on a control point).
TEST_F(PointAccuracyTest, ParallelRaysGiveInfiniteFigures) {
  // alpha 0, beta 0: the engine traps; P taken as B.
  IntersectionData onB = intersectionEntries(0, 0, 0, 200, 0, 0);
  onB.xP = 0;
  onB.yP = 200;
  const IntersectionData cases[] = {
      solvedIntersection(0, 0, 0, 100, 100, 100),    // P some 10^20 m away across the base
      solvedIntersection(0, 0, 300, 400, 150, 250),  // sum 400
      solvedIntersection(0, 0, 300, 400, 0, 200),    // P on B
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
