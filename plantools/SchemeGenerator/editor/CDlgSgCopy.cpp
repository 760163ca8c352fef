#include "plantools/SchemeGenerator/editor/CDlgSgCopy.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/DialogEx.h"
#include "platform/mfc/Controls.h"

#include <algorithm>

using plantools::app::translate;

namespace {

// Both copy dialogs: source, target, number of copies, "Kopieren" and "Schließen".
void sgCopyControls(CWnd& dialog, int countId)
{
    using mfc::ControlKind;
    SgDialogs::addLabel(dialog, "QuelleText", "Quelle");
    dialog.AddControl(CDlgSgCopyStorey::kSource, "Quelle", ControlKind::Combo);
    SgDialogs::addLabel(dialog, "ZielText", "Ziel");
    dialog.AddControl(CDlgSgCopyStorey::kTarget, "Ziel", ControlKind::Combo);
    SgDialogs::addLabel(dialog, "AnzahlText", "Anzahl der Kopien");
    dialog.AddControl(countId, "Anzahl", ControlKind::Edit);
    dialog.AddControl(CDlgSgCopyStorey::kCopy, "Kopieren", ControlKind::Button, "Kopieren");
    dialog.AddControl(IDCANCEL, "Schliessen", ControlKind::Button, "Schließen");
}

} // namespace

// ---- Copy storey ----

CDlgSgCopyStorey::CDlgSgCopyStorey(CSgFiler* document, CWnd* parent)
    : CDialogExt(IDD, parent), m_document(document)
{
    setDialogName("Geschoss kopieren");
    sgCopyControls(*this, kCount);
    setSelectionHandler(kTarget, [this] { onTargetChosen(); });
    setClickHandler(kCopy, [this] { onCopy(); });
}

BOOL CDlgSgCopyStorey::OnInitDialog()
{
    SetWindowText("Geschoss kopieren");
    DialogEx::OnInitDialog(this, 0xC1F0000, plantools::app::translationModule());
    SgDialogs::restorePosition(*this, "DlgSchemeGenCopyStoreys_WndPos");
    const int storeys = m_document->getStoreyCount();
    for (CComboBox* box : {SgDialogs::combo(*this, kSource), SgDialogs::combo(*this, kTarget)}) {
        box->ResetContent();
        for (int i = 0; i < storeys; ++i)
            box->AddString(m_document->storey(i).Name);
        // At least ten entries and at least one storey that does not exist yet.
        for (int i = storeys; i < std::max(storeys + 1, 10); ++i) {
            CString name, shortName;
            m_document->getDefaultStoreyNames(i, name, shortName);
            box->AddString(name);
        }
    }
    SgDialogs::combo(*this, kSource)->SetCurSel(m_source);
    SgDialogs::combo(*this, kTarget)->SetCurSel(m_source + 1);
    m_target = m_source + 1;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgSgCopyStorey::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Text(dx, kCount, m_count);
}

void CDlgSgCopyStorey::onTargetChosen()
{
    if (!UpdateData(TRUE))
        return;
    m_target = SgDialogs::combo(*this, kTarget)->GetCurSel();
    if (m_count > 100) {
        m_count = 100;
        UpdateData(FALSE);
    }
}

void CDlgSgCopyStorey::onCopy()
{
    if (!UpdateData(TRUE))
        return;
    m_source = SgDialogs::combo(*this, kSource)->GetCurSel();
    const int t = SgDialogs::combo(*this, kTarget)->GetCurSel();
    m_target = t;
    const int c = std::min(m_count, 100);
    if (m_source < 0 || m_source >= m_document->getStoreyCount() || m_strand < 0 ||
        m_strand >= m_document->getStrangCount())
        return;
    if (t >= 0 && c > 0) {
        int e = t + c - 1;
        for (int i = m_document->getStoreyCount(); i <= e; ++i)
            if (!m_document->insertStorey(i)) {
                SgDialogs::schemeFull(true);
                break;
            }
        e = std::min(e, m_document->getStoreyCount() - 1);
        for (int i = t; i <= e; ++i) {
            if (i != m_source)
                m_document->copyStrangToStorey(m_source, i, m_strand);
            for (int j = 0; j < m_document->storey(m_source).strands.GetSize(); ++j) {
                const SG::tStrang& from = m_document->storey(m_source).strands[j];
                SG::tStrang& to = m_document->getStrang(i, j);
                to.PipesPos[0] = from.PipesPos[0];
                to.PipesPos[1] = from.PipesPos[1];
            }
        }
    }
    EndDialog(IDOK);
}

// ---- Copy strand ----

CDlgSgCopyStrang::CDlgSgCopyStrang(CSgFiler* document, CWnd* parent)
    : CDialogExt(IDD, parent), m_document(document)
{
    setDialogName("Strang kopieren");
    sgCopyControls(*this, kCount);
    setSelectionHandler(kTarget,
                        [this] { m_target = SgDialogs::combo(*this, kTarget)->GetCurSel(); });
    setClickHandler(kCopy, [this] { onCopy(); });
}

BOOL CDlgSgCopyStrang::OnInitDialog()
{
    SetWindowText("Strang kopieren");
    DialogEx::OnInitDialog(this, 0xC200000, plantools::app::translationModule());
    SgDialogs::restorePosition(*this, "DlgCopyStrang_WndPos");
    const int n = m_document->getStrangCount();
    CComboBox* source = SgDialogs::combo(*this, kSource);
    CComboBox* target = SgDialogs::combo(*this, kTarget);
    source->ResetContent();
    target->ResetContent();
    for (int i = 0; i < n; ++i) {
        source->AddString(m_document->strangData(i).Name);
        target->AddString(m_document->strangData(i).Name);
    }
    CString added;
    added.Format(translate("%d. Strang (wird angelegt)").GetString(), n + 1);
    target->AddString(added);
    target->SetCurSel(n);
    m_target = n;
    source->SetCurSel(m_source);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgSgCopyStrang::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Text(dx, kCount, m_count);
}

void CDlgSgCopyStrang::onCopy()
{
    if (!UpdateData(TRUE))
        return;
    const int s = SgDialogs::combo(*this, kSource)->GetCurSel();
    const int t = SgDialogs::combo(*this, kTarget)->GetCurSel();
    if (s == t) {
        AfxMessageBox(translate("Quelle und Ziel müssen unterschiedlich sein!"),
                      MB_ICONEXCLAMATION);
        return;
    }
    if (s < 0 || s >= m_document->getStrangCount() || t < 0)
        return;
    m_source = s;
    m_target = t;
    const int m = m_document->getStrangCount();
    for (int i = 0; i < m_count; ++i) {
        const int d = t + i;
        if (d >= m_document->getStrangCount() && !m_document->insertStrang(d))
            SgDialogs::schemeFull(false);
        if (d >= m_document->getStrangCount())
            break;
        const CString name = m_document->strangData(d).Name;
        const double between = m_document->strangData(d).Section.Length;
        m_document->copyStrang(s, d);
        SG::tStrangData& data = m_document->getStrangData(d);
        data.Name = name;
        data.Section.Length = d == m - 1 ? 0.0 : between;
    }
    EndDialog(IDOK);
}
