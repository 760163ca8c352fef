// Tests of what is kept per block definition: how far references expand (the one bound every walk
// over references takes from), and the extents of nested references measured from the boxes kept
// per definition, which must stay those of the parts exploded down to the last level.
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Extents3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Scale3d;
using host::geom::Vector3d;

namespace {

ObjectId newBlock(Database& db, const std::string& name)
{
    const ObjectId block = tvxtest::addNestedBlock(db, name);
    EXPECT_FALSE(block.isNull()) << name;
    return block;
}

ObjectId append(ObjectId block, std::unique_ptr<Entity> entity)
{
    ObjectPtr<BlockTableRecord> record(block, OpenMode::ForWrite);
    auto added = record->appendEntity(std::move(entity));
    EXPECT_TRUE(added);
    return added ? *added : ObjectId();
}

// A reference placed at `at`, turned, scaled (a negative factor mirrors) and tilted.
std::unique_ptr<BlockReference> placed(ObjectId block, const Point3d& at, double rotation = 0.0,
                                       const Scale3d& scale = Scale3d{1, 1, 1},
                                       const Vector3d& normal = Vector3d::kZAxis)
{
    auto reference = std::make_unique<BlockReference>(at, block);
    reference->setRotation(rotation);
    EXPECT_TRUE(reference->setScaleFactors(scale));
    reference->setNormal(normal);
    return reference;
}

// The box of everything a reference shows, from its parts exploded down to the last level: what
// its extents were measured from before boxes were kept per definition. Attribute definitions
// show in the definition only.
Extents3d explodedBox(const Entity& entity)
{
    Extents3d box;
    if (typeid(entity) == typeid(BlockReference)) {
        tvx::Result<EntityList> parts = entity.explode();
        EXPECT_TRUE(parts) << parts.error().message;
        if (parts)
            for (const auto& part : *parts)
                if (!dynamic_cast<const AttributeDefinition*>(part.get()))
                    box.addExt(explodedBox(*part));
        return box;
    }
    if (tvx::Result<Extents3d> own = entity.getGeomExtents())
        box = *own;
    return box;
}

void expectSameBox(const Extents3d& got, const Extents3d& expected)
{
    ASSERT_FALSE(expected.isEmpty());
    const double tolerance = 1e-9 * (1.0 + expected.maxPoint().distanceTo(expected.minPoint()));
    EXPECT_LE(got.minPoint().distanceTo(expected.minPoint()), tolerance)
        << got.minPoint().x << "," << got.minPoint().y << "," << got.minPoint().z;
    EXPECT_LE(got.maxPoint().distanceTo(expected.maxPoint()), tolerance)
        << got.maxPoint().x << "," << got.maxPoint().y << "," << got.maxPoint().z;
}

} // namespace

// Ten references to a block of ten lines, inside a block referenced from model space with two
// attributes: 10 * (1 + 10) objects, and 2 more for the reference; a dimension counts the block it
// is drawn through; a reference that closes a cycle makes the expansion endless; an erased
// reference counts nothing.
TEST(BlockExpansion, CountsWhatAReferenceExpandsIntoPerDefinition)
{
    Database db;
    const ObjectId leaf = newBlock(db, "LEAF");
    for (int k = 0; k < 10; ++k)
        append(leaf, std::make_unique<Line>(Point3d(k, 0, 0), Point3d(k, 1, 0)));
    const ObjectId fan = newBlock(db, "FAN");
    for (int k = 0; k < 10; ++k)
        append(fan, placed(leaf, Point3d(20.0 * k, 0, 0)));
    EXPECT_EQ(expandedObjects(leaf), 10u);
    EXPECT_EQ(expandedObjects(fan), 110u);

    const ObjectId top = *db.appendToModelSpace(placed(fan, Point3d()));
    {
        ObjectPtr<BlockReference> reference(top, OpenMode::ForWrite);
        for (const char* tag : {"A", "B"})
            ASSERT_TRUE(reference->appendAttribute(
                std::make_unique<Attribute>(Point3d(), std::string("1"), std::string(tag))));
        EXPECT_EQ(expandedObjects(*reference), 112u);
    }

    // A dimension in a block draws through the block its group 2 names.
    const ObjectId withDimension = newBlock(db, "MASS");
    RawGroups groups;
    groups.push_back(2, "FAN");
    append(withDimension, std::make_unique<ProxyEntity>("DIMENSION", groups));
    EXPECT_EQ(expandedObjects(withDimension), 1u + 110u);

    const ObjectId erased = append(fan, placed(leaf, Point3d(500, 0, 0)));
    EXPECT_EQ(expandedObjects(fan), 121u);
    ASSERT_TRUE(ObjectPtr<Entity>(erased, OpenMode::ForWrite)->erase());
    EXPECT_EQ(expandedObjects(fan), 110u);

    // LEAF inserting FAN closes a cycle: every block on it, and every block reaching it, expands
    // without end; the bound refuses it.
    append(leaf, placed(fan, Point3d()));
    EXPECT_EQ(expandedObjects(leaf), kEndlessExpansion);
    EXPECT_EQ(expandedObjects(fan), kEndlessExpansion);
    EXPECT_EQ(expandedObjects(withDimension), kEndlessExpansion);
    ExpansionBudget budget;
    EXPECT_FALSE(budget.takeBlock(fan));
    EXPECT_TRUE(budget.exceeded());
    EXPECT_EQ(expandedObjects(ObjectId()), 0u);
}

// The counts are kept while the drawing stays as it is and follow each change of a nested
// definition, and its undo.
TEST(BlockExpansion, CountsFollowEveryChangeOfANestedDefinitionAndItsUndo)
{
    Database db;
    const ObjectId leaf = newBlock(db, "LEAF");
    const ObjectId line = append(leaf, std::make_unique<Line>(Point3d(), Point3d(1, 0, 0)));
    const ObjectId mid = newBlock(db, "MID");
    for (int k = 0; k < 4; ++k)
        append(mid, placed(leaf, Point3d(k * 2.0, 0, 0)));
    const ObjectId top = newBlock(db, "TOP");
    for (int k = 0; k < 3; ++k)
        append(top, placed(mid, Point3d(0, k * 2.0, 0)));
    EXPECT_EQ(expandedObjects(top), 3u * (1 + 4 * (1 + 1)));

    db.beginUndoGroup();
    append(leaf, std::make_unique<Circle>(Point3d(), Vector3d::kZAxis, 0.5));
    db.endUndoGroup();
    EXPECT_EQ(expandedObjects(top), 3u * (1 + 4 * (1 + 2)));
    ASSERT_TRUE(db.undoLast());
    EXPECT_EQ(expandedObjects(top), 3u * (1 + 4 * (1 + 1)));

    ASSERT_TRUE(ObjectPtr<Entity>(line, OpenMode::ForWrite)->erase());
    EXPECT_EQ(expandedObjects(top), 3u * (1 + 4 * 1));
}

// References turned, scaled, mirrored and tilted, nested three deep with texts, circles and
// attribute definitions, and placed every way again in model space: each reference's extents
// are those of its parts exploded to the last level, though every nested block is measured once
// for each way it is placed.
TEST(BlockExtents, NestedPlacedReferencesMeasureAsTheirPartsExplodedDo)
{
    Database db;
    const ObjectId valve = newBlock(db, "VALVE");
    append(valve, std::make_unique<Line>(Point3d(-2, -1, 0), Point3d(3, 1.5, 0.5)));
    append(valve, std::make_unique<Circle>(Point3d(1, 1, 0), Vector3d::kZAxis, 1.25));
    append(valve, std::make_unique<Text>(Point3d(0, -3, 0), "DN 25", 0.8, 0.3));
    append(valve, std::make_unique<AttributeDefinition>(Point3d(40, 40, 0), "", "NR", "Nr?", 1.0));
    const ObjectId group = newBlock(db, "GROUP");
    const Vector3d tilted = Vector3d(0.2, -0.3, 0.93).normal();
    append(group, placed(valve, Point3d(10, 0, 0), 0.4));
    append(group, placed(valve, Point3d(0, 12, 0), 2.1, Scale3d{-1, 1, 1}));
    append(group, placed(valve, Point3d(-5, -5, 1), 0.0, Scale3d{2, 2, 2}, tilted));
    append(group, placed(valve, Point3d(30, 0, 0), 0.4));
    append(group, std::make_unique<Line>(Point3d(0, 0, 0), Point3d(4, 4, 0)));
    const ObjectId plant = newBlock(db, "PLANT");
    append(plant, placed(group, Point3d(100, 0, 0), 1.0));
    append(plant, placed(group, Point3d(0, 100, 0), M_PI / 2, Scale3d{0.5, -0.5, 0.5}));
    append(plant, placed(group, Point3d(-50, 0, 0), 1.0));

    const struct {
        double rotation;
        Scale3d scale;
        Vector3d normal;
    } ways[] = {
        {0.0, {1, 1, 1}, Vector3d::kZAxis},
        {0.7, {1, 1, 1}, Vector3d::kZAxis},
        {-1.3, {3, 3, 3}, Vector3d::kZAxis},
        {2.0, {1, -1, 1}, Vector3d::kZAxis},
        {0.3, {1.5, 1.5, 1.5}, Vector3d(-0.5, 0.1, 0.86).normal()},
    };
    for (std::size_t w = 0; w < std::size(ways); ++w) {
        SCOPED_TRACE("way " + std::to_string(w));
        const ObjectId id = *db.appendToModelSpace(
            placed(plant, Point3d(1000, -200, 5), ways[w].rotation, ways[w].scale, ways[w].normal));
        ObjectPtr<BlockReference> reference(id);
        const tvx::Result<Extents3d> box = reference->getGeomExtents();
        ASSERT_TRUE(box) << box.error().message;
        expectSameBox(*box, explodedBox(*reference));
        // Asked again, from what is kept: the same box to the bit.
        EXPECT_EQ(*reference->getGeomExtents(), *box);
    }
}

// A line of a nested block moved, then the move taken back: the references' extents follow.
TEST(BlockExtents, FollowAChangeOfANestedDefinitionAndItsUndo)
{
    Database db;
    const ObjectId leaf = newBlock(db, "LEAF");
    const ObjectId line = append(leaf, std::make_unique<Line>(Point3d(), Point3d(1, 0, 0)));
    const ObjectId mid = newBlock(db, "MID");
    append(mid, placed(leaf, Point3d(10, 0, 0), M_PI / 2));
    const ObjectId top = *db.appendToModelSpace(placed(mid, Point3d(100, 0, 0)));
    // The line turned upright at 110,0: 110,0 to 110,1.
    expectSameBox(*ObjectPtr<BlockReference>(top)->getGeomExtents(),
                  Extents3d(Point3d(110, 0, 0), Point3d(110, 1, 0)));

    db.beginUndoGroup();
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setEndPoint(Point3d(5, 0, 0));
    db.endUndoGroup();
    expectSameBox(*ObjectPtr<BlockReference>(top)->getGeomExtents(),
                  Extents3d(Point3d(110, 0, 0), Point3d(110, 5, 0)));
    ASSERT_TRUE(db.undoLast());
    expectSameBox(*ObjectPtr<BlockReference>(top)->getGeomExtents(),
                  Extents3d(Point3d(110, 0, 0), Point3d(110, 1, 0)));
}

// A chain of 200 blocks, each holding a line and inserting the next 1 further on: deeper than the
// exact walk goes, the blocks are measured by their kept boxes, which moved by translations alone
// are exact. Turned a quarter at every level, the box holds at least all the parts do.
TEST(BlockExtents, AChainDeeperThanTheExactWalkIsHeldByTheBoxesOfItsBlocks)
{
    for (const double turn : {0.0, M_PI / 2}) {
        SCOPED_TRACE(turn);
        Database db;
        constexpr int kDepth = 200;
        std::vector<ObjectId> chain;
        for (int i = 0; i < kDepth; ++i)
            chain.push_back(newBlock(db, "C" + std::to_string(i)));
        for (int i = 0; i < kDepth; ++i) {
            append(chain[i], std::make_unique<Line>(Point3d(), Point3d(1, 0, 0)));
            if (i + 1 < kDepth)
                append(chain[i], placed(chain[i + 1], Point3d(1, 0, 0), turn));
        }
        ObjectPtr<BlockReference> reference(*db.appendToModelSpace(placed(chain[0], Point3d())));
        const tvx::Result<Extents3d> box = reference->getGeomExtents();
        ASSERT_TRUE(box) << box.error().message;
        const Extents3d parts = explodedBox(*reference);
        if (turn == 0.0) {
            expectSameBox(*box, Extents3d(Point3d(), Point3d(kDepth, 0, 0)));
        } else {
            EXPECT_TRUE(box->contains(parts.minPoint()) && box->contains(parts.maxPoint()));
        }
    }
}

// Every walk of one command takes from one share of the bound: a command run from within another
// shares its caller's, the next command has a share of its own, and outside any command each walk
// has one. Exploding takes what one level makes: a nested reference counts once.
TEST(BlockExpansion, TheWalksOfOneCommandTakeFromOneShare)
{
    std::uint64_t serial = 0;
    {
        const CommandExpansion command;
        ASSERT_NE(CommandExpansion::current(), nullptr);
        serial = CommandExpansion::serial();
        EXPECT_GT(serial, 0u);
        WalkExpansion first;
        EXPECT_TRUE(first->takeObjects(600000));
        {
            const CommandExpansion nested;
            EXPECT_EQ(CommandExpansion::serial(), serial);
            WalkExpansion second;
            EXPECT_EQ(second->left(), 400000u);
            EXPECT_FALSE(second->takeObjects(400001));
            EXPECT_TRUE(second->exceeded());
            EXPECT_TRUE(second->takeObjects(400000));
        }
        EXPECT_EQ(CommandExpansion::current(), &first.budget());
        EXPECT_EQ(first->left(), 0u);
    }
    EXPECT_EQ(CommandExpansion::current(), nullptr);
    EXPECT_EQ(CommandExpansion::serial(), 0u);
    WalkExpansion one;
    WalkExpansion another;
    EXPECT_TRUE(one->takeObjects(kMostExpandedObjects));
    EXPECT_EQ(another->left(), kMostExpandedObjects);
    const CommandExpansion next;
    EXPECT_GT(CommandExpansion::serial(), serial);
    EXPECT_EQ(WalkExpansion()->left(), kMostExpandedObjects);

    Database db;
    const ObjectId inner = newBlock(db, "INNEN");
    for (int i = 0; i < 5; ++i)
        append(inner, std::make_unique<Line>(Point3d(i, 0, 0), Point3d(i, 1, 0)));
    const ObjectId outer = newBlock(db, "AUSSEN");
    for (int i = 0; i < 3; ++i)
        append(outer, std::make_unique<Line>(Point3d(0, i, 0), Point3d(1, i, 0)));
    append(outer, placed(inner, Point3d(10, 0, 0)));
    ObjectPtr<BlockReference> reference(*db.appendToModelSpace(placed(outer, Point3d())));
    EXPECT_EQ(explodedObjects(*reference), 4u);
    EXPECT_EQ(expandedObjects(*reference), 9u);

    // A tool's look over a block for one reference takes the block's objects: a block of
    // 400,000 lines is looked over twice in a command, not a third time.
    const ObjectId large = newBlock(db, "GROSS");
    {
        ObjectPtr<BlockTableRecord> record(large, OpenMode::ForWrite);
        for (int i = 0; i < 400000; ++i)
            ASSERT_TRUE(
                record->appendEntity(std::make_unique<Line>(Point3d(i, 0, 0), Point3d(i, 1, 0))));
    }
    const CommandExpansion looking;
    EXPECT_TRUE(takeBlockLook(large));
    EXPECT_TRUE(takeBlockLook(large));
    EXPECT_FALSE(takeBlockLook(large));
    EXPECT_TRUE(takeBlockLook(inner));
}

// The exact boxes one command measures after change upon change of the drawing have one share of
// visits for the whole command, the bound and 16 for each object: a block of 100,000 lines met
// under a new turn costs 100,000 at each measuring, so that forty measurings, each after a change,
// go beyond 2.6 million and fall back to the looser box kept for the block. Outside a command
// each state of the drawing has its share, and every measuring is exact. A diagonal turned upright
// shows which: exactly it has no width, its kept box turned is 141,421 wide.
TEST(BlockExtents, ExactBoxesOfOneCommandHaveOneShareOfVisits)
{
    Database db;
    const ObjectId diagonal = newBlock(db, "DIAGONALE");
    for (int i = 0; i < 100000; ++i)
        append(diagonal, std::make_unique<Line>(Point3d(i, i, 0), Point3d(i + 1, i + 1, 0)));
    const ObjectId holder = newBlock(db, "HALTER");
    append(holder, placed(diagonal, Point3d(), M_PI / 4));
    const ObjectId reference = *db.appendToModelSpace(placed(holder, Point3d()));
    const auto width = [&] {
        // A change of the drawing drops the boxes kept.
        EXPECT_TRUE(
            db.appendToModelSpace(std::make_unique<Line>(Point3d(0, -10, 0), Point3d(0, -11, 0))));
        const tvx::Result<Extents3d> box = ObjectPtr<BlockReference>(reference)->getGeomExtents();
        EXPECT_TRUE(box);
        return box ? box->maxPoint().x - box->minPoint().x : -1.0;
    };
    for (int round = 0; round < 40; ++round)
        ASSERT_LT(width(), 1e-6) << "outside a command, round " << round;
    const CommandExpansion command;
    EXPECT_LT(width(), 1e-6);
    double last = 0;
    for (int round = 1; round < 40; ++round)
        last = width();
    EXPECT_NEAR(last, 100000 * std::sqrt(2.0), 1e-6);
}
