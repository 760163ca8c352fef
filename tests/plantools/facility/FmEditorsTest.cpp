// The group editor and the component data editor, run as a user answers their dialogs.
#include "plantools/facility/CDlgFMAttributeBearbeiten.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/FmDbUtils.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/host/db/MText.h"
#include "platform/host/dxf/DxfFile.h"

namespace {

namespace fm_editors = plantools::facility;

// Runs the two modal editors without a user: a test queues the answers in the UI driver, calls
// DoModal and checks the group file, the component's stored data or the last message box. The
// answers are used up in the order they were queued, so everything has to be queued before
// DoModal, including the context menus, file choosers and input boxes that open in between. Where
// a test expects the editor to stay open after a button, it queues a further answer for it and
// checks that none is left over.
class FmEditorsTest : public FmFolderTest {
protected:
    // One step in a dialog: texts for its controls, then a button. Steps that only feed controls
    // pass "-" in place of a button, so several of them can follow each other in the same dialog.
    void answer(const char* dialog, std::vector<std::pair<std::string, std::string>> controls,
                const char* button = "-")
    {
        host::app::uiDriver().queueDialogAnswer({dialog, std::move(controls), button});
    }
    // The input is one action on the grid, with zero-based row before column: "0,3=100" types into
    // column 3 of row 0, "MENU 0,0" opens the context menu on a cell, "F5 1" makes a row at 1 and
    // "F6 2" deletes row 2.
    void grid(const char* dialog, const std::string& input) { answer(dialog, {{"Grid", input}}); }
    // The context menu is a dialog of its own and takes the entry's key where others take a
    // button. Queue it directly after the grid's MENU step; "1-3" picks the third entry of the
    // first submenu.
    void menu(const char* key)
    {
        host::app::uiDriver().queueDialogAnswer({"Kontextmenü", {}, key});
    }
    // GetNext returns the record and moves the position on, to null after the last one. An empty
    // list starts with null and gives no keys.
    static std::vector<std::string> fmEditorKeys(const fm_editors::CFMAttributList& list)
    {
        std::vector<std::string> keys;
        POSITION pos = list.GetHeadPosition();
        while (pos)
            keys.push_back(list.GetNext(pos)->key.str());
        return keys;
    }
};

constexpr const char* kFmGroupDlg = "DlgFMAttributeDatenschema";
constexpr const char* kFmDataDlg = "DlgFMAttributeBearbeiten";

} // namespace

TEST_F(FmEditorsTest, NewGroupIsSavedInTheToolsFolderWhereverTheChooserWas)
{
    grid(kFmGroupDlg, "F5 0");
    grid(kFmGroupDlg, "0,0=INV");
    grid(kFmGroupDlg, "0,3=100");
    // Saving a new group asks for a file, so the chooser's answer has to follow this step. The OK
    // afterwards needs no second one, because the group has its name by then.
    answer(kFmGroupDlg, {}, "Speichern");
    // The folder in this answer does not exist and must not be created. Only the name "Anlage" is
    // used, with .fmt added.
    host::app::uiDriver().queueFileAnswer((m_dir.path() / "woanders" / "Anlage").string());
    answer(kFmGroupDlg, {}, "OK");
    fm_editors::CDlgFMAttributeDatenschema dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "woanders"));
    ASSERT_TRUE(std::filesystem::exists(groupFolder() / "Anlage.fmt"));
    fm_editors::CFMAttributList list;
    int option = 0;
    ASSERT_TRUE(fm_editors::readFmtFile(fm_editors::fmGroupPath("Anlage.fmt"), list, option).ok());
    EXPECT_EQ(fmEditorKeys(list), std::vector<std::string>{"INV"});
    EXPECT_EQ(list.GetHead()->content, "100");
    EXPECT_EQ(dialog.currentGroupName(), "Anlage.fmt");
    EXPECT_EQ(fm_editors::fmLastGroupName(), "Anlage.fmt");
}

TEST_F(FmEditorsTest, GroupMenuRefusesADuplicateKeyAndAddsReferencesInAddMode)
{
    insertRadiator({0, 0, 0}, "Plan 22");
    // The function returns a reference, so this switches the mode the dialog reads later. In add
    // mode a picked reference is joined to the cell's content with + and does not replace it.
    fm_editors::fmGroupEditorAddMode() = true;
    // Allgemein: Objekttyp, Layer, Blockname, ...
    grid(kFmGroupDlg, "F5 0");
    grid(kFmGroupDlg, "MENU 0,0");
    menu("1-3");
    grid(kFmGroupDlg, "F5 1");
    grid(kFmGroupDlg, "MENU 1,0");
    // Picks <Blockname> a second time, now for row 1. The key is refused and the cell emptied, so
    // the row needs a typed key before it can be saved.
    menu("1-3");
    grid(kFmGroupDlg, "1,0=Typ0");
    grid(kFmGroupDlg, "MENU 1,3");
    menu("1-3");
    // Second pick on the same content cell: <Blockname> is there already, and <Layer> makes it
    // "<Blockname>+<Layer>".
    grid(kFmGroupDlg, "MENU 1,3");
    menu("1-2");
    grid(kFmGroupDlg, "1,0=Typ");
    answer(kFmGroupDlg, {}, "OK");
    // The group has no file yet, so OK opens the chooser. "Menue" is saved as Menue.fmt.
    host::app::uiDriver().queueFileAnswer("Menue");
    fm_editors::CDlgFMAttributeDatenschema dialog;
    dialog.setInitialGroupName(fm_editors::fmNewGroupText());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Dieser Schlüssel ist bereits in der Attributenliste!");
    fm_editors::CFMAttributList list;
    int option = 0;
    ASSERT_TRUE(fm_editors::readFmtFile(fm_editors::fmGroupPath("Menue.fmt"), list, option).ok());
    EXPECT_EQ(fmEditorKeys(list), (std::vector<std::string>{"<Blockname>", "Typ"}));
    // The duplicate's row was emptied, then given a key and two items in add mode.
    EXPECT_EQ(fm_editors::fmRecordAt(list, 1)->content, "<Blockname>+<Layer>");
}

TEST_F(FmEditorsTest, OkWithAnEmptyKeyStaysOpen)
{
    grid(kFmGroupDlg, "F5 0");
    answer(kFmGroupDlg, {}, "OK");
    // Reached only if the OK before it was refused. If the editor had closed on OK, this answer
    // would still be pending at the end.
    answer(kFmGroupDlg, {}, "Cancel");
    fm_editors::CDlgFMAttributeDatenschema dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Fehlende Schlüssel! Bitte die Schlüssel Eingaben prüfen.");
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
}

TEST_F(FmEditorsTest, AGroupThatCannotBeWrittenIsReportedAndTheEditorStaysOpen)
{
    std::filesystem::remove_all(groupFolder());
    // The group folder's path ends in a slash, so parent_path() only drops the slash and names the
    // folder just removed. A plain file now stands in its place, and no group can be written below
    // it. The assertion after it checks that this worked.
    fmFixtureWrite(groupFolder().parent_path(), "kein Ordner");
    ASSERT_TRUE(std::filesystem::is_regular_file(groupFolder().parent_path()));
    grid(kFmGroupDlg, "F5 0");
    grid(kFmGroupDlg, "0,0=INV");
    answer(kFmGroupDlg, {}, "OK");
    host::app::uiDriver().queueFileAnswer("Anlage.fmt");
    // The failed save must leave the editor open with the user's input, so a further answer is
    // needed to close it.
    answer(kFmGroupDlg, {}, "Cancel");
    fm_editors::CDlgFMAttributeDatenschema dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("konnte nicht gespeichert werden"),
              std::string::npos);
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
}

TEST_F(FmEditorsTest, ApplyWithoutAGroupStoresAnEmptyGroupName)
{
    fmFixtureWrite(groupFolder() / "Standard.fmt", fm_editors::fmtFileText({}, 0).str());
    const host::db::ObjectId radiator = insertRadiator({0, 0, 0}, "Plan 22");
    // "ohne Bauteilgruppe" is only the text shown for no group. It must not be stored as a name:
    // the record keeps its TemplateName entry, but with an empty value.
    answer(kFmDataDlg, {{"Bauteilgruppe", "ohne Bauteilgruppe"}}, "Uebernehmen");
    answer(kFmDataDlg, {}, "Cancel");
    fm_editors::CDlgFMAttributeBearbeiten dialog;
    dialog.setObjectId(radiator);
    dialog.DoModal();
    EXPECT_TRUE(m_store.getString("FmAttribs", 4, radiator).str().find("TemplateName") !=
                std::string::npos);
    EXPECT_EQ(fm_editors::CFmDbUtils::schemaOfEnt(radiator), "");
}

TEST_F(FmEditorsTest, ComponentEditorKeepsKeysUniqueAndGroupRowsUndeletable)
{
    fm_editors::CFMAttributList group;
    group.AddTail(new fm_editors::CFMAttributDefinition);
    group.GetHead()->key = "INV";
    group.GetHead()->name = "Inventar";
    ASSERT_TRUE(fm_editors::writeFmtFile(fm_editors::fmGroupPath("Standard.fmt"), group, 0));
    m_store.make_set("FMATTRIBUTE", "FM-Heizung.fma", 2);
    const host::db::ObjectId radiator = insertRadiator({0, 0, 0}, "Plan 22");
    // Choosing the group brings its key INV in as row 0. The user's own rows therefore start at 1.
    answer(kFmDataDlg, {{"Bauteilgruppe", "Standard.fmt"}});
    grid(kFmDataDlg, "F5 1");
    // Refused, because the group's row has this key. The next step gives the same row a free key.
    grid(kFmDataDlg, "1,0=INV");
    grid(kFmDataDlg, "1,0=NOTIZ");
    grid(kFmDataDlg, "1,4=eigen");
    grid(kFmDataDlg, "F5 2");
    grid(kFmDataDlg, "2,0=RAUM");
    // Deletes the user's own row RAUM before the data is applied, so it must be missing from the
    // stored keys.
    grid(kFmDataDlg, "F6 2");
    answer(kFmDataDlg, {}, "Uebernehmen");
    // The group's row cannot be deleted: the grid refuses, and the user's answer with it.
    grid(kFmDataDlg, "F6 0");
    fm_editors::CDlgFMAttributeBearbeiten dialog;
    dialog.setObjectId(radiator);
    dialog.DoModal();
    // Still the message about the second INV, so none of the later steps, the refused deletion
    // included, brought up another box.
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Dieser Schlüssel ist bereits in der Attributenliste!");
    fm_editors::CFMAttributList stored;
    CString name;
    host::db::ObjectPtr<host::db::DbObject> open(radiator);
    ASSERT_TRUE(fm_editors::CFmDbUtils::readFmAttribDataFromEntity(open.get(), stored, name));
    EXPECT_EQ(name, "Standard.fmt");
    EXPECT_EQ(fmEditorKeys(stored), (std::vector<std::string>{"INV", "NOTIZ"}));
    EXPECT_EQ(fm_editors::fmRecordAt(stored, 1)->content, "eigen");
    // Marks the record as the component's own, not one that came from the group.
    EXPECT_EQ(fm_editors::fmRecordAt(stored, 1)->own, 1);
    // The setting of FMREORGATTDEF still names its definition file.
    EXPECT_EQ(m_store.getString("FMATTRIBUTE", 2), "FM-Heizung.fma");
}

TEST_F(FmEditorsTest, RowsPastTheEndAreNotRemoved)
{
    fm_editors::CFMAttributList list;
    for (const char* key : {"A", "B"}) {
        list.AddTail(new fm_editors::CFMAttributDefinition);
        list.GetTail()->key = key;
    }
    // Five records are asked for from index 1, but only B is there, so the count is cut to 1. The
    // next call starts behind the end and removes nothing.
    EXPECT_EQ(fm_editors::fmRemoveRecords(list, 1, 5), 1);
    EXPECT_EQ(fm_editors::fmRemoveRecords(list, 3, 1), 0);
    EXPECT_EQ(fmEditorKeys(list), std::vector<std::string>{"A"});
}

TEST_F(FmEditorsTest, LabelTemplateStaysInTheLabelFolder)
{
    const host::db::ObjectId radiator = insertRadiator({0, 0, 0}, "Plan 22");
    fm_editors::CFMAttributList records;
    for (const char* key : {"<Blockname>", "INV"}) {
        records.AddTail(new fm_editors::CFMAttributDefinition);
        records.GetTail()->key = key;
    }
    ASSERT_TRUE(fm_editors::CFmDbUtils::assignAttributesToEnt(records, radiator, ""));
    // One line for each key, with a label and a field. A reference key loses its own angle
    // brackets, so <Blockname> gives "<<Blockname: |Blockname>>" and INV gives "<<INV: |INV>>".
    EXPECT_EQ(fm_editors::fmLabelTemplateText(records), "<<Blockname: |Blockname>>\n<<INV: |INV>>");
    // The name may contain neither a slash nor a backslash and may not be "..", since each could
    // lead out of the label folder. An empty path means refused.
    for (const char* bad : {"../boese", "a/b", "a\\b", ".."})
        EXPECT_TRUE(fm_editors::fmLabelTemplatePath(bad).IsEmpty()) << bad;

    // Each press of this button opens the input box for the name, so the answers alternate between
    // the two dialogs. The editor stays open in all three cases and is closed by the Cancel at the
    // end.
    answer(kFmDataDlg, {}, "Beschrifter");
    answer("DlgEingabe", {{"Text", "../../boese"}}, "OK");
    answer(kFmDataDlg, {}, "Beschrifter");
    answer("DlgEingabe", {{"Text", "Heizkoerper"}}, "OK");
    // A template that cannot be written is reported.
    answer(kFmDataDlg, {}, "Beschrifter");
    answer("DlgEingabe", {{"Text", "Blockiert"}}, "OK");
    answer(kFmDataDlg, {}, "Cancel");
    const std::filesystem::path folder =
        basekit::toSlashes(m_app.getUserDataFolder()).str() + "Labels/FM";
    // A folder with the name of the label file blocks writing it. It has to exist before DoModal
    // runs the queued answers.
    std::filesystem::create_directories(folder / "Blockiert_XX.dxf");
    fm_editors::CDlgFMAttributeBearbeiten dialog;
    dialog.setObjectId(radiator);
    dialog.DoModal();
    const std::filesystem::path file = folder / "Heizkoerper_XX.dxf";
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Der Beschrifter Blockiert konnte nicht gespeichert werden.");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "boese_XX.dxf"));
    auto drawing = host::dxf::readDxfFile(file);
    ASSERT_TRUE(drawing.ok());
    bool found = false;
    host::db::ObjectPtr<host::db::BlockTableRecord> space((*drawing)->modelSpaceId());
    ASSERT_TRUE(space.ok());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::MText> mtext(id);
        // Entities of another type cannot be opened as MText and are passed over.
        if (mtext.ok())
            found = mtext->contents() == "<<Blockname: |Blockname>>\n<<INV: |INV>>";
    }
    EXPECT_TRUE(found);
}
