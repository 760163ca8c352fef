// cadhost editing pipe lines by hand on a fresh user folder: a branch chamfered and one filleted
// off their main lines, a line broken, a jog pulled, a line flattened; and an isometric drawing
// where a valve on an upward pipe takes its 45-degree form.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

struct EditedLine {
    Point3d a, b;
    std::string layer;
};

struct EditedDrawing {
    std::vector<EditedLine> lines;
    std::vector<std::pair<Point3d, double>> arcs;
    std::vector<std::pair<std::string, Point3d>> blocks;
    std::vector<double> blockRotations;

    bool line(const Point3d& a, const Point3d& b) const
    {
        for (const EditedLine& l : lines)
            if ((l.a.distanceTo(a) < 1e-6 && l.b.distanceTo(b) < 1e-6) ||
                (l.a.distanceTo(b) < 1e-6 && l.b.distanceTo(a) < 1e-6))
                return true;
        return false;
    }
};

EditedDrawing readEditedDrawing(const fs::path& path)
{
    EditedDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::Line> line(id); line)
            d.lines.push_back({line->start(), line->end(), line->layer()});
        else if (ObjectPtr<host::db::Arc> arc(id); arc)
            d.arcs.emplace_back(arc->center(), arc->radius());
        else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            d.blocks.emplace_back(ref->blockName(), ref->position());
            d.blockRotations.push_back(ref->rotation());
        }
    }
    return d;
}

} // namespace

TEST(LineEditsSuite, CornersJoinsBreaksJogsAndFlatLinesByHand)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "line_edits.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), e2e::readText(e2e::scriptPath("line_edits.scr")),
                             {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    const EditedDrawing d = readEditedDrawing(out);
    const std::string vl = "EG_1_H_GR_ZEICHNEN_VL";

    // ANFASEN 50: the main line keeps its length, the branch starts 50 up, the chamfer between.
    EXPECT_TRUE(d.line({0, 0, 0}, {1000, 0, 0})) << result.transcript;
    EXPECT_TRUE(d.line({1000, 50, 0}, {1000, 1000, 0}));
    EXPECT_TRUE(d.line({950, 0, 0}, {1000, 50, 0}));
    // ANRUNDEN 100: the arc about (900, 2100) from the main line to the branch.
    EXPECT_TRUE(d.line({0, 2000, 0}, {1000, 2000, 0}));
    EXPECT_TRUE(d.line({1000, 2100, 0}, {1000, 3000, 0}));
    ASSERT_EQ(d.arcs.size(), 1u);
    EXPECT_LT(d.arcs[0].first.distanceTo({900, 2100, 0}), 1e-6);
    EXPECT_DOUBLE_EQ(d.arcs[0].second, 100.0);
    // TRENNEN at 400, ZUPFEN at 600 pulled to (600, 7200).
    EXPECT_TRUE(d.line({0, 6000, 0}, {400, 6000, 0}));
    EXPECT_TRUE(d.line({400, 6000, 0}, {1000, 6000, 0}));
    EXPECT_TRUE(d.line({0, 7000, 0}, {600, 7200, 0}));
    EXPECT_TRUE(d.line({600, 7200, 0}, {1000, 7000, 0}));
    // EBNEN with Enter: height 0 at both ends.
    EXPECT_TRUE(d.line({0, 8000, 0}, {1000, 8000, 0}));
    for (const EditedLine& l : d.lines)
        EXPECT_EQ(l.layer, vl);

    e2e::checkDrawingAndPicture(out, "line_edits.png");
}

// TVXVERBINDEN across two gaps, ended with Escape: the lines in line merge into one from end to
// end; at the right angle both lines reach the corner (600, 1000) and the chamfer of 10 cuts it
// from (590, 1000) to (600, 1010). The user's TRIMMODE of 0 is back afterwards.
TEST(LineEditsSuite, TwoLinesAreJoinedAcrossAGapAndEscapeEndsTheJoining)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "line_join.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), e2e::readText(e2e::scriptPath("line_join.scr")), {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("*Cancel*")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Enter new value for TRIMMODE <0>")) << result.transcript;
    const EditedDrawing d = readEditedDrawing(out);
    EXPECT_EQ(d.lines.size(), 4u) << result.transcript;
    EXPECT_TRUE(d.line({0, 0, 0}, {1000, 0, 0})) << result.transcript;
    EXPECT_TRUE(d.line({0, 1000, 0}, {590, 1000, 0}));
    EXPECT_TRUE(d.line({600, 1010, 0}, {600, 2000, 0}));
    EXPECT_TRUE(d.line({590, 1000, 0}, {600, 1010, 0}));
    for (const EditedLine& l : d.lines)
        EXPECT_EQ(l.layer, "EG_1_H_GR_ZEICHNEN_VL");
    e2e::checkDrawingAndPicture(out, "line_join.png");
}

TEST(LineEditsSuite, AValveOnAnUpwardPipeTakesItsFortyFiveDegreeForm)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "iso_symbol.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), e2e::readText(e2e::scriptPath("iso_symbol.scr")),
                             {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const EditedDrawing d = readEditedDrawing(out);
    int turned = 0;
    for (std::size_t k = 0; k < d.blocks.size(); ++k) {
        const auto& [name, at] = d.blocks[k];
        if (name.find("_ISO45") == std::string::npos)
            continue;
        ++turned;
        EXPECT_LT(at.distanceTo({0, 500, 0}), 1e-6) << name;
        EXPECT_DOUBLE_EQ(d.blockRotations[k], 0.0);
    }
    EXPECT_EQ(turned, 1) << result.transcript;
    e2e::checkDrawingAndPicture(out, "iso_symbol.png");
}
