// IFC walls made host walls: placement, axis, parts, body, width, height and justification found
// in the file's units, then the host wall with its axis, width, height, justification, style and
// body as custom geometry in the drawing's millimetres.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "housedesk/ifc/IfcLengthScale.h"
#include "housedesk/ifc/IfcReaderTypes.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Tol.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <algorithm>
#include <cmath>

namespace housedesk::ifc {

namespace {

using host::geom::CircArcCurve3d;

// The axis of a wall: the file's, else the one computed from its body.
const Curve3d* wallsAxis(const IfcWall& wall)
{
    return wall.representationAxis() ? wall.representationAxis() : wall.bodyAxis.get();
}

void wallsSetColour(ObjectId id, int colour)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (entity)
        (void)entity->setColorIndex(colour);
}

} // namespace

void CIfcImporter::wallReport(const IfcWall& wall, const std::string& text, int kind, bool divided)
{
    Point3d at = wall.referencePoint;
    if (divided)
        ifc::lengthScale(*this, at);
    addReport(app::translate(text.c_str()).str(), kind, at.x, at.y, at.z);
}

ObjectId CIfcImporter::keepBodyCopy(const IfcWall& wall)
{
    modeler::Solid3d solid;
    if (wall.bodySolid.isNull() || !modeler::readSolid(wall.bodySolid, solid))
        return {};
    const ObjectId copy = appendToDrawing(solid);
    wallsSetColour(copy, 3);
    return copy;
}

bool CIfcImporter::convertWallParts(IfcWall& wall)
{
    // A file may make a wall a part of itself or nest parts without end: a part already on the
    // way down, or one too deep, is not made again.
    constexpr std::size_t kMaxPartDepth = 8;
    if (m_wallPartChain.size() >= kMaxPartDepth)
        return true;
    m_wallPartChain.push_back(wall.reference);
    for (const std::string& id : wall.partReferences) {
        if (std::find(m_wallPartChain.begin(), m_wallPartChain.end(), id) != m_wallPartChain.end())
            continue;
        const std::string text = getEntityText(id);
        std::string globalId, name, placement, representation;
        (void)m_reader.readProductArgs(text, globalId, name, placement, representation);
        auto part =
            std::make_unique<IfcWall>(text, id, globalId, name, placement, representation, 1);
        // A part's body gives the wall its layer geometry: it is always built.
        part->makeBody = true;
        if (const auto parts = m_elementParts.find(id); parts != m_elementParts.end())
            part->partReferences = parts->second;
        (void)prepareWall(*part);
        if (!part->bodySolid.isNull())
            wall.parts.push_back(std::move(part));
    }
    m_wallPartChain.pop_back();
    return true;
}

bool CIfcImporter::prepareWall(IfcWall& wall)
{
    if (wall.partReferences.empty())
        if (const auto parts = m_elementParts.find(wall.reference); parts != m_elementParts.end())
            wall.partReferences = parts->second;
    // 1. placement
    Matrix3d local;
    Matrix3d absolute;
    if (m_reader.readLocalPlacement(wall.objectPlacement, local, absolute)) {
        wall.relativePlacement = local;
        wall.setPlacement(absolute);
    }
    // 2. the axis of the file
    std::unique_ptr<Curve3d> axis;
    if (m_reader.readAxisCurve(wall.representation, axis)) {
        wall.setRepresentationAxis(std::move(axis));
    } else {
        std::string name, description, found;
        std::vector<std::string> representations;
        wall.unknownAxisKind = m_reader.readProductDefinitionShape(wall.representation, name,
                                                                   description, representations) &&
                               m_reader.findRepresentation(representations, "Axis", found);
    }
    const bool hasAxis = wall.representationAxis() != nullptr || wall.unknownAxisKind;
    // 3. parts
    if (!wall.partReferences.empty())
        convertWallParts(wall);
    // 4. a swept solid gives width and height at once
    bool swept = false;
    if (wall.bodySolid.isNull() && wall.partReferences.empty())
        swept = wallFromSweptSolid(wall);
    if (!swept) {
        // 5. any other body
        bool noBody = false;
        if (!curtainWallBody(wall, noBody)) {
            if (hasAxis && noBody) {
                addReport(app::translate("Es wurden Wände ohne 3d-Repräsentation gefunden. Diese "
                                         "werden ignoriert.")
                              .str(),
                          2);
                return true;
            }
            if (hasAxis) {
                wallReport(wall,
                           "Es wurde nur die Wandachse gefunden. Die Abmessungen konnten nicht "
                           "vollständig bestimmt werden. Bitte manuell eingeben.",
                           0, true);
                return true;
            }
            wallReport(wall,
                       "Abmessungen konnten nicht gefunden werden. Es konnte kein Wandobjekt "
                       "erstellt werden.",
                       0, true);
            return false;
        }
        // 6. the body in place: a wall of parts is their union
        if (!wall.parts.empty()) {
            const std::vector<ObjectId> copies = copyPartBodies(wall);
            const ObjectId united = copies.size() >= 2 ? uniteSolids(copies)
                                                       : (copies.empty() ? ObjectId() : copies[0]);
            if (!united.isNull()) {
                wall.bodySolid = united;
                wall.bodySolids.push_back(united);
            }
        }
        // Bodies lie in the drawing's millimetres, the wall's axis in its own file units: the
        // frame is found in millimetres and what it measures taken back.
        std::unique_ptr<Curve3d> worldAxis;
        if (wall.representationAxis()) {
            worldAxis = wall.representationAxis()->copy();
            worldAxis->transformBy(wall.placement());
            ifc::lengthScale(*this, worldAxis.get());
        }
        if (!wall.bodySolid.isNull()) {
            Matrix3d framePlacement = wall.placement();
            ifc::lengthScale(*this, framePlacement);
            Matrix3d toFrame;
            (void)computeWallFrame(wall.bodySolid, worldAxis.get(), framePlacement, toFrame);
            double length = 0.0;
            double width = 0.0;
            double height = 0.0;
            std::unique_ptr<Curve3d> base;
            if (!measureSolid(wall.bodySolid, toFrame, length, width, height, base))
                return false;
            width *= m_lengthScale;
            height *= m_lengthScale;
            std::unique_ptr<Curve3d> baseLocal;
            if (base) {
                base->transformBy(Matrix3d::scaling(m_lengthScale));
                if (const std::optional<Matrix3d> back = wall.placement().inverse()) {
                    base->transformBy(*back);
                    baseLocal = std::move(base);
                }
            }
            // 7. width, height, computed axis
            wall.width = width;
            wall.height = height;
            std::unique_ptr<Curve3d> seat = baseLocal ? baseLocal->copy() : nullptr;
            if (!wall.bodyAxis && baseLocal)
                wall.setBodyAxis(std::move(baseLocal));
            if (wall.height > wall.getLength() * 100000000000.0) {
                wallReport(wall,
                           "Die Höhe der Wand ist unverhältnismäßig groß und übersteigt die "
                           "erwarteten Dimensionen um ein Vielfaches. Die Wand wurde nicht "
                           "importiert. Bitte die IFC-Datei prüfen.",
                           0, true);
                return false;
            }
            if (reseatWallBody(wall, seat.get()))
                wallReport(wall,
                           "Die Wandachse lag nicht auf der Grundfläche des Wandkörpers und "
                           "wurde angepasst. Ggf. Lage der Wand prüfen.",
                           1, true);
        }
    }
    // 8. style
    assignWallStyle(wall);
    // 9. justification
    if (wall.isPart == 0 && wall.representationAxis()) {
        if (!findJustification(wall))
            wallReport(wall,
                       "@Option \"Ausrichtung\" heißt im englischen Autocad \"Justify\"@"
                       "Ausrichtung der Wand konnte nicht bestimmt werden. Ggf. Ausrichtung "
                       "anpassen.",
                       1, true);
        else if (!placeOnBody(wall))
            wallReport(wall,
                       "Die Wand konnte nicht auf ihren Körper gelegt werden: ihre Achse läuft "
                       "nicht parallel zum Wandkörper. Ggf. Lage der Wand prüfen.",
                       1, true);
    }
    return true;
}

bool CIfcImporter::placeOnBody(IfcWall& wall)
{
    // A layer set may lie anywhere across its reference line (its direction and offset say
    // where): the host wall only knows its faces or its middle on the base line. The base line
    // is moved across onto the face or middle nearest to the axis, so that the wall covers the
    // body the file gives it.
    const Curve3d* axis = wall.representationAxis();
    const Curve3d* body = wall.bodyAxis.get();
    if (!axis || !body || axis->kind() != Curve3d::Kind::kPolyline ||
        body->kind() != Curve3d::Kind::kPolyline || !(wall.width > 0.0))
        return true;
    Point3d as, ae, bs, be;
    if (!axis->startPoint(as) || !axis->endPoint(ae) || !body->startPoint(bs) ||
        !body->endPoint(be))
        return true;
    const Matrix3d& placement = wall.placement();
    const auto plan = [&](const Point3d& p) {
        Point3d q = p.transformedBy(placement);
        q.z = 0.0;
        return q;
    };
    Vector3d along = plan(ae) - plan(as);
    Vector3d bodyAlong = plan(be) - plan(bs);
    if (along.isZeroLength() || bodyAlong.isZeroLength())
        return true;
    along = along.normal();
    bodyAlong = bodyAlong.normal();
    if (std::fabs(along.x * bodyAlong.y - along.y * bodyAlong.x) > 1e-6)
        return false;
    const Vector3d left(-along.y, along.x, 0.0);
    // The middle of the body to the left of the axis, from both ends of the body's line.
    const double middle =
        ((plan(bs) - plan(as)).dotProduct(left) + (plan(be) - plan(as)).dotProduct(left)) / 2.0;
    // Where each justification puts the middle: to the right of a left face, on the base line,
    // to the left of a right face.
    const double half = wall.width / 2.0;
    const double shifts[3] = {-half, 0.0, half};
    int justification = 1;
    for (int j = 0; j < 3; ++j)
        if (std::fabs(middle - shifts[j]) < std::fabs(middle - shifts[justification]))
            justification = j;
    wall.justification = justification;
    const double across = middle - shifts[justification];
    // Below a hundredth of a millimetre the axis stays as the file gives it.
    if (std::fabs(across) <= 0.01 * m_lengthScale)
        return true;
    const std::optional<Matrix3d> back = placement.inverse();
    if (!back)
        return true;
    Vector3d move = (left * across).transformedBy(*back);
    std::unique_ptr<Curve3d> moved = axis->copy();
    moved->transformBy(Matrix3d::translation(move));
    wall.setRepresentationAxis(std::move(moved));
    return true;
}

bool CIfcImporter::reseatWallBody(IfcWall& wall, const Curve3d* curve)
{
    const Curve3d* axis = wallsAxis(wall);
    Point3d axisStart;
    Point3d curveStart;
    if (wall.bodySolid.isNull() || !curve || !axis || !axis->startPoint(axisStart) ||
        !curve->startPoint(curveStart))
        return false;
    if (std::fabs(curveStart.z - axisStart.z) <= host::geom::Tol::global().equalPoint() ||
        !(curveLength(axis) > curveLength(curve)))
        return false;
    wall.bodyAxis.reset();
    wall.setRepresentationAxis(curve->copy());
    return true;
}

bool CIfcImporter::partLayerGeometry(const IfcWall& part, const IfcWall& wall, double& bottom,
                                     double& top, double& edgeOffset)
{
    if (part.bodySolid.isNull())
        return false;
    modeler::Solid3d body;
    Extents3d extents;
    const Curve3d* axis = wallsAxis(wall);
    if (!axis || !modeler::readSolid(part.bodySolid, body) || !body.getExtents(extents))
        return true;
    // The solid lies in millimetres: the axis joins it there, and the answers go back.
    std::unique_ptr<Curve3d> placed = axis->copy();
    placed->transformBy(wall.placement());
    ifc::lengthScale(*this, placed.get());
    Point3d s, e;
    if (!placed->startPoint(s) || !placed->endPoint(e))
        return true;
    const Vector3d along = e - s;
    if (along.isZeroLength())
        return false;
    const Vector3d across = along.perpVector();
    if (across.isZeroLength())
        return false;
    const Point3d corner =
        (across.x < 0.0 || across.y < 0.0) ? extents.maxPoint() : extents.minPoint();
    bottom = (extents.minPoint().z - s.z) * m_lengthScale;
    top = (extents.maxPoint().z - s.z) * m_lengthScale;
    edgeOffset = (corner - s).dotProduct(across.normal()) * m_lengthScale;
    return true;
}

bool CIfcImporter::findJustification(IfcWall& wall)
{
    const Curve3d* axis = wall.representationAxis();
    const Curve3d* computed = wall.bodyAxis.get();
    Point3d as, ae, cs, ce;
    if (!axis || !computed || !axis->startPoint(as) || !axis->endPoint(ae) ||
        !computed->startPoint(cs) || !computed->endPoint(ce))
        return false;
    Point3d p, q;
    LineSeg3d(as, ae).closestPointsTo(LineSeg3d(cs, ce), p, q);
    if (p.isEqualTo(q)) {
        wall.justification = 1;
        return true;
    }
    const Vector3d along = ae - as;
    const Vector3d computedAlong = ce - cs;
    const Vector3d normal = computedAlong.crossProduct(Vector3d::kZAxis);
    const Vector3d ray = along.perpVector();
    wall.justification = 0;
    if (!normal.isZeroLength()) {
        const Plane plane(cs, normal.normal());
        const double denom = ray.dotProduct(plane.normal());
        if (std::fabs(denom) > 1e-12) {
            const double t = (cs - as).dotProduct(plane.normal()) / denom;
            if (t >= 0.0)
                wall.justification = 2;
        }
    }
    return true;
}

ObjectId CIfcImporter::createHostWall(IfcWall* wall)
{
    if (!wall || !m_database)
        return {};
    // 1.-2. a host wall in the drawing's units
    AecDbWall host;
    ifc::lengthScale(*this, *wall);
    const auto worldAxis = [&](const Curve3d* curve) {
        std::unique_ptr<Curve3d> placed = curve->copy();
        placed->transformBy(wall->placement());
        return placed;
    };
    // 3. the axis
    std::unique_ptr<Curve3d> axis;
    if (wall->representationAxis()) {
        axis = worldAxis(wall->representationAxis());
    } else if (!wall->unknownAxisKind) {
        if (!wall->bodyAxis) {
            wallReport(*wall, "Keine Wandachse gefunden. Wandobjekt kann nicht erstellt werden.", 0,
                       false);
            keepBodyCopy(*wall);
            return {};
        }
        wallReport(*wall,
                   "Keine Wandachse in der IFC-Datei gefunden. Es wurde eine Achse berechnet. "
                   "Bitte die Wandlage und Ausrichtung überprüfen.",
                   1, false);
        axis = worldAxis(wall->bodyAxis.get());
    }
    // 4. a line or an arc
    bool placed = false;
    if (axis && axis->kind() == Curve3d::Kind::kPolyline) {
        Point3d s, e;
        placed = axis->startPoint(s) && axis->endPoint(e) && host.set(s, e, Vector3d::kZAxis);
    } else if (axis && axis->kind() == Curve3d::Kind::kCircArc) {
        placed = host.set(static_cast<const CircArcCurve3d&>(*axis).arc(), Vector3d::kZAxis);
    } else {
        wallReport(*wall, "Unbekannter Wandachsentyp. Wandobjekt kann nicht erstellt werden.", 0,
                   false);
        keepBodyCopy(*wall);
        return {};
    }
    if (!placed)
        return {};
    // A wall the file gives an axis but no size for cannot stand: rather no wall than one of
    // width or height -1.
    if (!(wall->width > 0.0) || !(wall->height > 0.0) || wall->width == kIfcNoSize ||
        wall->height == kIfcNoSize || !host.setInstanceWidth(wall->width) ||
        !host.setBaseHeight(wall->height)) {
        std::string text = app::translate("Die Wand %s hat in der IFC-Datei keine Breite oder "
                                          "Höhe. Wandobjekt kann nicht erstellt werden.")
                               .str();
        const std::string named =
            wall->name.empty() || wall->name == "$" ? wall->reference : wall->name;
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, named);
        addReport(text, 0, wall->referencePoint.x, wall->referencePoint.y, wall->referencePoint.z);
        return {};
    }
    // 5.-6. justification and style
    (void)host.setJustificationType(wall->justification);
    if (!wall->wallStyle.isNull())
        host.setStyleId(wall->wallStyle);
    // 7. the wall in model space; its body goes with it, which needs it in the drawing first
    const ObjectId id = host.append(m_database.get());
    if (id.isNull())
        return {};
    if (!wall->wallStyle.isNull() && (!wall->bodySolid.isNull() || !wall->parts.empty()))
        attachWallBody(*wall, id);
    return id;
}

void CIfcImporter::attachWallBody(IfcWall& wall, ObjectId hostWall)
{
    AecDbWall host;
    AecDbWallStyle style;
    if (!host.open(hostWall) || !style.open(host.styleId()))
        return;
    // The bodies are built in the drawing's millimetres already (see IfcBodies.cpp).
    const auto add = [&](ObjectId solidId, int componentId) {
        modeler::Solid3d solid;
        if (!modeler::readSolid(solidId, solid))
            return;
        AecWallCustomGeometryBody body;
        body.setBody(AecModelerBody(solid));
        body.setComponentId(componentId);
        body.setOperationType(2);
        (void)host.addCustomGeometryComponent(body);
    };
    if (!wall.parts.empty()) {
        if (style.numComponents() != static_cast<int>(wall.parts.size()))
            return;
        for (std::size_t i = 0; i < wall.parts.size(); ++i)
            add(wall.parts[i]->bodySolid, style.components()[i].id);
        return;
    }
    if (!wall.bodySolid.isNull()) {
        for (const AecWallStyleComponent& component : style.components())
            add(wall.bodySolid, component.id);
        return;
    }
    if (wall.bodySolids.empty())
        return;
    for (std::size_t i = 1; i < wall.bodySolids.size(); ++i)
        style.addComponent(CString(), 0.0);
    if (!style.write())
        return;
    for (std::size_t i = 0; i < wall.bodySolids.size(); ++i) {
        wallsSetColour(wall.bodySolids[i], 3);
        add(wall.bodySolids[i], style.components()[i].id);
    }
}

} // namespace housedesk::ifc
