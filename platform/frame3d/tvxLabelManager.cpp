// The label groups' update functions and the making of labels.
#include "platform/frame3d/tvxLabelManager.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"

#include <memory>

namespace frame3d {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

// Keeps one update function per label group and places labels as block references in model space.
// createLabel works out orientation and scale, fills a label, hands it to model space and then
// adds attributes whose texts come from the label's variables. getLabelsFor finds labels again by
// the group, object and viewport stored on them. updateLabel and fillVariablesFrom run the
// functions that were put in the map, which holds no null pointers.
tvxLabelManager& tvxLabelManager::instance()
{
    static tvxLabelManager manager;
    return manager;
}

void tvxLabelManager::setLabelUpdateFunc(const CString& group, LabelUpdateFunc fn)
{
    // Null turns into an erase, so fillVariablesFrom can call each entry without checking it.
    if (fn)
        m_funcs[group.str()] = fn;
    else
        m_funcs.erase(group.str());
}

void tvxLabelManager::removeLabelUpdateFunc(const CString& group)
{
    m_funcs.erase(group.str());
}

LabelUpdateFunc tvxLabelManager::getLabelUpdateFunc(const CString& group) const
{
    auto it = m_funcs.find(group.str());
    return it == m_funcs.end() ? nullptr : it->second;
}

bool tvxLabelManager::updateLabel(const CString& group, host::db::ObjectId labelledObject,
                                  tvxDbLabel& label) const
{
    LabelUpdateFunc fn = getLabelUpdateFunc(group);
    if (!fn)
        return false;
    fn(labelledObject, label);
    return true;
}

ObjectId tvxLabelManager::createLabel(const CString& group, int kind, ObjectId frameBlock,
                                      ObjectId object, const Point3d& base,
                                      const Point3d& labelPoint, const Vector3d& xDir,
                                      const Vector3d& yDir, const tvxLabelVars& vars,
                                      ObjectId viewport, const tvxEntityProps& props,
                                      int /*reserved*/) const
{
    ObjectPtr<host::db::BlockTableRecord> frame(frameBlock);
    if (!frame.ok() || !frame->database())
        return {};
    host::db::Database* db = frame->database();
    // Facing the viewer: the frame's plane is normal to the view direction, its text upright.
    const Vector3d normal = yDir.isZeroLength() ? Vector3d::kZAxis : yDir.normal();
    // With yDir (0,1,0) this gives (-1,0,0), and up below becomes (0,0,1): the text reads left to
    // right for someone looking against yDir.
    Vector3d across = Vector3d::kZAxis.crossProduct(normal);
    // A vertical yDir makes the cross product zero, so the part of xDir that lies in the frame's
    // plane is taken. If xDir is parallel to the normal or zero, nothing is left of it and an
    // arbitrary perpendicular serves.
    if (across.isZeroLength())
        across = xDir - normal * xDir.dotProduct(normal);
    if (across.isZeroLength())
        across = normal.perpVector();
    across = across.normal();
    const Vector3d up = normal.crossProduct(across);
    // A label of a viewport is read on its sheet: its frame's units are sheet units there, so it
    // is as many model units large as the viewport shows of the model per sheet unit.
    double size = 1.0;
    // A viewport 200 high that shows 10000 of the model gives 50. Without a usable viewport the
    // size stays 1; the height tests also keep the division defined.
    if (ObjectPtr<host::db::Viewport> vp(viewport);
        !viewport.isNull() && vp.ok() && vp->height() > 0.0 && vp->viewHeight() > 0.0)
        size = vp->viewHeight() / vp->height();

    auto label = std::make_unique<tvxDbLabel>();
    label->setBlockTableRecord(frameBlock);
    if (!label->setBlockTransform(host::geom::Matrix3d::alignCoordSys(labelPoint, across * size,
                                                                      up * size, normal * size)))
        return {};
    label->setGroup(group.str(), kind);
    label->setLabelledObject(object);
    label->setViewport(viewport);
    label->setPlacement(base, labelPoint, xDir, yDir);
    for (const auto& [name, value] : vars)
        label->setVar(name.str(), value.str());
    if (props.colour != 256)
        (void)label->setColorIndex(props.colour);
    if (!props.layer.IsEmpty())
        (void)label->setLayer(props.layer.str());

    // The label is completely filled before this point, because appendEntity takes over the
    // pointer and the label is then reached only through its id.
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForWrite);
    if (!space.ok())
        return {};
    const tvx::Result<ObjectId> id = space->appendEntity(std::move(label));
    if (!id)
        return {};
    // The label is already in the drawing here, so its id is returned even when it cannot be
    // reopened; no attributes are added then.
    ObjectPtr<tvxDbLabel> placed(*id, OpenMode::ForWrite);
    if (!placed.ok())
        return *id;
    // The frame's attributes show the variables of their tags.
    const host::geom::Matrix3d transform = placed->blockTransform();
    for (ObjectId entityId : frame->entityIds()) {
        ObjectPtr<host::db::AttributeDefinition> definition(entityId);
        if (!definition.ok() || definition->isConstant())
            continue;
        auto attribute = std::make_unique<host::db::Attribute>();
        attribute->setAttributeFromBlock(*definition, transform);
        // The text in the label's colour and on its layer, as the frame is drawn.
        attribute->setPropertiesFrom(*placed);
        // A tag for which the label has no variable is not written, so the attribute keeps the
        // text it has from setAttributeFromBlock.
        if (placed->hasVar(definition->tag()))
            attribute->setTextString(placed->getVar(definition->tag()));
        (void)placed->appendAttribute(std::move(attribute));
    }
    return *id;
}

int tvxLabelManager::getLabelsFor(std::vector<ObjectId>& ids, const CString& group, ObjectId object,
                                  ObjectId viewport) const
{
    ids.clear();
    ObjectPtr<host::db::DbObject> labelled(object);
    if (!labelled.ok() || !labelled->database())
        return 0;
    ObjectPtr<host::db::BlockTableRecord> space(labelled->database()->modelSpaceId());
    if (!space.ok())
        return 0;
    // Walks the whole model space, so the cost grows with the drawing and not with the number of
    // labels. A null viewport matches only labels whose viewport is null too.
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<tvxDbLabel> label(id);
        if (label.ok() && !label->isErased() && label->group() == group.str() &&
            label->labelledObject() == object && label->viewport() == viewport)
            ids.push_back(id);
    }
    return static_cast<int>(ids.size());
}

int tvxLabelManager::fillVariablesFrom(tvxLabelVars& vars, ObjectId object) const
{
    vars.clear();
    // The scratch label is not added to a drawing. The functions all write into it, in the map's
    // order of group names, so a later one finds the variables of those before it.
    tvxDbLabel scratch;
    for (const auto& [group, fn] : m_funcs)
        fn(object, scratch);
    for (const auto& [name, value] : scratch.vars())
        vars.emplace_back(CString(name), CString(value));
    return vars.empty() ? 0 : 1;
}

} // namespace frame3d
