// The desktop page factory every page of the module shares.
#pragma once

#include "platform/mfc/CWnd.h"

namespace plantools::app {

// Makes the page (constructed with a null parent) as a modeless child of `parent` from its
// dialog resource: 1 with the page in `page`, 0 (and no page) when the window cannot be made.
template <class Page> int createDesktopPage(CWnd*& page, CWnd* parent)
{
    page = nullptr;
    auto* dialog = new Page(nullptr);
    if (!dialog->Create(Page::kTemplateId, parent)) {
        delete dialog;
        return 0;
    }
    page = dialog;
    return 1;
}

} // namespace plantools::app
