// The scheme trades' block names and extended-data records, group by group.
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

using host::db::Handle;
using SgXData::ResultBuffer;

namespace {

// "1001 TVX_TW_BT|1071 1|..." with reals as %g and handles in hex.
std::string describe(const ResultBuffer& record)
{
    std::string out;
    for (const host::db::TypedValue& group : record) {
        // The bar goes ahead of each group but the first, so no text ends in one and an empty
        // record gives an empty text.
        if (!out.empty())
            out += '|';
        // The space is written even when the value is an empty string, which is why the expected
        // texts contain "1000 |".
        out += std::to_string(group.code()) + ' ';
        char number[32];
        switch (group.type()) {
        case host::db::ValueType::String:
            out += group.asString();
            break;
        case host::db::ValueType::Double:
            // %g drops trailing zeros: 100.0 prints as 100 and 2.5 stays 2.5, so a whole real
            // looks like an integer and only its code 1040 tells them apart.
            std::snprintf(number, sizeof number, "%g", group.asDouble());
            out += number;
            break;
        case host::db::ValueType::Handle:
            out += group.asHandle().toString();
            break;
        default:
            // 1070 and 1071 groups both end up here; their width shows only in the code printed
            // before the value.
            out += std::to_string(group.asInt());
            break;
        }
    }
    return out;
}

} // namespace

// Side 0 gives R and side 1 gives L. The count is held within 1 to 16, so 0 and -3 both name block
// 01, while 17 and 20 name block 16.
TEST(SgBlockNames, ManifoldOutletBlocksClampTheCountAndFaceAwayFromTheStrand)
{
    struct Row {
        int side;
        int outlets;
        const char* expected;
    };
    for (const Row& row :
         {Row{0, 0, "VV_R01"}, Row{0, 1, "VV_R01"}, Row{1, 7, "VV_L07"}, Row{1, 16, "VV_L16"},
          Row{0, 17, "VV_R16"}, Row{1, -3, "VV_L01"}, Row{0, 20, "VV_R16"}}) {
        SCOPED_TRACE(testing::Message() << row.side << " " << row.outlets);
        EXPECT_EQ(manifoldOutletBlockName(row.side, row.outlets), row.expected);
    }
}

// Here the medium picks the letter, 8 giving R and 16 giving L, and a count above 16 is cut as for
// the outlets.
TEST(SgBlockNames, FloorManifoldBlocksExistForColdAndWarmWaterOnly)
{
    EXPECT_EQ(floorManifoldBlockName(8, 3), "VV_R03");
    EXPECT_EQ(floorManifoldBlockName(16, 20), "VV_L16");
    // No outlet letter for other media: no block at all rather than a name with a zero byte.
    for (int medium : {1, 2, 32, 128, 8192})
        EXPECT_TRUE(floorManifoldBlockName(medium, 3).IsEmpty()) << medium;
    // A count of 0 means no block here, whereas manifoldOutletBlockName() raises it to 1.
    EXPECT_TRUE(floorManifoldBlockName(8, 0).IsEmpty());
}

TEST(SgBlockNames, FloorHeatingManifoldsAreNamedByTwoDigits)
{
    EXPECT_EQ(floorHeatingManifoldBlockName(8), "FBHVVL08");
    EXPECT_EQ(floorHeatingManifoldBlockName(12), "FBHVVL12");
}

// Type and medium decide together: type 2 takes plastic for 16 and 32 but not for 8, type 4 for 32
// alone, and types 0 and 5 refuse the media tried with them.
TEST(SgBlockNames, PlasticManifoldsByConnectionTypeAndMedium)
{
    struct Row {
        int type;
        int medium;
        bool plastic;
    };
    for (const Row& row : {Row{0, 8, false}, Row{1, 8, true}, Row{1, 32, true}, Row{2, 8, false},
                           Row{2, 16, true}, Row{2, 32, true}, Row{3, 8, true}, Row{4, 8, false},
                           Row{4, 16, false}, Row{4, 32, true}, Row{5, 32, false}}) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.medium);
        EXPECT_EQ(usesPlasticManifold(row.type, row.medium), row.plastic);
    }
}

TEST(SgBlockNames, GasMeterFilesAreBuiltPartByPart)
{
    SG::tGasMeterData data;
    data.meterKind = 1;
    data.form = 1;
    data.shutOff = 2;
    data.regulator = 1;
    data.regulatorGs = 1;
    data.outletValve = 1;
    // The parts follow the fields in order: kind 1 ZWEIROHR, form 1 DG, shut-off 2 GS, regulator
    // DRG with its own GS, outlet valve 2V.
    EXPECT_EQ(gasMeterFileName(data, false), "ZWEIROHR_DG_GS_DRG_GS_2V.dwg");
    // The flag does more than append VERT: it also turns the form part from DG into ECK, although
    // data.form is still 1.
    EXPECT_EQ(gasMeterFileName(data, true), "ZWEIROHR_ECK_GS_DRG_GS_2V_VERT.dwg");
    SG::tGasMeterData plain;
    EXPECT_EQ(gasMeterFileName(plain, false), "EINROHR_ECK.dwg");
    plain.shutOff = 1;
    plain.regulator = 1;
    EXPECT_EQ(gasMeterFileName(plain, false), "EINROHR_ECK_TAE_DRG.dwg");
    plain.meterKind = 2;
    plain.form = 2;
    // Kind 2 and form 2 have no part of their own, so the name begins with the underscore that
    // leads the shut-off part.
    EXPECT_EQ(gasMeterFileName(plain, false), "_TAE_DRG.dwg");
}

TEST(SgBlockNames, GasShutoffsByFormAndShutoff)
{
    struct Row {
        int form;
        int shutOff;
        const char* expected;
    };
    // A form outside the table leaves its part empty but keeps the underscores around it, hence
    // G__TAE; an unknown shut-off such as 3 adds nothing, not even an underscore.
    for (const Row& row : {Row{0, 0, "G_AEH"}, Row{1, 1, "G_AH_TAE"}, Row{0, 2, "G_AEH_GS"},
                           Row{1, 0, "G_AH"}, Row{3, 1, "G__TAE"}, Row{0, 3, "G_AEH"}})
        EXPECT_EQ(gasShutoffBlockName(row.form, row.shutOff), row.expected) << row.expected;
}

TEST(SgBlockNames, RiserBendsAndWaterHeatersByTrade)
{
    EXPECT_EQ(riserBendBlockName(CSgFiler::kSanitary), "S_R90");
    EXPECT_EQ(riserBendBlockName(CSgFiler::kSewerage), "S_R90");
    EXPECT_EQ(riserBendBlockName(CSgFiler::kHeating), "H_R90");
    EXPECT_EQ(riserBendBlockName(CSgFiler::kGas), "G_R90");
    EXPECT_TRUE(riserBendBlockName(7).IsEmpty());

    // The first flag decides between TEZ and TE. Indirekt ends in V1 and Direkt in V2, and an
    // EN806_ prefix of the block moves to the front of the component's name.
    EXPECT_EQ(waterHeaterComponentName("WWB_Indirekt", true, false), "X_TEZKomponenteN_V1");
    EXPECT_EQ(waterHeaterComponentName("WWB_Direkt", false, false), "X_TEKomponenteN_V2");
    EXPECT_EQ(waterHeaterComponentName("EN806_WWB_Direkt", true, false),
              "EN806_X_TEZKomponenteN_V2");
    EXPECT_EQ(waterHeaterComponentName("EN806_WWB_Indirekt", false, false),
              "EN806_X_TEKomponenteN_V1");
    // The second flag makes the block name irrelevant; without it, a name that is no known water
    // heater gives an empty result.
    EXPECT_EQ(waterHeaterComponentName("Anything", true, true), "SVGW_TEZKomponenteN_V1");
    EXPECT_TRUE(waterHeaterComponentName("Anything", true, false).IsEmpty());
}

TEST(SgBlockNames, LeftHandedFlatStationsTakeTheirRightTwinOnTheRightSide)
{
    // Starts as true so that the first call has to write false: the function sets the flag on each
    // call, whatever it held before.
    bool mirror = true;
    EXPECT_EQ(flatStationFileForSide("C:/St/WST_L.dwg", 1, mirror), "C:/St/WST_R.dwg");
    EXPECT_FALSE(mirror);
    // The ending is found in either case and the swapped letter keeps its own, l becoming r; the
    // extension is left as it was.
    EXPECT_EQ(flatStationFileForSide("C:/St/wst_l.DWG", 1, mirror), "C:/St/wst_r.DWG");
    EXPECT_EQ(flatStationFileForSide("C:/St/WST_L.dwg", 0, mirror), "C:/St/WST_L.dwg");
    EXPECT_FALSE(mirror);
    // Without an _L ending there is no twin to take, so the same file is used and mirrored, but on
    // side 1 only.
    EXPECT_EQ(flatStationFileForSide("C:/St/WST.dwg", 1, mirror), "C:/St/WST.dwg");
    EXPECT_TRUE(mirror);
    EXPECT_EQ(flatStationFileForSide("C:/St/WST.dwg", 0, mirror), "C:/St/WST.dwg");
    EXPECT_FALSE(mirror);
}

TEST(SgTradeXData, RecordsOfEveryTradeGroupByGroup)
{
    const Handle linked(0x2A);
    // Different values make each one traceable in the sewerage section: 7 follows the bend count
    // 5, 9 stands near the end and the last prints as 9029, which is 0x2345. The leading 3 appears
    // in no group.
    const std::int32_t sewer[4] = {3, 7, 9, 0x12345};
    struct Row {
        const char* name;
        ResultBuffer record;
        const char* expected;
    };
    // Order, code and value of each group are fixed by these texts. A link record differs from the
    // component record of its trade: the sanitary and sewerage ones stop after the handle, and the
    // gas one leaves out the 1040 value. The heating section is not among the rows; its last value
    // is checked in the bend count test.
    const Row rows[] = {
        {"TW component", SgXData::sanitaryComponent(2.5),
         "1001 TVX_TW_BT|1071 1|1071 0|1071 -1|1005 0|1040 2.5|1040 -100|1071 2"},
        {"TW link", SgXData::sanitaryLink(linked), "1001 TVX_TW_BT|1071 1|1071 0|1071 -1|1005 2A"},
        {"TW dimension", SgXData::sanitaryDimension(25),
         "1001 TVX_TW_ANS|1071 1|1071 0|1071 -1|1071 25|1070 1"},
        {"TW material", SgXData::sanitaryMaterial(4),
         "1001 TVX_TW_MAT|1071 2|1071 0|1071 -1|1071 -1|1071 4"},
        {"TW section", SgXData::sanitarySection(3),
         "1001 TVX_TW_TS|1071 1|1071 0|1071 -1|1071 0|1071 3|1040 0|1040 0|1040 100|1040 0|"
         "1071 0|1071 0|1071 0|1071 0|1070 0|1071 0"},
        {"HZ component", SgXData::heatingComponent(1.25),
         "1001 TVX_HZ_BT|1071 1|1071 0|1071 -1|1005 0|1005 0|1000 |1040 1.25|1040 0|1070 0|"
         "1070 0|1070 2"},
        {"HZ dimension", SgXData::heatingDimension(20), "1001 TVX_HZ_ANS|1071 1|1070 20|1070 1"},
        {"HZ material", SgXData::heatingMaterial(6),
         "1001 TVX_HZ_MAT|1071 1|1000 |1000 |1000 |1071 0|1071 -1|1071 6"},
        {"GAS component", SgXData::gasComponent(4),
         "1001 TVX_GAS_BT|1071 3|1071 0|1071 -1|1000 |1000 |1070 0|1005 0|1040 4|1000 "},
        {"GAS link", SgXData::gasLink(linked),
         "1001 TVX_GAS_BT|1071 3|1071 0|1071 -1|1000 |1000 |1070 0|1005 2A|1000 "},
        {"GAS section", SgXData::gasSection(32, 2, -1),
         "1001 TVX_GAS_TS|1071 3|1071 0|1071 -1|1071 32|1071 2|1071 0|1071 -1"},
        {"AW component", SgXData::sewerageComponent(0.5),
         "1001 TVX_AW_BT|1071 1|1071 0|1071 -1|1005 0|1000 |1040 0.5|1070 2"},
        {"AW link", SgXData::sewerageLink(linked), "1001 TVX_AW_BT|1071 1|1071 0|1071 -1|1005 2A"},
        {"AW dimension", SgXData::sewerageDimension(100), "1001 TVX_AW_ANS|1071 1|1070 100|1070 1"},
        {"AW material", SgXData::sewerageMaterial(2),
         "1001 TVX_AW_MAT|1071 1|1000 |1000 |1000 |1071 0|1071 -1|1071 2"},
        // The fourth sewer value keeps its low 16 bits: 0x12345 -> 0x2345.
        {"AW section", SgXData::sewerageSection(5, sewer),
         "1001 TVX_AW_TS|1071 1|1040 0|1040 0|1040 0|1071 0|1070 1|1040 0|1040 0|1070 0|1070 0|"
         "1070 0|1070 0|1070 5|1070 7|1070 0|1070 0|1070 0|1070 0|1070 0|1071 0|1071 9|1071 0|"
         "1070 9029"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(describe(row.record), row.expected) << row.name;
}

TEST(SgTradeXData, TheTinyStubValueClosesWithKindZero)
{
    // 0.11335 marks a stub piece; anything near it is an ordinary value.
    for (double value : {0.11335, 0.1133, 0.11336, 1.0}) {
        // Comparing doubles with == works because both sides come from the same literal; 0.1133
        // and 0.11336 are already ordinary values with kind 2.
        const int kind = value == 0.11335 ? 0 : 2;
        SCOPED_TRACE(value);
        // The kind is the last group in these three trades, so back() reaches it. A gas component
        // ends in a string and has no such group.
        EXPECT_EQ(SgXData::sanitaryComponent(value).back().asInt(), kind);
        EXPECT_EQ(SgXData::heatingComponent(value).back().asInt(), kind);
        EXPECT_EQ(SgXData::sewerageComponent(value).back().asInt(), kind);
    }
}

TEST(SgTradeXData, TheBendCountIsTaggedInAFloatsBits)
{
    struct Row {
        int bends;
        std::uint32_t bits;
    };
    // The upper half is always 0x55AA and the count sits in bits 8 to 15, so 3 gives 0x0300. Only
    // the count's low 8 bits are kept: 256 reads as 0 and 257 as 1.
    for (const Row& row : {Row{0, 0x55AA0000u}, Row{1, 0x55AA0100u}, Row{3, 0x55AA0300u},
                           Row{255, 0x55AAFF00u}, Row{256, 0x55AA0000u}, Row{257, 0x55AA0100u}}) {
        SCOPED_TRACE(row.bends);
        const double value = SgXData::bendTagValue(row.bends);
        // The value travels as a double, which holds any finite float exactly, so narrowing it
        // again must give back the very same bits.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(value)), row.bits);
        EXPECT_EQ(SgXData::heatingSection(row.bends).back().asDouble(), value);
    }
}

TEST(SgTradeXData, SectionsWriteOnlyTheRecordsTheirDataAsksFor)
{
    SG::tSection plain;
    // The loop runs through the four trades; a section left at its defaults asks for no dimension,
    // material or section record in any of them.
    for (int trade = 0; trade < 4; ++trade) {
        const SgXData::tSectionRecords none = SgXData::sectionRecords(trade, 8, plain);
        EXPECT_TRUE(none.everyPipe.empty()) << trade;
        EXPECT_TRUE(none.firstPipe.empty()) << trade;
    }
    // Different numbers in the two lanes show which one was read. The bend count asks for a
    // section record, and the cleared default flag together with an index asks for a material
    // record.
    SG::tSection full;
    full.Dim[0] = 20;
    full.Dim[1] = 15;
    full.AddBend90Count = 2;
    full.UseDefaultMat = 0;
    full.MatInd = 3;
    // Warm water takes its own lane's dimension.
    const SgXData::tSectionRecords warm = SgXData::sectionRecords(CSgFiler::kSanitary, 16, full);
    // The dimension record comes first and the material record second; the section record is kept
    // apart, for the first pipe only.
    ASSERT_EQ(warm.everyPipe.size(), 2u);
    // Group 4 is the dimension, after the application name and three fixed integers. A 20 here
    // would mean that lane 0 had been read.
    EXPECT_EQ(warm.everyPipe[0][4].asInt(), 15);
    EXPECT_EQ(warm.everyPipe[1].front().asString(), "TVX_TW_MAT");
    EXPECT_EQ(warm.firstPipe.front().asString(), "TVX_TW_TS");
    const SgXData::tSectionRecords gas = SgXData::sectionRecords(CSgFiler::kGas, 8192, full);
    // Gas packs dimension 20, bend count 2 and material 3 into a single record that goes on every
    // pipe, so nothing is left for the first pipe alone.
    ASSERT_EQ(gas.everyPipe.size(), 1u);
    EXPECT_EQ(describe(gas.everyPipe[0]),
              "1001 TVX_GAS_TS|1071 3|1071 0|1071 -1|1071 20|1071 2|1071 0|1071 3");
    EXPECT_TRUE(gas.firstPipe.empty());

    // Waste water writes its section record for a first sewer value alone.
    SG::tSection sewer;
    // No bends are set here, so the record can only come from this value, and it goes away again
    // once the value is back at 0.
    sewer.Sewerage[0] = 1;
    EXPECT_FALSE(SgXData::sectionRecords(CSgFiler::kSewerage, 128, sewer).firstPipe.empty());
    sewer.Sewerage[0] = 0;
    EXPECT_TRUE(SgXData::sectionRecords(CSgFiler::kSewerage, 128, sewer).firstPipe.empty());
    // A material index below 0 is the default material, whatever the flag says.
    SG::tSection noIndex;
    noIndex.UseDefaultMat = 0;
    EXPECT_TRUE(SgXData::sectionRecords(CSgFiler::kHeating, 1, noIndex).everyPipe.empty());
}

TEST(SgTradeXData, GasRecordsTakeALinkByTheirKind)
{
    const Handle linked(0x1F);
    // Kinds below 5 hold the link in their first handle.
    ResultBuffer component = SgXData::gasComponent(2.0);
    // gasComponent() writes kind 3, so the null handle it already holds is overwritten in place
    // and the number of groups stays the same.
    ASSERT_TRUE(SgXData::relinkGasRecord(component, linked));
    EXPECT_EQ(describe(component),
              "1001 TVX_GAS_BT|1071 3|1071 0|1071 -1|1000 |1000 |1070 0|1005 1F|1040 2|1000 ");
    // Later kinds count their links behind the fixed groups; only an unlinked one takes it.
    ResultBuffer later = {{1001, "TVX_GAS_BT"}, {1071, 6}, {1071, 0}, {1000, "a"},
                          {1000, "b"},          {1070, 0}, {1071, 0}, {1040, 1.5}};
    // The count before the 1040 group goes from 0 to 1, and two handles are inserted after it, the
    // link and a null one. The record grows from 8 to 10 groups, and the groups behind the count
    // move back by two.
    ASSERT_TRUE(SgXData::relinkGasRecord(later, linked));
    EXPECT_EQ(describe(later),
              "1001 TVX_GAS_BT|1071 6|1071 0|1000 a|1000 b|1070 0|1071 1|1005 1F|1005 0|1040 1.5");
    // The count is 1 by now, and the function refuses any second link instead of replacing the
    // first.
    EXPECT_FALSE(SgXData::relinkGasRecord(later, Handle(0x30))) << "linked already";
    ResultBuffer odd = {{1001, "TVX_GAS_BT"}, {1071, 7}, {1000, "x"}};
    // Kind 7 calls for a link count, but the record ends before one; it is refused, as is the
    // empty record below, which has no kind to read.
    EXPECT_FALSE(SgXData::relinkGasRecord(odd, linked));
    ResultBuffer empty;
    EXPECT_FALSE(SgXData::relinkGasRecord(empty, linked));
}
