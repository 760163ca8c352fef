// The scheme converter's dialog and its command.
#include "plantools/converter/CDlgSchemeConverter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/Controls.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/win/WinUi.h"

#include <climits>

using plantools::app::translate;

// Runs the scheme converter as a modal dialog over a configuration it borrows. The command settles
// the net type, leaves it in the shared value behind converterNetType() and opens the dialog;
// OnInitDialog reads that value and loads the matching record from the settings store or starts a
// new one. From then on the handlers go by the configuration's own net type. Creating stores the
// record and hands over to the configuration's engine, while calculating works on the calculation
// module directly. The configuration must outlive the dialog, which keeps a plain pointer to it.
CDlgSchemeConverter::CDlgSchemeConverter(CScConfig* config, CWnd* parent)
    : CDialogExt(IDD, parent), m_config(config)
{
    setDialogName("DlgSchemeConverter");
    SetWindowText("Schemagenerator");
    using mfc::ControlKind;
    AddControl(IDOK, "Schliessen", ControlKind::Button, "Schließen");
    AddControl(kCreate, "Erstellen", ControlKind::Button, "Erstellen");
    AddControl(kFrame, "Rahmen", ControlKind::Static);
    AddControl(kCalculate, "Berechnen", ControlKind::Button, "Berechnen");
    AddControl(kTest, "Test", ControlKind::Button, "Test");
    AddControl(kStatus, "Status", ControlKind::Static, "Static");
    setClickHandler(kCreate, [this] { onCreate(); });
    setClickHandler(kCalculate, [this] { onCalculate(); });
    setClickHandler(kTest, [this] { onTest(); });
}

BOOL CDlgSchemeConverter::OnInitDialog()
{
    if (plantools::app::CApp* app = plantools::app::application())
        SetRegistryPath(app->registryPath() + "Dialogs", "DlgSchemeConverter_WndPos");
    RestorePosition();
    DialogEx::OnInitDialog(this, 0x0C4D0000, plantools::app::translationModule());

    const int netType = plantools::converter::converterNetType();
    bool loaded = false;
    CString stored;
    TARVEXVARS* store = plantools::app::settingsStore();
    // A missing store or key leaves `loaded` false and the dialog starts anew without a message. A
    // record that was read but refused first says why, if it has a reason to give.
    if (store && store->get(getScConfigKey(netType), stored, 0)) {
        loaded = m_config->fromString(stored, netType);
        if (loaded)
            updateStatus();
        else if (!m_config->errorText().IsEmpty())
            AfxMessageBox(m_config->errorText(), MB_ICONEXCLAMATION);
    }
    if (!loaded) {
        // The question comes up only when the configuration is marked as changed. A refused record
        // does not bring it up: fromTree has already reset the flag, so the new start follows
        // without asking.
        const bool discard =
            !m_config->isChanged() ||
            AfxMessageBox(translate("Das aktuelle Schema verwerfen?"), MB_YESNO) == IDYES;
        if (discard) {
            m_config->startNew(netType);
            m_config->setChanged(true);
            updateStatus();
        }
    }
    // Filling the dialog is no edit, so a loaded and a new configuration both start out unchanged.
    m_config->setChanged(false);
    ShowWindows(SW_HIDE, {kTest});
    return TRUE;
}

void CDlgSchemeConverter::updateStatus()
{
    // Looked up afresh on each call, so the dialog holds no module pointer between clicks.
    CQxRnModuleExports* module = plantools::app::calcModules().get(m_config->getNetType());
    if (!module)
        return;
    SetDlgItemText(kStatus, module->isCalculated() ? "Rohrnetz ist berechnet worden."
                                                   : "Rohrnetz muss berechnet werden.");
}

namespace {

// The net the dialog works on, as the user knows it.
const char* netName(int netType)
{
    switch (netType) {
    case 0:
        return "Trinkwasser";
    case 1:
        return "Heizung";
    case 2:
        return "Gas";
    case 3:
        return "Abwasser";
    default:
        return "";
    }
}

// Without the calculation module of the net there is no net to convert or calculate: the user
// is told so, and nothing is changed.
bool calcModuleOrSay(int netType, const char* action)
{
    if (plantools::app::calcModules().get(netType))
        return true;
    // The translated text has two places, the net name first and the action second; a translation
    // has to keep both %s in this order.
    CString text;
    text.Format(translate("Für das Rohrnetz %s ist kein Berechnungsmodul geladen: %s").GetString(),
                netName(netType), translate(action).GetString());
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return false;
}

} // namespace

void CDlgSchemeConverter::onCreate()
{
    // Checked before the record is written: without a module the settings stay as they were and
    // the dialog stays open.
    if (!calcModuleOrSay(m_config->getNetType(), "ohne berechnetes Rohrnetz entsteht kein Schema."))
        return;
    UpdateData(TRUE);
    bool created = false;
    {
        // The guard and the wait cursor live in this inner block, so both have ended before
        // EndDialog runs.
        plantools::app::SwitchToAcadGuard focus(this, 1);
        CWaitCursor wait;
        CString text;
        m_config->toString(text);
        m_config->setChanged(false);
        // Stored under the key that OnInitDialog reads, and ahead of the conversion, so the record
        // is handed to the store even when convert() fails. For net type 2 it holds Version 0 and
        // NetType 2.
        if (TARVEXVARS* store = plantools::app::settingsStore())
            store->make_set(getScConfigKey(m_config->getNetType()), text, 0);
        created = m_config->getEngine()->convert();
    }
    // After a failed run the dialog stays open, and the user can recalculate the net and try
    // again.
    if (created)
        EndDialog(IDOK);
}

void CDlgSchemeConverter::onCalculate()
{
    if (!calcModuleOrSay(m_config->getNetType(), "das Rohrnetz kann nicht berechnet werden."))
        return;
    CQxRnModuleExports* module = plantools::app::calcModules().get(m_config->getNetType());
    module->reset();
    module->calculate();
    if (module->isCalculated() == 0)
        AfxMessageBox("CalcNet Failed.", MB_ICONERROR);
    // Refreshed after a failure too, so the line shows the state this attempt left behind.
    updateStatus();
}

void CDlgSchemeConverter::onTest()
{
    {
        CWaitCursor wait;
        m_config->getEngine()->colourPipeRuns();
    }
    EndDialog(2);
}

namespace plantools::converter {

int& converterNetType()
{
    // One value for the whole process, handed out by reference: the command writes through it and
    // OnInitDialog reads it.
    static int netType = -1;
    return netType;
}

void schemeConverterCommand()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    // Without a settings store the type becomes INT_MAX, which is refused below like every other
    // type than 2.
    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;
    if (drawingType != 2) {
        AfxMessageBox(translate("Der Schemakonverter funktioniert nur in 3D-Zeichnungen.\n"
                                "Bitte stellen Sie zunächst den Zeichnungstyp um."),
                      MB_ICONEXCLAMATION);
        return;
    }
    int& netType = converterNetType();
    // The choice belongs to this run only, whichever way it ends.
    struct ResetNetType {
        // A reference, so the destructor writes the static behind converterNetType() itself; a
        // copy would leave the old net type in place for the next command.
        int& value;
        ~ResetNetType() { value = -1; }
    } reset{netType};
    // A net type set beforehand through converterNetType() is taken as it is; the active trade is
    // asked only when there is none.
    if (netType == -1) {
        const CString trade =
            tvxGewerkeManager::instance().getActDictkuerzel(host::db::workingDatabase());
        netType = trade.IsEmpty() ? -1 : getTradeFromLetter(trade.Left(1));
        if (netType == -1) {
            // A trade without a calculated net (cooling, electrical routes) has nothing to
            // convert; the user learns why nothing opens.
            const auto record =
                tvxGewerkeManager::instance().getActSelection(host::db::workingDatabase());
            CString text;
            text.Format(translate("Für das Gewerk \"%s\" gibt es keine Rohrnetzberechnung: Der "
                                  "Schemakonverter arbeitet mit Sanitär, Heizung, Gas und "
                                  "Abwasser.\nBitte wählen Sie eines dieser Gewerke.")
                            .GetString(),
                        (record && !record->designation.IsEmpty() ? record->designation : trade)
                            .GetString());
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            return;
        }
    }
    // Declared before the configuration and the dialog, so it is released after both. The dialog
    // goes first, then the configuration with its engine, then this guard, and the net type is
    // reset last.
    const plantools::app::ModuleResourceGuard resources;

    CScConfig config;
    CDlgSchemeConverter dialog(&config, nullptr);
    dialog.DoModal();
}

} // namespace plantools::converter
