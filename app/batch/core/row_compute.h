// The computation of a row and of a point: one determination of P by the exact
// engine, its angle at P and accuracy, and the mean of several determinations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/batch/core/row_failures.h"
#include "app/batch/core/row_parser.h"
#include "geodesy/accuracy.h"
#include "numerics/extended_arithmetic.h"

namespace batch {

// The settings that decide whether a point is weak and how accurate it is.
struct QualitySettings {
  double minAngleGon = 30;  // gamma outside [min, 200 - min] is weak
  double maxDiffM = 0.05;   // a check difference beyond this fails the point
  bool hasSigmaDefault = false;
  double sigmaDefaultCc = 0;  // for rows without their own deviations
  // The unit of the input's angles, and of the angle at P in a weak reason.
  AngleUnit angles = AngleUnit::Gon;
};

// One determination of P from one row.
struct Determination {
  bool ok = false;
  Text failure;             // the reason when not ok
  IntersectionData data{};  // entries, and xP, yP when ok
  double gammaGon = 0;
  bool hasAccuracy = false;
  PointCovariance covariance{};  // m^2, when hasAccuracy
  PointAccuracy accuracy{};      // its figures
  // The standard deviations the figures come from (the row's own or --sigma-angle),
  // in cc, when hasAccuracy; the HTML report shows them beside the angles.
  double sigmaAlphaCc = 0, sigmaBetaCc = 0;
  // The names of A and B when the row gives them by number (--points): the keys of
  // the run's known points, which stay in place until the run ends (the report is
  // written before); null for inline rows, which carry the coordinates alone.
  // Pointers, so that a row costs no more to copy for the forms that never show them.
  const std::string* a = nullptr;
  const std::string* b = nullptr;
  // Where its row stands, set as it joins its point's group: the input's name (valid
  // while its point is passed on) and the line.
  const std::string* input = nullptr;
  std::uint64_t line = 0;
};

// Computes the row's point on a fresh record of its six entries, exactly as the
// dialogue does, after the checks for coinciding control points (A = B), parallel
// rays (the engine's rounded alpha + beta, or the exact sum of the angles reduced
// into (-200, 200], a multiple of 200) and rays that do not meet in front of both
// stations (raysMeet of geodesy/accuracy.h). P is computed from the angles as
// given. Clears the exception flags first; any trap becomes the row's failure.
void computeDetermination(const RowInput& row, const QualitySettings& settings, Determination& out);

// Where the rows that name A and B by number (--points) find their coordinates:
// between reading a row and computing it. Sets row.failure when a row cannot have
// them (an unknown point, a new point known already).
class ControlPointLookup {
 public:
  virtual void resolve(RowInput& row, Determination& out) = 0;

 protected:
  ~ControlPointLookup() = default;
};

// One row from its line's content, the same whichever thread computes it: split
// into `fields` (the caller's, kept from row to row) by `layout`, read into `row` (a
// trap of its numbers is the row's failure, the run goes on), its control points
// looked up by `points` when given, and computed into `out`. A row that fails has
// `out.ok` false and its reason in `out.failure`. Inline: each of the two row loops
// keeps the sequence in its own body, with no call of its own per row.
inline void computeRowText(std::string_view content, const InputLayout& layout,
                           const QualitySettings& quality, std::vector<std::string_view>& fields,
                           RowInput& row, Determination& out,
                           ControlPointLookup* points = nullptr) {
  splitFields(content, layout.separator, fields);
  try {
    parseRow(fields, layout.layout, layout.decimalComma, row);
  } catch (const RowTrap& trap) {
    row.failure = trapReason(trap);
  }
  if (row.failure.empty() && points) points->resolve(row, out);
  if (!row.failure.empty()) {
    out.ok = false;
    out.failure = std::move(row.failure);
    return;
  }
  computeDetermination(row, quality, out);
}

// A point as it is reported: the mean of its good determinations.
struct PointResult {
  double xP = 0, yP = 0;
  int determinations = 0;
  bool hasDiff = false;
  double diffMm = 0;    // largest distance between two determinations
  double gammaGon = 0;  // the angle at P furthest from a right angle
  bool hasAccuracy = false;
  PointAccuracy accuracy{};
  Text weak;  // empty, or Weak with its parts: "weak: ..."
  // Empty, or why the determinations give no point: a check difference beyond
  // --max-diff (CheckBeyond). Such determinations measured different points, and
  // their mean is neither; the point fails, its figures are not to be shown.
  Text failure;
};

// The point of a group of good determinations (at least one). A single one gives
// its own coordinates unchanged; several give their mean (meanOfDeterminations), the
// largest distance between two of them as the check difference (largestDistance,
// rounded once to double in mm), and the accuracy of that mean. A largest distance
// beyond the settings' maxDiffM, compared on its extended value, is the point's
// failure instead.
void combineDeterminations(const std::vector<const Determination*>& group,
                           const QualitySettings& settings, PointResult& point);

// The mean of the determinations' P (at least one): the first one plus the mean of
// the deviations from it, formed in extended and rounded once to double per
// coordinate. Copies of one point give it bit for bit.
struct PlanePoint {
  double x = 0, y = 0;
};
PlanePoint meanOfDeterminations(const std::vector<const Determination*>& group);

// The distance in metres between (x1, y1) and (x2, y2), in extended: within a few
// units of the 64th bit of the exact distance, the same on every platform.
Extended planeDistance(double x1, double y1, double x2, double y2);

// The largest distance in metres between two of the determinations, over every pair
// (O(n^2): the caller bounds the count), in extended; 0 for fewer than two.
Extended largestDistance(const std::vector<const Determination*>& group);

// The weak reason for an angle at P outside the settings' range, or empty; the angle
// is written in the settings' unit.
Text angleWeakness(double gammaGon, const QualitySettings& settings);

}  // namespace batch
