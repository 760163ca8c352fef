// Tests of TEILAENDERN run as a user runs it: the stretch between the break points gets the
// chosen colour and lineweight (or keeps its weight when that row is off), the system variables
// come back, and one U takes the whole change back.
#include "plantools/drafting/commands/PartChange.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Each test draws one line from x = 0 to 10000, feeds the command a script of answers through run,
// and compares the line's remains as Piece values sorted by x. The script gives the point that
// picks the line first, then the two break points. Piece holds copies, so no line is still open
// when the next command runs. The TEILAEND_ values must be in the store before run, since they
// steer the change.
struct Piece {
    double from, to;
    int colour, weight;
    std::string linetype;
};

class PartChangeTest : public StoreHostFixture {
protected:
    PartChangeTest() : StoreHostFixture("tvx_partchange") {}

    // Registers the command under a test name, queues that name followed by the answers, and
    // processes the queue. The group is removed only afterwards, because the command has to be
    // registered while the input is being worked off.
    static void run(const std::vector<std::string>& lines)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("TEILTEST", "TEILTEST", "TEILTEST", 0,
                                         [] { plantools::drafting::teilAendernCommand(); });
        std::vector<std::string> script = {"TEILTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("TEILTEST");
    }

    void drawPipe()
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        auto line = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10000, 0, 0));
        (void)line->setLineWeight(35);
        (void)space->appendEntity(std::move(line));
    }

    // Breaking a line may leave pieces in any direction and order, so the ends are ordered by min
    // and max and the pieces sorted by their start. Index 0 is then the leftmost piece.
    std::vector<Piece> pieces() const
    {
        std::vector<Piece> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Line> l(id); l)
                out.push_back({std::min(l->start().x, l->end().x),
                               std::max(l->start().x, l->end().x), l->colorIndex(), l->lineWeight(),
                               l->linetype()});
        std::sort(out.begin(), out.end(),
                  [](const Piece& a, const Piece& b) { return a.from < b.from; });
        return out;
    }
};

TEST_F(PartChangeTest, MiddleStretchGetsColourAndWeightAndTheVariablesComeBack)
{
    drawPipe();
    auto& vars = host::editor::editor().sysVars();
    // Both variables get values other than 0, so the checks after the run notice if the command
    // leaves them switched off.
    ASSERT_TRUE(vars.set("OSMODE", 33).ok());
    ASSERT_TRUE(vars.set("CMDECHO", 1).ok());
    // The 1 goes with the colour and the 8 with the weight: the next test stores 1 alone and the
    // weight stays 35.
    m_store->set("TEILAEND_MODUS", 1 + 8, 1);
    m_store->set("TEILAEND_FARBE", 3, 1);
    // Stored as 0.5 and expected on the line as 50, in hundredths.
    m_store->set("TEILAEND_LSTAERKE", 0.5, 1);
    // The pick at 5000 lies between the breaks at 4000 and 6000, so the middle piece is changed.
    run({"5000,0", "4000,0", "6000,0"});
    const std::vector<Piece> p = pieces();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].to, 4000, 1e-6);
    EXPECT_NEAR(p[1].from, 4000, 1e-6);
    EXPECT_NEAR(p[1].to, 6000, 1e-6);
    EXPECT_EQ(p[1].colour, 3);
    EXPECT_EQ(p[1].weight, 50);
    EXPECT_EQ(p[0].colour, 256);
    EXPECT_EQ(p[2].weight, 35);
    EXPECT_EQ(vars.getInt("OSMODE"), 33);
    EXPECT_EQ(vars.getInt("CMDECHO"), 1);

    // One U takes the breaks and the change back together.
    host::editor::Editor& editor = host::editor::editor();
    editor.commandLine().appendScript({"U"}, "test");
    editor.runInput();
    const std::vector<Piece> back = pieces();
    // A single piece reaching to 10000 again shows that both breaks were undone, not just the
    // colour.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].to, 10000, 1e-6);
    EXPECT_EQ(back[0].colour, 256);
}

TEST_F(PartChangeTest, WeightRowOffKeepsTheWeightAndAPickOutsideChangesAnOuterPiece)
{
    drawPipe();
    m_store->set("TEILAEND_MODUS", 1, 1);
    m_store->set("TEILAEND_FARBE", 1, 1);
    // The pick at 8000 lies beyond both breaks, so the piece from 6000 to 10000 is changed, which
    // is index 2.
    run({"8000,0", "4000,0", "6000,0"});
    const std::vector<Piece> p = pieces();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].colour, 256);
    EXPECT_EQ(p[2].colour, 1) << "the piece at the pick";
    EXPECT_EQ(p[2].weight, 35);
}

TEST_F(PartChangeTest, MissingBreakPointEndsBeforeAnythingIsBroken)
{
    drawPipe();
    // The empty answer stands in place of the second break point. The line must still be whole, so
    // the first point alone breaks nothing.
    run({"5000,0", "4000,0", ""});
    EXPECT_EQ(pieces().size(), 1u);
}

} // namespace
