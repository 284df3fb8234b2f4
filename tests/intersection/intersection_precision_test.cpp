// Bit-for-bit agreement with a plain extended-precision model of the steps.
//
// The model below is written step by step with the engine's unchecked operations,
// each rounded once to 64 bits, and its stores to double. It shares the square
// root, sine, cosine and arctangent primitives with the code under test, and
// nothing of the way the code under test orders and stores its steps. Any
// departure from the precision rules (a temporary rounded to double, an operand
// taken from an extended value instead of the stored field, a sum rounded twice, a
// changed order) shows up as a differing last bit in some field on a large share of
// inputs.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "intersection_fixture.h"
#include "numerics/angle_constants.h"
#include "support/host_extended.h"

namespace {

using namespace intersection_testing;

struct Fields {
  double dAB, phi, azAB, sumAlphaBeta, dBP, azBP, dxBP, dyBP, xP, yP;
};

// a - b, rounded once.
Extended minus(Extended a, Extended b) {
  return plainAdd(a, extNegate(b));
}

double wholeCircleBearing(double dx, double dy, double phi) {
  const Extended gPhi = plainMul(GRADS_PER_RADIAN, phi);
  if (dx > 0 && dy > 0) return storeDouble(gPhi);
  if (dx < 0 && dy != 0) return storeDouble(plainAdd(gPhi, 200.0));
  if (dx > 0 && dy < 0) return storeDouble(plainAdd(gPhi, 400.0));
  return dx > 0 ? 400 : dx < 0 ? 200 : dy > 0 ? 100 : dy < 0 ? 300 : 0;
}

// Steps the bearing back by whole turns when it lies strictly between two
// multiples of 400 within (-1600, 1600) outside [0, 400].
double normalised(double az) {
  const bool inside = (az > 400 && az < 1600) || (az > -1600 && az < 0);
  if (!inside || std::remainder(az, 400.0) == 0) return az;
  // The extended quotient, floored (a whole number, exact on either side).
  const long double turns = std::floor(toHost(plainDiv(az, 400.0)));
  return storeDouble(minus(az, plainMul(400.0, fromHost(turns))));
}

Fields model(const Entries& e, double dxAB, double dyAB) {
  const Extended rad = RADIANS_PER_GRAD;
  Fields f{};
  f.dAB = storeDouble(extSqrt(plainAdd(plainMul(dxAB, dxAB), plainMul(dyAB, dyAB))));
  if (dxAB != 0) f.phi = storeDouble(extArctan(plainDiv(dyAB, dxAB)));
  f.azAB = wholeCircleBearing(dxAB, dyAB, f.phi);
  f.sumAlphaBeta = storeDouble(plainAdd(e.alpha, e.beta));
  f.dBP = storeDouble(plainDiv(plainMul(extSin(plainMul(rad, e.alpha)), f.dAB),
                               extSin(plainMul(rad, f.sumAlphaBeta))));
  f.azBP = normalised(storeDouble(plainAdd(minus(f.azAB, e.beta), 200.0)));
  f.dxBP = storeDouble(plainMul(extCos(plainMul(rad, f.azBP)), f.dBP));
  f.dyBP = storeDouble(plainMul(extSin(plainMul(rad, f.azBP)), f.dBP));
  f.xP = storeDouble(plainAdd(e.xB, f.dxBP));
  f.yP = storeDouble(plainAdd(e.yB, f.dyBP));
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
