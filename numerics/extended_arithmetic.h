// Extended arithmetic: the 80-bit extended format with 64-bit significand, rounded
// to nearest with ties to even, whose invalid operation, division by zero and
// overflow end the run at the operation that raised them.
//
// Two engines give the same interface, chosen when the program is built:
// - the x87 engine (x87_engine.h), the processor's own unit, the default on x86 and
//   x86-64;
// - the software engine (soft_engine.h), integer instructions only, the same bits
//   on every processor; the default elsewhere, and selected on x86 with
//   -DWCIECIE_ENGINE=soft.
//
// Both offer:
// - the type `Extended`, and `extendedConstant(significand, binaryExponent)` for
//   constants written as bits;
// - the checked operations extAdd, extSub, extMul, extDiv, extSqrt, extSin, extCos,
//   extArctan (of q, in [-pi/2, pi/2]), storeDouble (to double, an overflow traps)
//   and storeInt64 (to an integer, ties to even, out of range traps); each raises
//   the trap of its exception located at its own call site;
// - the unchecked plainAdd, plainMul and plainDiv for steps that cannot trap, the
//   exact extNegate, the loads extFromDouble, extFromInt64 and extFromUint64, the
//   comparisons extLess and extEqual, and the fields extSignExponent and
//   extSignificand;
// - initNumericEnvironment, to be called by every thread before its first
//   operation, and clearExceptionFlags.
#pragma once

#if defined(WCIECIE_ENGINE_SOFT)
#include "numerics/soft_engine.h"
#else
#include "numerics/x87_engine.h"
#endif
