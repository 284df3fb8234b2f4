// Forward intersection, step by step.
//
// The result has to agree bit for bit with the program's arithmetic model, so the
// steps are written with the checked extended operations of extended_arithmetic.h
// and never as plain floating-point expressions. The compiler can neither fold such
// an operation at compile time, fuse it with a neighbour nor move it past another
// one, and a chain of them is further tied by its data flow.
// So every product, sum and quotient is rounded once to extended exactly where it
// is written, each field is rounded to double by storeDouble at the moment it is
// stored (which is also where an overflow to double is caught), and a later step
// reads the field, that is the stored double, never an extended value still at
// hand. A trap raised in a step leaves the later steps unrun and their fields as
// they were.
#include "geodesy/intersection.h"

#include "numerics/angle_constants.h"
#include "numerics/extended_arithmetic.h"

namespace {

// Step 1. The square of dxAB is set aside as an 80-bit temporary while the square
// of dyAB is formed, so the sum under the root is rounded once, in extended.
void distanceAB(IntersectionData& d) {
  const Extended dxSquared = extMul(d.dxAB, d.dxAB);
  d.dAB = storeDouble(extSqrt(extAdd(dxSquared, extMul(d.dyAB, d.dyAB))));
}

// Step 2. Along the Y axis the quotient does not exist; phi is then left as it is
// and nothing reads it.
void auxiliaryAngle(IntersectionData& d) {
  if (d.dxAB != 0) d.phi = storeDouble(extArctan(extDiv(d.dyAB, d.dxAB)));
}

// Step 3. The arctangent gives the bearing within its quadrant; the correction
// carries it to the whole circle, and the sum is rounded to double once.
//
// On the four axis directions the arctangent is not used at all: north is stored
// as 400 (not 0), and south, east and west as the exact bearings 200, 100 and 300,
// each directly as a double. These are the limits the quadrant formulas approach
// from both sides, so a line turned a hair off an axis gives the same P.
double bearingAB(const IntersectionData& d) {
  const double dx = d.dxAB;
  const double dy = d.dyAB;
  if (dx > 0 && dy > 0) return storeDouble(extMul(GRADS_PER_RADIAN, d.phi));
  if (dx < 0 && dy != 0) return storeDouble(extAdd(extMul(GRADS_PER_RADIAN, d.phi), 200.0));
  if (dx > 0 && dy < 0) return storeDouble(extAdd(extMul(GRADS_PER_RADIAN, d.phi), 400.0));
  if (dx > 0) return 400.0;  // due north
  if (dx < 0) return 200.0;  // due south
  if (dy > 0) return 100.0;  // due east
  if (dy < 0) return 300.0;  // due west
  return 0.0;                // A and B coincide: the bearing has no effect on P
}

// Step 4.
void sumOfAngles(IntersectionData& d) {
  d.sumAlphaBeta = storeDouble(extAdd(d.alpha, d.beta));
}

// Step 5. Law of sines in the triangle A, B, P: the side BP faces the angle alpha
// and AB faces the angle at P, whose sine equals that of alpha + beta. The
// numerator is set aside as an 80-bit temporary while the denominator is formed
// from the stored sum. A zero denominator traps here (division by zero, or invalid
// operation when the numerator is zero as well).
void distanceBP(IntersectionData& d) {
  const Extended numerator = extMul(extSin(extMul(RADIANS_PER_GRAD, d.alpha)), d.dAB);
  const Extended denominator = extSin(extMul(RADIANS_PER_GRAD, d.sumAlphaBeta));
  d.dBP = storeDouble(extDiv(numerator, denominator));
}

// Step 6. The bearing B->A turned back by beta, evaluated as (azAB - beta) + 200.
void bearingBP(IntersectionData& d) {
  d.azBP = storeDouble(extAdd(extSub(d.azAB, d.beta), 200.0));
}

// Step 7. Brings the bearing nearer the circle so that the sine and cosine get a
// smaller argument; the direction stays the same. The bands are open and are
// tried in this order; the first that holds the bearing applies its correction
// once. Values on a bound or beyond +-1600 are left as they are, which costs at
// most the last digits. Adding -400 is the same IEEE operation as subtracting 400.
struct NormalisationBand {
  double lower;
  double upper;
  double correction;
};

constexpr NormalisationBand NORMALISATION_BANDS[] = {
    {400, 800, -400},  {800, 1200, -800},   {1200, 1600, -1200},  {-400, 0, 400},
    {-800, -400, 800}, {-1200, -800, 1200}, {-1600, -1200, 1600},
};

void normaliseBearingBP(IntersectionData& d) {
  for (const NormalisationBand& band : NORMALISATION_BANDS) {
    if (d.azBP > band.lower && d.azBP < band.upper) {
      d.azBP = storeDouble(extAdd(d.azBP, band.correction));
      return;
    }
  }
}

// Step 8. Both increments take the stored azBP and dBP; X first.
void incrementsBP(IntersectionData& d) {
  d.dxBP = storeDouble(extMul(extCos(extMul(RADIANS_PER_GRAD, d.azBP)), d.dBP));
  d.dyBP = storeDouble(extMul(extSin(extMul(RADIANS_PER_GRAD, d.azBP)), d.dBP));
}

// Step 9. X first: an overflow of yP leaves xP written.
void coordinatesP(IntersectionData& d) {
  d.xP = storeDouble(extAdd(d.xB, d.dxBP));
  d.yP = storeDouble(extAdd(d.yB, d.dyBP));
}

}  // namespace

void formDifferences(IntersectionData& d) {
  d.dxAB = storeDouble(extSub(d.xB, d.xA));
  d.dyAB = storeDouble(extSub(d.yB, d.yA));
}

void computeIntersection(IntersectionData& d) {
  distanceAB(d);
  auxiliaryAngle(d);
  d.azAB = bearingAB(d);
  sumOfAngles(d);
  distanceBP(d);
  bearingBP(d);
  normaliseBearingBP(d);
  incrementsBP(d);
  coordinatesP(d);
}
