// The framework's label drag: the point the user commits is given in the user's coordinates; on
// a storey made current (the working plane lifted onto its floor) the label stands there too.
#include "platform/frame3dui/tvxLabelJig.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

TEST(tvxLabelJig, TheCommittedPointIsTakenFromTheUsersCoordinates)
{
    host::db::Database db;
    host::db::ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(),
                                                      host::db::OpenMode::ForWrite);
    const ObjectId frame = *blocks->add(std::make_unique<host::db::BlockTableRecord>("RAHMEN"));
    blocks.close();
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> block(frame, host::db::OpenMode::ForWrite);
        (void)block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    }
    auto& ed = host::editor::editor();
    ed.reset();
    // The upper storey's floor at 2900 is the working plane.
    ed.setUcs(host::geom::Matrix3d::translation({0, 0, 2900}));
    ed.commandLine().appendScript({"1000,2000"}, "test");
    frame3dui::tvxLabelJig jig("FM", 0, {}, frame, ObjectId(), {}, Point3d(500, 500, 2900),
                               Point3d(500, 500, 2900), host::geom::Vector3d::kXAxis,
                               host::geom::Vector3d::kZAxis);
    const ObjectId label = jig.doIt();
    ed.setUcs(host::geom::Matrix3d::kIdentity);
    ed.reset();
    ASSERT_FALSE(label.isNull());
    host::db::ObjectPtr<host::db::BlockReference> made(label);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->position().isEqualTo({1000, 2000, 2900}))
        << made->position().x << "," << made->position().y << "," << made->position().z;
}

} // namespace
