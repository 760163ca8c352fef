// CWallConnectionList: the walls a wall is connected to, as the architecture's connection query
// reports them, less those standing above or below it (walls of other storeys).
#pragma once

#include "platform/host/db/ObjectId.h"

#include <vector>

namespace housedesk::building {

class CWallConnectionList {
public:
    // The connections of `wall` whose other wall overlaps it in height (touching ranges do not
    // count); the previous results are dropped. Their number; 0 when the wall cannot be opened.
    int query(host::db::ObjectId wall);
    // The same asked of `candidates` only, for a caller that knows the walls near the wall.
    int query(host::db::ObjectId wall, const std::vector<host::db::ObjectId>& candidates);

    int count() const { return static_cast<int>(m_walls.size()); }
    // The other wall and the connection's type here and there (1 start, 2 middle, 3 end); a null
    // id and type 0 for an index outside the connections.
    host::db::ObjectId connectedWall(int index) const;
    int referingType(int index) const;
    int referedType(int index) const;
    // The first connection whose type at this wall is `type`; -1 for none.
    int findReferingType(int type) const;

private:
    bool inRange(int index) const { return index >= 0 && index < count(); }

    std::vector<host::db::ObjectId> m_walls;
    std::vector<int> m_here;
    std::vector<int> m_there;
};

} // namespace housedesk::building
