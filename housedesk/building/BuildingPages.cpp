// The north arrow and the drawing-mode page.
#include "housedesk/building/BuildingPages.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/mfc/CDataExchange.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace housedesk::building {
namespace {

// Two modeless pages read settings from the variable store when they load their controls and write
// the user's choice back. On the compass page, a radio click or a typed angle stores NORDWINKEL,
// and a reload then redraws the letters from the store. The typed route leaves the angle text
// alone, which the id of the last command decides. The drawing-mode page writes its settings
// inside the data exchange itself. Both pages are made by one shared factory template.
constexpr UINT kNordpfeilInitFlags = 15000u << 16;
constexpr DWORD kDrawingModeInitFlags = 0x3A9D0000;
constexpr int kNordpfeilHeadingId = 1561;
constexpr int kNordpfeilUnitId = 1563;

// Makes a page of the class with the module's resources, as the desktop's factories do.
template <typename Page> int buildingCreatePage(CWnd*& page, CWnd* parent)
{
    // The scope has to outlive both the constructor and Create, so that the page is built with the
    // module's resources.
    app::ModuleResourceScope resources;
    auto* made = new Page(nullptr);
    // On failure the object is deleted here and the caller gets a null page with result 0, so no
    // pointer to a dead page gets out.
    if (!made->Create(Page::kTemplateId, parent)) {
        delete made;
        page = nullptr;
        return 0;
    }
    page = made;
    return 1;
}

} // namespace

// ---- north arrow

CGebaeudeNordpfeilDlg::CGebaeudeNordpfeilDlg(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgGebaeudeNordpfeil");
    using mfc::ControlKind;
    AddControl(kNordpfeilHeadingId, "Ueberschrift", ControlKind::Static, "Nordrichtung einstellen");
    // Labels and radios share one index: label i and radio i stand for the same direction, shown
    // to the user as i + 1.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "Beschriftung" + std::to_string(i + 1);
        AddControl(kLabelIds[i], name.c_str(), ControlKind::Static, std::to_string(i + 1).c_str());
    }
    for (int i = 0; i < 8; ++i) {
        const std::string name = "Richtung" + std::to_string(i + 1);
        // Only the first radio opens a group. DDX_Radio counts within that group, so the loop must
        // keep the order of kRadioIds, whose ids do not ascend.
        AddControl(kRadioIds[i], name.c_str(), ControlKind::Radio, "", i == 0);
        const int id = kRadioIds[i];
        setClickHandler(id, [this, id] {
            // Must be set before onRadio, whose reload checks this id to decide whether the angle
            // box is rewritten.
            m_lastCommandId = id;
            onRadio();
        });
    }
    AddControl(kIdCompassAngle, "Altgrad", ControlKind::Edit);
    AddControl(kNordpfeilUnitId, "AltgradText", ControlKind::Static, "Altgrad");
}

CGebaeudeNordpfeilDlg::~CGebaeudeNordpfeilDlg() = default;

int CGebaeudeNordpfeilDlg::CreateWnd(CWnd*& page, CWnd* parent)
{
    return buildingCreatePage<CGebaeudeNordpfeilDlg>(page, parent);
}

BOOL CGebaeudeNordpfeilDlg::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kNordpfeilInitFlags, app::translationModule());
    return TRUE;
}

CString CGebaeudeNordpfeilDlg::formatCompassDegrees(double northAngle)
{
    const double degrees = toCompassAngle(northAngle) * 180.0 / std::numbers::pi;
    CString text;
    // Halves round up, and "%f" then gives six decimals: 89.6 becomes "90.000000".
    text.Format("%f", std::floor(degrees + 0.5));
    std::string s = text.str();
    // Stripping stops at the decimal point, so zeros of the whole number survive: "90.000000"
    // becomes "90." and then "90", and "0.000000" becomes "0".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return CString(s.c_str());
}

void CGebaeudeNordpfeilDlg::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* store = app::vars();
    if (!dx->m_bSaveAndValidate) {
        // Without a store the angle falls back to a quarter turn, pi / 2.
        m_northAngle =
            store ? store->getDouble("NORDWINKEL", 2, std::numbers::pi / 2) : std::numbers::pi / 2;
        // Directions count from 1 and radios from 0. A direction of 0 would give -1, for which no
        // letters are placed.
        m_radioIndex = CGebaeudeStruktur::directionFromAngle(m_northAngle) - 1;
        // N on the chosen direction, then O, S and W every second position clockwise.
        static const char* const kLetters[4] = {"@Himmelsrichtung@N", "@Himmelsrichtung@O",
                                                "@Himmelsrichtung@S", "@Himmelsrichtung@W"};
        // Just four of the eight labels get a letter, so the old ones are emptied first or they
        // would remain after a turn.
        for (auto& label : m_labels)
            label.Empty();
        if (m_radioIndex >= 0)
            for (int k = 0; k < 4; ++k)
                m_labels[(m_radioIndex + 2 * k) % 8] = app::translate(kLetters[k]);
    }
    DDX_Radio(dx, kRadioIds[0], m_radioIndex);
    if (!dx->m_bSaveAndValidate) {
        // An angle just typed stays as entered: 12.4 is not replaced by the rounded 12. After a
        // radio click, or on the first load, the box is filled from the angle.
        if (m_lastCommandId != kIdCompassAngle)
            SetDlgItemText(kIdCompassAngle, formatCompassDegrees(m_northAngle));
        for (int i = 0; i < 8; ++i)
            SetDlgItemText(kLabelIds[i], m_labels[i]);
    }
}

void CGebaeudeNordpfeilDlg::onRadio()
{
    if (!UpdateData(TRUE))
        return;
    // The store is written before the reload, because loading takes the angle from the store and
    // would otherwise bring back the old direction.
    if (TARVEXVARS* store = app::vars())
        store->set("NORDWINKEL", CGebaeudeStruktur::angleFromDirection(m_radioIndex + 1), 2);
    UpdateData(FALSE);
}

void CGebaeudeNordpfeilDlg::onAngleEntered()
{
    CString text;
    GetDlgItemText(kIdCompassAngle, text);
    // atof yields 0 for text without a leading number, so an empty box counts as 0 degrees. It
    // also accepts "inf" and "nan", which the next check keeps out of the store.
    const double degrees = std::atof(text.GetString());
    if (!std::isfinite(degrees))
        return;
    m_lastCommandId = kIdCompassAngle;
    // The same conversion serves both ways, here from compass to stored angle and in
    // formatCompassDegrees back again. The value is stored unrounded.
    m_northAngle = toCompassAngle(degrees * std::numbers::pi / 180.0);
    if (TARVEXVARS* store = app::vars())
        store->set("NORDWINKEL", m_northAngle, 2);
    UpdateData(FALSE);
}

tvx::Status CGebaeudeNordpfeilDlg::setControlValue(const std::string& name,
                                                   const std::string& value)
{
    // The base class sets the text first, since onAngleEntered reads it back from the control. If
    // that fails, the stored angle stays untouched.
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kIdCompassAngle)
        onAngleEntered();
    return status;
}

// ---- drawing mode

CDlgDrawingMode::CDlgDrawingMode(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgDrawingMode");
    using mfc::ControlKind;
    AddControl(1580, "Zeichnungstyp", ControlKind::Static, "Zeichnungstyp");
    // The order of the two radios defines m_mode: the first is 0, the second 1.
    AddControl(kIdSideBySide, "Nebeneinander", ControlKind::Radio, "Geschosse \"nebeneinander\"",
               true);
    AddControl(kIdStacked, "Uebereinander", ControlKind::Radio, "Geschosse \"übereinander\"");
    AddControl(1581, "NebeneinanderText", ControlKind::Static,
               "Die einzelnen Geschoss-\nzeichnungen eines Gebäudes sind nebeneinander "
               "platziert.");
    AddControl(1582, "UebereinanderText", ControlKind::Static,
               "Die einzelnen Geschoss-\nzeichnungen sind in der korrekten Geschosshöhe  "
               "übereinander angeordnet.");
    setClickHandler(kIdSideBySide, [this] { OnModified(); });
    setClickHandler(kIdStacked, [this] { OnModified(); });
}

CDlgDrawingMode::~CDlgDrawingMode() = default;

int CDlgDrawingMode::CreateWnd(CWnd*& page, CWnd* parent)
{
    return buildingCreatePage<CDlgDrawingMode>(page, parent);
}

BOOL CDlgDrawingMode::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kDrawingModeInitFlags, app::translationModule());
    return TRUE;
}

void CDlgDrawingMode::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* store = app::vars();
    if (!dx->m_bSaveAndValidate && store)
        m_mode = store->getInt("GM_DRAWING_MODE", 2, INT_MAX);
    DDX_Radio(dx, kIdSideBySide, m_mode);
    // Any value but 0 or 1, such as the -1 of a group with no radio chosen, leaves both settings
    // as they were.
    if (dx->m_bSaveAndValidate && store && (m_mode == 0 || m_mode == 1)) {
        store->set("GM_DRAWING_MODE", m_mode, 2);
        // The two settings change together: mode 1 goes with drawing type 2, mode 0 with type 0.
        store->set("FR3D_ZEICHNUNGSTYP", m_mode == 1 ? 2 : 0, 2);
        // Stacked, the current storey's floor is the plane new work stands on; side by side,
        // every storey's floor lies at 0.
        frame3d::applyStoreyPlane();
    }
}

} // namespace housedesk::building
