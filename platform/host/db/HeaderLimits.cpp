// The bounds of the header variables the host's commands and dialogs set.
#include "platform/host/db/HeaderLimits.h"

#include <cfloat>

namespace host::db {
namespace {

// The integer variables with the ranges the system variables take, the reals with the ranges of
// the dialogs that set them (any finite number where only the command line sets them), and the
// dates and times TIME shows.
constexpr HeaderLimit kLimits[] = {
    {"$LUNITS", 70, 1, 5, 2, false, true},
    {"$LUPREC", 70, 0, 8, 4, false, true},
    {"$AUNITS", 70, 0, 4, 0, false, true},
    {"$AUPREC", 70, 0, 8, 0, false, true},
    {"$ANGDIR", 70, 0, 1, 0, false, true},
    {"$ANGBASE", 50, -1e6, 1e6, 0, false, false},
    {"$INSUNITS", 70, 0, 20, 4, false, true},
    {"$PDMODE", 70, 0, 100, 0, false, true},
    {"$PDSIZE", 40, -100, 1e9, 0, false, false},
    {"$PSLTSCALE", 70, 0, 1, 1, false, true},
    {"$ORTHOMODE", 70, 0, 1, 0, false, true},
    {"$CECOLOR", 62, 0, 256, 256, false, true},
    {"$CELWEIGHT", 370, -3, 211, -1, false, true},
    {"$CHAMFERA", 40, -DBL_MAX, DBL_MAX, 0, false, false},
    {"$CHAMFERB", 40, -DBL_MAX, DBL_MAX, 0, false, false},
    {"$FILLETRAD", 40, -DBL_MAX, DBL_MAX, 0, false, false},
    {"$TEXTSIZE", 40, -DBL_MAX, DBL_MAX, 2.5, false, false},
    {"$TRACEWID", 40, -DBL_MAX, DBL_MAX, 1, false, false},
    {"$TDCREATE", 40, 0, kLastJulianDay, 0, true, false},
    {"$TDUPDATE", 40, 0, kLastJulianDay, 0, true, false},
    {"$TDINDWG", 40, 0, kLongestEditingDays, 0, true, false},
};

} // namespace

const HeaderLimit* headerLimit(std::string_view name)
{
    for (const HeaderLimit& limit : kLimits)
        if (limit.name == name)
            return &limit;
    return nullptr;
}

bool isPointMode(long long mode)
{
    return mode >= 0 && mode % 32 <= 4 && mode / 32 <= 3;
}

} // namespace host::db
