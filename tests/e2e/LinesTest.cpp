// cadhost drawing a pipe line with LEITUNG from its page (chamfered corners on the medium's layer,
// aligned line-end symbols), L- and U-lines through their drags, and fittings placed from the
// fittings page whose markers follow the freezing and thawing of their layer.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;

namespace {

// An empty drawing that still holds the layer of an older version's fitting markers; the
// script chooses the medium.
void writeLinesStartDrawing(const std::filesystem::path& path)
{
    Database db;
    {
        ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        ASSERT_TRUE(layers->add(std::make_unique<LayerTableRecord>("FITTINGS")).ok());
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct LineSeg {
    Point3d a, b;
    std::string layer;
};
struct LineRef {
    std::string name;
    Point3d at;
    double rotation;
    double scale;
    std::string layer;
};

struct LinesDrawing {
    std::vector<LineSeg> lines;
    std::vector<LineRef> blocks;
    std::vector<Point3d> circles;
};

LinesDrawing linesContents(const std::filesystem::path& path)
{
    LinesDrawing d;
    auto db = readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<Line> line(id); line)
            d.lines.push_back({line->start(), line->end(), line->layer()});
        else if (ObjectPtr<BlockReference> ref(id); ref)
            d.blocks.push_back({ref->blockName(), ref->position(), ref->rotation(),
                                ref->scaleFactors().sx, ref->layer()});
        else if (ObjectPtr<Circle> circle(id); circle)
            d.circles.push_back(circle->center());
    }
    return d;
}

bool linesHasLine(const LinesDrawing& d, const Point3d& a, const Point3d& b,
                  const std::string& layer = {})
{
    for (const LineSeg& s : d.lines)
        if (s.a.distanceTo(a) < 1e-6 && s.b.distanceTo(b) < 1e-6 &&
            (layer.empty() || s.layer == layer))
            return true;
    return false;
}

int markersAt(const LinesDrawing& d, const Point3d& p)
{
    int n = 0;
    for (const Point3d& c : d.circles)
        n += c.distanceTo(p) < 1e-6;
    return n;
}

TEST(LinesSuite, PipeLineFromItsPageAndFittingMarkersThatFollowTheirLayer)
{
    TempFolder folder;
    const auto start = folder / "start.dxf";
    const auto drawing = folder / "lines.dxf";
    writeLinesStartDrawing(start);
    // The intermediate saves go into the test's folder.
    std::string script = readText(scriptPath("pipe_lines.scr"));
    for (const std::string name : {"frozen.dxf", "thawed.dxf"}) {
        const std::string directive = "#save " + name;
        script.replace(script.find(directive), directive.size(),
                       "#save " + (folder / name).string());
    }
    const CadhostResult result =
        runCadhost(folder, script, {"-i", start.string(), "-o", drawing.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("von Punkt: 0,0")) << result.transcript;

    const LinesDrawing d = linesContents(drawing);
    // The pipe line on the medium's drawing layer, cut by chamfers of 10 at both corners.
    const std::string vl = "EG_1_H_GR_ZEICHNEN_VL";
    EXPECT_TRUE(linesHasLine(d, {0, 0, 0}, {990, 0, 0}, vl));
    EXPECT_TRUE(linesHasLine(d, {990, 0, 0}, {1000, 10, 0}, vl));
    EXPECT_TRUE(linesHasLine(d, {1000, 10, 0}, {1000, 990, 0}, vl));
    EXPECT_TRUE(linesHasLine(d, {1000, 990, 0}, {1010, 1000, 0}, vl));
    EXPECT_TRUE(linesHasLine(d, {1010, 1000, 0}, {2000, 1000, 0}, vl));
    // The end cap at the start points into the line, the cleaning opening at the end back into
    // it: turned by 180°. Both at the symbol size 50.
    int symbols = 0;
    for (const LineRef& r : d.blocks) {
        if (r.name == "Enddecke") {
            ++symbols;
            EXPECT_LT(r.at.distanceTo({0, 0, 0}), 1e-6);
            EXPECT_NEAR(r.rotation, 0.0, 1e-9);
        } else if (r.name == "Reinig") {
            ++symbols;
            EXPECT_LT(r.at.distanceTo({2000, 1000, 0}), 1e-6);
            EXPECT_NEAR(r.rotation, std::numbers::pi, 1e-9);
        } else {
            continue;
        }
        EXPECT_DOUBLE_EQ(r.scale, 50.0);
        EXPECT_EQ(r.layer, vl);
    }
    EXPECT_EQ(symbols, 2);

    // The L: up from the first point, across to the second; the U: down to the cursor's height.
    EXPECT_TRUE(linesHasLine(d, {0, -2000, 0}, {0, -1950, 0}));
    EXPECT_TRUE(linesHasLine(d, {0, -1950, 0}, {100, -1950, 0}));
    EXPECT_TRUE(linesHasLine(d, {300, -2000, 0}, {300, -2030, 0}));
    EXPECT_TRUE(linesHasLine(d, {300, -2030, 0}, {400, -2030, 0}));
    EXPECT_TRUE(linesHasLine(d, {400, -2030, 0}, {400, -2000, 0}));

    // A tee and a bend on HZ_VL, each with its marker circle.
    const Point3d tee(500, 3000, 0), bend(1000, 3000, 0);
    int fittings = 0;
    for (const LineRef& r : d.blocks)
        if (r.name.rfind("FIT_", 0) == 0) {
            ++fittings;
            EXPECT_EQ(r.layer, "HZ_VL");
            EXPECT_TRUE((r.name == "FIT_T" && r.at.distanceTo(tee) < 1e-6) ||
                        (r.name == "FIT_R90" && r.at.distanceTo(bend) < 1e-6))
                << r.name;
        }
    EXPECT_EQ(fittings, 2);
    // The layer was frozen last, after the modules were unloaded: no reactor was left to take
    // the markers away.
    EXPECT_EQ(markersAt(d, tee), 1);
    EXPECT_EQ(markersAt(d, bend), 1);
    EXPECT_TRUE(result.hasLine("UnloadModules")) << result.transcript;

    // While the layer was frozen the fittings stayed and their markers were gone.
    const LinesDrawing frozen = linesContents(folder / "frozen.dxf");
    EXPECT_EQ(markersAt(frozen, tee) + markersAt(frozen, bend), 0);
    int frozenFittings = 0;
    for (const LineRef& r : frozen.blocks)
        frozenFittings += r.name.rfind("FIT_", 0) == 0;
    EXPECT_EQ(frozenFittings, 2);
    const LinesDrawing thawed = linesContents(folder / "thawed.dxf");
    EXPECT_EQ(markersAt(thawed, tee), 1);
    EXPECT_EQ(markersAt(thawed, bend), 1);

    for (const auto& file : {drawing, folder / "frozen.dxf", folder / "thawed.dxf"})
        EXPECT_EQ(independentCheck(file), "") << file;
}

} // namespace
