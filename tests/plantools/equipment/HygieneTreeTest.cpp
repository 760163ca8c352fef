// The hygiene selection tree read from catalogue tables: levels and their gaps, inherited
// details, sensor and cable sets, the cable choice, and the data and pictures the assistant
// builds from a choice; the sprinkler tree beside it.
#include "plantools/equipment/HygieneTree.h"
#include "plantools/equipment/CatalogSelection.h"
#include "plantools/equipment/HygieneAssistent.h"
#include "plantools/equipment/SprinklerTree.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/matlib/MatData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A catalogue folder of its own with the catalogues a test writes.
class CatalogueTreeTest : public ::testing::Test {
protected:
    CatalogueTreeTest()
    {
        m_folder =
            fs::temp_directory_path() / ("tvx-hygtree-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(m_folder);
        m_saved = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(CString(m_folder.string() + "/"));
        matlib::resetMatData();
        host::app::uiDriver().reset();
    }
    ~CatalogueTreeTest() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_saved);
        matlib::resetMatData();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // Writes a catalogue of the range with the material data text; its folder.
    fs::path catalogue(const std::string& key, const std::string& range, const std::string& mmd)
    {
        const fs::path dir = m_folder / key;
        fs::create_directories(dir / "Mmd");
        std::ofstream(dir / "Katalog.infx") << "<Katalog>\n\tKEY=" << key << "\n\tTYP=" << range
                                            << "\n\tMMD=Mmd/data.mmd\n</Katalog>\n";
        std::ofstream(dir / "Mmd/data.mmd") << mmd;
        tvxCatalogManager::instance().reset();
        return dir / "Mmd/";
    }

    fs::path m_folder;
    CString m_saved;
};

// One manufacturer: level 1 numbered 1 and 3 (no 2), under it level 2 numbered 1, 2 and 4,
// and a second level-1 node elsewhere whose level-2 table has the same name.
const char* const kTalv =
    "MMD TALV\n"
    "ITEM 11|K5|A5|Kabel 5 m\nITEM 12|K10|A10|Kabel 10 m\n"
    "ITEM 13|K25|A25|Kabel 25 m\n"
    "TABLE DIN1988\nTABLE HYGIENE DIN1988\n"
    "TABLE LOGIK HYGIENE\nCAPTION Talvo\nROW https://talvo|;logo.bmp\n"
    "TABLE AUSWAHL1_1 LOGIK\n"
    "ROW Wand|1|0|1|sheet1|https://wand|wand.png|W2D|W3D|1|7\n"
    "TABLE AUSWAHL2_1 AUSWAHL1_1\nROW DN20|1|0||||||||\n"
    "TABLE AUSWAHL2_2 AUSWAHL1_1\nROW DN25|1|1|2|sheet2.PDF||||||\n"
    "TABLE AUSWAHL2_4 AUSWAHL1_1\nROW DN40|1|0||||||||\n"
    "TABLE AUSWAHL1_3 LOGIK\nROW Schacht|1|1|||||S2D|S3D|2|\n"
    "TABLE AUSWAHL1_2 LOGIK\nROW Decke|1|0|||||||1|\n"
    "TABLE AUSWAHL2_1 AUSWAHL1_2\nROW Unter Decke|1|0|9||||||5|\n"
    "TABLE AUSWAHL3_1 AUSWAHL2_1\nROW tief|1|0\n"
    "TABLE SENSOR HYGIENE\nROW Sätze\n"
    "ROW Kalt;Warm;Zirk|TK;TW;TZ|1;2;2|1;3;1|0.5;0.5;0.5|1;1;1|1;1;0|30;30;50\n"
    "ROW Doppel;ohne Bild|TD|1;2|5;0|0.25;0|1;|2;|20;\n"
    "TABLE KABEL HYGIENE\nROW 0\nROW 11;12;13|5;10;25\n"
    "TABLE TECHINFO HYGIENE\nROW null\nROW Wandstation\nROW DN 25\n";

TEST(HygieneCables, TheLongestPieceThatFitsThenTheFirst)
{
    const struct {
        double length;
        std::vector<float> pieces;
        std::vector<float> chosen;
    } cases[] = {
        {12.34, {5, 10, 25}, {10, 5}},
        {20.0, {5, 10}, {10, 10}},
        {0.0, {5, 10}, {}},
        {7.0, {}, {}},
        // Pieces rounding to no centimetre are never taken; the choice still ends.
        {1.0, {0.004F, 0.5}, {0.5, 0.5}},
        {1.0, {0.004F}, {}},
    };
    for (const auto& c : cases) {
        HA::CABLEDATAS set;
        for (float length : c.pieces)
            set.push_back({1, length});
        std::vector<HA::CABLEDATA> result;
        EXPECT_EQ(set.chooseCables(c.length, result), static_cast<int>(c.chosen.size()))
            << c.length;
        std::vector<float> lengths;
        for (const HA::CABLEDATA& piece : result)
            lengths.push_back(piece.length);
        EXPECT_EQ(lengths, c.chosen) << c.length;
    }
}

TEST(HygienePictures, SuffixOfTheTickedSlotsBeforeEveryDot)
{
    HA::SENSORDATAS sensors(4);
    sensors[0].kind = 1;
    sensors[1].kind = 1;
    sensors[2].kind = 2;
    sensors[3].kind = 3;
    const int slots1And3[4] = {1, 0, 1, 1};
    const CString suffix = hygienePictureSuffix(sensors, slots1And3);
    EXPECT_EQ(suffix, "_T1_Q3");
    EXPECT_EQ(CatalogSelection::pictureVariant("a.png", suffix), "a_T1_Q3.png");
    // A dot in a folder's name takes the suffix too, so that variant is never found.
    EXPECT_EQ(CatalogSelection::pictureVariant("/x.y/a.png", suffix), "/x_T1_Q3.y/a_T1_Q3.png");
    const int none[4] = {0, 0, 0, 0};
    EXPECT_EQ(CatalogSelection::pictureVariant("a.png", hygienePictureSuffix(sensors, none)),
              "a.png");
}

TEST(HygieneSensors, PlacementListNumbersPerKindAndDoublesDoubledOnes)
{
    HA::SENSORDATAS sensors(5);
    sensors[0].kind = 1;
    sensors[1].kind = 2;
    sensors[1].flags = HA::SENSORDATA::kDoubled;
    sensors[2].kind = 1;
    sensors[3].kind = 7;
    sensors[4].kind = 1; // beyond the four slots
    const int ticked[4] = {1, 1, 0, 1};
    const HA::SENSORDATAS list = buildSensorList(sensors, ticked);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].number, 0); // kind 1
    EXPECT_EQ(list[1].number, 0); // kind 2, doubled
    EXPECT_EQ(list[2].number, 1);
    EXPECT_EQ(list[3].number, -1); // another kind
}

TEST(CatalogSelectionRows, FilesOfARow)
{
    EXPECT_EQ(CatalogSelection::selectionFile("W2D", "/d/", "2D/", ".dwg"), "/d/2D/W2D.dwg");
    EXPECT_EQ(CatalogSelection::selectionFile("w.dxf", "/d/", "3D/", ".dwg"), "/d/3D/w.dxf");
    EXPECT_EQ(CatalogSelection::selectionFile("", "/d/", "3D/", ".dwg"), "");
    EXPECT_EQ(CatalogSelection::selectionDataSheet("sheet1", "/d/"), "/d/PDF/sheet1.pdf");
    EXPECT_EQ(CatalogSelection::selectionDataSheet("sheet1.PDF", "/d/"), "/d/PDF/sheet1.PDF");
    EXPECT_EQ(CatalogSelection::placementRefusal(false, false, ""),
              "Es muss zuvor ein Hersteller ausgewählt werden.");
    EXPECT_EQ(CatalogSelection::placementRefusal(true, false, ""),
              "Es muss zuvor eine gültige Auswahl getroffen werden.");
    EXPECT_EQ(CatalogSelection::placementRefusal(true, true, "/nowhere/x.dwg"),
              "Element is not available.\nPath: /nowhere/x.dwg");
}

TEST_F(CatalogueTreeTest, LevelsStopAtTheFirstGapAndInheritDetails)
{
    const fs::path data = catalogue("TW_TALV", "RS_TW", kTalv);
    catalogue("TW_PLAIN", "RS_TW", "MMD PLAIN\nTABLE DIN1988\n");
    catalogue("HZ_OTHER", "RS_HZ", kTalv);
    HA::HYGIENECONTAINER tree;
    tree.loadManufacturers("");
    ASSERT_EQ(tree.childCount(), 1);
    const HA::HYGIENEHERSTELLER& maker = *tree.manufacturer(0);
    EXPECT_EQ(maker.name(), "Talvo");
    EXPECT_EQ(maker.catalogueName(), "TALV");
    EXPECT_EQ(maker.link(), "https://talvo");
    EXPECT_EQ(maker.logo().str(), (data / "Bilder/logo.bmp").string());
    ASSERT_EQ(maker.childCount(), 3);
    const HA::SUBSELECTION& wand = *maker.child(0);
    EXPECT_EQ(wand.level(), 1);
    // Sub-tables 2_1, 2_2 and 2_4: the search stops at the missing 2_3.
    ASSERT_EQ(wand.childCount(), 2);
    const HA::SUBSELECTION& dn20 = *wand.child(0);
    const HA::SUBSELECTION& dn25 = *wand.child(1);
    EXPECT_EQ(dn25.isDefault(), 1);
    EXPECT_EQ(wand.getDataSheet().str(), (data / "PDF/sheet1.pdf").string());
    EXPECT_EQ(dn20.getDataSheet(), wand.getDataSheet());
    EXPECT_EQ(dn25.getDataSheet().str(), (data / "PDF/sheet2.PDF").string());
    EXPECT_EQ(dn20.getDrawing(1).str(), (data / "2D/W2D.dwg").string());
    EXPECT_EQ(dn25.getDrawing(2).str(), (data / "3D/W3D.dwg").string());
    EXPECT_EQ(dn25.getInfoText(), "DN 25");
    EXPECT_EQ(dn20.getInfoText(), "Wandstation");
    EXPECT_EQ(dn20.getLink(), "https://wand");
    EXPECT_EQ(dn20.getPicture().str(), (data / "Bilder/wand.png").string());
    EXPECT_EQ(dn20.getRoot(), &maker);
    EXPECT_EQ(wand.details()->column10, 7);

    // The level-2 table of the same name under another level-1 node is that node's own.
    const HA::SUBSELECTION& decke = *maker.child(1);
    EXPECT_EQ(decke.name(), "Decke");
    ASSERT_EQ(decke.childCount(), 1);
    EXPECT_EQ(decke.child(0)->name(), "Unter Decke");
    ASSERT_EQ(decke.child(0)->childCount(), 1);
    const HA::SUBSELECTION& tief = *decke.child(0)->child(0);
    EXPECT_EQ(tief.level(), 3);
    // A sensor key naming a row without sensors gives none, although the parent has a set.
    ASSERT_NE(decke.getSensors(), nullptr);
    EXPECT_EQ(decke.child(0)->getSensors(), nullptr);
    // A row whose info key does not read gives no details: everything comes from above.
    EXPECT_EQ(tief.details(), nullptr);
    EXPECT_EQ(tief.getSensors(), nullptr);
    EXPECT_EQ(tief.getLink(), "");

    // Sensor sets: row 1 with three sensors, row 2 with one (the second has no drawing).
    const HA::SENSORDATAS* sensors = dn20.getSensors();
    ASSERT_NE(sensors, nullptr);
    ASSERT_EQ(sensors->size(), 3u);
    EXPECT_EQ((*sensors)[1].name, "Warm");
    EXPECT_EQ((*sensors)[1].kind, 2);
    EXPECT_TRUE((*sensors)[1].mandatory());
    EXPECT_TRUE((*sensors)[1].asksLength());
    EXPECT_FLOAT_EQ((*sensors)[2].maxLength, 50.0F);
    EXPECT_FLOAT_EQ((*sensors)[2].minLength, 0.0F);
    // Drawing type 0: a 3D drawing that is missing is looked for under 2D.
    EXPECT_EQ((*sensors)[0].drawing.str(), (data / "2D/TK.dwg").string());
    const HA::SENSORDATAS* doubled = maker.child(2)->getSensors();
    ASSERT_NE(doubled, nullptr);
    ASSERT_EQ(doubled->size(), 1u);
    EXPECT_TRUE((*doubled)[0].doubled());
    EXPECT_FLOAT_EQ((*doubled)[0].maxLength, 20.0F);
    EXPECT_EQ(maker.cableSet(0), nullptr);
    ASSERT_NE(dn20.getCables(1), nullptr);
    EXPECT_EQ(dn20.getCables(1)->size(), 3u);
}

TEST_F(CatalogueTreeTest, FilterMissingTablesAndTheStationData)
{
    catalogue("TW_TALV", "RS_TW", kTalv);
    catalogue("TW_BROKEN", "RS_TW", "MMD BROKEN\nTABLE DIN1988\nTABLE HYGIENE DIN1988\n");
    HA::HYGIENECONTAINER tree;
    tree.loadManufacturers("");
    // A manufacturer without LOGIK stays in the list, without stations; the message says why.
    ASSERT_EQ(tree.childCount(), 2);
    EXPECT_EQ(tree.manufacturer(0)->catalogueName(), "BROKEN");
    EXPECT_EQ(tree.manufacturer(0)->childCount(), 0);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Fehler: Tabelle LOGIK unter Tabelle HYGIENE fehlt!");
    tree.loadManufacturers("TALV");
    ASSERT_EQ(tree.childCount(), 1);
    tree.loadManufacturers("NONE");
    EXPECT_EQ(tree.childCount(), 0);

    tree.loadManufacturers("TALV");
    const HA::SUBSELECTION& dn20 = *tree.manufacturer(0)->child(0)->child(0);
    const HA::SENSORDATAS& sensors = *dn20.getSensors();
    const int all[4] = {1, 1, 1, 0};
    // 12.84 m less the fixed 0.5 m: 10 + 5 (see the cable choice); 0.4 m is below the fixed
    // part; 5.5 m gives 5 m.
    const double lengths[4] = {12.84, 0.4, 5.5, 0};
    const std::unique_ptr<basekit::CNode> data = buildHygieneData(dn20, sensors, all, lengths);
    CString text;
    data->WriteToString(text);
    EXPECT_EQ(data->GetName(), "TW_HYG");
    EXPECT_EQ(data->GetLeaf("VER")->GetValue(), "1");
    const basekit::CNode* cable = data->GetChild("CABLE");
    ASSERT_NE(cable, nullptr) << text.str();
    ASSERT_EQ(cable->GetLeafCount(), 3);
    EXPECT_EQ(cable->GetLeaf(0)->GetValue(), "TALV:Kabel 10 m");
    EXPECT_EQ(cable->GetLeaf(1)->GetValue(), "TALV:Kabel 5 m");
    EXPECT_EQ(cable->GetLeaf(2)->GetValue(), "TALV:Kabel 5 m");

    // Lengths below the fixed part choose nothing: only "VER".
    const double short_[4] = {0.5, 0.505, 0.1, 0};
    const std::unique_ptr<basekit::CNode> bare = buildHygieneData(dn20, sensors, all, short_);
    EXPECT_EQ(bare->GetChild("CABLE"), nullptr);
    EXPECT_EQ(bare->GetLeafCount(), 1);

    // A doubled sensor: twice the fixed part off, the rest halved and chosen twice.
    const HA::SUBSELECTION& schacht = *tree.manufacturer(0)->child(2);
    const int first[4] = {1, 0, 0, 0};
    const double doubled[4] = {10.5, 0, 0, 0};
    const std::unique_ptr<basekit::CNode> two =
        buildHygieneData(schacht, *schacht.getSensors(), first, doubled);
    ASSERT_NE(two->GetChild("CABLE"), nullptr);
    EXPECT_EQ(two->GetChild("CABLE")->GetLeafCount(), 2);
    EXPECT_EQ(two->GetChild("CABLE")->GetLeaf(1)->GetValue(), "TALV:Kabel 5 m");
}

const char* const kSprinkler =
    "MMD SPR\nTABLE SPRINKLER\nTABLE HEADS SPRINKLER\n"
    "TABLE LOGIK HEADS\nCAPTION Stavik\nROW https://stavik\n"
    "TABLE AUSWAHL1_1 LOGIK\nROW Hängend|1|1|1|sheet1||h.bmp|H2D|H3D|3|4\n"
    "TABLE AUSWAHL2_1 AUSWAHL1_1\nROW K80|1|0||||||||\n"
    "TABLE AUSWAHL2_2 AUSWAHL1_1\nROW K115|0|0|2|||||||\n"
    "TABLE AUSWAHL2_4 AUSWAHL1_1\nROW K160|1|0||||||||\n"
    "TABLE TECHINFO HEADS\nROW x\nROW Hängender Sprinkler\nROW K 115\n"
    "TABLE StringTable\nROW HERSTELLERLOGO|stavik.bmp\n";

TEST_F(CatalogueTreeTest, SprinklerTreeFromTheSprinklerCatalogues)
{
    const fs::path data = catalogue("SPR_STAVIK", "RS_SPR", kSprinkler);
    catalogue("SPR_NONE", "RS_SPR", "MMD NONE\nTABLE SPRINKLER\n");
    catalogue("SPR_BARE", "RS_SPR",
              "MMD BARE\nTABLE SPRINKLER\nTABLE HEADS SPRINKLER\n"
              "TABLE LOGIK HEADS\nCAPTION Bare\nROW x\n");
    SPRASSIST::SPRINKLERCONTAINER tree;
    tree.load();
    // A catalogue without SPRINKLER/HEADS adds no manufacturer; one without AUSWAHL1_1 stays
    // without heads, with the default logo.
    ASSERT_EQ(tree.childCount(), 2);
    const SPRASSIST::SPRINKLERHERSTELLER& bare = *tree.manufacturer(0);
    EXPECT_EQ(bare.name(), "Bare");
    EXPECT_EQ(bare.childCount(), 0);
    EXPECT_EQ(bare.logo(), "Default.bmp");
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Fehler: Tabelle Auswahl1_1 unter Tabelle LOGIK fehlt!");
    const SPRASSIST::SPRINKLERHERSTELLER& stavik = *tree.manufacturer(1);
    EXPECT_EQ(stavik.logo().str(), (data / "Bilder/stavik.bmp").string());
    EXPECT_EQ(stavik.link(), "https://stavik");
    ASSERT_EQ(stavik.childCount(), 1);
    const SPRASSIST::SUBSELECTION& head = *stavik.child(0);
    ASSERT_EQ(head.childCount(), 2);
    const SPRASSIST::SUBSELECTION& k80 = *head.child(0);
    const SPRASSIST::SUBSELECTION& k115 = *head.child(1);
    EXPECT_EQ(k115.shown(), 0);
    // No item of its own: everything from the level-1 entry.
    EXPECT_EQ(k80.item(), nullptr);
    EXPECT_EQ(k80.drawing(1).str(), (data / "2D/H2D.dwg").string());
    EXPECT_EQ(k80.drawing(2).str(), (data / "3D/H3D.dwg").string());
    EXPECT_EQ(k80.dataSheet().str(), (data / "PDF/sheet1.pdf").string());
    EXPECT_EQ(k80.text(), "Hängender Sprinkler");
    EXPECT_EQ(k115.text(), "K 115");
    EXPECT_EQ(head.item()->column9, 3);
    EXPECT_EQ(head.item()->column10, 4);
}

} // namespace
