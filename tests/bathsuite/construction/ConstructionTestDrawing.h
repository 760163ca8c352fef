// A wall drawing with the frame element blocks and the catalogues read from the source tree, and
// helpers that list the block references a construction leaves in model space.
#pragma once

#include "tests/bathsuite/construction/ShippedCatalogues.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CIwKonsGeo.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/SymbolTable.h"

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

    // A pre-wall (200 deep, cladding 12.5) along world X from (x0, 2000), the room towards -Y:
    // the front face lies at y = 1800.
    void drawWall(bathsuite::walls::CVorwand& wall, double x0 = 1000, double length = 2000,
                  double height = 1200)
    {
        wall.wallType = 0;
        wall.wallKind = bathsuite::walls::InstWall::VORWAND;
        wall.claddingThickness = 12.5;
        wall.startPoint = host::geom::Point3d(x0, 2000, 0);
        wall.endPoint = host::geom::Point3d(x0 + length, 2000, 0);
        wall.yAxis = host::geom::Vector3d(1, 0, 0);
        wall.xAxis = host::geom::Vector3d(0, -1, 0);
        wall.length = length;
        wall.depth = 200;
        wall.height1 = wall.height2 = height;
        wall.assignNewNumber();
        ASSERT_TRUE(wall.draw());
    }

    // A module of the product at a point of the drawing, linked to the wall.
    host::db::ObjectId addModule(bathsuite::walls::CInstwand& wall, const host::geom::Point3d& at,
                                 const char* catalogue, const char* article, bool complete = true)
    {
        const std::string blockName = std::string("M_") + article;
        host::db::ObjectId block = db().findBlock(blockName);
        if (block.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(blockName));
        }
        const host::db::ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::BlockReference>(at, block));
        RESBUFCLASS product;
        product.Add(1001, bathsuite::app::kAppProduct);
        product.Add(1071, 1);
        product.Add(1000, catalogue);
        if (complete)
            product.Add(1000, article);
        EXPECT_TRUE(XData::SetXData(id, product));
        EXPECT_TRUE(XData::SetXData(id, wall.partsXData));
        return id;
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

    // The weight of the frame blocks in model space, from what is drawn: profiles by their
    // length (6.67 kg per 5000 mm), straight and 45-degree connectors 0.137, other angle
    // connectors 1.164, parallel connectors 0.127, brackets 0.435.
    double drawnWeight()
    {
        double weight = 0;
        for (const Reference& r : references()) {
            const std::string& b = r.block;
            if (b == "Profil" || b == "_Profil")
                weight += r.scale.sx / 5000 * 6.67;
            else if (b.rfind("Stavverbinder_", 0) == 0)
                weight += 1.164;
            else if (b.rfind("Parallelverbinder_", 0) == 0)
                weight += 0.127;
            else if (b.find("Verbinder") != std::string::npos)
                weight += 0.137;
            else if (b == "Winkel")
                weight += 0.435;
        }
        return weight;
    }

    std::unique_ptr<ShippedCatalogues> m_catalogues;
};
