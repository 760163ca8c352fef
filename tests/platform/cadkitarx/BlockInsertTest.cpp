// Block files loaded as block definitions and inserted with their attributes.
#include "platform/cadkitarx/BlockInsert.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/PolygonMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "tests/platform/cadkitdb/TestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace db = host::db;
using db::ObjectId;
using db::ObjectPtr;
using host::geom::Point3d;

namespace {

// A block file "Dose": a line on layer "ROHR" (colour 3), the attribute definition "NR" with
// default "1" at (2,0), and a reference to the nested block "INNER" (a circle); base point (1,0).
std::filesystem::path writeBlockFile()
{
    db::Database src;
    src.setInsbase({1, 0, 0});
    ObjectId rohr = tvxLayerUtil::addLayer("ROHR", "", -3, 3, 0, 0, &src);
    auto line = std::make_unique<db::Line>(Point3d(0, 0, 0), Point3d(4, 0, 0));
    line->setLayer(rohr);
    EXPECT_TRUE(src.appendToModelSpace(std::move(line)));
    EXPECT_TRUE(src.appendToModelSpace(
        std::make_unique<db::AttributeDefinition>(Point3d(2, 0, 0), "1", "NR", "Nummer", 2.5)));

    auto inner = std::make_unique<db::BlockTableRecord>();
    EXPECT_TRUE(inner->setName("INNER"));
    ObjectId innerId;
    {
        ObjectPtr<db::SymbolTable> blocks(src.blockTableId(), db::OpenMode::ForWrite);
        innerId = *blocks->add(std::move(inner));
    }
    {
        ObjectPtr<db::BlockTableRecord> innerRec(innerId, db::OpenMode::ForWrite);
        EXPECT_TRUE(innerRec->appendEntity(
            std::make_unique<db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 0.5)));
    }
    EXPECT_TRUE(
        src.appendToModelSpace(std::make_unique<db::BlockReference>(Point3d(4, 0, 0), innerId)));

    // One folder for the whole test program, removed when it ends.
    static const win::test::TempDir dir;
    auto path = dir.path() / "Dose.dxf";
    EXPECT_TRUE(host::dxf::writeDxfFile(src, path));
    return path;
}

int entityCount(ObjectId block)
{
    ObjectPtr<db::BlockTableRecord> rec(block);
    return rec ? static_cast<int>(rec->entityIds().size()) : -1;
}

} // namespace

TEST(BlockInsert, LoadsABlockFileAndInsertsItWithItsAttributes)
{
    std::filesystem::path file = writeBlockFile();
    std::string asDwg = (file.parent_path() / "Dose.dwg").string();
    TestDrawing drawing;
    db::Database& target = drawing.database;

    ObjectId ref = TarvexInsert(CString(asDwg.c_str()), Point3d(10, 5, 0), M_PI / 2, {2, 2, 2},
                                host::geom::Vector3d::kZAxis, "SYMBOLE");
    ASSERT_FALSE(ref.isNull());
    ObjectId dose = target.findBlock("Dose");
    ASSERT_FALSE(dose.isNull());
    EXPECT_EQ(entityCount(dose), 3);
    EXPECT_EQ(entityCount(target.findBlock("INNER")), 1);
    {
        ObjectPtr<db::BlockTableRecord> rec(dose);
        EXPECT_EQ(rec->origin(), Point3d(1, 0, 0));
    }
    {
        ObjectPtr<db::LayerTableRecord> rohr(target.findLayer("ROHR"));
        ASSERT_TRUE(rohr);
        EXPECT_EQ(rohr->colorIndex(), 3);
    }
    EXPECT_EQ(tvxLayerUtil::getLayername(ref), "SYMBOLE");

    ObjectPtr<db::BlockReference> br(ref);
    ASSERT_TRUE(br);
    ASSERT_EQ(br->attributeIds().size(), 1u);
    ObjectPtr<db::Attribute> att(br->attributeIds()[0]);
    ASSERT_TRUE(att);
    EXPECT_EQ(att->tag(), "NR");
    EXPECT_EQ(att->textString(), "1");
    // (2,0) is 1 right of the base point; scaled by 2 and turned a quarter: 2 up from (10,5).
    EXPECT_NEAR(att->position().x, 10.0, 1e-9);
    EXPECT_NEAR(att->position().y, 7.0, 1e-9);
    att.close();
    br.close();

    // The definition is loaded once; a second insertion by name uses it.
    ObjectId again = TarvexInsert("Dose", Point3d(0, 0, 0));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(BlockDefLoad(CString(asDwg.c_str())), dose);
    EXPECT_EQ(entityCount(dose), 3);
    EXPECT_EQ(AttributeEinfuegen(again), 0);

    // An anonymous copy is a new block each time.
    ObjectId anon = BlockDefLoad(CString(file.string().c_str()), "*");
    ASSERT_FALSE(anon.isNull());
    EXPECT_NE(anon, dose);

    host::editor::editor().commandLine().flush();
    EXPECT_TRUE(TarvexInsert("Fehlt.dwg", Point3d(0, 0, 0)).isNull());
    EXPECT_TRUE(BlockDefLoad("Fehlt.dwg").isNull());

    // The drawing with its inserted blocks saves and reads back.
    auto reread = host::dxf::readDxfString(host::dxf::writeDxfString(target));
    ASSERT_TRUE(reread);
    EXPECT_FALSE((*reread)->findBlock("Dose").isNull());
}

// A mesh owns its vertices and faces as sub-entities: they come along when a block file is loaded
// and when a reference to it is exploded, placed as the reference places the block.
TEST(BlockInsert, AMeshKeepsItsVerticesAndFacesThroughLoadingAndExploding)
{
    TestDrawing w;
    db::Database src;
    const std::vector<Point3d> vertices{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    const std::vector<std::array<std::int16_t, 4>> faces{{1, 2, 3, 4}};
    {
        const ObjectId mesh = *src.appendToModelSpace(std::make_unique<db::PolyFaceMesh>());
        ObjectPtr<db::PolyFaceMesh> open(mesh, db::OpenMode::ForWrite);
        ASSERT_TRUE(open->setGeometry(vertices, faces));
    }
    const win::test::TempDir dir;
    const auto path = dir.path() / "Platte.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(src, path));

    const ObjectId block = BlockDefLoad(CString(path.string().c_str()), "Platte");
    ASSERT_FALSE(block.isNull());
    const ObjectId ref = TarvexInsert(block, Point3d(100, 0, 0));
    ASSERT_FALSE(ref.isNull());
    std::vector<ObjectId> pieces;
    ASSERT_EQ(explodeBlockRef(ref, pieces), 1);
    ASSERT_EQ(pieces.size(), 1u);
    ObjectPtr<db::PolyFaceMesh> piece(pieces[0]);
    ASSERT_TRUE(piece.ok());
    const std::vector<Point3d> placed = piece->vertexPositions();
    ASSERT_EQ(placed.size(), vertices.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_TRUE(placed[i].isEqualTo(vertices[i] + host::geom::Vector3d(100, 0, 0))) << i;
    EXPECT_EQ(piece->faces(), faces);
}

// A drawing without a document (a scheme drawing a tool fills beside the plan) takes the
// reference of its own block, with its attributes, on its own layer; the working drawing
// gets nothing.
TEST(BlockInsert, AReferenceGoesIntoTheDrawingThatHoldsItsDefinition)
{
    TestDrawing w;
    db::Database side;
    const auto file = writeBlockFile();
    const ObjectId block = BlockDefLoad(&side, CString(file.string().c_str()), "Dose");
    ASSERT_FALSE(block.isNull());
    const std::size_t working = CollectObjectsOfClass("AcDbEntity", "*Model_Space").size();
    const ObjectId ref = TarvexInsert(block, Point3d(5, 5, 0), 0.0, {2, 2, 2},
                                      host::geom::Vector3d::kZAxis, "SCHEMA");
    ASSERT_FALSE(ref.isNull());
    EXPECT_EQ(ref.database(), &side);
    ObjectPtr<db::BlockReference> placed(ref);
    ASSERT_TRUE(placed.ok());
    EXPECT_EQ(placed->layer(), "SCHEMA");
    EXPECT_EQ(placed->attributeIds().size(), 1u);
    EXPECT_EQ(CollectObjectsOfClass("AcDbEntity", "*Model_Space").size(), working);
}

namespace {

// The names of the entities of a block, in order.
std::vector<std::string> blockKinds(const db::Database& target, const std::string& name)
{
    std::vector<std::string> out;
    ObjectPtr<db::BlockTableRecord> block(target.findBlock(name));
    for (ObjectId id : block ? block->entityIds() : std::vector<ObjectId>{})
        if (ObjectPtr<db::Entity> e(id); e)
            out.push_back(e->dxfName());
    return out;
}

// Whether a line of the command line holds the text.
bool saidOnTheCommandLine(const std::string& text)
{
    host::editor::editor().commandLine().flush();
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A new block of `src` holding the entities given.
ObjectId addSourceBlock(db::Database& src, const std::string& name,
                        std::vector<std::unique_ptr<db::Entity>> entities)
{
    ObjectId made;
    {
        ObjectPtr<db::SymbolTable> blocks(src.blockTableId(), db::OpenMode::ForWrite);
        made = *blocks->add(std::make_unique<db::BlockTableRecord>(name));
    }
    ObjectPtr<db::BlockTableRecord> block(made, db::OpenMode::ForWrite);
    for (auto& e : entities)
        EXPECT_TRUE(block->appendEntity(std::move(e)));
    return made;
}

} // namespace

// A block file "SELF" whose drawing references its own block "SELF" (a circle) beside a line: the
// block made of the file holds the line and a reference to the file's SELF, kept as "SELF$2" and
// said; no block inserts itself. Blocks of another drawing that insert each other are not
// copied at all.
TEST(BlockInsert, AFileReferencingItsOwnNameIsLoadedWholeAndACycleIsRefused)
{
    TestDrawing drawing;
    db::Database& target = drawing.database;
    const win::test::TempDir dir;
    {
        db::Database src;
        std::vector<std::unique_ptr<db::Entity>> circle;
        circle.push_back(
            std::make_unique<db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 10));
        const ObjectId self = addSourceBlock(src, "SELF", std::move(circle));
        ASSERT_TRUE(src.appendToModelSpace(
            std::make_unique<db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0))));
        ASSERT_TRUE(
            src.appendToModelSpace(std::make_unique<db::BlockReference>(Point3d(50, 50, 0), self)));
        ASSERT_TRUE(host::dxf::writeDxfFile(src, dir.path() / "SELF.dxf"));
    }
    host::editor::editor().commandLine().flush();
    const ObjectId loaded = BlockDefLoad(CString((dir.path() / "SELF.dwg").string().c_str()));
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded, target.findBlock("SELF"));
    EXPECT_EQ(blockKinds(target, "SELF"), (std::vector<std::string>{"LINE", "INSERT"}));
    EXPECT_EQ(blockKinds(target, "SELF$2"), std::vector<std::string>{"CIRCLE"});
    {
        ObjectPtr<db::BlockTableRecord> self(loaded);
        ObjectPtr<db::BlockReference> nested(self->entityIds()[1]);
        EXPECT_EQ(nested->blockName(), "SELF$2");
    }
    EXPECT_TRUE(saidOnTheCommandLine("ihr Block 'SELF' heißt wie der Block, den sie anlegt, und "
                                     "wird als Block 'SELF$2' übernommen."));

    // Blocks of another drawing that insert each other (a file's reading breaks such a cycle; a
    // drawing made in memory may hold one) are not copied: nothing of them comes in.
    {
        db::Database ring;
        const ObjectId a = addSourceBlock(ring, "A", {});
        std::vector<std::unique_ptr<db::Entity>> toA;
        toA.push_back(std::make_unique<db::BlockReference>(Point3d(), a));
        const ObjectId b = addSourceBlock(ring, "B", std::move(toA));
        {
            ObjectPtr<db::BlockTableRecord> blockA(a, db::OpenMode::ForWrite);
            ASSERT_TRUE(blockA->appendEntity(std::make_unique<db::BlockReference>(Point3d(), b)));
        }
        const ObjectId refA =
            *ring.appendToModelSpace(std::make_unique<db::BlockReference>(Point3d(), a));
        const std::size_t before = entityCount(target.modelSpaceId());
        const std::vector<ObjectId> none = CopyEntitiesInto(target, target.modelSpaceId(), {refA});
        ASSERT_EQ(none.size(), 1u);
        EXPECT_TRUE(none[0].isNull());
        EXPECT_EQ(entityCount(target.modelSpaceId()), static_cast<int>(before));
        for (const char* name : {"A", "B"})
            EXPECT_TRUE(target.findBlock(name).isNull()) << name;
        EXPECT_TRUE(saidOnTheCommandLine(
            "Objekte können nicht kopiert werden: der Block 'A' fügt sich selbst ein."));
    }

    // Copying into a block of the drawing whose name a source block has: the source's is kept
    // apart, and the drawing's block does not come to insert itself.
    db::Database other;
    std::vector<std::unique_ptr<db::Entity>> line;
    line.push_back(std::make_unique<db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const ObjectId otherSelf = addSourceBlock(other, "SELF", std::move(line));
    const ObjectId ref =
        *other.appendToModelSpace(std::make_unique<db::BlockReference>(Point3d(), otherSelf));
    const std::vector<ObjectId> copies = CopyEntitiesInto(target, loaded, {ref});
    ASSERT_EQ(copies.size(), 1u);
    ObjectPtr<db::BlockReference> copy(copies[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->blockName(), "SELF$3");
    EXPECT_EQ(blockKinds(target, "SELF$3"), std::vector<std::string>{"LINE"});
}

// 2D and 3D polylines and M x N meshes of a block file keep their vertices when the file is loaded
// and when a reference to it is exploded; a 2D polyline's bulge turns with the reference.
TEST(BlockInsert, PolylinesAndGridMeshesKeepTheirVerticesThroughLoadingAndExploding)
{
    TestDrawing w;
    db::Database src;
    {
        const ObjectId p2 = *src.appendToModelSpace(std::make_unique<db::Polyline2d>());
        ObjectPtr<db::Polyline2d> open(p2, db::OpenMode::ForWrite);
        auto first = std::make_unique<db::Vertex>(Point3d(0, 0, 0));
        first->setBulge(1.0);
        ASSERT_TRUE(open->appendVertex(std::move(first)));
        ASSERT_TRUE(open->appendVertex(std::make_unique<db::Vertex>(Point3d(10, 0, 0))));
    }
    {
        const ObjectId grid = *src.appendToModelSpace(std::make_unique<db::PolygonMesh>());
        ObjectPtr<db::PolygonMesh> open(grid, db::OpenMode::ForWrite);
        ASSERT_TRUE(open->setSize(2, 2));
        for (const Point3d& p :
             {Point3d(0, 0, 0), Point3d(5, 0, 0), Point3d(0, 5, 1), Point3d(5, 5, 1)})
            ASSERT_TRUE(open->appendVertex(p));
    }
    const win::test::TempDir dir;
    ASSERT_TRUE(host::dxf::writeDxfFile(src, dir.path() / "Teile.dxf"));
    const ObjectId block = BlockDefLoad(CString((dir.path() / "Teile.dxf").string().c_str()));
    ASSERT_FALSE(block.isNull());
    // Mirrored in x and moved by 100: the bulge turns the other way.
    const ObjectId ref = TarvexInsert(block, Point3d(100, 0, 0), 0.0, {-1, 1, 1});
    ASSERT_FALSE(ref.isNull());
    std::vector<ObjectId> pieces;
    ASSERT_EQ(explodeBlockRef(ref, pieces), 1);
    ASSERT_EQ(pieces.size(), 2u);
    ObjectPtr<db::Polyline2d> arc(pieces[0]);
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->vertexIds().size(), 2u);
    ObjectPtr<db::Vertex> start(arc->vertexIds()[0]);
    ObjectPtr<db::Vertex> end(arc->vertexIds()[1]);
    EXPECT_TRUE(start->position().isEqualTo({100, 0, 0}));
    EXPECT_TRUE(end->position().isEqualTo({90, 0, 0}));
    EXPECT_DOUBLE_EQ(start->bulge(), -1.0);
    ObjectPtr<db::PolygonMesh> grid(pieces[1]);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->vertexPositions(),
              (std::vector<Point3d>{{100, 0, 0}, {95, 0, 0}, {100, 5, 1}, {95, 5, 1}}));
}
