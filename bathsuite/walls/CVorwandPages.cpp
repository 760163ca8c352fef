// The form pages of the wall dialog: controls, bindings and event rules.
#include "bathsuite/walls/CVorwandPages.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallProposals.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <filesystem>

namespace bathsuite::walls {

// Builds the five form pages of the wall dialog and carries values between their controls and the
// owning CVorwandDlg. The constructors bind controls to members of that dialog, and DoDataExchange
// runs these bindings in both directions, so a page holds no measures of its own. When a control
// loses the focus or is set by name, onFocusLeft may adjust related members, usually through
// withMembers. A page can also be created without an owner, and then it neither fills itself nor
// exchanges anything.
IMPLEMENT_DYNAMIC(CVwFormPage, CModelessDialog)
IMPLEMENT_DYNCREATE(CvWEcke1Dlg, CVwFormPage)
IMPLEMENT_DYNCREATE(CvWEcke2Dlg, CVwFormPage)
IMPLEMENT_DYNCREATE(CvWForm1Dlg, CVwFormPage)
IMPLEMENT_DYNCREATE(CvWForm2Dlg, CVwFormPage)
IMPLEMENT_DYNCREATE(CvWForm3Dlg, CVwFormPage)

namespace {

using mfc::ControlKind;

// Heights are indexed from 1, so kIdcHeight3 yields heights[3]. Any other id gives nullptr, and
// declareHeight dereferences the result, so only these four ids may be declared as heights.
CVwNumString* heightField(CVorwandDlg& dlg, int id)
{
    switch (id) {
    case kIdcHeight1:
        return &dlg.heights[1];
    case kIdcHeight2:
        return &dlg.heights[2];
    case kIdcHeight3:
        return &dlg.heights[3];
    case kIdcHeight4:
        return &dlg.heights[4];
    }
    return nullptr;
}

// Exchanges a member of the dialog that owns the page.
template <typename Member, typename Value>
mfc::ControlExchange<CVwFormPage> ownerExchange(void (*ddx)(CDataExchange*, int, Value&),
                                                Member CVorwandDlg::*member)
{
    // Both pointers are captured by value, while the owner is looked up only when the exchange
    // runs. It must not be null by then, which the early return in DoDataExchange ensures.
    return [ddx, member](CVwFormPage& page, CDataExchange* dx, int id) {
        ddx(dx, id, page.owner()->*member);
    };
}

} // namespace

CVwFormPage::CVwFormPage(UINT templateId, CVorwandDlg* owner)
    : CModelessDialog(templateId, owner), m_owner(owner)
{
    AddControl(kIdcPicture, "Bild", ControlKind::Image);
}

void CVwFormPage::declareHeight(int id, const char* name)
{
    // The field is resolved during the exchange and not here, because the constructor may run with
    // a null owner.
    m_controls.declare(
        {{id, name, ControlKind::Combo, [](CVwFormPage& page, CDataExchange* dx, int control) {
              DDX_CBNumiString(dx, control, *heightField(*page.owner(), control));
          }}});
}

void CVwFormPage::declareLength(int id, const char* name, CVwNumString CVorwandDlg::*measure)
{
    m_controls.declare({{id, name, ControlKind::Combo, ownerExchange(DDX_CBNumiString, measure)}});
}

void CVwFormPage::declareDepth()
{
    m_controls.declare({{kIdcDepth, "Tiefe", ControlKind::Combo,
                         ownerExchange(DDX_CBNumfString, &CVorwandDlg::depth)}});
}

void CVwFormPage::declareCheck(int id, const char* name, const char* text, int CVorwandDlg::*flag)
{
    m_controls.declare(
        {{id, name, ControlKind::CheckBox, app::translate(text), ownerExchange(DDX_Check, flag)}});
}

void CVwFormPage::mirrorCombo(int from, int to)
{
    // The coupling works in one direction, so `to` can still be changed on its own afterwards.
    // Copying the index presumes that both lists hold the same entries in the same order.
    setSelectionHandler(from, [this, from, to] {
        auto* source = static_cast<CComboBox*>(GetDlgItem(from));
        auto* target = static_cast<CComboBox*>(GetDlgItem(to));
        if (source == nullptr || target == nullptr)
            return;
        if (source->GetCurSel() >= 0) {
            target->SetCurSel(source->GetCurSel());
        } else {
            // Typed text has no index. Clearing the selection of a combo box also clears its edit
            // field, so the text has to be set after it.
            target->SetCurSel(-1);
            target->SetWindowText(source->GetWindowText());
        }
    });
}

BOOL CVwFormPage::OnInitDialog()
{
    CModelessDialog::OnInitDialog();
    if (auto* picture = static_cast<CStatic*>(GetDlgItem(kIdcPicture))) {
        // A picture that is not there leaves the frame empty.
        CString folder;
        if (app::CApp* app = app::application())
            folder = app->Get(6);
        const std::filesystem::path file = std::filesystem::path(folder.str()) / bitmapName();
        // With an empty folder the path would be the bare bitmap name, relative to the working
        // directory; the IsEmpty test keeps such a file from being shown.
        if (!folder.IsEmpty() && std::filesystem::exists(file))
            picture->SetImageFile(file.string().c_str());
    }
    if (m_owner != nullptr)
        m_owner->fillPage(*this);
    return TRUE;
}

void CVwFormPage::DoDataExchange(CDataExchange* dx)
{
    if (m_owner == nullptr)
        return;
    m_controls.exchange(dx);
}

tvx::Status CVwFormPage::setControlValue(const std::string& name, const std::string& value)
{
    // A failure is returned before the focus rule is reached, so a value that could not be set
    // triggers no rule.
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (const CWnd* control = findControl(name))
        onFocusLeft(control->GetDlgCtrlID());
    return status;
}

void CVwFormPage::onFocusLeft(int) {}

void CVwFormPage::withMembers(void (*rule)(CVorwandDlg&))
{
    // Reading the page first gives the rule the latest input. If that fails, neither the rule nor
    // the write-back runs.
    if (m_owner == nullptr || !UpdateData(TRUE))
        return;
    rule(*m_owner);
    // Without this the controls would keep showing the old values, and the next UpdateData(TRUE)
    // would undo what the rule changed.
    UpdateData(FALSE);
}

CvWEcke1Dlg::CvWEcke1Dlg(CVorwandDlg* owner) : CVwFormPage(IDD, owner)
{
    AddControl(0, "HoeheText", ControlKind::Static,
               app::translate("Höhe der Eckwand:").GetString());
    declareHeight(kIdcHeight1, "Hoehe1");
    declareLength(kIdcLegA1, "SchenkelA", &CVorwandDlg::cornerLengthA);
    declareLength(kIdcLegB1, "SchenkelB", &CVorwandDlg::cornerLengthB);
    declareLength(kIdcLegC1, "SchenkelC", &CVorwandDlg::cornerLengthC);
    declareCheck(kIdcPreAssembly, "Vormontage", "für Vormontage", &CVorwandDlg::preAssembly);
}

void CvWEcke1Dlg::onFocusLeft(int id)
{
    // A leg left after a change is the base's change notice: the members follow the controls.
    if (id == kIdcLegA1 || id == kIdcLegB1 || id == kIdcLegC1)
        OnModified();
}

CvWEcke2Dlg::CvWEcke2Dlg(CVorwandDlg* owner) : CVwFormPage(IDD, owner)
{
    AddControl(0, "HoeheText", ControlKind::Static,
               app::translate("Höhe der Eckwand:").GetString());
    declareHeight(kIdcHeight1, "Hoehe1");
    declareLength(kIdcLegA2, "SchenkelA", &CVorwandDlg::cornerLengthA);
    declareLength(kIdcLegB2, "SchenkelB", &CVorwandDlg::cornerLengthB);
    declareLength(kIdcLegC2, "SchenkelC", &CVorwandDlg::cornerLengthC);
    // The angle is a CVwNumString like the legs, so it shares their binding and can be left open
    // in the same way.
    declareLength(kIdcAngle, "Winkel", &CVorwandDlg::cornerAngle);
    AddControl(0, "Grad", ControlKind::Static, "°");
}

void CvWEcke2Dlg::onFocusLeft(int id)
{
    if (id != kIdcAngle)
        return;
    // An angle with all three legs over-determines the triangle: leg C gives way.
    withMembers([](CVorwandDlg& dlg) {
        if (dlg.cornerAngle.GetValue() == kOpenAuto)
            return;
        // With legs of 1000, 1000 and 1200 and an angle of 90, C becomes "auto" and the other
        // three stay. If one leg is already open, nothing changes.
        if (dlg.cornerLengthA.GetValue() != kOpenAuto &&
            dlg.cornerLengthB.GetValue() != kOpenAuto && dlg.cornerLengthC.GetValue() != kOpenAuto)
            dlg.cornerLengthC.SetString(app::translate("auto"));
    });
}

CvWForm1Dlg::CvWForm1Dlg(CVorwandDlg* owner) : CVwFormPage(IDD, owner)
{
    declareHeight(kIdcHeight1, "Hoehe1");
    declareHeight(kIdcHeight2, "Hoehe2");
    declareLength(kIdcLength1, "Laenge1", &CVorwandDlg::length1);
    declareDepth();
    m_controls.declare({{kIdcSlope, "Neigung", ControlKind::Edit,
                         ownerExchange(DDX_NumiString, &CVorwandDlg::crossSlope)}});
    AddControl(0, "Grad", ControlKind::Static, "°");
    declareCheck(kIdcPickStart, "StartNeu", "neu zeigen", &CVorwandDlg::pickStartAgain);
    declareCheck(kIdcPickEnd, "EndeNeu", "neu zeigen", &CVorwandDlg::pickEndAgain);
    declareCheck(kIdcPartition, "Trennwand", "als Trennwand", &CVorwandDlg::partitionWall);
    declareCheck(kIdcPreAssembly, "Vormontage", "für Vormontage", &CVorwandDlg::preAssembly);
    // Choosing height 1 makes both heights equal again, so a different height 2 has to be entered
    // after it.
    mirrorCombo(kIdcHeight1, kIdcHeight2);
    setClickHandler(kIdcPartition, [this] { onPartition(); });
}

void CvWForm1Dlg::onFocusLeft(int id)
{
    // A sloped wall has two heights or a slope, never both.
    if (id == kIdcHeight2)
        withMembers([](CVorwandDlg& dlg) {
            // Heights of 1200 and 1000 reset the slope to 0; equal heights leave an entered slope
            // alone.
            if (std::abs(dlg.heights[1].GetValue() - dlg.heights[2].GetValue()) > kEps)
                dlg.crossSlope.SetString("0");
        });
    else if (id == kIdcSlope)
        withMembers([](CVorwandDlg& dlg) {
            // The opposite direction: a slope of 5 turns heights of 1200 and 1000 into 1200 and
            // 1200. The field left last wins.
            if (std::abs(dlg.crossSlope.GetValue()) > kEps)
                dlg.heights[2] = dlg.heights[1];
        });
}

void CvWForm1Dlg::onPartition()
{
    if (m_owner == nullptr)
        return;
    // The zero goes into the control before UpdateData, so that the same exchange carries it into
    // crossSlope. Unchecking leaves the slope as it is.
    if (IsDlgButtonChecked(kIdcPartition) == BST_CHECKED)
        SetDlgItemText(kIdcSlope, "0");
    if (!UpdateData(TRUE))
        return;
    // The exchange has already updated partitionWall, which selects the variable emptied below.
    // Emptying it after this call means that a depth stored there by it does not survive, and
    // doing so before fillPage lets the page be filled from the new state.
    m_owner->storeLastValues(*this);
    // The depth falls back to the default of the kind now chosen.
    app::vars()->set(m_owner->partitionWall != 0 ? "lastTiefeTrennwand" : "lastTiefeVorwand",
                     CString(), 3);
    m_owner->fillPage(*this);
}

CvWForm2Dlg::CvWForm2Dlg(CVorwandDlg* owner) : CVwFormPage(IDD, owner)
{
    declareHeight(kIdcHeight1, "Hoehe1");
    declareHeight(kIdcHeight2, "Hoehe2");
    declareHeight(kIdcHeight3, "Hoehe3");
    declareLength(kIdcLength1, "Laenge1", &CVorwandDlg::length1);
    declareLength(kIdcLength2, "Laenge2", &CVorwandDlg::length2);
    declareDepth();
    declareCheck(kIdcPickStart, "StartNeu", "neu zeigen", &CVorwandDlg::pickStartAgain);
    declareCheck(kIdcPickEnd, "EndeNeu", "neu zeigen", &CVorwandDlg::pickEndAgain);
    declareCheck(kIdcPartition, "Trennwand", "als Trennwand", &CVorwandDlg::partitionWall);
    // Height 3 is not coupled and keeps its value when height 1 changes.
    mirrorCombo(kIdcHeight1, kIdcHeight2);
}

CvWForm3Dlg::CvWForm3Dlg(CVorwandDlg* owner) : CVwFormPage(IDD, owner)
{
    declareHeight(kIdcHeight1, "Hoehe1");
    declareHeight(kIdcHeight2, "Hoehe2");
    declareHeight(kIdcHeight3, "Hoehe3");
    declareHeight(kIdcHeight4, "Hoehe4");
    declareLength(kIdcLength1, "Laenge1", &CVorwandDlg::length1);
    declareLength(kIdcLength2, "Laenge2", &CVorwandDlg::length2);
    declareLength(kIdcLength3, "Laenge3", &CVorwandDlg::length3);
    declareDepth();
    declareCheck(kIdcPickStart, "StartNeu", "neu zeigen", &CVorwandDlg::pickStartAgain);
    declareCheck(kIdcPickEnd, "EndeNeu", "neu zeigen", &CVorwandDlg::pickEndAgain);
    declareCheck(kIdcPartition, "Trennwand", "als Trennwand", &CVorwandDlg::partitionWall);
    mirrorCombo(kIdcHeight1, kIdcHeight2);
    // The heights form two independent pairs: height 1 passes its choice to height 2, and height 3
    // to height 4.
    mirrorCombo(kIdcHeight3, kIdcHeight4);
}

} // namespace bathsuite::walls
