// The radiator dialog's arithmetic and texts (heat output and mass flow through the heat capacity
// of water, entries still being typed, composed room numbers, the last radiator's settings, logo
// names, the medium file) and the dialog run headless: closing without drawing keeps the
// drawing unmodified, the scheme editor's call returns the edited block only after OK and leaves
// the user's last radiator alone after Cancel, and missing libraries are reported.
#include "RadiatorFixture.h"

#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "plantools/equipment/ConnectionSetMakers.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorCatalog.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/matlib/MatData.h"
#include "platform/pipetab/MediumTabClass.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Water with the capacity the design example takes: 4190 J/(kg·K) throughout.
MediumTabClass radiatorTestWater()
{
    MediumTabClass medium;
    EXPECT_TRUE(medium.ParseMedium("MEDIUM Wasser\nCP 0 4190\nCP 100 4190\n"));
    return medium;
}

} // namespace

TEST(RadiatorSinglePage, HeatOutputAndMassFlowConvertThroughTheDesignTemperatures)
{
    const MediumTabClass water = radiatorTestWater();
    // 70/55 °C: ΔT 15 K at 62.5 °C.
    EXPECT_EQ(radiatorHeatOutput(57.28, 70, 55, water), 1000);
    double massFlow = 0;
    ASSERT_TRUE(radiatorMassFlow(1000, 70, 55, water, massFlow));
    EXPECT_DOUBLE_EQ(massFlow, 57.28);
    // Rounded half up to 2 decimals: 3600 × 150 / (4190 × 15) = 8.5918 → 8.59.
    ASSERT_TRUE(radiatorMassFlow(150, 70, 55, water, massFlow));
    EXPECT_DOUBLE_EQ(massFlow, 8.59);
    // Equal temperatures: no output from a mass flow, and an output leaves the mass flow.
    EXPECT_EQ(radiatorHeatOutput(57.28, 60, 60, water), 0);
    massFlow = 42.5;
    EXPECT_FALSE(radiatorMassFlow(1000, 60, 60, water, massFlow));
    EXPECT_DOUBLE_EQ(massFlow, 42.5);
    // No medium table: nothing to compute with.
    EXPECT_EQ(radiatorHeatOutput(57.28, 70, 55, MediumTabClass()), 0);
}

TEST(RadiatorSinglePage, EntriesStillBeingTypedAreNotComputed)
{
    struct Case {
        const char* text;
        bool zeroPending; // the mass-flow edit also waits after a decimal zero
        bool pending;
    };
    const Case cases[] = {
        {"", true, true},     {"12,", true, true},    {"12.", false, true},
        {"12,0", true, true}, {"12.50", true, true},  {"12,5", true, false},
        {"120", true, false}, {"12,0", false, false}, {"1000", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(radiatorEntryPending(c.text, c.zeroPending), c.pending)
            << '"' << c.text << "\" zeroPending " << c.zeroPending;
    // The input mode's bits: 2 the mass flow is entered, else 4 the output, else neither.
    EXPECT_EQ(radiatorEntryMode(2), 1);
    EXPECT_EQ(radiatorEntryMode(6), 1);
    EXPECT_EQ(radiatorEntryMode(4), 0);
    EXPECT_EQ(radiatorEntryMode(0), -1);
}

TEST(RadiatorListPage, ProjectRadiatorsGetTheComposedRoomNumber)
{
    CHeizkoerper radiator;
    radiator.sectionNumber = "1";
    radiator.storeyNumber = "EG";
    radiator.roomNumber = "03";
    EXPECT_EQ(composeRadiatorRoomNumber(radiator), "1/EG/03");
    radiator.flatNumber = "W12";
    EXPECT_EQ(composeRadiatorRoomNumber(radiator), "1/EG/W12/03");
    // Past 15 characters the bare room number.
    radiator.sectionNumber = "Bauteil-Nord";
    EXPECT_EQ(composeRadiatorRoomNumber(radiator), "03");

    // The copy into the data block: the composite outside caller mode, the hydraulic block
    // whole with the project's input mode.
    radiator.sectionNumber = "1";
    radiator.flatNumber = CString();
    radiator.zetaDpMode = 4;
    radiator.gd63 = 1.5;
    radiator.gd61 = 0.5;
    radiator.gd61Fraction = 1;
    radiator.length = 1200;
    tRadiatorData data = RadiatorDrawingTest::sampleData();
    tRadiatorHydraulics hydraulics{};
    copyProjectRadiator(radiator, data, hydraulics, false);
    EXPECT_EQ(radiatorText(data.roomNumber, 16), "1/EG/03");
    EXPECT_EQ(data.length, 1200);
    EXPECT_EQ(hydraulics.inputMode, 4);
    EXPECT_DOUBLE_EQ(hydraulics.gdLast, 1.5);
    EXPECT_DOUBLE_EQ(hydraulics.gdThirdLast, 0.5);
    copyProjectRadiator(radiator, data, hydraulics, true);
    EXPECT_EQ(radiatorText(data.roomNumber, 16), "03") << "the caller keeps the bare number";
}

TEST(ConnectionSetMakers, LogoNamesWithoutExtensionAreBitmaps)
{
    EXPECT_EQ(connectionSetLogoName("Logo"), "Logo.bmp");
    EXPECT_EQ(connectionSetLogoName("Logo.png"), "Logo.png");
    EXPECT_EQ(connectionSetLogoName("logos/Marke.BMP"), "logos/Marke.BMP");
    EXPECT_EQ(connectionSetLogoName(""), "");
}

TEST(ConnectionSetMakers, ShippedLogosAreShownAndOtherFilesRefused)
{
    const fs::path catalogues = fs::path(TVX_SOURCE_DIR) / "data/Data/Kataloge";
    CTvxImageWnd logo;
    ASSERT_TRUE(
        logo.LoadImage(CString((catalogues / "Heizkoerper Standard/Mmd/TarvexLogo.png").string())));
    EXPECT_EQ(logo.imageWidth(), 48);
    EXPECT_EQ(logo.imageHeight(), 48);
    // The user catalogue names its logo without extension: a bitmap.
    const CString bitmap = connectionSetLogoName("Benutzer");
    ASSERT_TRUE(logo.LoadImage(
        CString((catalogues / "Heizkoerper Benutzer/Mmd").string() + "/" + bitmap.str())));
    EXPECT_EQ(logo.imageWidth(), 32);
    // A file that is no picture empties the window.
    EXPECT_FALSE(
        logo.LoadImage(CString((catalogues / "Heizkoerper Benutzer/Mmd/Benutzer.mmd").string())));
    EXPECT_TRUE(logo.imageFile().IsEmpty());
    EXPECT_EQ(logo.imageWidth(), 0);
}

TEST(MediumTable, FileIsReadAndInterpolated)
{
    MediumTabClass medium;
    std::string error;
    ASSERT_TRUE(medium.ParseMedium("# water\nMEDIUM Wasser\r\nCP 60 4185\nCP 70 4190\n", &error))
        << error;
    EXPECT_EQ(medium.Name(), "Wasser");
    EXPECT_DOUBLE_EQ(medium.Cp(62.5), 4186.25);
    EXPECT_DOUBLE_EQ(medium.Cp(20), 4185) << "below the table: its first value";
    EXPECT_DOUBLE_EQ(medium.Cp(90), 4190);

    const char* const broken[] = {
        "CP 60 4185\n",                         // no name
        "MEDIUM Wasser\n",                      // no value
        "MEDIUM Wasser\nCP 70 4190\nCP 60 1\n", // falling temperatures
        "MEDIUM Wasser\nCP 60 -1\n",            // no capacity
        "MEDIUM Wasser\nCP 60 nan\n",           // not a number
        "MEDIUM Wasser\nCP 60 4185 x\n",        // trailing text
        "MEDIUM Wasser\nDICHTE 60 983\n",       // unknown line
        // Capacities no medium has: with one of them the interpolation between two lines
        // loses the other and gives 0 at 400 °C.
        "MEDIUM Wasser\nCP 60 4185\nCP 400 4e75\n", "MEDIUM Wasser\nCP 60 4185\nCP 70 15000.5\n",
        "MEDIUM Wasser\nCP 60 99.9\n",
        "MEDIUM Wasser\nCP 401 4185\n", // a temperature beyond a heating medium's
    };
    for (const char* text : broken) {
        MediumTabClass kept = medium;
        EXPECT_FALSE(kept.ParseMedium(text)) << text;
        EXPECT_DOUBLE_EQ(kept.Cp(62.5), 4186.25) << "a refused file leaves the table";
    }

    // The shipped table.
    MediumTabClass shipped;
    ASSERT_TRUE(shipped.LoadMedium(
        CString((fs::path(TVX_SOURCE_DIR) / "data/Data/Calculation/Wasser.mdd").string())));
    EXPECT_NEAR(shipped.Cp(62.5), 4186.25, 1e-9);
    EXPECT_FALSE(MediumTabClass().LoadMedium("/nonexistent/Wasser.mdd"));

    // A refused file is named with its line and value, and the limits.
    win::test::TempDir dir;
    const fs::path file = dir.path() / "Wasser.mdd";
    std::ofstream(file) << "MEDIUM Wasser\nCP 60 4185\nCP 400 4e75\n";
    std::string why;
    EXPECT_FALSE(medium.LoadMedium(CString(file.string()), &why));
    EXPECT_EQ(why, file.string() + ", Zeile 3: die Wärmekapazität in \"CP 400 4e75\" liegt nicht "
                                   "zwischen 100 und 15000 J/(kg·K)");
    EXPECT_DOUBLE_EQ(medium.Cp(62.5), 4186.25);
    // A file far larger than any table is not read.
    std::ofstream(file) << "MEDIUM Wasser\n" << std::string(2u << 20, '#') << "\nCP 60 4185\n";
    EXPECT_FALSE(medium.LoadMedium(CString(file.string()), &why));
    EXPECT_EQ(why, file.string() + ": die Datei ist größer als 1048576 Bytes");
}

namespace {

// A drawing with the settings of a new user and a radiator catalogue of the standard maker with
// its connection sets, in a temporary catalogue folder.
class RadiatorDialogTest : public RadiatorDrawingTest {
protected:
    RadiatorDialogTest()
    {
        m_folder =
            fs::temp_directory_path() / ("tvx-raddlg-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(m_folder / "std");
        m_savedFolder = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(CString(m_folder.string() + "/"));
        std::ofstream(m_folder / "std" / "Katalog.infx")
            << "<Katalog>\n\tKEY=" << defaultCatalogId.str()
            << "\n\tTYP=RS_HZ\n\tMMD=data.mmd\n</Katalog>\n";
        std::ofstream(m_folder / "std" / "data.mmd")
            << "MMD " << defaultRadiatorCatalogName.str()
            << "\nTABLE Heizung\nROW a|b\nTABLE Anbindesets Heizung\nROW Set A|HGU;ABU\n"
               "TABLE StringTable\nROW HERSTELLERNAME|TARVEX\nROW "
               "ACAD_STLKUERZEL_HEIZUNG|TVXTESTSTL\n";
        tvxCatalogManager::instance().reset();
        matlib::resetMatData();
        radiatorCatalogName = CString();
        store.make_set("HK_ANSCHLUSS", "HGU", 2);
        store.make_set("HK_BL", 1000, 2);
        store.make_set("HK_BH", 600, 2);
        store.make_set("HK_BT", 100, 2);
        store.make_set("SYMBOLE_MULTIPLE", 1, 2);
    }
    ~RadiatorDialogTest() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_savedFolder);
        tvxCatalogManager::instance().reset();
        matlib::resetMatData();
        radiatorCatalogName = CString();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    static void answer(std::vector<std::pair<std::string, std::string>> controls,
                       const std::string& button)
    {
        host::app::uiDriver().queueDialogAnswer({"Heizkörper", std::move(controls), button});
    }

    fs::path m_folder;
    CString m_savedFolder;
};

} // namespace

TEST_F(RadiatorDialogTest, LastRadiatorSettingsFillTheBlock)
{
    tRadiatorData data = sampleData();
    CString text;
    store.make_set("HK_RAUMNR", "0.12-Wohnen-Essen-Nord", 2);
    store.make_set("ACT_ANBINDESYSTEM", "TVXHEIZUNG\\Set A", 2);
    store.make_set("HK_MS", 57.28, 2);
    readRadiatorDataVars(data, text);
    EXPECT_EQ(data.heatOutput, 1000) << "an unset HK_QHK";
    EXPECT_EQ(radiatorText(data.roomNumber, 16), "0.12-Wohnen-Ess") << "15 characters";
    EXPECT_EQ(data.length, 1000);
    EXPECT_EQ(data.height, 600);
    EXPECT_DOUBLE_EQ(data.massFlow, 57.28);
    EXPECT_EQ(radiatorText(data.connectionCode, 5), "HGU");
    EXPECT_EQ(data.sections, 0);
    EXPECT_EQ(data.roomTemperature, 0);
    EXPECT_EQ(text, "TVXHEIZUNG\\Set A");
    store.make_set("HK_QHK", -5, 2);
    readRadiatorDataVars(data, text);
    EXPECT_EQ(data.heatOutput, 1000) << "never below 1";
    store.make_set("HK_QHK", 850, 2);
    readRadiatorDataVars(data, text);
    EXPECT_EQ(data.heatOutput, 850);
}

TEST_F(RadiatorDialogTest, ClosingWithoutDrawingKeepsTheDrawingUnmodified)
{
    // The maker chosen again registers its parts-list key in the drawing; no radiator is drawn
    // or changed, so the drawing counts as unmodified afterwards.
    database.setDbmod(0);
    answer({{"Baulänge [mm]", "1400"}}, "&Anbindeset-Hersteller...");
    host::app::uiDriver().queueDialogAnswer({"HerstellerWahl", {{"Hersteller", "TARVEX"}}, "OK"});
    answer({}, "&Beenden");
    heizkoerperCommand();
    EXPECT_TRUE(database.isAppRegistered("TVXTESTSTL"));
    EXPECT_EQ(store.getInt("HK_BL", 2, 0), 1400) << "the settings are stored";
    EXPECT_EQ(store.getInt("HZ_NEUERFASSEN", 3, 0), 1);
    EXPECT_EQ(database.dbmod(), 0);
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
}

TEST_F(RadiatorDialogTest, SchemeCallerGetsTheBlockOnlyAfterOk)
{
    tRadiatorData data = sampleData();
    setRadiatorText(data.connectionCode, 5, "HGU");
    CString text = "TVXHEIZUNG\\Set A";
    double flow = 70;
    double ret = 55;
    // Cancelled: the caller's values and the user's last radiator stay as they were.
    answer({{"Baulänge [mm]", "1800"}, {"Anschlusslage", "ABU"}}, "Cancel");
    EXPECT_FALSE(selectRadiatorByDialog(nullptr, data, text, flow, ret));
    EXPECT_EQ(data.length, 1000);
    EXPECT_EQ(store.getInt("HK_BL", 2, 0), 1000);
    EXPECT_EQ(store.getString("HK_ANSCHLUSS", 2, CString()), "HGU");

    // OK: the edited block with the chosen position comes back; the temperatures could not
    // be changed.
    answer({{"Baulänge [mm]", "1800"}, {"Anschlusslage", "ABU"}}, "OK");
    EXPECT_TRUE(selectRadiatorByDialog(nullptr, data, text, flow, ret));
    EXPECT_EQ(data.length, 1800);
    EXPECT_EQ(radiatorText(data.connectionCode, 5), "ABU");
    EXPECT_EQ(radiatorText(data.roomName, 64), "Küche");
    EXPECT_EQ(text, "TVXHEIZUNG\\Set A");
    EXPECT_DOUBLE_EQ(flow, 70);
    EXPECT_DOUBLE_EQ(ret, 55);
}

// A radiator dropped into a scheme by a new user starts with the default output; the dialog
// confirmed without a change hands that output back, as it showed it.
TEST_F(RadiatorDialogTest, SchemeCallerKeepsTheOutputItShowedOnOk)
{
    tRadiatorData data{};
    CString text;
    readRadiatorDataVars(data, text);
    ASSERT_EQ(data.heatOutput, 1000);
    double flow = 70;
    double ret = 55;
    answer({{"Anschlusslage", "HGU"}}, "OK");
    ASSERT_TRUE(selectRadiatorByDialog(nullptr, data, text, flow, ret));
    EXPECT_EQ(data.heatOutput, 1000);
}

TEST_F(RadiatorDialogTest, MissingLibrariesAreReportedAndNothingOpens)
{
    // A connection set of a maker that is not installed.
    tRadiatorData data = sampleData();
    CString text = "Fremd\\Set X";
    double flow = 70;
    double ret = 55;
    EXPECT_FALSE(selectRadiatorByDialog(nullptr, data, text, flow, ret));
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Bibliothek 'Fremd' konnte nicht geöffnet werden.");
    EXPECT_EQ(text, "Fremd\\Set X");

    // No catalogue at all.
    fs::remove_all(m_folder / "std");
    tvxCatalogManager::instance().reset();
    matlib::resetMatData();
    radiatorCatalogName = CString();
    database.setDbmod(0);
    heizkoerperCommand();
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Es fehlen die Bibliotheken.");
    EXPECT_EQ(database.dbmod(), 0);
}
