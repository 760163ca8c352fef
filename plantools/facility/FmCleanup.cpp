// FMBEREINIG: the drawing cleaned of planning aids before the facility-management export.
#include "plantools/facility/FmCleanup.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/fittings/CFittingsContext.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace plantools::facility {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void printMessage(const char* german)
{
    host::editor::acutPrintf("%s", translate(german).GetString());
}

// Without a pattern all block references are selected. With one, group code 2 compares the block
// name, wildcards included, and the -4 entries bracket the two conditions so that both must hold.
std::vector<ObjectId> selectInserts(const char* blockPattern)
{
    using host::db::RTDXF0;
    host::db::resbuf* filter =
        blockPattern
            ? host::db::acutBuildList(-4, "<AND", RTDXF0, "INSERT", 2, blockPattern, -4, "AND>", 0)
            : host::db::acutBuildList(RTDXF0, "INSERT", 0);
    return plantools::app::selectObjectIds("_X", filter);
}

// The object moved along z so that `reference` lies at height h.
void moveReferenceTo(host::db::Entity& entity, const Point3d& reference, double h)
{
    // A shift as a whole, so the object keeps its own depth: with the reference at z 2.5 and h 0
    // everything goes down by 2.5. Objects already at h are not modified.
    if (reference.z != h)
        (void)entity.transformBy(
            host::geom::Matrix3d::translation(Vector3d(0.0, 0.0, h - reference.z)));
}

void setVertexHeights(const host::db::ComplexEntity& owner, double h)
{
    for (ObjectId id : owner.subEntityIds()) {
        ObjectPtr<host::db::Vertex> vertex(id, OpenMode::ForWrite);
        // Face records of a polyface mesh only name vertices by number and have no position to
        // set.
        if (!vertex.ok() || vertex->isErased() || vertex->isFaceRecord())
            continue;
        Point3d p = vertex->position();
        if (p.z != h) {
            p.z = h;
            vertex->setPosition(p);
        }
    }
}

// The reference point of the kinds that are moved as a whole.
std::optional<Point3d> referencePoint(const host::db::Entity& entity)
{
    if (const auto* e = dynamic_cast<const host::db::BlockReference*>(&entity))
        return e->position();
    if (const auto* e = dynamic_cast<const host::db::PointEnt*>(&entity))
        return e->position();
    if (const auto* e = dynamic_cast<const host::db::Text*>(&entity))
        return e->position();
    if (const auto* e = dynamic_cast<const host::db::MText*>(&entity))
        return e->location();
    if (const auto* e = dynamic_cast<const host::db::Circle*>(&entity))
        return e->center();
    if (const auto* e = dynamic_cast<const host::db::Ellipse*>(&entity))
        return e->center();
    if (const auto* e = dynamic_cast<const host::db::Arc*>(&entity))
        return e->center();
    // Not a kind that is moved as a whole: bringToHeight then tries lines and polylines and leaves
    // anything else alone.
    return std::nullopt;
}

void bringToHeight(ObjectId id, double h)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
    if (!entity.ok())
        return;
    if (const std::optional<Point3d> reference = referencePoint(*entity)) {
        moveReferenceTo(*entity, *reference, h);
    } else if (auto* line = dynamic_cast<host::db::Line*>(entity.get())) {
        // Both ends get the same height, so a sloping line becomes level: (0,0,1)-(4,0,3) with h 0
        // turns into (0,0,0)-(4,0,0). A shift would have kept the slope.
        Point3d a = line->startPoint();
        Point3d b = line->endPoint();
        a.z = h;
        b.z = h;
        line->setStartPoint(a);
        line->setEndPoint(b);
    } else if (auto* poly2d = dynamic_cast<host::db::Polyline2d*>(entity.get())) {
        setVertexHeights(*poly2d, h);
        // Elevation is measured along the normal; only with the normal on the z axis is it a
        // height in world coordinates.
        poly2d->setNormal(Vector3d::kZAxis);
        poly2d->setElevation(h);
    } else if (auto* poly3d = dynamic_cast<host::db::Polyline3d*>(entity.get())) {
        setVertexHeights(*poly3d, h);
    } else if (auto* lw = dynamic_cast<host::db::LwPolyline*>(entity.get())) {
        // Vertices of a lightweight polyline lie in its plane: its elevation is their height.
        lw->setNormal(Vector3d::kZAxis);
        lw->setElevation(h);
    }
}

// Lines lose height and thickness, polyface meshes their height; other entities stay.
void flattenBlockDefinition(ObjectId blockId)
{
    // The ids are copied out so that the block is closed again before its entities are opened for
    // writing.
    std::vector<ObjectId> entities;
    {
        ObjectPtr<host::db::BlockTableRecord> block(blockId);
        if (!block.ok())
            return;
        entities = block->entityIds();
    }
    for (ObjectId id : entities) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        if (!entity.ok())
            continue;
        if (auto* line = dynamic_cast<host::db::Line*>(entity.get())) {
            Point3d a = line->startPoint();
            Point3d b = line->endPoint();
            // Zero and not the height of the clean-up: these are block coordinates, and the
            // position of each reference adds its own height.
            a.z = 0.0;
            b.z = 0.0;
            line->setStartPoint(a);
            line->setEndPoint(b);
            // A line with thickness is drawn as an upright face, so level ends alone would not
            // make it flat.
            line->setThickness(0.0);
        } else if (auto* mesh = dynamic_cast<host::db::PolyFaceMesh*>(entity.get())) {
            setVertexHeights(*mesh, 0.0);
        }
    }
}

void removeTechnicalAttributes(ObjectId referenceId)
{
    // Ids and block name are taken out first, so that the reference is closed before its
    // attributes are erased. The name is needed because some tags are technical only in certain
    // blocks.
    std::vector<ObjectId> attributes;
    std::string blockName;
    {
        ObjectPtr<host::db::BlockReference> reference(referenceId);
        if (!reference.ok())
            return;
        attributes = reference->attributeIds();
        blockName = reference->blockName();
    }
    for (ObjectId id : attributes) {
        ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
        if (attribute.ok() && !attribute->isErased() &&
            fmIsTechnicalAttribute(blockName.c_str(), attribute->tag().c_str()))
            (void)attribute->erase();
    }
}

} // namespace

// Decides by name alone and is case-sensitive. Three tests hold for any block; the one for "VL",
// "RL" and "XL" also needs a matching block name.
bool fmIsTechnicalAttribute(const char* blockName, const char* tag)
{
    static const char* const kPoints[] = {"P1", "P2", "P3", "P4",  "P5", "P6",
                                          "P7", "P8", "P9", "P10", "PX"};
    // Whole tags only: "P1" is technical, "P11" is not.
    for (const char* point : kPoints)
        if (std::strcmp(tag, point) == 0)
            return true;
    if (startsWith(tag, "SWP"))
        return true;
    // "VL1" is technical in a block "HK_20"; in a block "TABLE" it goes on to the prefixes below,
    // matches none and is kept.
    if ((startsWith(tag, "VL") || startsWith(tag, "RL") || startsWith(tag, "XL")) &&
        (startsWith(blockName, "HK") || startsWith(blockName, "V_HK") ||
         startsWith(blockName, "O_HK") || startsWith(blockName, "H_3D")))
        return true;
    static const char* const kMedia[] = {"KW", "WW", "ZK", "ZW", "MW", "SW",
                                         "RW", "SO", "DL", "LU", "G_"};
    // Prefixes again, so a longer tag such as "KW_1" is matched too.
    for (const char* medium : kMedia)
        if (startsWith(tag, medium))
            return true;
    return false;
}

void cleanupDrawingForFm(int mode, double height)
{
    // Declared first and so destroyed last: all steps, and the return of FITSELECT, happen while
    // the undo group is open.
    plantools::app::UndoGroupGuard undo;
    GETSETVAR ucsFollow("UCSFOLLOW", 5003);
    const int oldUcsFollow = ucsFollow.getInt();
    // With UCSFOLLOW on, the host changes to a plan view whenever the coordinate system changes.
    ucsFollow.set(0);
    TARVEXVARS* store = plantools::app::settingsStore();
    const int fitSelect = store ? store->getInt("FITSELECT", 2, 0) : 0;
    if (store)
        store->set("FITSELECT", 0, 2);
    // FITSELECT comes back on every way out.
    struct FitSelectBack {
        TARVEXVARS* store;
        int value;
        ~FitSelectBack()
        {
            if (store)
                store->set("FITSELECT", value, 2);
        }
    } fitSelectBack{store, fitSelect};

    // Collected before anything is removed, because the layers are read from the fittings
    // themselves and are needed again for the lines at the end. Each layer is entered once.
    std::vector<ObjectId> fittingLayers;
    for (ObjectId id : selectInserts("FIT_*")) {
        ObjectPtr<host::db::Entity> fitting(id);
        if (fitting.ok() && std::find(fittingLayers.begin(), fittingLayers.end(),
                                      fitting->layerId()) == fittingLayers.end())
            fittingLayers.push_back(fitting->layerId());
    }

    if (mode & kFmCleanFittings) {
        printMessage("\nFittings werden entfernt...");
        CFittingsContext context(host::db::workingDatabase(), store);
        context.addLayers(fittingLayers);
        context.refreshFittingMarkers(false);
        context.removeFittings();
        ucsFollow.set(oldUcsFollow);
    }

    // Selected after the removal, so the list holds what is left of the drawing.
    const std::vector<ObjectId> all = plantools::app::selectObjectIds("_X", nullptr);
    if (mode & kFmCleanHeight) {
        CString message;
        message.Format(translate("\nZ-Höhe wird auf %.f gesetzt...").GetString(), height);
        host::editor::acutPrintf("%s", message.GetString());
        for (ObjectId id : all)
            bringToHeight(id, height);
    }

    const std::vector<ObjectId> inserts = selectInserts(nullptr);
    if (mode & kFmCleanFlattenBlocks) {
        printMessage("\nHeizkörperblöcke werden zurück auf 2D gesetzt...");
        // Each definition once, however many references show it.
        std::set<ObjectId> flattened;
        for (ObjectId id : inserts) {
            ObjectId blockId;
            {
                ObjectPtr<host::db::BlockReference> reference(id);
                // Fitting blocks keep their shape. The scope ends before the definition is opened
                // for writing.
                if (!reference.ok() || startsWith(reference->blockName().c_str(), "FIT"))
                    continue;
                blockId = reference->blockTableRecord();
            }
            // insert reports true only for a new id: three references to one definition flatten it
            // once.
            if (flattened.insert(blockId).second)
                flattenBlockDefinition(blockId);
        }
        host::editor::acedRedraw(nullptr, 1);
        // The dot calls the built-in command even if it was redefined, and the underscores make
        // the names work in any language of the host. RTNONE ends the argument list.
        host::editor::acedCommandS(host::db::RTSTR, "._ZOOM", host::db::RTSTR, "_EXTENTS",
                                   host::db::RTNONE);
    }

    if (mode & kFmCleanAttributes) {
        printMessage("\nUnbenutzte Attribute werden entfernt...");
        for (ObjectId id : inserts)
            removeTechnicalAttributes(id);
    }

    if (mode & kFmCleanFittings) {
        printMessage("\nLinien werden bereinigt...");
        // A new context, as the drawing has changed since the first one. It gets the layers
        // remembered at the start, since the fittings that showed them are gone, and sees the
        // lines at their final height.
        CFittingsContext context(host::db::workingDatabase(), store);
        context.addLayers(fittingLayers);
        context.analyseLines();
    }
    ucsFollow.set(oldUcsFollow);
}

void fmBereinigCommand()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const int mode = store ? store->getInt("FMBEREINIGMODUS", 2, 0) : 0;
    const double height = store ? store->getDouble("FMBEREINIGZHOEHE", 2, 0.0) : 0.0;
    // INT_MAX has all the step bits set and would start the whole clean-up; it is taken as no
    // steps. Otherwise the bits add up: by the numbers in the message below, 10 is 2 + 8, height
    // and fittings.
    const int steps = mode == INT_MAX ? 0 : mode;
    // The steps are the setting's bits; without any the drawing is left as it is.
    if ((steps &
         (kFmCleanAttributes | kFmCleanHeight | kFmCleanFlattenBlocks | kFmCleanFittings)) == 0) {
        host::editor::acutPrintf(
            "\n%s\n",
            translate("FMBEREINIG bereinigt nichts: die Einstellung FMBEREINIGMODUS wählt keinen "
                      "Schritt (1 Attribute, 2 Z-Höhe, 4 Heizkörperblöcke in 2D, 8 Fittings).")
                .GetString());
        return;
    }
    cleanupDrawingForFm(steps, height);
}

} // namespace plantools::facility
