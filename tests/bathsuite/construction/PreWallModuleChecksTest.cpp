// The module checks of a pre-wall construction: conflicts are shown, and the user's answer moves
// the module in the drawing or leaves it out of the construction.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Entity.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <string>

using namespace bathsuite;
using namespace bathsuite::construction;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class PreWallModuleChecks : public ConstructionTestDrawing {
protected:
    PreWallModuleChecks() : ConstructionTestDrawing("bathsuite_prewall_module_checks") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConstructionTestDrawing::SetUp());
        app::montaroModeRef() = 0;
        keepShownMessages();
    }

    void erase(ObjectId id)
    {
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(entity);
        (void)entity->erase();
    }

    Point3d positionOf(ObjectId id)
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        return ref ? ref->position() : Point3d();
    }
};

} // namespace

TEST_F(PreWallModuleChecks, AWallWithoutModulesPassesSilently)
{
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200, 1400);
    CVwKonstruktion c(&wall);
    c.init(false);
    takeShown();
    EXPECT_TRUE(c.checkModules());
    EXPECT_EQ(takeShown(), "");
}

TEST_F(PreWallModuleChecks, AModuleTooCloseToTheEndVerticalIsMovedOrLeftOut)
{
    // The WC holds itself with a profile at its left edge: it needs 105 from the end vertical,
    // whose face lies at 12.5. Its widened edge lies 50 inside: 55 too close.
    const struct {
        int button;
        bool accepted;
        double movedBy;
    } rows[] = {
        {1, false, -50}, // share the end profile: the widened edge meets it
        {2, false, 55},  // far enough: 105 clear
        {3, true, 0},    // left out
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        walls::CVorwand wall;
        drawWall(wall, 1000, 1200, 1400);
        const ObjectId wc = addModule(wall, Point3d(1352.5, 1800, 105), "TALV_STAV", "4501120");
        CVwKonstruktion c(&wall);
        c.init(false);
        ASSERT_EQ(c.m_elements[0].size(), 1u);
        takeShown();
        host::app::uiDriver().queueMessageBoxAnswer(row.button);
        EXPECT_EQ(c.checkModules(), row.accepted);
        const std::string shown = takeShown();
        EXPECT_NE(shown.find("Das Modul vorne links liegt zu nah im Bereich des linken "
                             "Eckprofils."),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("Stavik-Konstruktion"), std::string::npos);
        EXPECT_NEAR(positionOf(wc).x, 1352.5 + row.movedBy, 1e-9);
        EXPECT_EQ(c.m_elements[0].empty(), row.accepted);
        erase(wc);
    }
}

TEST_F(PreWallModuleChecks, AModuleOutsideTheWallOrOnTheFloorIsAskedAbout)
{
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200, 1400);
    // 30 outside at the left end (widened edge at -17.5): yes moves it 135 in, 105 clear.
    const ObjectId outside = addModule(wall, Point3d(1272.5, 1800, 105), "TALV_STAV", "4501120");
    CVwKonstruktion c(&wall);
    c.init(false);
    takeShown();
    host::app::uiDriver().queueMessageBoxAnswer(IDYES);
    EXPECT_FALSE(c.checkModules());
    EXPECT_NE(takeShown().find("Das Modul vorne links liegt 30 mm außerhalb der "
                               "Installationswand."),
              std::string::npos);
    EXPECT_NEAR(positionOf(outside).x, 1272.5 + 135, 1e-9);
    erase(outside);

    // Standing on the floor, the WC sits in the floor rail's band: 105 too low, and the wall is
    // high enough to raise it. The first button raises it with its ceramics.
    const ObjectId low = addModule(wall, Point3d(1600, 1800, 0), "TALV_STAV", "4501120");
    CVwKonstruktion d(&wall);
    d.init(false);
    takeShown();
    EXPECT_FALSE(d.checkModules());
    EXPECT_NE(takeShown().find("Das Modul sitzt 105 mm zu niedrig in der Installationswand."),
              std::string::npos);
    EXPECT_NEAR(positionOf(low).z, 105, 1e-9);
    // Initialised again from the drawing the module is accepted.
    CVwKonstruktion e(&wall);
    e.init(false);
    takeShown();
    EXPECT_TRUE(e.checkModules());
    EXPECT_EQ(e.m_elements[0].size(), 1u);

    // In a wall too low for it and without room to lower it, it is only reported and left out.
    walls::CVorwand lowWall;
    drawWall(lowWall, 5000, 1200, 1200);
    addModule(lowWall, Point3d(5600, 1800, 0), "TALV_STAV", "4501120");
    CVwKonstruktion f(&lowWall);
    f.init(false);
    takeShown();
    EXPECT_TRUE(f.checkModules());
    EXPECT_NE(takeShown().find("Die Vorwandhöhe ist für dieses Modul 38 mm zu niedrig.\nDas "
                               "Modul lässt sich auch nicht tief genug versetzen."),
              std::string::npos);
    EXPECT_TRUE(f.m_elements[0].empty());
}

TEST_F(PreWallModuleChecks, OverlappingModulesAreMovedApartOrBothLeftOut)
{
    const struct {
        int button;
        bool accepted;
        double firstMovedBy, secondMovedBy;
    } rows[] = {
        // The WC 350 .. 850 and the washbasin 800 .. 1300, both with holding profiles: the
        // widened edges overlap by 130.
        {1, false, -130, 0},
        {2, false, 0, 130},
        {3, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        walls::CVorwand wall;
        drawWall(wall, 1000, 2000, 1400);
        const ObjectId wc = addModule(wall, Point3d(1600, 1800, 105), "TALV_STAV", "4501120");
        const ObjectId basin = addModule(wall, Point3d(2050, 1800, 105), "TALV_STAV", "4502120");
        CVwKonstruktion c(&wall);
        c.init(false);
        ASSERT_EQ(c.m_elements[0].size(), 2u);
        takeShown();
        host::app::uiDriver().queueMessageBoxAnswer(row.button);
        EXPECT_EQ(c.checkModules(), row.accepted);
        EXPECT_NE(takeShown().find("Das markierte 1. Modul vorne überschneidet sich mit dem 2. "
                                   "Modul."),
                  std::string::npos);
        EXPECT_NEAR(positionOf(wc).x, 1600 + row.firstMovedBy, 1e-9);
        EXPECT_NEAR(positionOf(basin).x, 2050 + row.secondMovedBy, 1e-9);
        EXPECT_EQ(c.m_elements[0].empty(), row.accepted) << "both are left out";
        erase(wc);
        erase(basin);
    }
}

TEST_F(PreWallModuleChecks, TheFactoryRepeatsUntilTheModulesSettle)
{
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200, 1400);
    const ObjectId wc = addModule(wall, Point3d(1600, 1800, 0), "TALV_STAV", "4501120");
    takeShown();
    // Raised once, accepted the second time, then built and inserted.
    auto c = CIwKonstruktion::create(&wall, true);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(positionOf(wc).z, 105, 1e-9);
    EXPECT_FALSE(referencesOf("Profil").empty());
    auto* vw = c->asVwKonstruktion();
    ASSERT_NE(vw, nullptr);
    EXPECT_EQ(vw->m_elements[0].size(), 1u);
}

TEST_F(PreWallModuleChecks, AMontaroElementAboveTheMiddleRailIsLowered)
{
    app::montaroModeRef() = 1;
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200, 1600);
    // The washbasin element (holding rail height 1120) with its top at 1350: 50 above the limit
    // of 1300 between the floor rail and the middle rail.
    const ObjectId basin = addModule(wall, Point3d(1600, 1800, 230), "TALVO_MONTARO", "910720");
    CVwKonstruktion c(&wall);
    c.init(false);
    ASSERT_EQ(c.m_elements[0].size(), 1u);
    ASSERT_EQ(c.m_elements[0][0].getHoldingRailHeight(), 1120);
    takeShown();
    EXPECT_FALSE(c.checkModules());
    EXPECT_NE(takeShown().find("Das Modul sitzt 50 mm zu hoch. Der maximale Abstand zwischen der "
                               "Bodenschiene\nund der mittleren Horizontalschiene ist "
                               "überschritten (max. 650 mm)."),
              std::string::npos);
    EXPECT_NEAR(positionOf(basin).z, 180, 1e-9);
    CVwKonstruktion d(&wall);
    d.init(false);
    EXPECT_TRUE(d.checkModules());
}
