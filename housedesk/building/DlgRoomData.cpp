// The room data dialog: catalogue lists, the flat list kept in the registry, and the last values
// a new room starts from.
#include "housedesk/building/DlgRoomData.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/RoomCatalog.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace housedesk::building {
namespace {

// The texts that are no control of their own in the resource.
enum : int {
    kIdRoomDataNumberText = 1600,
    kIdRoomDataNameText,
    kIdRoomDataTypeText,
    kIdRoomDataTempText,
    kIdRoomDataFlatText,
    kIdRoomDataMmText,
    kIdRoomDataLabelGroup,
};

constexpr DWORD kRoomDataInitFlags = 0x3A9A0000;

const CRoomCatalog& roomDataCatalog()
{
    return CRoomCatalog::instance();
}

CString roomDataTranslatedDataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(text, app::translationModule());
}

// True when the whole text is a whole number above 0 (no sign, no blanks).
bool roomDataPositiveInteger(const CString& text, long& value)
{
    const std::string s = text.str();
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::strtol(s.c_str(), nullptr, 10);
    return value > 0;
}

} // namespace

std::vector<CString> splitRoomDataList(const CString& text, const CString& separator)
{
    std::vector<CString> items;
    const std::string s = text.str();
    const std::string sep = separator.str();
    if (sep.empty() || s.empty())
        return items;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            items.emplace_back(s.substr(start).c_str());
            break;
        }
        items.emplace_back(s.substr(start, at - start).c_str());
        start = at + sep.size();
    }
    return items;
}

CDlgRoomData::CDlgRoomData(CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_labelBlock(getRoomLabelBlockName())
{
    setDialogName("CDlgRoomData");
    SetWindowText("Raumangaben");
    using mfc::ControlKind;
    using Dlg = CDlgRoomData;
    using Room = CRoomData;
    m_controls.declare({
        {kIdGroupRoom, "GruppeRaumangaben", ControlKind::Static, "Raumangaben"},
        {kIdRoomDataNumberText, "NrText", ControlKind::Static, "Nr."},
        {kIdNumber, "Nr", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_roomData, &Room::m_roomNumber)},
        {kIdRoomDataNameText, "BezeichnungText", ControlKind::Static, "Bezeichnung"},
        // Exact: a name that only begins like a template ("B" before "Bad") stays what was typed.
        {kIdName, "Bezeichnung", ControlKind::Combo,
         mfc::exchange(DDX_CBStringExact, &Dlg::m_roomData, &Room::m_roomName)},
        {kIdRoomDataTypeText, "RaumtypText", ControlKind::Static, "Raumtyp"},
        {kIdType, "Raumtyp", ControlKind::Combo},
        {kIdRoomDataTempText, "TemperaturText", ControlKind::Static, "Heiz-/Kühltemperatur"},
        {kIdHeatTemp, "Heiztemperatur", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_roomData, &Room::m_heatingTemp)},
        {kIdCoolTemp, "Kuehltemperatur", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_roomData, &Room::m_coolingTemp)},
        {kIdRoomDataFlatText, "WohnungText", ControlKind::Static, "Wohnung"},
        {kIdFlat, "Wohnung", ControlKind::Combo,
         mfc::exchange(DDX_CBStringExact, &Dlg::m_roomData, &Room::m_flatName)},
        {kIdClearFlats, "ListeLeeren", ControlKind::Button, "x"},
        {kIdGroupExtended, "GruppeErweitert", ControlKind::Static, "Erweiterte Raumangaben"},
        {kIdDeviatingHeight, "AbweichendeRaumhoehe", ControlKind::CheckBox, "abweichende Raumhöhe",
         mfc::exchange(DDX_Check, &Dlg::m_roomData, &Room::m_deviatingHeight)},
        {kIdRoomHeight, "Raumhoehe", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_roomData, &Room::m_roomHeight)},
        {kIdRoomDataMmText, "mmText", ControlKind::Static, "mm"},
        {kIdNotInLoad, "NichtFuerLastberechnung", ControlKind::CheckBox,
         "Raum nicht für Heiz-/Kühllastberechnung verwenden, da bereits in anderem Geschoss "
         "berücksichtigt (Beispiel: Treppenhaus).",
         mfc::exchange(DDX_Check, &Dlg::m_roomData, &Room::m_notInLoadCalculation)},
        {kIdRoomDataLabelGroup, "GruppeRaumbeschrifter", ControlKind::Static, "Raumbeschrifter"},
        {kIdLabelBlock, "Raumbeschrifter", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_labelBlock)},
        {kIdChooseLabelBlock, "RaumbeschrifterWaehlen", ControlKind::Button, "..."},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
    });
    // The dialog's own exchange order: the name first, the flat after the room height.
    m_controls.setExchangeOrder({kIdName, kIdNumber, kIdHeatTemp, kIdCoolTemp, kIdDeviatingHeight,
                                 kIdNotInLoad, kIdRoomHeight, kIdFlat, kIdLabelBlock});

    setSelectionHandler(kIdName, [this] { onNameTemplate(); });
    setSelectionHandler(kIdType, [this] { onRoomType(); });
    setClickHandler(kIdDeviatingHeight, [this] { onDeviatingHeight(); });
    setClickHandler(kIdChooseLabelBlock, [this] { onChooseLabelBlock(); });
    setClickHandler(kIdClearFlats, [this] { onClearFlats(); });
}

CDlgRoomData::~CDlgRoomData() = default;

CString CDlgRoomData::dialogsRegistryKey()
{
    const app::CApp* app = app::application();
    return (app ? app->getRegistryPath() : CString(app::kAppName)) + "\\Dialogs";
}

CString CDlgRoomData::proposeRoomNumber(const CString& lastNumber)
{
    if (lastNumber.IsEmpty())
        return "1";
    long n = 0;
    if (!roomDataPositiveInteger(lastNumber, n))
        return lastNumber;
    CString next;
    next.Format("%d", static_cast<int>(n + 1));
    return next;
}

BOOL CDlgRoomData::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kRoomDataInitFlags, app::translationModule());
    SetRegistryPath(dialogsRegistryKey(), "DlgRoomData_WndPos");
    RestorePosition(FALSE);

    CRoomCatalog& catalog = CRoomCatalog::instance();
    (void)catalog.Load(roomCatalogShippedPath());

    m_nameCombo.ResetContent();
    for (std::size_t i = 0; i < catalog.templates().size(); ++i) {
        const int at =
            m_nameCombo.AddString(roomDataTranslatedDataText(catalog.templates()[i].name));
        m_nameCombo.SetItemData(at, static_cast<DWORD_PTR>(i));
    }
    m_typeCombo.ResetContent();
    for (const tRoomType& type : catalog.types())
        m_typeCombo.AddString(roomDataTranslatedDataText(type.name));
    selectTypeEntry(catalog.FindTypeIndex(m_roomData.m_roomTypeCode));

    std::vector<CString> flats = splitRoomDataList(
        CRegUtil::GetProfileStringCurUser(dialogsRegistryKey(), kFlatListValue), "||");
    if (!m_roomData.m_flatName.IsEmpty()) {
        bool listed = false;
        for (const CString& flat : flats)
            listed = listed || flat == m_roomData.m_flatName;
        if (!listed)
            flats.push_back(m_roomData.m_flatName);
    }
    m_flatCombo.ResetContent();
    for (const CString& flat : flats)
        m_flatCombo.AddString(flat);

    TARVEXVARS* store = app::vars();
    if (m_roomData.m_roomName.IsEmpty() && store) {
        // A new room starts from what was entered last; a key not stored yet leaves the default.
        store->get("ROOMDATA_NAME", m_roomData.m_roomName, 1);
        store->get("ROOMDATA_TYPE", m_roomData.m_roomTypeCode, 1);
        store->get("ROOMDATA_APARTMENT", m_roomData.m_flatName, 1);
        store->get("ROOMDATA_HEATTEMP", m_roomData.m_heatingTemp, 1);
        store->get("ROOMDATA_COOLTEMP", m_roomData.m_coolingTemp, 1);
        store->get("ROOMDATA_HEIGHT", m_roomData.m_roomHeight, 1);
        selectTypeEntry(catalog.FindTypeIndex(m_roomData.m_roomTypeCode));
    }
    if (m_roomData.m_roomNumber.IsEmpty()) {
        // Only a room without a number is offered the next one: a room that has a number keeps
        // it, or every edit of room 7 would renumber it to 8.
        CString last;
        if (store)
            store->get("ROOMDATA_NUMBER", last, 0);
        m_roomData.m_roomNumber = proposeRoomNumber(last);
    }

    if (CWnd* labelEdit = GetDlgItem(kIdLabelBlock))
        labelEdit->EnableWindow(FALSE); // read-only: the block is chosen with "..."
    AdjustControlWidths({kIdDeviatingHeight});
    CRect rect;
    CRect button;
    if (GetDlgItemRect(kIdFlat, rect) && GetDlgItemRect(kIdClearFlats, button))
        MoveControl(kIdClearFlats, CRect(button.left, rect.top, button.right, rect.bottom));
    if (GetDlgItemRect(kIdLabelBlock, rect) && GetDlgItemRect(kIdChooseLabelBlock, button))
        MoveControl(kIdChooseLabelBlock, CRect(button.left, rect.top, button.right, rect.bottom));
    AddTooltip(kIdClearFlats, app::translate("Liste leeren"));
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRoomData::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Control(dx, kIdName, m_nameCombo);
    DDX_Control(dx, kIdType, m_typeCombo);
    DDX_Control(dx, kIdFlat, m_flatCombo);
    m_controls.exchange(dx);
    if (CWnd* height = GetDlgItem(kIdRoomHeight))
        height->EnableWindow(m_roomData.m_deviatingHeight != 0);
}

tvx::Status CDlgRoomData::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name)) {
        switch (control->GetDlgCtrlID()) {
        case kIdNumber:
        case kIdHeatTemp:
        case kIdCoolTemp:
        case kIdRoomHeight:
        case kIdName:
        case kIdFlat:
            OnModified();
            break;
        default:
            break;
        }
    }
    return status;
}

bool CDlgRoomData::selectTypeEntry(int catalogIndex)
{
    const auto& types = roomDataCatalog().types();
    if (catalogIndex < 0 || catalogIndex >= static_cast<int>(types.size()))
        return false;
    const CString text =
        roomDataTranslatedDataText(types[static_cast<std::size_t>(catalogIndex)].name);
    const int entry = m_typeCombo.FindStringExact(-1, text);
    if (entry == CB_ERR)
        return false;
    m_typeCombo.SetCurSel(entry);
    return true;
}

void CDlgRoomData::onNameTemplate()
{
    const int entry = m_nameCombo.GetCurSel();
    if (entry == CB_ERR)
        return;
    const auto& templates = roomDataCatalog().templates();
    const auto index = static_cast<std::size_t>(m_nameCombo.GetItemData(entry));
    if (index >= templates.size())
        return;
    const int typeIndex = roomDataCatalog().FindTypeIndex(templates[index].code);
    if (typeIndex < 0)
        return;
    // What else the user typed so far is read first, so that the refresh keeps it.
    UpdateData(TRUE);
    m_nameCombo.GetLBText(entry, m_roomData.m_roomName);
    if (selectTypeEntry(typeIndex))
        onRoomType();
    else
        UpdateData(FALSE);
}

void CDlgRoomData::onRoomType()
{
    const int entry = m_typeCombo.GetCurSel();
    const auto& types = roomDataCatalog().types();
    if (entry < 0 || entry >= static_cast<int>(types.size()))
        return;
    UpdateData(TRUE);
    const tRoomType& type = types[static_cast<std::size_t>(entry)];
    m_roomData.m_heatingTemp = type.heatingTemp;
    m_roomData.m_coolingTemp = 24.0;
    m_roomData.m_roomTypeCode = type.code;
    UpdateData(FALSE);
}

void CDlgRoomData::onDeviatingHeight()
{
    OnModified();
    if (m_roomData.m_deviatingHeight != 0)
        if (CWnd* height = GetDlgItem(kIdRoomHeight))
            height->SetFocus();
}

void CDlgRoomData::onChooseLabelBlock()
{
    CString filter;
    filter.Format("%s (*.dwg)|*.dwg|", app::translate("Zeichnungsdateien").GetString());
    const CString title = app::translate("Raumbeschrifter zeigen");
    const CString initial = getRoomLabelBlockPath();
    CFileDialog chooser(TRUE, "dwg", initial.GetString(), OFN_HIDEREADONLY | OFN_ENABLESIZING,
                        filter.GetString(), this);
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    UpdateData(TRUE);
    CString path = chooser.GetPathName();
    const std::string folder = getModuleFolder().str();
    const std::string chosen = path.str();
    if (!folder.empty()) {
        for (std::size_t at = 0; at + folder.size() <= chosen.size(); ++at) {
            if (strncasecmp(chosen.c_str() + at, folder.c_str(), folder.size()) == 0) {
                std::string rest = chosen.substr(at + folder.size());
                while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
                    rest.erase(rest.begin());
                path = rest.c_str();
                break;
            }
        }
    }
    m_labelBlockChanged = path != m_labelBlock ? 1 : 0;
    m_labelBlock = path;
    UpdateData(FALSE);
}

void CDlgRoomData::onClearFlats()
{
    if (AfxMessageBox(app::translate("Soll die Liste geleert werden?"),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return;
    m_flatCombo.ResetContent();
    CRegUtil::WriteProfileStringCurUser(dialogsRegistryKey(), kFlatListValue, "");
}

void CDlgRoomData::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);

    if (TARVEXVARS* store = app::vars()) {
        store->make_set("ROOMDATA_NAME", m_roomData.m_roomName, 1);
        store->make_set("ROOMDATA_TYPE", m_roomData.m_roomTypeCode, 1);
        store->make_set("ROOMDATA_NUMBER", m_roomData.m_roomNumber, 0);
        store->make_set("ROOMDATA_APARTMENT", m_roomData.m_flatName, 1);
        store->make_set("ROOMDATA_HEATTEMP", m_roomData.m_heatingTemp, 1);
        store->make_set("ROOMDATA_COOLTEMP", m_roomData.m_coolingTemp, 1);
        store->make_set("ROOMDATA_HEIGHT", m_roomData.m_roomHeight, 1);
        store->make_set("GM_ROOM_LABEL_BLOCK", m_labelBlock, 1);
    }

    m_roomData.m_flatName.Trim();
    std::vector<CString> flats;
    for (int i = 0; i < m_flatCombo.GetCount(); ++i) {
        CString text;
        m_flatCombo.GetLBText(i, text);
        flats.push_back(text);
    }
    if (!m_roomData.m_flatName.IsEmpty()) {
        int at = -1;
        for (std::size_t i = 0; i < flats.size() && at < 0; ++i)
            if (flats[i] == m_roomData.m_flatName)
                at = static_cast<int>(i);
        if (at > 0)
            flats.erase(flats.begin() + at);
        if (at != 0)
            flats.insert(flats.begin(), m_roomData.m_flatName);
    }
    CRegUtil::WriteProfileStringCurUser(dialogsRegistryKey(), kFlatListValue,
                                        joinStrings(flats, "||"));
}

} // namespace housedesk::building
