// Heating projects (".pro", written by the heating calculation): one radiator of a heating
// surface, one floor-heating manifold, the project-wide valve settings, and the module's lists of
// a project's radiators and manifolds.
#pragma once

#include "plantools/equipment/RadiatorData.h"
#include "platform/mfc/CString.h"

struct tFbhVerteilerData;

#include <cstdint>
#include <vector>

namespace basekit {
class CNode;
}

// A radiator of a heating project; numbers 0 and texts empty when constructed.
struct CHeizkoerper {
    std::int32_t count = 0;
    std::int32_t length = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t heatOutput = 0;
    std::int32_t sectionWidth = 0;
    std::int32_t sections = 0;
    double gd14 = 0;
    double gd13 = 0;
    double waterVolume = 0;
    double massFlow = 0;
    double gd63 = 0;
    double gd62 = 0;
    double dp = 0;
    double zeta = 0;
    std::int32_t zetaDpMode = 0;
    std::uint8_t gd61Fraction = 0;
    double gd61 = 0;
    double cooling1 = 0;
    double cooling2 = 0;
    double cooling4 = 0;
    std::int32_t cooling3 = 0;
    double cooling5 = 0;
    std::int32_t cooling6 = 0;
    double cooling7 = 0;
    double cooling8 = 0;
    double cooling9 = 0;
    char16_t coolingCode[5] = {};
    CString connectionCode;
    CString gd21;
    CString gd26;
    CString gd28;
    std::int32_t gd27 = 0;
    std::int32_t gd29 = 0;
    std::uint8_t reserved[8] = {};
    CString waterVolumeUnit;
    CString manufacturer;
    CString model;
    CString type;
    CString connectionSet;
    CString valveText;
    CString returnValveText;
    CString roomName;
    CString roomNumber;
    std::int32_t roomTemperature = 0;
    std::int32_t elementNumber = 0;
    CString flatNumber;
    CString storeyNumber;
    CString sectionNumber;
    std::int32_t drawn = 0;

    // Copies the record into a radiator data block; the block's extra text stays.
    void toRadiatorData(tRadiatorData& block) const;
};

// A floor-heating manifold of a heating project; numbers 0 and the name empty when constructed.
struct CFBHVerteiler {
    std::int32_t number = 0;
    CString name;
    std::int32_t circuits = 0;
    double pressureLoss = 0; // Pa
    double massFlow = 0;     // kg/h
    double heatOutput = 0;   // W
    double waterVolume = 0;  // l
    double flowTemperature = 0;
    std::int32_t elementNumber = 0;
    std::int32_t drawn = 0;

    // Name, number, valid flag, values and circuits into the block (connections twice the
    // circuits); its other fields keep their values.
    void toManifoldData(tFbhVerteilerData& block) const;
};

// Fill a constructed record from one "HEIZFLAECHE" or "FBHVERTEILER" node; missing leaves leave
// their fields as they were.
void readHeizkoerperFromPro(const basekit::CNode& node, CHeizkoerper& record);
void readFbhVerteilerFromPro(const basekit::CNode& node, CFBHVerteiler& record);
double computeWaterVolume(const CHeizkoerper& record);

// Keeps the valve settings under the building node's "HKAUSLEGUNG"; true when there are any.
// A "GlobalArmatures" node is kept as a copy, so the tree read may go before it is handed on.
bool readProGlobalArmatures(const basekit::CNode& building);
// Hands the kept settings to the heating calculation, when that module is there.
void passProGlobalArmaturesToHeating();

// More radiators than this in one project are no project anyone plans: the file is refused.
inline constexpr long long kMaxProjectRadiators = 100000;

// The radiators (each of count 1) and manifolds of the last project read.
std::vector<CHeizkoerper>& projectRadiators();
std::vector<CFBHVerteiler>& projectManifolds();
void clearProjectLists();
// Empties both lists and reads the project file into them; false when the file is no tree or
// of a version before 5 (then with a message box).
bool readProFile(const CString& path);
// Fills both lists from a project tree; false, both lists empty and a message box, for a project
// of more radiators than kMaxProjectRadiators.
bool readProTree(const basekit::CNode& root);
