// Tests of KNOTEN: the node's size at the drawing scale, colour and layer taken from the pipe at
// the point, the keyword prompts and the refused diameters.
#include "plantools/drafting/commands/JunctionNodes.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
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

// Runs KNOTEN with scripted input and reads the nodes back from model space as centre, outer
// diameter, layer and colour. The settings in the store decide size and mode, so a test sets them
// before run, or changes them through the command's own keywords. The checks take nodes in the
// order in which model space lists them, which is the order of the points given.
struct Node {
    Point3d centre;
    double outer = 0; // outer diameter
    std::string layer;
    int colour = 0;
};

class JunctionNodesTest : public StoreHostFixture {
protected:
    JunctionNodesTest() : StoreHostFixture("tvx_knoten") {}

    // Passes the strings to the command in prompt order: points, keywords with their values, and
    // an empty string for Enter. The command is registered for this one run and removed again, so
    // repeated runs in a test do not meet an old registration.
    static void run(const std::vector<std::string>& lines)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("KNTEST", "KNTEST", "KNTEST", 0,
                                         [] { plantools::drafting::knotenCommand(); });
        std::vector<std::string> script = {"KNTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("KNTEST");
    }

    // Looks for the text anywhere within a transcript line, so a prompt or prefix around it does
    // not matter.
    static bool printed(const std::string& text)
    {
        const auto& lines = host::editor::editor().commandLine().transcript();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    // A tee on layer "HVL": a run along y = 0 (colour 1) and a branch up from (1000,0) without a
    // colour of its own.
    void drawTee()
    {
        {
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>("HVL"));
        }
        // The defaults come first because they set layer and colour too; called later, they would
        // overwrite the values given here. Each call opens model space for writing and closes it
        // again on return.
        auto add = [&](std::unique_ptr<host::db::Line> line, int colour) {
            ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
            line->setDatabaseDefaults(*m_db);
            (void)line->setLayer("HVL");
            line->setColorIndex(colour);
            (void)space->appendEntity(std::move(line));
        };
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(2000, 0, 0)), 1);
        add(std::make_unique<host::db::Line>(Point3d(1000, 0, 0), Point3d(1000, 800, 0)), 256);
    }

    std::vector<Node> nodes() const
    {
        std::vector<Node> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            // The typed open yields nothing for an entity of another class, so the pipes of the
            // tee are passed over and only polylines count as nodes.
            ObjectPtr<host::db::LwPolyline> p(id);
            if (!p)
                continue;
            // The two vertices lie opposite each other on the middle line of the ring, so their
            // midpoint is the centre. For an outer diameter of 50 they are 25 apart and the width
            // is 25: half of it reaches beyond each vertex, and 25 + 25 gives 50 again.
            const Point3d a = p->getPoint3dAt(0), b = p->getPoint3dAt(1);
            // A filled donut: two half circles whose width is half the outer diameter.
            out.push_back({{(a.x + b.x) / 2, (a.y + b.y) / 2, 0},
                           a.distanceTo(b) + p->constantWidth(),
                           p->layer(),
                           p->colorIndex()});
        }
        return out;
    }
};

TEST_F(JunctionNodesTest, NodeIsTheDiameterAtTheDrawingScale)
{
    m_store->make_set("KNOTENDURCHMESSER", 1.0, 2);
    // The size drawn is diameter times scale: 1.0 at scale 50 gives an outer diameter of 50
    // drawing units.
    m_store->make_set("MASSSTAB", 50.0, 2);
    m_store->make_set("KNOTENMODUS", 0, 2);
    run({"300,400", "700,400", ""});
    const auto found = nodes();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_LT(found[0].centre.distanceTo({300, 400, 0}), 1e-9);
    EXPECT_LT(found[1].centre.distanceTo({700, 400, 0}), 1e-9);
    EXPECT_NEAR(found[0].outer, 50.0, 1e-9);
}

TEST_F(JunctionNodesTest, ModeOneTakesLayerAndColourOfThePipeAndPutsThemBack)
{
    drawTee();
    m_store->make_set("MASSSTAB", 20.0, 2);
    // Colour 3 is neither the run's 1 nor the branch's 256, so a colour taken from a pipe cannot
    // be mistaken for the current one.
    host::editor::Editor& ed = host::editor::editor();
    (void)ed.sysVars().set("CECOLOR", std::string("3"));
    // On the red run, on the branch without a colour of its own (by layer, "256"), and where
    // nothing lies (the current colour and layer).
    run({"1500,0", "1000,500", "5000,5000", ""});
    const auto found = nodes();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].layer, "HVL");
    EXPECT_EQ(found[0].colour, 1);
    EXPECT_EQ(found[1].layer, "HVL");
    EXPECT_EQ(found[1].colour, 256);
    // The third point comes after two that took over the pipe's properties. Layer "0" and colour 3
    // here show that nothing of the pipe carries over to a point in empty space.
    EXPECT_EQ(found[2].layer, "0");
    EXPECT_EQ(found[2].colour, 3);
    EXPECT_NEAR(found[2].outer, 20.0, 1e-9);
    // Layer and colour must also be back once the command has ended, as the user goes on drawing
    // with them.
    EXPECT_EQ(ed.sysVars().getString("CLAYER").value_or(""), "0");
    EXPECT_EQ(ed.sysVars().getString("CECOLOR").value_or(""), "3");
}

TEST_F(JunctionNodesTest, KeywordsSetDiameterAndModeAndAskAgainForAModeOfTwo)
{
    drawTee();
    m_store->make("KNOTENDURCHMESSER", 1.0, 0);
    m_store->make("KNOTENMODUS", 1, 0);
    run({"D", "2.5", "M", "2", "0", "1500,0", ""});
    // The script gives 2 at the mode prompt, which is refused with this message, and then 0, which
    // is taken. The prompt has to come again, or the 0 and the point after it would answer the
    // wrong questions.
    EXPECT_TRUE(printed("0 oder 1 eingeben!"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("KNOTENDURCHMESSER", 2), 2.5);
    EXPECT_EQ(m_store->getInt("KNOTENMODUS", 2), 0);
    const auto found = nodes();
    ASSERT_EQ(found.size(), 1u);
    // The diameter typed a moment ago already applies to the point in the same run: 2.5 at a scale
    // of 1.
    EXPECT_NEAR(found[0].outer, 2.5, 1e-9);
    EXPECT_EQ(found[0].layer, "0") << "mode 0 keeps the current layer";
    // Enter at the mode prompt keeps the mode.
    run({"M", "", ""});
    // The first Enter answered the mode prompt, the second ended the point prompt. The 0 from the
    // run before must still be stored.
    EXPECT_EQ(m_store->getInt("KNOTENMODUS", 2), 0);
}

TEST_F(JunctionNodesTest, ZeroDiameterEndsAtOnceANegativeOneRefusesEveryPoint)
{
    m_store->make_set("KNOTENDURCHMESSER", 0.0, 2);
    // No input is queued behind the command: with a diameter of 0 it has to report and end before
    // asking for a point.
    run({});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Knotendurchmesser ist ungültig!");
    // Clears the remembered message, so that the same text expected below can only come from the
    // next run.
    host::app::uiDriver().reset();
    // Unlike 0, a negative diameter lets the command reach its prompt. Points are refused there
    // one by one, which leaves the user the chance to enter a valid diameter with "D".
    m_store->set("KNOTENDURCHMESSER", -1.0, 2);
    run({"100,100", "200,200", ""});
    EXPECT_TRUE(nodes().empty());
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Knotendurchmesser ist ungültig!");
    // A valid diameter given at the prompt is taken for the next point.
    run({"D", "2", "100,100", ""});
    // The refused points left nothing behind, so the one node is that of the last run.
    EXPECT_EQ(nodes().size(), 1u);
}

} // namespace
