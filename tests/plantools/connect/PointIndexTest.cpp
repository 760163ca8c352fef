// Tests of the index of points the connection engine finds pipe ends and attributes by.
#include "plantools/connect/engine/PointIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::connect::PointIndex;

namespace {

// On the grid of one unit: the tolerance is half a unit.
struct PointIndexTest : ::testing::Test {
    PointIndexTest() : ids(slots.size())
    {
        setPointTolerance(1.0);
        for (std::size_t k = 0; k < slots.size(); ++k)
            ids[k] = ObjectId(&slots[k]);
    }
    ~PointIndexTest() override { setPointTolerance(1.0); }

    std::deque<host::db::detail::IdSlot> slots = std::deque<host::db::detail::IdSlot>(8);
    std::vector<ObjectId> ids;
};

// What the index must answer, by a walk over every entry.
struct EntryList {
    std::vector<PointIndex::Entry> entries;

    const PointIndex::Entry* find(const Point3d& point) const
    {
        for (const PointIndex::Entry& entry : entries)
            if (hashPointKey(entry.point) == hashPointKey(point) &&
                entry.point.isEqualTo(point, pointTolerance()))
                return &entry;
        return nullptr;
    }
    void set(const Point3d& point, ObjectId id, ObjectId layer)
    {
        if (const PointIndex::Entry* found = find(point)) {
            const_cast<PointIndex::Entry*>(found)->id = id;
            const_cast<PointIndex::Entry*>(found)->layer = layer;
        } else {
            entries.push_back({point, id, layer});
        }
    }
};

} // namespace

TEST_F(PointIndexTest, APointMatchesOnItsKeyWithinTheTolerance)
{
    PointIndex index;
    index.reset(4);
    index.set({0, 0, 0}, ids[0]);
    index.set({0.00001, 0, 0}, ids[1]); // the same key and within the tolerance
    index.set({0.3, 0, 0}, ids[2]);     // within the tolerance, but another key
    index.set({2000, 0, 0}, ids[3]);
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index.entries()[0].point, Point3d(0, 0, 0)) << "the first point stays";
    EXPECT_EQ(index.entries()[0].id, ids[1]) << "the last object entered there";
    EXPECT_EQ(index.entries()[1].point, Point3d(0.3, 0, 0));
    EXPECT_EQ(index.entries()[2].point, Point3d(2000, 0, 0));

    struct Case {
        Point3d query;
        const PointIndex::Entry* expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, &index.entries()[0]},
        {{0.00002, 0, 0}, &index.entries()[0]},
        {{0.3, 0, 0}, &index.entries()[1]},
        {{2000.4, 0, 0}, nullptr}, // near enough, but on another key
        {{1000, 0, 0}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.find(c.query), c.expected) << c.query.x;
    // Points on every other key within the tolerance of the first: some start their probe
    // where its entry lies, none may take it.
    for (int k = 1; k <= 555; ++k)
        EXPECT_EQ(index.find({-(k + 0.5) / 1111.0, 0, 0}), nullptr) << k;
    EXPECT_EQ(PointIndex().find({0, 0, 0}), nullptr) << "an index never filled";
}

TEST_F(PointIndexTest, OfTwoMatchingEntriesTheFirstEnteredAnswersAlsoAfterGrowing)
{
    // Two points 0.8 apart along a line of one key: each is its own entry, and a point between
    // them matches both.
    const Vector3d along = Vector3d(73.79, -11.11, 0).normal() * 0.4;
    const Point3d middle(0, 0, 0);
    const Point3d first = middle + along;
    const Point3d second = middle - along;
    ASSERT_EQ(hashPointKey(first), hashPointKey(middle));
    ASSERT_EQ(hashPointKey(second), hashPointKey(middle));

    PointIndex index;
    index.reset(0);
    index.set(first, ids[0]);
    index.set(second, ids[1]);
    for (int k = 1; k <= 5000; ++k) // grows the slots several times
        index.set({10.0 * k, 3.0 * k, 0}, ids[2]);
    ASSERT_EQ(index.size(), 5002u);
    EXPECT_EQ(index.entries()[0].point, first);
    EXPECT_EQ(index.entries()[1].point, second);
    EXPECT_EQ(index.entries()[2].point, Point3d(10, 3, 0));
    EXPECT_EQ(index.entries()[5001].point, Point3d(50000, 15000, 0));
    ASSERT_NE(index.find(middle), nullptr);
    EXPECT_EQ(index.find(middle)->point, first);
    index.set(middle, ids[3]);
    EXPECT_EQ(index.entries()[0].id, ids[3]);
    EXPECT_EQ(index.entries()[1].id, ids[1]);
}

TEST_F(PointIndexTest, AnswersAsAWalkOverItsEntries)
{
    // Points crowded around few places, within and beyond the tolerance and across keys, on
    // grids of several units and an index sized too small or never, entered one by one or all
    // at once: every entry, in order, and every answer must be those of a walk over the entries.
    // Offsets along a line of one key (0.2 and 0.45 match, 0.7 and 0.9 apart do not) and
    // across keys (0.00001 keeps the key, 0.3 does not).
    const Vector3d oneKey = Vector3d(73.79, -11.11, 0).normal();
    const double alongKey[] = {0, 0, 0.2, -0.45, 0.7, 0.9};
    const double acrossKeys[] = {0, 0, 0.00001, 0.3};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 6);
    std::uniform_int_distribution<std::size_t> along(0, 5);
    std::uniform_int_distribution<std::size_t> across(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, 7);
    for (double unit : {1.0, 0.001, 25.0}) {
        SCOPED_TRACE(unit);
        setPointTolerance(unit);
        for (std::size_t expected : {std::size_t(0), std::size_t(10), std::size_t(4000)}) {
            PointIndex index;
            index.reset(expected);
            EntryList walk;
            auto near = [&] {
                const Point3d at(place(random) * 100, place(random) * 70, place(random) % 3);
                const Vector3d shift =
                    oneKey * alongKey[along(random)] + Vector3d(acrossKeys[across(random)], 0, 0);
                return Point3d(0, 0, 0) + (at.asVector() + shift) * unit;
            };
            std::vector<PointIndex::Entry> entered;
            std::vector<std::uint32_t> walkPlaces;
            for (int step = 0; step < 3000; ++step) {
                const Point3d point = near();
                const ObjectId id = ids[pick(random)];
                const ObjectId layer = ids[pick(random)];
                const PointIndex::Entry* matched = walk.find(point);
                walkPlaces.push_back(matched
                                         ? static_cast<std::uint32_t>(matched - walk.entries.data())
                                         : static_cast<std::uint32_t>(walk.entries.size()) |
                                               PointIndex::kAppended);
                index.set(point, id, layer);
                walk.set(point, id, layer);
                entered.push_back({point, id, layer});
            }
            PointIndex atOnce;
            atOnce.reset(expected);
            std::vector<std::uint32_t> places;
            atOnce.setAll(entered, &places);
            EXPECT_EQ(places, walkPlaces) << "each point's place, marked where it was appended";
            for (const PointIndex* filled : {&index, &atOnce}) {
                ASSERT_EQ(filled->size(), walk.entries.size());
                for (std::size_t k = 0; k < walk.entries.size(); ++k) {
                    ASSERT_EQ(filled->entries()[k].point, walk.entries[k].point) << k;
                    ASSERT_EQ(filled->entries()[k].id, walk.entries[k].id) << k;
                    ASSERT_EQ(filled->entries()[k].layer, walk.entries[k].layer) << k;
                }
            }
            for (int q = 0; q < 3000; ++q) {
                const Point3d query = near();
                const PointIndex::Entry* found = index.find(query);
                const PointIndex::Entry* wanted = walk.find(query);
                ASSERT_EQ(found == nullptr, wanted == nullptr) << q;
                if (found) {
                    ASSERT_EQ(found - index.entries().data(), wanted - walk.entries.data()) << q;
                }
            }
        }
    }
}
