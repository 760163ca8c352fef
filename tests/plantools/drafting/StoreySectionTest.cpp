// The storey section drawn from the drawing's storey records: level lines, clear heights and
// designations at hand-computed places, a cellar below the point, storeys at their elevations
// (a basement of positive height below the point), a mirrored section, storeys out of use, and
// GESCHOSSSCHNITT with a set length.
#include "plantools/drafting/StoreySection.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

struct SectionDrawn {
    std::vector<std::pair<Point3d, Point3d>> lines;
    struct Label {
        std::string text;
        Point3d at;
        double rotation, height;
    };
    std::vector<Label> texts;

    // The heights of the horizontal lines that span [x1, x2].
    std::set<double> levels(double x1, double x2) const
    {
        std::set<double> ys;
        for (const auto& [a, b] : lines)
            if (std::abs(a.y - b.y) < 1e-9 && std::abs(std::min(a.x, b.x) - x1) < 1e-9 &&
                std::abs(std::max(a.x, b.x) - x2) < 1e-9)
                ys.insert(a.y);
        return ys;
    }
    // Vertical lines at x as (bottom, top).
    std::vector<std::pair<double, double>> uprights(double x) const
    {
        std::vector<std::pair<double, double>> found;
        for (const auto& [a, b] : lines)
            if (std::abs(a.x - x) < 1e-9 && std::abs(b.x - x) < 1e-9)
                found.emplace_back(std::min(a.y, b.y), std::max(a.y, b.y));
        std::sort(found.begin(), found.end());
        return found;
    }
};

class StoreySectionTest : public StoreHostFixture {
protected:
    StoreySectionTest() : StoreHostFixture("tvx_gschnitt") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        host::editor::editor().commandStack().addCommand(
            "GSTEST", "GESCHOSSSCHNITT", "GESCHOSSSCHNITT", 0,
            [] { plantools::drafting::geschossSchnittCommand(); });
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("GSTEST");
        StoreHostFixture::TearDown();
    }

    void storey(const char* key, int number, double height, double upper, bool inUse = true,
                double lowerInner = 0, double upperInner = 0, double elevation = 0)
    {
        tvxGeschossRecord r;
        r.elevation = elevation;
        r.dictKey = key;
        r.layerKey = key;
        r.designation = key;
        r.number = number;
        r.height = height;
        r.slabThickness = upper;
        r.floorBuildUp = lowerInner;
        r.suspendedCeiling = upperInner;
        r.inUse = inUse;
        ASSERT_TRUE(tvxGeschossManager::instance().appendRec(r, m_db).ok()) << key;
        ASSERT_TRUE(tvxGeschossManager::instance().getAtDictkuerzel(key, m_db)->inUse == inUse);
    }

    SectionDrawn drawn() const
    {
        SectionDrawn d;
        ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            if (ObjectPtr<host::db::Line> line(id); line)
                d.lines.emplace_back(line->start(), line->end());
            else if (ObjectPtr<host::db::Text> text(id); text)
                d.texts.push_back(
                    {text->textString(), text->alignmentPoint(), text->rotation(), text->height()});
        }
        return d;
    }
};

} // namespace

TEST_F(StoreySectionTest, TwoStoreysGiveTheirLevelsAndClearHeights)
{
    storey("S_EG", 0, 3000, 200);
    storey("S_OG", 1, 2800, 200);
    ASSERT_TRUE(drawGeschossSchnitt({1000, 500, 0}, 10000, 0));
    const SectionDrawn d = drawn();
    // Lines across the whole width at the clear heights and the storey tops.
    EXPECT_EQ(d.levels(1000, 11000), (std::set<double>{3300, 3500, 6100, 6300}));
    // The outer sides as high as both storeys; text height 2.5, inset 6.25.
    EXPECT_EQ(d.uprights(1000), (std::vector<std::pair<double, double>>{{500, 6300}}));
    EXPECT_EQ(d.uprights(11000), (std::vector<std::pair<double, double>>{{500, 6300}}));
    EXPECT_EQ(d.uprights(1006.25),
              (std::vector<std::pair<double, double>>{{500, 3300}, {3500, 6100}}));
    ASSERT_EQ(d.texts.size(), 4u);
    const double m = 6.25;
    struct Expected {
        const char* text;
        double x, y;
    };
    for (const Expected& e : {Expected{"S_EG", 1000 + m - m / 3, 500 + 1400},
                              Expected{"2.80 m", 11000 - m / 3, 500 + 1400},
                              Expected{"S_OG", 1000 + m - m / 3, 3500 + 1300},
                              Expected{"2.60 m", 11000 - m / 3, 3500 + 1300}}) {
        auto it = std::find_if(d.texts.begin(), d.texts.end(),
                               [&](const SectionDrawn::Label& l) { return l.text == e.text; });
        ASSERT_NE(it, d.texts.end()) << e.text;
        EXPECT_TRUE(it->at.isEqualTo({e.x, e.y, 0})) << e.text;
        EXPECT_NEAR(it->rotation, 3.14159265358979323846 / 2, 1e-12);
        EXPECT_DOUBLE_EQ(it->height, 2.5);
    }
}

TEST_F(StoreySectionTest, ACellarStartsBelowThePointAndALeftLengthMirrors)
{
    storey("S_KG", -1, -2500, 0, true, 0, 300);
    storey("S_EG", 0, 3000, 200, true, 100);
    storey("S_DG", 1, 2400, 0, false);
    ASSERT_TRUE(drawGeschossSchnitt({0, 0, 0}, -4000, 0));
    const SectionDrawn d = drawn();
    // From x -4000 to 0; the cellar from -2500, the ground floor from the point's height; the
    // attic is out of use.
    EXPECT_EQ(d.levels(-4000, 0), (std::set<double>{0, 2800, 3000}));
    EXPECT_EQ(d.uprights(-4000), (std::vector<std::pair<double, double>>{{-2500, 3000}}));
    // The inner levels: the cellar's suspended ceiling 300 below its clear height, the ground
    // floor's build-up 100 above its base.
    EXPECT_EQ(d.levels(-4000 + 6.25, -6.25), (std::set<double>{-300, 100}));
    EXPECT_EQ(d.texts.size(), 4u);
}

TEST_F(StoreySectionTest, StoreysStandAtTheirElevationsWithTheBasementBelowThePoint)
{
    // A basement at -2600 (2600 high), the ground floor at 0 and the upper storey at 2900, each
    // 2900 high with a slab of 200; out of dictionary order, and the attic above a gap at 6000.
    storey("S_OG", 1, 2900, 200, true, 0, 0, 2900);
    storey("S_KG", -1, 2600, 200, true, 0, 0, -2600);
    storey("S_EG", 0, 2900, 200, true, 0, 0, 0);
    storey("S_DG", 2, 2500, 0, true, 0, 0, 6000);
    ASSERT_TRUE(drawGeschossSchnitt({0, 100, 0}, 5000, 0));
    const SectionDrawn d = drawn();
    // Clear heights and tops: KG -200 and 0, EG 2700 and 2900, OG 5600 and 5800, DG 8500; each
    // above the point's y of 100.
    EXPECT_EQ(d.levels(0, 5000), (std::set<double>{-100, 100, 2800, 3000, 5700, 5900, 8600}));
    EXPECT_EQ(d.uprights(0), (std::vector<std::pair<double, double>>{{-2500, 8600}}));
    EXPECT_EQ(d.uprights(6.25), (std::vector<std::pair<double, double>>{
                                    {-2500, -100}, {100, 2800}, {3000, 5700}, {6100, 8600}}));
    const auto middleOf = [&](const char* text) {
        for (const auto& label : d.texts)
            if (label.text == text)
                return label.at.y;
        return -1e9;
    };
    EXPECT_DOUBLE_EQ(middleOf("S_KG"), 100 - 2600 + 1200);
    EXPECT_DOUBLE_EQ(middleOf("S_EG"), 100 + 1350);
    EXPECT_DOUBLE_EQ(middleOf("S_OG"), 100 + 2900 + 1350);
    EXPECT_DOUBLE_EQ(middleOf("S_DG"), 100 + 6000 + 1250);

    // Stacked on request, from the point, in the records' order.
    for (ObjectId id :
         host::db::ObjectPtr<host::db::BlockTableRecord>(m_db->modelSpaceId())->entityIds())
        (void)ObjectPtr<host::db::Entity>(id, host::db::OpenMode::ForWrite)->erase();
    ASSERT_TRUE(drawGeschossSchnitt({0, 0, 0}, 5000, 0, StoreyBands::Stacked));
    EXPECT_EQ(drawn().uprights(0), (std::vector<std::pair<double, double>>{{0, 10900}}));
}

TEST_F(StoreySectionTest, NoStoreyInUseDrawsNothingAndTheCommandSaysSo)
{
    storey("S_EG", 0, 3000, 200, false);
    EXPECT_FALSE(drawGeschossSchnitt({0, 0, 0}, 1000, 0));
    host::app::uiDriver().queueMessageBoxAnswer(IDOK);
    host::editor::editor().commandLine().appendScript({"GESCHOSSSCHNITT", "0,0", "100,0"}, "test");
    host::editor::editor().runInput();
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Geschossschnitt kann nicht erstellt werden.");
    EXPECT_TRUE(drawn().lines.empty());
}

TEST_F(StoreySectionTest, ASetLengthAsksNoSecondPoint)
{
    storey("S_EG", 0, 3000, 0);
    m_store->make_set("GSCHNITT_LAENGE_ZEIGEN", 0, 2);
    m_store->make_set("GSCHNITT_LAENGE", 12000.0, 2);
    host::editor::editor().commandLine().appendScript({"GESCHOSSSCHNITT", "100,200"}, "test");
    host::editor::editor().runInput();
    EXPECT_EQ(drawn().levels(100, 12100), (std::set<double>{3200}));
    EXPECT_EQ(host::editor::editor().sysVars().getInt("ORTHOMODE"), 0);
}
