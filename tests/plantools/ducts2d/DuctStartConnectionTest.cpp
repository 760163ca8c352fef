// Tests of HOLEANFANG and HOLEANSCHLUSS: a run end given by the user or taken from a duct end,
// a line or a net component, with the sizes written into the settings.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kPi = std::numbers::pi;

// The connection data another application leaves on a drawing object.
struct NetComponentData : TarvexVarsContainer {
    int form = 1;
    double size1 = 0, size2 = 0;
    // Only writing matters for these tests, so reading reports success without looking at the
    // list.
    int fromResbuf(RESBUFCLASS&) override { return 1; }
    // The order is the one Kanal2d::CNetzbauteil reads: the form first, then two pairs of code and
    // size. In another order, sizes would be skipped or land in the wrong field.
    int toResbuf(RESBUFCLASS& list) override
    {
        list.Add(70, form);
        list.Add(90, 1);
        list.Add(140, size1);
        list.Add(90, 2);
        list.Add(140, size2);
        return 1;
    }
};

// All three commands run by script against one drawing. HOLEANFANG and HOLEANSCHLUSS leave a run
// end in the drawing and sizes in the settings, and KANAL picks both up, so the tests compare
// those two places before and after a command.
class DuctStartConnection : public DuctTestHost {
protected:
    DuctStartConnection() : DuctTestHost("ducts2d_start_connection") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        host::app::uiDriver().reset();
        // Starts at 1 because the tests expect both commands to set it to 0.
        define("KANAL2D_EINBAUEN", 1, 1);
        define("NACHKOMMASTELLEN", 0, 1);
        auto& commands = host::editor::editor().commandStack();
        commands.addCommand("TVXDUCTSTART", "KANAL", "KANAL", 0,
                            [] { plantools::ducts2d::kanalCommand(); });
        commands.addCommand("TVXDUCTSTART", "HOLEANFANG", "HOLEANFANG", 0,
                            [] { plantools::ducts2d::holeAnfangCommand(); });
        commands.addCommand("TVXDUCTSTART", "HOLEANSCHLUSS", "HOLEANSCHLUSS", 0,
                            [] { plantools::ducts2d::holeAnschlussCommand(); });
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("TVXDUCTSTART");
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    // Returns only what the command line said during this run: the transcript keeps growing, so
    // its length is noted before the script starts.
    static std::string run(const std::vector<std::string>& lines)
    {
        auto& ed = host::editor::editor();
        const std::size_t before = ed.commandLine().transcript().size();
        ed.commandLine().appendScript(lines, "test");
        ed.runInput();
        std::string said;
        for (std::size_t i = before; i < ed.commandLine().transcript().size(); ++i)
            said += ed.commandLine().transcript()[i] + "\n";
        return said;
    }
    static Kanal2d::tDrawing stored()
    {
        Kanal2d::tDrawing state;
        Kanal2d::loadDrawingState(state);
        return state;
    }
    // Overwrites the stored run end with an unset one. Entities already drawn stay.
    static void forgetRunEnd()
    {
        Kanal2d::tDrawing reset;
        Kanal2d::saveDrawingState(reset);
    }
    double setting(const char* key)
    {
        double value = -1;
        EXPECT_TRUE(m_store->get(key, value, 2)) << key;
        return value;
    }
    int type() { return m_store->getInt("KANAL2D_TYP", 2, -1); }

    static ObjectId addLine(const Point3d& a, const Point3d& b,
                            const host::db::ResultBuffer& xdata = {})
    {
        using namespace host::db;
        Database* db = workingDatabase();
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId(), OpenMode::ForWrite);
        const ObjectId id = *model->appendEntity(std::make_unique<Line>(a, b));
        // Extended data can only be attached under a registered application name, so the
        // registration comes first. Its result is dropped, while setXData is checked and would
        // show a name that is missing.
        if (!xdata.empty()) {
            (void)db->registerApp("TARVEX");
            ObjectPtr<Entity> line(id, OpenMode::ForWrite);
            EXPECT_TRUE(line->setXData(xdata).ok());
        }
        return id;
    }
};

TEST_F(DuctStartConnection, AStartGivenByTheUserIsWhereTheNextKanalGoesOn)
{
    // The angle is typed in degrees and stored in radians, so 90 becomes half of pi.
    run({"HOLEANFANG", "100,100", "90"});
    Kanal2d::tDrawing state = stored();
    EXPECT_TRUE(state.lastPoint.isEqualTo({100, 100, 0}));
    EXPECT_NEAR(state.heading, kPi / 2, 1e-12);
    EXPECT_EQ(m_store->getInt("KANAL2D_EINBAUEN", 2, -1), 0);

    // KANAL offers "nach Punkt" at once: the first pick draws a straight from the start.
    const std::string said = run({"KANAL", "100,1100", "Ende"});
    EXPECT_NE(said.find("<nach Punkt>"), std::string::npos);
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_NE(endLineAt(d, {100, 100, 0}), nullptr);
    EXPECT_NE(endLineAt(d, {100, 1100, 0}), nullptr);
    EXPECT_TRUE(stored().lastPoint.isEqualTo({100, 1100, 0}));

    // Cancelled at the angle: the stored run end stays.
    run({"HOLEANFANG", "500,500", "*"});
    EXPECT_TRUE(stored().lastPoint.isEqualTo({100, 1100, 0}));
}

// Every case runs the same steps: clear, draw with one set of sizes, change all sizes, pick,
// compare. A setting that matches the drawn size can then only have come from the picked object.
TEST_F(DuctStartConnection, TheConnectionTakesSizeAndRunEndFromWhatIsPicked)
{
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* pick;
        double width, height, diameter; // -1: the setting is left as it was
        int type;
        bool runEnd;
        // Only compared where runEnd is true.
        Point3d end;
    };
    const std::vector<Case> cases = {
        {"rectangular duct end",
         [] {
             run({"KANAL", "0,0", "2000,0", "Ende"});
         },
         "2000,100",
         500,
         300,
         -1,
         0,
         true,
         {2000, 0, 0}},
        {"round duct end",
         [this] {
             // Round applies to the drawing step only. The setting goes back to 0 before the pick,
             // so the expected 1 has to come from the duct end.
             define("KANAL2D_TYP", 1, 0);
             run({"KANAL", "0,0", "2000,0", "Ende"});
             define("KANAL2D_TYP", 0, 0);
         },
         "2000,100",
         -1,
         -1,
         250,
         1,
         true,
         {2000, 0, 0}},
        {"duct end stored in metres",
         [this] {
             define("ZEICHNUNGSEINHEIT", 0.001, 0);
             // With 0.001 drawing units per millimetre, the stored 0.5 and 0.3 stand for 500 and
             // 300. The settings hold millimetres, so the command must divide by the unit: 0.5 /
             // 0.001 = 500.
             addLine({0, -0.25, 0}, {0, 0.25, 0},
                     {{1001, "TARVEX"}, {1070, 150}, {1040, 0.3}, {1041, 0.5}});
         },
         "0,0.1",
         500,
         300,
         -1,
         0,
         true,
         {0, 0, 0}},
        {"plain line",
         [this] {
             define("KANAL2D_TYP", 1, 0);
             // Without duct data the line's length, 400, becomes the width and its midpoint 0,200
             // the run end. Height, diameter and shape keep their values, although the shape is
             // round here.
             addLine({0, 0, 0}, {0, 400, 0});
         },
         "0,100",
         400,
         -1,
         -1,
         1,
         true,
         {0, 200, 0}},
        {"net component",
         [this] {
             const ObjectId id = addLine({0, 0, 0}, {0, 400, 0});
             NetComponentData data;
             data.size1 = 400;
             data.size2 = 200;
             // The same line as in the case before, but with connection data attached. These take
             // precedence over the length: width 400 and height 200 are the stored sizes, and the
             // shape changes from 1 to 0.
             m_store->make_set("LKNANS", data, 4, id);
             define("KANAL2D_TYP", 1, 0);
         },
         "0,100",
         400,
         200,
         -1,
         0,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::db::Database* db = host::db::workingDatabase();
        {
            host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
            for (ObjectId id : model->entityIds())
                if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                    (void)e->erase();
        }
        // Cleared before drawing as well: otherwise KANAL would go on from the previous case's end
        // and take the first pick as a straight.
        forgetRunEnd();
        // The case in metres changes the unit, so it is set back for every case.
        define("ZEICHNUNGSEINHEIT", 1.0, 0);
        define("KANAL2D_BREITE", 500.0, 0);
        define("KANAL2D_HOEHE", 300.0, 0);
        define("KANAL2D_DURCHMESSER", 250.0, 0);
        c.draw();
        // The KANAL calls in the drawing step store a run end themselves. It has to go, or the
        // check below could pass without HOLEANSCHLUSS having stored anything.
        forgetRunEnd();
        define("KANAL2D_BREITE", 800.0, 0);
        define("KANAL2D_HOEHE", 600.0, 0);
        define("KANAL2D_DURCHMESSER", 315.0, 0);
        define("KANAL2D_EINBAUEN", 1, 1);
        // Enter answers "Drehen" where it is asked.
        const std::string said =
            c.runEnd ? run({"HOLEANSCHLUSS", c.pick, ""}) : run({"HOLEANSCHLUSS", c.pick});
        EXPECT_DOUBLE_EQ(setting("KANAL2D_BREITE"), c.width < 0 ? 800 : c.width);
        EXPECT_DOUBLE_EQ(setting("KANAL2D_HOEHE"), c.height < 0 ? 600 : c.height);
        EXPECT_DOUBLE_EQ(setting("KANAL2D_DURCHMESSER"), c.diameter < 0 ? 315 : c.diameter);
        EXPECT_EQ(type(), c.type);
        EXPECT_EQ(m_store->getInt("KANAL2D_EINBAUEN", 2, -1), 0);
        const Kanal2d::tDrawing state = stored();
        // All picked lines stand upright, so the run must head along the x axis. The absolute
        // cosine accepts left and right alike, since the side is the subject of the next test.
        if (c.runEnd) {
            EXPECT_TRUE(state.lastPoint.isEqualTo(c.end))
                << state.lastPoint.x << "," << state.lastPoint.y;
            // At right angles to the picked line.
            EXPECT_NEAR(std::fabs(std::cos(state.heading)), 1.0, 1e-9);
            EXPECT_NE(said.find("Drehen"), std::string::npos);
        } else {
            // A net component supplies sizes only: the run end stays unset and the question about
            // turning is not asked.
            EXPECT_FALSE(Kanal2d::isSetPoint(state.lastPoint));
            EXPECT_EQ(said.find("Drehen"), std::string::npos);
        }
    }
}

TEST_F(DuctStartConnection, TurningTheConnectionPutsTheRunEndOnTheOtherSideOfTheAxis)
{
    define("KANAL2D_VERSATZ", 100.0, 0);
    addLine({0, -250, 0}, {0, 250, 0},
            {{1001, "TARVEX"}, {1070, 150}, {1040, 300.0}, {1041, 500.0}});
    // The pick lies at y = 100, but the end is reckoned from the line's midpoint 0,0, so where the
    // line is hit makes no difference.
    run({"HOLEANSCHLUSS", "0,100", "Nein"});
    const Kanal2d::tDrawing kept = stored();
    // The line runs up: the run heads left, its end 100 to the left of that heading.
    EXPECT_NEAR(kept.heading, kPi, 1e-9);
    EXPECT_NEAR(kept.lastPoint.x, 0, 1e-9);
    EXPECT_NEAR(kept.lastPoint.y, -100, 1e-9);
    EXPECT_EQ(kept.tradeKey, CString(frame3d::tvxGewerkeManager::instance().getActDictkuerzel()));

    // Turned by half a circle, the run heads right, and its left side is now up. The offset of 100
    // thus moves the end from y = -100 to y = 100.
    run({"HOLEANSCHLUSS", "0,100", "Ja"});
    const Kanal2d::tDrawing turned = stored();
    // The cosine is compared instead of the angle, because 0 and a full turn mean the same
    // heading.
    EXPECT_NEAR(std::cos(turned.heading), 1.0, 1e-9);
    EXPECT_NEAR(turned.lastPoint.x, 0, 1e-9);
    EXPECT_NEAR(turned.lastPoint.y, 100, 1e-9);

    // Nothing at the pick: nothing changes.
    define("KANAL2D_BREITE", 800.0, 0);
    run({"HOLEANSCHLUSS", "5000,5000"});
    EXPECT_DOUBLE_EQ(setting("KANAL2D_BREITE"), 800);
    EXPECT_NEAR(stored().lastPoint.y, 100, 1e-9);
}

} // namespace
