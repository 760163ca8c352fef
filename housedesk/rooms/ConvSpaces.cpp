// ConvSpaces: the architecture spaces turned into room contours with labels and room data.
#include "housedesk/rooms/ConvSpaces.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/ifc/CDlgRoomDataMapping.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomCapture.h"

#include "platform/archlink/AecDbSpace.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr const char* kMappingVariable = "RoomDataMapping";
constexpr const char* kMappingFile = "RoomDataMapping.inf";
// A mapping file is a few lines; a larger one is no mapping.
constexpr std::uintmax_t kMaxMappingFile = 1u << 20;

std::filesystem::path convSpacesMappingPath()
{
    return std::filesystem::path(building::getModuleFolder().str()) / kMappingFile;
}

// The stored mapping: the setting when the drawing's store has it, else the module folder's file
// (Windows-1252); empty when neither is there.
CString convSpacesReadMapping()
{
    // A stored setting ends the search at once, and the file is read only without one.
    CString text;
    if (TARVEXVARS* store = app::vars(); store && store->get(kMappingVariable, text, 2) != 0)
        return text;
    std::error_code error;
    const std::filesystem::path path = convSpacesMappingPath();
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The error code covers a file that is missing or cannot be measured, and the size is checked
    // before anything is read into memory.
    if (error || size > kMaxMappingFile)
        return {};
    // Binary mode hands the bytes over as they are, without translating line ends.
    std::ifstream in(path, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string utf8;
    // Each byte is one character and is encoded anew as UTF-8, so a byte 0xFC becomes the two
    // bytes C3 BC.
    for (unsigned char byte : raw)
        host::dxf::appendUtf8(utf8, host::dxf::cp1252ToUnicode(byte));
    return CString(utf8.c_str());
}

void convSpacesStoreMapping(const ifc::CDlgRoomDataMapping& dialog)
{
    CString text;
    dialog.WriteMapping(text, 0);
    if (TARVEXVARS* store = app::vars())
        store->make_set(kMappingVariable, text, 0);
    std::error_code error;
    // The form with an error code does not throw. If the folder cannot be made, storing the file
    // fails and the conversion already done is not disturbed.
    std::filesystem::create_directories(convSpacesMappingPath().parent_path(), error);
    // A write that fails keeps the mapping that was there.
    (void)host::dxf::writeFileAtomically(convSpacesMappingPath(), text.str());
}

// The framework layer of the component, on the building manager's trade (architecture) as every
// contour of the building is, whatever trade the user has active: the owning reference's storey
// and system where its layer names them, else the current storey's.
CString convSpacesLayer(ObjectId owner, const char* component)
{
    LayerNameParts parts;
    // The parts start again from their defaults when the name cannot be taken apart, so no
    // half-filled result of the attempt gets into the new layer name.
    if (owner.isNull() || !tvxFrameworkManager::instance().deComposeLayername(
                              tvxLayerUtil::getLayername(owner), parts))
        parts = LayerNameParts();
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = frame3d::kNoMedium;
    const auto layer = tvxFrameworkManager::instance().getLayername(parts, true);
    // An empty string tells the caller that no layer came about; convertSpaces then leaves the
    // contour's layer as it is.
    return layer ? *layer : CString();
}

} // namespace

// Only these three kinds count as numbers. Any other, text with digits included, returns false and
// leaves `number` as it was.
bool readPropertyNumber(const AecVariant& value, double& number)
{
    switch (value.vt()) {
    case AecVariant::kR8:
        number = value.dblVal();
        return true;
    case AecVariant::kI4:
        number = value.intVal();
        return true;
    case AecVariant::kUI4:
        number = value.uintVal();
        return true;
    default:
        return false;
    }
}

bool readPropertyString(const AecDbPropertySet& set, int propertyId, CString& text)
{
    AecVariant value;
    // A property of another type is refused and not converted, and `text` keeps its content.
    if (!set.getAt(propertyId, value) || value.vt() != AecVariant::kBStr)
        return false;
    text = value.bstrVal();
    return true;
}

// On success `set` stays open on the space's own property set, and `propertyId` holds only for
// that set, so both must be used together. After a false result neither should be read, as the
// search may have stopped half way.
bool findPropertyOfSpace(const ifc::tRoomProperty& row, const AecDbSpace& space,
                         AecDbPropertySet& set, const AecDictPropertySetDef& dictionary,
                         int& propertyId)
{
    const ObjectId definition = dictionary.getAt(row.propertySet);
    if (definition.isNull() || row.property.IsEmpty())
        return false;
    if (!set.open(AecDbPropertySet::getPropertySet(space.id(), definition)))
        return false;
    propertyId = set.propertyNameToId(row.property);
    return propertyId >= 0;
}

int CRoomAnalysis::collectSpaces()
{
    std::vector<ObjectId> xrefs;
    building::collectXrefInserts(xrefs);
    // Emptied before the database is asked for, so a run without a working database leaves no
    // spaces from an earlier one.
    spaceIds.clear();
    spaceIds.reserve(1000);
    ownerMap.clear();
    offsetMap.clear();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    // The drawing's own spaces get a null owner and a zero offset; convSpacesLayer takes the null
    // owner as the sign to use the default layer parts.
    collectSpacesOf(db->modelSpaceId(), ObjectId(), Point3d(0, 0, 0));
    for (ObjectId id : xrefs) {
        Point3d p;
        ObjectId record;
        if (externalReferenceOffset(id, p, record))
            collectSpacesOf(record, id, p);
    }
    return static_cast<int>(spaceIds.size());
}

// Appends to the lists collectSpaces has cleared. The number returned is the running total of all
// records so far, not the count of this one.
int CRoomAnalysis::collectSpacesOf(ObjectId record, ObjectId owner, const Point3d& offset)
{
    ObjectPtr<host::db::BlockTableRecord> block(record);
    if (!block)
        return static_cast<int>(spaceIds.size());
    // The ids are copied out and the block is closed before any of its entities is opened.
    const std::vector<ObjectId> ids = block->entityIds();
    block.close();
    for (ObjectId id : ids) {
        AecDbSpace space;
        // Opening doubles as the type filter: whatever does not open as a space is skipped.
        if (!space.open(id))
            continue;
        spaceIds.push_back(id);
        offsetMap[id] = offset;
        ownerMap[id] = owner;
    }
    return static_cast<int>(spaceIds.size());
}

void CRoomAnalysis::convertSpaces()
{
    // Has to come first, because it fills `spaceIds`, `ownerMap` and `offsetMap`, which the loop
    // further down reads.
    if (collectSpaces() == 0) {
        AfxMessageBox(app::translate("Diese Zeichnung enthält keine Architektur-Räume."),
                      MB_ICONINFORMATION);
        return;
    }
    if (building::checkBuildingLayerMask() == 0)
        return;
    (void)checkDrawing();

    std::vector<ObjectId> all;
    std::vector<ObjectId> storeyIds;
    std::vector<ObjectId> roomIds;
    std::vector<ObjectId> shaftIds;
    building::CContourInput::collectContours(all, storeyIds, roomIds, shaftIds);
    bool eraseExisting = false;
    // The question comes up only when room contours exist. No keeps them beside the new ones,
    // Cancel ends the command; the answer is just noted here and carried out after the mapping
    // dialog.
    if (!roomIds.empty()) {
        const int answer =
            AfxMessageBox(app::translate("Sollen existierende Raumkonturen gelöscht werden?"),
                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        eraseExisting = answer == IDYES;
    }

    CWaitCursor wait;
    app::ModuleResourceScope resources;
    // The mapping is confirmed before anything changes: cancelling it leaves the drawing as it
    // was, the contours the user chose to replace included. The spaces of external references
    // are bound into this drawing, and so are their property-set definitions.
    ifc::CDlgRoomDataMapping dialog;
    if (const CString mapping = convSpacesReadMapping(); !mapping.IsEmpty())
        dialog.ReadMapping(mapping);
    dialog.m_database = host::db::workingDatabase();
    if (dialog.DoModal() != IDOK)
        return;

    if (eraseExisting) {
        for (ObjectId id : roomIds) {
            tvxDbContourArea area;
            // The label is known only through the contour's record, so it is looked up and deleted
            // before the contour itself goes.
            if (area.open(id) && !area.getLabelId().isNull())
                ElementLoeschen(area.getLabelId());
            ElementLoeschen(id);
        }
    }

    // Loaded once and shared by the labels of all the spaces.
    const ObjectId blockDef = BlockDefLoad(captureRoomLabelBlockPath(), CString());
    AecDictPropertySetDef dictionary;
    archlink::InitAecDict(dictionary, host::db::workingDatabase());
    building::CContourInput& input = building::CContourInput::instance();
    // Advances only when a room ends up without any name, so the generated names run on without
    // gaps over all spaces.
    int counter = 0;
    for (ObjectId spaceId : spaceIds) {
        AecDbSpace space;
        if (!space.open(spaceId))
            continue;
        const ObjectId owner = ownerMap[spaceId];
        // Zero for spaces of this drawing; for those of an external reference it moves the points
        // to where the reference is inserted.
        const Vector3d shift = offsetMap[spaceId].asVector();
        const std::vector<AecGeRing>& rings = space.baseProfile().rings();
        // Pairs a ring's index with the contour made from it, for finding the outer contour of
        // later rings. It starts empty for each space, so a hole cannot end up in another space's
        // contour.
        std::vector<std::pair<std::size_t, ObjectId>> made;
        for (std::size_t k = 0; k < rings.size(); ++k) {
            const std::vector<host::geom::Point2d>& vertices = rings[k].vertices();
            if (vertices.size() < 3)
                continue;
            std::vector<Point3d> points;
            points.reserve(vertices.size());
            for (const host::geom::Point2d& v : vertices)
                points.push_back(space.toWorld(v) + shift);
            ObjectId outer;
            // Searches only contours made earlier, the latest first, so an outer ring has to come
            // before the rings inside it. If ring 1 lies in ring 0, it becomes a hole of that
            // contour and is not recorded; a ring 2 inside both then also finds ring 0.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (rings[k].isContainedBy(rings[it->first])) {
                    outer = it->second;
                    break;
                }
            if (!outer.isNull()) {
                // A hole gets no contour, label or room data of its own.
                input.addHole(outer, points);
                continue;
            }
            const ObjectId area = input.createContourArea(1, points);
            if (area.isNull())
                continue;
            // Recorded before the label work, so that later rings still find this contour when one
            // of the steps below gives up.
            made.emplace_back(k, area);
            if (const CString layer = convSpacesLayer(owner, "RAUMKONT"); !layer.IsEmpty())
                tvxLayerUtil::setLayername(area, layer);
            building::CContour contour;
            // Read back from the drawing, because the label position is worked out from the
            // finished outline.
            if (!contour.load(area))
                continue;
            Point3d centre = contour.outline().getCenterPoint(true);
            // From here on a `continue` leaves the contour in the drawing, but without a label and
            // room data.
            if (centre == Point3d(0, 0, 0))
                continue;
            // Raises the label above the contour by five drawing units' worth: 0.005 for a
            // `drawingUnit` of 0.001.
            centre.z += 5.0 * drawingUnit;
            const CString labelLayer = convSpacesLayer(owner, "RAUMNR");
            if (!labelLayer.IsEmpty())
                (void)tvxLayerUtil::getLayerId(labelLayer, 7);
            const ObjectId label =
                insertCaptureRoomLabel(blockDef, centre, labelLayer, drawingUnit);
            if (label.isNull())
                continue;
            // Writes the link from contour to label. The deletion step above relies on it when a
            // later run replaces the contours.
            if (tvxDbContourArea record; record.open(area)) {
                record.setLabelId(label);
                record.write();
            }
            building::CRoomData data;
            AecDbPropertySet set;
            int property = -1;
            // Besides finding the row, a call opens `set` and puts the id into `property`. The
            // next call overwrites both, so each value has to be read before another key is looked
            // up.
            auto mapped = [&](const char* key) -> const ifc::tRoomProperty* {
                const ifc::tRoomProperty* row = dialog.FindRoomProperty(key);
                return row && findPropertyOfSpace(*row, space, set, dictionary, property) ? row
                                                                                          : nullptr;
            };
            if (mapped("RoomNr"))
                set.getAsString(property, data.m_roomNumber);
            // With a row for the name, three sources are tried in turn: the mapped text property,
            // the space's own name, then a numbered name starting with "Raum 1". Without a row the
            // name is left alone.
            if (dialog.FindRoomProperty("RoomName")) {
                if (mapped("RoomName"))
                    readPropertyString(set, property, data.m_roomName);
                if (data.m_roomName.IsEmpty())
                    data.m_roomName = space.name();
                if (data.m_roomName.IsEmpty())
                    data.m_roomName.Format(app::translate("Raum %d").GetString(), ++counter);
            }
            // Ties each mapping key to the field it fills, so the four values share one reading
            // loop.
            const struct {
                const char* key;
                double* field;
            } numbers[] = {{"HeatTemp", &data.m_heatingTemp},
                           {"CoolTemp", &data.m_coolingTemp},
                           {"HeatLoad", &data.m_heatingLoad},
                           {"CoolLoad", &data.m_coolingLoad}};
            for (const auto& n : numbers) {
                AecVariant value;
                double number = 0.0;
                // The order matters: `property` is valid only once mapped has succeeded. If any of
                // the three steps fails, the field keeps the value it had in the new room data.
                if (mapped(n.key) && set.getAt(property, value) &&
                    readPropertyNumber(value, number))
                    *n.field = number;
            }
            // Comes last, after all fields are filled, since the label receives the data as a
            // whole.
            data.writeToLabel(label);
        }
    }
    // Reached only when the dialog was confirmed, so a cancelled run leaves the stored mapping
    // unchanged.
    convSpacesStoreMapping(dialog);
}

void cmdConvSpaces()
{
    // A new context for each call, so nothing collected by an earlier command carries over.
    CRoomAnalysis context;
    context.convertSpaces();
}

} // namespace housedesk::rooms
