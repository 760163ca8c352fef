// cadhost drawing 2D steel pipe runs with ROHR: bends at the corners, a cap, a T-piece into a
// drawn straight and a reducer, each pass one undo step, and a run cancelled in a pass.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

struct RunSeg {
    Point3d a, b;
};
struct RunRef {
    std::string name;
    Point3d at;
    double rotation;
};

struct Contents {
    std::vector<RunSeg> edges; // lines with the pipe mark
    std::vector<RunSeg> lines; // other lines
    std::vector<std::pair<Point3d, double>> arcs;
    std::vector<RunRef> blocks;

    bool hasEdge(const Point3d& a, const Point3d& b) const { return has(edges, a, b); }
    bool hasLine(const Point3d& a, const Point3d& b) const { return has(lines, a, b); }
    bool hasArc(const Point3d& centre, double radius) const
    {
        for (const auto& [c, r] : arcs)
            if (c.distanceTo(centre) < 1e-6 && std::fabs(r - radius) < 1e-6)
                return true;
        return false;
    }
    const RunRef* block(const std::string& name) const
    {
        for (const RunRef& r : blocks)
            if (r.name == name)
                return &r;
        return nullptr;
    }

private:
    static bool has(const std::vector<RunSeg>& segs, const Point3d& a, const Point3d& b)
    {
        for (const RunSeg& s : segs)
            if ((s.a.distanceTo(a) < 1e-6 && s.b.distanceTo(b) < 1e-6) ||
                (s.a.distanceTo(b) < 1e-6 && s.b.distanceTo(a) < 1e-6))
                return true;
        return false;
    }
};

Contents runContents(const fs::path& path)
{
    Contents c;
    auto db = readDrawing(path);
    EXPECT_TRUE(db) << path;
    if (!db)
        return c;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<Line> line(id); line)
            (line->hasXData("TARVEX") ? c.edges : c.lines).push_back({line->start(), line->end()});
        else if (ObjectPtr<Arc> arc(id); arc)
            c.arcs.emplace_back(arc->center(), arc->radius());
        else if (ObjectPtr<BlockReference> ref(id); ref)
            c.blocks.push_back({ref->blockName(), ref->position(), ref->rotation()});
    }
    return c;
}

// Runs the script on a new drawing into folder/out.dxf; the script chooses the medium. "@DIR@" in
// the script stands for the folder.
CadhostResult runOnNewDrawing(const TempFolder& folder, const std::string& scriptName)
{
    std::string script = readText(scriptPath(scriptName));
    for (std::size_t at = script.find("@DIR@"); at != std::string::npos;
         at = script.find("@DIR@", at))
        script.replace(at, 5, folder.path().string());
    return runCadhost(folder, script, {"-o", (folder / "out.dxf").string()});
}

double normalised(double angle)
{
    const double full = 2 * std::numbers::pi;
    return std::fmod(std::fmod(angle, full) + full, full);
}

// DN 50: outer diameter 60.3 (edges 30.15 beside the axis), bend radius 76, cap height 38.
// DN 32: outer diameter 42.4 (edges 21.2 beside the axis).
constexpr double kR50 = 30.15;
constexpr double kR32 = 21.2;

TEST(PipeRunSuite, RunWithBendsCapTeeAndReducerIsTakenBackAPassAtATime)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    const CadhostResult result = runOnNewDrawing(folder, "pipe_run.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Rohrkante")) << "the drawn pipe's edge is found by the ray";

    const Contents full = runContents(folder / "full.dxf");
    // The bends round (1924,76) and (2076,1424): axis, inner and outer arcs.
    for (const Point3d& centre : {Point3d(1924, 76, 0), Point3d(2076, 1424, 0)})
        for (double radius : {76.0, 76 - kR50, 76 + kR50}) {
            SCOPED_TRACE(testing::Message() << centre.x << " r " << radius);
            EXPECT_TRUE(full.hasArc(centre, radius));
        }
    // The straights between start, bends and cap; the first one's lower edge is open where the
    // branch leaves it.
    EXPECT_TRUE(full.hasEdge({0, kR50, 0}, {1924, kR50, 0}));
    EXPECT_TRUE(full.hasEdge({0, -kR50, 0}, {1000 - kR32, -kR50, 0}));
    EXPECT_TRUE(full.hasEdge({1000 + kR32, -kR50, 0}, {1924, -kR50, 0}));
    EXPECT_TRUE(full.hasEdge({2000 - kR50, 76, 0}, {2000 - kR50, 1424, 0}));
    EXPECT_TRUE(full.hasEdge({2000 + kR50, 76, 0}, {2000 + kR50, 1424, 0}));
    EXPECT_TRUE(full.hasEdge({2076, 1500 + kR50, 0}, {3962, 1500 + kR50, 0}));
    EXPECT_TRUE(full.hasEdge({2076, 1500 - kR50, 0}, {3962, 1500 - kR50, 0}));
    // The cap: its base 38 before the last point, facing along the run.
    const RunRef* cap = full.block("S_KA50");
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->at.isEqualTo({3962, 1500, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_NEAR(normalised(cap->rotation), 0.0, 1e-9);
    // The T-piece: without a tee entry for 50 x 32 its outlet reaches the half width (30.15)
    // beyond the edge, to y = -60.3; the run's straight goes on from there to its end point.
    for (double x : {1000 - kR32, 1000 + kR32}) {
        EXPECT_TRUE(full.hasEdge({x, -kR50, 0}, {x, -2 * kR50, 0})) << x;
        EXPECT_TRUE(full.hasEdge({x, -2 * kR50, 0}, {x, -800, 0})) << x;
    }
    // The concentric reducer 50 x 32 (length 76) at the run's start, turned onto the run; the
    // DN 32 straight follows from its small end.
    const RunRef* reducer = full.block("S_REDK50_32");
    ASSERT_NE(reducer, nullptr);
    EXPECT_TRUE(reducer->at.isEqualTo({3000, -1000, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_NEAR(normalised(reducer->rotation), 1.5 * std::numbers::pi, 1e-9);
    EXPECT_TRUE(full.hasEdge({3076, -1000 + kR32, 0}, {4000, -1000 + kR32, 0}));
    EXPECT_TRUE(full.hasEdge({3076, -1000 - kR32, 0}, {4000, -1000 - kR32, 0}));
    EXPECT_EQ(independentCheck(folder / "full.dxf"), "");

    // The fills are shown, and lie behind the outlines: a pick on an edge or a bend's arc, read
    // back from the file, finds the outline and not the fill drawn over it.
    {
        auto db = readDrawing(folder / "full.dxf");
        ASSERT_TRUE(db);
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
        int shownFills = 0;
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<Hatch> hatch(id); hatch) {
                ObjectPtr<LayerTableRecord> layer(hatch->layerId());
                shownFills += layer && !layer->isFrozen() && !layer->isOff() ? 1 : 0;
            }
        EXPECT_GT(shownFills, 4);
        const double diagonal = (76 + kR50) * std::numbers::sqrt2 / 2;
        const struct {
            Point3d at;
            const char* kind;
        } picks[] = {
            {{500, kR50, 0}, "AcDbLine"},
            {{500, -kR50, 0}, "AcDbLine"},
            {{2000 - kR50, 700, 0}, "AcDbLine"},
            {{3000, 1500 - kR50, 0}, "AcDbLine"},
            {{1000 - kR32, -400, 0}, "AcDbLine"},
            {{3500, -1000 + kR32, 0}, "AcDbLine"},
            {{1924 + diagonal, 76 - diagonal, 0}, "AcDbArc"},
        };
        for (const auto& pick : picks) {
            SCOPED_TRACE(testing::Message() << pick.at.x << "," << pick.at.y);
            const auto found = host::editor::entityAtPoint(*db, pick.at, 1e-3, nullptr);
            ASSERT_TRUE(found.has_value());
            ObjectPtr<Entity> e(*found);
            ASSERT_TRUE(e);
            EXPECT_STREQ(e->className(), pick.kind);
        }
    }

    // U takes back the last pass (the reducer run's straight), then the one before (the
    // reducer), and leaves the earlier runs.
    const Contents once = runContents(folder / "undo1.dxf");
    EXPECT_FALSE(once.hasEdge({3076, -1000 + kR32, 0}, {4000, -1000 + kR32, 0}));
    EXPECT_NE(once.block("S_REDK50_32"), nullptr);
    EXPECT_EQ(once.edges.size() + 2, full.edges.size());
    const Contents twice = runContents(out);
    EXPECT_EQ(twice.block("S_REDK50_32"), nullptr);
    EXPECT_EQ(twice.edges.size(), once.edges.size());
    EXPECT_NE(twice.block("S_KA50"), nullptr);
    EXPECT_TRUE(twice.hasEdge({1000 - kR32, -2 * kR50, 0}, {1000 - kR32, -800, 0}));
    EXPECT_EQ(independentCheck(out), "");

    // The independent reader draws the run with its bends, tee and cap.
    checkDrawingAndPicture(folder / "full.dxf", "pipe_run.png");
}

TEST(PipeRunSuite, ACancelledPassLeavesNoUndoGroupOpen)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    const CadhostResult result = runOnNewDrawing(folder, "pipe_run_cancel.scr");
    EXPECT_EQ(result.status, 1) << "the cancel counts as a failed command";
    EXPECT_TRUE(result.hasLine("*Cancel*")) << result.transcript;

    const Contents c = runContents(out);
    // The first bend and the straight before it stay; the cancelled pass drew nothing.
    EXPECT_TRUE(c.hasArc({1924, 76, 0}, 76));
    EXPECT_TRUE(c.hasEdge({0, kR50, 0}, {1924, kR50, 0}));
    EXPECT_EQ(c.edges.size(), 2u);
    // U took back the second line only: the lines were steps of their own.
    EXPECT_TRUE(c.hasLine({0, -500, 0}, {100, -500, 0}));
    EXPECT_FALSE(c.hasLine({0, -600, 0}, {100, -600, 0}));
    EXPECT_EQ(independentCheck(out), "");
}

} // namespace

TEST(PipeRunSuite, ValveSetIntoAPipeAndAComposedManifoldDrawn)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    // The parts list goes to the temporary folder: this test's own.
    const char* oldTemp = std::getenv("TMPDIR");
    const std::string savedTemp = oldTemp ? oldTemp : "";
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    const CadhostResult result = runOnNewDrawing(folder, "manifold.scr");
    if (oldTemp)
        ::setenv("TMPDIR", savedTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const Contents c = runContents(out);

    // The valve: along the picked line, which runs from the run's end back to its start, so
    // the weld-neck flanges stand at 1000 and 1000 - 232, the part from 999; the pipe's edges
    // end at the flanges' outer faces, 38 beyond them.
    int flanges = 0;
    for (const RunRef& r : c.blocks)
        if (r.name == "S_FL50_6" && std::fabs(r.at.y + 1500) < 1e-6) {
            ++flanges;
            EXPECT_TRUE(std::fabs(r.at.x - 1000) < 1e-6 || std::fabs(r.at.x - 768) < 1e-6)
                << r.at.x;
        }
    EXPECT_EQ(flanges, 2) << result.transcript;

    const RunRef* valve = c.block("V_AV150_6_230_VL");
    ASSERT_NE(valve, nullptr);
    EXPECT_TRUE(valve->at.isEqualTo({999, -1500, 0}, host::geom::Tol(1e-6, 1e-6)));
    EXPECT_NEAR(normalised(valve->rotation), std::numbers::pi / 2, 1e-9);
    for (double y : {-1500 + kR50, -1500 - kR50}) {
        EXPECT_TRUE(c.hasEdge({0, y, 0}, {730, y, 0})) << y;
        EXPECT_TRUE(c.hasEdge({1038, y, 0}, {2000, y, 0})) << y;
    }
    for (const RunSeg& e : c.edges)
        EXPECT_FALSE(std::fabs(e.a.y + 1500) < 40 && std::min(e.a.x, e.b.x) < 1000 &&
                     std::max(e.a.x, e.b.x) > 768)
            << e.a.x << " " << e.b.x;

    // The manifold: compact 120 x 120 (the first type that carries both circuits' 140 kW), on
    // consoles 400 high; edge distance 120 and the DN 50 pitch 70 + 150 + 70 = 290, so the
    // body runs from 1000 to 2110 and the sockets stand at 1120, 1410, 1700 and 1990.
    EXPECT_TRUE(c.hasLine({1000, 520, 0}, {2110, 520, 0}) ||
                c.hasLine({2110, 520, 0}, {1000, 520, 0}));
    EXPECT_TRUE(c.hasLine({1000, 400, 0}, {2110, 400, 0}));
    // Level 0 at 230 / 2 + 150 + 2 = 267 above the body: the valves from 267 - 115 = 152.
    int valves = 0, pumps = 0;
    for (const RunRef& r : c.blocks) {
        if (r.name == "V_AV150_6_230_VL" || r.name == "V_AV150_6_230_RL") {
            if (std::fabs(r.at.y - 672) < 1e-6)
                ++valves;
        } else if (r.name == "V_P__50_6_300_VL") {
            // Level 1 at 267 + 150 + 115 + 78 + 4 = 614: the pump from 614 - 150 = 464.
            EXPECT_NEAR(r.at.y, 520 + 464, 1e-6);
            EXPECT_TRUE(std::fabs(r.at.x - 1120) < 1e-6 || std::fabs(r.at.x - 1700) < 1e-6);
            ++pumps;
        }
    }
    EXPECT_EQ(valves, 4);
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(independentCheck(out), "");

    // The file holds the composition as saved, before the rename; the setting names it. The
    // type 120 x 120 carries 250 kW and sockets up to DN 80; the larger side, the flow, has
    // 40 + 30 kW; the spindle is 267 + 347 + 352 high.
    const std::string ver = readText(folder / "heizung.ver");
    EXPECT_EQ(ver.rfind("VERTEILER:\nKompaktverteiler:1:0:0:6:120:120:80:70.00:250.00:20.00:1.00:"
                        "400:966.00:0:2\n",
                        0),
              0u)
        << ver;
    EXPECT_NE(ver.find("STUTZENABST\xC4NDE:120:290:290:290:120:0:\n"), std::string::npos) << ver;
    EXPECT_NE(
        ver.find("Heizkreis 2 Vorlauf:50:6:30.00:0\nBAUTEILE:\nAbsperrventil F1:50:6:230:0:0\n"
                 "Pumpe:50:6:300:0:0\nENDE_BAUTEILE:\n"),
        std::string::npos)
        << ver;
    EXPECT_EQ(ver.find("Heizkreis 3"), std::string::npos);
    EXPECT_TRUE(result.hasLine((folder / "heizung.ver").string())) << result.transcript;

    // The parts list, written after the reload: level 0 at 267 and 1 at 614 with a top of 352
    // give a spindle of 966; the valves stand from 150 to 384, the pumps from 462 to 766; DN 50
    // flanges are 38 long, welds 2.
    // A file of the user's own in the temporary folder, as the symbol parts list: no fixed name
    // another user could put a link in place of.
    const std::string opened =
        "Öffnen: " + (folder / ("tarvex-" + std::to_string(::getuid()))).string() + "/Verteiler-";
    const std::size_t shown = result.transcript.find(opened);
    ASSERT_NE(shown, std::string::npos) << result.transcript;
    const std::size_t name = shown + std::string("Öffnen: ").size();
    const fs::path listFile =
        result.transcript.substr(name, result.transcript.find('\n', name) - name);
    EXPECT_EQ(listFile.extension(), ".txt");
    const std::string list = readText(listFile);
    for (const char* line :
         {"\n          1 Kompaktverteiler 120/120\n            L\xE4nge: 990 mm\n",
          "\n            Stutzenaufbau Heizkreis 2 Vorlauf\n",
          "\n       1  1 Verteilerstutzen 150 mm, bestehend aus:"
          "\n            110 mm nahtloses Stahlrohr DN50",
          "\n       2  1 Flanschenpa\xDFst\xFC"
          "ck 78 mm, bestehend aus:",
          "\n       3  1 glattes Rohrende 200 mm, bestehend aus:",
          "\n       5  1 glattes Rohrende 582 mm, bestehend aus:"
          "\n            1 Vorschwei\xDF"
          "flansch DN50, PN6"
          "\n            542 mm nahtloses Stahlrohr DN50\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
    EXPECT_EQ(list.find("Heizkreis 3"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "Verteiler.txt"));

    checkDrawingAndPicture(out, "manifold.png");
}

TEST(PipeRunSuite, PaletteStartsARunAndSpoolAndLabelFollow)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    const CadhostResult result = runOnNewDrawing(folder, "pipe_palette.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const Contents c = runContents(out);
    // DN 80 (outer diameter 88.9, edges 44.45 beside the axis) with 80 of insulation: its outline
    // 124.45 beside the axis, closed across at the ends.
    for (double y : {3000 - 44.45, 3000 + 44.45})
        EXPECT_TRUE(c.hasEdge({0, y, 0}, {1000, y, 0})) << y;
    for (double y : {3000 - 124.45, 3000 + 124.45})
        EXPECT_TRUE(c.hasLine({0, y, 0}, {1000, y, 0})) << y;
    EXPECT_TRUE(c.hasLine({1000, 3000 - 124.45, 0}, {1000, 3000 + 124.45, 0}));
    // The spool: flanges facing outwards at both points, the straight from 42 to 958 between
    // their necks, the insulation closed across at its ends.
    std::vector<const RunRef*> flanges;
    for (const RunRef& r : c.blocks)
        if (r.name == "S_FL80_6")
            flanges.push_back(&r);
    ASSERT_EQ(flanges.size(), 2u);
    EXPECT_TRUE(flanges[0]->at.isEqualTo({0, 4000, 0}));
    EXPECT_NEAR(normalised(flanges[0]->rotation), std::numbers::pi / 2, 1e-9);
    EXPECT_TRUE(flanges[1]->at.isEqualTo({1000, 4000, 0}));
    EXPECT_NEAR(normalised(flanges[1]->rotation), 3 * std::numbers::pi / 2, 1e-9);
    for (double y : {4000 - 44.45, 4000 + 44.45})
        EXPECT_TRUE(c.hasEdge({42, y, 0}, {958, y, 0})) << y;
    for (double y : {4000 - 124.45, 4000 + 124.45})
        EXPECT_TRUE(c.hasLine({42, y, 0}, {958, y, 0})) << y;
    for (double x : {42.0, 958.0})
        EXPECT_TRUE(c.hasLine({x, 4000 - 124.45, 0}, {x, 4000 + 124.45, 0})) << x;

    // The label: the flange's DN from its name, 2.5 high on paper, so 125 at the new drawing's
    // scale 1:50, lineweight 25; the pipes are filled.
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    int labels = 0, hatches = 0;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        hatches += ObjectPtr<Hatch>(id) ? 1 : 0;
        if (ObjectPtr<Text> text(id); text) {
            ++labels;
            EXPECT_EQ(text->textString(), "DN80");
            EXPECT_TRUE(text->position().isEqualTo({500, 4300, 0}));
            EXPECT_DOUBLE_EQ(text->height(), 2.5 * 50);
            EXPECT_DOUBLE_EQ(text->rotation(), 0.0);
            EXPECT_EQ(text->lineWeight(), 25);
        }
    }
    EXPECT_EQ(labels, 1);
    EXPECT_GT(hatches, 0);
    EXPECT_TRUE(result.hasLine("80.0")) << result.transcript;
    checkDrawingAndPicture(out, "palette_run.png");
}

namespace {

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PipeRunSuite, AManifoldOpenedAgainIsReadBackAndAnUnreadOneNeverOverwritten)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    std::ofstream(folder / "kaputt.ver", std::ios::binary) << "STUTZEN:\nS1:50:6:10.00:0\n";
    const std::string unread = bytesOf(folder / "kaputt.ver");
    const CadhostResult result = runOnNewDrawing(folder, "manifold_reopen.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // Saved twice from the same composition, then opened and closed unchanged: the file the
    // dialog kept is what was saved.
    const std::string saved = bytesOf(folder / "kopie.ver");
    ASSERT_NE(saved.find("Heizkreis 1 Vorlauf:50:6:40.00:0\nBAUTEILE:\n"), std::string::npos)
        << saved;
    EXPECT_EQ(bytesOf(folder / "zwei.ver"), saved);

    // What was read back is drawn: the valves of both sockets and the flow socket's pump.
    const Contents c = runContents(out);
    int valves = 0, pumps = 0;
    for (const RunRef& r : c.blocks) {
        if ((r.name == "V_AV150_6_230_VL" || r.name == "V_AV150_6_230_RL") && r.at.y > 5000)
            ++valves;
        if (r.name == "V_P__50_6_300_VL" && r.at.y > 5000)
            ++pumps;
    }
    EXPECT_EQ(valves, 2) << result.transcript;
    EXPECT_EQ(pumps, 1);
    EXPECT_FALSE(result.hasLine("Keine Verteilerdaten vorhanden!")) << result.transcript;
    EXPECT_EQ(independentCheck(out), "");

    // The file that could not be read is named, and stays as it was after an edit and "No".
    EXPECT_TRUE(result.hasLine((folder / "kaputt.ver").string())) << result.transcript;
    EXPECT_TRUE(result.hasLine("Verteileraufbau sichern?")) << result.transcript;
    EXPECT_EQ(bytesOf(folder / "kaputt.ver"), unread);
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"VERTEILERNAME\")\n\"\"\n")) << result.transcript;
}

TEST(PipeRunSuite, SizesAreTakenOverFromADrawnPipeAndFillsComeBack)
{
    TempFolder folder;
    const auto out = folder / "out.dxf";
    const CadhostResult result = runOnNewDrawing(folder, "pipe_takeover.scr");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("keine gerade Rohrachse")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Requires an integer")) << result.transcript;
    // The axis gives DN 80 (PN as it was), the flange PN 16.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"ROHR_DNIN\")\n80\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"ROHR_PNIN\")\n6\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"ROHR_PNIN\")\n16\n")) << result.transcript;

    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    int labels = 0, fillsBelow = 0;
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<Text> text(id); text) {
            ++labels;
            EXPECT_EQ(text->textString(), "DN80");
            EXPECT_TRUE(text->position().isEqualTo({1700, 300, 0}));
        }
        // The run drawn with the fill off has its fills, shown again with their layer.
        if (ObjectPtr<Hatch> hatch(id); hatch) {
            const auto extents = hatch->getGeomExtents();
            if (!extents || extents->maxPoint().y > -1900)
                continue;
            ++fillsBelow;
            ObjectPtr<LayerTableRecord> layer(hatch->layerId());
            ASSERT_TRUE(layer);
            EXPECT_FALSE(layer->isFrozen()) << layer->name();
            EXPECT_FALSE(layer->isOff()) << layer->name();
        }
    }
    EXPECT_EQ(labels, 1);
    EXPECT_GT(fillsBelow, 0);
    EXPECT_EQ(independentCheck(out), "");
}

TEST(PipeRunSuite, ADrawingUnitStoredAsNaNCountsAsNotSet)
{
    // A new user's machine, and a drawing whose stored drawing unit reads as NaN: the medium is
    // chosen and the unit set as a user would, then the stored text is spoilt as a hostile file
    // would have it.
    TempFolder folder;
    TempFolder home;
    const auto withUnit = folder / "unit.dxf";
    CadhostResult result = runCadhostFresh(
        folder, home.path(),
        "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n(tvxsetvar \"ZEICHNUNGSEINHEIT\" 2.5)\n",
        {"-o", withUnit.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    std::string text = readText(withUnit);
    const std::size_t at = text.find("ZEICHNUNGSEINHEIT\n 70\n0\n  3\nD:2.5\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(text.find("D:2.5", at), 5, "D:nan");
    const auto hostile = folder / "nan.dxf";
    std::ofstream(hostile, std::ios::binary) << text;

    const auto out = folder / "out.dxf";
    result = runCadhostFresh(folder, home.path(),
                             "(tvxsetvar \"ROHR_DNIN\" 50)\n(tvxsetvar \"ROHR_DNOUT\" 50)\n"
                             "ROHR\n0,0\n2000,0\n2000,1500\n4000,1500\nKAppe\n",
                             {"-i", hostile.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Drawn as with the unit not set (1): the DN 50 run of the suite's first case.
    const Contents drawn = runContents(out);
    EXPECT_TRUE(drawn.hasEdge({0, kR50, 0}, {1924, kR50, 0}));
    EXPECT_TRUE(drawn.hasEdge({2000 - kR50, 76, 0}, {2000 - kR50, 1424, 0}));
    EXPECT_TRUE(drawn.hasArc({1924, 76, 0}, 76));
    const RunRef* cap = drawn.block("S_KA50");
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->at.isEqualTo({3962, 1500, 0}, host::geom::Tol(1e-6, 1e-6)));
    // No coordinate of the saved drawing is a NaN or an infinity.
    const std::string saved = readText(out);
    for (const char* bad : {"\nnan\n", "\n-nan\n", "\ninf\n", "\n-inf\n"})
        EXPECT_EQ(saved.find(bad), std::string::npos) << bad;
    EXPECT_EQ(independentCheck(out), "");
}
