#include "plantools/SchemeGenerator/editor/CDlgSgStoreyOptions.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/DialogEx.h"
#include "platform/frame3dui/OptionalMessages.h"
#include "platform/mfc/Controls.h"

#include <cstdlib>
#include <memory>

using plantools::app::translate;

CDlgSgStoreyOptions::CDlgSgStoreyOptions(CSgFiler* document, CWnd* parent)
    : CDlgSgStoreyOptions(document, parent, document->useSwissVariants() ? kSwissTemplate : IDD)
{
}

CDlgSgStoreyOptions::CDlgSgStoreyOptions(CSgFiler* document, CWnd* parent, UINT templateId)
    : CDialogExt(templateId, parent), m_document(document)
{
    setDialogName("Geschossoptionen");
    // The Swiss template has no temperature-optimised routing and no fire barrier; the child
    // window's has no total height, no fire barrier and no OK or cancel button.
    const bool child = templateId == CDlgSgStoreyOptionsGt::IDD;
    const bool fireBarrier = templateId == IDD;
    using mfc::ControlKind;
    SgDialogs::addLabel(*this, "BodenaufbauText", "Bodenaufbau");
    AddControl(kFloor, "Bodenaufbau", ControlKind::Edit);
    SgDialogs::addLabel(*this, "AbhangdeckeText", "Abhangdecke");
    AddControl(kCeiling, "Abhangdecke", ControlKind::Edit);
    if (!child) {
        SgDialogs::addLabel(*this, "GesamthoeheText", "Gesamthöhe");
        AddControl(kHeight, "Gesamthoehe", ControlKind::Edit);
    }
    AddControl(kBelow, "unten", ControlKind::Radio, "unten", true);
    AddControl(kAbove, "oben", ControlKind::Radio, "oben");
    if (templateId != kSwissTemplate)
        AddControl(kOptimised, "temperaturoptimiert", ControlKind::Radio, "temperaturoptimiert");
    AddControl(kOverSlab, "ueber der Decke", ControlKind::Radio, "über der Decke", true);
    AddControl(kUnderSlab, "unter der Decke", ControlKind::Radio, "unter der Decke");
    AddControl(kTransferRouting, "Uebertragen", ControlKind::Button,
               child ? "Übertragen ...>" : "Übertragen");
    if (fireBarrier) {
        SgDialogs::addLabel(*this, "SteigstrangText", "Steigstrang");
        AddControl(kR90, "R-90 Rohrabschottung", ControlKind::CheckBox, "R-90 Rohrabschottung");
        AddControl(kTransferR90, "Uebertragen R-90", ControlKind::Button, "Übertragen");
    }
    if (!child) {
        AddControl(IDOK, "OK", ControlKind::Button, "OK");
        AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
    }
    for (int id : {kBelow, kAbove, kOptimised})
        setClickHandler(id, [this] { onRouting(); });
    setClickHandler(kTransferRouting, [this] { onTransfer(false); });
    setClickHandler(kTransferR90, [this] { onTransfer(true); });
}

bool CDlgSgStoreyOptions::positionValid() const
{
    return m_position.storey >= 0 && m_position.storey < m_document->getStoreyCount() &&
           m_position.strand >= 0 && m_position.strand < m_document->getStrangCount();
}

BOOL CDlgSgStoreyOptions::OnInitDialog()
{
    SetWindowText(m_childWindow ? "" : "Geschossoptionen");
    DialogEx::OnInitDialog(this, 0xC1E0000, plantools::app::translationModule());
    if (!m_childWindow)
        SgDialogs::restorePosition(*this, "DlgSchemeGenStoreyOptions_WndPos");
    reload();
    return TRUE;
}

bool CDlgSgStoreyOptions::reload()
{
    if (!positionValid())
        return false;
    const SG::tStorey& storey = m_document->storey(m_position.storey);
    m_storey.Bodenaufbau = storey.Bodenaufbau;
    m_storey.Abhangdecke = storey.Abhangdecke;
    m_storey.Height = storey.Height;
    const SG::tStrang& strand = m_document->getStrang(m_position.storey, m_position.strand);
    m_strang.PipesPos[0] = strand.PipesPos[0];
    m_strang.PipesPos[1] = strand.PipesPos[1];
    m_strang.DrawR90 = strand.DrawR90;
    fill();
    return true;
}

void CDlgSgStoreyOptions::fill()
{
    UpdateData(FALSE);
    // The position to the ceiling is a choice only for the temperature-optimised routing; the
    // other two routings fix it.
    const BOOL free = m_strang.PipesPos[0] == 2 ? TRUE : FALSE;
    GetDlgItem(kOverSlab)->EnableWindow(free);
    GetDlgItem(kUnderSlab)->EnableWindow(free);
}

void CDlgSgStoreyOptions::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    int& floor = dx->scratch<int>();
    floor = m_storey.Bodenaufbau;
    int& ceiling = dx->scratch<int>();
    ceiling = m_storey.Abhangdecke;
    int& height = dx->scratch<int>();
    height = m_storey.Height;
    if (GetDlgItem(kHeight))
        DDX_Text(dx, kHeight, height);
    DDX_Text(dx, kFloor, floor);
    if (dx->m_bSaveAndValidate && std::abs(height) > 0)
        DDV_MinMaxInt(dx, floor, 0, height);
    DDX_Text(dx, kCeiling, ceiling);
    if (dx->m_bSaveAndValidate && std::abs(height) > 0)
        DDV_MinMaxInt(dx, ceiling, 0, height);
    int& routing = dx->scratch<int>();
    routing = m_strang.PipesPos[0];
    int& slab = dx->scratch<int>();
    slab = m_strang.PipesPos[1];
    int& r90 = dx->scratch<int>();
    r90 = m_strang.DrawR90;
    DDX_Radio(dx, kBelow, routing);
    DDX_Radio(dx, kOverSlab, slab);
    if (GetDlgItem(kR90))
        DDX_Check(dx, kR90, r90);
    if (dx->m_bSaveAndValidate && !dx->failed()) {
        m_storey.Bodenaufbau = floor;
        m_storey.Abhangdecke = ceiling;
        m_storey.Height = height;
        m_strang.PipesPos[0] = routing;
        m_strang.PipesPos[1] = slab;
        m_strang.DrawR90 = r90;
    }
}

void CDlgSgStoreyOptions::onRouting()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strang.PipesPos[0] == 0 || m_strang.PipesPos[0] == 1)
        m_strang.PipesPos[1] = m_strang.PipesPos[0];
    fill();
    if (m_strang.PipesPos[0] == 2)
        OptionalMessages::ShowMessage(
            MB_ICONINFORMATION, "PipesTempOptimized",
            "Um eine kritische Wärmeübertragung zu verhindern, wird die temperaturorientierte "
            "Leitungsführung empfohlen.\nDie tatsächliche Länge der Auskühlstrecke soll 8-10x DN "
            "betragen.");
}

void CDlgSgStoreyOptions::onTransfer(bool fireBarrier)
{
    if (!UpdateData(TRUE) || !positionValid())
        return;
    basekit::CDynContextMenu menu(true);
    menu.AddMenuItem("Strang", translate("auf alle Geschosse im aktuellen Strang"), 0, 1);
    menu.AddMenuItem("Storey", translate("auf alle Stränge in diesem Geschoss"), 0, 1);
    menu.AddMenuItem("Scheme", translate("auf alle Stränge und Geschosse"), 0, 1);
    if (!menu.InitMenu(this, 0))
        return;
    CPoint opened;
    const CString key = menu.getCommandFromContextMenu(true, opened);
    if (key.IsEmpty())
        return;
    const auto write = [&](int storey, int strand) {
        SG::tStrang& target = m_document->getStrang(storey, strand);
        if (fireBarrier) {
            target.DrawR90 = m_strang.DrawR90;
        } else {
            target.PipesPos[0] = m_strang.PipesPos[0];
            target.PipesPos[1] = m_strang.PipesPos[1];
        }
    };
    const int storeys = m_document->getStoreyCount();
    const int strands = m_document->getStrangCount();
    if (key == "Strang") {
        for (int s = 0; s < storeys; ++s)
            write(s, m_position.strand);
    } else if (key == "Storey") {
        for (int j = 0; j < strands; ++j)
            write(m_position.storey, j);
    } else if (key == "Scheme") {
        for (int s = 0; s < storeys; ++s)
            for (int j = 0; j < strands; ++j)
                write(s, j);
    } else {
        return;
    }
    // The document changed: it counts as modified and the caller records an undo step for it,
    // also when the dialog then ends with Cancel.
    m_document->modified = 1;
    m_transferred = true;
}

bool CDlgSgStoreyOptions::apply()
{
    if (!UpdateData(TRUE))
        return false;
    if (!positionValid())
        return true;
    SG::tStorey& storey = m_document->getStorey(m_position.storey);
    SG::tStrang& strand = m_document->getStrang(m_position.storey, m_position.strand);
    if (storey.Bodenaufbau == m_storey.Bodenaufbau && storey.Abhangdecke == m_storey.Abhangdecke &&
        storey.Height == m_storey.Height && strand.PipesPos[0] == m_strang.PipesPos[0] &&
        strand.PipesPos[1] == m_strang.PipesPos[1] && strand.DrawR90 == m_strang.DrawR90)
        return true;
    storey.Bodenaufbau = m_storey.Bodenaufbau;
    storey.Abhangdecke = m_storey.Abhangdecke;
    storey.Height = m_storey.Height;
    strand.PipesPos[0] = m_strang.PipesPos[0];
    strand.PipesPos[1] = m_strang.PipesPos[1];
    strand.DrawR90 = m_strang.DrawR90;
    m_document->modified = 1;
    return true;
}

void CDlgSgStoreyOptions::OnOK()
{
    if (apply())
        EndDialog(IDOK);
}

// ---- As a child window of a calculation module ----

CDlgSgStoreyOptionsGt::CDlgSgStoreyOptionsGt(CSgFiler* document, CWnd* parent)
    : CDlgSgStoreyOptions(document, parent, IDD)
{
    m_childWindow = true;
}

void CDlgSgStoreyOptionsGt::OnCancel()
{
    // The host's page closes it; Escape leaves it standing.
}

LRESULT CDlgSgStoreyOptionsGt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kReload:
        position() =
            SG::tSymbolPos(static_cast<int>(wParam), document()->settings.ActualStrangInd, -1, -1);
        reload();
        return 0;
    case kApply:
        apply();
        return 0;
    default:
        return mfc::MessageWindow::WindowProc(message, wParam, lParam);
    }
}

CWnd* createStoreyOptionsWindow(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    auto dialog = std::make_unique<CDlgSgStoreyOptionsGt>(document, parent);
    if (!dialog->Create(CDlgSgStoreyOptionsGt::IDD, parent))
        return nullptr;
    return dialog.release();
}
