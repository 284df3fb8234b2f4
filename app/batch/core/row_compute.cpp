#include "app/batch/core/row_compute.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "app/batch/core/distinct_figures.h"
#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace batch {

namespace {

std::string figureText(Extended value, int decimals) {
  return std::string(trimmedText(realToText(value, 0, decimals)));
}

// A coordinate of a determination: X or Y of P.
using Coordinate = double IntersectionData::*;

// The mean of one coordinate of the determinations: the first one plus the mean of
// the deviations from it, each deviation and their sum formed in extended, divided
// once by the count and added to the first, then rounded once to double. Copies of
// one point have no deviation and give it bit for bit (a -0 included); {2^53, 1, 0}
// gives 3002399751580331 exactly.
//
// No overflow: the coordinates are finite doubles, so a deviation is below 2^1025 in
// size and a sum of n of them below n * 2^1025, far inside the extended range
// (2^16384) for any count that fits in memory (n < 2^64). The true mean lies among
// the coordinates, within the double range; the few extended roundings on the way
// could only carry the result past the largest double for a count far beyond any
// group, and such a result is brought back to it rather than stored as an overflow.
double meanOf(const std::vector<const Determination*>& group, Coordinate coordinate) {
  const double first = group[0]->data.*coordinate;
  const Extended zero = extFromDouble(0.0);
  Extended deviations = zero;
  for (std::size_t i = 1; i < group.size(); ++i)
    deviations = extAdd(deviations, extSub(group[i]->data.*coordinate, first));
  if (extEqual(deviations, zero)) return first;
  const Extended mean = extAdd(first, extDiv(deviations, extFromUint64(group.size())));
  constexpr double LARGEST = std::numeric_limits<double>::max();
  if (extLess(extFromDouble(LARGEST), mean)) return LARGEST;
  if (extLess(mean, extFromDouble(-LARGEST))) return -LARGEST;
  return storeDouble(mean);
}

}  // namespace

// The distance between two points in metres, in extended: the differences,
// their squares and their sum each rounded once to 64 bits, the root correctly
// rounded. Its relative error is a few units of the 64th bit, so the largest of the
// distances, rounded once to double, is the double nearest the exact largest
// distance but within a few parts in 2^64 of a tie. No library routine is involved
// (hypot is not correctly rounded, and differs between C libraries). Nothing leaves
// the extended range: differences of finite doubles lie below 2^1025, their squares
// below 2^2050, and the square of the smallest nonzero difference (2^-1074) is
// 2^-2148, all far inside 2^-16382 to 2^16384.
Extended planeDistance(double x1, double y1, double x2, double y2) {
  const Extended dx = extSub(x1, x2);
  const Extended dy = extSub(y1, y2);
  const Extended dxSquared = extMul(dx, dx);
  return extSqrt(extAdd(dxSquared, extMul(dy, dy)));
}

namespace {

Extended distanceBetween(const Determination& p, const Determination& q) {
  return planeDistance(p.data.xP, p.data.yP, q.data.xP, q.data.yP);
}

// A length in metres, in extended, as millimetres rounded once to double: infinite
// where the double range ends (2^1024 - 2^970 and above round to infinity).
double millimetres(Extended metres) {
  const Extended mm = extMul(metres, MM_PER_M);
  // 2^1024 - 2^970 = (2^64 - 2^10) * 2^960.
  constexpr Extended OVERFLOW_THRESHOLD = extendedConstant(0xFFFFFFFFFFFFFC00, 960);
  if (!extLess(mm, OVERFLOW_THRESHOLD)) return std::numeric_limits<double>::infinity();
  return storeDouble(mm);
}

void addWeakness(Text& weak, Text why) {
  if (weak.empty()) weak = TextCode::Weak;
  weak.args.push_back(std::move(why));
}

bool goodAngle(double gammaGon, const QualitySettings& settings) {
  return gammaGon >= settings.minAngleGon && gammaGon <= 200.0 - settings.minAngleGon;
}

}  // namespace

void computeDetermination(const RowInput& row, const QualitySettings& settings,
                          Determination& out) {
  out.ok = false;
  out.failure.clear();
  out.hasAccuracy = false;
  IntersectionData& d = out.data;
  d = intersectionEntries(row.xA, row.yA, row.xB, row.yB, row.alpha, row.beta);
  // Nothing that ran unchecked before (a library routine in an earlier row's
  // figures, say) may leave a flag that a check of this row would take as its own.
  clearExceptionFlags();
  // Written by the step before the coordinates: still NaN after an overflow means the
  // overflow came earlier, on the way to the point.
  d.dyBP = std::numeric_limits<double>::quiet_NaN();
  try {
    // With A = B the engine would quietly give P = B.
    if (d.xA == d.xB && d.yA == d.yB) {
      out.failure = TextCode::ControlPointsCoincide;
      return;
    }
    // The sum as the engine rounds it: a multiple of 200 (0 included) leaves the
    // rays without an intersection, where the engine would give a point some
    // 10^21 m away or trap.
    const double sum = storeDouble(extAdd(d.alpha, d.beta));
    if (std::fmod(sum, 200.0) == 0) {
      out.failure = TextCode::RaysParallel;
      return;
    }
    // The rays themselves must meet, in front of both stations: decided exactly on
    // the angles reduced into (-200, 200]. A multiple of 200 there is parallel too
    // (angles beyond 2^53, whose engine-rounded sum may not be one); any other row
    // outside the rule has its lines crossing behind a station or on one.
    switch (raysMeet(d.alpha, d.beta)) {
      case RayMeeting::Meet:
        break;
      case RayMeeting::Parallel:
        out.failure = TextCode::RaysParallel;
        return;
      case RayMeeting::Apart:
        out.failure = TextCode::RaysApart;
        return;
    }
    formDifferences(d);
    computeIntersection(d);
  } catch (const RowTrap& trap) {
    // An overflow in storing xP or yP is a result beyond the double range: the point
    // itself, not the way to it, is out of reach.
    const bool resultOverflowed = trap.kind == TrapKind::Overflow && !std::isnan(d.dyBP);
    out.failure = resultOverflowed ? Text(TextCode::NotFinite) : trapReason(trap);
    return;
  }
  if (!std::isfinite(d.xP) || !std::isfinite(d.yP)) {
    out.failure = TextCode::NotFinite;
    return;
  }
  out.gammaGon = angleAtP(d.alpha, d.beta);
  const bool hasSigma = row.hasSigma || settings.hasSigmaDefault;
  if (hasSigma) {
    const double sa = row.hasSigma ? row.sigmaAlpha : settings.sigmaDefaultCc;
    const double sb = row.hasSigma ? row.sigmaBeta : settings.sigmaDefaultCc;
    out.covariance = pointCovariance(d, sa, sb);
    out.accuracy = accuracyFromCovariance(out.covariance);
    out.hasAccuracy = true;
    out.sigmaAlphaCc = sa;
    out.sigmaBetaCc = sb;
  }
  clearExceptionFlags();
  out.ok = true;
}

PlanePoint meanOfDeterminations(const std::vector<const Determination*>& group) {
  return {meanOf(group, &IntersectionData::xP), meanOf(group, &IntersectionData::yP)};
}

Extended largestDistance(const std::vector<const Determination*>& group) {
  Extended largest = extFromDouble(0.0);
  for (std::size_t i = 0; i < group.size(); ++i)
    for (std::size_t j = i + 1; j < group.size(); ++j) {
      const Extended distance = distanceBetween(*group[i], *group[j]);
      if (extLess(largest, distance)) largest = distance;
    }
  return largest;
}

Text angleWeakness(double gammaGon, const QualitySettings& settings) {
  if (goodAngle(gammaGon, settings)) return {};
  // The figure and its unit are one argument: the unit is a symbol, the same in
  // either language.
  return Text(TextCode::WeakAngle, figureText(gonInWrittenUnit(gammaGon, settings.angles), 4) +
                                       " " + writtenAngleUnit(settings.angles));
}

void combineDeterminations(const std::vector<const Determination*>& group,
                           const QualitySettings& settings, PointResult& point) {
  point = PointResult{};
  const std::size_t n = group.size();
  point.determinations = static_cast<int>(n);
  // The angle at P furthest from a right angle speaks for the point.
  point.gammaGon = group[0]->gammaGon;
  for (const Determination* d : group)
    if (std::fabs(d->gammaGon - 100.0) > std::fabs(point.gammaGon - 100.0))
      point.gammaGon = d->gammaGon;
  // The reasons go straight into the point: a good point makes no text at all.
  if (!goodAngle(point.gammaGon, settings))
    addWeakness(point.weak, angleWeakness(point.gammaGon, settings));

  if (n == 1) {
    point.xP = group[0]->data.xP;
    point.yP = group[0]->data.yP;
    point.hasAccuracy = group[0]->hasAccuracy;
    point.accuracy = group[0]->accuracy;
    return;
  }
  const PlanePoint mean = meanOfDeterminations(group);
  point.xP = mean.x;
  point.yP = mean.y;

  // The check difference a surveyor compares: the largest distance between two
  // determinations, decided on its extended value (no rounding may carry it across
  // the bound either way) and written with the decimals that show it beyond.
  const Extended largest = largestDistance(group);
  point.hasDiff = true;
  point.diffMm = millimetres(largest);
  const Extended bound = extFromDouble(settings.maxDiffM);
  if (extLess(bound, largest)) {
    const DistinctFigures figures = distinctFigures(largest, bound, 3);
    point.failure = Text(TextCode::CheckBeyond, figures.value, figures.bound);
    point.weak.clear();
    clearExceptionFlags();
    return;
  }

  // Independent determinations: the covariance of the mean is their sum over n^2.
  bool allAccuracy = true;
  PointCovariance sum{0, 0, 0};
  for (const Determination* d : group) {
    if (!d->hasAccuracy) {
      allAccuracy = false;
      break;
    }
    sum.xx += d->covariance.xx;
    sum.yy += d->covariance.yy;
    sum.xy += d->covariance.xy;
  }
  if (allAccuracy) {
    const double nn = static_cast<double>(n) * static_cast<double>(n);
    point.accuracy = accuracyFromCovariance({sum.xx / nn, sum.yy / nn, sum.xy / nn});
    point.hasAccuracy = true;
  }
  clearExceptionFlags();
}

}  // namespace batch
