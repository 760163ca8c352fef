// Distances and angles shown as the drawing's units say: LUNITS and LUPREC for lengths, AUNITS,
// AUPREC, ANGBASE and ANGDIR for angles.
#pragma once

#include <string>

namespace host::editor {

class SysVars;

// Length formats (LUNITS).
enum LengthUnits : int {
    kScientific = 1,
    kDecimal = 2,
    kEngineering = 3,   // feet and decimal inches: a unit is an inch
    kArchitectural = 4, // feet, inches and fractions of an inch
    kFractional = 5,
};

// Angle formats (AUNITS).
enum AngleUnits : int {
    kDecimalDegrees = 0,
    kDegreesMinutesSeconds = 1,
    kGrads = 2,
    kRadians = 3,
    kSurveyor = 4,
};

// A length in the format with `precision` decimals (LUPREC; the fractional formats show
// fractions down to 1/2^precision): 3000 is "3000.0000" decimal, "3.0000E+03" scientific,
// "250'-0.0000\"" engineering, "250'-0\"" architectural, "3000" fractional.
std::string formatLength(double value, int units, int precision);

// An angle in radians, counter-clockwise from the X axis, in the format with `precision`
// decimals (AUPREC); `base` (ANGBASE, radians) is angle 0 and `clockwise` (ANGDIR) turns the
// direction: 45 degrees is "45", "45d", "50g", "0.7854r" or "N 45d E".
std::string formatAngle(double radians, int units, int precision, double base = 0.0,
                        bool clockwise = false);

// The same with the current variables.
std::string formatLength(const SysVars& vars, double value);
std::string formatAngle(const SysVars& vars, double radians);

} // namespace host::editor
