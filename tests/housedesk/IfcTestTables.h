// Small IFC entity tables written for a test case: an importer reading them, optionally with a
// drawing of its own to build into, and what that drawing holds.
#pragma once

#include "housedesk/ifc/CIfcImporter.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace housedesk::ifc {

// The importer reads the entities, one a line, without the closing semicolons.
inline void ifcTestLoad(CIfcImporter& importer, const std::string& entities)
{
    std::string file = "DATA;\n";
    std::size_t start = 0;
    while (start < entities.size()) {
        std::size_t end = entities.find('\n', start);
        if (end == std::string::npos)
            end = entities.size();
        if (end > start)
            file += entities.substr(start, end - start) + ";\n";
        start = end + 1;
    }
    file += "ENDSEC;\n";
    std::string message;
    EXPECT_TRUE(importer.loadText(file, message)) << message;
}

inline std::unique_ptr<CIfcImporter> ifcTestImporter(const std::string& entities,
                                                     bool withDrawing = false)
{
    auto importer = std::make_unique<CIfcImporter>();
    ifcTestLoad(*importer, entities);
    if (withDrawing)
        importer->attachDatabase(std::make_unique<host::db::Database>());
    return importer;
}

// The entities of the drawing's model space that are not erased.
inline std::vector<host::db::ObjectId> ifcTestDrawnEntities(const CIfcImporter& importer)
{
    std::vector<host::db::ObjectId> ids;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(importer.database()->modelSpaceId());
    if (!space)
        return ids;
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (entity && !entity->isErased())
            ids.push_back(id);
    }
    return ids;
}

} // namespace housedesk::ifc
