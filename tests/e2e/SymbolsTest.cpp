// cadhost placing symbols from the symbol page onto pipes: a valve breaks the pipe at its points,
// a pipe run leads from a radiator through a bend and the valve to the open end, a pair is linked,
// and another module places a valve into a pipe through the named service.
#include "tests/e2e/CadhostRun.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

// The start drawing: a bend at -950,0 whose points P1 (-950,50) and P2 (-900,0) lead from the
// radiator's flow pipe to the pipe along x.
void writeSymbolsStartDrawing(const fs::path& path)
{
    host::db::Database db;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("FIT_R90"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 1, 0), Point3d(0, 0, 0)));
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
        for (const auto& [tag, at] :
             {std::pair{"P1", Point3d(0, 1, 0)}, {"P2", Point3d(1, 0, 0)}}) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(tag);
            definition->setPosition(at);
            (void)record->appendEntity(std::move(definition));
        }
    }
    auto bend = std::make_unique<host::db::BlockReference>(Point3d(-950, 0, 0), block);
    (void)bend->setScaleFactors({50, 50, 50});
    const ObjectId bendId = *db.appendToModelSpace(std::move(bend));
    ObjectPtr<host::db::BlockReference> reference(bendId, OpenMode::ForWrite);
    (void)reference->appendAttribute(
        std::make_unique<host::db::Attribute>(Point3d(-950, 50, 0), "", "P1"));
    (void)reference->appendAttribute(
        std::make_unique<host::db::Attribute>(Point3d(-900, 0, 0), "", "P2"));
    reference.close();
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct SymbolSegment {
    ObjectId id;
    Point3d start;
    Point3d end;
};

struct Placed {
    ObjectId id;
    std::string name;
    Point3d at;
    double rotation = 0.0;
    double scale = 0.0;
    std::string handle;
    std::map<std::string, Point3d> points;
    std::string link; // the handle of the linked block, empty without a link record
};

struct Result {
    std::vector<SymbolSegment> lines;
    std::vector<Placed> blocks;

    const SymbolSegment* line(const Point3d& a, const Point3d& b) const
    {
        for (const SymbolSegment& s : lines)
            if ((s.start.isEqualTo(a) && s.end.isEqualTo(b)) ||
                (s.start.isEqualTo(b) && s.end.isEqualTo(a)))
                return &s;
        return nullptr;
    }
    const Placed* block(const std::string& name, const Point3d& at) const
    {
        for (const Placed& p : blocks)
            if (p.name == name && p.at.isEqualTo(at))
                return &p;
        return nullptr;
    }
};

Result collect(host::db::Database& db)
{
    Result result;
    ObjectPtr<host::db::BlockTableRecord> model(db.modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::Line> line(id); line) {
            result.lines.push_back({id, line->start(), line->end()});
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            Placed placed{id,
                          ref->blockName(),
                          ref->position(),
                          ref->rotation(),
                          ref->scaleFactors().sx,
                          ref->handle().toString(),
                          {},
                          {}};
            for (ObjectId attributeId : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(attributeId); attribute)
                    placed.points[attribute->tag()] = attribute->position();
            for (const auto& group : ref->xData("TARVEX"))
                if (group.code() == 1005)
                    placed.link = group.asHandle().toString();
            result.blocks.push_back(std::move(placed));
        }
    }
    return result;
}

} // namespace

TEST(SymbolsSuite, SymbolsBreakPipesPairsLinkAndTheServicePlacesABlockInAPipe)
{
    TempFolder folder;
    const fs::path start = folder / "start.dxf";
    const fs::path out = folder / "symbols.dxf";
    writeSymbolsStartDrawing(start);
    const CadhostResult result =
        runCadhost(folder, readText(scriptPath("symbols_in_pipes.scr")),
                   {"--module", TVX_SERVICECALLER, "-i", start.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const Result drawing = collect(*db);

    // The radiator at -1000,1000 (scale 1 x 50 x 0.5 = 25): flow at 2,0 and return at 38,0.
    const Placed* radiator = drawing.block("Heizkoerper", {-1000, 1000, 0});
    ASSERT_TRUE(radiator) << result.transcript;
    EXPECT_DOUBLE_EQ(radiator->scale, 25.0);
    EXPECT_TRUE(radiator->points.at("VL").isEqualTo({-950, 1000, 0}));
    EXPECT_TRUE(radiator->points.at("RL").isEqualTo({-50, 1000, 0}));

    // The valve at 1000,0: P1 and P2 25 x 2 either side; the pipe stops at both.
    const Placed* valve = drawing.block("Absperrventil", {1000, 0, 0});
    ASSERT_TRUE(valve);
    EXPECT_TRUE(valve->points.at("P1").isEqualTo({950, 0, 0}));
    EXPECT_TRUE(valve->points.at("P2").isEqualTo({1050, 0, 0}));
    const SymbolSegment* before = drawing.line({-900, 0, 0}, {950, 0, 0});
    const SymbolSegment* after = drawing.line({1050, 0, 0}, {2000, 0, 0});
    ASSERT_TRUE(before && after) << result.transcript;
    const SymbolSegment* flow = drawing.line({-950, 1000, 0}, {-950, 50, 0});
    ASSERT_TRUE(flow);

    // The run from the radiator's flow pipe passes the bend and the valve to the open end.
    host::db::setWorkingDatabase(db.get());
    {
        CConnEngine engine;
        engine.indexDrawingPoints(db.get());
        tPipeRun run;
        run.startPipe = flow->id;
        ASSERT_EQ(engine.tracePipeRun(run), 1);
        EXPECT_EQ(run.ids, (std::vector<ObjectId>{flow->id, before->id, after->id}));
        std::vector<Point3d> open;
        ObjectPtr<host::db::Line> last(after->id);
        engine.findOpenPipeEnds({last->layerId()}, open);
        last.close();
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](const Point3d& p) {
            return p.isEqualTo({2000, 0, 0});
        }));
    }
    host::db::setWorkingDatabase(nullptr);

    // The pair: washbasin and valve link each other; the route runs from the valve's P1 over the
    // corner the user gave to the washbasin's cold water.
    const Placed* basin = drawing.block("Waschtisch", {3000, 1000, 0});
    const Placed* pairValve = drawing.block("Absperrventil", {3000, 500, 0});
    ASSERT_TRUE(basin && pairValve);
    EXPECT_EQ(basin->link, pairValve->handle);
    EXPECT_EQ(pairValve->link, basin->handle);
    EXPECT_TRUE(basin->points.at("KW").isEqualTo({2900, 1000, 0}));
    EXPECT_TRUE(drawing.line({2950, 500, 0}, {2950, 1000, 0})) << result.transcript;
    EXPECT_TRUE(drawing.line({2950, 1000, 0}, {2900, 1000, 0})) << result.transcript;

    // The service: the caller got eOk and the handle of the valve, which was turned along the
    // pipe and cut into it.
    const Placed* served = drawing.block("S_VALVE", {2000, -1000, 0});
    ASSERT_TRUE(served) << result.transcript;
    EXPECT_TRUE(result.hasLine("RetCode eOk BlockRefId " + served->handle)) << result.transcript;
    EXPECT_NEAR(std::fmod(served->rotation + 2 * M_PI, M_PI), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(served->scale, 1.0);
    EXPECT_TRUE(served->points.at("P1").isEqualTo({1800, -1000, 0}));
    EXPECT_TRUE(drawing.line({0, -1000, 0}, {1800, -1000, 0}));
    EXPECT_TRUE(drawing.line({2200, -1000, 0}, {4000, -1000, 0}));

    e2e::checkDrawingAndPicture(out, "symbols.png");
}

TEST(SymbolsSuite, AValveOnAShortPipeShrinksSoThePipeKeepsPiecesOnBothSides)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "valves.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("symbols_short_pipes.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const Result drawing = collect(*db);

    // Placed (y 0) and along the help line (y 1000) on 120: 19.5 with its points at 21 and 99,
    // pieces of 21 left on both sides. Placed on 126 (y 500): full size, stubs of 13.
    struct Expected {
        double y;
        Point3d at;
        double scale;
        double p1, p2;
    };
    for (const Expected& row :
         {Expected{0, {60, 0, 0}, 19.5, 21, 99}, Expected{500, {63, 500, 0}, 25, 13, 113},
          Expected{1000, {60, 1000, 0}, 19.5, 21, 99}}) {
        SCOPED_TRACE(row.y);
        const Placed* valve = drawing.block("Absperrventil", row.at);
        ASSERT_TRUE(valve) << result.transcript;
        EXPECT_NEAR(std::fabs(valve->scale), row.scale, 1e-9);
        // The points in the pipe's direction whichever way the block was turned.
        const auto [low, high] = std::minmax(valve->points.at("P1").x, valve->points.at("P2").x);
        EXPECT_NEAR(low, row.p1, 1e-9);
        EXPECT_NEAR(high, row.p2, 1e-9);
        const double end = row.y == 500 ? 126 : 120;
        EXPECT_TRUE(drawing.line({0, row.y, 0}, {row.p1, row.y, 0})) << result.transcript;
        EXPECT_TRUE(drawing.line({row.p2, row.y, 0}, {end, row.y, 0})) << result.transcript;
    }
    EXPECT_EQ(drawing.lines.size(), 6u) << "nothing else is left of the pipes";
    e2e::checkDrawingAndPicture(out, "valves-on-short-pipes.png");
}
