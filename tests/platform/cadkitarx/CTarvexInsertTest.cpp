// CTarvexInsert: placing a block where the user says, and the pipe it lands on.
#include "platform/cadkitarx/CTarvexInsert.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace db = host::db;
using db::ObjectId;
using host::geom::Point3d;

namespace {

// Places the block VENTIL through CTarvexInsert::insert and reads the resulting reference back
// from the drawing. Drawing supplies what the tests share: a pipe along the X axis from 0 to 100
// and a block definition holding one circle. It resets the editor on both ends of its life, so
// queued input of one test does not reach the next. insert takes point and rotation from the
// pointers it is given, or from the queued command line input where they are null.
struct Drawing : TestDrawing {
    ObjectId pipe;
    Drawing()
    {
        host::editor::editor().reset();
        pipe = ObjektEinfuegen(new db::Line({0, 0, 0}, {100, 0, 0}));
        auto block = std::make_unique<db::BlockTableRecord>();
        (void)block->setName("VENTIL");
        db::ObjectPtr<db::SymbolTable> blocks(database.blockTableId(), db::OpenMode::ForWrite);
        // The table takes ownership of the record, leaving block empty; the definition can only be
        // reached through its id from here on.
        ObjectId def = *blocks->add(std::move(block));
        blocks.close();
        db::ObjectPtr<db::BlockTableRecord> rec(def, db::OpenMode::ForWrite);
        (void)rec->appendEntity(
            std::make_unique<db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 1.0));
    }
    ~Drawing() { host::editor::editor().reset(); }
};

} // namespace

TEST(CTarvexInsert, AsksForPointAndRotationAndFindsThePipeBelow)
{
    Drawing d;
    auto& ed = host::editor::editor();
    // Answers for two prompts: the point, with a Z of 7, and the rotation in degrees.
    ed.commandLine().paste("40,0,7\n90\n");
    CTarvexInsert inserter;
    inserter.setAcadInsertMode(false);
    ObjectId ref = inserter.insert("VENTIL", true, "ARMATUREN", nullptr, nullptr, {2, 2, 2});
    ASSERT_FALSE(ref.isNull());
    // The point (40,0) lies on the pipe's run from 0 to 100, and the typed Z of 7 does not keep
    // the pipe from being found.
    EXPECT_EQ(inserter.pipeId(), d.pipe);
    db::ObjectPtr<db::BlockReference> br(ref);
    ASSERT_TRUE(br);
    EXPECT_EQ(br->position(), Point3d(40, 0, 0)); // no Z part
    // The typed 90 degrees are stored as radians, hence pi/2.
    EXPECT_NEAR(br->rotation(), M_PI / 2, 1e-12);
    EXPECT_EQ(br->layer(), "ARMATUREN");
}

TEST(CTarvexInsert, GivenValuesAskNothingAndExtendedDataGoesOntoTheReference)
{
    Drawing d;
    Point3d at(10, 20, 0);
    double rotation = 0.0;
    RESBUFCLASS xdata;
    // Group code 1001 names the application and has to lead its extended data; 1000 is a string,
    // 1070 a 16-bit integer and 1005 a handle.
    xdata.Add(1001, "TARVEX");
    xdata.Add(1000, "Ventil");
    xdata.Add(1070, 3);
    xdata.Add(1005, handleStringFromObjId(d.pipe).str());
    CTarvexInsert inserter;
    ObjectId ref = inserter.insert("VENTIL", false, "", &at, &rotation, {1, 1, 1}, &xdata);
    ASSERT_FALSE(ref.isNull());
    // The point lies 20 units off the pipe and the second argument is false, so no pipe is
    // reported.
    EXPECT_TRUE(inserter.pipeId().isNull());
    db::ObjectPtr<db::BlockReference> br(ref);
    RESBUFCLASS back;
    back.FromResultBuffer(br->xData("TARVEX"));
    // The application name comes back as item 0, so the three values sit at 1 to 3.
    ASSERT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.Items()[1], (cadkitdb::ResbufItem{1000, std::string("Ventil")}));
    EXPECT_EQ(back.Items()[2], (cadkitdb::ResbufItem{1070, 3}));
    EXPECT_EQ(back.Items()[3], (cadkitdb::ResbufItem{1005, handleStringFromObjId(d.pipe).str()}));
}

TEST(CTarvexInsert, ACancelledPromptPlacesNothing)
{
    Drawing d;
    CTarvexInsert inserter;
    EXPECT_TRUE(
        inserter.insert("VENTIL", false, "", nullptr, nullptr, {1, 1, 1}).isNull()); // no input
    host::editor::editor().commandLine().paste("5,5\n");
    EXPECT_TRUE(inserter.insert("GIBTSNICHT", false, "", nullptr, nullptr, {1, 1, 1}).isNull());
    // Counted after both calls, so neither the cancelled prompt nor the unknown block name may
    // leave a reference behind.
    EXPECT_EQ(CollectObjectsOfClass("AcDbBlockReference").size(), 0u);
}
