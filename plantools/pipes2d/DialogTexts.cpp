// The fixed texts of the pipe dialogs.
#include "plantools/pipes2d/DialogTexts.h"

#include "plantools/app/PipeEnvironment.h"
#include "platform/mfc/CWnd.h"

namespace plantools::pipes2d {

namespace {

// A static text of a dialog template that no code addresses.
constexpr int kStaticId = -1;

} // namespace

void addDialogTexts(CWnd& dialog, const char* caption,
                    std::initializer_list<std::pair<const char*, const char*>> labels)
{
    dialog.SetWindowText(pipeTranslate(caption).c_str());
    for (const auto& [name, text] : labels)
        dialog.AddControl(kStaticId, name, mfc::ControlKind::Static, pipeTranslate(text).c_str());
}

} // namespace plantools::pipes2d
