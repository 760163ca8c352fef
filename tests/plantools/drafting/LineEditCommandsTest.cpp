// Tests of the line edit commands run as a user runs them: stored distances, the corner mode's
// keywords, the trim mode given back, breaking, pulling a jog and flattening.
#include "plantools/drafting/LineEditCommands.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Compares by distance in space, so a wrong Z fails as well. The tolerance absorbs rounding in
// computed corner points.
bool lineEditNear(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

// The fixture sets the stored values the commands read, runs a command with scripted answers and
// compares the resulting lines. Tests close their object pointers before the next command has to
// edit the drawing.
class LineEditCommandsTest : public StoreHostFixture {
protected:
    LineEditCommandsTest() : StoreHostFixture("tvx_lineedit") {}

    void SetUp() override
    {
        // The base fixture has to be set up first because it provides the store. If it fails, the
        // macro returns before m_store is used.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // A drawing unit of 1 and corner mode 1 give every test the same start; a test that needs
        // other values overwrites them.
        m_store->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        m_store->make_set("STUTZENMODUS", 1, 0);
    }

    // Runs the handler as a host command whose prompts read the answers.
    static void run(void (*handler)(), const std::vector<std::string>& answers)
    {
        // The command name leads the script and the answers follow in prompt order; an empty
        // answer is Enter. The group is removed at the end so that the name is free for the next
        // run.
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("LINEEDITTEST", "LINEEDITTEST", "LINEEDITTEST", 0,
                                         [handler] { handler(); });
        std::vector<std::string> script = {"LINEEDITTEST"};
        script.insert(script.end(), answers.begin(), answers.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("LINEEDITTEST");
    }

    ObjectId line(const Point3d& a, const Point3d& b)
    {
        return *m_db->appendToModelSpace(std::make_unique<Line>(a, b));
    }

    // Keeps model space order, in which newly created lines come last; the tests rely on this when
    // they use back() or fixed indexes. Objects of other types do not open as a Line and are
    // skipped.
    std::vector<ObjectId> liveLines() const
    {
        std::vector<ObjectId> ids;
        ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (!id.isErased() && ObjectPtr<Line>(id))
                ids.push_back(id);
        return ids;
    }

    // The fallback -1 is neither of the modes 0 and 1, so a missing value cannot pass for a stored
    // one.
    int mode() const { return m_store->getInt("STUTZENMODUS", 2, -1); }
};

} // namespace

// 200 at a drawing unit of 0.001 is a chamfer of 0.2; the main line keeps its length.
TEST_F(LineEditCommandsTest, ChamferDistanceIsTheStoredDistanceInDrawingUnits)
{
    m_store->make_set("ZEICHNUNGSEINHEIT", 0.001, 2);
    m_store->make_set("ANFASENABSTAND", 200.0, 0);
    const ObjectId main = line({0, 0, 0}, {10, 0, 0});
    const ObjectId branch = line({10, 0, 0}, {10, 10, 0});
    // The first pick takes the main line, the second the branch, and Enter ends the command. With
    // a distance of 200 * 0.001 = 0.2 the branch starts at y 0.2 and the chamfer meets the main
    // line at x 10 - 0.2 = 9.8.
    run(&plantools::drafting::anfasenCommand, {"5,0", "10,5", ""});
    ObjectPtr<Line> m(main);
    EXPECT_TRUE(lineEditNear(m->end(), {10, 0, 0})) << "the main line is only ever extended";
    m.close();
    ObjectPtr<Line> b(branch);
    EXPECT_TRUE(lineEditNear(b->start(), {10, 0.2, 0}));
    b.close();
    const auto lines = liveLines();
    ASSERT_EQ(lines.size(), 3u);
    ObjectPtr<Line> chamfer(lines.back());
    // The chamfer may run in either direction, so either end may be the one on the main line.
    EXPECT_TRUE(lineEditNear(chamfer->start(), {9.8, 0, 0}) ||
                lineEditNear(chamfer->end(), {9.8, 0, 0}));
    chamfer.close();
    // The host's own chamfer distance reads 0 afterwards; the 0.2 is not left behind in it.
    EXPECT_DOUBLE_EQ(GETSETVAR("CHAMFERA", 5001).getDouble(), 0.0);

    // The keyword asks for a new distance and keeps it.
    run(&plantools::drafting::anfasenCommand, {"Abstand", "150", ""});
    // The distance is stored as typed, not multiplied by the drawing unit of 0.001.
    EXPECT_DOUBLE_EQ(m_store->getDouble("ANFASENABSTAND", 2, 0.0), 150.0);
}

// "Trimmen" toggles the mode, so giving it twice returns to the start, while "TForm" sets 0 and
// "LForm" sets 1. From 1, "TForm" then "LForm" goes 1, 0, 1. Enter ends the command without any
// line being picked.
TEST_F(LineEditCommandsTest, CornerModeKeywordsAreStored)
{
    struct Case {
        int before;
        std::vector<std::string> answers;
        int after;
    } cases[] = {
        {1, {"Trimmen", "Trimmen", ""}, 1},
        {0, {"Trimmen", "Trimmen", ""}, 0},
        {0, {"Trimmen", ""}, 1},
        {1, {"TForm", "LForm", ""}, 1},
        {1, {"TForm", ""}, 0},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting mode, because the case before leaves its result in the
        // store.
        m_store->make_set("STUTZENMODUS", c.before, 0);
        run(&plantools::drafting::tvxVerbindenCommand, c.answers);
        EXPECT_EQ(mode(), c.after) << c.answers.front() << " from " << c.before;
    }
}

// The user's TRIMMODE comes back when TVXVERBINDEN ends, also after a join.
TEST_F(LineEditCommandsTest, JoiningGivesTheTrimModeBack)
{
    {
        GETSETVAR trim("TRIMMODE", 5003, 1, 0);
        // With 0 as the user's value, a trim mode of 1 left behind by the command would show in
        // the last check.
        trim.set(0);
    }
    // The lines do not touch; their extensions cross at (50, 0). Joining lengthens the first by 10
    // in X and the second by 10 in Y.
    const ObjectId a = line({0, 0, 0}, {40, 0, 0});
    const ObjectId b = line({50, 10, 0}, {50, 60, 0});
    run(&plantools::drafting::tvxVerbindenCommand, {"20,0", "50,40", ""});
    ObjectPtr<Line> first(a);
    EXPECT_TRUE(lineEditNear(first->end(), {50, 0, 0}));
    first.close();
    ObjectPtr<Line> second(b);
    EXPECT_TRUE(lineEditNear(second->start(), {50, 0, 0}));
    second.close();
    EXPECT_EQ(GETSETVAR("TRIMMODE", 5003).getInt(), 0);
}

TEST_F(LineEditCommandsTest, BreakAndJog)
{
    const ObjectId broken = line({0, 0, 0}, {100, 0, 0});
    // The first point picks the line and the second is where it breaks, so the cut is at x 40 and
    // not at 30.
    run(&plantools::drafting::trennenCommand, {"30,0", "40,0"});
    // The original is replaced by two new lines, so an id kept from before the break no longer
    // opens.
    EXPECT_FALSE(ObjectPtr<Line>(broken));
    auto lines = liveLines();
    // The count is asserted because the next line indexes both pieces.
    ASSERT_EQ(lines.size(), 2u);
    ObjectPtr<Line> left(lines[0]), right(lines[1]);
    EXPECT_TRUE(lineEditNear(left->start(), {0, 0, 0}));
    EXPECT_TRUE(lineEditNear(left->end(), {40, 0, 0}));
    EXPECT_TRUE(lineEditNear(right->start(), {40, 0, 0}));
    EXPECT_TRUE(lineEditNear(right->end(), {100, 0, 0}));
    left.close();
    right.close();

    // A jog: the line at y 50 broken at x 60 and its break point pulled to (60, 70).
    line({0, 50, 0}, {100, 50, 0});
    run(&plantools::drafting::zupfenCommand, {"60,50", "60,70"});
    lines = liveLines();
    // The two pieces of the first break stay in front, and the broken line at y 50 gives way to
    // two more at indexes 2 and 3.
    ASSERT_EQ(lines.size(), 4u);
    ObjectPtr<Line> a(lines[2]), b(lines[3]);
    // The outer ends keep their places; only the shared break point moves, from y 50 to y 70.
    EXPECT_TRUE(lineEditNear(a->start(), {0, 50, 0}));
    EXPECT_TRUE(lineEditNear(a->end(), {60, 70, 0}));
    EXPECT_TRUE(lineEditNear(b->start(), {60, 70, 0}));
    EXPECT_TRUE(lineEditNear(b->end(), {100, 50, 0}));
}

// Enter puts everything at height 0; a 3D polyline keeps X and Y at every vertex.
TEST_F(LineEditCommandsTest, FlatteningWithEnterPutsEverythingAtHeightZero)
{
    // The ends have different heights, so both have to be set; shifting the line by one amount
    // would leave it sloping.
    const ObjectId raised = line({0, 0, 5}, {10, 0, 7});
    const ObjectId polyline = *m_db->appendToModelSpace(std::make_unique<host::db::Polyline3d>());
    {
        // The polyline is already in the drawing when its vertices are appended, and it is open
        // for writing only within this block, so it is closed before the command runs.
        ObjectPtr<host::db::Polyline3d> open(polyline, OpenMode::ForWrite);
        for (const Point3d& p : {Point3d(20, 0, 1), Point3d(30, 5, 2), Point3d(40, 5, 3)})
            ASSERT_TRUE(open->appendVertex(std::make_unique<host::db::Vertex>(p)));
    }
    auto circle =
        std::make_unique<host::db::Circle>(Point3d(50, 0, 4), host::geom::Vector3d::kZAxis, 2.0);
    // Flattening also has to remove the thickness, which would otherwise leave the circle with a
    // height even at Z 0.
    circle->setThickness(3.0);
    const ObjectId round = *m_db->appendToModelSpace(std::move(circle));
    ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
    // The block stays empty, since only the insertion point of its reference is checked.
    const ObjectId block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("B"));
    blocks.close();
    const ObjectId reference = *m_db->appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(60, 0, 9), block));

    // "ALL" selects everything, the first Enter ends the selection and the second accepts the
    // height offered, which is 0.
    run(&plantools::drafting::ebnenCommand, {"ALL", "", ""});

    ObjectPtr<Line> l(raised);
    EXPECT_TRUE(lineEditNear(l->start(), {0, 0, 0}));
    EXPECT_TRUE(lineEditNear(l->end(), {10, 0, 0}));
    l.close();
    ObjectPtr<host::db::Polyline3d> p(polyline);
    const std::vector<Point3d> flat = {{20, 0, 0}, {30, 5, 0}, {40, 5, 0}};
    // No vertex may be lost, and the loop below indexes three of them.
    ASSERT_EQ(p->vertexIds().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // Each vertex is an object of its own and has to be opened by its id to read its position.
        ObjectPtr<host::db::Vertex> v(p->vertexIds()[k]);
        EXPECT_TRUE(lineEditNear(v->position(), flat[k])) << k;
    }
    p.close();
    ObjectPtr<host::db::Circle> c(round);
    EXPECT_TRUE(lineEditNear(c->center(), {50, 0, 0}));
    EXPECT_DOUBLE_EQ(c->thickness(), 0.0);
    c.close();
    ObjectPtr<host::db::BlockReference> r(reference);
    EXPECT_TRUE(lineEditNear(r->position(), {60, 0, 0}));
}
