// The framework's configuration dialog over the applications' page factories.
#include "platform/frame3dui/ConfigurationDialog.h"

#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CPropertyPage.h"

namespace frame3dui {

// Builds the configuration sheet from the pages that the registered applications' factories make,
// and shows it modally. Applications without a factory are skipped, and with no page at all the
// result is IDCANCEL without a dialog.
INT_PTR showConfigurationDialog(CWnd* parent)
{
    CPropertySheet sheet("Konfiguration", parent);
    sheet.setDialogName(kConfigurationDialogName);
    for (const AppInfo& app : tvxApplicationManager::instance().appInfos()) {
        if (!app.configPage)
            continue;
        CWnd* page = nullptr;
        // A page joins only if the factory reports success, sets the pointer and made a
        // CPropertyPage.
        if (app.configPage(page, &sheet) && page)
            if (auto* propertyPage = dynamic_cast<CPropertyPage*>(page))
                sheet.AddPage(propertyPage);
    }
    if (sheet.GetPageCount() == 0)
        return IDCANCEL;
    return sheet.DoModal();
}

void onHostOptionsDialog()
{
    if (host::app::uiDriver().nextAnswerNames(kConfigurationDialogName))
        showConfigurationDialog();
}

} // namespace frame3dui
