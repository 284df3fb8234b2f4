#include "geodesy/accuracy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double RADIANS_PER_GON = std::numbers::pi / 200.0;
constexpr double MM_PER_M = 1000.0;

// x reduced into [0, period).
double reduce(double x, double period) {
  double r = std::fmod(x, period);
  if (r < 0) r += period;
  // fmod of a tiny negative value can round up to the period itself.
  return r >= period ? 0.0 : r;
}

struct Ray {
  double length;  // m
  double ux, uy;  // unit vector from the station to P; zero when P is the station
};

Ray rayTo(double xFrom, double yFrom, double xP, double yP) {
  const double dx = xP - xFrom;
  const double dy = yP - yFrom;
  const double length = std::hypot(dx, dy);
  if (length == 0) return {0, 0, 0};
  return {length, dx / length, dy / length};
}

}  // namespace

double angleAtP(double alpha, double beta) {
  return reduce(200.0 - std::fabs(alpha + beta), 200.0);
}

PointAccuracy pointAccuracy(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc) {
  const Ray fromA = rayTo(d.xA, d.yA, d.xP, d.yP);
  const Ray fromB = rayTo(d.xB, d.yB, d.xP, d.yP);
  const double sinGamma = std::sin(angleAtP(d.alpha, d.beta) * RADIANS_PER_GON);
  const double sAlpha = sigmaAlphaCc / CC_PER_GRAD * RADIANS_PER_GON;
  const double sBeta = sigmaBetaCc / CC_PER_GRAD * RADIANS_PER_GON;

  // The shift of P per unit of each angle's error, along the other station's ray.
  const double shiftAlpha = fromA.length * sAlpha / sinGamma;
  const double shiftBeta = fromB.length * sBeta / sinGamma;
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
