// Sine, cosine, arctangent and hypotenuse for the accuracy figures, the same bits on
// every processor and C library.
//
// The C library's sin, cos, atan2 and hypot are not correctly rounded, and each library
// rounds differently in the last bit, so a figure printed near a rounding boundary could
// differ between x86-64, ARM64 and WebAssembly builds. These routines use only IEEE
// double +, -, *, / and sqrt (correctly rounded everywhere), and fmod, fabs, fmin and
// fmax (exact): no library transcendental, no long double, no fused multiply-add (the
// project compiles with -ffp-contract=off). Every platform with IEEE doubles therefore
// computes the same bits.
//
// Angles are in grads, as the callers have them: a reduction modulo 400, 100 and 50
// grads is exact, so sin(100) is exactly 1 and cos(100) exactly 0, and no multiple of
// pi has to be subtracted with its rounding. The radians that the series need are
// formed only after the reduction, from an angle of at most 50 grads.
//
// Accuracy, measured against MPFR on some 70 000 angles and 110 000 points (the realistic
// range, around every multiple of 50 grads and every join of the arctangent's pieces,
// large and subnormal values) in tests/accuracy/plane_trig_test.cpp, which asserts
// these bounds: the sine within 0.85 ulp, the cosine within 0.75, atan2Gon within 0.8
// and hypotenuse within 0.7 (largest errors met: 0.81, 0.70, 0.78, 0.64). Every result
// is therefore faithful: one of the two doubles around the exact value.
//
// A zero result is +0, except atan2Gon, which keeps the sign of y as the C library's
// atan2 does.
#pragma once

struct SineCosine {
  double sin, cos;
};

// The sine and cosine of an angle in grads. Exact for the multiples of 100 grads
// (0, 1 and -1). NaN for an infinite or NaN angle.
SineCosine sinCosGon(double angleGon);

// The angle in grads, in [-200, 200], from +x towards +y of the point (x, y): the C
// library's atan2 in grads, with its conventions for zeros and infinities (the sign of
// a zero y is kept; x = -0 counts as pointing backwards). The axis directions are exact
// (0, 100, 200, -100, and 50 for x = y).
double atan2Gon(double y, double x);

// sqrt(x^2 + y^2) without overflow or underflow of the intermediate squares: infinite
// only where the result is; infinite when either is infinite, even with a NaN beside it.
double hypotenuse(double x, double y);
