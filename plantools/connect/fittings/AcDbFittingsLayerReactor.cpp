// The fittings layer reactor: installation, removal and the redraw of markers.
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/TextCase.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One reactor serves the layers of all drawings. It is owned here while the layers are handed only
// a raw pointer, so it has to be detached from them before it is destroyed.
std::unique_ptr<AcDbFittingsLayerReactor> g_reactor;

bool hasFittingsLayer(host::db::Database* database)
{
    return database && !tvxLayerUtil::getLayerId("FITTINGS", 256, database).isNull();
}

// Takes the reactor off every live layer of the drawing.
void detachFrom(host::db::Database* database)
{
    if (!database || !g_reactor)
        return;
    // The ids are copied out in an inner scope, so that the layer table is released before the
    // layers themselves are opened.
    std::vector<host::db::ObjectId> layers;
    {
        host::db::ObjectPtr<host::db::SymbolTable> table(database->layerTableId());
        if (!table)
            return;
        layers = table->recordIds();
    }
    for (host::db::ObjectId id : layers) {
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(id);
        if (!layer || layer->isErased())
            continue;
        // Removal is tried only where the reactor is found, which makes a second pass over the
        // same drawing harmless.
        const auto& reactors = layer->reactors();
        if (std::find(reactors.begin(), reactors.end(), g_reactor.get()) != reactors.end())
            layer->removeReactor(g_reactor.get());
    }
}

// The layers of the fitting blocks of model and paper space, in order of first appearance.
std::vector<host::db::ObjectId> fittingLayers(host::db::Database* database)
{
    // A layer used by many fittings, or in both spaces, is listed once, so one installation adds
    // the reactor to it once.
    std::vector<host::db::ObjectId> layers;
    for (const char* space : {"*Model_Space", "*Paper_Space"}) {
        std::vector<host::db::ObjectId> blocks =
            CollectObjectsOfClass("AcDbBlockReference", space, database);
        FilterBlockRefsByName(blocks, "FIT_", 0);
        for (host::db::ObjectId id : blocks) {
            host::db::ObjectPtr<host::db::BlockReference> reference(id);
            if (!reference)
                continue;
            const host::db::ObjectId layer = reference->layerId();
            if (std::find(layers.begin(), layers.end(), layer) == layers.end())
                layers.push_back(layer);
        }
    }
    return layers;
}

} // namespace

// Doesn't look at which property of the layer changed: any modification that passes the two guards
// redraws the markers of the whole drawing the layer belongs to.
void AcDbFittingsLayerReactor::modified(const host::db::DbObject& object)
{
    if (!plantools::app::CEditorReactor::getInstance().reactionsAllowed())
        return;
    const auto* layer = host::db::cast<host::db::LayerTableRecord>(&object);
    if (!layer || equalNoCase(layer->name(), "FITTINGS"))
        return;
    TARVEXVARS* settings = plantools::app::settingsStore();
    // Without a settings store the markers count as shown; any value other than 0 shows them.
    const int show = settings ? settings->getInt("FITSTATE", 2, 1) : 1;
    CFittingsContext context(object.database(), settings);
    context.refreshFittingMarkers(show != 0, false);
}

void installFittingsLayerReactor()
{
    installFittingsLayerReactor(host::db::workingDatabase());
}

void installFittingsLayerReactor(host::db::Database* database)
{
    if (!hasFittingsLayer(database))
        return;
    const std::vector<host::db::ObjectId> layers = fittingLayers(database);
    if (layers.empty())
        return;
    // Made only once a fitting layer has been found, then reused for every further drawing.
    if (!g_reactor)
        g_reactor = std::make_unique<AcDbFittingsLayerReactor>();
    for (host::db::ObjectId id : layers) {
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(id);
        if (layer)
            layer->addReactor(g_reactor.get());
    }
}

// Detaches this one drawing and keeps the reactor object alive, since layers of other drawings may
// still point to it.
void removeFittingsLayerReactor(host::db::Database* database)
{
    if (!hasFittingsLayer(database))
        return;
    detachFrom(database);
}

// The order matters: detachFrom does nothing once g_reactor is empty, so all drawings are detached
// first and the reactor is destroyed last.
void deleteFittingsLayerReactor()
{
    if (!g_reactor)
        return;
    for (host::app::Document* document : host::app::documentManager().documents())
        detachFrom(document->database());
    // Covers a working database that belongs to no open document; if it was already handled in the
    // loop, nothing is left to remove.
    detachFrom(host::db::workingDatabase());
    g_reactor.reset();
}

// The caller only borrows the pointer; it dangles after deleteFittingsLayerReactor.
AcDbFittingsLayerReactor* fittingsLayerReactor()
{
    return g_reactor.get();
}
