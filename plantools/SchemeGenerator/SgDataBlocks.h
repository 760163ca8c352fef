// The fixed-width data blocks that scheme symbols carry: radiator, floor-heating manifold, gas
// meter and house connection.
#pragma once

#include "plantools/equipment/FbhVerteilerData.h"
#include "plantools/equipment/RadiatorData.h"
#include "platform/mfc/CString.h"

#include <cstdint>

namespace SG {

struct tGasMeterData {
    std::int32_t meterKind = 0;   // 0 one-pipe, 1 two-pipe meter
    std::int32_t shutOff = 0;     // 0 none, 1 with TAE, 2 with GS
    std::int32_t form = 0;        // 0 angle, 1 straight
    std::int32_t outletValve = 0; // outlet shut-off valve
    std::int32_t regulator = 0;   // gas pressure regulator
    std::int32_t regulatorGs = 0; // regulator with gas-flow monitor
};
static_assert(sizeof(tGasMeterData) == 24);

// The pressure data of a house connection; pressures in pascal.
struct tHouseConnData {
    std::int32_t mode = 0; // 0: minimum pressure at the tapping saddle, 1: at the water meter
    double minPressure = 800000;
    double reducerSetting = 400000;
    double boosterSetting = 400000;
    double pipeLoss = 20000;
    double meterLoss = 65000;
    double reducerFilterLoss = 40000;
    double ceilingDistance = 0; // metres
    std::int32_t filterReducerUnit = 0;
    std::int32_t filter = 1;
    std::int32_t reducer = 1;
    std::int32_t booster = 0;
    std::int32_t last = 0;

    // The operating pressure after the water meter, never below 0.
    double getOperatingPressure() const;
    double getReducerSetting() const { return reducerSetting; }
    double getBoosterLift() const;
    double getReducerPressureDrop() const;
};
static_assert(sizeof(tHouseConnData) == 88);

} // namespace SG
