// CDlgTranslation and UEBERSETZUNG: manual picks, the current drawing or a folder of drawings.
#include "plantools/drafting/commands/CDlgTranslation.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drafting/commands/TextTranslation.h"

#include "platform/basekit/CFolderDialog.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Jig.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUi.h"

#include <cstdio>
#include <exception>
#include <filesystem>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// An empty path is refused before the file system is asked. With the error_code overload a failed
// lookup, such as a missing drive, gives false instead of throwing, and a folder of that name
// doesn't count as a file.
bool fileExists(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(basekit::toSlashes(path).str(), ec);
}

// The copy the user drags to its place in manual mode.
class TranslationDragJig : public host::editor::Jig {
public:
    // Takes ownership of a copy that is in no drawing yet. m_last starts at the base point, so the
    // first update moves the copy by the distance from the pick to the cursor.
    TranslationDragJig(std::unique_ptr<host::db::Entity> entity, const host::geom::Point3d& base)
        : m_entity(std::move(entity)), m_base(base), m_last(base)
    {
    }
    // Hands the copy over and leaves m_entity null, so call it once, after drag() has returned;
    // entity() gives null from then on.
    std::unique_ptr<host::db::Entity> release() { return std::move(m_entity); }

protected:
    DragStatus sampler() override
    {
        host::geom::Point3d point;
        const DragStatus status = acquirePoint(point, m_base);
        // A cancelled or otherwise unusual sample leaves m_next at the last good point, so
        // update() isn't fed a point that was not acquired.
        if (status == kNormal)
            m_next = point;
        return status;
    }
    // Moves the copy by the step since the last update, not by the distance from the base. With
    // the base at x = 0 and the cursor at 10, then 15, the steps are 10 and 5, which add up to 15.
    bool update() override
    {
        // The cursor's positions are the user's: the copy moves by their distance in the world.
        const host::editor::Editor& ed = host::editor::editor();
        (void)m_entity->transformBy(
            host::geom::Matrix3d::translation(ed.ucsToWorld(m_next) - ed.ucsToWorld(m_last)));
        // Without this the next step would again be measured from the old point: in the example
        // above 10 + 15 = 25 instead of 15.
        m_last = m_next;
        return true;
    }
    host::db::Entity* entity() const override { return m_entity.get(); }

private:
    std::unique_ptr<host::db::Entity> m_entity;
    host::geom::Point3d m_base;
    host::geom::Point3d m_last;
    host::geom::Point3d m_next;
};

// Picks one object at a time, lets the user drag a copy of it and appends that copy to the current
// space. The picked original is opened without write access and stays as it is, whatever placement
// the translator holds.
void translateManually(CTextTranslator& translator)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    for (;;) {
        host::db::ads_name name{};
        host::db::ads_point picked{};
        // Any result but RTNORM ends the whole command. Picks that can't be used further down go
        // back to this prompt with continue.
        if (host::editor::acedEntSel(nullptr, name, picked) != host::db::RTNORM)
            return;
        host::editor::acutPrintf("\n");
        ObjectId id;
        if (host::db::acdbGetObjectId(id, name) != 0)
            continue;
        std::unique_ptr<host::db::Entity> copy;
        bool isReference = false;
        {
            // The inner block limits how long the picked object is held open: the pointer is gone
            // before the drag starts and before the space is opened for writing.
            ObjectPtr<host::db::Entity> entity(id);
            if (!entity)
                continue;
            const auto* reference = dynamic_cast<const host::db::BlockReference*>(entity.get());
            const bool isText = dynamic_cast<const host::db::Text*>(entity.get()) != nullptr ||
                                dynamic_cast<const host::db::MText*>(entity.get()) != nullptr;
            // Other kinds of object are passed over without a message, and the prompt comes back.
            if (!isText && !reference)
                continue;
            // A reference with attributes is refused here, before it is copied, and the user is
            // told why.
            if (reference && !reference->attributeIds().empty()) {
                host::editor::acutPrintf("%s",
                                         translate("\nBlock enthält Attribute\n").GetString());
                continue;
            }
            // The identity matrix changes nothing about the geometry, so this yields a plain copy
            // at the same place.
            auto made = entity->getTransformedCopy(host::geom::Matrix3d::kIdentity);
            if (!made.ok())
                continue;
            copy = std::move(*made);
            isReference = reference != nullptr;
        }
        // Texts are translated before the drag, so the user moves the finished wording.
        // translateDetached has to stand before the style test: the other way round, && would skip
        // the translation whenever no style is chosen. Block references wait until their copy is
        // in the drawing.
        if (!isReference && translator.translateDetached(*copy) &&
            !translator.styleName.IsEmpty()) {
            ObjectId style;
            // When the style can't be had, the copy keeps the one it was copied with and is still
            // placed.
            if (translator.getTranslationStyle(*db, style)) {
                if (auto* text = dynamic_cast<host::db::Text*>(copy.get()))
                    text->setTextStyle(style);
                else if (auto* mtext = dynamic_cast<host::db::MText*>(copy.get()))
                    mtext->setTextStyle(style);
            }
        }
        // The jig owns the copy from here on. If the drag is given up, the copy is destroyed with
        // the jig and the drawing stays unchanged.
        TranslationDragJig jig(std::move(copy),
                               host::geom::Point3d(picked[0], picked[1], picked[2]));
        if (jig.drag() != host::editor::Jig::kNormal)
            continue;
        const ObjectId space = openCurrentSpace();
        ObjectId appended;
        {
            ObjectPtr<host::db::BlockTableRecord> owner(space, OpenMode::ForWrite);
            if (!owner)
                continue;
            // Ownership leaves the jig here, so the copy must not be used through it afterwards.
            // The id in the result is what the later steps work with.
            auto added = owner->appendEntity(jig.release());
            if (!added.ok())
                continue;
            appended = *added;
        }
        // translateBlockReference works on ids, so it can run only after the append. By now the
        // block above has ended and the space is no longer held open for writing by this function.
        if (isReference) {
            bool changed = false;
            (void)translator.translateBlockReference(appended, space, changed);
        }
    }
}

// Gathers the ids of a selection first and hands them to the translator in one call. An empty or
// cancelled selection ends it without a message.
void translateAutomatically(CTextTranslator& translator, bool allObjects)
{
    CWaitCursor wait;
    const std::optional<int> tilemode = host::editor::editor().sysVars().getInt("TILEMODE");
    host::db::ads_name selection{};
    // "_X" takes the objects of the drawing without asking; the other call lets the user select.
    // An unreadable TILEMODE counts as 1, so model space is assumed. On a layout the user is asked
    // even if allObjects is true.
    const int got = allObjects && tilemode.value_or(1) == 1
                        ? host::editor::acedSSGet("_X", nullptr, nullptr, nullptr, selection)
                        : host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, selection);
    if (got != host::db::RTNORM)
        return;
    int length = 0;
    std::vector<ObjectId> ids;
    // If the length can't be read, ids stays empty and the function leaves after the set has been
    // freed.
    if (host::editor::acedSSLength(selection, &length) == host::db::RTNORM)
        for (int i = 0; i < length; ++i) {
            host::db::ads_name entity{};
            ObjectId id;
            // An entry whose name or id can't be had is left out; the others are still translated.
            if (host::editor::acedSSName(selection, i, entity) == host::db::RTNORM &&
                host::db::acdbGetObjectId(id, entity) == 0)
                ids.push_back(id);
        }
    // The host has a limited number of selection sets, so this one is given back as soon as the
    // ids are copied, ahead of the early return and of the translation, which may throw.
    host::editor::acedSSFree(selection);
    if (ids.empty())
        return;
    bool changed = false;
    (void)translator.translateEntities(ids, changed);
}

} // namespace

// With no application object the result is empty, and callers must expect that. The folder strings
// are joined to "Tools" without a separator, so they have to end in one.
CString defaultDictionaryPath()
{
    const plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return CString();
    const CString own = app->getUserDataFolder() + "Tools\\wordbook_de_en.xlsx";
    if (fileExists(own))
        return own;
    const CString shipped = app->getStandardDataFolder() + "Tools\\wordbook_de_en.xlsx";
    // If neither file exists the user's own path is returned all the same, so the result doesn't
    // prove that a file is there.
    return fileExists(shipped) ? shipped : own;
}

// Builds the controls and connects their handlers. The order of the radio buttons matters, because
// DDX_Radio turns a button's place in its group into the number stored in the member.
CDlgTranslation::CDlgTranslation(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgTranslation");
    SetWindowText(translate("Texte übersetzen").GetString());
    using mfc::ControlKind;
    // First button of the mode group: manual, automatic and batch follow each other and give
    // m_mode 0, 1 and 2, the values translateDrawings switches on.
    AddControl(kManual, "Manuell", ControlKind::Radio, translate("&Manuell").GetString(), true);
    AddControl(kAutomatic, "Automatisch", ControlKind::Radio,
               translate("&Automatisch in aktueller Zeichnung").GetString());
    AddControl(kBatch, "Dateistapel", ControlKind::Radio, translate("&Dateistapel").GetString());
    AddControl(kAllObjects, "AlleObjekte", ControlKind::CheckBox,
               translate("alle Objekte").GetString());
    AddControl(kBatchFolder, "Verzeichnis", ControlKind::Edit);
    AddControl(kChooseFolder, "VerzeichnisWaehlen", ControlKind::Button, "...");
    // Starts a second radio group, so choosing here doesn't clear the mode. This button gives
    // m_copy 0, the next one 1.
    AddControl(kOverwrite, "Ueberschreiben", ControlKind::Radio,
               translate("Texte überschreiben").GetString(), true);
    AddControl(kCopy, "Kopieren", ControlKind::Radio,
               translate("Kopieren und versetzen nach").GetString());
    m_placements = static_cast<CComboBox*>(AddControl(kPlacement, "Position", ControlKind::Combo));
    AddControl(kUseStyle, "StilAendern", ControlKind::CheckBox,
               translate("&Stil ändern auf").GetString());
    m_styles = static_cast<CComboBox*>(AddControl(kStyle, "Stil", ControlKind::Combo));
    AddControl(kTemplateLabel, "VorlageText", ControlKind::Static,
               translate("Vorlagendatei").GetString());
    AddControl(kTemplate, "Vorlage", ControlKind::Edit);
    AddControl(kChooseTemplate, "VorlageWaehlen", ControlKind::Button, "...");
    AddControl(kDictionaryLabel, "WoerterbuchText", ControlKind::Static,
               translate("Wörterbuchdatei").GetString());
    AddControl(kDictionary, "Woerterbuch", ControlKind::Edit);
    AddControl(kChooseDictionary, "WoerterbuchWaehlen", ControlKind::Button, "...");
    AddControl(kOpenDictionary, "WoerterbuchOeffnen", ControlKind::Button);
    AddControl(IDOK, "OK", ControlKind::Button, translate("Start <").GetString());
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, translate("Abbrechen").GetString());

    // These are the buttons on which other controls depend. The members are read before the
    // dependents are set, so both follow the click at once. The "all objects" box is missing
    // because no control depends on it.
    for (int id : {kManual, kAutomatic, kBatch, kOverwrite, kCopy, kUseStyle})
        setClickHandler(id, [this] {
            UpdateData(TRUE);
            updateDependents();
        });
    // The two combo boxes aren't part of DoDataExchange, so their handlers carry the choice into
    // the members. The item data holds the placement code: choosing "Unten" at index 1 stores
    // kCopyBelow, not 1.
    setSelectionHandler(kPlacement, [this] {
        const int at = m_placements->GetCurSel();
        if (at >= 0)
            m_placement = static_cast<int>(m_placements->GetItemData(at));
    });
    setSelectionHandler(kStyle, [this] {
        // GetCurSel gives a negative index when nothing is selected; m_styleName then keeps its
        // value.
        const int at = m_styles->GetCurSel();
        if (at >= 0)
            m_styles->GetLBText(at, m_styleName);
    });
    setClickHandler(kChooseFolder, [this] { onChooseFolder(); });
    setClickHandler(kChooseTemplate, [this] { onChooseTemplate(); });
    setClickHandler(kChooseDictionary, [this] { onChooseDictionary(); });
    setClickHandler(kOpenDictionary, [this] { onOpenDictionary(); });
}

CDlgTranslation::~CDlgTranslation() = default;

// Key under which OnInitDialog reads and OnOK writes the choices; both must use it, or nothing
// would be remembered. Without an application object it is just "Dialogs\DlgTranslation".
CString CDlgTranslation::registryKey() const
{
    const plantools::app::CApp* app = plantools::app::application();
    return (app ? app->registryPath() : CString()) + "Dialogs\\DlgTranslation";
}

// UpdateData(TRUE) brings the controls into the members through this, UpdateData(FALSE) the other
// way. The two combo boxes are absent and have to be read by hand wherever their values are
// needed.
void CDlgTranslation::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Radio(dx, kManual, m_mode);
    DDX_Radio(dx, kOverwrite, m_copy);
    DDX_Text(dx, kDictionary, m_dictionaryPath);
    DDX_Text(dx, kTemplate, m_templatePath);
    DDX_Text(dx, kBatchFolder, m_batchFolder);
    DDX_Check(dx, kUseStyle, m_useStyle);
    DDX_Check(dx, kAllObjects, m_allObjects);
}

// Reads the whole template file on each call and keeps nothing open afterwards. An empty path, a
// file that can't be read and a missing style table all give an empty list, which callers take as
// "no styles to offer".
std::vector<std::string> CDlgTranslation::templateStyles(const CString& templatePath)
{
    std::vector<std::string> names;
    if (templatePath.IsEmpty())
        return names;
    auto read = host::dxf::readDxfFile(basekit::toSlashes(templatePath).str());
    if (!read.ok())
        return names;
    // Declared after the read result and so destroyed before it: the table is let go while the
    // drawing it came from still exists. The names are copied as strings and outlive both.
    ObjectPtr<host::db::SymbolTable> styles((*read)->textStyleTableId());
    if (!styles)
        return names;
    for (ObjectId id : styles->liveRecordIds())
        if (ObjectPtr<host::db::TextStyleTableRecord> style(id); style)
            names.push_back(style->name());
    return names;
}

// Works from m_templatePath, so that member must be up to date before the call. The first style
// becomes the choice, and an earlier choice is lost even if the new template has a style of the
// same name.
void CDlgTranslation::fillStyleList()
{
    m_styles->ResetContent();
    for (const std::string& name : templateStyles(m_templatePath))
        m_styles->AddString(name.c_str());
    if (m_styles->GetCount() > 0) {
        m_styles->SetCurSel(0);
        m_styles->GetLBText(0, m_styleName);
    } else {
        // An empty name also switches restyling off in translateDrawings, so no name from an
        // earlier template can linger.
        m_styleName.Empty();
    }
}

// Reads the state of the windows, not the members, so a box changed with CheckDlgButton counts
// even before UpdateData(TRUE).
void CDlgTranslation::updateDependents()
{
    const auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    const auto checked = [this](int id) {
        CWnd* control = GetDlgItem(id);
        return control && control->IsWindowEnabled() && IsDlgButtonChecked(id) == BST_CHECKED;
    };
    // With "Dateistapel" chosen, for example, this box is greyed while the folder field and its
    // button become usable. The second condition keeps the box greyed on a layout in every mode.
    enable(kAllObjects, checked(kAutomatic) && m_allObjectsAllowed);
    enable(kBatchFolder, checked(kBatch));
    enable(kChooseFolder, checked(kBatch));
    enable(kTemplate, checked(kUseStyle));
    enable(kStyle, checked(kUseStyle));
    enable(kPlacement, checked(kCopy));
}

// The order counts: remembered values go into the members, from there into the controls, then the
// style list is filled from the template path, and last the dependents are set from the finished
// controls.
BOOL CDlgTranslation::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    CString positionKey = "Dialogs";
    if (const plantools::app::CApp* app = plantools::app::application())
        positionKey = app->registryPath() + positionKey;
    SetRegistryPath(positionKey, "DlgTranslation_WndPos");
    RestorePosition();
    m_placements->ResetContent();
    // AddString returns the index of the new entry, so the code is tied to its text and not to an
    // assumed position.
    m_placements->SetItemData(m_placements->AddString(translate("Oben").GetString()), kCopyAbove);
    m_placements->SetItemData(m_placements->AddString(translate("Unten").GetString()), kCopyBelow);
    m_placements->SetCurSel(0);

    const CString key = registryKey();
    // Each member's present value is passed as the default, so at the first start the initial
    // values from the class apply.
    m_mode = CRegUtil::GetProfileIntCurUser(key, "Mode", m_mode);
    m_useStyle = CRegUtil::GetProfileIntCurUser(key, "UseStyle", m_useStyle);
    m_allObjects = CRegUtil::GetProfileIntCurUser(key, "AllObjects", m_allObjects);
    m_copy = CRegUtil::GetProfileIntCurUser(key, "OverwriteText", m_copy);
    m_templatePath = CRegUtil::GetProfileStringCurUser(key, "TemplateFileName", m_templatePath);
    m_dictionaryPath = CRegUtil::GetProfileStringCurUser(key, "WordbookFileName", m_dictionaryPath);
    m_batchFolder = CRegUtil::GetProfileStringCurUser(key, "BatchPath", m_batchFolder);
    // A stored number without a matching button would leave the group without a choice. A stored
    // 7, for instance, becomes 1, automatic.
    if (m_mode < 0 || m_mode > 2)
        m_mode = 1;
    if (m_copy < 0 || m_copy > 1)
        m_copy = 1;
    // Covers both a first start and a stored empty path.
    if (m_dictionaryPath.IsEmpty())
        m_dictionaryPath = defaultDictionaryPath();
    UpdateData(FALSE);
    fillStyleList();
    // Restyling without a style to choose makes no sense, so it is switched off. The controls were
    // already filled above, which is why the box has to be changed along with the member.
    if (m_styles->GetCount() == 0) {
        m_useStyle = 0;
        CheckDlgButton(kUseStyle, BST_UNCHECKED);
    }
    AddTooltip(kOpenDictionary, translate("Wörterbuch-Datei öffnen"));
    // Without model space on screen "all objects" has nothing to take.
    const std::optional<int> tilemode = host::editor::editor().sysVars().getInt("TILEMODE");
    m_allObjectsAllowed = tilemode.value_or(1) != 0;
    if (!m_allObjectsAllowed) {
        m_allObjects = 0;
        CheckDlgButton(kAllObjects, BST_UNCHECKED);
    }
    updateDependents();
    // Brings the members in line with the boxes changed directly since the last exchange.
    UpdateData(TRUE);
    // Placement isn't kept in the registry, so each opening starts with the first entry, "Oben".
    const int placement = m_placements->GetCurSel();
    if (placement >= 0)
        m_placement = static_cast<int>(m_placements->GetItemData(placement));
    return TRUE;
}

// Stores the choices for the next start before closing. Cancelling doesn't come through here, so
// it leaves the stored values alone.
void CDlgTranslation::OnOK()
{
    // If a control's content can't be taken over, the dialog stays open and nothing is written.
    if (!UpdateData(TRUE))
        return;
    const int placement = m_placements->GetCurSel();
    if (placement >= 0)
        m_placement = static_cast<int>(m_placements->GetItemData(placement));
    const int style = m_styles->GetCurSel();
    if (style >= 0)
        m_styles->GetLBText(style, m_styleName);
    const CString key = registryKey();
    CRegUtil::WriteProfileIntCurUser(key, "Mode", m_mode);
    CRegUtil::WriteProfileIntCurUser(key, "UseStyle", m_useStyle);
    CRegUtil::WriteProfileIntCurUser(key, "AllObjects", m_allObjects);
    // The stored number is m_copy, so despite the value's name 1 means copy and 0 means overwrite.
    // Turning it round would misread settings already stored.
    CRegUtil::WriteProfileIntCurUser(key, "OverwriteText", m_copy);
    CRegUtil::WriteProfileStringCurUser(key, "TemplateFileName", m_templatePath);
    CRegUtil::WriteProfileStringCurUser(key, "WordbookFileName", m_dictionaryPath);
    CRegUtil::WriteProfileStringCurUser(key, "BatchPath", m_batchFolder);
    CDialogExt::OnOK();
}

void CDlgTranslation::onChooseFolder()
{
    // Takes over what has been typed so far; otherwise the UpdateData(FALSE) below would put the
    // old member values back over unsaved input in the other fields.
    UpdateData(TRUE);
    CFolderDialog chooser(translate("Verzeichnis wählen"), m_batchFolder, this, 0x51);
    if (chooser.DoModal() != IDOK)
        return;
    m_batchFolder = chooser.GetFolderPath();
    UpdateData(FALSE);
}

void CDlgTranslation::onChooseTemplate()
{
    UpdateData(TRUE);
    char filter[256];
    std::snprintf(filter, sizeof filter, "%s|*.dwt|%s|*.dwg|%s|*.*|",
                  translate("Vorlagendateien").GetString(),
                  translate("Zeichnungsdateien").GetString(),
                  translate("Alle Dateien").GetString());
    CFileDialog dialog(TRUE, nullptr, m_templatePath.GetString(), OFN_HIDEREADONLY, filter, this);
    // m_ofn keeps just the pointer, so the title needs a named string that lives until DoModal has
    // returned.
    const CString title = translate("Vorlagendatei wählen");
    dialog.m_ofn.lpstrTitle = title.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    m_templatePath = dialog.GetPathName();
    UpdateData(FALSE);
    // Needs the new m_templatePath set above. If the template yields no style, the box is cleared
    // next, and updateDependents then greys the fields that hang on it.
    fillStyleList();
    if (m_styles->GetCount() == 0) {
        m_useStyle = 0;
        CheckDlgButton(kUseStyle, BST_UNCHECKED);
    }
    updateDependents();
}

// Changes just the path. The workbook itself is loaded by translateDrawings after OK, so a wrong
// file is reported there and not here.
void CDlgTranslation::onChooseDictionary()
{
    UpdateData(TRUE);
    char filter[256];
    std::snprintf(filter, sizeof filter, "%s|*.xlsx|%s|*.*|",
                  translate("Wörterbuchdateien").GetString(),
                  translate("Alle Dateien").GetString());
    CFileDialog dialog(TRUE, nullptr, m_dictionaryPath.GetString(), OFN_HIDEREADONLY, filter, this);
    const CString title = translate("Wörterbuchdatei wählen");
    dialog.m_ofn.lpstrTitle = title.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    m_dictionaryPath = dialog.GetPathName();
    UpdateData(FALSE);
}

void CDlgTranslation::onOpenDictionary()
{
    // Opens the path as it stands in the field now, typed or chosen, without waiting for OK.
    UpdateData(TRUE);
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, "open", m_dictionaryPath.GetString(), nullptr, nullptr, 1));
    // ShellExecute reports success with a value above 32; a result of 2, for example, means the
    // file wasn't found and leads to the message below.
    if (result > 32)
        return;
    // Used as a format string below, so a translation of it has to keep exactly one %s for the
    // path.
    const CString format = translate("Fehler beim Öffnen der Datei\n'%s'");
    char text[2048];
    std::snprintf(text, sizeof text, format.GetString(), m_dictionaryPath.GetString());
    AfxMessageBox(text, MB_ICONERROR);
}

// Runs the dialog, loads the dictionary, copies the choices into the shared translator and starts
// the chosen mode. A failed load or an empty dictionary ends the command before any text is
// touched.
void translateDrawings()
{
    host::editor::acutPrintf("\n");
    // Declared ahead of the dialog, so it is still in force when the dialog is built, shown and
    // destroyed.
    plantools::app::ModuleResourceGuard resources;

    CDlgTranslation dialog;
    if (dialog.DoModal() != IDOK)
        return;
    CTextTranslator& translator = textTranslator();
    try {
        bool reread = false;
        {
            std::error_code ec;
            // Decides only whether the user is told that the file is being read; loadDictionary is
            // called either way. The stored time is tested before it is dereferenced, and a failed
            // time lookup counts as not known.
            const bool known =
                !translator.dictionary.empty() && translator.dictionaryTime &&
                std::filesystem::last_write_time(basekit::toSlashes(dialog.m_dictionaryPath).str(),
                                                 ec) == *translator.dictionaryTime &&
                !ec;
            if (!known) {
                host::editor::acutPrintf(
                    "%s", translate("\nDie Wörterbuch-Datei wird eingelesen...\n").GetString());
                host::editor::acedCommandS(host::db::RTSTR, "_QUEDEL", host::db::RTNONE);
            }
        }
        {
            CWaitCursor wait;
            if (!translator.loadDictionary(dialog.m_dictionaryPath, &reread)) {
                // What was wrong, and with which file: the box alone names neither.
                host::editor::acutPrintf("\n%s: %s\n", dialog.m_dictionaryPath.GetString(),
                                         translator.loadError.c_str());
                AfxMessageBox(
                    translate("Ein Fehler ist beim Laden der Wörterbuch-Datei aufgetreten."),
                    MB_ICONERROR);
                host::editor::editor().failCommand({});
                return;
            }
        }
        if (translator.dictionary.empty()) {
            // A workbook read without a single entry would translate nothing without a word.
            AfxMessageBox(translate("Die Wörterbuch-Datei enthält keine Einträge:") + "\n" +
                              basekit::toSlashes(dialog.m_dictionaryPath),
                          MB_ICONEXCLAMATION);
            return;
        }
        translator.templatePath = dialog.m_templatePath;
        // kOverwrite here can't be the dialog's button id, which is visible only inside
        // CDlgTranslation; it is the placement value from outside that class.
        translator.placement = dialog.m_copy == 1 ? dialog.m_placement : kOverwrite;
        // An empty name means "leave the style alone". It is set on every run, because the
        // translator would otherwise keep the name from the previous one.
        translator.styleName =
            dialog.m_useStyle && !dialog.m_styleName.IsEmpty() ? dialog.m_styleName : CString();
        // The translator outlives the command, so entries from an earlier run have to go before a
        // new one starts.
        translator.translatedDefinitions.clear();
        switch (dialog.m_mode) {
        case 0:
            translateManually(translator);
            break;
        case 1:
            translateAutomatically(translator, dialog.m_allObjects != 0);
            break;
        // Stands for mode 2, since OnInitDialog lets through just 0 to 2 and the group has three
        // buttons.
        default: {
            CWaitCursor wait;
            translator.translateFolder(basekit::toSlashes(dialog.m_batchFolder).str());
            host::editor::acutPrintf("%s", translate("\nÜbersetzung beendet\n").GetString());
            break;
        }
        }
    } catch (const std::exception&) {
        // Reached by exceptions from the loading as well as from the translating. Nothing here
        // takes back changes made before the exception.
        host::editor::acutPrintf(
            "%s", translate("\nBeim Übersetzen ist ein Fehler aufgetreten\n").GetString());
    }
}

} // namespace plantools::drafting
