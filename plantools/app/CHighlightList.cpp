// CHighlightList: entities shown in a redraw mode for a while, put back in one go.
#include "plantools/app/CHighlightList.h"

#include "platform/host/editor/AcEd.h"

namespace plantools::app {

void CHighlightList::clear()
{
    for (int i = 0; i < m_ids.GetSize(); ++i) {
        host::db::ads_name name = {0, 0};
        if (host::db::acdbGetAdsName(name, m_ids[i]) == 0)
            host::editor::acedRedraw(name, m_redrawMode);
    }
    m_ids.SetSize(0);
}

} // namespace plantools::app
