// Tests of the editor's C interface: geometry helpers, coordinate systems, selection sets,
// variables, commands from code, nested selection, pick-first set, temporary graphics.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Jig.h"
#include "platform/host/editor/TempGraphics.h"

#include <cmath>
#include <cstdlib>

using namespace host::editor;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Turns the name the C interface hands out back into an id, so that results can be compared with
// the ids add() returned.
ObjectId idOf(const ads_name name)
{
    ObjectId id;
    host::db::acdbGetObjectId(id, name);
    return id;
}

} // namespace

TEST(AcEdGeometry, PolarAngleDistanceIntersection)
{
    ads_point r;
    const ads_point p = {1, 1, 0};
    // From (1,1) a distance of 2 at 90 degrees leads to (1,3).
    acutPolar(p, M_PI / 2, 2, r);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[1], 3, 1e-12);
    struct AngleRow {
        ads_point a, b;
        double expected;
    };
    // Angles run counterclockwise from the x axis and stay positive: straight down is 3π/2, not
    // -π/2.
    const AngleRow angles[] = {
        {{0, 0, 0}, {1, 0, 0}, 0.0},
        {{0, 0, 0}, {-1, 0, 0}, M_PI},
        {{0, 0, 0}, {0, -1, 0}, 3 * M_PI / 2},
        {{1, 1, 0}, {2, 2, 0}, M_PI / 4},
    };
    for (const auto& row : angles)
        EXPECT_NEAR(acutAngle(row.a, row.b), row.expected, 1e-12);
    const ads_point o = {0, 0, 0}, q = {3, 4, 0};
    EXPECT_DOUBLE_EQ(acutDistance(o, q), 5.0);
    struct IntersRow {
        ads_point a1, a2, b1, b2;
        int teston;
        int status;
        double x;
    };
    // With teston 1 the crossing must lie on both segments. The second row's lines meet at x = 3,
    // past the first segment's end at x = 2, so it finds nothing; the third row extends the same
    // lines and gets 3. Parallel lines have no crossing even when extended.
    const IntersRow inters[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, RTNORM, 1.0},
        {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 1, RTNONE, 0.0},
        {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0, RTNORM, 3.0},
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, RTNONE, 0.0},
    };
    for (const auto& row : inters) {
        ads_point x;
        ASSERT_EQ(acdbInters(row.a1, row.a2, row.b1, row.b2, row.teston, x), row.status);
        // The rows with RTNONE carry a placeholder for x, and the output point is not looked at
        // for them.
        if (row.status == RTNORM) {
            EXPECT_NEAR(x[0], row.x, 1e-12);
            EXPECT_NEAR(x[1], 0.0, 1e-12);
        }
    }
}

class AcEd : public HostFixture {};

TEST_F(AcEd, TransBetweenWorldAndUcs)
{
    // The first UCS command moves the origin to (100,50), the second turns the axes by 90 degrees
    // about Z, so the x axis of the UCS points along world y.
    ASSERT_EQ(run({"UCS", "100,50", "UCS", "Z", "90"}), 0);
    // A short integer in the buffer names the coordinate system: 0 for the world, 1 for the
    // current UCS.
    resbuf world{nullptr, host::db::RTSHORT, {}};
    world.resval.rint = 0;
    resbuf ucs{nullptr, host::db::RTSHORT, {}};
    ucs.resval.rint = 1;
    const ads_point p = {10, 0, 0};
    ads_point r;
    // The UCS point (10,0) turns to (0,10), and adding the origin (100,50) gives (100,60).
    ASSERT_EQ(acedTrans(p, &ucs, &world, 0, r), RTNORM);
    EXPECT_NEAR(r[0], 100, 1e-9);
    EXPECT_NEAR(r[1], 60, 1e-9);
    ads_point back;
    ASSERT_EQ(acedTrans(r, &world, &ucs, 0, back), RTNORM);
    EXPECT_NEAR(back[0], 10, 1e-9);
    EXPECT_NEAR(back[1], 0, 1e-9);
    ASSERT_EQ(acedTrans(p, &ucs, &world, 1, r), RTNORM); // a direction only turns
    EXPECT_NEAR(r[0], 0, 1e-9);
    EXPECT_NEAR(r[1], 10, 1e-9);
    resbuf bad{nullptr, host::db::RTSHORT, {}};
    // A code that names no coordinate system must be refused.
    bad.resval.rint = 7;
    EXPECT_EQ(acedTrans(p, &bad, &world, 0, r), RTERROR);
}

TEST_F(AcEd, SelectionSetsByModeAndFilter)
{
    ObjectId a =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)), "HZ_VL");
    ObjectId b = add(std::make_unique<host::db::Line>(Point3d(0, 5, 0), Point3d(10, 5, 0)), "SAN");
    ObjectId c =
        add(std::make_unique<host::db::Circle>(Point3d(50, 0, 0), Vector3d::kZAxis, 1.0), "HZ_RL");
    // The start value -1 is no valid length, so a call that writes nothing cannot pass for an
    // empty set.
    auto count = [](const ads_name ss) {
        int n = -1;
        acedSSLength(ss, &n);
        return n;
    };
    ads_name ss;
    // Pairs of group code and value, closed by 0. HZ* matches the layers of a and c but not SAN.
    // The list stays the test's own: it serves two selections and is released after the second.
    resbuf* filter = host::db::acutBuildList(8, "HZ*", 0);
    ASSERT_EQ(acedSSGet("_X", nullptr, nullptr, filter, ss), RTNORM);
    EXPECT_EQ(count(ss), 2);
    ads_name first;
    ASSERT_EQ(acedSSName(ss, 0, first), RTNORM);
    // The set keeps the order in which the entities were added. Index 2 is then one past the end
    // of a set of two.
    EXPECT_EQ(idOf(first), a);
    EXPECT_EQ(acedSSName(ss, 2, first), RTERROR);
    // Freed before ss is filled again, since overwriting the name would lose the only hold on the
    // old set.
    acedSSFree(ss);
    // The window encloses both lines, but the filter drops the one on SAN, and the circle at x =
    // 50 lies outside, which leaves one.
    const ads_point w1 = {-1, -1, 0}, w2 = {11, 6, 0};
    ASSERT_EQ(acedSSGet("_W", w1, w2, filter, ss), RTNORM);
    EXPECT_EQ(count(ss), 1);
    host::db::acutRelRb(filter);
    acedSSFree(ss);
    // The polygon is the rectangle from (-1,-1) to (60,2). The line at y = 5 stays outside it. The
    // corner list goes in place of the first point.
    resbuf* polygon = host::db::acutBuildList(
        host::db::RTPOINT, w1, host::db::RTPOINT, (const double[3]){60, -1, 0}, host::db::RTPOINT,
        (const double[3]){60, 2, 0}, host::db::RTPOINT, (const double[3]){-1, 2, 0}, 0);
    ASSERT_EQ(acedSSGet("_CP", polygon, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 2); // the lower line and the circle
    host::db::acutRelRb(polygon);
    ads_name eb;
    host::db::acdbGetAdsName(eb, b);
    EXPECT_EQ(acedSSMemb(eb, ss), RTERROR);
    // Source and result are the same set, so the entity is added in place.
    ASSERT_EQ(acedSSAdd(eb, ss, ss), RTNORM);
    EXPECT_EQ(count(ss), 3);
    EXPECT_EQ(acedSSDel(eb, ss), RTNORM);
    EXPECT_EQ(count(ss), 2);
    // The pick-first set: "_I" sees it; ERASE takes it without asking.
    ASSERT_EQ(acedSSSetFirst(ss, nullptr), RTNORM);
    ads_name implied;
    // The pick-first set comes back under a name of its own, so freeing ss below does not touch
    // it.
    ASSERT_EQ(acedSSGet("_I", nullptr, nullptr, nullptr, implied), RTNORM);
    EXPECT_EQ(count(implied), 2);
    EXPECT_EQ(acedSSFree(ss), RTNORM);
    // Freeing a set a second time must be reported as an error.
    EXPECT_EQ(acedSSFree(ss), RTERROR);
    // ss is already freed here, yet ERASE still finds the two entities: the pick-first set does
    // not depend on the caller's set. The line b survives because it was taken out of ss before
    // the set was handed over.
    EXPECT_EQ(run({"ERASE"}), 0);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(c.isErased());
    EXPECT_FALSE(b.isErased());
    // A selection that finds nothing gives RTERROR, not an empty set.
    const ads_point far1 = {100, 100, 0}, far2 = {200, 200, 0};
    EXPECT_EQ(acedSSGet("_W", far1, far2, nullptr, ss), RTERROR);
    // The <OR group is never closed, and such a filter must fail as a whole rather than select by
    // its readable part.
    resbuf* badFilter = host::db::acutBuildList(-4, "<OR", 8, "X", 0);
    EXPECT_EQ(acedSSGet("_X", nullptr, nullptr, badFilter, ss), RTERROR);
    host::db::acutRelRb(badFilter);
}

TEST_F(AcEd, PickFirstSetIsDroppedByCommandsThatDoNotTakeIt)
{
    ObjectId a = add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    ads_name ss;
    ASSERT_EQ(acedSSGet("_X", nullptr, nullptr, nullptr, ss), RTNORM);
    acedSSSetFirst(ss, nullptr);
    // L answers the prompt with the last entity and the empty string ends the selection. Had the
    // set survived REGEN, ERASE would not have asked, and the prompt checked below would be
    // missing from the transcript.
    EXPECT_EQ(run({"REGEN", "ERASE", "L", ""}), 0); // ERASE asks: REGEN dropped the set
    EXPECT_TRUE(said("Select objects: L"));
    EXPECT_TRUE(a.isErased());
}

TEST_F(AcEd, VariablesByResultBuffer)
{
    resbuf value{nullptr, host::db::RTSHORT, {}};
    value.resval.rint = 512;
    ASSERT_EQ(acedSetVar("OSMODE", &value), RTNORM);
    // The type is left at 0 so that the check of restype proves that the call filled it in.
    resbuf got{nullptr, 0, {}};
    ASSERT_EQ(acedGetVar("OSMODE", &got), RTNORM);
    EXPECT_EQ(got.restype, host::db::RTSHORT);
    EXPECT_EQ(got.resval.rint, 512);
    ASSERT_EQ(acedGetVar("CLAYER", &got), RTNORM);
    EXPECT_EQ(got.restype, host::db::RTSTR);
    EXPECT_STREQ(got.resval.rstring, "0");
    // The string of a text variable is allocated for the caller, who must free it before the
    // buffer is reused.
    std::free(got.resval.rstring);
    resbuf layer{nullptr, host::db::RTSTR, {}};
    layer.resval.rstring = const_cast<char*>("NOSUCH");
    // The current layer can only be set to a layer that exists.
    EXPECT_EQ(acedSetVar("CLAYER", &layer), RTERROR);
    EXPECT_EQ(acedGetVar("NOSUCHVAR", &got), RTERROR);
    resbuf real{nullptr, host::db::RTREAL, {}};
    real.resval.rreal = 1.5;
    EXPECT_EQ(acedSetVar("OSMODE", &real), RTERROR); // a real is no integer
}

TEST_F(AcEd, CommandsFromCodeWithPointsAndNames)
{
    const ads_point p1 = {0, 0, 0}, p2 = {10, 0, 0};
    // Arguments come as pairs of type and value up to RTNONE. The empty string acts as Enter and
    // ends LINE, which would otherwise ask for further points.
    ASSERT_EQ(acedCommandS(host::db::RTSTR, "_.LINE", host::db::RTPOINT, p1, host::db::RT3DPOINT,
                           p2, host::db::RTSTR, "", RTNONE),
              RTNORM);
    ASSERT_EQ(modelSpace().size(), 1u);
    ads_name last;
    ASSERT_EQ(host::db::acdbEntLast(last), RTNORM);
    // The entity name answers the selection prompt, so no point has to be picked.
    EXPECT_EQ(acedCommandS(host::db::RTSTR, "_ERASE", host::db::RTENAME, last, host::db::RTSTR, "",
                           RTNONE),
              RTNORM);
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_EQ(acedCommandS(host::db::RTSTR, "_NOPE", RTNONE), RTERROR);
    // An incomplete answer list cancels the command it started, not the caller.
    EXPECT_EQ(acedCommandS(host::db::RTSTR, "_CIRCLE", host::db::RTPOINT, p1, RTNONE), RTCAN);
}

TEST_F(AcEd, PromptsFromCodeReadTheScript)
{
    std::string kw, input;
    double dist = 0;
    int number = 0;
    char text[8];
    int longStatus = 0;
    // The command body runs inside run() below and writes to the locals it captured by reference;
    // they are checked only after run() returns.
    ed().commandStack().addCommand("T", "ASK", "", 0, [&] {
        // The words after the underscore are the global names of those before it, in the same
        // order. The typed "n" matches Nein, and the buffer receives its partner No.
        acedInitGet(0, "Ja Nein _Yes No");
        char buf[32];
        if (acedGetKword("Weiter? [Ja/Nein]: ", buf, sizeof buf) == RTNORM)
            kw = buf;
        acedInitGet(0, "Abbruch");
        ads_point pt;
        // The "A" of the script abbreviates Abbruch. A keyword in place of a point is reported as
        // -5005, and acedGetInput then delivers the word in full.
        if (acedGetPoint(nullptr, "Punkt: ", pt) == -5005) {
            acedGetInput(buf, sizeof buf);
            input = buf;
        }
        const ads_point base = {0, 0, 0};
        // The answer 3,4 is a point, measured from the base at the origin: the distance is 5.
        acedGetDist(base, "Abstand: ", &dist);
        acedGetInt("Anzahl: ", &number);
        // The first argument lets the answer contain blanks. The buffer holds seven characters and
        // the closing zero, but the answer has fourteen.
        longStatus = acedGetString(1, "Text: ", text, sizeof text);
    });
    EXPECT_EQ(run({"ASK", "n", "A", "3,4", "12", "zu langer Text"}), 0);
    EXPECT_EQ(kw, "No");
    EXPECT_EQ(input, "Abbruch");
    EXPECT_DOUBLE_EQ(dist, 5.0);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(longStatus, -5003); // refused, not cut
}

TEST_F(AcEd, NestedSelectionReachesIntoBlocks)
{
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
    parts.push_back(std::make_unique<host::db::Circle>(Point3d(5, 0, 0), Vector3d::kZAxis, 1.0));
    ObjectId block = defineBlock("VENTIL", std::move(parts));
    ObjectId ref = add(std::make_unique<host::db::BlockReference>(Point3d(100, 0, 0), block));
    ObjectId circleInBlock;
    {
        // The scope closes the block record again before the command works with it.
        ObjectPtr<host::db::BlockTableRecord> b(block);
        // The circle was put into the block last, so its id is at the back.
        circleInBlock = b->entityIds().back();
    }
    ads_name picked;
    ads_point at;
    ads_matrix xform;
    resbuf* containers = nullptr;
    int status = 0;
    ed().commandStack().addCommand("T", "NEST", "", 0, [&] {
        // The 0 makes the call ask for the pick itself instead of using the point in at.
        status = acedNEntSelP("Objekt: ", picked, at, 0, xform, &containers);
    });
    // The circle spans x = 4 to 6 in the block. The insertion at x = 100 moves its right edge to
    // 106, where the pick hits it.
    EXPECT_EQ(run({"NEST", "106,0"}), 0);
    ASSERT_EQ(status, RTNORM);
    EXPECT_EQ(idOf(picked), circleInBlock);
    // The translation stands in the last column of the matrix, so [0][3] is the x offset of the
    // insertion.
    EXPECT_DOUBLE_EQ(xform[0][3], 100.0);
    ASSERT_NE(containers, nullptr);
    EXPECT_EQ(idOf(containers->resval.rlname), ref);
    // One entry only, as the circle lies one level deep. With deeper nesting the chain would be
    // longer, and the caller releases it as a whole.
    EXPECT_EQ(containers->rbnext, nullptr);
    host::db::acutRelRb(containers);
}

TEST_F(AcEd, EntitySelectionTakesTheKeywordsOfInitGet)
{
    ObjectId line = add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    std::vector<int> statuses;
    std::vector<ObjectId> picked;
    char input[64] = {};
    ed().commandStack().addCommand("T", "PICKKW", "", 0, [&] {
        ads_name entity;
        ads_point at;
        // No underscore here, so the keywords come back as offered: the lower-case answer
        // "kürzeste" is returned as "Kürzeste".
        acedInitGet(0, "entFernen Kürzeste");
        statuses.push_back(acedEntSel("Objekt oder [entFernen/Kürzeste]: ", entity, at));
        acedGetInput(input, sizeof input);
        // The keywords held for that prompt only: a pick follows.
        statuses.push_back(acedEntSel("Objekt: ", entity, at));
        // Reached after both prompts, so the first run adds one id, that of the second prompt's
        // pick.
        picked.push_back(idOf(entity));
    });
    EXPECT_EQ(run({"PICKKW", "kürzeste", "5,0"}), 0);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], -5005);
    EXPECT_STREQ(input, "Kürzeste");
    EXPECT_EQ(statuses[1], RTNORM);
    EXPECT_EQ(picked[0], line);
    // A keyword that no initGet offered is no answer to an entity prompt.
    statuses.clear();
    // Weiter is not among the words offered, so the first prompt ends with RTCAN and the run as a
    // whole reports a failure.
    EXPECT_NE(run({"PICKKW", "Weiter"}), 0);
    EXPECT_EQ(statuses.front(), RTCAN);
}

TEST_F(AcEd, SentStringRunsAfterTheCommandAndGraphicsAreRecorded)
{
    ed().commandStack().addCommand("T", "SEND", "", 0, [&] {
        // Only queued, as SEND is still running. Each newline acts as Enter, and the empty line at
        // the end finishes LINE.
        ed().sendStringToExecute("LINE\n0,0\n1,1\n\n");
        const ads_point a = {0, 0, 0}, b = {1, 0, 0};
        acedGrDraw(a, b, 1, 0);
    });
    // CIRCLE already waits in the script when SEND queues its string, and the check below demands
    // that the sent LINE still comes first.
    EXPECT_EQ(run({"SEND", "CIRCLE", "0,0", "1"}), 0);
    auto& lines = ed().commandLine().transcript();
    auto pos = [&](const std::string& s) {
        // A text that is not found gives the size of the transcript, so a missing LINE cannot pass
        // the comparison below.
        return std::find(lines.begin(), lines.end(), s) - lines.begin();
    };
    EXPECT_LT(pos("Command: LINE"), pos("Command: CIRCLE"));
    ASSERT_EQ(temporaryGraphics().size(), 1u);
    EXPECT_EQ(temporaryGraphics()[0].color, 1);
    // Without an entity name the call concerns the whole drawing and clears the temporary
    // graphics.
    acedRedraw(nullptr, 1);
    EXPECT_TRUE(temporaryGraphics().empty());
}

TEST_F(AcEd, InputPointMonitorsSeeCursorAndPicks)
{
    // The monitor is a local object registered by its address, so it must be removed before the
    // test ends.
    struct Monitor : InputPointMonitor {
        std::vector<std::pair<Point3d, bool>> seen;
        void monitorInputPoint(InputPoint& p) override
        {
            seen.emplace_back(p.raw, p.picked);
            p.tooltip = "Abstand";
        }
    } monitor;
    addInputPointMonitor(&monitor);
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    ed().commandStack().addCommand("T", "DRAGPT", "", 0, [&] {
        ads_name ss;
        acedSSGet("_X", nullptr, nullptr, nullptr, ss);
        ads_point r;
        // A lambda without captures converts to the plain function pointer the call expects.
        acedDragGen(
            ss, "Ziel: ", 0, [](ads_point, ads_matrix) { return RTNORM; }, r);
        acedSSFree(ss);
    });
    EXPECT_EQ(run({"LINE", "5,5", "6,6", "", "DRAGPT", "#drag 7,7", "8,8"}), 0);
    removeInputPointMonitor(&monitor);
    // Run after the removal: these two points must not appear in the list compared below.
    EXPECT_EQ(run({"LINE", "9,9", "10,10", ""}), 0);
    // A #drag entry moves the cursor without picking, hence the false for 7,7. Points of LINE and
    // of the drag arrive alike, in input order.
    const std::vector<std::pair<Point3d, bool>> expected = {
        {{5, 5, 0}, true}, {{6, 6, 0}, true}, {{7, 7, 0}, false}, {{8, 8, 0}, true}};
    EXPECT_EQ(monitor.seen, expected);
    // With no monitor left, the tooltip text it used to supply is gone too.
    EXPECT_EQ(notifyInputPoint(Point3d(), Point3d(), true), "");
}

TEST_F(AcEd, DragGenFollowsSamplesUntilThePointCommits)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    // The callback is a plain function: it reports through a static.
    static std::vector<Point3d> seen;
    // The static outlives the test body, so a repeated run in the same process would otherwise
    // start with the old points.
    seen.clear();
    ads_point result = {0, 0, 0};
    int status = 0;
    ed().commandStack().addCommand("T", "DRAGIT", "", 0, [&] {
        ads_name ss;
        acedSSGet("_X", nullptr, nullptr, nullptr, ss);
        status = acedDragGen(
            ss, "Ziel: ", 0,
            [](ads_point pt, ads_matrix) {
                seen.push_back(Point3d(pt[0], pt[1], pt[2]));
                return RTNORM;
            },
            result);
        acedSSFree(ss);
    });
    EXPECT_EQ(run({"DRAGIT", "#drag 1,1", "#drag 2,2", "3,3"}), 0);
    EXPECT_EQ(status, RTNORM);
    // The committing point 3,3 passes through the callback as well, after the two cursor
    // positions, and is also what the call returns as its result.
    EXPECT_EQ(seen, (std::vector<Point3d>{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}));
    EXPECT_DOUBLE_EQ(result[0], 3.0);
}
