// Tests of the outline hatch of a block: the outline placed as the reference places it (without
// distortion where it cannot follow the scale), the hatch grouped with the block, the switch.
#include "plantools/drafting/BlockHatch.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitdb/Groups.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include "platform/host/db/SortentsTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point2d;
using host::geom::Point3d;

namespace {

class BlockHatchTest : public StoreHostFixture {
protected:
    BlockHatchTest() : StoreHostFixture("tvx_blockhatch") {}

    // A unit square outline; with `bulged`, its top edge is a half circle.
    ObjectId placeOutlineBlock(const std::string& name, bool bulged, host::geom::Scale3d scale)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId def = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        auto outline = std::make_unique<host::db::LwPolyline>();
        outline->addVertexAt(0, Point2d(0, 0));
        outline->addVertexAt(1, Point2d(1, 0));
        // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees. It
        // belongs to the segment that starts at its vertex, here the top edge from (1, 1) to (0,
        // 1).
        outline->addVertexAt(2, Point2d(1, 1), bulged ? 1.0 : 0.0);
        outline->addVertexAt(3, Point2d(0, 1));
        // Closing supplies the left edge from (0, 1) back to (0, 0), so no fifth vertex is needed.
        outline->setClosed(true);
        ObjectPtr<host::db::BlockTableRecord> record(def, OpenMode::ForWrite);
        (void)record->appendEntity(std::move(outline));
        record.close();
        // The insertion point (10, 0) shifts the outline: with an X scale of 2 its corners come to
        // lie at x = 10 and x = 12.
        auto reference = std::make_unique<host::db::BlockReference>(Point3d(10, 0, 0), def);
        (void)reference->setScaleFactors(scale);
        return *m_db->appendToModelSpace(std::move(reference));
    }

    // The ids come in the order of the model space, so a hatch appended last is at the back; the
    // first test relies on that to find the new one.
    std::vector<ObjectId> hatches()
    {
        std::vector<ObjectId> found;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Hatch> hatch(id); hatch)
                found.push_back(id);
        return found;
    }
};

// Looks for a corner anywhere in the loop, within 1e-9 in each coordinate. Neither the starting
// vertex, the direction nor the bulges matter to it.
bool hasVertex(const host::db::HatchLoop& loop, double x, double y)
{
    for (const Point2d& v : loop.vertices)
        if (std::abs(v.x - x) < 1e-9 && std::abs(v.y - y) < 1e-9)
            return true;
    return false;
}

} // namespace

// Both blocks are scaled by 2 in X and 1 in Y. The square may stretch to 2 by 1. A half circle
// would become an ellipse, which a bulge cannot express, so the bulged outline takes the X factor
// both ways and its top corners land at y = 2.
TEST_F(BlockHatchTest, OutlineIsHatchedWhereTheBlockPlacesIt)
{
    struct Case {
        bool bulged;
        double topY; // the straight square stretches; the bulged one scales evenly by X
    };
    for (const Case c : {Case{false, 1.0}, Case{true, 2.0}}) {
        const ObjectId block =
            placeOutlineBlock(c.bulged ? "ROUND" : "SQUARE", c.bulged, {2, 1, 1});
        // The hatch of the first case is still in the drawing during the second, so the test
        // compares counts and does not expect exactly one hatch.
        const auto before = hatches().size();
        ASSERT_TRUE(hatchBlockOutline(block)) << c.bulged;
        const auto after = hatches();
        ASSERT_EQ(after.size(), before + 1);
        ObjectPtr<host::db::Hatch> hatch(after.back());
        EXPECT_TRUE(hatch->isSolidFill());
        ASSERT_EQ(hatch->loops().size(), 1u);
        const host::db::HatchLoop& loop = hatch->loops()[0];
        EXPECT_TRUE(hasVertex(loop, 10, 0));
        EXPECT_TRUE(hasVertex(loop, 12, 0));
        EXPECT_TRUE(hasVertex(loop, 12, c.topY)) << c.bulged;
        EXPECT_TRUE(hasVertex(loop, 10, c.topY)) << c.bulged;
        // Block and hatch are one group; the outline's pieces are gone again.
        const ObjectId group = GetFirstGroupOfEntity(block);
        ASSERT_FALSE(group.isNull());
        std::vector<ObjectId> members;
        ASSERT_TRUE(GetGroupObjects(group, "", members));
        EXPECT_EQ(members, (std::vector<ObjectId>{block, after.back()}));
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        // The fill lies directly behind its symbol.
        const std::vector<ObjectId> order = host::db::entitiesInDrawOrder(*space);
        const auto at = [&](ObjectId id) { return std::find(order.begin(), order.end(), id); };
        // Without this check a missing block could pass unnoticed: find would return end(), and a
        // hatch in last place plus one is end() as well.
        ASSERT_NE(at(block), order.end());
        EXPECT_EQ(at(after.back()) + 1, at(block)) << c.bulged;
        // Counts whatever is neither a hatch nor a block reference. Any piece of the outline left
        // in the model space would make it more than 0.
        int others = 0;
        for (ObjectId id : space->entityIds())
            others += !ObjectPtr<host::db::Hatch>(id).ok() &&
                      !ObjectPtr<host::db::BlockReference>(id).ok();
        EXPECT_EQ(others, 0);
    }
}

TEST_F(BlockHatchTest, NothingHappensWhenFillingIsOffOrThereIsNoOutline)
{
    const ObjectId block = placeOutlineBlock("SQUARE", false, {1, 1, 1});
    m_store->make_set("KANAL2D_FUELLEN", 0, 2);
    // The same block is hatched successfully at the end of the test, so the refusal here comes
    // from the switch and not from the outline.
    EXPECT_FALSE(hatchBlockOutline(block));
    m_store->make_set("KANAL2D_FUELLEN", 1, 2);
    EXPECT_FALSE(hatchBlockOutline(ObjectId()));
    EXPECT_TRUE(hatches().empty());
    m_store->make_set("SCHRAFFUR_NAME", "ANSI31", 2);
    m_store->make_set("SCHRAFFUR_FAKTOR", 3.0, 2);
    ASSERT_TRUE(hatchBlockOutline(block));
    // No hatch existed before the successful call, so the first one found is the new one. Pattern
    // name and scale must come from the settings changed just above, which shows that they are
    // read at the time of the call.
    ObjectPtr<host::db::Hatch> hatch(hatches().at(0));
    EXPECT_EQ(hatch->patternName(), "ANSI31");
    EXPECT_DOUBLE_EQ(hatch->patternScale(), 3.0);
}
