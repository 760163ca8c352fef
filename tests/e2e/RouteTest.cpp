// cadhost drawing routes: a definition edited in the route page's grid and saved, a damaged route
// file refused, three parallel pipes with chamfered corners and a riser along five points in a
// 3D drawing, and a second route that continues the first one's end.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;

namespace {

struct RouteSeg {
    Point3d a, b;
    std::string layer;
};

std::vector<RouteSeg> routeLinesOf(const std::filesystem::path& path)
{
    std::vector<RouteSeg> lines;
    auto db = readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return lines;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<Line> line(id); line)
            lines.push_back({line->start(), line->end(), line->layer()});
    return lines;
}

int count(const std::vector<RouteSeg>& lines, const Point3d& a, const Point3d& b,
          const std::string& layer)
{
    int n = 0;
    for (const RouteSeg& s : lines)
        n += ((s.a.distanceTo(a) < 1e-6 && s.b.distanceTo(b) < 1e-6) ||
              (s.a.distanceTo(b) < 1e-6 && s.b.distanceTo(a) < 1e-6)) &&
             s.layer == layer;
    return n;
}

TEST(RouteSuite, ThreePipesAlongFivePointsWithARiserAndAContinuedRoute)
{
    TempFolder folder;
    TempFolder home;
    // A new, empty drawing: the script makes it a 3D drawing as a user would.
    const auto input = folder / "new.dxf";
    {
        Database db;
        ASSERT_TRUE(host::dxf::writeDxfFile(db, input.string()).ok());
    }
    std::ofstream(folder / "kaputt.trd", std::ios::binary)
        << "Trassendefinition, beschaedigt\r\nTR:\r\n0:G:GAS\r\nENDE_TR:\r\n";
    std::string script = readText(scriptPath("route.scr"));
    for (std::size_t at = script.find("ROUTE_FOLDER"); at != std::string::npos;
         at = script.find("ROUTE_FOLDER"))
        script.replace(at, 12, folder.path().string());
    const auto output = folder / "route.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    // The damaged file is refused with its name, and that is the run's one failure.
    ASSERT_EQ(result.status, 1) << result.transcript << result.errors;
    EXPECT_NE((result.transcript + result.errors)
                  .find("Trassen-Definition konnte nicht geladen werden. " +
                        (folder / "kaputt.trd").string() + ": "),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("1 command(s) or step(s) failed."), std::string::npos)
        << result.errors;
    EXPECT_EQ(readText(folder / "heizung.trd"),
              "Tarvex Desktop Trassendefinition\r\nTR:\r\n0:H:VL\r\n100:H:RL\r\n100:S:TWK\r\n"
              "ENDE_TR:\r\n");

    const std::vector<RouteSeg> lines = routeLinesOf(output);
    struct Pipe {
        std::string layer;
        double y; // offset to the right of the path: 0, 100, 200
    };
    const Pipe pipes[] = {{"EG_1_H_GR_ZEICHNEN_VL", 0.0},
                          {"EG_1_H_GR_ZEICHNEN_RL", 100.0},
                          {"EG_1_S_GR_ZEICHNEN_TWK", 200.0}};
    for (const Pipe& p : pipes) {
        SCOPED_TRACE(p.layer);
        const double o = p.y;
        const std::vector<std::pair<Point3d, Point3d>> expected = {
            // Along x, then a left turn with its corner cut by 10.
            {{0, -o, 0}, {1990 + o, -o, 0}},
            {{1990 + o, -o, 0}, {2000 + o, 10 - o, 0}},
            // Along y, then a right turn.
            {{2000 + o, 10 - o, 0}, {2000 + o, 1490 - o, 0}},
            {{2000 + o, 1490 - o, 0}, {2010 + o, 1500 - o, 0}},
            // Along x to the riser, cut 10 before and 10 up it.
            {{2010 + o, 1500 - o, 0}, {3990, 1500 - o, 0}},
            {{3990, 1500 - o, 0}, {4000, 1500 - o, 10}},
            // The riser, cut again at its top.
            {{4000, 1500 - o, 10}, {4000, 1500 - o, 990}},
            {{4000, 1500 - o, 990}, {4010, 1500 - o, 1000}},
            // The last segment, shortened to the second route's corner and cut by 10 there.
            {{4010, 1500 - o, 1000}, {5990 + o, 1500 - o, 1000}},
            {{5990 + o, 1500 - o, 1000}, {6000 + o, 1510 - o, 1000}},
            // The second route's own segment to its end at y = 2500.
            {{6000 + o, 1510 - o, 1000}, {6000 + o, 2500, 1000}},
        };
        for (const auto& [a, b] : expected) {
            SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + "," +
                         std::to_string(a.z) + " - " + std::to_string(b.x) + "," +
                         std::to_string(b.y) + "," + std::to_string(b.z));
            EXPECT_EQ(count(lines, a, b, p.layer), 1);
        }
    }
    EXPECT_EQ(lines.size(), 33u);
    EXPECT_EQ(independentCheck(output), "");
}

} // namespace
