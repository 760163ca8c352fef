// The UCS keeper and the coordinate helpers; pasting command texts.
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

using host::geom::Point3d;
using host::geom::Vector3d;

// Sets a user coordinate system and converts points between it and world coordinates; the second
// test queues a command text and reads it back as typed input. Both work on host state that
// outlives a test, so the first starts from SetWCS and the second resets the editor before and
// after.
TEST(TvxUcs, TurnedAndMovedSystemConvertsBothWaysAndIsRestoredAtScopeEnd)
{
    SetWCS();
    {
        TvxUcs keeper;
        // Origin (10,0,0), x along world y, y along world -x: a quarter turn about z.
        ASSERT_TRUE(setUCS({10, 0, 0}, {0, 2, 0}, {-1, 0.5, 0}));
        expectNearPoint(getUCSOrigin(), {10, 0, 0});
        // The x axis was given with length 2 but counts only as a direction: one unit along it
        // leads to (10,1,0), not (10,2,0).
        expectNearPoint(KoordtransUCS_WCS({1, 0, 0}), {10, 1, 0});
        // The given y axis (-1, 0.5, 0) is not square to x and is straightened to (-1,0,0), so X
        // becomes 10 - 1 = 9.
        expectNearPoint(KoordtransUCS_WCS({0, 1, 5}), {9, 0, 5});
        expectNearPoint(KoordtransWCS_UCS({9, 0, 5}), {0, 1, 5});
        // Only the origin moves; the quarter turn stays, so (1,0,0) now leads to (0,1,3).
        SetUCSOrigin({0, 0, 3});
        expectNearPoint(KoordtransUCS_WCS({1, 0, 0}), {0, 1, 3});
        // Two parallel axes span no plane: the call is refused and the system set before stays in
        // force.
        EXPECT_FALSE(setUCS({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
        expectNearPoint(KoordtransUCS_WCS({1, 0, 0}), {0, 1, 3});
    }
    expectNearPoint(KoordtransUCS_WCS({1, 2, 3}), {1, 2, 3});
}

TEST(TarvexPasteToCommandLine, QueuesTheCommandTextAsTypedInput)
{
    auto& ed = host::editor::editor();
    ed.reset();
    TarvexPasteToCommandLine(FmtCmd("KANAL", "Bogen"), 1, 1);
    EXPECT_EQ(ed.commandLine().nextInput("Befehl: "), std::optional<std::string>("KANAL"));
    EXPECT_EQ(ed.commandLine().nextInput(""), std::optional<std::string>("Bogen"));
    // The command and its argument are two inputs, with no empty one after them.
    EXPECT_FALSE(ed.commandLine().hasInput());
    ed.reset();
}
