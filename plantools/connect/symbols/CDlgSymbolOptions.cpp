// The options dialog of the symbol toolbars.
#include "plantools/connect/symbols/CDlgSymbolOptions.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <cstdio>

namespace plantools::connect {
namespace {

using plantools::app::translate;

// The colour as the colour button shows it; false for a text that is no colour.
bool parseColour(const CString& text, int& red, int& green, int& blue)
{
    char rest = 0;
    // The trailing %c catches anything after the third number: "10,20,30" converts three values
    // and is accepted, "10,20,30x" converts four and "10,20" only two, so both are refused. An
    // empty text is refused as well; OnOK tells that case apart.
    if (std::sscanf(text.GetString(), "%d,%d,%d%c", &red, &green, &blue, &rest) != 3)
        return false;
    // Each part must fit into eight bits, or packColour would carry it into its neighbour: 256,0,0
    // would pack to the same number as 0,1,0.
    for (int part : {red, green, blue})
        if (part < 0 || part > 255)
            return false;
    return true;
}

} // namespace

// Expects parts from 0 to 255 and does not check them; parseColour does so for OnOK. For example
// 10, 20, 30 gives 10 + 5120 + 1966080 = 1971210.
int packColour(int red, int green, int blue)
{
    return red + green * 256 + blue * 65536;
}

// The masks keep each part within 0 to 255 and drop whatever lies above the three parts, so the
// text built from them passes parseColour again. 1971210 gives 10, 20, 30.
void unpackColour(int packed, int& red, int& green, int& blue)
{
    red = packed & 255;
    green = (packed / 256) & 255;
    blue = (packed / 65536) & 255;
}

CDlgSymbolOptions::CDlgSymbolOptions(CWnd* parent, TARVEXVARS* store)
    : CDialogExt(kTemplateId, parent), m_store(store)
{
    setDialogName("Symbolleisten-Optionen");
    using mfc::ControlKind;
    using Dlg = CDlgSymbolOptions;
    // Binds the controls to the members, so that DoDataExchange only has to run the table. Of the
    // three radio buttons just the first carries an exchange: DDX_Radio gives the index within the
    // group, so m_labelKind is 0 for Info, 1 for Beschreibung and 2 for Kürzel. Reordering them
    // would change the meaning of stored values. The limits given with the two sizes are checked
    // when the dialog is read.
    m_controls.declare({
        {kUseMedium, "MediumVerwenden", ControlKind::CheckBox,
         "Beim Einfügen eines Symbols in eine Leitung das Mediumkürzel der Leitung "
         "verwenden. Betrifft nur mit 'Medium verwenden' gekennzeichnete Symbole (siehe "
         "Symboleigenschaften).",
         mfc::exchange(DDX_Check, &Dlg::m_useMedium)},
        {kLabel, "BeschriftenMit", ControlKind::Static, "Beschriften mit"},
        {kLabelInfo, "Info", ControlKind::Radio, "Info", true,
         mfc::exchange(DDX_Radio, &Dlg::m_labelKind)},
        {kLabelText, "Beschreibung", ControlKind::Radio, "Beschreibung"},
        {kLabelAbbreviation, "Kuerzel", ControlKind::Radio, "Kürzel"},
        {kLabel, "SymbolfaktorLabel", ControlKind::Static, "Symbolfaktor"},
        {kFactor, "Symbolfaktor", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_factor, 1e-5, 10000.0)},
        {kLabel, "BruchbreiteLabel", ControlKind::Static, "Bruchbreite"},
        {kBreakWidth, "Bruchbreite", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_breakWidth, 0.0, 10000.0)},
        {kMarkCorner, "EckeMarkieren", ControlKind::CheckBox, "mit einer Ecke markieren",
         mfc::exchange(DDX_Check, &Dlg::m_markCorner)},
        {kUseColour, "FarblichHervorheben", ControlKind::CheckBox, "farblich hervorheben",
         mfc::exchange(DDX_Check, &Dlg::m_useColour)},
        {kColour, "Farbe", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_colour)},
    });
    // The dialog's own exchange order: the label kind and the two sizes before the switches.
    m_controls.setExchangeOrder(
        {kLabelInfo, kFactor, kBreakWidth, kUseMedium, kMarkCorner, kUseColour, kColour});
    setClickHandler(kUseColour, [this] { OnModified(); });
}

// Chosen at each call rather than in the constructor. The result can be null, so both callers test
// it.
TARVEXVARS* CDlgSymbolOptions::store() const
{
    return m_store ? m_store : plantools::app::settingsStore();
}

BOOL CDlgSymbolOptions::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    AdjustControlWidths({kLabelInfo, kLabelText, kLabelAbbreviation});
    int colour = 0;
    bool haveColour = false;
    // A variable the store does not hold leaves the member's default.
    if (TARVEXVARS* settings = store()) {
        settings->get("SYMBOLE_USE_MEDIUM", m_useMedium, 2);
        settings->get("SYMBOLE_BESCHRIFTEN", m_labelKind, 2);
        settings->get("SYMBOLE_FAKTOR", m_factor, 2);
        settings->get("SYMBOLE_BRUCHBREITE", m_breakWidth, 2);
        settings->get("SYMBOLE_MARK_CORNER", m_markCorner, 1);
        settings->get("SYMBOLE_USE_BUTTON_COLOR", m_useColour, 1);
        // The colour needs its own flag because 0 is a valid value, black. Without a stored colour
        // the text stays empty.
        haveColour = settings->get("SYMBOLE_BUTTON_COLOR", colour, 1) != 0;
    }
    // A stored number outside the three kinds would select no radio button, so it falls back to
    // Info.
    if (m_labelKind < 0 || m_labelKind > 2)
        m_labelKind = 0;
    if (haveColour) {
        int red = 0, green = 0, blue = 0;
        unpackColour(colour, red, green, blue);
        m_colour.Format("%d,%d,%d", red, green, blue);
    }
    // Copies the members to the controls, so it has to follow the loading, the correction of the
    // label kind and the building of the colour text.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgSymbolOptions::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgSymbolOptions::OnOK()
{
    // A size outside its limits makes the exchange fail; the dialog then stays open and nothing is
    // stored.
    if (!UpdateData(TRUE))
        return;
    int red = 0, green = 0, blue = 0;
    const bool haveColour = parseColour(m_colour, red, green, blue);
    // An empty colour is accepted and leaves the stored one as it is. Any other unreadable text
    // stops here, before the first set, so a refused input never stores half of the options.
    if (!haveColour && !m_colour.IsEmpty()) {
        AfxMessageBox(translate("Die Farbe ist ungültig.").GetString(), 48);
        return;
    }
    if (TARVEXVARS* settings = store()) {
        settings->set("SYMBOLE_USE_MEDIUM", m_useMedium, 2);
        settings->set("SYMBOLE_BESCHRIFTEN", m_labelKind, 2);
        settings->set("SYMBOLE_FAKTOR", m_factor, 2);
        settings->set("SYMBOLE_BRUCHBREITE", m_breakWidth, 2);
        settings->set("SYMBOLE_MARK_CORNER", m_markCorner, 1);
        settings->set("SYMBOLE_USE_BUTTON_COLOR", m_useColour, 1);
        if (haveColour)
            settings->set("SYMBOLE_BUTTON_COLOR", packColour(red, green, blue), 1);
    }
    // The symbol-functions page shows the factor too; it is registered under this name.
    DesktopUtils::UpdateData("DlgSymbolFuncs", 0);
    EndDialog(IDOK);
}

// The dialog template is looked up through the current resource handle, so the module's own handle
// is put in place before the dialog is constructed. DoModal returns only after the dialog has
// closed, and the caller's handle is put back after that.
int showSymbolOptions(CWnd* parent)
{
    const HINSTANCE previous = AfxGetResourceHandle();
    if (HINSTANCE own = plantools::app::moduleInstance())
        AfxSetResourceHandle(own);
    CDlgSymbolOptions dialog(parent);
    const int result = static_cast<int>(dialog.DoModal());
    if (previous)
        AfxSetResourceHandle(previous);
    return result;
}

} // namespace plantools::connect
