// CFmAttribTextLabel: the component-data labelling page of the framework.
#include "platform/frame3dui/CFmAttribTextLabel.h"

#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"

namespace frame3dui {
namespace {

// The page's switches and their settings.
struct LabelSwitch {
    int id;
    const char* control;
    const char* caption;
    const char* setting;
};
// The constructor, defineSettings and DoDataExchange all loop over this table, so a row added here
// gets its check box, its default and its exchange together. The control ids must be distinct,
// since they tie a box to its setting.
constexpr LabelSwitch kSwitches[] = {
    {CFmAttribTextLabel::kAuto, "Automatisch", "Auswahl automatisch beschriften", "LABEL_AUTO"},
    {CFmAttribTextLabel::kReferenceLine, "Bezugslinie", "Bezugslinie", "LABEL_BEZUGSLINIE"},
    {CFmAttribTextLabel::kAutoPosition, "AutoPosition", "Automatische Position",
     "LABEL_AUTOPOSITION"},
    {CFmAttribTextLabel::kOrientation3d, "Ausrichtung3D", "3D-Ausrichtung", "LABEL_3DORIENTATION"},
    {CFmAttribTextLabel::kOwnLayer, "EigenerLayer", "Eigener Layer je Beschrifter",
     "LABEL_KOMP_TYPE_DEPENDENT"},
};

// The user's choices outlive the drawing.
constexpr int kUserConfiguration = 1;

} // namespace

CFmAttribTextLabel::CFmAttribTextLabel(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgFMBeschriften");
    AddControl(kTitle, "Titel", mfc::ControlKind::Static, "Bauteildaten beschriften");
    AddControl(kNameText, "BeschrifterText", mfc::ControlKind::Static, "Beschrifter:");
    AddControl(kName, "Beschrifter", mfc::ControlKind::Edit);
    for (const LabelSwitch& item : kSwitches) {
        AddControl(item.id, item.control, mfc::ControlKind::CheckBox, item.caption);
        // Each click runs DoDataExchange in the saving direction, so a changed switch reaches the
        // settings at once; OnOK does nothing here and stores nothing.
        setClickHandler(item.id, [this] { UpdateData(TRUE); });
    }
    AddControl(kLabel, "FmaBeschriften", mfc::ControlKind::Button, "Beschriften <");
    setClickHandler(kLabel, [this] { onLabel(); });
}

CFmAttribTextLabel::~CFmAttribTextLabel() = default;

int CFmAttribTextLabel::CreateWnd(CWnd*& page, CWnd* parent)
{
    // Cleared first, so the caller holds no stale pointer when creation fails.
    page = nullptr;
    // The parent is handed over in Create, not in the constructor. A page whose Create fails is
    // deleted here; a successful one is passed out by raw pointer and is not kept by this class.
    auto* made = new CFmAttribTextLabel(nullptr);
    if (!made->Create(kTemplateId, parent)) {
        delete made;
        return 0;
    }
    page = made;
    return 1;
}

void CFmAttribTextLabel::defineSettings(TARVEXVARS* store)
{
    if (!store)
        return;
    for (const LabelSwitch& item : kSwitches)
        store->make(item.setting, 1, kUserConfiguration);
    store->make("FMA_LABEL_NAME", CString(), kUserConfiguration);
}

BOOL CFmAttribTextLabel::OnInitDialog()
{
    CModelessDialog::OnInitDialog();
    // The settings must exist before UpdateData(FALSE) loads them into the controls; otherwise a
    // first run would have no defaults to show.
    defineSettings(GetTarvexVarsPtr());
    UpdateData(FALSE);
    return TRUE;
}

void CFmAttribTextLabel::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* store = GetTarvexVarsPtr();
    if (!store)
        return;
    // Repeated for each exchange, so the bindings below don't depend on OnInitDialog having run
    // its own definition first.
    defineSettings(store);
    DDX_TvxVarsString(dx, kName, "FMA_LABEL_NAME", store);
    for (const LabelSwitch& item : kSwitches)
        DDX_TvxVarsCheck(dx, item.id, item.setting, store);
}

tvx::Status CFmAttribTextLabel::setControlValue(const std::string& name, const std::string& value)
{
    // The base class changes the control first, because the exchange reads the controls. If it
    // refuses the name or value, the settings stay as they are and its status goes back to the
    // caller.
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // Every control writes straight into the settings.
    if (status)
        UpdateData(TRUE);
    return status;
}

void CFmAttribTextLabel::onLabel()
{
    // The labelling runs as a command of its own, as if typed.
    host::editor::editor().sendStringToExecute("FmaBeschriften\n");
}

} // namespace frame3dui
