// The values the host's commands and dialogs let a user give the header variables a drawing
// keeps, so that a drawing file's own values are taken only within the same bounds.
#pragma once

#include <string_view>

namespace host::db {

struct HeaderLimit {
    std::string_view name; // as the file names it: "$LUPREC"
    int code;              // the group code of its value
    double min;
    double max;
    // What a drawing without the variable has; none when `dropped`: such a variable is left out,
    // as a drawing without it is "not recorded".
    double standard;
    bool dropped;
    bool whole; // an integer
};

// The limits of a header variable; null for one whose value the host takes as it is.
const HeaderLimit* headerLimit(std::string_view name);

// Whether `mode` is a point style that PTYPE offers: a figure 0 to 4, plus 32 for a circle and 64
// for a square round it.
bool isPointMode(long long mode);

// The Julian day of a date as TIME shows it, from the first day of Julian days to the last of
// the year 9999 (0 is a date not recorded).
inline constexpr double kLastJulianDay = 5373484.5;
// The longest editing time (in days) a drawing can record: 10,000 years.
inline constexpr double kLongestEditingDays = 3652425.0;

} // namespace host::db
