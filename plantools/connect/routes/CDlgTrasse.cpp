// CDlgTrasse: the route definition page.
#include "plantools/connect/routes/CDlgTrasse.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/routes/RouteDefinitions.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace plantools::connect {
namespace {

using plantools::app::translate;

const frame3d::tvxGewerkeManager& trades()
{
    return frame3d::tvxGewerkeManager::instance();
}

const frame3d::tvxMedienManager& media()
{
    return frame3d::tvxMedienManager::instance();
}

// The first real medium of a trade's choices (the second field, after the empty first one).
CString firstChoice(const CString& choices)
{
    // The list starts with the empty field, so "|A|B" gives "A". Without a second "|" the rest is
    // taken whole: "|A" also gives "A", and "|" alone gives an empty string.
    std::string_view rest = choices.str();
    if (rest.empty() || rest.front() != '|')
        return {};
    rest.remove_prefix(1);
    return CString(rest.substr(0, rest.find('|')));
}

// The route definition file of the buttons: the one last used, in the user's data folder when
// it names no folder of its own.
CString initialRouteFile()
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    CString file = settings ? settings->getString("TRASSENDEFINITION", 2) : CString();
    // An empty name lets the file chooser open without a proposal, and an absolute path needs no
    // folder in front of it.
    if (file.IsEmpty() || basekit::isAbsolutePath(file))
        return file;
    plantools::app::CApp* app = plantools::app::application();
    CString folder = app ? app->getUserDataFolder() : CString();
    // A separator is added just when the folder lacks one; with no folder known the bare file name
    // is returned.
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += "\\";
    return folder + file;
}

CString fileNameOnly(const CString& path)
{
    const std::string& text = path.str();
    const std::size_t slash = text.find_last_of("\\/");
    return CString(slash == std::string::npos ? text : text.substr(slash + 1));
}

// The route definition file chosen to load or to save; empty when the chooser was cancelled.
CString chooseRouteFile(bool load)
{
    const CString filter = translate("Trassen-Definitionen") + " (*.trd)|*.trd|";
    CFileDialog dialog(load ? TRUE : FALSE, "trd", initialRouteFile().GetString(),
                       load ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter.GetString());
    // The dialog structure keeps a bare pointer to this text, so the string has to live until
    // DoModal has returned.
    const CString title =
        translate(load ? "Trassen-Definition laden" : "Trassen-Definition speichern");
    dialog.m_ofn.lpstrTitle = title.GetString();
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// Stores the name without its folder, so initialRouteFile proposes it in the user's data folder
// the next time, wherever the file was picked.
void rememberRouteFile(const CString& path)
{
    if (TARVEXVARS* settings = plantools::app::settingsStore())
        settings->set("TRASSENDEFINITION", fileNameOnly(path), 2);
}

} // namespace

// Registers the controls and handlers. The grid keeps no route data of its own: it asks
// onGridNotify for cell texts and hands changes back to it.
CDlgTrasse::CDlgTrasse(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgTrasse");
    using mfc::ControlKind;
    AddControl(kGrid, "Grid", ControlKind::Static);
    AddControl(kSave, "Speichern", ControlKind::Button, translate("Speichern...").GetString());
    AddControl(kLoad, "Laden", ControlKind::Button, translate("Laden...").GetString());
    AddControl(kHint, "Hinweis", ControlKind::Static,
               translate("F5=einfügen, F6=löschen").GetString());
    setClickHandler(kSave, [this] { onSave(); });
    setClickHandler(kLoad, [this] { onLoad(); });
    m_grid.SetNotifyHandler([this](GridNotification& n) { onGridNotify(n); });
}

CDlgTrasse::~CDlgTrasse() = default;

int CDlgTrasse::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgTrasse>(page, parent);
}

BOOL CDlgTrasse::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // The order of these three calls fixes the column numbers 0, 1 and 2 by which onGridNotify
    // tells offset, trade and medium apart.
    m_grid.InsertColumn(translate("@Abstand@Abs"), 0, 5, 0x8000);
    m_grid.InsertColumn(translate("@Gewerk@Gew"), 3, 6, 0x800a000);
    m_grid.InsertColumn(translate("Medium"), 3, 20, 0xc000080);
    // Runs DoDataExchange towards the controls, which loads the definition, so the rows exist
    // before the grid is redrawn and a cell is selected.
    UpdateData(FALSE);
    m_grid.RedrawAll();
    m_grid.DisableVScroolbar();
    m_grid.SetCurrentCell(0, 0);
    return TRUE;
}

void CDlgTrasse::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kSave, m_save);
    DDX_Control(dx, kLoad, m_load);
    DDX_Control(dx, kGrid, m_grid);
    // Nothing has to be gathered from the grid when saving, because GN_SETCELL has already written
    // each change into the shared items.
    if (dx->m_bSaveAndValidate)
        return;
    RouteDefinitionState& state = routeDefinitions();
    // The argument is true as long as this page is not recorded as the loader. The page records
    // itself after a successful load, so later exchanges pass false.
    if (loadActiveRouteDefinition(state.loadedBy != this)) {
        state.loadedBy = this;
        m_grid.RedrawAll();
    }
}

LRESULT CDlgTrasse::OnDesktopMessage(UINT msg, WPARAM, LPARAM, const CString&)
{
    if (msg == deskshell::kDesktopMsgNotify)
        UpdateData(TRUE);
    return 0;
}

// Writes the edited definition back to the settings variable it belongs to. The name is emptied
// afterwards, so a second call does not write again.
BOOL CDlgTrasse::DestroyWindow()
{
    RouteDefinitionState& state = routeDefinitions();
    if (!state.name.IsEmpty()) {
        if (TARVEXVARS* settings = plantools::app::settingsStore()) {
            const CString text = formatRouteDefinition();
            // When set answers 0 the variable is created with make instead, so a definition stored
            // for the first time is kept too.
            if (settings->set(state.name, text, 2) == 0)
                settings->make(state.name, text, 1);
            settings->set("TRASSE_DEF_VARNAME", state.name, 2);
        }
        state.name.Empty();
    }
    // The shared state outlives the page, so its pointer to this page must be cleared before the
    // window goes.
    if (state.loadedBy == this)
        state.loadedBy = nullptr;
    return CModelessDialog::DestroyWindow();
}

tvx::Status CDlgTrasse::setControlValue(const std::string& name, const std::string& value)
{
    // The grid can be addressed by its name or by its control number as text, "1718"; other names
    // go to the base class.
    if (name == "Grid" || name == std::to_string(kGrid))
        return m_grid.applyInput(value);
    return CModelessDialog::setControlValue(name, value);
}

// Serves the grid straight from the shared route items, with the row number as index. The answer
// starts at 0, so a request that returns early counts as refused; handled ones set it to 1.
void CDlgTrasse::onGridNotify(GridNotification& n)
{
    TraceItemList& items = routeDefinitions().items;
    const int count = static_cast<int>(items.size());
    const bool valid = n.row >= 0 && n.row < count;
    n.answer = 0;
    switch (n.code) {
    case GN_GETCELL:
        if (!valid)
            return;
        if (n.column == 0) {
            n.text = CString(std::to_string(items[n.row].offset));
        } else if (n.column == 1) {
            // The text is the current value followed by the list of choices, which the grid gets
            // in one string.
            n.text =
                trades().layerKeyFromDictKey(items[n.row].trade) + routeDefinitions().tradeChoices;
        } else {
            const auto medium = media().getAtDictkuerzel(items[n.row].medium);
            n.text = medium ? medium->designation : CString();
            // The cell offers the trade's media to choose from.
            n.text += items[n.row].mediaChoices;
        }
        n.answer = 1;
        return;
    case GN_SETCELL: {
        if (!valid)
            return;
        tTraceItem& item = items[n.row];
        if (n.column == 0) {
            // Text that does not start with a number becomes 0, as atoi defines.
            item.offset = std::atoi(n.text.GetString());
        } else if (n.column == 1) {
            auto trade = trades().getAtLayerkuerzel(n.text);
            // A text that matches no trade falls back to the trade currently selected in the trade
            // manager.
            if (!trade)
                trade = trades().getActSelection();
            // A new trade brings its own media, so the choices are rebuilt and the medium becomes
            // the first of them, or empty when there is none. Entering the same trade again keeps
            // the chosen medium.
            if (trade && trade->dictKey != item.trade) {
                item.trade = trade->dictKey;
                item.mediaChoices = listTradeMedia(item.trade);
                const auto medium = media().getAtBezeichnung(firstChoice(item.mediaChoices));
                item.medium = medium ? medium->dictKey : CString();
                // The edit was in column 1 but has also changed the medium, so column 2 is redrawn
                // here.
                m_grid.RedrawCell(2, n.row);
            }
        } else {
            const auto medium = media().getAtBezeichnung(n.text);
            if (medium)
                item.medium = medium->dictKey;
        }
        n.answer = 1;
        return;
    }
    case GN_CANEDIT:
        n.answer = 1;
        return;
    case GN_CANLEAVEROW:
        n.answer = 1;
        // The last row can be left once it has both trade and medium; the other rows are not
        // checked.
        if (valid && n.row == count - 1 &&
            (items.back().trade.IsEmpty() || items.back().medium.IsEmpty()))
            n.answer = 0;
        return;
    case GN_INSERTROW: {
        // A row equal to the count is allowed here, unlike in the other requests, because it
        // appends.
        if (n.row < 0 || n.row > count)
            return;
        tTraceItem item;
        // The new row takes over the offset of the row above it: inserted after rows with 0 and 10
        // it starts with 10, and as first row with 0.
        item.offset = n.row > 0 ? items[n.row - 1].offset : 0;
        item.trade = trades().getActDictkuerzel();
        item.mediaChoices = listTradeMedia(item.trade);
        const auto medium = media().getAtBezeichnung(firstChoice(item.mediaChoices));
        item.medium = medium ? medium->dictKey : CString();
        items.insert(items.begin() + n.row, std::move(item));
        n.answer = 1;
        return;
    }
    case GN_DELETEROW:
        if (!valid)
            return;
        items.erase(items.begin() + n.row);
        n.answer = 1;
        return;
    case GN_CONTEXTMENU:
    case GN_CELLBUTTON:
        if (!valid || !host::db::workingDatabase())
            return;
        showMediumMenu(n.row);
        n.answer = 1;
        return;
    default:
        return;
    }
}

// Offers the active media of the row's trade in a context menu and stores the chosen one. A row
// whose trade is unknown gets no menu.
void CDlgTrasse::showMediumMenu(int row)
{
    TraceItemList& items = routeDefinitions().items;
    const auto trade = trades().getAtDictkuerzel(items[row].trade);
    if (!trade)
        return;
    std::vector<std::pair<std::string, std::string>> entries; // (from the first "|", entry)
    for (const auto& medium : media().getDict()) {
        if (!trade->isMediumActive(medium.dictKey))
            continue;
        // The key is encoded to fit the menu syntax and decoded again after the choice. The sort
        // text begins at the first "|", so the menu is ordered by designation and not by key.
        const std::string entry = "<" + TvxKeyWordManager::EncodeKeyWord(medium.dictKey).str() +
                                  "||" + medium.designation.str() + ">";
        entries.emplace_back(entry.substr(entry.find('|')), entry);
    }
    std::sort(entries.begin(), entries.end());
    std::string text = "|CMD|";
    for (const auto& entry : entries)
        text += entry.second;
    CString menu(text);
    // A designation that has angle brackets of its own would break the menu syntax: "<K||<X>>"
    // becomes "<K||X>".
    menu.Replace("||<", "||");
    menu.Replace(">>", ">");
    TvxKeyWordManager keyWords;
    keyWords.init(menu);
    const CString chosen = keyWords.getCommandFromContextMenu(1);
    if (chosen.IsEmpty())
        return;
    items[row].medium = TvxKeyWordManager::DecodeKeyWord(chosen);
    m_grid.RedrawCell(2, row);
}

void CDlgTrasse::onLoad()
{
    const CString path = chooseRouteFile(true);
    if (path.IsEmpty())
        return;
    std::string problem;
    // A refused file is neither remembered nor followed by a redraw; the user sees the reason and
    // the running command is marked as failed.
    if (!readRouteDefinitions(path, &problem)) {
        const CString text = translate("Trassen-Definition konnte nicht geladen werden.");
        AfxMessageBox((text + "\n" + CString(problem)).GetString(), MB_ICONSTOP);
        // The file the user chose was refused: the command, or the run, has failed.
        host::editor::editor().failCommand(text.str() + " " + problem);
        return;
    }
    rememberRouteFile(path);
    m_grid.RedrawAll();
}

void CDlgTrasse::onSave()
{
    const CString path = chooseRouteFile(false);
    if (path.IsEmpty())
        return;
    m_grid.RedrawAll();
    if (!writeRouteDefinitions(path)) {
        AfxMessageBox(translate("Trassen-Definition konnte nicht gespeichert werden.").GetString(),
                      MB_ICONSTOP);
        return;
    }
    // Reached after a successful write, so a failed save leaves the remembered name as it was.
    rememberRouteFile(path);
}

} // namespace plantools::connect
