// A run of the computation as the dialogue drives it, watched field by field.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "support/failure_capture.h"

namespace intersection_testing {

// A quiet NaN with a payload: the computation never produces a NaN, so a field
// that still holds this pattern after a run was not written by it.
inline constexpr std::uint64_t SENTINEL_BITS = 0x7FF8'5E47'1E7A'11EDull;

inline bool holdsSentinel(double field) {
  return std::bit_cast<std::uint64_t>(field) == SENTINEL_BITS;
}

struct Point {
  long double x;
  long double y;
};

struct Entries {
  double xA, yA, xB, yB, alpha, beta;
};

// The record the computations of a test work on, as the dialogue owns its own.
inline IntersectionData& intersectionData() {
  static IntersectionData record{};
  return record;
}

// Every field set to the sentinel, then the entries, and the two differences formed
// by the engine's own first step.
inline void enterRun(const Entries& e) {
  IntersectionData& d = intersectionData();
  const double sentinel = std::bit_cast<double>(SENTINEL_BITS);
  d = IntersectionData{sentinel, sentinel, sentinel, sentinel, sentinel, sentinel,
                       sentinel, sentinel, sentinel, sentinel, sentinel, sentinel,
                       sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
  d.xA = e.xA;
  d.yA = e.yA;
  d.xB = e.xB;
  d.yB = e.yB;
  d.alpha = e.alpha;
  d.beta = e.beta;
  formDifferences(d);
}

inline Point intersect(const Entries& e) {
  enterRun(e);
  computeIntersection(intersectionData());
  return {intersectionData().xP, intersectionData().yP};
}

// Whole-circle bearing in grads from one point to another, worked out with the
// library's own arctangent, independently of the code under test.
inline long double bearing(Point from, Point to) {
  return std::atan2(to.y - from.y, to.x - from.x) * (200 / std::numbers::pi_v<long double>);
}

// The difference of two angles in grads, taken modulo `period`, in (-period/2, period/2].
inline long double angleDifference(long double a, long double b, long double period) {
  long double r = std::fmod(a - b, period);
  if (r > period / 2) r -= period;
  if (r <= -period / 2) r += period;
  return r;
}

inline long double distance(Point p, Point q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Fixture: the program's numeric environment and a failure handler that throws, so
// an unexpected trap fails the test instead of ending the process.
class IntersectionTest : public FailureTest {};

}  // namespace intersection_testing
