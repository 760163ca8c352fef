// EIGWECHS and RotateRaster.
#include "plantools/drafting/commands/EditCommands.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/ConnectedObjects.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <cfloat>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::PromptStatus;

namespace plantools::drafting {
namespace {

// The internal words got back from this prompt must match those in propertyKeywordBits and the
// "Modus" test in eigWechsCommand; an unknown word ends the command.
constexpr const char* kModePrompt =
    "Farbe/Layer/LTyp/LStärke/Alles/<Modus>: |CMD|<Farbe|Farbe|Farbe><Layer|Layer|Layer>"
    "<LTyp|LTyp|Linientyp><LStärke|LStärke|Linienstärke><Alles|Alles|Alles><Modus|Modus|Modus>";

// The defaults 256 and -1 mean ByLayer for colour and lineweight. A null layer or linetype id
// makes applyProperties leave that property alone.
struct ReferenceProps {
    ObjectId layer;
    ObjectId linetype;
    int colour = 256;
    int lineweight = -1;
};

// One object (and its attributes) given the chosen properties of the reference. Layers that
// are hidden stay out of the sub-entities: an attribute on a switched-off layer keeps it.
void applyProperties(ObjectId id, const ReferenceProps& ref, int bits, bool subEntity)
{
    ObjectPtr<host::db::Entity> e(id, OpenMode::ForWrite);
    if (!e)
        return;
    // Each bit is tested by itself, so 9 carries over colour and lineweight and leaves layer and
    // linetype.
    if (bits & kPropColour)
        (void)e->setColorIndex(ref.colour);
    // The layer that decides is the one the attribute lies on now, not the reference's. A layer
    // that cannot be opened counts as visible, and the other properties go over even to an
    // attribute on a hidden layer.
    if ((bits & kPropLayer) && !ref.layer.isNull()) {
        bool hidden = false;
        if (subEntity)
            if (ObjectPtr<host::db::LayerTableRecord> layer(e->layerId()); layer)
                hidden = layer->isOff() || layer->isFrozen();
        if (!hidden)
            e->setLayer(ref.layer);
    }
    if ((bits & kPropLinetype) && !ref.linetype.isNull())
        e->setLinetype(ref.linetype);
    if (bits & kPropLineweight)
        (void)e->setLineWeight(ref.lineweight);
    // The attribute ids are collected while the block is open, and the block is closed before the
    // attributes are opened for writing. The recursion ends after one level, because attributes
    // are not block references.
    std::vector<ObjectId> subs;
    if (const auto* block = dynamic_cast<const host::db::BlockReference*>(e.get()))
        subs = block->attributeIds();
    e.close();
    for (ObjectId sub : subs)
        applyProperties(sub, ref, bits, true);
}

} // namespace

// The comparison is exact, including case. An empty result differs from 0 on purpose of the
// caller's test: it ends the command, whereas 0 would run through and change nothing.
std::optional<int> propertyKeywordBits(const std::string& keyword)
{
    if (keyword == "Farbe")
        return kPropColour;
    if (keyword == "Layer")
        return kPropLayer;
    if (keyword == "LTyp")
        return kPropLinetype;
    if (keyword == "LStärke")
        return kPropLineweight;
    if (keyword == "Alles")
        return kPropAll;
    return std::nullopt;
}

void eigWechsCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    TARVEXVARS* store = plantools::app::settingsStore();
    // Without a store, or while the setting is undefined, all four properties are carried over.
    const int mode = store ? store->getInt("EIGWECHSMODUS", 0, kPropAll) : kPropAll;

    TvxKeyWordManager keywords(true);
    keywords.init(plantools::app::translate(kModePrompt), true, nullptr);
    ed.initGet(0, keywords.getKeyWordList().str());
    auto answer = ed.getInt(keywords.getPrompt().str());
    keywords.deActivateMe();
    // The bits come from a keyword, from Enter (the stored mode) or from a typed number, which is
    // used as the mask itself: 3 means colour and layer, 0 changes nothing, and bits above 15 are
    // not looked at.
    int bits = 0;
    if (answer.status == PromptStatus::Keyword) {
        const CString internal = keywords.getInternalKeyWord(CString(answer.keyword));
        if (internal == "Modus")
            bits = mode;
        else if (auto kw = propertyKeywordBits(internal.str()))
            bits = *kw;
        else
            return;
    } else if (answer.status == PromptStatus::Normal)
        bits = answer.value;
    else if (answer.status == PromptStatus::None)
        bits = mode;
    else
        return;

    // Targets and reference are both chosen before the first object is changed, so a cancelled
    // prompt leaves the drawing untouched.
    auto targets = host::editor::selectObjects(ed, *db);
    if (!targets.ok() || targets.value.empty())
        return;
    auto reference = host::editor::selectEntity(
        ed, *db, plantools::app::translate("\nReferenzobjekt wählen: ").str());
    if (!reference.ok())
        return;
    ReferenceProps ref;
    {
        // The inner block closes the reference before the loop below. It may itself be among the
        // targets, and an object still open for reading could not be opened for writing.
        ObjectPtr<host::db::Entity> e(reference.value.id);
        if (!e)
            return;
        ref.layer = e->layerId();
        // A null linetype is replaced by ByLayer; otherwise applyProperties would skip it and the
        // targets would keep their own linetypes.
        ref.linetype = e->linetypeId().isNull() ? db->findLinetype("ByLayer") : e->linetypeId();
        ref.colour = e->colorIndex();
        ref.lineweight = e->lineWeight();
    }
    for (ObjectId id : targets.value)
        applyProperties(id, ref, bits, false);
}

void rotateRasterCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, "\nSelect object: ", [](const auto& e) {
        return dynamic_cast<const host::db::BlockReference*>(&e) != nullptr;
    });
    if (!pick.ok())
        return;
    GETSETVAR ortho("ORTHOMODE", host::db::RTSHORT, true);
    GETSETVAR osmode("OSMODE", host::db::RTSHORT, true);
    // Ortho holds the angle shown with the cursor to the axes, and without object snaps the base
    // point handed over is not drawn to nearby geometry.
    ortho.set(1);
    osmode.set(0);
    // The connection point is converted because ROTATE reads its base point in user coordinates.
    // In the tokens below, the empty one ends the object selection and the backslash pauses for
    // the user to give the angle.
    const host::geom::Point3d base = ed.worldToUcs(::getConnectedObjectPoint(pick.value.id));
    (void)ed.commandS({{"._ROTATE", {}},
                       {"", std::vector<ObjectId>{pick.value.id}},
                       {"", {}},
                       {host::editor::Editor::formatPoint(base), {}},
                       {"\\", {}}});
}

} // namespace plantools::drafting
