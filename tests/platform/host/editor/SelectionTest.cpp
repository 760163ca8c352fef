// Tests of wildcards, selection filters, the ways of selecting, and object snaps.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Osnap.h"
#include "platform/host/editor/Selection.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>

using namespace host::editor;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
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

// While a paper layout is current, picks, selections and snaps look in its paper space, its
// viewports included but not the sheet's own; "Model" current again, in model space. All takes
// both spaces either way.
TEST_F(SelectionTest, WhileAPaperLayoutIsCurrentPicksLookInItsPaperSpace)
{
    ASSERT_FALSE(host::db::findLayout(db(), "Layout1").isNull());
    auto onPaper = [&](std::unique_ptr<host::db::Entity> e) {
        e->setDatabaseDefaults(db());
        host::db::ObjectPtr<host::db::BlockTableRecord> paper(db().paperSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        auto id = paper->appendEntity(std::move(e));
        EXPECT_TRUE(id);
        return id ? *id : ObjectId();
    };
    auto viewport = [&](int number, const Point3d& centre, double w, double h) {
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setNumber(number);
        vp->setCenterPoint(centre);
        vp->setWidth(w);
        vp->setHeight(h);
        return onPaper(std::move(vp));
    };
    const ObjectId sheet = viewport(1, {210, 148.5, 0}, 420, 297);
    const ObjectId view = viewport(2, {100, 100, 0}, 100, 50);
    const ObjectId paperLine =
        onPaper(std::make_unique<host::db::Line>(Point3d(0, 3, 0), Point3d(10, 3, 0)));
    auto picked = [&](const Point3d& p) {
        return entityAtPoint(db(), p, 0.5).value_or(ObjectId());
    };
    EXPECT_EQ(pickSpaceId(db()), db().modelSpaceId());
    EXPECT_EQ(picked({5, 0.1, 0}), m_line);
    EXPECT_EQ(picked({150, 110, 0}), ObjectId());

    ASSERT_TRUE(host::db::setCurrentLayout(db(), "Layout1"));
    EXPECT_EQ(pickSpaceId(db()), db().paperSpaceId());
    EXPECT_EQ(picked({5, 0.1, 0}), ObjectId());
    EXPECT_EQ(picked({5, 2.9, 0}), paperLine);
    EXPECT_EQ(picked({150, 110, 0}), view);
    EXPECT_EQ(picked({0, 297, 0}), ObjectId()) << "the sheet's own viewport";
    EXPECT_EQ(selectEntities(db(), SelectMode::Crossing, {{-1, -1, 0}, {11, 4, 0}}, nullptr, 0.5),
              std::vector<ObjectId>{paperLine});
    EXPECT_EQ(
        selectEntities(db(), SelectMode::Window, {{-10, -10, 0}, {500, 400, 0}}, nullptr, 0.5),
        (std::vector<ObjectId>{view, paperLine}));
    EXPECT_EQ(selectEntities(db(), SelectMode::Last, {}, nullptr, 0.5),
              std::vector<ObjectId>{paperLine});
    EXPECT_EQ(selectEntities(db(), SelectMode::All, {}, nullptr, 0.5),
              (std::vector<ObjectId>{m_line, m_circle, m_ref, sheet, view, paperLine}));
    auto end = osnapPoint(db(), kOsnapEnd, {9.8, 2.8, 0}, std::nullopt, 1.0);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->isEqualTo(Point3d(10, 3, 0)));
    run({"ERASE", "5,0", ""});
    EXPECT_FALSE(m_line.isErased()) << "nothing of model space is picked on the sheet";
    EXPECT_EQ(run({"ERASE", "5,3", ""}), 0);
    EXPECT_TRUE(paperLine.isErased());

    ASSERT_TRUE(host::db::setCurrentLayout(db(), "Model"));
    EXPECT_EQ(picked({5, 0.1, 0}), m_line);
    EXPECT_EQ(picked({150, 110, 0}), ObjectId());
}

// A body of faces in a block (a radiator drawn in 3D: no line of its own) is picked by a point
// on any edge of it as seen from above, the far edges too, turned or not; a point just beside it
// picks nothing.
TEST_F(SelectionTest, APickOnAnyEdgeOfABodyInABlockFindsIt)
{
    const ObjectId block = defineBlock("KOERPER", {});
    {
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        const auto id = record->appendEntity(std::make_unique<host::db::PolyFaceMesh>());
        ASSERT_TRUE(id);
        record.close();
        ObjectPtr<host::db::PolyFaceMesh> mesh(*id, OpenMode::ForWrite);
        // 1000 long, 100 deep, 600 high, its long side centred on the block's origin.
        for (const double z : {0.0, 600.0})
            for (const auto& [x, y] :
                 {std::pair{-500.0, 0.0}, {500.0, 0.0}, {500.0, 100.0}, {-500.0, 100.0}})
                ASSERT_TRUE(mesh->appendVertex({x, y, z}));
        for (const std::array<std::int16_t, 4>& face : {std::array<std::int16_t, 4>{1, 2, 3, 4},
                                                        {5, 6, 7, 8},
                                                        {1, 2, 6, 5},
                                                        {2, 3, 7, 6},
                                                        {3, 4, 8, 7},
                                                        {4, 1, 5, 8}})
            ASSERT_TRUE(mesh->appendFace(face));
    }
    // Straight at (1000, 2000): x 500..1500, y 2000..2100. Turned 90 degrees at (4000, 2000):
    // x 3900..4000, y 1500..2500.
    const ObjectId straight =
        add(std::make_unique<host::db::BlockReference>(Point3d(1000, 2000, 300), block));
    auto turnedReference =
        std::make_unique<host::db::BlockReference>(Point3d(4000, 2000, 300), block);
    turnedReference->setRotation(std::numbers::pi / 2.0);
    const ObjectId turned = add(std::move(turnedReference));
    struct Body {
        ObjectId id;
        double minX, minY, maxX, maxY;
    };
    for (const Body& body :
         {Body{straight, 500, 2000, 1500, 2100}, Body{turned, 3900, 1500, 4000, 2500}}) {
        const double midX = (body.minX + body.maxX) / 2.0;
        const double midY = (body.minY + body.maxY) / 2.0;
        const std::pair<Point3d, Point3d> edges[] = {
            // On the edge, and one unit outside it.
            {{body.minX, midY, 0}, {body.minX - 1, midY, 0}},
            {{body.maxX, midY, 0}, {body.maxX + 1, midY, 0}},
            {{midX, body.minY, 0}, {midX, body.minY - 1, 0}},
            {{midX, body.maxY, 0}, {midX, body.maxY + 1, 0}},
            {{body.minX, body.minY, 0}, {body.minX - 1, body.minY - 1, 0}},
            {{body.maxX, body.maxY, 0}, {body.maxX + 1, body.maxY + 1, 0}},
            {{body.minX, body.maxY, 0}, {body.minX - 1, body.maxY + 1, 0}},
            {{body.maxX, body.minY, 0}, {body.maxX + 1, body.minY - 1, 0}},
        };
        for (const auto& [on, beside] : edges) {
            SCOPED_TRACE(std::to_string(on.x) + "," + std::to_string(on.y));
            EXPECT_EQ(entityAtPoint(db(), on, 0.5), body.id);
            EXPECT_FALSE(entityAtPoint(db(), beside, 0.5));
        }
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

// What the C interface's selection of that mode between the two user points takes, in its order.
std::vector<ObjectId> selectedBy(const char* mode, const host::db::ads_point a,
                                 const host::db::ads_point b)
{
    std::vector<ObjectId> found;
    host::db::ads_name ss{0, 0};
    if (acedSSGet(mode, a, b, nullptr, ss) != RTNORM)
        return found;
    int length = 0;
    acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{0, 0};
        ObjectId id;
        if (acedSSName(ss, i, name) == RTNORM && host::db::acdbGetObjectId(id, name) == 0)
            found.push_back(id);
    }
    acedSSFree(ss);
    return found;
}

// Under a turned coordinate system a window or crossing is the rectangle the user's corners span
// in the user's plane, not the box of those corners in the world: a line inside it near its far
// corner is taken, one beside it is not; the C interface takes user corners alike.
TEST_F(SelectionTest, AWindowUnderATurnedSystemIsTheUserRectangle)
{
    ASSERT_EQ(run({"UCS", "1000,1000", "UCS", "Z", "45", "LINE", "80,5", "95,5", "", "LINE",
                   "10,40", "20,40", ""}),
              0);
    const std::vector<ObjectId> lines = modelSpace();
    ASSERT_GE(lines.size(), 2u);
    const ObjectId inside = lines[lines.size() - 2];
    const ObjectId beside = lines.back();

    host::db::ads_point w1 = {0, 0, 0}, w2 = {100, 20, 0};
    EXPECT_EQ(selectedBy("_W", w1, w2), std::vector<ObjectId>{inside});

    EXPECT_EQ(run({"ERASE", "W", "0,0", "100,20", ""}), 0);
    EXPECT_TRUE(inside.isErased());
    EXPECT_FALSE(beside.isErased());
    EXPECT_EQ(run({"ERASE", "C", "0,30", "15,50", ""}), 0);
    EXPECT_TRUE(beside.isErased());
    EXPECT_FALSE(m_line.isErased());
}

// A crossing of a single point on a line (how a tool finds the pipe axis the user pointed at)
// meets the line under a system turned by an angle whose turn is not exact in the world, far from
// the world's origin; a point beside the line meets nothing.
TEST_F(SelectionTest, ACrossingAtAPointOnALineMeetsItUnderATurnedSystem)
{
    ASSERT_EQ(run({"UCS", "20000,6000", "UCS", "Z", "-30", "LINE", "0,-1500", "2000,-1500", ""}),
              0);
    const ObjectId line = modelSpace().back();
    const auto crossing = [](double x, double y) {
        host::db::ads_point at = {x, y, 0};
        return selectedBy("_C", at, at);
    };
    for (const double x : {0.0, 768.0, 1000.0, 1733.3, 2000.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(crossing(x, -1500), std::vector<ObjectId>{line});
        EXPECT_TRUE(crossing(x, -1499.99).empty());
    }
}

// A body of faces standing free and turned in plan (a pre-wall drawn under a turned system) is
// met by a crossing on its edges, as its faces run, not by its box in the world: a small crossing
// on its back line takes it, under the turned system and in the world alike; one on its box's
// corner, off the body, takes nothing.
TEST_F(SelectionTest, ACrossingMeetsATurnedBodyOnItsEdgesNotOnItsBox)
{
    // 1000 long along the system's x axis, 200 deep towards its -y, 1300 high; the system at
    // 20000,6000 turned -30 degrees.
    const double turn = -std::numbers::pi / 6.0;
    const auto world = [&](double x, double y, double z) {
        return Point3d(20000 + x * std::cos(turn) - y * std::sin(turn),
                       6000 + x * std::sin(turn) + y * std::cos(turn), z);
    };
    const ObjectId body = add(std::make_unique<host::db::PolyFaceMesh>(), "0");
    {
        ObjectPtr<host::db::PolyFaceMesh> mesh(body, OpenMode::ForWrite);
        for (const double z : {0.0, 1300.0})
            for (const auto& [x, y] :
                 {std::pair{0.0, 0.0}, {1000.0, 0.0}, {1000.0, -200.0}, {0.0, -200.0}})
                ASSERT_TRUE(mesh->appendVertex(world(x, y, z)));
        for (const std::array<std::int16_t, 4>& face : {std::array<std::int16_t, 4>{1, 2, 3, 4},
                                                        {5, 6, 7, 8},
                                                        {1, 2, 6, 5},
                                                        {2, 3, 7, 6},
                                                        {3, 4, 8, 7},
                                                        {4, 1, 5, 8}})
            ASSERT_TRUE(mesh->appendFace(face));
    }

    // In the world: 2 square about the back line's point at x 300, and about the corner of the
    // body's box at the smallest x and y (the back line's end is at the largest x).
    const Point3d onBack = world(300, 0, 0);
    const Point3d boxCorner(world(0, -200, 0).x, world(1000, -200, 0).y, 0);
    const auto around = [](const Point3d& p) {
        return std::vector<Point3d>{{p.x - 1, p.y - 1, 0}, {p.x + 1, p.y + 1, 0}};
    };
    EXPECT_EQ(selectEntities(db(), SelectMode::Crossing, around(onBack), nullptr, 0.5),
              std::vector<ObjectId>{body});
    EXPECT_TRUE(
        selectEntities(db(), SelectMode::Crossing, around(boxCorner), nullptr, 0.5).empty());

    // Under the system: the user's 2 square about 300,0.
    ASSERT_EQ(run({"UCS", "20000,6000", "UCS", "Z", "-30"}), 0);
    host::db::ads_point low = {299, -1, 0}, high = {301, 1, 0};
    EXPECT_EQ(selectedBy("_C", low, high), std::vector<ObjectId>{body});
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
