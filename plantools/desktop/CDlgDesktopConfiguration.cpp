// The configuration page of the planning tools and the pickers of its block and label files.
#include "plantools/desktop/CDlgDesktopConfiguration.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"

#include <climits>
#include <cstdio>

namespace plantools::desktop {
namespace {

using mfc::ControlKind;
using plantools::app::translate;

// Radiator and connection settings are edited on a property page that works on member copies.
// OnInitDialog() reads the store into the members, DoDataExchange() moves them to and from the
// controls, and only OnApply() writes them back. Clicks go through changed() and file choices
// through pickFile(), both of which mark the page as modified. File names are kept relative to a
// base folder where possible, and that folder is empty when there is no application object.
CString folderOfKind(int kind)
{
    const plantools::app::CApp* app = plantools::app::application();
    return app ? app->Get(kind) : CString();
}

} // namespace

// A file directly in the base folder is reduced to its name, any other keeps its full path. With
// the base "C:\Blocks", "C:\Blocks\pump.dwg" becomes "pump.dwg", while "C:\Blocks\old\pump.dwg"
// stays complete because its directory differs.
CString storedFileName(const CString& chosen, const CString& baseFolder)
{
    const basekit::CFilePath path(chosen);
    if (!baseFolder.IsEmpty() && basekit::CDirPath::IsEqual(path.GetDir(), baseFolder))
        return path.GetFileName();
    return chosen;
}

// Reverses storedFileName(): a bare "pump.dwg" is joined to the base folder again, and an absolute
// path passes unchanged.
CString initialFileName(const CString& field, const CString& baseFolder)
{
    if (basekit::isAbsolutePath(field))
        return field;
    return (basekit::CDirPath(baseFolder) ^ field).Get();
}

CDlgDesktopConfiguration::CDlgDesktopConfiguration(TARVEXVARS* store)
    : CPropertyPage(kTemplateId), m_store(store)
{
    setDialogName("DlgDesktopConfiguration");
    SetWindowText(
        translate(HmVersionIs(0) ? "@ConfigPage@Planung" : "@ConfigPage@Heizkörper").GetString());
    using Dlg = CDlgDesktopConfiguration;
    // Static texts that are never addressed share the id kLabel. The two radio buttons share one
    // value, exchanged through kAllPipes alone: m_pipeQuestion is 0 for all connections and 1 for
    // the current medium.
    m_controls.declare({
        {kDisplayGroup, "Heizkoerperdarstellung", ControlKind::Static, "Heizkörperdarstellung"},
        {kFillColourLabel, "FuellfarbeLabel", ControlKind::Static, "Füllfarbe"},
        // The colour button shows and takes an index colour.
        {kFillColour, "Fuellfarbe", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_fillColour)},
        {kFill, "Fuellen", ControlKind::CheckBox, "Heizkörper ausfüllen",
         mfc::exchange(DDX_Check, &Dlg::m_fill)},
        {kUniformSize, "EinheitlicheGroesse", ControlKind::CheckBox,
         "Einheitliche Größe in Strangschema", mfc::exchange(DDX_Check, &Dlg::m_uniformSize)},
        {kDrawValve, "Thermostatventil", ControlKind::CheckBox, "Thermostatventil zeichnen",
         mfc::exchange(DDX_Check, &Dlg::m_drawValve)},
        {kLabel, "BeschrifterblockLabel", ControlKind::Static, "Beschrifterblock"},
        {kLabelFile, "Beschrifterblock", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_labelFile)},
        {kLabelFilePick, "BeschrifterblockWaehlen", ControlKind::Button, "..."},
        {kValveBlock, "Ventilblock", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_valveBlock)},
        {kValveBlockPick, "VentilblockWaehlen", ControlKind::Button, "..."},
        {kPumpGroup, "DezentralePumpe", ControlKind::Static,
         "Symbole für dezentrale Heizungspumpe"},
        {kLabel, "PumpeLabel", ControlKind::Static, "Pumpe"},
        {kPumpBlock, "Pumpe", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_pumpBlock)},
        {kPumpBlockPick, "PumpeWaehlen", ControlKind::Button, "..."},
        {kLabel, "RueckflussverhindererLabel", ControlKind::Static, "Rückflussverhinderer"},
        {kPreventerBlock, "Rueckflussverhinderer", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_preventerBlock)},
        {kPreventerBlockPick, "RueckflussverhindererWaehlen", ControlKind::Button, "..."},
        {kManufacturer, "Herstellername", ControlKind::CheckBox, "Herstellername in Beschriftung",
         mfc::exchange(DDX_Check, &Dlg::m_manufacturer)},
        {kLabel, "HoeheUeberFussbodenLabel", ControlKind::Static, "Höhe über Fussboden"},
        {kHeight, "HoeheUeberFussboden", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_height)},
        {kLabel, "WandabstandLabel", ControlKind::Static, "Wandabstand"},
        {kWallDistance, "Wandabstand", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_wallDistance)},
        {kConnectGroup, "Anbinden", ControlKind::Static, "Anbinden"},
        {kAllPipes, "AlleAnschluesse", ControlKind::Radio,
         "Leitungen zu allen Anschlüssen an Objekten abfragen", true,
         mfc::exchange(DDX_Radio, &Dlg::m_pipeQuestion)},
        {kCurrentMedium, "AktuellesMedium", ControlKind::Radio,
         "Nur die Leitung zu dem aktuell eingestellten Medium abfragen"},
    });
    // The page's own exchange order: the manufacturer switch with the others, before the blocks.
    m_controls.setExchangeOrder({kFillColour, kFill, kUniformSize, kDrawValve, kManufacturer,
                                 kLabelFile, kValveBlock, kPumpBlock, kPreventerBlock, kHeight,
                                 kWallDistance, kAllPipes});

    for (int id : {kFill, kUniformSize, kAllPipes, kCurrentMedium, kManufacturer})
        setClickHandler(id, [this] { changed(); });
    // The valve box needs a handler of its own, as its click also has to enable or disable the
    // block fields that depend on it.
    setClickHandler(kDrawValve, [this] {
        changed();
        m_valveCheck.updateDependents();
    });
    // Label files start in the "Labels" folder below folder kind 9, whereas the three block
    // pickers use folder kind 7 directly.
    setClickHandler(kLabelFilePick, [this] {
        pickFile(m_labelFile, (basekit::CDirPath(folderOfKind(9)) ^ "Labels\\").Get(),
                 "Heizkörper-Beschriftungsdatei wählen");
    });
    setClickHandler(kValveBlockPick, [this] {
        pickFile(m_valveBlock, folderOfKind(7), "Thermostatzeichnung wählen");
    });
    setClickHandler(kPumpBlockPick,
                    [this] { pickFile(m_pumpBlock, folderOfKind(7), "Pumpenzeichnung wählen"); });
    setClickHandler(kPreventerBlockPick, [this] {
        pickFile(m_preventerBlock, folderOfKind(7), "Rückflussverhinderer wählen");
    });
}

CDlgDesktopConfiguration::~CDlgDesktopConfiguration() = default;

// The one page object is built on the first call and handed out again on later ones. It has static
// lifetime, so a caller must not delete it, and its members survive the destruction of its window.
int CDlgDesktopConfiguration::CreatePage(CWnd*& page, CWnd*)
{
    static CDlgDesktopConfiguration thePage;
    page = &thePage;
    return 1;
}

// A store passed to the constructor takes precedence over the application's. The result can be
// null, so callers test it.
TARVEXVARS* CDlgDesktopConfiguration::store() const
{
    return m_store ? m_store : plantools::app::settingsStore();
}

void CDlgDesktopConfiguration::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // Ties m_valveCheck to the control, which its SetCheck() and updateDependents() work on.
    DDX_Control(dx, kDrawValve, m_valveCheck);
    m_controls.exchange(dx);
}

BOOL CDlgDesktopConfiguration::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // The dependents have to be known before the SetCheck() below, which enables or disables them.
    m_valveCheck.SetDependents({kValveBlock, kValveBlockPick, kPumpBlock, kPumpBlockPick,
                                kPreventerBlock, kPreventerBlockPick});
    // Without a store the members keep their present values and the page shows those.
    if (TARVEXVARS* settings = store()) {
        settings->get("HK_FUELLEN", m_fill, 1);
        settings->get("HK_EQUALSIZE", m_uniformSize, 1);
        settings->get("HK_DRAW_VALVE", m_drawValve, 1);
        settings->get("HK_LAST_USED_LABEL", m_labelFile, 1);
        settings->get("HK_VALVE_BLOCK", m_valveBlock, 1);
        settings->get("HK_PUMP_BLOCK", m_pumpBlock, 1);
        settings->get("HK_PREVENTER_BLOCK", m_preventerBlock, 1);
        settings->get("HK_TEXTMITHERSTELLER", m_manufacturer, 0);
        settings->get("HK_BODENABSTAND", m_height, 0);
        settings->get("HK_WANDABSTAND", m_wallDistance, 0);
        m_fillColour = settings->getInt("HK_FILLCOLOR", 1, INT_MAX);
        const int preselect = settings->getInt("ANBINDEN_PRESELECT_MEDIUM", 1, INT_MAX);
        // Any medium other than 0 selects the second radio button, with INT_MAX treated like 0. So
        // 3 gives 1, and applying the page then writes 1 back.
        m_pipeQuestion = preselect != 0 && preselect != INT_MAX ? 1 : 0;
    }
    // Only the planning edition asks which pipes a connection offers.
    if (!HmVersionIs(0))
        for (int id : {kConnectGroup, kAllPipes, kCurrentMedium})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    // Replaces the declared caption, since the box also governs the pump and non-return valve
    // fields.
    SetDlgItemText(kDrawValve, translate("Thermostatventil/Heizungspumpe zeichnen").GetString());
    UpdateData(FALSE);
    // The exchange above has already shown the state; setting it again through m_valveCheck is
    // what brings the dependent controls into line with it.
    m_valveCheck.SetCheck(m_drawValve ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CDlgDesktopConfiguration::DestroyWindow()
{
    // The check box is a view on the page's control: its pending focus goes with the page.
    m_valveCheck.KillTimer(decltype(m_valveCheck)::kFocusTimer);
    // updateDependents() starts the timer only while this id is 0. As the page object outlives its
    // window, a leftover id would stop the focus from moving when the page is opened again.
    m_valveCheck.m_focusId = 0;
    return CPropertyPage::DestroyWindow();
}

// OnApply() writes the members and not the controls, so each change is fetched into them at once.
void CDlgDesktopConfiguration::changed()
{
    SetModified(TRUE);
    UpdateData(TRUE);
}

void CDlgDesktopConfiguration::pickFile(CString& field, const CString& baseFolder,
                                        const char* title)
{
    // Fetches what was typed into the other fields as well; the UpdateData(FALSE) at the end would
    // otherwise overwrite it with old member values.
    UpdateData(TRUE);
    if (field.IsEmpty())
        field = "*";
    char filter[256];
    std::snprintf(filter, sizeof filter, "%s|*.dwg|%s|*.*|",
                  translate("Zeichnungsdateien").GetString(),
                  translate("Alle Dateien").GetString());
    CFileDialog dialog(TRUE, nullptr, initialFileName(field, baseFolder).GetString(),
                       OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ENABLESIZING, filter, this);
    // Held in a named variable because lpstrTitle only points at the text, which must exist until
    // DoModal() returns.
    const CString translatedTitle = translate(title);
    dialog.m_ofn.lpstrTitle = translatedTitle.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    // Reached only after a confirmed choice; a cancelled dialog does not mark the page as
    // modified.
    field = storedFileName(dialog.GetPathName(), baseFolder);
    SetModified(TRUE);
    UpdateData(FALSE);
}

BOOL CDlgDesktopConfiguration::OnApply()
{
    // With no store nothing is written, but the base class still completes the apply.
    if (TARVEXVARS* settings = store()) {
        settings->set("HK_FUELLEN", m_fill, 1);
        settings->set("HK_EQUALSIZE", m_uniformSize, 1);
        settings->set("HK_LAST_USED_LABEL", m_labelFile, 1);
        settings->set("HK_DRAW_VALVE", m_drawValve, 1);
        settings->set("HK_VALVE_BLOCK", m_valveBlock, 1);
        settings->set("HK_PUMP_BLOCK", m_pumpBlock, 1);
        settings->set("HK_PREVENTER_BLOCK", m_preventerBlock, 1);
        settings->set("HK_FILLCOLOR", m_fillColour, 1);
        // Stores the choice as 0 or 1, the two values that OnInitDialog() turns back into the same
        // radio button.
        settings->set("ANBINDEN_PRESELECT_MEDIUM", m_pipeQuestion == 1 ? 1 : 0, 1);
        settings->set("HK_BODENABSTAND", m_height, 5);
        settings->set("HK_WANDABSTAND", m_wallDistance, 5);
        settings->set("HK_TEXTMITHERSTELLER", m_manufacturer, 5);
    }
    return CPropertyPage::OnApply();
}

} // namespace plantools::desktop
