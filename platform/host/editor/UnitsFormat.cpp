// Distances and angles in the drawing's units.
#include "platform/host/editor/UnitsFormat.h"

#include "platform/host/editor/SysVars.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>
#include <utility>

namespace host::editor {
namespace {

// Every digit of a number with `precision` decimals.
std::string fixedDecimals(double value, int precision)
{
    std::string s = text::fixedDigits(value, std::clamp(precision, 0, 8));
    // A value that rounds to zero is shown without a sign.
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// From here on every double is a whole number, and no step count fits in an integer type.
constexpr double kWholeFrom = 0x1p52;

// The quotient's digits and the remainder of a whole number (its decimal digits) divided by a
// small divisor, digit by digit as by hand.
std::pair<std::string, int> divideDigits(std::string_view digits, int divisor)
{
    std::string quotient;
    int rest = 0;
    for (char c : digits) {
        rest = rest * 10 + (c - '0');
        if (!quotient.empty() || rest >= divisor)
            quotient += static_cast<char>('0' + rest / divisor);
        rest %= divisor;
    }
    return {quotient.empty() ? std::string("0") : quotient, rest};
}

// Whole units (their decimal digits) and the remaining fraction in steps of 1/denominator,
// rounded, reduced.
struct UnitFraction {
    std::string whole = "0";
    long long numerator = 0;
    long long denominator = 1;
};
UnitFraction toUnitFraction(double value, int precision)
{
    UnitFraction f;
    f.denominator = 1LL << std::clamp(precision, 0, 8);
    if (value >= kWholeFrom) {
        // No fraction is left to show: every digit of the whole number is.
        f.whole = fixedDecimals(value, 0);
        return f;
    }
    // Below 2^52 the steps stay below 2^60.
    const long long steps = std::llround(value * static_cast<double>(f.denominator));
    f.whole = std::to_string(steps / f.denominator);
    f.numerator = steps % f.denominator;
    while (f.numerator != 0 && f.numerator % 2 == 0) {
        f.numerator /= 2;
        f.denominator /= 2;
    }
    return f;
}

std::string unitFractionText(const UnitFraction& f)
{
    if (f.numerator == 0)
        return f.whole;
    const std::string part = std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
    return f.whole == "0" ? part : f.whole + " " + part;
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
    // Infinite and undefined lengths have no digits to show in any format.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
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
        const int decimals = std::clamp(precision, 0, 8);
        std::string feet;
        double inches = 0.0;
        if (v < kWholeFrom) {
            const double scale = std::pow(10.0, decimals);
            const double total = std::round(v * scale) / scale;
            // Both exact below 2^53: the remainder, and the multiple of 12 below the total.
            inches = std::fmod(total, 12.0);
            double whole = (total - inches) / 12.0;
            if (std::round(inches * scale) / scale >= 12.0) {
                whole += 1.0;
                inches = 0.0;
            }
            feet = fixedDecimals(whole, 0);
        } else {
            auto [quotient, rest] = divideDigits(fixedDecimals(v, 0), 12);
            feet = std::move(quotient);
            inches = rest;
        }
        const std::string shownInches = fixedDecimals(inches, decimals);
        const bool zero = feet == "0" && shownInches.find_first_not_of("0.") == std::string::npos;
        return (zero ? std::string() : sign) + feet + "'-" + shownInches + "\"";
    }
    case kArchitectural: {
        const UnitFraction f = toUnitFraction(v, precision);
        auto [feet, rest] = divideDigits(f.whole, 12);
        UnitFraction inches = f;
        inches.whole = std::to_string(rest);
        const std::string shown = feet + "'-" + unitFractionText(inches) + "\"";
        return (f.whole == "0" && f.numerator == 0 ? std::string() : sign) + shown;
    }
    case kFractional: {
        const UnitFraction f = toUnitFraction(v, precision);
        return (f.whole == "0" && f.numerator == 0 ? std::string() : sign) + unitFractionText(f);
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
