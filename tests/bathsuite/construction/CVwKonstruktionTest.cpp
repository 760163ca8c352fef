// The pre-wall construction on a drawn wall: reading corners, openings and modules, its queries,
// the framework's sequence, erasing and inserting the frame, and BP_Construct.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <utility>
#include <vector>

using namespace bathsuite;
using namespace bathsuite::construction;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PreWallConstruction : public ConstructionTestDrawing {
protected:
    PreWallConstruction() : ConstructionTestDrawing("bathsuite_prewall_construction") {}

    static CString linkOf(ObjectId id)
    {
        RESBUFCLASS data;
        if (!XData::GetXData(id, app::kAppIwEinricht, data))
            return {};
        for (const auto& item : data.Items())
            if (item.code == 1005)
                if (const auto* text = std::get_if<std::string>(&item.value))
                    return CString(*text);
        return {};
    }

    bool told(const char* text)
    {
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // A small frame handed to a construction: two rails (front floor and roof), a connector on
    // the first, a parallel connector and a bracket.
    static void addFrame(CVwKonstruktion& c)
    {
        auto floor = std::make_unique<CIwKonsProfil>(0, Point3d(0, 0, 0), Point3d(2000, 0, 0),
                                                     Vector3d(0, 0, 1));
        floor->attach(std::make_unique<CIwKonsConnector>(0, Point3d(0, 0, 0), Vector3d(0, 0, 1),
                                                         Vector3d(0, 1, 0), 0.0, false));
        addProfile(std::move(floor), c.m_rails[0][0], "CVwKonstruktion::calcFrontFloor", 10);
        addProfile(std::make_unique<CIwKonsProfil>(0, Point3d(0, 0, 1200), Point3d(2000, 0, 1200),
                                                   Vector3d(0, 0, -1)),
                   c.m_rails[0][1], "CVwKonstruktion::calcRoofs", 20);
        c.addParallelverbinder(std::make_unique<CIwKonsDoubleConnector>(Point3d(1000, 0, 600),
                                                                        Vector3d(1, 0, 0),
                                                                        Vector3d(0, 1, 0), 30, 100),
                               30);
        c.addWinkel(std::make_unique<CIwKonsWinkel>(Point3d(500, 0, 0), Vector3d(1, 0, 0),
                                                    Vector3d(0, 0, 1)),
                    40);
    }
};

// A construction whose module check never settles.
class RestlessConstruction : public CIwKonstruktion {
public:
    double getWeight() override { return 0; }
    walls::CInstwand* getInstwand() override { return nullptr; }
    bool isSimpleForm() override { return true; }
    void init(bool) override { ++inits; }
    bool checkModules() override { return false; }
    bool calculate() override
    {
        calculated = true;
        return true;
    }
    void insert() override { inserted = true; }
    int inits = 0;
    bool calculated = false;
    bool inserted = false;
};

// A construction whose module check moves the module by the next of its steps along X, one step
// a round, and is content once the steps are used up.
class MovingConstruction : public RestlessConstruction {
public:
    MovingConstruction(ObjectId module, std::vector<double> steps)
        : m_module(module), m_steps(std::move(steps))
    {
    }
    bool checkModules() override
    {
        if (m_next >= m_steps.size())
            return true;
        moveModule(m_module, Vector3d(m_steps[m_next++], 0, 0), false);
        return false;
    }

private:
    ObjectId m_module;
    std::vector<double> m_steps;
    std::size_t m_next = 0;
};

} // namespace

TEST_F(PreWallConstruction, ReadsCornersOpeningsAndModulesIntoItsCoordinates)
{
    walls::CVorwand wall;
    drawWall(wall);
    // The openings as the wall's checks left them.
    wall.openings = {{1300, 0, 400, 800, 0, 0, 4 | 8}, {300, 300, 200, 300, 50, 1, 8}};
    // The WC at x 800 on the front face; a washbasin in the back half; a module of another wall,
    // one of the other product line and one with cut-off product data. The WC stands on the
    // wall's fixings layer as the module of the element placed above it, which stays on the
    // accessories layer and is no module of the frame.
    const auto onLayer = [&](ObjectId id, const char* component) {
        CString layer;
        wall.getLayerName(layer, "S", component, true);
        EXPECT_TRUE(tvxLayerUtil::setLayername(id, layer));
    };
    onLayer(addModule(wall, Point3d(1800, 1800, 0), "TALVO_MONTARO", "910710"), "BEFEST");
    onLayer(addModule(wall, Point3d(1800, 1800, 1100), "TALVO_MONTARO", "910710"), "BTZUB");
    addModule(wall, Point3d(1400, 1950, 300), "TALVO_MONTARO", "910720");
    addModule(wall, Point3d(1500, 1800, 0), "TALV_STAV", "4501120");
    const ObjectId cut = addModule(wall, Point3d(1500, 1800, 0), "TALVO_MONTARO", "910710", false);
    walls::CVorwand other;
    drawWall(other, 5000);
    addModule(other, Point3d(5500, 1800, 0), "TALVO_MONTARO", "910710");

    CVwKonstruktion c(&wall);
    c.init(false);
    EXPECT_EQ(c.m_profileArrays.size(), 23u);
    EXPECT_EQ(c.m_profileArrays.front(), &c.m_rails[0][0]);
    EXPECT_EQ(c.m_profileArrays.back(), &c.m_openingBack[1]);
    EXPECT_TRUE(c.m_bottom[0].isEqualTo(Point3d(0, 0, 0)));
    EXPECT_TRUE(c.m_bottom[3].isEqualTo(Point3d(2000, 200, 0)));
    EXPECT_TRUE(c.m_top[1].isEqualTo(Point3d(2000, 0, 1200)));
    EXPECT_DOUBLE_EQ(c.m_innerDepth, 187.5);
    EXPECT_DOUBLE_EQ(c.m_halfInnerDepth, 73.75);
    // Back-start corner on the wall's start point, front-start on the front face.
    EXPECT_TRUE(Point3d(0, 200, 0).transformedBy(c.m_toWorld).isEqualTo(Point3d(1000, 2000, 0)));
    EXPECT_TRUE(Point3d(0, 0, 0).transformedBy(c.m_toWorld).isEqualTo(Point3d(1000, 1800, 0)));
    EXPECT_TRUE(
        Point3d(2800, 1800, 500).transformedBy(c.m_toWall).isEqualTo(Point3d(1800, 0, 500)));

    // Openings sorted by left edge, widened by the cladding.
    ASSERT_EQ(c.m_openings.size(), 2u);
    EXPECT_DOUBLE_EQ(c.m_openings[0].m_left, 287.5);
    EXPECT_DOUBLE_EQ(c.m_openings[0].m_bottom, 287.5);
    EXPECT_EQ(c.m_openings[0].m_top, DBL_MAX) << "open to the top";
    EXPECT_DOUBLE_EQ(c.m_openings[0].m_openingDepth, 50);
    EXPECT_EQ(c.m_openings[0].m_openingKind, 1);
    EXPECT_DOUBLE_EQ(c.m_openings[1].m_right, 1712.5);
    EXPECT_DOUBLE_EQ(c.m_openings[1].m_bottom, 0) << "reaches the floor";
    EXPECT_DOUBLE_EQ(c.m_openings[1].m_top, 812.5);
    EXPECT_EQ(c.findOpeningAt(Point3d(1712.5, 0, 812.5)), &c.m_openings[1]);
    EXPECT_EQ(c.findOpeningAt(Point3d(1712.6, 0, 100)), nullptr);

    ASSERT_EQ(c.m_elements[0].size(), 1u);
    const CIwBlocker& wc = c.m_elements[0][0];
    EXPECT_DOUBLE_EQ(wc.m_left, 550);
    EXPECT_DOUBLE_EQ(wc.m_right, 1050);
    EXPECT_DOUBLE_EQ(wc.m_top, 1120);
    EXPECT_DOUBLE_EQ(wc.m_bottom, 0);
    EXPECT_EQ(wc.m_holdingProfiles, kHoldingLeft | kHoldingRight);
    EXPECT_FALSE(wc.m_holdingRail);
    ASSERT_EQ(c.m_elements[1].size(), 1u);
    const CIwBlocker& basin = c.m_elements[1][0];
    EXPECT_DOUBLE_EQ(basin.m_left, 150);
    EXPECT_DOUBLE_EQ(basin.m_top, 1420);
    EXPECT_DOUBLE_EQ(basin.m_bottom, 300);
    EXPECT_TRUE(basin.m_holdingRail);
    EXPECT_TRUE(told(handleStringFromObjId(cut).GetString()));

    // The frame is empty so far: the weight is the two modules'.
    EXPECT_NEAR(c.getWeight(), 11.5 + 8.2, 1e-12);
    EXPECT_EQ(c.findModuleAt(0, 1050.5, nullptr), &c.m_elements[0][0]);
    EXPECT_EQ(c.findModuleAt(0, 1051, nullptr), nullptr);
    EXPECT_EQ(c.findModuleAt(0, 800, &c.m_elements[0][0]), nullptr);
    EXPECT_EQ(c.findModuleAt(1, 300, nullptr), nullptr) << "carries a holding rail";
    EXPECT_EQ(c.findModuleNear(Point3d(500, 0, 1160), 50), &c.m_elements[0][0]);
    EXPECT_EQ(c.findModuleNear(Point3d(1000, 0, 1162), 50), nullptr);
    EXPECT_EQ(c.findModuleNear(Point3d(500, 0, 1162), 50), &c.m_elements[1][0]);
}

TEST_F(PreWallConstruction, EndProfilesFrameArticlesAndTopBounds)
{
    walls::CVorwand wall;
    drawWall(wall);
    CVwKonstruktion c(&wall);
    c.init(false);
    struct Row {
        int condition;
        bool needs;
    };
    for (const Row& row :
         {Row{0, true}, Row{1, false}, Row{2, false}, Row{3, false}, Row{4, true}}) {
        SCOPED_TRACE(row.condition);
        wall.startCondition = row.condition;
        wall.endCondition = row.condition;
        EXPECT_EQ(c.needsLeftEndProfile(), row.needs);
        EXPECT_EQ(c.needsEndProfile(1), row.needs);
    }
    EXPECT_FALSE(c.needsEndProfile(2));

    struct ArticleRow {
        const char* article;
        int mode;
        int montaro;
        bool frame;
    };
    const ArticleRow articles[] = {
        {"910703|1", 1, 0, true},  {"910703|2", 1, 0, false}, {"910703|2", 0, 0, true},
        {"910703|3", 1, 0, true},  {"910702|1", 1, 0, false}, {"910702|1", 1, 1, true},
        {"910702-1", 0, 1, false}, {"", 0, 1, false},
    };
    for (const ArticleRow& row : articles) {
        SCOPED_TRACE(row.article);
        EXPECT_EQ(CVwKonstruktion::isFrameModuleArticle(row.article, row.mode, row.montaro),
                  row.frame);
    }

    wall.topBounded[0] = 1;
    EXPECT_TRUE(c.isTopBoundAt(1000));
    wall.topBounded[0] = 0;
    EXPECT_FALSE(c.isTopBoundAt(1000));
    EXPECT_FALSE(c.isTopBoundAt(2000));
    EXPECT_TRUE(c.isTopBoundAt(2000.5)) << "beyond the last end";
}

TEST_F(PreWallConstruction, StiffenerPositionsStayClearAndAlwaysEnd)
{
    walls::CVorwand wall;
    drawWall(wall);
    addModule(wall, Point3d(1800, 1800, 0), "TALVO_MONTARO", "910710");
    CVwKonstruktion c(&wall);
    c.init(false);
    const Point3d p(0, 20, 600);
    double x = 50;
    EXPECT_TRUE(c.fitStiffenerPosition(p, x, 0));
    EXPECT_EQ(x, 125);
    x = 1950;
    EXPECT_TRUE(c.fitStiffenerPosition(p, x, 0));
    EXPECT_EQ(x, 1875);
    x = 2000;
    EXPECT_FALSE(c.fitStiffenerPosition(p, x, 0));

    // Verticals at the front whose axis lies at y 20: one at x 80 pushes a stiffener near the
    // start off by 40 at a time, either way; one at x 20 pushes it out of the wall.
    addProfile(std::make_unique<CIwKonsProfil>(0, Point3d(80, 0, 0), Point3d(80, 0, 1200),
                                               Vector3d(0, 1, 0)),
               c.m_vProfs[0], "", 0);
    const Point3d onAxis(0, 20, 600);
    x = 110;
    EXPECT_TRUE(c.shiftOffVProfs(onAxis, x, false, 0, 0));
    EXPECT_EQ(x, 150);
    x = 110;
    EXPECT_TRUE(c.shiftOffVProfs(onAxis, x, true, 0, 0));
    EXPECT_EQ(x, 30);
    x = 110;
    EXPECT_TRUE(c.shiftOffVProfs(Point3d(0, 60, 600), x, true, 0, 0)) << "another depth";
    EXPECT_EQ(x, 110);
    addProfile(std::make_unique<CIwKonsProfil>(0, Point3d(20, 0, 0), Point3d(20, 0, 1200),
                                               Vector3d(0, 1, 0)),
               c.m_vProfs[0], "", 0);
    x = 110;
    EXPECT_FALSE(c.shiftOffVProfs(onAxis, x, true, 0, 0)) << "pushed out of the wall";
    // Over the WC whose top (1120) leaves less than 30 mm below the wall's 1200 with the
    // profile above it: the position is refused instead of checked again without end.
    c.m_elements[0][0].m_holdingProfiles |= kProfileAbove;
    x = 800;
    EXPECT_FALSE(c.shiftOffVProfs(Point3d(0, 0, 600), x, false, 0, 0));
    c.m_elements[0][0].m_holdingProfiles &= ~kProfileAbove;
    x = 800;
    EXPECT_TRUE(c.shiftOffVProfs(Point3d(0, 0, 600), x, false, 0, 0));
    x = 800;
    EXPECT_FALSE(c.shiftOffVProfs(Point3d(0, 0, 600), x, false, 900, 1000)) << "out of range";
}

TEST_F(PreWallConstruction, ASequenceThatNeverSettlesIsGivenUp)
{
    // A check that says no without changing anything finds the modules as they were at once.
    RestlessConstruction restless;
    EXPECT_FALSE(CIwKonstruktion::run(restless, true));
    EXPECT_EQ(restless.inits, 2);
    EXPECT_FALSE(restless.calculated);
    EXPECT_FALSE(restless.inserted);
    EXPECT_TRUE(told("kann nicht konstruiert werden"));
    EXPECT_TRUE(walls::frameModulesUnsettled());

    // Without interaction the modules are not checked at all.
    RestlessConstruction quiet;
    EXPECT_TRUE(CIwKonstruktion::run(quiet, false));
    EXPECT_EQ(quiet.inits, 1);
    EXPECT_TRUE(quiet.calculated);
    EXPECT_FALSE(quiet.inserted);
}

TEST_F(PreWallConstruction, CorrectionsThatUndoEachOtherAreTakenBack)
{
    const ObjectId module =
        ObjektEinfuegen(new host::db::Line(Point3d(500, 0, 0), Point3d(1000, 0, 0)));
    const auto startOf = [&] {
        host::db::ObjectPtr<host::db::Line> line(module);
        return line->start();
    };
    struct Case {
        const char* name;
        std::vector<double> steps;
        bool settles;
        int inits;
        double endsAt;
    };
    // Out of the way past the wall's end and back into the neighbour, again and again; moves
    // that never come back but never settle either; one move that settles, and stays.
    const Case cases[] = {
        {"going round", {-500, 390, -390, 390, -390}, false, 4, 500},
        {"drifting", std::vector<double>(30, 10.0), false, kMaxModuleCheckRounds + 1, 500},
        {"settling", {100}, true, 2, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovingConstruction moving(module, c.steps);
        EXPECT_EQ(CIwKonstruktion::run(moving, true), c.settles);
        EXPECT_EQ(moving.inits, c.inits);
        EXPECT_EQ(moving.calculated, c.settles);
        EXPECT_NEAR(startOf().x, c.endsAt, 1e-9);
    }
    EXPECT_TRUE(told("Die Module bleiben, wo sie waren."));
}

TEST_F(PreWallConstruction, TheFrameIsInsertedLinkedToTheWallAndReplacedOnTheNextRun)
{
    walls::CVorwand wall;
    drawWall(wall);
    addModule(wall, Point3d(1800, 1800, 0), "TALVO_MONTARO", "910710");
    walls::CVorwand other;
    drawWall(other, 5000);
    const CString own = linkOf(addModule(wall, Point3d(2500, 1800, 0), "X", "Y"));
    ASSERT_FALSE(own.IsEmpty());

    // A frame block of the other wall and a foreign block named like a rail.
    {
        CVwKonstruktion foreign(&other);
        foreign.init(true);
        addFrame(foreign);
        foreign.insert();
    }
    const std::size_t otherFrame = references().size();

    CVwKonstruktion first(&wall);
    first.init(true);
    addFrame(first);
    CIwKonsProfil* floor = first.m_rails[0][0][0].get();
    EXPECT_EQ(floor->m_origin,
              CString("Profil, AddProfile, CVwKonstruktion::calcFrontFloor, Zeile 10"));
    first.insert();
    EXPECT_TRUE(floor->getStartPoint().isEqualTo(Point3d(0, 0, 0))) << "back in its coordinates";
    // Rail pieces along the front face at y 1800, floor and roof.
    std::vector<Reference> rails;
    for (const Reference& r : referencesOf("Profil"))
        if (linkOf(r.id) == own)
            rails.push_back(r);
    ASSERT_EQ(rails.size(), 2u);
    EXPECT_TRUE(rails[0].position.isEqualTo(Point3d(1000, 1800, 0)));
    EXPECT_NEAR(rails[0].scale.sx, 2000, 1e-9);
    EXPECT_TRUE(rails[1].position.isEqualTo(Point3d(1000, 1800, 1200)));
    EXPECT_EQ(rails[0].layer, rails[1].layer);
    EXPECT_NE(rails[0].layer.find("BEFEST"), std::string::npos);
    const std::size_t withFirst = references().size();
    EXPECT_EQ(withFirst, otherFrame + 5) << "two rails, connector, parallel connector, bracket "
                                            "and nothing else";
    // Frame, connectors, bracket and the WC.
    const double frame = 2 * 2000.0 / 5000 * 6.67 + 0.137 + 0.127 + 0.435;
    EXPECT_NEAR(first.getWeight(), frame + 11.5, 1e-9);

    // A construction that only computes leaves the frame where it is.
    CVwKonstruktion computed(&wall);
    computed.init(false);
    EXPECT_EQ(references().size(), withFirst);

    // The next interactive run erases this wall's frame, not the other wall's nor the modules.
    CVwKonstruktion second(&wall);
    second.init(true);
    EXPECT_EQ(references().size(), otherFrame);
    addFrame(second);
    second.insert();
    EXPECT_EQ(references().size(), withFirst);

    const win::test::TempDir temp;
    auto reopened = host::dxf::test::saveAndReopen(db(), temp.path() / "frame.dxf");
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->findBlock("Parallelverbinder_100_30").isNull());
}

TEST_F(PreWallConstruction, BP_ConstructRunsTheSequenceOnThePickedWall)
{
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 1400);
    // The WC stands 40 above the floor, clear of the floor rail's band.
    addModule(wall, Point3d(1800, 1800, 40), "TALVO_MONTARO", "910710");
    {
        CVwKonstruktion old(&wall);
        old.init(true);
        addFrame(old);
        old.insert();
    }
    ASSERT_EQ(referencesOf("Profil").size(), 2u);

    host::editor::editor().commandLine().appendScript({"1500,1800"}, "test");
    constructCommand();
    // The old frame is replaced by the computed one; the WC stays.
    EXPECT_GT(referencesOf("Profil").size(), 2u);
    EXPECT_EQ(referencesOf("M_910710").size(), 1u);
    // The weight told is that of the elements drawn and the WC.
    CString told;
    told.Format("Gewicht der Installationswand: %.1f kg", drawnWeight() + 11.5);
    EXPECT_TRUE(this->told(told.GetString())) << told.GetString();

    // A pick of nothing changes nothing.
    host::editor::editor().commandLine().appendScript({""}, "test");
    constructCommand();

    // Built from any part of the wall, the construction keeps that wall alive.
    const ObjectId module = referencesOf("M_910710").front().id;
    auto owned = getKonstruktionOfEntity(module, false);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(owned->getInstwand(), nullptr);
    EXPECT_EQ(owned->getInstwand()->bodyId, wall.bodyId);
    EXPECT_NE(owned->asVwKonstruktion(), nullptr);
    EXPECT_NEAR(owned->getWeight(), drawnWeight() + 11.5, 1e-9);
    EXPECT_EQ(getKonstruktionOfEntity(ObjectId(), false), nullptr);
}
