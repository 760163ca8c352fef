// The building records of a room capture: project, building, sections, storeys, flats, rooms and
// their components in the drawing, and the same tree as project nodes for the calculation side.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/ProjektBaum.h"
#include "housedesk/rooms/RoomMarkers.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace housedesk::rooms {

using building::CGebaeudeStruktur;
using building::tBauteilFields;
using host::db::ObjectId;

namespace {

// Reads digits up to the first other character, so "12b" gives 12. The caller makes sure that the
// name begins with a digit.
int buildingRecordsLeadingNumber(const CString& name)
{
    return std::atoi(name.GetString());
}

// The four numbers have no fixed meaning here; it depends on the kind of part. Floors and ceilings
// pass 0, 0, area and net area, walls pass length, height, area and 0, and openings pass height,
// width, area and glazing. Note that height is second for a wall but first for an opening.
tBauteilFields buildingRecordsFields(const tFlaecheInfo& info, double v0, double v1, double v2,
                                     double v3, ObjectId object)
{
    tBauteilFields fields;
    fields.art = info.kind;
    fields.art2 = info.orientation;
    fields.values[0] = v0;
    fields.values[1] = v1;
    fields.values[2] = v2;
    fields.values[3] = v3;
    fields.name = info.name;
    // Only the first loop, the outer one, fits into the fields. Further loops of a floor or
    // ceiling are holes, which createRoomRecords turns into sub-components. A part without loops
    // keeps the empty default outline.
    if (info.outline.numLoops() > 0)
        fields.outline = info.outline.loops()[0];
    fields.closed = true;
    fields.normal = info.normal;
    fields.values2[0] = info.neighbourHeatingTemp;
    fields.values2[1] = info.neighbourCoolingTemp;
    fields.linkedId = object;
    fields.lastValue = info.adjacency;
    return fields;
}

// The framework storey of a capture storey; none when the drawing no longer knows it.
std::optional<tvxGeschossRecord> buildingRecordsStorey(const CString& key)
{
    return tvxGeschossManager::instance().getAtDictkuerzel(key);
}

} // namespace

// Orders flat names so that "2" comes before "10", which a plain text comparison would reverse.
// Names with the same leading number, such as "3a" and "3b", count as equivalent here, so their
// order is decided by the sort that uses this function.
bool compareFlatNames(const CString& a, const CString& b)
{
    const auto digit = [](const CString& s) {
        return !s.IsEmpty() && std::isdigit(static_cast<unsigned char>(s.GetString()[0])) != 0;
    };
    if (digit(a) && digit(b))
        return buildingRecordsLeadingNumber(a) < buildingRecordsLeadingNumber(b);
    // Reached as soon as one of the names does not begin with a digit. An empty name has no first
    // character to test; it lands here too and sorts before every other name.
    return std::string(a.GetString()) < std::string(b.GetString());
}

CRoomAnalysis::~CRoomAnalysis() = default;

// Sets the storey's sill height to the one that occurs most often among the openings of its rooms.
// CreateMarkers calls it before the storey records are written, because they take over the result.
void CRoomAnalysis::calcSillHeight(tGeschossInfo& storey)
{
    std::vector<double> values;
    std::vector<int> counts;
    // Openings whose sill height is zero or negative have no say. The remaining ones are collected
    // in two parallel lists: counts[i] belongs to values[i].
    for (int r : storey.roomIndices.items)
        for (const tBauteilInfo& wall : rooms[static_cast<std::size_t>(r)].walls.items)
            for (const tSubbauteilInfo& opening : wall.openings.items)
                if (opening.sillHeight > 0.0)
                    countValue(opening.sillHeight, values, counts, drawingUnit);
    std::size_t best = values.size();
    // An index equal to the size means that nothing has been chosen yet. The comparison is strict,
    // so on a tie the value met first stays: counts of 2, 5 and 5 choose index 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (best == values.size() || counts[i] > counts[best])
            best = i;
    // Without any counted opening the storey keeps the sill height it had before.
    if (best < values.size())
        storey.sillHeight = values[best];
}

// Makes the record and the project node of one room, followed by its floors, ceilings, walls and
// openings. The flat must already exist on both sides, as record and as node, since everything is
// hung below it.
void CRoomAnalysis::createRoomRecords(const tRaumInfo& room, const tGeschossInfo& storey,
                                      ObjectId flat, basekit::CNode* flatNode)
{
    // The sign is tested before the cast: a negative index turned into an unsigned number would
    // become huge. A room without a contour gets no records.
    if (room.contourIndex < 0 || static_cast<std::size_t>(room.contourIndex) >= contours.size())
        return;
    const building::CContour& contour = contours[static_cast<std::size_t>(room.contourIndex)];
    if (contour.type() == 2)
        return;
    tvxDbContourArea area;
    const auto framework = buildingRecordsStorey(storey.storeyKey);
    // Both conditions are tested before createRaum, so a room without an open contour area or a
    // known storey leaves nothing half made behind.
    if (!area.open(contour.areaId()) || !framework)
        return;

    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    CProjektBaum& tree = projectTree();
    const building::CRoomData& data = room.roomData;
    const ObjectId label = contour.getLabelId();
    const ObjectId id = structure.createRaum(flat, data.m_roomName, data.m_roomNumber,
                                             data.m_heatingTemp, data.m_coolingTemp);
    basekit::CNode* node = tree.addRaum(id, flatNode, storey, room, label);

    tvxGTecRaumRecord record;
    if (!record.open(id))
        return;
    // The framework's elevation is multiplied by drawingUnit to bring it to the unit of the
    // drawing: with a drawingUnit of 1000, an elevation of 2.5 becomes 2500. The room's own height
    // below is converted likewise, while the storey's clear height is taken unchanged.
    record.elevation = framework->elevation * drawingUnit;
    record.height =
        data.m_deviatingHeight != 0 ? data.m_roomHeight * drawingUnit : storey.clearHeight;
    record.netArea = room.netFloorArea;
    record.grossArea = room.grossFloorArea;
    record.netVolume = room.netVolume;
    record.grossVolume = room.grossVolume;
    record.labelId = label;
    // A room left out of the load calculation keeps its records but hands no components on.
    basekit::CNode* componentParent = data.m_notInLoadCalculation != 0 ? nullptr : node;

    // Starts from the children the record already has, since setChildIds is given the complete
    // list at the end. Starting with an empty list would drop them.
    std::vector<ObjectId> children = record.getChildIds();
    for (const tRaList<tFlaecheInfo>* list : {&room.floors, &room.ceilings}) {
        for (const tFlaecheInfo& surface : list->items) {
            const ObjectId component = structure.createRaumbauteil(
                id, buildingRecordsFields(surface, 0.0, 0.0, surface.area, surface.netArea, {}));
            if (componentParent)
                tree.addRaumbauteil(component, componentParent, surface);
            children.push_back(component);
            // Starts at 1 because loop 0 is already the outline of the component itself; a surface
            // with three loops yields two holes. A hole carries no measures, gets kind 0 and goes
            // into the drawing records only, without a node in the project tree.
            for (std::size_t h = 1; h < surface.outline.loops().size(); ++h) {
                tFlaecheInfo hole;
                hole.kind = 0;
                hole.orientation = surface.orientation;
                hole.name = surface.name;
                hole.normal = surface.normal;
                hole.adjacency = surface.adjacency;
                hole.outline.setKontur(surface.outline.loops()[h]);
                structure.createSubbauteil(component,
                                           buildingRecordsFields(hole, 0.0, 0.0, 0.0, 0.0, {}));
            }
        }
    }
    // Unlike floors and ceilings, walls and their openings carry the id of the drawing object they
    // come from. Where the room has no component parent, wallNode stays null, which keeps the
    // openings out of the tree as well.
    for (const tBauteilInfo& wall : room.walls.items) {
        const ObjectId component = structure.createRaumbauteil(
            id, buildingRecordsFields(wall, wall.length, wall.height, wall.area, 0.0, wall.wallId));
        basekit::CNode* wallNode =
            componentParent ? tree.addRaumbauteil(component, componentParent, wall) : nullptr;
        children.push_back(component);
        for (const tSubbauteilInfo& opening : wall.openings.items) {
            const ObjectId sub = structure.createSubbauteil(
                component, buildingRecordsFields(opening, opening.height, opening.width,
                                                 opening.area, opening.glazing, opening.openingId));
            if (wallNode)
                tree.addRaumbauteil(sub, wallNode, opening);
        }
    }
    // The list holds floors, ceilings and walls in this order. Openings and holes are missing from
    // it on purpose, as they were created below their own component and not below the room.
    record.setChildIds(children);
    record.write();
}

void CRoomAnalysis::CreateMarkers()
{
    // Rooms without a heating temperature are reported; the records are made all the same.
    for (const tRaumInfo& room : rooms.items) {
        // The message further down is tied to the label of the room's contour, so rooms without a
        // valid contour index have to be passed over first.
        if (room.contourIndex < 0 || static_cast<std::size_t>(room.contourIndex) >= contours.size())
            continue;
        // A temperature of exactly 0.0 counts as not entered. Rooms left out of the load
        // calculation need none and are not reported.
        if (room.roomData.m_heatingTemp == 0.0 && room.roomData.m_notInLoadCalculation == 0) {
            CString text;
            text.Format(app::translate("Es fehlt eine Temperaturangabe im Raum '%s'").GetString(),
                        room.roomData.m_roomName.GetString());
            report(text, 1, contours[static_cast<std::size_t>(room.contourIndex)].getLabelId());
        }
    }
    CalcRoomMarkers();
    CalcWallMarkers();

    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    CProjektBaum& tree = projectTree();
    tree.reset();
    // From here on drawing records and project nodes grow side by side: each create call returns
    // an id, and the matching add call puts it on a node. A parent therefore has to exist on both
    // sides before its children are made.
    const ObjectId project = structure.createProjekt(app::translate("Projekt"));
    basekit::CNode* root = tree.createRoot();
    const ObjectId building = structure.createGebaeude(project, app::translate("Gebäude"));
    basekit::CNode* buildingNode = tree.addGebaeude(building, root);
    // Counts storeys across all sections, not per section, so default flat names do not repeat: if
    // the first section uses "Wohnung 1" and "Wohnung 2", the next one goes on with "Wohnung 3".
    int k = 0;
    double groundArea = 0.0;
    double perimeter = 0.0;
    double usedGroundArea = 0.0;
    // A flag rather than a count: it becomes 1 as soon as one room carries a flat name of its own.
    int flats = 0;

    const std::vector<frame3d::tvxLayerPartsBaseRecord> frameworkStoreys =
        tvxGeschossManager::instance().getDict();
    for (std::size_t n = 0; n < sections.size(); ++n) {
        CString sectionName;
        sectionName.Format(app::translate("Bauabschnitt %d").GetString(), static_cast<int>(n + 1));
        const ObjectId section = structure.createBauabschnitt(building, sectionName);
        basekit::CNode* sectionNode = tree.addBauabschnitt(section, buildingNode);
        // All storeys of the section get their sill height in a pass of their own, before storey
        // records and storey nodes read it.
        for (int s : sections[n])
            calcSillHeight(storeys[static_cast<std::size_t>(s)]);

        // Every section lists every storey of the drawing.
        std::map<std::string, ObjectId> storeyRecords;
        for (const frame3d::tvxLayerPartsBaseRecord& entry : frameworkStoreys) {
            const auto record = buildingRecordsStorey(entry.getDictkuerzel());
            // A storey that the manager lists but does not return by key gets a record with an
            // empty name.
            const CString name = record ? record->getBezeichnung() : CString();
            storeyRecords[std::string(entry.getDictkuerzel().GetString())] =
                structure.createGeschoss(section, name);
        }

        for (int s : sections[n]) {
            tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
            const auto found = storeyRecords.find(std::string(storey.storeyKey.GetString()));
            // A captured storey whose key the framework does not list is left out together with
            // its rooms. It does not raise k either, so the numbering of default flats shows no
            // gap.
            if (found == storeyRecords.end())
                continue;
            const ObjectId storeyId = found->second;
            const auto framework = buildingRecordsStorey(storey.storeyKey);
            tvxGTecGeschossRecord storeyRecord;
            if (framework && storeyRecord.open(storeyId)) {
                storeyRecord.elevation = framework->elevation * drawingUnit;
                storeyRecord.clearHeight = storey.clearHeight;
                storeyRecord.slab = storey.slabThickness;
                storeyRecord.sill = storey.sillHeight;
                storeyRecord.levelNumber = storey.level;
                storeyRecord.write();
            }
            basekit::CNode* storeyNode = tree.addGeschoss(storeyId, sectionNode, storey);
            ++k;
            CString defaultFlat;
            defaultFlat.Format(app::translate("Wohnung %d").GetString(), k);
            // Both passes over the rooms use this function. They must agree on the name, because
            // the second pass finds the flat's record by it.
            const auto flatOf = [&](const tRaumInfo& room) {
                return room.roomData.m_flatName.IsEmpty() ? defaultFlat : room.roomData.m_flatName;
            };

            std::vector<CString> names;
            for (int r : storey.roomIndices.items) {
                const tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                // createRoomRecords makes nothing for contours of type 2. Naming a flat after such
                // a room could create a flat that stays empty.
                if (room.contourIndex >= 0 &&
                    contours[static_cast<std::size_t>(room.contourIndex)].type() == 2)
                    continue;
                const CString name = flatOf(room);
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
            // The names were gathered in the order of the rooms. The stable sort keeps that order
            // among names that compareFlatNames treats as equivalent.
            std::stable_sort(names.begin(), names.end(), compareFlatNames);
            std::map<std::string, std::pair<ObjectId, basekit::CNode*>> flatRecords;
            for (const CString& name : names) {
                const ObjectId flat = structure.createWohnung(storeyId, name);
                flatRecords[std::string(name.GetString())] = {flat,
                                                              tree.addWohnung(flat, storeyNode)};
            }

            for (int r : storey.roomIndices.items) {
                const tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                const auto flat = flatRecords.find(std::string(flatOf(room).GetString()));
                // A room skipped in the first pass may have a flat name that no other room uses;
                // the search then finds nothing and the room gets no records.
                if (flat != flatRecords.end())
                    createRoomRecords(room, storey, flat->second.first, flat->second.second);
                if (!room.roomData.m_flatName.IsEmpty())
                    flats = 1;
                bool onGround = false;
                for (const tFlaecheInfo& floor : room.floors.items) {
                    // Floors of kind 14 are the ones that count towards the ground area. Rooms
                    // with type code 8 are in the total but not in the used area: floors of 40 and
                    // 20, the second in such a room, give 60 and 40.
                    if (floor.kind != 14)
                        continue;
                    onGround = true;
                    groundArea += floor.area;
                    if (room.roomData.m_roomTypeCode != 8)
                        usedGroundArea += floor.area;
                }
                // The flag makes a room's contour count once, even if several of its floors are of
                // kind 14.
                if (onGround && room.contourIndex >= 0) {
                    for (const building::tKonturSegment& segment :
                         contours[static_cast<std::size_t>(room.contourIndex)].segments()) {
                        // The segment's key is an index into the walls; a negative or too large
                        // one belongs to no wall. Only segments at exterior walls add to the
                        // perimeter, so partitions between two rooms do not.
                        if (segment.key >= 0 &&
                            static_cast<std::size_t>(segment.key) < walls.size() &&
                            walls[static_cast<std::size_t>(segment.key)].exterior != 0)
                            perimeter += segment.value;
                    }
                }
            }
        }
    }

    // The project record was created first but is filled last, since area and perimeter are
    // complete only after all sections have been walked.
    tvxGTecProjektRecord projectRecord;
    if (projectRecord.open(project)) {
        projectRecord.setA(groundArea);
        projectRecord.setP(perimeter);
        projectRecord.write();
    }
    tree.addAllgProdaten(root, groundArea, perimeter, usedGroundArea);
    tree.takeOverCad2DKeys();
    tree.addBauteilTab();

    // The value is written in both cases, so a drawing without named flats also puts back a 1 left
    // by an earlier capture.
    if (auto* store = app::vars())
        store->make_set("GM_SHOW_APPARTMENTS", flats, 0);
}

} // namespace housedesk::rooms
