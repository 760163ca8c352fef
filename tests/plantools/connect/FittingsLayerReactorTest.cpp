// The fittings layer reactor in the in-process host: installed on the layers of fittings only in
// drawings with a layer "FITTINGS", markers following frozen and thawed layers, quiet during
// saving and for "FITTINGS" itself, removed from the drawing it is given and from every open
// drawing before it is deleted.
#include "plantools/app/CEditorReactor.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using namespace host::db;
using host::geom::Point3d;

namespace {

namespace fs = std::filesystem;

// Builds small drawings with fittings on named layers, installs the one module-wide reactor and
// reads its effect in two ways: from the reactor lists of the layer records and from the marker
// circles in model space. The reactor outlives a single test, so it is deleted both before and
// after each one. Fittings and layers have to exist before installation, which picks its layers
// from what the drawing holds at that time.
class FittingsLayerReactor : public StoreHostFixture {
protected:
    FittingsLayerReactor() : StoreHostFixture("fittings_layer_reactor") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // The reactor is the module's: an earlier run may have made it.
        deleteFittingsLayerReactor();
        // With FITSTATE at 1 a reaction draws markers; a test sets it to 0 to see them disappear.
        ASSERT_NE(m_store->make("FITSTATE", 1, 0), 0);
        const fs::path file = fs::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings" / "FIT_R90";
        ASSERT_FALSE(BlockDefLoad(CString(file.string()), "FIT_R90").isNull());
        // Reactions are allowed once a command has ended.
        plantools::app::CEditorReactor::getInstance().commandEnded("LINE");
    }
    void TearDown() override
    {
        // Deleting comes before the base class cleans up, because it has to unhook the reactor
        // from the layers of drawings that are still open.
        deleteFittingsLayerReactor();
        StoreHostFixture::TearDown();
    }

    ObjectId layer(Database& db, const std::string& name)
    {
        ObjectId id = db.findLayer(name);
        if (id.isNull()) {
            ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
            id = *layers->add(std::make_unique<LayerTableRecord>(name));
        }
        return id;
    }
    ObjectId fitting(Database& db, const Point3d& at, const std::string& on)
    {
        ObjectId block = db.findBlock("FIT_R90");
        // SetUp loads FIT_R90 into the working drawing alone, so a second drawing gets its own
        // copy of the block here on first use.
        if (block.isNull()) {
            const fs::path file =
                fs::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings" / "FIT_R90";
            block = BlockDefLoad(&db, CString(file.string()), "FIT_R90");
        }
        auto reference = std::make_unique<BlockReference>(at, block);
        reference->setScaleFactors(host::geom::Scale3d{20, 20, 20});
        reference->setLayer(layer(db, on));
        return *db.appendToModelSpace(std::move(reference));
    }
    bool watched(ObjectId layerId)
    {
        ObjectPtr<LayerTableRecord> record(layerId);
        const auto& reactors = record->reactors();
        // The null check keeps a layer from counting as watched when no reactor exists; otherwise
        // the module's own pointer must be in the list.
        return fittingsLayerReactor() && std::find(reactors.begin(), reactors.end(),
                                                   fittingsLayerReactor()) != reactors.end();
    }
    void setFrozen(ObjectId layerId, bool frozen)
    {
        // The temporary pointer closes the record at the end of this statement, so the change is
        // complete before a caller counts markers.
        ObjectPtr<LayerTableRecord>(layerId, OpenMode::ForWrite)->setIsFrozen(frozen);
    }
    int markers()
    {
        int count = 0;
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            int marker = 0;
            // A circle counts only if it carries a "Marker" value of its own, so other circles in
            // the drawing leave the number alone. The condition adds 0 or 1.
            count += ObjectPtr<Circle>(id) && m_store->get("Marker", marker, 4, id) != 0;
        }
        return count;
    }
};

TEST_F(FittingsLayerReactor, WatchesTheLayersOfFittingsOnlyInDrawingsWithTheFittingsLayer)
{
    fitting(*m_db, {0, 0, 0}, "P");
    installFittingsLayerReactor();
    EXPECT_EQ(fittingsLayerReactor(), nullptr) << "no layer FITTINGS: no reactor at all";

    layer(*m_db, "FITTINGS");
    const ObjectId empty = layer(*m_db, "Q");
    // The first call made nothing, so installation is repeated now that FITTINGS exists. Q is left
    // out because no fitting lies on it.
    installFittingsLayerReactor();
    EXPECT_TRUE(watched(m_db->findLayer("P")));
    EXPECT_FALSE(watched(empty));
    EXPECT_FALSE(watched(m_db->findLayer("FITTINGS")));
}

TEST_F(FittingsLayerReactor, MarkersFollowFreezingAndThawingButNotWhileSaving)
{
    layer(*m_db, "FITTINGS");
    fitting(*m_db, {0, 0, 0}, "P");
    fitting(*m_db, {100, 0, 0}, "P");
    // Two fittings on P and one on R make the counts telling: 1 means R alone, 3 means both
    // layers. No marker is drawn beforehand, so the first count already comes from a reaction.
    fitting(*m_db, {200, 0, 0}, "R");
    installFittingsLayerReactor();
    const ObjectId p = m_db->findLayer("P");

    setFrozen(p, true);
    EXPECT_EQ(markers(), 1) << "only the fitting on the visible layer";
    setFrozen(p, false);
    EXPECT_EQ(markers(), 3);
    setFrozen(p, true);
    EXPECT_EQ(markers(), 1) << "the reactor still follows after a redraw";

    auto& editorReactor = plantools::app::CEditorReactor::getInstance();
    // The editor reactor holds reactions back from the start of QSAVE until its end. P is thawed
    // in between, yet the count stays at 1 instead of rising to 3.
    editorReactor.commandWillStart("QSAVE");
    setFrozen(p, false);
    EXPECT_EQ(markers(), 1) << "quiet while saving";
    editorReactor.commandEnded("QSAVE");
    setFrozen(p, false);
    setFrozen(p, true);
    EXPECT_EQ(markers(), 1);

    // Changing the old marker layer itself redraws nothing.
    m_store->set("FITSTATE", 0, 0);
    // FITSTATE is already 0, so a redraw set off here would bring the count from 1 to 0. The
    // remaining marker proves that none ran.
    ObjectPtr<LayerTableRecord>(m_db->findLayer("FITTINGS"), OpenMode::ForWrite)->setIsOff(true);
    EXPECT_EQ(markers(), 1);
    // Any other layer of fittings does, with markers now off.
    setFrozen(p, false);
    EXPECT_EQ(markers(), 0);
}

TEST_F(FittingsLayerReactor, RemovalWorksOnTheDrawingItIsGiven)
{
    // A second drawing with its own layer FITTINGS; the working drawing has none.
    Database other;
    layer(other, "FITTINGS");
    fitting(other, {0, 0, 0}, "P");
    installFittingsLayerReactor(&other);
    ASSERT_NE(fittingsLayerReactor(), nullptr);
    const ObjectId p = other.findLayer("P");
    {
        // The inner block closes the record again before the removal has to change its reactor
        // list.
        ObjectPtr<LayerTableRecord> record(p);
        ASSERT_EQ(record->reactors().size(), 1u);
    }
    removeFittingsLayerReactor(&other);
    // Declared after the drawing, this pointer is closed before the drawing is destroyed at the
    // end of the test. The reactor itself lives on until TearDown.
    ObjectPtr<LayerTableRecord> record(p);
    EXPECT_TRUE(record->reactors().empty());
    removeFittingsLayerReactor(nullptr);
}

TEST_F(FittingsLayerReactor, DeletionLeavesNoReactorOnAnyOpenDrawing)
{
    layer(*m_db, "FITTINGS");
    fitting(*m_db, {0, 0, 0}, "P");
    installFittingsLayerReactor();
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    // The new document becomes the working drawing, while m_db still points to the first one. The
    // next install call without an argument therefore reaches the second drawing.
    Database* second = workingDatabase();
    ASSERT_NE(second, m_db);
    layer(*second, "FITTINGS");
    fitting(*second, {0, 0, 0}, "S");
    installFittingsLayerReactor();
    ASSERT_TRUE(watched(m_db->findLayer("P")));
    ASSERT_TRUE(watched(second->findLayer("S")));

    deleteFittingsLayerReactor();
    EXPECT_EQ(fittingsLayerReactor(), nullptr);
    // The lists are read directly because watched() answers false for any layer once the reactor
    // is gone, even if a stale pointer were left behind.
    for (Database* db : {m_db, second}) {
        ObjectPtr<SymbolTable> layers(db->layerTableId());
        for (ObjectId id : layers->recordIds())
            EXPECT_TRUE(ObjectPtr<LayerTableRecord>(id)->reactors().empty());
    }
}

} // namespace
