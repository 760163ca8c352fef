// The framework's desktop pages over the working drawing's trades, media, storeys, systems and
// plan types; their changes run the framework's commands.
#include "platform/frame3dui/FrameworkPages.h"

#include "platform/basekit/StringTools.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/ActiveParts.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/FrameworkCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <memory>

namespace frame3dui {
namespace {

using mfc::ControlKind;

// The same rule as shown() in the commands, so pages and command line call a record by the same
// name.
CString pageShown(const tvxLayerPartsBaseRecord& r)
{
    return r.designation.IsEmpty() ? r.dictKey : r.designation;
}

// One decimal at most. The edit fields are filled with this text, and their content is what the
// page later sends as the command's answer.
std::string pageMm(double value)
{
    return basekit::trimmedNumber(value, 1);
}

// Makes a page for the desktop: 1 with `page` set, 0 with `page` null. The unique_ptr owns the
// object until Create has succeeded, so a failed page is deleted here; after release() it belongs
// to the caller.
template <class Page> int makePage(CWnd*& page, CWnd* parent)
{
    auto made = std::make_unique<Page>();
    page = nullptr;
    if (!made->Create(Page::kTemplateId, parent))
        return 0;
    page = made.release();
    return 1;
}

CString controlText(const CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.Trim();
}

// The text a combo shows: its chosen item, else what the user typed into it.
CString comboChoice(const CWnd& page, int id, const std::vector<CString>& keys)
{
    // The cast is unchecked, so `id` must name a combo of this page.
    const auto* combo = static_cast<const CComboBox*>(page.GetDlgItem(id));
    const int i = combo->GetCurSel();
    // `keys` has to run parallel to the combo's items. Returning the key and not the text shown
    // keeps two records of the same designation apart; with nothing selected the index is negative
    // and the typed text is used.
    if (i >= 0 && i < static_cast<int>(keys.size()))
        return keys[static_cast<std::size_t>(i)];
    return CString(CWnd::controlValue(*combo)).Trim();
}

// Keeps the pages current: whatever a command changed, undid or failed to change.
class PagesReactor : public host::editor::EditorReactor {
public:
    // All three endings reload: a refused command leaves the user's rejected choice in a combo,
    // and only a new load puts the active record back.
    void commandEnded(const std::string&) override { refreshFrameworkPages(); }
    void commandCancelled(const std::string&) override { refreshFrameworkPages(); }
    void commandFailed(const std::string&) override { refreshFrameworkPages(); }
};

PagesReactor& pagesReactor()
{
    // One object for the whole run: adding and removing the reactor must pass the same address.
    static PagesReactor reactor;
    return reactor;
}

// The two pages that show one part's records, with what tells them apart.
struct PartPage {
    const char* name;
    frame3d::LayerPart part;
    // Serves as the page's title and as the name of its combo.
    const char* label;
    const char* command;
    UINT templateId;
};
// A constant with static storage, as makePartPage takes it by reference as a template argument.
constexpr PartPage kSystems{kSystemsPage, frame3d::LayerPart::Anlage, "Anlage", kSystemsCommand,
                            4104};
constexpr PartPage kPlanTypes{kPlanTypesPage, frame3d::LayerPart::Planart, "Planart",
                              kPlanTypesCommand, 4105};

// The desktop takes a plain function with no room for extra data, so the kind of page is bound at
// compile time. makePage does not fit, since this class needs constructor arguments and has no
// template id of its own. Ownership and return values are the same as there.
template <const PartPage& Kind> int makePartPage(CWnd*& page, CWnd* parent)
{
    auto made = std::make_unique<CDlgLayerPartChoice>(Kind.templateId, Kind.name, Kind.part,
                                                      Kind.label, Kind.command);
    page = nullptr;
    if (!made->Create(Kind.templateId, parent))
        return 0;
    page = made.release();
    return 1;
}

} // namespace

// ---- the shared base

CFrameworkPage::CFrameworkPage(UINT templateId, const char* name, const char* title)
    : basekit::CModelessDialog(templateId, nullptr), m_title(title)
{
    setDialogName(name);
}

BOOL CFrameworkPage::OnInitDialog()
{
    // The constructor stored only the pointer, so a title has to outlive its page; the pages pass
    // string literals.
    SetWindowText(m_title);
    return basekit::CModelessDialog::OnInitDialog();
}

std::string CFrameworkPage::describe() const
{
    std::string out = basekit::CModelessDialog::describe();
    // Adds one line for each combo or list box to the base's text, such as "  Medium: A | B". A
    // control without items still gets its line, ending at the colon.
    for (const CWnd* control : controls()) {
        const auto kind = control->state().kind;
        if (kind != ControlKind::Combo && kind != ControlKind::ListBox)
            continue;
        out += "  " + control->state().name + ":";
        bool first = true;
        for (const auto& item : control->state().items) {
            out += (first ? " " : " | ") + item.text.str();
            first = false;
        }
        out += '\n';
    }
    return out;
}

LRESULT CFrameworkPage::OnDesktopMessage(UINT msg, WPARAM, LPARAM, const CString&)
{
    // Any notice (a setting changed, "TRASSE" after a route was drawn) may have changed the
    // active parts: the page shows them anew.
    if (msg == deskshell::kDesktopMsgNotify)
        UpdateData(FALSE);
    // Other messages are ignored, and the answer is 0 for every one.
    return 0;
}

void CFrameworkPage::runCommand(const std::vector<std::string>& answers)
{
    // The first token is the command's name, then its option keyword, then one answer per prompt
    // in the order the command asks. The result is dropped: the command reports its own refusals,
    // and the reactor reloads the pages.
    std::vector<host::editor::CommandLine::Token> tokens;
    for (const std::string& answer : answers)
        tokens.push_back({answer, {}});
    (void)host::editor::editor().commandS(std::move(tokens));
}

// ---- SelectMedien

CDlgSelectMedien::CDlgSelectMedien() : CFrameworkPage(kTemplateId, kMediaPage, "Gewerk und Medium")
{
    AddControl(kTrade, "Gewerk", ControlKind::Combo);
    AddControl(kMedium, "Medium", ControlKind::Combo);
    AddControl(kLayer, "Layer", ControlKind::Static);
    // The handlers look up their controls by id, so each id used here must have been added above.
    setSelectionHandler(kTrade, [this] { onTrade(); });
    setSelectionHandler(kMedium, [this] { onMedium(); });
}

int CDlgSelectMedien::create(CWnd*& page, CWnd* parent)
{
    return makePage<CDlgSelectMedien>(page, parent);
}

// Rebuilds items and keys together, so item i belongs to m_mediumKeys[i]. Entry 0 is "no medium";
// a trade key that is not found, such as a mistyped one, leaves that entry alone in the list.
void CDlgSelectMedien::fillMedia(const CString& tradeKey)
{
    auto* media = static_cast<CComboBox*>(GetDlgItem(kMedium));
    media->ResetContent();
    m_mediumKeys.clear();
    // The "no medium" record may be missing from the drawing; its key is then shown as the text.
    auto none = tvxMedienManager::instance().getAtDictkuerzel(frame3d::kNoMedium);
    m_mediumKeys.push_back(frame3d::kNoMedium);
    media->AddString(none ? pageShown(*none) : CString(frame3d::kNoMedium));
    if (auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(tradeKey))
        for (const tvxMediumRecord& medium : frame3d::tradeMedia(*trade)) {
            m_mediumKeys.push_back(medium.dictKey);
            media->AddString(pageShown(medium));
        }
}

void CDlgSelectMedien::DoDataExchange(CDataExchange* dx)
{
    CFrameworkPage::DoDataExchange(dx);
    // Pages only load here. Nothing is written back on saving, because every change goes through a
    // command.
    if (dx->m_bSaveAndValidate)
        return;
    auto* trades = static_cast<CComboBox*>(GetDlgItem(kTrade));
    trades->ResetContent();
    m_tradeKeys.clear();
    const CString activeTrade = tvxGewerkeManager::instance().getActDictkuerzel();
    for (const tvxGewerkRecord& trade : tvxGewerkeManager::instance().getAll()) {
        // The index AddString returns is selected at once, and the key is pushed in the same pass
        // to keep the two lists in step.
        if (trade.dictKey == activeTrade)
            trades->SetCurSel(trades->AddString(pageShown(trade)));
        else
            trades->AddString(pageShown(trade));
        m_tradeKeys.push_back(trade.dictKey);
    }
    // The media have to be filled for the active trade before one can be selected. With media A
    // and B and B active, the keys are none, A, B, and index 2 is chosen; an active medium outside
    // the trade's list leaves the combo without a selection.
    fillMedia(activeTrade);
    const CString activeMedium = tvxMedienManager::instance().getActDictkuerzel();
    for (std::size_t i = 0; i < m_mediumKeys.size(); ++i)
        if (m_mediumKeys[i] == activeMedium)
            static_cast<CComboBox*>(GetDlgItem(kMedium))->SetCurSel(static_cast<int>(i));
    // Where new pipes and ducts go.
    SetDlgItemText(kLayer,
                   FrameworkHelpers::GetLayerNameFor(CString(), "ZEICHNEN", activeMedium, false));
}

void CDlgSelectMedien::onTrade()
{
    const CString trade = comboChoice(*this, kTrade, m_tradeKeys);
    // The media list follows the trade at once, so the user can pick one of its media next.
    fillMedia(trade);
    // If the command refuses the trade, the reload after it puts back the active trade and its
    // media, undoing the list just filled.
    runCommand({kMediaCommand, "Gewerk", trade.str()});
}

void CDlgSelectMedien::onMedium()
{
    // The first entry sends the "no medium" key like any other, so clearing the medium is the same
    // command as choosing one.
    runCommand({kMediaCommand, "Medium", comboChoice(*this, kMedium, m_mediumKeys).str()});
}

// ---- Geschosse

CDlgGeschosse::CDlgGeschosse() : CFrameworkPage(kTemplateId, kStoreysPage, "Geschosse")
{
    AddControl(kList, "Geschosse", ControlKind::ListBox);
    AddControl(kCurrent, "Aktuell", ControlKind::Static);
    AddControl(kName, "Name", ControlKind::Edit);
    AddControl(kKey, "Kürzel", ControlKind::Edit);
    AddControl(kElevation, "Kote", ControlKind::Edit);
    AddControl(kHeight, "Höhe", ControlKind::Edit);
    AddControl(kActivate, "Aktivieren", ControlKind::Button, "&Aktivieren");
    AddControl(kAdd, "Neu", ControlKind::Button, "&Neu");
    AddControl(kRename, "Umbenennen", ControlKind::Button, "&Umbenennen");
    AddControl(kRelevel, "Höhen ändern", ControlKind::Button, "&Höhen ändern");
    AddControl(kRemove, "Löschen", ControlKind::Button, "&Löschen");
    // Choosing in the list only fills the edit fields; the drawing changes when a button runs its
    // command.
    setSelectionHandler(kList, [this] { showChosen(); });
    setClickHandler(kActivate, [this] { onActivate(); });
    setClickHandler(kAdd, [this] { onAdd(); });
    setClickHandler(kRename, [this] { onRename(); });
    setClickHandler(kRelevel, [this] { onRelevel(); });
    setClickHandler(kRemove, [this] { onRemove(); });
}

int CDlgGeschosse::create(CWnd*& page, CWnd* parent)
{
    return makePage<CDlgGeschosse>(page, parent);
}

void CDlgGeschosse::DoDataExchange(CDataExchange* dx)
{
    CFrameworkPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    // m_keep holds for a single load: it is emptied right after being read, so later reloads go
    // back to the current storey.
    const CString keep = m_keep.IsEmpty() ? current : m_keep;
    m_keep.Empty();
    // The highest storey on top, as a section shows them.
    m_storeys = frame3d::storeysByHeight();
    // Reversed before the list is filled, so that list index i is m_storeys[i]; chosen() and
    // showChosen() depend on it.
    std::reverse(m_storeys.begin(), m_storeys.end());
    list->ResetContent();
    int chosenIndex = -1;
    for (const tvxGeschossRecord& storey : m_storeys) {
        const int i = list->AddString(pageShown(storey));
        // `keep` may be a dictionary key or a name. After "Neu" the page knows only the name
        // typed, since the key is given by the command; the other buttons keep the key.
        if (storey.dictKey.CompareNoCase(keep) == 0 || pageShown(storey).CompareNoCase(keep) == 0)
            chosenIndex = i;
    }
    // Without a match this is -1 and clears the selection. showChosen() then leaves the fields
    // alone, so what was typed for a storey that could not be added is still there to correct.
    list->SetCurSel(chosenIndex);
    std::string line = "Aktuelles Geschoss: ";
    if (auto active = tvxGeschossManager::instance().getActSelection())
        line += pageShown(*active).str() + " (" + active->layerKey.str() + "), Kote " +
                pageMm(active->elevation) + ", Höhe " + pageMm(active->height) + " mm";
    else
        line += "keines";
    SetDlgItemText(kCurrent, line.c_str());
    showChosen();
}

// Callers must test for the empty key and return before setting m_keep or running a command; the
// message to the user has already been shown.
CString CDlgGeschosse::chosen() const
{
    const int i = static_cast<const CListBox*>(GetDlgItem(kList))->GetCurSel();
    if (i >= 0 && i < static_cast<int>(m_storeys.size()))
        return m_storeys[static_cast<std::size_t>(i)].dictKey;
    AfxMessageBox("Bitte zuerst ein Geschoss in der Liste wählen.", MB_ICONWARNING);
    return {};
}

void CDlgGeschosse::showChosen()
{
    // Stays silent without a selection, unlike chosen(), because it also runs on every reload and
    // a message box there would appear after each command.
    const int i = static_cast<CListBox*>(GetDlgItem(kList))->GetCurSel();
    if (i < 0 || i >= static_cast<int>(m_storeys.size()))
        return;
    const tvxGeschossRecord& storey = m_storeys[static_cast<std::size_t>(i)];
    SetDlgItemText(kName, pageShown(storey));
    SetDlgItemText(kKey, storey.layerKey);
    SetDlgItemText(kElevation, pageMm(storey.elevation).c_str());
    SetDlgItemText(kHeight, pageMm(storey.height).c_str());
}

void CDlgGeschosse::onActivate()
{
    const CString storey = chosen();
    if (storey.IsEmpty())
        return;
    // Set before the command runs, because the reload at the command's end reads it. The
    // dictionary key is sent rather than the name, so storeys of equal names are not mixed up.
    m_keep = storey;
    runCommand({kStoreysCommand, "Aktuell", storey.str()});
}

void CDlgGeschosse::onAdd()
{
    // Needs no selection: the fields are taken as they stand, so a chosen storey's values serve as
    // the starting point for the new one. The answers follow the prompts of addStoreyOption: name,
    // level, height.
    const CString name = controlText(*this, kName);
    m_keep = name;
    runCommand({kStoreysCommand, "Neu", name.str(), controlText(*this, kElevation).str(),
                controlText(*this, kHeight).str()});
}

void CDlgGeschosse::onRename()
{
    const CString storey = chosen();
    if (storey.IsEmpty())
        return;
    // The key and not the name is kept, as the name is just what changes.
    m_keep = storey;
    runCommand({kStoreysCommand, "Umbenennen", storey.str(), controlText(*this, kName).str(),
                controlText(*this, kKey).str()});
}

void CDlgGeschosse::onRelevel()
{
    const CString storey = chosen();
    if (storey.IsEmpty())
        return;
    m_keep = storey;
    runCommand({kStoreysCommand, "Kote", storey.str(), controlText(*this, kElevation).str(),
                controlText(*this, kHeight).str()});
}

void CDlgGeschosse::onRemove()
{
    const CString storey = chosen();
    if (storey.IsEmpty())
        return;
    // m_keep stays empty because the chosen storey is about to vanish; the reload then selects the
    // current storey.
    runCommand({kStoreysCommand, "Entfernen", storey.str()});
}

// ---- SelectGeschossHoehe

CDlgSelectGeschossHoehe::CDlgSelectGeschossHoehe()
    : CFrameworkPage(kTemplateId, kStoreyHeightPage, "Geschosshöhe")
{
    AddControl(kStorey, "Geschoss", ControlKind::Static);
    AddControl(kElevation, "Kote", ControlKind::Edit);
    AddControl(kHeight, "Höhe", ControlKind::Edit);
    AddControl(kLevels, "Ebenen", ControlKind::Static);
    AddControl(kApply, "Übernehmen", ControlKind::Button, "Ü&bernehmen");
    setClickHandler(kApply, [this] { onApply(); });
}

int CDlgSelectGeschossHoehe::create(CWnd*& page, CWnd* parent)
{
    return makePage<CDlgSelectGeschossHoehe>(page, parent);
}

void CDlgSelectGeschossHoehe::DoDataExchange(CDataExchange* dx)
{
    CFrameworkPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    auto active = tvxGeschossManager::instance().getActSelection();
    // Remembers which storey the fields were filled from, so that "Übernehmen" changes the one
    // shown.
    m_storey = active ? active->dictKey : CString();
    SetDlgItemText(kStorey, active ? pageShown(*active) : CString("kein Geschoss"));
    SetDlgItemText(kElevation, active ? pageMm(active->elevation).c_str() : "");
    SetDlgItemText(kHeight, active ? pageMm(active->height).c_str() : "");
    std::string levels;
    // The five values are read by position, from the rough floor up to the top edge, and the
    // labels must keep that order. Without heights the line is empty.
    if (auto h = tvxGeschossManager::instance().getCurGeschossHoehenMM())
        levels = "Rohfußboden " + pageMm((*h)[0]) + ", Fertigfußboden " + pageMm((*h)[1]) +
                 ", Abhangdecke " + pageMm((*h)[2]) + ", Decke " + pageMm((*h)[3]) +
                 ", Oberkante " + pageMm((*h)[4]) + " mm";
    SetDlgItemText(kLevels, levels.c_str());
}

void CDlgSelectGeschossHoehe::onApply()
{
    // The key is empty when the last load found no active storey, and the command is then not run.
    if (m_storey.IsEmpty()) {
        AfxMessageBox("Die Zeichnung hat kein aktuelles Geschoss.", MB_ICONWARNING);
        return;
    }
    // Names the storey outright, so the command does not fall back on its own default.
    runCommand({kStoreysCommand, "Kote", m_storey.str(), controlText(*this, kElevation).str(),
                controlText(*this, kHeight).str()});
}

// ---- Räume, Installationswände

CDlgLayerPartChoice::CDlgLayerPartChoice(UINT templateId, const char* pageName,
                                         frame3d::LayerPart part, const char* label,
                                         const char* command)
    : CFrameworkPage(templateId, pageName, label), m_part(part), m_command(command)
{
    // One combo is all the page has; the label passed in is its name as well as the page's title.
    AddControl(kChoice, label, ControlKind::Combo);
    setSelectionHandler(kChoice, [this] { onChoice(); });
}

int CDlgLayerPartChoice::createSystems(CWnd*& page, CWnd* parent)
{
    return makePartPage<kSystems>(page, parent);
}

int CDlgLayerPartChoice::createPlanTypes(CWnd*& page, CWnd* parent)
{
    return makePartPage<kPlanTypes>(page, parent);
}

void CDlgLayerPartChoice::DoDataExchange(CDataExchange* dx)
{
    CFrameworkPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kChoice));
    combo->ResetContent();
    m_keys.clear();
    const tvxBaseLayerPartManager& manager = frame3d::managerOf(m_part);
    const CString active = manager.getActDictkuerzel();
    for (const tvxLayerPartsBaseRecord& r : manager.getDict()) {
        const int i = combo->AddString(pageShown(r));
        m_keys.push_back(r.dictKey);
        // If no record carries the active key, nothing is selected and the combo stays open for a
        // choice.
        if (r.dictKey == active)
            combo->SetCurSel(i);
    }
}

void CDlgLayerPartChoice::onChoice()
{
    // Both possible commands run partCommand, so the same keyword and a single answer fit either
    // page.
    runCommand({m_command, "Aktuell", comboChoice(*this, kChoice, m_keys).str()});
}

// ---- on the desktop

void addFrameworkPages()
{
    CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
    const _PlacementInfo placement(3, "", 1, 0);
    // Only the functions that make the pages are handed over here. A page object exists once the
    // desktop has called its function, which is why refreshFrameworkPages() has to expect items
    // without a page.
    desktop->AddStaticWnd(kMediaPage, nullptr, placement, &CDlgSelectMedien::create);
    desktop->AddStaticWnd(kStoreysPage, nullptr, placement, &CDlgGeschosse::create);
    desktop->AddStaticWnd(kStoreyHeightPage, nullptr, placement, &CDlgSelectGeschossHoehe::create);
    desktop->AddStaticWnd(kSystemsPage, nullptr, placement, &CDlgLayerPartChoice::createSystems);
    desktop->AddStaticWnd(kPlanTypesPage, nullptr, placement,
                          &CDlgLayerPartChoice::createPlanTypes);
    host::editor::editor().addReactor(&pagesReactor());
}

void removeFrameworkPages()
{
    // The reactor goes first, so that no command's end reloads pages while they are being taken
    // away.
    host::editor::editor().removeReactor(&pagesReactor());
    // The module is found from the address of a function in this library, so no handle has to be
    // stored; any other function of the library would do as well.
    CDesktopManager::GetDesktopManager()->RemoveControls(
        win::moduleFromAddress(reinterpret_cast<const void*>(&addFrameworkPages)));
}

void refreshFrameworkPages()
{
    CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
    // A new page must be added to this list too, or it goes stale after commands even though the
    // desktop shows it.
    for (const char* name :
         {kMediaPage, kStoreysPage, kStoreyHeightPage, kSystemsPage, kPlanTypesPage}) {
        deskshell::DesktopItem* item = desktop->findItem(name);
        // Passes over names the desktop does not have, items whose page has not been made yet (the
        // cast of null gives null) and windows that are not dialogs.
        if (auto* page = item ? dynamic_cast<CDialog*>(item->page) : nullptr)
            page->UpdateData(FALSE);
    }
}

} // namespace frame3dui
