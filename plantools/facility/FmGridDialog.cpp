// The dialog base of the FM record editors.
#include "plantools/facility/FmGridDialog.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/mfc/Controls.h"

#include <algorithm>
#include <iterator>

namespace plantools::facility {

FmGridDialog::FmGridDialog(UINT templateId, const char* dialogName, int gridId, int hintId,
                           CWnd* parent)
    : CDialogExt(templateId, parent), m_gridId(gridId)
{
    setDialogName(dialogName);
    AddControl(gridId, "Grid", mfc::ControlKind::Static);
    AddControl(hintId, "Hinweis", mfc::ControlKind::Static,
               plantools::app::translate("F5 = Zeile einfügen   F6 = Zeile löschen").GetString());
    // The handler keeps a pointer to this dialog and calls the pure virtual onGridNotify, so the
    // grid must not notify until the derived editor is constructed.
    m_grid.SetNotifyHandler([this](GridNotification& n) { onGridNotify(n); });
}

FmGridDialog::~FmGridDialog() = default;

void FmGridDialog::colourGrid()
{
    GridColors colors;
    // std::copy takes its length from this table, so the table must not grow beyond what
    // colors.values holds.
    const unsigned long table[8] = {0xFFFFFF, 0xCFC6AE, 0x77BE77, 0x386EFF, 0, 0, 0, 0};
    std::copy(std::begin(table), std::end(table), colors.values);
    m_grid.SetColors(colors, 10);
}

tvx::Status FmGridDialog::setControlValue(const std::string& name, const std::string& value)
{
    // Scripts reach the grid by either name: with a grid id of 1201, "Grid" and "1201" both end in
    // applyInput; other names go to the base dialog.
    if (name == "Grid" || name == std::to_string(m_gridId))
        return m_grid.applyInput(value);
    return CDialogExt::setControlValue(name, value);
}

std::string FmGridDialog::describe() const
{
    return CDialogExt::describe() + "\n" + m_grid.describe();
}

} // namespace plantools::facility
