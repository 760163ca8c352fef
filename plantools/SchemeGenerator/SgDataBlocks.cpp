// The fixed-width data blocks of scheme symbols.
#include "plantools/SchemeGenerator/SgDataBlocks.h"

#include "platform/win/TextConv.h"

#include <algorithm>
#include <cstring>

namespace SG {

// Derives the pressure after the meter, on which the booster and reducer figures build, each
// clamped at 0. The defaults give 800000 - 20000 - 65000 = 715000, above the booster setting of
// 400000, so the lift is 0.
double tHouseConnData::getOperatingPressure() const
{
    double p = 0;
    if (mode == 0)
        p = minPressure - pipeLoss - meterLoss;
    else if (mode == 1)
        p = minPressure;
    return std::max(p, 0.0);
}

double tHouseConnData::getBoosterLift() const
{
    return std::max(boosterSetting - getOperatingPressure(), 0.0);
}

double tHouseConnData::getReducerPressureDrop() const
{
    const double inlet = booster ? boosterSetting : getOperatingPressure();
    return std::max(inlet - reducerSetting + reducerFilterLoss, 0.0);
}

} // namespace SG
