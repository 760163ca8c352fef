// The project tree for the load calculation: value formats, the leaves of rooms and components,
// the component table, and what it keeps from one capture to the next (keys taken over, the
// handle map, changed values, element numbers, the dumps kept across a save).
#include "housedesk/rooms/ProjektBaum.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <numbers>

namespace housedesk::rooms {
namespace {

using host::db::ObjectId;

// Checks CProjektBaum on two levels: its static formatting and matching functions, called without
// a drawing, and whole trees built in a private host drawing. The fixture makes the same small
// building each time from fresh records, with only the window's width left to the caller, so two
// captures differ in their handles and in one value. State passes from one tree to the next
// through drawing variables: a tree is reset, built and dumped, and the following tree finds the
// dump as its previous tree after its own reset. Keys are taken over after the new tree is built,
// and the changes are read once its root has been taken.
class HousedeskProjektBaum : public PrivateHostFixture {
protected:
    HousedeskProjektBaum() : PrivateHostFixture("housedesk_projektbaum") {}

    // The variable is written after the base class has set up. With the unit at 1.0, build's
    // lengths count as millimetres: a storey height of 2750 reads 2.75 in the leaves, and a floor
    // area of 20e6 reads 20.00.
    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        app::vars()->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    }

    // The name is set before the record is added. A null id marks the test as failed but is still
    // returned, because a fatal ASSERT cannot be used in a function that returns a value.
    static ObjectId record(tvxGTecBaseManager& manager, tvxGTecBaseRecord& r, const char* name)
    {
        r.setName(name);
        const ObjectId id = manager.add(r);
        EXPECT_FALSE(id.isNull());
        return id;
    }

    // One building down to a room with two outside walls of the same code, orientation and
    // area, and a window; every record made anew, as each capture does.
    struct Built {
        // These pointers lead into the tree given to build and own nothing, so whoever holds the
        // root must outlive them. components and componentIds run in parallel: 0 and 1 are the
        // walls, 2 is the window.
        CNode* room = nullptr;
        std::vector<CNode*> components;
        std::vector<ObjectId> componentIds;
    };
    // Each add call takes the node returned by the one before as its parent, so the levels have to
    // be made from the top down: building 1, section 2, storey 3, flat 4, room 5, component 6.
    static Built build(CProjektBaum& tree, double windowWidth)
    {
        Built b;
        tvxGTecGebaeudeRecord building;
        tvxGTecBauabschnittRecord section;
        tvxGTecGeschossRecord storeyRecord;
        tvxGTecWohnungRecord flat;
        tvxGTecRaumRecord roomRecord;
        CNode* root = tree.createRoot();
        CNode* g =
            tree.addGebaeude(record(tvxGTecGebaeudeManager::instance(), building, "Haus"), root);
        CNode* s = tree.addBauabschnitt(
            record(tvxGTecBauabschnittManager::instance(), section, "BA 1"), g);
        rooms::tGeschossInfo storey;
        storey.level = 0;
        storey.storeyHeight = 2750;
        storey.slabThickness = 200;
        storey.thirdLength = 2550;
        CNode* st = tree.addGeschoss(record(tvxGTecGeschossManager::instance(), storeyRecord, "EG"),
                                     s, storey);
        CNode* w = tree.addWohnung(record(tvxGTecWohnungManager::instance(), flat, "W1"), st);
        rooms::tRaumInfo room;
        room.roomData.m_roomNumber = "0.01";
        room.roomData.m_roomName = "Wohnen";
        room.roomData.m_heatingTemp = 20;
        room.netFloorArea = 20e6;
        room.netVolume = 50e9;
        b.room = tree.addRaum(record(tvxGTecRaumManager::instance(), roomRecord, "Wohnen"), w,
                              storey, room, ObjectId());
        // Both walls carry the same data on purpose: nothing but their order can tell them apart
        // when trees are matched. Each pass has its own record, so their ids differ all the same.
        for (int i = 0; i < 2; ++i) {
            rooms::tBauteilInfo wall;
            wall.kind = 3;
            wall.orientation = 3;
            wall.adjacency = 1;
            wall.area = 11e6;
            wall.name = "AW 36,5";
            tvxGTecRaumbauteilRecord part;
            b.componentIds.push_back(record(tvxGTecRaumbauteilManager::instance(), part, "AW"));
            b.components.push_back(tree.addRaumbauteil(b.componentIds.back(), b.room, wall));
        }
        // The window hangs on the room like the walls, not below one of them. Its name does not
        // reach the data leaf: the leaf test expects the standard outside window's style there.
        rooms::tSubbauteilInfo window;
        window.kind = 1;
        window.orientation = 3;
        window.width = windowWidth;
        window.height = 1250;
        window.name = "Transparent";
        tvxGTecRaumbauteilRecord part;
        b.componentIds.push_back(record(tvxGTecRaumbauteilManager::instance(), part, "AF"));
        b.components.push_back(tree.addRaumbauteil(b.componentIds.back(), b.room, window));
        return b;
    }
};

TEST(HousedeskProjektBaumFormats, NumbersKeysHashesAndNorth)
{
    // The first text is made of digits: "0.01" loses its dot and gives "001", while "12/3" ends at
    // the slash and gives "12". The second repeats the whole text for "A12b" and "0.01" but stays
    // "?" for "12/3" and "7".
    const struct {
        const char* number;
        const char* first;
        const char* second;
    } rows[] = {{"12/3", "12", "?"}, {"A12b", "12", "A12b"}, {"Flur", "?", "?"},
                {"", "?", "?"},      {"7", "7", "?"},        {"0.01", "001", "0.01"}};
    for (const auto& row : rows) {
        CString first;
        CString second;
        CProjektBaum::roomNumberTexts(row.number, first, second);
        EXPECT_EQ(first, CString(row.first)) << row.number;
        EXPECT_EQ(second, CString(row.second)) << row.number;
    }
    // The hash starts at 0; each character multiplies it by 33 and adds its code. Eight times "z"
    // would come to 5361932857040, and taking off 1248 · 2^32 leaves the 1813671632 expected
    // below.
    EXPECT_EQ(CProjektBaum::hashName(""), 0u);
    EXPECT_EQ(CProjektBaum::hashName("abc"), 108966u); // (97 · 33 + 98) · 33 + 99
    // Eight characters already pass 2^32: the hash wraps.
    EXPECT_EQ(CProjektBaum::hashName("zzzzzzzz"), 1813671632u);
    // The flag decides what zero means: with true it is an unknown value and becomes "?", with
    // false it is written as a number. Two decimals are kept, rounded.
    EXPECT_EQ(CProjektBaum::number(0.0, true), CString("?"));
    EXPECT_EQ(CProjektBaum::number(0.0, false), CString("0.00"));
    EXPECT_EQ(CProjektBaum::number(20.456, true), CString("20.46"));
    EXPECT_EQ(CProjektBaum::typeKey(""), CString("?"));
    EXPECT_EQ(CProjektBaum::typeKey("AW 36,5"), CString("#H#AW 36,5"));
    // The index grows by one for each 45 degrees clockwise, starting with 1 at π/2, and wraps
    // after 8 steps: π lies two steps the other way, 1 - 2 = -1, hence 7. DBL_MAX gives 0, which
    // none of the real directions here yields.
    EXPECT_EQ(CProjektBaum::northIndex(std::numbers::pi / 2), 1);
    EXPECT_EQ(CProjektBaum::northIndex(std::numbers::pi / 4), 2);
    EXPECT_EQ(CProjektBaum::northIndex(0.0), 3);
    EXPECT_EQ(CProjektBaum::northIndex(std::numbers::pi), 7);
    EXPECT_EQ(CProjektBaum::northIndex(DBL_MAX), 0);
}

TEST(HousedeskProjektBaumFormats, DataLeavesMatchWithinTheirRules)
{
    // The level selects the rule: 6 compares components, 5 rooms, 3 storeys.
    const auto gd = [](const char* a, const char* b, int level) {
        return CProjektBaum::sameGD(CLeaf("GD", a), CLeaf("GD", b), level);
    };
    EXPECT_TRUE(gd("AW", "AW", 6)) << "the same text";
    EXPECT_FALSE(gd("AW:3", "AW:4", 6)) << "five characters or fewer never match otherwise";
    EXPECT_TRUE(gd("AW:3:1:4.00:2.75:", "AW:3:1:4.00:2.75::?", 6)) << "equal beginnings";
    // The area is the sixth field. 11.00 and 11.009 differ by 0.009 and match, 11.02 is 0.02 away
    // and does not. The third field differs as well (1 and 2) without preventing the match,
    // whereas the second must agree.
    EXPECT_TRUE(gd("AW:3:1:::11.00:?", "AW:3:2:::11.009:?", 6)) << "area within 0.01";
    EXPECT_FALSE(gd("AW:3:1:::11.00:?", "AW:3:2:::11.02:?", 6));
    EXPECT_FALSE(gd("AW:3:1:::11.00:?", "AW:4:1:::11.00:?", 6)) << "another orientation";
    // At storey level all three numbers may be off a little: 0.005 each passes, 0.05 in the last
    // one alone fails. The same pair that passes here is refused at level 5.
    EXPECT_TRUE(gd("2.750:0.200:0.900", "2.755:0.195:0.905", 3));
    EXPECT_FALSE(gd("2.750:0.200:0.900", "2.750:0.200:0.950", 3));
    EXPECT_FALSE(gd("2.750:0.200:0.900", "2.755:0.195:0.905", 5)) << "rooms compare no values";

    // The first field is the number and the fourth the name. Rooms need both to agree, with "?"
    // fitting any number; a storey is decided by its number alone, and a building matches under
    // another name.
    const auto proEl = [](const char* a, const char* b, int level) {
        return CProjektBaum::sameProEl(CLeaf("ProEl", a), CLeaf("ProEl", b), level);
    };
    EXPECT_TRUE(proEl("12:?:?:Küche:?", "?:?:?:Küche:?", 5)) << "an unknown number";
    EXPECT_FALSE(proEl("12:?:?:Küche:?", "13:?:?:Küche:?", 5));
    EXPECT_FALSE(proEl("12:?:?:Küche:?", "12:?:?:Bad:?", 5));
    EXPECT_TRUE(proEl("?:?:?:Haus A:?", "?:?:?:Haus B:?", 1)) << "a renamed building";
    EXPECT_TRUE(proEl("0:?:?:EG:?", "0:?:?:Erdgeschoss:?", 3)) << "a storey by its level";
    EXPECT_FALSE(proEl("0:?:?:EG:?", "1:?:?:OG:?", 3));
}

TEST_F(HousedeskProjektBaum, RoomAndComponentLeavesAndTheComponentTable)
{
    CProjektBaum tree;
    const Built b = build(tree, 1010);
    const CString gd = b.room->GetLeaf("GD")->GetValue();
    // 20 °C; storey 2.75 m; 2.55 + 0.2; 20 m², 50 m³; no gross values, no loads; room type 36.
    EXPECT_EQ(gd, CString("20.00:?:?:2.75:?:?:2.75:20.00:50.00:?:?:?:?:25.00:?:?:?:36:?:?"));
    // The room number "0.01" fills two fields, its digits the first and its full text the third.
    // The second stays "?" until an element number is put there.
    EXPECT_EQ(b.room->GetLeaf("ProEl")->GetValue(), CString("001:?:0.01:Wohnen:?"));
    EXPECT_NE(b.room->GetChild(CString("CL_RAUM")), nullptr) << "cooled to 25 °C";

    // A wall of length 0: two empty texts and its area; an outside wall without a neighbour
    // temperature gets the addition for outside walls.
    const CNode* wall = b.components[0];
    // The type key stands in the eighth field, the one read from the window below; the sixth is
    // the area, 11e6 written as 11.00.
    EXPECT_EQ(wall->GetLeaf("GD")->GetValue(),
              CString("AW:3:1:::11.00:?:#H#AW 36,5:90.0:?:?:?:?:?:?:1:?:?:?:?:-0.00"));
    EXPECT_EQ(wall->GetLeaf("HLRbtZusatzdaten")->GetValue(), CString("?:?:?:?:?:?:0.1"));
    const CNode* window = b.components[2];
    const CString standard = app::translate("@generischer ADT-Stilname@Standard-Außenfenster");
    EXPECT_EQ(window->GetLeaf("GD")->GetField(8), CString("#H#" + standard.str()));
    EXPECT_EQ(window->GetLeaf("GD")->GetField(4), CString("1.01"));
    EXPECT_EQ(window->GetLeaf("HLRbtZusatzdaten"), nullptr) << "no neighbour temperature";

    CNode* table = tree.addBauteilTab();
    ASSERT_EQ(table->GetChildCount(), 4);
    const CNode* windows = table->GetChild(1);
    ASSERT_EQ(windows->GetChildCount(), 1);
    EXPECT_EQ(windows->GetChild(0)->GetLeaf("ProEl")->GetValue(),
              CString("?:?:F$NR2:" + standard.str() + ":?"));
    // The walls' style cannot be opened (no host wall): no entry although walls refer to it.
    EXPECT_EQ(table->GetChild(0)->GetChildCount(), 0);
    // Ownership of the table passes to the caller without a copy, so the raw pointer above stays
    // valid as long as the returned one lives.
    const std::unique_ptr<CNode> taken = tree.takeBauteilTab();
    EXPECT_EQ(taken.get(), table);
}

TEST_F(HousedeskProjektBaum, HandleMapTakesTheLaterKeyAndSkipsBrokenPairs)
{
    // Traced through: K1 gets A, K2 gets B, "nokey" has no colon and ":X" no key, so both are
    // passed over, then K1 is set to C. The empty token ends the reading before K3, leaving two
    // pairs.
    app::vars()->make_set("GM_HANDLE_DUMP", CString("K1:A;K2:B;nokey;:X;K1:C;;K3:D;"), 0);
    CProjektBaum tree;
    // A key or handle that is not in the map comes back unchanged, so K3 yields "K3" rather than
    // an empty text. The same holds for handle A, whose pair is gone once K1 leads to C.
    EXPECT_EQ(tree.keyToHandle("K1"), CString("C"));
    EXPECT_EQ(tree.keyToHandle("K2"), CString("B"));
    EXPECT_EQ(tree.keyToHandle("K3"), CString("K3")) << "parsing stops at the empty token";
    EXPECT_EQ(tree.handleToKey("B"), CString("K2"));
    EXPECT_EQ(tree.handleToKey("A"), CString("A")) << "overwritten";
    EXPECT_EQ(tree.handleMap().size(), 2u);
}

TEST_F(HousedeskProjektBaum, ASecondCaptureKeepsTheKeysAndTheDumpSurvivesASave)
{
    CProjektBaum first;
    first.reset();
    const Built one = build(first, 1010);
    // The general project data must be in the tree before storeDumps, since the dump is later
    // compared with the complete tree handed over.
    first.addAllgProdaten(first.root(), 20e6, 18000, 20e6);
    std::vector<CString> keys;
    for (const CNode* c : one.components)
        keys.push_back(c->GetLeaf("Cad2D")->GetField(1));
    first.storeDumps();
    CString stored;
    first.root()->WriteToString(stored, false, false, true, 0, ':');
    // From here the returned pointer owns the nodes that `one` points to; it has to live to the
    // end of the test, where the room's key is read once more.
    const std::unique_ptr<CNode> handedOut = first.takeRoot(false);
    ASSERT_NE(handedOut, nullptr);

    // Saved and read back: the dump is the tree handed over.
    const std::filesystem::path file = m_dir / "baum.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(*host::db::workingDatabase(), file).ok());
    auto reread = host::dxf::readDxfFile(file);
    ASSERT_TRUE(reread);
    // Bound to the database read from the file, so the dump must really have gone through the save
    // and is not taken from the open drawing.
    TARVEXVARS reopened(reread->get());
    EXPECT_EQ(reopened.getString("GM_PROJECT_DUMP", 0), stored);
    CNode* parsed = nullptr;
    ASSERT_TRUE(
        basekit::TreeItems::ReadFromString(reopened.getString("GM_PROJECT_DUMP", 0), parsed, 0));
    const std::unique_ptr<CNode> owned(parsed);
    EXPECT_TRUE(*parsed == *handedOut);

    // A second capture: new records, a wider window. Every component keeps its key, the map
    // leads each key to the new handle, the window's changed width is reported.
    CProjektBaum second;
    // Reset comes before build: it provides the previous tree, without which the takeover has no
    // old keys to match against.
    second.reset();
    ASSERT_NE(second.previousTree(), nullptr);
    const Built two = build(second, 1260);
    second.takeOverCad2DKeys();
    for (std::size_t i = 0; i < two.components.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(two.components[i]->GetLeaf("Cad2D")->GetValue(), keys[i]);
        // Guards the check above: if the new records happened to get the old handles, equal keys
        // would prove nothing.
        EXPECT_NE(keys[i], handleStringFromObjId(two.componentIds[i]));
        EXPECT_EQ(second.keyToHandle(keys[i]), handleStringFromObjId(two.componentIds[i]));
    }
    // With true the components also receive "UpdGD" leaves. Only changed fields hold a value
    // there, the others "?": the width 1260 shows as 1.26 in field 4, while the unchanged kind in
    // field 1 is "?".
    const std::unique_ptr<CNode> updated = second.takeRoot(true);
    const CLeaf* windowUpdate = two.components[2]->GetLeaf("UpdGD");
    ASSERT_NE(windowUpdate, nullptr);
    EXPECT_EQ(windowUpdate->GetField(4), CString("1.26"));
    EXPECT_EQ(windowUpdate->GetField(1), CString("?"));
    const CLeaf* wallUpdate = two.components[0]->GetLeaf("UpdGD");
    ASSERT_NE(wallUpdate, nullptr);
    EXPECT_EQ(wallUpdate->GetValue(), CString()) << "unchanged: an empty leaf";

    // The calculation side's element numbers (the second value of its "ProEl" leaves) on the
    // tree it received: the room by its data, the two equal walls in order, each once.
    CProjektBaum service;
    service.reset();
    // A deep copy, so that the numbers written below do not touch the tree that `one` still reads.
    CNode request(*handedOut);
    // The five steps lead through building, section, storey, flat and room.
    CNode* room = request.GetChild(0)->GetChild(0)->GetChild(0)->GetChild(0)->GetChild(0);
    ASSERT_EQ(room->GetName(), CString("RAUM"));
    room->GetLeaf("ProEl")->SetField(2, "5");
    // The cooled room's extra node comes first, which moves the two walls to children 1 and 2.
    ASSERT_EQ(room->GetChild(0)->GetName(), CString("CL_RAUM"));
    room->GetChild(1)->AddLeaf("ProEl", CString("?:7:?:AW:?"));
    room->GetChild(2)->AddLeaf("ProEl", CString("?:8:?:AW:?"));
    std::map<int, CString> numbers;
    service.mapRequestTree(&request, numbers);
    EXPECT_EQ(numbers[5], one.room->GetLeaf("Cad2D")->GetField(1));
    // Both walls fit either number by their data; if a matched wall could be used again, 8 would
    // also lead to the first key.
    EXPECT_EQ(numbers[7], keys[0]);
    EXPECT_EQ(numbers[8], keys[1]);
}

} // namespace
} // namespace housedesk::rooms
