// LEITUNG in the in-process host: the medium's layer, chamfers from the chamfer factor, line-end
// symbols alone or aligned, and the refusal without a medium.
#include "plantools/connect/lines/PipeLine.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

namespace fs = std::filesystem;

// Runs the pipe line command on scripted input and checks the segments, their layers and the
// symbols at the line ends. SetUp stores the settings, selects the medium and loads the symbol
// blocks; a test then changes single settings and calls run(). lines() and symbols() read model
// space afterwards and return everything of their kind, including what was there before the run.
// Tests therefore compare by position in drawing order, or count what an earlier run left.
struct PipeLineSegment {
    Point3d start, end;
    std::string layer;
};

class PipeLine : public StoreHostFixture {
protected:
    PipeLine() : StoreHostFixture("pipe_line") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make("VXD_FASENFAKTOR", 1.0, 0);
        m_store->make("LEITUNGSSYMBOLGROESSE", 50.0, 0);
        m_store->make("LTGSYMBOL_START", CString(""), 0);
        m_store->make("LTGSYMBOL_ENDE", CString(""), 0);
        m_store->make("FR3D_ZEICHNUNGSTYP", 0, 0);
        // Selected afresh for each test, because the medium belongs to a shared manager and one
        // test below switches it to $OHNE$.
        ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
        // The module's data folder is not known here: the symbols are in the drawing already.
        const fs::path folder = fs::path(TVX_SOURCE_DIR) / "data" / "Data" / "Leitung";
        // A missing block file stops the test here, before a symbol check could fail for a less
        // obvious reason.
        for (const char* name : {"Anschlus", "Sprung", "Enddecke"})
            ASSERT_FALSE(BlockDefLoad(CString((folder / name).string()), name).isNull());
    }
    void run(const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.paste(input);
        plantools::connect::pipeLineCommand();
        // Drops answers the command did not read, so that they cannot answer the prompts of the
        // next run.
        commandLine.flush();
    }
    std::vector<PipeLineSegment> lines()
    {
        std::vector<PipeLineSegment> found;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        // Opening an entity as a Line gives an empty pointer for other types, which filters out
        // the symbols. The order is that of model space, so lines added earlier come first.
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<Line> line(id); line)
                found.push_back({line->start(), line->end(), line->layer()});
        return found;
    }
    // Keeps ids and not copies, so that a test can open the reference itself and read its name,
    // position and normal.
    std::vector<ObjectId> symbols()
    {
        std::vector<ObjectId> found;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<BlockReference>(id))
                found.push_back(id);
        return found;
    }
    // Direction counts: a segment with its ends exchanged does not match.
    static bool same(const PipeLineSegment& s, const Point3d& a, const Point3d& b)
    {
        return s.start.distanceTo(a) < 1e-9 && s.end.distanceTo(b) < 1e-9;
    }
};

// Typed points are relative, so 0,100 leads from (100,0) to (100,100). A chamfer length of 10 x 1
// x 1 = 10 ends the first segment at (90,0) and starts the second at (100,10); factor 0.5 gives 5,
// so (95,0) and (100,5). The line joining the two cuts is drawn last.
TEST_F(PipeLine, BendsAreChamferedByDistanceTimesUnitTimesFactor)
{
    struct Row {
        double factor;
        double cut;
    };
    // The medium VL has the chamfer distance 10; the drawing unit is 1.
    for (const Row& row : {Row{1.0, 10.0}, Row{0.5, 5.0}}) {
        SCOPED_TRACE(row.factor);
        m_store->set("VXD_FASENFAKTOR", row.factor, 0);
        // Both rows draw into the same drawing, so the lines of the first run are counted here and
        // cut off before the second is checked.
        const std::size_t before = lines().size();
        run("0,0\n100,0\n0,100\n\n");
        auto drawn = lines();
        drawn.erase(drawn.begin(), drawn.begin() + static_cast<long>(before));
        ASSERT_EQ(drawn.size(), 3u);
        const double c = row.cut;
        EXPECT_TRUE(same(drawn[0], {0, 0, 0}, {100 - c, 0, 0}));
        EXPECT_TRUE(same(drawn[1], {100, c, 0}, {100, 100, 0}));
        EXPECT_TRUE(same(drawn[2], {100 - c, 0, 0}, {100, c, 0}));
        // The chamfer must lie on the medium's layer as well, not just the two pipe segments.
        for (const PipeLineSegment& s : drawn)
            EXPECT_EQ(s.layer, "EG_1_H_GR_ZEICHNEN_VL");
    }
}

TEST_F(PipeLine, StartPointAndEnterPlaceTheStartSymbolAlone)
{
    m_store->set("LTGSYMBOL_START", CString("Anschlus"), 2);
    // One point and Enter make no segment, so the symbol has no direction to follow. It still goes
    // to the point, scaled by the 50 stored in LEITUNGSSYMBOLGROESSE.
    run("40,30\n\n");
    EXPECT_TRUE(lines().empty());
    const auto placed = symbols();
    ASSERT_EQ(placed.size(), 1u);
    ObjectPtr<BlockReference> symbol(placed[0]);
    EXPECT_EQ(symbol->blockName(), "Anschlus");
    EXPECT_LT(symbol->position().distanceTo({40, 30, 0}), 1e-9);
    EXPECT_DOUBLE_EQ(symbol->scaleFactors().sx, 50.0);
    EXPECT_EQ(plantools::connect::pipeLineEndSymbolState(), 0);
}

TEST_F(PipeLine, CancelledStartPlacesNoSymbol)
{
    // The first run leaves a start point behind and the symbol stays chosen, so a command that
    // kept using the old point would place a second symbol.
    m_store->set("LTGSYMBOL_START", CString("Anschlus"), 2);
    run("40,30\n\n");
    ASSERT_EQ(symbols().size(), 1u);
    // The next input is cancelled at its first prompt: no symbol at the old start point.
    run("");
    EXPECT_EQ(symbols().size(), 1u);
}

TEST_F(PipeLine, NodeSymbolTakesTheLayerOfTheLineAtTheStart)
{
    {
        // The inner block closes the layer table, open for writing, before findLayer looks up the
        // new layer.
        ObjectPtr<SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
        ASSERT_TRUE(layers->add(std::make_unique<LayerTableRecord>("STRANG")).ok());
    }
    // The existing line passes through (0,0) between its ends, so the start point touches it
    // without being one of its end points.
    auto existing = std::make_unique<Line>(Point3d(0, -100, 0), Point3d(0, 100, 0));
    existing->setLayer(m_db->findLayer("STRANG"));
    ASSERT_TRUE(m_db->appendToModelSpace(std::move(existing)).ok());
    m_store->set("LTGSYMBOL_START", CString("Knoten"), 2);
    run("0,0\n100,0\n\n");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u);
    // Index 0 is the existing line. The new one has to be on STRANG although the medium VL is
    // still selected.
    EXPECT_TRUE(same(drawn[1], {0, 0, 0}, {100, 0, 0}));
    EXPECT_EQ(drawn[1].layer, "STRANG");
}

TEST_F(PipeLine, VerticalFirstSegmentTurnsTheJumpSymbolUpright)
{
    m_store->set("FR3D_ZEICHNUNGSTYP", 2, 0);
    m_store->set("LTGSYMBOL_START", CString("Sprung"), 2);
    m_store->set("LTGSYMBOL_ENDE", CString("Enddecke"), 2);
    // Up by 500, then 100 along X at that height.
    run("0,0\nHöhe\n500\n100,0\n\n");
    const auto drawn = lines();
    // Only the outer ends are compared: a chamfer at the bend would shorten the inner ends and add
    // a third line, which the lower bound of two allows.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_LT(drawn[0].start.distanceTo({0, 0, 0}), 1e-9);
    EXPECT_LT(drawn[1].end.distanceTo({100, 0, 500}), 1e-9);
    const auto placed = symbols();
    ASSERT_EQ(placed.size(), 2u);
    // The jump at the start stands on the vertical segment: its Z axis is the world Y axis.
    ObjectPtr<BlockReference> jump(placed[0]);
    EXPECT_EQ(jump->blockName(), "Sprung");
    EXPECT_LT(jump->position().distanceTo({0, 0, 0}), 1e-9);
    EXPECT_TRUE(jump->normal().isEqualTo(Vector3d::kYAxis));
    // The end cap points back into the last segment, along −X.
    ObjectPtr<BlockReference> cap(placed[1]);
    EXPECT_EQ(cap->blockName(), "Enddecke");
    EXPECT_LT(cap->position().distanceTo({100, 0, 500}), 1e-9);
    EXPECT_TRUE(cap->normal().isEqualTo(Vector3d::kZAxis));
    // The way back from (100,0,500) to (0,0,500) is −X, a half turn about world Z, so the rotation
    // is pi.
    EXPECT_NEAR(cap->rotation(), 3.14159265358979323846, 1e-9);
}

TEST_F(PipeLine, NoRealMediumDrawsNothing)
{
    // The same kind of input draws a line when a medium is selected, so the empty drawing comes
    // from the selection and not from the script.
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("$OHNE$").ok());
    run("0,0\n100,0\n\n");
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(symbols().empty());
}

} // namespace
