// The desktop page with the block edit commands.
#include "plantools/connect/symbols/CDlgSymbolEdit.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"

namespace plantools::connect {
namespace {

using plantools::app::translate;

// Controls, click handlers, tooltips and commands are all taken from this table, but the order of
// the row is listed again in OnInitDialog. A new button needs an entry in both places. The first
// entry also serves as the reference for the layout, so it has to stay a button of that row.
constexpr SymbolPageButton kButtons[] = {
    {1431, 0, "@Block@Löschen", "DELBLOCK", "Loeschen"},
    {1430, 1, "@Block@Kopieren", "COPYBLOCK", "Kopieren"},
    {1436, 2, "@Block@Schieben", "MOVEBLOCK", "Schieben"},
    {1437, 3, "@Block@Drehen", "ROTBLOCK", "Drehen"},
    {1435, 4, "@Block@Spiegeln", "MIRRORBLOCK", "Spiegeln"},
};

// The desktop design's button size and spacing.
constexpr int kButtonSize = 24;
constexpr int kSpacing = 2;

} // namespace

CDlgSymbolEdit::CDlgSymbolEdit(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgSymbolEdit");
    AddControl(kGroup, "Gruppe", mfc::ControlKind::Static, "Symbole bearbeiten");
    for (const SymbolPageButton& button : kButtons) {
        AddControl(button.controlId, button.name, mfc::ControlKind::Button);
        const int id = button.controlId;
        // The handler keeps only the id; OnButton looks up the command in the table at the time of
        // the click.
        setClickHandler(id, [this, id] { OnButton(id); });
    }
    EnableResizing();
}

int CDlgSymbolEdit::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgSymbolEdit>(page, parent);
}

std::span<const SymbolPageButton> CDlgSymbolEdit::buttons()
{
    // The span views a table with static storage, so callers may keep it.
    return kButtons;
}

BOOL CDlgSymbolEdit::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    for (const SymbolPageButton& button : kButtons)
        AddTooltip(button.controlId, translate(button.tooltip));
    CRect group;
    GetDlgItemRect(kGroup, group);
    // The first button is placed relative to the group's frame before the row is arranged: 3 to
    // the right of its left edge and 20 below its top.
    AdjustControlPos(kButtons[0].controlId, group.left + kSpacing + 1, group.top + 20);
    ArrangeButtonRow(kButtonSize, kButtonSize, kSpacing, TRUE, TRUE,
                     {1431, 1430, 1436, 1437, 1435});
    CRect first;
    // Read again after the arranging, since the group's lower edge is derived from where the
    // button is now. A button bottom of 44 puts the group's bottom at 47.
    GetDlgItemRect(kButtons[0].controlId, first);
    CRect client;
    GetClientRect(client);
    MoveControl(kGroup,
                CRect(group.left, group.top, client.right - 3, first.bottom + kSpacing + 1));
    // Comes last because it works from the group, which has its final rectangle only now.
    AdjustDialogSize(kGroup);
    return TRUE;
}

void CDlgSymbolEdit::OnButton(int controlId)
{
    for (const SymbolPageButton& button : kButtons)
        if (button.controlId == controlId) {
            TarvexPasteToCommandLine(FmtCmd(button.command, nullptr), 0, 1);
            return;
        }
}

} // namespace plantools::connect
