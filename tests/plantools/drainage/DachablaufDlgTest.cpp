// The roof drain dialog on the shipped drain catalogues: its kinds per drainage type, the kind and
// drain shared between the pressure and the gravity dialog, the "Ohne" entry, the names and data a
// chosen drain gives the generator's symbol, and the block names.
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/RoofDrainXData.h"
#include "tests/plantools/drainage/RoofDrainFixture.h"

#include "platform/basekit/CTvxImageWnd.h"
#include "platform/basekit/CursorInWindow.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Line.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/MessageWindow.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Fixture that points the process-wide catalogue manager at the shipped catalogues and starts each
// test from the same shared dialog state. The kind, the drain index and the manufacturer live
// outside the dialog objects, so without the reset a test would open on whatever the previous one
// had chosen.
class DachablaufDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder has to be read before it is replaced, because TearDown puts it back for
        // tests that run later in the same process.
        m_saved = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(
            CString((std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Kataloge").string() + "/"));
        // Drops material data already loaded, so that the dialogs read from the folder set above.
        matlib::resetMatData();
        // These functions return references, so the assignments write the shared state itself. The
        // empty manufacturer lets the dialog pick its first listed one.
        dachablaufEinbauOrt() = 0;
        dachablaufSelectedDrain() = 0;
        dachablaufHersteller() = CString();
    }
    void TearDown() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_saved);
        matlib::resetMatData();
        // The kind and the drain index keep their last values here; SetUp zeroes them before the
        // next test of this fixture.
        dachablaufHersteller() = CString();
    }

    // Reads the entries of a combo box or a list box in display order, so that a whole list can be
    // compared in one expectation.
    template <typename List> static std::vector<std::string> dachablaufItems(const List& list)
    {
        std::vector<std::string> out;
        for (int k = 0; k < list.GetCount(); ++k) {
            CString text;
            // The two control classes name their text getter differently. The branch has to be
            // chosen at compile time, since the call for the other class would not compile.
            if constexpr (std::is_same_v<List, CComboBox>)
                list.GetLBText(k, text);
            else
                list.GetText(k, text);
            out.push_back(text.str());
        }
        return out;
    }

    CString m_saved;
};

} // namespace

TEST_F(DachablaufDlgTest, KindsManufacturersAndTheSharedChoice)
{
    // The first argument is the drainage type: 0 for pressure, 1 for gravity. This dialog stays
    // open while the gravity dialog is created below, so both work on the shared choice at the
    // same time.
    CDachablaufDlg pressure(0, nullptr);
    ASSERT_TRUE(pressure.Create(CDachablaufDlg::IDD, nullptr));
    EXPECT_EQ(dachablaufItems(pressure.tabCtrl),
              (std::vector<std::string>{"Dachablauf", "Not-Dachablauf", "Rinnenablauf",
                                        "Not-Rinnenablauf"}));
    // Only Nordal has pressure drains.
    EXPECT_EQ(dachablaufItems(pressure.herstellerCombo), (std::vector<std::string>{"Nordal"}));
    // SetUp left the manufacturer empty; creating the dialog has filled in the key that belongs to
    // the first combo entry, not its display name.
    EXPECT_EQ(dachablaufHersteller(), "DEW_NORDAL");
    CString title;
    pressure.GetWindowText(title);
    EXPECT_EQ(title, "3D Dachablauf (Druckentwässerung)");
    ASSERT_EQ(pressure.drains.GetSize(), 2);
    EXPECT_EQ(dachablaufItems(pressure.subDlg->drainList),
              (std::vector<std::string>{"Nordal D 100\r\nDruckablauf DN 100",
                                        "Nordal D 70\r\nDruckablauf DN 70"}));
    CString qmax;
    pressure.subDlg->GetDlgItemText(CDachablaufSubDlg::kQmax, qmax);
    EXPECT_EQ(qmax, "Qmax(55 mm) = 12.0 l/s");
    // The emergency kind: its one drain.
    ASSERT_TRUE(pressure.setControlValue("Tab", "Not-Dachablauf").ok());
    EXPECT_EQ(dachablaufEinbauOrt(), eFlachdachNot);
    EXPECT_EQ(dachablaufItems(pressure.subDlg->drainList),
              (std::vector<std::string>{"Nordal ND 100\r\nNotablauf DN 100"}));
    EXPECT_FALSE(pressure.GetDlgItem(CDachablaufDlg::kAutomatisch)->IsWindowEnabled())
        << "no flat roof sized";

    // The gravity dialog opens on the same kind, with balcony kinds and both manufacturers.
    CDachablaufDlg gravity(1, nullptr);
    // The kind chosen in the pressure dialog is already in the shared state, so tab 1 is current
    // without any selection made here.
    ASSERT_TRUE(gravity.Create(CDachablaufDlg::IDD, nullptr));
    EXPECT_EQ(gravity.tabCtrl.GetCount(), 6);
    EXPECT_EQ(gravity.currentTab(), 1);
    EXPECT_EQ(dachablaufEinbauOrt(), eFlachdachNot);
    EXPECT_EQ(dachablaufItems(gravity.herstellerCombo),
              (std::vector<std::string>{"Nordal", "Ostwerk"}));
    gravity.subDlg->GetDlgItemText(CDachablaufSubDlg::kQmax, qmax);
    EXPECT_EQ(qmax, "Qmax(35 mm) = 4.5 l/s");
    ASSERT_TRUE(gravity.setControlValue("Hersteller", "Ostwerk").ok());
    ASSERT_TRUE(gravity.setControlValue("Tab", "Balkonablauf").ok());
    EXPECT_EQ(dachablaufHersteller(), "DEW_OSTWERK");
    EXPECT_EQ(dachablaufItems(gravity.subDlg->drainList),
              (std::vector<std::string>{"Ostwerk B 70\r\nBalkonablauf DN 70"}));
    // The picture of the first installation type, its sealing's word added to the name.
    const std::string picture = gravity.subDlg->picture.imageFile().str();
    // Searches for the end of the path because its beginning depends on where the source tree
    // lies.
    EXPECT_NE(picture.find("Ostwerk Dachablauf/Mmd/Bilder/OB70_BIT.bmp"), std::string::npos)
        << picture;
    EXPECT_EQ(gravity.subDlg->picture.imageWidth(), 80);
    // Another sealing shows its own picture.
    ASSERT_TRUE(gravity.setControlValue("Abdichtung", "Flüssigabdichtung").ok());
    // The sealing's word replaces the one in the picture name: OB70_BIT.bmp becomes OB70_FLS.bmp
    // for the same drain.
    EXPECT_TRUE(gravity.subDlg->picture.imageFile().str().ends_with("Bilder/OB70_FLS.bmp"))
        << gravity.subDlg->picture.imageFile().str();
    // A gutter kind of gravity drainage has no raising element choice.
    ASSERT_TRUE(gravity.setControlValue("Tab", "Rinnenablauf").ok());
    EXPECT_FALSE(gravity.subDlg->GetDlgItem(CDachablaufSubDlg::kAufstock)->IsWindowEnabled());
    gravity.DestroyWindow();
    pressure.DestroyWindow();
}

TEST_F(DachablaufDlgTest, WithoutARaisingElementOnlyWhereTheDrainAllowsIt)
{
    // With the state from SetUp the dialog opens on the first kind, the first manufacturer and
    // drain 0, which is Nordal D 100.
    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    // D 100 may go without: "Ohne" follows its two elements.
    EXPECT_EQ(dachablaufItems(dlg.subDlg->aufstockCombo),
              (std::vector<std::string>{"Aufstockelement 60-120 mm", "Aufstockelement 120-250 mm",
                                        "Ohne"}));
    // D 70 (raising option 1) needs one; the drain list also takes its one-line text.
    ASSERT_TRUE(dlg.setControlValue("Dachabläufe", "Nordal D 70 Druckablauf DN 70").ok());
    // The index counts from zero in the order of the drain list, so D 70 as the second entry is 1.
    EXPECT_EQ(dachablaufSelectedDrain(), 1);
    EXPECT_EQ(dachablaufItems(dlg.subDlg->aufstockCombo),
              (std::vector<std::string>{"Aufstockelement 60-120 mm"}));
    EXPECT_EQ(dachablaufItems(dlg.subDlg->einbauartCombo),
              (std::vector<std::string>{"Bitumenbahn", "Kunststoffbahn"}));
    // A new kind starts again at its first drain; the gutter drain's only sealing is the third
    // of the logic, named by its own index.
    ASSERT_TRUE(dlg.setControlValue("Tab", "Rinnenablauf").ok());
    // The index was 1 before the change of kind; keeping it could point past the end of a shorter
    // drain list.
    EXPECT_EQ(dachablaufSelectedDrain(), 0);
    EXPECT_EQ(dachablaufItems(dlg.subDlg->einbauartCombo),
              (std::vector<std::string>{"Klemmflansch"}));
    dlg.DestroyWindow();
}

TEST_F(DachablaufDlgTest, TheGeneratorsSymbolGetsTheChosenDrain)
{
    CDgFiler doc;
    doc.actDrainageType = 0;
    doc.actNetType = 0;
    // chooseRoofDrain is given roofs[0] by reference, so the document needs a roof before the
    // call.
    doc.roofs.emplace_back();
    DG::tSymbol symbol;
    // Starts as true so that the false expected below proves the call wrote it.
    bool guideLine = true;
    // The dialog runs inside chooseRoofDrain, so its answers are queued beforehand and are taken
    // in order: first attempt, message box, second attempt.
    auto& driver = host::app::uiDriver();
    // A volume flow outside 0.01 to 1000 l/s is refused and the dialog stays.
    driver.queueDialogAnswer({"Dachablauf",
                              {{"Dachabläufe", "Nordal D 100 Druckablauf DN 100"},
                               {"Abdichtung", "Kunststoffbahn"},
                               {"Aufstockelement", "Aufstockelement 120-250 mm"},
                               {"Volumenstrom", "1001"}},
                              "Zeichnen <"});
    // Answers the message about the refused 1001 l/s, which is above the limit of 1000.
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    // Sets the volume flow alone. Drain, sealing and raising element must survive from the first
    // attempt, as the names checked below still contain PVC and A250.
    driver.queueDialogAnswer({"Dachablauf", {{"Volumenstrom", "6.5"}}, "Zeichnen <"});
    ASSERT_TRUE(chooseRoofDrain(nullptr, doc, doc.roofs[0], symbol, guideLine));
    EXPECT_FALSE(guideLine);
    EXPECT_EQ(symbol.symbolType, DG::kRoofDrainSymbol);
    // Composed as in roofDrainBlockName: DACHABLAUF_, then DEW_NORDAL and PVC with nothing between
    // them, then _A250 and _2D. Pressure drainage adds no FRSP_ in front.
    EXPECT_EQ(symbol.blockName, "DACHABLAUF_DEW_NORDALPVC_A250_2D");
    EXPECT_EQ(symbol.fileName, "NORDAL_D100_3D");
    EXPECT_EQ(symbol.displayName, "Nordal D 100 Druckablauf DN 100, Aufstockelement 120-250 mm");
    // The symbol holds its data through a base pointer; the cast checks that it really is roof
    // drain data before it is dereferenced.
    auto* data = dynamic_cast<DG::tRoofDrain*>(symbol.data.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->volumenstrom, 6.5);
    const auto& items = data->xData.Items();
    // The size must be asserted before the entries are read by index. std::get also throws if an
    // entry holds another type, so the order and the types of the list are both fixed here.
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(std::get<std::string>(items[1].value), "DACHABLAUF");
    // The same 12.0 l/s that the dialog shows as Qmax for Nordal D 100.
    EXPECT_EQ(std::get<double>(items[2].value), 12.0);
    EXPECT_EQ(std::get<std::string>(items[4].value), "DEW_NORDAL");
    EXPECT_EQ(std::get<std::string>(items[5].value), "PVC");
    EXPECT_EQ(std::get<std::string>(items[7].value), "A250");
    EXPECT_EQ(std::get<std::string>(items[8].value), "NORDAL_D100");
    // The emergency net offers the emergency kind only; with roof information the volume flow
    // is not asked; closing chooses nothing.
    doc.actNetType = 1;
    doc.settings.roofInfoAvailable = 1;
    driver.queueDialogAnswer({"Dachablauf", {}, "Beenden"});
    DG::tSymbol other;
    EXPECT_FALSE(chooseRoofDrain(nullptr, doc, doc.roofs[0], other, guideLine));
    // Although nothing was chosen, opening the dialog for the emergency net has moved the shared
    // kind.
    EXPECT_EQ(dachablaufEinbauOrt(), eFlachdachNot);
    CDachablaufDlg embedded(0, nullptr);
    // The document, roof and symbol are set before Create, because the window takes its tabs from
    // them: one here, against four for a pressure dialog on its own.
    embedded.dgFiler = &doc;
    embedded.dgRoof = &doc.roofs[0];
    embedded.dgSymbol = &other;
    ASSERT_TRUE(embedded.Create(CDachablaufDlg::IDD, nullptr));
    EXPECT_EQ(embedded.tabCtrl.GetCount(), 1);
    EXPECT_FALSE(embedded.GetDlgItem(CDachablaufDlg::kVolumeFlow)->IsWindowVisible());
    EXPECT_FALSE(embedded.GetDlgItem(CDachablaufDlg::kAuslegung)->IsWindowVisible());
    EXPECT_TRUE(embedded.GetDlgItem(CDachablaufDlg::kZeichnen)->IsWindowVisible());
    embedded.DestroyWindow();
}

TEST_F(DachablaufDlgTest, EveryPictureTheShippedCataloguesNameIsShippedAndLoads)
{
    const std::filesystem::path kataloge =
        std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Kataloge";
    // A set of normalised paths, so a picture named by several drains counts once.
    std::set<std::string> named;
    std::vector<CString> manufacturers;
    for (const char* catalog : {"DEW_NORDAL_KAT", "DEW_OSTWERK_KAT"})
        manufacturers.push_back(
            tvxCatalogManager::instance().ensureMMDLoaded(CString(catalog), "RS_DEW"));
    // Catalogue keys go in and manufacturer keys come out; loadDachablaufData below needs the
    // latter.
    ASSERT_EQ(manufacturers, (std::vector<CString>{"DEW_NORDAL", "DEW_OSTWERK"}));
    for (const char* group : {"Dachablauf", "Freispiegel_Dachablauf"})
        for (const CString& manufacturer : manufacturers)
            for (int kind = eFlachdach; kind <= eBalkonNot; ++kind) {
                CDachablaufArray drains;
                loadDachablaufData(group, manufacturer, drains, kind);
                for (int d = 0; d < drains.GetSize(); ++d) {
                    // The drain's own picture name still has to be completed, while those of the
                    // installation types are used as loaded.
                    std::vector<CString> pictures{matlib::completePictureName(drains[d]->picture)};
                    for (int t = 0; t < drains[d]->einbauarten.GetSize(); ++t)
                        pictures.push_back(drains[d]->einbauarten[t]->picture);
                    for (const CString& picture : pictures) {
                        SCOPED_TRACE(picture.str());
                        CTvxImageWnd shown;
                        EXPECT_TRUE(shown.LoadImage(picture));
                        EXPECT_EQ(shown.imageWidth(), 80);
                        EXPECT_EQ(shown.imageHeight(), 80);
                        // Normalising works on the text of the path alone. Both this set and the
                        // directory listing below go through it, so different spellings of one
                        // path compare equal.
                        named.insert(
                            std::filesystem::path(picture.str()).lexically_normal().string());
                    }
                }
                // The array holds pointers and loading appends to it, so its drains are freed
                // before the next combination starts with a new array.
                freeDachablaufData(drains);
            }
    // Every drain row of both catalogues (9 + 3) with each of its sealings (16 + 5).
    EXPECT_EQ(named.size(), 33u);
    // Nothing is shipped that no catalogue names.
    for (const char* folder : {"Nordal Dachablauf", "Ostwerk Dachablauf"})
        for (const auto& file :
             std::filesystem::directory_iterator(kataloge / folder / "Mmd/Bilder"))
            EXPECT_TRUE(named.contains(file.path().lexically_normal().string())) << file.path();
}

TEST_F(DachablaufDlgTest, AnswersTheCursorQuestionAndTakesTheFocusOnMouseMove)
{
    // The cursor position outlives this test, so it is saved here and put back at the end.
    POINT saved{};
    GetCursorPos(&saved);
    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    CRect window;
    dlg.GetWindowRect(window);
    // The cases are computed from this rectangle; an empty one would have no inside point.
    ASSERT_FALSE(window.IsRectEmpty());
    struct Case {
        int x, y;
        // The expected reply. For a window from x = 100 to 500, x = 499 gives 1 and x = 500 gives
        // 0.
        LRESULT inside;
    };
    // The right and bottom edges lie outside the window, as for every window rectangle.
    const Case cases[] = {
        {window.left, window.top, 1},
        {window.CenterPoint().x, window.CenterPoint().y, 1},
        {window.right - 1, window.bottom - 1, 1},
        {window.right, window.top + 10, 0},
        {window.left + 10, window.bottom, 0},
        {window.left - 1, window.top, 0},
        {window.right + 200, window.bottom + 200, 0},
    };
    for (const Case& c : cases) {
        // The message carries no coordinates, so the cursor has to be moved before the dialog is
        // asked.
        SetCursorPos(c.x, c.y);
        EXPECT_EQ(mfc::SendMessage(&dlg, basekit::WM_TVX_CURSORINWINDOW), c.inside)
            << c.x << ", " << c.y;
    }
    // The drain list keeps the focus while the mouse moves over the dialog; the drawing does not.
    SetCursorPos(window.CenterPoint().x, window.CenterPoint().y);
    dlg.subDlg->drainList.SetFocus();
    mfc::SendMessage(&dlg, WM_MOUSEMOVE);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.subDlg->drainList);
    // A window that is not a child of the dialog stands in for the drawing.
    CWnd drawing;
    drawing.SetFocus();
    mfc::SendMessage(&dlg, WM_MOUSEMOVE);
    EXPECT_EQ(CWnd::GetFocus(), &dlg);
    // Borrowed by the generator, the dialog leaves the focus where it is.
    CDgFiler doc;
    // Having a document is what marks the dialog as borrowed by the generator.
    dlg.dgFiler = &doc;
    // The previous step moved the focus to the dialog, so it must go back to the drawing for the
    // check to mean anything.
    drawing.SetFocus();
    mfc::SendMessage(&dlg, WM_MOUSEMOVE);
    EXPECT_EQ(CWnd::GetFocus(), &drawing);
    // doc is declared after dlg and so is destroyed first; clearing the pointer keeps the dialog
    // from holding the address of a dead object.
    dlg.dgFiler = nullptr;
    dlg.DestroyWindow();
    // A window of no size holds no cursor.
    EXPECT_EQ(basekit::isCursorInWindow(CRect(5, 5, 5, 40)), 0);
    SetCursorPos(saved.x, saved.y);
}

// Gravity drainage puts FRSP_ in front and an emergency kind adds NOT. For example pressure,
// emergency, raising R and 3D give NOTDACHABLAUF_, KT, _R and _3D. An empty raising element leaves
// out its underscore too, and a gutter kind keeps the word DACHABLAUF.
TEST(DachablaufBlockName, BaseWordManufacturerTypeRaisingAndDrawingKind)
{
    struct Case {
        int drainage;
        int kind;
        const char* raising;
        bool drawing3d;
        const char* name;
    };
    const Case cases[] = {
        {1, eFlachdach, "", false, "FRSP_DACHABLAUF_KT_2D"},
        {0, eFlachdachNot, "R", true, "NOTDACHABLAUF_KT_R_3D"},
        {1, eBalkonNot, "", true, "FRSP_NOTDACHABLAUF_KT_3D"},
        {0, eRinne, "", false, "DACHABLAUF_KT_2D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roofDrainBlockName(c.drainage, c.kind, "K", "T", c.raising, c.drawing3d), c.name)
            << c.name;
}

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RoofDrainInsertion : public RoofDrainFixture {};

} // namespace

TEST_F(RoofDrainInsertion, AGravityDrainWithConnectionPointsIsBuiltIntoThePipeItIsDroppedOn)
{
    // The height at which the drain without connection points is expected at the end of the test.
    store.make_set("KONSTRUKTIONSHOEHE", 3000.0, 2);
    // The lambda runs at once, so the id can be const. The database takes ownership of the line,
    // which is reached through its id from then on.
    const host::db::ObjectId pipe = [&] {
        auto line = std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                     host::geom::Point3d(5000, 0, 0));
        return *drawing.database.appendToModelSpace(std::move(line));
    }();
    // Ostwerk F 70 (body 250 mm) runs its outlet through: P1 and P2 lie 225 mm either side.
    CDachablaufDlg dlg(1, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    ASSERT_TRUE(dlg.setControlValue("Hersteller", "Ostwerk").ok());
    ASSERT_TRUE(dlg.setControlValue("Tab", "Dachablauf").ok());
    const CDachablaufData* drain = dlg.getSelectedDrain();
    ASSERT_NE(drain, nullptr);
    // Loads the drawing under a probe name just to look at its connection points, apart from the
    // placement itself.
    host::db::ObjectId block = BlockDefLoad(drain->block3d, "OSTWERK_F70_PROBE");
    EXPECT_TRUE(hasConnectionAttributes(block));
    // The input has to be waiting before placement starts asking: the point first, then 0 for the
    // next prompt.
    host::editor::editor().commandLine().paste("2000,0\n0\n");
    ASSERT_EQ(placeInteractively(dlg, *drain, *drain->einbauarten[0], nullptr), 1);
    // Placed on the pipe as picked (not lifted to the roof), the pipe cut round it.
    const auto placed = drainPositions();
    ASSERT_EQ(placed.size(), 1u);
    expectNearPoint(placed[0], host::geom::Point3d(2000, 0, 0));
    std::vector<std::pair<double, double>> pieces;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
    // The model space now holds the inserted drain as well; opening an entity that is not a line
    // gives an empty pointer and is skipped.
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            pieces.emplace_back(line->start().x, line->end().x);
    // Sorted by start point, so the checks do not depend on the order of the entities.
    std::sort(pieces.begin(), pieces.end());
    // The pipe from 0 to 5000 is cut 225 mm either side of x = 2000, which leaves 0 to 1775 and
    // 2225 to 5000.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].first, 0, 1e-9);
    EXPECT_NEAR(pieces[0].second, 1775, 1e-9);
    EXPECT_NEAR(pieces[1].first, 2225, 1e-9);
    EXPECT_NEAR(pieces[1].second, 5000, 1e-9);
    host::db::ObjectPtr<host::db::Line> kept(pipe);
    EXPECT_NEAR(kept->end().x, 1775, 1e-9) << "the pipe keeps its first part";

    // A drain without connection points goes onto the roof at the construction height.
    ASSERT_TRUE(dlg.setControlValue("Hersteller", "Nordal").ok());
    // The selected drain is fetched again, since the change of manufacturer has loaded other
    // drains.
    const CDachablaufData* plain = dlg.getSelectedDrain();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(hasConnectionAttributes(BlockDefLoad(plain->block3d, "NORDAL_PROBE")));
    host::editor::editor().commandLine().paste("4000,0\n0\n");
    ASSERT_EQ(placeInteractively(dlg, *plain, *plain->einbauarten[0], nullptr), 1);
    const auto both = drainPositions();
    ASSERT_EQ(both.size(), 2u);
    // Picked at z = 0 like the first drain, but lifted to the stored height of 3000.
    expectNearPoint(both[1], host::geom::Point3d(4000, 0, 3000));
    dlg.DestroyWindow();
}
