// Tests of the pipe run: passes as undo steps, ends and caps, the header pipe, branches into a
// drawn pipe and the ways a run ends early.
#include "plantools/pipes2d/PipeRun.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/PipeSpools.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Point3d;

namespace {

// A material of round figures: DN 100 of 114.3 with a bend radius of 150, a cap of height 60,
// a tee 100 x 50 whose outlet reaches 100 from the main axis, DN 50 of 60.3, a flange of length
// 80 and a reducer 100 x 50 of length 102.
constexpr const char* kMaterial = "Tarvex - Rohrmaterialdatei\r\n"
                                  "BEZEICHNUNG:Test:\r\n"
                                  "INHALT:\r\n6:50:100:\r\nENDE\r\n"
                                  "BOGENTYPEN:\r\n3D:\r\nENDE\r\n"
                                  "ROHRE:\r\n50:0:60.3:2.9:4.11:25:50:\r\n"
                                  "100:0:114.3:3.6:9.83:50:100:\r\nENDE\r\n"
                                  "BOGEN:\r\n50:3D:60.3:2.9:76:0:0:0:\r\n"
                                  "100:3D:114.3:3.6:150:0:0:0:\r\nENDE\r\n"
                                  "KAPPEN:\r\n50:60.3:2.9:38:0:\r\n100:114.3:3.6:60:0:\r\nENDE\r\n"
                                  "TSTUECKE:\r\n100:50:114.3:3.6:0:0:60.3:100:0:\r\nENDE\r\n"
                                  "FLANSCHE:\r\n100:6:114.3:210:16:170:80:120:3.6:0:10:148:2:4:16:"
                                  "18:0:\r\nENDE\r\n"
                                  "REDUZIERUNGEN:\r\n100:50:114.3:3.6:60.3:2.9:102:102:0:\r\n"
                                  "ENDE\r\n";

class PipeRun : public PipeTestHost {
protected:
    PipeRun() : PipeTestHost("pipes2d_run") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        writeMaterial("DIN2448.rmd", kMaterial);
        define("ROHR_BOGENTYP", CString("3D"), 3);
        define("ROHR_ISO", 0.0, 3);
        define("ROHR_MODUS", 0, 3);
        m_db = workingDatabase();
        ed().commandStack().addCommand("TVXPIPETEST", "ROHR", "ROHR", 0,
                                       [] { plantools::pipes2d::rohrCommand(); });
    }
    void TearDown() override
    {
        ed().commandStack().removeGroup("TVXPIPETEST");
        PipeTestHost::TearDown();
    }

    host::editor::Editor& ed() { return host::editor::editor(); }

    int run(const std::vector<std::string>& lines)
    {
        const int before = ed().failedCommands();
        ed().commandLine().appendScript(lines, "test");
        ed().runInput();
        return ed().failedCommands() - before;
    }

    template <typename T> std::vector<ObjectId> all()
    {
        std::vector<ObjectId> out;
        ObjectPtr<BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }

    // The pipe edges: lines with the pipe mark.
    int edges()
    {
        int n = 0;
        for (ObjectId id : all<Line>())
            n += ObjectPtr<Line>(id)->hasXData("TARVEX");
        return n;
    }

    bool hasEdge(const Point3d& a, const Point3d& b)
    {
        for (ObjectId id : all<Line>()) {
            ObjectPtr<Line> l(id);
            if (!l->hasXData("TARVEX"))
                continue;
            if ((l->start().distanceTo(a) < 1e-6 && l->end().distanceTo(b) < 1e-6) ||
                (l->start().distanceTo(b) < 1e-6 && l->end().distanceTo(a) < 1e-6))
                return true;
        }
        return false;
    }

    Database* m_db = nullptr;
};

TEST_F(PipeRun, CornersGetBendsAndEachPassIsOneUndoStep)
{
    // DN 100, bend radius 150: at the right angle at (1000,0) the bend runs from (850,0) to
    // (1000,150) round (850,150); the cap of height 60 sits 60 before the last point.
    ASSERT_EQ(run({"ROHR", "0,0", "1000,0", "1000,1000", "0,1000", "KAppe"}), 0);
    std::vector<Point3d> centres;
    for (ObjectId id : all<Arc>()) {
        ObjectPtr<Arc> arc(id);
        if (std::fabs(arc->radius() - 150) < 1e-9)
            centres.push_back(arc->center());
    }
    ASSERT_EQ(centres.size(), 2u) << "one axis arc per bend";
    EXPECT_TRUE(centres[0].isEqualTo({850, 150, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(centres[1].isEqualTo({850, 850, 0}, host::geom::Tol(1e-6, 1e-6)));
    // The straights between the ends and the bends, edges 57.15 beside the axis.
    EXPECT_TRUE(hasEdge({0, 57.15, 0}, {850, 57.15, 0}));
    EXPECT_TRUE(hasEdge({1057.15, 150, 0}, {1057.15, 850, 0}));
    EXPECT_TRUE(hasEdge({60, 1057.15, 0}, {850, 1057.15, 0}));
    const auto caps = all<BlockReference>();
    ASSERT_EQ(caps.size(), 1u);
    ObjectPtr<BlockReference> cap(caps[0]);
    EXPECT_EQ(cap->blockName(), "S_KA100");
    EXPECT_TRUE(cap->position().isEqualTo({60, 1000, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_NEAR(std::fmod(cap->rotation() + 2 * 3.14159265358979323846, 2 * 3.14159265358979),
                3.14159265358979, 1e-6);
    cap.close();
    EXPECT_FALSE(host::editor::commandUndo().userGroupOpen());
    EXPECT_TRUE(host::editor::commandUndo().autoMode());
    EXPECT_EQ(m_store->getInt("ROHR_MODUS"), 0);

    // Three passes drew something: the last (cap and last straight), the second bend with the
    // straight before it, the first bend with the first straight.
    EXPECT_EQ(edges(), 6);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_TRUE(all<BlockReference>().empty());
    EXPECT_EQ(edges(), 4) << "the cap's pass went alone";
    EXPECT_EQ(all<Arc>().size(), 6u) << "both bends stay";
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(edges(), 2);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(edges(), 0);
}

TEST_F(PipeRun, APointOnTheStraightsExtensionMakesNoBend)
{
    // 2000,0 continues the straight: the next point makes the bend at 1000,0 towards itself, a
    // turn of 45 degrees: tangent 150 / tan 67.5 = 62.132, centre 150 beside the entry.
    ASSERT_EQ(run({"ROHR", "0,0", "1000,0", "2000,0", "2000,1000", "ROhr"}), 0);
    std::vector<Point3d> centres;
    for (ObjectId id : all<Arc>())
        if (ObjectPtr<Arc> arc(id); std::fabs(arc->radius() - 150) < 1e-9)
            centres.push_back(arc->center());
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0].x, 1000 - 150 / std::tan(67.5 * 3.14159265358979323846 / 180), 1e-6);
    EXPECT_NEAR(centres[0].y, 150, 1e-6);
    EXPECT_EQ(edges(), 4);
}

TEST_F(PipeRun, EndTreatmentsThatDoNotFitSayWhy)
{
    struct Row {
        const char* name;
        std::vector<std::string> script;
        const char* message;
    } rows[] = {
        {"bend down shorter than its radius",
         {"ROHR", "BUnten", "0,0", "100,0"},
         "Bogen paßt nicht!"},
        {"flange at the end longer than the last straight",
         {"ROHR", "0,0", "50,0", "FSeitlich"},
         "Flansch paßt nicht!"},
        {"reducer longer than its segment",
         {"ROHR", "RKonz", "0,0", "100,0"},
         "Länge für Reduzierung nicht ausreichend.\nMindestlänge: 102 mm!"},
    };
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A run's start writes its sizes back: each row starts from 100 to 50 again.
        define("ROHR_DNOUT", 50, 3);
        m_messages.clear();
        EXPECT_EQ(run(r.script), 0);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], r.message);
        EXPECT_TRUE(all<BlockReference>().empty());
    }
}

TEST_F(PipeRun, FlangeFromTheSideStartsTheStraightBehindIt)
{
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    ASSERT_EQ(run({"ROHR", "FSeitlich", "0,0", "1000,0", "ROhr"}), 0);
    EXPECT_TRUE(hasEdge({80, 57.15, 0}, {1000, 57.15, 0}));
    const auto refs = all<BlockReference>();
    ASSERT_EQ(refs.size(), 1u);
    ObjectPtr<BlockReference> flange(refs[0]);
    EXPECT_EQ(flange->blockName(), "S_FL100_6");
    EXPECT_TRUE(flange->position().isEqualTo({0, 0, 0}));
    EXPECT_NEAR(flange->rotation(), 3.14159265358979323846 / 2, 1e-9);
}

TEST_F(PipeRun, EccentricReducerToTheRightShiftsTheRun)
{
    // DN 100 to 50 with the flat side right: mirrored, and the run goes on (114.3 - 60.3) / 2 =
    // 27 to the right of the clicked points, in DN 50 from the reducer's end at 102.
    define("ROHR_DNOUT", 50, 3);
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    ASSERT_EQ(run({"ROHR", "RExz", "0,0", "1000,0", "Rechts", "ROhr"}), 0);
    const auto refs = all<BlockReference>();
    ASSERT_EQ(refs.size(), 1u);
    ObjectPtr<BlockReference> reducer(refs[0]);
    EXPECT_EQ(reducer->blockName(), "S_REDE100_50");
    EXPECT_TRUE(reducer->position().isEqualTo({0, 0, 0}));
    EXPECT_DOUBLE_EQ(reducer->scaleFactors().sx, -1.0);
    reducer.close();
    EXPECT_TRUE(hasEdge({102, -27 + 30.15, 0}, {1000, -27 + 30.15, 0}));
    EXPECT_TRUE(hasEdge({102, -27 - 30.15, 0}, {1000, -27 - 30.15, 0}));
    EXPECT_EQ(m_store->getInt("ROHR_DNIN"), 50) << "the run goes on in the reducer's small size";
}

TEST_F(PipeRun, EccentricReducerInsulationRunsFromTheLargeEndToTheSmallOne)
{
    // D1 114.3, D2 60.3, offset 27, length 102, insulation 30: the insulation lies 87.15 from
    // the large end's centre and 60.15 from the small end's, where the block puts that end.
    struct Row {
        const char* what;
        int dnIn, dnOut, place;
        Point3d a, b;
        Point3d lines[2][2];
    } rows[] = {
        {"start, growing smaller",
         100,
         50,
         1,
         {0, 0, 0},
         {1000, 0, 0},
         {{{0, 87.15, 0}, {102, 87.15, 0}}, {{0, -87.15, 0}, {102, -33.15, 0}}}},
        {"start, growing larger",
         50,
         100,
         1,
         {0, 0, 0},
         {1000, 0, 0},
         {{{102, 114.15, 0}, {0, 60.15, 0}}, {{102, -60.15, 0}, {0, -60.15, 0}}}},
        {"end, growing smaller",
         100,
         50,
         2,
         {1000, 0, 0},
         {0, 0, 0},
         {{{898, -87.15, 0}, {1000, -33.15, 0}}, {{898, 87.15, 0}, {1000, 87.15, 0}}}},
        {"end, growing larger",
         50,
         100,
         2,
         {1000, 0, 0},
         {0, 0, 0},
         {{{1000, -60.15, 0}, {898, -60.15, 0}}, {{1000, 114.15, 0}, {898, 60.15, 0}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ObjectId> before = all<Line>();
        CPipeContext context;
        ASSERT_EQ(context.openMaterialFile(), 1);
        context.m_dnIn = row.dnIn;
        context.m_dnOut = row.dnOut;
        context.m_insulation = 30;
        ed().commandLine().appendScript({"Links"}, "test");
        Point3d a = row.a, b = row.b, out;
        ASSERT_EQ(context.drawReducer(13, a, b, out, row.place), 1);
        std::vector<std::pair<Point3d, Point3d>> made;
        for (ObjectId id : all<Line>())
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                ObjectPtr<Line> l(id);
                made.emplace_back(l->start(), l->end());
            }
        ASSERT_EQ(made.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(made[i].first.isEqualTo(row.lines[i][0], host::geom::Tol(1e-6, 1e-6)))
                << made[i].first.x << "," << made[i].first.y;
            EXPECT_TRUE(made[i].second.isEqualTo(row.lines[i][1], host::geom::Tol(1e-6, 1e-6)))
                << made[i].second.x << "," << made[i].second.y;
        }
    }
}

TEST_F(PipeRun, ACancelInAPassLeavesNoGroupOpenAndKeepsEarlierPasses)
{
    // The script ends at the prompt of the fourth point: the run is cancelled there.
    EXPECT_EQ(run({"ROHR", "0,0", "1000,0", "1000,1000"}), 1);
    EXPECT_FALSE(host::editor::commandUndo().userGroupOpen());
    EXPECT_TRUE(host::editor::commandUndo().autoMode());
    EXPECT_EQ(edges(), 2) << "the first bend and the straight before it stay";
    EXPECT_EQ(m_store->getInt("ROHR_MODUS"), 0);
    // Lines drawn afterwards are steps of their own: had a group stayed open, one U would take
    // back both.
    ASSERT_EQ(run({"LINE", "0,-500", "100,-500", "", "LINE", "0,-600", "100,-600", "", "U"}), 0);
    EXPECT_EQ(edges(), 2);
    int plain = 0;
    for (ObjectId id : all<Line>())
        plain += ObjectPtr<Line>(id)->start().y < -400;
    EXPECT_EQ(plain, 1);
    ASSERT_EQ(run({"U", "U"}), 0);
    EXPECT_EQ(edges(), 0);
}

TEST_F(PipeRun, HeaderPipeByLengthHasTwoCapsAndTheStraightBetween)
{
    // 500 long with caps of 60: the straight between the caps' bases is 380.
    ASSERT_EQ(run({"ROHR", "VErteiler", "0,0", "Länge", "500", "0"}), 0);
    std::vector<Point3d> bases;
    for (ObjectId id : all<BlockReference>())
        bases.push_back(ObjectPtr<BlockReference>(id)->position());
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_TRUE(bases[0].isEqualTo({60, 0, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(bases[1].isEqualTo({440, 0, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(hasEdge({60, 57.15, 0}, {440, 57.15, 0}));
    EXPECT_EQ(edges(), 2);

    // Shorter than its two caps: nothing is drawn.
    ASSERT_EQ(run({"ROHR", "VErteiler", "0,500", "100,500"}), 0);
    EXPECT_EQ(all<BlockReference>().size(), 2u);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Länge für Verteiler mit Kappen unzureichend!");
}

// An existing DN 100 pipe along the x axis from (0,0) to (2000,0), drawn as the run draws it.
class PipeBranch : public PipeRun {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeRun::SetUp());
        // The edge search steps by the pick box: 297 / (300 / 3) = 2.97 units.
        m_ctx = std::make_unique<CPipeContext>();
        ASSERT_EQ(m_ctx->openMaterialFile(), 1);
        m_ctx->m_dnIn = 100;
        m_ctx->m_bendType = "3D";
        m_main.dn = 100;
        m_main.outerDiameter = 114.3;
        ASSERT_EQ(m_ctx->drawPipeBody({0, 0, 0}, {2000, 0, 0}, m_main, 0), 1);
        m_ctx->m_dnIn = 50;
    }
    void TearDown() override
    {
        m_ctx.reset();
        PipeRun::TearDown();
    }

    std::unique_ptr<CPipeContext> m_ctx;
    tRohrDaten m_main;
};

TEST_F(PipeBranch, OutletInThePlanReachesTheTeesBranchHeight)
{
    // The tee 100 x 50 has a branch height of 100: the outlet ends 100 from the main axis,
    // 42.85 beyond the edge; the existing edge opens between the outlet's edges.
    Point3d a(1000, 0, 0), out;
    ASSERT_EQ(m_ctx->drawBranchTee(a, {1000, 800, 0}, 4, out), 1);
    EXPECT_TRUE(out.isEqualTo({1000, 100, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(hasEdge({1000 - 30.15, 57.15, 0}, {1000 - 30.15, 100, 0}));
    EXPECT_TRUE(hasEdge({0, 57.15, 0}, {1000 - 30.15, 57.15, 0})) << "the edge is broken";
    EXPECT_TRUE(hasEdge({1000 + 30.15, 57.15, 0}, {2000, 57.15, 0}));

    // Without a tee record (DN 100 on DN 100) the outlet reaches the half width beyond.
    m_ctx->m_dnIn = 100;
    Point3d b(1500, 0, 0);
    ASSERT_EQ(m_ctx->drawBranchTee(b, {1500, -800, 0}, 4, out), 1);
    EXPECT_TRUE(out.isEqualTo({1500, -114.3, 0}, host::geom::Tol(1e-6, 1e-6)));
}

TEST_F(PipeBranch, OutletsOutOfThePlanNeedTheEdgeTheBranchCrosses)
{
    // The run's neighbour lies inside the pipe: neither edge is met on the way, the user gives
    // the half width, and still no edge line lies along the branch.
    const std::size_t before = all<Entity>().size();
    for (int type : {3, 5}) {
        SCOPED_TRACE(type);
        ed().commandLine().appendScript({"57.15"}, "test");
        Point3d a(1000, 0, 0), out(7, 7, 7);
        EXPECT_EQ(m_ctx->drawBranchTee(a, {1000, 20, 0}, type, out), 0);
        EXPECT_TRUE(out.isEqualTo({7, 7, 7}));
        EXPECT_EQ(all<Entity>().size(), before) << "nothing is drawn";
    }
    // With the edge on its way the outlet going up opens the edge between F1 and F2.
    Point3d a(1000, 0, 0), out;
    ASSERT_EQ(m_ctx->drawBranchTee(a, {1000, 800, 0}, 5, out), 1);
    EXPECT_TRUE(out.isEqualTo({1000, 76, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_TRUE(hasEdge({0, 57.15, 0}, {1000 - 30.15, 57.15, 0}));
    EXPECT_TRUE(hasEdge({1000 + 30.15, 57.15, 0}, {2000, 57.15, 0}));
}

TEST_F(PipeRun, AFailedStartEndsTheRun)
{
    // A T-piece at the start on a plain line, whose edge the user does not give: the run ends
    // there instead of going on from a point the T-piece never gave.
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    ADS_LINECLASS axis({0, 0, 0}, {1000, 0, 0});
    axis.Make();
    ASSERT_EQ(run({"ROHR", "TSeite", "500,0", "", "500,800", ""}), 0);
    EXPECT_EQ(all<Entity>().size(), 1u);
    // A reducer without a record for its sizes does the same, and the command has failed.
    define("ROHR_DNOUT", 100, 3);
    m_messages.clear();
    EXPECT_EQ(run({"ROHR", "RKonz", "0,500", "1000,500"}), 1);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages[0], "Fehler beim Lesen der Reduzierungsdaten!");
    EXPECT_EQ(edges(), 0);
}

// A material file that is missing, has no header or a number the drawing cannot use ends ROHR
// as failed, with the message naming the file, before anything is drawn.
TEST_F(PipeRun, ABrokenMaterialFileFailsTheCommandWithItsReason)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "Fehler beim Lesen der Rohrmaterialdatei 'DIN2448.rmd'!"},
        {"BEZEICHNUNG:ohne Kopf:\n", "Fehler beim Lesen der Rohrmaterialdatei 'DIN2448.rmd'!"},
        {std::string(kMaterial).replace(std::string(kMaterial).find("60.3"), 4, "1e300"),
         "DIN2448.rmd, Zeile 10: \"1e300\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        if (text.empty())
            std::filesystem::remove(m_materials / "2D-Rohr" / "DIN2448.rmd");
        else
            writeMaterial("DIN2448.rmd", text);
        const std::size_t before = ed().commandLine().transcript().size();
        EXPECT_EQ(run({"ROHR"}), 1);
        std::string said;
        for (std::size_t i = before; i < ed().commandLine().transcript().size(); ++i)
            said += ed().commandLine().transcript()[i] + "\n";
        EXPECT_NE(said.find(message), std::string::npos) << said;
        EXPECT_EQ(all<Entity>().size(), 0u);
    }
}

TEST_F(PipeRun, FlangedSpoolNeedsRoomForBothFlanges)
{
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    // Flanges of length 80 at both points, the straight between them.
    ASSERT_EQ(run({"ROHR", "PStutzen", "0,0", "500,0"}), 0);
    std::vector<Point3d> flanges;
    for (ObjectId id : all<BlockReference>()) {
        ObjectPtr<BlockReference> flange(id);
        EXPECT_EQ(flange->blockName(), "S_FL100_6");
        flanges.push_back(flange->position());
    }
    ASSERT_EQ(flanges.size(), 2u);
    EXPECT_TRUE(hasEdge({80, 57.15, 0}, {420, 57.15, 0}));
    EXPECT_TRUE(hasEdge({80, -57.15, 0}, {420, -57.15, 0}));
    // 2 x 80 is enough, 159 is not.
    EXPECT_EQ(run({"ROHR", "PStutzen", "0,1000", "160,1000"}), 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(all<BlockReference>().size(), 4u);
    EXPECT_EQ(run({"ROHR", "PStutzen", "0,2000", "159,2000"}), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Länge für Flanschenpaßstück unzureichend!");
    EXPECT_EQ(all<BlockReference>().size(), 4u);
}

TEST_F(PipeRun, ReducingSpoolPutsTheLargerFlangeFirst)
{
    // The shipped material: DN 80 flanges are 42 long, DN 100 ones 45, the reducer 100/80 102.
    std::ifstream shipped(shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd", std::ios::binary);
    std::ostringstream material;
    material << shipped.rdbuf();
    writeMaterial("DIN2448.rmd", material.str());
    define("ROHR_DNIN", 80, 3);
    define("ROHR_DNOUT", 100, 3);
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    // The end DN is the larger: the DN 100 flange goes to the "nach Punkt" point, the straight
    // runs from 1000 - 45 to 42 + 102 and the reducer stands at 144, turned to point at 0.
    ASSERT_EQ(run({"ROHR", "RStutzen", "0,0", "1000,0"}), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    std::map<std::string, std::vector<Point3d>> blocks;
    double reducerRotation = -1;
    for (ObjectId id : all<BlockReference>()) {
        ObjectPtr<BlockReference> reference(id);
        blocks[reference->blockName()].push_back(reference->position());
        if (reference->blockName() == "S_REDK80_100")
            reducerRotation = reference->rotation();
    }
    ASSERT_EQ(blocks["S_FL100_6"].size(), 1u);
    EXPECT_TRUE(blocks["S_FL100_6"][0].isEqualTo({1000, 0, 0}));
    ASSERT_EQ(blocks["S_FL80_6"].size(), 1u);
    EXPECT_TRUE(blocks["S_FL80_6"][0].isEqualTo({0, 0, 0}));
    ASSERT_EQ(blocks["S_REDK80_100"].size(), 1u);
    EXPECT_TRUE(blocks["S_REDK80_100"][0].isEqualTo({144, 0, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_NEAR(reducerRotation, 3.14159265358979323846 / 2, 1e-9);
    EXPECT_TRUE(hasEdge({955, 57.15, 0}, {144, 57.15, 0}));
    // 188 is shorter than 102 + 42 + 45.
    m_messages.clear();
    EXPECT_EQ(run({"ROHR", "RStutzen", "0,500", "188,500"}), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Länge für Flanschenpaßstück unzureichend!");
}

TEST_F(PipeRun, NozzleGivesTheUsersSnapsBackBeforeItDraws)
{
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    ASSERT_TRUE(ed().sysVars().set("OSMODE", 33).ok());
    // End point first, then the start and the saddle diameter 0: a plain stub whose flange
    // (length 80) stands at the end point.
    ASSERT_EQ(run({"ROHR", "STutzen", "Vertauschen", "0,500", "0,0", "0"}), 0);
    const auto refs = all<BlockReference>();
    ASSERT_EQ(refs.size(), 1u);
    ObjectPtr<BlockReference> flange(refs[0]);
    EXPECT_TRUE(flange->position().isEqualTo({0, 500, 0}));
    EXPECT_NEAR(flange->rotation(), 0.0, 1e-9);
    flange.close();
    EXPECT_TRUE(hasEdge({57.15, 0, 0}, {57.15, 420, 0}));
    EXPECT_EQ(ed().sysVars().getInt("OSMODE").value_or(-1), 33);
}

TEST(PipeTakeOver, BlockNamesGiveTheirSizes)
{
    struct Row {
        const char* name;
        int dnIn, dnOut, pn;
    } rows[] = {
        {"S_FLT100_16", 100, 100, 16},
        {"S_FL50_6", 50, 50, 6},
        {"s_fl65_10", 65, 65, 10},
        {"S_KA150", 150, 150, 0},
        {"S_REDK100_80", 100, 80, 0},
        {"S_REDE125_65", 125, 65, 0},
        {"V_AV1100_16_250_VL", 100, 100, 0},
        {"V_P__50_6_300_VL", 50, 50, 0},
        {"V_WMZ32_10_200_RL", 32, 32, 0},
        {"FLAGGE", -1, -1, 0},
        {"S_FL", -1, -1, 0},
        {"", -1, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto sizes = plantools::pipes2d::sizesFromBlockName(r.name);
        EXPECT_EQ(sizes.dnIn, r.dnIn);
        EXPECT_EQ(sizes.dnOut, r.dnOut);
        EXPECT_EQ(sizes.pn, r.pn);
    }
}

TEST_F(PipeRun, LabelsTakeTheSizeOfThePickedPartAndTheTableLabel)
{
    writeMaterial("DIN2448.rmd",
                  std::string(kMaterial).replace(std::string(kMaterial).find("6:50:100:"), 9,
                                                 "6:20_3/4\":25:50:100:"));
    define("TEXTHOEHE", 2.5, 3);
    define("TEXTFARBE", 3, 3);
    define("MASSSTAB", 50.0, 0);
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    ASSERT_EQ(run({"ROHR", "FSeitlich", "0,0", "1000,0", "ROhr"}), 0);
    CPipeContext context;
    ASSERT_EQ(context.openMaterialFile(), 1);
    EXPECT_EQ(plantools::pipes2d::dnLabelText(context, 20, 6), "3/4\"");
    EXPECT_EQ(plantools::pipes2d::dnLabelText(context, 25, 6), "DN25");
    EXPECT_EQ(plantools::pipes2d::dnLabelText(context, 25, 16), "");

    // Picking the flange at 0,0 takes DN 100 and PN 6; the label goes to 100,200 unturned, then
    // the script ends the labelling.
    define("ROHR_DNIN", 50, 3);
    define("ROHR_PNIN", 10, 3);
    run({"ROHR", "BEschriften", "0,0", "100,200", ""});
    EXPECT_EQ(m_store->getInt("ROHR_DNIN"), 100);
    EXPECT_EQ(m_store->getInt("ROHR_PNIN"), 6);
    const auto texts = all<Text>();
    ASSERT_EQ(texts.size(), 1u);
    ObjectPtr<Text> label(texts[0]);
    EXPECT_EQ(label->textString(), "DN100");
    EXPECT_TRUE(label->position().isEqualTo({100, 200, 0}));
    EXPECT_DOUBLE_EQ(label->height(), 125.0);
    EXPECT_EQ(label->lineWeight(), 25);
    EXPECT_EQ(label->colorIndex(), 3);
    EXPECT_DOUBLE_EQ(label->rotation(), 0.0);
    label.close();

    // A text height whose tenths no int holds gives the label no line weight of its own.
    define("TEXTHOEHE", 3e8, 3);
    run({"ROHR", "BEschriften", "0,0", "300,200", ""});
    const auto after = all<Text>();
    ASSERT_EQ(after.size(), 2u);
    int placed = 0;
    for (ObjectId id : after) {
        if (ObjectPtr<Text> text(id); text->position().isEqualTo({300, 200, 0})) {
            EXPECT_EQ(text->lineWeight(), 0);
            ++placed;
        }
    }
    EXPECT_EQ(placed, 1);
}

} // namespace
