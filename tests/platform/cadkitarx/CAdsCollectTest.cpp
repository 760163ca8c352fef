// CAdsCollect: the entities made while collecting, pauses left out.
#include "platform/cadkitarx/CAdsCollect.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/AcEd.h"

#include <gtest/gtest.h>

using host::db::ObjectId;

namespace {

ObjectId addLine(double y)
{
    return ObjektEinfuegen(new host::db::Line({0, y, 0}, {1, y, 0}));
}

} // namespace

TEST(CAdsCollect, GathersWhatWasMadeWhileCollecting)
{
    TestDrawing drawing;
    addLine(0);
    CAdsCollect collect(1);
    ObjectId a = addLine(1);
    ObjectId b = addLine(2);
    collect.Pause();
    addLine(3);
    collect.Continue();
    ObjectId d = addLine(4);
    ElementLoeschen(b);

    EXPECT_EQ(collect.Collect(), 2);
    EXPECT_EQ(collect.GetIds(), (std::vector<ObjectId>{a, d}));
    host::db::ads_name ss;
    ASSERT_TRUE(collect.GetSS(ss));
    int length = 0;
    EXPECT_EQ(host::editor::acedSSLength(ss, &length), host::db::RTNORM);
    EXPECT_EQ(length, 2);

    CAdsCollect idle;
    addLine(5);
    EXPECT_EQ(idle.Collect(), 0);
    EXPECT_FALSE(idle.GetSS(ss));
}
