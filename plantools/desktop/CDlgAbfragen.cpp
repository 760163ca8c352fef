// CDlgAbfragen: the inquiry commands of the host on the desktop.
#include "plantools/desktop/CDlgAbfragen.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DbUtils.h"

namespace plantools::desktop {
namespace {

// A table of inquiry commands is turned into a page of buttons. The constructor walks the rows and
// adds one command button for each, and OnInitDialog() then prepares the page and makes it
// resizable.
struct QueryButton {
    int controlId;
    const char* name;
    const char* caption;
    const char* command;
};

constexpr QueryButton kQueryButtons[] = {
    {1438, "Abstand", "Abstand", "_DIST"}, {1455, "Flaeche", "Fläche", "_AREA"},
    {1470, "IDPunkt", "ID-Punkt", "_ID"},  {1464, "Liste", "Liste", "_LIST"},
    {1478, "Status", "Status", "_STATUS"}, {1488, "Zeit", "Zeit", "_TIME"},
};

} // namespace

CDlgAbfragen::CDlgAbfragen(CWnd* parent) : CCommandButtonsDialog(kTemplateId, parent)
{
    setDialogName("DlgAbfragen");
    // The table holds untranslated captions and bare command names; both are converted here. The
    // first row gives button 1438 with the translated "Abstand" and the command FmtCmd("_DIST").
    for (const QueryButton& button : kQueryButtons)
        AddCommandButton(button.controlId, button.name, -1,
                         plantools::app::translate(button.caption), FmtCmd(button.command));
}

int CDlgAbfragen::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgAbfragen>(page, parent);
}

BOOL CDlgAbfragen::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    EnableResizing();
    return TRUE;
}

} // namespace plantools::desktop
