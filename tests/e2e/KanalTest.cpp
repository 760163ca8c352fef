// cadhost drawing ventilation duct runs with KANAL as a new user would: a rectangular run with a
// right-angled and two 45-degree corners, one element taken back, and a round run going on from
// the stored run end.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

struct KanalEndLine {
    Point3d middle;
    int code = 0;
    double length = 0;
    std::string layer;
};

struct KanalDrawing {
    std::vector<KanalEndLine> endLines;
    std::vector<std::pair<Point3d, double>> arcs;
    std::vector<std::string> hatchLayers;
    std::vector<std::string> texts;
    std::vector<std::string> textLayers;
    std::vector<std::string> outlineLayers;

    int count(const Point3d& middle, int code) const
    {
        int n = 0;
        for (const KanalEndLine& e : endLines)
            n += e.middle.distanceTo(middle) < 1e-6 && e.code == code ? 1 : 0;
        return n;
    }
    // The length of the end line of the code whose middle is the point; -1 when there is none.
    double lengthAt(const Point3d& middle, int code) const
    {
        for (const KanalEndLine& e : endLines)
            if (e.middle.distanceTo(middle) < 1e-6 && e.code == code)
                return e.length;
        return -1.0;
    }
    bool hasArc(const Point3d& centre, double radius) const
    {
        for (const auto& [c, r] : arcs)
            if (c.distanceTo(centre) < 1e-6 && std::fabs(r - radius) < 1e-6)
                return true;
        return false;
    }
};

KanalDrawing readKanalDrawing(const fs::path& path)
{
    KanalDrawing d;
    auto db = readDrawing(path);
    EXPECT_TRUE(db) << path;
    if (!db)
        return d;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<Line> line(id); line) {
            d.outlineLayers.push_back(line->layer());
            int code = 0;
            for (const TypedValue& tv : line->xData("TARVEX"))
                if (tv.code() == 1070)
                    code = static_cast<int>(tv.asInt());
            if (code != 0)
                d.endLines.push_back({Point3d((line->start().x + line->end().x) / 2,
                                              (line->start().y + line->end().y) / 2, 0),
                                      code, line->start().distanceTo(line->end()), line->layer()});
        } else if (ObjectPtr<Arc> arc(id); arc) {
            d.arcs.emplace_back(arc->center(), arc->radius());
        } else if (ObjectPtr<Hatch> hatch(id); hatch) {
            d.hatchLayers.push_back(hatch->layer());
        } else if (ObjectPtr<Text> text(id); text) {
            d.texts.push_back(text->textString());
            d.textLayers.push_back(text->layer());
        }
    }
    return d;
}

Point3d kanalPolar(const Point3d& p, double degrees, double distance)
{
    const double a = degrees * std::numbers::pi / 180;
    return {p.x + distance * std::cos(a), p.y + distance * std::sin(a), 0};
}

TEST(KanalSuite, ARectangularRunWithCornersATakeBackAndARoundRunFromItsEnd)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / "kanal.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("kanal_run.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    const KanalDrawing d = readKanalDrawing(out);

    // Right-angled bend at (4000,0): the centre line's radius is 100 + 250, the leads 50, so the
    // bend reaches 400 along each leg.
    EXPECT_EQ(d.count({0, 0, 0}, 150), 1);
    EXPECT_EQ(d.count({2000, 0, 0}, 150), 2); // the joint of the pieces of 2000 and 1600
    EXPECT_EQ(d.count({3600, 0, 0}, 150), 1);
    EXPECT_EQ(d.count({3600, 0, 0}, 154), 1);
    EXPECT_EQ(d.count({4000, 400, 0}, 154), 1);
    EXPECT_TRUE(d.hasArc({3650, 350, 0}, 100));
    EXPECT_TRUE(d.hasArc({3650, 350, 0}, 600));

    // 45-degree corners: half the inner angle is 67.5 degrees, so the bend reaches
    // 50 + 350 / tan 67.5 along each leg.
    const double reach = 50 + 350 / std::tan(67.5 * std::numbers::pi / 180);
    const Point3d corner3(4000, 3000, 0), corner4(6000, 5000, 0);
    const Point3d s3 = kanalPolar(corner3, 270, reach), e3 = kanalPolar(corner3, 45, reach);
    const Point3d s4 = kanalPolar(corner4, 225, reach), e4 = kanalPolar(corner4, 0, reach);
    // The straight (4000,400)-(4000,2805): a piece of 2000 and one of 405.
    EXPECT_EQ(d.count({4000, 400, 0}, 150), 1);
    EXPECT_EQ(d.count({4000, 2400, 0}, 150), 1);
    EXPECT_EQ(d.count({4000, 2400, 0}, 152), 1);
    EXPECT_EQ(d.count(s3, 152), 1);
    EXPECT_EQ(d.count(s3, 154), 1);
    EXPECT_EQ(d.count(e3, 154), 1);
    EXPECT_EQ(d.count(e3, 150), 1);
    EXPECT_EQ(d.count(kanalPolar(e3, 45, 2000), 150), 1);
    EXPECT_EQ(d.count(kanalPolar(e3, 45, 2000), 152), 1);
    EXPECT_EQ(d.count(s4, 152), 1);
    EXPECT_EQ(d.count(s4, 154), 1);
    EXPECT_EQ(d.count(e4, 154), 1);
    // Both bends turn right about a centre 350 to the right of where their arcs begin.
    EXPECT_TRUE(d.hasArc(kanalPolar(kanalPolar(s3, 90, 50), 0, 350), 100));
    EXPECT_TRUE(d.hasArc(kanalPolar(kanalPolar(s3, 90, 50), 0, 350), 600));
    EXPECT_TRUE(d.hasArc(kanalPolar(kanalPolar(s4, 45, 50), -45, 350), 100));

    // Zurück took the straight to (9000,5000) back: nothing reaches beyond the round run.
    EXPECT_EQ(d.count({9000, 5000, 0}, 150) + d.count({9000, 5000, 0}, 152), 0);

    // The round run goes on from the last bend's end: a straight to the bend at (8000,5000),
    // whose start and end lie 250 from the corner, and a straight up to (8000,7000).
    EXPECT_EQ(d.count(e4, 250), 1);
    EXPECT_EQ(d.count({7750, 5000, 0}, 250), 1);
    EXPECT_EQ(d.count({7750, 5000, 0}, 254), 1);
    EXPECT_EQ(d.count({8000, 5250, 0}, 254), 1);
    EXPECT_EQ(d.count({8000, 5250, 0}, 250), 1);
    EXPECT_EQ(d.count({8000, 7000, 0}, 250), 1);
    for (double radius : {125.0, 250.0, 375.0})
        EXPECT_TRUE(d.hasArc({7750, 5250, 0}, radius)) << radius;

    // Ducts on the drawing layer of the trade and medium, fills on the fill layer, labels on
    // the text layer.
    ASSERT_FALSE(d.endLines.empty());
    for (const KanalEndLine& e : d.endLines) {
        EXPECT_NE(e.layer.find("_L_"), std::string::npos) << e.layer;
        EXPECT_NE(e.layer.find("ZEICHNEN"), std::string::npos) << e.layer;
        EXPECT_NE(e.layer.find("OB"), std::string::npos) << e.layer;
        EXPECT_NEAR(e.length, e.code >= 250 ? 250 : 500, 1e-6);
    }
    EXPECT_FALSE(d.hatchLayers.empty());
    for (const std::string& layer : d.hatchLayers)
        EXPECT_NE(layer.find("SCHRAFF"), std::string::npos) << layer;
    ASSERT_FALSE(d.texts.empty());
    for (const std::string& layer : d.textLayers)
        EXPECT_NE(layer.find("TEXTE"), std::string::npos) << layer;
    EXPECT_NE(std::find(d.texts.begin(), d.texts.end(), "d=250"), d.texts.end());
    EXPECT_NE(std::find(d.texts.begin(), d.texts.end(), "500"), d.texts.end());

    checkDrawingAndPicture(out, "kanal.png");
}

} // namespace

namespace {

TEST(KanalSuite, ATransitionAnOffsetAndABreechesFromTheFittingDialog)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / "kanal-fittings.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("kanal_fittings.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Materialdatei")) << result.transcript;
    const KanalDrawing d = readKanalDrawing(out);

    // The 300 x 300 straight, then the transition of the proposed 500: 300 wide at its inlet,
    // 500 at its outlet, both sides out by 100 (centred, 158).
    EXPECT_DOUBLE_EQ(d.lengthAt({0, 0, 0}, 150), 300);
    EXPECT_DOUBLE_EQ(d.lengthAt({2000, 0, 0}, 158), 300);
    EXPECT_DOUBLE_EQ(d.lengthAt({2500, 0, 0}, 158), 500);
    // The next run goes on from the transition's outlet, 500 wide, to the offset of 500
    // length that moves the duct 200 to the left.
    EXPECT_DOUBLE_EQ(d.lengthAt({2500, 0, 0}, 150), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({3500, 0, 0}, 162), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({4000, 200, 0}, 162), 500);
    // The breeches: the left side straight, outlet 1 (200) from 250 to 50 to the left of the
    // axis, the notch of 50, outlet 2 (250) from 0 to 250 to the right.
    EXPECT_DOUBLE_EQ(d.lengthAt({4000, 200, 0}, 166), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({4500, 350, 0}, 166), 200);
    EXPECT_DOUBLE_EQ(d.lengthAt({4500, 75, 0}, 166), 250);
    // The breeches ended the stored run: the last run starts where it was picked, 200 wide.
    EXPECT_DOUBLE_EQ(d.lengthAt({0, -2000, 0}, 150), 200);
    EXPECT_DOUBLE_EQ(d.lengthAt({1000, -2000, 0}, 150), 200);
    EXPECT_EQ(d.count({4500, 350, 0}, 152) + d.count({4500, 350, 0}, 150), 0);

    checkDrawingAndPicture(out, "kanal-fittings.png");
}

} // namespace

namespace {

// The blocks of the model space: name and insertion point.
std::vector<std::pair<std::string, Point3d>> kanalPartBlocks(const fs::path& path)
{
    std::vector<std::pair<std::string, Point3d>> out;
    auto db = readDrawing(path);
    if (!db)
        return out;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<BlockReference> ref(id); ref)
            out.emplace_back(ref->blockName(), ref->position());
    return out;
}

TEST(KanalSuite, InlinePartsInsertedIntoAStraightDuctCutItWhereTheUserSays)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / "kanal-parts.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("kanal_parts.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Einbauteil paßt nicht in diesen geraden Kanal!"))
        << result.transcript;
    const KanalDrawing d = readKanalDrawing(out);

    // The damper: 400 long, its middle 1500 from the duct's start, so from 1300 to 1700.
    EXPECT_EQ(d.count({1300, 0, 0}, 199), 1);
    EXPECT_EQ(d.count({1700, 0, 0}, 199), 1);
    // The straight before it, 1300 long, and the rest of the one after it.
    EXPECT_EQ(d.count({0, 0, 0}, 150), 1);
    EXPECT_EQ(d.count({1300, 0, 0}, 150), 1);
    EXPECT_EQ(d.count({1700, 0, 0}, 152), 1);
    // The flow controller, 300 long, its far edge 300 from the duct's end: 2400 to 2700, with
    // straights of 700 and 300 beside it.
    EXPECT_EQ(d.count({2400, 0, 0}, 199), 1);
    EXPECT_EQ(d.count({2700, 0, 0}, 199), 1);
    EXPECT_EQ(d.count({2400, 0, 0}, 152), 1);
    EXPECT_EQ(d.count({2700, 0, 0}, 152), 1);
    EXPECT_EQ(d.count({3000, 0, 0}, 152), 1);
    // Nothing left of the straight of 3000 nor of the refused fire damper.
    EXPECT_EQ(d.count({3000, 0, 0}, 150), 0);
    for (const KanalEndLine& e : d.endLines)
        EXPECT_NEAR(e.length, 500, 1e-6);

    const auto blocks = kanalPartBlocks(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].first, "JK");
    EXPECT_TRUE(blocks[0].second.isEqualTo({1500, 0, 0}));
    EXPECT_EQ(blocks[1].first, "VSR");
    EXPECT_TRUE(blocks[1].second.isEqualTo({2550, 0, 0}));
    // The label of the start: width and height.
    EXPECT_NE(std::find(d.texts.begin(), d.texts.end(), "500"), d.texts.end());
    EXPECT_NE(std::find(d.texts.begin(), d.texts.end(), "300"), d.texts.end());

    checkDrawingAndPicture(out, "kanal-parts.png");

    // The damper's block holds a hatch bounded by arcs. The drawing reopened with -i alone needs
    // no repair, so the user's edit is saved back into it, hatch edges and all.
    const CadhostResult edited =
        runCadhostFresh(folder, home.path(), "LINE\n0,5000\n100,5000\n\n", {"-i", out.string()});
    ASSERT_EQ(edited.status, 0) << edited.transcript << edited.errors;
    EXPECT_FALSE(edited.hasLine("repair")) << edited.transcript;
    auto reopened = readDrawing(out);
    ASSERT_NE(reopened, nullptr);
    int drawnLines = 0;
    {
        ObjectPtr<BlockTableRecord> space(reopened->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Line> line(id); line.ok() && line->startPoint().isEqualTo({0, 5000, 0}) &&
                                          line->endPoint().isEqualTo({100, 5000, 0}))
                ++drawnLines;
    }
    EXPECT_EQ(drawnLines, 1) << "the edit was saved";
    bool arcEdge = false;
    {
        ObjectPtr<BlockTableRecord> space(reopened->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<BlockReference> ref(id);
            if (!ref.ok() || ref->blockName() != "JK")
                continue;
            ObjectPtr<BlockTableRecord> jk(ref->blockTableRecord());
            ASSERT_TRUE(jk.ok());
            for (ObjectId part : jk->entityIds())
                if (ObjectPtr<Hatch> hatch(part); hatch.ok())
                    for (const HatchLoop& loop : hatch->loops())
                        for (const HatchEdge& edge : loop.edges)
                            arcEdge = arcEdge || edge.kind == HatchEdgeKind::Arc;
        }
    }
    EXPECT_TRUE(arcEdge) << "the damper's hatch keeps its arc edges";
    EXPECT_EQ(independentCheck(out), "");
}

} // namespace

namespace {

// The block references of the model space with their rotation.
struct KanalInsert {
    std::string name;
    Point3d at;
    double rotation = 0;
};

std::vector<KanalInsert> kanalInserts(const fs::path& path)
{
    std::vector<KanalInsert> out;
    auto db = readDrawing(path);
    if (!db)
        return out;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<BlockReference> ref(id); ref)
            out.push_back({ref->blockName(), ref->position(), ref->rotation()});
    return out;
}

TEST(KanalSuite, ATeeInsertedIntoAStraightAndFlexibleDuctsAlongPickedPaths)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / "kanal-tee-flex.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("kanal_tee_flex.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    EXPECT_TRUE(result.hasLine("T-Stück paßt nicht in diesen geraden Kanal!")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Ungültiges Kanalmaß!")) << result.transcript;
    const KanalDrawing d = readKanalDrawing(out);

    // The T-piece: 2 x 50 + 500 = 600 long, its branch's near side p = 50 from its inlet, so the
    // inlet lies 1000 - 50 = 950 from the duct's start. The straight variant keeps the right
    // side straight: the branch stub k = 50 beyond the left side (250), the branch 500 wide.
    EXPECT_DOUBLE_EQ(d.lengthAt({950, 0, 0}, 164), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({1550, 0, 0}, 164), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({1250, 300, 0}, 164), 500);
    // The duct cut around it: 0 to 950 and 1550 to 4000 (a piece of 2000 and one of 450).
    EXPECT_DOUBLE_EQ(d.lengthAt({0, 0, 0}, 150), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({950, 0, 0}, 150), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({1550, 0, 0}, 150), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({3550, 0, 0}, 152), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({4000, 0, 0}, 152), 500);
    // The run went on from the branch end's centre, straight up.
    EXPECT_DOUBLE_EQ(d.lengthAt({1250, 300, 0}, 150), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({1250, 2000, 0}, 150), 500);

    // The refused T-piece left the round duct whole.
    EXPECT_DOUBLE_EQ(d.lengthAt({0, -1000, 0}, 250), 250);
    EXPECT_DOUBLE_EQ(d.lengthAt({1000, -1000, 0}, 250), 250);
    EXPECT_EQ(d.count({500, -1000, 0}, 250) + d.count({500, -1000, 0}, 264), 0);

    // The flexible duct of 200: its open ends closed by lines carrying 252 and the diameter.
    EXPECT_DOUBLE_EQ(d.lengthAt({0, -2000, 0}, 252), 200);
    EXPECT_DOUBLE_EQ(d.lengthAt({2000, -4000, 0}, 252), 200);
    // From above and to below: a full circle inside the start, a half circle inside the end,
    // each touching the edges 100 in from the picked points; no end lines there.
    EXPECT_EQ(d.count({0, -6000, 0}, 252) + d.count({3000, -6000, 0}, 252), 0);
    int startArcs = 0, endArcs = 0;
    for (const auto& [centre, radius] : d.arcs) {
        if (std::fabs(radius - 100) > 1e-6)
            continue;
        startArcs += centre.distanceTo({200, -6000, 0}) < 1e-6 ? 1 : 0;
        endArcs += centre.distanceTo({2800, -6000, 0}) < 1e-6 ? 1 : 0;
    }
    EXPECT_EQ(startArcs, 2);
    EXPECT_EQ(endArcs, 1);

    // The corrugation symbol along the axis every 75 (KANAL2D_FLEXWELLENABSTAND), turned with it:
    // the first 75 from the start; the 30th (2250) on the leg down, after 1800 and the corner's
    // quarter circle of radius 200; the last 75 before the end of the second duct.
    const auto inserts = kanalInserts(out);
    auto insertAt = [&](const Point3d& at, double rotation) {
        for (const KanalInsert& i : inserts)
            if (i.name == "flex_200" && i.at.distanceTo(at) < 1e-6 &&
                std::fabs(std::remainder(i.rotation - rotation, 2 * std::numbers::pi)) < 1e-6)
                return true;
        return false;
    };
    EXPECT_TRUE(insertAt({75, -2000, 0}, 0));
    EXPECT_TRUE(insertAt({1725, -2000, 0}, 0));
    const double down = 2250 - (1800 + 100 * std::numbers::pi);
    EXPECT_TRUE(insertAt({2000, -2200 - down, 0}, -std::numbers::pi / 2));
    EXPECT_TRUE(insertAt({2925, -6000, 0}, 0));
    // 1800 + 100 pi + 1800 = 3914.2 long: 52 symbols; 3000: 39 (none on the end).
    int symbols = 0;
    for (const KanalInsert& i : inserts)
        symbols += i.name == "flex_200" ? 1 : 0;
    EXPECT_EQ(symbols, 52 + 39);

    checkDrawingAndPicture(out, "kanal-tee-flex.png");
}

TEST(KanalSuite, TheDuctPaletteStartsEveryToolAndTheConnectionTakesTheSizeBack)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / "kanal-palette.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("kanal_palette.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    EXPECT_EQ(result.transcript.find("*Cancel*"), std::string::npos) << result.transcript;
    // The connection wrote the size of the picked duct end back over what was typed.
    EXPECT_NE(result.transcript.find("Breite (edit) = 400"), std::string::npos)
        << result.transcript;
    EXPECT_NE(result.transcript.find("Hoehe (edit) = 200"), std::string::npos);
    const KanalDrawing d = readKanalDrawing(out);

    // 400 x 200 from 0 to 3000, and on from its end to 5000 in the size taken back.
    for (double x : {0.0, 2000.0, 3000.0})
        EXPECT_DOUBLE_EQ(d.lengthAt({x, 0, 0}, 150), 400) << x;
    EXPECT_EQ(d.count({3000, 0, 0}, 150), 2);
    EXPECT_DOUBLE_EQ(d.lengthAt({5000, 0, 0}, 150), 400);
    // From the start given with "Anfang <", in pieces of 1000 set in the configuration.
    for (double x : {0.0, 1000.0, 2000.0})
        EXPECT_DOUBLE_EQ(d.lengthAt({x, -2000, 0}, 150), 400) << x;
    EXPECT_DOUBLE_EQ(d.lengthAt({2500, -2000, 0}, 152), 400);
    // The round palette's breeches button drew a flexible duct of 200.
    EXPECT_DOUBLE_EQ(d.lengthAt({0, -4000, 0}, 252), 200);
    EXPECT_DOUBLE_EQ(d.lengthAt({2000, -4000, 0}, 252), 200);
    // The part of 500 at the run end, edited to 300: in the middle of what it left, 100 to 400,
    // with straights of 100 beside it.
    EXPECT_DOUBLE_EQ(d.lengthAt({100, -6000, 0}, 199), 500);
    EXPECT_DOUBLE_EQ(d.lengthAt({400, -6000, 0}, 199), 500);
    EXPECT_EQ(d.count({0, -6000, 0}, 152) + d.count({500, -6000, 0}, 152), 2);
    EXPECT_EQ(d.count({0, -6000, 0}, 199) + d.count({500, -6000, 0}, 199), 0);

    // The fill switched on from the palette: the supply-air duct layer draws white/black.
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<SymbolTable> layers(db->layerTableId());
    ObjectPtr<LayerTableRecord> ductLayer(layers->getAt("EG_1_L_GR_ZEICHNEN_ZUL"));
    ASSERT_TRUE(ductLayer);
    EXPECT_EQ(ductLayer->colorIndex(), 7);
    ObjectPtr<LayerTableRecord> fillLayer(layers->getAt("EG_1_L_GR_SCHRAFF_ZUL"));
    ASSERT_TRUE(fillLayer);
    EXPECT_FALSE(fillLayer->isOff());

    checkDrawingAndPicture(out, "kanal-palette.png");
}

} // namespace
