// A wall drawing with the frame element blocks and the catalogues read from the source tree, and
// helpers that list the block references a construction leaves in model space.
#pragma once

#include "tests/bathsuite/construction/ShippedCatalogues.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/construction/CIwKonsGeo.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"

#include <string>
#include <vector>

class ConstructionTestDrawing : public WallTestDrawing {
protected:
    explicit ConstructionTestDrawing(const std::string& prefix) : WallTestDrawing(prefix) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        bathsuite::construction::setElementDataFolder(TVX_SOURCE_DIR "/data/Data/bathsuite/");
        bathsuite::construction::updateElementBlockFiles();
        bathsuite::construction::setElementLayers("RAHMEN");
        m_catalogues = std::make_unique<ShippedCatalogues>(1);
    }
    void TearDown() override
    {
        m_catalogues.reset();
        bathsuite::construction::setElementDataFolder(CString());
        WallTestDrawing::TearDown();
    }

    struct Reference {
        host::db::ObjectId id;
        std::string block;
        host::geom::Point3d position;
        host::geom::Scale3d scale;
        std::string layer;
    };
    // The live block references of model space in drawing order.
    std::vector<Reference> references()
    {
        std::vector<Reference> found;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (ref)
                found.push_back(
                    {id, ref->blockName(), ref->position(), ref->scaleFactors(), ref->layer()});
        }
        return found;
    }
    std::vector<Reference> referencesOf(const std::string& block)
    {
        std::vector<Reference> found;
        for (const Reference& r : references())
            if (r.block == block)
                found.push_back(r);
        return found;
    }

    std::unique_ptr<ShippedCatalogues> m_catalogues;
};
