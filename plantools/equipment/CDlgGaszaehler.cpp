// The gas meter dialog and its command: lists, file names, preview and the drawing loop.
#include "plantools/equipment/CDlgGaszaehler.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/equipment/CGasZaehlerCalcDlg.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"
#include "platform/planlib/DlgSymbols.h"

#include <cfloat>
#include <filesystem>
#include <memory>

using host::db::ObjectId;
using plantools::app::translate;

namespace {

CComboBox* comboOf(CWnd& dialog, int id)
{
    return static_cast<CComboBox*>(dialog.GetDlgItem(id));
}

void fillCombo(CComboBox& list, const std::vector<std::pair<const char*, int>>& entries)
{
    list.ResetContent();
    for (const auto& [text, value] : entries) {
        const int item = list.AddString(translate(text).GetString());
        list.SetItemData(item, static_cast<DWORD_PTR>(value));
    }
    list.SetCurSel(entries.empty() ? -1 : 0);
}

// The entry of the list that carries the value; the first when none does.
void selectValue(CComboBox& list, int value)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (static_cast<int>(list.GetItemData(i)) == value) {
            list.SetCurSel(i);
            return;
        }
    list.SetCurSel(list.GetCount() > 0 ? 0 : -1);
}

int selectedValue(const CComboBox& list, int fallback)
{
    const int chosen = list.GetCurSel();
    return chosen < 0 ? fallback : static_cast<int>(list.GetItemData(chosen));
}

CString standardDataFolder()
{
    plantools::app::CApp* app = plantools::app::application();
    return app ? app->getStandardDataFolder() : CString();
}

void printLine(const CString& text)
{
    host::editor::editor().commandLine().print("\n" + text.str() + "\n");
}

} // namespace

GasMeterChoices& rememberedGasMeterChoices()
{
    static GasMeterChoices choices;
    return choices;
}

const std::vector<GasMeterSize>& gasMeterSizes()
{
    static const std::vector<GasMeterSize> sizes = {
        {"Unbekannt", 0}, {"G1.6", 1.6}, {"G2.5", 2.5}, {"G4", 4},   {"G6", 6},
        {"G10", 10},      {"G16", 16},   {"G25", 25},   {"G40", 40}, {"G65", 65},
        {"G100", 100},    {"G160", 160}, {"G250", 250},
    };
    return sizes;
}

int gasMeterSizeFor(double load)
{
    const std::vector<GasMeterSize>& sizes = gasMeterSizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].flow > load)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::pair<const char*, int>> gasSafetyDeviceEntries(bool thermallyEnhanced)
{
    if (thermallyEnhanced)
        return {{"ohne TAE/GS", 0}, {"mit TAE", 1}, {"mit GS", 2}};
    return {{"mit TAE", 1}};
}

std::vector<std::pair<const char*, int>> gasFormEntries(bool outletShutOff, bool distributor)
{
    if (outletShutOff && !distributor)
        return {{"Durchgangsform", 1}};
    if (!outletShutOff && distributor)
        return {{"Eckform", 0}};
    return {{"Eckform", 0}, {"Durchgangsform", 1}};
}

CString gasMeterFileName(const CString& folder, const GasMeterChoices& choices, bool preview)
{
    CString name = folder + "GasMeter/";
    name += choices.pipeVariant == 1 ? "Zweirohr" : "Einrohr";
    name += choices.shape == 1 ? "_DG" : "_ECK";
    if (choices.safety == 2)
        name += "_GS";
    else if (choices.safety == 1)
        name += "_TAE";
    if (choices.withOutletShutOff)
        name += "_2V";
    if (choices.withDistributor)
        name += "_VERT";
    if (!choices.rightHand && !preview)
        name += "_L";
    if (preview)
        name += ".bmp";
    return name;
}

host::db::ResultBuffer gasMeterXData(const GasMeterChoices& choices)
{
    const CString component =
        translate(choices.pipeVariant == 1 ? "Gaszähler (Zweistutzen)" : "Gaszähler (Einstutzen)");
    return {
        {1001, "TVX_GAS_BT"},
        {1071, 0},
        {1071, 0},
        {1000, ""},
        {1000, component.str()},
        {1070, 1},
        {1000, ""},
        {1000, ""},
        {1040, choices.nominalFlow},
        {1071, choices.pipeVariant},
        {1071, 0},
        {1040, 0.0},
    };
}

CDlgGaszaehler::CDlgGaszaehler(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("Gaszähler");
}

CDlgGaszaehler::~CDlgGaszaehler() = default;

BOOL CDlgGaszaehler::OnInitDialog()
{
    using mfc::ControlKind;
    SetWindowText(translate("Gaszähler").GetString());
    const auto add = [this](int id, const char* caption, ControlKind kind) {
        const CString text = translate(caption);
        AddControl(id, text.GetString(), kind, text.GetString());
    };
    add(kOnePipe, "Einrohrzähler", ControlKind::Radio);
    add(kTwoPipe, "Zweirohrzähler", ControlKind::Radio);
    add(kThermallyEnhanced, "Zähler thermisch erhöht belastbar", ControlKind::CheckBox);
    add(kDistributor, "mit Verteiler", ControlKind::CheckBox);
    add(kOutletShutOff, "mit Ausgangsabsperrhahn", ControlKind::CheckBox);
    add(kRightHand, "Rechtsaufbau", ControlKind::CheckBox);
    AddControl(kMeterLabel, "Zählerbeschriftung", ControlKind::Static,
               translate("Nennbelastung in m³/h").GetString());
    AddControl(kMeterList, translate("Nennbelastung in m³/h").GetString(), ControlKind::Combo);
    AddControl(kSafetyLabel, "Sicherheitsbeschriftung", ControlKind::Static,
               translate("Sicherheitseinrichtung").GetString());
    AddControl(kSafetyList, translate("Sicherheitseinrichtung").GetString(), ControlKind::Combo);
    AddControl(kFormLabel, "Formbeschriftung", ControlKind::Static,
               translate("Bauform").GetString());
    AddControl(kFormList, translate("Bauform").GetString(), ControlKind::Combo);
    m_preview.attach(*AddControl(kPreview, "Vorschau", ControlKind::Image));
    CWnd* calculator = AddControl(kCalculator, "Rechner", ControlKind::Button);
    add(kDraw, "Zeichnen <", ControlKind::Button);
    add(IDOK, "&Beenden", ControlKind::Button);

    AddTooltip(kDraw, translate("Gaszähler einzeichnen"));
    AddTooltip(kPreview, translate("Symbolische Darstellung des Gaszählers"));
    AddTooltip(kCalculator, translate("Gaszähler Vorauslegung"));
    if (TARVEXVARS* store = plantools::app::settingsStore())
        calculator->state().imageFile = store->getString("CALCULATOR_IMAGE_FILE", 2);

    setClickHandler(kOnePipe, [this] { onPipeVariant(); });
    setClickHandler(kTwoPipe, [this] { onPipeVariant(); });
    for (int id : {static_cast<int>(kThermallyEnhanced), static_cast<int>(kDistributor),
                   static_cast<int>(kOutletShutOff)})
        setClickHandler(id, [this] { onOption(); });
    setClickHandler(kRightHand, [this] {
        UpdateData(TRUE);
        updatePreview();
        UpdateData(FALSE);
    });
    setSelectionHandler(kMeterList, [this] { onMeter(); });
    setSelectionHandler(kSafetyList, [this] { onSafety(); });
    setSelectionHandler(kFormList, [this] { onForm(); });
    setClickHandler(kCalculator, [this] { onCalculator(); });
    setClickHandler(kDraw, [this] { (void)drawMeter(); });

    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "DlgGaszaehler_WndPos");
    RestorePosition();
    m_preview.SetStretch(false);
    m_preview.SetFrameColour(0xF0F0F0);

    fields = rememberedGasMeterChoices();
    fillLists(true);
    fields = rememberedGasMeterChoices();
    m_shownVariant = fields.pipeVariant;
    UpdateData(FALSE);
    updatePreview();
    return TRUE;
}

void CDlgGaszaehler::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate) {
        // An outlet shut-off belongs to a two-pipe meter without distributor only.
        const bool outletPossible = fields.pipeVariant == 1 && !fields.withDistributor;
        if (!outletPossible)
            fields.withOutletShutOff = 0;
        GetDlgItem(kOutletShutOff)->EnableWindow(outletPossible ? TRUE : FALSE);
    }
    DDX_Radio(dx, kOnePipe, fields.pipeVariant);
    DDX_Check(dx, kThermallyEnhanced, fields.thermallyEnhanced);
    DDX_Check(dx, kDistributor, fields.withDistributor);
    DDX_Check(dx, kOutletShutOff, fields.withOutletShutOff);
    DDX_Check(dx, kRightHand, fields.rightHand);
    CComboBox& meters = *comboOf(*this, kMeterList);
    CComboBox& safety = *comboOf(*this, kSafetyList);
    CComboBox& forms = *comboOf(*this, kFormList);
    if (dx->m_bSaveAndValidate) {
        fields.meterIndex = std::max(meters.GetCurSel(), 0);
        fields.safety = selectedValue(safety, fields.safety);
        fields.shape = selectedValue(forms, fields.shape);
    } else {
        meters.SetCurSel(fields.meterIndex < meters.GetCount() ? fields.meterIndex : 0);
        selectValue(safety, fields.safety);
        selectValue(forms, fields.shape);
    }
}

void CDlgGaszaehler::fillLists(bool full)
{
    if (full) {
        CComboBox& meters = *comboOf(*this, kMeterList);
        meters.ResetContent();
        const std::vector<GasMeterSize>& sizes = gasMeterSizes();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const int item = meters.AddString(translate(sizes[i].text).GetString());
            meters.SetItemData(item, static_cast<DWORD_PTR>(i));
        }
        meters.SetCurSel(0);
        fields.meterIndex = 0;
    }
    const auto safety = gasSafetyDeviceEntries(fields.thermallyEnhanced != 0);
    fillCombo(*comboOf(*this, kSafetyList), safety);
    fields.safety = safety.front().second;
    const auto forms = gasFormEntries(fields.withOutletShutOff != 0, fields.withDistributor != 0);
    fillCombo(*comboOf(*this, kFormList), forms);
    fields.shape = forms.front().second;
    UpdateData(FALSE);
    updatePreview();
}

CString CDlgGaszaehler::buildFileName(bool preview) const
{
    return gasMeterFileName(standardDataFolder(), fields, preview);
}

void CDlgGaszaehler::updatePreview()
{
    CString file = buildFileName(true);
    file.Replace("_L.", ".");
    m_preview.EnableWindow(TRUE);
    if (!m_preview.LoadImage(file))
        m_preview.Clear();
}

void CDlgGaszaehler::onPipeVariant()
{
    UpdateData(TRUE);
    if (fields.pipeVariant != m_shownVariant) {
        m_shownVariant = fields.pipeVariant;
        fillLists(true);
    }
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::onOption()
{
    UpdateData(TRUE);
    fillLists(false);
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::onMeter()
{
    UpdateData(TRUE);
    const std::vector<GasMeterSize>& sizes = gasMeterSizes();
    if (fields.meterIndex >= 0 && fields.meterIndex < static_cast<int>(sizes.size()))
        fields.nominalFlow = sizes[static_cast<std::size_t>(fields.meterIndex)].flow;
    fillLists(false);
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::onSafety()
{
    UpdateData(TRUE);
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::onForm()
{
    UpdateData(TRUE);
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::chooseMeterForLoad(double load)
{
    int index = gasMeterSizeFor(load);
    if (index < 0) {
        CString text;
        text.Format(translate("Kein Zähler für einen Nennvolumenstrom von %.2f m³/h vorhanden.\n"
                              "Es wird der Zähler mit der größten Nennvolumenstrom eingestellt")
                        .GetString(),
                    load);
        AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
        index = static_cast<int>(gasMeterSizes().size()) - 1;
    }
    fields.meterIndex = index;
    comboOf(*this, kMeterList)->SetCurSel(index);
    fields.nominalFlow = load;
    updatePreview();
    UpdateData(FALSE);
}

void CDlgGaszaehler::onCalculator()
{
    UpdateData(TRUE);
    CGasZaehlerCalcDlg table;
    if (table.DoModal() != IDOK) {
        UpdateData(FALSE);
        return;
    }
    chooseMeterForLoad(table.getMinMeterLoad());
}

int CDlgGaszaehler::drawMeter()
{
    UpdateData(TRUE);
    TvxUcs ucs;
    plantools::app::SwitchToAcadGuard focus(this);
    GETSETVAR clayer("CLAYER", 5005);
    GETSETVAR osmode("OSMODE", 5003);

    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    const CString layer = FrameworkHelpers::GetLayerNameFor(
        tvxGewerkeManager::instance().getActDictkuerzel(db), "SYMBOLE", "$OHNE$", true, db);
    const bool withData = fields.nominalFlow > 0.0;
    const host::db::ResultBuffer xdata =
        withData ? gasMeterXData(fields) : host::db::ResultBuffer();

    TARVEXVARS* store = plantools::app::settingsStore();
    const int multiple = store ? store->getInt("SYMBOLE_MULTIPLE", 2, 0) : 0;
    const int mirror = store ? store->getInt("SYMBOLE_MIRROR", 2, 0) : 0;
    const auto readDouble = [store](const char* name) {
        const double value = store ? store->getDouble(name, 2, 1.0) : 1.0;
        return value > 0.0 && value < DBL_MAX ? value : 1.0;
    };
    const double unit = readDouble("ZEICHNUNGSEINHEIT");
    const double factor = readDouble("SYMBOLE_FAKTOR") * readDouble("MASSSTAB");
    const host::geom::Scale3d scale{(mirror ? -unit : unit) * factor, unit * factor, unit * factor};

    int askRotation = 0;
    if (std::unique_ptr<basekit::CNode> props(DlgSymbols::GetSymbolProps()); props)
        askRotation = props->GetIntLeafValue(nullptr, "AskRotation", 1);
    const double noRotation = 0.0;
    applySymbolOsnap();

    const CString file = buildFileName(false);
    const char* meterBlock = fields.pipeVariant == 1 ? "G_GZZ" : "G_GZE";
    int drawn = 0;
    CTarvexInsert insert;
    auto& ed = host::editor::editor();
    for (;;) {
        if (!host::dxf::findBlockFile(file.str(), {std::filesystem::current_path()})) {
            printLine(translate("Die Gaszähler-Baugruppe wurde nicht gefunden:") + " " + file);
            break;
        }
        const ObjectId assembly =
            insert.insert(file, false, layer, nullptr, askRotation ? nullptr : &noRotation, scale);
        if (assembly.isNull())
            break;
        ++drawn;
        CAdsCollect collect(1);
        (void)ed.commandS({{"._EXPLODE", {}}, {"", std::vector<ObjectId>{assembly}}, {"", {}}});
        collect.Collect();
        const std::vector<ObjectId> parts = collect.GetIds();
        if (!parts.empty())
            (void)ed.commandS({{"._CHPROP", {}},
                               {"", parts},
                               {"", {}},
                               {"_LAYER", {}},
                               {layer.str(), {}},
                               {"", {}}});
        if (withData)
            for (const ObjectId& id : parts) {
                host::db::ObjectPtr<host::db::BlockReference> meter(id,
                                                                    host::db::OpenMode::ForWrite);
                if (meter && meter->blockName() == meterBlock)
                    (void)meter->setXData(xdata);
            }
        if (multiple == 0)
            break;
    }
    UpdateData(FALSE);
    SetFocus();
    return drawn;
}

void CDlgGaszaehler::OnOK()
{
    UpdateData(TRUE);
    rememberedGasMeterChoices() = fields;
    EndDialog(IDOK);
}

void gaszaehlerCommand()
{
    plantools::app::ModuleResourceGuard resources;
    CDlgGaszaehler dialog;
    (void)dialog.DoModal();
}
