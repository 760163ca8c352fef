// The jigger entity: a preview of entities that the jig adds to the drawing when it is accepted.
#include "platform/cadkitarx/tvxUtJiggerEnt.h"

#include "platform/host/db/Database.h"

// Works on a list of entities that belongs to the caller: only a pointer to the vector is kept, so
// the vector must outlive its use here, and changes the caller makes to it show at once. Counting,
// transforming and measuring walk the list and skip null slots. append ends the preview by moving
// the entities into the drawing.
void tvxUtJiggerEnt::setEntities(std::vector<std::unique_ptr<host::db::Entity>>* entities, int)
{
    m_entities = entities;
}

int tvxUtJiggerEnt::shownCount() const
{
    int count = 0;
    if (m_entities)
        for (const auto& entity : *m_entities)
            count += entity ? 1 : 0;
    return count;
}

int tvxUtJiggerEnt::append(std::vector<host::db::ObjectId>& ids)
{
    host::db::Database* db = host::db::workingDatabase();
    // Without a working drawing or a list nothing is moved, and the caller keeps its entities.
    if (!db || !m_entities)
        return 0;
    int added = 0;
    for (auto& entity : *m_entities) {
        if (!entity)
            continue;
        auto id = db->appendToModelSpace(std::move(entity));
        if (id) {
            ids.push_back(*id);
            ++added;
        }
    }
    // Moving leaves null slots behind; they are removed after the loop because erasing inside it
    // would invalidate the iteration.
    std::erase(*m_entities, nullptr);
    return added;
}

tvx::Status tvxUtJiggerEnt::subTransformBy(const host::geom::Matrix3d& m)
{
    // Stops at the first failure; entities before it in the list are already transformed by then.
    if (m_entities)
        for (auto& entity : *m_entities)
            if (entity)
                if (tvx::Status s = entity->transformBy(m); !s)
                    return s;
    return tvx::success();
}

tvx::Result<host::geom::Extents3d> tvxUtJiggerEnt::getGeomExtents() const
{
    host::geom::Extents3d box;
    // Entities without extents are left out, and the error arises only when not one entity gave a
    // box.
    bool any = false;
    if (m_entities)
        for (const auto& entity : *m_entities)
            if (entity)
                if (auto extents = entity->getGeomExtents()) {
                    box.addExt(*extents);
                    any = true;
                }
    if (!any)
        return tvx::Error{312, "nothing is shown"};
    return box;
}
