// Tests of the duct material file, the arithmetic of the dimensioning aid, its three dialogs and
// DIMHILFE, run headless with queued answers.
#include "plantools/ducts2d/CDlgDimHelp.h"
#include "plantools/ducts2d/Kanal2dDimensioning.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/host/app/UiDriver.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The example lists: edge sizes 100 to 500, diameters 100 to 315.
constexpr const char* kDimExampleFile = "Normmaße\n"
                                        "KANTENMASSE:\n"
                                        "100\n150\n200\n250\n300\n400\n500\n"
                                        "ENDE_K\n"
                                        "DURCHMESSER:\n"
                                        "100\n125\n160\n200\n250\n315\n"
                                        "ENDE_D\n";

std::vector<int> dimListOf(const Kanal2d::tSizeList& list)
{
    return {list.begin(), list.begin() + Kanal2d::sizeCount(list)};
}

Kanal2d::tDuctMaterial dimExampleMaterial()
{
    std::istringstream in(kDimExampleFile);
    Kanal2d::tDuctMaterial m;
    EXPECT_TRUE(Kanal2d::readDuctMaterial(in, m));
    return m;
}

TEST(DuctMaterialFile, SectionsAreReadAsTheFileLaysThemOut)
{
    std::string fiftyOne;
    std::vector<int> fifty;
    for (int i = 1; i <= 51; ++i) {
        fiftyOne += std::to_string(i * 10) + "\n";
        if (i <= 50)
            fifty.push_back(i * 10);
    }
    const std::string longLine = "  150" + std::string(515, 'x') + "\n";
    const struct {
        const char* name;
        std::string text;
        bool ok;
        std::vector<int> edges, diameters;
    } cases[] = {
        {"example lists",
         kDimExampleFile,
         true,
         {100, 150, 200, 250, 300, 400, 500},
         {100, 125, 160, 200, 250, 315}},
        {"comments skipped, blanks and signs before the number",
         "KANTENMASSE:\n* Kommentar\n  100 mm\n+200\n*300\nENDE_K\nDURCHMESSER:\n125\nENDE_D\n",
         true,
         {100, 200},
         {125}},
        {"a 51st edge size is not read, the search goes on after the 50th",
         "KANTENMASSE:\n" + fiftyOne + "DURCHMESSER:\n80\nENDE_D\n",
         true,
         fifty,
         {80}},
        {"the edge sizes run into the end of the file",
         "KANTENMASSE:\n100\n200\n",
         false,
         {100, 200},
         {}},
        {"no diameter heading", "KANTENMASSE:\n100\nENDE_K\n", false, {100}, {}},
        {"no edge heading", "DURCHMESSER:\n100\nENDE_D\n", false, {}, {}},
        {"a heading must be the whole line",
         "KANTENMASSE: \n100\nENDE_K\nDURCHMESSER:\nENDE_D\n",
         false,
         {},
         {}},
        {"the diameters may run to the end of the file",
         "KANTENMASSE:\r\n100\r\nENDE_K\r\nDURCHMESSER:\r\n200\r\n250",
         true,
         {100},
         {200, 250}},
        {"a value that is not positive ends the list",
         "KANTENMASSE:\n100\n0\n300\nENDE_K\nDURCHMESSER:\n-5\n100\nENDE_D\n",
         true,
         {100},
         {}},
        {"a line of more than 511 characters comes in two parts",
         "KANTENMASSE:\n" + longLine + "200\nENDE_K\nDURCHMESSER:\nENDE_D\n",
         true,
         {150},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        Kanal2d::tDuctMaterial m;
        m.edges.fill(7); // cleared before reading
        EXPECT_EQ(Kanal2d::readDuctMaterial(in, m), c.ok);
        EXPECT_EQ(dimListOf(m.edges), c.edges);
        EXPECT_EQ(dimListOf(m.diameters), c.diameters);
    }
}

TEST(DuctMaterialFile, TheLeadingNumberIsReadLikeTheHostsConversion)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"  150", 150},
                 {"\t+200x", 200},
                 {"-5", -5},
                 {"abc", 0},
                 {"", 0},
                 {"12.5", 12},
                 {"99999999999999999999", INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(Kanal2d::leadingInteger(c.text), c.value) << c.text;
}

TEST(DuctMaterialFile, TheShippedFileHoldsTheStandardSeries)
{
    Kanal2d::tDuctMaterial m;
    ASSERT_TRUE(Kanal2d::readDuctMaterialFile(std::string(TVX_SOURCE_DIR) + "/data/Data/", m));
    const std::vector<int> edges = dimListOf(m.edges), diameters = dimListOf(m.diameters);
    EXPECT_EQ(edges.front(), 100);
    EXPECT_EQ(edges.back(), 2000);
    EXPECT_EQ(diameters.front(), 63);
    EXPECT_EQ(diameters.back(), 1250);
    EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
    EXPECT_TRUE(std::is_sorted(diameters.begin(), diameters.end()));
}

TEST(DuctDimensioningFigures, SizesFromAirFlowAndVelocity)
{
    const Kanal2d::tDuctMaterial m = dimExampleMaterial();
    const struct {
        const char* name;
        int flow;
        double velocity;
        int heightFixed, widthFixed, height, width, equivalent;
        int h, w, d;
    } cases[] = {
        {"neither fixed, equivalent diameter", 1000, 4, 0, 0, 0, 0, 1, 300, 300, 315},
        {"neither fixed, circle of the area", 1000, 4, 0, 0, 0, 0, 0, 300, 300, 315},
        {"height fixed at 200", 1000, 4, 1, 0, 200, 0, 0, 200, 400, 315},
        {"width fixed at 500", 1000, 4, 0, 1, 0, 500, 0, 150, 500, 315},
        {"nothing large enough: the largest sizes", 100000, 1, 0, 0, 0, 0, 0, 500, 500, 315},
        {"height fixed without a height proposes nothing", 1000, 4, 1, 0, 0, 0, 0, 0, 0, 0},
        {"no air flow proposes nothing", 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Kanal2d::tDimensioning r = Kanal2d::dimensionDuct(
            m, c.flow, c.velocity, c.heightFixed, c.widthFixed, c.height, c.width, c.equivalent);
        EXPECT_EQ(r.height, c.h);
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.diameter, c.d);
    }
    EXPECT_NEAR(Kanal2d::dimensionDuct(m, 1000, 4, 0, 0, 0, 0, 0).area, 69444.4, 0.1);
}

TEST(DuctDimensioningFigures, CrossSectionsVelocitiesAndLengths)
{
    EXPECT_DOUBLE_EQ(Kanal2d::ductCrossSection(300, 500, 0), 150000.0);
    // The circle in whole numbers first: 157 x 315 / 2 = 24727.
    EXPECT_DOUBLE_EQ(Kanal2d::ductCrossSection(0, 0, 315), 24727 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(Kanal2d::ductCrossSection(0, 500, 0), 0.0);
    EXPECT_DOUBLE_EQ(Kanal2d::ductVelocity(5400, 150000), 10.0);
    EXPECT_DOUBLE_EQ(Kanal2d::ductVelocity(1000, 150000), 1.9); // 1.85 shown to one decimal
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, 10.0), 5400);
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, 1.85), 999); // 999.0 truncated
    // A velocity that is no number, or so large either way that the flow leaves an int's range.
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, std::nan("")), 0);
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, 1e300), INT_MAX);
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, -1e300), INT_MIN);
    EXPECT_EQ(Kanal2d::ductAirFlow(150000, -INFINITY), INT_MIN);
    EXPECT_EQ(Kanal2d::equivalentDiameter(500, 300), 375);
    EXPECT_EQ(Kanal2d::equivalentDiameter(300, 300), 300);
    EXPECT_EQ(Kanal2d::equivalentDiameter(0, 300), 0);
    EXPECT_DOUBLE_EQ(Kanal2d::offsetPieceLength(45, 50, 500, 400, 200), 465.0);
    EXPECT_DOUBLE_EQ(Kanal2d::offsetPieceLength(90, 50, 500, 400, 200), 600.0);
    EXPECT_DOUBLE_EQ(Kanal2d::transitionPieceLength(45, 50, 500, 300), 341.0);
    EXPECT_DOUBLE_EQ(Kanal2d::transitionPieceLength(180, 50, 500, 300), 100.0);
}

class DuctDimHelp : public DuctTestHost {
protected:
    DuctDimHelp() : DuctTestHost("ducts2d_dimhelp") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        host::app::uiDriver().reset();
        CDlgDimHelp::savedChoices() = {};
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    void writeMaterial(const std::string& text)
    {
        std::filesystem::create_directories(m_materials / "Duct");
        std::ofstream(m_materials / "Duct" / "2dKanal.mat") << text;
    }

    static void answer(const std::string& dialog, const std::string& button,
                       std::vector<std::pair<std::string, std::string>> controls = {})
    {
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{dialog, std::move(controls), button});
    }
};

TEST_F(DuctDimHelp, TheAidProposesSizesAndKeepsItsChoices)
{
    writeMaterial(kDimExampleFile);
    answer("DlgDimHelp", "BerechnenAbmessungen",
           {{"Volumenstrom", "1000"}, {"Geschwindigkeit", "4"}});
    answer("DlgDimHelp", "OK");
    {
        CDlgDimHelp dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.m_resultHeight, 300);
        EXPECT_DOUBLE_EQ(dialog.m_resultWidth, 300);
        EXPECT_DOUBLE_EQ(dialog.m_resultDiameter, 315);
    }
    EXPECT_EQ(CDlgDimHelp::savedChoices().airFlow, 1000);
    EXPECT_DOUBLE_EQ(CDlgDimHelp::savedChoices().velocity, 4.0);

    // Opened again, the flow and velocity are there: fixing the height at 200 gives width 400.
    answer("DlgDimHelp", "BerechnenAbmessungen", {{"Hoehe", "200"}, {"HoeheFest", "1"}});
    answer("DlgDimHelp", "OK");
    CDlgDimHelp again;
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(again.m_resultHeight, 200);
    EXPECT_DOUBLE_EQ(again.m_resultWidth, 400);
    EXPECT_EQ(CDlgDimHelp::savedChoices().heightFixed, 1);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DuctDimHelp, VelocityAndAirFlowOfAChosenSection)
{
    writeMaterial(kDimExampleFile);
    answer("DlgDimHelp", "BerechnenGeschwindigkeit",
           {{"Hoehe", "300"}, {"Breite", "500"}, {"Volumenstrom", "5400"}});
    answer("DlgDimHelp", "-", {{"Volumenstrom", "0"}});
    answer("DlgDimHelp", "BerechnenVolumenstrom", {{"Geschwindigkeit", "4"}});
    answer("DlgDimHelp", "OK");
    CDlgDimHelp dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDlgItem(CDlgDimHelp::kAirFlow)->GetWindowText(), "2160");
    EXPECT_DOUBLE_EQ(CDlgDimHelp::savedChoices().velocity, 4.0);

    answer("DlgDimHelp", "BerechnenGeschwindigkeit",
           {{"Hoehe", "300"}, {"Breite", "500"}, {"Volumenstrom", "5400"}});
    answer("DlgDimHelp", "OK");
    CDlgDimHelp second;
    ASSERT_EQ(second.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(CDlgDimHelp::savedChoices().velocity, 10.0);
}

TEST_F(DuctDimHelp, InvalidInputIsNamedAndChangesNothing)
{
    writeMaterial(kDimExampleFile);
    answer("DlgDimHelp", "BerechnenAbmessungen", {{"Volumenstrom", "0"}, {"Geschwindigkeit", "4"}});
    answer("DlgDimHelp", "BerechnenAbmessungen",
           {{"Volumenstrom", "1000"}, {"Geschwindigkeit", "0"}});
    answer("DlgDimHelp", "BerechnenGeschwindigkeit", {{"Volumenstrom", "0"}});
    answer("DlgDimHelp", "-", {{"Geschwindigkeit", "101"}});
    answer("DlgDimHelp", "OK", {{"Geschwindigkeit", "4"}});
    CDlgDimHelp dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(m_messages,
              (std::vector<std::string>{"Ungültige Luftmenge!", "Ungültige Geschwindigkeit!",
                                        "Ungültige Luftmenge!"}));
    EXPECT_DOUBLE_EQ(dialog.m_resultHeight, 100); // the first entries stay chosen
    EXPECT_DOUBLE_EQ(dialog.m_resultDiameter, 100);
}

TEST_F(DuctDimHelp, WithoutTheMaterialFileDimhilfeWritesNoSizes)
{
    // No file: the message, empty lists, and "height fixed" has no height to divide by.
    answer("DlgDimHelp", "BerechnenAbmessungen",
           {{"HoeheFest", "1"}, {"Volumenstrom", "1000"}, {"Geschwindigkeit", "4"}});
    answer("DlgDimHelp", "OK");
    plantools::ducts2d::dimHilfeCommand();
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Materialdatei konnte nicht geladen werden!",
                                                    "Ungültiger Querschnitt!"}));
    double width = 0, height = 0, diameter = 0;
    ASSERT_TRUE(m_store->get("KANAL2D_BREITE", width, 2));
    ASSERT_TRUE(m_store->get("KANAL2D_HOEHE", height, 2));
    ASSERT_TRUE(m_store->get("KANAL2D_DURCHMESSER", diameter, 2));
    EXPECT_DOUBLE_EQ(width, 500);
    EXPECT_DOUBLE_EQ(height, 300);
    EXPECT_DOUBLE_EQ(diameter, 250);

    // With the file the chosen sizes become the current duct sizes.
    writeMaterial(kDimExampleFile);
    m_messages.clear();
    answer("DlgDimHelp", "OK", {{"Hoehe", "200"}, {"Breite", "400"}, {"Durchmesser", "160"}});
    plantools::ducts2d::dimHilfeCommand();
    EXPECT_TRUE(m_messages.empty());
    ASSERT_TRUE(m_store->get("KANAL2D_BREITE", width, 2));
    ASSERT_TRUE(m_store->get("KANAL2D_HOEHE", height, 2));
    ASSERT_TRUE(m_store->get("KANAL2D_DURCHMESSER", diameter, 2));
    EXPECT_DOUBLE_EQ(width, 400);
    EXPECT_DOUBLE_EQ(height, 200);
    EXPECT_DOUBLE_EQ(diameter, 160);
}

TEST_F(DuctDimHelp, OffsetAndTransitionLengthDialogs)
{
    answer("DlgDimEtage", "OK");
    CDlgDimEtage offset;
    offset.m_lead = 50;
    offset.m_height = 300;
    offset.m_inletWidth = 500;
    offset.m_outletWidth = 400;
    offset.m_offset = 200;
    ASSERT_EQ(offset.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(offset.m_length, 465);
    EXPECT_EQ(offset.GetDlgItem(CDlgDimEtage::kOffsetText)->GetWindowText(), "200 mm");

    // An angle outside 5 to 180 is refused; 180 leaves the two leads.
    answer("DlgDimUeb", "Rechne", {{"Winkel", "181"}});
    answer("DlgDimUeb", "-", {{"Winkel", "45"}});
    answer("DlgDimUeb", "OK");
    CDlgDimUeb transition;
    transition.m_lead = 50;
    transition.m_inlet[0] = 300;
    transition.m_inlet[1] = 500;
    transition.m_outlet[0] = 300;
    transition.m_outlet[1] = 300;
    ASSERT_EQ(transition.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(transition.m_length, 341);
    EXPECT_EQ(transition.GetDlgItem(CDlgDimUeb::kInletText)->GetWindowText(), "300x500 mm");

    answer("DlgDimUeb", "Rechne", {{"Winkel", "180"}});
    answer("DlgDimUeb", "OK");
    CDlgDimUeb straight;
    straight.m_lead = 50;
    ASSERT_EQ(straight.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(straight.m_length, 100);
}

} // namespace
