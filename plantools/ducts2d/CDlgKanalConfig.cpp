// CDlgKanalConfig: the duct configuration dialog, and the palette's round trip through it.
#include "plantools/ducts2d/CDlgKanalConfig.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

namespace pp = plantools::pipes2d;

namespace plantools::ducts2d {
namespace {

// Labels without a control of their own.
enum : int {
    // The ids count up from 4201, so the last one, kLabelFlexPitch, is 4209, and a name inserted
    // in the middle shifts all that follow it. These labels appear only in the constructor's table
    // and carry no value.
    kLabelTransition = 4201,
    kLabelLead,
    kGroupRound,
    kLabelBendRadius,
    kGroupRectangular,
    kLabelInnerRadius,
    kLabelPieceLength,
    kLabelFlange,
    kLabelFlexPitch,
};

CString configText(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

// The settings the caller exchanges, in the order it reads and writes them.
struct ConfigSetting {
    const char* key;
    // The member pointer lets one table drive both loops of runDuctConfiguration, the one that
    // fills the dialog and the one that writes it back.
    double CDlgKanalConfig::*member;
    // Taken when there is no store or the store's get fails for the key.
    double fallback;
};
// A row added here is loaded and saved without further code, but its member still needs an edit in
// the constructor's table before the user can change it. The part colour and the corrugation
// spacing are not rows: runDuctConfiguration handles them one by one, the colour because it is an
// int.
constexpr ConfigSetting kConfigDoubles[] = {
    {"KANAL2D_UEBERGANGSLAENGE", &CDlgKanalConfig::m_transitionLength, 500.0},
    {"KANAL2D_INNENRADIUS", &CDlgKanalConfig::m_innerRadius, 100.0},
    {"KANAL2D_BOGENRADIUS", &CDlgKanalConfig::m_bendRadiusFactor, 1.0},
    {"KANAL2D_ANLAENGUNG", &CDlgKanalConfig::m_lead, 50.0},
    {"KANAL2D_FLANSCHBREITE", &CDlgKanalConfig::m_flangeWidth, 20.0},
    {"KANAL2D_SCHUSSLAENGE", &CDlgKanalConfig::m_pieceLength, 2000.0},
};
constexpr const char* kPartColourKey = "KANAL2D_GERAETEFARBE";
constexpr const char* kFlexPitchKey = "KANAL2D_FLEXWELLENABSTAND";

} // namespace

CDlgKanalConfig::CDlgKanalConfig(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgKanalConfig");
    SetWindowText(configText("Kanal-Konfiguration"));
    using mfc::ControlKind;
    using mfc::exchange;
    using Dlg = CDlgKanalConfig;
    // The two numbers after a member are the limits its edit must keep: a lead of 600 is refused
    // because its range is 0 to 500. Entries without an exchange, such as the labels and the check
    // box, move no member.
    m_controls.declare({
        {kLabelTransition, "UebergangslaengeText", ControlKind::Static,
         configText("Vorschlagslänge für Übergänge")},
        {kTransitionLength, "Uebergangslaenge", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_transitionLength, 100.0, 10000.0)},
        {kLabelLead, "AnlaengungText", ControlKind::Static,
         configText("Anlängung für Übergänge in mm")},
        {kLead, "Anlaengung", ControlKind::Edit, exchange(DDX_Text, &Dlg::m_lead, 0.0, 500.0)},
        {kGroupRound, "Rundrohr", ControlKind::Static, configText("Rundrohr")},
        {kLabelBendRadius, "BogenradiusText", ControlKind::Static,
         configText("Bogenradius (Faktor, 1 = 1D)")},
        {kBendRadiusFactor, "Bogenradius", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_bendRadiusFactor, 0.5, 5.0)},
        {kGroupRectangular, "RechteckKanal", ControlKind::Static, configText("Rechteck-Kanal")},
        {kLabelInnerRadius, "InnenradiusText", ControlKind::Static,
         configText("Innenradius für Bögen in mm")},
        {kInnerRadius, "Innenradius", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_innerRadius, 0.0, 5000.0)},
        {kLabelPieceLength, "SchusslaengeText", ControlKind::Static,
         configText("Schusslänge in mm")},
        {kPieceLength, "Schusslaenge", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_pieceLength, 0.0, 5000.0)},
        {kLabelFlange, "FlanschbreiteText", ControlKind::Static, configText("Flanschbreite in mm")},
        {kFlangeWidth, "Flanschbreite", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_flangeWidth, 0.0, 100.0)},
        {kLabelFlexPitch, "WellenabstandText", ControlKind::Static,
         configText("Abstand für Wellen im Flexrohr")},
        {kFlexPitch, "Wellenabstand", ControlKind::Edit,
         exchange(DDX_Text, &Dlg::m_flexPitch, 0.0, 10000.0)},
        {kPartColourLabel, "FarbeText", ControlKind::Static,
         configText("Füllfarbe für Einbauteile")},
        // The colour button holds a colour index: 1 to 255, 0 by block, 256 by layer.
        {kPartColour, "Farbe", ControlKind::Edit, exchange(DDX_Text, &Dlg::m_partColour, 0, 256)},
        {kRegenerate, "Regenerieren", ControlKind::CheckBox,
         configText("automatisches Regenerieren bei gefüllter Darstellung")},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, configText("Abbrechen")},
    });
}

CDlgKanalConfig::~CDlgKanalConfig() = default;

BOOL CDlgKanalConfig::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    SetWindowText(configText("Kanal-Konfiguration"));
    // Without the application object there is no registry path to read from, so no saved position
    // is restored.
    if (plantools::app::CApp* app = plantools::app::application()) {
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgKanalConfig_WndPos");
        RestorePosition(FALSE);
    }
    // Copies the members into the edits, so they must be filled before DoModal, as
    // runDuctConfiguration does.
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions, members to controls when the dialog opens and controls to members on
// OK. The check box has no member: it is tied straight to its setting, which is why
// runDuctConfiguration neither loads nor saves it.
void CDlgKanalConfig::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
    // After a refused value the exchange does nothing more: the switch is written only with
    // values that hold.
    DDX_TvxVarsCheck(dx, kRegenerate, "KANAL2D_REGENAUTO", pp::pipeSettings());
}

void CDlgKanalConfig::OnOK()
{
    // The colour is exchanged with the other fields; the base checks the ranges and closes.
    CDialogExt::OnOK();
}

// The dialog object outlives its window, so its members can still be read once DoModal has
// returned. Without a store the dialog opens on the fallback values and nothing is written back
// afterwards.
void runDuctConfiguration(CWnd* parent)
{
    CDlgKanalConfig dialog(parent);
    TARVEXVARS* store = pp::pipeSettings();
    // Returns the fallback itself when get fails, so it does not matter what a failed call leaves
    // in value. A missing KANAL2D_INNENRADIUS, for instance, gives 100.
    auto read = [store](const char* key, double fallback) {
        double value = fallback;
        if (store && store->get(key, value, 2))
            return value;
        return fallback;
    };
    for (const ConfigSetting& setting : kConfigDoubles)
        dialog.*setting.member = read(setting.key, setting.fallback);
    dialog.m_partColour = store ? store->getInt(kPartColourKey, 2, 254) : 254;
    dialog.m_flexPitch = read(kFlexPitchKey, 75.0);
    // Anything but OK leaves here, before the eight settings are touched.
    if (dialog.DoModal() != IDOK || !store)
        return;
    for (const ConfigSetting& setting : kConfigDoubles)
        store->set(setting.key, dialog.*setting.member, 2);
    store->set(kPartColourKey, dialog.m_partColour, 2);
    store->set(kFlexPitchKey, dialog.m_flexPitch, 2);
}

} // namespace plantools::ducts2d
