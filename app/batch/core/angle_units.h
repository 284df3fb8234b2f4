// The units a field book's angles come in (--angles): grads, decimal degrees, or
// degrees, minutes and seconds, and their conversion to the grads the engine takes.
//
// Each angle is converted once, in extended, and stored once to double: degrees as
// degrees * 10 / 9, DMS as its total seconds / 3240, a standard deviation in seconds
// as seconds * 250 / 81 cc (10000 / 3240 reduced). The product is exact in each case
// (a double times 10 or 250 needs at most 61 of the 64 bits), so a whole multiple
// lands exactly: 54 degrees are 60 grads, 90 degrees 100, 0.9 degrees 1.
#pragma once

#include <string_view>

#include "numerics/extended_arithmetic.h"

namespace batch {

enum class AngleUnit { Gon, Degree, Dms };

// The word of the unit the results' angles are written in: "gon", or "deg" for both
// degree units (DMS input gives results in decimal degrees, numbers that a
// spreadsheet and a CAD program take as they are).
const char* writtenAngleUnit(AngleUnit unit);

// Decimal degrees (a stored entry) in grads: the double nearest to 10/9 of it. The
// quotient is rounded to 64 bits first; 1/9 has the repeating binary digits 000111,
// so it never falls on a double's halfway point and the two roundings give the
// nearest double. Traps as storeDouble does beyond the double range.
double degreesToGon(double degrees);

// Arc seconds, formed in extended, in grads: seconds / 3240, one division, stored once.
double secondsToGon(Extended seconds);

// A standard deviation in arc seconds in cc: seconds * 250 / 81, stored once.
double secondsToCc(double seconds);

// A result in grads in the unit the results are written in: the grads themselves, or
// degrees (gon * 9 / 10, the product exact, the quotient in extended and not stored
// to double, so that the text has only the one rounding of its digits).
Extended gonInWrittenUnit(double gon, AngleUnit unit);

// A DMS field. Two forms, each with an optional sign before it:
//   D-MM-SS[.s]  degrees, minutes and seconds (with decimals), each part present;
//   D.MMSSs      the calculator form: the digits after the point are the minutes
//                (two), the seconds (two) and the seconds' decimals; missing digits
//                are zeros, as in the number the calculator holds, so 12.3 is
//                12 deg 30', and 12.304 is 12 deg 30' 40".
// The minutes and the seconds must be below 60. Each part is read by the program's
// number text, and the total seconds D * 3600 + MM * 60 + SS formed in extended. A
// decimal comma is taken as a point when `decimalComma`.
enum class DmsStatus { Ok, NotANumber, MissingPart, MinutesTooLarge, SecondsTooLarge };
struct DmsRead {
  DmsStatus status;
  Extended seconds;  // the signed total, when Ok
};
DmsRead readDms(std::string_view field, bool decimalComma);

}  // namespace batch
