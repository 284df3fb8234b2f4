#include "app/batch/row_compute.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace batch {

namespace {

[[noreturn]] void throwRowTrap(const Exception& failure, CodeAddress /*where*/) {
  // The abandoned computation may leave operands on the x87 register stack (the
  // compiler owes no clean stack to a call that never returns); the next row starts
  // from an empty stack and the program's control word, as the final handler does.
  initNumericEnvironment();
  throw RowTrap{failure.className()};
}

std::string figureText(double value, int decimals) {
  const NumberText text = realToText(value, 0, decimals);
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return std::string(view);
}

constexpr double RADIANS_PER_GON = std::numbers::pi / 200.0;
constexpr double MM_PER_M = 1000.0;

// The covariance of P (m^2) back from its figures.
struct Covariance {
  double xx, yy, xy;
};

Covariance covarianceOf(const PointAccuracy& a) {
  const double theta = a.thetaGon * RADIANS_PER_GON;
  const double c = std::cos(theta), s = std::sin(theta);
  const double aa = a.aMm * a.aMm / (MM_PER_M * MM_PER_M);
  const double bb = a.bMm * a.bMm / (MM_PER_M * MM_PER_M);
  return {aa * c * c + bb * s * s, aa * s * s + bb * c * c, (aa - bb) * s * c};
}

// The figures of a covariance, as pointAccuracy forms them.
PointAccuracy figuresOf(const Covariance& q) {
  const double mean = (q.xx + q.yy) / 2;
  const double radius = std::hypot((q.xx - q.yy) / 2, q.xy);
  PointAccuracy result;
  result.mxMm = std::sqrt(q.xx) * MM_PER_M;
  result.myMm = std::sqrt(q.yy) * MM_PER_M;
  result.mpMm = std::sqrt(q.xx + q.yy) * MM_PER_M;
  result.aMm = std::sqrt(mean + radius) * MM_PER_M;
  result.bMm = std::sqrt(std::fmax(mean - radius, 0.0)) * MM_PER_M;
  double theta = 0.5 * std::atan2(2 * q.xy, q.xx - q.yy) / RADIANS_PER_GON;
  theta = std::fmod(theta, 200.0);
  if (theta < 0) theta += 200.0;
  if (theta >= 200.0) theta = 0;
  result.thetaGon = theta;
  return result;
}

void addWeakness(std::string& weak, const std::string& why) {
  if (why.empty()) return;
  weak += weak.empty() ? "weak: " : "; ";
  weak += why;
}

}  // namespace

void installRowFailureHandler() {
  setFailureHandler(throwRowTrap);
}

std::string trapReason(const char* className) {
  if (std::strcmp(className, "EOverflow") == 0) return "floating-point overflow";
  if (std::strcmp(className, "EZeroDivide") == 0) return "floating-point division by zero";
  if (std::strcmp(className, "EInvalidOp") == 0) return "invalid floating-point operation";
  return className;
}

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
      out.failure = REASON_COINCIDE;
      return;
    }
    // The sum as the engine rounds it: a multiple of 200 (0 included) leaves the
    // rays without an intersection, where the engine would give a point some
    // 10^21 m away or trap.
    const double sum = storeDouble(extAdd(d.alpha, d.beta));
    if (std::fmod(sum, 200.0) == 0) {
      out.failure = REASON_PARALLEL;
      return;
    }
    formDifferences(d);
    computeIntersection(d);
  } catch (const RowTrap& trap) {
    // An overflow in storing xP or yP is a result beyond the double range: the point
    // itself, not the way to it, is out of reach.
    const bool resultOverflowed =
        std::strcmp(trap.className, "EOverflow") == 0 && !std::isnan(d.dyBP);
    out.failure = resultOverflowed ? REASON_NOT_FINITE : trapReason(trap.className);
    return;
  }
  if (!std::isfinite(d.xP) || !std::isfinite(d.yP)) {
    out.failure = REASON_NOT_FINITE;
    return;
  }
  out.gammaGon = angleAtP(d.alpha, d.beta);
  const bool hasSigma = row.hasSigma || settings.hasSigmaDefault;
  if (hasSigma) {
    const double sa = row.hasSigma ? row.sigmaAlpha : settings.sigmaDefaultCc;
    const double sb = row.hasSigma ? row.sigmaBeta : settings.sigmaDefaultCc;
    out.accuracy = pointAccuracy(d, sa, sb);
    out.hasAccuracy = true;
  }
  clearExceptionFlags();
  out.ok = true;
}

std::string angleWeakness(double gammaGon, const QualitySettings& settings) {
  if (gammaGon >= settings.minAngleGon && gammaGon <= 200.0 - settings.minAngleGon) return {};
  return "angle at P " + figureText(gammaGon, 4) + " gon";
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
  std::string weak;
  addWeakness(weak, angleWeakness(point.gammaGon, settings));

  if (n == 1) {
    point.xP = group[0]->data.xP;
    point.yP = group[0]->data.yP;
    point.hasAccuracy = group[0]->hasAccuracy;
    point.accuracy = group[0]->accuracy;
    point.weak = weak;
    return;
  }
  // The mean in extended: the sum of the stored coordinates, divided once by their
  // number, rounded once to double. Coordinates are finite doubles: the sum of a
  // few cannot leave the extended range, nor the mean the double range.
  long double sumX = 0, sumY = 0;
  for (const Determination* d : group) {
    sumX = extAdd(sumX, d->data.xP);
    sumY = extAdd(sumY, d->data.yP);
  }
  point.xP = storeDouble(extDiv(sumX, static_cast<long double>(n)));
  point.yP = storeDouble(extDiv(sumY, static_cast<long double>(n)));

  double largest = 0;
  for (const Determination* d : group)
    largest = std::fmax(largest, std::hypot(d->data.xP - point.xP, d->data.yP - point.yP));
  point.hasDiff = true;
  point.diffMm = largest * MM_PER_M;
  if (largest > settings.maxDiffM)
    addWeakness(weak, "check difference " + figureText(point.diffMm, 1) + " mm");

  // Independent determinations: the covariance of the mean is their sum over n^2.
  bool allAccuracy = true;
  Covariance sum{0, 0, 0};
  for (const Determination* d : group) {
    if (!d->hasAccuracy) {
      allAccuracy = false;
      break;
    }
    const Covariance c = covarianceOf(d->accuracy);
    sum.xx += c.xx;
    sum.yy += c.yy;
    sum.xy += c.xy;
  }
  if (allAccuracy) {
    const double nn = static_cast<double>(n) * static_cast<double>(n);
    point.accuracy = figuresOf({sum.xx / nn, sum.yy / nn, sum.xy / nn});
    point.hasAccuracy = true;
  }
  clearExceptionFlags();
  point.weak = weak;
}

}  // namespace batch
