// CDlgEinbauteile: the inline-part palette.
#include "plantools/pipes2d/CDlgEinbauteile.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cstdlib>

namespace pp = plantools::pipes2d;

// The order matters: an entry's index selects its picture in the strip, its element in `m_buttons`
// and, through its address, the button remembered on a click. An entry put in between shifts the
// pictures of those after it. The last value is the kind sent to the command, not an index.
const std::array<CDlgEinbauteile::PartButton, 10> CDlgEinbauteile::kButtons = {{
    {1489, "Ventil", 2},
    {1499, "Klappe", 4},
    {1500, "Rückschlagklappe", 5},
    {1501, "Schmutzfänger", 6},
    {1502, "Mischer, Abzweig seitlich", 7},
    {1503, "Mischer, Abzweig hinten", 8},
    {1504, "Pumpe", 11},
    {1505, "Doppelpumpe", 12},
    {1506, "Wärmemengenzähler", 13},
    {1490, "leeres Flanschenpaar", 0},
}};

// Returns the pointer by reference, so callers set it through the call. It is one value shared by
// all pages, null until a part button is pressed, and does not own the button.
CDesktopButton*& rememberedInlinePartButton()
{
    static CDesktopButton* button = nullptr;
    return button;
}

CDlgEinbauteile::CDlgEinbauteile(CWnd* parent)
    : CModelessDialog(kTemplateId, parent), m_context(std::make_unique<CPipeContext>())
{
    setDialogName("DlgEinbauteile");
    using mfc::ControlKind;
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const PartButton& button = kButtons[i];
        CWnd* control = AddControl(button.controlId, pp::pipeTranslate(button.caption).c_str(),
                                   ControlKind::Button);
        // The part's picture: its place in the palette's image strip.
        control->state().imageFile = ("ImgList_Einbauteile#" + std::to_string(i)).c_str();
        // `button` refers to an element of the static table, not to a loop copy, so the captured
        // reference stays valid after the constructor ends.
        setClickHandler(button.controlId, [this, &button] { onPartButton(button); });
    }
    using Dlg = CDlgEinbauteile;
    // The DN list is declared without an exchange. Its value reaches `m_dnText` through
    // onDnChanged, because the labels shown need not be the plain numbers.
    m_controls.declare({
        {1616, "EinbaulaengeText", ControlKind::Static, pp::pipeTranslate("Einbaulänge")},
        {kLength, "Einbaulaenge", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_length, 0, 5000)},
        {1617, "DNText", ControlKind::Static, "DN"},
        {kDn, "DN", ControlKind::Combo},
        {1618, "PNText", ControlKind::Static, "PN"},
        {kPn, "PN", ControlKind::Combo, mfc::exchange(DDX_CBString, &Dlg::m_pnText)},
        {kAnschluss, "Anschluss", ControlKind::Button, pp::pipeTranslate("Anschluss <")},
    });
    setClickHandler(kAnschluss, [] { TarvexPasteToCommandLine(FmtCmd("ROHR", "_AN"), 0, 1); });
    setSelectionHandler(kDn, [this] { onDnChanged(); });
    setSelectionHandler(kPn, [this] { onPnChanged(); });
}

CDlgEinbauteile::~CDlgEinbauteile()
{
    // A command still holding one of this page's buttons must not reach it afterwards.
    for (CDesktopButton& button : m_buttons)
        if (rememberedInlinePartButton() == &button)
            rememberedInlinePartButton() = nullptr;
}

int CDlgEinbauteile::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgEinbauteile>(page, parent);
}

BOOL CDlgEinbauteile::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    for (const PartButton& button : kButtons)
        AddTooltip(button.controlId, CString(pp::pipeTranslate(button.caption)));
    AddTooltip(kAnschluss, CString(pp::pipeTranslate("Anschluss <")));
    // The first call takes the button that leads each of the three rows, and each later call
    // begins with one of these, so the leaders are placed before the rest of their rows.
    ArrangeButtonRow(34, 34, 2, FALSE, TRUE, {1489, 1502, 1506});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1489, 1499, 1500, 1501});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1502, 1503, 1504, 1505});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1506, 1490});
    // The material file is opened once the page is up, so that the desktop shows at once.
    SetTimer(kTimer, 10);
    return TRUE;
}

void CDlgEinbauteile::OnTimer(UINT_PTR id)
{
    if (id != kTimer) {
        CModelessDialog::OnTimer(id);
        return;
    }
    // Stopped first, so that the loading happens once and a slow material file does not bring a
    // second tick.
    KillTimer(kTimer);
    refreshControls();
    if (TARVEXVARS* store = pp::pipeSettings()) {
        m_dnText = std::to_string(store->getInt("ROHR_DNIN", 2, 100)).c_str();
        m_pnText = std::to_string(store->getInt("ROHR_PNIN", 2, 6)).c_str();
    }
    // Runs after the lists are filled, since it can choose only among existing entries. A stored
    // size that the material does not offer leaves the list without a selection.
    for (const auto& [list, text] : {std::pair{kDn, m_dnText}, std::pair{kPn, m_pnText}})
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(list)))
            if (combo->SelectString(-1, text.GetString()) == CB_ERR)
                combo->SetCurSel(-1);
}

LRESULT CDlgEinbauteile::OnDesktopMessage(UINT msg, WPARAM, LPARAM, const CString&)
{
    if (msg == kMaterialChanged)
        refreshControls();
    return 0;
}

// The order is needed: fillLists does nothing until the context has its material loaded.
void CDlgEinbauteile::refreshControls()
{
    m_context->openMaterialFile();
    fillLists();
}

// Column 0 of the material table holds a row's PN and the columns after it the DNs. All PNs are
// listed, but just the DNs of the stored PN. If a list is missing or no material is loaded, the
// old contents stay.
void CDlgEinbauteile::fillLists()
{
    auto* dns = dynamic_cast<CComboBox*>(GetDlgItem(kDn));
    auto* pns = dynamic_cast<CComboBox*>(GetDlgItem(kPn));
    if (!dns || !pns || !m_context->m_loaded)
        return;
    TARVEXVARS* store = pp::pipeSettings();
    const int dnIn = store ? store->getInt("ROHR_DNIN", 2, 100) : 100;
    const int pnIn = store ? store->getInt("ROHR_PNIN", 2, 6) : 6;
    m_pnText = std::to_string(pnIn).c_str();
    dns->ResetContent();
    pns->ResetContent();
    // A value of 0 or less marks an unused row or column and is left out.
    for (int row = 0; row < CPipeContext::kRows; ++row) {
        const int pn = m_context->m_dnPn[row][0];
        if (pn <= 0)
            continue;
        pns->AddString(std::to_string(pn).c_str());
        if (pn != pnIn)
            continue;
        for (int column = 1; column < CPipeContext::kColumns; ++column)
            if (m_context->m_dnPn[row][column] > 0)
                dns->AddString(m_context->m_dnLabels[row][column].GetString());
    }
    // A second pass, because the entries must exist before one can be selected. The DN is matched
    // by its number but found in the list by its label. If the label is not there, the search
    // gives -1 and nothing is selected.
    for (int row = 0; row < CPipeContext::kRows; ++row)
        if (m_context->m_dnPn[row][0] == pnIn)
            for (int column = 1; column < CPipeContext::kColumns; ++column)
                if (m_context->m_dnPn[row][column] == dnIn)
                    dns->SetCurSel(
                        dns->FindStringExact(-1, m_context->m_dnLabels[row][column].GetString()));
    pns->SetCurSel(pns->FindStringExact(-1, m_pnText.GetString()));
}

void CDlgEinbauteile::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        DDX_Control(dx, kButtons[i].controlId, m_buttons[i]);
    m_controls.exchange(dx);
}

tvx::Status CDlgEinbauteile::setControlValue(const std::string& name, const std::string& value)
{
    // The base class sets the value first, and its failure is passed on without marking the page.
    // A new length alone marks the page as modified.
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kLength)
        SetModified();
    return status;
}

void CDlgEinbauteile::onDnChanged()
{
    // Brings the chosen PN into `m_pnText`, which picks the table row below.
    UpdateData(TRUE);
    auto* dns = dynamic_cast<CComboBox*>(GetDlgItem(kDn));
    const int selected = dns ? dns->GetCurSel() : -1;
    const int pn = std::atoi(m_pnText.GetString());
    for (int row = 0; row < CPipeContext::kRows && selected >= 0; ++row)
        if (m_context->m_dnPn[row][0] == pn && selected + 1 < CPipeContext::kColumns)
            m_dnText = std::to_string(m_context->m_dnPn[row][selected + 1]).c_str();
}

void CDlgEinbauteile::onPnChanged()
{
    UpdateData(TRUE);
    // Must be stored before fillLists, which takes the PN from the settings and not from the
    // control.
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set("ROHR_PNIN", std::atoi(m_pnText.GetString()), 2);
    fillLists();
}

void CDlgEinbauteile::onPartButton(const PartButton& button)
{
    // The difference of the addresses is the entry's index, so `button` must be an element of
    // kButtons itself, not a copy. The button is remembered before the checks and stays so if they
    // refuse the input.
    rememberedInlinePartButton() = &m_buttons[static_cast<std::size_t>(&button - kButtons.data())];
    if (!UpdateData(TRUE))
        return;
    // The exchange admits 0 to 5000, so a length of 0 gets past it and is refused here.
    if (m_length <= 0) {
        pp::internal::showError("Ungültige Einbaulänge!");
        return;
    }
    // DN and PN go by way of the settings, as the pasted answers hold just the length and the
    // kind.
    if (TARVEXVARS* store = pp::pipeSettings()) {
        store->set("ROHR_DNIN", std::atoi(m_dnText.GetString()), 2);
        store->set("ROHR_PNIN", std::atoi(m_pnText.GetString()), 2);
    }
    // The host takes a blank as Enter at a number prompt; the command line here takes whole
    // lines, so length and kind go on two lines, answering the command's two prompts alike.
    const std::string answers = std::to_string(m_length) + "\n" + std::to_string(button.kind);
    TarvexPasteToCommandLine(FmtCmd("EINBAUTEIL", answers.c_str()), 0, 1);
}
