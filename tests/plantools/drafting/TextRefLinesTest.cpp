// Tests of TEXTLINIE: the mode the palette's switches give, and the reference lines drawn from
// picked texts to a bundle of pipes with node dots or slashes.
#include "plantools/drafting/commands/TextRefLines.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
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

// The mode is a sum: 1 for nodes or 4 for slashes, plus 2 when the mark goes to the last pipe
// only, so 1 + 2 = 3 and 4 + 2 = 6. Nodes win if both switches are on, and end-only without either
// gives 0. The drawing tests below reach modes 1, 3 or 6 through the stored settings, not through
// this function directly.
TEST(TextRefLineMode, NodeWinsOverSlashAndEndOnlyGoesWithEither)
{
    struct Case {
        int nodes, slashes, endOnly, mode;
    } cases[] = {
        {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 3}, {1, 1, 1, 3},
        {0, 1, 0, 4}, {0, 1, 1, 6}, {0, 0, 0, 0}, {0, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plantools::drafting::textRefLineMode(c.nodes, c.slashes, c.endOnly), c.mode)
            << c.nodes << c.slashes << c.endOnly;
}

// A test calls drawPlan(), changes settings in m_store, runs the command and looks at drawn(). The
// settings have to be stored before run(), as the command reads them while it works.
class TextRefLinesTest : public StoreHostFixture {
protected:
    TextRefLinesTest() : StoreHostFixture("tvx_textlinie") {}

    // Scripts the temporary command name followed by the answers, and removes the registration
    // afterwards so that the next call can add the same name again.
    static void run(const std::vector<std::string>& lines)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("TLTEST", "TLTEST", "TLTEST", 0,
                                         [] { plantools::drafting::textLinieCommand(); });
        std::vector<std::string> script = {"TLTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("TLTEST");
    }

    ObjectId add(std::unique_ptr<host::db::Entity> e, const char* layer = nullptr)
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        e->setDatabaseDefaults(*m_db);
        // The layer is set after the database defaults, so that the defaults cannot replace it.
        if (layer)
            (void)e->setLayer(layer);
        return *space->appendEntity(std::move(e));
    }

    // A text at the origin, 10 high; pipes below it at y = -50 and -80 (the second on layer
    // RL), and one far off at y = -500.
    void drawPlan()
    {
        {
            // RL has to exist before the second pipe is put on it by name.
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>("RL"));
        }
        m_texts = add(std::make_unique<host::db::Text>(Point3d(0, 0, 0), "DN 20", 10));
        // The pipes start at x = -100, which is how drawn() tells them from reference lines and
        // slashes. A pipe added with another start would be counted as drawn by the command.
        add(std::make_unique<host::db::Line>(Point3d(-100, -50, 0), Point3d(200, -50, 0)));
        add(std::make_unique<host::db::Line>(Point3d(-100, -80, 0), Point3d(200, -80, 0)), "RL");
        add(std::make_unique<host::db::Line>(Point3d(-100, -500, 0), Point3d(200, -500, 0)));
        m_store->make_set("MASSSTAB", 5.0, 2);
        m_store->make_set("KNOTENDURCHMESSER", 1.0, 2);
    }

    struct Drawn {
        std::vector<std::pair<Point3d, Point3d>> lines; // besides the pipes
        std::vector<Point3d> dots;                      // donut centres
        double dotWidth = 0;
    };
    // Reads the command's results back from model space, so it also returns what earlier runs in
    // the same test have drawn.
    Drawn drawn() const
    {
        Drawn out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Entity> e(id);
            if (const auto* l = dynamic_cast<const host::db::Line*>(e.get())) {
                if (l->start().x != -100)
                    out.lines.emplace_back(l->start(), l->end());
            } else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
                // A dot is a closed ring of two vertices on opposite sides, so its centre is the
                // midpoint between them.
                const Point3d a = p->getPoint3dAt(0), b = p->getPoint3dAt(1);
                out.dots.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
                out.dotWidth = p->constantWidth();
            }
        }
        // Sorted from top to bottom, so the checks do not depend on the order in which the dots
        // were drawn.
        std::sort(out.dots.begin(), out.dots.end(),
                  [](const Point3d& a, const Point3d& b) { return a.y > b.y; });
        return out;
    }

    ObjectId m_texts;
};

TEST_F(TextRefLinesTest, NodeDotsAtEveryPipeOfTheBundleOrOnlyAtTheLast)
{
    drawPlan();
    m_store->make_set("TEXTLINIE_KNOTENMODUS", 0, 2);
    // Picks the text at x = 20, where the reference line then runs straight down; the empty answer
    // ends the picking.
    run({"20,0", ""});
    Drawn d = drawn();
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_LT(d.lines[0].first.distanceTo({20, -2.5, 0}), 1e-9);
    // The pipes at -50 and -80 are 30 apart and form the bundle, while the one at -500 lies 420
    // further down and is left out.
    EXPECT_LT(d.lines[0].second.distanceTo({20, -80, 0}), 1e-9) << "the far pipe is no part";
    ASSERT_EQ(d.dots.size(), 2u);
    EXPECT_LT(d.dots[0].distanceTo({20, -50, 0}), 1e-9);
    EXPECT_LT(d.dots[1].distanceTo({20, -80, 0}), 1e-9);
    // The ring's centre line has radius 1.25, so a width of 2.5 covers everything from the centre
    // out to radius 2.5, which is 5 across.
    EXPECT_NEAR(d.dotWidth, 2.5, 1e-9) << "a filled dot 5 across: diameter 1 at scale 5";
}

TEST_F(TextRefLinesTest, EndOnlyWithSlashesMarksTheLastPipe)
{
    drawPlan();
    // The nodes must be switched off here, as they are on unless set otherwise and would win over
    // the slashes.
    m_store->make_set("TEXTLINIE_KNOTEN", 0, 2);
    m_store->make_set("TEXTLINIE_STRICH", 1, 2);
    m_store->make_set("TEXTLINIE_KNOTENMODUS", 1, 2);
    run({"20,0", ""});
    Drawn d = drawn();
    EXPECT_TRUE(d.dots.empty());
    // The reference line comes first and its slash second. A slash at both pipes would make three
    // lines.
    ASSERT_EQ(d.lines.size(), 2u);
    const auto& slash = d.lines[1];
    const Point3d middle{(slash.first.x + slash.second.x) / 2, (slash.first.y + slash.second.y) / 2,
                         0};
    EXPECT_LT(middle.distanceTo({20, -80, 0}), 1e-9);
    EXPECT_NEAR(slash.first.distanceTo(slash.second), 10, 1e-9);
    EXPECT_NEAR(std::abs(slash.second.x - slash.first.x), std::abs(slash.second.y - slash.first.y),
                1e-9)
        << "at 45 degrees";
}

TEST_F(TextRefLinesTest, ChosenMediaLimitTheLineAndAnEmptyChoiceLimitsNothing)
{
    drawPlan();
    m_store->make_set("TEXTLINIE_SELECT_MEDIUMS", 1, 2);
    m_store->make_set("TEXTLINIE_KNOTENMODUS", 0, 2);
    // Only the pipe on RL: the line runs past the other to it, one dot.
    run({"150,-80", "", "20,0", ""});
    // The first pick chose the pipe on RL and the empty answer closed that choice; the text was
    // picked after it.
    Drawn d = drawn();
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_LT(d.lines[0].second.distanceTo({20, -80, 0}), 1e-9);
    ASSERT_EQ(d.dots.size(), 1u);
    EXPECT_LT(d.dots[0].distanceTo({20, -80, 0}), 1e-9);

    // No pipe picked: every pipe counts.
    run({"", "40,0", ""});
    // Nothing is erased between the runs: one dot is left from the first, and the second adds two,
    // at -50 and -80.
    EXPECT_EQ(drawn().dots.size(), 3u);
}

} // namespace
