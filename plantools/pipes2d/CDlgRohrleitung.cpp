// CDlgRohrleitung: the pipe palette, and CDlgMatInfo.
#include "plantools/pipes2d/CDlgRohrleitung.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/DialogTexts.h"
#include "plantools/pipes2d/ModalDialogWait.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace pp = plantools::pipes2d;
using host::db::ObjectPtr;
using host::db::OpenMode;

// The row index ties together the button object in m_buttons, the picture in the image strip and
// the argument of onImageButton. Moving a row gives its button another picture, and a new row
// needs the array size raised here and in m_buttons. The caption is translated for label and
// tooltip, while the keyword goes to the command line as it stands.
const std::array<CDlgRohrleitung::ImageButton, 17> CDlgRohrleitung::kImageButtons = {{
    {1489, "gerades Rohrende", "_ROhr"},
    {1499, "Bogen nach hinten/unten", "_BUnten"},
    {1500, "Bogen nach vorne/oben", "_BOben"},
    {1501, "Flansch, seitlich", "_FSeitlich"},
    {1502, "Flansch nach hinten/unten", "_FUnten"},
    {1503, "Flansch nach vorne/oben", "_FOben"},
    {1504, "Bruch-Symbol", "_BRuch"},
    {1505, "Kappe", "_KAppe"},
    {1490, "T-Stück nach vorne/oben", "_TOben"},
    {1491, "T-Stück, seitlich", "_TSeite"},
    {1492, "T-Stück nach hinten/unten", "_TUnten"},
    {1493, "Stutzen", "_STutzen"},
    {1494, "Passstutzen", "_PStutzen"},
    {1495, "Reduzierstutzen", "_RStutzen"},
    {1496, "Verteiler-Rohr", "_VErteiler"},
    {1497, "Reduzierung, konzentrisch", "_RKonz"},
    {1498, "Reduzierung, exzentrisch", "_RExz"},
}};

// Returns a reference to a function-local static pointer, so a caller can both read and assign it.
// It is null until onImageButton stores a button, and the palette's destructor clears it if it
// still points into that palette.
CDesktopButton*& rememberedPipeButton()
{
    static CDesktopButton* button = nullptr;
    return button;
}

namespace {

// Without a settings store the fallback is returned, so callers need no null check of their own.
int settingInt(const char* key, int fallback)
{
    TARVEXVARS* store = pp::pipeSettings();
    return store ? store->getInt(key, 2, fallback) : fallback;
}

// Without a settings store the value is dropped silently. The page reloads its sizes from the
// settings, so a size that was not stored here is lost at the next refresh.
template <typename T> void setSetting(const char* key, T value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

// Reads leading digits only: "100" gives 100, and empty or non-numeric text gives 0. The table
// code treats 0 as no size.
int toInt(const CString& text)
{
    return std::atoi(text.GetString());
}

CString dataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(
        text, plantools::app::translationModule());
}

// A range test on control ids: 1493 to 1496 are the three socket buttons and the "Verteiler-Rohr".
// Another button given an id in this range would be handled as a socket by onImageButton.
bool isSocketButton(int id)
{
    return id >= 1493 && id <= 1496;
}

} // namespace

// Creates the controls and wires their handlers, but reads no material; that waits for OnTimer.
CDlgRohrleitung::CDlgRohrleitung(CWnd* parent)
    : CModelessDialog(kTemplateId, parent), m_context(std::make_unique<CPipeContext>())
{
    setDialogName("DlgRohrleitung");
    using mfc::ControlKind;
    for (std::size_t i = 0; i < kImageButtons.size(); ++i) {
        const ImageButton& button = kImageButtons[i];
        CWnd* control = AddControl(button.controlId, pp::pipeTranslate(button.caption).c_str(),
                                   ControlKind::Button);
        // The symbol's picture: its place in the palette's image strip.
        control->state().imageFile = ("ImgList_Rohrleitung#" + std::to_string(i)).c_str();
        // The index is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        setClickHandler(button.controlId, [this, i] { onImageButton(i); });
    }
    using Dlg = CDlgRohrleitung;
    // The two DN combos have no exchange entry. They show labels from the material table instead
    // of plain numbers, so the handlers work out the DN from the selected position with
    // dnAtPosition. The insulation radios are exchanged through the first of them, which gives
    // m_isoChoice 0 for none, 1 for 50%, 2 for 100% and 3 for free.
    m_controls.declare({
        {1586, "DNEingangText", ControlKind::Static, pp::pipeTranslate("DN Eingang")},
        {kDnIn, "DNEingang", ControlKind::Combo},
        {1587, "PNEingangText", ControlKind::Static, "PN"},
        {kPnIn, "PNEingang", ControlKind::Combo, mfc::exchange(DDX_CBString, &Dlg::m_pnIn)},
        {1588, "DNAusgangText", ControlKind::Static, pp::pipeTranslate("DN Ausgang")},
        {kDnOut, "DNAusgang", ControlKind::Combo},
        {1589, "PNAusgangText", ControlKind::Static, "PN"},
        {kPnOut, "PNAusgang", ControlKind::Combo, mfc::exchange(DDX_CBString, &Dlg::m_pnOut)},
        {1423, "BogentypText", ControlKind::Static, pp::pipeTranslate("Bogentyp")},
        {kBendType, "Bogentyp", ControlKind::Combo, mfc::exchange(DDX_CBString, &Dlg::m_bendType)},
        {1689, "IsolierungText", ControlKind::Static, pp::pipeTranslate("Isolierung")},
        {kIsoNone, "IsoOhne", ControlKind::Radio, pp::pipeTranslate("ohne"), true,
         mfc::exchange(DDX_Radio, &Dlg::m_isoChoice)},
        {kIsoHalf, "Iso50", ControlKind::Radio, "50%"},
        {kIsoFull, "Iso100", ControlKind::Radio, "100%"},
        {kIsoFree, "IsoFrei", ControlKind::Radio, pp::pipeTranslate("frei")},
        {kIsoThickness, "Isolierdicke", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_thickness)},
        {kFill, "Fuellen", ControlKind::CheckBox, pp::pipeTranslate("gefüllte Darstellung")},
        {kChooseFile, "Datei", ControlKind::Button, "..."},
        {kAnschluss, "Anschluss", ControlKind::Button, pp::pipeTranslate("Anschluss <")},
        {kBeschriften, "Beschriften", ControlKind::Button, pp::pipeTranslate("Beschriften <")},
        {kSymbolPlace, "Symbolort", ControlKind::Static,
         pp::pipeTranslate("Symbol am Leitungsanfang")},
        // Exchanged only once a material file has given it a title.
        {kTitle, "Material", ControlKind::Button, pp::pipeTranslate("nahtloses Stahlrohr")},
    });
    // The dialog's own exchange order: the thickness before the insulation choice.
    m_controls.setExchangeOrder({kPnIn, kPnOut, kBendType, kIsoThickness, kIsoNone});

    setSelectionHandler(kDnIn, [this] { onDnInChanged(); });
    setSelectionHandler(kDnOut, [this] { onDnOutChanged(); });
    setSelectionHandler(kPnIn, [this] { onPnInChanged(); });
    setSelectionHandler(kPnOut, [this] { onPnOutChanged(); });
    // No other control is recalculated for a bend type; DoDataExchange stores the new one at the
    // next saving exchange.
    setSelectionHandler(kBendType, [this] { OnModified(); });
    // One handler serves the four radios, since onInsulation reads the choice through the data
    // exchange and does not need to know which one was clicked.
    for (int id : {kIsoNone, kIsoHalf, kIsoFull, kIsoFree})
        setClickHandler(id, [this] { onInsulation(); });
    setClickHandler(kChooseFile, [this] { onChooseFile(); });
    setClickHandler(kTitle, [this] { onMaterialInfo(); });
    setClickHandler(kFill, [this] { onFill(); });
    setClickHandler(kAnschluss, [] { TarvexPasteToCommandLine(FmtCmd("ROHR", "_AN"), 0, 1); });
    setClickHandler(kBeschriften,
                    [] { TarvexPasteToCommandLine(FmtCmd("ROHR", "_BEschriften"), 0, 1); });
    // A mode left at 1 in the settings would make the first click on a new page paste a bare
    // keyword, as if a pipe were already being drawn.
    setSetting("ROHR_MODUS", 0);
}

CDlgRohrleitung::~CDlgRohrleitung()
{
    // A command still holding one of this page's buttons must not reach it afterwards.
    for (CDesktopButton& button : m_buttons)
        if (rememberedPipeButton() == &button)
            rememberedPipeButton() = nullptr;
}

int CDlgRohrleitung::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgRohrleitung>(page, parent);
}

BOOL CDlgRohrleitung::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // This exchange also binds the button members to their controls through DDX_Control, before
    // their corners are set below.
    UpdateData(FALSE);
    for (std::size_t i = 0; i < kImageButtons.size(); ++i) {
        AddTooltip(kImageButtons[i].controlId,
                   CString(pp::pipeTranslate(kImageButtons[i].caption)));
        m_buttons[i].SetDrawRoundCorners(FALSE);
    }
    for (CDesktopButton* button : {&m_titleButton, &m_fileButton, &m_anschluss, &m_beschriften})
        button->SetDrawRoundCorners(FALSE);
    AddTooltip(kAnschluss, CString(pp::pipeTranslate("Anschluss <")));
    AddTooltip(kBeschriften, CString(pp::pipeTranslate("Beschriften <")));
    // These five ids are the ones that open the five rows below. If another button becomes the
    // first of a row, it has to be changed here as well.
    ArrangeButtonRow(34, 34, 2, FALSE, TRUE, {1489, 1502, 1490, 1493, 1497});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1489, 1499, 1500, 1501});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1502, 1503, 1504, 1505});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1490, 1491, 1492});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1493, 1494, 1495, 1496});
    ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {1497, 1498});
    AdjustControlWidths({kFill});
    // The material file is opened once the page is up, so that the desktop shows at once.
    SetTimer(kTimer, 10);
    return TRUE;
}

// Second half of the start-up: opens the material file, fills the lists from it and brings the
// dependent controls into line. Timers with another id go to the base class.
void CDlgRohrleitung::OnTimer(UINT_PTR id)
{
    if (id != kTimer) {
        CModelessDialog::OnTimer(id);
        return;
    }
    // The timer repeats until it is killed. Stopping it first keeps the start-up from running
    // twice if a message box below lets further timer messages through.
    KillTimer(kTimer);
    if (!m_context->openMaterialFile())
        m_context->reportMaterialFileError();
    fillBendTypes();
    // The page starts from the sizes and the insulation the settings hold: its start-up writes
    // them back and must not put its own initial values in their place.
    fillSizeLists(true);
    fillSizeLists(false);
    if (TARVEXVARS* store = pp::pipeSettings())
        m_thickness = store->getDouble("ROHR_ISO", 2, 0.0);
    // A stored thickness comes back as the free choice, because onInsulation leaves the value
    // alone only then. With 40 stored, the choice is 3 and 40 survives the call below; choice 0
    // would reset it to 0.
    m_isoChoice = m_thickness > 0 ? 3 : 0;
    // The controls must show the loaded values before onDnInChanged, which begins by reading the
    // controls back into the members.
    UpdateData(FALSE);
    onDnInChanged();
    // The title is set last and needs its own refresh; while it is empty, DoDataExchange leaves
    // the button's declared caption in place.
    m_title = dataText(m_context->m_title);
    UpdateData(FALSE);
}

// A material change only has the image buttons checked again; the size lists are not refilled
// here. Other messages are ignored, and the result is 0 either way.
LRESULT CDlgRohrleitung::OnDesktopMessage(UINT msg, WPARAM, LPARAM, const CString&)
{
    if (msg == kMaterialChanged)
        enableImageButtons();
    return 0;
}

// Runs in both directions: UpdateData(TRUE) takes the controls into the members, UpdateData(FALSE)
// shows the members. The showing direction also reloads the sizes from the settings.
void CDlgRohrleitung::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < kImageButtons.size(); ++i)
        DDX_Control(dx, kImageButtons[i].controlId, m_buttons[i]);
    DDX_Control(dx, kBeschriften, m_beschriften);
    DDX_Control(dx, kAnschluss, m_anschluss);
    DDX_Control(dx, kTitle, m_titleButton);
    DDX_Control(dx, kChooseFile, m_fileButton);
    // Once a material is loaded, this overwrites m_dnIn, m_dnOut, m_pnIn and m_pnOut with the
    // stored values. A handler that changes a size must therefore call setSetting before
    // UpdateData(FALSE), or its change is undone here.
    if (!dx->m_bSaveAndValidate) {
        // Refreshing the controls fills the size lists from the settings first.
        fillSizeLists(true);
        fillSizeLists(false);
        // Mode 0 means the next button picks the symbol at the start of the pipe, mode 1 the one
        // at its end. With another value the text stays as it was.
        const int modus = settingInt("ROHR_MODUS", 0);
        if (modus == 0 || modus == 1)
            SetDlgItemText(kSymbolPlace, pp::pipeTranslate(modus == 0 ? "Symbol am Leitungsanfang"
                                                                      : "Symbol am Leitungsende")
                                             .c_str());
    }
    if (!m_title.IsEmpty())
        DDX_Text(dx, kTitle, m_title);
    m_controls.exchange(dx);
    // The check box is bound straight to the setting and has no member, which is why onFill reads
    // ROHR_FUELLEN after its exchange.
    DDX_TvxVarsCheck(dx, kFill, "ROHR_FUELLEN", pp::pipeSettings());
    // The setting keeps the full bend type, while the context gets at most its first four
    // characters.
    if (dx->m_bSaveAndValidate) {
        setSetting("ROHR_BOGENTYP", m_bendType);
        m_context->m_bendType = m_bendType.Left(4);
    }
}

// The base class puts the value into the control first, and its failure is passed on unchanged.
// The thickness edit has no handler in the constructor, so a value set by name is fetched and
// stored here, and only under the free choice; the other choices work out the thickness
// themselves.
tvx::Status CDlgRohrleitung::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kIsoThickness) {
        UpdateData(TRUE);
        if (m_isoChoice == 3)
            setSetting("ROHR_ISO", m_thickness);
    }
    return status;
}

// Refills the DN and PN lists of one end of the pipe from the material table. In a table row,
// entry 0 is the PN and the later entries are its DNs; m_dnLabels holds the matching texts. With
// no material loaded, neither the lists nor the members are touched.
void CDlgRohrleitung::fillSizeLists(bool atStart)
{
    if (!m_context->m_loaded)
        return;
    CString& dnText = atStart ? m_dnIn : m_dnOut;
    CString& pnText = atStart ? m_pnIn : m_pnOut;
    // The wanted sizes come from the settings, with DN 100 and PN 6 as defaults, and replace what
    // the members held.
    dnText = std::to_string(settingInt(atStart ? "ROHR_DNIN" : "ROHR_DNOUT", 100)).c_str();
    pnText = std::to_string(settingInt(atStart ? "ROHR_PNIN" : "ROHR_PNOUT", 6)).c_str();
    auto* dns = dynamic_cast<CComboBox*>(GetDlgItem(atStart ? kDnIn : kDnOut));
    auto* pns = dynamic_cast<CComboBox*>(GetDlgItem(atStart ? kPnIn : kPnOut));
    if (!dns || !pns)
        return;
    dns->ResetContent();
    pns->ResetContent();
    CString remembered;
    for (int row = 0; row < CPipeContext::kRows; ++row) {
        const int pn = m_context->m_dnPn[row][0];
        if (pn <= 0)
            continue;
        pns->AddString(std::to_string(pn).c_str());
        // The PN list takes the PN of each used row, but the DN list only the entries that belong
        // to the chosen PN. A PN missing from the table thus leaves the DN list empty.
        if (pn != toInt(pnText))
            continue;
        for (int entry = 1; entry < CPipeContext::kColumns; ++entry) {
            const int dn = m_context->m_dnPn[row][entry];
            if (dn <= 0)
                continue;
            // dnAtPosition counts the same positive entries in the same order, so the list must
            // keep the order in which they are added; sorting it would yield wrong DNs.
            dns->AddString(m_context->m_dnLabels[row][entry].GetString());
            if (dn == toInt(dnText))
                remembered = m_context->m_dnLabels[row][entry];
        }
    }
    // A stored DN that the row lacks leaves the list without a selection. The search is skipped
    // then, as there is no label to look for.
    dns->SetCurSel(remembered.IsEmpty() ? -1 : dns->FindStringExact(-1, remembered.GetString()));
    pns->SetCurSel(pns->FindStringExact(-1, pnText.GetString()));
}

// Refills the bend types from the material and selects the stored one. The current m_bendType is
// the fallback if none is stored.
void CDlgRohrleitung::fillBendTypes()
{
    if (!m_context->m_loaded)
        return;
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kBendType));
    if (!types)
        return;
    types->ResetContent();
    if (TARVEXVARS* store = pp::pipeSettings())
        m_bendType = store->getString("ROHR_BOGENTYP", 2, m_bendType);
    for (const CString& type : m_context->m_bendTypes)
        if (!type.IsEmpty())
            types->AddString(type.GetString());
    if (types->GetCount() > 0) {
        // FindString matches by prefix, so "3D" also finds a longer entry that begins with it. A
        // failed search gives -1, which falls back to the first entry.
        const int found = types->FindString(-1, m_bendType.GetString());
        types->SetCurSel(found > 0 ? found : 0);
    }
}

// Turns a list position back into a DN by counting the positive entries of the PN's row. For a row
// 10, 50, 0, 80 and position 1, the 50 is passed over as position 0, the 0 is not counted, and 80
// is returned.
int CDlgRohrleitung::dnAtPosition(const CString& pn, int position) const
{
    for (int row = 0; row < CPipeContext::kRows; ++row) {
        // The second test matters for unused rows: their PN of 0 would otherwise match a text that
        // toInt turns into 0.
        if (m_context->m_dnPn[row][0] != toInt(pn) || toInt(pn) <= 0)
            continue;
        int shown = 0;
        for (int entry = 1; entry < CPipeContext::kColumns; ++entry) {
            const int dn = m_context->m_dnPn[row][entry];
            if (dn > 0 && shown++ == position)
                return dn;
        }
        return 0;
    }
    return 0;
}

// Takes over a new DN at the start of the pipe, makes the end follow it, and then updates the
// insulation and the image buttons, which depend on it.
void CDlgRohrleitung::onDnInChanged()
{
    UpdateData(TRUE);
    auto* dns = dynamic_cast<CComboBox*>(GetDlgItem(kDnIn));
    auto* pns = dynamic_cast<CComboBox*>(GetDlgItem(kPnIn));
    const int position = dns ? dns->GetCurSel() : -1;
    // Without a selection, or with a position the row does not have, the previous DN is kept.
    if (const int dn = position >= 0 ? dnAtPosition(m_pnIn, position) : 0; dn > 0)
        m_dnIn = std::to_string(dn).c_str();
    m_dnOut = m_dnIn;
    // Both sizes have to be stored before onInsulation runs below, because its closing
    // UpdateData(FALSE) loads them from the settings again.
    setSetting("ROHR_DNIN", toInt(m_dnIn));
    setSetting("ROHR_DNOUT", toInt(m_dnOut));
    if (auto* out = dynamic_cast<CComboBox*>(GetDlgItem(kDnOut)))
        out->SetCurSel(position);
    if (auto* out = dynamic_cast<CComboBox*>(GetDlgItem(kPnOut)); out && pns)
        out->SetCurSel(pns->GetCurSel());
    tRohrDaten pipe;
    // The 50% and 100% choices are offered only where the material gives a thickness for this DN.
    // If the pipe data cannot be read, the two radios keep their state.
    if (m_context->readPipeData(toInt(m_dnIn), pipe)) {
        GetDlgItem(kIsoHalf)->EnableWindow(pipe.insulationHalf > 0);
        GetDlgItem(kIsoFull)->EnableWindow(pipe.insulationFull > 0);
    }
    onInsulation();
    enableImageButtons();
}

// The end can differ from the start, as a reducer needs, so nothing is copied back to the start.
// Without a valid selection, the member and the setting stay as they are.
void CDlgRohrleitung::onDnOutChanged()
{
    UpdateData(TRUE);
    auto* dns = dynamic_cast<CComboBox*>(GetDlgItem(kDnOut));
    const int position = dns ? dns->GetCurSel() : -1;
    if (const int dn = position >= 0 ? dnAtPosition(m_pnOut, position) : 0; dn > 0) {
        m_dnOut = std::to_string(dn).c_str();
        setSetting("ROHR_DNOUT", dn);
    }
    enableImageButtons();
}

// A new PN at the start is copied to the end together with the DN. The settings are written first,
// since fillSizeLists takes its sizes from there. If the new PN's row lacks the current DN, the DN
// list shows no selection.
void CDlgRohrleitung::onPnInChanged()
{
    UpdateData(TRUE);
    setSetting("ROHR_PNIN", toInt(m_pnIn));
    m_pnOut = m_pnIn;
    m_dnOut = m_dnIn;
    setSetting("ROHR_PNOUT", toInt(m_pnOut));
    setSetting("ROHR_DNOUT", toInt(m_dnOut));
    fillSizeLists(true);
    fillSizeLists(false);
    auto* pns = dynamic_cast<CComboBox*>(GetDlgItem(kPnIn));
    if (auto* out = dynamic_cast<CComboBox*>(GetDlgItem(kPnOut)); out && pns)
        out->SetCurSel(pns->GetCurSel());
    enableImageButtons();
}

// Only the end's lists are rebuilt; the DN list has to change too, because each PN has its own row
// of DNs.
void CDlgRohrleitung::onPnOutChanged()
{
    UpdateData(TRUE);
    setSetting("ROHR_PNOUT", toInt(m_pnOut));
    fillSizeLists(false);
    enableImageButtons();
}

// Derives the thickness from the choice: none gives 0, 50% and 100% take the material's value for
// the DN at the start, and free keeps what the edit holds.
void CDlgRohrleitung::onInsulation()
{
    UpdateData(TRUE);
    if (m_isoChoice == 0) {
        m_thickness = 0.0;
    } else if (m_isoChoice == 1 || m_isoChoice == 2) {
        tRohrDaten pipe;
        m_thickness = m_context->readPipeData(toInt(m_dnIn), pipe)
                          ? (m_isoChoice == 1 ? pipe.insulationHalf : pipe.insulationFull)
                          : 0.0;
    }
    // A size without the chosen thickness leaves the thickness to the user.
    if (m_thickness == 0.0 && m_isoChoice != 0)
        m_isoChoice = 3;
    // By now choice and thickness agree. If 100% is chosen but the material has 0 for this DN, the
    // choice has become 3 and the stored thickness is 0 until the user enters one.
    setSetting("ROHR_ISO", m_thickness);
    UpdateData(FALSE);
}

// Enables buttons by whether the material has data for the part at the current sizes. The straight
// end, the bends, the break symbol and the T-pieces are in no group and are left alone.
void CDlgRohrleitung::enableImageButtons()
{
    const int dnIn = toInt(m_dnIn), dnOut = toInt(m_dnOut);
    tFlanschDaten flange;
    tKappenDaten cap;
    tReduzierungDaten reducer;
    // The structures are filled but not used; only the return values count, so one flange
    // structure can serve both ends.
    const bool flangeIn = m_context->readFlangeData(dnIn, toInt(m_pnIn), flange) != 0;
    const bool capIn = m_context->readCapData(dnIn, cap) != 0;
    const bool reducerFits = m_context->readReducerData(dnIn, dnOut, reducer) != 0;
    const bool flangeOut = m_context->readFlangeData(dnOut, toInt(m_pnOut), flange) != 0;
    // "Reduzierstutzen" (1495) depends on the flange at the end size, the other sockets on data
    // for the start size. The reducers need an entry for the pair of sizes.
    const std::pair<std::vector<int>, bool> groups[] = {
        {{1501, 1502, 1503, 1493, 1494}, flangeIn},
        {{1505, 1496}, capIn},
        {{1497, 1498}, reducerFits},
        {{1495}, flangeOut},
    };
    for (const auto& [ids, enabled] : groups) {
        // The first button stands for its whole group, and nothing is done if it already has the
        // right state. The buttons of a group must therefore be switched together; one changed on
        // its own elsewhere would not be put right here.
        if ((GetDlgItem(ids.front())->IsWindowEnabled() != FALSE) == enabled)
            continue;
        for (int id : ids)
            GetDlgItem(id)->EnableWindow(enabled);
    }
}

// Clicking "gerades Rohrende" in mode 0 pastes ROHR with _ROhr and sets mode 1; clicking "Kappe"
// next pastes _KAppe alone and returns to mode 0. Sockets start ROHR in either mode and leave it
// at 0, as they have no second symbol to choose.
void CDlgRohrleitung::onImageButton(std::size_t index)
{
    const ImageButton& button = kImageButtons[index];
    rememberedPipeButton() = &m_buttons[index];
    UpdateData(TRUE);
    // The sizes are stored before anything is pasted and before the refreshes below, which would
    // otherwise reload older ones.
    setSetting("ROHR_DNIN", toInt(m_dnIn));
    setSetting("ROHR_PNIN", toInt(m_pnIn));
    setSetting("ROHR_DNOUT", toInt(m_dnOut));
    setSetting("ROHR_PNOUT", toInt(m_pnOut));
    // A reducer between equal sizes is pointless, so the click ends here without a command and
    // without changing the mode.
    if ((button.controlId == 1497 || button.controlId == 1498) && m_dnIn == m_dnOut)
        return;
    const bool socket = isSocketButton(button.controlId);
    if (settingInt("ROHR_MODUS", 0) != 0 && !socket) {
        // The pipe is being drawn: the button chooses the symbol at its end.
        TarvexPasteToCommandLine(FmtCmd(button.keyword), 0, 0);
        setSetting("ROHR_MODUS", 0);
        // Refreshes the text that tells whether the next symbol goes to the start or the end of
        // the pipe.
        UpdateData(FALSE);
        return;
    }
    if (!plantools::app::checkMediumAllowed(plantools::app::translationModule()))
        return;
    TarvexPasteToCommandLine(FmtCmd("ROHR", button.keyword), 1, 1);
    setSetting("ROHR_MODUS", socket ? 0 : 1);
    UpdateData(FALSE);
}

// Title and comment pass through the data translation, while the path is shown unchanged.
void CDlgRohrleitung::onMaterialInfo()
{
    CString comment;
    m_context->readComment(comment);
    CDlgMatInfo info(this, m_context->m_path, dataText(m_context->m_title), dataText(comment));
    info.DoModal();
}

void CDlgRohrleitung::onChooseFile()
{
    // With a result of 0 the page keeps its lists and title.
    if (m_context->chooseMaterialFile() == 0)
        return;
    fillSizeLists(true);
    fillSizeLists(false);
    fillBendTypes();
    m_title = dataText(m_context->m_title);
    UpdateData(FALSE);
    // Selecting the first entries has to follow UpdateData(FALSE), which refills the lists and
    // selects the stored sizes again.
    for (int id : {kDnIn, kDnOut, kPnIn, kPnOut})
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id)); list && list->GetCount() > 0)
            list->SetCurSel(0);
    enableImageButtons();
    // Tells the inline-part palette by its dialog name. CDlgEinbauteile declares the same number
    // for kMaterialChanged, and the two must stay equal.
    DesktopUtils::PostMessageW("DlgEinbauteile", kMaterialChanged, 0, 0);
}

// Applies the fill check box to the pipes already drawn, which it finds through their named
// groups. It does nothing while the layer manager is inactive.
void CDlgRohrleitung::onFill()
{
    if (!FrameworkHelpers::IsLayerMgrActive())
        return;
    // The exchange writes the check box to ROHR_FUELLEN; the next line would read the old state
    // without it.
    UpdateData(TRUE);
    const bool fill = settingInt("ROHR_FUELLEN", 0) != 0;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    // Names and ids are collected first, so that the dictionary is closed again before the loop
    // below erases groups.
    std::vector<std::pair<std::string, host::db::ObjectId>> groups;
    {
        ObjectPtr<host::db::Dictionary> dictionary(db->groupDictionaryId());
        if (!dictionary)
            return;
        for (const auto& [name, id] : dictionary->entries())
            if (name.find("vxd_pipe_") != std::string::npos)
                groups.emplace_back(name, id);
    }
    std::set<host::db::ObjectId> changedLayers;
    for (const auto& [name, groupId] : groups) {
        std::vector<host::db::ObjectId> members;
        {
            ObjectPtr<host::db::Group> group(groupId);
            if (!group)
                continue;
            // The member ids are copied so that the group is closed before its entities are opened
            // and before it may be opened for writing at the end.
            members = group->allEntityIds();
        }
        bool onlyHatches = true;
        for (host::db::ObjectId id : members) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
            if (!entity)
                continue;
            if (host::db::cast<host::db::Hatch>(entity.get())) {
                // The fills are shown or hidden with their layer, as pipes drawn with the fill
                // off left it.
                const host::db::ObjectId layerId = entity->layerId();
                // Several fills can share a layer; the set lets each layer be switched just once.
                if (changedLayers.insert(layerId).second)
                    plantools::pipes2d::showFillLayer(layerId, fill);
                continue;
            }
            onlyHatches = false;
            // Only block references and entities with extended data are recoloured; other lines of
            // the pipe keep their colour.
            if (!entity->xData().empty() || host::db::cast<host::db::BlockReference>(entity.get()))
                (void)entity->setColorIndex(fill ? 7 : 256);
        }
        // A group of fills alone is what is left of an erased pipe.
        if (onlyHatches) {
            // The fills go first, then their group. A group without any members also gets here and
            // is erased.
            for (host::db::ObjectId id : members)
                if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
                    (void)entity->erase();
            if (ObjectPtr<host::db::Group> group(groupId, OpenMode::ForWrite); group)
                (void)group->erase();
        }
    }
}

CDlgMatInfo::CDlgMatInfo(CWnd* parent, const CString& file, const CString& title,
                         const CString& comment)
    : CDialogExt(kTemplateId, parent), m_file(file), m_title(title), m_comment(comment)
{
    setDialogName("DlgMatInfo");
    using mfc::ControlKind;
    plantools::pipes2d::addDialogTexts(
        *this, "Materialinfo",
        {{"DateiText", "Datei:"}, {"TitelText", "Titel:"}, {"KommentarText", "Kommentar:"}});
    m_controls.declare({
        {kFile, "Datei", ControlKind::Edit, mfc::exchange(DDX_Text, &CDlgMatInfo::m_file)},
        {kTitle, "Bezeichnung", ControlKind::Edit, mfc::exchange(DDX_Text, &CDlgMatInfo::m_title)},
        {kComment, "Kommentar", ControlKind::Edit,
         mfc::exchange(DDX_Text, &CDlgMatInfo::m_comment)},
        {IDOK, "OK", ControlKind::Button, "OK"},
    });
}

// The window position is kept under the application's registry path, which must be set before it
// can be restored. Without an application object the dialog opens without a restored position.
BOOL CDlgMatInfo::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    if (plantools::app::CApp* app = plantools::app::application()) {
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgMatInfo_WndPos");
        RestorePosition(FALSE);
    }
    return TRUE;
}

void CDlgMatInfo::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    // The edit shows line breaks only as carriage return and line feed.
    std::string text = m_comment.str();
    // Text that already has a CR LF pair is left whole, so repeated exchanges do not add further
    // carriage returns: "a\nb" becomes "a\r\nb" the first time and stays so.
    if (text.find("\r\n") == std::string::npos) {
        std::string converted;
        for (char c : text) {
            if (c == '\n')
                converted += '\r';
            converted += c;
        }
        m_comment = CString(converted);
    }
    m_controls.exchange(dx);
}
