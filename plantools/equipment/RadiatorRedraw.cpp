// Radiator redraw: a new reference drawn at the old one's place hands its geometry to the old
// reference, which keeps its handle, label and links; the pipes are met again by moving the new
// geometry, or traced before and connected again after.
#include "plantools/equipment/RadiatorRedraw.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/drafting/LineUtils.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Matrix3d.h"

#include <cmath>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

double& radiatorPointTolerance()
{
    static double tolerance = 1.0;
    return tolerance;
}

// The old reference takes the new one's place, rotation, scale, normal, properties, block and
// attributes; its own attributes go.
bool radiatorTakeGeometry(host::db::BlockReference& old, const host::db::BlockReference& fresh)
{
    old.setPropertiesFrom(fresh);
    old.setBlockTableRecord(fresh.blockTableRecord());
    old.setPosition(fresh.position());
    old.setRotation(fresh.rotation());
    old.setNormal(fresh.normal());
    if (!old.setScaleFactors(fresh.scaleFactors()).ok())
        return false;
    for (ObjectId id : old.attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite); attribute)
            (void)attribute->erase();
    for (ObjectId id : fresh.attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id);
        if (!attribute || attribute->isErased())
            continue;
        std::unique_ptr<host::db::DbObject> copy = attribute->clone();
        auto* typed = dynamic_cast<host::db::Attribute*>(copy.get());
        if (!typed)
            continue;
        (void)copy.release();
        (void)old.appendAttribute(std::unique_ptr<host::db::Attribute>(typed));
    }
    return true;
}

void radiatorErase(ObjectId id)
{
    if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
        (void)entity->erase();
}

} // namespace

namespace Heizkoerper {

int compareConnectionPoints(const ConnTypes::tAttrData& a, const ConnTypes::tAttrData& b)
{
    return a.medium == b.medium && a.position.distanceTo(b.position) <= radiatorPointTolerance()
               ? 0
               : 1;
}

bool tDrawData::alignByConnections(ObjectId oldReference, ObjectId newReference)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (view != kFrontView) {
        CConnSettings settings;
        if ((!store || !settings.load(*store, oldReference)) && connectionSettingsUnreadable() == 0)
            return false;
    }
    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::AttrArray oldPoints;
    ConnTypes::AttrArray newPoints;
    (void)engine->getConnections(oldReference, ConnTypes::kAnyMedium, true, oldPoints);
    (void)engine->getConnections(newReference, ConnTypes::kAnyMedium, true, newPoints);
    if (oldPoints.size() != newPoints.size() || oldPoints.empty())
        return false;
    radiatorPointTolerance() = drawingUnit;
    const double vectorTolerance = 0.1;
    for (std::size_t k = 0; k < newPoints.size(); ++k)
        if (compareConnectionPoints(newPoints[k], oldPoints[0]) == 0) {
            if (k != 0)
                (void)LineUtils::swapAttrData(newPoints, 0, static_cast<int>(k));
            break;
        }
    const Vector3d offset = newPoints[0].position - oldPoints[0].position;
    if (newPoints.size() >= 2) {
        const Vector3d second = newPoints[1].position - oldPoints[1].position;
        if ((second - offset).length() > vectorTolerance)
            return false;
    }
    if (offset.length() <= vectorTolerance)
        return true;
    if (offset.y != 0)
        return false;
    ObjectPtr<host::db::BlockReference> fresh(newReference, OpenMode::ForWrite);
    if (!fresh)
        return false;
    // Moving the reference moves its attributes, the connection points, along.
    if (!fresh->transformBy(host::geom::Matrix3d::translation(-offset)).ok())
        return false;
    if (ObjectPtr<host::db::BlockReference> old(oldReference, OpenMode::ForWrite); old)
        old->setPosition(fresh->position());
    return true;
}

ObjectId tDrawData::redrawRadiator(const CString& connectionSetText, bool reconnect)
{
    const ObjectId oldReference = blockId;
    Point3d position;
    double rotation = 0;
    std::string oldLayer;
    {
        ObjectPtr<host::db::BlockReference> old(oldReference);
        if (!old)
            return {};
        oldLayer = old->layer();
        position = old->position();
        rotation = old->rotation();
        const std::string name = old->blockName();
        if (name.rfind("HK_", 0) == 0)
            view = k3dView;
        else if (name.rfind("V_HK_", 0) == 0)
            view = kFrontView;
        else if (name.rfind("O_HK_", 0) == 0)
            view = kTopView;
    }
    const ObjectId newReference = drawRadiator(position, rotation, connectionSetText, ObjectId());
    blockId = oldReference;
    if (newReference.isNull())
        return {};
    {
        ObjectPtr<host::db::BlockReference> fresh(newReference, OpenMode::ForWrite);
        if (!fresh) {
            // A new reference that cannot take part stays no duplicate of the radiator.
            radiatorErase(newReference);
            return {};
        }
    }
    bool needsReconnect = false;
    std::vector<ConnTypes::tPipeData> pipes;
    std::vector<int> flags;
    if (reconnect && !alignByConnections(oldReference, newReference)) {
        needsReconnect = true;
        CConnEngine* engine = CConnEngine::getInstance();
        engine->resetDefaults();
        // A trace that found nothing leaves no pipe records, and nothing is connected again.
        (void)engine->tracePipesFromObject(oldReference, pipes, flags);
    }
    const ObjectId label = getLinkedRadiatorId(oldReference);
    {
        ObjectPtr<host::db::BlockReference> old(oldReference, OpenMode::ForWrite);
        ObjectPtr<host::db::BlockReference> fresh(newReference);
        if (!old || !fresh || !radiatorTakeGeometry(*old, *fresh)) {
            // The old radiator stays as it was; the new one goes, and the redraw failed.
            old.close();
            fresh.close();
            radiatorErase(newReference);
            return {};
        }
        // A plan or front-view radiator's composed layer names no storey of its own and took the
        // storey current now: redrawn while another storey is worked on, the radiator would move
        // there. It keeps the layer it stood on; a 3D radiator's storey follows its height.
        if (view != k3dView)
            (void)old->setLayer(oldLayer);
    }
    radiatorErase(newReference);
    // The data goes with the geometry; the label stays linked.
    linkedId = label;
    this->connectionSetText = connectionSetText;
    (void)storeData();
    if (pump != 0)
        setRedrawPump(oldReference, pump);
    if (!label.isNull())
        (void)labelRadiator(oldReference, label, false);

    if (needsReconnect) {
        CConnEngine* engine = CConnEngine::getInstance();
        TARVEXVARS* store = plantools::app::settingsStore();
        for (std::size_t k = 0; k < pipes.size(); ++k) {
            ConnTypes::tPipeData& pipe = pipes[k];
            if (pipe.pipeId.isNull())
                continue;
            if (flags[k] != 0) {
                ObjectPtr<host::db::Line> line(pipe.pipeId);
                if (!line)
                    continue;
                pipe.point =
                    line->start().distanceTo(pipe.point) >= line->end().distanceTo(pipe.point)
                        ? line->start()
                        : line->end();
            }
            RigidConn::tConnection target;
            target.m_medium = pipe.medium;
            target.m_pipe = pipe.pipeId;
            target.m_layer = pipe.layerId;
            target.m_targetPoint = pipe.point;
            target.m_mediumDimension = pipe.mediumDimension;
            (void)engine->connectRigidFromObject(oldReference, target, flags[k]);
            if (store) {
                CConnSettings settings;
                settings.readDefaults(*store);
                (void)settings.store(*store, oldReference);
            }
        }
    }
    return oldReference;
}

} // namespace Heizkoerper
