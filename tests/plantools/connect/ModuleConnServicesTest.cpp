// Tests of the connection engine's services as the module provides them.
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using host::db::BlockReference;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

class ModuleConnServicesTest : public StoreHostFixture {
protected:
    ModuleConnServicesTest() : StoreHostFixture("tvx_connservices") {}

    // A reference of a new definition holding a line and a tagged attribute definition.
    ObjectId placeBlock(const std::string& name, const Point3d& at)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId definition =
            *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        ObjectPtr<host::db::BlockTableRecord> record(definition, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
        auto tag = std::make_unique<host::db::AttributeDefinition>();
        tag->setTag("NR");
        tag->setPosition({0, 1, 0});
        (void)record->appendEntity(std::move(tag));
        record.close();
        return *m_db->appendToModelSpace(std::make_unique<BlockReference>(at, definition));
    }
};

} // namespace

// The connection engine knows the drafting tools' 45-degree blocks through the module's services
// and turns an extended manifold into its 45-degree form again.
TEST_F(ModuleConnServicesTest, TheEnginesServicesKnowAndMakeFortyFiveDegreeBlocks)
{
    ModuleConnServices services;
    const ObjectId variant = placeBlock("HV_ISO45", {});
    ObjectId plain = placeBlock("HV", {5, 5, 0});
    EXPECT_TRUE(services.isIso45Block(variant));
    EXPECT_FALSE(services.isIso45Block(plain));
    ASSERT_EQ(services.transformToIso(plain), 1);
    EXPECT_EQ(ObjectPtr<BlockReference>(plain)->blockName(), "HV_ISO45");
    EXPECT_TRUE(services.isIso45Block(plain));
}
