// The manifold's configuration and data dialogs.
#include "plantools/pipes2d/VerteilerSettingsDialogs.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/DialogTexts.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cstdio>
#include <string>

namespace pp = plantools::pipes2d;

namespace {

CString trSettings(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

// Meant for short numbers and sizes: text beyond 127 characters is cut off.
template <typename... Args> std::string formatSettings(const char* pattern, Args... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// The index in this array is the value of tVerteilerAufbau::kind. The kind combo is filled in this
// order and its selection index is stored as the kind, so the entries must not be reordered or
// sorted.
const char* const kKindNames[] = {"Rundrohrverteiler", "Kompaktverteiler",
                                  "Kompaktverteiler mit Zwischenisolierung"};

} // namespace

// Edits copies of the settings: OnInitDialog() loads them from the composition and OnOK() writes
// them back, so cancelling leaves the composition as it was.
CDlgVerteilerConfig::CDlgVerteilerConfig(CWnd* parent, tVerteilerAufbau& aufbau)
    : CDialogExt(kTemplateId, parent), m_aufbau(aufbau)
{
    setDialogName("DlgVerteilerConfig");
    using mfc::ControlKind;
    pp::addDialogTexts(
        *this, "Verteiler-Konfiguration",
        {{"ResthoeheText", "Resthöhe über letztem Bauteil"},
         {"StutzenabstandText", "lichter Abstand zwischen 2 Stutzen (Flanschen) in mm"},
         {"RandabstandText", "Abstand vom Verteilerbalken-Rand zum ersten Stutzen"},
         {"DichtungText", "Dichtungsstärke"},
         {"SchweissspaltText", "Schweißspalt"}});
    using Dlg = CDlgVerteilerConfig;
    // Ties each control to its member. DoDataExchange() runs these bindings in both directions, so
    // a new field needs an entry here besides its lines in OnInitDialog() and OnOK().
    m_controls.declare({
        {kRest, "Resthoehe", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_rest)},
        {kClear, "Stutzenabstand", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_clear)},
        {kEdge, "Randabstand", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_edge)},
        {kGasket, "Dichtung", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_gasket)},
        {kWeld, "Schweissspalt", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_weld)},
        {kPositions, "Positionsnummern", ControlKind::CheckBox, trSettings("Positionsnummern"),
         mfc::exchange(DDX_Check, &Dlg::m_positions)},
    });
}

CDlgVerteilerConfig::~CDlgVerteilerConfig() = default;

// The base call comes first so that the controls exist before UpdateData(FALSE) fills them from
// the members.
BOOL CDlgVerteilerConfig::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    m_rest = m_aufbau.restHeight;
    m_clear = m_aufbau.clearDistance;
    m_edge = m_aufbau.edgeSetting;
    m_gasket = m_aufbau.gasket;
    m_weld = m_aufbau.weldGap;
    m_positions = m_aufbau.positionNumbers ? 1 : 0;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVerteilerConfig::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgVerteilerConfig::OnOK()
{
    // When an entry cannot be read, the dialog stays open and neither the composition nor the
    // stored settings change.
    if (!UpdateData(TRUE))
        return;
    m_aufbau.restHeight = m_rest;
    m_aufbau.clearDistance = m_clear;
    m_aufbau.edgeSetting = m_edge;
    m_aufbau.gasket = m_gasket;
    m_aufbau.weldGap = m_weld;
    m_aufbau.positionNumbers = m_positions;
    // The values are also kept as settings when a store is available; without one they apply to
    // this composition alone. No layout is computed here.
    if (TARVEXVARS* store = pp::pipeSettings()) {
        store->set("VERTEILER_RESTHOEHE", m_rest, 2);
        store->set("VERTEILER_STUTZENABSTAND", m_clear, 2);
        store->set("VERTEILER_RANDABSTAND", m_edge, 2);
        store->set("VERTEILER_DICHTUNG", m_gasket, 2);
        store->set("VERTEILER_SCHWEISSSPALT", m_weld, 2);
        store->set("VERTEILER_POSNUMMERN", m_positions, 2);
    }
    EndDialog(IDOK);
}

// Works partly on the live composition: choosing a kind or type changes it at once, while pressure
// stage, spread, velocity, consoles and the raster switch are stored only by OnOK(). A caller that
// wants cancelling to undo the kind and type must keep a copy.
CDlgVerteilerDaten::CDlgVerteilerDaten(CWnd* parent, tVerteilerAufbau& aufbau)
    : CDialogExt(kTemplateId, parent), m_aufbau(aufbau)
{
    setDialogName("DlgVerteilerDaten");
    using mfc::ControlKind;
    pp::addDialogTexts(*this, "Verteiler - Daten",
                       {{"VerteilertypText", "Verteilertyp"},
                        {"DruckstufeText", "Druckstufe"},
                        {"GroessterStutzenText", "größter Stutzen :"},
                        {"SpreizungText", "Spreizung [K]"},
                        {"GeschwindigkeitText", "Geschwindigkeit [m/s]"},
                        {"GesamtleistungText", "aktuelle Gesamtleistung"},
                        {"GesamtleistungEinheit", "[kW]"},
                        {"DurchsatzM3hEinheit", "[m3/h]"},
                        {"DurchsatzLsEinheit", "[l/s]"},
                        {"KonsolenText", "Standkonsolen"},
                        {"KonsolenHoeheText", "Höhe"},
                        {"KonsolenHoeheEinheit", "[mm]"},
                        {"KonsolenAnzahlText", "Anzahl"},
                        {"GesamthoeheText", "aktuelle Verteiler-Gesamthöhe :"},
                        {"GesamthoeheEinheit", "[mm]"}});
    using Dlg = CDlgVerteilerDaten;
    // Entries without an exchange are outside UpdateData(): the combos are read by their selection
    // index and the static texts are set by hand.
    m_controls.declare({
        {kKind, "Verteilertyp", ControlKind::Combo},
        {kPn, "Druckstufe", ControlKind::Combo},
        {kType, "Typ", ControlKind::Combo},
        {kRaster, "Raster", ControlKind::CheckBox, trSettings("Raster"),
         mfc::exchange(DDX_Check, &Dlg::m_fixedRaster)},
        {kRasterText, "RasterWert", ControlKind::Static},
        {kLargest, "GroessterStutzen", ControlKind::Static},
        {kSpread, "Spreizung", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_spread)},
        {kVelocity, "Geschwindigkeit", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_velocity)},
        {kLoad, "Gesamtleistung", ControlKind::Static},
        {kFlowM3h, "DurchsatzM3h", ControlKind::Static},
        {kFlowLs, "DurchsatzLs", ControlKind::Static},
        {kConsoleHeight, "KonsolenHoehe", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_consoleHeight)},
        {kConsoleCount, "KonsolenAnzahl", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_consoleCount, 0, 10)},
        {kTotalHeight, "Gesamthoehe", ControlKind::Static},
    });
    setSelectionHandler(kKind, [this] { onKindChanged(); });
    setSelectionHandler(kType, [this] { onTypeChanged(); });
}

CDlgVerteilerDaten::~CDlgVerteilerDaten() = default;

BOOL CDlgVerteilerDaten::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(kKind));
    for (const char* name : kKindNames)
        kinds->AddString(trSettings(name).GetString());
    // The stored name is the translated one, so it is found only in the same language. If it is
    // missing, nothing is selected and onKindChanged() keeps the kind. If it names another kind
    // than m_aufbau.kind, opening the dialog acts like a change of kind.
    kinds->SetCurSel(kinds->FindStringExact(-1, m_aufbau.kindName.GetString()));
    auto* pns = dynamic_cast<CComboBox*>(GetDlgItem(kPn));
    for (const char* pn : {"6", "10", "16"})
        pns->AddString(pn);
    // A pressure stage other than 6, 10 or 16 leaves the combo without a selection, and OnOK()
    // then keeps the stored value.
    pns->SetCurSel(pns->FindStringExact(-1, std::to_string(m_aufbau.pn).c_str()));
    SetDlgItemText(kLoad, formatSettings("%.0f", m_aufbau.load).c_str());
    SetDlgItemText(kFlowLs, formatSettings("%.2f", m_aufbau.flowLs).c_str());
    SetDlgItemText(kFlowM3h, formatSettings("%.2f", m_aufbau.flowM3h).c_str());
    m_spread = m_aufbau.spread;
    m_velocity = m_aufbau.velocity;
    m_consoleHeight = m_aufbau.consoleHeight;
    m_consoleCount = m_aufbau.consoleCount;
    m_fixedRaster = m_aufbau.fixedRaster;
    UpdateData(FALSE);
    // Fills the type list and the computed fields for the first time. It must follow the kind
    // selection above, which it reads back.
    onKindChanged();
    return TRUE;
}

void CDlgVerteilerDaten::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

// Brings the composition to the selected kind, then rebuilds the type list. The reset of capacity
// and type runs only on a real change, so the first call from OnInitDialog() keeps the type when
// the selected kind matches the stored one.
void CDlgVerteilerDaten::onKindChanged()
{
    const int kind = dynamic_cast<CComboBox*>(GetDlgItem(kKind))->GetCurSel();
    if (kind >= 0 && kind != m_aufbau.kind) {
        m_aufbau.kind = kind;
        // The type chosen so far is one of the other kind: its capacity says nothing here, and
        // a body of the other kind cannot be drawn. A type of this kind for the load is chosen.
        m_aufbau.capacity = 0.0;
        m_aufbau.bodyDn = 0;
        // A negative result means no row was chosen, and typeRow then stays as it was.
        if (const int row = reselectVerteilerType(m_aufbau); row >= 0)
            m_aufbau.typeRow = row;
    }
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kType));
    types->ResetContent();
    // typeRows holds 20 rows for each kind: 0 to 19 for kind 1, 20 to 39 for kind 2 and 40 to 59
    // for kind 0. onTypeChanged() uses the same split.
    const int first = m_aufbau.kind == 0 ? 40 : (m_aufbau.kind == 2 ? 20 : 0);
    for (int i = first; i < first + 20; ++i) {
        const auto& row = m_aufbau.typeRows[i].values;
        // Unused rows are left out of the list. onTypeChanged() takes the list index as the row
        // offset, so the used rows must stand without gaps at the start of their block.
        if (row[0] <= 0)
            continue;
        // refreshTypeFields() finds the current type again by this exact text, so both places must
        // keep the same format.
        types->AddString(m_aufbau.kind == 0 ? formatSettings("DN%d", row[0]).c_str()
                                            : formatSettings("%dx%d", row[0], row[1]).c_str());
    }
    refreshTypeFields(true);
}

void CDlgVerteilerDaten::onTypeChanged()
{
    // Nothing is selected when the index is negative, and the composition then keeps its type.
    const int row = dynamic_cast<CComboBox*>(GetDlgItem(kType))->GetCurSel();
    if (row < 0)
        return;
    m_aufbau.typeRow = row;
    const int first = m_aufbau.kind == 0 ? 40 : (m_aufbau.kind == 2 ? 20 : 0);
    // For kind 2 and the fourth list entry this is row 20 + 3 = 23. Its first value is the DN for
    // a round pipe, or its first two are width and height for a compact body.
    const auto& values = m_aufbau.typeRows[first + row].values;
    if (m_aufbau.kind == 0)
        readRundrohrTypeRow(m_aufbau, values[0]);
    else
        readKompaktTypeRow(m_aufbau, m_aufbau.kind, values[0], values[1]);
    // The capacity check is left out for a type the user picked; onKindChanged() asks for it.
    refreshTypeFields(false);
}

// Recomputes and then shows the result. The capacity check has to run before the layout, and the
// layout before the fields are filled, since the total height and the other values shown are read
// from the composition afterwards.
void CDlgVerteilerDaten::refreshTypeFields(bool checkCapacity)
{
    if (checkCapacity)
        checkVerteilerCapacity(m_aufbau);
    computeVerteilerLayout(m_aufbau);
    SetDlgItemText(kTotalHeight, formatSettings("%.0f", m_aufbau.totalHeight).c_str());
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kType));
    std::string raster;
    if (m_aufbau.kind == 0) {
        // Selects the type by its text rather than by typeRow; a size that is not in the list
        // leaves the combo without a selection.
        types->SetCurSel(
            types->FindStringExact(-1, formatSettings("DN%d", m_aufbau.bodyDn).c_str()));
    } else {
        raster = formatSettings("%d", m_aufbau.raster);
        types->SetCurSel(types->FindStringExact(
            -1, formatSettings("%dx%d", m_aufbau.compactWidth, m_aufbau.compactHeight).c_str()));
    }
    SetDlgItemText(kLargest, formatSettings("DN%d", m_aufbau.largestDn).c_str());
    // A raster of -1 stands for no raster: the value field is emptied and the checkbox disabled.
    const bool noRaster = raster == "-1";
    SetDlgItemText(kRasterText, raster == "-1" ? "" : raster.c_str());
    GetDlgItem(kRaster)->EnableWindow(!noRaster);
    // Console entries typed but not yet confirmed are replaced by the composition's values
    // whenever the kind or type changes.
    m_consoleCount = m_aufbau.consoleCount;
    m_consoleHeight = m_aufbau.consoleHeight;
    // Set one by one, because UpdateData(FALSE) would also write the old members over a spread or
    // velocity the user has typed but not confirmed.
    SetDlgItemInt(kConsoleCount, static_cast<UINT>(m_consoleCount));
    SetDlgItemInt(kConsoleHeight, static_cast<UINT>(m_consoleHeight));
}

void CDlgVerteilerDaten::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The kind is already in the composition from onKindChanged(); only its translated name is
    // stored here, in the form OnInitDialog() looks up.
    const int kind = m_aufbau.kind;
    m_aufbau.kindName =
        trSettings(kind == 1 ? kKindNames[1] : (kind == 2 ? kKindNames[2] : kKindNames[0]));
    // Turns the list index back into the pressure stage, so it must match the order 6, 10, 16 in
    // OnInitDialog(): index 1 gives 10. Without a selection the old value stays.
    if (const int pn = dynamic_cast<CComboBox*>(GetDlgItem(kPn))->GetCurSel(); pn >= 0)
        m_aufbau.pn = pn == 0 ? 6 : (pn == 1 ? 10 : 16);
    // These values are stored after the last layout run of this dialog, and none follows here.
    m_aufbau.consoleCount = m_consoleCount;
    m_aufbau.consoleHeight = m_consoleHeight;
    m_aufbau.fixedRaster = m_fixedRaster;
    m_aufbau.velocity = m_velocity;
    m_aufbau.spread = m_spread;
    EndDialog(IDOK);
}
