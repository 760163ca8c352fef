// Tests of the FITTINGS command in the in-process host: picking line systems, placing with markers,
// the report after a run, removal and the shortest line.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/ConnectCommands.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace host::db;
using host::geom::Point3d;

namespace {

namespace fs = std::filesystem;

class FittingsCommand : public PrivateHostFixture {
protected:
    FittingsCommand() : PrivateHostFixture("fittings_command") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrivateHostFixture::SetUp());
        m_db = workingDatabase();
        // Memory settings live as long as the process: none that an earlier test made (the
        // drawing unit, say) may change what this one places.
        TARVEXVARS::erase();
        m_store = std::make_unique<TARVEXVARS>();
        plantools::app::settingsStore() = m_store.get();
        m_warningsBefore = m_store->getInt("FITWARNING", 1, kNotDefined);
        define("FITSCALE", 20.0, 0);
        define("FITSELECT", 0, 0);
        define("FITSTATE", 1, 0);
        define("FITWARNING", 1, 1);
        define("FITKREUZTSTUECKE", 0, 3);
        define("FITBOEGEN", 1, 3);
        define("LAYERVERWALTUNG", 0, 0);
        define("ZEICHNUNGSEINHEIT", 1.0, 0);
        // The command looks for its blocks in the application's folder; these are defined
        // already.
        const fs::path folder = fs::path(TVX_SOURCE_DIR) / "data" / "Data";
        for (const char* name : {"FIT_R90", "FIT_T", "FIT_KT", "FIT_R90K"})
            ASSERT_FALSE(
                BlockDefLoad(CString((folder / "Fittings" / name).string()), name).isNull());
        ASSERT_FALSE(
            BlockDefLoad(CString((folder / "plantools" / "Error").string()), "Error").isNull());
    }
    void TearDown() override
    {
        // The configuration outlives the test: the warning switch goes back to what it was.
        m_store->set("FITWARNING", m_warningsBefore == kNotDefined ? 1 : m_warningsBefore, 1);
        plantools::app::settingsStore() = nullptr;
        m_store.reset();
        TARVEXVARS::erase();
        PrivateHostFixture::TearDown();
    }

    // A setting as the command reads it (wherever it is defined first): defined with the save
    // type the suite gives it, then written where it is found, so that a value the loaded
    // module or an earlier test left on another level cannot win.
    template <typename T> void define(const char* name, T value, int saveType)
    {
        ASSERT_NE(m_store->make(name, value, saveType), 0) << name;
        ASSERT_NE(m_store->set(name, value, 2), 0) << name;
    }
    ObjectId layer(const std::string& name)
    {
        ObjectId id = m_db->findLayer(name);
        if (id.isNull()) {
            ObjectPtr<SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            id = *layers->add(std::make_unique<LayerTableRecord>(name));
        }
        return id;
    }
    ObjectId lineOn(const std::string& name, const Point3d& a, const Point3d& b)
    {
        const ObjectId layerId = layer(name);
        const ObjectId id = *m_db->appendToModelSpace(std::make_unique<Line>(a, b));
        ObjectPtr<Line>(id, OpenMode::ForWrite)->setLayer(layerId);
        return id;
    }
    // Runs the command with the typed answers, one per line.
    void run(const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        m_from = commandLine.transcript().size();
        commandLine.paste(input);
        plantools::connect::insertFittingsCommand();
        commandLine.flush();
    }
    // What the command line showed during the last run.
    std::string shown() const
    {
        std::string text;
        const auto& lines = host::editor::editor().commandLine().transcript();
        for (std::size_t i = m_from; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }
    std::multiset<std::string> blocks()
    {
        std::multiset<std::string> names;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<BlockReference> reference(id); reference)
                names.insert(reference->blockName());
        return names;
    }
    // A fitting block as another tool leaves it.
    ObjectId fitting(const char* name, const Point3d& at, double scale, const std::string& on)
    {
        auto reference = std::make_unique<BlockReference>(at, m_db->findBlock(name));
        reference->setScaleFactors(host::geom::Scale3d{scale, scale, scale});
        reference->setLayer(layer(on));
        return *m_db->appendToModelSpace(std::move(reference));
    }
    std::vector<ObjectId> markers()
    {
        std::vector<ObjectId> found;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            int marker = 0;
            if (ObjectPtr<Circle>(id) && m_store->get("Marker", marker, 4, id))
                found.push_back(id);
        }
        return found;
    }

    Database* m_db = nullptr;
    std::unique_ptr<TARVEXVARS> m_store;
    std::size_t m_from = 0;
    static constexpr int kNotDefined = -99;
    int m_warningsBefore = kNotDefined;
};

TEST_F(FittingsCommand, EnterAtTheFirstPromptEndsAtOnce)
{
    const ObjectId a = lineOn("P", {0, 0, 0}, {100, 0, 0});
    lineOn("P", {100, 0, 0}, {100, 100, 0});
    run("\n");
    EXPECT_NE(shown().find("<Element aus 1.Leitungssystem wählen>: "), std::string::npos)
        << shown();
    EXPECT_EQ(shown().find("Element aus 1.Leitungssystem wählen: "), std::string::npos) << shown();
    EXPECT_TRUE(blocks().empty());
    EXPECT_EQ(ObjectPtr<Line>(a)->end().distanceTo({100, 0, 0}), 0.0);
}

TEST_F(FittingsCommand, PickedLineSystemGetsItsFittingsWithMarkersWhenShown)
{
    for (int state : {1, 0}) {
        SCOPED_TRACE(state);
        m_store->set("FITSTATE", state, 0);
        // A corner on the picked layer P and one on layer Q, which is not picked.
        lineOn("P", {0, 0, 0}, {100, 0, 0});
        lineOn("P", {100, 0, 0}, {100, 100, 0});
        const ObjectId other = lineOn("Q", {300, 0, 0}, {400, 0, 0});
        lineOn("Q", {400, 0, 0}, {400, 100, 0});
        run("50,0\n\n");
        EXPECT_NE(shown().find("Element aus 2.Leitungssystem wählen: "), std::string::npos)
            << shown();
        EXPECT_EQ(blocks(), (std::multiset<std::string>{"FIT_R90"}));
        EXPECT_EQ(ObjectPtr<Line>(other)->end().distanceTo({400, 0, 0}), 0.0);
        const auto found = markers();
        if (state) {
            ASSERT_EQ(found.size(), 1u);
            ObjectPtr<Circle> marker(found[0]);
            EXPECT_EQ(marker->center().distanceTo({100, 0, 0}), 0.0);
            EXPECT_DOUBLE_EQ(marker->radius(), 20.0);
            EXPECT_EQ(marker->colorIndex(), 7);
            EXPECT_EQ(marker->layer(), "P");
        } else {
            EXPECT_TRUE(found.empty());
        }
        // Start the next round on an empty drawing.
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        const auto ids = model->entityIds();
        model.close();
        for (ObjectId id : ids)
            ObjectPtr<Entity>(id, OpenMode::ForWrite)->erase();
    }
}

TEST_F(FittingsCommand, KeyWordWithoutPickedLineSystemsTouchesNothing)
{
    lineOn("P", {0, 0, 0}, {100, 0, 0});
    lineOn("P", {100, 0, 0}, {100, 100, 0});
    run("50,0\n\n");
    ASSERT_EQ(blocks(), (std::multiset<std::string>{"FIT_R90"}));

    host::editor::temporaryGraphics().clear();
    run("Kürzeste\n\n");
    EXPECT_TRUE(host::editor::temporaryGraphics().empty());
    EXPECT_NE(shown().find("Hinweis: gelber Pfeil -> Leitung senkrecht."), std::string::npos)
        << shown();

    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
    run("entFernen\n\n");
    EXPECT_EQ(blocks(), (std::multiset<std::string>{"FIT_R90"}));
    EXPECT_NE(shown().find("Wollen Sie wirklich Fittings entfernen?"), std::string::npos)
        << shown();
}

TEST_F(FittingsCommand, ShortestLineOfThePickedSystemIsShown)
{
    lineOn("P", {0, 0, 0}, {100, 0, 0});
    lineOn("P", {100, 0, 0}, {100, 30, 0});
    run("Kürzeste\n50,0\n\n");
    EXPECT_FALSE(host::editor::temporaryGraphics().empty());
    EXPECT_TRUE(blocks().empty());
}

TEST_F(FittingsCommand, ErrorsAndWarningsAreReportedInAPlainBox)
{
    // Two corners with a line too short for any fitting, three with lines for reduced legs only.
    for (double x : {0.0, 1000.0})
        lineOn("P", {x, 0, 0}, {x + 100, 0, 0}), lineOn("P", {x + 100, 0, 0}, {x + 100, 3, 0});
    for (double x : {2000.0, 3000.0, 4000.0})
        lineOn("P", {x, 0, 0}, {x + 100, 0, 0}), lineOn("P", {x + 100, 0, 0}, {x + 100, 6, 0});
    run("50,0\n\n");
    const std::string text = shown();
    const std::size_t box = text.find("(48) Beim Einsetzen der Fittings sind 2 Fehler und 3 "
                                      "Warnungen an den markierten Stellen aufgetreten.");
    ASSERT_NE(box, std::string::npos) << text;
    EXPECT_EQ(text.find("Warnungen zeigen", box), std::string::npos) << "no check box\n" << text;
    EXPECT_EQ(blocks().count("FIT_R90"), 3u);
    EXPECT_EQ(blocks().count("Error"), 5u);
}

TEST_F(FittingsCommand, WarningsOnlyAskWithTheSwitchThatTurnsThemOff)
{
    lineOn("P", {0, 0, 0}, {100, 0, 0});
    lineOn("P", {100, 0, 0}, {100, 6, 0});
    host::app::uiDriver().queueDialogAnswer({"Hinweis", {{"Warnungen zeigen", "0"}}, ""});
    run("50,0\n\n");
    // The box shows the check box as the user left it.
    EXPECT_NE(shown().find("(48) Beim Einsetzen der Fittings sind 1 Warnungen an den markierten "
                           "Stellen aufgetreten.\n[ ] Warnungen zeigen"),
              std::string::npos)
        << shown();
    EXPECT_EQ(m_store->getInt("FITWARNING", 2, -1), 0);
}

TEST_F(FittingsCommand, RemovalJoinsTheLinesAndKeepsCrossTeesWhenTheyAreOff)
{
    m_store->set("FITKREUZTSTUECKE", 1, 3);
    // A tee at (100,0) and a crossing at (100,300).
    lineOn("P", {0, 0, 0}, {200, 0, 0});
    lineOn("P", {100, 0, 0}, {100, 100, 0});
    lineOn("P", {0, 300, 0}, {200, 300, 0});
    lineOn("P", {100, 200, 0}, {100, 400, 0});
    run("50,0\n\n");
    ASSERT_EQ(blocks(), (std::multiset<std::string>{"FIT_KT", "FIT_T"}));
    ASSERT_EQ(markers().size(), 2u);

    // Answering no to the warning ends the command before any line system is asked for.
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdNo);
    run("entFernen\n");
    EXPECT_EQ(shown().find("Leitungssystem wählen: "), std::string::npos) << shown();
    EXPECT_EQ(blocks(), (std::multiset<std::string>{"FIT_KT", "FIT_T"}));

    m_store->set("FITKREUZTSTUECKE", 0, 3);
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
    run("entFernen\n30,0\n\n");
    EXPECT_EQ(blocks(), (std::multiset<std::string>{"FIT_KT"})) << shown();
    const auto left = markers();
    ASSERT_EQ(left.size(), 1u) << "markers drawn anew on the fittings left";
    EXPECT_EQ(ObjectPtr<Circle>(left[0])->center().distanceTo({100, 300, 0}), 0.0);
    // The tee's run is one line again and its branch starts at the junction.
    int run = 0, branch = 0;
    ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        ObjectPtr<Line> line(id);
        if (!line)
            continue;
        if (line->start().distanceTo({0, 0, 0}) == 0.0 &&
            line->end().distanceTo({200, 0, 0}) == 0.0)
            ++run;
        if (line->start().distanceTo({100, 0, 0}) == 0.0 &&
            line->end().distanceTo({100, 100, 0}) == 0.0)
            ++branch;
    }
    EXPECT_EQ(run, 1);
    EXPECT_EQ(branch, 1);
}

TEST_F(FittingsCommand, MarkersSitOnTheVisibleFittingsAndAreDrawnAnewOnEachRefresh)
{
    fitting("FIT_R90", {0, 0, 0}, 20.0, "P");
    fitting("FIT_T", {100, 0, 0}, 15.0, "P");
    fitting("FIT_R90K", {200, 0, 0}, 10.0, "P");  // riser bends get none
    fitting("FIT_R90", {300, 0, 0}, 20.0, "AUS"); // on a layer that is off
    fitting("FIT_R90", {400, 0, 0}, 20.0, "EIS"); // on a frozen layer
    ObjectPtr<LayerTableRecord>(layer("AUS"), OpenMode::ForWrite)->setIsOff(true);
    ObjectPtr<LayerTableRecord>(layer("EIS"), OpenMode::ForWrite)->setIsFrozen(true);
    // A circle on the layer where an earlier release kept its markers.
    const ObjectId old = *m_db->appendToModelSpace(
        std::make_unique<Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 20.0));
    ObjectPtr<Circle>(old, OpenMode::ForWrite)->setLayer(layer("FITTINGS"));

    CFittingsContext context;
    for (int round = 0; round < 2; ++round) {
        context.refreshFittingMarkers(true);
        const auto found = markers();
        ASSERT_EQ(found.size(), 2u) << "round " << round;
        ObjectPtr<Circle> bend(found[0]);
        ObjectPtr<Circle> tee(found[1]);
        EXPECT_EQ(bend->center().distanceTo({0, 0, 0}), 0.0);
        EXPECT_DOUBLE_EQ(bend->radius(), 20.0);
        EXPECT_EQ(tee->center().distanceTo({100, 0, 0}), 0.0);
        EXPECT_DOUBLE_EQ(tee->radius(), 15.0);
        EXPECT_EQ(tee->layer(), "P");
        EXPECT_EQ(tee->colorIndex(), 7);
    }
    EXPECT_FALSE(ObjectPtr<Circle>(old));

    // Only tees with the second switch; none without show.
    context.refreshFittingMarkers(true, true);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(ObjectPtr<Circle>(markers()[0])->center().distanceTo({100, 0, 0}), 0.0);
    context.refreshFittingMarkers(false);
    EXPECT_TRUE(markers().empty());

    // A fitting placed by another tool gets its marker only while markers are shown.
    const ObjectId placed = fitting("FIT_T", {500, 0, 0}, 20.0, "P");
    m_store->set("FITSTATE", 0, 0);
    drawMarkersForFitting(placed);
    EXPECT_TRUE(markers().empty());
    m_store->set("FITSTATE", 1, 0);
    drawMarkersForFitting(placed);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(ObjectPtr<Circle>(markers()[0])->center().distanceTo({500, 0, 0}), 0.0);
}

} // namespace
