// Walls brought in from a drawing file: bodies with their geometry, parts relinked to the body of
// their own wall, every wall numbered anew, dimensions left out, the storey's heights taken only
// when given, and files that cannot be read changing nothing.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallImport.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace bathsuite::walls;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Builds its own input and reads it back in: the fixture draws two numbered walls with linked
// parts, writes the drawing to a DXF file and empties model space. The tests then pass a request
// node naming that file to importWallsFromFile and inspect the bodies, part links, numbers and
// storey heights that result. Drawing, block table and storey manager are shared state, so a test
// calls writeWallFile first and adds walls of its own afterwards, since the emptying would take
// them too. The refusal tests compare that state before and after the call.
class WallImport : public WallTestDrawing {
protected:
    WallImport() : WallTestDrawing("bathsuite_wall_import") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
    }

    std::vector<ObjectId> modelSpace()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return space->entityIds();
    }

    // Bodies by the y of their first vertex.
    std::map<long, ObjectId> bodies()
    {
        std::map<long, ObjectId> found;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh) {
                const auto vertices = mesh->vertexPositions();
                EXPECT_EQ(vertices.size(), 8u);
                if (!vertices.empty())
                    found[std::lround(vertices[0].y)] = id;
            }
        return found;
    }

    // Two pre-walls along X at y 2000 and 0, each with a part at its middle, and a dimension,
    // written to a file; the drawing is emptied again.
    std::filesystem::path writeWallFile()
    {
        host::db::ObjectId block;
        {
            // The braces end the write access to the block table before the new record is opened
            // and the walls are drawn.
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Teil"));
        }
        {
            host::db::ObjectPtr<host::db::BlockTableRecord> record(block,
                                                                   host::db::OpenMode::ForWrite);
            EXPECT_TRUE(record
                            ->appendEntity(std::make_unique<host::db::Line>(Point3d(0, 0, 0),
                                                                            Point3d(50, 0, 0)))
                            .ok());
        }
        // The test wall runs from x 1000 to 2200 and is 200 deep, so x 1600 is its middle and y -
        // 100 lies halfway into its depth: 1900 for the first wall, -100 for the second.
        for (double y : {2000.0, 0.0}) {
            CVorwand wall;
            placeTestWall(wall);
            wall.startPoint.y = wall.endPoint.y = y;
            // The number has to be there before draw(), because a wall without one gets no layer
            // name.
            wall.assignNewNumber();
            EXPECT_TRUE(wall.draw());
            const ObjectId part = *db().appendToModelSpace(
                std::make_unique<host::db::BlockReference>(Point3d(1600, y - 100, 0), block));
            // The link to the wall sits on the reference as extended data and goes into the file
            // with it; the import has to turn it into a link to the new body.
            EXPECT_TRUE(XData::SetXData(part, wall.partsXData));
        }
        // A proxy without any groups is enough for a dimension here, as the import test recognises
        // one by its DXF name alone.
        db().appendToModelSpace(
            std::make_unique<host::db::ProxyEntity>("DIMENSION", host::db::RawGroups{}));
        const std::filesystem::path file = m_dir / "waende.dxf";
        EXPECT_TRUE(host::dxf::writeDxfFile(db(), file).ok());
        // The file is read back to prove that the dimension was really written. Otherwise the
        // check that none arrives would also pass if the writer had dropped it.
        std::ifstream written(file);
        const std::string text((std::istreambuf_iterator<char>(written)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("\nDIMENSION\n"), std::string::npos);
        // Erases the entities of model space but not the block table, so the import meets a
        // drawing that already has a block "Teil".
        ElementeLoeschen(modelSpace());
        return file;
    }

    // Names the file and nothing else; tests that need room heights add those leaves to the
    // returned node.
    static basekit::CNode requestFor(const std::filesystem::path& file)
    {
        basekit::CNode request("Request");
        request.AddLeaf("DwgFile", file.string().c_str());
        return request;
    }
};

TEST_F(WallImport, EachPartIsLinkedToTheNewBodyOfItsOwnWallAndWallsAreNumberedAnew)
{
    const std::filesystem::path file = writeWallFile();
    ASSERT_TRUE(importWallsFromFile(requestFor(file)));
    // The second import reads the same file, with the same stored links, into a drawing that
    // already holds the first result in the same place. A part tied to a body of the first run
    // would give that body two parts and leave another with none.
    ASSERT_TRUE(importWallsFromFile(requestFor(file)));

    std::set<int> numbers;
    std::map<std::string, int> partsOfBody;
    for (ObjectId id : modelSpace()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        EXPECT_STRNE(entity->dxfName(), "DIMENSION");
        // The kind of an entity is found by trying to open it as that class; ok() is false for any
        // other kind.
        if (host::db::ObjectPtr<host::db::PolyFaceMesh>(id).ok()) {
            numbers.insert(getWallNumber(id));
            EXPECT_EQ(host::db::ObjectPtr<host::db::PolyFaceMesh>(id)->vertexPositions().size(),
                      8u);
            continue;
        }
        if (!host::db::ObjectPtr<host::db::BlockReference>(id).ok())
            continue;
        const ObjectId body = getWallBodyId(id);
        ASSERT_FALSE(body.isNull());
        // The part lies 100 in front of the back line of its own wall.
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(body);
        host::db::ObjectPtr<host::db::BlockReference> part(id);
        // Starts below any real coordinate, so the first vertex replaces it. The highest y is the
        // back line: 2000 expects a part at 1900, 0 expects one at -100, and a link to the wrong
        // wall of the file would be off by 2000.
        double backY = -1e300;
        for (const Point3d& v : mesh->vertexPositions())
            backY = std::max(backY, v.y);
        EXPECT_DOUBLE_EQ(part->position().y, backY - 100);
        ++partsOfBody[handleStringFromObjId(body).GetString()];
    }
    // Two imports of two walls: four bodies, each with its one part and its own number.
    EXPECT_EQ(numbers.size(), 4u);
    // Without this, three proper numbers and one -1 would also make four different values.
    EXPECT_EQ(numbers.count(-1), 0u);
    EXPECT_EQ(partsOfBody.size(), 4u);
    for (const auto& [body, count] : partsOfBody)
        EXPECT_EQ(count, 1) << body;
    host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId());
    // Searching backwards from position 0 can match only at the start of the name, so the result
    // is 0 exactly when the name begins with the prefix. No such block may remain after the
    // imports.
    for (ObjectId id : blocks->liveRecordIds())
        EXPECT_NE(
            host::db::ObjectPtr<host::db::BlockTableRecord>(id)->name().rfind("IwFromFile_", 0),
            0u);
}

TEST_F(WallImport, AWallThatCanGetNoNumberIsLeftOutWithItsPart)
{
    const std::filesystem::path file = writeWallFile();
    // Walls 1 to 98 far away: the first wall brought in is the 99th, the second one too many.
    for (int i = 0; i < 98; ++i)
        addWall(0, 10000.0 + 2000.0 * i);
    keepShownMessages();
    // The import still counts as successful when a wall is left out for want of a number; the user
    // learns of it from the message.
    ASSERT_TRUE(importWallsFromFile(requestFor(file)));

    EXPECT_NE(takeShown().find("Es kann keine weitere Installationswand angelegt werden"),
              std::string::npos);
    std::set<int> numbers;
    std::vector<ObjectId> parts;
    for (ObjectId id : modelSpace()) {
        if (host::db::ObjectPtr<host::db::PolyFaceMesh>(id).ok())
            numbers.insert(getWallNumber(id));
        else if (host::db::ObjectPtr<host::db::BlockReference>(id).ok())
            parts.push_back(id);
    }
    // 99 different values with 1 as the lowest and 99 as the highest mean that each number from 1
    // to 99 is in use, and that no body without a proper number was left behind.
    EXPECT_EQ(numbers.size(), 99u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 99);
    // The file holds two parts. The one that remains must belong to wall 99, so the other went
    // with its wall.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(getWallNumber(getWallBodyId(parts.front())), 99);
}

TEST_F(WallImport, TheStoreyTakesTheRoomsHeightsOnlyWhenTheRequestGivesThem)
{
    const std::filesystem::path file = writeWallFile();
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    // Looks up the storey at height 0, where the walls of the file stand.
    const auto before = storeys.getGeschossDatenFromAbsolut(0.0);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(importWallsFromFile(requestFor(file)));
    auto after = storeys.getGeschossDatenFromAbsolut(0.0);
    ASSERT_TRUE(after.has_value());
    EXPECT_DOUBLE_EQ(after->height, before->height);
    EXPECT_DOUBLE_EQ(after->floorBuildUp, before->floorBuildUp);

    basekit::CNode request = requestFor(file);
    // The fraction is cut off, not rounded: 2480.7 counts as 2480, where rounding would give 2481.
    // With the floor build-up of 120 the storey becomes 2600 high plus its slab, whose thickness
    // the request does not give.
    request.AddLeaf("LichteRaumhoehe", 2480.7);
    request.AddLeaf("FussbodenAufbauhoehe", 120.0);
    ASSERT_TRUE(importWallsFromFile(request));
    after = storeys.getGeschossDatenFromAbsolut(0.0);
    ASSERT_TRUE(after.has_value());
    EXPECT_DOUBLE_EQ(after->floorBuildUp, 120);
    EXPECT_DOUBLE_EQ(after->height, 2480 + 120 + after->slabThickness);
}

TEST_F(WallImport, RoomHeightsThatAreNoNumbersOrBeyondAnyStoreyAreRefusedAndChangeNothing)
{
    const std::filesystem::path file = writeWallFile();
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    const auto before = storeys.getGeschossDatenFromAbsolut(0.0);
    ASSERT_TRUE(before.has_value());
    // The values go in as text, so that "nan" and "inf" reach the import as a request could carry
    // them. 100001 is just above the upper limit of 100000, -2500 below the lower limit of 0.
    const struct {
        const char* leaf;
        const char* value;
    } cases[] = {{"LichteRaumhoehe", "nan"},      {"LichteRaumhoehe", "inf"},
                 {"LichteRaumhoehe", "1e300"},    {"LichteRaumhoehe", "-2500"},
                 {"FussbodenAufbauhoehe", "nan"}, {"FussbodenAufbauhoehe", "100001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + "=" + c.value);
        basekit::CNode request = requestFor(file);
        request.AddLeaf(c.leaf, c.value);
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        // Marks the end of the transcript before the import, so that the text gathered below comes
        // from this case alone.
        const std::size_t from = commandLine.transcript().size();
        EXPECT_FALSE(importWallsFromFile(request));
        commandLine.flush();
        std::string shown;
        for (std::size_t i = from; i < commandLine.transcript().size(); ++i)
            shown += commandLine.transcript()[i] + "\n";
        // The message must name the file, the leaf and the value as it was written, for example
        // 1e300 and not a converted number.
        EXPECT_NE(shown.find(file.string() + ": \"" + c.leaf + "\" (" + c.value +
                             ") liegt nicht zwischen 0 und 100000."),
                  std::string::npos)
            << shown;
        // The file itself is readable, so an empty model space shows that one bad height stops the
        // walls as well.
        EXPECT_TRUE(modelSpace().empty());
        const auto after = storeys.getGeschossDatenFromAbsolut(0.0);
        ASSERT_TRUE(after.has_value());
        EXPECT_DOUBLE_EQ(after->height, before->height);
        EXPECT_DOUBLE_EQ(after->floorBuildUp, before->floorBuildUp);
    }
}

TEST_F(WallImport, AFileThatCannotBeReadChangesNothing)
{
    const std::filesystem::path garbage = m_dir / "kaputt.dxf";
    // Group 70 must hold an integer, and the file breaks off inside its section. The temporary
    // stream closes at the end of the statement, so the text is on disk before the import opens
    // it.
    std::ofstream(garbage) << "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n 70\nabc\n";
    for (const std::filesystem::path& file : {garbage, m_dir / "fehlt.dxf"}) {
        SCOPED_TRACE(file.string());
        // Counting inside a lambda closes the block table again before the import runs.
        const std::size_t blocksBefore = [&] {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId());
            return blocks->liveRecordIds().size();
        }();
        EXPECT_FALSE(importWallsFromFile(requestFor(file)));
        EXPECT_TRUE(modelSpace().empty());
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId());
        // An equal count shows that a failed read leaves no block behind, which the empty model
        // space alone would not reveal.
        EXPECT_EQ(blocks->liveRecordIds().size(), blocksBefore);
    }
    // A request without the file leaf is refused as well.
    basekit::CNode noFile("Request");
    EXPECT_FALSE(importWallsFromFile(noFile));
}

} // namespace
