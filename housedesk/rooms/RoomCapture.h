// The automatic room capture's entry points outside its context: the command, the room-name
// keywords, the ground-floor storey, the contour areas the capture reads and where an external
// reference's contents lie.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::rooms {

// The command RoomSearch: a capture on a new context; the building navigator after a run that
// went to its end.
void cmdRoomSearch();

// The text (any case) holds one of the room-name keywords.
bool isRoomKeyword(const CString& text);

// The number of the framework storey at ERDGESCHOSSHOEHE; 0 when there is none.
int getGroundFloorNumber();

// The contour areas in model space on framework layers of component "RAUMKONT" (storey outlines,
// room contours with the untyped ones, shafts) and "DACHKONT" (roofs), in drawing order.
struct tCaptureContourAreas {
    std::vector<host::db::ObjectId> storeys;
    std::vector<host::db::ObjectId> rooms;
    std::vector<host::db::ObjectId> shafts;
    std::vector<host::db::ObjectId> roofs;
};
void collectCaptureContourAreas(tCaptureContourAreas& areas);

// The room-label block file: the setting's in the user's module folder, else the shipped one.
CString captureRoomLabelBlockPath();

// Inserts a room label (the room-label block `blockDef`) at `point` on `layer` at the scale of
// the drawing unit; the null id when it cannot be inserted.
host::db::ObjectId insertCaptureRoomLabel(host::db::ObjectId blockDef,
                                          const host::geom::Point3d& point, const CString& layer,
                                          double drawingUnit);

// Where the contents of an external reference's block lie in this drawing: its insertion point,
// moved in plan by its transform's translation where the two differ. Nothing when the reference
// cannot be opened.
bool externalReferenceOffset(host::db::ObjectId reference, host::geom::Point3d& offset,
                             host::db::ObjectId& record);

} // namespace housedesk::rooms
