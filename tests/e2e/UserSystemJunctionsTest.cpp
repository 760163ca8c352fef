// Junctions and parts set into pipes and ducts while the planner works in a system of his own
// (an annex turned with "AlignUcs 20000,6000 -30"): the tees of a hydraulic circuit, the hygiene
// sensors set into drinking water pipes, the hose of a washbasin, and a duct's T-piece and inline
// part set into a straight by a pick. Each comes out as in world coordinates, turned with the
// system; the same scripts in world coordinates draw as they always did. The values are worked
// out by hand: the user's point x,y lies at 20000 + x cos 30 + y / 2, 6000 - x / 2 + y cos 30, and
// what stands at rotation r in the user's system stands at r - 30 degrees in the world.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace e2e::junctions {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kDegree = std::numbers::pi / 180.0;
const std::string kTurned = "AlignUcs\n20000,6000\n-30\n";

struct Placed {
    std::string name;
    Point3d at;
    double rotation = 0;
    Vector3d normal;
    host::geom::Scale3d scale;
};

struct Drawn {
    std::vector<Placed> blocks;
    std::vector<std::pair<Point3d, Point3d>> lines;

    std::vector<const Placed*> named(const std::string& name) const
    {
        std::vector<const Placed*> found;
        for (const Placed& b : blocks)
            if (b.name == name)
                found.push_back(&b);
        return found;
    }
    // The block of that name standing at the point (x and y), or null.
    const Placed* at(const std::string& name, const Point3d& p) const
    {
        for (const Placed& b : blocks)
            if (b.name == name && std::hypot(b.at.x - p.x, b.at.y - p.y) < 1e-6)
                return &b;
        return nullptr;
    }
    bool hasLine(const Point3d& a, const Point3d& b) const
    {
        for (const auto& [s, e] : lines)
            if (s.distanceTo(a) < 1e-6 && e.distanceTo(b) < 1e-6)
                return true;
        return false;
    }
};

// The user's point under the system ("" is the world).
Point3d userPoint(const std::string& system, double x, double y)
{
    if (system.empty())
        return {x, y, 0};
    const double c = std::cos(-30 * kDegree), s = std::sin(-30 * kDegree);
    return {20000 + x * c - y * s, 6000 + x * s + y * c, 0};
}

double userTurn(const std::string& system)
{
    return system.empty() ? 0.0 : -30.0;
}

std::string where(const Point3d& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// Upright and turned by the angle, whole turns apart counting as the same.
void expectTurned(const Placed& block, double degrees)
{
    EXPECT_NEAR(std::remainder(block.rotation - degrees * kDegree, 2 * std::numbers::pi), 0.0, 1e-9)
        << block.name << " at " << where(block.at) << " turned " << block.rotation / kDegree;
    EXPECT_TRUE(block.normal.isEqualTo(Vector3d::kZAxis))
        << block.name << " at " << where(block.at);
}

Drawn runAsNewUser(const std::string& name, const std::string& script)
{
    Drawn d;
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / (name + ".dxf");
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(out, "ucs_junctions_" + name + ".png");
    auto db = e2e::readDrawing(out);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::Line> line(id); line)
            d.lines.emplace_back(line->start(), line->end());
        else if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            d.blocks.push_back({ref->blockName(), ref->position(), ref->rotation(), ref->normal(),
                                ref->scaleFactors()});
    }
    return d;
}

struct SystemRow {
    const char* name;
    std::string system;
};

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

const SystemRow kSystems[] = {{"World", ""}, {"Turned", kTurned}};

std::string rowName(const testing::TestParamInfo<SystemRow>& info)
{
    return info.param.name;
}

// ---------------------------------------------------------------------------------------------
// Hydraulics, admixing with bypass and no regulating valve, on the flow along y 0 and the return
// along y -8000 (x 0 to 20000), circuit at 6000,0 and 6000,-8000, bypass at x 10000: the bypass
// leaves the flow down and meets the return from below in square tees. A square tee's Y axis is
// its branch and it stands upright: at 10000,0 turned 180 degrees, at 10000,-8000 unturned.

class UserSystemHydraulicTees : public testing::TestWithParam<SystemRow> {};

TEST_P(UserSystemHydraulicTees, StandUprightWithTheirBranchAlongTheBypass)
{
    const SystemRow& row = GetParam();
    const std::string script =
        row.system + "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\nLEITUNG\n0,0\n20000,0\n\n"
                     "TvxMedien\nMedium\nRL\nLEITUNG\n0,-8000\n20000,-8000\n\n"
                     "Hydraulics\n#dialog Hydraulik | Schaltung=Beimischschaltung mit Bypass | "
                     "Regulierventil=0 | OK\n6000,0\n6000,-8000\n14000,0\n";
    const Drawn d = runAsNewUser(std::string("hydraulics_") + row.name, script);
    const auto tees = d.named("FIT_T");
    ASSERT_FALSE(tees.empty());
    for (const Placed* tee : tees)
        EXPECT_TRUE(tee->normal.isEqualTo(Vector3d::kZAxis)) << "mirrored at " << where(tee->at);
    const Placed* onFlow = d.at("FIT_T", userPoint(row.system, 10000, 0));
    const Placed* onReturn = d.at("FIT_T", userPoint(row.system, 10000, -8000));
    ASSERT_NE(onFlow, nullptr);
    ASSERT_NE(onReturn, nullptr);
    expectTurned(*onFlow, 180 + userTurn(row.system));
    expectTurned(*onReturn, userTurn(row.system));
    EXPECT_TRUE(
        d.hasLine(userPoint(row.system, 10000, -0.1), userPoint(row.system, 10000, -7999.9)));
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemHydraulicTees, testing::ValuesIn(kSystems),
                         rowName);

// ---------------------------------------------------------------------------------------------
// The hygiene assistant's wall station at 10000,5000 on the upper storey of a stacked drawing,
// its two sensors set into the cold and the warm water pipes (y 4700 and 4600, x 9000 to 11000)
// at x 9300: each stands along its pipe reading along the user's X axis, turned as the system.

class UserSystemHygieneSensors : public testing::TestWithParam<SystemRow> {};

TEST_P(UserSystemHygieneSensors, StandAlongTheirPipesReadingAlongTheUserXAxis)
{
    const SystemRow& row = GetParam();
    using e2e::sweep::Case;
    const auto pipe = [](const char* medium, int y) {
        return std::string("TvxMedien\nMedium\n") + medium + "\nLEITUNG\n9000," +
               std::to_string(y) + "\n11000," + std::to_string(y) + "\n\n";
    };
    e2e::sweep::Row sensors;
    sensors.name = "HygieneAssistent";
    sensors.prepare = "TvxMedien\nGewerk\nS\n" + pipe("TWK", 4700) + pipe("TWW", 4600) +
                      pipe("TWZ", 4500) + "TvxMedien\nGewerk\nH\n";
    sensors.command =
        "HygieneAssistent\nNoFilter\n#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | "
        "Auswahl 1=Wandstation | Auswahl 2=DN 20 | Sensor 3=0 | Beschriftung=1 | "
        "Zeichnen <\n10000,5000\n0\n9500,4700\n9300,4700\n9300,4600\n9500,4600\n9500,4500\n"
        "#dialog Hygiene-Assistent | Beenden\n";
    const auto scripts = e2e::sweep::storeySweepScript(sensors, Case::UpperStacked);
    const std::string storeys = e2e::sweep::sweepStoreys(Case::UpperStacked);
    ASSERT_EQ(scripts.prepare.rfind(storeys, 0), 0u);
    const std::string script =
        storeys + row.system + scripts.prepare.substr(storeys.size()) + scripts.command;
    const Drawn d = runAsNewUser(std::string("hygiene_") + row.name, script);
    const auto placed = d.named("HS_SENSOR_T");
    ASSERT_EQ(placed.size(), 2u);
    for (int y : {4700, 4600}) {
        SCOPED_TRACE(y);
        const Placed* sensor = d.at("HS_SENSOR_T", userPoint(row.system, 9300, y));
        ASSERT_NE(sensor, nullptr);
        expectTurned(*sensor, userTurn(row.system));
    }
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemHygieneSensors,
                         testing::ValuesIn(kSystems), rowName);

// ---------------------------------------------------------------------------------------------
// A washbasin at 2500,5200 on the upper storey above a waste pipe along y 4300 (x 2000 to 9000),
// connected by ANBINDEN_SCHLAUCH from its point 2700,5200 to the pipe at 3000,4300, cold and warm
// water declined: one hose, its block named by its two legs in whole units as in the world.

class UserSystemHose : public testing::TestWithParam<SystemRow> {};

TEST_P(UserSystemHose, IsTheSameTubeAsInTheWorld)
{
    const SystemRow& row = GetParam();
    using e2e::sweep::Case;
    e2e::sweep::Row hose;
    hose.name = "ANBINDEN_SCHLAUCH";
    hose.prepare = "#desktop SelectMedien | Gewerk=Sanitär | Medium=Schmutzwasser\n"
                   "LEITUNG\n2000,4300\n9000,4300\n\n"
                   "#desktop DlgSymbols | Symbol=Waschtisch | Einfügen\n2500,5200\n0\n#esc\n";
    hose.command = "ANBINDEN_SCHLAUCH\n2700,5200\n\n2700,5200\nNicht\nNicht\n3000,4300\n";
    const auto scripts = e2e::sweep::storeySweepScript(hose, Case::UpperStacked);
    const std::string storeys = e2e::sweep::sweepStoreys(Case::UpperStacked);
    ASSERT_EQ(scripts.prepare.rfind(storeys, 0), 0u);
    const std::string script =
        storeys + row.system + scripts.prepare.substr(storeys.size()) + scripts.command;
    const Drawn d = runAsNewUser(std::string("hose_") + row.name, script);
    int tubes = 0;
    for (const Placed& b : d.blocks)
        if (b.name.rfind("S_TUBE_", 0) == 0) {
            ++tubes;
            EXPECT_EQ(b.name, "S_TUBE_900_900");
        }
    EXPECT_EQ(tubes, 1);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemHose, testing::ValuesIn(kSystems),
                         rowName);

// ---------------------------------------------------------------------------------------------
// Set into a round straight of 250 from 0,-9000 to 3000,-9000 by a pick at 500,-8875: a round
// T-piece 600 long with its middle 1500 along (its axis from 1200 to 1800 in the straight's way,
// the saddle of its 160 branch from 1420 to 1580); and a silencer 1000 long, its middle 1500
// along, picked in its middle, midway between the straight's ends, and made 1200 long: the
// straights before and after it run on from 0 to 900 and from 2100 to 3000, as drawn.

const std::string kDuctStraight = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\nHOLEANFANG\n"
                                  "#desktop DlgKanal | Fuellen=0 | Rund=1 | Durchmesser=250\n"
                                  "0,-9000\n0\nKANAL\n3000,-9000\nEnde\n";

class UserSystemDuctParts : public testing::TestWithParam<SystemRow> {};

TEST_P(UserSystemDuctParts, ATPieceSetIntoAStraightRunsItsWay)
{
    const SystemRow& row = GetParam();
    const Drawn d = runAsNewUser(
        std::string("duct_tee_") + row.name,
        row.system + kDuctStraight +
            "KANAL\n#desktop DlgKanal | Einbauen=1\nTstück\n#dialog DlgKanalbauteile | "
            "Wert1=600 | Wert5=160 | Wert6=0 | Wert7=300 | Wert8=80 | OK\n500,-8875\nMittig\n"
            "1500\n1200,-8000\n");
    const auto at = [&](double x, double y) { return userPoint(row.system, x, y); };
    EXPECT_TRUE(d.hasLine(at(0, -9000), at(1200, -9000)));
    EXPECT_TRUE(d.hasLine(at(1200, -9000), at(1800, -9000)));
    EXPECT_TRUE(d.hasLine(at(1800, -9000), at(3000, -9000)));
    const double saddle = 125 - std::sqrt(125.0 * 125 - 80.0 * 80);
    EXPECT_TRUE(d.hasLine(at(1420, -8875), at(1500, -8875 - saddle)));
    EXPECT_TRUE(d.hasLine(at(1500, -8875 - saddle), at(1580, -8875)));
}

TEST_P(UserSystemDuctParts, APartPickedMidwayKeepsItsStraightsWay)
{
    const SystemRow& row = GetParam();
    const Drawn d = runAsNewUser(
        std::string("duct_part_") + row.name,
        row.system + kDuctStraight +
            "KANAL\n#desktop DlgKanal | Einbauen=1\nEInbauteil\n#dialog DlgKanalEinbauteile | "
            "Einbauteile=Rohrschalldämpfer | Wert1=1000 | Wert3=200 | Wert4=400 | OK\n"
            "500,-8875\nMittig\n1500\nEINBAUTEILEDIT\n1500,-8875\n"
            "#dialog DlgKanalEinbauteile | Wert1=1200 | OK\n");
    const auto at = [&](double x, double y) { return userPoint(row.system, x, y); };
    EXPECT_TRUE(d.hasLine(at(0, -9000), at(900, -9000)));
    EXPECT_TRUE(d.hasLine(at(2100, -9000), at(3000, -9000)));
    EXPECT_TRUE(d.hasLine(at(900, -9000), at(2100, -9000)));
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemDuctParts, testing::ValuesIn(kSystems),
                         rowName);

} // namespace e2e::junctions
