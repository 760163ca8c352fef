// cadhost joining two lines with AutoConnectLines: a variant chosen in the jig with the cursor
// moving and NEXT, and a variant through a height plane taken with Enter.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;

namespace {

struct AutoSeg {
    Point3d a, b;
};

std::vector<AutoSeg> autoLinesOf(const std::filesystem::path& path)
{
    std::vector<AutoSeg> lines;
    auto db = readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return lines;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<Line> line(id); line)
            lines.push_back({line->start(), line->end()});
    return lines;
}

bool autoHasLine(const std::vector<AutoSeg>& lines, const Point3d& a, const Point3d& b)
{
    for (const AutoSeg& s : lines)
        if ((s.a.distanceTo(a) < 1e-6 && s.b.distanceTo(b) < 1e-6) ||
            (s.a.distanceTo(b) < 1e-6 && s.b.distanceTo(a) < 1e-6))
            return true;
    return false;
}

} // namespace

TEST(AutoConnectSuite, TheChosenVariantIsDrawnBetweenThePickedLines)
{
    TempFolder folder;
    const auto drawing = folder / "auto_connect.dxf";
    const CadhostResult result =
        runCadhost(folder, readText(scriptPath("auto_connect.scr")), {"-o", drawing.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Verbindungs-Variante 1 von ")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Verbindungs-Variante 2 von ")) << result.transcript;

    const std::vector<AutoSeg> lines = autoLinesOf(drawing);
    // The second variant: along X from 1000,0 to below the riser, then up to its start. The
    // clean-up joins each new leg with the picked line it continues.
    EXPECT_TRUE(autoHasLine(lines, {0, 0, 0}, {2000, 0, 0}));
    EXPECT_TRUE(autoHasLine(lines, {2000, 0, 0}, {2000, 1500, 0}));
    // Not the straight leg of the first variant.
    EXPECT_FALSE(autoHasLine(lines, {1000, 0, 0}, {2000, 500, 0}));
    // Through the height plane 300: up, along X, across, down onto the second line.
    EXPECT_TRUE(autoHasLine(lines, {1000, 3000, 0}, {1000, 3000, 300}));
    EXPECT_TRUE(autoHasLine(lines, {1000, 3000, 300}, {2000, 3000, 300}));
    EXPECT_TRUE(autoHasLine(lines, {2000, 3000, 300}, {2000, 3500, 300}));
    EXPECT_TRUE(autoHasLine(lines, {2000, 3500, 300}, {2000, 3500, 0}));
    EXPECT_EQ(independentCheck(drawing), "");
}
