// bathsuite's tools by hand in cadhost, as a new user runs them: a profile lengthened up to
// another and one given a length, an alcove put into a pre-wall, and the walls of two drawing
// files brought in through the named service, both requests made before the import ran.
#include "tests/e2e/CadhostRun.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

fs::path shippedWall()
{
    return fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
}

struct Profile {
    Point3d position;
    double length;
};

std::vector<Profile> profilesOf(const fs::path& path)
{
    std::vector<Profile> found;
    auto drawing = readDrawing(path);
    if (!drawing)
        return found;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref && ref->blockName() == "Profil")
            found.push_back({ref->position(), ref->scaleFactors().sx});
    return found;
}

TEST(BathsuiteHandTools, AProfileIsLengthenedUpToAnotherAndToAGivenLength)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "profile.dxf";
    {
        auto drawing = std::make_unique<host::db::Database>();
        const ObjectId block = BlockDefLoad(
            drawing.get(), (fs::path(TVX_SOURCE_DIR) / "data/Data/bathsuite/Profil.dxf").c_str(),
            "Profil");
        ASSERT_FALSE(block.isNull());
        // Lying flat, their axes 20 above the floor: along X from 1000,1000 (1000 long), along Y
        // at x 3000, and along X from 1000,3000 (1200 long).
        const struct {
            Point3d at;
            double length;
            double rotation;
        } profiles[] = {{Point3d(1000, 1000, 0), 1000, 0},
                        {Point3d(3000, 500, 0), 1000, std::numbers::pi / 2},
                        {Point3d(1000, 3000, 0), 1200, 0}};
        for (const auto& p : profiles) {
            auto ref = std::make_unique<host::db::BlockReference>(p.at, block);
            ref->setRotation(p.rotation);
            ASSERT_TRUE(ref->setScaleFactors({p.length, 1, 1}).ok());
            ASSERT_TRUE(drawing->appendToModelSpace(std::move(ref)).ok());
        }
        ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, input).ok());
    }
    const fs::path output = folder / "laengen.dxf";
    const CadhostResult result = runCadhostFresh(folder, home.path(),
                                                 "BP_ChangeProfileLength\n1950,1000\n3000,1200\n"
                                                 "BP_ChangeProfileLength\n1050,3000\nPunkt\n"
                                                 "1250.5,0\n",
                                                 {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("neue Profillänge angeben (1200)")) << result.transcript;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Profile> profiles = profilesOf(output);
    ASSERT_EQ(profiles.size(), 3u);
    // The first ends 20 before the second's axis at x 3000: its end point is 2980,1000.
    EXPECT_TRUE(profiles[0].position.isEqualTo(Point3d(1000, 1000, 0)));
    EXPECT_DOUBLE_EQ(profiles[0].length, 1980);
    // The third, picked near its start, keeps its end at 2200 and starts 1250.5 before it.
    EXPECT_TRUE(profiles[2].position.isEqualTo(Point3d(949.5, 3000, 0))) << profiles[2].position.x;
    EXPECT_DOUBLE_EQ(profiles[2].length, 1250.5);
}

std::vector<Point3d> bodyVertices(const fs::path& path)
{
    auto drawing = readDrawing(path);
    if (!drawing)
        return {};
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh)
            return mesh->vertexPositions();
    return {};
}

TEST(BathsuiteHandTools, AnAlcoveOfTheDefaultSizeIsMadeFromTheCornerNearerToThePick)
{
    TempFolder folder;
    TempFolder home;
    const fs::path output = folder / "nische.dxf";
    // The shipped pre-wall runs along X from 1000 to 2200, its back at y 2000, its front at
    // 1800. Picked near its end, 250 from the end corner: the alcove (600 wide, 300 high on a
    // sill of 600) runs from x 1350 to 1950 and from z 600 to 900.
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), "BP_DrawAlcove\n2100,2000\n250\n",
                        {"-i", shippedWall().string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::vector<Point3d> vertices = bodyVertices(output);
    ASSERT_FALSE(vertices.empty());
    const auto has = [&](double x, double y, double z) {
        return std::any_of(vertices.begin(), vertices.end(), [&](const Point3d& v) {
            return std::fabs(v.x - x) < 1e-6 && std::fabs(v.y - y) < 1e-6 &&
                   std::fabs(v.z - z) < 1e-6;
        });
    };
    // Standing free, the wall is a partition wall: the recess opens to the back and stops 2 mm
    // before the front, its corners on the back face and its floor at y 1802.
    for (double x : {1350.0, 1950.0})
        for (double z : {600.0, 900.0}) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
            EXPECT_TRUE(has(x, 2000, z));
            EXPECT_TRUE(has(x, 1802, z));
        }
}

// A wall file: the shipped pre-wall moved by each offset, each with one part (a block reference
// linked to its body).
void writeWalls(const fs::path& path, const std::vector<Point3d>& offsets)
{
    auto source = readDrawing(shippedWall());
    ASSERT_NE(source, nullptr);
    ObjectId body;
    {
        ObjectPtr<host::db::BlockTableRecord> space(source->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::PolyFaceMesh>(id).ok())
                body = id;
    }
    ASSERT_FALSE(body.isNull());
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(source->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Teil"));
    }
    {
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        ASSERT_TRUE(record
                        ->appendEntity(
                            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(50, 0, 0)))
                        .ok());
    }
    std::vector<ObjectId> bodies;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        ObjectId wall = body;
        if (i > 0) {
            // A second body of the same shape and record.
            std::vector<Point3d> vertices;
            std::vector<std::array<std::int16_t, 4>> faces;
            std::string layer;
            host::db::ResultBuffer record;
            {
                ObjectPtr<host::db::PolyFaceMesh> original(body);
                vertices = original->vertexPositions();
                faces = original->faces();
                layer = original->layer();
                record = original->xData("TARVEX_Iwand");
            }
            wall = *source->appendToModelSpace(std::make_unique<host::db::PolyFaceMesh>());
            ObjectPtr<host::db::PolyFaceMesh> added(wall, OpenMode::ForWrite);
            ASSERT_TRUE(added->setGeometry(vertices, faces).ok());
            added->setLayer(layer);
            ASSERT_TRUE(added->setXData(record).ok());
        }
        ObjectPtr<host::db::PolyFaceMesh> mesh(wall, OpenMode::ForWrite);
        ASSERT_TRUE(
            mesh->transformBy(host::geom::Matrix3d::translation(offsets[i] - Point3d())).ok());
        bodies.push_back(wall);
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        host::db::Handle handle;
        {
            ObjectPtr<host::db::PolyFaceMesh> mesh(bodies[i]);
            handle = mesh->handle();
        }
        const ObjectId part =
            *source->appendToModelSpace(std::make_unique<host::db::BlockReference>(
                Point3d(1600, 1900, 0) + (offsets[i] - Point3d()), block));
        ObjectPtr<host::db::BlockReference> ref(part, OpenMode::ForWrite);
        using host::db::TypedValue;
        ASSERT_TRUE(
            ref->setXData({TypedValue(1001, "TARVEX_IwEinricht"), TypedValue(1005, handle)}).ok());
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(*source, path).ok());
}

TEST(BathsuiteHandTools, WallsOfTwoFilesRequestedBeforeTheImportRanBothArrive)
{
    TempFolder folder;
    TempFolder home;
    const fs::path first = folder / "zwei_waende.dxf";
    const fs::path second = folder / "eine_wand.dxf";
    ASSERT_NO_FATAL_FAILURE(writeWalls(first, {Point3d(0, 0, 0), Point3d(0, -1000, 0)}));
    ASSERT_NO_FATAL_FAILURE(writeWalls(second, {Point3d(3000, 0, 0)}));
    const fs::path output = folder / "import.dxf";
    // One command of another module asks for both files; the imports run after it.
    const CadhostResult result = runCadhostFresh(
        folder, home.path(),
        "WANDIMPORT\n" + first.string() + "\n2500\n100\n" + second.string() + "\n2500\n100\n\n",
        {"--module", TVX_SERVICECALLER, "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    // Each body by where it starts (its least x and y), with its handle and layer.
    using At = std::pair<long, long>;
    std::map<At, std::pair<std::string, std::string>> bodies;
    std::map<At, std::string> parts;
    {
        ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh) {
                double x = 1e300;
                double y = 1e300;
                for (const Point3d& v : mesh->vertexPositions()) {
                    x = std::min(x, v.x);
                    y = std::min(y, v.y);
                }
                bodies[{std::lround(x), std::lround(y)}] = {mesh->handle().toString(),
                                                            mesh->layer()};
            } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
                std::string link;
                for (const auto& group : ref->xData("TARVEX_IwEinricht"))
                    if (group.code() == 1005)
                        link = group.asHandle().toString();
                parts[{std::lround(ref->position().x), std::lround(ref->position().y)}] = link;
            }
        }
    }
    ASSERT_EQ(bodies.size(), 3u) << result.transcript;
    ASSERT_TRUE(bodies.count(At(1000, 1800)) && bodies.count(At(1000, 800)) &&
                bodies.count(At(4000, 1800)));
    // Each part names the new body of its own wall.
    EXPECT_EQ(parts[At(1600, 1900)], bodies[At(1000, 1800)].first);
    EXPECT_EQ(parts[At(1600, 900)], bodies[At(1000, 800)].first);
    EXPECT_EQ(parts[At(4600, 1900)], bodies[At(4000, 1800)].first);
    // Every wall has a number of its own, which its layers carry.
    std::set<std::string> layers;
    for (const auto& [at, body] : bodies)
        layers.insert(body.second);
    EXPECT_EQ(layers.size(), 3u);
    // The block that brought each file in is gone.
    {
        ObjectPtr<host::db::SymbolTable> blocks(drawing->blockTableId());
        for (ObjectId id : blocks->liveRecordIds()) {
            ObjectPtr<host::db::BlockTableRecord> record(id);
            ASSERT_TRUE(record.ok());
            EXPECT_EQ(record->name().rfind("IwFromFile_", 0), std::string::npos) << record->name();
        }
    }
    // The storey at the floor has the room's clear height above its floor build-up.
    const auto storey =
        tvxGeschossManager::instance().getGeschossDatenFromAbsolut(0.0, drawing.get());
    ASSERT_TRUE(storey.has_value());
    EXPECT_DOUBLE_EQ(storey->floorBuildUp, 100);
    EXPECT_DOUBLE_EQ(storey->height - storey->slabThickness - storey->floorBuildUp, 2500);
}

} // namespace

namespace {

// The planning type of an installation wall's layer ("EG_1_S_02_BEFEST_$OHNE$" holds wall 02):
// the fourth part of a name under the suite's default layer mask.
std::string wallNumberOfLayer(const std::string& layer)
{
    std::vector<std::string> parts(1);
    for (char c : layer) {
        if (c == '_')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts.size() == 6 ? parts[3] : std::string();
}

} // namespace

// The bathroom's two framed walls, drawn by a user and brought into a new drawing: each wall takes
// a number anew, and every part of it moves onto that number's layers with it, those of a wall
// whose number this drawing had no layers of included; no part stays on the layers of the number
// its wall had in the file.
TEST(BathsuiteHandTools, AnImportedWallTakesAllItsPartsOntoItsNewNumbersLayers)
{
    TempFolder folder;
    TempFolder home;
    const fs::path walls = folder / "baeder.dxf";
    const CadhostResult drawn =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathroom_framed_walls.scr")),
                        {"-i", (fs::path(TVX_SOURCE_DIR) / "examples/bathroom.dxf").string(), "-o",
                         walls.string()});
    ASSERT_EQ(drawn.status, 0) << drawn.transcript << drawn.errors;

    // Each body's handle and number, and the numbers of the layers its parts lie on.
    struct Wall {
        std::string number;
        std::map<std::string, int> partNumbers;
    };
    const auto wallsOf = [](const fs::path& path) {
        std::map<std::string, Wall> found;
        auto drawing = readDrawing(path);
        if (!drawing)
            return found;
        ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh)
                found[mesh->handle().toString()].number = wallNumberOfLayer(mesh->layer());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id); ref)
                for (const auto& group : ref->xData("TARVEX_IwEinricht"))
                    if (group.code() == 1005)
                        ++found[group.asHandle().toString()]
                              .partNumbers[wallNumberOfLayer(ref->layer())];
        return found;
    };
    // In the file: wall 01 and wall 02, each with its parts on its own number's layers.
    const std::map<std::string, Wall> before = wallsOf(walls);
    ASSERT_EQ(before.size(), 2u);
    std::multiset<int> countsBefore;
    std::set<std::string> numbersBefore;
    for (const auto& [handle, wall] : before) {
        ASSERT_EQ(wall.partNumbers.size(), 1u) << handle;
        EXPECT_EQ(wall.partNumbers.begin()->first, wall.number);
        numbersBefore.insert(wall.number);
        countsBefore.insert(wall.partNumbers.begin()->second);
    }
    EXPECT_EQ(numbersBefore, (std::set<std::string>{"01", "02"}));

    const fs::path output = folder / "import.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), "WANDIMPORT\n" + walls.string() + "\n2500\n100\n\n",
                        {"--module", TVX_SERVICECALLER, "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const std::map<std::string, Wall> after = wallsOf(output);
    ASSERT_EQ(after.size(), 2u) << result.transcript;
    std::set<std::string> numbers;
    std::multiset<int> counts;
    for (const auto& [handle, wall] : after) {
        numbers.insert(wall.number);
        int parts = 0;
        for (const auto& [number, count] : wall.partNumbers) {
            EXPECT_EQ(number, wall.number)
                << count << " parts of wall " << wall.number << " lie on the layers of " << number;
            parts += count;
        }
        counts.insert(parts);
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"01", "02"}));
    EXPECT_EQ(counts, countsBefore) << "every part came along with its wall";
}
