/*
 * Holds the state of one IFC element while it is converted and derives its body, length and
 * elevation from drawing solids and axis curves. Solids are known here only by their drawing ids,
 * so dropping an element leaves them in the drawing unless they are erased by id, as the wall
 * does. A wall or curtain wall needs its solid list filled before its body is made, since uniting
 * works from that list. Lengths come from an axis curve where there is one, the representation
 * axis first, and otherwise from the last stored value.
 */
#include "housedesk/ifc/IfcElements.h"

#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

namespace housedesk::ifc {

namespace {

// An id that opens to no entity, or to an entity that reports no database, is passed over.
void elementsEraseSolid(host::db::ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (entity && entity->database())
        entity->erase();
}

// The list keeps ownership, so the pointer is good only while the entry stays there. With three
// entries, 0 to 2 give an element, while -1 and 3 give nullptr.
template <typename T> T* elementsAt(const std::vector<std::unique_ptr<T>>& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

bool elementsAxisStart(const host::geom::Curve3d* curve, host::geom::Point3d& point)
{
    return curve && curve->startPoint(point);
}

} // namespace

IfcBuildingElement::IfcBuildingElement(std::string entity, std::string ref, std::string id,
                                       std::string elementName, std::string placementRef,
                                       std::string representationRef)
    : entityText(std::move(entity)), reference(std::move(ref)), globalId(std::move(id)),
      name(std::move(elementName)), objectPlacement(std::move(placementRef)),
      representation(std::move(representationRef))
{
}

// The temporary solids are the drawing's: only a wall takes its own along (see ~IfcWall).
IfcBuildingElement::~IfcBuildingElement() = default;

// The base elevation of a wall is not refreshed here. A wall without a usable axis takes it from
// the placement, so updateBaseElevation() has to follow.
void IfcBuildingElement::setPlacement(const host::geom::Matrix3d& matrix)
{
    m_placement = matrix;
    referencePoint = matrixOrigin(matrix);
}

namespace {
// Text that readStepValue cannot read is kept as it stands, so a property never loses its name or
// value.
std::string elementsDecoded(std::string_view text)
{
    std::string value;
    return readStepValue(text, value) ? value : std::string(text);
}
} // namespace

ifcProperty::ifcProperty(std::string_view nameText, std::string_view valueText)
    : name(elementsDecoded(nameText)), value(elementsDecoded(valueText))
{
}

ifcPropertySet::ifcPropertySet(std::string_view nameText, std::vector<ifcProperty> initial)
    : name(elementsDecoded(nameText)), properties(std::move(initial))
{
}

// --- IfcWall -----------------------------------------------------------------------------

IfcWall::IfcWall(std::string entity, std::string ref, std::string id, std::string elementName,
                 std::string placementRef, std::string representationRef, int part)
    : IfcBuildingElement(std::move(entity), std::move(ref), std::move(id), std::move(elementName),
                         std::move(placementRef), std::move(representationRef)),
      isPart(part)
{
}

// A solid meant to outlive the wall must have its id taken out of bodySolid and bodySolids first.
// The parts are members and go after this body has run, so it can still reach their solids.
IfcWall::~IfcWall()
{
    styleName.clear();
    eraseBodySolids();
}

bool IfcWall::createBodySolid()
{
    // The test is on the parts, but the solids united are those in this wall's own list, so the
    // parts' solids must have been entered there beforehand.
    if (parts.empty())
        return false;
    const host::db::ObjectId united = uniteSolids(bodySolids);
    if (united.isNull())
        return false;
    bodySolid = united;
    return true;
}

void IfcWall::setRepresentationAxis(std::unique_ptr<host::geom::Curve3d> axis)
{
    m_representationAxis = std::move(axis);
    updateBaseElevation();
    length = curveLength(m_representationAxis.get());
}

void IfcWall::setBodyAxis(std::unique_ptr<host::geom::Curve3d> axis)
{
    bodyAxis = std::move(axis);
    // The representation axis wins whichever of the two setters is called first. A body axis set
    // later is stored but changes neither length nor elevation.
    if (!m_representationAxis) {
        updateBaseElevation();
        length = curveLength(bodyAxis.get());
    }
}

double IfcWall::getLength()
{
    if (m_representationAxis)
        return curveLength(m_representationAxis.get());
    // Only this branch refreshes the stored length; with neither curve the last value is returned,
    // -1.0 if none was ever set.
    if (bodyAxis) {
        length = curveLength(bodyAxis.get());
        return length;
    }
    return length;
}

// Gives the chord from start to end, not a unit vector: (1000, 0, 0) to (4000, 4000, 0) gives
// (3000, 4000, 0). A missing axis and a closed one both give the zero vector, so test before
// normalising.
host::geom::Vector3d IfcWall::getAxisVector() const
{
    const host::geom::Curve3d* axis =
        m_representationAxis ? m_representationAxis.get() : bodyAxis.get();
    host::geom::Point3d s, e;
    if (axis && axis->startPoint(s) && axis->endPoint(e))
        return e - s;
    return host::geom::Vector3d(0, 0, 0);
}

void IfcWall::updateBaseElevation()
{
    // The body axis is tried when the representation axis is missing or yields no start point, and
    // the placement's origin comes last. An axis starting at z = 2800 gives 2800 even if the
    // placement lies at 0.
    host::geom::Point3d start;
    if (elementsAxisStart(m_representationAxis.get(), start) ||
        elementsAxisStart(bodyAxis.get(), start))
        baseElevation = start.z;
    else
        baseElevation = matrixOrigin(m_placement).z;
}

IfcOpening* IfcWall::getOpening(int index) const
{
    return elementsAt(openings, index);
}
IfcWindow* IfcWall::getWindow(int index) const
{
    return elementsAt(windows, index);
}
IfcDoor* IfcWall::getDoor(int index) const
{
    return elementsAt(doors, index);
}
IfcWall* IfcWall::getPart(int index) const
{
    return elementsAt(parts, index);
}

void IfcWall::eraseBodySolids()
{
    elementsEraseSolid(bodySolid);
    for (host::db::ObjectId id : bodySolids)
        elementsEraseSolid(id);
    for (const auto& part : parts)
        part->eraseBodySolids();
}

// --- IfcCurtainWall ----------------------------------------------------------------------

IfcCurtainWall::IfcCurtainWall(std::string entity, std::string ref, std::string id,
                               std::string elementName, std::string placementRef,
                               std::string representationRef)
    : IfcBuildingElement(std::move(entity), std::move(ref), std::move(id), std::move(elementName),
                         std::move(placementRef), std::move(representationRef))
{
}

bool IfcCurtainWall::createBodySolid()
{
    if (bodySolids.empty())
        return false;
    const host::db::ObjectId united = uniteSolids(bodySolids);
    modeler::Solid3d body;
    host::geom::Extents3d extents;
    // Up to here the placement, the measures and bodySolid are untouched, so a failure leaves
    // their earlier values.
    if (united.isNull() || !modeler::readSolid(united, body) || !body.getExtents(extents))
        return false;
    host::geom::Point3d o;
    host::geom::Vector3d x, y, z;
    m_placement.getCoordSystem(o, x, y, z);
    // Only the origin moves, to the lowest corner of the extents; the directions stay. This corner
    // remains the origin if no axis start is found below.
    m_placement.setCoordSystem(extents.minPoint(), x, y, z);
    host::geom::Matrix3d toFrame;
    const bool usedAxis = computeWallFrame(united, representationAxis.get(), m_placement, toFrame);
    measureSolid(united, toFrame, length, thickness, height, measuredAxis);
    // Must follow measureSolid, which is handed measuredAxis to fill. A representation axis that
    // the frame did not use is passed over here, although getLength() still prefers it.
    const host::geom::Curve3d* axis = usedAxis ? representationAxis.get() : measuredAxis.get();
    host::geom::Point3d start;
    if (axis && axis->startPoint(start)) {
        m_placement.getCoordSystem(o, x, y, z);
        m_placement.setCoordSystem(start, x, y, z);
    }
    // The placement was written directly, not through setPlacement(), so the reference point has
    // to be brought along.
    referencePoint = matrixOrigin(m_placement);
    bodySolid = united;
    return true;
}

double IfcCurtainWall::getLength()
{
    if (representationAxis)
        return curveLength(representationAxis.get());
    if (measuredAxis) {
        length = curveLength(measuredAxis.get());
        return length;
    }
    return length;
}

void IfcCurtainWall::appendPlacements(const std::vector<host::geom::Matrix3d>& placements)
{
    // Duplicates are kept. The argument must not be partPlacements itself, because a vector cannot
    // insert a range of its own elements.
    partPlacements.insert(partPlacements.end(), placements.begin(), placements.end());
}

// --- Openings, doors and windows ---------------------------------------------------------

IfcOpening::IfcOpening(std::string entity, std::string ref, std::string id, std::string elementName,
                       std::string placementRef, std::string representationRef)
    : IfcBuildingElement(std::move(entity), std::move(ref), std::move(id), std::move(elementName),
                         std::move(placementRef), std::move(representationRef))
{
}

// Height comes before width and both are plain doubles, so swapped arguments would compile
// unnoticed; the same goes for the opening reference, which stands before the id.
IfcFillingElement::IfcFillingElement(std::string entity, std::string ref, std::string openingRef,
                                     std::string id, std::string elementName,
                                     std::string placementRef, std::string representationRef,
                                     double overallHeight, double overallWidth)
    : IfcBuildingElement(std::move(entity), std::move(ref), std::move(id), std::move(elementName),
                         std::move(placementRef), std::move(representationRef)),
      height(overallHeight), width(overallWidth), openingReference(std::move(openingRef))
{
}

IfcDoor::IfcDoor(std::string entity, std::string ref, std::string openingRef, std::string id,
                 std::string elementName, std::string placementRef, std::string representationRef,
                 double overallHeight, double overallWidth)
    : IfcFillingElement(std::move(entity), std::move(ref), std::move(openingRef), std::move(id),
                        std::move(elementName), std::move(placementRef),
                        std::move(representationRef), overallHeight, overallWidth)
{
}

IfcWindow::IfcWindow(std::string entity, std::string ref, std::string openingRef, std::string id,
                     std::string elementName, std::string placementRef,
                     std::string representationRef, double overallHeight, double overallWidth)
    : IfcFillingElement(std::move(entity), std::move(ref), std::move(openingRef), std::move(id),
                        std::move(elementName), std::move(placementRef),
                        std::move(representationRef), overallHeight, overallWidth)
{
}

} // namespace housedesk::ifc
