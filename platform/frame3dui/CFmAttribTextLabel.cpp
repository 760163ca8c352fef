// CFmAttribTextLabel: the component-data labelling page of the framework.
#include "platform/frame3dui/CFmAttribTextLabel.h"

#include "platform/host/editor/Editor.h"

namespace frame3dui {

CFmAttribTextLabel::CFmAttribTextLabel(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgFMBeschriften");
    AddControl(kTitle, "Titel", mfc::ControlKind::Static, "Bauteildaten beschriften");
    AddControl(kLabel, "FmaBeschriften", mfc::ControlKind::Button, "Beschriften <");
    setClickHandler(kLabel, [this] { onLabel(); });
}

CFmAttribTextLabel::~CFmAttribTextLabel() = default;

int CFmAttribTextLabel::CreateWnd(CWnd*& page, CWnd* parent)
{
    page = nullptr;
    auto* made = new CFmAttribTextLabel(nullptr);
    if (!made->Create(kTemplateId, parent)) {
        delete made;
        return 0;
    }
    page = made;
    return 1;
}

void CFmAttribTextLabel::onLabel()
{
    // The labelling runs as a command of its own, as if typed.
    host::editor::editor().sendStringToExecute("FmaBeschriften\n");
}

} // namespace frame3dui
