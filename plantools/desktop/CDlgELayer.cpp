// CDlgELayer: the ELAYER action chosen on the desktop.
#include "plantools/desktop/CDlgELayer.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

namespace plantools::desktop {

using plantools::app::translate;

// Adds the six radios from one table. The rows must stay in the tab order of the header, because
// the exchange stores a position in the group and not a control id: "Aus" stores 0, "Sperren"
// stores 2.
CDlgELayer::CDlgELayer(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgELayer");
    struct Choice {
        int id;
        const char* name;
        const char* text;
    };
    constexpr Choice kChoices[] = {
        {kAus, "Aus", "aus"},
        {kFrieren, "Frieren", "frieren"},
        {kSperren, "Sperren", "sperren"},
        {kEntsperren, "Entsperren", "entsperren"},
        {kLoeschen, "Loeschen", "löschen"},
        {kAktuell, "Aktuell", "aktuell"},
    };
    bool first = true;
    for (const Choice& choice : kChoices) {
        // Only "Aus" is added with true as the last argument. It is also the one id DoDataExchange
        // names for the whole group, so it has to stay first.
        AddControl(choice.id, choice.name, mfc::ControlKind::Radio,
                   translate(choice.text).GetString(), first);
        first = false;
        // Every choice is stored at once: the header button reads the setting.
        setClickHandler(choice.id, [this] { UpdateData(TRUE); });
    }
}

CDlgELayer::~CDlgELayer() = default;

int CDlgELayer::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgELayer>(page, parent);
}

BOOL CDlgELayer::OnInitDialog()
{
    // The template id is passed in the upper 16 bits, with the lower half zero.
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

void CDlgELayer::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    // Without a settings store the exchange is skipped, so a click then stores nothing.
    if (TARVEXVARS* store = plantools::app::settingsStore())
        DDX_TvxVarsRadio(dx, kAus, "ELAYERMODUS", store);
}

} // namespace plantools::desktop
