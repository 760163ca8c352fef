// Tests of wildcards, selection filters, the ways of selecting, and object snaps.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/editor/Osnap.h"
#include "platform/host/editor/Selection.h"

using namespace host::editor;
using host::db::ObjectId;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::geom::Point3d;
using host::geom::Vector3d;

TEST(WcMatch, FollowsTheHostsPatterns)
{
    struct Row {
        const char* text;
        const char* pattern;
        bool expected;
    };
    const Row rows[] = {
        {"FIT_01", "FIT_*", true},
        {"fit_01", "FIT_*", true},
        {"XFIT_01", "FIT_*", false},
        {"HK_A", "FIT_*,HK_*", true},
        {"DOSE", "DOSE", true},
        {"DOSEN", "DOSE", false},
        {"A1", "@#", true},
        {"11", "@#", false},
        {"A-", "A.", true},
        {"AB", "A?", true},
        {"A", "A?", false},
        {"B", "[ABC]", true},
        {"D", "[A-C]", false},
        {"D", "[~A-C]", true},
        {"ROHR", "~ROHR", false},
        {"SAN", "~ROHR", true},
        {"*U12", "`*U#*", true},
        {"AU12", "`*U#*", false},
        {"", "*", true},
        {"A,B", "A`,B", true},
        {"TVXDBPIPE", "TVXDB*", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " ~ " + row.pattern);
        EXPECT_EQ(wcMatch(row.text, row.pattern), row.expected);
    }
}

class SelectionTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        m_line =
            add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)), "HZ_VL");
        m_circle =
            add(std::make_unique<host::db::Circle>(Point3d(20, 0, 0), Vector3d::kZAxis, 2.0), "0");
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        parts.push_back(std::make_unique<host::db::Line>(Point3d(-1, 0, 0), Point3d(1, 0, 0)));
        defineBlock("FIT_01", std::move(parts));
        m_ref = add(
            std::make_unique<host::db::BlockReference>(Point3d(30, 5, 0), db().findBlock("FIT_01")),
            "SAN");
    }
    ObjectId m_line, m_circle, m_ref;
};

TEST_F(SelectionTest, FiltersCombineGroupsWithOperators)
{
    struct Row {
        const char* name;
        ResultBuffer filter;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"type", {{0, "LINE"}}, {0}},
        {"type list", {{0, "LINE,CIRCLE"}}, {0, 1}},
        {"block name", {{2, "FIT_*"}}, {2}},
        {"layer", {{8, "hz*"}}, {0}},
        {"and", {{-4, "<AND"}, {0, "INSERT"}, {8, "SAN"}, {-4, "AND>"}}, {2}},
        {"top level and", {{0, "INSERT"}, {8, "0"}}, {}},
        {"or", {{-4, "<OR"}, {8, "SAN"}, {0, "CIRCLE"}, {-4, "OR>"}}, {1, 2}},
        {"not", {{-4, "<NOT"}, {0, "LINE"}, {-4, "NOT>"}}, {1, 2}},
        {"colour", {{62, 256}}, {0, 1, 2}},
    };
    const ObjectId all[] = {m_line, m_circle, m_ref};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto filter = SelectionFilter::fromGroups(row.filter);
        ASSERT_TRUE(filter) << filter.error().message;
        std::vector<ObjectId> expected;
        for (int i : row.expected)
            expected.push_back(all[i]);
        EXPECT_EQ(selectEntities(db(), SelectMode::All, {}, &*filter, 1.0), expected);
    }
    for (const ResultBuffer& bad :
         {ResultBuffer{{-4, "<AND"}, {0, "LINE"}}, ResultBuffer{{0, "LINE"}, {-4, "OR>"}},
          ResultBuffer{{-4, "<NOT"}, {0, "LINE"}, {8, "0"}, {-4, "NOT>"}},
          ResultBuffer{{-4, "<="}, {40, 1.0}}, ResultBuffer{{10, Point3d()}}}) {
        EXPECT_FALSE(SelectionFilter::fromGroups(bad));
    }
}

TEST_F(SelectionTest, WindowCrossingPolygonFenceLastAndPick)
{
    struct Row {
        const char* name;
        SelectMode mode;
        std::vector<Point3d> points;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"window holds the line only", SelectMode::Window, {{-1, -1, 0}, {11, 1, 0}}, {0}},
        {"window cuts the line", SelectMode::Window, {{-1, -1, 0}, {9, 1, 0}}, {}},
        {"crossing cuts the line", SelectMode::Crossing, {{5, -1, 0}, {19, 1, 0}}, {0, 1}},
        {"crossing of one point on the line", SelectMode::Crossing, {{5, 0, 0}, {5, 0, 0}}, {0}},
        {"crossing of one point beside the line",
         SelectMode::Crossing,
         {{5, 0.001, 0}, {5, 0.001, 0}},
         {}},
        {"crossing inside the circle touches nothing",
         SelectMode::Crossing,
         {{19.5, -0.5, 0}, {20.5, 0.5, 0}},
         {}},
        {"crossing polygon",
         SelectMode::CrossingPolygon,
         {{8, -5, 0}, {25, -5, 0}, {25, 5, 0}, {8, 5, 0}},
         {0, 1}},
        {"window polygon",
         SelectMode::WindowPolygon,
         {{17, -3, 0}, {23, -3, 0}, {23, 3, 0}, {17, 3, 0}},
         {1}},
        {"fence",
         SelectMode::Fence,
         {{5, 5, 0}, {5, -5, 0}, {29, -5, 0}, {29, 6, 0}, {31, 4, 0}},
         {0, 2}},
        {"last", SelectMode::Last, {}, {2}},
        {"pick near the circle", SelectMode::Point, {{22.005, 0, 0}}, {1}},
        {"pick at nothing", SelectMode::Point, {{50, 50, 0}}, {}},
    };
    const ObjectId all[] = {m_line, m_circle, m_ref};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ObjectId> expected;
        for (int i : row.expected)
            expected.push_back(all[i]);
        EXPECT_EQ(selectEntities(db(), row.mode, row.points, nullptr, 0.01), expected);
    }
}

TEST_F(SelectionTest, SelectObjectsPromptTakesOptionsAndPrevious)
{
    int erased = run({"ERASE", "C", "5,-1", "19,1", "", "OOPS", "ERASE", "P", ""});
    EXPECT_EQ(erased, 0);
    EXPECT_TRUE(m_line.isErased());
    EXPECT_TRUE(m_circle.isErased());
    EXPECT_FALSE(m_ref.isErased());
    EXPECT_EQ(run({"ERASE", "Q", ""}), 1);
    EXPECT_TRUE(said("Invalid selection: \"Q\""));
}

TEST_F(SelectionTest, ObjectSnapsFindTheirPoints)
{
    add(std::make_unique<host::db::Line>(Point3d(5, -5, 0), Point3d(5, 5, 0)));
    struct Row {
        const char* name;
        int mode;
        Point3d pick;
        std::optional<Point3d> expected;
    };
    const Row rows[] = {
        {"end", kOsnapEnd, {9.5, 0.3, 0}, Point3d(10, 0, 0)},
        {"mid", kOsnapMid, {4.5, 0.2, 0}, Point3d(5, 0, 0)},
        {"centre from the rim", kOsnapCen, {22, 0.1, 0}, Point3d(20, 0, 0)},
        {"insertion", kOsnapIns, {30.5, 5.5, 0}, Point3d(30, 5, 0)},
        {"intersection", kOsnapInt, {5.3, 0.4, 0}, Point3d(5, 0, 0)},
        {"nearest", kOsnapNea, {3, 0.5, 0}, Point3d(3, 0, 0)},
        {"perpendicular from the base", kOsnapPer, {7, 0.5, 0}, Point3d(2, 0, 0)},
        {"nothing near", kOsnapEnd, {50, 50, 0}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto p = osnapPoint(db(), row.mode, row.pick, Point3d(2, 7, 0), 1.0);
        ASSERT_EQ(p.has_value(), row.expected.has_value());
        if (p) {
            EXPECT_TRUE(p->isEqualTo(*row.expected, host::geom::Tol(1e-9, 1e-9)))
                << p->x << "," << p->y;
        }
    }
}

TEST_F(SelectionTest, SnapNameBeforeAPointSnapsIt)
{
    run({"LINE", "END", "9.9,0.1", "MID", "4.0,0.5", ""});
    ASSERT_EQ(modelSpace().size(), 4u);
    host::db::ObjectPtr<host::db::Line> l(modelSpace().back());
    EXPECT_EQ(l->start(), Point3d(10, 0, 0));
    EXPECT_TRUE(l->end().isEqualTo(Point3d(5, 0, 0))); // the middle of the first line
}
