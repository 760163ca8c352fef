// BP_Construct in cadhost: the frame of a pre-wall with a WC module is drawn linked to the wall,
// the module that stands too close to the wall's end is reported and moved as the script
// answers, and the weight told is that of the blocks drawn.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kKgPerMm = 6.67 / 5000;

struct Block {
    std::string name;
    Point3d position;
    double length;
    std::string link;
};

// The shipped free-standing pre-wall (1200 long, 200 deep along world X from 1000,2000, no
// cladding set in its drawing) raised to 1400, with a Stavik WC (500 wide, 1120 high) standing
// 105 above the floor, its middle at `wcX`, unless that is 0.
void writeInput(const fs::path& path, double wcX, std::string& wallHandle)
{
    const fs::path fixture = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    auto drawing = readDrawing(fixture);
    ASSERT_NE(drawing, nullptr);
    ObjectId body;
    host::db::Handle mesh;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::PolyFaceMesh>(id).ok())
                body = id;
    }
    ASSERT_FALSE(body.isNull());
    {
        host::db::ObjectPtr<host::db::PolyFaceMesh> wall(body, host::db::OpenMode::ForWrite);
        std::vector<Point3d> vertices = wall->vertexPositions();
        for (Point3d& v : vertices)
            if (v.z > 1000)
                v.z = 1400;
        ASSERT_TRUE(wall->setGeometry(vertices, wall->faces()).ok());
        mesh = wall->handle();
        wallHandle = mesh.toString();
    }
    if (wcX == 0) {
        ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, path).ok());
        return;
    }
    ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(drawing->blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("STV_WC112"));
    }
    const ObjectId wc = *drawing->appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(wcX, 1800, 105), block));
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(wc, host::db::OpenMode::ForWrite);
        using host::db::TypedValue;
        ASSERT_TRUE(ref->setXData({TypedValue(1001, "TARVEX_PRODUCT"), TypedValue(1071, 1),
                                   TypedValue(1000, "TALV_STAV"), TypedValue(1000, "4501120"),
                                   TypedValue(1001, "TARVEX_IwEinricht"), TypedValue(1005, mesh)})
                        .ok());
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, path).ok());
}

std::vector<Block> blocksOf(const fs::path& path)
{
    std::vector<Block> found;
    auto drawing = readDrawing(path);
    if (!drawing)
        return found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref.ok())
            continue;
        std::string link;
        for (const auto& item : ref->xData("TARVEX_IwEinricht"))
            if (item.code() == 1005)
                link = item.asHandle().toString();
        found.push_back({ref->blockName(), ref->position(), ref->scaleFactors().sx, link});
    }
    return found;
}

// The weight of the frame blocks linked to the wall: profiles by their length, connectors,
// parallel connectors and brackets.
double frameWeight(const std::vector<Block>& blocks, const std::string& wall, int& profiles)
{
    double weight = 0;
    profiles = 0;
    for (const Block& b : blocks) {
        if (b.link != wall)
            continue;
        if (b.name == "Profil") {
            ++profiles;
            weight += b.length * kKgPerMm;
        } else if (b.name.rfind("Parallelverbinder_", 0) == 0) {
            weight += 0.127;
        } else if (b.name.rfind("Stavverbinder_", 0) == 0) {
            weight += 1.164;
        } else if (b.name.find("Verbinder") != std::string::npos) {
            weight += 0.137;
        } else if (b.name.rfind("Winkel", 0) == 0) {
            weight += 0.435;
        }
    }
    return weight;
}

bool told(const CadhostResult& result, double weight)
{
    char text[64];
    std::snprintf(text, sizeof text, "Gewicht der Installationswand: %.1f kg", weight);
    return result.hasLine(text);
}

TEST(BathsuiteFrame, BP_ConstructDrawsTheFrameAndFollowsTheAnswerOnAModuleTooCloseToTheEnd)
{
    TempFolder folder;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    // The WC's widened left edge (its holding profile) 50 from the end vertical's face at the
    // wall's start: too close for its 105 clearance.
    ASSERT_NO_FATAL_FAILURE(writeInput(input, 1000 + 40 + 50 + 250, wall));
    const fs::path output = folder / "rahmen.dxf";
    const CadhostResult result = runCadhost(folder, "BP_Construct\n#msgbox 2\n1600,1800\n",
                                            {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Das Modul vorne links liegt zu nah im Bereich des linken "
                               "Eckprofils."))
        << result.transcript;
    EXPECT_EQ(independentCheck(output), "");

    const std::vector<Block> blocks = blocksOf(output);
    // The answer "far enough" moved the WC 55 to the right: 105 clear of the end vertical.
    const Block* wc = nullptr;
    for (const Block& b : blocks)
        if (b.name == "STV_WC112")
            wc = &b;
    ASSERT_NE(wc, nullptr);
    EXPECT_NEAR(wc->position.x, 1000 + 40 + 105 + 250, 1e-6);

    // Every frame block is linked to the wall; the weight told is the blocks' and the WC's.
    for (const Block& b : blocks)
        EXPECT_EQ(b.link, wall) << b.name;
    int profiles = 0;
    const double weight = frameWeight(blocks, wall, profiles) + 12.0;
    EXPECT_GT(profiles, 6);
    EXPECT_TRUE(told(result, weight)) << weight << "\n" << result.transcript;

    // The WC's holding verticals stand on the front axis (20 behind the front face) with their
    // axes 20 outside its edges: the left one's face (its insertion point) 40 left of the WC's
    // left edge, the right one's 40 right of its right edge.
    const double wcLeft = wc->position.x - 250;
    bool left = false;
    bool right = false;
    for (const Block& b : blocks) {
        if (b.name != "Profil" || std::abs(b.position.y - (1800 + 20)) > 1e-6)
            continue;
        left = left || std::abs(b.position.x - (wcLeft - 40)) < 1e-6;
        right = right || std::abs(b.position.x - (wcLeft + 500 + 40)) < 1e-6;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);

    // The independent reader draws the frame.
    const fs::path checker = fs::path(TVX_SOURCE_DIR) / "../shared/tools/dxfcheck.py";
    if (fs::exists("/usr/bin/python3") && fs::exists(checker)) {
        const fs::path png = folder / "rahmen.png";
        const std::string command = "/usr/bin/python3 '" + checker.string() + "' '" +
                                    output.string() + "' '" + png.string() + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(fs::exists(png));
        if (const char* keep = std::getenv("TVX_KEEP_PNG"))
            fs::copy_file(png, fs::path(keep), fs::copy_options::overwrite_existing);
    }
}

TEST(BathsuiteFrame, AWindowDrawnIntoTheWallIsFramedOnBothSides)
{
    TempFolder folder;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    ASSERT_NO_FATAL_FAILURE(writeInput(input, 0, wall));
    const fs::path output = folder / "fenster.dxf";
    // The window of the opening example (300 .. 900 along the wall, 300 .. 900 high), then the
    // frame.
    const CadhostResult result = runCadhost(
        folder, readText(scriptPath("bathsuite_opening.scr")) + "BP_Construct\n1600,1800\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Block> blocks = blocksOf(output);
    ASSERT_FALSE(blocks.empty());
    // Drawing the window replaced the wall's body: the frame is linked to the new one.
    const std::string body = blocks.front().link;
    EXPECT_NE(body, wall);
    for (const Block& b : blocks)
        EXPECT_EQ(b.link, body) << b.name;
    int profiles = 0;
    EXPECT_TRUE(told(result, frameWeight(blocks, body, profiles))) << result.transcript;

    // The free-standing wall is framed front (axis 20 behind the front face) and back (20 in
    // front of the back face): a lintel over and a sill under the window on each side, 600 long
    // from the window's left edge (world x 1300).
    auto has = [&](double y, double z) {
        for (const Block& b : blocks)
            if (b.name == "Profil" && b.position.isEqualTo(Point3d(1300, y, z)) &&
                std::abs(b.length - 600) < 1e-6)
                return true;
        return false;
    };
    for (const double y : {1820.0, 1980.0})
        for (const double z : {300.0, 900.0}) {
            SCOPED_TRACE(std::to_string(y) + " " + std::to_string(z));
            EXPECT_TRUE(has(y, z));
        }
}

} // namespace
