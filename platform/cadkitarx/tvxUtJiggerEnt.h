// tvxUtJiggerEnt: the entity a jig shows while it previews a group of entities of its own.
#pragma once

#include "platform/host/db/Entity.h"

#include <vector>

// Shows the entities handed to it without owning them until append, which moves them into the
// working drawing's model space. Never stored itself.
class tvxUtJiggerEnt : public host::db::Entity {
public:
    tvxUtJiggerEnt() = default;

    const char* className() const override { return "tvxUtJiggerEnt"; }
    const char* dxfName() const override { return "TVXUTJIGGERENT"; }

    // The entities shown from now on; null ones are skipped. The flag is accepted as callers
    // pass it.
    void setEntities(std::vector<std::unique_ptr<host::db::Entity>>* entities, int flag = 0);
    // The number of entities shown.
    int shownCount() const;
    // Adds the shown entities to model space, appends their ids and leaves the list without
    // them; the number added.
    int append(std::vector<host::db::ObjectId>& ids);

    tvx::Result<host::geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const host::geom::Matrix3d& m) override;
    std::unique_ptr<host::db::DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const host::db::DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::vector<std::unique_ptr<host::db::Entity>>* m_entities = nullptr;
};
