/*
 * Checks how the values in a flat station's node are laid out for storage: a fixed byte record for
 * floor heating, and lists of group codes and values for heating and drinking water. The nodes are
 * filled with distinct numbers, so a value that lands in a wrong place shows up in the comparison.
 * The last test registers a recording heating module under a named pointer and checks when the
 * byte record is handed to it and under which handle. Absent or non-numeric input has to give
 * zeros, not an error.
 */
#include "plantools/equipment/FlatStationData.h"

#include "platform/basekit/CNode.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using host::db::ResultBuffer;

namespace {

// Copies the bytes out instead of casting the address, because an offset in a byte record need not
// be aligned for T. The offset is not checked: offset plus sizeof(T) must stay within the record.
template <typename T> T at(const FlatStation::tFloorHeatingRecord& record, std::size_t offset)
{
    T value{};
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

// Every value a record holds as group and number (texts and handles as group only).
std::vector<std::pair<int, double>> groups(const ResultBuffer& record)
{
    std::vector<std::pair<int, double>> out;
    // Starts at 1 because entry 0 is the application name, so the result has one element fewer
    // than the record.
    for (std::size_t i = 1; i < record.size(); ++i) {
        const int code = record[i].code();
        // In extended data 1040 is a real and 1071 a 32-bit integer. Other codes get 0.0, so a
        // text or handle is compared by its position and code, not by its content.
        out.emplace_back(code, code == 1040   ? record[i].asDouble()
                               : code == 1071 ? static_cast<double>(record[i].asInt())
                                              : 0.0);
    }
    return out;
}

} // namespace

TEST(FlatStationData, FloorHeatingRecordHoldsTheFourValuesAndTheKind)
{
    basekit::CNode values("FbhEed");
    values.AddLeaf("waermestrom", 2500.5);
    values.AddLeaf("druckverlust", 180.25);
    values.AddLeaf("volumen", 12.75);
    values.AddLeaf("heizkreise", 7);
    const FlatStation::tFloorHeatingRecord record = FlatStation::floorHeatingRecord(values);
    EXPECT_EQ(at<double>(record, 0), 2500.5);
    EXPECT_EQ(at<double>(record, 24), 180.25);
    // The node has no leaf for this number: the record carries 5 at offset 40 whatever the node
    // holds, as the broken node below shows too.
    EXPECT_EQ(at<std::int32_t>(record, 40), 5);
    EXPECT_EQ(at<double>(record, 200), 12.75);
    EXPECT_EQ(at<std::int32_t>(record, 208), 7);
    int nonZero = 0;
    for (unsigned char byte : record)
        nonZero += byte != 0;
    // Rebuilds the expected record from zeros by copying just the five checked fields, 8 bytes for
    // a double and 4 for an integer. Equality then covers the gaps as well, such as the bytes from
    // 212 on.
    FlatStation::tFloorHeatingRecord onlyThose{};
    for (std::size_t offset : {0u, 24u, 40u, 200u, 208u})
        std::memcpy(onlyThose.data() + offset, record.data() + offset,
                    offset == 40u || offset == 208u ? 4 : 8);
    EXPECT_EQ(record, onlyThose) << "every other byte stays zero";
    EXPECT_GT(nonZero, 0);

    // Missing and broken values read as zero.
    basekit::CNode broken("FbhEed");
    // "viel" is text where a number is expected, and the other three leaves are absent. Both cases
    // have to end as zero.
    broken.AddLeaf("waermestrom", "viel");
    const FlatStation::tFloorHeatingRecord empty = FlatStation::floorHeatingRecord(broken);
    EXPECT_EQ(at<double>(empty, 0), 0.0);
    EXPECT_EQ(at<std::int32_t>(empty, 208), 0);
    EXPECT_EQ(at<std::int32_t>(empty, 40), 5);
}

TEST(FlatStationData, HeatingAndDrinkingWaterRecordsPlaceTheValues)
{
    // The reals run from 11 to 19 and the two flags are 1 and 2, so each number in the expected
    // lists below can be traced to one leaf.
    basekit::CNode hz("HzEed");
    hz.AddLeaf("Q", 11.0);
    hz.AddLeaf("Volumen1", 12.0);
    hz.AddLeaf("t_RL", 13.0);
    hz.AddLeaf("t_VL", 14.0);
    hz.AddLeaf("auslTemp_K_VL", 15.0);
    hz.AddLeaf("auslTemp_K_RL", 16.0);
    hz.AddLeaf("kv-Wert_HZ_Prim", 17.0);
    hz.AddLeaf("kv-Wert_HZ_Sek", 18.0);
    hz.AddLeaf("bKvWert_HZ_Prim", 1);
    hz.AddLeaf("bKvWert_HZ_Sek", 2);
    hz.AddLeaf("dpMax_HZ_Prim", 19.0);
    // Both layouts begin with these six entries after the application name. That gives the sizes
    // checked below: 1 + 6 + 13 = 20 for type 0 and 1 + 6 + 23 = 30 for type 1.
    const std::vector<std::pair<int, double>> head = {{1071, 1}, {1071, 0}, {1071, -1},
                                                      {1005, 0}, {1005, 0}, {1000, 0}};
    std::vector<std::pair<int, double>> type0 = head;
    type0.insert(type0.end(), {{1040, 11},
                               {1040, 12},
                               {1040, 13},
                               {1040, 14},
                               {1071, 0},
                               {1040, 15},
                               {1040, 16},
                               {1040, 17},
                               {1040, 18},
                               {1071, 1},
                               {1071, 2},
                               {1040, 0},
                               {1040, 19}});
    // Type 1 has no place for 15, 16, 18 and 19. The volume 12 moves behind five other entries,
    // and the temperatures 13 and 14 come near the end.
    std::vector<std::pair<int, double>> type1 = head;
    type1.insert(type1.end(), {{1040, 11}, {1040, 0},  {1071, 0}, {1040, 0},  {1040, 0}, {1040, 0},
                               {1040, 12}, {1040, 0},  {1040, 0}, {1071, 0},  {1071, 0}, {1071, 0},
                               {1005, 0},  {1000, 0},  {1000, 0}, {1040, 0},  {1040, 0}, {1040, 0},
                               {1040, 13}, {1040, 14}, {1071, 1}, {1040, 17}, {1040, 0}});
    const ResultBuffer zero = FlatStation::heatingRecord(hz, 0);
    ASSERT_EQ(zero.size(), 20u);
    EXPECT_EQ(zero[0].asString(), "TVX_HZ_BT");
    EXPECT_EQ(groups(zero), type0);
    const ResultBuffer one = FlatStation::heatingRecord(hz, 1);
    ASSERT_EQ(one.size(), 30u);
    EXPECT_EQ(groups(one), type1);

    basekit::CNode tw("TwEed");
    tw.AddLeaf("kv-Wert_PWC", 1.5);
    tw.AddLeaf("dp(Oeffn)_PWC", 2.5);
    tw.AddLeaf("kv-Wert_PWH", 3.5);
    tw.AddLeaf("PWH-Temperatur", 60.0);
    // The four leaves land in rows 18, 19, 22 and 30. The integers in rows 17, 26 and 27 do not
    // come from the node, and row 23 stays zero.
    const ResultBuffer water = FlatStation::drinkingWaterRecord(tw);
    ASSERT_EQ(water.size(), 31u);
    EXPECT_EQ(water[0].asString(), "TVX_TW_BT");
    // Row 1 is the name that groups() leaves out, so row 2 is g[0] and row 17 is g[15], which is
    // entry 16 of the record.
    const std::vector<std::pair<int, double>> g = groups(water);
    // The value of row n of the layout (row 1 is the application name).
    auto row = [&](std::size_t n) { return g[n - 2]; };
    EXPECT_EQ(row(17), (std::pair<int, double>{1071, 1}));
    EXPECT_EQ(row(18), (std::pair<int, double>{1040, 1.5}));
    EXPECT_EQ(row(19), (std::pair<int, double>{1040, 2.5}));
    EXPECT_EQ(row(22), (std::pair<int, double>{1040, 3.5}));
    EXPECT_EQ(row(23), (std::pair<int, double>{1040, 0}));
    EXPECT_EQ(row(26), (std::pair<int, double>{1071, 0}));
    EXPECT_EQ(row(27), (std::pair<int, double>{1071, 1}));
    EXPECT_EQ(row(30), (std::pair<int, double>{1040, 60}));
}

namespace {

// A heating module that keeps what it is handed, so that the test can count and compare the calls.
class FloorHeatingCalculation : public CQxRnHeizung2 {
public:
    int processEntity(const CString&, void*) override { return 0; }
    // A null answer is how this module says that it is not ready; the caller must take that as a
    // reason to pass nothing.
    void* queryObject(int) override { return ready ? this : nullptr; }
    CString getDataFolder() override { return {}; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    void setManifoldData(const CString& handle, const unsigned char* record) override
    {
        // The record arrives as a bare pointer without a length, so a full record's worth of bytes
        // is read. Copying it keeps the values for the checks after the call.
        handles.push_back(handle);
        std::memcpy(last.data(), record, last.size());
    }
    bool ready = true;
    std::vector<CString> handles;
    FlatStation::tFloorHeatingRecord last{};
};

} // namespace

TEST(FlatStationData, FloorHeatingValuesGoToAReadyHeatingModuleOnly)
{
    // The station is needed here just for its handle, so a plain line in a database will do.
    host::db::Database database;
    const host::db::ObjectId station = *database.appendToModelSpace(
        std::make_unique<host::db::Line>(host::geom::Point3d(), host::geom::Point3d(1, 0, 0)));
    basekit::CNode node("DrawStation");
    node.AddChild(CString("FbhEed"))->AddLeaf("waermestrom", 1800.0);
    FloorHeatingCalculation module;

    // No module: nothing happens (and nothing breaks).
    FlatStation::passFlatStationFbhData(node, station);
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&module));
    // The same registered module is switched between not ready and ready, so the pointer itself
    // stays set through both cases.
    module.ready = false;
    FlatStation::passFlatStationFbhData(node, station);
    EXPECT_TRUE(module.handles.empty()) << "a module that is not ready gets nothing";
    module.ready = true;
    FlatStation::passFlatStationFbhData(basekit::CNode("DrawStation"), station);
    EXPECT_TRUE(module.handles.empty()) << "a station without underfloor heating passes nothing";
    FlatStation::passFlatStationFbhData(node, station);
    // Unregistered before the first ASSERT: the module is a local object, and a failed ASSERT
    // leaves the test at once, which would keep a dangling pointer registered for later tests.
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
    ASSERT_EQ(module.handles.size(), 1u);
    EXPECT_EQ(module.handles[0], CString(station.handle().toString().c_str()));
    // The module must get the same bytes that floorHeatingRecord() builds from the child node,
    // with the heat flow 1800 at offset 0.
    EXPECT_EQ(module.last, FlatStation::floorHeatingRecord(*node.GetChild(CString("FbhEed"))));
    EXPECT_EQ(at<double>(module.last, 0), 1800.0);
}
