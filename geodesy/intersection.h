// Forward angular intersection: the plane coordinates of a new point P from two
// control points A and B and the horizontal angles measured at them.
//
// Coordinates are in metres on a grid whose X axis (north) is the reference of
// bearings and whose Y axis (east) lies a quarter circle clockwise from it.
// Bearings and angles are in grads (400 to the circle), counted from +X towards +Y.
// `alpha` is the angle at A from the direction to B to the direction to P, `beta`
// the angle at B from the direction to P to the direction to A; with positive
// angles whose sum is below 200, P lies to the right of the directed line A->B.
#pragma once

// The working values of one intersection, each a double. The caller owns the record
// and fills the six entries; formDifferences and computeIntersection fill the rest.
struct IntersectionData {
  double dAB;           // m, distance A-B
  double dxAB;          // m, xB - xA
  double dyAB;          // m, yB - yA
  double xA;            // m
  double xB;            // m
  double yA;            // m
  double yB;            // m
  double xP;            // m
  double yP;            // m
  double dBP;           // m, signed distance B-P along azBP (negative: P lies the other way)
  double azAB;          // grads, bearing A->B
  double alpha;         // grads, angle measured at A
  double beta;          // grads, angle measured at B
  double sumAlphaBeta;  // grads, alpha + beta
  double phi;           // radians, arctan(dyAB / dxAB); left untouched when dxAB is 0
  double azBP;          // grads, bearing B->P after normalisation
  double dxBP;          // m, X increment B->P
  double dyBP;          // m, Y increment B->P
};

// A fresh record holding the six stored entries, every other field 0: what the
// dialogue has when its last entry is in.
inline IntersectionData intersectionEntries(double xA, double yA, double xB, double yB,
                                            double alpha, double beta) {
  IntersectionData d{};
  d.xA = xA;
  d.yA = yA;
  d.xB = xB;
  d.yB = yB;
  d.alpha = alpha;
  d.beta = beta;
  return d;
}

// The engine keeps no state of its own: every call works on the caller's record
// only, so threads may compute records of their own side by side (each under its own
// numeric environment).

// The first step: dxAB = xB - xA and dyAB = yB - yA, formed in extended from the
// stored entries and rounded as they are stored. A difference beyond the double
// range is an overflow; an infinity less the same infinity an invalid operation.
void formDifferences(IntersectionData& d);

// The remaining steps: fills dAB, phi, azAB, sumAlphaBeta, dBP, azBP, dxBP, dyBP, xP
// and yP of `d` from its entries and differences, in that order.
//
// Every operation is carried out in the x87 extended format and every field is
// rounded to double as it is stored; a later operand is always the stored double.
// The only failures are the traps of the numeric environment (invalid operation,
// division by zero, overflow). A trap ends the computation in the step that raised
// it: the fields of the later steps keep whatever they held before.
void computeIntersection(IntersectionData& d);
