// Bit-for-bit agreement with a plain extended-precision model of the steps.
//
// The model below is written as ordinary `long double` expressions, which the
// compiler turns into x87 instructions rounded to 64 bits under the program's
// control word, and converts to double with a cast. It shares only the sine,
// cosine and arctangent primitives with the code under test. Any departure from
// the precision rules (a temporary rounded to double, an operand taken from an
// extended value instead of the stored field, a sum rounded twice, a changed order)
// shows up as a differing last bit in some field on a large share of inputs.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "intersection_fixture.h"
#include "numerics/angle_constants.h"

namespace {

using namespace intersection_testing;

struct Fields {
  double dAB, phi, azAB, sumAlphaBeta, dBP, azBP, dxBP, dyBP, xP, yP;
};

double wholeCircleBearing(double dx, double dy, double phi) {
  const long double g = GRADS_PER_RADIAN;
  if (dx > 0 && dy > 0) return static_cast<double>(g * phi);
  if (dx < 0 && dy != 0) return static_cast<double>(g * phi + 200);
  if (dx > 0 && dy < 0) return static_cast<double>(g * phi + 400);
  return dx > 0 ? 400 : dx < 0 ? 200 : dy > 0 ? 100 : dy < 0 ? 300 : 0;
}

// Steps the bearing back by whole turns when it lies strictly between two
// multiples of 400 within (-1600, 1600) outside [0, 400].
double normalised(double az) {
  const bool inside = (az > 400 && az < 1600) || (az > -1600 && az < 0);
  if (!inside || std::remainder(az, 400.0) == 0) return az;
  const long double turns = std::floor(az / 400.0L);
  return static_cast<double>(az - 400 * turns);
}

Fields model(const Entries& e, double dxAB, double dyAB) {
  const long double rad = RADIANS_PER_GRAD;
  Fields f{};
  f.dAB = static_cast<double>(std::sqrt((long double)dxAB * dxAB + (long double)dyAB * dyAB));
  if (dxAB != 0) f.phi = static_cast<double>(extArctan((long double)dyAB / dxAB));
  f.azAB = wholeCircleBearing(dxAB, dyAB, f.phi);
  f.sumAlphaBeta = static_cast<double>((long double)e.alpha + e.beta);
  f.dBP = static_cast<double>(extSin(rad * e.alpha) * f.dAB / extSin(rad * f.sumAlphaBeta));
  f.azBP = normalised(static_cast<double>((long double)f.azAB - e.beta + 200));
  f.dxBP = static_cast<double>(extCos(rad * f.azBP) * f.dBP);
  f.dyBP = static_cast<double>(extSin(rad * f.azBP) * f.dBP);
  f.xP = static_cast<double>((long double)e.xB + f.dxBP);
  f.yP = static_cast<double>((long double)e.yB + f.dyBP);
  return f;
}

void expectSameBits(const char* name, double actual, double expected, int i) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
      << name << " of configuration " << i << ": " << actual << " vs " << expected;
}

// Coordinates with many significant bits, so that every rounding matters.
double anyCoordinate(std::mt19937_64& engine) {
  return std::uniform_real_distribution<double>(-3e6, 3e6)(engine);
}

// Angles on and around the circle, and now and then of any magnitude: a tiny or
// huge angle next to a bearing is where the order of a sum shows.
double anyAngle(std::mt19937_64& engine) {
  if (std::bernoulli_distribution(0.5)(engine))
    return std::uniform_real_distribution<double>(-2000, 2000)(engine);
  const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-20, 8)(engine));
  return std::bernoulli_distribution(0.5)(engine) ? magnitude : -magnitude;
}

TEST_F(IntersectionTest, EveryFieldAgreesBitForBitWithTheExtendedModel) {
  std::mt19937_64 engine(5150);
  std::uniform_int_distribution<int> axis(0, 5);
  for (int i = 0; i < 20000; ++i) {
    Entries e{anyCoordinate(engine), anyCoordinate(engine), anyCoordinate(engine),
              anyCoordinate(engine), anyAngle(engine),      anyAngle(engine)};
    // Now and then a line along an axis.
    switch (axis(engine)) {
      case 0:
        e.xB = e.xA;
        break;
      case 1:
        e.yB = e.yA;
        break;
      default:
        break;
    }
    enterRun(e);
    const IntersectionData& d = intersectionData();
    const Fields expected = model(e, d.dxAB, d.dyAB);
    computeIntersection(intersectionData());
    expectSameBits("dAB", d.dAB, expected.dAB, i);
    if (d.dxAB != 0) expectSameBits("phi", d.phi, expected.phi, i);
    expectSameBits("azAB", d.azAB, expected.azAB, i);
    expectSameBits("sumAlphaBeta", d.sumAlphaBeta, expected.sumAlphaBeta, i);
    expectSameBits("dBP", d.dBP, expected.dBP, i);
    expectSameBits("azBP", d.azBP, expected.azBP, i);
    expectSameBits("dxBP", d.dxBP, expected.dxBP, i);
    expectSameBits("dyBP", d.dyBP, expected.dyBP, i);
    expectSameBits("xP", d.xP, expected.xP, i);
    expectSameBits("yP", d.yP, expected.yP, i);
    if (HasFailure()) break;  // one configuration tells the story
  }
}

}  // namespace
