// What the scheme generator's cells show: section captions, radiator captions and tool tips,
// strand tool tips, slide files with their cache, and the colours of media and usage units.
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(SgCellTexts, SectionCaptionsUseTheDecimalCommaAndTheBendCount)
{
    // A whole length keeps one decimal and any other shows two, so 12 gives "12,0" and 0.5 gives
    // "0,50". A zero length becomes ".." when there are bends to show and nothing otherwise; zero
    // bends drop the slash.
    struct Case {
        double length;
        int bends;
        const char* expected;
    } cases[] = {
        {3.25, 2, "3,25/2"}, {12.0, 0, "12,0"}, {3.0, 0, "3,0"},   {0.5, 0, "0,50"},
        {0.0, 1, "../1"},    {0.0, 0, ""},      {1.05, 0, "1,05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SG::tSection section;
        section.Length = c.length;
        section.AddBend90Count = c.bends;
        EXPECT_EQ(SgCellTexts::sectionText(section), c.expected);
    }
}

TEST(SgCellTexts, RadiatorCaptionAndToolTip)
{
    SG::tSymbol radiator;
    radiator.setBlockName("Radiator");
    // A reference into the symbol's own data, so the values written below show up in the next
    // caption and tool tip.
    tRadiatorData& data = *radiator.getRadiatorData();
    data.heatOutput = 1000;
    // Without room, maker, model and type only the sizes and the output remain.
    EXPECT_EQ(SgCellTexts::radiatorTooltip(radiator), "0/0/0, 1000W");
    // The line break stays even without a room number, which keeps the output on the second line.
    EXPECT_EQ(SgCellTexts::radiatorCaption(radiator), "\n1000");

    setRadiatorText(data.roomNumber, 16, "0.01");
    setRadiatorText(data.roomName, 64, "Wohnen");
    setRadiatorText(data.manufacturer, 64, "Kermi");
    setRadiatorText(data.model, 64, "Profil-K");
    // The tool tip lists the sizes as height/depth/length, here 600/100/1000.
    data.height = 600;
    data.depth = 100;
    data.length = 1000;
    data.heatOutput = 850;
    // The missing type leaves no blank behind the model.
    EXPECT_EQ(SgCellTexts::radiatorTooltip(radiator),
              "Raum-Nr. 0.01, Wohnen, Kermi Profil-K, 600/100/1000, 850W");
    EXPECT_EQ(SgCellTexts::radiatorCaption(radiator), "0.01\n850");
}

TEST(SgCellTexts, StrandToolTipsNameValvesTemperaturesAndOptions)
{
    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    // The strand has to exist before its data can be referenced below; it is the only one, at
    // index 0.
    heating.insertStrang(0);
    SG::tStrangData& data = heating.getStrangData(0);
    data.Name = "Strang Ost";
    data.ValveType = 2;
    data.VLTemp = 70;
    data.RLTemp = 50;
    data.SingleMixed = 1;
    data.ControlValveType = 1;
    data.Filter = 1;
    // The parts follow a fixed order: name, valve, flow and return temperature, separate outlet,
    // control valve, filter.
    EXPECT_EQ(SgCellTexts::strandTooltip(heating, 0),
              "Strang Ost, Differenzdruckregler, 70°/50°, Separater Abgang am Hauptverteiler, "
              "3-Wege-Ventil, Schmutzfänger");
    data.ValveType = 0;
    data.SingleMixed = 0;
    data.ControlValveType = 0;
    data.Filter = 0;
    // An option at 0 is left out together with its comma, while name and temperatures remain.
    EXPECT_EQ(SgCellTexts::strandTooltip(heating, 0), "Strang Ost, 70°/50°");
    // Index 1 is one past the only strand; it and -1 give an empty text instead of reaching
    // outside the strands.
    EXPECT_EQ(SgCellTexts::strandTooltip(heating, 1), "");
    EXPECT_EQ(SgCellTexts::strandTooltip(heating, -1), "");
}

TEST(SgCellTexts, SlideFilesAreCachedOnlyWhenTheyExist)
{
    win::test::TempDir folder;
    // The cache is shared by the whole process, so paths kept by earlier tests are dropped before
    // the first lookup.
    SgCellTexts::forgetSlideFiles();
    const CString slides = CString(folder.path().string().c_str()) + "/";
    EXPECT_EQ(SgCellTexts::slideFile(slides, "H_TestValve"), "");
    const std::filesystem::path file = folder.path() / "H_TestValve.sld";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next lookup.
    std::ofstream(file) << "<svg/>";
    // A miss was not kept: the next lookup finds the new file and keeps it.
    EXPECT_EQ(SgCellTexts::slideFile(slides, "H_TestValve"), file.string().c_str());
    std::filesystem::remove(file);
    // The file is gone but its path is still returned: a kept entry is not checked against the
    // disk again.
    EXPECT_EQ(SgCellTexts::slideFile(slides, "H_TestValve"), file.string().c_str());
    SgCellTexts::forgetSlideFiles();
    // With the cache emptied the disk is asked again, and the lookup misses.
    EXPECT_EQ(SgCellTexts::slideFile(slides, "H_TestValve"), "");
}

TEST(SgCellTexts, MediumAndUsageUnitColours)
{
    struct Case {
        int medium;
        int en806;
        // A COLORREF holds red in its lowest byte, so 0x0000FF is pure red and 0xCC0000 a blue.
        // Medium 32 is the one shown here with both en806 values, which give different colours,
        // and medium 4 gives 0, black.
        COLORREF colour;
    } cases[] = {
        {1, 0, 0x0000FF},   {16, 0, 0x0000FF},   {2, 0, 0xCC0000},
        {8, 0, 0x00DC00},   {32, 1, 0xFF007F},   {32, 0, 0x00BFFF},
        {128, 0, 0x4C7299}, {8192, 0, 0x00B7EC}, {4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.medium << " en806 " << c.en806);
        EXPECT_EQ(SgCellTexts::mediumColourOf(c.medium, c.en806), c.colour);
    }
    // Each trade maps to a medium that also stands in the table above; heating, for example, gives
    // 1 and with it 0x0000FF.
    EXPECT_EQ(SgCellTexts::tradeMedium(CSgFiler::kSanitary), 8);
    EXPECT_EQ(SgCellTexts::tradeMedium(CSgFiler::kHeating), 1);
    EXPECT_EQ(SgCellTexts::tradeMedium(CSgFiler::kGas), 8192);
    EXPECT_EQ(SgCellTexts::tradeMedium(CSgFiler::kSewerage), 128);

    SG::tSymbol symbol;
    const COLORREF units[] = {0x80FF80, 0xFFFF80, 0xC0C0FF, 0xFFC0FF};
    // Eight ids run through the four colours twice: id 1 takes units[1], id 4 units[0], and id 5
    // the same colour as id 1.
    for (int id = 1; id <= 8; ++id) {
        symbol.ConsumUnitId = id;
        EXPECT_EQ(SgCellTexts::usageUnitColour(symbol), units[id % 4]) << id;
    }
}

TEST(SgCellTexts, LayerMediumNameIsTheMediumOfTheEntitysFrameworkLayer)
{
    host::db::Database db;
    // The database is made the working one before entities are added and their layers set; it is a
    // local object, so the pointer is cleared again at the end of the test.
    host::db::setWorkingDatabase(&db);
    struct Case {
        const char* layer;
        // The last part of the layer name decides: VL gives "Vorlauf" and RL "Rücklauf", whatever
        // the storey part in front says.
        const char* expected;
    } cases[] = {
        {"EG_1_H_GR_ZEICHNEN_VL", "Vorlauf"},
        {"OG1_1_H_GR_SYMBOLE_RL", "Rücklauf"},
        // Not a framework layer: no medium part to look up.
        {"0", ""},
        {"Bemaßung", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // A new line for each case, so no layer is carried over from the case before.
        auto id = db.appendToModelSpace(std::make_unique<host::db::Line>(
            host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0)));
        ASSERT_TRUE(id);
        ASSERT_TRUE(tvxLayerUtil::setLayername(*id, c.layer));
        EXPECT_EQ(SgCellTexts::layerMediumName(*id), c.expected);
    }
    // A null id names no entity and gives an empty text, like a layer outside the framework.
    EXPECT_EQ(SgCellTexts::layerMediumName(host::db::ObjectId()), "");
    host::db::setWorkingDatabase(nullptr);
}
