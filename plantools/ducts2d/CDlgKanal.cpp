// CDlgKanal: the duct palette.
#include "plantools/ducts2d/CDlgKanal.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/CDlgKanalConfig.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace pp = plantools::pipes2d;

namespace plantools::ducts2d {

const std::array<CDlgKanal::ElementButton, 8> CDlgKanal::kElementButtons = {{
    {1489, 1031, "gerader Kanal", "_Gerader", "bnGerader"},
    {1499, 1032, "Bogen/Winkel", "_Bogen", "bnBogen"},
    {1500, 1034, "Übergang", "_Übergang", "bnUebergang"},
    {1501, 1035, "Übergang Rechteck/Rund", "_Rohrübergang", "bnRohruebergang"},
    {1502, 1036, "@BauteilName@Etage", "_ETage", "bnEtage"},
    {1503, 1037, "T-Stück", "_Tstück", "bnTstueck"},
    {1504, 1038, "Hosenstück", "_Hosenstück", "bnHosenstueck"},
    {1505, 1039, "Einbauteil", "_EInbauteil", "bnEinbauteil"},
}};

namespace {

constexpr UINT kRoundBitmaps[8] = {1040, 1041, 1043, 1044, 1045, 1046, 1047, 1048};
constexpr std::size_t kBendIndex = 1;
constexpr std::size_t kBreechesIndex = 6;

// Group boxes and labels without a control of their own.
enum : int {
    kGroupTee = 4301,
    kGroupDirection,
};

CString paletteText(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

int paletteInt(const char* key, int fallback)
{
    TARVEXVARS* store = pp::pipeSettings();
    return store ? store->getInt(key, 2, fallback) : fallback;
}

void setPaletteInt(const char* key, int value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

// The module's resources for the time of a switch, the previous ones back afterwards.
class PaletteResourceScope {
public:
    PaletteResourceScope() : m_previous(AfxGetResourceHandle())
    {
        if (HINSTANCE own = plantools::app::moduleInstance())
            AfxSetResourceHandle(own);
    }
    ~PaletteResourceScope()
    {
        if (m_previous)
            AfxSetResourceHandle(m_previous);
    }
    PaletteResourceScope(const PaletteResourceScope&) = delete;
    PaletteResourceScope& operator=(const PaletteResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

std::string roundImageName(std::string name)
{
    const std::string plain = "IDB_KANAL";
    if (name.rfind(plain, 0) == 0)
        name.replace(0, plain.size(), "IDB_KANALRUND");
    return name;
}

} // namespace

CDlgKanal::CDlgKanal(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgKanal");
    using mfc::ControlKind;
    for (std::size_t i = 0; i < kElementButtons.size(); ++i) {
        const ElementButton& button = kElementButtons[i];
        CWnd* control = AddControl(button.controlId, button.name, ControlKind::Button,
                                   paletteText(button.tooltip).GetString());
        m_rectangularImages[i] = {button.bitmap, "IDB_KANAL" + std::to_string(i + 1)};
        m_roundImages[i] = {kRoundBitmaps[i], roundImageName(m_rectangularImages[i].name)};
        control->state().imageFile = m_rectangularImages[i].name.c_str();
        setClickHandler(button.controlId, [this, i] { onElementButton(i); });
    }
    m_images = m_rectangularImages;

    AddControl(kRectangular, "Rechteck", ControlKind::Radio, "", true);
    AddControl(kRound, "Rund", ControlKind::Radio, paletteText("Durchmesser").GetString());
    AddControl(4302, "BreiteText", ControlKind::Static, paletteText("Breite").GetString());
    AddControl(kWidth, "Breite", ControlKind::Edit);
    AddControl(4303, "HoeheText", ControlKind::Static, paletteText("Höhe").GetString());
    AddControl(kHeight, "Hoehe", ControlKind::Edit);
    AddControl(kDiameter, "Durchmesser", ControlKind::Edit);
    AddControl(kGroupTee, "TStueckeText", ControlKind::Static,
               paletteText("T-Stücke und Einbauteile").GetString());
    AddControl(kAttach, "Anbauen", ControlKind::Radio, paletteText("Anbauen").GetString(), true);
    AddControl(kInsert, "Einbauen", ControlKind::Radio, paletteText("Einbauen").GetString());
    AddControl(kGroupDirection, "RichtungText", ControlKind::Static,
               paletteText("Richtungsänderungen").GetString());
    AddControl(kBends, "Boegen", ControlKind::Radio, paletteText("Bogen").GetString(), true);
    AddControl(kElbows, "Winkel", ControlKind::Radio, paletteText("Winkel").GetString());
    AddControl(4304, "VersatzText", ControlKind::Static, paletteText("seitl. Versatz").GetString());
    AddControl(kOffset, "Versatz", ControlKind::Edit);
    AddControl(kFill, "Fuellen", ControlKind::CheckBox,
               paletteText("gefüllte Darstellung").GetString());
    AddControl(kLabel, "Beschriften", ControlKind::CheckBox, paletteText("Texthöhe").GetString());
    AddControl(kTextHeight, "Texthoehe", ControlKind::Edit);

    struct TextButton {
        int id;
        const char* name;
        const char* caption;
    };
    constexpr TextButton textButtons[7] = {
        {kStart, "Anfang", "Anfang <"},
        {kConnection, "Anschluss", "Anschluss <"},
        {kLabelButton, "BeschriftenButton", "Beschriften <"},
        {kDimHelp, "DimHilfe", "Dim-Hilfe..."},
        {kEdit, "Editieren", "Editieren <"},
        {kErase, "Loeschen", "Löschen <"},
        {kConfiguration, "Konfiguration", "Konfiguration..."},
    };
    for (const TextButton& button : textButtons)
        AddControl(button.id, button.name, ControlKind::Button,
                   paletteText(button.caption).GetString());

    setClickHandler(kBends, [this] { onBends(); });
    setClickHandler(kElbows, [this] { onElbows(); });
    setClickHandler(kRectangular, [this] { switchToRectangular(); });
    setClickHandler(kRound, [this] { switchToRound(); });
    setClickHandler(kStart, [] {
        TarvexPasteToCommandLine(FmtCmd("HOLEANFANG"), 0, 1);
        SwitchToACAD();
    });
    setClickHandler(kConnection, [this] { onConnection(); });
    setClickHandler(kLabelButton, [this] { pasteAfterStoring("KANAL", "_Beschriften"); });
    setClickHandler(kDimHelp, [] {
        TarvexPasteToCommandLine(FmtCmd("DIMHILFE"), 0, 1);
        SwitchToACAD();
    });
    setClickHandler(kEdit, [this] { pasteAfterStoring("EINBAUTEILEDIT", nullptr); });
    setClickHandler(kErase, [this] { pasteAfterStoring("KANAL", "_Löschen"); });
    setClickHandler(kConfiguration, [this] { onConfiguration(); });
    setClickHandler(kFill, [this] { onFill(); });
    for (int id : {kAttach, kInsert, kLabel})
        setClickHandler(id, [this] { OnModified(); });
    EnableResizing();
}

CDlgKanal::~CDlgKanal() = default;

int CDlgKanal::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgKanal>(page, parent);
}

BOOL CDlgKanal::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    for (int id : {kConnection, kLabelButton, kDimHelp})
        GetResizing().SetAligning(id, 1);
    for (int id : {1500, 1501, 1504, 1505})
        GetResizing().SetAligning(id, 5);
    for (std::size_t i = 0; i < kElementButtons.size(); ++i) {
        AddTooltip(kElementButtons[i].controlId, paletteText(kElementButtons[i].tooltip));
        m_elementButtons[i].SetDrawRoundCorners(FALSE);
    }
    UpdateData(FALSE);
    ArrangeButtonRow(34, 34, 2, FALSE, TRUE, {1489, 1502});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1489, 1499, 1500, 1501});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1502, 1503, 1504, 1505});
    AdjustControlWidths({kRound, kAttach, kInsert, kBends, kElbows, kFill, kLabel});
    return TRUE;
}

void CDlgKanal::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < kElementButtons.size(); ++i)
        DDX_Control(dx, kElementButtons[i].controlId, m_elementButtons[i]);
    constexpr int textIds[7] = {kStart, kConnection, kLabelButton,  kDimHelp,
                                kEdit,  kErase,      kConfiguration};
    for (std::size_t i = 0; i < m_textButtons.size(); ++i)
        DDX_Control(dx, textIds[i], m_textButtons[i]);
    TARVEXVARS* store = pp::pipeSettings();
    DDX_TvxVarsRadio(dx, kBends, "KANAL2D_WINKEL", store);
    DDX_TvxVarsRadio(dx, kAttach, "KANAL2D_EINBAUEN", store);
    DDX_TvxVarsRadio(dx, kRectangular, "KANAL2D_TYP", store);
    DDX_TvxVarsCheck(dx, kFill, "KANAL2D_FUELLEN", store);
    DDX_TvxVarsCheck(dx, kLabel, "KANAL2D_BESCHRIFTEN", store);
    DDX_TvxVarsDouble(dx, kWidth, "KANAL2D_BREITE", store);
    DDX_TvxVarsDouble(dx, kHeight, "KANAL2D_HOEHE", store);
    DDX_TvxVarsDouble(dx, kDiameter, "KANAL2D_DURCHMESSER", store);
    DDX_TvxVarsDouble(dx, kOffset, "KANAL2D_VERSATZ", store);
    DDX_TvxVarsDouble(dx, kTextHeight, "KANAL2D_TEXTHOEHE", store);
    if (dx->m_bSaveAndValidate)
        return;
    // Images, enabled fields and the tooltip follow the shape the settings hold.
    if (paletteInt("KANAL2D_TYP", 0) != 0)
        switchToRound();
    else
        switchToRectangular();
}

tvx::Status CDlgKanal::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name)) {
        switch (control->GetDlgCtrlID()) {
        case kWidth:
        case kHeight:
        case kDiameter:
        case kOffset:
        case kTextHeight:
            OnModified();
            break;
        default:
            break;
        }
    }
    return status;
}

void CDlgKanal::setBitmaps()
{
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        CDesktopButton& button = m_elementButtons[i];
        if (!button.GetSafeHwnd() && !GetDlgItem(kElementButtons[i].controlId))
            continue;
        if (CWnd* control = GetDlgItem(kElementButtons[i].controlId))
            control->state().imageFile = m_images[i].name.c_str();
        (void)button.SetBitmap(m_images[i].bitmap);
    }
}

void CDlgKanal::setBendFace(bool round, bool elbow)
{
    if (round)
        m_images[kBendIndex] =
            elbow ? Image{1042, "IDB_KANALRUND2WINKEL"} : Image{1041, "IDB_KANALRUND2"};
    else
        m_images[kBendIndex] = elbow ? Image{1033, "IDB_KANAL2WINKEL"} : Image{1032, "IDB_KANAL2"};
}

void CDlgKanal::switchToRound()
{
    PaletteResourceScope resources;
    m_images = m_roundImages;
    if (paletteInt("KANAL2D_WINKEL", 0) != 0)
        setBendFace(true, true);
    setBitmaps();
    GetDlgItem(kWidth)->EnableWindow(FALSE);
    GetDlgItem(kHeight)->EnableWindow(FALSE);
    GetDlgItem(kDiameter)->EnableWindow(TRUE);
    AddTooltip(kBreechesButton, paletteText("Flexrohr"));
    setPaletteInt("KANAL2D_TYP", 1);
}

void CDlgKanal::switchToRectangular()
{
    PaletteResourceScope resources;
    m_images = m_rectangularImages;
    if (paletteInt("KANAL2D_WINKEL", 0) != 0)
        setBendFace(false, true);
    setBitmaps();
    GetDlgItem(kWidth)->EnableWindow(TRUE);
    GetDlgItem(kHeight)->EnableWindow(TRUE);
    GetDlgItem(kDiameter)->EnableWindow(FALSE);
    AddTooltip(kBreechesButton, paletteText("Hosenstück"));
    setPaletteInt("KANAL2D_TYP", 0);
}

void CDlgKanal::onBends()
{
    PaletteResourceScope resources;
    setBendFace(paletteInt("KANAL2D_TYP", 0) != 0, false);
    setBitmaps();
    setPaletteInt("KANAL2D_WINKEL", 0);
}

void CDlgKanal::onElbows()
{
    PaletteResourceScope resources;
    setBendFace(paletteInt("KANAL2D_TYP", 0) != 0, true);
    setBitmaps();
    setPaletteInt("KANAL2D_WINKEL", 1);
}

void CDlgKanal::onElementButton(std::size_t index)
{
    const ElementButton& button = kElementButtons[index];
    // In a round run the breeches button offers the flexible duct.
    const char* keyword =
        index == kBreechesIndex && paletteInt("KANAL2D_TYP", 0) != 0 ? "_Flex" : button.keyword;
    if (!keyword || !*keyword)
        return;
    UpdateData(TRUE);
    UpdateData(FALSE);
    TarvexPasteToCommandLine(FmtCmd("KANAL", keyword), 1, 1);
    SwitchToACAD();
}

void CDlgKanal::pasteAfterStoring(const char* command, const char* keyword)
{
    UpdateData(TRUE);
    UpdateData(FALSE);
    TarvexPasteToCommandLine(keyword ? FmtCmd(command, keyword) : FmtCmd(command), 1, 1);
    SwitchToACAD();
}

void CDlgKanal::onConnection()
{
    // The connection command writes the sizes it finds into the settings and reloads the page;
    // the decimals of the sizes it shows are none.
    setPaletteInt("NACHKOMMASTELLEN", 0);
    TarvexPasteToCommandLine(FmtCmd("HOLEANSCHLUSS"), 0, 1);
    SwitchToACAD();
}

void CDlgKanal::onConfiguration()
{
    PaletteResourceScope resources;
    runDuctConfiguration(nullptr);
}

void CDlgKanal::onFill()
{
    UpdateData(TRUE);
    if (!FrameworkHelpers::IsLayerMgrActive())
        return;
    const bool fill = paletteInt("KANAL2D_FUELLEN", 0) != 0;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    const auto trade = frame3d::tvxGewerkeManager::instance().getAtDictkuerzel("L", db);
    const auto& components = frame3d::tvxKomponentenManager::instance();
    const auto drawing = components.getAtDictkuerzel("ZEICHNEN", db);
    const auto hatch = components.getAtDictkuerzel("SCHRAFF", db);
    if (!trade || !drawing || !hatch)
        return;
    std::vector<CString> layers;
    {
        host::db::ObjectPtr<host::db::SymbolTable> table(db->layerTableId());
        if (!table)
            return;
        for (host::db::ObjectId id : table->recordIds())
            if (host::db::ObjectPtr<host::db::LayerTableRecord> layer(id);
                layer && !layer->isErased())
                layers.emplace_back(layer->name());
    }
    using frame3d::LayerPart;
    for (const CString& layer : layers) {
        LayerNameParts parts;
        if (!tvxFrameworkManager::instance().deComposeLayername(layer, parts, db))
            continue;
        if (frame3d::partOf(parts, LayerPart::Gewerk).CompareNoCase(trade->getDictkuerzel()) != 0)
            continue;
        const CString& component = frame3d::partOf(parts, LayerPart::Komponente);
        if (component.CompareNoCase(drawing->getDictkuerzel()) == 0) {
            int colour = 7;
            if (!fill) {
                const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(
                    frame3d::partOf(parts, LayerPart::Medium), db);
                if (!medium)
                    continue;
                colour = medium->colour;
            }
            (void)tvxLayerUtil::modifyLayer(layer, CString(), -3, colour, -1, db);
        } else if (component.CompareNoCase(hatch->getDictkuerzel()) == 0) {
            // The fills are shown with the fill setting and hidden without it.
            (void)tvxLayerUtil::modifyLayer(layer, CString(), -3, -1, fill ? 0 : 1, db);
        }
    }
    SwitchToACAD();
}

} // namespace plantools::ducts2d
