// Scheme records: slots, positions, sections, data blocks, symbol types and block classes,
// strand lanes and the extents record.
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgSymbol.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

using namespace SG;

namespace {

// Makes the starting side for the slot tests. Each symbol's block name carries its first slot
// number, so the symbol of slot 5 is "S_5" and can still be recognised after its slot has changed.
// Symbols are added in the order given, so callers list the slots in ascending order.
tStrangSide sideWithSlots(std::initializer_list<int> slots)
{
    tStrangSide side;
    for (int slot : slots) {
        tSymbol symbol;
        symbol.setBlockName(CString("S_") + CString(std::to_string(slot)));
        symbol.slot = slot;
        side.symbols.Add(symbol);
    }
    return side;
}

// Reads the slots in array order without sorting them, so a comparison with an expected list also
// checks that the array stayed ordered by slot.
std::vector<int> slotsOf(const tStrangSide& side)
{
    std::vector<int> slots;
    for (const tSymbol& s : side.symbols)
        slots.push_back(s.slot);
    return slots;
}

} // namespace

// Slot numbers may have gaps, so what happens depends on whether the slot is taken. With {0, 2,
// 5}, slot 2 is taken: 2 and 5 move to 3 and 6. With {0, 1, 5}, slot 2 is free: the new symbol
// goes into the gap and 5 stays where it is.
TEST(SgRecords, InsertSlotPushesATakenSlotOutwardsAndFillsAFreeOne)
{
    struct Row {
        std::initializer_list<int> before;
        int slot;
        std::vector<int> after;
        // Index in the symbols array, not a slot number: slot 7 added to {0, 1} lands at index 2.
        int newIndex;
    };
    const Row rows[] = {
        {{0, 2, 5}, 2, {0, 2, 3, 6}, 1},
        {{0, 1, 5}, 2, {0, 1, 2, 5}, 2},
        {{}, 3, {3}, 0},
        {{0, 1}, 7, {0, 1, 7}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        tStrangSide side = sideWithSlots(row.before);
        EXPECT_EQ(side.insertSlot(row.slot), row.newIndex);
        EXPECT_EQ(slotsOf(side), row.after);
        EXPECT_FALSE(side.symbols[row.newIndex].hasBlockName()) << "the new slot is empty";
    }
    // The symbol that stood in the slot moved with its block.
    tStrangSide side = sideWithSlots({0, 2, 5});
    side.insertSlot(2);
    // The slots are now 0, 2, 3 and 6, so index 1 is the new empty symbol and the two symbols that
    // moved follow at indexes 2 and 3.
    EXPECT_EQ(side.symbols[2].BlockName, "S_2");
    EXPECT_EQ(side.symbols[3].BlockName, "S_5");
}

// With shift, later slots move down by one even if the removed slot was free: {0, 1, 5} without
// slot 2 becomes {0, 1, 4}. Without shift only the symbol itself goes and the others keep their
// numbers. A slot beyond the last one changes nothing.
TEST(SgRecords, RemoveSlotShiftsLaterSlotsAcrossGaps)
{
    struct Row {
        std::initializer_list<int> before;
        int slot;
        bool shift;
        std::vector<int> after;
    };
    const Row rows[] = {
        {{0, 2, 5}, 2, true, {0, 4}},  {{0, 1, 5}, 2, true, {0, 1, 4}},
        {{0, 2, 5}, 2, false, {0, 5}}, {{0, 1, 5}, 2, false, {0, 1, 5}},
        {{0, 1}, 9, true, {0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.slot << " shift " << row.shift);
        tStrangSide side = sideWithSlots(row.before);
        side.removeSlot(row.slot, row.shift);
        EXPECT_EQ(slotsOf(side), row.after);
    }
}

TEST(SgRecords, SlotAccessSwapAndAppend)
{
    tStrangSide side = sideWithSlots({0, 3});
    EXPECT_EQ(side.findSlot(3), 1);
    EXPECT_EQ(side.findSlot(2), -1);

    const tSymbol& empty = side.getSymbolOrEmpty(2);
    EXPECT_FALSE(empty.hasBlockName());
    EXPECT_EQ(&empty, &side.getSymbolOrEmpty(7)) << "one shared empty symbol";
    // The reference is stripped before the test for const because a reference type itself never
    // counts as const; without that step the assertion would fail even for a const result.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(side.getSymbolOrEmpty(0))>>,
                  "nobody may change the shared empty symbol");
    EXPECT_EQ(side.symbols.GetSize(), 2) << "looking creates nothing";

    // Unlike getSymbolOrEmpty, this access creates the symbol of a free slot, and puts it in slot
    // order between 0 and 3 rather than at the end.
    tSymbol& created = side.getSymbolInSlot(2);
    EXPECT_EQ(created.slot, 2);
    EXPECT_EQ(slotsOf(side), (std::vector<int>{0, 2, 3}));

    // The symbols trade places but the slot numbers stay ascending in the array: "S_3" now stands
    // at index 0 in slot 0, and "S_0" at index 2 in slot 3.
    side.swapSlots(0, 3);
    EXPECT_EQ(side.symbols[0].BlockName, "S_3");
    EXPECT_EQ(side.symbols[2].BlockName, "S_0");
    EXPECT_EQ(slotsOf(side), (std::vector<int>{0, 2, 3}));
    side.swapSlots(0, 9); // a free slot: nothing happens
    EXPECT_EQ(side.symbols[0].BlockName, "S_3");

    tSymbol extra;
    extra.setBlockName("H_11");
    // The result is the array index, while the slot is one past the highest used: after slots 0, 2
    // and 3 the symbol gets index 3 and slot 4. On an empty side both are 0.
    EXPECT_EQ(side.appendSymbol(extra), 3);
    EXPECT_EQ(side.symbols[3].slot, 4);
    tStrangSide emptySide;
    EXPECT_EQ(emptySide.appendSymbol(extra), 0);
    EXPECT_EQ(emptySide.symbols[0].slot, 0);
}

// Slots count outwards from the strand. On side 0 a higher slot therefore lies further left and
// sorts first, while on side 1 a higher slot sorts later.
TEST(SgRecords, PositionsOrderFromLeftToRight)
{
    // On one strand: side 0 slot 3, side 0 slot 1, side 1 slot 0, side 1 slot 2.
    const tSymbolPos ordered[] = {{0, 1, 0, 3}, {0, 1, 0, 1}, {0, 1, 1, 0}, {0, 1, 1, 2}};
    // Comparing every pair in both directions also shows that swapping the arguments flips the
    // sign and that a position equals itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(::testing::Message() << i << " vs " << j);
            EXPECT_EQ(tSymbolPos::compareOrder(ordered[i], ordered[j]), i < j ? -1 : i > j ? 1 : 0);
        }
    // The four numbers are storey, strand, side and slot. Strand 0 comes before strand 1 whatever
    // the storey and side say.
    EXPECT_EQ(tSymbolPos::compareOrder({5, 0, 1, 9}, {0, 1, 0, 9}), -1) << "strand first";
    // Slots are ordered only on sides 0 and 1; on side 2 the different slots 1 and 5 compare as
    // equal.
    EXPECT_EQ(tSymbolPos::compareOrder({0, 0, 2, 1}, {0, 0, 2, 5}), 0) << "no real side";
    // The strand itself is passed as a position with side and slot -1. On the same strand the
    // symbol's side decides; on another strand the strand number does, so a symbol right of strand
    // 0 still lies before strand 1.
    EXPECT_EQ(tSymbolPos::compareToStrang({0, 1, 0, 0}, {0, 1, -1, -1}), -1);
    EXPECT_EQ(tSymbolPos::compareToStrang({0, 1, 1, 0}, {0, 1, -1, -1}), 1);
    EXPECT_EQ(tSymbolPos::compareToStrang({0, 0, 1, 0}, {0, 1, -1, -1}), -1);

    EXPECT_TRUE(tSymbolPos(0, 0, 1, 0).isValid());
    EXPECT_FALSE(tSymbolPos(0, 0, 2, 0).isValid());
    EXPECT_FALSE(tSymbolPos(0, 0, -1, 0).isValid());
    EXPECT_FALSE(tSymbolPos().isValid());
}

// One table serves functions with different ranges: sides are 0 and 1, connection modes 0 to 5.
// Outside its range a function answers with a neutral 0 for a direction or -1 for a side or mode.
// Mirroring swaps 0 with 2 and 3 with 5, and leaves 1 and 4 as they are.
TEST(SgRecords, SidesAndConnectionModes)
{
    struct Row {
        int value, direction, inward, opposite, connDirection, mirrored;
    };
    const Row rows[] = {
        {0, -1, 1, 1, -1, 2}, {1, 1, -1, 0, 0, 1}, {2, 0, 0, -1, 1, 0},   {3, 0, 0, -1, -1, 5},
        {4, 0, 0, -1, 0, 4},  {5, 0, 0, -1, 1, 3}, {-1, 0, 0, -1, 0, -1}, {6, 0, 0, -1, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(getSideDirection(r.value), r.direction);
        EXPECT_EQ(getInwardDirection(r.value), r.inward);
        EXPECT_EQ(getOppositeSide(r.value), r.opposite);
        EXPECT_EQ(getConnModeDirection(r.value), r.connDirection);
        EXPECT_EQ(mirrorConnMode(r.value), r.mirrored);
    }
    // If the first two arguments are equal, the modes must be equal too. If they differ, one mode
    // must be the mirror image of the other: 3 matches 5 but not 3.
    EXPECT_TRUE(connModesMatch(0, 0, 3, 3));
    EXPECT_TRUE(connModesMatch(0, 1, 3, 5));
    EXPECT_FALSE(connModesMatch(0, 1, 3, 3));
    EXPECT_FALSE(connModesMatch(1, 1, 0, 2));
}

// The section lane is -1 for a medium that has no size of its own, while the medium lane still
// gives a usable index. Medium 0x2 shares section lane 0 but has medium lane 1. Adding bit 0x400
// removes the section lane and keeps the medium lane: 0x20 and 0x420 both give 2.
TEST(SgRecords, SectionAndMediumLanesDifferForTheReturn)
{
    struct Row {
        int medium, sectionLane, mediumLane;
    };
    const Row rows[] = {{0x1, 0, 0},    {0x2, 0, 1},    {0x8, 0, 0},    {0x10, 1, 1},
                        {0x20, 2, 2},   {0x80, 0, 0},   {0x2000, 0, 0}, {0x4, -1, 0},
                        {0x410, -1, 1}, {0x402, -1, 1}, {0x420, -1, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.medium);
        EXPECT_EQ(getSectionLane(r.medium), r.sectionLane);
        EXPECT_EQ(getMediumLane(r.medium), r.mediumLane);
    }
}

TEST(SgRecords, SectionValuesMergeAndAccumulate)
{
    tSection plain;
    EXPECT_FALSE(plain.hasData(0x8));
    tSection warmDim;
    warmDim.Dim[1] = 20;
    EXPECT_TRUE(warmDim.hasValue(0x10));
    EXPECT_FALSE(warmDim.hasValue(0x8)) << "the cold lane has no size";
    EXPECT_TRUE(warmDim.hasValue(0x4)) << "a medium without lane takes any size";
    tSection ownMaterial;
    // MatInd is still -1 at this point, so switching off the default material alone does not make
    // the section count as filled.
    ownMaterial.UseDefaultMat = 0;
    EXPECT_FALSE(ownMaterial.hasData(0x8)) << "own material without an index is no value";
    ownMaterial.MatInd = 2;
    EXPECT_TRUE(ownMaterial.hasData(0x8));
    tSection sewer;
    sewer.Sewerage[0] = 1;
    EXPECT_TRUE(sewer.hasData(0x80));

    tSection a;
    a.Length = 1.5;
    a.AddBend90Count = 1;
    a.Dim[0] = 15;
    a.Dim[2] = 40;
    tSection b;
    b.Length = 2;
    b.AddBend90Count = 2;
    b.UseDefaultMat = 0;
    b.MatInd = 3;
    b.Dim[0] = 25;
    b.Dim[2] = 10;
    b.Sewerage[0] = 4;
    b.Sewerage[3] = 9;
    tSection merged = a;
    // Merging keeps the larger size of each lane, 25 from b in lane 0 and 40 from a in lane 2, and
    // takes over b's own material. Length and bend count stay those of a; adding them up is the
    // job of accumulate.
    merged.merge(b, false);
    EXPECT_EQ(merged.AddBend90Count, 1);
    EXPECT_EQ(merged.UseDefaultMat, 0);
    EXPECT_EQ(merged.MatInd, 3);
    EXPECT_EQ(merged.Dim[0], 25);
    EXPECT_EQ(merged.Dim[2], 40);
    EXPECT_EQ(merged.Length, 1.5);
    a.accumulate(b);
    EXPECT_EQ(a.Length, 3.5);
    EXPECT_EQ(a.AddBend90Count, 3);
    EXPECT_EQ(a.Sewerage[0], 4);
    EXPECT_EQ(a.Sewerage[3], 9);

    a.drawnIds.lead = 5;
    // The id of the drawn entity must go as well, or the emptied section would still refer to a
    // drawn line.
    a.reset();
    EXPECT_EQ(a.Length, 0);
    EXPECT_EQ(a.MatInd, -1);
    EXPECT_EQ(a.UseDefaultMat, 1);
    EXPECT_EQ(a.drawnIds.lead, 0);
    EXPECT_EQ(a.Sewerage[0], 4) << "reset leaves the sewerage values";
}

// A plain signed addition would overflow, which is undefined behaviour in C++. The sum is
// therefore held at the limits: twice 2147483000 gives 2147483647, and the smallest value plus -1
// stays the smallest. The largest plus the smallest fits and gives exactly -1.
TEST(SgRecords, BendCountsFromAFileStopAtTheLargestCountInsteadOfWrapping)
{
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t a, b, sum;
    };
    for (const Case& c :
         {Case{2, 3, 5}, Case{most, 1, most}, Case{most, most, most},
          Case{2147483000, 2147483000, most}, Case{least, -1, least}, Case{most, least, -1}}) {
        tSection section;
        section.AddBend90Count = c.a;
        tSection other;
        other.AddBend90Count = c.b;
        section.accumulate(other);
        EXPECT_EQ(section.AddBend90Count, c.sum) << c.a << " + " << c.b;
    }
}

TEST(SgRecords, RangesAndTriStates)
{
    tRange range;
    EXPECT_FALSE(range.isValid());
    // The first value sets both bounds, so a fresh range does not stretch from some start value to
    // 4. Both bounds belong to the range, as the check with 9 shows.
    range.extend(4);
    EXPECT_EQ(range.min, 4);
    EXPECT_EQ(range.max, 4);
    range.extend(2);
    range.extend(9);
    EXPECT_EQ(range.min, 2);
    EXPECT_EQ(range.max, 9);
    EXPECT_TRUE(range.contains(9));
    EXPECT_FALSE(range.contains(10));

    tStrang strang;
    EXPECT_EQ(strang.PipesPos[0], 0);
    EXPECT_EQ(strang.PipesPos[1], 0);
    strang.setPipesPos(2);
    EXPECT_EQ(strang.PipesPos[0], 2);
    EXPECT_EQ(strang.PipesPos[1], 0) << "temperature-optimised keeps the ceiling position";
    strang.setPipesPos(1);
    EXPECT_EQ(strang.PipesPos[1], 1);
    EXPECT_EQ(strang.sides[0].direction, -1);
    EXPECT_EQ(strang.sides[1].direction, 1);
    EXPECT_EQ(strang.sides[1].side, 1);

    tStorey storey;
    EXPECT_EQ(storey.Deckendicke, 200);
    EXPECT_EQ(storey.Height + storey.Bodenaufbau + storey.Abhangdecke, 0);
}

// The old number is removed by cutting characters from the end as long as they occur in the old
// mode's text, then the new number is appended. "Radiator11" with old mode 1 thus loses both
// digits and becomes "Radiator4". ConnMode itself changes for other symbols too, even though their
// name stays.
TEST(SgRecords, ConnModeRewritesTheTrailingNumberOfRadiatorsAndTPieces)
{
    struct Row {
        const char* name;
        int oldMode, newMode;
        const char* expected;
    };
    const Row rows[] = {
        {"Radiator0", 0, 3, "Radiator3"},
        {"Radiator2", 0, 3, "Radiator23"}, // "2" is not in the old mode's text
        {"Radiator", -1, 1, "Radiator1"},
        {"Radiator11", 1, 4, "Radiator4"},
        {"TPeace5", 5, 3, "TPeace3"},
        {"S_461", 0, 3, "S_461"}, // other symbols keep their name
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tSymbol symbol;
        symbol.setBlockName(r.name);
        symbol.ConnMode = r.oldMode;
        symbol.setConnMode(r.newMode);
        EXPECT_EQ(symbol.BlockName, r.expected);
        EXPECT_EQ(symbol.ConnMode, r.newMode);
    }
}

TEST(SgRecords, CopiedSymbolsOwnTheirDataAndParts)
{
    tSymbol radiator;
    radiator.setBlockName("Radiator1");
    radiator.getRadiatorData()->heatOutput = 1200;
    setRadiatorText(radiator.getRadiatorData()->roomName, 64, "Bad");
    tSymbol part;
    part.setBlockName("S_VALVE");
    radiator.appendSubElement(part);
    radiator.getOwnProps().Height = 300;

    tSymbol copy(radiator);
    // The copy's data block, sub-elements and own properties are each changed in turn, since
    // sharing any one of them would let an edit of the copy reach the original.
    copy.getRadiatorData()->heatOutput = 900;
    copy.getSubElements()->symbols[0].setBlockName("H_701");
    copy.getOwnProps().Height = 5;
    EXPECT_EQ(radiator.getRadiatorData()->heatOutput, 1200);
    EXPECT_EQ(radiatorText(radiator.getRadiatorData()->roomName, 64), "Bad");
    EXPECT_EQ(radiator.getSubElements()->symbols[0].BlockName, "S_VALVE");
    EXPECT_EQ(radiator.findOwnProps()->Height, 300);
    EXPECT_NE(copy.getDataBlock(), radiator.getDataBlock());

    tSymbol target;
    target.slot = 7;
    // The slot is the target's place on its side, so it stays 7 while name, data block and block
    // length come from the radiator.
    tSymbol::assignKeepSlot(target, radiator);
    EXPECT_EQ(target.slot, 7);
    EXPECT_EQ(target.BlockName, "Radiator1");
    EXPECT_EQ(target.getDataLength(), 626);

    radiator.slot = 2;
    radiator.clear();
    EXPECT_FALSE(radiator.hasBlockName());
    EXPECT_EQ(radiator.getDataBlock(), nullptr);
    EXPECT_FALSE(radiator.hasSubElements());
    EXPECT_FALSE(radiator.hasOwnProps());
}

// A symbol holds at most one data block. The typed getter creates it with its defaults on first
// request, and the length tells the kinds apart: 224, 8, 24 and 88 bytes here.
TEST(SgRecords, DataBlocksStartWithTheirDefaults)
{
    tSymbol symbol;
    EXPECT_EQ(symbol.getDataBlock(), nullptr);
    EXPECT_EQ(symbol.getFHManifoldData()->valid, 1);
    EXPECT_EQ(symbol.getDataLength(), 224);
    EXPECT_EQ(symbol.getFHManifoldData()->circuits, 0);
    symbol.freeDataBlock();
    // This pointer reaches into the symbol's block, so it must not be used once a getter for
    // another kind has replaced that block.
    const std::int32_t* tank = symbol.getHotWaterTankData();
    EXPECT_EQ(tank[0], 0);
    EXPECT_EQ(tank[1], 1);
    EXPECT_EQ(symbol.getDataLength(), 8);
    // Asking for another kind replaces the block instead of reading past its end.
    EXPECT_EQ(symbol.getGasMeterData()->regulatorGs, 0);
    EXPECT_EQ(symbol.getDataLength(), 24);
    const tHouseConnData& house = *symbol.getHouseConnData();
    EXPECT_EQ(symbol.getDataLength(), 88);
    EXPECT_EQ(house.minPressure, 800000);
    EXPECT_EQ(house.reducerSetting, 400000);
    EXPECT_EQ(house.boosterSetting, 400000);
    EXPECT_EQ(house.pipeLoss, 20000);
    EXPECT_EQ(house.meterLoss, 65000);
    EXPECT_EQ(house.reducerFilterLoss, 40000);
    EXPECT_EQ(house.filter, 1);
    EXPECT_EQ(house.reducer, 1);
    EXPECT_EQ(house.booster, 0);
}

// Mode 0 subtracts pipe and meter loss: 800000 - 20000 - 65000 = 715000. Mode 1 takes the minimum
// pressure as it is. Mode 2 has no operating pressure and gets its lift from the booster setting.
// The reducer's drop is the pressure before it less its setting plus the filter loss, 355000 in
// the first row; in mode 2 it is 0 unless the booster flag is set.
TEST(SgRecords, HouseConnectionPressures)
{
    struct Row {
        int mode;
        int booster;
        double operating, lift, drop;
    };
    // Defaults: minimum 800000, pipe loss 20000, meter loss 65000, reducer 400000,
    // booster 400000, reducer and filter loss 40000.
    const Row rows[] = {
        {0, 0, 715000, 0, 715000 - 400000 + 40000},
        {1, 0, 800000, 0, 800000 - 400000 + 40000},
        {2, 0, 0, 400000, 0},
        {2, 1, 0, 400000, 400000 - 400000 + 40000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " booster " << r.booster);
        tHouseConnData data;
        data.mode = r.mode;
        data.booster = r.booster;
        EXPECT_EQ(data.getOperatingPressure(), r.operating);
        EXPECT_EQ(data.getBoosterLift(), r.lift);
        EXPECT_EQ(data.getReducerPressureDrop(), r.drop);
    }
    tHouseConnData low;
    // The losses of 85000 exceed this pressure, so the difference of -35000 is raised to 0.
    low.minPressure = 50000;
    EXPECT_EQ(low.getOperatingPressure(), 0) << "never below 0";
}

// A known name decides both values and wins over its prefix: "S_VALVE" has class 3, not the 16 of
// other "S_" names. Otherwise the prefix gives the class, and a name without a known prefix gets
// 112, which is 16 + 32 + 64. Matching is case-sensitive, so "radiatorX" is no radiator, and an
// empty name has no class at all.
TEST(SgRecords, BlockNamesGiveTypeAndClass)
{
    struct Row {
        const char* name;
        int type, blockClass;
    };
    const Row rows[] = {
        {"Radiator13", 31, 32},
        {"TPeace3", 1, 0},
        {"ConnType_VL", 14, 1},
        {"S_WC", 0, 16},
        {"EN806_WC", 0, 16},
        {"H_Kessel", 0, 32},
        {"G_Herd", 0, 64},
        {"X_Beliebig", 0, 112},
        {"S_VALVE", 38, 3},
        {"radiatorX", 0, 112},
        {"HouseConnection", 13, 8},
        {"S_461", 0, 16},
        {"X_DWH_V", 11, 64},
        {"WoSt", 45, 48},
        {"X_KWH_V", 50, 72},
        {"X_TE_SIB_V", 35, 0},
        {"FHManifold", 36, 32},
        {"MultiGasMeter", 53, 0},
        {"X_GZZ_AEHDRGGS", 51, 1},
        {"G_FLUEBEH2_TRF", 58, 1},
        {"S_Auslaufventil_5LU", 20, 16},
        {"SVGW_TEKomponente_dezentral", 25, 8},
        {"H_MAG2", 40, 0},
        {"G_LA", 57, 64},
        {"", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(getSymbolTypeOfName(r.name), r.type);
        EXPECT_EQ(getBlockClassOfName(r.name), r.blockClass);
        // Asked twice, the cached answer is the same.
        EXPECT_EQ(getBlockClassOfName(r.name), r.blockClass);
    }
    tSymbol symbol;
    EXPECT_EQ(symbol.setBlockName("S_VALVE"), 38);
    // Class 3 is made of the bits 1 and 2, so bit 2 is found and bit 16 is not.
    EXPECT_TRUE(symbol.hasBlockClass(2));
    EXPECT_FALSE(symbol.hasBlockClass(16));
    EXPECT_TRUE(isSameHeaterKind(11, 21));
    EXPECT_TRUE(isSameHeaterKind(21, 11));
    EXPECT_TRUE(isSameHeaterKind(35, 35));
    EXPECT_FALSE(isSameHeaterKind(11, 10));
}

TEST(SgRecords, LaneRunGrowsWithPositionsAndIsCutAtGaps)
{
    tStrangLane lane;
    // The reset run is inside out, from DBL_MAX to -DBL_MAX, so the first position added becomes
    // both its start and its end without a special case.
    lane.reset();
    ASSERT_EQ(lane.run.size(), 1u);
    EXPECT_EQ(lane.run[0].m_start.y, DBL_MAX);
    EXPECT_EQ(lane.run[0].m_end.y, -DBL_MAX);
    lane.addPosition(5);
    lane.addPosition(2);
    lane.addPosition(5);
    EXPECT_EQ(lane.getRun().m_start.y, 2);
    EXPECT_EQ(lane.getRun().m_end.y, 5);
    EXPECT_EQ(lane.positions, (std::vector<double>{2, 5}));
    // The gap lies inside the run from 2 to 5, so the run is split into 2 to 3 and 4 to 5.
    lane.cutGap(3, 4);
    ASSERT_EQ(lane.run.size(), 2u);
    EXPECT_EQ(lane.run[0].m_start.y, 2);
    EXPECT_EQ(lane.run[0].m_end.y, 3);
    EXPECT_EQ(lane.run[1].m_start.y, 4);
    EXPECT_EQ(lane.run[1].m_end.y, 5);
    lane.cutGap(8, 9); // outside the run
    EXPECT_EQ(lane.run.size(), 2u);
}

TEST(SgRecords, ExtentsRecordReadsTheNewAndTheOldForm)
{
    tSchemeExtents written;
    written.extents = host::geom::Extents3d({1, 2, 0}, {300, 400, 0});
    written.handle = "2A";
    written.pointFlag = 1;
    written.point = {50, 60, 0};
    RESBUFCLASS list;
    ASSERT_EQ(written.toResbuf(list), 1);
    std::vector<int> codes;
    for (const auto& item : list.Items())
        codes.push_back(item.code);
    EXPECT_EQ(codes, (std::vector<int>{10, 10, 300, 290, 10}));

    tSchemeExtents read;
    // The stored list carries no version of its own, so the reader must be told which item codes
    // to expect before fromResbuf is called: 1 for the codes written above, 0 for the 5000 codes
    // of the old form.
    read.m_storedVersion = 1;
    list.Rewind();
    ASSERT_EQ(read.fromResbuf(list), 1);
    EXPECT_EQ(read.extents, written.extents);
    EXPECT_EQ(read.handle, "2A");
    EXPECT_EQ(read.pointFlag, 1);
    EXPECT_EQ(read.point, host::geom::Point3d(50, 60, 0));

    struct Row {
        const char* name;
        std::vector<int> codes;
        int result;
        const char* handle;
        int flag;
    };
    // Both corners are required and must come first; otherwise reading returns 0. The items after
    // them are optional, and one that is left out keeps its default without hiding the next: in
    // "no handle" the flag is still read.
    const Row rows[] = {
        {"corners only", {5009, 5009}, 1, "", 0},
        {"all items", {5009, 5009, 5005, 5003, 5009}, 1, "1F", 1},
        {"no handle", {5009, 5009, 5003}, 1, "", 1},
        {"no second corner", {5009, 5005}, 0, "", 0},
        {"no first corner", {5005, 5009, 5009}, 0, "", 0},
        {"empty", {}, 0, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RESBUFCLASS old;
        for (int code : r.codes) {
            if (code == 5009)
                old.Add(code, host::geom::Point3d(7, 8, 0));
            else if (code == 5005)
                old.Add(code, "1F");
            else
                old.Add(code, 1);
        }
        tSchemeExtents e;
        e.m_storedVersion = 0;
        EXPECT_EQ(e.fromResbuf(old), r.result);
        if (r.result) {
            EXPECT_EQ(e.handle, r.handle);
            EXPECT_EQ(e.pointFlag, r.flag);
        }
    }

    written.widenY(-5);
    EXPECT_EQ(written.extents.minPoint().y, -5);
    EXPECT_EQ(written.widenY(1000), -5);
    EXPECT_EQ(written.extents.maxPoint().y, 1000);
    written.clear();
    EXPECT_TRUE(written.extents.isEmpty());
    EXPECT_EQ(written.pointFlag, 0);
}

TEST(SgRecords, FixedTextFieldsAreCutAtTheirWidth)
{
    tFbhVerteilerData data{};
    data.SetName(CString(std::string(100, 'x')));
    // The field has 80 bytes, the last one kept for the terminator. In the second case "ä" needs
    // two bytes in UTF-8, and 78 + 2 would pass the 79 available.
    EXPECT_EQ(data.GetName().GetLength(), 79);
    EXPECT_EQ(data.name[79], '\0');
    // A multi-byte character that would not fit whole is left out.
    data.SetName(CString(std::string(78, 'x') + "ä"));
    EXPECT_EQ(data.GetName(), CString(std::string(78, 'x')));

    char16_t field[5];
    // The width counts UTF-16 units including the terminator, so a field of 5 holds four
    // characters. The shorter text written next must end with its own terminator, or the rest of
    // "ABCD" would show behind it.
    setRadiatorText(field, 5, "ABCDEFG");
    EXPECT_EQ(radiatorText(field, 5), "ABCD");
    setRadiatorText(field, 5, "Öl");
    EXPECT_EQ(radiatorText(field, 5), "Öl");
}

// A point hits up to 2 units beside the line and strictly between its ends: x 12 hits the line at
// x 10, 13 does not. The line's direction does not matter. Only horizontal and vertical lines can
// be hit, so the middle of the diagonal misses.
TEST(SgRecords, CanvasLinesAndStoreySplits)
{
    struct Row {
        tCanvasPoint from, to, point;
        bool hit;
    };
    const Row rows[] = {
        {{10, 0}, {10, 50}, {12, 25}, true}, {{10, 0}, {10, 50}, {13, 25}, false},
        {{10, 50}, {10, 0}, {8, 1}, true},   {{10, 0}, {10, 50}, {10, 50}, false},
        {{0, 20}, {40, 20}, {39, 22}, true}, {{0, 20}, {40, 20}, {0, 20}, false},
        {{0, 0}, {40, 40}, {20, 20}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.point.x << "," << r.point.y);
        EXPECT_EQ(hitTestAxisLine(r.from, r.to, r.point), r.hit);
    }

    tSplitPositions split;
    // Positions are sorted by storey against storey 1, and the one standing on storey 1 goes into
    // neither list. Each list keeps the order of the input.
    splitPositionsByStorey({{0, 0, 0, 0}, {2, 1, 1, 3}, {1, 0, 0, 1}, {3, 0, 1, 0}}, 1, split);
    ASSERT_EQ(split.below.size(), 1u);
    EXPECT_EQ(split.below[0].storey, 0);
    ASSERT_EQ(split.above.size(), 2u);
    EXPECT_EQ(split.above[1].storey, 3);
}

TEST(SgRecords, ExtentsOfDrawnEntities)
{
    host::db::Database db;
    auto a = db.appendToModelSpace(std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                                    host::geom::Point3d(10, 5, 0)));
    auto b = db.appendToModelSpace(std::make_unique<host::db::Line>(host::geom::Point3d(-2, 1, 0),
                                                                    host::geom::Point3d(3, 8, 0)));
    host::geom::Extents3d extents({100, 100, 0}, {200, 200, 0});
    // The passed extents are replaced, not widened, so the old box from 100 to 200 leaves no
    // trace. The null id in the middle is skipped.
    getEntitiesExtents({*a, host::db::ObjectId(), *b}, extents);
    EXPECT_EQ(extents.minPoint(), host::geom::Point3d(-2, 0, 0));
    EXPECT_EQ(extents.maxPoint(), host::geom::Point3d(10, 8, 0));
    getEntitiesExtents({}, extents);
    EXPECT_TRUE(extents.isEmpty());
}

// References are kept ordered by index, so 2 comes before 4 although it was added later. A copy
// must duplicate the child lists, which each reference owns through a unique_ptr, and must leave a
// missing list null.
TEST(SgRecords, SymbolGroupsCopyTheirTreesDeeply)
{
    tSymbolGroup group;
    group.addRef(4, true);
    tSymbolRef& first = group.addRef(2, false);
    first.children = std::make_unique<CArrayEx<tSymbolRef>>();
    first.children->Add(tSymbolRef(7));
    ASSERT_EQ(group.refs.GetSize(), 2);
    EXPECT_EQ(group.refs[0].index, 2);
    EXPECT_EQ(group.refs[1].index, 4);

    tSymbolGroup copy = group;
    (*copy.refs[0].children)[0].index = 9;
    EXPECT_EQ((*group.refs[0].children)[0].index, 7);
    EXPECT_EQ(copy.refs[1].children, nullptr);
}

TEST(SgRecords, SettingsResetToTheirDefaults)
{
    tSettings settings;
    settings.SymbolDist = 1;
    settings.StrangMaterial.Length = 5;
    settings.StrangMaterial.drawnIds.lead = 3;
    settings.GlobalArmatures.Add("x");
    settings.HorTraceDist = 10;
    settings.sheetValue = 4;
    settings.ConnectToSupplyChain = 1;
    // The values above were moved away from their defaults so that the reset has something to
    // restore, including the values nested inside StrangMaterial.
    settings.reset();
    EXPECT_EQ(settings.SymbolDist, 0.3);
    EXPECT_EQ(settings.StrangMaterial.Length, 0);
    EXPECT_EQ(settings.StrangMaterial.drawnIds.lead, 0);
    EXPECT_TRUE(settings.GlobalArmatures.IsEmpty());
    EXPECT_EQ(settings.HorTraceDist, 40);
    EXPECT_EQ(settings.sheetValue, 0);
    EXPECT_EQ(settings.LabelFloorHeight, 1400.0);
    EXPECT_EQ(settings.SewerBranch, 2);
    EXPECT_EQ(settings.StoreyCircValveType, 1);
    // Consumers are not tied to the strand distribution line unless asked: a stored scheme
    // leaves the flag out when it is off, so it must read back off.
    EXPECT_EQ(settings.ConnectToSupplyChain, 0);
}
