// CAdsCollect: the entities made while collecting, pauses left out.
#include "platform/cadkitarx/CAdsCollect.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/AcEd.h"

#include <gtest/gtest.h>

#include <memory>

using host::db::ObjectId;

namespace {

// Makes entities while a CAdsCollect is alive and compares what it hands back with the ids the
// drawing gave out. addLine puts one new line of length 1 at height y into the current drawing
// through ObjektEinfuegen. Each test therefore sets up its TestDrawing before the collector and
// before the first line. Collect ends the gathering and returns the count; GetIds and GetSS then
// give the same result as ids and as a selection set.
ObjectId addLine(double y)
{
    return ObjektEinfuegen(new host::db::Line({0, y, 0}, {1, y, 0}));
}

} // namespace

TEST(CAdsCollect, GathersWhatWasMadeWhileCollecting)
{
    TestDrawing drawing;
    addLine(0);
    CAdsCollect collect(1);
    ObjectId a = addLine(1);
    ObjectId b = addLine(2);
    // The line at height 3 falls between Pause and Continue and must be missing, while the one at
    // height 4 counts again.
    collect.Pause();
    addLine(3);
    collect.Continue();
    ObjectId d = addLine(4);
    // b was made while collecting but is erased before Collect, so of a, b and d only two remain.
    ElementLoeschen(b);

    EXPECT_EQ(collect.Collect(), 2);
    EXPECT_EQ(collect.GetIds(), (std::vector<ObjectId>{a, d}));
    host::db::ads_name ss;
    ASSERT_TRUE(collect.GetSS(ss));
    int length = 0;
    EXPECT_EQ(host::editor::acedSSLength(ss, &length), host::db::RTNORM);
    EXPECT_EQ(length, 2);

    // Built without the argument 1 this collector does not gather: the line at height 5 leaves its
    // count at 0, and GetSS reports that there is no set.
    CAdsCollect idle;
    addLine(5);
    EXPECT_EQ(idle.Collect(), 0);
    EXPECT_FALSE(idle.GetSS(ss));
}

// Only entities of model and paper space count: what goes into a block definition, a block
// reference's attributes and objects that are no entities are left out; a far jump of the
// handle seed while collecting counts the same entities.
TEST(CAdsCollect, CountsOnlyTheEntitiesOfTheSpaces)
{
    using namespace host::db;
    using host::geom::Point3d;
    for (const bool farJump : {false, true}) {
        SCOPED_TRACE(farJump ? "handle seed moved far on" : "dense handles");
        TestDrawing drawing;
        Database& db = drawing.database;
        CAdsCollect collect(1);
        const ObjectId a = addLine(1);
        ObjectId block;
        {
            // The braces close the block table again before the new definition is opened for
            // writing.
            ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<BlockTableRecord>("B"));
        }
        {
            ObjectPtr<BlockTableRecord> definition(block, OpenMode::ForWrite);
            ASSERT_TRUE(
                definition->appendEntity(std::make_unique<Line>(Point3d(), Point3d(1, 0, 0))));
        }
        // The reference stands in model space and counts; its attribute belongs to the reference
        // and does not.
        const ObjectId ref =
            *db.appendToModelSpace(std::make_unique<BlockReference>(Point3d(), block));
        (void)ObjectPtr<BlockReference>(ref, OpenMode::ForWrite)
            ->appendAttribute(std::make_unique<Attribute>());
        // The paper space line made next gets a handle about a thousand million beyond the others,
        // so the result must not depend on handles following each other closely.
        if (farJump)
            db.setHandseed(Handle(db.handseed().value + 1000000000ull));
        ObjectId paper;
        {
            ObjectPtr<BlockTableRecord> space(db.paperSpaceId(), OpenMode::ForWrite);
            paper = *space->appendEntity(std::make_unique<Line>(Point3d(), Point3d(0, 1, 0)));
        }
        // Three of the five entities made count, listed in the order of their making.
        EXPECT_EQ(collect.Collect(), 3);
        EXPECT_EQ(collect.GetIds(), (std::vector<ObjectId>{a, ref, paper}));
    }
}
