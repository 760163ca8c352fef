// The layers of an installation wall, its display name and the title blocks of its mounting plan.
#include "bathsuite/walls/CInstwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"

#include <algorithm>
#include <cmath>

namespace bathsuite::walls {
namespace {

using frame3d::LayerPart;
using frame3d::partOf;
using host::db::ObjectId;

// A drawing variable as text; false when the drawing has no variable of that name.
bool drawingVariable(const CString& key, CString& value)
{
    return app::vars()->get(key, value, app::kSaveDrawing) != 0;
}

} // namespace

// Pads to at least two digits: 7 gives "07", 12 gives "12" and 123 stays "123". shownWallNumber
// strips the zeros again for display.
CString planningTypeKey(int wallNumber)
{
    CString key;
    key.Format("%02i", wallNumber);
    return key;
}

// Joins the wall's own storey, system and number with the caller's trade and component. Failure
// shows only as an empty layer, which callers have to test. The call can also add a planning type
// to the framework as a side effect.
void CInstwand::getLayerName(CString& layer, const CString& tradeKey, const CString& componentKey,
                             bool flag)
{
    // Cleared first, so that neither a wall without a number nor a name that cannot be composed
    // leaves the caller's old text in place.
    layer.Empty();
    if (wallNumber <= 0)
        return;
    const CString planningType = planningTypeKey(wallNumber);
    const tvxPlanartenManager& planningTypes = tvxPlanartenManager::instance();
    // The record is appended only while its key is absent, so repeated calls for one wall add it
    // once. Wall 7 gets the key "07" and a designation made of the translated word and the
    // unpadded 7.
    if (!planningTypes.getAtDictkuerzel(planningType)) {
        tvxPlanartRecord record;
        record.dictKey = planningType;
        record.layerKey = planningType;
        record.designation.Format("%s %i", app::translate("Installationswand").GetString(),
                                  wallNumber);
        planningTypes.appendRec(record);
    }
    LayerNameParts parts;
    // An empty storey or system stands for the current one.
    partOf(parts, LayerPart::Geschoss) = storeyId;
    partOf(parts, LayerPart::Anlage) = systemId;
    partOf(parts, LayerPart::Gewerk) = tradeKey;
    partOf(parts, LayerPart::Planart) = planningType;
    partOf(parts, LayerPart::Komponente) = componentKey;
    partOf(parts, LayerPart::Medium) = frame3d::kNoMedium;
    if (tvx::Result<CString> name = tvxFrameworkManager::instance().getLayername(parts, flag))
        layer = *name;
}

// Gives the wall a number, then moves the body and its parts to layers that carry it. False means
// only that no number could be assigned; a missing layer mask or an empty body layer ends the work
// early but still returns true.
bool CInstwand::assignLayers(ObjectId body, const std::vector<ObjectId>& parts,
                             const std::vector<std::optional<LayerNameParts>>& partKeys)
{
    // The number has to come first, because getLayerName yields nothing for a number of zero or
    // less.
    if (!assignNewNumber())
        return false;
    if (!FrameworkHelpers::CheckLayerMask('P'))
        return true;
    CString bodyLayer;
    getLayerName(bodyLayer, "A", "VWÄNDE", true);
    if (bodyLayer.IsEmpty())
        return true;
    tvxLayerUtil::setLayername(body, bodyLayer);
    {
        // The transparency belongs to the layer record, not to the body, so it affects whatever
        // takes its transparency from that layer. The inner scope releases the record before the
        // parts are moved. A record that does not open is passed over.
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(
            tvxLayerUtil::getLayerId(bodyLayer, 7), host::db::OpenMode::ForWrite);
        if (layer.ok())
            layer->setTransparencyAlphaPercent(kBodyLayerAlphaPercent);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ObjectId part = parts[i];
        LayerNameParts keys;
        // A part's present layer has precedence; partKeys, matched by index, is consulted only
        // when that layer cannot be taken apart. The list may therefore be shorter than parts, and
        // a part with neither source stays where it is.
        if (!tvxFrameworkManager::instance().deComposeLayername(tvxLayerUtil::getLayername(part),
                                                                keys)) {
            if (i >= partKeys.size() || !partKeys[i])
                continue;
            keys = *partKeys[i];
        }
        CString partLayer;
        // Only trade and component survive from the old keys. Storey, system and planning type
        // come from this wall, which is how a part follows a change of number.
        getLayerName(partLayer, partOf(keys, LayerPart::Gewerk),
                     partOf(keys, LayerPart::Komponente), true);
        if (!partLayer.IsEmpty())
            tvxLayerUtil::setLayername(part, partLayer);
    }
    return true;
}

namespace {

// The number a wall's name shows: its planning type without leading zeros, after its system and a
// hyphen unless the system is ".."; false when the body's layer does not tell them.
bool shownWallNumber(ObjectId body, CString& shown)
{
    // The number is read from the body's layer and not from wallNumber, so the name shown agrees
    // with what the drawing holds.
    const CString layer = tvxLayerUtil::getLayername(body);
    LayerNameParts keys;
    if (layer.IsEmpty() || !tvxFrameworkManager::instance().deComposeLayername(layer, keys))
        return false;
    const CString& system = partOf(keys, LayerPart::Anlage);
    CString number = partOf(keys, LayerPart::Planart);
    if (system.IsEmpty() || number.IsEmpty())
        return false;
    // Only leading zeros go: "07" becomes "7" and "10" stays "10". With a system "A1" the result
    // for "07" is "A1-7".
    number.TrimLeft('0');
    if (system == "..")
        shown = number;
    else
        shown.Format("%s-%s", system.GetString(), number.GetString());
    return true;
}

// The scale of the current sheet's views as a drawing names it ("1:20", "2:1"); views at
// several scales give each once, joined by ", "; empty without a view.
CString sheetScaleText()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    const std::string current = host::db::currentLayoutName(*db);
    if (current == host::db::kModelLayout)
        return {};
    const ObjectId layout = host::db::findLayout(*db, current);
    const std::vector<ObjectId> viewports = host::db::layoutViewports(layout);
    std::vector<CString> scales;
    // The first viewport is the sheet's own.
    for (std::size_t i = 1; i < viewports.size(); ++i) {
        host::db::ObjectPtr<host::db::Viewport> vp(viewports[i]);
        // Both heights must be positive, since one is the divisor here and the ratio itself is a
        // divisor below.
        if (!vp.ok() || vp->height() <= 0.0 || vp->viewHeight() <= 0.0)
            continue;
        // Units seen divided by units on paper: 5000 over 250 gives 20 and "1:20", while 50 over
        // 100 gives 0.5 and "2:1". Rounding to two decimals turns 19.999 into 20.
        const double ratio = vp->viewHeight() / vp->height();
        CString text;
        if (ratio >= 1.0)
            text.Format("1:%g", std::round(ratio * 100.0) / 100.0);
        else
            text.Format("%g:1", std::round(100.0 / ratio) / 100.0);
        // Comparing the finished text, not the ratio, merges scales that differ only by rounding.
        // The order of first appearance is kept.
        if (std::find(scales.begin(), scales.end(), text) == scales.end())
            scales.push_back(text);
    }
    CString joined;
    for (const CString& text : scales)
        joined += (joined.IsEmpty() ? "" : ", ") + text;
    return joined;
}

} // namespace

CString CInstwand::getDisplayName()
{
    CString number;
    if (!shownWallNumber(bodyId, number))
        return name;
    CString text;
    text.Format("%s %s", app::translate("Installationswand").GetString(), number.GetString());
    return text;
}

// Chooses each attribute's text by its tag. An attribute that is skipped keeps the text it had;
// false is returned only when the block reference cannot be opened.
bool CInstwand::fillTitleBlock(ObjectId blockRef)
{
    std::vector<ObjectId> attributes;
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(blockRef, host::db::OpenMode::ForRead);
        if (!ref.ok())
            return false;
        // The ids are copied out so that the block reference is closed again before its attributes
        // are opened for writing.
        attributes = ref->attributeIds();
    }
    for (ObjectId id : attributes) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id, host::db::OpenMode::ForWrite);
        if (!attribute.ok())
            continue;
        const CString tag(attribute->tag());
        CString value;
        if (tag == "DWG_INHALT_1") {
            if (!drawingVariable("INHALT_1", value) || value.IsEmpty())
                value = app::translate("Montageplan");
        } else if (tag == "DWG_INHALT_2") {
            if (!drawingVariable("INHALT_2", value) || value.IsEmpty())
                value = getDisplayName();
        } else if (tag == "MASSSTAB") {
            // The scale the sheet's views were set to; a sheet without views names none.
            value = sheetScaleText();
        } else if (tag == "DWG_NR") {
            // The drawing's plan number when it has one; else the plan is known by its wall's
            // number, as its layout's name shows it.
            if ((!drawingVariable("Z_NR", value) || value.IsEmpty()) &&
                !shownWallNumber(bodyId, value)) {
                // Reached when neither the drawing nor the body's layer supplies a number. Without
                // a positive wallNumber the attribute is left as it is.
                if (wallNumber <= 0)
                    continue;
                value.Format("%i", wallNumber);
            }
        } else if (tag.Left(4) == "DWG_") {
            // The prefix is cut off, so "DWG_DATUM" reads the variable "DATUM". The special tags
            // must be tested before this branch, or "DWG_NR" would look for "NR" instead of
            // "Z_NR". A variable that exists but is empty blanks the attribute.
            if (!drawingVariable(tag.Mid(4), value))
                continue;
        } else if (!drawingVariable(tag, value)) {
            continue;
        }
        attribute->setTextString(value.str());
    }
    return true;
}

bool CInstwand::fillTitleBlocks()
{
    // The title block is recognised by the layer it lies on, not by its block name.
    const CString formatLayer =
        FrameworkHelpers::GetLayerNameFor("", "@FORMAT", frame3d::kNoMedium, false);
    const ObjectId layerId = tvxLayerUtil::getLayerId(formatLayer, 256);
    if (layerId.isNull())
        return false;
    std::vector<ObjectId> refs = CollectObjectsOfClass("AcDbBlockReference", "*Paper_Space");
    FilterObjectsByLayer(refs, layerId);
    // Only the first reference left after filtering is filled. The empty test has to precede
    // front(), which needs at least one element.
    return !refs.empty() && fillTitleBlock(refs.front());
}

} // namespace bathsuite::walls
