#include "geodesy/accuracy.h"

#include <cmath>
#include <limits>

#include "geodesy/plane_trig.h"

namespace {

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
  const SineCosine sc = sinCosGon(bearingGon);
  return {sc.cos, sc.sin};
}

double sineOfAngleAtP(const IntersectionData& d) {
  return sinCosGon(angleAtP(d.alpha, d.beta)).sin;
}

}  // namespace

double reducedAngle(double angleGon) {
  const double r = std::fmod(angleGon, 400.0);  // exact, in (-400, 400)
  if (r > 200.0) return r - 400.0;              // r in (200, 400): exact
  if (r <= -200.0) return r + 400.0;            // r in (-400, -200]: exact
  return r;
}

RayMeeting raysMeet(double alpha, double beta) {
  const double a = reducedAngle(alpha);
  const double b = reducedAngle(beta);
  if (std::isnan(a) || std::isnan(b)) return RayMeeting::Apart;
  // The sums that are multiples of 200: 0, 200 (one angle 200, the other 0) and 400.
  if (a == -b) return RayMeeting::Parallel;
  if ((a == 200.0 && (b == 0 || b == 200.0)) || (b == 200.0 && a == 0)) return RayMeeting::Parallel;
  // An angle of 0 puts P on the other station; opposite signs put it behind one.
  if (a == 0 || b == 0 || (a > 0) != (b > 0)) return RayMeeting::Apart;
  // The same sign: |a + b| = |a| + |b|, compared with 200 without rounding. With the
  // larger below 100 the sum is below 200; otherwise 200 - larger is exact
  // (Sterbenz: the larger lies in [100, 200]).
  const double larger = std::fmax(std::fabs(a), std::fabs(b));
  const double smaller = std::fmin(std::fabs(a), std::fabs(b));
  if (larger < 100.0) return RayMeeting::Meet;
  const double rest = 200.0 - larger;
  if (smaller < rest) return RayMeeting::Meet;
  return smaller == rest ? RayMeeting::Parallel : RayMeeting::Apart;
}

double angleAtP(double alpha, double beta) {
  return reduce(200.0 - std::fabs(reducedAngle(alpha) + reducedAngle(beta)), 200.0);
}

PointCovariance pointCovariance(const IntersectionData& d, double sigmaAlphaCc,
                                double sigmaBetaCc) {
  const double sinGamma = sineOfAngleAtP(d);
  if (sinGamma == 0) {
    // Parallel rays: P is not fixed along them at all.
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf};
  }
  // The rays' directions come from the measured angles, not from P: when P falls on
  // a control point (an angle of 0 puts it on B, or on A) the vector from that station
  // to P is zero, yet the ray, and the error it carries, is still there.
  const double bearingAB = atan2Gon(d.yB - d.yA, d.xB - d.xA);
  const Direction fromA = directionOf(bearingAB + d.alpha);
  const Direction fromB = directionOf(bearingAB + 200.0 - d.beta);
  const double lengthAP = hypotenuse(d.xP - d.xA, d.yP - d.yA);
  const double lengthBP = hypotenuse(d.xP - d.xB, d.yP - d.yB);
  const double sAlpha = sigmaAlphaCc / CC_PER_GRAD * RADIANS_PER_GON;
  const double sBeta = sigmaBetaCc / CC_PER_GRAD * RADIANS_PER_GON;

  // The shift of P per unit of each angle's error, along the other station's ray.
  const double shiftAlpha = lengthAP * sAlpha / sinGamma;
  const double shiftBeta = lengthBP * sBeta / sinGamma;
  const double ea = shiftAlpha * shiftAlpha;
  const double eb = shiftBeta * shiftBeta;
  return {ea * fromB.ux * fromB.ux + eb * fromA.ux * fromA.ux,
          ea * fromB.uy * fromB.uy + eb * fromA.uy * fromA.uy,
          ea * fromB.ux * fromB.uy + eb * fromA.ux * fromA.uy};
}

PointAccuracy accuracyFromCovariance(const PointCovariance& q) {
  if (std::isinf(q.xx) || std::isinf(q.yy)) {
    // No bound on P in some direction, and no axis is the major one.
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf, inf, inf, std::numeric_limits<double>::quiet_NaN()};
  }
  const double mean = (q.xx + q.yy) / 2;
  const double radius = hypotenuse((q.xx - q.yy) / 2, q.xy);
  PointAccuracy result;
  result.mxMm = std::sqrt(q.xx) * MM_PER_M;
  result.myMm = std::sqrt(q.yy) * MM_PER_M;
  result.mpMm = std::sqrt(q.xx + q.yy) * MM_PER_M;
  result.aMm = std::sqrt(mean + radius) * MM_PER_M;
  // Rounding can leave the smaller eigenvalue a hair below zero for a flat ellipse.
  result.bMm = std::sqrt(std::fmax(mean - radius, 0.0)) * MM_PER_M;
  result.thetaGon = reduce(0.5 * atan2Gon(2 * q.xy, q.xx - q.yy), 200.0);
  return result;
}

PointAccuracy pointAccuracy(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc) {
  return accuracyFromCovariance(pointCovariance(d, sigmaAlphaCc, sigmaBetaCc));
}
