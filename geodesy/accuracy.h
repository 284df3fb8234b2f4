// How good an intersected point is: the angle at P, and the standard errors of P
// that follow from the standard deviations of the two measured angles.
//
// The control points are taken as errorless and the angles as independent. The
// intersection is linearised at the computed P: a change dalpha of the angle at A
// turns the ray from A and moves P along the ray from B by AP * dalpha / sin(gamma);
// a change dbeta moves P along the ray from A by BP * dbeta / sin(gamma). With u_BP
// and u_AP the unit vectors of those rays (X north, Y east; their directions are the
// measured ones, azAB + alpha and azAB + 200 - beta, so a P that falls on a control
// point keeps both terms), the covariance of P is
//
//   C = (AP * s_alpha / sin gamma)^2 u_BP u_BP' + (BP * s_beta / sin gamma)^2 u_AP u_AP'
//
// with the standard deviations in radians. m_x and m_y are the roots of its
// diagonal, m_P = sqrt(m_x^2 + m_y^2), and the 1-sigma error ellipse has the
// semi-axes a >= b, the roots of C's eigenvalues, with a along the bearing theta.
//
// Figures only: computed in double precision (which leaves the x87 status word of
// the exact engine untouched), and they never change the coordinates.
#pragma once

#include "geodesy/intersection.h"

inline constexpr double CC_PER_GRAD = 10000.0;  // 1 cc = 0.0001 grad

// The angle at P in grads: 200 - |alpha + beta| reduced modulo 200 into [0, 200).
// A mirrored triangle (both angles negated) has the same angle.
double angleAtP(double alpha, double beta);

struct PointAccuracy {
  double mxMm;      // standard error of X, mm
  double myMm;      // standard error of Y, mm
  double mpMm;      // sqrt(mx^2 + my^2), mm
  double aMm;       // semi-major axis of the error ellipse, mm
  double bMm;       // semi-minor axis, mm
  double thetaGon;  // bearing of the major axis from +X towards +Y, in [0, 200)
};

// The accuracy of the intersected point held in `d` (entries and xP, yP filled)
// from the standard deviations of alpha and beta in cc. When the rays are parallel
// (sin gamma = 0) every figure in mm is infinite and thetaGon is NaN.
PointAccuracy pointAccuracy(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc);
