// Tests of fitting placement where line ends are already held by fittings of the drawing.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "tests/plantools/connect/FittingTestRun.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

using namespace host::db;
using host::geom::Point3d;

namespace {

// A fittings run that can also hold lines by fittings placed earlier.
struct AuditRun : FittingRun {
    // A block standing for a fitting placed earlier: its x scale is its leg length.
    ObjectId addPlacedFitting(const Point3d& at, double leg)
    {
        const ObjectId id = drawing.addComponent("PLACED", {});
        ObjectPtr<BlockReference> reference(id, OpenMode::ForWrite);
        reference->setPosition(at);
        EXPECT_TRUE(reference->setScaleFactors({leg, leg, leg}).ok());
        return id;
    }

    ObjectId addLine(const Point3d& a, const Point3d& b, int colour = 256)
    {
        const ObjectId id = drawing.addLine(a, b);
        ObjectPtr<Line> line(id, OpenMode::ForWrite);
        EXPECT_TRUE(line->setColorIndex(colour));
        return id;
    }

    std::vector<ObjectId> all()
    {
        ObjectPtr<BlockTableRecord> model(drawing.database.modelSpaceId());
        return model->entityIds();
    }

    std::multiset<std::string> placedBlocks()
    {
        std::multiset<std::string> names;
        for (ObjectId id : all())
            if (ObjectPtr<BlockReference> reference(id); reference)
                names.insert(reference->blockName());
        return names;
    }
};

} // namespace

TEST(FittingsAudit, LineHeldAtBothEndsByFittingsTakesNoPartInACrossing)
{
    AuditRun run;
    run.context.m_crossTees = 1;
    const Point3d p{0, 0, 0};
    // Three free ends meet at P; a fourth line ends there too, but its ends are the legs of
    // two fittings drawn earlier (leg length 1: each lies one unit beyond the line's end).
    run.addLine({-100, 0, 0}, p);
    run.addLine(p, {100, 0, 0});
    run.addLine(p, {0, 100, 0});
    // Another colour keeps it from being merged with the line going on from P.
    const ObjectId held = run.addLine({0, -100, 0}, p, 1);
    run.addPlacedFitting({0, 1, 0}, 1.0);
    run.addPlacedFitting({0, -101, 0}, 1.0);

    run.context.insertFittingsForIds(run.all());

    // The three free ends make a tee; the held line keeps both its ends at its fittings.
    EXPECT_EQ(run.placedBlocks(), (std::multiset<std::string>{"FIT_T", "PLACED", "PLACED"}));
    ObjectPtr<Line> line(held);
    ASSERT_TRUE(line);
    EXPECT_LT(line->start().distanceTo({0, -100, 0}), 1e-9);
    EXPECT_LT(line->end().distanceTo(p), 1e-9);
}

TEST(FittingsAudit, SortingLeavesOutMarkersWhiteCirclesAndBlocksThatTakeNoFitting)
{
    ConnTestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    CFittingsContext context(&drawing.database, &store);

    const auto circle = [&](int colour) {
        const ObjectId id = *drawing.database.appendToModelSpace(
            std::make_unique<Circle>(Point3d{}, host::geom::Vector3d::kZAxis, 10.0));
        ObjectPtr<Circle> entity(id, OpenMode::ForWrite);
        EXPECT_TRUE(entity->setColorIndex(colour));
        return id;
    };
    const ObjectId connection = circle(3);
    const ObjectId white = circle(7);
    const ObjectId marker = circle(3);
    ASSERT_NE(store.make("Marker", 0, 4, marker), 0);

    const auto block = [&](const std::string& name) { return drawing.addComponent(name, {}); };
    // Riser bends and the tee pieces of another tool are no fittings of this run; every
    // other block is one (its x scale is its leg length), fitting or connector box alike.
    const std::vector<ObjectId> kept = {block("FIT_R90"), block("DOSE"), block("FIT_KT"),
                                        block("fit_kt2")};
    const std::vector<ObjectId> skipped = {block("FIT_R90K"), block("Fit_tf"),
                                           block("FIT_TF_ISO45")};
    const ObjectId line = drawing.addLine({0, 0, 0}, {100, 0, 0});

    std::vector<ObjectId> all = {connection, white, marker, line};
    all.insert(all.end(), kept.begin(), kept.end());
    all.insert(all.end(), skipped.begin(), skipped.end());

    EXPECT_EQ(context.sortEntities(all), 4);
    ASSERT_EQ(context.m_circles.size(), 1u);
    EXPECT_EQ(context.m_circles[0].id, connection);
    EXPECT_EQ(context.m_lines.size(), 1u);
    ASSERT_EQ(context.m_points.size(), 4u);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(context.m_points[i].block, kept[i]);

    // Removing fittings leaves cross tees where they are: any name of six letters "FIT_KT".
    context.clearWorkLists();
    EXPECT_EQ(context.sortEntities(all, true), 2);
    ASSERT_EQ(context.m_points.size(), 2u);
    EXPECT_EQ(context.m_points[0].block, kept[0]);
    EXPECT_EQ(context.m_points[1].block, kept[1]);
}
