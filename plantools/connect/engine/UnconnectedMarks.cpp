// Marking components whose points found no pipe, and taking the marks away again.
#include "plantools/connect/engine/UnconnectedMarks.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace {

// Sets the colour of the entity and returns its former one; nothing when it cannot be opened.
std::optional<int> recolour(ObjectId id, int colour)
{
    ObjectPtr<Entity> entity(id, OpenMode::ForWrite);
    if (!entity)
        return std::nullopt;
    const int former = entity->colorIndex();
    (void)entity->setColorIndex(colour);
    return former;
}

} // namespace

int markUnconnected(tUnconnectedList& list, ObjectId component, const host::geom::Point3d& position,
                    ObjectId marker)
{
    std::vector<ObjectId> subEntities;
    {
        ObjectPtr<host::db::BlockReference> reference(component);
        if (reference)
            subEntities = reference->attributeIds();
    }
    std::vector<std::pair<ObjectId, int>> former;
    const std::optional<int> own = recolour(component, kUnconnectedColour);
    if (!own)
        return 0;
    former.emplace_back(component, *own);
    for (const ObjectId sub : subEntities) {
        if (const std::optional<int> colour = recolour(sub, kUnconnectedColour))
            former.emplace_back(sub, *colour);
    }
    // A component marked already shows the mark colour now: the colours to give back are
    // those kept by its first mark, however often it is marked.
    const auto marked = std::find(list.components.begin(), list.components.end(), component);
    const auto first = static_cast<std::size_t>(marked - list.components.begin());
    if (marked != list.components.end() && first < list.formerColours.size())
        former = list.formerColours[first];
    list.components.push_back(component);
    list.positions.push_back(position);
    list.markers.push_back(marker);
    list.formerColours.push_back(std::move(former));
    return 1;
}

int unmarkUnconnected(tUnconnectedList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.components.size())
        return 0;
    const auto at = static_cast<std::ptrdiff_t>(index);
    // While another point of the component is still marked, the component keeps the mark.
    const ObjectId component = list.components[static_cast<std::size_t>(index)];
    const bool markedElsewhere =
        std::count(list.components.begin(), list.components.end(), component) > 1;
    if (static_cast<std::size_t>(index) < list.formerColours.size()) {
        if (!markedElsewhere)
            for (const auto& [id, colour] : list.formerColours[index])
                (void)recolour(id, colour);
        list.formerColours.erase(list.formerColours.begin() + at);
    }
    if (static_cast<std::size_t>(index) < list.markers.size()) {
        ObjectPtr<Entity> marker(list.markers[index], OpenMode::ForWrite);
        if (marker)
            (void)marker->erase();
        marker.close();
        list.markers.erase(list.markers.begin() + at);
    }
    if (static_cast<std::size_t>(index) < list.positions.size())
        list.positions.erase(list.positions.begin() + at);
    list.components.erase(list.components.begin() + at);
    return 1;
}
