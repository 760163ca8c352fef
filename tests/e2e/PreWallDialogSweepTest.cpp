// The pre-wall tools swept field by field, as a new user types them in cadhost: the wall dialog
// (lengths, heights, depth), an opening drawn by hand (sill, width, height, its place along the
// wall) and an alcove (its distance from the corner). What a row measures is the wall body drawn:
// the corners of its polyface mesh, held against the typed values by hand.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace prewall_sweep {
namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// The first wall body of a drawing: its vertices and the box around them.
struct Body {
    std::vector<Point3d> vertices;
    Point3d min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()};
    Point3d max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                -std::numeric_limits<double>::max()};

    bool has(double x, double y, double z) const
    {
        return std::any_of(vertices.begin(), vertices.end(), [&](const Point3d& v) {
            return std::fabs(v.x - x) < 0.01 && std::fabs(v.y - y) < 0.01 &&
                   std::fabs(v.z - z) < 0.01;
        });
    }
};

Body bodyOf(const fs::path& path)
{
    Body body;
    auto drawing = e2e::readDrawing(path);
    if (!drawing)
        return body;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh) {
            body.vertices = mesh->vertexPositions();
            break;
        }
    for (const Point3d& v : body.vertices) {
        body.min = {std::min(body.min.x, v.x), std::min(body.min.y, v.y),
                    std::min(body.min.z, v.z)};
        body.max = {std::max(body.max.x, v.x), std::max(body.max.y, v.y),
                    std::max(body.max.z, v.z)};
    }
    return body;
}

struct Row {
    const char* name;
    std::string script;
    std::function<void(const Body&)> check;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

void run(const Row& row, const std::string& sweep)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "sweep.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), row.script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(out), "");
    const Body body = bodyOf(out);
    ASSERT_FALSE(body.vertices.empty()) << result.transcript;
    SCOPED_TRACE(result.transcript);
    row.check(body);
    e2e::checkDrawingAndPicture(out, sweep + "-" + row.name + ".png");
}

// A free-standing wall drawn with the dialog from 0,0 to 1000,0, built up towards -y.
std::string wall(const std::string& fields)
{
    return "BP_InstallWall\n#dialog CVorwandDlg | " + fields +
           " | Zeichnen\n0,0\n1000,0\n500,-500\n#dialog CVorwandDlg | Beenden\n";
}

// ---------------------------------------------------------------------------------------------
// BP_InstallWall, the "Vorwand" page. No storeys: no floor build-up is added to the heights.

const Row kWallRows[] = {
    // "Hoehe1"/"Hoehe2" 1300 (default a proposal of the list): the body 1300 high from the floor.
    {"Hoehe1300", wall("Hoehe1=1300 | Hoehe2=1300"),
     [](const Body& b) {
         EXPECT_NEAR(b.min.z, 0, 0.01);
         EXPECT_NEAR(b.max.z, 1300, 0.01);
         EXPECT_NEAR(b.min.x, 0, 0.01);
         EXPECT_NEAR(b.max.x, 1000, 0.01);
     }},
    // "Tiefe" 250 (default the first entry of the depth list): the body 250 deep.
    {"Tiefe250", wall("Hoehe1=1300 | Hoehe2=1300 | Tiefe=250"),
     [](const Body& b) { EXPECT_NEAR(b.max.y - b.min.y, 250, 0.01); }},
};

class PreWallDialogSweep : public testing::TestWithParam<Row> {};

TEST_P(PreWallDialogSweep, TheTypedFieldIsDrawn)
{
    run(GetParam(), "prewall-sweep");
}

INSTANTIATE_TEST_SUITE_P(BP_InstallWall, PreWallDialogSweep, testing::ValuesIn(kWallRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
} // namespace prewall_sweep
