// Distances and angles in the drawing's units.
#include "platform/host/editor/UnitsFormat.h"

#include "platform/host/editor/SysVars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace host::editor {
namespace {

std::string fixedDecimals(double value, int precision)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(precision, 0, 8), value);
    // A value that rounds to zero is shown without a sign.
    std::string s = buf;
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Whole units and the remaining fraction in steps of 1/denominator, rounded, reduced.
struct UnitFraction {
    long long whole = 0;
    long long numerator = 0;
    long long denominator = 1;
};
UnitFraction toUnitFraction(double value, int precision)
{
    const long long denominator = 1LL << std::clamp(precision, 0, 8);
    long long steps = std::llround(value * static_cast<double>(denominator));
    UnitFraction f;
    f.whole = steps / denominator;
    f.numerator = steps % denominator;
    f.denominator = denominator;
    while (f.numerator != 0 && f.numerator % 2 == 0) {
        f.numerator /= 2;
        f.denominator /= 2;
    }
    return f;
}

std::string unitFractionText(const UnitFraction& f)
{
    if (f.numerator == 0)
        return std::to_string(f.whole);
    const std::string part = std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
    return f.whole == 0 ? part : std::to_string(f.whole) + " " + part;
}

// Degrees as degrees, minutes and seconds: precision 0 whole degrees, 1-2 minutes, 3-4 seconds,
// beyond that decimals of the seconds.
std::string degreesMinutesSeconds(double degrees, int precision)
{
    precision = std::clamp(precision, 0, 8);
    if (precision == 0)
        return std::to_string(std::llround(degrees)) + "d";
    if (precision <= 2) {
        long long minutes = std::llround(degrees * 60.0);
        return std::to_string(minutes / 60) + "d" + std::to_string(minutes % 60) + "'";
    }
    const int decimals = precision - 4 > 0 ? precision - 4 : 0;
    const double scale = std::pow(10.0, decimals);
    const long long units = std::llround(degrees * 3600.0 * scale);
    const long long wholeSeconds = units / static_cast<long long>(scale);
    const long long d = wholeSeconds / 3600;
    const long long m = (wholeSeconds / 60) % 60;
    const double s = static_cast<double>(units % static_cast<long long>(60 * scale)) / scale;
    return std::to_string(d) + "d" + std::to_string(m) + "'" + fixedDecimals(s, decimals) + "\"";
}

} // namespace

std::string formatLength(double value, int units, int precision)
{
    const std::string sign = value < 0 ? "-" : "";
    const double v = std::abs(value);
    switch (units) {
    case kScientific: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", std::clamp(precision, 0, 8), value);
        return buf;
    }
    case kEngineering: {
        // Inches rounded first, so that 11.99999 inches become a foot, not 0'-12".
        const double scale = std::pow(10.0, std::clamp(precision, 0, 8));
        const double inchesTotal = std::round(v * scale) / scale;
        const double feet = std::floor(inchesTotal / 12.0 + 1e-12);
        const double inches = std::max(0.0, inchesTotal - feet * 12.0);
        return (inchesTotal == 0.0 ? std::string() : sign) + fixedDecimals(feet, 0) + "'-" +
               fixedDecimals(inches, precision) + "\"";
    }
    case kArchitectural: {
        const UnitFraction f = toUnitFraction(v, precision);
        const long long feet = f.whole / 12;
        UnitFraction inches = f;
        inches.whole = f.whole % 12;
        const std::string shown = std::to_string(feet) + "'-" + unitFractionText(inches) + "\"";
        return (f.whole == 0 && f.numerator == 0 ? std::string() : sign) + shown;
    }
    case kFractional: {
        const UnitFraction f = toUnitFraction(v, precision);
        return (f.whole == 0 && f.numerator == 0 ? std::string() : sign) + unitFractionText(f);
    }
    case kDecimal:
    default:
        return fixedDecimals(value, precision);
    }
}

std::string formatAngle(double radians, int units, int precision, double base, bool clockwise)
{
    double a = clockwise ? base - radians : radians - base;
    a = std::fmod(a, 2.0 * std::numbers::pi);
    if (a < 0)
        a += 2.0 * std::numbers::pi;
    const double degrees = a * 180.0 / std::numbers::pi;
    switch (units) {
    case kDegreesMinutesSeconds:
        return degreesMinutesSeconds(degrees, precision);
    case kGrads:
        return fixedDecimals(a * 200.0 / std::numbers::pi, precision) + "g";
    case kRadians:
        return fixedDecimals(a, precision) + "r";
    case kSurveyor: {
        // The direction as a bearing: from north or south, turned towards east or west. The
        // bearing is of the direction itself, not of the angle the base turned.
        double d = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
        if (d < 0)
            d += 360.0;
        const double tolerance = 0.5 * std::pow(10.0, -std::clamp(precision, 0, 8));
        for (const auto& [at, name] :
             {std::pair{0.0, "E"}, {90.0, "N"}, {180.0, "W"}, {270.0, "S"}, {360.0, "E"}})
            if (std::abs(d - at) < tolerance)
                return name;
        const bool north = d < 180.0;
        const bool east = d < 90.0 || d > 270.0;
        const double fromAxis = north ? std::abs(90.0 - d) : std::abs(270.0 - d);
        return std::string(north ? "N " : "S ") + degreesMinutesSeconds(fromAxis, precision) +
               (east ? " E" : " W");
    }
    case kDecimalDegrees:
    default:
        return fixedDecimals(degrees, precision);
    }
}

std::string formatLength(const SysVars& vars, double value)
{
    return formatLength(value, vars.getInt("LUNITS").value_or(kDecimal),
                        vars.getInt("LUPREC").value_or(4));
}

std::string formatAngle(const SysVars& vars, double radians)
{
    return formatAngle(radians, vars.getInt("AUNITS").value_or(kDecimalDegrees),
                       vars.getInt("AUPREC").value_or(0), vars.getReal("ANGBASE").value_or(0.0),
                       vars.getInt("ANGDIR").value_or(0) != 0);
}

} // namespace host::editor
