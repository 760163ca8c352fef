// CDlgZeichnen: the drawing palette and its two menus.
#include "plantools/desktop/CDlgZeichnen.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/ConstructionLayer.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinReg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// 45 degrees in radians, the unit in which SNAPANG is read and written here.
constexpr double kQuarterPi = 0.7853981633974483;

double snapAngle()
{
    GETSETVAR snap("SNAPANG", host::db::RTREAL, 0, 0);
    return snap.getDouble();
}

void setSnapAngle(double angle)
{
    GETSETVAR snap("SNAPANG", host::db::RTREAL, 0, 0);
    (void)snap.set(angle);
}

// Read afresh on each call, because the current layer can change outside the palette.
CString currentLayerName()
{
    GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);
    return clayer.getString();
}

// The registry value of the current aid; -1 when there is none.
int readLastItem(const CString& keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    // size tells the query how much room value has, so a longer entry makes the query fail instead
    // of writing past it.
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExW(key, CDlgZeichnen::kLastCommandValue, nullptr, &type,
                                         reinterpret_cast<LPBYTE>(&value), &size);
    // Closed before the result is judged, so the early return below does not leave the key open.
    RegCloseKey(key);
    // The type is tested as well, since another kind of entry of up to four bytes would also be
    // read with success.
    if (status != ERROR_SUCCESS || type != REG_DWORD)
        return -1;
    // A stored number above the int range turns negative here, and OnInitDialog then falls back to
    // the first aid.
    return static_cast<int>(value);
}

} // namespace

// An exact comparison is enough for the switch itself, which writes exactly 0.0. A full turn of 2π
// does not count as zero.
bool isSnapAngleZero(double angle)
{
    return angle == 0.0;
}

bool isSnapAngle45(double angle)
{
    // The tolerance takes up rounding in the last digits. An angle of 0.78539816 is about 3.4e-9
    // away and does not count as 45 degrees.
    return std::fabs(angle - kQuarterPi) <= 1e-10;
}

CDlgZeichnen::CDlgZeichnen(CWnd* parent) : CCommandButtonsDialog(kTemplateId, parent)
{
    setDialogName("DlgZeichnen");
    m_items.reserve(8);
    CString path;
    if (plantools::app::CApp* app = plantools::app::application())
        path = app->registryPath();
    // The two parts are joined as they stand, with no separator added. Without an application
    // object the path is just "Dialogs".
    m_registryPath = path + "Dialogs";

    // Buttons with an empty command are handled by id in OnCommandButton. The report button
    // carries its command and is pasted by the default branch there.
    AddCommandButton(kKonstruktion, "Konstruktionslayer", 0, translate("Konstruktionslayer setzen"),
                     CString());
    AddCommandButton(kKonstruktionLoeschen, "KonstruktionslayerLoeschen", 1,
                     translate("Konstruktionslayer löschen"), CString());
    // Registered here without tooltip or command; the load in DoDataExchange supplies both from
    // the current aid.
    AddCommandButton(kHilfe, "Zeichenhilfe", 0, CString(), CString());
    AddCommandButton(kHilfeMenue, "Zeichenhilfen", -1, CString(), CString());
    AddCommandButton(kReport, "ReportLayerLoeschen", 7, translate("Report-Layer löschen"),
                     FmtCmd("RemoveMarker"));
    AddCommandButton(kFang0, "Fangwinkel0", 8, translate("0° Grad"), CString());
    AddCommandButton(kFang45, "Fangwinkel45", 9, translate("45° Grad"), CString());
}

CDlgZeichnen::~CDlgZeichnen()
{
    // Covers a page deleted without DestroyWindow. After a normal close it just writes the same
    // index again, and a page that was never initialised still has -1 and writes nothing.
    storeCurrentItem();
}

int CDlgZeichnen::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgZeichnen>(page, parent);
}

// The order matters: the aids are built first, then the stored index is checked against their
// number, and then the load shows the current one on the split button.
BOOL CDlgZeichnen::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    for (const tCommandButton& entry : commandButtons())
        if (!entry.tooltip.IsEmpty())
            AddTooltip(entry.controlId, entry.tooltip);
    struct Item {
        const char* name;
        const char* tooltip;
        const char* command;
        const char* argument;
        int menuPicture;
        int imageIndex;
    };
    // The row number is what the registry keeps and what the menu returns, so moving a row changes
    // which aid a stored index means. Zoom has to stay at index kZoomItem, 4. It has no command
    // because it opens a menu of scales.
    constexpr Item kItems[] = {
        {"L-Verbinden", "L-Verbinden", "TVXVERBINDEN", "LForm", 1139, 2},
        {"T-Verbinden", "T-Verbinden", "TVXVERBINDEN", "TForm", 1140, 3},
        {"Eig. holen", "Eigenschaften holen", "EIGHOLEN", nullptr, 1030, 4},
        {"Winkel", "Fadenkreuzwinkel einstellen", "WINKEL", nullptr, 1112, 5},
        {"Zoom", "maßstäblich zoomen", nullptr, nullptr, 1141, 6},
    };
    // Emptied first so that a repeated initialisation does not list the aids twice.
    m_items.clear();
    for (const Item& item : kItems) {
        auto made = std::make_unique<tCommandItem>();
        made->name = item.name;
        made->tooltip = translate(item.tooltip);
        if (item.command)
            made->command = FmtCmd(item.command, item.argument);
        made->menuPicture = item.menuPicture;
        made->imageIndex = item.imageIndex;
        m_items.push_back(std::move(made));
    }
    const int last = readLastItem(m_registryPath);
    // With five aids the valid indices are 0 to 4. A stored 7, or the -1 for a missing entry,
    // gives 0, so the first aid is shown.
    m_currentItem = last >= 0 && last < static_cast<int>(m_items.size()) ? last : 0;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDlgZeichnen::DestroyWindow()
{
    // Written before the window goes, and also after each menu choice, so the choice does not
    // depend on an orderly close.
    storeCurrentItem();
    return CCommandButtonsDialog::DestroyWindow();
}

void CDlgZeichnen::storeCurrentItem() const
{
    // -1 means OnInitDialog has not run; writing it would overwrite the index kept from the last
    // run.
    if (m_currentItem < 0)
        return;
    HKEY key = nullptr;
    // Creates the key when it does not exist yet and opens it otherwise. If that fails, the choice
    // is simply not kept.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_registryPath.GetString(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(m_currentItem);
    RegSetValueExW(key, kLastCommandValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(key);
}

bool CDlgZeichnen::isPressed(int controlId) const
{
    for (const tCommandButton& entry : commandButtons())
        if (entry.controlId == controlId)
            return entry.button->GetCheck() != 0;
    return false;
}

void CDlgZeichnen::setPressed(int controlId, bool pressed)
{
    for (const tCommandButton& entry : commandButtons())
        if (entry.controlId == controlId)
            entry.button->SetCheck(pressed ? 1 : 0);
}

// Works in the load direction alone, as the palette has no values to save. It shows the current
// aid and takes the pressed states from the layer and snap angle in force, not from the last
// click.
void CDlgZeichnen::DoDataExchange(CDataExchange* dx)
{
    CCommandButtonsDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    if (m_currentItem >= 0 && m_currentItem < static_cast<int>(m_items.size())) {
        const tCommandItem& item = *m_items[static_cast<std::size_t>(m_currentItem)];
        // Gives the split button the picture, name and command of the aid. The command is what
        // OnCommandButton later pastes when the button is clicked.
        AddCommandButton(kHilfe, "Zeichenhilfe", item.imageIndex, item.name, item.command);
        AddTooltip(kHilfe, item.name);
        if (CWnd* control = GetDlgItem(kHilfe))
            control->SetWindowText(item.name);
    }
    setPressed(kKonstruktion, currentLayerName() == drafting::constructionLayerName());
    const double angle = snapAngle();
    // Both switches are set from one reading, so at most one is pressed. At 30 degrees neither is.
    setPressed(kFang0, isSnapAngleZero(angle));
    setPressed(kFang45, isSnapAngle45(angle));
}

void CDlgZeichnen::OnCommandButton(int controlId, const CString& command)
{
    switch (controlId) {
    case kKonstruktion: {
        // A click turns the switch over.
        const bool on = !isPressed(kKonstruktion);
        setPressed(kKonstruktion, on);
        drafting::switchConstructionLayer(on);
        // The load compares the current layer again. If the switch did not take effect, the button
        // returns to its true state despite the setPressed above.
        UpdateData(FALSE);
        return;
    }
    case kKonstruktionLoeschen:
        drafting::eraseConstructionLayer();
        return;
    case kHilfe:
        // The zoom aid has an empty command, so pasting it would do nothing useful; it opens the
        // scale menu, as runItem does.
        if (m_currentItem == kZoomItem)
            openZoomMenu();
        else
            TarvexPasteToCommandLine(command, 0, 1);
        return;
    case kHilfeMenue:
        openItemMenu();
        return;
    case kFang0:
        setSnapAngle(0.0);
        // Reloading releases the other angle switch, since its test no longer holds for the new
        // angle.
        UpdateData(FALSE);
        return;
    case kFang45:
        setSnapAngle(kQuarterPi);
        UpdateData(FALSE);
        return;
    default:
        TarvexPasteToCommandLine(command, 0, 1);
        return;
    }
}

// Builds one menu text from the aids, shows it and reads the index back from the chosen keyword. A
// valid choice becomes the current aid, is stored, shown on the button and then run at once.
void CDlgZeichnen::openItemMenu()
{
    CString text = "|CMD|";
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const tCommandItem& item = *m_items[i];
        char entry[512];
        // The index leads the keyword so that the choice can be mapped back without comparing
        // names. The name is encoded because it may contain characters with a meaning in the menu
        // text; the answer is decoded to match.
        std::snprintf(entry, sizeof entry, "<%zu-%s||%s|%d>", i,
                      TvxKeyWordManager::EncodeKeyWord(item.name).GetString(),
                      item.tooltip.GetString(), item.menuPicture);
        text += entry;
    }
    CDesktopButton* arrow = nullptr;
    for (const tCommandButton& entry : commandButtons())
        if (entry.controlId == kHilfeMenue)
            arrow = dynamic_cast<CDesktopButton*>(entry.button.get());
    if (arrow)
        arrow->WaitForModalDialog(1, 60000);
    TvxKeyWordManager menu;
    menu.init(text);
    const std::string answer =
        TvxKeyWordManager::DecodeKeyWord(menu.getCommandFromContextMenu(5)).str();
    // Ends the wait started before the menu. It has to come ahead of the returns below, or a
    // cancelled menu would leave the button waiting.
    if (arrow)
        arrow->WaitForModalDialog(0, 0);
    // The first dash ends the number even when the name has dashes too: "1-T-Verbinden" is cut at
    // position 1 and gives index 1. No answer, no dash or nothing before the dash counts as no
    // choice.
    const std::size_t dash = answer.find('-');
    if (answer.empty() || dash == std::string::npos || dash == 0)
        return;
    const int index = std::atoi(answer.substr(0, dash).c_str());
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_currentItem = index;
    storeCurrentItem();
    UpdateData(FALSE);
    runItem(index);
}

// Takes the index unchecked; openItemMenu has already compared it with the number of aids.
void CDlgZeichnen::runItem(int index)
{
    if (index == kZoomItem)
        openZoomMenu();
    else
        TarvexPasteToCommandLine(m_items[static_cast<std::size_t>(index)]->command, 0, 1);
}

// Offers fixed scales and pastes the zoom command with the chosen number. Choosing "m50", shown as
// 1:50, passes "50" on.
void CDlgZeichnen::openZoomMenu()
{
    const std::string scale = translate("Maßstab").str();
    constexpr const char* kScales[] = {"1",  "2",  "5",   "10",  "20",  "25",  "33",
                                       "50", "75", "100", "200", "250", "500", "1000"};
    std::string text = "|CMD|";
    for (const char* n : kScales) {
        // The keyword stays "m33" without a decimal point, while the text shows 33.3. The same
        // replacement is made on the answer, so both places have to change together.
        const std::string shown = std::string(n) == "33" ? "33.3" : n;
        text += "<m" + std::string(n) + "||" + scale + " 1:" + shown + ">";
    }
    TvxKeyWordManager menu;
    menu.init(CString(text.c_str()));
    const std::string answer = menu.getCommandFromContextMenu(1).str();
    // A usable answer is an m followed by at least one character; a cancelled menu gives none and
    // nothing is pasted.
    if (answer.size() < 2 || answer[0] != 'm')
        return;
    const std::string number = answer.substr(1) == "33" ? "33.3" : answer.substr(1);
    TarvexPasteToCommandLine(FmtCmd("'._ZOOMMSTAB", number.c_str()), 0, 1);
}

} // namespace plantools::desktop
