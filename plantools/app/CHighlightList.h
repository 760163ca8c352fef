// CHighlightList: entities shown in a redraw mode for a while, put back in one go.
#pragma once

#include "plantools/app/DrawingUtils.h"

namespace plantools::app {

// The ids of entities a tool has shown specially (highlighted, for example) and the redraw
// mode that puts them back; clear() applies that mode to each and forgets them.
class CHighlightList {
public:
    explicit CHighlightList(int redrawMode) : m_redrawMode(redrawMode) {}

    void clear();

    int m_redrawMode;
    IdArray m_ids;
};

} // namespace plantools::app
