// FMINFO: the attribute database of the drawing and the information cells on "FM_ATTS".
#include "plantools/facility/CDlgObjektInfo.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Selection.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"

#include <string>
#include <utility>

namespace plantools::facility {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using plantools::app::translate;

// The filter admits only INSERT entities, the type of block references, and "_X" searches the
// whole drawing without asking the user.
std::vector<ObjectId> allBlockReferences()
{
    return plantools::app::selectObjectIds("_X",
                                           host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0));
}

// Tags and block names are compared without regard to case by bringing both sides to the same
// upper-case form.
bool equalNoCase(const std::string& a, const std::string& b)
{
    return host::db::upperKey(a) == host::db::upperKey(b);
}

// A snapshot of one attribute, kept by id so that it can be opened for writing later. attachTo
// sets listed when the descriptor names the tag; what remains unlisted may be erased.
struct InfoCell {
    std::string tag;
    ObjectId id;
    bool listed = false;
};

// The cells of one block reference: its attributes on the cell layer, exactly so named.
std::vector<InfoCell> infoCellsOf(const host::db::BlockReference& reference)
{
    std::vector<InfoCell> cells;
    for (ObjectId id : reference.attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id);
        // The layer is what tells an information cell from an ordinary attribute of the block. An
        // attribute with the same tag on another layer is ignored, and so is neither overwritten
        // nor erased.
        if (attribute && !attribute->isErased() && attribute->layer() == kInfoCellLayer)
            cells.push_back({attribute->tag(), id, false});
    }
    return cells;
}

// Sets all properties of a cell, for new and existing ones alike, so an overwritten cell also
// moves to the position passed in. The cells carry data and are kept invisible.
void makeCell(host::db::Attribute& cell, const host::geom::Point3d& at, ObjectId layer,
              const CAttDescriptor& descriptor)
{
    cell.setPosition(at);
    cell.setLayer(layer);
    cell.setTag(descriptor.tag.str());
    cell.setTextString(descriptor.value.str());
    cell.setInvisible(true);
    cell.setVisibility(false);
}

// Brings the cells of one reference in line with its descriptor. Take cells A and B and a
// descriptor with A and C: with both modes 0, A is rewritten, C added and B erased. With both
// modes 1, only C is added, and A and B stay as they are.
void attachTo(ObjectId referenceId, const CObjDescriptor& descriptor, ObjectId layer,
              int replaceMode, int unlistedMode)
{
    std::vector<InfoCell> cells;
    host::geom::Point3d at;
    {
        // The inner block closes the reference before it is opened for writing further down.
        // Opening it for writing while it is still open for reading would fail.
        ObjectPtr<host::db::BlockReference> reference(referenceId);
        if (!reference)
            return;
        cells = infoCellsOf(*reference);
        at = reference->position();
    }
    for (const auto& wanted : descriptor.attributes) {
        InfoCell* found = nullptr;
        // The first cell with the tag is taken. Further cells with the same tag stay unlisted and
        // are erased when unlistedMode is 0.
        for (InfoCell& cell : cells)
            if (equalNoCase(cell.tag, wanted->tag.str())) {
                found = &cell;
                break;
            }
        if (!found) {
            auto cell = std::make_unique<host::db::Attribute>();
            ObjectPtr<host::db::BlockReference> reference(referenceId, OpenMode::ForWrite);
            if (!reference)
                return;
            // The defaults include the current layer, so they must be set before makeCell puts the
            // attribute on the cell layer.
            cell->setDatabaseDefaults(*host::db::workingDatabase());
            makeCell(*cell, at, layer, *wanted);
            (void)reference->appendAttribute(std::move(cell));
            continue;
        }
        // Marked before the mode is looked at, so that a cell whose value is kept does not count
        // as unlisted and get erased below.
        found->listed = true;
        if (replaceMode == 1)
            continue;
        if (ObjectPtr<host::db::Attribute> cell(found->id, OpenMode::ForWrite); cell)
            makeCell(*cell, at, layer, *wanted);
    }
    // Zero, the first radio button, removes the cells the descriptor does not name; any other
    // value keeps them.
    if (unlistedMode != 0)
        return;
    for (const InfoCell& cell : cells)
        if (!cell.listed)
            if (ObjectPtr<host::db::Attribute> attribute(cell.id, OpenMode::ForWrite); attribute)
                (void)attribute->erase();
}

} // namespace

// Returns the first match in list order, so a broad pattern hides later entries: with "P*" ahead
// of "PUMP", a block PUMP gets the descriptor of "P*". The result points into the list and is
// valid only while the list is unchanged.
const CObjDescriptor* fmFindDescriptor(const CObjDescriptors& descriptors, const CString& blockName)
{
    // The name is tried as a wildcard pattern and also as plain text. The second test accepts a
    // block name that contains a pattern character and would not match itself as a pattern.
    for (const auto& descriptor : descriptors)
        if (host::editor::wcMatch(blockName.str(), descriptor->name.str(), true) ||
            equalNoCase(blockName.str(), descriptor->name.str()))
            return descriptor.get();
    return nullptr;
}

// Returns the number of references with a matching descriptor, not the number of cells. Of three
// references with two matches the result is 2, even if both already had all their cells. Without a
// database or a cell layer it is 0.
int fmAttachInfoCells(const CObjDescriptors& descriptors, int replaceMode, int unlistedMode)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    const std::vector<ObjectId> references = allBlockReferences();
    const ObjectId layer =
        tvxLayerUtil::addLayer(CString(kInfoCellLayer), CString(), -3, 7, 0, 0, db);
    (void)host::editor::acedCommandS(host::db::RTSTR, "QUEDEL", host::db::RTNONE);
    if (layer.isNull())
        return 0;
    int counted = 0;
    for (ObjectId id : references) {
        std::string blockName;
        {
            // Opened just to read the name and closed at the end of this block, because attachTo
            // opens the same reference again, for writing.
            ObjectPtr<host::db::BlockReference> reference(id);
            if (!reference)
                continue;
            blockName = reference->blockName();
        }
        const CObjDescriptor* descriptor = fmFindDescriptor(descriptors, CString(blockName));
        if (!descriptor)
            continue;
        ++counted;
        attachTo(id, *descriptor, layer, replaceMode, unlistedMode);
    }
    return counted;
}

// Returns the number of cells erased, so two references with three cells each give 6. A cell that
// cannot be opened or erased is not counted and does not stop the loop.
int fmEraseInfoCells(const std::vector<ObjectId>& references)
{
    int erased = 0;
    for (ObjectId id : references) {
        std::vector<ObjectId> attributes;
        // The ids are copied out, and the reference is closed again before its attributes are
        // opened for writing.
        if (ObjectPtr<host::db::BlockReference> reference(id); reference)
            attributes = reference->attributeIds();
        for (ObjectId attributeId : attributes) {
            ObjectPtr<host::db::Attribute> attribute(attributeId, OpenMode::ForWrite);
            if (attribute && !attribute->isErased() && attribute->layer() == kInfoCellLayer &&
                attribute->erase().ok())
                ++erased;
        }
    }
    return erased;
}

CDlgObjektInfo::CDlgObjektInfo(CWnd* parent) : basekit::CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgObjektInfo");
    using mfc::ControlKind;
    AddControl(kChoose, "Auswahl", ControlKind::Button, "...");
    AddControl(kPath, "Datenbank", ControlKind::Edit);
    AddControl(kUnlistedLabel, "nichtgenutzteAttribute", ControlKind::Static,
               translate("nichtgenutzte Attribute").GetString());
    // The order within each pair of radio buttons fixes the stored value: the first button, remove
    // or replace, is 0 and the second, keep, is 1. Swapping them would reverse what attachTo does.
    AddControl(kRemoveUnlisted, "entfernen", ControlKind::Radio,
               translate("@FM@entfernen").GetString(), true);
    AddControl(kKeepUnlisted, "beibehalten", ControlKind::Radio,
               translate("@FM@beibehalten").GetString());
    AddControl(kReplaceLabel, "Vorgaben", ControlKind::Static,
               translate("Vorgaben sollen vorhandene Werte").GetString());
    AddControl(kReplace, "ersetzen", ControlKind::Radio, translate("@FM@ersetzen").GetString(),
               true);
    AddControl(kKeepValues, "nichtersetzen", ControlKind::Radio,
               translate("@FM@nicht ersetzen").GetString());
    AddControl(kDeleteAll, "loeschen", ControlKind::Button,
               translate("alle Datenbankinformationen löschen").GetString());
    AddControl(kInsert, "einfuegen", ControlKind::Button,
               translate("Datenbankinformationen einfügen...").GetString());
    AddControl(kEditObject, "bearbeiten", ControlKind::Button,
               translate("Objekt bearbeiten...").GetString());
    AddControl(IDOK, "Beenden", ControlKind::Button, translate("Beenden").GetString());
    setClickHandler(kChoose, [this] { chooseDatabase(); });
    setClickHandler(kDeleteAll, [this] { deleteAll(); });
    setClickHandler(kInsert, [this] { insertInformation(); });
    setClickHandler(kEditObject, [this] { editObject(); });
}

CDlgObjektInfo::~CDlgObjektInfo() = default;

BOOL CDlgObjektInfo::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    SetWindowText(translate("FM-Attribute Datenbank").GetString());
    // Both choices start with keeping what is there, so removing or overwriting has to be chosen
    // deliberately. They are set before UpdateData(FALSE), which carries them to the buttons.
    unlistedMode = 1;
    replaceMode = 1;
    if (TARVEXVARS* store = plantools::app::settingsStore())
        databasePath = store->getString("FMDATABASE", 2);
    UpdateData(FALSE);
    return TRUE;
}

// Serves both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes the members to the controls. For each radio pair the id of the first button is given.
void CDlgObjektInfo::DoDataExchange(CDataExchange* dx)
{
    basekit::CDialogExt::DoDataExchange(dx);
    DDX_Text(dx, kPath, databasePath);
    DDX_Radio(dx, kRemoveUnlisted, unlistedMode);
    DDX_Radio(dx, kReplace, replaceMode);
}

void CDlgObjektInfo::chooseDatabase()
{
    // Reads the controls first. Otherwise the UpdateData(FALSE) at the end would reset the radio
    // buttons to their old member values.
    UpdateData(TRUE);
    CString filter = translate("Access-Dateien");
    filter += " (*.mdb)|*.mdb|";
    CString start = databasePath;
    // Without a path the file dialog starts in the Tools folder below the user data folder, with a
    // wildcard in place of a file name.
    if (start.IsEmpty()) {
        plantools::app::CApp* app = plantools::app::application();
        start = app ? app->getUserDataFolder() : CString();
        start += "Tools\\*.mdb";
    }
    CFileDialog chooser(TRUE, "mdb", start.GetString(), 4, filter.GetString(), this);
    // Kept in a variable because the dialog structure stores only the pointer, which must stay
    // valid during DoModal.
    const CString title = translate("Access-Datenbank wählen");
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    databasePath = chooser.GetPathName();
    // A path picked here is kept in the settings and offered again by OnInitDialog. Cancelling
    // leaves both the member and the setting as they were.
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->set("FMDATABASE", databasePath, 2);
    UpdateData(FALSE);
}

void CDlgObjektInfo::deleteAll()
{
    // Covers the whole drawing, not a selection. Without block references it ends before asking
    // anything.
    const std::vector<ObjectId> references = allBlockReferences();
    if (references.empty())
        return;
    const CString question = translate(
        "Diese Operation erfordert das manuelle Schließen und Neuladen der aktiven\nZeichnung, "
        "bevor Objekte wieder bearbeitet werden können!\n\nWollen Sie trotzdem alle "
        "Informations-Zellen in dieser Zeichnung entfernen ?");
    if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    fmEraseInfoCells(references);
    // The cells are already erased at this point. Answering no only leaves the drawing and this
    // dialog open.
    if (AfxMessageBox(
            translate("Soll die Zeichnung jetzt gespeichert und geschlossen werden?").GetString(),
            MB_YESNO) != IDYES)
        return;
    // The commands are handed to the command line, and the dialog is then ended so that it does
    // not stay open over a drawing about to close.
    TarvexPasteToCommandLine("_QSAVE\r _CLOSE\r", 1, 1);
    EndDialog(1);
}

bool CDlgObjektInfo::readDescriptors()
{
    m_descriptors.clear();
    // Which tables and fields of an Access file hold the object names, tags and values is not
    // known, so no file can be read: saying so beats attaching nothing and calling it done.
    CString text = translate("Fehler in der Datenbank!");
    text += "\n\n";
    text += databasePath;
    text += "\n";
    text += translate("Diese Attribut-Datenbank kann nicht gelesen werden.");
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONERROR);
    return false;
}

void CDlgObjektInfo::insertInformation()
{
    // Fetches the path and both radio choices from the controls, so a path typed by hand counts as
    // well as a chosen one.
    UpdateData(TRUE);
    if (databasePath.IsEmpty()) {
        CString text = translate("Bitte vorher eine Datenbank auswählen");
        text += ".";
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!readDescriptors())
        return;
    const int counted = fmAttachInfoCells(m_descriptors, replaceMode, unlistedMode);
    std::string text = translate("Es wurden an %d Objekte Informations-Zellen angefügt").str();
    if (const std::size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(counted));
    AfxMessageBox(text.c_str(), MB_OK);
}

void CDlgObjektInfo::editObject()
{
    // Stays in force for the whole selection loop and ends when the method returns.
    plantools::app::SwitchToAcadGuard focus(this, 1);
    const CString prompt = translate("\nObjekt wählen: ");
    for (;;) {
        host::db::ads_name name = {0, 0};
        host::db::ads_point point = {0.0, 0.0, 0.0};
        // Any result other than a picked object ends the loop, so a cancelled prompt leads back to
        // the dialog.
        if (host::editor::acedEntSel(prompt.GetString(), name, point) != host::db::RTNORM)
            return;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, name) != 0)
            continue;
        bool editable = false;
        // One attribute that can be opened is enough, whatever its layer, so ordinary block
        // attributes count too. An object that is not a block reference fails the first test and
        // leads to the message below.
        if (ObjectPtr<host::db::BlockReference> reference(id); reference)
            for (ObjectId attributeId : reference->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(attributeId); attribute) {
                    editable = true;
                    break;
                }
        // The reference and its attribute are closed by now, so the attribute editor can open them
        // itself. After it the next object is asked for.
        if (editable) {
            (void)host::editor::acedCommandS(host::db::RTSTR, "._DDATTE", host::db::RTENAME, name,
                                             host::db::RTNONE);
            continue;
        }
        AfxMessageBox(
            translate("Dieses Objekt enthält keine zu editierenden Attribute").GetString(),
            MB_OK | MB_ICONEXCLAMATION);
    }
}

void fmInfoCommand()
{
    // The dialog changes the drawing, so the document stays locked while it runs. Locals are
    // destroyed in reverse order: the dialog goes first, then the resource guard, and the lock is
    // released last.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    const plantools::app::ModuleResourceGuard resources;
    CDlgObjektInfo dialog;
    dialog.DoModal();
}

} // namespace plantools::facility
