// The settings the connection lines read when they are drawn, and the drawing types they tell
// apart.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <climits>

namespace plantools::connect::detail {

inline constexpr int kPlan = 0;
inline constexpr int kScheme = 1;
inline constexpr int kThreeD = 2;
inline constexpr int kIso45 = 4;

inline TARVEXVARS* connectSettings()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store : GetTarvexVarsPtr();
}

// A double where it is defined (save type 2); the fallback when it is not set.
inline double settingOr(const char* name, double fallback)
{
    TARVEXVARS* store = connectSettings();
    const double value = store ? store->getDouble(name, 2, fallback) : fallback;
    return value < 1e300 ? value : fallback;
}

inline int drawingType()
{
    TARVEXVARS* store = connectSettings();
    return store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;
}

} // namespace plantools::connect::detail
