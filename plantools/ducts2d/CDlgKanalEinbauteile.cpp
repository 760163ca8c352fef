// The inline-part dialog: the catalogue's parts for the duct's shape, the part's dimensions and
// the choices for its symbol.
#include "plantools/ducts2d/CDlgKanalEinbauteile.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pp = plantools::pipes2d;
using mfc::ControlKind;

namespace {

// Edit i carries the name at index i and its label the same name with "Text" added, so the first
// pair is "Wert1" and "Wert1Text".
constexpr const char* kInlinePartValueNames[4] = {"Wert1", "Wert2", "Wert3", "Wert4"};
// Holds the name of the part chosen last, so that the next opening can select it again.
constexpr const char* kInlinePartNameKey = "KANAL2D_BLOCKNAMEEINBAUTEIL";

CString inlinePartText(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

} // namespace

// The record is kept as a plain pointer and not owned, so the caller must keep it alive until the
// dialog is done.
CDlgKanalEinbauteile::CDlgKanalEinbauteile(CWnd* parent, Kanal2d::tFittingParams* params)
    : CDialogExt(kTemplateId, parent), m_params(params)
{
    setDialogName("DlgKanalEinbauteile");
    SetWindowText(inlinePartText("Einbauteile"));
    for (int i = 0; i < 4; ++i) {
        const std::string labelName = std::string(kInlinePartValueNames[i]) + "Text";
        AddControl(kFirstLabel + i, labelName.c_str(), ControlKind::Static);
        AddControl(kFirstValue + i, kInlinePartValueNames[i], ControlKind::Edit);
    }
    using Dlg = CDlgKanalEinbauteile;
    m_controls.declare({
        {kRotate180, "Drehen", ControlKind::CheckBox, inlinePartText("um 180 Grad drehen"),
         mfc::exchange(DDX_Check, &Dlg::m_rotate180)},
        {kScaleToFull, "Skalieren", ControlKind::CheckBox,
         inlinePartText("auf Gesamtgröße skalieren"),
         mfc::exchange(DDX_Check, &Dlg::m_scaleToFull)},
        {kInsertFreely, "FreiEinbauen", ControlKind::CheckBox,
         inlinePartText("skalierten Block frei einbauen"),
         mfc::exchange(DDX_Check, &Dlg::m_insertFreely)},
        {kPartList, "Einbauteile", ControlKind::ListBox},
        {kSymbolGroup, "Symbol", ControlKind::Static, inlinePartText("Symbol")},
        {kPreview, "Vorschau", ControlKind::Image},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, inlinePartText("Abbrechen")},
    });
    setSelectionHandler(kPartList, [this] { OnSelectPart(); });
}

// The order matters: the record's values and labels come first, then a first UpdateData shows
// them, and only then is the list filled and a part selected, because OnSelectPart reads the edits
// back.
BOOL CDlgKanalEinbauteile::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    SetWindowText(inlinePartText("Einbauteile"));
    if (plantools::app::CApp* app = plantools::app::application()) {
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgKanalEinbauteile_WndPos");
        RestorePosition(FALSE);
    }
    if (!m_params) {
        UpdateData(FALSE);
        return TRUE;
    }
    Kanal2d::tFittingParams& p = *m_params;
    m_values[0] = p.values[0];
    m_values[1] = p.values[1];
    // The label string alone decides the shape: exactly "l:d:l1:d1" means a round part. The result
    // is compared with each catalogue entry's kind below and also steers the fourth field, the
    // diameter coupling and the check on OK.
    m_roundParts = p.labels == "l:d:l1:d1" ? 1 : 0;
    if (!p.labels.IsEmpty()) {
        const std::vector<std::string> labels = Kanal2d::splitPartFields(p.labels.str());
        SetDlgItemText(kFirstLabel, labels[0].c_str());
        SetDlgItemText(kFirstLabel + 1, labels.size() > 1 ? labels[1].c_str() : "");
        // The third and fourth values are taken from the record only if a label names them. With
        // three labels m_values[3] therefore keeps its initial 0, which its range allows.
        if (labels.size() > 2) {
            SetDlgItemText(kFirstLabel + 2, labels[2].c_str());
            m_values[2] = p.values[2];
        } else {
            SetDlgItemText(kFirstLabel + 2, "");
        }
        if (labels.size() > 3) {
            SetDlgItemText(kFirstLabel + 3, labels[3].c_str());
            m_values[3] = p.values[3];
        } else {
            SetDlgItemText(kFirstLabel + 3, "");
        }
    }
    ShowWindows(m_roundParts ? SW_SHOW : SW_HIDE, {kFirstValue + 3, kFirstLabel + 3});
    // The edits hold the record's values before a part is chosen: the choice keeps what they show.
    UpdateData(FALSE);

    m_entries.clear();
    auto* list = static_cast<CListBox*>(GetDlgItem(kPartList));
    list->ResetContent();
    if (std::unique_ptr<CNode> tree = Kanal2d::loadComponentTree()) {
        // Leaves with another name, entries that cannot be parsed and parts of the other shape are
        // passed over, so the list and m_entries hold the same parts.
        for (int i = 0; i < tree->GetLeafCount(); ++i) {
            const CLeaf* leaf = tree->GetLeaf(i);
            if (leaf->GetName() != "Component")
                continue;
            Kanal2d::CKanaleinbauteilEintrag entry;
            if (!Kanal2d::parseComponentEntry(leaf->GetValue(), entry) ||
                entry.kind != m_roundParts)
                continue;
            list->AddString(entry.name);
            m_entries.push_back(entry);
        }
        if (!m_entries.empty()) {
            CString last;
            if (TARVEXVARS* store = pp::pipeSettings())
                (void)store->get(kInlinePartNameKey, last, 2);
            // The remembered name may belong to the other shape or be gone from the catalogue; the
            // search then fails and the first part is selected. SetCurSel sends no selection
            // message, hence the direct call of OnSelectPart.
            const int found = last.IsEmpty() ? LB_ERR : list->FindStringExact(-1, last);
            list->SetCurSel(found == LB_ERR ? 0 : found);
            OnSelectPart();
        } else {
            list->EnableWindow(FALSE);
        }
    } else {
        list->EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Runs on a click in the list and once from OnInitDialog. It first rescues what the edits hold,
// then applies the chosen entry, and finally shows the members again, which would overwrite
// unsaved typing if the first step were left out.
void CDlgKanalEinbauteile::OnSelectPart()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(kPartList));
    const int index = list->GetCurSel();
    if (index < 0)
        return;
    // The user's dimensions typed so far stay with the next part. They are read without their
    // check: a number not yet typed whole is the user's to finish, and OK checks it.
    if (GetSafeHwnd())
        keepTypedValues();
    CString name;
    list->GetText(index, name);
    // The entry is looked up by name and not by list index, so the order of the list need not
    // match that of m_entries. With equal names the first entry counts.
    for (const Kanal2d::CKanaleinbauteilEintrag& entry : m_entries) {
        if (entry.name != name)
            continue;
        // The name goes to the settings and the block to the caller's record at the moment of
        // choice, not on OK.
        if (TARVEXVARS* store = pp::pipeSettings())
            store->set(kInlinePartNameKey, name, 2);
        m_previewFile = entry.bitmap;
        if (m_params)
            m_params->partFile = entry.block;
        // The entry sets both scaling choices afresh for each part, while the turn by 180 degrees
        // stays as the user left it.
        m_scaleToFull = entry.scaleToFull;
        m_insertFreely = entry.insertFreely;
        m_fixedSize = entry.fixedSize;
        // A part of fixed size hides its first two dimensions. Their edits still exist, so
        // DoDataExchange goes on reading and checking them.
        ShowWindows(m_fixedSize == 1 ? SW_HIDE : SW_SHOW,
                    {kFirstLabel, kFirstLabel + 1, kFirstValue, kFirstValue + 1});
        break;
    }
    m_previewPath.Empty();
    if (!m_previewFile.IsEmpty()) {
        const std::filesystem::path file = std::filesystem::path(pp::pipeStandardDataFolder()) /
                                           "Duct" / "Einbauteile" / m_previewFile.str();
        // With an error code the test reports a missing or unreadable file as false and throws
        // nothing; the path then stays empty and the preview is cleared.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            m_previewPath = file.string().c_str();
    }
    (void)CDialogExt::setControlValue("Vorschau", m_previewPath.str());
    UpdateData(FALSE);
}

void CDlgKanalEinbauteile::keepTypedValues()
{
    for (int i = 0; i < 4; ++i) {
        CString typed;
        GetDlgItemText(kFirstValue + i, typed);
        const std::string text = typed.str();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The number must use up the whole text: "12.5" is taken, while "12.5x", an empty edit and
        // "inf" leave the old value in place.
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value))
            m_values[static_cast<std::size_t>(i)] = value;
    }
    m_rotate180 = IsDlgButtonChecked(kRotate180) == BST_CHECKED ? 1 : 0;
}

// Applies to round parts only, where field 1 is "d" and field 3 is "d1": entering 250 as "d" puts
// 250 into "d1" too. If the exchange refuses a value, nothing is copied.
void CDlgKanalEinbauteile::OnDiameterChanged()
{
    if (m_roundParts != 1 || !UpdateData(TRUE))
        return;
    m_values[3] = m_values[1];
    UpdateData(FALSE);
}

tvx::Status CDlgKanalEinbauteile::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    // The coupling runs only after the base has accepted the value, and only for the second edit,
    // so a "d1" set later on its own stays as entered.
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kFirstValue + 1)
        OnDiameterChanged();
    return status;
}

void CDlgKanalEinbauteile::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i) {
        DDX_Text(dx, kFirstValue + i, m_values[i]);
        // The first two dimensions must be at least 1, whereas the last two may be 0, which is
        // also what they hold when the record has no label for them.
        DDV_MinMaxDouble(dx, m_values[i], i < 2 ? 1.0 : 0.0, 10000.0);
    }
    m_controls.exchange(dx);
}

void CDlgKanalEinbauteile::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The part is as long as "l"; a round part's "l1" and "d1" shape its stepped outline within
    // that length. Sizes that make no outline keep the dialog open on the field to correct.
    const bool round = m_roundParts == 1;
    // A round part passes its four fields as they stand, "l", "d", "l1" and "d1". Any other part
    // passes its third value in all three places after the length.
    const Kanal2d::InlinePartFault fault =
        Kanal2d::inlinePartFault(round, m_values[0], round ? m_values[1] : m_values[2], m_values[2],
                                 round ? m_values[3] : m_values[2]);
    if (fault.message) {
        pp::pipeErrorBox(pp::pipeTranslate(fault.message));
        // The fault's field counts from 0, like m_values, so it leads straight to the edit to
        // correct.
        if (CWnd* edit = GetDlgItem(kFirstValue + fault.field))
            edit->SetFocus();
        return;
    }
    // The record receives the dimensions only once they have passed the check. The check box
    // choices are not copied here and stay in the dialog's public members.
    if (m_params)
        for (int i = 0; i < 4; ++i)
            m_params->values[i] = m_values[i];
    EndDialog(IDOK);
}
