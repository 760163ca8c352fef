// CDlgLeitung: the pipe-line page.
#include "plantools/connect/lines/CDlgLeitung.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/lines/PipeLine.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace plantools::connect {
namespace {

using plantools::app::translate;

// The page pairs a table of symbol buttons with one shared flag that tells whether the next click
// sets the start or the end symbol of a pipe line. A click looks its button up in the table,
// stores the symbol code in the settings, flips the flag and pastes either the command or an Enter
// to the command line. The symbol size travels between the combo box and the settings through
// DoDataExchange, which also refreshes the label from the flag. Table order matters: entry i
// belongs to m_buttons[i], and the first entry serves OnSize as the test for existing controls.
constexpr std::array<LineSymbolButton, kLineSymbolCount> kButtons{{
    {1725, 1061, 0, "Leitung ohne Symbol", "", "OhneSymbol"},
    {1736, 1062, 1, "Anschlusskreis", "Anschlus", "Anschlus"},
    {1737, 1072, 2, "Enddeckel", "Enddecke", "Enddecke"},
    {1738, 1073, 3, "Reinigungsöffnung", "Reinig", "Reinig"},
    {1739, 1074, 4, "von unten", "VUnten", "VUnten"},
    {1740, 1075, 5, "von oben", "VOben", "VOben"},
    {1741, 1076, 6, "nach unten", "NUnten", "NUnten"},
    {1742, 1077, 7, "nach oben", "NOben", "NOben"},
    {1743, 1078, 8, "von oben nach unten", "ONUnten", "ONUnten"},
    {1726, 1079, 9, "von unten nach oben", "UNOben", "UNOben"},
    {1727, 1063, 10, "Lüftung nach oben", "LNOben", "LNOben"},
    {1728, 1064, 11, "Lüftung von unten", "LVUnten", "LVUnten"},
    {1729, 1065, 12, "nach unten, belüftet", "LONUnten", "LONUnten"},
    {1730, 1066, 13, "Lüftung von unten nach oben", "LUNOben", "LUNOben"},
    {1731, 1067, 14, "Leitungs-Sprung", "Sprung", "Sprung"},
    {1732, 1068, 15, "Anschluss oberhalb", "SOben", "SOben"},
    {1733, 1069, 16, "Anschluss unterhalb", "SUnten", "SUnten"},
    {1734, 1070, 17, "Anschluss mit Knoten", "Knoten", "Knoten"},
    {1735, 1071, 18, "freies Symbol", "", "FreiesSymbol"},
}};

// Ascending order matters to SelectString, which takes the first entry that begins with the text:
// "10" has to stand before "100" and "1" before both.
constexpr const char* kSizes[] = {"1",   "2",   "10",  "12",  "15",  "20",  "25",  "32",  "40",
                                  "50",  "65",  "80",  "100", "125", "150", "175", "200", "225",
                                  "250", "300", "350", "400", "500", "750", "1000"};

// The pointer leads into the constant table, so it stays valid; an id that is not in the table
// gives nullptr.
const LineSymbolButton* buttonOf(int controlId)
{
    for (const LineSymbolButton& button : kButtons)
        if (button.controlId == controlId)
            return &button;
    return nullptr;
}

// The file chosen in the symbol folder, its name alone; false when the chooser was cancelled.
bool chooseLineSymbolFile(const CString& folder, const CString& title, CString& result,
                          bool fullPath)
{
    const CString filter = translate("Zeichnungsdateien") + " (*.dwg)|*.dwg|";
    // The folder is joined to the pattern without a separator, so it has to end with one already.
    CFileDialog dialog(TRUE, "dwg", folder + "*.dwg", OFN_HIDEREADONLY, filter.GetString());
    // The dialog structure takes bare pointers, so title and folder must live until DoModal has
    // returned; as the caller's strings they do.
    dialog.m_ofn.lpstrTitle = title.GetString();
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return false;
    result = fullPath ? dialog.GetPathName() : dialog.GetFileName();
    return !result.IsEmpty();
}

// The symbol size as the combo shows it.
CString sizeText(TARVEXVARS* settings)
{
    // Rounded to whole numbers so that the text can match a combo entry: a stored 12.4 is shown as
    // "12". Without a store, or without a stored value, the text is "50".
    char text[32];
    std::snprintf(text, sizeof text, "%.0f",
                  settings ? settings->getDouble("LEITUNGSSYMBOLGROESSE", 2, 50.0) : 50.0);
    return text;
}

} // namespace

const std::array<LineSymbolButton, kLineSymbolCount>& lineSymbolButtons()
{
    return kButtons;
}

CDlgLeitung::CDlgLeitung(CWnd* parent, TARVEXVARS* store)
    : CModelessDialog(kTemplateId, parent), m_store(store)
{
    setDialogName("DlgLeitung");
    using mfc::ControlKind;
    for (const LineSymbolButton& button : kButtons) {
        AddControl(button.controlId, button.name, ControlKind::Button,
                   translate(button.caption).GetString());
        // The handler captures a copy of the id, so it depends on nothing from the loop once the
        // constructor has ended.
        const int id = button.controlId;
        setClickHandler(id, [this, id] { onSymbolButton(id); });
    }
    AddControl(1865, "SymbolgroesseText", ControlKind::Static,
               translate("Symbolgröße:").GetString());
    auto* size = static_cast<CComboBox*>(AddControl(kSize, "Symbolgroesse", ControlKind::Combo));
    for (const char* text : kSizes)
        size->AddString(text);
    AddControl(kSymbolLabel, "SymbolAm", ControlKind::Static,
               translate("Symbol am Leitungsanfang:").GetString());
    setSelectionHandler(kSize, [this] { onSizeChanged(); });
}

CDlgLeitung::~CDlgLeitung() = default;

int CDlgLeitung::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgLeitung>(page, parent);
}

// The store is looked up at each call, so a process store set up after the page was made is still
// found. The result can be null, and the callers test for that.
TARVEXVARS* CDlgLeitung::store() const
{
    return m_store ? m_store : plantools::app::settingsStore();
}

BOOL CDlgLeitung::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    for (const LineSymbolButton& button : kButtons)
        AddTooltip(button.controlId, translate(button.caption));
    if (auto* size = static_cast<CComboBox*>(GetDlgItem(kSize)))
        size->SelectString(-1, sizeText(store()).GetString());
    OnSize();
    // The first exchange binds m_buttons to their controls and fills the size and the label, so it
    // comes after the controls have been set up.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgLeitung::OnSize()
{
    // A size message can arrive before the controls exist; there is nothing to lay out then.
    if (!GetDlgItem(kButtons[0].controlId))
        return;
    // This call takes the first button of each of the five rows, and the calls after it take the
    // rows themselves, each beginning with that button. The heads therefore have to be placed
    // first. The rows hold 4, 4, 4, 4 and 3 buttons, together the 19 of the table.
    ArrangeButtonRow(34, 34, 2, FALSE, TRUE, {1725, 1739, 1743, 1729, 1733});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1725, 1736, 1737, 1738});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1739, 1740, 1741, 1742});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1743, 1726, 1727, 1728});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1729, 1730, 1731, 1732});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1733, 1734, 1735});
}

void CDlgLeitung::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        DDX_Control(dx, kButtons[i].controlId, m_buttons[i]);
    // On loading, the member is refreshed from the settings before the exchange below copies it to
    // the combo; on saving, the same exchange fills it from the combo.
    if (!dx->m_bSaveAndValidate)
        m_size = sizeText(store());
    DDX_CBString(dx, kSize, m_size);
    if (dx->m_bSaveAndValidate) {
        // At most five characters count: "123456" is read as 12345.
        if (m_size.GetLength() > 5)
            m_size = m_size.Left(5);
        char* end = nullptr;
        const double size = std::strtod(m_size.GetString(), &end);
        // Text that does not begin with a number, zero and negative values leave the stored size
        // as it was. Trailing text is ignored, so "12abc" stores 12.
        if (end != m_size.GetString() && size > 0.0)
            if (TARVEXVARS* settings = store())
                settings->set("LEITUNGSSYMBOLGROESSE", size, 5);
        return;
    }
    m_label =
        translate(pipeLineEndSymbolState() ? "Symbol am Leitungsende" : "Symbol am Leitungsanfang");
    DDX_Text(dx, kSymbolLabel, m_label);
    // These two buttons are disabled again at each load, although they have table entries and
    // click handlers like the others.
    for (int id : {1732, 1733})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(FALSE);
}

void CDlgLeitung::onSizeChanged()
{
    UpdateData(TRUE);
}

void CDlgLeitung::onSymbolButton(int controlId)
{
    m_lastCommand = controlId;
    const LineSymbolButton* button = buttonOf(controlId);
    if (!button)
        return;
    CString code = button->code;
    // A cancelled chooser returns before the settings, the flag or the command line are touched,
    // so the same step can be clicked again.
    if (controlId == kFreeSymbol &&
        !chooseLineSymbolFile(lineSymbolFolder(), translate("Leitungssymbol wählen"), code, false))
        return;
    TARVEXVARS* settings = store();
    int& endState = pipeLineEndSymbolState();
    if (settings) {
        // The start click also empties the end symbol, so that one left from an earlier line is
        // not carried over to the new one.
        if (endState) {
            settings->set("LTGSYMBOL_ENDE", code, 2);
        } else {
            settings->set("LTGSYMBOL_START", code, 2);
            settings->set("LTGSYMBOL_ENDE", "", 2);
        }
    }
    // The flag changes before the paste, so whatever the pasted text sets off already sees the new
    // state. It flips without a settings store too.
    if (endState) {
        endState = 0;
        TarvexPasteToCommandLine("\r", 0, 0);
    } else {
        endState = 1;
        TarvexPasteToCommandLine(FmtCmd("LEITUNG", nullptr), 1, 1);
    }
    // Loading again makes the label name the symbol that the next click will set.
    UpdateData(FALSE);
}

} // namespace plantools::connect
