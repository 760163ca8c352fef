// The dimensioning aid's three dialogs.
#include "plantools/ducts2d/CDlgDimHelp.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/DialogTexts.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace pp = plantools::pipes2d;
using mfc::ControlKind;

namespace {

Kanal2d::tDuctMaterial& dimHelpMaterial()
{
    static Kanal2d::tDuctMaterial lists;
    return lists;
}

CComboBox* dimHelpCombo(const CWnd& dialog, int id)
{
    return dynamic_cast<CComboBox*>(dialog.GetDlgItem(id));
}

// A refusal of the aid: the stop icon, the focus on the field to mend.
void dimHelpMessage(CWnd& dialog, const char* text, int focus)
{
    pp::pipeStopBox(pp::pipeTranslate(text));
    if (CWnd* control = dialog.GetDlgItem(focus))
        control->SetFocus();
}

void fillDimHelpList(CComboBox* box, const Kanal2d::tSizeList& list)
{
    if (!box)
        return;
    box->ResetContent();
    const int n = Kanal2d::sizeCount(list);
    for (int i = 0; i < n; ++i)
        box->AddString(std::to_string(list[i]).c_str());
    if (n > 0)
        box->SetCurSel(0);
}

} // namespace

// --- CDlgDimHelp --------------------------------------------------------------------------------

CDlgDimHelp::tSavedChoices& CDlgDimHelp::savedChoices()
{
    static tSavedChoices choices;
    return choices;
}

const Kanal2d::tDuctMaterial& CDlgDimHelp::material()
{
    return dimHelpMaterial();
}

CDlgDimHelp::CDlgDimHelp(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgDimHelp");
    pp::addDialogTexts(*this, "Dimensionierung",
                       {{"AbmessungenText", "Abmessungen"},
                        {"GeschwindigkeitText", "Geschwindigkeit"},
                        {"VolumenstromText", "Volumenstrom"}});
    using Dlg = CDlgDimHelp;
    const std::string calc = pp::pipeTranslate("Berechnen");
    m_controls.declare({
        {kHeight, "Hoehe", ControlKind::Combo},
        {kHeightFixed, "HoeheFest", ControlKind::CheckBox, pp::pipeTranslate("fest"),
         mfc::exchange(DDX_Check, &Dlg::m_heightFixed)},
        {kWidth, "Breite", ControlKind::Combo},
        {kWidthFixed, "BreiteFest", ControlKind::CheckBox, pp::pipeTranslate("fest"),
         mfc::exchange(DDX_Check, &Dlg::m_widthFixed)},
        {kDiameter, "Durchmesser", ControlKind::Combo},
        {kEquivalent, "Glw", ControlKind::CheckBox, pp::pipeTranslate("glw."),
         mfc::exchange(DDX_Check, &Dlg::m_equivalent)},
        {kVelocity, "Geschwindigkeit", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_velocity, 0.0, 100.0)},
        {kAirFlow, "Volumenstrom", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_airFlow, 0, 500000)},
        {kCalcDimensions, "BerechnenAbmessungen", ControlKind::Button, calc},
        {kCalcVelocity, "BerechnenGeschwindigkeit", ControlKind::Button, calc},
        {kCalcAirFlow, "BerechnenVolumenstrom", ControlKind::Button, calc},
    });
    // The dialog's own exchange order: the 'glw.' switch after the two values.
    m_controls.setExchangeOrder({kHeightFixed, kWidthFixed, kVelocity, kAirFlow, kEquivalent});
    setClickHandler(kCalcDimensions, [this] { OnCalcDimensions(); });
    setClickHandler(kCalcVelocity, [this] { OnCalcVelocity(); });
    setClickHandler(kCalcAirFlow, [this] { OnCalcAirFlow(); });
    setClickHandler(kEquivalent, [this] { OnEquivalent(); });
}

BOOL CDlgDimHelp::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    Kanal2d::tDuctMaterial& lists = dimHelpMaterial();
    if (!Kanal2d::readDuctMaterialFile(pp::pipeStandardDataFolder(), lists)) {
        // The dialog stays open, but without sizes there is nothing to choose.
        lists.clear();
        pp::pipeStopBox(pp::pipeTranslate("Materialdatei konnte nicht geladen werden!"));
        return FALSE;
    }
    fillDimHelpList(dimHelpCombo(*this, kHeight), lists.edges);
    fillDimHelpList(dimHelpCombo(*this, kWidth), lists.edges);
    fillDimHelpList(dimHelpCombo(*this, kDiameter), lists.diameters);
    const tSavedChoices& saved = savedChoices();
    m_heightFixed = saved.heightFixed;
    m_widthFixed = saved.widthFixed;
    m_airFlow = saved.airFlow;
    m_velocity = saved.velocity;
    m_equivalent = saved.equivalent;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgDimHelp::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

int CDlgDimHelp::selectedSize(int box) const
{
    const CComboBox* list = dimHelpCombo(*this, box);
    const int index = list ? list->GetCurSel() : -1;
    if (index < 0 || index >= Kanal2d::kMaterialListSize)
        return 0;
    const Kanal2d::tDuctMaterial& lists = dimHelpMaterial();
    return box == kDiameter ? lists.diameters[index] : lists.edges[index];
}

void CDlgDimHelp::selectSize(int box, int value)
{
    CComboBox* list = dimHelpCombo(*this, box);
    if (!list || value <= 0)
        return;
    const Kanal2d::tSizeList& sizes =
        box == kDiameter ? dimHelpMaterial().diameters : dimHelpMaterial().edges;
    const int n = Kanal2d::sizeCount(sizes);
    for (int i = 0; i < n; ++i)
        if (sizes[i] == value) {
            list->SetCurSel(i);
            return;
        }
}

double CDlgDimHelp::chosenCrossSection()
{
    const double area = Kanal2d::ductCrossSection(selectedSize(kHeight), selectedSize(kWidth),
                                                  selectedSize(kDiameter));
    if (!(area > 0.0))
        dimHelpMessage(*this, "Ungültiger Querschnitt!", kHeight);
    return area;
}

void CDlgDimHelp::OnCalcVelocity()
{
    if (!UpdateData(TRUE))
        return;
    const double area = chosenCrossSection();
    if (!(area > 0.0))
        return;
    if (m_airFlow <= 0) {
        dimHelpMessage(*this, "Ungültige Luftmenge!", kAirFlow);
        return;
    }
    m_velocity = Kanal2d::ductVelocity(m_airFlow, area);
    UpdateData(FALSE);
}

void CDlgDimHelp::OnCalcAirFlow()
{
    if (!UpdateData(TRUE))
        return;
    const double area = chosenCrossSection();
    if (!(area > 0.0))
        return;
    if (!(m_velocity > 0.0)) {
        dimHelpMessage(*this, "Ungültige Geschwindigkeit!", kVelocity);
        return;
    }
    m_airFlow = Kanal2d::ductAirFlow(area, m_velocity);
    UpdateData(FALSE);
}

void CDlgDimHelp::OnCalcDimensions()
{
    if (!UpdateData(TRUE))
        return;
    if (m_airFlow <= 0) {
        dimHelpMessage(*this, "Ungültige Luftmenge!", kAirFlow);
        return;
    }
    if (!(m_velocity > 0.0)) {
        dimHelpMessage(*this, "Ungültige Geschwindigkeit!", kVelocity);
        return;
    }
    const int height = selectedSize(kHeight);
    const int width = selectedSize(kWidth);
    // A fixed size needs a size to keep: without one the area cannot be divided by it.
    if ((m_heightFixed && height <= 0) || (m_widthFixed && width <= 0)) {
        dimHelpMessage(*this, "Ungültiger Querschnitt!", m_heightFixed ? kHeight : kWidth);
        return;
    }
    savedChoices().equivalent = m_equivalent ? 1 : 0;
    const Kanal2d::tDimensioning sizes =
        Kanal2d::dimensionDuct(dimHelpMaterial(), m_airFlow, m_velocity, m_heightFixed,
                               m_widthFixed, height, width, m_equivalent);
    selectSize(kHeight, sizes.height);
    selectSize(kWidth, sizes.width);
    selectSize(kDiameter, sizes.diameter);
    UpdateData(FALSE);
}

void CDlgDimHelp::OnEquivalent()
{
    if (!UpdateData(TRUE))
        return;
    if (m_airFlow > 0 && m_velocity > 0.0)
        OnCalcDimensions();
}

void CDlgDimHelp::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_resultHeight = selectedSize(kHeight);
    m_resultWidth = selectedSize(kWidth);
    m_resultDiameter = selectedSize(kDiameter);
    tSavedChoices& saved = savedChoices();
    saved.heightFixed = static_cast<short>(m_heightFixed);
    saved.widthFixed = static_cast<short>(m_widthFixed);
    saved.airFlow = m_airFlow;
    saved.velocity = m_velocity;
    EndDialog(IDOK);
}

// --- CDlgDimEtage -------------------------------------------------------------------------------

CDlgDimEtage::CDlgDimEtage(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgDimEtage");
    pp::addDialogTexts(*this, "Länge Etage", {{"WinkelText", "max. Winkel"}});
    m_controls.declare({
        {kAngle, "Winkel", ControlKind::Edit,
         mfc::exchange(DDX_Text, &CDlgDimEtage::m_angle, 5.0, 90.0)},
        {kLength, "Laenge", ControlKind::Edit, mfc::exchange(DDX_Text, &CDlgDimEtage::m_length)},
        {kOffsetText, "Versatz", ControlKind::Static},
        {kCalc, "Rechne", ControlKind::Button, pp::pipeTranslate("Rechne")},
    });
    setClickHandler(kCalc, [this] { OnCalculate(); });
}

BOOL CDlgDimEtage::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    m_angle = 45.0;
    CString text;
    text.Format("%.0f mm", m_offset);
    SetDlgItemText(kOffsetText, text);
    UpdateData(FALSE);
    OnCalculate();
    return TRUE;
}

void CDlgDimEtage::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgDimEtage::OnCalculate()
{
    if (!UpdateData(TRUE))
        return;
    m_length = Kanal2d::offsetPieceLength(m_angle, m_lead, m_inletWidth, m_outletWidth, m_offset);
    UpdateData(FALSE);
}

// --- CDlgDimUeb ---------------------------------------------------------------------------------

CDlgDimUeb::CDlgDimUeb(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgDimUeb");
    pp::addDialogTexts(*this, "Länge Übergänge", {{"WinkelText", "max. Winkel"}});
    m_controls.declare({
        {kAngle, "Winkel", ControlKind::Edit,
         mfc::exchange(DDX_Text, &CDlgDimUeb::m_angle, 5.0, 180.0)},
        {kLength, "Laenge", ControlKind::Edit, mfc::exchange(DDX_Text, &CDlgDimUeb::m_length)},
        {kInletText, "Eingang", ControlKind::Static},
        {kOutletText, "Ausgang", ControlKind::Static},
        {kCalc, "Rechne", ControlKind::Button, pp::pipeTranslate("Rechne")},
    });
    setClickHandler(kCalc, [this] { OnCalculate(); });
}

BOOL CDlgDimUeb::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    m_angle = 45.0;
    CString text;
    text.Format("%.0fx%.0f mm", m_inlet[0], m_inlet[1]);
    SetDlgItemText(kInletText, text);
    text.Format("%.0fx%.0f mm", m_outlet[0], m_outlet[1]);
    SetDlgItemText(kOutletText, text);
    UpdateData(FALSE);
    OnCalculate();
    return TRUE;
}

void CDlgDimUeb::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgDimUeb::OnCalculate()
{
    if (!UpdateData(TRUE))
        return;
    m_length = Kanal2d::transitionPieceLength(m_angle, m_lead, m_inlet[1], m_outlet[1]);
    UpdateData(FALSE);
}
