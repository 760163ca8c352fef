// The isometric view toolkit: drawing type and view side, pre-drawn isometric block variants, and
// the oblique transform that maps plan geometry into the view.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::db {
class BlockReference;
}

// True when the drawing type (FR3D_ZEICHNUNGSTYP) is isometric: 3 at 30, 4 at 45 degrees.
bool isIsometricDrawing();
// Whether the left (unrotated) side of the view is active: type 3 by SNAPISOPAIR (left or top),
// type 4 by a snap angle of exactly 0, any other type false. While the side is not read from
// the drawing, the override value answers.
bool isIsoLeftView();
// The radiator drawing chooses the side itself: `fromDrawing` false makes `value` the answer
// until the side is read from the drawing again.
void setIsoViewSide(bool fromDrawing, bool value);
// Replaces name and path by the pre-drawn variant ("_ISO30L"/"_ISO30R" in type 3, "_ISO45" in
// type 4 on the rotated side) when the path is empty or the variant's file exists.
void useIsoBlockVariant(std::string& blockName, std::string& blockFile);
// True when the reference's block name holds "_ISO45" after its first character.
bool isIso45Block(host::db::ObjectId blockReferenceId);

namespace Iso {

// The oblique transform: the X axis turned to xAngle, the Y axis to yAngle, heights drawn
// upwards in the view, base point kept (moved to the target).
struct tTransform {
    std::uint32_t ready = 0;
    double xAngle = 0.0;
    double yAngle = 0.0;
    double skew = 0.0;
    host::geom::Point3d basePoint;
    host::geom::Point3d targetPoint;
    host::geom::Vector3d yDirection;
    host::geom::Vector3d offset;

    tTransform() = default;
    void setAngles(double x, double y);
    void setPoints(const host::geom::Point3d& base, const host::geom::Point3d& target);
    void prepare();

    host::geom::Point3d transformPoint(const host::geom::Point3d& point) const;
    // Transforms an entity that is in no drawing; curves that the view skews, and block
    // references, are replaced in `entity` by a new entity. 1 when its kind is handled.
    int transformEntity(std::unique_ptr<host::db::Entity>& entity) const;
    // Transforms an entity open for write in the drawing (polylines with vertex entities and
    // polyface meshes move their vertices). Curves that the view skews, and block references,
    // come back as a new entity in no drawing, which the caller puts in the entity's place.
    // 1 when its kind is handled.
    int transformOpenEntity(host::db::Entity& entity,
                            std::unique_ptr<host::db::Entity>& replacement) const;
    // Transforms every entry (copies in no drawing), printing a line for each it cannot.
    void transformSet(host::db::EntityList& entities) const;
    // Transformed copies of the entities, added to model space; the ids of the new entities
    // in the order of the given ones (null where one could not be read or added). The given
    // entities stay as they are.
    std::vector<host::db::ObjectId>
    transformEntities(const std::vector<host::db::ObjectId>& ids) const;
    // The definition drawn for this reference in this view, found by name or made once.
    bool isoBlockVariantName(const host::db::BlockReference& reference,
                             host::db::ObjectId& definition) const;
};

// Replaces the reference by its 45-degree form about its position; the id then names the new
// reference. 1 when done, 0 when it could not be opened for write or transformed.
int transformBlockReference(host::db::ObjectId& blockReferenceId);
// Turns the contents of the named definition for the current view side: -30 degrees on the left
// and +30 on the right side of type 3, 45 degrees on the rotated side of type 4; nothing
// otherwise.
void rotateBlockDefinition(const std::string& blockName);

} // namespace Iso
