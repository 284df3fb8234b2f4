#include "geodesy/accuracy.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double RADIANS_PER_GON = std::numbers::pi / 200.0;
constexpr double MM_PER_M = 1000.0;

// x reduced into [0, period).
double reduce(double x, double period) {
  double r = std::fmod(x, period);
  if (r < 0) r += period;
  // fmod of a tiny negative value can round up to the period itself. A negative
  // multiple of the period leaves -0, which text output would show as "-0": adding
  // +0 makes it +0 and changes no other value.
  return r >= period ? 0.0 : r + 0.0;
}

// The unit vector of a bearing in grads: X north, Y east, clockwise from +X.
struct Direction {
  double ux, uy;
};

Direction directionOf(double bearingGon) {
  const double t = bearingGon * RADIANS_PER_GON;
  return {std::cos(t), std::sin(t)};
}

}  // namespace

double angleAtP(double alpha, double beta) {
  return reduce(200.0 - std::fabs(alpha + beta), 200.0);
}

PointAccuracy pointAccuracy(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc) {
  const double sinGamma = std::sin(angleAtP(d.alpha, d.beta) * RADIANS_PER_GON);
  if (sinGamma == 0) {
    // Parallel rays: P is not fixed along them at all, and no axis is the major one.
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf, inf, inf, std::numeric_limits<double>::quiet_NaN()};
  }
  // The rays' directions come from the measured angles, not from P: when P falls on
  // a control point (an angle of 0 puts it on B, or on A) the vector from that station
  // to P is zero, yet the ray, and the error it carries, is still there.
  const double bearingAB = std::atan2(d.yB - d.yA, d.xB - d.xA) / RADIANS_PER_GON;
  const Direction fromA = directionOf(bearingAB + d.alpha);
  const Direction fromB = directionOf(bearingAB + 200.0 - d.beta);
  const double lengthAP = std::hypot(d.xP - d.xA, d.yP - d.yA);
  const double lengthBP = std::hypot(d.xP - d.xB, d.yP - d.yB);
  const double sAlpha = sigmaAlphaCc / CC_PER_GRAD * RADIANS_PER_GON;
  const double sBeta = sigmaBetaCc / CC_PER_GRAD * RADIANS_PER_GON;

  // The shift of P per unit of each angle's error, along the other station's ray.
  const double shiftAlpha = lengthAP * sAlpha / sinGamma;
  const double shiftBeta = lengthBP * sBeta / sinGamma;
  const double ea = shiftAlpha * shiftAlpha;
  const double eb = shiftBeta * shiftBeta;
  const double qxx = ea * fromB.ux * fromB.ux + eb * fromA.ux * fromA.ux;
  const double qyy = ea * fromB.uy * fromB.uy + eb * fromA.uy * fromA.uy;
  const double qxy = ea * fromB.ux * fromB.uy + eb * fromA.ux * fromA.uy;

  const double mean = (qxx + qyy) / 2;
  const double radius = std::hypot((qxx - qyy) / 2, qxy);
  PointAccuracy result;
  result.mxMm = std::sqrt(qxx) * MM_PER_M;
  result.myMm = std::sqrt(qyy) * MM_PER_M;
  result.mpMm = std::sqrt(qxx + qyy) * MM_PER_M;
  result.aMm = std::sqrt(mean + radius) * MM_PER_M;
  // Rounding can leave the smaller eigenvalue a hair below zero for a flat ellipse.
  result.bMm = std::sqrt(std::fmax(mean - radius, 0.0)) * MM_PER_M;
  result.thetaGon = reduce(0.5 * std::atan2(2 * qxy, qxx - qyy) / RADIANS_PER_GON, 200.0);
  return result;
}
