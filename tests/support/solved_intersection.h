// One intersection computed the way both programs compute it, for the tests that
// look at its result rather than at its steps.
#pragma once

#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"

// The record of the six entries (intersectionEntries) after the engine's two steps.
// The exception flags are cleared first: whatever the test's own long double
// arithmetic left in the x87 status word must not be taken for a trap of the engine.
// A trap of the engine itself reaches the caller as the installed handler raises it.
inline IntersectionData solvedIntersection(double xA, double yA, double xB, double yB, double alpha,
                                           double beta) {
  IntersectionData d = intersectionEntries(xA, yA, xB, yB, alpha, beta);
  clearExceptionFlags();
  formDifferences(d);
  computeIntersection(d);
  return d;
}
