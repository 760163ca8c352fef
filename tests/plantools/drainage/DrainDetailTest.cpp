// A roof drain's detail drawing put into the drawing: which variant on disk fits the drain's place
// (alone for every place, the gutter's, the build-up the user names for a flat roof, none for a
// balcony), the build-up dialog, the folder listing, what the user is told, and the focus and
// ORTHOMODE coming back. Variants are copies of shipped details, told apart by their titles.
#include "plantools/drainage/CAnhangDialog.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "tests/platform/cadkitdb/TestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/matlib/MatData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace db = host::db;

// The path starts at the source directory passed in by the build, so the tests do not depend on
// the directory they are run from.
const fs::path kKataloge = fs::path(TVX_SOURCE_DIR) / "data/Data/Kataloge";
const fs::path kNordalDetails = kKataloge / "Nordal Dachablauf/Mmd/Detail";

// Shipped details whose titles tell the fixtures' variants apart.
const char* const kAlleSource = "NORDAL_F125_Detail_ALLE.dxf";
const char* const kRinneSource = "NORDAL_RD70_Detail_RINNE.dxf";
const char* const kKaltSource = "NORDAL_D70_Detail_KALTBETON.dxf";
const char* const kDampfSource = "NORDAL_D70_Detail_WARMDAMPFMETALL.dxf";
// Each title contains " - ", by which detailTitle() finds it among a block's texts. The titles are
// compared whole, so they must match the text in the drawings exactly.
const char* const kAlleTitle = "Nordal F 125 - alle Dachaufbauten";
const char* const kRinneTitle = "Nordal RD 70 - Rinne";
const char* const kKaltTitle = "Nordal D 70 - Kaltdach, Beton";
const char* const kDampfTitle = "Nordal D 70 - Warmdach mit Dampfsperre, Metall";

// The two messages mark different outcomes: the first when no file belongs to the drain's name,
// the second when there are variants but none suits the place or the chosen build-up.
const char* const kNoDetail = "Zu diesem Ablauf ist kein Detail verfügbar.";
const char* const kNoFit = "Kein Detail zu dieser Dach-/ Dachablauf-Konstellation verfügbar!";

int orthoMode()
{
    // The variable must exist and hold an int: the result of get() is dereferenced unchecked, and
    // std::get throws for another type.
    return std::get<int>(*host::editor::editor().sysVars().get("ORTHOMODE"));
}

// The title a detail carries at its foot; empty when the reference is none.
std::string detailTitle(db::ObjectId ref)
{
    db::ObjectPtr<db::BlockReference> placed(ref);
    if (!placed)
        return {};
    db::ObjectPtr<db::BlockTableRecord> block(placed->blockTableRecord());
    // The title belongs to the block definition and not to the reference, so the definition's
    // entities are searched. The first text containing " - " wins.
    for (db::ObjectId id : block->entityIds())
        if (db::ObjectPtr<db::Text> text(id);
            text && text->textString().find(" - ") != std::string::npos)
            return text->textString();
    return {};
}

// What the user met during one insertion: the message boxes with the focus and ORTHOMODE at
// that moment, the dialog's description, and who had handed the focus to the drawing while the
// dialog was open.
struct Seen {
    // The three vectors grow together, one entry per message box, so the same index describes the
    // same box in each.
    std::vector<std::string> boxes;
    std::vector<CWnd*> focusAtBox;
    std::vector<int> orthoAtBox;
    std::string dialog;
    CWnd* focusAtDialog = nullptr;
    // Needed beside focusAtDialog, which is also null when a dialog opened without a window having
    // handed over the focus.
    bool dialogAsked = false;
};

// Gives each test a drawing, a temporary folder and a parent window, and resets the shared editor
// and UI driver around it. A test calls watch() before the action and reads seen afterwards.
class DrainDetail : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor and the driver are reached through global functions and outlive a test, so
        // both are reset before ORTHOMODE gets its starting value.
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        ASSERT_TRUE(host::editor::editor().sysVars().set("ORTHOMODE", 0));
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        // The printer set by watch() captures this fixture and has to be replaced before the
        // fixture is destroyed.
        host::app::uiDriver().setPrinter({});
        host::editor::editor().reset();
    }

    // Answers the next dialog with `answer` (none: the dialog gets no answer) and records what
    // the user sees.
    void watch(std::optional<host::app::DialogAnswer> answer)
    {
        // A fresh record lets a test call watch() once per case without seeing the boxes of the
        // case before.
        seen = Seen();
        auto& driver = host::app::uiDriver();
        driver.reset();
        // The driver prints other lines too; only one that opens with this dialog's name is kept,
        // and a later one replaces it.
        driver.setPrinter([this](std::string_view line) {
            if (line.starts_with("Dialog \"Detail\""))
                seen.dialog = std::string(line);
        });
        // The callback runs while a box or dialog is waiting, the moment at which focus and
        // ORTHOMODE have to be sampled, because both are back to their old state once the
        // insertion returns. The answer is captured by value since the parameter is gone by then.
        driver.setAnswerSource([this, answer](host::app::UiDriver::AnswerKind kind) {
            if (kind == host::app::UiDriver::AnswerKind::MessageBox) {
                seen.boxes.push_back(host::app::uiDriver().lastMessageBoxText());
                seen.focusAtBox.push_back(GetWindowSwitchedToACAD());
                seen.orthoAtBox.push_back(orthoMode());
            } else if (kind == host::app::UiDriver::AnswerKind::Dialog && !seen.dialogAsked) {
                // Set before the answer is queued, so that only the first request for a dialog
                // answer is recorded and served.
                seen.dialogAsked = true;
                seen.focusAtDialog = GetWindowSwitchedToACAD();
                if (answer)
                    host::app::uiDriver().queueDialogAnswer(*answer);
            }
        });
    }

    // A folder holding copies of shipped details under the names given.
    fs::path variants(const std::vector<std::pair<std::string, const char*>>& files)
    {
        // The counter gives every call its own folder, so the variants of one case cannot turn up
        // in the next.
        const fs::path folder = temp.path() / ("case" + std::to_string(++cases));
        fs::create_directories(folder);
        // The new name decides whether a file is chosen, while the title inside still tells which
        // shipped detail it came from.
        for (const auto& [name, source] : files)
            fs::copy_file(kNordalDetails / source, folder / name);
        return folder;
    }

    TestDrawing drawing;
    win::test::TempDir temp;
    int cases = 0;
    Seen seen;
    // Never created as a window here. The tests compare its address with the window reported as
    // having handed over the focus.
    CWnd parent;
};

host::app::DialogAnswer detailAnswer(std::vector<std::pair<std::string, std::string>> controls,
                                     std::string button)
{
    // The description goes in front so that it is printed before the other controls are changed,
    // and therefore shows the dialog as it opened.
    controls.insert(controls.begin(), {"@describe", "1"});
    return {"Detail", std::move(controls), std::move(button)};
}

} // namespace

// The dialog is never opened, as the suffix follows from the two fields alone. For {4, -1} the
// type lies outside 1 to 3 and the deck is not 1, which gives "_KALT" and "BETON".
TEST(DrainDetailKeySuffix, RoofTypeThenDeck)
{
    struct Case {
        int roofType;
        int roofMaterial;
        const char* key;
    };
    // Any roof type other than 1 to 3 counts as cold, any deck other than 1 as concrete.
    const Case cases[] = {
        {0, 0, "_KALTBETON"},   {0, 1, "_KALTMETALL"},     {1, 0, "_WARMBETON"},
        {1, 1, "_WARMMETALL"},  {2, 0, "_WARMDAMPFBETON"}, {2, 1, "_WARMDAMPFMETALL"},
        {3, 0, "_UMKEHRBETON"}, {3, 1, "_UMKEHRMETALL"},   {-1, 0, "_KALTBETON"},
        {4, -1, "_KALTBETON"},
    };
    for (const Case& c : cases) {
        CAnhangDialog dlg;
        dlg.roofType = c.roofType;
        dlg.roofMaterial = c.roofMaterial;
        EXPECT_EQ(dlg.keySuffix(), c.key) << c.roofType << "/" << c.roofMaterial;
    }
}

TEST_F(DrainDetail, TheBuildUpDialogOffersWhatHasAVariantAndPreselectsTheFirst)
{
    struct Case {
        int kalt, warm, dampf, umkehr;
        int preset;
        int chosen; // the roof type the dialog opens with
    };
    // A preset of -1 leaves the choice to the dialog: {0, 1, 1, 0} opens with 1, the first
    // build-up that has a variant, and with no variant at all it stays -1. In the last case the
    // preset 2 has a variant and is kept, although 0 is available as well.
    const Case cases[] = {
        {1, 1, 1, 1, -1, 0}, {0, 1, 1, 0, -1, 1},  {0, 0, 1, 1, -1, 2},
        {0, 0, 0, 1, -1, 3}, {0, 0, 0, 0, -1, -1}, {1, 0, 1, 0, 2, 2},
    };
    for (const Case& c : cases) {
        CAnhangDialog dlg;
        dlg.hasKalt = c.kalt;
        dlg.hasWarm = c.warm;
        dlg.hasWarmDampf = c.dampf;
        dlg.hasUmkehr = c.umkehr;
        dlg.roofType = c.preset;
        // The answer is queued first because DoModal() returns only when the dialog has been
        // answered. It touches no control, so the roof type read back is the preselection itself.
        host::app::uiDriver().queueDialogAnswer({"Detail", {}, "OK"});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.roofType, c.chosen) << c.kalt << c.warm << c.dampf << c.umkehr;
        EXPECT_EQ(dlg.roofMaterial, 0);
        EXPECT_EQ(dlg.GetDlgItem(CAnhangDialog::kKaltdach)->IsWindowEnabled(), c.kalt != 0);
        EXPECT_EQ(dlg.GetDlgItem(CAnhangDialog::kWarmdach)->IsWindowEnabled(), c.warm != 0);
        EXPECT_EQ(dlg.GetDlgItem(CAnhangDialog::kWarmdachDampf)->IsWindowEnabled(), c.dampf != 0);
        EXPECT_EQ(dlg.GetDlgItem(CAnhangDialog::kUmkehrdach)->IsWindowEnabled(), c.umkehr != 0);
        // The decks stay enabled whatever variants exist. A build-up without a drawing for the
        // chosen deck is noticed only after the dialog, as the vapour barrier on concrete shows in
        // the next test.
        EXPECT_TRUE(dlg.GetDlgItem(CAnhangDialog::kBeton)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(CAnhangDialog::kMetall)->IsWindowEnabled());
    }

    // The template's captions, the user's choice read back; a disabled build-up cannot be
    // chosen and "Abbrechen" cancels.
    CAnhangDialog dlg;
    dlg.hasKalt = 1;
    dlg.hasWarmDampf = 1;
    std::string shown;
    // No line breaks are added here, so those expected below come from the printed text itself.
    // The string is captured by reference and has to outlive the dialogs that print.
    host::app::uiDriver().setPrinter([&](std::string_view line) { shown += line; });
    host::app::uiDriver().queueDialogAnswer(
        {"Detail", {{"@describe", "1"}, {"Warmdach mit Dampfsperre", "1"}, {"Metall", "1"}}, "OK"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The text shows the state before the answer takes effect: the cold roof is still preselected,
    // although the same answer goes on to choose the vapour barrier and metal. The two build-ups
    // without a variant are marked as disabled.
    EXPECT_EQ(shown, "Dialog \"Detail\" \"Detail\"\n"
                     "  Dachtyp (static) = Dachtyp\n"
                     "  Kaltdach (radio) = 1\n"
                     "  Warmdach (radio) = 0 [disabled]\n"
                     "  Warmdach mit Dampfsperre (radio) = 0\n"
                     "  Umkehrdach (radio) = 0 [disabled]\n"
                     "  Dachmaterial (static) = Dachmaterial\n"
                     "  Beton (radio) = 1\n"
                     "  Metall (radio) = 0\n"
                     "  OK (button) = OK\n"
                     "  Abbrechen (button) = Abbrechen");
    // Now the user's choice has been read back: type 2 and deck 1 together give the suffix checked
    // last.
    EXPECT_EQ(dlg.roofType, 2);
    EXPECT_EQ(dlg.roofMaterial, 1);
    EXPECT_EQ(dlg.keySuffix(), "_WARMDAMPFMETALL");

    CAnhangDialog refused;
    refused.hasKalt = 1;
    // Only the cold roof is available, so the warm roof's button is disabled. The answer cannot be
    // carried out, and the dialog ends as cancelled although OK was asked for.
    host::app::uiDriver().queueDialogAnswer({"Detail", {{"Warmdach", "1"}}, "OK"});
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    host::app::uiDriver().queueDialogAnswer({"Detail", {{"Metall", "1"}}, "Abbrechen"});
    CAnhangDialog cancelled;
    cancelled.hasUmkehr = 1;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(DrainDetail, TheVariantFollowsThePlaceAndTheChosenBuildUp)
{
    const std::vector<std::pair<std::string, const char*>> alle{{"X_ALLE.dxf", kAlleSource}};
    const std::vector<std::pair<std::string, const char*>> alleRinne{{"X_ALLE.dxf", kAlleSource},
                                                                     {"X_RINNE.dxf", kRinneSource}};
    // Two build-ups with one deck each. The dialog lets the user combine the vapour barrier with
    // concrete, for which there is no file here.
    const std::vector<std::pair<std::string, const char*>> flat{
        {"X_KALTBETON.dxf", kKaltSource}, {"X_WARMDAMPFMETALL.dxf", kDampfSource}};
    const auto dampfMetall =
        detailAnswer({{"Warmdach mit Dampfsperre", "1"}, {"Metall", "1"}}, "OK");
    const auto dampfBeton = detailAnswer({{"Warmdach mit Dampfsperre", "1"}, {"Beton", "1"}}, "OK");
    // Confirms without touching a control and so takes the preselected cold roof on concrete.
    const auto kalt = detailAnswer({}, "OK");
    const auto cancel = detailAnswer({{"Metall", "1"}}, "Abbrechen");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, const char*>> files;
        int place;
        // Also states whether a dialog is expected: a case without an answer fails if one opens.
        std::optional<host::app::DialogAnswer> answer;
        const char* title;   // the variant inserted; null when none is
        const char* message; // what the user is told; null when nothing
    };
    // A lone ALLE variant serves every place without a question. With a RINNE variant beside it
    // the gutters take that one, and a flat roof finds no build-up to offer, so the user is told
    // without a dialog. The last row holds a file of another name, which counts as no detail at
    // all.
    const Case cases[] = {
        {"alone, flat roof", alle, eFlachdach, {}, kAlleTitle, nullptr},
        {"alone, gutter", alle, eRinne, {}, kAlleTitle, nullptr},
        {"alone, emergency flat roof", alle, eFlachdachNot, {}, kAlleTitle, nullptr},
        {"alone, emergency gutter", alle, eRinneNot, {}, kAlleTitle, nullptr},
        {"alone, balcony", alle, eBalkon, {}, kAlleTitle, nullptr},
        {"alone, emergency balcony", alle, eBalkonNot, {}, kAlleTitle, nullptr},
        {"all and gutter, gutter", alleRinne, eRinne, {}, kRinneTitle, nullptr},
        {"all and gutter, emergency gutter", alleRinne, eRinneNot, {}, kRinneTitle, nullptr},
        {"all and gutter, flat roof: no build-up", alleRinne, eFlachdach, {}, nullptr, kNoFit},
        {"flat, gutter: no gutter variant", flat, eRinne, {}, nullptr, kNoFit},
        {"flat, vapour barrier on metal", flat, eFlachdach, dampfMetall, kDampfTitle, nullptr},
        {"flat, emergency, preselected cold roof", flat, eFlachdachNot, kalt, kKaltTitle, nullptr},
        {"flat, vapour barrier on concrete", flat, eFlachdach, dampfBeton, nullptr, kNoFit},
        {"flat, cancelled", flat, eFlachdach, cancel, nullptr, nullptr},
        {"flat, balcony", flat, eBalkon, {}, nullptr, kNoFit},
        {"flat, emergency balcony", flat, eBalkonNot, {}, nullptr, kNoFit},
        {"no variant", {{"Y_ALLE.dxf", kAlleSource}}, eFlachdach, {}, nullptr, kNoDetail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = variants(c.files);
        watch(c.answer);
        // The placement reads its input from the command line, so point and rotation are pasted
        // before the call. They return below as position (100,200) and rotation 0.
        host::editor::editor().commandLine().paste("100,200\n0\n");
        const db::ObjectId placed =
            insertDrainDetail(&parent, c.place, CString((folder / "X.dxf").string()));
        // A null reference yields an empty title, so one comparison covers both the inserted
        // variant and the cases that must insert nothing.
        EXPECT_EQ(detailTitle(placed), c.title ? c.title : "");
        EXPECT_EQ(seen.dialogAsked, c.answer.has_value());
        if (c.answer) {
            EXPECT_EQ(seen.focusAtDialog, &parent);
            // The vapour barrier reads 0 even in the cases that choose it, because the description
            // was printed before the choice was applied.
            EXPECT_NE(seen.dialog.find("Warmdach mit Dampfsperre (radio) = 0\n"), std::string::npos)
                << seen.dialog;
        }
        if (c.message) {
            // Asserted rather than expected, because element 0 of the parallel vectors is read
            // next.
            ASSERT_EQ(seen.boxes, std::vector<std::string>{c.message});
            // The first message comes before the focus goes to the drawing; the second while it
            // is there, during the placement with ORTHOMODE on.
            const bool noDetail = std::string(c.message) == kNoDetail;
            EXPECT_EQ(seen.focusAtBox[0], noDetail ? nullptr : &parent);
            EXPECT_EQ(seen.orthoAtBox[0], noDetail ? 0 : 1);
        } else {
            EXPECT_TRUE(seen.boxes.empty()) << seen.boxes.front();
        }
        if (c.title) {
            db::ObjectPtr<db::BlockReference> ref(placed);
            EXPECT_EQ(ref->position(), host::geom::Point3d(100, 200, 0));
            EXPECT_EQ(ref->rotation(), 0.0);
            EXPECT_EQ(ref->layer(), "0");
            // The detail is inserted as an anonymous block. Its name says nothing about the file
            // it came from, which is why the title text is used to identify it.
            EXPECT_TRUE(ref->blockName().starts_with("*U")) << ref->blockName();
        }
        // Holds for every case, whether a detail was placed, the dialog was cancelled or a message
        // was shown.
        EXPECT_EQ(orthoMode(), 0);
        EXPECT_EQ(GetWindowSwitchedToACAD(), nullptr);
    }
}

TEST_F(DrainDetail, ACancelledPlacementLeavesOrthoModeAndFocusAsTheyWere)
{
    const fs::path folder = variants({{"X_ALLE.dxf", kAlleSource}});
    // Both starting values are needed. With 1 alone, a placement that left the mode switched on
    // would pass; with 0 alone, one that always switched it off would pass.
    ASSERT_TRUE(host::editor::editor().sysVars().set("ORTHOMODE", 1));
    watch({});
    // No point is given: the placement is cancelled.
    EXPECT_TRUE(
        insertDrainDetail(&parent, eFlachdach, CString((folder / "X.dxf").string())).isNull());
    // Cancelling at the point prompt is the user's own decision and brings no message.
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(orthoMode(), 1);
    ASSERT_TRUE(host::editor::editor().sysVars().set("ORTHOMODE", 0));
    watch({});
    EXPECT_TRUE(
        insertDrainDetail(&parent, eFlachdach, CString((folder / "X.dxf").string())).isNull());
    EXPECT_EQ(orthoMode(), 0);
    EXPECT_EQ(GetWindowSwitchedToACAD(), nullptr);
}

TEST_F(DrainDetail, OnlyTheFilesOfTheNamedFolderThatMatchTheNameAreVariants)
{
    const fs::path folder = temp.path() / "Detail";
    // A folder whose name fits the pattern, to show that only files are listed.
    fs::create_directories(folder / "X_SUB.dxf");
    fs::create_directories(temp.path() / "other");
    // For the name X only files beginning with "X_" can match. "X.dxf" lacks the underscore and
    // "XY_ALLE.dxf" belongs to another name, while "X_.dxf" fits with nothing after the
    // underscore.
    for (const char* name :
         {"X_KALTBETON.dxf", "x_umkehrbeton.DXF", "X_RINNE.dwg", "X.dxf", "X_ALLE.txt",
          "XY_ALLE.dxf", "Y_ALLE.dxf", "X_.dxf", "X_WARM BETON.dxf"})
        std::ofstream(folder / name) << "0\nEOF\n";
    // These two fit the name but lie beside and above the folder, so they would show up if the
    // search left it.
    std::ofstream(temp.path() / "other" / "X_ALLE.dxf") << "0\nEOF\n";
    std::ofstream(temp.path() / "X_ALLE.dxf") << "0\nEOF\n";
    // A file whose name really begins with an asterisk. If "*" were treated as a wildcard, the
    // look-up for it below would return the X and Y files as well. The file system has to allow
    // this character in names.
    std::ofstream(folder / "*_ALLE.dxf") << "0\nEOF\n";
    struct Case {
        std::string path;
        std::vector<std::string> names;
    };
    const std::string base = folder.string();
    const Case cases[] = {
        // The files of that folder named X_ followed by anything and the extension, any case,
        // sorted; neither subfolders nor the folders above or beside it.
        {base + "/X.dxf", {"X_.dxf", "X_KALTBETON.dxf", "X_WARM BETON.dxf", "x_umkehrbeton.DXF"}},
        // A ".dwg" detail finds its ".dxf" drawings, and its own ".dwg" files.
        {base + "/X.dwg",
         {"X_.dxf", "X_KALTBETON.dxf", "X_RINNE.dwg", "X_WARM BETON.dxf", "x_umkehrbeton.DXF"}},
        // Backslashes separate as well.
        {base + "\\X.txt", {"X_ALLE.txt"}},
        // The catalogue's text is no pattern: "*" is a character of the name.
        {base + "/*.dxf", {"*_ALLE.dxf"}},
        {base + "/?.dxf", {}},
        // No folder, or no name to make a pattern of.
        {"X.dxf", {}},
        {base + "/", {}},
        {base + "/dxf", {}},
        {(temp.path() / "missing" / "X.dxf").string(), {}},
    };
    // The order is compared too. It is case-sensitive: "X_WARM BETON.dxf" comes before
    // "x_umkehrbeton.DXF" because capitals sort before small letters.
    for (const Case& c : cases) {
        CString listed;
        std::vector<std::string> names;
        for (const CString& name : listDrainDetailVariants(CString(c.path), listed))
            names.push_back(name.str());
        EXPECT_EQ(names, c.names) << c.path;
    }
    CString listed;
    (void)listDrainDetailVariants(CString(base + "\\X.dxf"), listed);
    // The folder comes back with the separator it was given, here a backslash, so that folder and
    // name can simply be joined into a path.
    EXPECT_EQ(listed, CString(base + "\\"));
}

// ---- the shipped catalogues -------------------------------------------------------------------

namespace {

// Adds the shipped catalogues to the fixture. The catalogue folder, the material data and the
// remembered drain selection are shared state, so they are set up before and put back or cleared
// after each test.
class ShippedDrainDetails : public DrainDetail {
protected:
    void SetUp() override
    {
        DrainDetail::SetUp();
        // The manager is a singleton, so the folder found here has to be restored in TearDown()
        // for the tests that follow.
        m_saved = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(CString(kKataloge.string() + "/"));
        // Called after the folder is set, and in TearDown() after it is restored, so that no
        // material data is carried from one folder to the other.
        matlib::resetMatData();
        // These functions return references to values that outlast a dialog. Fixed starting values
        // keep an earlier test's selection from deciding what the next dialog opens with.
        dachablaufEinbauOrt() = 0;
        dachablaufSelectedDrain() = 0;
        dachablaufHersteller() = CString();
    }
    void TearDown() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_saved);
        matlib::resetMatData();
        dachablaufHersteller() = CString();
        DrainDetail::TearDown();
    }

    CString m_saved;
};

} // namespace

TEST_F(ShippedDrainDetails, EveryDrainHasDetailsThatLoadAndNothingElseShips)
{
    // Drains may share a detail; the set counts each variant file once.
    std::set<fs::path> named;
    for (const char* group : {"Dachablauf", "Freispiegel_Dachablauf"})
        for (const char* catalog : {"DEW_NORDAL_KAT", "DEW_OSTWERK_KAT"}) {
            const CString manufacturer =
                tvxCatalogManager::instance().ensureMMDLoaded(CString(catalog), "RS_DEW");
            // The loop relies on the places being consecutive values from eFlachdach to
            // eBalkonNot.
            for (int kind = eFlachdach; kind <= eBalkonNot; ++kind) {
                CDachablaufArray drains;
                loadDachablaufData(group, manufacturer, drains, kind);
                for (int d = 0; d < drains.GetSize(); ++d) {
                    SCOPED_TRACE(drains[d]->detail.str());
                    CString folder;
                    const auto names = listDrainDetailVariants(drains[d]->detail, folder);
                    EXPECT_FALSE(names.empty());
                    for (const CString& name : names) {
                        // Being listed is not enough: each variant also has to load as a block
                        // definition.
                        EXPECT_FALSE(BlockDefLoad(folder + name, "*").isNull()) << name.str();
                        // The path is normalised because it is compared below with paths from a
                        // directory walk, which may spell the same file differently.
                        named.insert(fs::path((folder + name).str()).lexically_normal());
                    }
                }
                // The array holds pointers that are released by this call. The checks above are
                // expectations, not assertions, so a failure does not skip it.
                freeDachablaufData(drains);
            }
        }
    // Twenty-one variants for the nine details the two catalogues name.
    EXPECT_EQ(named.size(), 21u);
    // The opposite direction: each file in the two detail folders must be reached from some drain,
    // so a drawing that no catalogue entry names fails here.
    for (const char* folder : {"Nordal Dachablauf", "Ostwerk Dachablauf"})
        for (const auto& file : fs::directory_iterator(kKataloge / folder / "Mmd/Detail"))
            EXPECT_TRUE(named.contains(file.path().lexically_normal())) << file.path();
}

TEST_F(ShippedDrainDetails, DetailEinfuegenInsertsTheVariantOfTheTabsPlace)
{
    struct Case {
        int drainage;
        const char* manufacturer;
        const char* tab;
        const char* drain;
        std::optional<host::app::DialogAnswer> answer;
        const char* title;
        const char* message;
    };
    // The rows select by the captions a user sees, and the place passed on follows from the tab.
    // The last row has variants but none for a balcony, so nothing is inserted and kNoFit is
    // shown.
    const Case cases[] = {
        // The drain with a cold and a vapour-barrier variant: the dialog.
        {0, "Nordal", "Dachablauf", "Nordal D 70 Druckablauf DN 70",
         detailAnswer({{"Warmdach mit Dampfsperre", "1"}, {"Metall", "1"}}, "OK"),
         "Nordal D 70 - Warmdach mit Dampfsperre, Metall", nullptr},
        // The emergency flat roof has no cold variant: vapour barrier is preselected.
        {0, "Nordal", "Not-Dachablauf", "Nordal ND 100 Notablauf DN 100", detailAnswer({}, "OK"),
         "Nordal ND 100 - Warmdach mit Dampfsperre, Beton", nullptr},
        // The gutter tab is the third, its place the second: the gutter variant.
        {0,
         "Nordal",
         "Rinnenablauf",
         "Nordal RD 70 Rinnenablauf DN 70",
         {},
         "Nordal RD 70 - Rinne",
         nullptr},
        {0,
         "Nordal",
         "Not-Rinnenablauf",
         "Nordal NRD 70 Notrinnenablauf DN 70",
         {},
         "Nordal RD 70 - Rinne",
         nullptr},
        // The gravity gutter drain shares its detail with a flat roof drain.
        {1,
         "Nordal",
         "Rinnenablauf",
         "Nordal RF 100 Rinnenablauf DN 100",
         {},
         "Nordal F 100 - Rinne",
         nullptr},
        {1,
         "Nordal",
         "Dachablauf",
         "Nordal F 125 Freispiegelablauf DN 125",
         {},
         "Nordal F 125 - alle Dachaufbauten",
         nullptr},
        {1, "Ostwerk", "Balkonablauf", "Ostwerk B 70 Balkonablauf DN 70", {}, nullptr, kNoFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + c.drain);
        CDachablaufDlg dlg(c.drainage, nullptr);
        // Create() opens the dialog without waiting for an answer, so the test can set its
        // controls and press its buttons. It therefore has to be destroyed by hand at the end of
        // each case.
        ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
        // Set from the outer choice to the inner one: a drain belongs to one manufacturer and one
        // tab, so both have to stand before it can be picked.
        ASSERT_TRUE(dlg.setControlValue("Hersteller", c.manufacturer).ok());
        ASSERT_TRUE(dlg.setControlValue("Tab", c.tab).ok());
        ASSERT_TRUE(dlg.setControlValue("Dachabläufe", c.drain).ok());
        // Called after the selection, because it resets the driver and the record; what is seen
        // then comes from the button alone.
        watch(c.answer);
        host::editor::editor().commandLine().paste("0,0\n0\n");
        // Returns the ids in model space, despite its name. The opened space goes out of scope
        // with each call, so it is not held while the insertion adds to it.
        const auto count = [&] {
            db::ObjectPtr<db::BlockTableRecord> space(drawing.database.modelSpaceId());
            return space->entityIds();
        };
        const std::size_t before = count().size();
        ASSERT_TRUE(dlg.pressButton("Detail einfügen").ok());
        const auto after = count();
        // A new reference is the last id in model space. If nothing was added, a null id is passed
        // and the title comes out empty, as the rows without a title expect.
        EXPECT_EQ(detailTitle(after.size() > before ? after.back() : db::ObjectId()),
                  c.title ? c.title : "");
        EXPECT_EQ(seen.dialogAsked, c.answer.has_value());
        // Here the drain dialog itself is the parent that hands the focus to the drawing, and it
        // has to do so before the build-up dialog opens.
        EXPECT_EQ(seen.focusAtDialog, c.answer ? &dlg : nullptr);
        // Comparing whole lists also rules out a second message after the expected one.
        EXPECT_EQ(seen.boxes,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(GetWindowSwitchedToACAD(), nullptr);
        dlg.DestroyWindow();
    }
}
