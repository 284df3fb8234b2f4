// How good an intersected point is: whether its rays meet at all, the angle at P,
// and the standard errors of P that follow from the standard deviations of the two
// measured angles.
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
// the exact engine untouched), and they never change the coordinates. The sines,
// cosines, arctangents and lengths come from geodesy/plane_trig.h, not the C library,
// so that every processor prints the same digits.
#pragma once

#include <numbers>

#include "geodesy/intersection.h"

inline constexpr double CC_PER_GRAD = 10000.0;  // 1 cc = 0.0001 grad
inline constexpr double RADIANS_PER_GON = std::numbers::pi / 200.0;
inline constexpr double MM_PER_M = 1000.0;

// An angle in grads taken into (-200, 200]: the same direction, turned the shorter
// way. Exact: fmod is exact, and the one correction of 400 that may follow meets a
// remainder of at least 200 in size, so its result is exact as well (Sterbenz).
double reducedAngle(double angleGon);

// Whether the ray from A (at alpha from the direction to B) and the ray from B (at
// beta from the direction to P to the direction to A) meet, decided on the angles
// reduced into (-200, 200] (alpha', beta'), exactly:
//   Parallel  alpha' + beta' is a multiple of 200 (0 included);
//   Meet      both are non-zero, of the same sign, and |alpha' + beta'| < 200: the
//             rays meet in front of both stations, P to the right of A->B for
//             positive angles and to the left for negative ones;
//   Apart     otherwise: the lines cross behind a station, or on a station (an
//             angle of 0), so the rays themselves do not meet.
enum class RayMeeting { Meet, Parallel, Apart };
RayMeeting raysMeet(double alpha, double beta);

// The angle at P in grads: 200 - |alpha' + beta'| reduced modulo 200 into [0, 200),
// with the angles reduced into (-200, 200] first. For rays that meet it is the
// triangle's angle at P, in (0, 200); for others it has the sine of alpha + beta.
// A mirrored triangle (both angles negated) has the same angle, and an angle written
// as 399.5 gives what -0.5 gives.
double angleAtP(double alpha, double beta);

struct PointAccuracy {
  double mxMm;      // standard error of X, mm
  double myMm;      // standard error of Y, mm
  double mpMm;      // sqrt(mx^2 + my^2), mm
  double aMm;       // semi-major axis of the error ellipse, mm
  double bMm;       // semi-minor axis, mm
  double thetaGon;  // bearing of the major axis from +X towards +Y, in [0, 200)
};

// The covariance of P, in m^2: X north, Y east.
struct PointCovariance {
  double xx, yy, xy;
};

// The covariance of the intersected point held in `d` (entries and xP, yP filled)
// from the standard deviations of alpha and beta in cc. When the rays are parallel
// (sin gamma = 0) P is not bound along them: every entry is infinite.
PointCovariance pointCovariance(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc);

// The figures of a covariance: m_x, m_y, m_P and the 1-sigma error ellipse. The one
// place they are formed, for a single determination and for a mean alike. An
// infinite variance gives infinite figures in mm and a NaN thetaGon.
PointAccuracy accuracyFromCovariance(const PointCovariance& q);

// The figures of the intersected point held in `d`: accuracyFromCovariance of
// pointCovariance. When the rays are parallel every figure in mm is infinite and
// thetaGon is NaN.
PointAccuracy pointAccuracy(const IntersectionData& d, double sigmaAlphaCc, double sigmaBetaCc);
