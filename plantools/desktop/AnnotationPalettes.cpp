// The reference-line, search-and-replace and standard-text palettes.
#include "plantools/desktop/AnnotationPalettes.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/SearchReplace.h"
#include "plantools/drafting/commands/StandardTexts.h"

#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// The one way by which these palettes reach their settings. The result may be null, and each
// caller checks it before use.
TARVEXVARS* annotationStore()
{
    return plantools::app::settingsStore();
}

// A text longer than the command takes is refused with a message and the setting stays.
bool acceptSearchText(const std::string& value)
{
    // The limit itself is still allowed: a text of exactly kMaxSearchChars characters passes, one
    // more is refused.
    if (plantools::drafting::characterCount(value) <= plantools::drafting::kMaxSearchChars)
        return true;
    char message[160];
    std::snprintf(message, sizeof message,
                  translate("Der Text ist zu lang (höchstens %u Zeichen).").GetString(),
                  static_cast<unsigned>(plantools::drafting::kMaxSearchChars));
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    return false;
}

// The data folder must end in a separator, because "Labels" is simply appended: "C:\Daten\" leads
// to the folder Labels inside Daten, while "C:\Daten" would lead to "C:\DatenLabels". An empty
// folder gives an empty path, which the callers test for.
fs::path labelsFolder(const CString& dataFolder)
{
    if (dataFolder.IsEmpty())
        return {};
    return fs::path(basekit::toSlashes(dataFolder + "Labels\\").str());
}

} // namespace

// --- reference lines ----------------------------------------------------------------------------

CDlgBezugsLinie::CDlgBezugsLinie(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgBezugsLinie");
    using mfc::ControlKind;
    AddControl(1000, "DurchmesserText", ControlKind::Static, translate("Durchmesser").GetString());
    AddControl(kDiameter, "Durchmesser", ControlKind::Edit);
    AddControl(kNodes, "Knoten", ControlKind::CheckBox,
               translate("Knoten an Bezugslinie").GetString());
    AddControl(kEndOnly, "NurEndpunkt", ControlKind::CheckBox,
               translate("nur am Endpunkt").GetString());
    AddControl(kSlashes, "Schraegstrich", ControlKind::CheckBox,
               translate("Schrägstrich an Bezugslinie").GetString());
    AddControl(kMedia, "MedienWaehlen", ControlKind::CheckBox,
               translate("Medien wählen").GetString());
    // The names are crossed on purpose: a click on the nodes box clears the setting of the
    // slashes, and a click on the slashes box that of the nodes, so that the two are not both on.
    setClickHandler(kNodes, [this] { onExclusive("TEXTLINIE_STRICH"); });
    setClickHandler(kSlashes, [this] { onExclusive("TEXTLINIE_KNOTEN"); });
    setClickHandler(kEndOnly, [this] { OnModified(); });
    setClickHandler(kMedia, [this] { OnModified(); });
}

int CDlgBezugsLinie::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgBezugsLinie>(page, parent);
}

BOOL CDlgBezugsLinie::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    AdjustControlWidths({kNodes, kEndOnly, kSlashes, kMedia});
    UpdateData(FALSE);
    return TRUE;
}

// The edit field has no click handler, so a new diameter is reported from here, and only if the
// base class accepted it. The field can be addressed by name or by its number.
tvx::Status CDlgBezugsLinie::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (status && (name == "Durchmesser" || name == std::to_string(kDiameter)))
        OnModified();
    return status;
}

// The order matters. The first call writes all boxes to the store, then the other box's setting is
// cleared, and the last call shows the result. With slashes on and nodes just clicked, the store
// briefly holds 1 and 1, then nodes 1 and slashes 0. Cleared any earlier, the setting would be
// overwritten by the box that is still ticked.
void CDlgBezugsLinie::onExclusive(const char* cleared)
{
    UpdateData(TRUE);
    if (TARVEXVARS* vars = annotationStore())
        vars->set(cleared, 0, 2);
    UpdateData(FALSE);
}

// One list of bindings serves both directions: dx decides whether the controls are written to the
// store or filled from it. Without a store the controls stay as they are.
void CDlgBezugsLinie::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* vars = annotationStore();
    if (!vars)
        return;
    DDX_TvxVarsDouble(dx, kDiameter, "KNOTENDURCHMESSER", vars);
    DDX_TvxVarsCheck(dx, kNodes, "TEXTLINIE_KNOTEN", vars);
    DDX_TvxVarsCheck(dx, kEndOnly, "TEXTLINIE_KNOTENMODUS", vars);
    DDX_TvxVarsCheck(dx, kSlashes, "TEXTLINIE_STRICH", vars);
    DDX_TvxVarsCheck(dx, kMedia, "TEXTLINIE_SELECT_MEDIUMS", vars);
    // The end-point option only makes sense with nodes, so it is enabled only while they are on.
    // This happens on loading, which is why onExclusive's closing UpdateData(FALSE) also brings it
    // up to date.
    if (!dx->m_bSaveAndValidate)
        GetDlgItem(kEndOnly)->EnableWindow(vars->getInt("TEXTLINIE_KNOTEN", 2, 1) == 1);
}

// --- search and replace -------------------------------------------------------------------------

CDlgSearchAndReplace::CDlgSearchAndReplace(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgSearchAndReplace");
    using mfc::ControlKind;
    AddControl(1000, "SuchenText", ControlKind::Static, translate("Suchen nach:").GetString());
    AddControl(kSearch, "Suchen", ControlKind::Edit);
    AddControl(kTakeSearch, "SuchenWaehlen", ControlKind::Button, "<");
    AddControl(1001, "ErsetzenText", ControlKind::Static, translate("Ersetzen durch:").GetString());
    AddControl(kReplace, "Ersetzen", ControlKind::Edit);
    AddControl(kTakeReplace, "ErsetzenWaehlen", ControlKind::Button, "<");
    AddControl(1002, "ErsetzenIn", ControlKind::Static, translate("Ersetzen in").GetString());
    AddControl(kWholeDrawing, "GesamteZeichnung", ControlKind::Radio,
               translate("gesamte Zeichnung").GetString(), true);
    AddControl(kSelection, "Auswahl", ControlKind::Radio, translate("Auswahl").GetString());
    AddControl(kMatchCase, "GrossKlein", ControlKind::CheckBox,
               translate("Groß-/Kleinschreibung beachten").GetString());
    // The "<" buttons do not touch the fields themselves. They send the replace command to the
    // command line with an option naming the field, and "\r" stands for the Enter key.
    setClickHandler(kTakeSearch, [] { TarvexPasteToCommandLine("_ERSETZEN _Suche\r", 0, 1); });
    setClickHandler(kTakeReplace, [] { TarvexPasteToCommandLine("_ERSETZEN _Ersetze\r", 0, 1); });
    // Only the radios and the check box report through clicks; the two edit fields do so in
    // setControlValue.
    for (int id : {kWholeDrawing, kSelection, kMatchCase})
        setClickHandler(id, [this] { OnModified(); });
}

int CDlgSearchAndReplace::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgSearchAndReplace>(page, parent);
}

BOOL CDlgSearchAndReplace::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

// The length is checked before the base class sees the text, so a text that is too long does not
// reach the control.
tvx::Status CDlgSearchAndReplace::setControlValue(const std::string& name, const std::string& value)
{
    const bool edit = name == "Suchen" || name == "Ersetzen" || name == std::to_string(kSearch) ||
                      name == std::to_string(kReplace);
    if (edit && !acceptSearchText(value)) {
        // Puts the stored text back into the field. The caller is told success even so, since the
        // user has already had the message.
        UpdateData(FALSE);
        return tvx::success();
    }
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (status && edit)
        OnModified();
    return status;
}

void CDlgSearchAndReplace::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* vars = annotationStore();
    if (!vars)
        return;
    DDX_TvxVarsString(dx, kSearch, "SEARCHSTRING", vars);
    DDX_TvxVarsString(dx, kReplace, "REPLACESTRING", vars);
    // The two radio buttons share one setting, which is exchanged through the first button of the
    // group.
    DDX_TvxVarsRadio(dx, kWholeDrawing, "REPLACESELECT", vars);
    DDX_TvxVarsCheck(dx, kMatchCase, "MATCHCASE", vars);
}

// --- standard texts -----------------------------------------------------------------------------

CDlgStandardTexte::CDlgStandardTexte(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgStandardTexte");
    EnableResizing();
    using mfc::ControlKind;
    AddControl(1000, "Titel", ControlKind::Static, translate("Standard-Texte").GetString());
    AddControl(1001, "Hinweis", ControlKind::Static,
               translate("mit Doppelklick entnehmen").GetString());
    // The cast relies on the kind requested here being a list box. The pointer is kept because
    // filling, placing and deleting all work on it.
    m_list = static_cast<CListBox*>(AddControl(kList, "Texte", ControlKind::ListBox));
    AddControl(kNewText, "NeuerText", ControlKind::Edit);
    AddControl(kSave, "Sichern", ControlKind::Button, translate("Sichern").GetString());
    AddControl(kDelete, "Loeschen", ControlKind::Button, translate("Löschen").GetString());
    setClickHandler(kSave, [this] { onSave(); });
    setClickHandler(kDelete, [this] { onDelete(); });
}

int CDlgStandardTexte::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgStandardTexte>(page, parent);
}

BOOL CDlgStandardTexte::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    GetResizing().SetAligning(kDelete, CWindowResizing::kMoveRight);
    // This first refresh also loads the texts: m_trade is still empty, so DoDataExchange reads the
    // file of the current trade.
    UpdateData(FALSE);
    return TRUE;
}

// A press on the list, by name or by number, means taking the selected text; any other name goes
// to the base class.
tvx::Status CDlgStandardTexte::pressButton(const std::string& name)
{
    if (name == "Texte" || name == std::to_string(kList)) {
        onPlace();
        return tvx::success();
    }
    return CModelessDialog::pressButton(name);
}

// An empty path means that neither folder has a list for the trade. A folder that is not set is
// passed over, so the search still reaches the second one.
fs::path CDlgStandardTexte::fileForReading() const
{
    const plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return {};
    // The user's own list first (what "Sichern" wrote), then the one the suite ships.
    for (const CString& folder : {app->getUserDataFolder(), app->getStandardDataFolder()}) {
        const fs::path labels = labelsFolder(folder);
        if (labels.empty())
            continue;
        if (auto file = plantools::drafting::findStandardTextFile(labels, m_abbreviation.str(),
                                                                  m_trade.str()))
            return *file;
    }
    return {};
}

// Only the user's folder is written to. A list read from the suite's folder is therefore saved as
// the user's own on the first change, and from then on fileForReading finds that one first.
fs::path CDlgStandardTexte::fileForWriting() const
{
    const plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return {};
    const fs::path labels = labelsFolder(app->getUserDataFolder());
    if (labels.empty())
        return {};
    if (auto file =
            plantools::drafting::findStandardTextFile(labels, m_abbreviation.str(), m_trade.str()))
        return *file;
    // A new file is named after the abbreviation, or after the trade if that gives no name: with
    // no abbreviation, "Heizung" becomes "Heizung.txk".
    std::string name = plantools::drafting::standardTextFileName(m_abbreviation.str());
    if (name.empty())
        name = m_trade.str();
    // A designation naming a folder must not lead the file elsewhere.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." ||
        name == "..")
        return {};
    return labels / (name + ".txk");
}

// On a missing or unreadable file m_texts stays as it was, so the caller must empty it beforehand.
// An unreadable file is reported on the command line if the reader gives a reason.
void CDlgStandardTexte::load()
{
    const fs::path file = fileForReading();
    if (file.empty())
        return;
    std::string why;
    auto texts = plantools::drafting::readStandardTexts(file, &why);
    if (!texts) {
        if (!why.empty())
            host::editor::acutPrintf("\n%s: %s\n", file.string().c_str(), why.c_str());
        return;
    }
    m_texts = std::move(*texts);
    plantools::drafting::sortStandardTexts(m_texts);
}

void CDlgStandardTexte::save()
{
    const fs::path file = fileForWriting();
    // Without a usable path nothing is written, and the message then names the trade in place of
    // the file.
    if (file.empty() || !plantools::drafting::writeStandardTexts(file, m_texts)) {
        char message[600];
        std::snprintf(
            message, sizeof message,
            translate("Die Standard-Texte können nicht gespeichert werden:\n'%s'").GetString(),
            file.empty() ? m_trade.GetString() : file.string().c_str());
        AfxMessageBox(message, MB_ICONEXCLAMATION);
    }
}

// Row i of the list must be m_texts[i], since onPlace and onDelete use the row as an index. The
// selection is restored by number if that row still exists: with row 2 selected and only two texts
// left, 2 < 2 fails and nothing is selected.
void CDlgStandardTexte::fillList()
{
    const int selected = m_list->GetCurSel();
    m_list->ResetContent();
    for (const std::string& text : m_texts)
        m_list->AddString(text.c_str());
    if (selected >= 0 && selected < m_list->GetCount())
        m_list->SetCurSel(selected);
}

void CDlgStandardTexte::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    // Nothing is taken from the controls here; m_texts is changed directly by onSave and onDelete.
    if (dx->m_bSaveAndValidate)
        return;
    host::db::Database* db = host::db::workingDatabase();
    const auto trade = tvxGewerkeManager::instance().getActSelection(db);
    const CString designation = trade ? trade->getBezeichnung() : CString();
    // The file is read again only when the trade has changed, upper and lower case aside, so other
    // refreshes keep the list in memory. While no trade is known, each refresh tries again.
    if (designation.CompareNoCase(m_trade) != 0 || m_trade.IsEmpty()) {
        // Trade and abbreviation must be set before load, which finds the file by them. The old
        // texts are cleared because a failed load would otherwise leave them standing under the
        // new trade, where the next save would write them.
        m_trade = designation;
        m_abbreviation = trade ? trade->getDictkuerzel() : CString();
        m_texts.clear();
        load();
    }
    fillList();
}

void CDlgStandardTexte::onPlace()
{
    const int at = m_list->GetCurSel();
    if (at < 0 || at >= static_cast<int>(m_texts.size()))
        return;
    // A copy, not a reference: the UpdateData that follows may load another trade's list and
    // replace m_texts.
    const std::string text = m_texts[static_cast<std::size_t>(at)];
    UpdateData(FALSE);
    TarvexPasteToCommandLine(FmtCmd("TVXTEXT", text.c_str()), 1, 1);
}

void CDlgStandardTexte::onSave()
{
    CString text;
    GetDlgItemText(kNewText, text);
    // An empty field adds no text, but the list is still written and shown again.
    if (!text.IsEmpty()) {
        plantools::drafting::insertStandardText(m_texts, text.str());
    }
    SetDlgItemText(kNewText, "");
    save();
    fillList();
}

void CDlgStandardTexte::onDelete()
{
    UpdateData(TRUE);
    const int at = m_list->GetCurSel();
    if (at >= 0 && at < static_cast<int>(m_texts.size())) {
        m_texts.erase(m_texts.begin() + at);
        // Without this, fillList would select the same row number again, and a second click would
        // delete the text that moved up into it.
        m_list->SetCurSel(-1);
    }
    // Saved before the refresh, which may switch to another trade: the shortened list must go to
    // the file of the trade it belongs to.
    save();
    UpdateData(FALSE);
}

} // namespace plantools::desktop
