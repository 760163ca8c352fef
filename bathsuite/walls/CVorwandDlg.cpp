// The wall dialog: its number fields, tabs, buttons, measure check, floor reference, product-line
// switch and last values.
#include "bathsuite/walls/CVorwandDlg.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallProposals.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

namespace bathsuite::walls {

// Runs the modeless wall dialog: a list box picks one of five form pages, and the pages exchange
// their fields with the members kept here. Each action reads the dialog and then the page with
// updateAll(true), lets a wall object work on those members and shows the result with
// updateAll(false). currentWallId ties the dialog to the wall that change and delete work on, and
// enableEdit(false) drops it. Last entries are kept in the variable store and come back through
// fillPage, which overwrites the members, so callers that need the old values copy them first.
IMPLEMENT_DYNAMIC(CVorwandDlg, CModelessDialog)

namespace {

constexpr int kIdcTab = 1231;
constexpr int kIdcDraw = 1256;
constexpr int kIdcFetch = 1101;
constexpr int kIdcDelete = 1185;
constexpr int kIdcChange = 1102;
constexpr int kIdcHelp = 9;
constexpr int kIdcRawFloor = 1216;
constexpr int kIdcFinishedFloor = 1142;
constexpr int kIdcMontaro = 1266;
constexpr int kLastValues = app::kSaveLastValues;

// The one dialog of the module. installWallCommand creates it on first use and
// releaseVorwandDialog deletes it; between the two it stays allocated even when its window is
// gone.
CVorwandDlg* g_dialog = nullptr;

// The words of the number fields, translated once and kept module-wide.
struct Words {
    CString roomHeight;
    CString show;
    CString automatic;
};
Words& words()
{
    static Words w;
    return w;
}

// Ignores case, so a typed "MAX" counts as "max".
bool sameWord(const CString& a, const CString& b)
{
    return a.CompareNoCase(b.GetString()) == 0;
}

bool drawingOpen()
{
    return host::app::documentManager().curDocument() != nullptr &&
           host::db::workingDatabase() != nullptr;
}

// Whether the id still names an entity of the working drawing.
bool belongsToDrawing(host::db::ObjectId id)
{
    if (id.isNull() || id.database() != host::db::workingDatabase())
        return false;
    host::db::ObjectPtr<host::db::Entity> entity(id);
    return entity.ok();
}

// The page's controls that keep their last entry, with the key they keep it under.
struct LastValue {
    int id;
    const char* key;
};
// Angle, depth and the partition check box are not in this table: the first two change their key
// with the page or the wall kind, and the check box is stored as a number. storeLastValues handles
// them separately. The keys must match those that fillPage reads.
constexpr LastValue kLastValueKeys[] = {
    {kIdcHeight1, "lastHoehe1"},    {kIdcHeight2, "lastHoehe2"},    {kIdcHeight3, "lastHoehe3"},
    {kIdcHeight4, "lastHoehe4"},    {kIdcLength1, "lastLaenge12"},  {kIdcLength2, "lastLaenge13"},
    {kIdcLength3, "lastLaenge14"},  {kIdcLegA1, "lastEckLaengeA"},  {kIdcLegA2, "lastEckLaengeA2"},
    {kIdcLegB1, "lastEckLaengeB"},  {kIdcLegB2, "lastEckLaengeB2"}, {kIdcLegC1, "lastEckLaengeC"},
    {kIdcLegC2, "lastEckLaengeC2"}, {kIdcSlope, "lastNeigung"},
};

// Rounds to whole millimetres for display: 1199.6 becomes "1200".
CString formatted(double value)
{
    CString text;
    text.Format("%.0f", value);
    return text;
}

// Empties the combo and fills it with the entries; then its last value, when one is stored,
// becomes its text, else the default: an entry index, or a text.
void fillCombo(CVwFormPage& page, int id, const std::vector<CString>& entries, const char* lastKey,
               int defaultIndex, const CString& defaultText = CString())
{
    // fillPage asks for the fields of all forms on whichever page it gets, so a control that the
    // page lacks is simply skipped.
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(id));
    if (combo == nullptr)
        return;
    combo->ResetContent();
    for (const CString& e : entries)
        combo->AddString(e.GetString());
    const CString last = app::vars()->getString(lastKey, kLastValues, CString());
    CString text = last;
    // A default index outside the list, such as the -1 that several callers pass, selects
    // defaultText. With index 1 and the entries 300, 400, 500 the field starts at 400.
    if (text.IsEmpty())
        text = defaultIndex >= 0 && defaultIndex < static_cast<int>(entries.size())
                   ? entries[static_cast<std::size_t>(defaultIndex)]
                   : defaultText;
    // A text that is not among the entries, for example a typed 1234 from an earlier wall, yields
    // CB_ERR. That clears the selection, and the text then goes into the edit field directly.
    const int index = combo->FindStringExact(-1, text.GetString());
    combo->SetCurSel(index);
    if (index == CB_ERR)
        combo->SetWindowText(text.GetString());
}

std::vector<CString> numbers(const std::vector<double>& values)
{
    std::vector<CString> out;
    for (const double v : values)
        out.push_back(formatted(v));
    return out;
}

} // namespace

// ---- number field ----------------------------------------------------------------------------

CVwNumString::CVwNumString() : CNumString("%.0f") {}

// Turns the open values back into the words that examineVariables reads: -1 shows "zeigen", -2
// shows "max". A value within kEps of a whole number is written as that whole number, so
// calculation noise does not reach the field.
void CVwNumString::setValue(double value)
{
    if (value == -1.0)
        SetString(app::translate("zeigen"));
    else if (value == -2.0)
        SetString(app::translate("max"));
    else if (std::abs(value - std::round(value)) <= kEps)
        SetString(formatted(value));
    else
        SetValue(value);
}

// Compares the field's text and not its number, because a room height given as a word yields an
// ordinary positive value that cannot be told from a typed one.
bool CVwNumString::isWord(const char* source) const
{
    CString text = GetString();
    text.Trim();
    return sameWord(text, app::translate(source));
}

// Translates a word into the number that stands for it. On false, value is left untouched: the
// word is unknown, or the room height was asked for and the current storey has no levels.
bool CVwNumString::examineVariables(const CString& word, double& value) const
{
    if (sameWord(word, app::translate("@Raumhöhe@RH"))) {
        const std::optional<StoreyLevels> levels = currentStoreyLevels();
        if (!levels)
            return false;
        value = levels->roomHeight;
        return true;
    }
    const std::pair<const char*, double> fixed[] = {
        {"zeigen", -1.0}, {"max", -2.0}, {"min", -3.0}, {"auto", kOpenAuto}};
    for (const auto& [source, number] : fixed)
        if (sameWord(word, app::translate(source))) {
            value = number;
            return true;
        }
    return false;
}

// Both results are differences from entry 0 of the storey's levels, so they do not depend on how
// high the storey lies. Entries 3000, 3100 and 5750 at positions 0, 1 and 3 give 2750 and 100.
// Without levels the result is empty and each caller decides on its own fallback.
std::optional<StoreyLevels> currentStoreyLevels()
{
    const auto levels = frame3d::tvxGeschossManager::instance().getCurGeschossHoehenMM();
    if (!levels)
        return std::nullopt;
    return StoreyLevels{(*levels)[3] - (*levels)[0], (*levels)[1] - (*levels)[0]};
}

// ---- dialog ---------------------------------------------------------------------------------

CVorwandDlg::CVorwandDlg() : CModelessDialog(IDD)
{
    words() = {app::translate("@Raumhöhe@RH"), app::translate("zeigen"), app::translate("auto")};
    // Anything stored other than 1 counts as 0, so the member starts as a plain 0 or 1.
    preAssembly = app::vars()->getInt("IW_VORMONTAGE", app::kSaveDrawing, 0) == 1 ? 1 : 0;
    SetWindowText(app::translate("Vorwandtechnik").GetString());
    using mfc::ControlKind;
    // The raw floor button alone carries the exchange: DDX_Radio works with the index inside the
    // radio group, so floorReference is 0 for the raw floor and 1 for the finished floor. The
    // height conversions below depend on that order.
    m_controls.declare({
        {kIdcTab, "Tab", ControlKind::ListBox},
        {0, "Hinweis", ControlKind::Static, app::translate("Alle Maße sind inkl. Beplankung!")},
        {0, "MasseBezogen", ControlKind::Static, app::translate("Maße bezogen auf")},
        {kIdcRawFloor, "Rohfussboden", ControlKind::Radio, app::translate("Rohfußboden"), true,
         mfc::exchange(DDX_Radio, &CVorwandDlg::floorReference)},
        {kIdcFinishedFloor, "Fertigfussboden", ControlKind::Radio,
         app::translate("Fertigfußboden")},
        {kIdcMontaro, "Montaro", ControlKind::CheckBox, "Montaro"},
        {kIdcDraw, "Zeichnen", ControlKind::Button, app::translate("Zeichnen <")},
        {kIdcFetch, "Holen", ControlKind::Button, app::translate("Holen <")},
        {kIdcChange, "Aendern", ControlKind::Button, app::translate("Ändern")},
        {kIdcDelete, "Loeschen", ControlKind::Button, app::translate("Löschen")},
        {kIdcHelp, "Hilfe", ControlKind::Button, app::translate("Hilfe")},
        {IDCANCEL, "Beenden", ControlKind::Button, app::translate("Beenden")},
    });
    setSelectionHandler(kIdcTab, [this] { onTabChange(); });
    setClickHandler(kIdcDraw, [this] { onDraw(); });
    setClickHandler(kIdcFetch, [this] { onFetch(); });
    setClickHandler(kIdcChange, [this] { onChange(); });
    setClickHandler(kIdcDelete, [this] { onDelete(); });
    // Both radio buttons share one handler, which compares the old and new reference itself and
    // does nothing when the choice has not changed.
    setClickHandler(kIdcRawFloor, [this] { onFloorReference(); });
    setClickHandler(kIdcFinishedFloor, [this] { onFloorReference(); });
    setClickHandler(kIdcMontaro, [this] { onProductLine(); });
}

CVorwandDlg::~CVorwandDlg()
{
    // The pages are children of this window: they go first.
    pages.clear();
}

void CVorwandDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kIdcTab, tabCtrl);
    m_controls.exchange(dx);
    // The product line is the module's, not the dialog's.
    DDX_Check(dx, kIdcMontaro, app::montaroModeRef());
    // Read again with every exchange, in both directions, so a storey changed while the dialog
    // stays open is taken into account by the next height conversion.
    readFloorBuildUp();
}

BOOL CVorwandDlg::OnInitDialog()
{
    CModelessDialog::OnInitDialog();
    if (app::CApp* app = app::application())
        SetRegistryPath(app->registryPath() + "Dialogs", "VorwandDlg_WndPos");
    RestorePosition();
    struct TabDef {
        UINT id;
        const char* title;
    };
    // The order of this table fixes the tab index, which is also what lastFormTab stores. pageIds
    // and pages are filled in step with it, so one index serves the list box and both vectors.
    const TabDef tabs[] = {{CvWForm1Dlg::IDD, "Vorwand"},
                           {CvWEcke1Dlg::IDD, "Eckform 1"},
                           {CvWEcke2Dlg::IDD, "Eckform 2"},
                           {CvWForm2Dlg::IDD, "Dachform 1"},
                           {CvWForm3Dlg::IDD, "Dachform 2"}};
    auto* list = static_cast<CListBox*>(GetDlgItem(kIdcTab));
    pages.clear();
    pageIds.clear();
    list->ResetContent();
    for (const TabDef& t : tabs) {
        pageIds.push_back(t.id);
        // Pages are built when their tab is first shown. Until then the slot is null, and code
        // that walks the pages has to allow for that.
        pages.push_back(nullptr);
        list->AddString(app::translate(t.title).GetString());
    }
    int tab = app::vars()->getInt("lastFormTab", kLastValues, 0);
    // The stored index may not fit the list, so a value outside it falls back to the first tab.
    if (tab < 0 || tab >= static_cast<int>(pageIds.size()))
        tab = 0;
    if (createPage(tab))
        pages[static_cast<std::size_t>(tab)]->ShowWindow(SW_SHOW);
    list->SetCurSel(tab);
    // Setting the selection in code sends no change notification, so the shown tab is recorded by
    // hand; onTabChange compares against it.
    m_shownTab = tab;
    enableEdit(false);
    return TRUE;
}

// Makes sure the tab has a page with a live window. An existing one is kept with its entries. If
// the window is missing, because creation failed earlier or it was destroyed, a new page object
// replaces the old one.
bool CVorwandDlg::createPage(int tab)
{
    if (tab < 0 || tab >= static_cast<int>(pageIds.size()))
        return false;
    auto& page = pages[static_cast<std::size_t>(tab)];
    if (page && page->GetSafeHwnd())
        return true;
    switch (pageIds[static_cast<std::size_t>(tab)]) {
    case CvWForm1Dlg::IDD:
        page = std::make_unique<CvWForm1Dlg>(this);
        break;
    case CvWEcke1Dlg::IDD:
        page = std::make_unique<CvWEcke1Dlg>(this);
        break;
    case CvWEcke2Dlg::IDD:
        page = std::make_unique<CvWEcke2Dlg>(this);
        break;
    case CvWForm2Dlg::IDD:
        page = std::make_unique<CvWForm2Dlg>(this);
        break;
    case CvWForm3Dlg::IDD:
        page = std::make_unique<CvWForm3Dlg>(this);
        break;
    default:
        return false;
    }
    // The module's resource handle is put back after the window is created, whether that worked or
    // not.
    const HINSTANCE keep = app::resourceInstance();
    const BOOL created = page->Create(pageIds[static_cast<std::size_t>(tab)], this);
    app::resourceInstance() = keep;
    return created != FALSE;
}

int CVorwandDlg::currentTab() const
{
    const auto* list = static_cast<const CListBox*>(GetDlgItem(kIdcTab));
    return list != nullptr ? list->GetCurSel() : -1;
}

// Null when nothing is selected and also when the selected tab has no page yet, which is the case
// between setCurrentTab and the following onTabChange. Callers have to test it.
CVwFormPage* CVorwandDlg::currentPage() const
{
    const int tab = currentTab();
    if (tab < 0 || tab >= static_cast<int>(pages.size()))
        return nullptr;
    return pages[static_cast<std::size_t>(tab)].get();
}

// Moves the selection as a user click would. The handler is called directly because a selection
// set in code does not notify; it is skipped when the tab is already selected.
void CVorwandDlg::selectTab(int tab)
{
    if (auto* list = static_cast<CListBox*>(GetDlgItem(kIdcTab));
        list && list->GetCurSel() != tab) {
        list->SetCurSel(tab);
        onTabChange();
    }
}

// Moves the selection alone and leaves m_shownTab as it is. The old page stays visible until
// onTabChange runs, and that call still recognises the change because the two indices differ.
void CVorwandDlg::setCurrentTab(int tab)
{
    if (auto* list = static_cast<CListBox*>(GetDlgItem(kIdcTab)))
        list->SetCurSel(tab);
}

// Gives the height above the raw floor, whichever floor the user measures from. With a build-up of
// 100 and the finished floor chosen, a typed 1200 returns 1300. Indices run from 1 to 4; anything
// else returns 0.
double CVorwandDlg::getHeight(int index) const
{
    if (index < 1 || index > 4)
        return 0.0;
    const CVwNumString& field = heights[index];
    const double value = field.GetValue();
    // Open values and the room height (measured from the raw floor) take no build-up.
    if (floorReference == 1 && value > 0.0 && !field.isWord("@Raumhöhe@RH"))
        return value + floorBuildUp;
    return value;
}

// The reverse of getHeight: takes a height above the raw floor and shows it for the chosen one, so
// 1300 with a build-up of 100 appears as 1200. Zero and the negative open values pass through
// unchanged.
void CVorwandDlg::setHeight(int index, double value)
{
    if (index < 1 || index > 4)
        return;
    if (floorReference == 1 && value > 0.0)
        value -= floorBuildUp;
    heights[index].setValue(value);
}

void CVorwandDlg::readFloorBuildUp()
{
    const std::optional<StoreyLevels> levels = currentStoreyLevels();
    // Without storey levels the build-up is 0, and both floor references then give the same
    // heights.
    floorBuildUp = levels ? levels->floorBuildUp : 0.0;
}

// The dialog comes before the page, so floor reference and build-up are current by the time the
// page's fields are exchanged. A failed exchange returns false at once, and callers must not go on
// with half-read values.
bool CVorwandDlg::updateAll(bool save)
{
    if (!UpdateData(save ? TRUE : FALSE))
        return false;
    if (CVwFormPage* page = currentPage())
        return page->UpdateData(save ? TRUE : FALSE) != FALSE;
    return true;
}

// Switching off also forgets the current wall, so callers that still need the id must save it
// before. Switching on does not set an id; it has to be in currentWallId already. The two pick
// controls belong to the page, so a newly shown page needs this call again.
void CVorwandDlg::enableEdit(bool on)
{
    if (!on)
        currentWallId = host::db::ObjectId();
    for (const int id : {kIdcChange, kIdcDelete})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(on ? TRUE : FALSE);
    if (CVwFormPage* page = currentPage())
        for (const int id : {kIdcPickStart, kIdcPickEnd})
            if (CWnd* box = page->GetDlgItem(id))
                box->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Rebuilds the lists from product line, cladding thickness and floor reference, and sets each
// field to its last entry or its default. The closing exchange copies those texts into the
// members, replacing whatever they held.
void CVorwandDlg::fillPage(CVwFormPage& page)
{
    const bool montaro = app::montaroMode() != 0;
    const double t = app::vars()->getDouble("IW_VERKLEIDUNGSDICKE", app::kSaveDrawing, 0.0);
    const CString rh = app::translate("@Raumhöhe@RH");
    const CString show = app::translate("zeigen");
    const CString maxWord = app::translate("max");
    const CString autoWord = app::translate("auto");

    std::vector<CString> heightList =
        numbers(heightProposals(montaro, t, floorBuildUp, floorReference));
    // The words follow the numbers, so heightDefault still counts within the proposals.
    heightList.push_back(rh);
    heightList.push_back(show);
    const int heightDefault = heightDefaultIndex(montaro);
    fillCombo(page, kIdcHeight1, heightList, "lastHoehe1", heightDefault);
    fillCombo(page, kIdcHeight2, heightList, "lastHoehe2", heightDefault);
    fillCombo(page, kIdcHeight3, {rh, show}, "lastHoehe3", 0);
    fillCombo(page, kIdcHeight4, {rh, show}, "lastHoehe4", 0);

    const UINT form = page.templateId();
    const char* firstLength = form == CvWForm2Dlg::IDD   ? "2000"
                              : form == CvWForm3Dlg::IDD ? "3500"
                                                         : "1000";
    // Index -1 matches no entry, so a length without a stored value starts with "zeigen" although
    // a number is offered beside it.
    fillCombo(page, kIdcLength1, {show, firstLength, maxWord}, "lastLaenge12", -1, show);
    fillCombo(page, kIdcLength2, {form == CvWForm2Dlg::IDD ? "1000" : "1500", show}, "lastLaenge13",
              -1, show);
    fillCombo(page, kIdcLength3, {"2000", show}, "lastLaenge14", -1, show);

    auto legs = [&](CornerLeg leg) {
        std::vector<CString> list = numbers(cornerLegProposals(leg, montaro, t));
        list.push_back(autoWord);
        list.push_back(show);
        return list;
    };
    fillCombo(page, kIdcLegA1, legs(CornerLeg::Form1AB), "lastEckLaengeA", -1, autoWord);
    fillCombo(page, kIdcLegB1, legs(CornerLeg::Form1AB), "lastEckLaengeB", -1, autoWord);
    // Index 1 selects the second entry of the list. The two words appended by legs() guarantee
    // that there is one even if no numbers were proposed.
    fillCombo(page, kIdcLegA2, legs(CornerLeg::Form2AB), "lastEckLaengeA2", 1);
    fillCombo(page, kIdcLegB2, legs(CornerLeg::Form2AB), "lastEckLaengeB2", 1);
    fillCombo(page, kIdcLegC1, legs(CornerLeg::Form1C), "lastEckLaengeC", 1);
    std::vector<CString> legC2 = numbers(cornerLegProposals(CornerLeg::Form2C, montaro, t));
    legC2.push_back(show);
    legC2.push_back(autoWord);
    fillCombo(page, kIdcLegC2, legC2, "lastEckLaengeC2", -1, autoWord);
    // The two corner forms keep their angles under separate keys, so an angle entered for one does
    // not turn up as the last entry of the other.
    if (form == CvWEcke1Dlg::IDD)
        fillCombo(page, kIdcAngle, {"90", autoWord}, "lastGammaE1", -1, autoWord);
    else
        fillCombo(page, kIdcAngle, {"60", "90", autoWord}, "lastGammaE2", -1, "90");
    if (page.has(kIdcSlope))
        page.SetDlgItemText(kIdcSlope,
                            app::vars()->getString("lastNeigung", kLastValues).GetString());

    fillDepthList(page);
    page.UpdateData(TRUE);
}

void CVorwandDlg::fillDepthList(CVwFormPage& page)
{
    // Any value of partitionWall other than 0 and -1 settles the question; for those two the
    // page's check box decides. Proposals, default and the key of the last entry all follow from
    // the answer.
    const bool partition = partitionWall != 0 && partitionWall != -1
                               ? true
                               : page.IsDlgButtonChecked(kIdcPartition) == BST_CHECKED;
    // No exchange follows here, so the depth member keeps its value and onFetch can write it back
    // over the text that the list has just been given.
    const double t = app::vars()->getDouble("IW_VERKLEIDUNGSDICKE", app::kSaveDrawing, 0.0);
    const bool montaro = app::montaroMode() != 0;
    fillCombo(page, kIdcDepth, numbers(depthProposals(montaro, partition, t)),
              partition ? "lastTiefeTrennwand" : "lastTiefeVorwand",
              depthDefaultIndex(montaro, partition));
}

void CVorwandDlg::storeLastValues(CVwFormPage& page)
{
    TARVEXVARS* store = app::vars();
    store->set("lastFormTab", currentTab(), kLastValues);
    // Takes the text as it stands, so words such as "max" are kept as words, cut to 256
    // characters. The control is dereferenced without a test; page.has() must be asked first.
    auto textOf = [&](int id) {
        CString text(CWnd::controlValue(*page.GetDlgItem(id)));
        if (text.GetLength() > 256)
            text = text.Left(256);
        return text;
    };
    for (const LastValue& v : kLastValueKeys)
        if (page.has(v.id))
            store->set(v.key, textOf(v.id), kLastValues);
    if (page.has(kIdcAngle))
        store->set(page.templateId() == CvWEcke1Dlg::IDD ? "lastGammaE1" : "lastGammaE2",
                   textOf(kIdcAngle), kLastValues);
    if (page.has(kIdcDepth))
        store->set(partitionWall > 0 ? "lastTiefeTrennwand" : "lastTiefeVorwand", textOf(kIdcDepth),
                   kLastValues);
    if (page.has(kIdcPartition))
        store->set("lastFrei", static_cast<int>(page.IsDlgButtonChecked(kIdcPartition)),
                   kLastValues);
}

// Works on the members and not on the controls, so updateAll(true) has to come first. An empty
// message means that the measures fit the current tab; otherwise the user is told and the caller
// stops.
bool CVorwandDlg::measureCheck()
{
    const std::string message =
        measureCheckMessage(currentTab(), cornerLengthA.GetValue(), cornerLengthB.GetValue(),
                            cornerLengthC.GetValue(), cornerAngle.GetValue());
    if (message.empty())
        return true;
    AfxMessageBox(app::translate(message.c_str()).GetString(), MB_ICONEXCLAMATION);
    return false;
}

void CVorwandDlg::onTabChange()
{
    const int left = m_shownTab;
    const int tab = currentTab();
    // Compares with the tab last shown and not with the list's previous selection, so it also
    // works after setCurrentTab has moved the selection silently.
    if (!drawingOpen() || tab == left)
        return;
    if (!createPage(tab))
        return;
    CVwFormPage& page = *pages[static_cast<std::size_t>(tab)];
    m_shownTab = tab;
    page.UpdateData(FALSE);
    page.ShowWindow(SW_SHOW);
    fillPage(page);
    if (left >= 0 && left < static_cast<int>(pages.size()) &&
        pages[static_cast<std::size_t>(left)]) {
        CVwFormPage& old = *pages[static_cast<std::size_t>(left)];
        // Reading the old page writes its entries into members that the pages share. preAssembly
        // is put back afterwards so that leaving a page does not alter it.
        const int keep = preAssembly;
        old.UpdateData(TRUE);
        old.ShowWindow(SW_HIDE);
        // The last values belong to the page left, its tab index with them.
        app::vars()->set("lastFormTab", left, kLastValues);
        storeLastValues(old);
        app::vars()->set("lastFormTab", tab, kLastValues);
        preAssembly = keep;
    }
    // A fetched or drawn wall belongs to the form it was shown on, so change and delete end with
    // the tab. onFetch, which changes the tab for a wall just picked, has to restore the id
    // afterwards.
    enableEdit(false);
}

void CVorwandDlg::onDraw()
{
    if (!drawingOpen() || FrameworkHelpers::CheckLayerMask('P') == 0)
        return;
    const TvxUcs keepUcs;
    // For drawing type 0 the construction height is reset to 0 before the wall is drawn; onChange
    // does the same.
    if (app::vars()->getInt("FR3D_ZEICHNUNGSTYP", app::kSaveAnyLevel, 0) == 0)
        app::vars()->set("KONSTRUKTIONSHOEHE", 0.0, app::kSaveDrawing);
    // The order matters: the check reads what the exchange has just stored. A failure here returns
    // before the focus has moved to the drawing.
    if (!updateAll(true) || !measureCheck())
        return;
    if (CVwFormPage* page = currentPage())
        storeLastValues(*page);
    // From here to SwitchFromACAD there is no return, so the two calls stay paired.
    SwitchToACAD();
    const int tab = currentTab();
    if (tab == kTabVorwand || tab == kTabDach1 || tab == kTabDach2) {
        // Copied as a field and not as a number, so that a word can be put back as it was typed.
        const CVwNumString kept = length1;
        CVorwand wall;
        host::db::ObjectId out;
        // The null id asks for a new wall; onChange passes the current one in the same place.
        wall.applyDialog(out, this, host::db::ObjectId());
        currentWallId = out;
        // A word or the proposed 1000 stays for the next wall; a typed length shows the wall's.
        if (kept.GetValue() < 0.0 || kept.GetValue() == 1000.0)
            length1 = kept;
        // The value -1 shows "zeigen", so the second and third lengths are asked for again with
        // the next wall.
        length2.setValue(-1.0);
        length3.setValue(-1.0);
    } else if (tab == kTabEcke1 || tab == kTabEcke2) {
        CEcke wall;
        host::db::ObjectId out;
        wall.applyDialog(out, this, host::db::ObjectId());
        currentWallId = out;
    }
    if (!currentWallId.isNull())
        enableEdit(true);
    host::editor::acutPrintf("\n");
    updateAll(false);
    DesktopUtils::UpdateData(app::translate("Installationswände"), FALSE);
    SwitchFromACAD();
}

void CVorwandDlg::onChange()
{
    // The wall may have been erased, or another drawing may be active since it was chosen. Editing
    // is then switched off, which also drops the stale id.
    if (!drawingOpen() || !belongsToDrawing(currentWallId)) {
        enableEdit(false);
        return;
    }
    if (!updateAll(true)) {
        enableEdit(false);
        return;
    }
    // Unlike the failures above, this one keeps the wall selected, so the measures can be
    // corrected and the change tried again.
    if (!measureCheck())
        return;
    const TvxUcs keepUcs;
    if (app::vars()->getInt("FR3D_ZEICHNUNGSTYP", app::kSaveAnyLevel, 0) == 0)
        app::vars()->set("KONSTRUKTIONSHOEHE", 0.0, app::kSaveDrawing);
    SwitchToACAD();
    const int tab = currentTab();
    // Starts as the current wall, so the id survives a tab that takes neither branch.
    host::db::ObjectId out = currentWallId;
    if (tab == kTabVorwand || tab == kTabDach1 || tab == kTabDach2) {
        CVorwand wall;
        wall.applyDialog(out, this, currentWallId);
    } else if (tab == kTabEcke1 || tab == kTabEcke2) {
        CEcke wall;
        wall.applyDialog(out, this, currentWallId);
    }
    currentWallId = out;
    if (!currentWallId.isNull())
        enableEdit(true);
    updateAll(false);
    SwitchFromACAD();
}

void CVorwandDlg::onFetch()
{
    if (!drawingOpen())
        return;
    // Noted before the pick, because fetching a wall writes its values into the dialog and may
    // move the tab selection.
    const int tabBefore = currentTab();
    const int partitionBefore = partitionWall;
    const bool hadWall = !currentWallId.isNull();
    SwitchToACAD();
    std::unique_ptr<CInstwand> wall = pickWallForDialog(this);
    if (!wall) {
        // Nothing picked: the focus still has to go back to the dialog before returning.
        SwitchFromACAD();
        return;
    }
    // The wall's storey, system and planning type become the ones new work goes to.
    auto follow = [](const frame3d::tvxBaseLayerPartManager& manager, const CString& key,
                     const char* page) {
        if (key.IsEmpty() || manager.getActDictkuerzel() == key)
            return;
        if (manager.setActSelection(key))
            DesktopUtils::UpdateData(app::translate(page), FALSE);
    };
    // The storey as a user makes it current: the working plane goes with it.
    if (!wall->storeyId.IsEmpty() &&
        frame3d::tvxGeschossManager::instance().getActDictkuerzel() != wall->storeyId &&
        frame3d::setCurrentStorey(wall->storeyId))
        DesktopUtils::UpdateData(app::translate("Geschosse"), FALSE);
    follow(frame3d::tvxAnlagenManager::instance(), wall->systemId, "Räume");
    follow(frame3d::tvxPlanartenManager::instance(), wall->planningTypeId, "Installationswände");
    // Saved here because onTabChange ends with enableEdit(false), which clears currentWallId.
    const host::db::ObjectId picked = currentWallId;
    wall.reset();
    // The wall may have chosen another tab: its page shows the wall's values, not the proposals
    // and last entries that the new page is filled with.
    if (currentTab() != tabBefore) {
        // Five slots as in heights, where slot 0 is not used by getHeight and setHeight; copying
        // the whole array keeps the indices equal.
        CVwNumString keptHeights[5];
        std::copy(std::begin(heights), std::end(heights), std::begin(keptHeights));
        // Restored by position below, so the order here and the indices there have to be changed
        // together.
        const std::vector<CVwNumString> kept{length1, length2, length3, crossSlope, depth};
        // A corner wall's legs and angle as well.
        const std::vector<CVwNumString> keptCorner{cornerLengthA, cornerLengthB, cornerLengthC,
                                                   cornerAngle};
        const int keptPartition = partitionWall;
        const int keptPreAssembly = preAssembly;
        onTabChange();
        std::copy(std::begin(keptHeights), std::end(keptHeights), std::begin(heights));
        length1 = kept[0];
        length2 = kept[1];
        length3 = kept[2];
        crossSlope = kept[3];
        depth = kept[4];
        cornerLengthA = keptCorner[0];
        cornerLengthB = keptCorner[1];
        cornerLengthC = keptCorner[2];
        cornerAngle = keptCorner[3];
        partitionWall = keptPartition;
        preAssembly = keptPreAssembly;
        currentWallId = picked;
    }
    if (CVwFormPage* page = currentPage()) {
        // The depth proposals differ between partition and pre-wall, so the list is rebuilt when
        // the kind has changed or no wall was loaded before. The exchange that follows puts the
        // wall's own depth back into the field.
        if (partitionWall != partitionBefore || !hadWall)
            fillDepthList(*page);
        page->UpdateData(FALSE);
    }
    // Comes after the tab change, which has switched editing off and may have brought up a page
    // whose pick controls are still hidden.
    enableEdit(true);
    updateAll(false);
    SwitchFromACAD();
}

void CVorwandDlg::onDelete()
{
    if (drawingOpen() && belongsToDrawing(currentWallId))
        deleteInstwand(currentWallId);
    // Runs whether or not anything was deleted, so the dialog does not hold on to an id that may
    // no longer name a wall.
    enableEdit(false);
}

void CVorwandDlg::onFloorReference()
{
    // Taken before the exchange, since updateAll(true) overwrites floorReference with the new
    // choice.
    const int before = floorReference;
    if (!updateAll(true) || floorReference == before)
        return;
    CVwFormPage* page = currentPage();
    if (page != nullptr)
        storeLastValues(*page);
    // The lists and the heights read so far are converted to the other floor.
    std::vector<CVwNumString> kept(heights + 1, heights + 5);
    if (page != nullptr)
        fillPage(*page);
    for (int i = 1; i <= 4; ++i) {
        CVwNumString& field = heights[i];
        field = kept[static_cast<std::size_t>(i - 1)];
        const double value = field.GetValue();
        // floorReference already holds the new choice. With a build-up of 100, a finished-floor
        // 1200 becomes 1300 for the raw floor, and 1300 becomes 1200 the other way. Open values
        // and the room height word stay as they are.
        if (value > 0.0 && !field.isWord("@Raumhöhe@RH"))
            field.setValue(floorReference == 0 ? value + floorBuildUp : value - floorBuildUp);
    }
    updateAll(false);
}

void CVorwandDlg::onProductLine()
{
    OnModified();
    if (app::CApp* app = app::application())
        CRegUtil::WriteProfileIntCurUser(app->registryPath() + "Dialogs", app::kMontaroValue,
                                         app::montaroMode());
    CVwFormPage* page = currentPage();
    if (page != nullptr)
        storeLastValues(*page);
    // The thickness must be stored before fillPage runs, because the height, leg and depth
    // proposals are calculated from it. It goes to the drawing and, under a second key, to the
    // configuration.
    const double cladding = app::montaroMode() != 0 ? 18.0 : 20.0;
    app::vars()->set("IW_VERKLEIDUNGSDICKE", cladding, app::kSaveDrawing);
    app::vars()->set("IW_VERKLEIDUNGSDICKE_CFG", cladding, app::kSaveConfig);
    // Entries that follow the product line are emptied, so fillCombo falls back to the new
    // defaults. The lengths are not in this list: storeLastValues has just saved them, and they
    // reappear on the refilled page.
    for (const char* key : {"lastHoehe1", "lastHoehe2", "lastHoehe3", "lastHoehe4",
                            "lastEckLaengeA", "lastEckLaengeB", "lastEckLaengeC", "lastEckLaengeA2",
                            "lastEckLaengeB2", "lastEckLaengeC2", "lastGammaE1", "lastGammaE2",
                            "lastTiefeVorwand", "lastTiefeTrennwand", "lastNeigung"})
        app::vars()->set(key, CString(), kLastValues);
    if (page != nullptr)
        fillPage(*page);
    // The product line's module variants are read again when next asked for.
    clearModulVarianten();
}

// A name that the dialog does not know goes to the visible page, so both can be addressed through
// the dialog. Where both know a name, the dialog's own control wins.
tvx::Status CVorwandDlg::setControlValue(const std::string& name, const std::string& value)
{
    if (findControl(name) == nullptr)
        if (CVwFormPage* page = currentPage())
            return page->setControlValue(name, value);
    return CModelessDialog::setControlValue(name, value);
}

tvx::Status CVorwandDlg::pressButton(const std::string& name)
{
    // The names for OK and Cancel stay with the dialog even though it declares no controls under
    // them; otherwise they would be passed on to the page.
    if (findControl(name) == nullptr && name != "OK" && name != "IDOK" && name != "Cancel" &&
        name != "IDCANCEL")
        if (CVwFormPage* page = currentPage())
            return page->pressButton(name);
    return CModelessDialog::pressButton(name);
}

std::string CVorwandDlg::describe() const
{
    std::string out = CModelessDialog::describe();
    if (const CVwFormPage* page = currentPage())
        out += page->describe();
    return out;
}

// Returns a reference to the pointer itself, so a caller can also replace or clear it. It is null
// until installWallCommand has run and after the release.
CVorwandDlg*& vorwandDialog()
{
    return g_dialog;
}

void releaseVorwandDialog()
{
    // The global is cleared first, so code that runs while the window is being destroyed no longer
    // finds the dialog. A second call finds null and does nothing.
    CVorwandDlg* dialog = std::exchange(g_dialog, nullptr);
    if (dialog != nullptr) {
        dialog->DestroyWindow();
        delete dialog;
    }
}

void installWallCommand()
{
    const double unit = app::vars()->getDouble(app::kDrawingUnitKey, app::kSaveDrawing, 1.0);
    // The wall measures are in millimetres, so a drawing whose unit factor differs from 1 is
    // turned away before any dialog is created.
    if (std::abs(unit - 1.0) > kEps) {
        AfxMessageBox(
            app::translate("Das Zeichnen der Vorwandtechnik in der aktuellen "
                           "Programmversion\nerfordert, dass die Zeichnungseinheit auf mm "
                           "eingestellt ist.")
                .GetString(),
            MB_ICONEXCLAMATION);
        return;
    }
    const HINSTANCE keep = app::resourceInstance();
    // The object outlives its window. If the window has been closed, the same object creates a new
    // one below, and a failed creation can be repeated with the next command.
    if (g_dialog == nullptr)
        g_dialog = new CVorwandDlg();
    if (g_dialog->GetSafeHwnd()) {
        // A hidden or minimised window comes back as it was.
        g_dialog->ShowWindow(SW_SHOW);
        g_dialog->updateAll(false);
    } else if (g_dialog->Create(CVorwandDlg::IDD, nullptr)) {
        g_dialog->ShowWindow(SW_SHOW);
    }
    app::resourceInstance() = keep;
}

} // namespace bathsuite::walls
