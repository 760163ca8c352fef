// The socket and component dialogs of the manifold composition.
#include "plantools/pipes2d/VerteilerSocketDialogs.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/DialogTexts.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pp = plantools::pipes2d;

namespace {

// The DNs offered in the socket dialog. Entries are found again by their exact text, so a DN that
// is not listed here leaves the list without a selection.
constexpr int kSocketDns[] = {15,  20,  25,  32,  40,  50,  65,  80,
                              100, 125, 150, 200, 250, 300, 350, 400};
constexpr const char* kPns[] = {"6", "10", "16"};

CString trSocket(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

bool contains(const CString& text, const char* part)
{
    // Callers search for "orlauf" and "cklauf", which leaves out the capital letter and the
    // umlaut, so "Vorlauf" and "vorlauf" both match.
    return text.str().find(part) != std::string::npos;
}

double round2(double value)
{
    // Two decimals for the flow fields: 4.2992 becomes 4.3. Half values go away from zero.
    return std::round(value * 100.0) / 100.0;
}

CComboBox* combo(CWnd& dialog, int id)
{
    return dynamic_cast<CComboBox*>(dialog.GetDlgItem(id));
}

// The number at the start of the selected entry. 0 stands for a missing list, no selection or a
// text without a number, and callers read 0 as "nothing chosen".
int selectedNumber(CWnd& dialog, int id)
{
    CComboBox* list = combo(dialog, id);
    if (!list || list->GetCurSel() < 0)
        return 0;
    CString text;
    list->GetLBText(list->GetCurSel(), text);
    return std::atoi(text.str().c_str());
}

void fillPnList(CWnd& dialog, int id, int pn)
{
    CComboBox* list = combo(dialog, id);
    list->ResetContent();
    for (const char* text : kPns)
        list->AddString(text);
    // A pressure stage other than 6, 10 or 16 is not found; the index -1 then clears the
    // selection.
    list->SetCurSel(list->FindStringExact(-1, std::to_string(pn).c_str()));
}

} // namespace

int selectStutzenDN(tVerteilerAufbau& aufbau, double load, int& dn)
{
    // Load to flow in m3/h, then m3/s, then the area at the given velocity in mm2, and from that
    // the diameter in mm. Load 100 with spread 20 and velocity 1 gives 4.299 m3/h and a diameter
    // of 38.99, cut to 38, so DN 40 is taken if the material has it. Without a positive spread,
    // velocity and load the diameter is 0 and the first available DN wins.
    const double d = aufbau.spread > 0 && aufbau.velocity > 0 && load > 0
                         // Kept a double: a load typed beyond every diameter compares as such,
                         // where an int could not hold it.
                         ? std::trunc(2 * std::sqrt(load / (aufbau.spread * 1.163) / 3600 /
                                                    aufbau.velocity * 1000000 / std::numbers::pi))
                         : 0;
    int index = 0;
    for (int candidate :
         {15, 20, 25, 32, 40, 50, 65, 80, 100, 125, 150, 200, 250, 300, 350, 400, 450, 500}) {
        tRohrDaten pipe;
        // A DN the material lacks is skipped without raising the index, so the result counts only
        // the rows that could be read.
        if (!aufbau.context.readPipeData(candidate, pipe))
            continue;
        // From 400 on a row is accepted even if it is too small, so the message for an oversized
        // load goes together with a valid dn and index.
        if (candidate >= d || candidate >= 400) {
            if (candidate == 400 && d > 400)
                pp::pipeErrorBox(pp::pipeTranslate("Auslegung nicht höher möglich!"));
            dn = candidate;
            return index;
        }
        ++index;
    }
    return -1;
}

void pairReturnSocket(tVerteilerAufbau& aufbau, int source, int partner)
{
    const tVerteilerStutzen& from = aufbau.sockets[source];
    tVerteilerStutzen& to = aufbau.sockets[partner];
    // Only gaps are filled: a DN, pressure stage or load already set on the partner stays as it
    // is, even if it differs from the source.
    if (to.dn == 0)
        to.dn = from.dn;
    if (to.pn == 0)
        to.pn = from.pn;
    if (to.load == 0.0)
        to.load = from.load;
    // The direction changes only together with the name. A partner that has been named keeps both,
    // and so does an unnamed one whose source contains neither word.
    if (to.name == unbenannt()) {
        if (contains(from.name, "orlauf")) {
            to.name = trSocket("Rücklauf");
            to.isReturn = 1;
        } else if (contains(from.name, "cklauf")) {
            to.name = trSocket("Vorlauf");
            to.isReturn = 0;
        }
    }
    // Comes last, so that the pipe pieces are filled in after the DN and pressure stage have been
    // taken over.
    fillStutzenGaps(to, -1);
}

CDlgVerteilerStutzen::CDlgVerteilerStutzen(CWnd* parent, tVerteilerAufbau& aufbau,
                                           tVerteilerStutzen& socket, int index)
    : CDialogExt(kTemplateId, parent), m_aufbau(aufbau), m_socket(socket), m_index(index)
{
    setDialogName("DlgVerteilerStutzen");
    using mfc::ControlKind;
    pp::addDialogTexts(*this, "Stutzen - Daten",
                       {{"BezeichnungText", "Bezeichnung"},
                        {"LeistungText", "Stutzen-Leistung"},
                        {"LeistungEinheit", "[kW]"},
                        {"DurchsatzM3hEinheit", "[m3/h]"},
                        {"DurchsatzLsEinheit", "[l/s]"},
                        {"DruckstufeText", "Druckstufe"},
                        {"DimensionText", "Dimension"}});
    using Dlg = CDlgVerteilerStutzen;
    // The radio exchange stores the position within the group, so the order matters: Vorlauf first
    // gives 0, Rücklauf second gives 1, the same values as isReturn. The two lists have no
    // exchange; OnInitDialog fills them and OnOK reads them.
    m_controls.declare({
        {kName, "Bezeichnung", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_name, mfc::MaxChars{79})},
        {kVorlauf, "Vorlauf", ControlKind::Radio, trSocket("Vorlauf"), true,
         mfc::exchange(DDX_Radio, &Dlg::m_return)},
        {kRuecklauf, "Ruecklauf", ControlKind::Radio, trSocket("Rücklauf")},
        {kLoad, "Leistung", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_load)},
        {kFlowM3h, "DurchsatzM3h", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_flowM3h)},
        {kFlowLs, "DurchsatzLs", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_flowLs)},
        {kPn, "Druckstufe", ControlKind::Combo},
        {kDn, "Dimension", ControlKind::Combo},
    });
    setClickHandler(kVorlauf, [this] { onReturnClicked(false); });
    setClickHandler(kRuecklauf, [this] { onReturnClicked(true); });
}

CDlgVerteilerStutzen::~CDlgVerteilerStutzen() = default;

BOOL CDlgVerteilerStutzen::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    // Only a socket still carrying the default name gets suggestions. They are written to the
    // socket itself, and the dialog fields are loaded from it afterwards.
    if (m_socket.name == unbenannt()) {
        m_socket.pn = m_aufbau.pn;
        const bool compact = m_aufbau.kind != 0;
        if (m_index == 0) {
            m_socket.name = trSocket("Vorlauf");
            m_socket.isReturn = 0;
        } else {
            const tVerteilerStutzen& left = m_aufbau.sockets[m_index - 1];
            // Kind 0 repeats the left neighbour's name and direction. The other kinds alternate:
            // next to a "Vorlauf" with load 50 and DN 40 comes a "Rücklauf" with the same load, DN
            // and pressure stage, while the "Vorlauf" after a return takes over no load or DN.
            if (!compact) {
                m_socket.name = left.name;
                m_socket.isReturn = left.isReturn;
            } else if (contains(left.name, "orlauf")) {
                m_socket.name = trSocket("Rücklauf");
                m_socket.isReturn = 1;
                m_socket.load = left.load;
                // Replaces the composition's pressure stage set above, because both sockets of a
                // pair should match.
                m_socket.pn = left.pn;
                m_socket.dn = left.dn;
            } else if (contains(left.name, "cklauf")) {
                m_socket.name = trSocket("Vorlauf");
                m_socket.isReturn = 0;
            }
        }
    }
    m_name = m_socket.name;
    m_return = m_socket.isReturn;
    m_load = m_socket.load;
    CComboBox* dns = combo(*this, kDn);
    for (int dn : kSocketDns)
        dns->AddString(std::to_string(dn).c_str());
    // A DN of 0 or one outside the list leaves nothing selected, and OnOK then keeps the socket's
    // DN.
    dns->SetCurSel(dns->FindStringExact(-1, std::to_string(m_socket.dn).c_str()));
    fillPnList(*this, kPn, m_socket.pn == 0 ? 6 : m_socket.pn);
    // The spread is a divisor; without a positive one both flows stay 0. Load 100 and spread 20
    // show 4.3 m3/h and 1.19 l/s.
    if (m_aufbau.spread > 0) {
        m_flowLs = round2(m_load / (m_aufbau.spread * 1.163 * 3.6));
        m_flowM3h = round2(m_load / (m_aufbau.spread * 1.163));
    }
    // Moves the fields set above into the controls, so it has to follow them.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVerteilerStutzen::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

tvx::Status CDlgVerteilerStutzen::setControlValue(const std::string& name, const std::string& value)
{
    // The base class puts the value into the control first, since onFlowEdited reads it back from
    // there. A refused value returns before anything is recalculated.
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name)) {
        const int id = control->GetDlgCtrlID();
        if (id == kLoad || id == kFlowM3h || id == kFlowLs)
            onFlowEdited(id);
    }
    return status;
}

void CDlgVerteilerStutzen::onFlowEdited(int control)
{
    // Text that cannot be read leaves all fields alone. The negated comparison also rejects a
    // spread that is not a number.
    if (!UpdateData(TRUE) || !(m_aufbau.spread > 0))
        return;
    const double spread = m_aufbau.spread;
    if (control == kFlowLs)
        m_load = m_flowLs * 1.163 * spread * 3.6;
    else if (control == kFlowM3h)
        m_load = m_flowM3h * 1.163 * spread;
    // The load is kept as a whole number and both flows are derived from it again, so the flow
    // just typed can change as well. With spread 5, a typed 1 m3/h gives 5.815, rounded to 6, and
    // the field then shows 1.03.
    m_load = std::round(m_load);
    m_flowLs = round2(m_load / (spread * 1.163 * 3.6));
    m_flowM3h = round2(m_load / (spread * 1.163));
    int dn = 0;
    // Only the list selection changes here; the socket gets the DN in OnOK. The else branch covers
    // the case where no row was found at all, as selectStutzenDN reports a load beyond DN 400
    // itself and still returns a row.
    if (selectStutzenDN(m_aufbau, m_load, dn) >= 0) {
        CComboBox* dns = combo(*this, kDn);
        dns->SetCurSel(dns->FindStringExact(-1, std::to_string(dn).c_str()));
    } else {
        pp::pipeErrorBox(pp::pipeTranslate("Auslegung nicht höher möglich!"));
    }
    UpdateData(FALSE);
}

void CDlgVerteilerStutzen::onReturnClicked(bool isReturn)
{
    // Fetches what has been typed so far, otherwise the UpdateData(FALSE) below would overwrite it
    // with old values.
    UpdateData(TRUE);
    // The whole name is replaced, not just the word: "Vorlauf Nord" becomes "Rücklauf". A name
    // without the opposite direction's word is left alone.
    if (isReturn && contains(m_name, "orlauf"))
        m_name = trSocket("Rücklauf");
    else if (!isReturn && contains(m_name, "cklauf"))
        m_name = trSocket("Vorlauf");
    UpdateData(FALSE);
}

void CDlgVerteilerStutzen::OnOK()
{
    // Nothing is written to the socket until all checks have passed; a failed one leaves the
    // dialog open.
    if (!UpdateData(TRUE))
        return;
    // ':' separates the fields of a manifold file: such a name would come back cut.
    if (contains(m_name, ":")) {
        pp::pipeErrorBox(
            pp::pipeTranslate("Die Bezeichnung darf keinen Doppelpunkt (':') enthalten."));
        return;
    }
    m_socket.name = m_name;
    // With no selection the number is 0 and the socket keeps its previous DN; the pressure stage
    // below works the same way.
    if (const int dn = selectedNumber(*this, kDn))
        m_socket.dn = dn;
    if (const int pn = selectedNumber(*this, kPn))
        m_socket.pn = pn;
    m_socket.load = m_load;
    // Anything but 1, including the -1 of a group without a chosen button, counts as flow.
    m_socket.isReturn = m_return == 1 ? 1 : 0;
    EndDialog(IDOK);
}

CDlgVerteilerBauteil::CDlgVerteilerBauteil(CWnd* parent, tVerteilerAufbau& aufbau,
                                           tVerteilerStutzen& socket, tStutzenBauteil& slot,
                                           int socketIndex, int level)
    : CDialogExt(kTemplateId, parent), m_aufbau(aufbau), m_socket(socket), m_slot(slot),
      m_socketIndex(socketIndex), m_level(level)
{
    setDialogName("DlgVerteilerBauteil");
    using mfc::ControlKind;
    pp::addDialogTexts(*this, "Bauteil - Daten",
                       {{"StutzenText", "Stutzen :"},
                        {"TypText", "Typ :"},
                        {"EbeneText", "Ebene :"},
                        {"DimensionText", "Dimension"},
                        {"DruckstufeText", "Druckstufe"},
                        {"EinbaulaengeText", "Einbaulänge"}});
    using Dlg = CDlgVerteilerBauteil;
    // The exchange limits the length to 0 to 2000. DN, pressure stage and kind are read from their
    // lists by hand, because the DN list is rebuilt when the kind changes.
    m_controls.declare({
        {kKind, "Bauteil", ControlKind::Combo},
        {kSocketName, "Stutzen", ControlKind::Static},
        {kSocketType, "Typ", ControlKind::Static},
        {kLevel, "Ebene", ControlKind::Static},
        {kDn, "Dimension", ControlKind::Combo},
        {kPn, "Druckstufe", ControlKind::Combo},
        {kLength, "Einbaulaenge", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_length, 0, 2000)},
        {kNoFitting, "KeinPassstueck", ControlKind::CheckBox,
         trSocket("kein Paßstück zum unteren Bauteil"),
         mfc::exchange(DDX_Check, &Dlg::m_noFitting)},
    });
    setSelectionHandler(kKind, [this] { onKindChanged(); });
    setSelectionHandler(kDn, [this] { onDnChanged(); });
}

CDlgVerteilerBauteil::~CDlgVerteilerBauteil() = default;

int CDlgVerteilerBauteil::lengthTable() const
{
    if (m_row < 0)
        return -1;
    // List codes 2, 3 and 4 map to tables 0, 1 and 2. With -1, fillDnList falls back to table 0
    // and onDnChanged sets the length to 0.
    switch (initVerteilerBauteile()[m_row].lengthList) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

void CDlgVerteilerBauteil::fillDnList()
{
    // Kinds without a length list offer the DNs of the F1 list.
    const int table = std::max(lengthTable(), 0);
    CComboBox* dns = combo(*this, kDn);
    dns->ResetContent();
    // Column 0 of a table row is the DN, column 1 the installation length that onDnChanged looks
    // up.
    for (int i = 0; i < m_aufbau.context.m_installCounts[table]; ++i)
        dns->AddString(std::to_string(m_aufbau.context.m_installLengths[table][i][0]).c_str());
    // Selects the slot's stored DN again. If the new table lacks it, nothing is selected, and OnOK
    // refuses kinds after "<leer>" until a DN is chosen.
    dns->SetCurSel(dns->FindStringExact(-1, std::to_string(m_slot.dn).c_str()));
}

BOOL CDlgVerteilerBauteil::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    const auto& kinds = initVerteilerBauteile();
    CComboBox* list = combo(*this, kKind);
    // The list position serves as the row in initVerteilerBauteile(), so the entries have to stay
    // in the order of that table.
    for (int row = 0; row < 14; ++row)
        list->AddString(kinds[row].name.GetString());
    // An empty slot starts with the size and pressure stage of its socket, and fillDnList and
    // fillPnList below select them.
    if (m_slot.dn == 0)
        m_slot.dn = m_socket.dn;
    if (m_slot.pn == 0)
        m_slot.pn = m_socket.pn;
    // A slot whose name is not among these rows gives -1; unless a kind is then chosen, OnOK
    // closes the dialog without touching the slot.
    m_row = list->FindStringExact(-1, m_slot.name.GetString());
    list->SetCurSel(m_row);
    SetDlgItemText(kSocketName, m_socket.name.GetString());
    SetDlgItemText(kSocketType,
                   (m_socket.isReturn ? trSocket("Rücklauf") : trSocket("Vorlauf")).GetString());
    // Levels are stored from 0 and shown from 1.
    SetDlgItemText(kLevel, std::to_string(m_level + 1).c_str());
    fillDnList();
    fillPnList(*this, kPn, m_slot.pn);
    // The field is unsigned, so a negative stored length is raised to 0 before the cast.
    m_length = static_cast<UINT>(std::max(m_slot.length, 0));
    m_noFitting = m_slot.noFitting;
    // The lowest level has no component below it to which a fitting piece could lead.
    if (m_level == 0)
        GetDlgItem(kNoFitting)->EnableWindow(FALSE);
    // Has to come before onKindChanged, which starts by reading the controls back and would
    // otherwise replace the fields with the contents of controls not yet filled.
    UpdateData(FALSE);
    onKindChanged();
    return TRUE;
}

void CDlgVerteilerBauteil::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgVerteilerBauteil::onKindChanged()
{
    UpdateData(TRUE);
    m_row = combo(*this, kKind)->GetCurSel();
    // Rows 0 and 1, "<leer>" and "Rohr", take no length of their own.
    GetDlgItem(kLength)->EnableWindow(m_row > 1);
    // The table depends on the row, so the DN list is rebuilt first; onDnChanged then looks up the
    // length for the DN selected in it.
    fillDnList();
    onDnChanged();
}

void CDlgVerteilerBauteil::onDnChanged()
{
    // Saves the state of the check box, which the UpdateData(FALSE) at the end writes back.
    UpdateData(TRUE);
    const int table = lengthTable();
    // Kinds without a table start at length 0. From row 2 on a length then has to be typed, since
    // OnOK does not accept 0 there.
    if (table < 0) {
        m_length = 0;
    } else if (const int dn = selectedNumber(*this, kDn)) {
        for (int i = 0; i < m_aufbau.context.m_installCounts[table]; ++i)
            if (m_aufbau.context.m_installLengths[table][i][0] == dn)
                m_length = static_cast<UINT>(m_aufbau.context.m_installLengths[table][i][1]);
    }
    UpdateData(FALSE);
}

// Puts the counterpart of a mixer into the neighbouring socket at the same level. It reads kind,
// DN and pressure stage from m_slot, so OnOK has to fill the slot before the call.
void CDlgVerteilerBauteil::placeConnection()
{
    if (m_aufbau.kind == 0)
        return;
    struct Link {
        int mixer, connection, step;
    };
    // The step is the direction to the neighbour: 1100 and 1101 use the next socket, 1102 and 1103
    // the previous one. A mixer 1102 in socket index 5 at level 2 sets slot 2 of socket index 4.
    static const Link links[] = {{1100, kBauteilAnschlussLinksSeitlich, 1},
                                 {1101, kBauteilAnschlussLinksHinten, 1},
                                 {1102, kBauteilAnschlussRechtsHinten, -1},
                                 {1103, kBauteilAnschlussRechtsSeitlich, -1}};
    for (const Link& link : links) {
        if (m_slot.kind != link.mixer)
            continue;
        const int neighbour = m_socketIndex + link.step;
        // At either end of the row there is no neighbour: nothing is placed and m_partner stays
        // -1.
        if (neighbour < 0 || neighbour >= kVerteilerStutzen)
            return;
        tStutzenBauteil& target = m_aufbau.sockets[neighbour].slots[m_level];
        // Kind numbers run in table order starting with kBauteilLeer in row 0, so the difference
        // is the row.
        target.name = initVerteilerBauteile()[link.connection - kBauteilLeer].name;
        target.kind = link.connection;
        target.dn = m_slot.dn;
        target.pn = m_slot.pn;
        // The piece is already in its slot here, so filling the partner's gaps works around it.
        pairReturnSocket(m_aufbau, m_socketIndex, neighbour);
        m_partner = neighbour;
        return;
    }
}

void CDlgVerteilerBauteil::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_row = combo(*this, kKind)->GetCurSel();
    // No kind selected: the dialog closes and the slot remains unchanged.
    if (m_row < 0) {
        EndDialog(IDOK);
        return;
    }
    // Parts after "Rohr" need a length, everything after "<leer>" a size.
    if (m_row > 1 && m_length == 0)
        return;
    const int dn = selectedNumber(*this, kDn), pn = selectedNumber(*this, kPn);
    // Row 0 may be stored with DN and pressure stage 0. For the other rows a missing choice keeps
    // the dialog open.
    if (m_row > 0 && (dn == 0 || pn == 0))
        return;
    const tVerteilerBauteilDaten& kind = initVerteilerBauteile()[m_row];
    m_slot.name = kind.name;
    m_slot.dn = dn;
    m_slot.pn = pn;
    m_slot.length = static_cast<int>(m_length);
    m_slot.kind = kind.kind;
    m_slot.noFitting = m_noFitting;
    m_slot.edited = 1;
    placeConnection();
    // Only a reminder; the slot is already written and the dialog closes afterwards.
    if (m_slot.kind == kBauteilDoppelpumpe)
        pp::pipeErrorBox(pp::pipeTranslate(
            "Beachten Sie bitte die Einbaubreite der Doppelpumpe bei den Stutzenabständen!"));
    EndDialog(IDOK);
}

namespace {

void clearLayout(tVerteilerAufbau& aufbau)
{
    aufbau.levelHeights.fill(0.0);
    aufbau.distances.fill(0);
}

// The moves of an insertion, given as copy (to, from) and clear (index) steps, so that they can
// be tried on socket origins before they are made on the sockets.
template <typename Copy, typename Clear>
void insertMoves(int k, bool withReturn, Copy copy, Clear clear)
{
    // k counts from 1, so the new socket gets index k - 1 and its return index k. Pairs move two
    // places up from the end, so each source is read before it is overwritten. For k = 3 the last
    // step copies 2 to 4 and 3 to 5, then 2 and 3 are cleared.
    if (withReturn) {
        if (k <= 29)
            for (int i = 29; i >= k; i -= 2) {
                copy(i + 1, i - 1);
                copy(i + 2, i);
            }
        clear(k - 1);
        // Number 32 is the last place, index 31; there is no index 32 for a return.
        if (k <= 31)
            clear(k);
    } else {
        // Also from the end downwards, or one socket would be repeated through all later places.
        // For k = 5 the copies run from 30 to 31 down to 4 to 5, then index 4 is cleared.
        for (int j = 30; j >= k - 1; --j)
            copy(j + 1, j);
        clear(k - 1);
    }
}

} // namespace

void copyVerteilerStutzen(tVerteilerAufbau& aufbau, int from, int to, bool withReturn)
{
    // Numbers outside 1 to 32 change nothing, not even the layout.
    if (from < 1 || from > kVerteilerStutzen || to < 1 || to > kVerteilerStutzen)
        return;
    copyStutzen(aufbau.sockets[to - 1], aufbau.sockets[from - 1]);
    // Flow sockets have odd numbers and their return follows directly: from 1 to 3 copies indices
    // 0 to 2 and 1 to 3. An even number copies just itself, and at target 32 there is no place
    // left for the return.
    if (withReturn && from % 2 == 1 && to + 1 <= kVerteilerStutzen)
        copyStutzen(aufbau.sockets[to], aufbau.sockets[from]);
    clearLayout(aufbau);
}

void deleteVerteilerStutzen(tVerteilerAufbau& aufbau, int number, bool withReturn)
{
    if (number < 1 || number > kVerteilerStutzen)
        return;
    auto& s = aufbau.sockets;
    const int k = number - 1;
    if (withReturn) {
        // Closes the gap by moving everything behind the pair two places down. Number 3 gives k =
        // 2: index 4 goes to 2, 5 to 3, and finally 31 to 29.
        if (k <= 29) {
            for (int j = k; j <= 29; j += 2) {
                copyStutzen(s[j], s[j + 2]);
                // With an odd k the last round has j = 29, and j + 3 would be 32, past the end of
                // the array.
                if (j + 3 <= 31)
                    copyStutzen(s[j + 1], s[j + 3]);
            }
            // Two places were freed at the end whichever socket the pair began with: leaving
            // socket 30 would show it twice.
            clearStutzen(s[30]);
            clearStutzen(s[31]);
        } else {
            // For numbers 31 and 32 nothing follows that could move up, so the places are just
            // emptied; 32 has no socket behind it.
            clearStutzen(s[k]);
            if (k + 1 < kVerteilerStutzen)
                clearStutzen(s[k + 1]);
        }
    } else {
        // Upwards this time, so each socket is read before its place is overwritten. The last
        // socket would then exist twice and is cleared.
        for (int j = k; j <= 30; ++j)
            copyStutzen(s[j], s[j + 1]);
        clearStutzen(s[31]);
    }
    clearLayout(aufbau);
}

bool insertVerteilerStutzen(tVerteilerAufbau& aufbau, int number, bool withReturn, int* lost)
{
    if (number < 1 || number > kVerteilerStutzen)
        return false;
    // A rehearsal on indices: after the moves, origin[i] tells which old socket would stand at
    // place i, with -1 for a cleared one.
    std::array<int, kVerteilerStutzen> origin{};
    for (int i = 0; i < kVerteilerStutzen; ++i)
        origin[i] = i;
    insertMoves(
        number, withReturn, [&](int to, int from) { origin[to] = origin[from]; },
        [&](int i) { origin[i] = -1; });
    // A used socket whose index no longer appears would be lost. Inserting one socket at number 3
    // while socket 32 is used drops index 31, so lost becomes 32 and the composition stays as it
    // was.
    for (int i = 0; i < kVerteilerStutzen; ++i)
        if (!isStutzenFree(aufbau.sockets[i]) &&
            std::find(origin.begin(), origin.end(), i) == origin.end()) {
            if (lost)
                *lost = i + 1;
            return false;
        }
    auto& s = aufbau.sockets;
    // The same steps as in the rehearsal, now on the sockets themselves, so the check and the
    // result cannot differ.
    insertMoves(
        number, withReturn, [&](int to, int from) { copyStutzen(s[to], s[from]); },
        [&](int i) { clearStutzen(s[i]); });
    clearLayout(aufbau);
    return true;
}

// The composition is only asked for its kind. The dialog moves no sockets; the numbers and the
// check box stay in its public fields.
CDlgVerteilerStutzenCopy::CDlgVerteilerStutzenCopy(CWnd* parent, const tVerteilerAufbau& aufbau)
    : CDialogExt(kTemplateId, parent), m_compact(aufbau.kind == 1 || aufbau.kind == 2)
{
    setDialogName("DlgVerteilerStutzenCopy");
    using mfc::ControlKind;
    pp::addDialogTexts(
        *this, "Stutzen kopieren",
        {{"VonStutzenText", "von Stutzen-Nr."}, {"NachStutzenText", "nach Stutzen-Nr."}});
    using Dlg = CDlgVerteilerStutzenCopy;
    m_controls.declare({
        {kFrom, "VonStutzen", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_from, 1, kVerteilerStutzen)},
        {kTo, "NachStutzen", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_to, 1, kVerteilerStutzen)},
        {kWithReturn, "Ruecklauf", ControlKind::CheckBox, trSocket("Rücklaufstutzen mitkopieren"),
         mfc::exchange(DDX_Check, &Dlg::m_withReturn)},
    });
}

BOOL CDlgVerteilerStutzenCopy::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    // In kinds 1 and 2 the return is included by default and can be switched off. In other kinds
    // the box is disabled and off, so m_withReturn starts at 0.
    m_withReturn = m_compact ? 1 : 0;
    GetDlgItem(kWithReturn)->EnableWindow(m_compact);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVerteilerStutzenCopy::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

// Shared base of the delete and insert dialogs, which pass in just their template, name and texts.
// The constructor is protected, so it serves derived dialogs only.
CDlgVerteilerStutzenNumber::CDlgVerteilerStutzenNumber(int templateId, const char* dialogName,
                                                       const char* caption, const char* numberLabel,
                                                       const char* returnLabel, CWnd* parent,
                                                       const tVerteilerAufbau& aufbau)
    : CDialogExt(templateId, parent), m_compact(aufbau.kind == 1 || aufbau.kind == 2)
{
    setDialogName(dialogName);
    using mfc::ControlKind;
    pp::addDialogTexts(*this, caption, {{"StutzenNrText", numberLabel}});
    AddControl(kNumber, "StutzenNr", ControlKind::Edit);
    AddControl(kWithReturn, "Ruecklauf", ControlKind::CheckBox, trSocket(returnLabel).GetString());
}

BOOL CDlgVerteilerStutzenNumber::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    // Same preset as in the copy dialog: on and changeable for kinds 1 and 2, otherwise off and
    // disabled.
    m_withReturn = m_compact ? 1 : 0;
    GetDlgItem(kWithReturn)->EnableWindow(m_compact);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgVerteilerStutzenNumber::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Text(dx, kNumber, m_number);
    // The range check has to follow the exchange of its own field directly, because a failed check
    // returns the focus to the control exchanged last.
    DDV_MinMaxInt(dx, m_number, 1, kVerteilerStutzen);
    DDX_Check(dx, kWithReturn, m_withReturn);
}

CDlgVerteilerStutzenDelete::CDlgVerteilerStutzenDelete(CWnd* parent, const tVerteilerAufbau& aufbau)
    : CDlgVerteilerStutzenNumber(kTemplateId, "DlgVerteilerStutzenDelete", "Stutzen löschen",
                                 "Stutzen-Nr.", "Rücklaufstutzen mitlöschen", parent, aufbau)
{
}

CDlgVerteilerStutzenInsert::CDlgVerteilerStutzenInsert(CWnd* parent, const tVerteilerAufbau& aufbau)
    : CDlgVerteilerStutzenNumber(kTemplateId, "DlgVerteilerStutzenInsert", "Stutzen einfügen",
                                 "an Stutzen-Nr.", "Rücklaufstutzen miteinfügen", parent, aufbau)
{
}
