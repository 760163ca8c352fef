// Block definitions as a user meets them in cadhost: BLOCK asked to redefine a block from objects
// that would make it insert itself, directly or through another block, refuses and changes
// nothing, so that the drawing saved stays one the checker takes; a drawing of another program
// holding two blocks whose names differ only in case opens with both kept apart, each reference
// on its own block, and the repair note naming both.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// The block's objects in a saved drawing, by kind ("LINE", "CIRCLE", "INSERT" ...).
std::vector<std::string> kindsIn(const host::db::Database& db, const std::string& block)
{
    std::vector<std::string> out;
    ObjectPtr<host::db::BlockTableRecord> record(db.findBlock(block));
    if (!record)
        return out;
    for (ObjectId id : record->entityIds())
        if (ObjectPtr<host::db::Entity> e(id); e)
            out.push_back(e->dxfName());
    return out;
}

// The blocks the references of model space refer to, in drawing order.
std::vector<std::string> referencedBlocks(const host::db::Database& db)
{
    std::vector<std::string> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            out.push_back(ref->blockName());
    return out;
}

} // namespace

// B0 holds a line, B1 a reference to B0; model space a reference to each and a circle. BLOCK B0
// from the reference to B0, then from the reference to B1, is refused with a message each time
// and the blocks stay as they were; from the circle, B0 is redefined. The drawing saved passes
// the checker (no block inserts itself) and holds what the user did.
TEST(BlockDefinitions, BlockRefusesToMakeABlockInsertItselfAndTheDrawingStaysWhole)
{
    TempFolder folder;
    const fs::path drawing = folder / "bloecke.dxf";
    {
        host::db::Database db;
        const ObjectId b0 = tvxtest::addNestedBlock(db, "B0");
        ASSERT_TRUE(tvxtest::appendTo(
            b0, std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0))));
        const ObjectId b1 = tvxtest::addNestedBlock(db, "B1");
        ASSERT_TRUE(
            tvxtest::appendTo(b1, std::make_unique<host::db::BlockReference>(Point3d(), b0)));
        ASSERT_TRUE(db.appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(100, 0, 0), b0)));
        ASSERT_TRUE(db.appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(200, 0, 0), b1)));
        ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::Circle>(
            Point3d(300, 0, 0), host::geom::Vector3d::kZAxis, 5.0)));
        ASSERT_TRUE(host::dxf::writeDxfFile(db, drawing.string()));
    }
    const fs::path out = folder / "bloecke-neu.dxf";
    const TempFolder home;
    const CadhostResult run = runCadhostFresh(folder, home.path(),
                                              "ZOOM\nW\n-10,-50\n400,50\n"
                                              "BLOCK\nB0\nYes\n0,0\n105,0\n\n"
                                              "BLOCK\nB0\nYes\n0,0\n205,0\n\n"
                                              "BLOCK\nB0\nYes\n300,0\n305,0\n\n",
                                              {"-i", drawing.string(), "-o", out.string()});
    expectWithinGuards(run, "BLOCK refusing a block that inserts itself", 10.0,
                       static_cast<long>(300 * kInstrumentedMemory));
    EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Block \"B0\" not redefined: a reference to it among the objects would "
                            "make it insert itself."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("Block \"B0\" not redefined: \"B1\" among the objects inserts it, and "
                            "it would insert itself."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("2 command(s) or step(s) failed.")) << run.transcript;
    checkDrawingAndPicture(out, "bloecke-neu.png");
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    EXPECT_EQ(kindsIn(*db, "B0"), std::vector<std::string>{"CIRCLE"});
    EXPECT_EQ(kindsIn(*db, "B1"), std::vector<std::string>{"INSERT"});
    EXPECT_EQ(referencedBlocks(*db), (std::vector<std::string>{"B0", "B1"}));
}

// A drawing of another program with blocks "B0" (a line, based at 0,0) and "b0" (a circle of
// radius 2, based at 5,5), each referenced once, with a block record table and without one (as
// before R13): opened, the repair note names both, "b0" is kept apart as "b0$2" with its own base
// point, each reference stays on the block spelled as it is; the drawing saved passes the checker.
TEST(BlockDefinitions, BlocksWhoseNamesDifferOnlyInCaseAreKeptApart)
{
    TempFolder folder;
    for (const bool withRecords : {true, false}) {
        SCOPED_TRACE(withRecords);
        const std::string name = withRecords ? "mit-tabelle" : "ohne-tabelle";
        const fs::path drawing = folder / (name + ".dxf");
        {
            std::ofstream file(drawing, std::ios::binary);
            file << tvxtest::blocksNamedAlikeButForCase(withRecords);
        }
        const fs::path out = folder / (name + "-neu.dxf");
        const TempFolder home;
        const CadhostResult run = runCadhostFresh(folder, home.path(), "ZOOM\nE\n",
                                                  {"-i", drawing.string(), "-o", out.string()});
        expectWithinGuards(run, "a drawing with blocks B0 and b0 (" + name + ")", 10.0,
                           static_cast<long>(300 * kInstrumentedMemory));
        EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("block \"b0\" differs from block \"B0\" only in case; it was kept "
                                "apart as block \"b0$2\", and its references spelled \"b0\" follow "
                                "it"))
            << run.transcript;
        checkDrawingAndPicture(out, name + ".png");
        const auto db = readDrawing(out);
        ASSERT_TRUE(db);
        EXPECT_EQ(kindsIn(*db, "B0"), std::vector<std::string>{"LINE"});
        EXPECT_EQ(kindsIn(*db, "b0$2"), std::vector<std::string>{"CIRCLE"});
        EXPECT_EQ(referencedBlocks(*db), (std::vector<std::string>{"B0", "b0$2"}));
        ObjectPtr<host::db::BlockTableRecord> second(db->findBlock("b0$2"));
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->origin().isEqualTo(Point3d(5, 5, 0)));
        second.close();
        // The circle stands where the reference at 200,0 puts the block's base point: at 200,0.
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        ObjectPtr<host::db::BlockReference> placed(space->entityIds().back());
        const auto box = placed->getGeomExtents();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->minPoint().isEqualTo(Point3d(198, -2, 0))) << box->minPoint().x;
        EXPECT_TRUE(box->maxPoint().isEqualTo(Point3d(202, 2, 0))) << box->maxPoint().x;
    }
}
