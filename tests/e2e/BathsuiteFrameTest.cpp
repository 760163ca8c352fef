// BP_Construct in cadhost: the frame of a pre-wall with a WC module is drawn linked to the wall,
// the module that stands too close to the wall's end is reported and moved as the script
// answers, and the weight told is that of the blocks drawn; a long wall with two WCs is tied
// front to back and a pre-assembled wall gets its brackets, every profile inside the wall body
// and none running through another.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/FrameBodies.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kKgPerMm = 6.67 / 5000;
// The shipped pre-wall: along world X from 1000,2000, 1200 long, 200 deep, the front face at
// y 1800, no cladding.
constexpr double kX0 = 1000;
constexpr double kFront = 1800;
constexpr double kBack = 2000;

struct Block {
    std::string name;
    Point3d position;
    double length;
    std::string link;
    // Of a profile: its centre line (the block runs 1 along its x, scaled by the length; its
    // axis lies at y 0, z 20).
    Point3d axisStart;
    Point3d axisEnd;
};

// The shipped wall stretched to the length and height, optionally pre-assembled, with Stavik
// WCs (500 wide, 1120 high, standing 105 above the floor) centred at the given x.
void writeFrameWall(const fs::path& path, double length, double height, bool prefabricated,
                    const std::vector<double>& wcs, std::string& wallHandle)
{
    auto drawing = readDrawing(fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf");
    ASSERT_NE(drawing, nullptr);
    ObjectId body;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::PolyFaceMesh>(id).ok())
                body = id;
    }
    ASSERT_FALSE(body.isNull());
    host::db::Handle mesh;
    {
        host::db::ObjectPtr<host::db::PolyFaceMesh> wall(body, host::db::OpenMode::ForWrite);
        std::vector<Point3d> vertices = wall->vertexPositions();
        for (Point3d& v : vertices) {
            if (v.x > kX0 + 600)
                v.x += length - 1200;
            if (v.z > 1000)
                v.z = height;
        }
        ASSERT_TRUE(wall->setGeometry(vertices, wall->faces()).ok());
        if (prefabricated) {
            host::db::ResultBuffer groups = wall->xData("TARVEX_Iwand");
            auto flag =
                std::find_if(groups.begin(), groups.end(),
                             [](const host::db::TypedValue& g) { return g.code() == 1070; });
            ASSERT_NE(flag, groups.end());
            *flag = host::db::TypedValue(1070, 1);
            ASSERT_TRUE(wall->setXData(groups).ok());
        }
        mesh = wall->handle();
        wallHandle = mesh.toString();
    }
    ObjectId block;
    if (!wcs.empty()) {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(drawing->blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("STV_WC112"));
    }
    for (double x : wcs) {
        const ObjectId wc = *drawing->appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(x, kFront, 105), block));
        host::db::ObjectPtr<host::db::BlockReference> ref(wc, host::db::OpenMode::ForWrite);
        using host::db::TypedValue;
        ASSERT_TRUE(ref->setXData({TypedValue(1001, "TARVEX_PRODUCT"), TypedValue(1071, 1),
                                   TypedValue(1000, "TALV_STAV"), TypedValue(1000, "4501120"),
                                   TypedValue(1001, "TARVEX_IwEinricht"), TypedValue(1005, mesh)})
                        .ok());
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, path).ok());
}

// The shipped free-standing pre-wall (1200 long, 200 deep along world X from 1000,2000, no
// cladding set in its drawing) raised to 1400, with a Stavik WC (500 wide, 1120 high) standing
// 105 above the floor, its middle at `wcX`, unless that is 0.
void writeInput(const fs::path& path, double wcX, std::string& wallHandle)
{
    writeFrameWall(path, 1200, 1400, false,
                   wcX == 0 ? std::vector<double>{} : std::vector<double>{wcX}, wallHandle);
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
        const host::geom::Matrix3d m = ref->blockTransform();
        found.push_back({ref->blockName(), ref->position(), ref->scaleFactors().sx, link,
                         Point3d(0, 0, 20).transformedBy(m), Point3d(1, 0, 20).transformedBy(m)});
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

// The closest points of two segments, as parameters along each.
void closest(const Point3d& a0, const Point3d& a1, const Point3d& b0, const Point3d& b1, double& s,
             double& t)
{
    const Vector3d d1 = a1 - a0;
    const Vector3d d2 = b1 - b0;
    const Vector3d r = a0 - b0;
    const double a = d1.dotProduct(d1);
    const double e = d2.dotProduct(d2);
    const double f = d2.dotProduct(r);
    const double c = d1.dotProduct(r);
    const double b = d1.dotProduct(d2);
    const double denominator = a * e - b * b;
    s = denominator > 1e-9 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
    t = std::clamp((b * s + f) / e, 0.0, 1.0);
    s = std::clamp((b * t - c) / a, 0.0, 1.0);
}

// Every profile lies inside the wall body's box, and no two profiles run through each other:
// their centre lines do not meet where both are more than a profile width from their ends.
void expectSoundFrame(const std::vector<Block>& elements, const Point3d& low, const Point3d& high)
{
    std::vector<const Block*> profiles;
    for (const Block& e : elements)
        if (e.name == "Profil" && e.length > 0)
            profiles.push_back(&e);
    ASSERT_FALSE(profiles.empty());
    for (const Block* p : profiles)
        for (const Point3d& q : {p->axisStart, p->axisEnd}) {
            EXPECT_GE(q.x, low.x - 1e-6) << p->position.x;
            EXPECT_LE(q.x, high.x + 1e-6) << p->position.x;
            EXPECT_GE(q.y, low.y - 1e-6) << p->position.x;
            EXPECT_LE(q.y, high.y + 1e-6) << p->position.x;
            EXPECT_GE(q.z, low.z - 1e-6) << p->position.x;
            EXPECT_LE(q.z, high.z + 1e-6) << p->position.x;
        }
    for (std::size_t i = 0; i < profiles.size(); ++i)
        for (std::size_t j = i + 1; j < profiles.size(); ++j) {
            const Block& a = *profiles[i];
            const Block& b = *profiles[j];
            double s = 0;
            double t = 0;
            closest(a.axisStart, a.axisEnd, b.axisStart, b.axisEnd, s, t);
            const Point3d pa = a.axisStart + (a.axisEnd - a.axisStart) * s;
            const Point3d pb = b.axisStart + (b.axisEnd - b.axisStart) * t;
            const bool insideA = s * a.length > 40 && (1 - s) * a.length > 40;
            const bool insideB = t * b.length > 40 && (1 - t) * b.length > 40;
            EXPECT_FALSE(pa.distanceTo(pb) < 1.0 && insideA && insideB)
                << "profiles at " << a.position.x << "," << a.position.y << "," << a.position.z
                << " and " << b.position.x << "," << b.position.y << "," << b.position.z;
        }
}

// The shipped wall's body stretched to the length and height.
void expectSoundFrame(const std::vector<Block>& elements, double length, double height)
{
    expectSoundFrame(elements, Point3d(kX0, kFront, 0), Point3d(kX0 + length, kBack, height));
}

bool hasParallelConnector(const std::vector<Block>& elements, const Point3d& at)
{
    for (const Block& e : elements)
        if (e.name.rfind("Parallelverbinder_200_", 0) == 0 && e.position.distanceTo(at) < 1e-6)
            return true;
    return false;
}

// The shipped wall stands free: a partition wall of type 0, which its neighbour search gives
// intermediate stiffening. Stretched to 2400 x 1400 (the WCs need 1330) with two WCs.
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

    // Every profile draws inside the wall.
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_GT(expectProfilesInsideBody(*drawing, wall), 6);
    EXPECT_GE(expectAngleConnectorsInsideBody(*drawing, wall), 1);

    // The independent reader draws the frame.
    checkDrawingAndPicture(output, "rahmen.png");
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
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_GT(expectProfilesInsideBody(*drawing, body), 6);
    EXPECT_GE(expectAngleConnectorsInsideBody(*drawing, body), 1);
    checkDrawingAndPicture(output, "fenster.png");
}

// A door (an opening from the floor) drawn into the free-standing wall: its frame stays inside
// the wall, the cross profiles behind the door among them.
TEST(BathsuiteFrame, AWallWithADoorIsFramedInsideItsBody)
{
    TempFolder folder;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    ASSERT_NO_FATAL_FAILURE(writeInput(input, 0, wall));
    const fs::path output = folder / "tuer.dxf";
    // 400 .. 1000 along the wall, from the floor up to 1000.
    const CadhostResult result = runCadhost(folder,
                                            "BP_DrawOpening\n2000,2000\n1400,2000\n0\n600\n1000\n"
                                            "BP_Construct\n1600,1800\n",
                                            {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Block> blocks = blocksOf(output);
    ASSERT_FALSE(blocks.empty()) << result.transcript;
    const std::string body = blocks.front().link;
    EXPECT_NE(body, wall);
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_GT(expectProfilesInsideBody(*drawing, body), 6);
    EXPECT_GE(expectAngleConnectorsInsideBody(*drawing, body), 1);
    checkDrawingAndPicture(output, "tuer.png");
}

TEST(BathsuiteFrame, ALongPartitionWallWithTwoWcModulesIsTiedFrontToBack)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    ASSERT_NO_FATAL_FAILURE(
        writeFrameWall(input, 2400, 1400, false, {kX0 + 600, kX0 + 1700}, wall));
    const fs::path output = folder / "rahmen.dxf";
    const CadhostResult result = runCadhostFresh(folder, home.path(), "BP_Construct\n1600,1800\n",
                                                 {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("zu niedrig"), std::string::npos) << result.transcript;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Block> elements = blocksOf(output);
    int profiles = 0;
    for (const Block& e : elements)
        EXPECT_TRUE(e.name == "STV_WC112" || e.link == wall) << e.name;
    EXPECT_TRUE(told(result, frameWeight(elements, wall, profiles) + 2 * 12.0))
        << result.transcript;
    ASSERT_NO_FATAL_FAILURE(expectSoundFrame(elements, 2400, 1400));
    {
        auto drawing = readDrawing(output);
        ASSERT_NE(drawing, nullptr);
        EXPECT_GT(expectProfilesInsideBody(*drawing, wall), 6);
        // The straps under the free top and along the ends stay inside the wall as well.
        EXPECT_GE(expectParallelConnectorsInsideBody(*drawing, wall), 16);
        EXPECT_GE(expectAngleConnectorsInsideBody(*drawing, wall), 1);
    }

    // Without cladding the inner depth is 200: the connectors sit 80 behind the front axis
    // (y 1820), their clamps 200 apart. Along the ends, 40 inside the end verticals' faces, the
    // front top 1300 above the floor build-up (100) is divided by ceil(1300 / 370) = 4.
    for (double x : {40.0, 2360.0})
        for (double z : {425.0, 750.0, 1075.0}) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
            EXPECT_TRUE(hasParallelConnector(elements, Point3d(kX0 + x, 1900, z)));
        }
    // Under the free top (the end verticals' top axis at 1360), every 200 from each end
    // towards the middle: ceil(1200 / 200) - 1 = 5 from each side.
    for (double x : {200.0, 400.0, 600.0, 800.0, 1000.0, 1400.0, 1600.0, 1800.0, 2000.0, 2200.0}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(hasParallelConnector(elements, Point3d(kX0 + x, 1900, 1360)));
    }
    checkDrawingAndPicture(output, "stiffened.png");
}

TEST(BathsuiteFrame, APreAssembledWallIsFixedByBrackets)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    ASSERT_NO_FATAL_FAILURE(writeFrameWall(input, 1200, 1400, true, {}, wall));
    const fs::path output = folder / "vormontage.dxf";
    const CadhostResult result = runCadhostFresh(folder, home.path(), "BP_Construct\n1600,1800\n",
                                                 {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Block> elements = blocksOf(output);
    int profiles = 0;
    EXPECT_TRUE(told(result, frameWeight(elements, wall, profiles))) << result.transcript;
    ASSERT_NO_FATAL_FAILURE(expectSoundFrame(elements, 1200, 1400));

    // The front floor rail runs from 0 to 1200: brackets 200 inside its ends and, 800 apart,
    // one in the middle.
    std::vector<double> floor;
    for (const Block& e : elements)
        if (e.name == "Winkel" && e.position.z < 41 && e.position.y < kFront + 100)
            floor.push_back(e.position.x - kX0);
    std::sort(floor.begin(), floor.end());
    EXPECT_EQ(floor, (std::vector<double>{200, 600, 1000}));
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_GT(expectProfilesInsideBody(*drawing, wall), 6);
    checkDrawingAndPicture(output, "prefabricated.png");
}

// A window with a sill drawn into a pre-assembled wall: over and under it the short verticals
// that close the frame are each clamped to a vertical beside the window, four on each frame
// plane of the shipped partition wall.
TEST(BathsuiteFrame, AWindowInAPreAssembledWallIsClampedAboveAndBelow)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    ASSERT_NO_FATAL_FAILURE(writeFrameWall(input, 1200, 1400, true, {}, wall));
    const fs::path output = folder / "vormontage-fenster.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(),
                        readText(scriptPath("bathsuite_opening.scr")) + "BP_Construct\n1600,1800\n",
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    std::vector<Block> clamps;
    for (const Block& e : blocksOf(output))
        if (e.name.rfind("Parallelverbinder_", 0) == 0)
            clamps.push_back(e);
    // The window runs from world x 1300 to 1900 and from 300 to 900 high; the wall is 1400 high
    // and stands on the floor with no gaps set. Above it the short verticals run from 940 to
    // 1360, clamped at their middle as deep as the frame (200); below it from 40 to 260, clamped
    // 133 apart. Front frame plane: axis 1820, clamp 20 behind it; back: axis 1980, clamp on the
    // back line.
    ASSERT_EQ(clamps.size(), 8u) << result.transcript;
    for (const double y : {1840.0, 2000.0})
        for (const double x : {1300.0, 1900.0}) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
            auto at = [&](const std::string& name, double z) {
                return std::any_of(clamps.begin(), clamps.end(), [&](const Block& c) {
                    return c.name == name && c.position.distanceTo(Point3d(x, y, z)) < 1e-6;
                });
            };
            EXPECT_TRUE(at("Parallelverbinder_200_20", 1150));
            EXPECT_TRUE(at("Parallelverbinder_133_20", 150));
        }
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    // The opening redrew the wall: its clamps name the body they belong to. The wall has no
    // cladding, so the straps of the back frame plane lie on its bare back face, 3 thick.
    EXPECT_EQ(expectParallelConnectorsInsideBody(*drawing, clamps.front().link, 3.5), 8);
    EXPECT_GE(expectAngleConnectorsInsideBody(*drawing, clamps.front().link), 1);
    checkDrawingAndPicture(output, "prefabricated-window.png");
}

// A drawing with building walls drawn face by face, as plan lines on the building's wall layer.
fs::path buildingWalls(const fs::path& folder,
                       const std::vector<std::pair<Point3d, Point3d>>& faces)
{
    host::db::Database db;
    EXPECT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25, &db));
    host::db::ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(),
                                                      host::db::OpenMode::ForWrite);
    const auto layerId =
        layers->add(std::make_unique<host::db::LayerTableRecord>("EG_1_A_01_WÄNDE_$OHNE$"));
    EXPECT_TRUE(layerId.ok());
    layers.close();
    for (const auto& [from, to] : faces) {
        auto line = std::make_unique<host::db::Line>(from, to);
        line->setLayer(*layerId);
        EXPECT_TRUE(db.appendToModelSpace(std::move(line)).ok());
    }
    const fs::path path = folder / "gebaeude.dxf";
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return path;
}

// The body handles of a drawing's pre-walls, in drawing order.
std::vector<std::string> wallBodies(const fs::path& path)
{
    std::vector<std::string> bodies;
    auto drawing = readDrawing(path);
    if (!drawing)
        return bodies;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok())
            bodies.push_back(mesh->handle().toString());
    return bodies;
}

// The blocks linked to one wall body.
std::vector<Block> linkedTo(const std::vector<Block>& blocks, const std::string& body)
{
    std::vector<Block> linked;
    for (const Block& b : blocks)
        if (b.link == body)
            linked.push_back(b);
    return linked;
}

// The block of that name inserted at the point, or null.
const Block* blockAt(const std::vector<Block>& blocks, const char* name, const Point3d& at)
{
    for (const Block& b : blocks)
        if (b.name == name && b.position.distanceTo(at) < 1e-6)
            return &b;
    return nullptr;
}

// A profile inserted at the point with that length.
void expectProfile(const std::vector<Block>& blocks, const Point3d& at, double length)
{
    const Block* p = blockAt(blocks, "Profil", at);
    ASSERT_NE(p, nullptr) << "no profile at " << at.x << "," << at.y << "," << at.z;
    EXPECT_NEAR(p->length, length, 1e-6) << "profile at " << at.x << "," << at.y << "," << at.z;
}

// A new user's Stavik wall (cladding 20) 2400 long, 1400 high and 200 deep on a building wall,
// its front face along y -200: its front profiles lie 20 behind it, their axes at y -160. A lower
// pre-wall (1000 high) stands with its start against that front from x 1000 to 1200.
TEST(BathsuiteFrame, ALowerWallStandingAgainstTheFrontGetsARailUnderAndOverItsTop)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input =
        buildingWalls(folder.path(), {{Point3d(-600, 0, 0), Point3d(3000, 0, 0)},
                                      {Point3d(-600, 300, 0), Point3d(3000, 300, 0)}});
    const fs::path output = folder / "anschluss.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(),
        readText(scriptPath("bathsuite_connecting_wall.scr")) + "BP_Construct\n1800,-200\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<std::string> bodies = wallBodies(output);
    ASSERT_EQ(bodies.size(), 2u) << result.transcript;
    const std::vector<Block> frame = linkedTo(blocksOf(output), bodies[0]);
    int profiles = 0;
    EXPECT_TRUE(told(result, frameWeight(frame, bodies[0], profiles))) << result.transcript;
    ASSERT_NO_FATAL_FAILURE(expectSoundFrame(frame, Point3d(0, -200, 0), Point3d(2400, 0, 1400)));

    // Beside the other wall, verticals from 40 to the front top (1340) with their axes 20
    // outside its edges (980 and 1220), inserted at the edges.
    for (const double x : {1000.0, 1200.0}) {
        SCOPED_TRACE(x);
        ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(x, -160, 40), 1300));
        EXPECT_NEAR(blockAt(frame, "Profil", Point3d(x, -160, 40))->axisStart.x,
                    x == 1000 ? 980 : 1220, 1e-6);
    }
    // Over its width, on the inside of the front cladding (y -180): a rail under its top at
    // 1000 - 20 - 20 and one over it at 1000 + 20, each with a connector at both ends 20
    // inside and 20 towards the rail's other side.
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(1000, -180, 960), 200));
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(1000, -180, 1020), 200));
    for (const double x : {1000.0, 1200.0})
        for (const double z : {940.0, 1040.0}) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
            EXPECT_NE(blockAt(frame, "Verbinder", Point3d(x, -160, z)), nullptr);
        }
    checkDrawingAndPicture(output, "anschluss.png");
}

// The frame blocks of a body as a fitter compares them: block, insertion point and length, in
// a fixed order.
std::vector<std::string> frameOf(const std::vector<Block>& blocks, const std::string& body)
{
    std::vector<std::string> frame;
    for (const Block& b : linkedTo(blocks, body)) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %.3f,%.3f,%.3f %.3f", b.name.c_str(), b.position.x,
                      b.position.y, b.position.z, b.length);
        frame.emplace_back(line);
    }
    std::sort(frame.begin(), frame.end());
    return frame;
}

// The lower wall standing against the first wall's front is deleted through the wall dialog:
// the first wall's frame is rebuilt to the frame it gets when it stands alone (no rails around
// the other wall's top any more).
TEST(BathsuiteFrame, DeletingACoupledWallRebuildsItsNeighbourAsItStandsAlone)
{
    const std::string walls = readText(scriptPath("bathsuite_connecting_wall.scr"));
    const std::string removeSecond = "BP_InstallWall\n#dialog CVorwandDlg | Holen\n1200,-600\n"
                                     "#dialog CVorwandDlg | Loeschen\n"
                                     "#dialog CVorwandDlg | Beenden\n";
    std::vector<std::string> frames[2];
    // 0: both framed, then the second deleted; 1: the second deleted first, then the first framed.
    const std::string scripts[2] = {walls + "BP_Construct\n1800,-200\nBP_Construct\n1200,-600\n" +
                                        removeSecond,
                                    walls + removeSecond + "BP_Construct\n1800,-200\n"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TempFolder folder;
        TempFolder home;
        const fs::path input =
            buildingWalls(folder.path(), {{Point3d(-600, 0, 0), Point3d(3000, 0, 0)},
                                          {Point3d(-600, 300, 0), Point3d(3000, 300, 0)}});
        const fs::path output = folder / "geloescht.dxf";
        const CadhostResult result = runCadhostFresh(folder, home.path(), scripts[run],
                                                     {"-i", input.string(), "-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(independentCheck(output), "");
        const std::vector<std::string> bodies = wallBodies(output);
        ASSERT_EQ(bodies.size(), 1u) << result.transcript;
        frames[run] = frameOf(blocksOf(output), bodies[0]);
        ASSERT_FALSE(frames[run].empty()) << result.transcript;
    }
    EXPECT_EQ(frames[0], frames[1]);
}

// A new user's Stavik wall (cladding 20) 2400 long, 1400 high and 200 deep in a niche, its ends
// against the building's side walls and its front face along y -200. Along each side wall a lower
// pre-wall (1000 high, 200 deep) stands with its start against that front: x 0 to 200 and 2200 to
// 2400.
TEST(BathsuiteFrame, AWallBetweenTwoAdjoiningWallsIsTrimmedAtBothEnds)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input =
        buildingWalls(folder.path(), {{Point3d(0, 0, 0), Point3d(2400, 0, 0)},
                                      {Point3d(0, 0, 0), Point3d(0, -3000, 0)},
                                      {Point3d(2400, 0, 0), Point3d(2400, -3000, 0)},
                                      {Point3d(-300, 300, 0), Point3d(2700, 300, 0)},
                                      {Point3d(-300, 300, 0), Point3d(-300, -3000, 0)},
                                      {Point3d(2700, 300, 0), Point3d(2700, -3000, 0)}});
    const fs::path output = folder / "nische.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(),
                        readText(scriptPath("bathsuite_niche.scr")) + "BP_Construct\n1200,-200\n",
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<std::string> bodies = wallBodies(output);
    ASSERT_EQ(bodies.size(), 3u) << result.transcript;
    const std::vector<Block> frame = linkedTo(blocksOf(output), bodies[0]);
    int profiles = 0;
    EXPECT_TRUE(told(result, frameWeight(frame, bodies[0], profiles))) << result.transcript;
    ASSERT_NO_FATAL_FAILURE(expectSoundFrame(frame, Point3d(0, -200, 0), Point3d(2400, 0, 1400)));

    // The front floor rail ran from end to end; the side walls take it up to their inner faces
    // less the cladding: it runs from 200 - 20 to 2200 + 20.
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(180, -160, 0), 2040));
    EXPECT_EQ(blockAt(frame, "Profil", Point3d(0, -160, 0)), nullptr);
    // The front end profiles (axes at 20 and 2380) stood from 40 to 1340: only the part above
    // the side walls' top (1000) stays, with its top connector.
    for (const double x : {0.0, 2400.0}) {
        SCOPED_TRACE(x);
        ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(x, -160, 1000), 340));
        EXPECT_EQ(blockAt(frame, "Profil", Point3d(x, -160, 40)), nullptr);
        EXPECT_NE(blockAt(frame, "Verbinder", Point3d(x == 0 ? 40 : 2360, -160, 1340)), nullptr);
        EXPECT_EQ(blockAt(frame, "Verbinder", Point3d(x == 0 ? 40 : 2360, -160, 40)), nullptr);
    }
    // Verticals 20 beside the side walls' inner faces, and a rail over each side wall's top
    // from 40 inside the end to that face; no rail under their tops at a building wall.
    for (const double x : {200.0, 2200.0})
        ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(x, -160, 40), 1300));
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(40, -180, 1020), 160));
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(2200, -180, 1020), 160));
    EXPECT_EQ(blockAt(frame, "Profil", Point3d(40, -180, 960)), nullptr);
    // The free top is not cut: the front roof rail runs from end to end.
    ASSERT_NO_FATAL_FAILURE(expectProfile(frame, Point3d(0, -160, 1380), 2400));
    checkDrawingAndPicture(output, "nische.png");
}

// A wall fetched into the dialog with "Holen" and changed at once: the depth and length answered
// right after the fetch reach the dialog, and "Aendern" rebuilds the wall with them.
TEST(BathsuiteFrame, AFetchedWallTakesTheMeasuresAnsweredAfterTheFetch)
{
    const std::string script = readText(scriptPath("bathsuite_connecting_wall.scr")) +
                               "BP_InstallWall\n#dialog CVorwandDlg | Holen\n1200,-600\n"
                               "#dialog CVorwandDlg | Tiefe=150 | Laenge1=700 | Aendern\n"
                               "#dialog CVorwandDlg | Beenden\n";
    TempFolder folder;
    TempFolder home;
    const fs::path input =
        buildingWalls(folder.path(), {{Point3d(-600, 0, 0), Point3d(3000, 0, 0)},
                                      {Point3d(-600, 300, 0), Point3d(3000, 300, 0)}});
    const fs::path output = folder / "geaendert.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    EXPECT_EQ(result.transcript.find("not applied"), std::string::npos) << result.transcript;
    // The wall was built on the +X side of the line drawn towards -Y, so its back line runs from
    // 1000,-1000 back to the first wall: the changed wall keeps that start and is now 700 long
    // and 150 deep on its +X side.
    auto drawing = readDrawing(output);
    ASSERT_TRUE(drawing);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int changed = 0;
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh.ok())
            continue;
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const Point3d& p : mesh->vertexPositions()) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        if (std::abs(x0 - 1000) < 1e-6) {
            ++changed;
            EXPECT_NEAR(x1, 1150, 1e-6) << "150 deep";
            EXPECT_NEAR(y0, -1000, 1e-6);
            EXPECT_NEAR(y1, -300, 1e-6) << "700 long";
        }
    }
    EXPECT_EQ(changed, 1) << result.transcript;
}

// Model space as handles with the entity's kind and, for a wall body, its corners: what a
// refused command must leave as it found it.
std::vector<std::string> modelSpaceOf(const fs::path& path)
{
    std::vector<std::string> found;
    auto drawing = readDrawing(path);
    if (!drawing)
        return {"(unreadable)"};
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        std::string row = entity->handle().toString() + " " + entity->className();
        if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok())
            for (const Point3d& p : mesh->vertexPositions())
                row += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                       std::to_string(p.z);
        found.push_back(row);
    }
    return found;
}

// A wall read from a drawing may claim any size: one a thousand kilometres long or high would
// have the frame count its rows and verticals into the billions. BP_Construct refuses it at
// once, naming the measure and the limit, and the drawing keeps the wall without a frame.
TEST(BathsuiteFrame, AWallBeyondAHundredMetresIsRefusedAndTheDrawingKeptAsItWas)
{
    struct Case {
        const char* measure;
        double length;
        double height;
    } cases[] = {{"Länge", 1e9, 1400}, {"Höhe", 1200, 1e9}, {"Länge", 150000, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measure << " " << c.length << " x " << c.height);
        TempFolder folder;
        TempFolder home;
        const fs::path input = folder / "riesig.dxf";
        std::string wall;
        ASSERT_NO_FATAL_FAILURE(writeFrameWall(input, c.length, c.height, false, {}, wall));
        const fs::path output = folder / "unveraendert.dxf";
        const CadhostResult result =
            runCadhostFresh(folder, home.path(), "BP_Construct\n1600,1800\n",
                            {"-i", input.string(), "-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        expectWithinGuards(result, "a frame refused for a huge wall", 20.0 * kInstrumentedTime,
                           static_cast<long>(400 * kInstrumentedMemory));
        EXPECT_TRUE(result.hasLine(std::string("Die Installationswand ist zu groß für eine "
                                               "Konstruktion: ") +
                                   c.measure))
            << result.transcript;
        EXPECT_TRUE(result.hasLine("liegt nicht zwischen -100000 und 100000 mm."))
            << result.transcript;
        EXPECT_FALSE(result.hasLine("Gewicht der Installationswand")) << result.transcript;
        EXPECT_EQ(modelSpaceOf(output), modelSpaceOf(input));
        EXPECT_EQ(independentCheck(output), "");
    }
}

} // namespace
