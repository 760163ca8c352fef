// Small operations the building manager's tools share: strings, the room-label block, block
// attributes by tag, the storey part of layer names, external-reference inserts, extents tests,
// the area of a point polygon, the compass angle and two comparisons.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Attribute;
class BlockReference;
} // namespace host::db

namespace housedesk::building {

// The items, each followed by the separator, less the last separator: an empty item still adds
// its separator; no items give an empty text.
CString joinStrings(const std::vector<CString>& items, const CString& separator);

// The module's user data folder.
CString getModuleFolder();
// The room-label block drawing: GM_ROOM_LABEL_BLOCK completed in the module folder with ".dwg",
// localised as the translation service gives it.
CString getRoomLabelBlockPath();
// The block name an insertion of that drawing defines: its file name without folder and extension.
CString getRoomLabelBlockName();

// The first attribute of the reference whose tag equals `tag` without regard to case, opened in
// `mode`; not open when there is none.
host::db::ObjectPtr<host::db::Attribute> findBlockAttribute(const host::db::BlockReference& ref,
                                                            const CString& tag,
                                                            host::db::OpenMode mode);
bool readBlockAttributeText(const host::db::BlockReference& ref, const CString& tag, CString& text);
// The attribute's text as a number (a leading number; 0 for none). An empty text leaves `value`
// unchanged unless `allowEmpty`; the result is true whenever the attribute exists.
bool readBlockAttributeDouble(const host::db::BlockReference& ref, const CString& tag,
                              double& value, bool allowEmpty);
bool setBlockAttributeText(const host::db::BlockReference& ref, const CString& tag,
                           const CString& text);

// The dictionary key of the framework storey whose layer key is the storey part of the layer
// name; empty when the name is no framework layer name or no storey has that key.
CString getStoreyIdFromLayer(const CString& layerName);
// Gives the layer name the storey of layer key `storeyKey`, keeping its other parts; `create`
// makes the layer when missing. False (name unchanged) when the name does not decompose, has no
// component part, already carries that storey, or no storey has the key.
bool replaceStoreyInLayerName(CString& layerName, const CString& storeyKey, bool create);
// Moves the target entity to the layer that has the storey of `sourceLayer` and the target's own
// other parts.
void adoptLayerKeyFromName(const CString& sourceLayer, host::db::ObjectId target);
void adoptLayerKey(host::db::ObjectId source, host::db::ObjectId target);
// The framework's check that the drawing's layer names carry the storey part; 0 stops the caller.
int checkBuildingLayerMask();
// The drawing unit (ZEICHNUNGSEINHEIT, drawing units per mm); 1 when it is not a usable number.
double getDrawingUnit();

// The block references of the working drawing whose blocks come from external references.
int collectXrefInserts(std::vector<host::db::ObjectId>& ids);
bool isXrefInsert(const host::db::BlockReference& ref);

struct tvxExtents {
    host::geom::Point3d min;
    host::geom::Point3d max;
};
// Touching extents overlap.
bool extentsOverlap3d(const tvxExtents& a, const tvxExtents& b);
bool extentsOverlap2d(const tvxExtents& a, const tvxExtents& b);
// Inside strictly in X and Y; in Z from the lower bound included to the upper excluded.
bool pointInExtents(const tvxExtents& e, const host::geom::Point3d& p);

// The plan area of the points taken in order, the last joined to the first; 0 for fewer than 3.
double getPolygonArea(const std::vector<host::geom::Point3d>& points);

// π/2 − x, plus 2π when negative: counter-clockwise from X to clockwise from Y and back.
double toCompassAngle(double x);

int compareInts(int a, int b);
// 0 equal, -1 a < b, else 1 (also when either is not a number).
int compareDoubles(double a, double b);

} // namespace housedesk::building
