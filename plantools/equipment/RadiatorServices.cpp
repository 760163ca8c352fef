// The radiator tools behind the named services and commands of plantools: drawing, redrawing,
// querying and labelling radiators for other modules without the radiator dialog.
#include "plantools/equipment/RadiatorServices.h"

#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CFbhVerteiler.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/RadiatorServices.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorCatalog.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "plantools/equipment/RadiatorLabelRecord.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

ObjectId radiatorServiceObjectOf(const CString& handleText)
{
    host::db::Database* db = host::db::workingDatabase();
    const auto handle = host::db::Handle::fromString(handleText.str());
    const ObjectId id = db && handle ? db->getObjectId(*handle) : ObjectId();
    // A handle that names no block reference is no radiator.
    ObjectPtr<host::db::BlockReference> reference(id);
    return reference && !reference->isErased() ? id : ObjectId();
}

CString radiatorServiceHandle(ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString());
}

void radiatorServiceErase(ObjectId id)
{
    if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
        (void)entity->erase();
}

bool radiatorServiceUsesHdl3d(int view)
{
    return view == Heizkoerper::kTopView || view == Heizkoerper::k3dView;
}

} // namespace

namespace Heizkoerper {

CString fillRadiatorFromServiceNode(const basekit::CNode& node, tDrawData& record,
                                    CHeizkoerper& radiator)
{
    readHeizkoerperFromPro(node, radiator);
    if (radiator.connectionCode.IsEmpty())
        radiator.connectionCode = "MNU";
    radiator.toRadiatorData(record.data);
    record.connectionSetText = radiator.connectionSet;
    record.hydraulics.gdLast = radiator.gd63;
    record.hydraulics.gdSecondLast = radiator.gd62;
    record.hydraulics.zetaDpSecond = radiator.dp;
    record.hydraulics.zetaDpFirst = radiator.zeta;
    record.hydraulics.inputMode = radiator.zetaDpMode;
    record.hydraulics.gdFraction = radiator.gd61Fraction;
    record.hydraulics.gdThirdLast = radiator.gd61;
    record.cooling.value1 = radiator.cooling1;
    record.cooling.value2 = radiator.cooling2;
    record.cooling.value3 = radiator.cooling3;
    record.cooling.value4 = radiator.cooling4;
    record.cooling.value5 = radiator.cooling5;
    record.cooling.value6 = radiator.cooling6;
    record.cooling.value7 = radiator.cooling7;
    record.cooling.value8 = radiator.cooling8;
    record.cooling.value9 = radiator.cooling9;
    std::memcpy(record.cooling.connectionCode, radiator.coolingCode,
                sizeof record.cooling.connectionCode);
    if (TARVEXVARS* store = plantools::app::settingsStore()) {
        record.floorDistance = store->getDouble("HK_BODENABSTAND", 2, 100.0);
        record.wallDistance = store->getDouble("HK_WANDABSTAND", 2, 30.0);
    }
    if (const basekit::CLeaf* leaf = node.GetLeaf("Heizkoerpertyp"))
        record.kind = std::atoi(leaf->GetField(1).GetString());
    if (const basekit::CLeaf* leaf = node.GetLeaf("NeueVDI"))
        record.vdiMode = std::atoi(leaf->GetField(13).GetString());
    if (const basekit::CLeaf* leaf = node.GetLeaf("raumNrName")) {
        setRadiatorText(record.data.roomNumber, 16, leaf->GetField(1));
        setRadiatorText(record.data.roomName, 64, leaf->GetField(2));
        record.data.roomTemperature = std::atoi(leaf->GetField(3).GetString());
        if (leaf->GetFieldCount() >= 5)
            record.storeyNumber = std::atoi(leaf->GetField(5).GetString());
    }
    return radiator.connectionSet;
}

basekit::CNode* drawRadiatorServiceHandler(basekit::CNode* request)
{
    if (!request)
        return nullptr;
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    tDrawData record;
    CHeizkoerper radiator;
    const CString connectionSet = fillRadiatorFromServiceNode(*request, record, radiator);

    CString handleLeaf = radiatorServiceUsesHdl3d(record.view) ? "Hdl3d" : "Hdl2d";
    const bool redraw = request->GetLeaf("Redraw") != nullptr;
    if (redraw) {
        if (request->GetLeaf("Hdl2d"))
            handleLeaf = "Hdl2d";
        else if (request->GetLeaf("Hdl3d"))
            handleLeaf = "Hdl3d";
    }
    ObjectId existing;
    ObjectId existingLabel;
    if (const basekit::CLeaf* leaf = request->GetLeaf(handleLeaf)) {
        existing = radiatorServiceObjectOf(leaf->GetField(1));
        if (!existing.isNull())
            existingLabel = getLinkedRadiatorId(existing);
    }

    ObjectId drawn;
    if (const basekit::CLeaf* system = request->GetLeaf("COORD_SYS")) {
        double v[9] = {};
        for (int k = 0; k < 9; ++k)
            v[k] = std::atof(system->GetField(k + 1).GetString());
        const double rotation = std::atan2(v[4], v[3]);
        const double unit = record.drawingUnit;
        Point3d point(v[0], v[1], v[2]);
        if (radiatorServiceUsesHdl3d(record.view)) {
            const double towards = rotation - std::numbers::pi / 2;
            point.x += record.wallDistance * unit * std::cos(towards);
            point.y += record.wallDistance * unit * std::sin(towards);
        }
        if (record.view == kTopView)
            record.view = k3dView;
        if (record.view == kFrontView) {
            point.y += record.floorDistance * unit;
        } else if (record.view == k3dView) {
            if (record.kind == 8) {
                const auto& storeys = frame3d::tvxGeschossManager::instance();
                if (const auto storey = storeys.getGeschossDatenFromAbsolut(point.z / unit))
                    if (const auto points = storeys.getGeschossPunkte(storey->dictKey))
                        point.z = (*points)[1].z;
            } else {
                point.z += record.floorDistance * unit;
            }
        }
        if (existing.isNull() || !redraw) {
            drawn = record.drawRadiator(point, rotation, connectionSet, ObjectId());
            // The radiator drawn before goes only once the new one stands.
            if (!drawn.isNull()) {
                radiatorServiceErase(existing);
                radiatorServiceErase(existingLabel);
            }
        }
    } else if (existing.isNull()) {
        if (redraw)
            return nullptr;
        drawn = record.placeRadiator(connectionSet);
    } else if (redraw) {
        tDrawData loaded;
        if (!loaded.loadFromObject(existing, true)) {
            drawn = existing; // no data: left as it is, its handle still answered
        } else {
            record.blockId = existing;
            const tRadiatorData& a = loaded.data;
            const tRadiatorData& b = record.data;
            const bool frontFixed =
                (record.view == kFrontView || record.view == kFrontViewAlso) && record.equalSize;
            const bool sizeDiffers =
                !frontFixed && (a.height != b.height || a.length != b.length || a.depth != b.depth);
            const bool codeDiffers =
                radiatorText(a.connectionCode, 5) != radiatorText(b.connectionCode, 5);
            if (b.height != 0 && b.length != 0 && (sizeDiffers || codeDiffers)) {
                drawn = record.redrawRadiator(connectionSet, true);
            } else {
                record.linkedId = loaded.linkedId;
                (void)record.storeData();
                (void)record.updateLabel();
                drawn = existing;
            }
        }
    } else {
        const CString question = plantools::app::translate(
            "Heizkörper wurde bereits eingezeichnet!\nNochmal einzeichnen?");
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return nullptr;
        drawn = record.placeRadiator(connectionSet);
        // Erased once the new radiator stands: a refused placement changes nothing.
        if (!drawn.isNull()) {
            radiatorServiceErase(existing);
            radiatorServiceErase(existingLabel);
        }
    }
    if (drawn.isNull())
        return nullptr;
    // The project radiator's valve texts go into the label sides of the radiator's record.
    (void)updateRadiatorLabelXdata(drawn, radiator.valveText, radiator.returnValveText);
    auto* reply = new basekit::CNode();
    reply->AddLeaf(handleLeaf, radiatorServiceHandle(drawn));
    return reply;
}

basekit::CNode* labelRadiatorServiceHandler(basekit::CNode* request)
{
    if (!request) {
        labelRadiatorsCommand();
        return nullptr;
    }
    const basekit::CLeaf* leaf = request->GetLeaf("Hdl2d");
    if (!leaf)
        return nullptr;
    const ObjectId radiator = radiatorServiceObjectOf(leaf->GetField(1));
    if (radiator.isNull())
        return nullptr;
    const ObjectId label = labelRadiator(radiator, ObjectId(), false);
    if (label.isNull())
        return nullptr;
    auto* reply = new basekit::CNode();
    reply->AddLeaf("LabelHandle", radiatorServiceHandle(label));
    return reply;
}

basekit::CNode* radiatorDataServiceHandler(basekit::CNode* /*request*/)
{
    const CString prompt = plantools::app::translate("\nHeizkörper wählen: ");
    host::editor::acutPrintf("%s", prompt.GetString());
    const std::vector<ObjectId> picked = plantools::app::selectObjectIds(
        nullptr, host::db::acutBuildList(host::db::RTDXF0, "INSERT", 2, "*HK_*", host::db::RTNONE));
    if (picked.empty())
        return nullptr;
    auto* reply = new basekit::CNode();
    tDrawData record;
    for (ObjectId id : picked) {
        if (!record.loadFromObject(id, true))
            continue;
        std::string name;
        if (ObjectPtr<host::db::BlockReference> reference(id); reference)
            name = reference->blockName();
        const bool is3d = name.rfind("HK_", 0) == 0 || name.rfind("O_HK_", 0) == 0;
        CString link = radiatorServiceHandle(id) + "::" + radiatorServiceHandle(record.linkedId);
        reply->AddLeaf(is3d ? "Cad3D" : "Cad2D", link);
        const tRadiatorData& d = record.data;
        CString values;
        values.Format("%s:%s:%d:%d:%s:%s:%s:%d:%d:%d:%d:%f:%f:%s:%s",
                      radiatorText(d.roomNumber, 16).GetString(),
                      radiatorText(d.roomName, 64).GetString(), d.roomTemperature, d.heatOutput,
                      radiatorText(d.manufacturer, 64).GetString(),
                      radiatorText(d.type, 64).GetString(), radiatorText(d.model, 64).GetString(),
                      d.height, d.depth, d.length, d.sections, d.massFlow, d.waterContent,
                      radiatorText(d.connectionCode, 5).GetString(),
                      radiatorText(d.extraText, 16).GetString());
        reply->AddLeaf("hkd", values);
    }
    return reply;
}

void redrawRadiatorsCommand()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    std::vector<ObjectId> references;
    if (ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId()); space)
        references = space->entityIds();
    int marked = 0;
    for (ObjectId id : references) {
        if (ObjectPtr<host::db::BlockReference> reference(id); !reference || reference->isErased())
            continue;
        const int mark = getRedrawPump(id);
        if (mark == -1)
            continue;
        ++marked;
        tDrawData record;
        if (!record.loadFromObject(id, true))
            continue;
        record.pump = mark;
        (void)record.redrawRadiator(record.connectionSetText, true);
        setRedrawPump(id, -1);
    }
    if (marked == 0)
        host::editor::acutPrintf(
            "\n%s\n", plantools::app::translate("Kein Heizkörper ist zum Neuzeichnen vorgemerkt.")
                          .GetString());
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->make_set("HZ_NEUERFASSEN", 1, 3);
}

void installRadiatorTools()
{
    plantools::app::RadiatorServiceHandlers& handlers = plantools::app::radiatorServiceHandlers();
    handlers.draw = &drawRadiatorServiceHandler;
    handlers.label = &labelRadiatorServiceHandler;
    handlers.data = &radiatorDataServiceHandler;
    handlers.loadCatalogSelection = &loadRadiatorCatalogSelection;
}

} // namespace Heizkoerper
