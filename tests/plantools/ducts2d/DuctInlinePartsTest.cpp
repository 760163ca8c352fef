// Tests of inline duct parts: the catalogue merged from the shipped and the user's file, the
// inline-part dialog, the part drawn with its symbol, and the tools on drawn straight ducts:
// inserting a part (cutting the duct), removing it, labelling and reading a part.
#include "plantools/ducts2d/CDlgKanalEinbauteile.h"
#include "plantools/ducts2d/Kanal2dPartCatalogue.h"
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"
#include "platform/mfc/Controls.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

const std::filesystem::path& shippedInlineParts()
{
    static const std::filesystem::path folder =
        std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Duct" / "Einbauteile";
    return folder;
}

struct InlinePartBlock {
    std::string name;
    Point3d position;
    double xScale = 0, yScale = 0, rotation = 0;
};

std::vector<InlinePartBlock> inlinePartBlocks()
{
    using namespace host::db;
    std::vector<InlinePartBlock> out;
    ObjectPtr<BlockTableRecord> model(workingDatabase()->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<BlockReference> ref(id); ref && !ref->isErased())
            out.push_back({ref->blockName(), ref->position(), ref->scaleFactors().sx,
                           ref->scaleFactors().sy, ref->rotation()});
    return out;
}

class DuctInlineParts : public DuctTestHost {
protected:
    DuctInlineParts() : DuctTestHost("ducts2d_inline_parts") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        host::app::uiDriver().reset();
        host::editor::editor().commandStack().addCommand(
            "TVXDUCTPARTS", "KANAL", "KANAL", 0, [] { plantools::ducts2d::kanalCommand(); });
        // The shipped catalogue, symbols and previews where the tools look for them.
        m_parts = m_materials / "Duct" / "Einbauteile";
        std::filesystem::create_directories(m_parts);
        for (const auto& file : std::filesystem::directory_iterator(shippedInlineParts()))
            std::filesystem::copy_file(file.path(), m_parts / file.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        m_user = m_dir / "user";
        std::filesystem::create_directories(m_user / "Duct" / "Einbauteile");
        auto& env = plantools::pipes2d::pipeEnvironment();
        env.userDataFolder = [this] { return m_user.string() + "/"; };
        define("KANAL2D_EINBAUEN", 0, 1);
        define("KANAL2D_BLOCKNAMEEINBAUTEIL", CString(), 2);
        Kanal2d::partReferenceCentred() = 0;
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("TVXDUCTPARTS");
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    void writeUserCatalogue(const std::string& leaves)
    {
        std::ofstream(m_user / "Duct" / "Einbauteile" / "2dkanal.inf")
            << "<Eigene>\n\t<Components>\n"
            << leaves << "\t</Components>\n</Eigene>\n";
    }

    static void answerParts(const std::string& button,
                            std::vector<std::pair<std::string, std::string>> controls = {})
    {
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{"DlgKanalEinbauteile", std::move(controls), button});
    }
    static void script(const std::vector<std::string>& lines)
    {
        auto& ed = host::editor::editor();
        ed.commandLine().appendScript(lines, "test");
        ed.runInput();
    }

    // A rectangular 500 x 300 run with flanges of 20 and without labels, pieces of 2000.
    static void plainDuctRun(Kanal2d::tRun& run)
    {
        run.isRound = 0;
        run.width1 = run.width2 = 500;
        run.height1 = run.height2 = 300;
        run.flangeWidth = 20;
        run.labelled = 0;
        run.pieceLength = 2000;
        run.transitionLength = 500;
        run.drawing.lastPoint = Kanal2d::unsetPoint();
    }
    // A damper of 500 x 300, 400 long, as the inline-part dialog leaves it.
    void damperPart(Kanal2d::tRun& run, double length = 400)
    {
        run.partLength = length;
        run.width1 = 500;
        run.height1 = 300;
        run.partBlockPath = CString((m_parts / "JK.dwg").string());
    }
    static std::vector<double> endLineXs(const DuctDrawn& d, int code)
    {
        std::vector<double> xs;
        for (const DuctEndLine& e : d.endLines)
            if (e.element == code)
                xs.push_back(std::round((e.start.x + e.end.x) / 2 * 1000) / 1000);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    std::filesystem::path m_parts;
    std::filesystem::path m_user;
};

TEST_F(DuctInlineParts, TheUsersEntriesFollowTheShippedOnesInFileOrderAndReplaceNone)
{
    writeUserCatalogue("\t\tComponent=Jalousieklappe:0:JK.bmp:EIGEN.dwg:0:0:0\n"
                       "\t\tKommentar=kein Teil\n"
                       "\t\tComponent=Rauchschutzklappe:0:RSK.bmp:RSK.dwg:0:1:0\n");
    const std::unique_ptr<CNode> tree = Kanal2d::loadComponentTree();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < tree->GetLeafCount(); ++i)
        names.push_back(tree->GetLeaf(i)->GetField(1).str() + "|" +
                        tree->GetLeaf(i)->GetField(4).str());
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "Jalousieklappe|JK.dwg");
    EXPECT_EQ(names[7], "Rohrventilator|RV.dwg");
    EXPECT_EQ(names[8], "Jalousieklappe|EIGEN.dwg"); // listed again, after the shipped one
    EXPECT_EQ(names[9], "Rauchschutzklappe|RSK.dwg");

    // No shipped catalogue: none at all, whatever the user has.
    EXPECT_EQ(Kanal2d::loadComponentTree(CString((m_dir / "fehlt.infx").string()),
                                         Kanal2d::userComponentFile()),
              nullptr);
    // A user file that is no node tree changes nothing.
    std::ofstream(m_user / "Duct" / "Einbauteile" / "2dkanal.inf") << "<kaputt\n";
    const std::unique_ptr<CNode> shippedOnly = Kanal2d::loadComponentTree();
    ASSERT_NE(shippedOnly, nullptr);
    EXPECT_EQ(shippedOnly->GetLeafCount(), 8);
}

TEST(DuctPartCatalogueEntry, FieldsAreReadAsTheCatalogueLaysThemOut)
{
    const struct {
        const char* value;
        bool listed;
        int kind, insertFreely, scaleToFull, fixedSize;
        const char* block;
    } cases[] = {
        {"Klappe:0:K.bmp:K.dwg:1:0:1", true, 0, 1, 0, 1, "K.dwg"},
        {"Klappe:1:K.bmp:K.dwg", true, 1, 0, 0, 0, "K.dwg"}, // missing flags are 0
        {"Klappe:x:K.bmp:K.dwg:1:1:1", false, 0, 0, 0, 0, ""},
        {"Klappe:1x:K.bmp:K.dwg:1:1:1", false, 0, 0, 0, 0, ""},
        {"Klappe", false, 0, 0, 0, 0, ""},
        {"Klappe:0::K.dwg:ja:1:", true, 0, 0, 1, 0, "K.dwg"},
        {"Klappe:0:K.bmp:K.dwg:\r:1:1", true, 0, 0, 1, 1, "K.dwg"}, // a flag of a line end only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Kanal2d::CKanaleinbauteilEintrag entry;
        ASSERT_EQ(Kanal2d::parseComponentEntry(c.value, entry), c.listed);
        if (!c.listed)
            continue;
        EXPECT_EQ(entry.name, CString("Klappe"));
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.block, CString(c.block));
        EXPECT_EQ(entry.insertFreely, c.insertFreely);
        EXPECT_EQ(entry.scaleToFull, c.scaleToFull);
        EXPECT_EQ(entry.fixedSize, c.fixedSize);
    }
}

TEST_F(DuctInlineParts, TheDialogListsThePartsOfTheDuctsShape)
{
    // Rectangular: kind 0 only, three fields; the last choice preselected.
    m_store->set("KANAL2D_BLOCKNAMEEINBAUTEIL", CString("Volumenstromregler"), 2);
    Kanal2d::tFittingParams rect;
    rect.labels = "l:a:b";
    rect.values = {500, 300, 500};
    answerParts("OK", {{"Wert1", "400"}});
    CDlgKanalEinbauteile dialog(nullptr, &rect);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(CDlgKanalEinbauteile::kPartList));
    ASSERT_EQ(list->GetCount(), 5);
    CString selected;
    list->GetText(list->GetCurSel(), selected);
    EXPECT_EQ(selected, CString("Volumenstromregler"));
    EXPECT_EQ(rect.partFile, CString("VSR.dwg"));
    EXPECT_FALSE(dialog.GetDlgItem(1608)->IsWindowVisible());
    EXPECT_EQ(dialog.GetWindowText(), CString("Einbauteile"));
    EXPECT_EQ(rect.values[0], 400);
    EXPECT_EQ(rect.values[1], 300);
    EXPECT_EQ(rect.values[2], 500);
    EXPECT_NE(dialog.m_previewPath.str().find("VSR.bmp"), std::string::npos);

    // Round: kind 1 only, four fields; a name of no listed part preselects the first; the second
    // diameter follows the first; OK returns the length "l" as it stands and "l1" as the third
    // field.
    m_store->set("KANAL2D_BLOCKNAMEEINBAUTEIL", CString("Jalousieklappe"), 2);
    Kanal2d::tFittingParams round;
    round.labels = "l:d:l1:d1";
    round.values = {500, 250, 0, 250};
    answerParts("OK", {{"Wert2", "315"}, {"Wert3", "120"}});
    CDlgKanalEinbauteile roundDialog(nullptr, &round);
    ASSERT_EQ(roundDialog.DoModal(), IDOK);
    auto* roundList =
        static_cast<CListBox*>(roundDialog.GetDlgItem(CDlgKanalEinbauteile::kPartList));
    ASSERT_EQ(roundList->GetCount(), 3);
    EXPECT_EQ(roundList->GetCurSel(), 0);
    EXPECT_EQ(round.partFile, CString("DK.dwg"));
    EXPECT_TRUE(roundDialog.GetDlgItem(1608)->IsWindowVisible());
    EXPECT_EQ(round.values[1], 315);
    EXPECT_EQ(round.values[3], 315);
    EXPECT_EQ(round.values[0], 500);
    EXPECT_EQ(round.values[2], 120);

    // A part of fixed size hides its first two fields; its flags become the dialog's choices.
    Kanal2d::tFittingParams fixed;
    fixed.labels = "l:a:b";
    fixed.values = {500, 300, 500};
    answerParts("OK", {{"Einbauteile", "Deckenauslass"}});
    CDlgKanalEinbauteile fixedDialog(nullptr, &fixed);
    ASSERT_EQ(fixedDialog.DoModal(), IDOK);
    EXPECT_FALSE(fixedDialog.GetDlgItem(1605)->IsWindowVisible());
    EXPECT_FALSE(fixedDialog.GetDlgItem(1699)->IsWindowVisible());
    EXPECT_EQ(fixedDialog.m_insertFreely, 1);
    CString last;
    ASSERT_TRUE(m_store->get("KANAL2D_BLOCKNAMEEINBAUTEIL", last, 2));
    EXPECT_EQ(last, CString("Deckenauslass"));

    // A length outside 1 to 10000 keeps the dialog open.
    answerParts("OK", {{"Wert1", "0"}});
    answerParts("Abbrechen");
    CDlgKanalEinbauteile refused(nullptr, &fixed);
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
}

// A part is drawn as long as "l"; a round part's housing "d1" steps out behind its reduced ends
// "l1" within that length. Sizes that make no outline are refused, naming the field to correct.
TEST(DuctInlinePartOutline, SizesThatMakeNoOutlineAreRefused)
{
    struct Case {
        const char* what;
        bool round;
        double l, width, l1, d1;
        bool refused;
        int field;
    };
    const Case cases[] = {
        {"rectangular", false, 400, 500, 0, 0, false, -1},
        {"rectangular without length", false, 0, 500, 0, 0, true, 0},
        {"rectangular without width", false, 400, 0, 0, 0, true, 2},
        {"round damper, no housing", true, 300, 250, 0, 250, false, -1},
        {"round, reduced ends without housing", true, 300, 250, 200, 250, false, -1},
        {"silencer", true, 1000, 250, 200, 400, false, -1},
        {"narrower housing", true, 1000, 250, 200, 150, false, -1},
        {"round without length", true, 0, 250, 0, 250, true, 0},
        {"round without diameter", true, 300, 0, 0, 0, true, 1},
        {"housing of 0", true, 1000, 250, 200, 0, true, 3},
        {"reduced ends longer than the part", true, 300, 250, 200, 400, true, 2},
        {"reduced ends filling the part", true, 400, 250, 200, 400, true, 2},
        {"housing without reduced ends", true, 1000, 250, 0, 400, true, 2},
        {"not a number", true, std::nan(""), 250, 0, 250, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Kanal2d::InlinePartFault fault =
            Kanal2d::inlinePartFault(c.round, c.l, c.width, c.l1, c.round ? c.d1 : c.width);
        EXPECT_EQ(fault.message != nullptr, c.refused);
        EXPECT_EQ(fault.field, c.field);
    }
}

TEST_F(DuctInlineParts, TheDialogKeepsARoundPartThatMakesNoOutlineOpen)
{
    // Reduced ends of 200 in a part of 300: the dialog says why and stays open until the
    // length is made enough.
    Kanal2d::tFittingParams round;
    round.labels = "l:d:l1:d1";
    round.values = {500, 250, 0, 250};
    answerParts("OK", {{"Einbauteile", "Rohrschalldämpfer"},
                       {"Wert1", "300"},
                       {"Wert3", "200"},
                       {"Wert4", "400"}});
    answerParts("OK", {{"Wert1", "1000"}});
    CDlgKanalEinbauteile dialog(nullptr, &round);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Einbauteil ist so nicht zu konstruieren.\nDie Enden l1 müssen länger "
                             "als 0 und zusammen kürzer als die Länge l sein.");
    EXPECT_EQ(round.values, (std::array<double, 9>{1000, 250, 200, 400, 0, 0, 0, 0, 0}));

    // A rectangular part without width: "Ungültiges Kanalmaß!", then cancelled: the record
    // keeps what it held.
    Kanal2d::tFittingParams rect;
    rect.labels = "l:a:b";
    rect.values = {500, 300, 500};
    answerParts("OK", {{"Wert3", "0"}});
    answerParts("Abbrechen");
    CDlgKanalEinbauteile refused(nullptr, &rect);
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    EXPECT_EQ(m_messages.back(), "Ungültiges Kanalmaß!");
    EXPECT_EQ(rect.values[2], 500);
}

// Opening the dialog says nothing: the part chosen at the start reads no edits the user has not
// filled yet. Numbers typed before another part is chosen stay with it.
TEST_F(DuctInlineParts, TheDialogOpensWithoutAMessageAndKeepsWhatWasTyped)
{
    struct Case {
        const char* labels;
        std::array<double, 4> values;
    };
    for (const Case& c : {Case{"l:a:b", {500, 300, 500, 0}}, Case{"l:d:l1:d1", {500, 250, 0, 250}},
                          Case{"l:a:b", {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.labels);
        host::app::uiDriver().reset();
        Kanal2d::tFittingParams params;
        params.labels = c.labels;
        std::copy(c.values.begin(), c.values.end(), params.values.begin());
        answerParts("Abbrechen");
        CDlgKanalEinbauteile dialog(nullptr, &params);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "");
    }

    host::app::uiDriver().reset();
    Kanal2d::tFittingParams rect;
    rect.labels = "l:a:b";
    rect.values = {500, 300, 500};
    answerParts("-", {{"Wert1", "450"}, {"Wert2", "320"}, {"Einbauteile", "Volumenstromregler"}});
    answerParts("OK", {{"Einbauteile", "Jalousieklappe"}});
    CDlgKanalEinbauteile dialog(nullptr, &rect);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(rect.values[0], 450) << "typed before the part changed";
    EXPECT_EQ(rect.values[1], 320);
    EXPECT_EQ(rect.partFile, CString("JK.dwg"));
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "");
}

TEST_F(DuctInlineParts, APartOf300InA500DuctGetsASymbolOf150)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    damperPart(run, 300);
    ObjectId group;
    run.drawInlinePart(group, {0, 0, 0}, {100, 0, 0});
    ASSERT_FALSE(group.isNull());
    DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{0, 300}));
    for (const DuctEndLine& e : d.endLines) {
        EXPECT_EQ(e.codes, (std::vector<int>{1001, 1070, 1040, 1041}));
        EXPECT_DOUBLE_EQ(e.height, 300);
        EXPECT_DOUBLE_EQ(e.width, 500);
    }
    std::vector<InlinePartBlock> blocks = inlinePartBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, "JK");
    EXPECT_TRUE(blocks[0].position.isEqualTo({150, 0, 0}));
    EXPECT_DOUBLE_EQ(blocks[0].xScale, 150);
    EXPECT_DOUBLE_EQ(blocks[0].yScale, 150);
    // Flanges across both ends, 20 beyond the duct on each side.
    EXPECT_EQ(std::count_if(d.lines.begin(), d.lines.end(),
                            [](const auto& l) { return l.first.distanceTo(l.second) == 540; }),
              2);
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({300, 0, 0}));

    // Scaled to the full size and turned; in insert mode the run is finished.
    m_store->set("KANAL2D_EINBAUEN", 1, 1);
    run.drawing.active = 1;
    run.partOption2 = 1;
    run.partOrientation = 1;
    run.drawInlinePart(group, {0, 1000, 0}, {0, 1100, 0});
    blocks = inlinePartBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(blocks[1].xScale, 300);
    EXPECT_DOUBLE_EQ(blocks[1].yScale, 500);
    EXPECT_NEAR(std::remainder(blocks[1].rotation - 1.5 * std::numbers::pi, 2 * std::numbers::pi),
                0, 1e-12);
    EXPECT_FALSE(Kanal2d::isSetPoint(run.drawing.lastPoint));
}

TEST_F(DuctInlineParts, AFreelyPlacedPartIsPlacedAgainUntilTheUserCancels)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    damperPart(run, 600);
    host::editor::editor().commandLine().appendScript({"1000,1000", "0", "3000,1000", "90"},
                                                      "test");
    run.insertPartBlock();
    const std::vector<InlinePartBlock> blocks = inlinePartBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].position.isEqualTo({1000, 1000, 0}));
    EXPECT_TRUE(blocks[1].position.isEqualTo({3000, 1000, 0}));
    EXPECT_NEAR(blocks[1].rotation, std::numbers::pi / 2, 1e-12);
    // Scaled to the part's length and width.
    EXPECT_DOUBLE_EQ(blocks[0].xScale, 600);
    EXPECT_DOUBLE_EQ(blocks[0].yScale, 500);
    EXPECT_TRUE(drawnInModelSpace().endLines.empty());
}

TEST_F(DuctInlineParts, RoundPartsAreMarkedWithTheirDiameter)
{
    // Without a housing step: a plain outline marked 299 with the diameter (a height and width
    // under 299 would read as a rectangular duct).
    Kanal2d::tRun run;
    plainDuctRun(run);
    run.isRound = 1;
    run.partLength = 600;
    run.width1 = 250;
    run.height1 = 100;
    run.height2 = 250;
    run.partBlockPath = CString((m_parts / "DK.dwg").string());
    ObjectId group;
    run.drawInlinePart(group, {0, 0, 0}, {100, 0, 0});
    DuctDrawn d = drawnInModelSpace();
    ASSERT_EQ(endLineXs(d, 299), (std::vector<double>{0, 600}));
    for (const DuctEndLine& e : d.endLines) {
        EXPECT_EQ(e.codes, (std::vector<int>{1001, 1070, 1042}));
        EXPECT_DOUBLE_EQ(e.diameter, 250);
    }
    ASSERT_EQ(inlinePartBlocks().size(), 1u);
    EXPECT_DOUBLE_EQ(inlinePartBlocks()[0].xScale, 125);

    // A round silencer with a housing of 450: stepped by 100, no block, its inner duct hidden.
    run.partBlockPath = CString((m_parts / "RSD.dwg").string());
    run.height2 = 450;
    run.drawInlinePart(group, {0, 2000, 0}, {100, 2000, 0});
    d = drawnInModelSpace();
    EXPECT_EQ(inlinePartBlocks().size(), 1u);
    auto hasLine = [&](const Point3d& a, const Point3d& b) {
        for (const auto& [s, e] : d.lines)
            if ((s.isEqualTo(a) && e.isEqualTo(b)) || (s.isEqualTo(b) && e.isEqualTo(a)))
                return true;
        return false;
    };
    // The housing steps out 100 on both sides between 100 and 500; the duct's edges run on
    // through it (hidden), the axis along it.
    EXPECT_TRUE(hasLine({100, 2225, 0}, {500, 2225, 0}));
    EXPECT_TRUE(hasLine({100, 1775, 0}, {500, 1775, 0}));
    EXPECT_TRUE(hasLine({100, 2125, 0}, {500, 2125, 0}));
    EXPECT_TRUE(hasLine({500, 1875, 0}, {100, 1875, 0}));
    EXPECT_TRUE(hasLine({0, 2000, 0}, {600, 2000, 0}));
}

TEST_F(DuctInlineParts, ADamperInsertedIntoAStraightCutsItAndRemovingItRestoresOneStraight)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    const ObjectId line = straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    damperPart(run);
    // Centred at 1500: the part from 1300 to 1700, straights of 1300 on both sides.
    run.insertPart({1000, 250, 0}, line, {1500, 0, 0});
    DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{1300, 1700}));
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{0, 1300, 1700, 3000}));
    EXPECT_TRUE(endLineXs(d, 152).empty());
    // Flanges at both ends of both straights and of the part: 1300 and 1700 twice.
    std::vector<double> flanges;
    for (const auto& [s, e] : d.lines)
        if (std::fabs(s.distanceTo(e) - 540) < 1e-9)
            flanges.push_back(std::round(s.x * 1000) / 1000);
    std::sort(flanges.begin(), flanges.end());
    EXPECT_EQ(flanges, (std::vector<double>{0, 1300, 1300, 1700, 1700, 3000}));
    ASSERT_EQ(inlinePartBlocks().size(), 1u);
    EXPECT_TRUE(inlinePartBlocks()[0].position.isEqualTo({1500, 0, 0}));
    EXPECT_EQ(run.partLength, 400); // the part's values are the run's again
    EXPECT_EQ(run.width1, 500);

    // Reading the part: its block file, code, width and ends; the catalogue name is remembered.
    ObjectId partLine;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> model(
            host::db::workingDatabase()->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::Line> l(id); l && !l->isErased()) {
                for (const host::db::TypedValue& tv : l->xData("TARVEX"))
                    if (tv.code() == 1070 && tv.asInt() == 199)
                        partLine = id;
            }
    }
    ASSERT_FALSE(partLine.isNull());
    std::string file;
    int code = 0;
    double length = 0, size = 0;
    Point3d p1, p2;
    ASSERT_TRUE(run.readPart(partLine, file, code, length, size, p1, p2));
    EXPECT_EQ(file, "JK.dwg");
    EXPECT_EQ(code, 199);
    EXPECT_DOUBLE_EQ(length, 500);
    EXPECT_DOUBLE_EQ(size, 300);
    EXPECT_DOUBLE_EQ(std::fabs(p1.x - p2.x), 400);
    CString name;
    ASSERT_TRUE(m_store->get("KANAL2D_BLOCKNAMEEINBAUTEIL", name, 2));
    EXPECT_EQ(name, CString("Jalousieklappe"));
    // A straight has no part to read.
    std::string none;
    EXPECT_FALSE(run.readPart(line, none, code, length, size, p1, p2));

    // Removing the part: one straight from 3000 to 0 again, in pieces of 2000.
    const ObjectId replaced = run.removePart({1500, 0, 0}, partLine);
    ASSERT_FALSE(replaced.isNull());
    d = drawnInModelSpace();
    EXPECT_TRUE(endLineXs(d, 199).empty());
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{0, 1000, 1000, 3000}));
    EXPECT_TRUE(inlinePartBlocks().empty());
}

TEST_F(DuctInlineParts, APartThatDoesNotFitOrACancelLeavesTheDuctAsItWas)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    const ObjectId line = straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    const DuctDrawn before = drawnInModelSpace();

    damperPart(run, 3500);
    run.insertPart({1000, 0, 0}, line, {1500, 0, 0});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Einbauteil paßt nicht in diesen geraden Kanal!");
    EXPECT_EQ(endLineXs(drawnInModelSpace(), 150), endLineXs(before, 150));

    // A round part needs transitions that do not fit into 3000 beside a part of 2500.
    run.isRound = 1;
    run.width1 = 200;
    run.height2 = 200;
    run.partLength = 2500;
    run.insertPart({1000, 0, 0}, line, {1500, 0, 0});
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1], "Einbauteil paßt nicht mit Übergängen in diesen geraden Kanal!");

    // Cancelling the distance.
    damperPart(run);
    run.isRound = 0;
    run.insertPart({1000, 0, 0}, line, Kanal2d::unsetPoint());
    const DuctDrawn after = drawnInModelSpace();
    EXPECT_EQ(endLineXs(after, 150), endLineXs(before, 150));
    EXPECT_TRUE(endLineXs(after, 199).empty());
    // Removing with a pick that is no straight or part changes nothing either: no group, or a
    // bend, which stays.
    EXPECT_TRUE(run.removePart({0, 0, 0}, ObjectId()).isNull());
    ObjectId bend;
    Point3d bendStart, bendEnd;
    run.width1 = run.width2 = 500;
    run.height1 = run.height2 = 300;
    run.drawCornerBend(bend, {0, 5000, 0}, {3000, 5000, 0}, {3000, 8000, 0}, bendStart, bendEnd);
    ASSERT_FALSE(bend.isNull());
    ObjectId bendLine;
    for (ObjectId id : host::db::ObjectPtr<host::db::Group>(bend)->allEntityIds())
        if (host::db::ObjectPtr<host::db::Line> l(id); l && !l->xData("TARVEX").empty())
            bendLine = id;
    const int bendEnds = countEndLines(drawnInModelSpace(), 154);
    ASSERT_EQ(bendEnds, 2);
    EXPECT_TRUE(run.removePart(bendStart, bendLine).isNull());
    EXPECT_EQ(countEndLines(drawnInModelSpace(), 154), bendEnds);
}

TEST(DuctShippedInlineParts, EveryPartOfTheCatalogueShipsItsSymbolAndPreview)
{
    const std::unique_ptr<CNode> tree = Kanal2d::loadComponentTree(
        CString((shippedInlineParts() / "2dkanal.infx").string()), CString());
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->GetLeafCount(), 0);
    for (int i = 0; i < tree->GetLeafCount(); ++i) {
        Kanal2d::CKanaleinbauteilEintrag entry;
        ASSERT_TRUE(Kanal2d::parseComponentEntry(tree->GetLeaf(i)->GetValue(), entry));
        std::string block = entry.block.str();
        block = block.substr(0, block.rfind('.')) + ".dxf";
        EXPECT_TRUE(std::filesystem::exists(shippedInlineParts() / block)) << block;
        EXPECT_TRUE(std::filesystem::exists(shippedInlineParts() / entry.bitmap.str()))
            << entry.bitmap.str();
    }
}

TEST_F(DuctInlineParts, DistancesAreMeasuredAsTheUserChoosesAndThePickShowsAPreview)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    const ObjectId line = straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    damperPart(run);
    host::editor::temporaryGraphics().clear();
    // Centred at 100 from the end nearer the pick: too close for a part of 400; then from its
    // edge ("Seitlich") at 2600 from the far end (the pick near 3000).
    host::editor::editor().commandLine().appendScript({"Mittig", "100", "Seitlich", "600"}, "test");
    run.insertPart({2900, 0, 0}, line, Kanal2d::unsetPoint());
    ASSERT_EQ(m_messages, (std::vector<std::string>{"Abstand zu gering!"}));
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{2000, 2400}));
    // The preview: the duct's outline as four highlighted vectors.
    const auto& preview = host::editor::temporaryGraphics();
    ASSERT_GE(preview.size(), 4u);
    EXPECT_EQ(preview[0].color, -1);
    EXPECT_TRUE(preview[0].from.isEqualTo({0, 250, 0}));
    EXPECT_TRUE(preview[0].to.isEqualTo({3000, 250, 0}));
    EXPECT_TRUE(preview[1].from.isEqualTo({3000, 250, 0}));
    EXPECT_TRUE(preview[1].to.isEqualTo({3000, -250, 0}));
    EXPECT_EQ(Kanal2d::partReferenceCentred(), 0);
}

TEST_F(DuctInlineParts, ARoundPartInARectangularDuctGetsShapeTransitionsOnBothSides)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    const ObjectId line = straightDuct(run, {0, 0, 0}, {4000, 0, 0});
    run.isRound = 1;
    run.partLength = 600;
    run.width1 = 300;
    run.height1 = 100;
    run.height2 = 300;
    run.partBlockPath = CString((m_parts / "DK.dwg").string());
    // From the edge at 300: closer than one transition (500).
    host::editor::editor().commandLine().appendScript({"Seitlich", "300", "1000", ""}, "test");
    run.insertPart({100, 0, 0}, line, Kanal2d::unsetPoint());
    ASSERT_EQ(m_messages, (std::vector<std::string>{"Abstand zu gering für Übergang!"}));
    const DuctDrawn d = drawnInModelSpace();
    // Straight 0-500, transition 500-1000, part 1000-1600, transition 1600-2100, straight
    // 2100-4000.
    EXPECT_EQ(endLineXs(d, 299), (std::vector<double>{1000, 1600}));
    EXPECT_EQ(endLineXs(d, 152), (std::vector<double>{0, 500}));
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{2100, 4000}));
    EXPECT_EQ(endLineXs(d, 258), (std::vector<double>{500, 1000, 1600, 2100}));
    EXPECT_EQ(run.isRound, 1);
    EXPECT_EQ(run.width1, 300);
}

TEST_F(DuctInlineParts, LabellingWritesTheSizeAtThePickedEndLine)
{
    Kanal2d::tRun run;
    plainDuctRun(run);
    run.textHeight = 2.5;
    run.scale = 100;
    run.width1 = run.width2 = 400;
    run.height1 = run.height2 = 200;
    (void)straightDuct(run, {0, 0, 0}, {1000, 0, 0});
    run.isRound = 1;
    run.width1 = run.width2 = run.height1 = run.height2 = 250;
    (void)straightDuct(run, {0, 3000, 0}, {1000, 3000, 0});
    // A pick near the rectangular duct's start line, then the round one with the text's point,
    // then nothing.
    host::editor::editor().commandLine().appendScript({"0,100", "990,3000", "500,3500", ""},
                                                      "test");
    EXPECT_TRUE(run.labelElement());
    EXPECT_TRUE(run.labelElement());
    EXPECT_FALSE(run.labelElement());
    const DuctDrawn d = drawnInModelSpace();
    ASSERT_EQ(d.textStrings, (std::vector<std::string>{"400", "200", "d=250"}));
    // Width 0.25 x 250 before the start line's middle, the height 1.25 x 250 behind it.
    EXPECT_TRUE(d.textPositions[0].isEqualTo({-62.5, 0, 0}));
    EXPECT_TRUE(d.textPositions[1].isEqualTo({312.5, 0, 0}));
    EXPECT_TRUE(d.textPositions[2].isEqualTo({500, 3500, 0}));
}

TEST_F(DuctInlineParts, KanalPlacesAPartAtTheRunEndAndDeletesItAgain)
{
    answerParts("OK", {{"Einbauteile", "Brandschutzklappe"}, {"Wert1", "300"}});
    script({"KANAL", "0,0", "2000,0", "EInbauteil"});
    DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{2000, 2300}));
    ASSERT_EQ(inlinePartBlocks().size(), 1u);
    EXPECT_EQ(inlinePartBlocks()[0].name, "BSK");
    Kanal2d::tDrawing stored;
    Kanal2d::loadDrawingState(stored);
    EXPECT_TRUE(stored.lastPoint.isEqualTo({2300, 0, 0}));

    // The next run goes on behind the part; Löschen takes the part out and closes the duct.
    script({"KANAL", "4000,0", "Löschen", "2150,250"});
    d = drawnInModelSpace();
    EXPECT_TRUE(endLineXs(d, 199).empty());
    EXPECT_TRUE(inlinePartBlocks().empty());
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{0, 2000, 2000, 4000}));
}

} // namespace

namespace {

TEST_F(DuctInlineParts, EditingAPartReplacesItAndTheStraightDuctFollows)
{
    host::editor::editor().commandStack().addCommand(
        "TVXDUCTPARTS", "EINBAUTEILEDIT", "EINBAUTEILEDIT", 0,
        [] { plantools::ducts2d::einbauteilEditCommand(); });
    Kanal2d::tRun run;
    plainDuctRun(run);
    const ObjectId line = straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    damperPart(run);
    run.insertPart({1000, 250, 0}, line, {1500, 0, 0});
    ASSERT_EQ(endLineXs(drawnInModelSpace(), 199), (std::vector<double>{1300, 1700}));

    // Confirmed as it is: nothing is drawn anew.
    const std::size_t lines =
        drawnInModelSpace().endLines.size() + drawnInModelSpace().lines.size();
    answerParts("OK");
    script({"EINBAUTEILEDIT", "1500,250"});
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
    EXPECT_EQ(drawnInModelSpace().endLines.size() + drawnInModelSpace().lines.size(), lines);
    EXPECT_EQ(endLineXs(drawnInModelSpace(), 199), (std::vector<double>{1300, 1700}));

    // Longer: the part stays centred where it was and the straights on both sides follow.
    answerParts("OK", {{"Wert1", "600"}});
    script({"EINBAUTEILEDIT", "1500,250"});
    DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{1200, 1800}));
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{0, 1200, 1800, 3000}));
    ASSERT_EQ(inlinePartBlocks().size(), 1u);
    EXPECT_TRUE(inlinePartBlocks()[0].position.isEqualTo({1500, 0, 0}));

    // Longer than the duct: refused, and the part stays as it was.
    answerParts("OK", {{"Wert1", "3500"}});
    script({"EINBAUTEILEDIT", "1500,250"});
    EXPECT_EQ(m_messages.back(), "Einbauteil paßt nicht in diesen geraden Kanal!");
    d = drawnInModelSpace();
    EXPECT_EQ(endLineXs(d, 199), (std::vector<double>{1200, 1800}));
    EXPECT_EQ(endLineXs(d, 150), (std::vector<double>{0, 1200, 1800, 3000}));
    ASSERT_EQ(inlinePartBlocks().size(), 1u);
    EXPECT_TRUE(inlinePartBlocks()[0].position.isEqualTo({1500, 0, 0}));

    // Lower: the part's ends carry the new height, the duct's its own.
    answerParts("OK", {{"Wert2", "200"}});
    script({"EINBAUTEILEDIT", "1500,250"});
    d = drawnInModelSpace();
    ASSERT_EQ(countEndLines(d, 199), 2);
    for (const DuctEndLine& e : d.endLines) {
        if (e.element == 199) {
            EXPECT_DOUBLE_EQ(e.height, 200);
        } else if (e.element == 150) {
            EXPECT_DOUBLE_EQ(e.height, 300);
        }
    }

    // A straight duct is no part; a cancelled dialog changes nothing.
    script({"EINBAUTEILEDIT", "500,250"});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Kein Einbauteil gewählt!");
    answerParts("Abbrechen", {{"Wert1", "800"}});
    script({"EINBAUTEILEDIT", "1500,250"});
    EXPECT_EQ(endLineXs(drawnInModelSpace(), 199), (std::vector<double>{1200, 1800}));
}

} // namespace
