// Radiator drawing and placement: the framework layer and media colours, the definition built
// once per shape, the inserted reference with its data, and the placement prompts with a preview
// of the view.
#include "plantools/app/CApp.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/equipment/PlacementJig.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Jig.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <memory>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

bool radiatorDrawIsFront(int view)
{
    return view == Heizkoerper::kFrontView || view == Heizkoerper::kFrontViewAlso;
}

// The layer of an entity, or the name of a layer record.
CString radiatorLayerOfSource(ObjectId source)
{
    if (ObjectPtr<host::db::Entity> entity(source); entity)
        return CString(entity->layer());
    if (ObjectPtr<host::db::SymbolTableRecord> layer(source); layer)
        return CString(layer->name());
    return {};
}

// The framework's radiator layer: storey (3D view only), the trade of radiators or of cooling
// appliances, component "HEIZKP", no medium. Empty when the framework cannot compose it.
CString radiatorFrameworkLayer(const Heizkoerper::tDrawData& record, const Point3d& point)
{
    frame3d::LayerNameParts parts;
    partOf(parts, frame3d::LayerPart::Gewerk) = record.kind == 8 ? "K" : "H";
    partOf(parts, frame3d::LayerPart::Komponente) = "HEIZKP";
    partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
    if (record.view == Heizkoerper::k3dView) {
        const auto& storeys = frame3d::tvxGeschossManager::instance();
        const double unit = record.drawingUnit > 0 ? record.drawingUnit : 1.0;
        const auto storey = record.storeyNumber == Heizkoerper::kStoreyFromHeight
                                ? storeys.getGeschossDatenFromAbsolut(point.z / unit)
                                : storeys.getAtNummer(record.storeyNumber);
        if (storey)
            partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
    }
    auto layer = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
    return layer.ok() ? *layer : CString();
}

// The colour of a media record; the given colour when the record is missing.
int radiatorMediumColour(const char* medium, int fallback)
{
    const auto record = frame3d::tvxMedienManager::instance().getAtDictkuerzel(medium);
    return record ? record->colour : fallback;
}

// Runs a command of the drawing by its name, as typed.
void runCommandByName(const char* name)
{
    (void)host::editor::acedCommandS(host::db::RTSTR, name, host::db::RTNONE);
}

// The preview drawing of the view, as a block definition; null when it cannot be loaded.
ObjectId radiatorPreviewBlock(const char* name, bool isometric)
{
    std::string blockName = name;
    std::string file;
    if (plantools::app::CApp* app = plantools::app::application())
        file = (app->getStandardDataFolder() + "Heating/" + name + ".dwg").str();
    if (isometric)
        useIsoBlockVariant(blockName, file);
    if (const ObjectId existing = getBlockDefId(CString(blockName)); !existing.isNull())
        return existing;
    return file.empty() ? ObjectId() : BlockDefLoad(CString(file), CString(blockName));
}

Point3d radiatorWallOffset(const Point3d& point, double angle, double distance)
{
    const double towards = angle - std::numbers::pi / 2;
    return {point.x + distance * std::cos(towards), point.y + distance * std::sin(towards),
            point.z};
}

} // namespace

namespace Heizkoerper {

int getRedrawPump(ObjectId object)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    int value = -1;
    if (!store || !store->get("RedrawPump", value, 4, object))
        return -1;
    return value;
}

void setRedrawPump(ObjectId object, int value)
{
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->make_set("RedrawPump", value, 4, object);
}

ObjectId tDrawData::drawRadiator(const Point3d& point, double rotation,
                                 const CString& connectionSetText, ObjectId layerSource)
{
    const CString layer = !layerSource.isNull() ? radiatorLayerOfSource(layerSource)
                                                : radiatorFrameworkLayer(*this, point);
    layerName = layer;
    flowLayerName = layer;
    returnLayerName = layer;
    flowColour = radiatorMediumColour("VL", flowColour);
    returnColour = radiatorMediumColour("RL", returnColour);

    CString name = getBlockName(true, true);
    // In isometric drawings the side of the variant follows the line the radiator stands on.
    struct IsoSideScope {
        bool active = false;
        ~IsoSideScope()
        {
            if (active)
                setIsoViewSide(true, false);
        }
    } isoSide;
    auto isoVariant = [this](CString& blockName) {
        if (!isometric)
            return;
        std::string text = blockName.str();
        std::string path;
        useIsoBlockVariant(text, path);
        blockName = CString(text);
    };
    if (isometric) {
        const Point3d below(point.x, point.y - drawingUnit * floorDistance, point.z);
        double angle = 0;
        if (getLineAngleAtPoint(below, angle) == 1) {
            setIsoViewSide(false, std::abs(angle) < 1e-10);
            isoSide.active = true;
        }
        isoVariant(name);
    }

    bool built = false;
    ObjectId definition = getBlockDefId(name);
    if (definition.isNull()) {
        if (!buildBlockDefinition(name, true, false))
            return {};
        definition = getBlockDefId(name);
        if (definition.isNull())
            return {};
        built = true;
    }
    const CString coolingCode = radiatorText(cooling.connectionCode, 5);
    if (built && coolingCode.GetLength() > 1 && vdiMode == 4) {
        CString coolingName = getBlockName(false, true);
        isoVariant(coolingName);
        if (buildBlockDefinition(coolingName, false, true)) {
            const CString code = radiatorText(data.connectionCode, 5);
            Vector3d offset;
            const char first = code.GetLength() > 0 ? code.str()[0] : '\0';
            const bool shared = code.GetLength() >= 2 && code.Left(2) == coolingCode.Left(2);
            if (shared && (first == 'A' || first == 'B' || first == 'G' || first == 'H'))
                offset = radiatorDrawIsFront(view) ? Vector3d(0, -15, 0) : Vector3d(0, -50, 0);
            (void)mergeCoolingConnections(getBlockDefId(coolingName), definition, offset);
        }
    }

    const ObjectId reference =
        TarvexInsert(definition, point, rotation, {drawingUnit, drawingUnit, drawingUnit},
                     Vector3d::kZAxis, layerName);
    if (reference.isNull())
        return {};
    if (ObjectPtr<host::db::Entity> entity(reference, OpenMode::ForWrite); entity)
        entity->setColorIndex(256);
    blockId = reference;
    this->connectionSetText = connectionSetText;
    (void)storeData();
    if (pump != 0)
        setRedrawPump(blockId, pump);
    if (refreshAfterDraw)
        runCommandByName("quedel");
    return blockId;
}

ObjectId tDrawData::placeRadiator(const CString& connectionSetText)
{
    if (radiatorText(data.connectionCode, 5).IsEmpty()) {
        AfxMessageBox(plantools::app::translate("Anschlusslage ist undefiniert!"), MB_ICONERROR);
        return {};
    }
    if (data.height == 0 || data.length == 0 || data.depth == 0)
        return {};
    refreshAfterDraw = 1;
    const CString roomNumber = radiatorText(data.roomNumber, 16);
    const CString roomName = radiatorText(data.roomName, 64);
    if (!roomNumber.IsEmpty() || !roomName.IsEmpty())
        host::editor::acutPrintf(plantools::app::translate("\nRaum: %s, %s").GetString(),
                                 roomNumber.GetString(), roomName.GetString());
    // The cad kit's inserter keeps no insertion mode between calls: nothing to switch off here.
    GETSETVAR currentLayer("CLAYER", host::db::RTSTR);
    if (!layerName.IsEmpty())
        (void)currentLayer.set(layerName);
    const double unit = drawingUnit;
    TARVEXVARS* store = plantools::app::settingsStore();

    if (view == k3dView) {
        EquipmentPlacementJig jig(radiatorPreviewBlock("HKBLOCK", false),
                                  {data.length * unit, data.depth * unit, data.height * unit});
        Point3d point;
        double angle = 0;
        if (!jig.askPoint(point) || !jig.askAngle(angle))
            return {};
        point = radiatorWallOffset(point, angle, wallDistance * unit);
        if (kind == 8 || kind == 9 || (kind >= 100 && kind <= 105)) {
            point.z = (store ? store->getDouble("KONSTRUKTIONSHOEHE", 2, 0.0) : 0.0) * unit;
        } else {
            const auto& storeys = frame3d::tvxGeschossManager::instance();
            const auto active = storeys.getActSelection();
            const auto points = active ? storeys.getGeschossPunkte(active->dictKey) : std::nullopt;
            double construction = 0;
            if (points)
                point.z = (*points)[1].z + floorDistance * unit;
            else if (store && store->get("KONSTRUKTIONSHOEHE", construction, 2))
                point.z = (construction + floorDistance) * unit;
        }
        return drawRadiator(point, angle, connectionSetText, ObjectId());
    }
    if (radiatorDrawIsFront(view)) {
        const double width = (equalSize ? 1000 : data.length) * unit;
        const double height = (equalSize ? 700 : data.height) * unit;
        EquipmentPlacementJig jig(radiatorPreviewBlock("HKVBLOCK", isometric != 0),
                                  {width, height, 1.0});
        Point3d point;
        if (!jig.askPoint(point))
            return {};
        // The view stands in the user's plane: the height above the floor is taken up its Y
        // axis, and the view's base line runs along its X axis.
        host::editor::Editor& ed = host::editor::editor();
        Point3d origin;
        Vector3d ucsX, ucsY, ucsZ;
        ed.ucs().getCoordSystem(origin, ucsX, ucsY, ucsZ);
        point += ucsY.normal() * (floorDistance * unit);
        point.z = 0;
        return drawRadiator(point, ed.ucsAngleInPlane(0.0), connectionSetText, ObjectId());
    }
    if (view == kTopView) {
        EquipmentPlacementJig jig(radiatorPreviewBlock("HKOBLOCK", false),
                                  {data.length * unit, data.depth * unit, 1.0});
        Point3d point;
        double angle = 0;
        if (!jig.askPoint(point) || !jig.askAngle(angle))
            return {};
        point = radiatorWallOffset(point, angle, wallDistance * unit);
        point.z = 0;
        return drawRadiator(point, angle, connectionSetText, ObjectId());
    }
    return {};
}

} // namespace Heizkoerper
