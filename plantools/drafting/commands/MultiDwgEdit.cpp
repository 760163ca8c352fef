// MultiDwgEdit: the batch edit of the drawing files of a folder and its dialog.
#include "plantools/drafting/commands/MultiDwgEdit.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"

#include "platform/basekit/CFolderDialog.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LinFile.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Purge.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <strings.h>
#include <unistd.h>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace plantools::drafting {
namespace {

namespace fs = std::filesystem;
using plantools::app::translate;

// Applies one set of replacements for colour, layer, linetype and line weight to the drawing files
// of a folder. The dialog gathers the choice, turns its displayed texts back into neutral values
// and calls editDrawingFolder, which lists the files and hands them one by one to editDrawingFile.
// That function either writes a DXF copy or edits the drawing in memory through editEntities,
// purges it, makes a backup and writes it back. One file's failure is reported and does not stop
// the rest. The comparison of linetypes relies on names in upper case, which the dialog's lists
// supply.
constexpr const char* kAllowedLayerCharacters =
    "abcdefghijklmnopqrstuvwxyzäöüßABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ1234567890-_ ";
constexpr const char* kLineweightTexts[] = {"0.13", "0.18", "0.25", "0.35", "0.50",
                                            "0.70", "1.00", "1.40", "2.00"};

std::string upper(std::string text)
{
    // The cast to unsigned char is needed: toupper is undefined for negative values, and bytes of
    // umlauts are negative where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The characters of a UTF-8 text one by one (each a whole sequence).
std::vector<std::string> utf8Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence: "ä" starts with 0xC3, and 0xC3 >> 5 is
        // 6, so two bytes belong together.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        // A sequence cut off at the end of the text is shortened to what is left, so the index
        // cannot run past the end.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// Goes through each block definition, not only model space, so entities inside blocks are changed
// too. The ids of the definitions are added to `blockIds`, where the caller already holds the
// layers, as candidates for purging.
void editEntities(host::db::Database& db, const MultiDwgEditChoice& choice,
                  const host::geom::Vector3d& toOrigin, std::vector<ObjectId>& blockIds)
{
    ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId());
    if (!blocks)
        return;
    const std::vector<ObjectId> records = blocks->liveRecordIds();
    // The ids are copied and the table is closed before its records are opened for writing; the
    // same is done below with each record before its entities.
    blocks.close();
    // Looked up once per drawing. The caller must have loaded a missing linetype before this call,
    // or the new one counts as absent.
    const bool haveNewLinetype = choice.linetype && !db.findLinetype(choice.newLinetype).isNull();
    const bool haveAusgezogen = !db.findLinetype("AUSGEZOGEN").isNull();
    const host::geom::Matrix3d move = host::geom::Matrix3d::translation(toOrigin);
    for (ObjectId recordId : records) {
        ObjectPtr<host::db::BlockTableRecord> record(recordId, OpenMode::ForWrite);
        if (!record)
            continue;
        blockIds.push_back(recordId);
        const bool modelSpace = strcasecmp(record->name().c_str(), "*Model_Space") == 0;
        const std::vector<ObjectId> ids = record->entityIds();
        record.close();
        for (ObjectId id : ids) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
            if (!entity)
                continue;
            // Only model space is moved. Entities in block definitions are relative to their
            // block's own base, so moving them as well would shift each inserted block twice.
            if (modelSpace)
                (void)entity->transformBy(move);
            // The four replacements are independent: each tests its own switch and old value, so
            // one entity may be changed by several of them.
            if (choice.colour && entity->colorIndex() == choice.oldColour)
                (void)entity->setColorIndex(choice.newColour);
            if (choice.layer && entity->layer() == choice.oldLayer)
                (void)entity->setLayer(choice.newLayer);
            if (choice.linetype) {
                const std::string name = upper(entity->linetype());
                // `oldLinetype` is expected in upper case, as only the entity's name is converted
                // here. AUSGEZOGEN counts as CONTINUOUS, so drawings that use that name for it are
                // matched too.
                if (name == choice.oldLinetype ||
                    (name == "AUSGEZOGEN" && choice.oldLinetype == "CONTINUOUS")) {
                    // If the new linetype is missing, AUSGEZOGEN can stand in for CONTINUOUS. For
                    // any other missing linetype the entity keeps the one it has.
                    if (haveNewLinetype)
                        (void)entity->setLinetype(choice.newLinetype);
                    else if (choice.newLinetype == "CONTINUOUS" && haveAusgezogen)
                        (void)entity->setLinetype("AUSGEZOGEN");
                }
            }
            if (choice.lineweight && entity->lineWeight() == choice.oldLineweight)
                (void)entity->setLineWeight(choice.newLineweight);
        }
    }
}

} // namespace

bool isAllowedLayerFieldName(const std::string& name)
{
    // Compared character by character and not byte by byte, since an umlaut takes two bytes and
    // half of one must not match. An empty name passes.
    const std::vector<std::string> allowed = utf8Characters(kAllowedLayerCharacters);
    for (const std::string& c : utf8Characters(name))
        if (std::find(allowed.begin(), allowed.end(), c) == allowed.end())
            return false;
    return true;
}

int lineweightOfText(const std::string& text)
{
    // The three words map to the negative codes for by layer, by block and default; other texts
    // are read as millimetres and returned in hundredths, so "0.35" gives 35.
    if (text == "VONLAYER")
        return -1;
    if (text == "VONBLOCK")
        return -2;
    if (text == "VORGABE")
        return -3;
    // The weight is typed into the dialog: one that is no number or beyond any offered weight
    // matches no entity and is refused as a new one.
    const double hundredths = std::strtod(text.c_str(), nullptr) * 100.0 + 1e-9;
    // Written as a negated comparison so that "nan" also ends up here. The limit keeps the cast
    // below within the range of int.
    if (!(std::fabs(hundredths) < 1e9))
        return std::numeric_limits<int>::min();
    return static_cast<int>(hundredths);
}

std::string linetypeOfText(const std::string& text)
{
    if (text == "VONLAYER")
        return "BYLAYER";
    if (text == "VONBLOCK")
        return "BYBLOCK";
    return text;
}

bool isBatchDrawingFile(const fs::path& path)
{
    // The extension is compared in upper case, so "plan.Dwg" counts. Backups end in .bak and are
    // therefore not picked up by a later run.
    const std::string ext = upper(path.extension().string());
    return ext == ".DWG" || ext == ".DXF";
}

// Nothing reaches the disk until the edit is complete: the changes are made to the database in
// memory, then the old file is copied, then the new one is written. False means that reading,
// copying or writing failed.
bool editDrawingFile(const fs::path& path, const MultiDwgEditChoice& choice, bool exportDxf,
                     const std::string& linFile)
{
    auto read = host::dxf::readDxfFile(path);
    if (!read.ok())
        return false;
    host::db::Database& db = **read;
    // Export only converts. The choice is not applied, the source file is not written, and the
    // result goes to a DXF folder beside it under the same base name.
    if (exportDxf) {
        const fs::path folder = path.parent_path() / "DXF";
        std::error_code ec;
        fs::create_directories(folder, ec);
        fs::path target = folder / path.filename();
        target.replace_extension(".dxf");
        return host::dxf::writeDxfFile(db, target).ok();
    }
    // The new layer is made only when the drawing has the old one, so a drawing the replacement
    // cannot touch gets no extra layer. It must exist before editEntities assigns it.
    if (choice.layer && !db.findLayer(choice.oldLayer).isNull() &&
        db.findLayer(choice.newLayer).isNull()) {
        ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        if (layers)
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(choice.newLayer));
    }
    // The line file is consulted only for a linetype the drawing lacks, and before editEntities
    // checks whether it is there.
    if (choice.linetype && db.findLinetype(choice.newLinetype).isNull() && !linFile.empty())
        (void)host::db::loadLinetypeFile(db, choice.newLinetype, linFile);
    // The vector that brings the insertion base to the origin: a base of (100, 50, 0) gives (-100,
    // -50, 0), and a point at (120, 60, 0) ends at (20, 10, 0). It must be taken before the base
    // is reset below.
    const host::geom::Vector3d toOrigin = host::geom::Point3d::kOrigin - db.insbase();
    // The current layer counts as in use. With layer 0 current, the former one can be purged if
    // nothing lies on it.
    db.setClayer(db.layerZeroId());

    // Layers go in first and editEntities adds the block definitions; only these two kinds are
    // offered for purging.
    std::vector<ObjectId> candidates;
    {
        ObjectPtr<host::db::SymbolTable> layers(db.layerTableId());
        const std::vector<ObjectId> ids =
            layers ? layers->liveRecordIds() : std::vector<ObjectId>{};
        layers.close();
        for (ObjectId id : ids) {
            ObjectPtr<host::db::LayerTableRecord> layer(id, OpenMode::ForWrite);
            if (!layer)
                continue;
            // Entities on a locked layer could not be changed, so the locks are lifted before the
            // edit. They are not put back, and the written file has these layers unlocked.
            layer->setIsLocked(false);
            candidates.push_back(id);
        }
    }
    editEntities(db, choice, toOrigin, candidates);
    // Asked after the edit, because only then is a layer whose entities were moved to the new one
    // unused. The result is a separate list, so erasing while looping over it does no harm.
    for (ObjectId id : host::db::purgeableIds(db, candidates))
        if (ObjectPtr<host::db::DbObject> object(id, OpenMode::ForWrite); object)
            (void)object->erase();
    db.setClayer(db.layerZeroId());
    // The geometry was moved by the same amount, so inserting this drawing elsewhere puts its
    // content where it would have been before.
    db.setInsbase(host::geom::Point3d::kOrigin);
    // The file as it was stays beside the new one as the backup.
    fs::path backup = path;
    backup.replace_extension(".bak");
    // Without a backup the drawing is not overwritten. The copy has to come first, as the next
    // step replaces the file at `path`.
    if (!host::dxf::copyFileAtomically(path, backup))
        return false;
    return host::dxf::writeDxfFile(db, path).ok();
}

// Returns the number of files that succeeded; each other one is named through `failed`. Both
// callbacks may be empty.
int editDrawingFolder(const fs::path& folder, const MultiDwgEditChoice& choice, bool exportDxf,
                      const std::string& linFile,
                      const std::function<void(const std::string&)>& progress,
                      const std::function<void(const std::string&)>& failed)
{
    // The list is complete before the first file is edited, because editing adds backups and
    // possibly a DXF folder to the directory being read. Subfolders are not entered.
    std::vector<fs::path> files;
    std::error_code ec;
    // The variants with an error code are used, so an unreadable folder ends the loop without an
    // exception and gives a count of 0 if nothing was found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && isBatchDrawingFile(it->path()))
            files.push_back(it->path());
    }
    // The order in which a directory yields its entries is not defined; sorting makes the run and
    // its messages repeatable.
    std::sort(files.begin(), files.end());
    int done = 0;
    for (const fs::path& file : files) {
        if (progress)
            progress(file.string());
        bool ok = false;
        // An exception from one drawing is treated like any other failure, so the remaining files
        // are still worked through.
        try {
            ok = editDrawingFile(file, choice, exportDxf, linFile);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok)
            ++done;
        else if (failed)
            failed(file.string());
    }
    return done;
}

// Builds the controls by code and binds the buttons. The four combo boxes are kept as members
// because OnInitDialog fills them and onRun reads their selection directly.
CDlgMultiDwgEdit::CDlgMultiDwgEdit(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgMultiDwgEdit");
    SetWindowText(translate("Alle Zeichnungsdateien in einem Verzeichnis bearbeiten").GetString());
    using mfc::ControlKind;
    AddControl(kColumnTitle, "JN", ControlKind::Static, translate("j/n").GetString());
    AddControl(kFolderLabel, "PfadText", ControlKind::Static,
               translate("Pfad der Zeichnungsdateien").GetString());
    AddControl(kFolder, "Pfad", ControlKind::Edit);
    AddControl(kChooseFolder, "PfadWaehlen", ControlKind::Button, "...");
    AddControl(kColourRow, "Farbe", ControlKind::CheckBox);
    AddControl(kOldColourLabel, "AlteFarbeText", ControlKind::Static,
               translate("alte Farbe").GetString());
    AddControl(kOldColour, "AlteFarbe", ControlKind::Edit);
    AddControl(kNewColourLabel, "NeueFarbeText", ControlKind::Static,
               translate("neue Farbe").GetString());
    AddControl(kNewColour, "NeueFarbe", ControlKind::Edit);
    AddControl(kLayerRow, "Layer", ControlKind::CheckBox);
    AddControl(kOldLayerLabel, "AlterLayerText", ControlKind::Static,
               translate("alter Layername").GetString());
    AddControl(kOldLayer, "AlterLayer", ControlKind::Edit);
    AddControl(kNewLayerLabel, "NeuerLayerText", ControlKind::Static,
               translate("neuer Layername").GetString());
    AddControl(kNewLayer, "NeuerLayer", ControlKind::Edit);
    AddControl(kLinetypeRow, "Linientyp", ControlKind::CheckBox);
    AddControl(kOldLinetypeLabel, "AlterLinientypText", ControlKind::Static,
               translate("alter Linientyp").GetString());
    m_oldLinetype =
        static_cast<CComboBox*>(AddControl(kOldLinetype, "AlterLinientyp", ControlKind::Combo));
    AddControl(kNewLinetypeLabel, "NeuerLinientypText", ControlKind::Static,
               translate("neuer Linientyp").GetString());
    m_newLinetype =
        static_cast<CComboBox*>(AddControl(kNewLinetype, "NeuerLinientyp", ControlKind::Combo));
    AddControl(kLineweightRow, "Linienstaerke", ControlKind::CheckBox);
    AddControl(kOldLineweightLabel, "AlteLinienstaerkeText", ControlKind::Static,
               translate("alte Linienstärke").GetString());
    m_oldLineweight = static_cast<CComboBox*>(
        AddControl(kOldLineweight, "AlteLinienstaerke", ControlKind::Combo));
    AddControl(kNewLineweightLabel, "NeueLinienstaerkeText", ControlKind::Static,
               translate("neue Linienstärke").GetString());
    m_newLineweight = static_cast<CComboBox*>(
        AddControl(kNewLineweight, "NeueLinienstaerke", ControlKind::Combo));
    AddControl(kStatus, "Status", ControlKind::Static, translate("Bearbeite...").GetString());
    AddControl(kRun, "Bearbeiten", ControlKind::Button, translate("Bearbeiten").GetString());
    AddControl(IDCANCEL, "Beenden", ControlKind::Button, translate("&Beenden").GetString());
    setClickHandler(kRun, [this] { onRun(); });
    setClickHandler(kChooseFolder, [this] { onChooseFolder(); });
    char cwd[4096];
    // The working directory is the first proposal for the folder; if it cannot be found out, the
    // field starts with the value the member already has.
    if (::getcwd(cwd, sizeof cwd))
        m_folder = cwd;
}

CDlgMultiDwgEdit::~CDlgMultiDwgEdit() = default;

// Moves values between fields and members in both directions. The combo boxes are not part of it;
// onRun asks them itself.
void CDlgMultiDwgEdit::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Text(dx, kOldColour, m_oldColour);
    // A range check applies to the field exchanged last, so it must follow its DDX_Text directly.
    // The limits take in 0 and 256, the colour numbers for by block and by layer.
    DDV_MinMaxInt(dx, m_oldColour, 0, 256);
    DDX_Text(dx, kNewColour, m_newColour);
    DDV_MinMaxInt(dx, m_newColour, 0, 256);
    DDX_Check(dx, kColourRow, m_colourRow);
    DDX_Check(dx, kLayerRow, m_layerRow);
    DDX_Check(dx, kLinetypeRow, m_linetypeRow);
    DDX_Check(dx, kLineweightRow, m_lineweightRow);
    DDX_Text(dx, kOldLayer, m_oldLayer);
    DDX_Text(dx, kNewLayer, m_newLayer);
    DDX_Text(dx, kFolder, m_folder);
    DDX_Text(dx, kStatus, m_status);
}

tvx::Status CDlgMultiDwgEdit::setControlValue(const std::string& name, const std::string& value)
{
    // "Strg" is no control but the state of the Ctrl key, kept in a flag. When it is set, onRun
    // exports to DXF instead of editing. Other names go to the base class.
    if (name == "Strg") {
        m_ctrlHeld = value == "1";
        return tvx::success();
    }
    return CDialogExt::setControlValue(name, value);
}

// Fixed entries come first, then the linetypes of the open drawing, then those of the line file,
// each name once.
void CDlgMultiDwgEdit::fillLinetypes(CComboBox* combo)
{
    combo->ResetContent();
    std::vector<std::string> names = {translate("VONLAYER").str(), translate("VONBLOCK").str(),
                                      "CONTINUOUS"};
    const auto add = [&names](std::string name) {
        // Upper case keeps the list free of doubles that differ only in case, and it is the form
        // editEntities compares with. BYLAYER and BYBLOCK are dropped, since the first two entries
        // stand for them.
        name = upper(std::move(name));
        if (name.empty() || name == "BYLAYER" || name == "BYBLOCK")
            return;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    if (host::db::Database* db = host::db::workingDatabase()) {
        ObjectPtr<host::db::SymbolTable> types(db->linetypeTableId());
        if (types)
            for (ObjectId id : types->liveRecordIds())
                if (ObjectPtr<host::db::LinetypeTableRecord> type(id); type)
                    add(type->name());
    }
    // The linetypes of the module's line file, which a drawing may lack.
    if (const plantools::app::CApp* app = plantools::app::application()) {
        const std::string file =
            basekit::toSlashes(
                CLocalizer::GetLocalizedFile(app->getStandardDataFolder() + "acadiso.lin"))
                .str();
        // A line file that cannot be read or parsed just adds nothing; the list then holds what
        // the drawing offers.
        if (auto text = host::dxf::readWholeFile(file); text.ok())
            if (auto parsed = host::db::parseLinText(*text); parsed.ok())
                for (const auto& definition : *parsed)
                    add(definition.name);
    }
    for (const std::string& name : names)
        combo->AddString(name.c_str());
}

void CDlgMultiDwgEdit::fillLineweights(CComboBox* combo)
{
    combo->ResetContent();
    // The words are shown translated, so onRun has to map them back before lineweightOfText can
    // recognise them.
    for (const char* text : {"VONLAYER", "VONBLOCK", "VORGABE"})
        combo->AddString(translate(text).GetString());
    for (const char* text : kLineweightTexts)
        combo->AddString(text);
}

BOOL CDlgMultiDwgEdit::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    CString key = "Dialogs";
    if (const plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "DlgMultiDwgEdit_WndPos");
    RestorePosition();
    fillLinetypes(m_oldLinetype);
    fillLinetypes(m_newLinetype);
    fillLineweights(m_oldLineweight);
    fillLineweights(m_newLineweight);
    // Comes after the lists are filled and shows the members' starting values, the proposed folder
    // among them.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMultiDwgEdit::onChooseFolder()
{
    // Takes over what was typed so far. Otherwise the UpdateData(FALSE) at the end would overwrite
    // those entries with the old member values.
    UpdateData(TRUE);
    CFolderDialog chooser(translate("Pfad zu Zeichnungsdateien"), m_folder, this, 0x51);
    if (chooser.DoModal() != IDOK)
        return;
    m_folder = chooser.GetFolderPath();
    UpdateData(FALSE);
}

void CDlgMultiDwgEdit::onRun()
{
    // Fails when a colour is out of range; nothing is started then.
    if (!UpdateData(TRUE))
        return;
    // Both layer fields are checked even if the layer row is not ticked. Empty fields pass.
    if (!isAllowedLayerFieldName(m_oldLayer.str())) {
        AfxMessageBox(translate("Ungültiger alter Layername"), MB_ICONERROR);
        return;
    }
    if (!isAllowedLayerFieldName(m_newLayer.str())) {
        AfxMessageBox(translate("Ungültiger neuer Layername"), MB_ICONERROR);
        return;
    }
    if (AfxMessageBox(translate("Wollen Sie wirklich alle Zeichnungsdateien automatisch ändern "
                                "lassen?\n\nErstellen Sie ggf. vorher Sicherungskopien Ihrer "
                                "Zeichnung."),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The dialog is locked during the run so that it cannot be started again or changed halfway;
    // it is released after the summary.
    EnableWindow(FALSE);
    const bool exportDxf = m_ctrlHeld;
    MultiDwgEditChoice choice;
    choice.colour = m_colourRow != 0;
    choice.oldColour = m_oldColour;
    choice.newColour = m_newColour;
    choice.layer = m_layerRow != 0;
    choice.oldLayer = m_oldLayer.str();
    choice.newLayer = m_newLayer.str();
    // Gives false when nothing is selected. Its row is then treated as not ticked, so no
    // replacement runs with an empty old or new value.
    const auto comboText = [](const CComboBox* combo, std::string& out) {
        const int at = combo->GetCurSel();
        if (at < 0)
            return false;
        CString text;
        combo->GetLBText(at, text);
        out = text.str();
        return true;
    };
    std::string oldText, newText;
    choice.linetype = m_linetypeRow != 0 && comboText(m_oldLinetype, oldText) &&
                      comboText(m_newLinetype, newText);
    if (choice.linetype) {
        // The displayed words are translated, so they are first turned back into the fixed ones,
        // which linetypeOfText maps to BYLAYER and BYBLOCK. Other names go through unchanged.
        choice.oldLinetype = linetypeOfText(oldText == translate("VONLAYER").str()   ? "VONLAYER"
                                            : oldText == translate("VONBLOCK").str() ? "VONBLOCK"
                                                                                     : oldText);
        choice.newLinetype = linetypeOfText(newText == translate("VONLAYER").str()   ? "VONLAYER"
                                            : newText == translate("VONBLOCK").str() ? "VONBLOCK"
                                                                                     : newText);
    }
    // The two texts are reused here, so the linetype values must already have been copied into
    // `choice`.
    choice.lineweight = m_lineweightRow != 0 && comboText(m_oldLineweight, oldText) &&
                        comboText(m_newLineweight, newText);
    if (choice.lineweight) {
        const auto canonical = [](const std::string& text) -> std::string {
            for (const char* word : {"VONLAYER", "VONBLOCK", "VORGABE"})
                if (text == translate(word).str())
                    return word;
            return text;
        };
        choice.oldLineweight = lineweightOfText(canonical(oldText));
        choice.newLineweight = lineweightOfText(canonical(newText));
    }
    std::string linFile;
    if (const plantools::app::CApp* app = plantools::app::application()) {
        // The first folder that holds the line file wins, the data folder before the standard one.
        // If neither has it, `linFile` stays empty and no linetype is loaded.
        for (const CString& folder : {app->getDataFolder(), app->getStandardDataFolder()}) {
            const CString path = CLocalizer::GetLocalizedFile(folder + "acadiso.lin");
            std::error_code ec;
            if (!folder.IsEmpty() && fs::is_regular_file(basekit::toSlashes(path).str(), ec)) {
                linFile = basekit::toSlashes(path).str();
                break;
            }
        }
    }
    // Runs to the end before it returns; the two callbacks meanwhile show the current file in the
    // dialog and print failures to the command line.
    const int done = editDrawingFolder(
        basekit::toSlashes(m_folder).str(), choice, exportDxf, linFile,
        [this](const std::string& path) {
            m_status = path.c_str();
            SetDlgItemText(kStatus, m_status.GetString());
        },
        [](const std::string& path) {
            const CString format = translate("\n'%s' konnte nicht bearbeitet werden.\n");
            host::editor::acutPrintf(format.GetString(), path.c_str());
        });
    const CString format = translate("\n%d Zeichnungsdateien bearbeitet.\n");
    host::editor::acutPrintf(format.GetString(), done);
    EnableWindow(TRUE);
    m_status.Empty();
    SetDlgItemText(kStatus, "");
}

void multiDwgEditCommand()
{
    // Declared before the dialog, so it is destroyed after it and the module's resources stay in
    // force for the dialog's whole life.
    plantools::app::ModuleResourceGuard resources;
    CDlgMultiDwgEdit dialog(nullptr);
    dialog.DoModal();
}

} // namespace plantools::drafting
