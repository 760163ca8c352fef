// Openings added to a pre-wall: by code with the frame rebuild and its weight check, and drawn by
// hand with BP_DrawOpening, saved and read back.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Swaps the wall frame builder for a recorder, so a test can see which bodies were rebuilt, and in
// what order, from m_built and can choose the resulting weight through m_weight. Drawing a wall
// goes through helpers that may touch the same state, so tests clear m_built just before the step
// they check.
class PreWallOpenings : public WallTestDrawing {
protected:
    PreWallOpenings() : WallTestDrawing("bathsuite_prewall_openings") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
        // Registered under the group TEST so that TearDown can take the command off the shared
        // editor stack again by that group name.
        host::editor::editor().commandStack().addCommand("TEST", "BP_DrawOpening", "BP_DrawOpening",
                                                         0, &drawOpeningCommand);
        // Every frame "built" weighs the same; the bodies say which walls were rebuilt.
        setWallFrameBuilder([this](ObjectId body) -> std::optional<double> {
            // The order of calls and any repeats are kept, which lets a test detect a wall that is
            // rebuilt twice.
            m_built.push_back(body);
            return m_weight;
        });
    }
    void TearDown() override
    {
        // The builder lambda captures this fixture, so it has to be gone before the fixture is
        // destroyed; otherwise a later rebuild would write to a dead m_built.
        setWallFrameBuilder(nullptr);
        host::editor::editor().commandStack().removeGroup("TEST");
        WallTestDrawing::TearDown();
    }

    // Returns only the body id, because the local CVorwand ends here. Tests load a fresh object
    // from that body, which also exercises reading the wall back.
    ObjectId drawnWall(int prefabricated = 0)
    {
        CVorwand wall;
        placeTestWall(wall);
        wall.prefabricated = prefabricated;
        wall.assignNewNumber();
        EXPECT_TRUE(wall.draw());
        return wall.bodyId;
    }

    // Queues one answer per element before input starts, so the command finds its replies waiting.
    // An empty string is an empty answer.
    void run(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }

    // Joins every transcript line held so far, not just those of the last command. A test that
    // needs one step's output has to remember the size beforehand.
    std::string transcript() const
    {
        std::string all;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            all += line + "\n";
        return all;
    }

    std::vector<ObjectId> m_built;
    // An empty optional stands for a rebuild that produced no construction.
    std::optional<double> m_weight = 310.4;
};

// A rebuild and a weight line go together except when nothing was built; the warning also needs a
// prefabricated wall and a weight strictly above the maximum. With 300.0 set, 310.4 warns with an
// excess of 10.4, while exactly 300.0 does not.
TEST_F(PreWallOpenings, RebuildReportsTheWeightAndWarnsAboveThePreAssemblyMaximum)
{
    vars()->set("IW_MAX_WANDGEWICHT", 300.0, kSaveAnyLevel);
    const struct {
        const char* name;
        int mode;
        int prefabricated;
        std::optional<double> weight;
        std::size_t built;
        bool line;
        bool warning;
    } rows[] = {
        {"mode 1, prefabricated, too heavy", 1, 1, 310.4, 1, true, true},
        {"mode 1, prefabricated, at the maximum", 1, 1, 300.0, 1, true, false},
        {"mode 1, not prefabricated", 1, 0, 310.4, 1, true, false},
        {"mode 2, no coupled walls", 2, 1, 310.4, 1, true, true},
        {"mode 0", 0, 1, 310.4, 0, false, false},
        {"unset setting", INT_MAX, 1, 310.4, 0, false, false},
        {"no construction built", 1, 1, std::nullopt, 1, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ObjectId body = drawnWall(row.prefabricated);
        CVorwand wall;
        ASSERT_TRUE(wall.loadFromBody(body, 0));
        m_built.clear();
        m_weight = row.weight;
        // Drops messages left from drawing and loading, so the text taken after the rebuild
        // belongs to this row alone.
        takeShown();
        // Marks where this row's output begins; without it, a weight line from an earlier row
        // would satisfy the search.
        const std::size_t before = host::editor::editor().commandLine().transcript().size();
        wall.rebuildAndCheckWeight(row.mode);
        EXPECT_EQ(m_built.size(), row.built);
        std::string printed;
        const auto& lines = host::editor::editor().commandLine().transcript();
        for (std::size_t i = before; i < lines.size(); ++i)
            printed += lines[i] + "\n";
        EXPECT_EQ(printed.find("Wandgewicht ") != std::string::npos, row.line) << printed;
        // The weight may be read only here: the row without a construction has an empty optional
        // and expects no line.
        if (row.line) {
            char expected[64];
            std::snprintf(expected, sizeof expected, ": %.1f kg", *row.weight);
            EXPECT_NE(printed.find(expected), std::string::npos) << printed;
        }
        const std::string shown = takeShown();
        EXPECT_EQ(shown.find("Das Gewicht der Installationswand übersteigt mit 310.4 kg\ndas "
                             "Maximalgewicht für die Vormontage von 300.0 kg um 10.4 kg.") !=
                      std::string::npos,
                  row.warning)
            << shown;
    }
}

// The left wall is both start neighbour and front wall, yet must appear once. The expected order
// is the wall itself, its neighbour, then the remaining front wall, even though the front wall is
// listed first.
TEST_F(PreWallOpenings, CoupledWallsAreRebuiltOnceInModeTwo)
{
    const ObjectId body = drawnWall();
    CVorwand wall;
    ASSERT_TRUE(wall.loadFromBody(body, 0));
    CVorwand left;
    CVorwand front;
    left.bodyId = drawnWall();
    front.bodyId = drawnWall();
    wall.startNeighbour = &left;
    wall.frontWalls = {&front, &left};
    m_built.clear();
    wall.rebuildAndCheckWeight(2);
    EXPECT_EQ(m_built, (std::vector<ObjectId>{body, left.bodyId, front.bodyId}));
}

TEST_F(PreWallOpenings, AddedOpeningIsCheckedDrawnAndTheFrameRebuilt)
{
    vars()->set("AUTO_KOMPLETT", 1, kSaveConfig);
    const ObjectId body = drawnWall();
    CVorwand wall;
    ASSERT_TRUE(wall.loadFromBody(body, 0));
    m_built.clear();
    // Without redraw only the check runs.
    EXPECT_EQ(wall.addOpening(300, 300, 600, 600, false, 0.0, 0), 1);
    EXPECT_TRUE(m_built.empty());
    EXPECT_EQ(wall.bodyId, body);

    // A second object loaded from the same body starts from what is stored there, independent of
    // the check made on the first one.
    CVorwand again;
    ASSERT_TRUE(again.loadFromBody(body, 0));
    EXPECT_EQ(again.addOpening(300, 300, 600, 600, true, 0.0, 0), 1);
    ASSERT_EQ(m_built.size(), 1u);
    // The frame must be built for the replacement body, so the recorded id is compared with the id
    // held after the redraw.
    EXPECT_EQ(m_built[0], again.bodyId);
    EXPECT_NE(again.bodyId, body) << "a body with a hole is a new mesh";
    ASSERT_EQ(again.openings.size(), 1u) << "reloaded after the rebuild";
    EXPECT_NEAR(again.openings[0].x, 300.0, 1e-9);

    // 100 from the start is too close to the edge: refused, nothing rebuilt.
    m_built.clear();
    takeShown();
    EXPECT_EQ(again.addOpening(100, 300, 300, 300, true, 0.0, 0), 0);
    EXPECT_TRUE(m_built.empty());
    EXPECT_NE(takeShown().find("Öffnung liegt zu nah am linken Rand und wird ignoriert."),
              std::string::npos);
}

// The picks at 1900 and 1300 lie 900 and 300 from the wall start at x 1000, so x becomes 300. The
// typed answers are sill, width and height in that order.
TEST_F(PreWallOpenings, WindowDrawnByHandIsCutIntoTheSavedBody)
{
    vars()->set("AUTO_KOMPLETT", 1, kSaveConfig);
    drawnWall();
    m_built.clear();
    // Picked from its right end to its left end: x is the smaller position along the wall.
    run({"BP_DrawOpening", "1900,2000", "1300,2000", "300", "600", "600"});
    // Fatal on purpose, since m_built[0] is read below.
    ASSERT_EQ(m_built.size(), 1u) << transcript();
    EXPECT_NE(transcript().find("Wandgewicht "), std::string::npos) << transcript();

    // Object ids belong to one database, whereas the handle is stored in the file and finds the
    // same body in the reopened drawing.
    const std::string bodyHandle = handleStringFromObjId(m_built[0]).GetString();
    auto reopened = host::dxf::test::saveAndReopen(db(), m_dir / "opening.dxf");
    ASSERT_NE(reopened, nullptr);
    host::db::setWorkingDatabase(reopened.get());
    CVorwand loaded;
    ASSERT_TRUE(loaded.loadFromBody(objIdFromHandleString(CString(bodyHandle), reopened.get()), 0));
    ASSERT_EQ(loaded.openings.size(), 1u);
    EXPECT_NEAR(loaded.openings[0].x, 300.0, 1e-9);
    EXPECT_NEAR(loaded.openings[0].z, 300.0, 1e-9);
    EXPECT_NEAR(loaded.openings[0].width, 600.0, 1e-9);
    EXPECT_NEAR(loaded.openings[0].height, 600.0, 1e-9);
    // The hole's front corners are vertices of the body: bottom-left 300 along the wall (world
    // x 1300), 200 in front of the back line (world y 1800), 300 up.
    tNetGeometry net;
    ASSERT_TRUE(getPNet(loaded.bodyId, net));
    bool corner = false;
    // Vertices are numbered from 1, so the loop includes vertexCount itself.
    for (int v = 1; v <= net.vertexCount(); ++v)
        corner = corner || net.vertex(v).isEqualTo(Point3d(1300, 1800, 300));
    EXPECT_TRUE(corner);
}

// One wall serves all rows, so damage done by an earlier row would also show in later ones.
TEST_F(PreWallOpenings, CancelledOrMisplacedOpeningChangesNothing)
{
    const ObjectId body = drawnWall();
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } rows[] = {
        {"sill not a number", {"BP_DrawOpening", "1300,2000", "1900,2000", "Brüstung"}},
        {"height left open", {"BP_DrawOpening", "1300,2000", "1900,2000", "300", "600", ""}},
        {"no wall at the first point", {"BP_DrawOpening", "5000,5000", "5600,5000"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_built.clear();
        run(row.lines);
        EXPECT_TRUE(m_built.empty());
        CVorwand wall;
        // Loading by the original id matters, because cutting a hole gives the wall a new body.
        ASSERT_TRUE(wall.loadFromBody(body, 0)) << "the body is still there";
        EXPECT_TRUE(wall.openings.empty());
    }
}

TEST_F(PreWallOpenings, CornerWallTakesNoWindow)
{
    auto corner = addWall(5);
    m_built.clear();
    run({"BP_DrawOpening", "500,0", "800,0", "300", "600", "600"});
    EXPECT_TRUE(m_built.empty());
    // The type is read from the body itself, showing the refused command left the corner wall in
    // place.
    EXPECT_EQ(readWallType(corner->bodyId, true), 5);
    // Refused at once with a reason: the sill, width and height are not asked for.
    EXPECT_NE(transcript().find("Am Startpunkt liegt keine Vorwand."), std::string::npos)
        << transcript();
    EXPECT_EQ(transcript().find("Brüstung"), std::string::npos) << transcript();
}

} // namespace
