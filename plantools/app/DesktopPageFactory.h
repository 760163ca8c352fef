// The desktop page factory every page of the module shares.
#pragma once

#include "plantools/app/ModuleGlobals.h"

#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CWnd.h"

namespace plantools::app {

// Makes the page object `dialog` a modeless child of `parent` from its dialog resource: 1 with
// the page in `page`, 0 (no page, and the object deleted) when the window cannot be made. The
// page loads its resources from this module, whichever module asked for it.
template <class Dialog>
int adoptDesktopPage(Dialog* dialog, UINT templateId, CWnd*& page, CWnd* parent)
{
    const HINSTANCE previous = AfxGetResourceHandle();
    if (HINSTANCE own = moduleInstance())
        AfxSetResourceHandle(own);
    page = nullptr;
    int made = 0;
    if (dialog->Create(templateId, parent)) {
        page = dialog;
        made = 1;
    } else {
        // Nobody else owns a page whose window was never made.
        delete dialog;
    }
    if (previous)
        AfxSetResourceHandle(previous);
    return made;
}

// The factory of a page class constructed with a null parent.
template <class Page> int createDesktopPage(CWnd*& page, CWnd* parent)
{
    return adoptDesktopPage(new Page(nullptr), Page::kTemplateId, page, parent);
}

} // namespace plantools::app
