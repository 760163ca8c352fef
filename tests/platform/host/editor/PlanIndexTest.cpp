// Tests of the plan index: it answers as a walk over every entity of model space would, while the
// drawing is edited, and the pick and the object snap that use it find what the walk finds.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/Osnap.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PlanIndexTest : public HostFixture {
protected:
    std::vector<ObjectId> near(const Point3d& p, double r)
    {
        return host::editor::modelSpaceEntitiesMeeting(db(), p - Vector3d(r, r, 0),
                                                       p + Vector3d(r, r, 0));
    }
    bool found(const Point3d& p, ObjectId id, double r = 0.5)
    {
        const std::vector<ObjectId> ids = near(p, r);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // The pick as a walk over every entity makes it: the nearest within the tolerance, the
    // later one among equally near ones.
    std::optional<ObjectId> pickByWalk(const Point3d& p, double tolerance)
    {
        std::optional<ObjectId> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Entity> e(id);
            const double d = host::editor::chainsDistance2d(host::editor::entityChains(*e), p);
            if (d <= tolerance && d <= bestDistance + host::geom::Tol::global().equalPoint()) {
                bestDistance = std::min(bestDistance, d);
                best = id;
            }
        }
        return best;
    }
    ObjectId block(const char* name)
    {
        ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(), OpenMode::ForWrite);
        return *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
    }
};

} // namespace

TEST_F(PlanIndexTest, FollowsMovesErasesAndNewEntitiesInModelSpaceOrder)
{
    std::vector<ObjectId> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back(add(std::make_unique<host::db::Line>(Point3d(i * 10.0, 0, 0),
                                                             Point3d(i * 10.0 + 5, 0, 0))));
    const ObjectId circle =
        add(std::make_unique<host::db::Circle>(Point3d(300, 300, 0), Vector3d::kZAxis, 100.0));
    // The circle's box holds the whole circle, not only its points.
    EXPECT_TRUE(found({300, 400, 0}, circle, 0.01));
    EXPECT_TRUE(found({200, 300, 0}, circle, 0.01));
    EXPECT_FALSE(found({300, 401, 0}, circle, 0.5));
    EXPECT_EQ(near({102, 0, 0}, 0.5), std::vector<ObjectId>{lines[10]});

    {
        ObjectPtr<host::db::Line> moved(lines[10], OpenMode::ForWrite);
        moved->setStartPoint({1000, 1000, 0});
        moved->setEndPoint({1010, 1000, 0});
    }
    EXPECT_TRUE(near({102, 0, 0}, 0.5).empty());
    EXPECT_EQ(near({1005, 1000, 0}, 0.5), std::vector<ObjectId>{lines[10]});

    {
        ObjectPtr<host::db::Line> gone(lines[20], OpenMode::ForWrite);
        ASSERT_TRUE(gone->erase());
    }
    EXPECT_TRUE(near({202, 0, 0}, 0.5).empty());

    // A later line over an earlier one comes after it, as model space holds them.
    const ObjectId later =
        add(std::make_unique<host::db::Line>(Point3d(300, -5, 0), Point3d(300, 5, 0)));
    EXPECT_EQ(near({301, 0, 0}, 2.0), (std::vector<ObjectId>{lines[30], later}));
    // A box over the whole drawing finds every live entity, in order.
    const std::vector<ObjectId> all = near({0, 0, 0}, 1e6);
    ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
    EXPECT_EQ(all, space->entityIds());
}

TEST_F(PlanIndexTest, AReferenceIsFoundWhereItsBlockShowsItsEntities)
{
    for (int i = 0; i < 40; ++i)
        add(std::make_unique<host::db::Line>(Point3d(i * 10.0, -50, 0),
                                             Point3d(i * 10.0 + 5, -50, 0)));
    const ObjectId symbol = block("SYMBOL");
    {
        ObjectPtr<host::db::BlockTableRecord> record(symbol, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0))));
    }
    const ObjectId reference =
        add(std::make_unique<host::db::BlockReference>(Point3d(100, 100, 0), symbol));
    EXPECT_TRUE(found({105, 100, 0}, reference));
    EXPECT_FALSE(found({155, 100, 0}, reference));
    // The block gains an entity further out: its references reach there now.
    {
        ObjectPtr<host::db::BlockTableRecord> record(symbol, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(50, 0, 0), Point3d(60, 0, 0))));
    }
    EXPECT_TRUE(found({155, 100, 0}, reference));
    // An attribute far from the block's entities is part of the reference too.
    {
        ObjectPtr<host::db::BlockReference> tagged(reference, OpenMode::ForWrite);
        ASSERT_TRUE(tagged->appendAttribute(std::make_unique<host::db::Attribute>(
            Point3d(100, 300, 0), std::string("A0"), std::string("KBZ"))));
    }
    EXPECT_TRUE(found({100, 300, 0}, reference, 1.0));
}

TEST_F(PlanIndexTest, APickFindsWhatAWalkOverEveryEntityFinds)
{
    // Crossing lines, lines lying on one another and circles: many ties and near misses.
    for (int i = 0; i < 30; ++i) {
        add(std::make_unique<host::db::Line>(Point3d(i * 7.0, 0, 0), Point3d(i * 7.0, 100, 0)));
        add(std::make_unique<host::db::Line>(Point3d(0, i * 7.0, 0), Point3d(100, i * 7.0, 0)));
        add(std::make_unique<host::db::Circle>(Point3d(i * 11.0, i * 5.0, 0), Vector3d::kZAxis,
                                               3.0 + i % 4));
    }
    add(std::make_unique<host::db::Line>(Point3d(0, 14, 0), Point3d(50, 14, 0)));
    const double tolerance = 1.5;
    int picked = 0;
    for (double x = -3; x < 110; x += 1.3)
        for (double y = -3; y < 110; y += 1.7) {
            const Point3d p(x, y, 0);
            const auto expected = pickByWalk(p, tolerance);
            EXPECT_EQ(host::editor::entityAtPoint(db(), p, tolerance), expected) << x << "," << y;
            picked += expected.has_value();
        }
    EXPECT_GT(picked, 1000);
}

// Windows, crossings, polygons and fences over a drawing that was edited (moved, erased and new
// entities) take what a test of every entity takes, in the same order.
TEST_F(PlanIndexTest, AreaSelectionsTakeWhatATestOfEveryEntityTakes)
{
    namespace ed = host::editor;
    std::vector<ObjectId> moved;
    for (int i = 0; i < 20; ++i) {
        add(std::make_unique<host::db::Line>(Point3d(i * 6.0, 0, 0), Point3d(i * 6.0 + 3, 90, 0)));
        add(std::make_unique<host::db::Circle>(Point3d(i * 5.0, 80 - i * 4.0, 0), Vector3d::kZAxis,
                                               1.0 + i % 3));
        moved.push_back(add(std::make_unique<host::db::Text>(Point3d(i * 4.0, i * 4.5, 0), "T")));
    }
    (void)ed::modelSpaceEntitiesMeeting(db(), Point3d(), Point3d()); // the index is made
    for (std::size_t i = 0; i < moved.size(); i += 3) {
        ObjectPtr<host::db::Entity> e(moved[i], OpenMode::ForWrite);
        ASSERT_TRUE(e->transformBy(host::geom::Matrix3d::translation(Vector3d(40, -30, 0))));
    }
    for (std::size_t i = 1; i < moved.size(); i += 4) {
        ObjectPtr<host::db::Entity> e(moved[i], OpenMode::ForWrite);
        ASSERT_TRUE(e->erase());
    }
    add(std::make_unique<host::db::Line>(Point3d(-20, 50, 0), Point3d(200, 55, 0)));

    ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
    const std::vector<ObjectId> all = space->entityIds();
    space.close();
    auto walk = [&](auto takes) {
        std::vector<ObjectId> out;
        for (ObjectId id : all)
            if (ObjectPtr<host::db::Entity> e(id);
                e && !e->isErased() && takes(ed::entityChains(*e)))
                out.push_back(id);
        return out;
    };
    int taken = 0;
    for (double x = -25; x < 130; x += 11.3)
        for (double y = -35; y < 100; y += 13.1) {
            const Point3d a(x, y, 0), b(x + 17, y + 9, 0), c(x + 8, y + 25, 0);
            const ed::Box2 box = ed::boxOf(a, b);
            const std::vector<Point3d> polygon{a, b, c};
            const auto window = walk([&](const auto& ch) { return ed::chainsInsideBox(ch, box); });
            const auto crossing = walk([&](const auto& ch) { return ed::chainsCrossBox(ch, box); });
            EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Window, {a, b}, nullptr, 0.1),
                      window);
            EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Crossing, {b, a}, nullptr, 0.1),
                      crossing);
            EXPECT_EQ(
                ed::selectEntities(db(), ed::SelectMode::CrossingPolygon, polygon, nullptr, 0.1),
                walk([&](const auto& ch) { return ed::chainsCrossPolygon(ch, polygon); }));
            EXPECT_EQ(
                ed::selectEntities(db(), ed::SelectMode::WindowPolygon, polygon, nullptr, 0.1),
                walk([&](const auto& ch) { return ed::chainsInsidePolygon(ch, polygon); }));
            EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Fence, polygon, nullptr, 0.1),
                      walk([&](const auto& ch) { return ed::chainsCrossFence(ch, polygon); }));
            taken += static_cast<int>(window.size() + crossing.size());
        }
    EXPECT_GT(taken, 100);
}

// References of a block that nests turned and mirrored blocks, one holding an attribute definition
// far out: the index keeps each reference by the box kept for its block, without expanding it,
// and picks and windows take what a walk over every entity's exploded parts takes.
TEST_F(PlanIndexTest, NestedTurnedBlocksArePickedAndWindowedAsAWalkOverTheirPartsFinds)
{
    namespace ed = host::editor;
    const ObjectId leaf = block("LEAF");
    {
        ObjectPtr<host::db::BlockTableRecord> record(leaf, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(8, 0, 0))));
        ASSERT_TRUE(record->appendEntity(
            std::make_unique<host::db::Circle>(Point3d(4, 3, 0), Vector3d::kZAxis, 2.0)));
        ASSERT_TRUE(record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(30, 25, 0), "", "TAG", "?", 2.0)));
    }
    const ObjectId mid = block("MID");
    {
        ObjectPtr<host::db::BlockTableRecord> record(mid, OpenMode::ForWrite);
        const struct {
            Point3d at;
            double rotation;
            double sx;
        } parts[] = {{{0, 0, 0}, 0.5, 1.0}, {{20, 0, 0}, 2.0, -1.0}, {{0, 20, 0}, 4.0, 1.5}};
        for (const auto& part : parts) {
            auto reference = std::make_unique<host::db::BlockReference>(part.at, leaf);
            reference->setRotation(part.rotation);
            ASSERT_TRUE(reference->setScaleFactors({part.sx, std::fabs(part.sx), 1.0}));
            ASSERT_TRUE(record->appendEntity(std::move(reference)));
        }
    }
    for (int i = 0; i < 10; ++i) {
        auto reference =
            std::make_unique<host::db::BlockReference>(Point3d(i * 70.0, (i % 3) * 60.0, 0), mid);
        reference->setRotation(i * 0.7);
        add(std::move(reference));
    }
    int picked = 0;
    for (double x = -40; x < 720; x += 2.3)
        for (double y = -50; y < 190; y += 2.9) {
            const Point3d p(x, y, 0);
            const auto expected = pickByWalk(p, 1.0);
            EXPECT_EQ(ed::entityAtPoint(db(), p, 1.0), expected) << x << "," << y;
            picked += expected.has_value();
        }
    EXPECT_GT(picked, 100);
    ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
    const std::vector<ObjectId> all = space->entityIds();
    space.close();
    for (double x = -40; x < 700; x += 31.7)
        for (double y = -50; y < 180; y += 27.3) {
            const ed::Box2 box = ed::boxOf(Point3d(x, y, 0), Point3d(x + 60, y + 45, 0));
            std::vector<ObjectId> window, crossing;
            for (ObjectId id : all) {
                const auto chains = ed::entityChains(*ObjectPtr<host::db::Entity>(id));
                if (ed::chainsInsideBox(chains, box))
                    window.push_back(id);
                if (ed::chainsCrossBox(chains, box))
                    crossing.push_back(id);
            }
            const std::vector<Point3d> corners{Point3d(x, y, 0), Point3d(x + 60, y + 45, 0)};
            EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Window, corners, nullptr, 0.1),
                      window);
            EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Crossing, corners, nullptr, 0.1),
                      crossing);
        }
}

TEST_F(PlanIndexTest, AnObjectSnapFindsWhatItFindsAmongEveryEntity)
{
    namespace ed = host::editor;
    // Lines crossing and meeting, circles, flat arcs whose centres lie far below them, block
    // references and texts whose insertion points lie apart from what they show.
    const ObjectId symbol = block("SYMBOL");
    {
        ObjectPtr<host::db::BlockTableRecord> record(symbol, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(20, 20, 0), Point3d(30, 20, 0))));
    }
    for (int i = 0; i < 12; ++i) {
        add(std::make_unique<host::db::Line>(Point3d(i * 9.0, 0, 0), Point3d(i * 9.0, 100, 0)));
        add(std::make_unique<host::db::Line>(Point3d(0, i * 9.0, 0), Point3d(100, i * 8.0, 0)));
        add(std::make_unique<host::db::Circle>(Point3d(i * 8.0, 100 - i * 7.0, 0), Vector3d::kZAxis,
                                               1.0 + i % 3));
        add(std::make_unique<host::db::Arc>(Point3d(i * 8.5, i * 3.0 - 40, 0), Vector3d::kZAxis,
                                            120.0, 1.45, 1.7));
        add(std::make_unique<host::db::BlockReference>(Point3d(i * 8.0 + 2, i * 6.0, 0), symbol));
        add(std::make_unique<host::db::Text>(Point3d(100 - i * 8.0, i * 8.0, 0), "T"));
    }
    ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
    const std::vector<ObjectId> all = space->entityIds();
    space.close();
    const Point3d base(40, -30, 0);
    const int every = ed::kOsnapEnd | ed::kOsnapMid | ed::kOsnapCen | ed::kOsnapIns |
                      ed::kOsnapInt | ed::kOsnapPer | ed::kOsnapNea;
    const int modeSets[] = {every, ed::kOsnapCen, ed::kOsnapIns, ed::kOsnapInt | ed::kOsnapNea,
                            ed::kOsnapPer};
    int snapped = 0;
    for (const double aperture : {0.8, 3.0})
        for (double x = -5; x < 110; x += 2.3)
            for (double y = -45; y < 110; y += 2.9)
                for (const int modes : modeSets) {
                    const Point3d p(x, y, 0);
                    const auto expected = ed::osnapPointAmong(all, modes, p, base, aperture);
                    const auto got = ed::osnapPoint(db(), modes, p, base, aperture);
                    ASSERT_EQ(got.has_value(), expected.has_value())
                        << x << "," << y << " modes " << modes << " aperture " << aperture;
                    if (expected) {
                        EXPECT_TRUE(got->isEqualTo(*expected)) << x << "," << y << " " << modes;
                        ++snapped;
                    }
                }
    // Every kind of snap had its chance: most of the picks found a point.
    EXPECT_GT(snapped, 3000);
}

// Two lines over one another in the plan, the lower drawn first: a snap takes the lower one's
// point as any first-met object's, unless the pick's rule takes the upper one there; a nearer
// object in the plan goes before both, whatever the rule.
TEST_F(PlanIndexTest, ASnapBetweenObjectsAsNearTakesThePointOfTheObjectAPickThereTakes)
{
    namespace ed = host::editor;
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    const ObjectId upper =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 2800), Point3d(100, 0, 2800)));
    const Point3d pick(40, 0.5, 2800);
    const auto lower = ed::osnapPoint(db(), ed::kOsnapNea | ed::kOsnapEnd, pick, {}, 1.0);
    ASSERT_TRUE(lower);
    EXPECT_TRUE(lower->isEqualTo({40, 0, 0}));

    ed::setPickChooser([upper](const std::vector<ed::PickHit>& hits,
                               const Point3d&) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < hits.size(); ++k)
            if (hits[k].id == upper)
                return k;
        return std::nullopt;
    });
    const auto taken = ed::osnapPoint(db(), ed::kOsnapNea, pick, {}, 1.0);
    const auto end = ed::osnapPoint(db(), ed::kOsnapEnd, {99.5, 0.5, 2800}, {}, 1.0);
    add(std::make_unique<host::db::Line>(Point3d(0, 0.3, 0), Point3d(100, 0.3, 0)));
    const auto nearer = ed::osnapPoint(db(), ed::kOsnapNea, pick, {}, 1.0);
    ed::setPickChooser({});
    ASSERT_TRUE(taken && end && nearer);
    EXPECT_TRUE(taken->isEqualTo({40, 0, 2800}));
    EXPECT_TRUE(end->isEqualTo({100, 0, 2800}));
    EXPECT_TRUE(nearer->isEqualTo({40, 0.3, 0}));
}

// A room number is a frame and a text scaled (50, 50, 1): the text cannot follow a scale that
// differs along Z, so the reference cannot be exploded whole. Turned 30 degrees, a pick or a
// crossing window on its frame still finds it, and one on its world box away from the frame
// does not.
TEST_F(PlanIndexTest, ATurnedReferenceScaledOnlyInPlanIsPickedOnItsFrame)
{
    namespace ed = host::editor;
    const ObjectId frame = block("NUMMER");
    {
        ObjectPtr<host::db::BlockTableRecord> record(frame, OpenMode::ForWrite);
        const Point3d corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(record->appendEntity(
                std::make_unique<host::db::Line>(corners[i], corners[(i + 1) % 4])));
        ASSERT_TRUE(record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(0.2, 0.3, 0), "1", "NR", "Nummer", 0.4)));
    }
    auto placed = std::make_unique<host::db::BlockReference>(Point3d(1000, 500, 0), frame);
    placed->setRotation(M_PI / 6);
    ASSERT_TRUE(placed->setScaleFactors({50, 50, 1}));
    const ObjectId reference = add(std::move(placed));
    {
        ObjectPtr<host::db::BlockReference> ref(reference, OpenMode::ForWrite);
        ASSERT_TRUE(ref->appendAttribute(
            std::make_unique<host::db::Attribute>(Point3d(0.2, 0.3, 0), "7", "NR", 0.4)));
        ASSERT_FALSE(ref->explode());
    }
    // The middle of the frame's lower edge: 1000 + 50 (cos 30, sin 30); its world box runs from
    // y = 500 up, its lower edge 35 away from the frame at x = 1080.
    const Point3d onFrame(1000 + 50 * std::sqrt(3.0) / 2, 525, 0);
    const Point3d onWorldBox(1080, 500.2, 0);
    const auto chains = ed::entityChains(*ObjectPtr<host::db::Entity>(reference));
    EXPECT_NEAR(ed::chainsDistance2d(chains, onFrame), 0.0, 1e-9);
    EXPECT_GT(ed::chainsDistance2d(chains, onWorldBox), 30.0);
    EXPECT_EQ(ed::entityAtPoint(db(), onFrame, 1.0), reference);
    EXPECT_EQ(ed::entityAtPoint(db(), onWorldBox, 1.0), std::nullopt);
    const auto crossing = [&](const Point3d& at) {
        return ed::selectEntities(db(), ed::SelectMode::Crossing,
                                  {at - Vector3d(1, 1, 0), at + Vector3d(1, 1, 0)}, nullptr, 0.1);
    };
    EXPECT_EQ(crossing(onFrame), std::vector<ObjectId>{reference});
    EXPECT_TRUE(crossing(onWorldBox).empty());
}
