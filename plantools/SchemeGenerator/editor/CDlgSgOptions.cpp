#include "plantools/SchemeGenerator/editor/CDlgSgOptions.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"
#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/Einbauart.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"
#include "platform/namedvalues/CQxRnModuleExports.h"

#include <algorithm>
#include <memory>

using mfc::ControlKind;
using plantools::app::translate;

namespace {

constexpr UINT kSgOptionsTimer = 1024;

void sgOptionsConnModes(CWnd& dialog)
{
    dialog.AddControl(CDlgSgOptionsBase::kCollected, "Gesammelte Stranganbindung",
                      ControlKind::Radio, "Gesammelte Stranganbindung", true);
    dialog.AddControl(CDlgSgOptionsBase::kSingle, "Einzelne Stranganbindung", ControlKind::Radio,
                      "Einzelne Stranganbindung");
    dialog.AddControl(CDlgSgOptionsBase::kCrossTee, "Kreuz-T-Stueck", ControlKind::Radio,
                      "Kreuz-T-Stück");
    dialog.AddControl(CDlgSgOptionsBase::kSupplyChain, "Strangverteilleitung",
                      ControlKind::CheckBox, "Verbraucher an die Strangverteilleitung anbinden");
}

void sgOptionsSymbolDist(CWnd& dialog)
{
    // The template shows no text for the distance; this is ours.
    SgDialogs::addLabel(dialog, "SymbolabstandText", "Symbolabstand");
    dialog.AddControl(CDlgSgOptionsBase::kSymbolDist, "Symbolabstand", ControlKind::Edit);
    SgDialogs::addLabel(dialog, "SymbolabstandEinheit", "m");
}

void sgOptionsButtons(CWnd& dialog)
{
    dialog.AddControl(IDOK, "OK", ControlKind::Button, "OK");
    dialog.AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
}

} // namespace

// ---- Base ----

CDlgSgOptionsBase::CDlgSgOptionsBase(UINT templateId, UINT extension, CSgFiler* document,
                                     CWnd* parent)
    : CDialogExt(templateId, parent), m_document(document), m_extension(extension)
{
    setDialogName("Optionen");
    setClickHandler(kStrangMaterial, [this] { onMaterial(0); });
    setClickHandler(kKellerMaterial, [this] { onMaterial(1); });
    setClickHandler(kLabelDrawing, [this] { onLabelDrawing(); });
}

BOOL CDlgSgOptionsBase::OnInitDialog()
{
    SetWindowText("Optionen");
    DialogEx::OnInitDialog(this, m_extension, plantools::app::translationModule());
    m_settings = m_document->settings;
    fill();
    for (int id : {kCollected, kSingle, kCrossTee, kSheetFormat, kDrawLabels, kSupplyChain})
        if (has(id))
            AdjustControlWidths({id});
    return TRUE;
}

void CDlgSgOptionsBase::fill()
{
    UpdateData(FALSE);
    if (has(kStrangLabel))
        GetDlgItem(kStrangLabel)->EnableWindow(FALSE);
    if (has(kLabelHeight))
        GetDlgItem(kLabelHeight)->EnableWindow(m_settings.DrawSymbolLabels ? TRUE : FALSE);
    afterFill();
}

LRESULT CDlgSgOptionsBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kReload:
        // The copy is the document's again, so nothing is left to write back.
        m_settings = m_document->settings;
        m_changed = 0;
        fill();
        return 0;
    case kApply:
        apply();
        return 0;
    default:
        return mfc::MessageWindow::WindowProc(message, wParam, lParam);
    }
}

void CDlgSgOptionsBase::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    SG::tSettings& s = m_settings;
    int& connMode = dx->scratch<int>();
    connMode = s.StrangConnMode;
    double& symbolDist = dx->scratch<double>();
    symbolDist = s.SymbolDist;
    CString& label = dx->scratch<CString>();
    label = s.StrangLabel;
    int& drawLabels = dx->scratch<int>();
    drawLabels = s.DrawSymbolLabels;
    double& labelHeight = dx->scratch<double>();
    labelHeight = s.LabelFloorHeight;
    int& supplyChain = dx->scratch<int>();
    supplyChain = s.ConnectToSupplyChain;
    int& traceDist = dx->scratch<int>();
    traceDist = s.HorTraceDist;
    int& loop = dx->scratch<int>();
    loop = s.LoopConnection;
    int& branch = dx->scratch<int>();
    branch = s.SewerBranch;
    int& connPos = dx->scratch<int>();
    connPos = s.SewerConnPos;
    int& strangCirc = dx->scratch<int>();
    strangCirc = s.StrangCircValveType;
    int& storeyCirc = dx->scratch<int>();
    storeyCirc = s.StoreyCircValveType;
    double& textHeight = dx->scratch<double>();
    textHeight = s.LabelTextHeight;
    int& sheetFormat = dx->scratch<int>();
    sheetFormat = s.DrawSheetFormat;
    if (has(kCollected))
        DDX_Radio(dx, kCollected, connMode);
    if (has(kSymbolDist)) {
        DDX_Text(dx, kSymbolDist, symbolDist);
        DDV_MinMaxDouble(dx, symbolDist, 0.05, 5.0);
    }
    if (has(kStrangLabel))
        DDX_Text(dx, kStrangLabel, label);
    if (has(kDrawLabels))
        DDX_Check(dx, kDrawLabels, drawLabels);
    if (has(kLabelHeight))
        DDX_Text(dx, kLabelHeight, labelHeight);
    if (has(kSupplyChain))
        DDX_Check(dx, kSupplyChain, supplyChain);
    if (has(kTraceDist)) {
        DDX_Text(dx, kTraceDist, traceDist);
        DDV_MinMaxInt(dx, traceDist, 10, 1000);
    }
    if (has(kLoop))
        DDX_Check(dx, kLoop, loop);
    if (has(kBranchSingle))
        DDX_Radio(dx, kBranchSingle, branch);
    if (has(kUnderSlab))
        DDX_Radio(dx, kUnderSlab, connPos);
    if (has(kStrangCircThermo))
        DDX_Radio(dx, kStrangCircThermo, strangCirc);
    if (has(kStoreyCircThermo))
        DDX_Radio(dx, kStoreyCircThermo, storeyCirc);
    if (has(kTextHeight))
        DDX_Text(dx, kTextHeight, textHeight);
    if (has(kSheetFormat))
        DDX_Check(dx, kSheetFormat, sheetFormat);
    if (!dx->m_bSaveAndValidate || dx->failed())
        return;
    s.StrangConnMode = connMode;
    s.SymbolDist = symbolDist;
    s.DrawSymbolLabels = drawLabels;
    s.LabelFloorHeight = labelHeight;
    s.ConnectToSupplyChain = supplyChain;
    s.HorTraceDist = traceDist;
    s.LoopConnection = loop;
    s.SewerBranch = branch;
    s.SewerConnPos = connPos;
    s.StrangCircValveType = strangCirc;
    s.StoreyCircValveType = storeyCirc;
    s.LabelTextHeight = textHeight;
    s.DrawSheetFormat = sheetFormat;
}

tvx::Status CDlgSgOptionsBase::setControlValue(const std::string& name, const std::string& value)
{
    const tvx::Status status = CDialogExt::setControlValue(name, value);
    const CWnd* control = status.ok() ? findControl(name) : nullptr;
    if (!control)
        return status;
    const int id = control->GetDlgCtrlID();
    static const int tracked[] = {
        kCollected,        kSingle,       kCrossTee,         kSheetFormat,      kDrawLabels,
        kSupplyChain,      kLoop,         kStrangCircThermo, kStrangCircStatic, kStoreyCircThermo,
        kStoreyCircStatic, kBranchSingle, kBranchDouble,     kBranchAuto,       kBranchNoBevel,
        kUnderSlab,        kUnderCeiling, kSymbolDist,       kTextHeight,       kLabelHeight,
        kTraceDist};
    if (std::find(std::begin(tracked), std::end(tracked), id) != std::end(tracked))
        m_changed = 1;
    // The floor height can be entered only while the consumers are labelled.
    if (id == kDrawLabels && UpdateData(TRUE))
        fill();
    return status;
}

void CDlgSgOptionsBase::onMaterial(int mode)
{
    CDlgSgStrangSection dialog(m_document->getTrade(), &m_settings, this);
    dialog.setMode(mode);
    if (dialog.DoModal() == IDOK || dialog.changed())
        m_changed = 1;
}

void CDlgSgOptionsBase::onLabelDrawing()
{
    CString filter;
    filter.Format("%s (*.dwg)|*.dwg|", translate("Zeichnungsdateien").GetString());
    CFileDialog files(TRUE, "dwg", m_document->getStrangLabelPath(), 0x800004, filter, this);
    if (files.DoModal() != IDOK)
        return;
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getUserDataFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += "\\";
    m_settings.StrangLabel = UnCompleteFilePath(files.GetPathName(), folder + "Labels\\", "dwg");
    m_changed = 1;
    fill();
}

bool CDlgSgOptionsBase::apply()
{
    if (!m_changed)
        return true;
    if (!UpdateData(TRUE))
        return false;
    m_changed = 0;
    m_document->settings = m_settings;
    m_document->modified = 1;
    return true;
}

void CDlgSgOptionsBase::OnOK()
{
    if (apply())
        EndDialog(IDOK);
}

// ---- The trades ----

CDlgSgOptionsGas::CDlgSgOptionsGas(CSgFiler* document, CWnd* parent)
    : CDlgSgOptionsBase(IDD, 0xC280000, document, parent)
{
    sgOptionsConnModes(*this);
    sgOptionsSymbolDist(*this);
    sgOptionsButtons(*this);
}

CDlgSgOptionsHeating::CDlgSgOptionsHeating(CSgFiler* document, CWnd* parent)
    : CDlgSgOptionsBase(IDD, 0xC230000, document, parent)
{
    sgOptionsConnModes(*this);
    AddControl(kDrawLabels, "Verbraucher beschriften", ControlKind::CheckBox,
               "Verbraucher beschriften");
    SgDialogs::addLabel(*this, "HoeheText", "Höhe über Fußboden");
    AddControl(kLabelHeight, "Hoehe ueber Fussboden", ControlKind::Edit);
    SgDialogs::addLabel(*this, "HoeheEinheit", "mm");
    SgDialogs::addLabel(*this, "StrangbeschrifterText", "Strangbeschrifter");
    AddControl(kStrangLabel, "Strangbeschrifter", ControlKind::Edit);
    AddControl(kLabelDrawing, "...", ControlKind::Button, "...");
    sgOptionsSymbolDist(*this);
    SgDialogs::addLabel(*this, "AbstandText", "Abstand Vorlauf - Rücklauf");
    AddControl(kTraceDist, "Abstand Vorlauf - Ruecklauf", ControlKind::Edit);
    SgDialogs::addLabel(*this, "AbstandEinheit", "mm");
    sgOptionsButtons(*this);
}

CDlgSgOptionsSanitary::CDlgSgOptionsSanitary(CSgFiler* document, CWnd* parent)
    : CDlgSgOptionsBase(IDD, 0xC1C0000, document, parent)
{
    sgOptionsConnModes(*this);
    AddControl(kLoop, "Anbindung durchschleifen", ControlKind::CheckBox,
               "Anbindung durchschleifen");
    SgDialogs::addLabel(*this, "EinbauartText", "Einbauart");
    AddControl(kEinbauart, "Einbauart", ControlKind::Combo);
    AddControl(kManufacturer, "Hersteller", ControlKind::Button, "...");
    sgOptionsSymbolDist(*this);
    sgOptionsButtons(*this);
    setSelectionHandler(kEinbauart, [this] { onEinbauartChosen(); });
}

BOOL CDlgSgOptionsSanitary::OnInitDialog()
{
    CDlgSgOptionsBase::OnInitDialog();
    AdjustControlWidths({kLoop});
    AddTooltip(kManufacturer, translate("Hersteller wählen"));
    if (!HmVersionIs(0) && !HmVersionIs(7)) {
        GetDlgItem(kManufacturer)->ShowWindow(SW_HIDE);
        CRect combo, button;
        GetDlgItemRect(kEinbauart, combo);
        GetDlgItemRect(kManufacturer, button);
        combo.right = button.right;
        MoveControl(kEinbauart, combo);
    }
    CComboBox* box = SgDialogs::combo(*this, kEinbauart);
    box->ResetContent();
    box->AddString(getEinbauartNoneText());
    box->SetCurSel(0);
    SetTimer(kSgOptionsTimer, 20);
    return TRUE;
}

void CDlgSgOptionsSanitary::OnTimer(UINT_PTR id)
{
    if (id != kSgOptionsTimer) {
        CDlgSgOptionsBase::OnTimer(id);
        return;
    }
    KillTimer(id);
    CComboBox* box = SgDialogs::combo(*this, kEinbauart);
    loadEinbauartList();
    box->ResetContent();
    fillEinbauartCombo(*box);
    selectEinbauartByKey(m_settings.Einbauart, *box);
}

void CDlgSgOptionsSanitary::onEinbauartChosen()
{
    storeEinbauartSelection(*SgDialogs::combo(*this, kEinbauart));
    m_settings.Einbauart = getSelectedEinbauartKey();
    m_changed = 1;
}

// ---- Sanitary, as the calculation module shows it ----

namespace {

void sgOptionsCirculationValves(CWnd& dialog)
{
    // The template gives the two groups no caption; these are ours, so that the two pairs of
    // equal radios can be told apart.
    SgDialogs::addLabel(dialog, "ZirkulationStrangText", "Zirkulationsventil Strang");
    dialog.AddControl(CDlgSgOptionsBase::kStrangCircThermo, "Strang Thermostatisches Ventil",
                      ControlKind::Radio, "Thermostatisches Ventil", true);
    dialog.AddControl(CDlgSgOptionsBase::kStrangCircStatic, "Strang Statisches Ventil",
                      ControlKind::Radio, "Statisches Ventil");
    SgDialogs::addLabel(dialog, "ZirkulationGeschossText", "Zirkulationsventil Geschoss");
    dialog.AddControl(CDlgSgOptionsBase::kStoreyCircThermo, "Geschoss Thermostatisches Ventil",
                      ControlKind::Radio, "Thermostatisches Ventil", true);
    dialog.AddControl(CDlgSgOptionsBase::kStoreyCircStatic, "Geschoss Statisches Ventil",
                      ControlKind::Radio, "Statisches Ventil");
}

void sgOptionsLabelsAndSheet(CWnd& dialog)
{
    SgDialogs::addLabel(dialog, "TexthoeheText", "Texthöhe");
    dialog.AddControl(CDlgSgOptionsBase::kTextHeight, "Texthoehe", ControlKind::Edit);
    SgDialogs::addLabel(dialog, "TexthoeheEinheit", "mm");
    dialog.AddControl(CDlgSgOptionsBase::kSheetFormat, "Blattformat zeigen", ControlKind::CheckBox,
                      "Blattformat zeigen");
    dialog.AddControl(CDlgSgOptionsBase::kDrawLabels, "Verbraucher beschriften",
                      ControlKind::CheckBox, "Verbraucher beschriften");
}

} // namespace

UINT CDlgSgOptionsSanitaryGt::ChooseTemplateId(const CSgFiler* document)
{
    return document->useSwissVariants() ? kSwissTemplate : IDD;
}

CDlgSgOptionsSanitaryGt::CDlgSgOptionsSanitaryGt(CSgFiler* document, CWnd* parent)
    : CDlgSgOptionsBase(ChooseTemplateId(document), 0xC2A0000, document, parent)
{
    // The buttons for pipe material, configuration, armatures and maker belong to the
    // calculation module's own pages: here they do nothing.
    if (templateId() == kSwissTemplate) {
        AddControl(kArmatures, "Armaturen", ControlKind::Button, "Armaturen...");
        sgOptionsCirculationValves(*this);
        AddControl(kPipeMaterial, "Rohrmaterial", ControlKind::Button, "Rohrmaterial...");
        AddControl(kStrangMaterial, "Strangmaterial", ControlKind::Button, "Strangmaterial...");
        AddControl(kConfiguration, "Konfiguration", ControlKind::Button, "Konfiguration...");
        AddControl(kKellerMaterial, "Kellermaterial", ControlKind::Button,
                   "Rohrmaterial, Keller...");
        sgOptionsSymbolDist(*this);
        sgOptionsLabelsAndSheet(*this);
        return;
    }
    sgOptionsConnModes(*this);
    AddControl(kPipeMaterial, "Rohrmaterial", ControlKind::Button, "Rohrmaterial...");
    AddControl(kStrangMaterial, "Strangmaterial", ControlKind::Button, "Strangmaterial...");
    AddControl(kKellerMaterial, "Kellermaterial", ControlKind::Button, "Kellermaterial...");
    AddControl(kConfiguration, "Konfiguration", ControlKind::Button, "Konfiguration...");
    AddControl(kManufacturer, "Herstellerwahl", ControlKind::Button, "Herstellerwahl...");
    AddControl(kLoop, "Anbindung durchschleifen", ControlKind::CheckBox,
               "Anbindung durchschleifen");
    SgDialogs::addLabel(*this, "EinbauartText", "Einbauart");
    AddControl(kEinbauart, "Einbauart", ControlKind::Combo);
    sgOptionsCirculationValves(*this);
    sgOptionsSymbolDist(*this);
    sgOptionsLabelsAndSheet(*this);
    AddControl(kArmatures, "Armaturen", ControlKind::Button, "Armaturen...");
    setSelectionHandler(kEinbauart, [this] { onEinbauartChosen(); });
}

BOOL CDlgSgOptionsSanitaryGt::OnInitDialog()
{
    if (has(kEinbauart)) {
        loadEinbauartList();
        CComboBox* box = SgDialogs::combo(*this, kEinbauart);
        box->ResetContent();
        fillEinbauartCombo(*box);
    }
    CDlgSgOptionsBase::OnInitDialog();
    // A child window of the calculation module's page: it has no caption of its own.
    SetWindowText("");
    AdjustControlWidths(
        {kLoop, kStrangCircThermo, kStrangCircStatic, kStoreyCircThermo, kStoreyCircStatic});
    return TRUE;
}

void CDlgSgOptionsSanitaryGt::afterFill()
{
    if (has(kEinbauart))
        selectEinbauartByKey(m_settings.Einbauart, *SgDialogs::combo(*this, kEinbauart));
}

void CDlgSgOptionsSanitaryGt::onEinbauartChosen()
{
    storeEinbauartSelection(*SgDialogs::combo(*this, kEinbauart));
    m_settings.Einbauart = getSelectedEinbauartKey();
    m_changed = 1;
}

CWnd* createSchemeOptionsWindow(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    std::unique_ptr<CDlgSgOptionsBase> dialog;
    switch (document->getTrade()) {
    case CSgFiler::kSanitary:
        dialog = std::make_unique<CDlgSgOptionsSanitaryGt>(document, parent);
        break;
    case CSgFiler::kHeating:
        dialog = std::make_unique<CDlgSgOptionsHeating>(document, parent);
        break;
    case CSgFiler::kGas:
        dialog = std::make_unique<CDlgSgOptionsGas>(document, parent);
        break;
    case CSgFiler::kSewerage:
        dialog = std::make_unique<CDlgSgOptionsSewerage>(document, parent);
        break;
    default:
        return nullptr;
    }
    if (!dialog->Create(dialog->templateId(), parent))
        return nullptr;
    return dialog.release();
}

CDlgSgOptionsSewerage::CDlgSgOptionsSewerage(CSgFiler* document, CWnd* parent)
    : CDlgSgOptionsBase(IDD, 0xC460000, document, parent)
{
    AddControl(kBranchSingle, "mit Einfachabzweig", ControlKind::Radio, "mit Einfachabzweig", true);
    AddControl(kBranchDouble, "mit Doppelabzweig", ControlKind::Radio, "mit Doppelabzweig");
    AddControl(kBranchAuto, "Automatisch", ControlKind::Radio,
               "Automatisch (wenn möglich ohne Fase)");
    AddControl(kBranchNoBevel, "ohne Fase", ControlKind::Radio, "ohne Fase");
    AddControl(kUnderSlab, "unter Bodenplatte", ControlKind::Radio, "unter Bodenplatte", true);
    AddControl(kUnderCeiling, "unter Kellerdecke", ControlKind::Radio, "unter Kellerdecke");
    sgOptionsSymbolDist(*this);
    sgOptionsButtons(*this);
}

BOOL CDlgSgOptionsSewerage::OnInitDialog()
{
    CDlgSgOptionsBase::OnInitDialog();
    AdjustControlWidths(
        {kBranchSingle, kBranchDouble, kBranchAuto, kBranchNoBevel, kUnderSlab, kUnderCeiling});
    return TRUE;
}

// ---- Strand material ----

CDlgSgStrangSection::CDlgSgStrangSection(int netType, SG::tSettings* settings, CWnd* parent)
    : CDialogExt(IDD, parent), m_netType(netType), m_settings(settings)
{
    setDialogName("Teilstreckendaten");
    SgDialogs::addLabel(*this, "RohrmaterialText", "Rohrmaterial");
    AddControl(kUseDefault, "aus Projekteinstellung", ControlKind::CheckBox,
               "aus Projekteinstellung");
    AddControl(kMaterial, "Material", ControlKind::Button, "Material...");
    AddControl(kLabel, "Materialname", ControlKind::Static);
    sgOptionsButtons(*this);
    setClickHandler(kUseDefault, [this] {
        m_copy.UseDefaultMat = IsDlgButtonChecked(kUseDefault) ? 1 : 0;
        m_label = "Starre Leitung";
        fill();
    });
    setClickHandler(kMaterial, [this] { onMaterial(); });
}

BOOL CDlgSgStrangSection::OnInitDialog()
{
    DialogEx::OnInitDialog(this, 0xC400000, plantools::app::translationModule());
    SetWindowText(translate(m_mode == 1 ? "Kellermaterial" : "Strangmaterial"));
    SgDialogs::restorePosition(*this, "DlgSchemeGenStrangSection_WndPos");
    m_copy = target();
    m_copy.drawnIds = SG::tDrawnIds();
    m_label = "Starre Leitung";
    fill();
    return TRUE;
}

void CDlgSgStrangSection::fill()
{
    CheckDlgButton(kUseDefault, m_copy.UseDefaultMat ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kLabel, m_label);
    GetDlgItem(kMaterial)->EnableWindow(m_copy.UseDefaultMat == 0 ? TRUE : FALSE);
}

void CDlgSgStrangSection::onMaterial()
{
    CQxRnModuleExports* module = plantools::app::calcModules().get(m_netType);
    if (!module)
        return;
    int m = m_copy.MatInd;
    if (m < 0)
        m = m_settings->MatIndStarr;
    if (!module->chooseMaterial(this, 1, m, m_settings->MaterialList))
        return;
    m_copy.MatInd = m;
    if (m < 0)
        m_copy.Dim[0] = m_copy.Dim[1] = m_copy.Dim[2] = 0;
    m_label = module->getMaterialName(1, m);
    fill();
}

void CDlgSgStrangSection::OnOK()
{
    m_copy.UseDefaultMat = IsDlgButtonChecked(kUseDefault) ? 1 : 0;
    SG::tSection& section = target();
    if (m_copy.UseDefaultMat != section.UseDefaultMat || m_copy.MatInd != section.MatInd)
        m_changed = 1;
    if (m_changed) {
        SG::tSection copy = m_copy;
        copy.drawnIds = section.drawnIds;
        section = copy;
    }
    EndDialog(IDOK);
}
