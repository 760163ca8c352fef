// The room search options dialog.
#include "housedesk/rooms/CDlgRoomSearchOptions.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace housedesk::rooms {

namespace {

using mfc::ControlKind;

// The position of `folder` in `path` without regard to case; npos when it is not there.
std::size_t roomOptionsFindFolder(const std::string& path, const std::string& folder)
{
    // std::search finds an empty sequence at position 0, which would make an empty folder name
    // match any path. It is reported as not found instead, and labelBlockSettingFor then keeps the
    // path whole.
    if (folder.empty() || folder.size() > path.size())
        return std::string::npos;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    auto it = std::search(path.begin(), path.end(), folder.begin(), folder.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    return it == path.end() ? std::string::npos : static_cast<std::size_t>(it - path.begin());
}

} // namespace

// The two radio buttons share m_wallWidthMode through DDX_Radio on the first of them: 0 stands for
// the standard widths, 1 for the drawing's own. DoDataExchange tests these two values to enable
// the edits.
CDlgRoomSearchOptions::CDlgRoomSearchOptions(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("CDlgRoomSearchOptions");
    SetWindowText("Optionen");
    using Dlg = CDlgRoomSearchOptions;
    m_controls.declare({
        {kStandardWidths, "Standardmasse", ControlKind::Radio, "Standardmaße verwenden", true,
         mfc::exchange(DDX_Radio, &Dlg::m_wallWidthMode)},
        {kDrawingWidths, "Zeichnungsmasse", ControlKind::Radio, "Zeichnungsmaße verwenden"},
        {-1, "WandstaerkenText", ControlKind::Static, "Wandstärken"},
        {kWallWidths, "Wandstaerken", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_wallWidths)},
        {-1, "OeffnungsmasseText", ControlKind::Static, "Öffnungsmaße"},
        {kOpeningWidths, "Oeffnungsmasse", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_openingWidths)},
        {-1, "RundenText", ControlKind::Static, "runden auf"},
        {kRoundTo, "RundenAuf", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_roundTo)},
        {-1, "MmText", ControlKind::Static, "mm"},
        {-1, "RaumbeschrifterGruppe", ControlKind::Static, "Raumbeschrifter"},
        {kLabelBlock, "Raumbeschrifter", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_labelBlock)},
        {kChooseLabelBlock, "RaumbeschrifterWaehlen", ControlKind::Button, "..."},
        {kMixedTemperature, "Mischtemperatur", ControlKind::CheckBox,
         "FB/DE: bei mehreren angrenzenden Räumen eine Mischtemperatur berechnen.",
         mfc::exchange(DDX_Check, &Dlg::m_mixedTemperature)},
        {kOppositeFlatHeated, "WohnungBeheizt", ControlKind::CheckBox,
         "Wenn Bauteile an andere Wohnung angrenzend sind, dann annehmen, dass die "
         "Wohnung beheizt ist.",
         mfc::exchange(DDX_Check, &Dlg::m_oppositeFlatHeated)},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
    });
    for (int id : {int(kStandardWidths), int(kDrawingWidths), int(kMixedTemperature)})
        setClickHandler(id, [this] { OnModified(); });
    setClickHandler(kChooseLabelBlock, [this] { onChooseLabelBlock(); });
}

BOOL CDlgRoomSearchOptions::OnInitDialog()
{
    // The settings have to be in the members before the OnInitDialog call below, whose data
    // exchange fills the controls from them. Without a store the member defaults remain: mode 0,
    // rounding step 1 and both temperature rules on.
    if (TARVEXVARS* store = app::vars()) {
        store->get("GM_WALL_WIDTH_MODE", m_wallWidthMode, 0);
        store->get("GM_WALL_WIDTHS", m_wallWidths, 0);
        store->get("GM_OPENING_WIDTHS", m_openingWidths, 0);
        store->get("GM_WIDTH_ROUNDTO", m_roundTo, 0);
        store->get("GM_MIXED_TEMP", m_mixedTemperature, 0);
        store->get("GM_OPP_APPARTMENT_HEATED", m_oppositeFlatHeated, 0);
        store->get("GM_ROOM_LABEL_BLOCK", m_storedLabelBlock, 1);
    }
    m_labelBlock = building::getRoomLabelBlockName();
    DialogEx::OnInitDialog(this, 0x3A9F0000, app::translationModule());
    AdjustControlWidths({kStandardWidths, kDrawingWidths});
    // The block can be changed only through the button beside the field, so the exchange in OnOK
    // reads back the text that was put there.
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kLabelBlock)))
        edit->SetReadOnly(TRUE);
    return TRUE;
}

// The enabling comes after the exchange because it depends on m_wallWidthMode. When loading, that
// is the stored mode, when saving, the one just read from the buttons. In mode 1 both lists are
// grey and the rounding step is open.
void CDlgRoomSearchOptions::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
    // The lists belong to the standard widths, the step to the drawing's own widths.
    if (CWnd* w = GetDlgItem(kWallWidths))
        w->EnableWindow(m_wallWidthMode == 0);
    if (CWnd* w = GetDlgItem(kOpeningWidths))
        w->EnableWindow(m_wallWidthMode == 0);
    if (CWnd* w = GetDlgItem(kRoundTo))
        w->EnableWindow(m_wallWidthMode == 1);
}

void CDlgRoomSearchOptions::onChooseLabelBlock()
{
    CString filter;
    filter.Format("%s (*.dwg)|*.dwg|", app::translate("Zeichnungsdateien").GetString());
    const CString initial = building::getRoomLabelBlockPath();
    // Held in a local variable because the file dialog stores only the pointer to the title, which
    // must stay valid until DoModal returns.
    const CString title = app::translate("Raumbeschrifter zeigen");
    CFileDialog chooser(TRUE, "dwg", initial.GetString(), OFN_HIDEREADONLY | OFN_ENABLESIZING,
                        filter.GetString(), this);
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    // Entries already made in the other fields are read into the members first, otherwise the
    // UpdateData(FALSE) below would overwrite them with old values. m_labelBlock is set after this
    // call, since the exchange would replace it with the text still shown.
    UpdateData(TRUE);
    m_labelBlock = labelBlockSettingFor(chooser.GetPathName(), building::getModuleFolder());
    // Tells OnOK that m_labelBlock now holds a real setting and no longer just the name loaded for
    // display.
    m_labelBlockChosen = true;
    UpdateData(FALSE);
}

// The only place where the settings are written, so leaving with the cancel button keeps the
// stored ones. Input that the exchange rejects leaves the dialog open with nothing stored.
void CDlgRoomSearchOptions::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (TARVEXVARS* store = app::vars()) {
        store->set("GM_WALL_WIDTH_MODE", m_wallWidthMode, 5);
        store->set("GM_WALL_WIDTHS", m_wallWidths, 5);
        store->set("GM_OPENING_WIDTHS", m_openingWidths, 5);
        store->set("GM_WIDTH_ROUNDTO", m_roundTo, 5);
        store->set("GM_MIXED_TEMP", m_mixedTemperature, 5);
        store->set("GM_OPP_APPARTMENT_HEATED", m_oppositeFlatHeated, 5);
        store->set("GM_ROOM_LABEL_BLOCK", m_labelBlockChosen ? m_labelBlock : m_storedLabelBlock,
                   1);
    }
    EndDialog(IDOK);
}

// With the module folder "C:\App" the file "c:\app\Blocks\Room.dwg" becomes "Blocks\Room.dwg". The
// letters that remain keep the case they had in the chosen path.
CString labelBlockSettingFor(const CString& chosen, const CString& moduleFolder)
{
    std::string path = chosen.str();
    const std::string folder = moduleFolder.str();
    const std::size_t at = roomOptionsFindFolder(path, folder);
    if (at == std::string::npos)
        return chosen;
    path = path.substr(at + folder.size());
    // Leading separators are dropped, so the result is the same whether or not the module folder
    // ends with one. If nothing else follows the folder, the setting is empty.
    const std::size_t first = path.find_first_not_of("/\\");
    return first == std::string::npos ? CString() : CString(path.substr(first).c_str());
}

INT_PTR runRoomSearchOptions()
{
    // Must come before the dialog: locals are destroyed in reverse order, so the module's
    // resources outlive the dialog object.
    app::ModuleResourceScope resources;
    CDlgRoomSearchOptions dialog(nullptr);
    const INT_PTR result = dialog.DoModal();
    // The result of DoModal is saved first, so the caller still gets the button that closed the
    // dialog after the window is gone.
    dialog.DestroyWindow();
    return result;
}

} // namespace housedesk::rooms
