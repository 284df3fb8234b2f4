// Geometric properties that every result must have, over many random
// configurations: P lies where the measured angles put it, the angles act modulo
// 200, mirrored angles mirror P, and a line along an axis behaves like its
// neighbours turned a hair off the axis.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "intersection_fixture.h"

namespace {

using namespace intersection_testing;

constexpr int CONFIGURATIONS = 4000;

// The directions of A->B the generator favours besides random ones: the four axes.
enum class Direction { North, East, South, West, Random };

struct Configuration {
  Entries entries;
  Direction direction;
};

class RandomConfigurations {
 public:
  explicit RandomConfigurations(unsigned seed) : engine_(seed) {}

  Configuration next() {
    const auto direction = static_cast<Direction>(pick(0, 4));
    const double xA = std::round(uniform(-1e5, 1e5) * 1000) / 1000;
    const double yA = std::round(uniform(-1e5, 1e5) * 1000) / 1000;
    const double length = uniform(1, 1e4);
    double xB = xA;
    double yB = yA;
    switch (direction) {
      case Direction::North:
        xB = xA + length;
        break;
      case Direction::East:
        yB = yA + length;
        break;
      case Direction::South:
        xB = xA - length;
        break;
      case Direction::West:
        yB = yA - length;
        break;
      case Direction::Random: {
        const double angle = uniform(0, 2 * std::numbers::pi);
        xB = xA + length * std::cos(angle);
        yB = yA + length * std::sin(angle);
        break;
      }
    }
    // Well-conditioned triangles only: neither angle nor their sum near a
    // multiple of 200, where P runs off to infinity or onto A or B.
    double alpha, beta;
    do {
      alpha = uniform(-800, 800);
      beta = uniform(-800, 800);
    } while (nearStraight(alpha) || nearStraight(beta) || nearStraight(alpha + beta));
    return {{xA, yA, xB, yB, alpha, beta}, direction};
  }

 private:
  static bool nearStraight(double angle) { return std::abs(std::remainder(angle, 200.0)) < 5; }
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

  std::mt19937_64 engine_;
};

// The size of the numbers involved, for relative tolerances.
long double scaleOf(const Entries& e, Point p) {
  return std::max({1.0L, std::abs(static_cast<long double>(e.xA)),
                   std::abs(static_cast<long double>(e.yA)),
                   std::abs(static_cast<long double>(e.xB)),
                   std::abs(static_cast<long double>(e.yB)), std::abs(p.x), std::abs(p.y)});
}

// Tolerance of the angle checks, in grads. The triangles are well conditioned, so
// rounding moves the recomputed angles by far less; a wrong bearing or branch
// moves them by whole grads.
constexpr long double ANGLE_TOLERANCE = 1e-6L;

// Relative tolerance on P where two runs should agree to the last few digits.
constexpr long double RELATIVE_TOLERANCE = 1e-12L;

TEST_F(IntersectionTest, PSatisfiesTheMeasuredAngles) {
  RandomConfigurations configurations(20261215);
  for (int i = 0; i < CONFIGURATIONS; ++i) {
    const Configuration c = configurations.next();
    const Entries& e = c.entries;
    const Point a{e.xA, e.yA}, b{e.xB, e.yB};
    const Point p = intersect(e);
    const long double atA = bearing(a, p) - bearing(a, b);
    const long double atB = bearing(b, a) - bearing(b, p);
    ASSERT_LT(std::abs(angleDifference(atA, e.alpha, 200)), ANGLE_TOLERANCE)
        << "configuration " << i << " alpha " << e.alpha;
    ASSERT_LT(std::abs(angleDifference(atB, e.beta, 200)), ANGLE_TOLERANCE)
        << "configuration " << i << " beta " << e.beta;
  }
}

// With positive angles whose sum is below 200, P lies to the right of A->B.
TEST_F(IntersectionTest, PositiveAnglesPutPToTheRightOfTheBase) {
  RandomConfigurations configurations(7);
  int checked = 0;
  for (int i = 0; i < CONFIGURATIONS; ++i) {
    const Entries e = configurations.next().entries;
    if (e.alpha <= 0 || e.beta <= 0 || e.alpha + e.beta >= 200) continue;
    const Point p = intersect(e);
    // Y lies clockwise from X, so "right of A->B" is a positive cross product
    // (A->B) x (A->P) taken in the (X, Y) order.
    const long double cross = (e.xB - e.xA) * (p.y - e.yA) - (e.yB - e.yA) * (p.x - e.xA);
    ASSERT_GT(cross, 0) << "configuration " << i;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(IntersectionTest, AddingTwoHundredToEitherAngleLeavesPInPlace) {
  RandomConfigurations configurations(99);
  for (int i = 0; i < CONFIGURATIONS; ++i) {
    const Entries e = configurations.next().entries;
    const Point p = intersect(e);
    const double dBP = intersectionData().dBP;
    Entries turnedAlpha = e;
    turnedAlpha.alpha += 200;
    Entries turnedBeta = e;
    turnedBeta.beta += 200;
    const long double tolerance =
        RELATIVE_TOLERANCE * std::max(scaleOf(e, p), std::abs((long double)dBP));
    ASSERT_LT(distance(intersect(turnedAlpha), p), tolerance) << "alpha + 200, configuration " << i;
    // Turning beta by 200 flips the sign of dBP and turns azBP by 200.
    ASSERT_EQ(std::signbit(intersectionData().dBP), std::signbit(dBP)) << i;
    ASSERT_LT(distance(intersect(turnedBeta), p), tolerance) << "beta + 200, configuration " << i;
    ASSERT_NE(std::signbit(intersectionData().dBP), std::signbit(dBP)) << i;
  }
}

// The reflection of P in the line through A and B.
Point mirrorInLine(Point p, Point a, Point b) {
  const long double ux = b.x - a.x, uy = b.y - a.y;
  const long double t = ((p.x - a.x) * ux + (p.y - a.y) * uy) / (ux * ux + uy * uy);
  const Point foot{a.x + t * ux, a.y + t * uy};
  return {2 * foot.x - p.x, 2 * foot.y - p.y};
}

TEST_F(IntersectionTest, NegatingBothAnglesMirrorsPInTheBase) {
  RandomConfigurations configurations(4242);
  for (int i = 0; i < CONFIGURATIONS; ++i) {
    const Entries e = configurations.next().entries;
    const Point p = intersect(e);
    const Entries negated{e.xA, e.yA, e.xB, e.yB, -e.alpha, -e.beta};
    const Point mirrored = intersect(negated);
    const Point expected = mirrorInLine(p, {e.xA, e.yA}, {e.xB, e.yB});
    const long double tolerance = RELATIVE_TOLERANCE * scaleOf(e, p);
    ASSERT_LT(distance(mirrored, expected), tolerance) << "configuration " << i;
  }
}

// A line along an axis takes its bearing from no arctangent at all. Turned by a
// tiny angle either way, the same triangle goes through the quadrant formulas on
// both sides of the axis; turned back, its P must be the axis P.
Point rotateAbout(Point centre, Point p, long double angle) {
  const long double c = std::cos(angle), s = std::sin(angle);
  const long double dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

TEST_F(IntersectionTest, AnAxisLineAgreesWithTheSameTriangleTurnedOffTheAxis) {
  RandomConfigurations configurations(31337);
  int checked = 0;
  while (checked < 400) {
    const Configuration c = configurations.next();
    if (c.direction == Direction::Random) continue;
    ++checked;
    const Entries& e = c.entries;
    const Point a{e.xA, e.yA};
    const Point p = intersect(e);
    for (const long double turn : {1e-7L, -1e-7L}) {
      const Point b = rotateAbout(a, {e.xB, e.yB}, turn);
      const Entries turned{e.xA,    e.yA,  static_cast<double>(b.x), static_cast<double>(b.y),
                           e.alpha, e.beta};
      // The exact angle the rounded B was turned by.
      const long double actualTurn =
          std::atan2(turned.yB - e.yA, turned.xB - e.xA) - std::atan2(e.yB - e.yA, e.xB - e.xA);
      const Point back = rotateAbout(a, intersect(turned), -actualTurn);
      ASSERT_LT(distance(back, p), 1e-9L * scaleOf(e, p))
          << "direction " << static_cast<int>(c.direction) << " turn " << static_cast<double>(turn);
    }
  }
}

}  // namespace
