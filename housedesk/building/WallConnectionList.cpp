// The wall connection list.
#include "housedesk/building/WallConnectionList.h"

#include "platform/archlink/AecDbWall.h"

#include <algorithm>
#include <optional>

namespace housedesk::building {

using host::db::ObjectId;

namespace {

// Lists the walls connected to one wall, keeping only those whose height range overlaps its own. A
// query empties the three parallel lists, opens the wall, runs the architecture's connection
// query, and stores the other wall with both connection types at the same index. The accessors
// read the last result by that index, so an index is valid only until the next query.
struct tWallRange {
    double bottom = 0.0;
    double top = 0.0;
};

tWallRange wallConnectionRange(const AecDbWall& wall)
{
    // A wall with end heights 0 and 1 and base height 2.5 spans 0 to 3.5.
    const double low = std::min(wall.startPoint().z, wall.endPoint().z);
    const double high = std::max(wall.startPoint().z, wall.endPoint().z);
    return {low, high + wall.baseHeight()};
}

} // namespace

int CWallConnectionList::query(ObjectId wall)
{
    return query(wall, {});
}

int CWallConnectionList::query(ObjectId wall, const std::vector<ObjectId>& candidates)
{
    // Clearing comes before opening, so a failed query reports 0 connections instead of the
    // previous wall's.
    m_walls.clear();
    m_here.clear();
    m_there.clear();
    AecDbWall self;
    if (!self.open(wall))
        return 0;
    const tWallRange mine = wallConnectionRange(self);
    // No candidates: every wall of the block is asked.
    const std::optional<WallConnectionQuery> asked =
        candidates.empty() ? WallConnectionQuery(self) : WallConnectionQuery(self, candidates);
    m_walls.reserve(static_cast<std::size_t>(asked->count()));
    for (int i = 0; i < asked->count(); ++i) {
        AecDbWall other;
        if (!other.open(asked->referedId(i)))
            continue;
        const tWallRange theirs = wallConnectionRange(other);
        // Strict comparison drops stacked walls: 0 to 2.5 and 2.5 to 5 only touch.
        if (!(mine.bottom < theirs.top && theirs.bottom < mine.top))
            continue;
        m_walls.push_back(asked->referedId(i));
        m_here.push_back(asked->referingType(i));
        m_there.push_back(asked->referedType(i));
    }
    return count();
}

ObjectId CWallConnectionList::connectedWall(int index) const
{
    return inRange(index) ? m_walls[static_cast<std::size_t>(index)] : ObjectId();
}

int CWallConnectionList::referingType(int index) const
{
    return inRange(index) ? m_here[static_cast<std::size_t>(index)] : 0;
}

int CWallConnectionList::referedType(int index) const
{
    return inRange(index) ? m_there[static_cast<std::size_t>(index)] : 0;
}

int CWallConnectionList::findReferingType(int type) const
{
    const auto found = std::find(m_here.begin(), m_here.end(), type);
    return found == m_here.end() ? -1 : static_cast<int>(found - m_here.begin());
}

} // namespace housedesk::building
