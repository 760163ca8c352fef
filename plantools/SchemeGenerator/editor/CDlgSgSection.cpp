#include "plantools/SchemeGenerator/editor/CDlgSgSection.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/DialogEx.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageWindow.h"
#include "platform/namedvalues/CQxRnAbwasser.h"

#include <cstdlib>

using plantools::app::translate;

namespace {

// The flags the scheme layout leaves on a symbol: its first section covers the whole stretch to
// its T-piece (single stretch), both sections share material and dimensions.
bool sgSectionSingleStretch(const SG::tSymbol& symbol)
{
    return symbol.editFlags[0] != 0;
}
bool sgSectionSharedDims(const SG::tSymbol& symbol)
{
    return symbol.editFlags[1] != 0;
}

CQxRnAbwasser* sgSectionWasteWater()
{
    return dynamic_cast<CQxRnAbwasser*>(plantools::app::calcModules().get(CSgFiler::kSewerage));
}

// Where a section line lies along the storey row, left to right: the first section of slot k at
// -(k + 1) on the left side and k + 1 on the right; a second section half a step further out.
double sgSectionOrder(const SG::tSymbolPos& position, int selector)
{
    const double x = position.side == 0 ? -(position.slot + 1.0) : position.slot + 1.0;
    if (selector == 1)
        return x;
    return position.side == 0 ? x - 0.5 : x + 0.5;
}

} // namespace

const std::vector<int>& CDlgSgSection::dnTable()
{
    static const std::vector<int> table = {8,  10, 12, 15,  20,  25,  32,  40, 50,
                                           60, 65, 80, 100, 125, 150, 200, 250};
    return table;
}

CDlgSgSection::CDlgSgSection(CSgFiler* document, CWnd* parent)
    : CDialogExt(document->getTrade() == CSgFiler::kSewerage ? kSewerageTemplate : IDD, parent),
      m_document(document)
{
    setDialogName("Teilstreckendaten");
    CDlgSchemeGenerator::sectionEditPosition().reset();
    using mfc::ControlKind;
    const bool sewerage = document->getTrade() == CSgFiler::kSewerage;
    SgDialogs::addLabel(*this, "LaengeText", "Länge");
    AddControl(kLength, "Laenge", ControlKind::Edit);
    SgDialogs::addLabel(*this, "LaengeEinheit", "m");
    SgDialogs::addLabel(*this, "ZusatzboegenText", "Zusatzbögen");
    AddControl(kBends, "Zusatzboegen", ControlKind::Edit);
    AddControl(kExplanation, "Erklaerung", ControlKind::Static);
    AddControl(kLabel0, "Medium0", ControlKind::Static);
    AddControl(kDn0, "DN0", ControlKind::Combo);
    if (!sewerage) {
        AddControl(kLabel1, "Medium1", ControlKind::Static);
        AddControl(kDn1, "DN1", ControlKind::Combo);
        AddControl(kLabel2, "Medium2", ControlKind::Static);
        AddControl(kDn2, "DN2", ControlKind::Combo);
    } else {
        SgDialogs::addLabel(*this, "LeitungstypText", "Leitungstyp");
        AddControl(kLineType, "Leitungstyp", ControlKind::Combo);
    }
    AddControl(kLeft, "<", ControlKind::Button, "<");
    AddControl(kUp, "^", ControlKind::Button, "^");
    AddControl(kRight, ">", ControlKind::Button, ">");
    SgDialogs::addLabel(*this, "HinweisText",
                        "Das sind festgesetzte Nennweiten\n(nicht aus der Berechnung).");
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
    setSelectionHandler(kDn0, [this] { onDnChosen(0); });
    setSelectionHandler(kDn1, [this] { onDnChosen(1); });
    setSelectionHandler(kDn2, [this] { onDnChosen(2); });
    setSelectionHandler(kLineType, [this] { onLineTypeChosen(); });
    setClickHandler(kLeft, [this] { step(-1); });
    setClickHandler(kRight, [this] { step(1); });
    setClickHandler(kUp, [this] { step(0); });
}

bool CDlgSgSection::strandSection() const
{
    return m_strand >= 0 && m_strand < m_document->getStrangCount();
}

BOOL CDlgSgSection::OnInitDialog()
{
    SetWindowText("Teilstreckendaten");
    DialogEx::OnInitDialog(this, 0xC210000, plantools::app::translationModule());
    SgDialogs::restorePosition(*this, "DlgSchemeGenSection_WndPos");
    load();
    const int net = m_document->getTrade();
    if (net == CSgFiler::kSanitary) {
        SetDlgItemText(kLabel0, translate("Kaltwasser"));
        SetDlgItemText(kLabel1, translate("Warmwasser"));
        SetDlgItemText(kLabel2, translate("Zirkulation"));
    } else {
        const char* label = net == CSgFiler::kHeating ? "Vorlauf/Rücklauf"
                            : net == CSgFiler::kGas   ? "Gas"
                                                      : "Schmutzwasser";
        SetDlgItemText(kLabel0, translate(label));
        if (net != CSgFiler::kSewerage) {
            SetDlgItemText(kLabel1, "-");
            SetDlgItemText(kLabel2, "-");
            GetDlgItem(kDn1)->EnableWindow(FALSE);
            GetDlgItem(kDn2)->EnableWindow(FALSE);
        }
    }
    if (strandSection())
        for (int id : {kLeft, kUp, kRight})
            GetDlgItem(id)->EnableWindow(FALSE);
    return TRUE;
}

void CDlgSgSection::load()
{
    if (strandSection()) {
        const SG::tStrangData& data = m_document->strangData(m_strand);
        m_copy = m_mode == 1 ? data.ManifoldSection : data.Section;
        m_copy.drawnIds = SG::tDrawnIds();
        SetDlgItemText(kExplanation,
                       translate(m_mode == 1 ? "Horizontale Leitung vom Abzweig im Verteiler zum "
                                               "Steigstrang."
                                             : "Für die Strecke zwischen den Strängen."));
    } else if (CDlgSchemeGenerator::sectionEditPosition().isValid()) {
        loadSymbolSection();
    } else {
        return;
    }
    fillDnCombos();
    fillLineTypes();
    UpdateData(FALSE);
    if (!strandSection())
        if (CWnd* focus = GetDlgItem(m_focus))
            focus->SetFocus();
}

SG::tSection& CDlgSgSection::editedSection(SG::tSymbol& symbol) const
{
    const bool first =
        CDlgSchemeGenerator::sectionEditLine() == 1 || sgSectionSingleStretch(symbol);
    return first ? symbol.Section0 : symbol.Section1;
}

void CDlgSgSection::loadSymbolSection()
{
    const SG::tSymbolPos& position = CDlgSchemeGenerator::sectionEditPosition();
    SG::tSymbol* symbol = m_document->findSymbolAt(position);
    if (!symbol)
        return;
    const int selector = CDlgSchemeGenerator::sectionEditLine();
    const int net = m_document->getTrade();
    CString text;
    if (selector == 0)
        text = translate("Für die Strecke der Stich- und Anbindeleitung");
    else if (sgSectionSingleStretch(*symbol))
        text = translate("Für die gesamte Strecke zwischen dem Bauteil und dem T-Stück.");
    else if (net == CSgFiler::kSanitary || net == CSgFiler::kGas)
        text = translate("Für die Strecke zwischen den Einrichtungsgegenständen\n(ohne Stich- und "
                         "Anbindeleitung)");
    else if (net == CSgFiler::kHeating)
        text =
            translate("Für die Strecke zwischen den Heizflächen\n(ohne Stich- und Anbindeleitung)");
    SetDlgItemText(kExplanation, text);
    SG::tSection& edited = editedSection(*symbol);
    m_copy = edited;
    m_copy.drawnIds = SG::tDrawnIds();
    const SG::tSection& other = &edited == &symbol->Section0 ? symbol->Section1 : symbol->Section0;
    if (sgSectionSharedDims(*symbol) && other.hasData(0))
        m_copy.copyMaterialAndDims(other);
}

void CDlgSgSection::fillDnCombos()
{
    const int lanes = m_document->getTrade() == CSgFiler::kSanitary ? 3 : 1;
    for (int lane = 0; lane < lanes; ++lane) {
        CComboBox* box = SgDialogs::combo(*this, kDn0 + lane);
        if (!box)
            continue;
        box->ResetContent();
        box->AddString(translate("@DN@frei"));
        int selected = 0;
        const std::vector<int>& table = dnTable();
        for (std::size_t i = 0; i < table.size(); ++i) {
            CString dn;
            dn.Format("%d", table[i]);
            box->AddString(dn);
            if (table[i] == m_copy.Dim[lane])
                selected = static_cast<int>(i) + 1;
        }
        // A diameter the table does not offer is no fixed diameter.
        if (selected == 0)
            m_copy.Dim[lane] = 0;
        box->SetCurSel(selected);
    }
}

void CDlgSgSection::fillLineTypes()
{
    CComboBox* box = SgDialogs::combo(*this, kLineType);
    if (!box)
        return;
    if (box->GetCount() == 0)
        if (CQxRnAbwasser* module = sgSectionWasteWater())
            for (const CString& type : module->getLineTypes())
                box->AddString(type);
    if (box->GetCount() == 0)
        return;
    const int index = m_copy.Sewerage[0];
    box->SetCurSel(index < 0 ? 0 : (index < box->GetCount() ? index : -1));
}

void CDlgSgSection::onDnChosen(int lane)
{
    CComboBox* box = SgDialogs::combo(*this, kDn0 + lane);
    const int selection = box ? box->GetCurSel() : -1;
    if (selection < 0)
        return;
    if (selection == 0) {
        m_copy.Dim[lane] = 0;
        return;
    }
    CString text;
    box->GetLBText(selection, text);
    m_copy.Dim[lane] = std::atoi(text.GetString());
}

void CDlgSgSection::onLineTypeChosen()
{
    CQxRnAbwasser* module = sgSectionWasteWater();
    CComboBox* box = SgDialogs::combo(*this, kLineType);
    if (!module || !box || box->GetCurSel() < 0)
        return;
    CString text;
    box->GetLBText(box->GetCurSel(), text);
    int second = 0, third = 0, fourth = 0;
    if (module->getLineTypeValues(text, second, third, fourth)) {
        m_copy.Sewerage[1] = second;
        m_copy.Sewerage[2] = third;
        m_copy.Sewerage[3] = fourth;
    }
    m_copy.Sewerage[0] = box->GetCurSel();
    const SG::tSymbolPos& position = CDlgSchemeGenerator::sectionEditPosition();
    const SG::tSymbol* symbol = position.isValid() ? m_document->findSymbolAt(position) : nullptr;
    if (symbol && symbol->isType(SG::eSBV) && m_copy.Sewerage[0] == 8 && m_copy.Sewerage[2] == 1)
        m_copy.Sewerage[3] = 10;
}

void CDlgSgSection::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    CString& length = dx->scratch<CString>();
    length = SgDialogs::lengthText(m_copy.Length);
    DDX_Text(dx, kLength, length);
    int& bends = dx->scratch<int>();
    bends = m_copy.AddBend90Count;
    DDX_Text(dx, kBends, bends);
    if (!dx->m_bSaveAndValidate || dx->failed())
        return;
    double& metres = dx->scratch<double>();
    metres = 0.0;
    if (!SgDialogs::readLength(length, metres)) {
        dx->PrepareCtrl(kLength);
        dx->Fail("Bitte eine Zahl eingeben.");
        return;
    }
    m_copy.Length = metres;
    m_copy.AddBend90Count = bends;
}

tvx::Status CDlgSgSection::setControlValue(const std::string& name, const std::string& value)
{
    const tvx::Status status = CDialogExt::setControlValue(name, value);
    if (status.ok()) {
        // The edit typed into last gets the focus when a section is loaded again.
        if (const CWnd* control = findControl(name)) {
            const int id = control->GetDlgCtrlID();
            if (id == kLength || id == kBends)
                m_focus = id;
        }
    }
    return status;
}

void CDlgSgSection::saveStrandSection()
{
    if (!UpdateData(TRUE))
        return;
    SG::tStrangData& data = m_document->getStrangData(m_strand);
    SG::tSection& section = m_mode == 1 ? data.ManifoldSection : data.Section;
    if (section.hasData(-1) || m_copy.hasData(-1)) {
        SG::tSection copy = m_copy;
        copy.drawnIds = section.drawnIds;
        section = copy;
        m_changed = true;
    }
}

void CDlgSgSection::saveSymbolSection()
{
    if (!UpdateData(TRUE))
        return;
    SG::tSymbol* symbol = m_document->findSymbolAt(CDlgSchemeGenerator::sectionEditPosition());
    if (!symbol)
        return;
    SG::tSection& edited = editedSection(*symbol);
    if (edited.hasData(-1) || m_copy.hasData(-1)) {
        SG::tSection copy = m_copy;
        copy.drawnIds = edited.drawnIds;
        edited = copy;
    }
    SG::tSection& other = &edited == &symbol->Section0 ? symbol->Section1 : symbol->Section0;
    if (sgSectionSharedDims(*symbol) && other.hasData(0))
        other.copyMaterialAndDims(m_copy);
    m_changed = true;
}

bool CDlgSgSection::laidOut(const SG::tSymbolPos& position, int line) const
{
    const auto* canvas = dynamic_cast<const CDlgSchemeGenerator*>(GetParent());
    if (!canvas)
        return true;
    const CDlgSchemeGenerator::tPaintedSymbol* painted = canvas->paintedSymbol(position);
    if (!painted)
        return false;
    return !(line == 1 ? painted->lineA : painted->lineB).isPoint();
}

void CDlgSgSection::step(int direction)
{
    SG::tSymbolPos& cursor = CDlgSchemeGenerator::sectionEditPosition();
    int& selector = CDlgSchemeGenerator::sectionEditLine();
    if (strandSection() || !cursor.isValid())
        return;
    saveSymbolSection();
    auto* parent = dynamic_cast<mfc::MessageWindow*>(GetParent());
    if (parent)
        parent->WindowProc(kLeaving, 0, 0);
    if (m_document->findSymbolAt(cursor)) {
        if (direction == 0) {
            selector = 0;
        } else if (selector == 0 && cursor.side == (direction < 0 ? 1 : 0)) {
            // The stub of a symbol on the far side of the move: its own first section is next.
            selector = 1;
        } else {
            const double here = sgSectionOrder(cursor, selector);
            // The counted lines of the row, each with where it lies.
            struct Line {
                SG::tSymbolPos position;
                int selector;
                double order;
            };
            std::vector<Line> lines;
            for (int side = 0; side < 2; ++side) {
                if (cursor.storey >= m_document->getStoreyCount() ||
                    cursor.strand >= m_document->getStrangCount())
                    break;
                const SG::tStrangSide& record =
                    m_document->getStrang(cursor.storey, cursor.strand).sides[side];
                const SG::tSymbol* outermost = nullptr;
                for (const SG::tSymbol& symbol : record.symbols) {
                    const SG::tSymbolPos at(cursor.storey, cursor.strand, side, symbol.slot);
                    if (laidOut(at, 1))
                        lines.push_back({at, 1, sgSectionOrder(at, 1)});
                    if (!outermost || symbol.slot > outermost->slot)
                        outermost = &symbol;
                }
                if (outermost && !sgSectionSingleStretch(*outermost)) {
                    const SG::tSymbolPos at(cursor.storey, cursor.strand, side, outermost->slot);
                    if (laidOut(at, 0))
                        lines.push_back({at, 0, sgSectionOrder(at, 0)});
                }
            }
            const Line* next = nullptr;
            for (const Line& line : lines) {
                const bool beyond = direction < 0 ? line.order < here : line.order > here;
                if (!beyond)
                    continue;
                if (!next || (direction < 0 ? line.order > next->order : line.order < next->order))
                    next = &line;
            }
            // With no line further on, the cursor and the line it names stay as they are.
            if (next) {
                cursor = next->position;
                selector = next->selector;
            }
        }
    }
    load();
    if (parent)
        parent->WindowProc(kLoaded, 0, 0);
}

void CDlgSgSection::OnOK()
{
    if (strandSection())
        saveStrandSection();
    else if (CDlgSchemeGenerator::sectionEditPosition().isValid())
        saveSymbolSection();
    else if (!UpdateData(TRUE))
        return;
    // A value the checks refused keeps the dialog open.
    CString length;
    GetDlgItemText(kLength, length);
    double metres = 0.0;
    if (!SgDialogs::readLength(length, metres))
        return;
    EndDialog(IDOK);
}
