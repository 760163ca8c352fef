// Marking components whose points found no pipe, and taking the marks away again.
#include "plantools/connect/engine/UnconnectedMarks.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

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
    auto [marked, isNew] = list.byComponent.try_emplace(component);
    if (isNew)
        marked->second.colours = std::move(former);
    ++marked->second.entries;
    list.components.push_back(component);
    list.positions.push_back(position);
    list.markers.push_back(marker);
    list.formerColours.push_back(marked->second.colours);
    return 1;
}

namespace {

// Moves the last element to the index and drops the last.
template <typename T> void swapRemove(std::vector<T>& values, std::size_t index)
{
    if (index >= values.size())
        return;
    if (index + 1 != values.size())
        values[index] = std::move(values.back());
    values.pop_back();
}

} // namespace

int unmarkUnconnected(tUnconnectedList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.components.size())
        return 0;
    const auto at = static_cast<std::size_t>(index);
    // While another point of the component is still marked, the component keeps the mark.
    const ObjectId component = list.components[at];
    if (auto marked = list.byComponent.find(component); marked != list.byComponent.end()) {
        if (--marked->second.entries == 0) {
            for (const auto& [id, colour] : marked->second.colours)
                (void)recolour(id, colour);
            list.byComponent.erase(marked);
        }
    }
    if (at < list.markers.size()) {
        ObjectPtr<Entity> marker(list.markers[at], OpenMode::ForWrite);
        if (marker)
            (void)marker->erase();
    }
    swapRemove(list.formerColours, at);
    swapRemove(list.markers, at);
    swapRemove(list.positions, at);
    swapRemove(list.components, at);
    return 1;
}
