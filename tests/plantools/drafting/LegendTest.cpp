// Tests of LEGENDE: the row layout (rows as high as the spacing or their symbol, a fifth of the
// spacing more before a tall symbol), one row per symbol block, and a trade without symbols.
#include "plantools/drafting/commands/Legend.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

TEST(LegendLayout, RowsFollowTheSpacingAndMakeRoomForATallSymbol)
{
    // At scale 50: spacing 500, text 125 high and 500 from the symbol. A symbol 200 across, one
    // 1000 high (taller than the spacing), and a small one again.
    const std::vector<Extents3d> extents = {
        Extents3d(Point3d(-100, -100, 0), Point3d(100, 100, 0)),
        Extents3d(Point3d(-50, 0, 0), Point3d(50, 1000, 0)),
        Extents3d(Point3d(0, 0, 0), Point3d(300, 100, 0)),
    };
    double end = 0;
    const auto rows =
        plantools::drafting::layoutLegendRows(extents, Point3d(1000, -500, 0), 500, 500, 125, end);
    ASSERT_EQ(rows.size(), 3u);
    // First row: centred 250 below its top.
    EXPECT_LT(rows[0].symbol.distanceTo({1000, -750, 0}), 1e-9);
    EXPECT_LT(rows[0].text.distanceTo({1000 + 500 + 100, -750 - 62.5, 0}), 1e-9);
    // Before the tall symbol a fifth of the spacing more: its row begins at -1000 - 100 and is
    // 1000 high; the symbol's middle (y 500 of the block) sits at the row's middle.
    EXPECT_LT(rows[1].symbol.distanceTo({1000, -1600 - 500, 0}), 1e-9);
    EXPECT_NEAR(rows[1].text.y, -1600 - 62.5, 1e-9);
    // After it no extra gap: the small symbol's row is the spacing high again.
    EXPECT_LT(rows[2].symbol.distanceTo({1000 - 150, -2350 - 50, 0}), 1e-9);
    EXPECT_NEAR(end, -2600, 1e-9);

    double none = 0;
    EXPECT_TRUE(plantools::drafting::layoutLegendRows({}, Point3d(0, -500, 0), 500, 500, 125, none)
                    .empty());
    EXPECT_EQ(none, -500);
}

} // namespace

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

class LegendCommandTest : public StoreHostFixture {
protected:
    LegendCommandTest() : StoreHostFixture("tvx_legende") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        CSymbolFileManager::GetInstance().CollectFiles(CString(TVX_STAGE_DIR "/Data/planlib/"));
        ASSERT_NE(CSymbolFileManager::GetInstance().LookupSymbol("Pumpe"), nullptr);
    }
    void TearDown() override
    {
        CSymbolFileManager::GetInstance().Reset();
        StoreHostFixture::TearDown();
    }

    ObjectId define(const char* name, double radius)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        ObjectPtr<host::db::BlockTableRecord> def(*added, OpenMode::ForWrite);
        (void)def->appendEntity(std::make_unique<host::db::Circle>(
            host::geom::Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, radius));
        return *added;
    }
    void place(ObjectId block, double x)
    {
        auto ref = std::make_unique<host::db::BlockReference>(host::geom::Point3d(x, 0, 0), block);
        ref->setDatabaseDefaults(*m_db);
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        (void)space->appendEntity(std::move(ref));
    }
    void run(const std::vector<std::string>& lines)
    {
        m_before = ObjectPtr<host::db::BlockTableRecord>(m_db->modelSpaceId())->entityIds().size();
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("LGTEST", "LGTEST", "LGTEST", 0,
                                         [] { plantools::drafting::legendeCommand(); });
        std::vector<std::string> script = {"LGTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("LGTEST");
    }
    std::size_t m_before = 0; // what the test drew before the legend
    struct Legend {
        std::vector<std::string> texts;
        std::vector<const host::db::BlockReference*> symbols;
        int lines = 0;
        std::vector<ObjectPtr<host::db::Entity>> kept;
    };
    Legend legend() const
    {
        Legend out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        const std::vector<ObjectId> ids = space->entityIds();
        for (std::size_t i = m_before; i < ids.size(); ++i) {
            out.kept.emplace_back(ids[i]);
            const host::db::Entity* e = out.kept.back().get();
            if (const auto* t = dynamic_cast<const host::db::Text*>(e))
                out.texts.push_back(t->textString());
            else if (const auto* b = dynamic_cast<const host::db::BlockReference*>(e))
                out.symbols.push_back(b);
            else if (dynamic_cast<const host::db::Line*>(e))
                ++out.lines;
        }
        return out;
    }
};

TEST_F(LegendCommandTest, ABlockUsedTwentyTimesGivesOneRowAndATallOneARowAsHighAsIt)
{
    const ObjectId pump = define("Pumpe", 1);
    for (int i = 0; i < 20; ++i)
        place(pump, 100.0 * i);
    // A valve 16 high at scale 1: taller than the row spacing of 10.
    place(define("Absperrventil", 8), 5000);
    place(define("Fremd", 1), 6000);
    m_store->make_set("MASSSTAB", 1.0, 2);
    run({"H", "0,0"});
    const Legend drawn = legend();
    ASSERT_EQ(drawn.symbols.size(), 2u) << "the unknown block gets no row";
    ASSERT_GE(drawn.texts.size(), 3u);
    EXPECT_EQ(drawn.texts[0], "Legende Heizung");
    EXPECT_EQ(drawn.texts[1], "Pumpe");
    EXPECT_EQ(drawn.texts[2], "Absperrventil");
    // Rows from y -10: the pump's 10 high (middle -15), a fifth of the spacing more, then the
    // valve's 16 high (middle -10 - 10 - 2 - 8 = -30).
    EXPECT_NEAR(drawn.symbols[0]->position().y, -15, 1e-9);
    EXPECT_NEAR(drawn.symbols[1]->position().y, -30, 1e-9);
}

TEST_F(LegendCommandTest, ATradeWithoutSymbolsHasTheTitleAndItsMediaWithLayers)
{
    place(define("Pumpe", 1), 0);
    ASSERT_FALSE(FrameworkHelpers::GetLayerNameFor("L", "ZEICHNEN", "ZUL", true, m_db).IsEmpty());
    run({"L", "0,0"});
    const Legend drawn = legend();
    EXPECT_TRUE(drawn.symbols.empty());
    ASSERT_EQ(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.texts[0], "Legende Lüftung");
    EXPECT_EQ(drawn.texts[1], "Zuluft");
    EXPECT_EQ(drawn.lines, 1);
}

} // namespace
