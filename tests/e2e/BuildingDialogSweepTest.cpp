// The building manager's dialogs swept field by field, as a new user types them in cadhost: the
// height of a roof-contour point, the room data's deviating room height, the wall generation's
// largest wall, the room search options and the north arrow; each field typed with a value other
// than its default and the drawing measured against it by hand: the contours and walls drawn, and
// the building records the room search keeps in the drawing.
//
// A new drawing's ground floor lies at 0, 2750 high with a slab of 200 (clear height 2550) and a
// floor build-up of 100.
#include "tests/e2e/DialogSweep.h"

#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LwPolyline.h"
#include "tests/housedesk/HousedeskTestDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

namespace building_sweep {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// The closed polylines of a layer (its name containing `layer`) as their world corners.
std::vector<std::vector<Point3d>> outlinesOn(const SweepDrawing& d, const std::string& layer)
{
    std::vector<std::vector<Point3d>> found;
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::LwPolyline> p(id);
            p && p->layer().find(layer) != std::string::npos) {
            std::vector<Point3d> corners;
            for (unsigned i = 0; i < p->numVerts(); ++i)
                corners.push_back(p->getPoint3dAt(i));
            found.push_back(corners);
        }
    return found;
}

// The boxes of the walls the wall generation made, on the ground floor's wall layer.
std::vector<host::geom::Extents3d> wallBoxes(const SweepDrawing& d)
{
    std::vector<host::geom::Extents3d> boxes;
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return boxes;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Entity> e(id);
            e && e->layer().find("_WÄNDE_") != std::string::npos)
            if (const auto box = e->getGeomExtents(); box.ok())
                boxes.push_back(box.value());
    return boxes;
}

std::string outlinesText(const std::vector<std::vector<Point3d>>& outlines)
{
    std::ostringstream out;
    for (const auto& o : outlines) {
        for (const Point3d& p : o)
            out << p.x << "," << p.y << "," << p.z << " ";
        out << "\n";
    }
    return out.str();
}

// A storey outline of the ground floor and two rooms inside outer walls of 175, a partition of
// 240 between them: rooms 175..4055 and 4295..8175 by 175..3175.
const std::string kTwoRooms = "InputStoreyContour\n0,0\n8350,0\n8350,3350\n0,3350\nSchließen\n"
                              "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | OK\n"
                              "InputRoomRectangle\n175,175\n4055,3175\n2000,1500\n"
                              "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Lager | OK\n"
                              "InputRoomRectangle\n4295,175\n8175,3175\n6000,1500\n";

// The one room's records after a room search over a storey outline of 4240 x 3240 with its
// walls of 240 made, the room inside them 240..4000 by 240..3000.
std::string walledRoomSearch(const std::string& roomData, const std::string& before = "")
{
    return before +
           "InputStoreyContour\n0,0\n4240,0\n4240,3240\n0,3240\nSchließen\n"
           "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | " +
           roomData +
           "OK\nInputRoomRectangle\n240,240\n4000,3000\n2000,1500\n"
           "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\nRoomSearch\n";
}

struct Records {
    std::vector<tvxGTecRaumRecord> rooms;
    std::vector<tvxGTecRaumbauteilRecord> parts;
};

Records recordsOf(const SweepDrawing& d)
{
    Records r;
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return r;
    for (const auto& record : housedesk::test::housedeskTestBuildingRecords(db.get()))
        if (const auto* room = dynamic_cast<const tvxGTecRaumRecord*>(record.get()))
            r.rooms.push_back(*room);
        else if (const auto* part = dynamic_cast<const tvxGTecRaumbauteilRecord*>(record.get());
                 part && part->kind() == tvxGTecKind::Raumbauteil)
            r.parts.push_back(*part);
    return r;
}

std::string partsText(const Records& r)
{
    std::ostringstream out;
    for (const auto& p : r.parts)
        out << p.getName().GetString() << " art " << p.art << " art2 " << p.art2 << " values "
            << p.values[0] << " " << p.values[1] << " " << p.values[2] << " " << p.values[3]
            << " last " << p.lastValue << " temps " << p.values2[0] << " " << p.values2[1]
            << " normal " << p.normal.x << "," << p.normal.y << "," << p.normal.z << "\n";
    return out.str();
}

const SweepRow kRows[] = {
    // The contour point dialog's "Absolute Höhe" 3000, 3000 and 4500 at the first three corners
    // of a roof over 0,0 .. 8000,6000 (default the relative height): the south eaves at 3000,
    // the north side at 4500, the fourth corner in their plane.
    {"KonturpunktAbsoluteHoehe",
     "#dialog CDlgContourPoint | AbsoluteHoehe=1 | Absolut=3000 | OK\n"
     "#dialog CDlgContourPoint | AbsoluteHoehe=1 | Absolut=3000 | OK\n"
     "#dialog CDlgContourPoint | AbsoluteHoehe=1 | Absolut=4500 | OK\n"
     "InputRoofContour\n0,0\n8000,0\n8000,6000\n0,6000,0\nSchließen\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto roofs = outlinesOn(d, "_DACHKONT_");
         ASSERT_EQ(roofs.size(), 1u) << outlinesText(outlinesOn(d, ""));
         ASSERT_EQ(roofs[0].size(), 4u) << outlinesText(roofs);
         const Point3d corners[] = {
             {0, 0, 3000}, {8000, 0, 3000}, {8000, 6000, 4500}, {0, 6000, 4500}};
         for (int i = 0; i < 4; ++i)
             expectAt(roofs[0][i], corners[i], "roof corner " + std::to_string(i));
     }},
    // The wall generation's "maximale Wandstärke" 200 (default 800): the outer walls of 175 are
    // made, the partition of 240 between the rooms is not.
    {"WaendeMaxWandstaerke",
     kTwoRooms + "#dialog CDlgCreateWalls | AlleGeschosse=1 | MaxWandstaerke=200 | Generieren\n"
                 "CreateWalls\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto walls = wallBoxes(d);
         EXPECT_EQ(walls.size(), 6u) << "the outer walls, split at the partition's ends";
         for (const auto& box : walls)
             EXPECT_FALSE(box.minPoint().x > 4054 && box.maxPoint().x < 4296)
                 << "a partition wall from " << box.minPoint().x << " to " << box.maxPoint().x;
     }},
    // The room data's "abweichende Raumhöhe" 2400 (default: the storey's clear height 2550):
    // the room search keeps the room 2400 high, its volume 3760 x 2760 x 2400.
    {"RaumdatenRaumhoehe", walledRoomSearch("AbweichendeRaumhoehe=1 | Raumhoehe=2400 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Records r = recordsOf(d);
         ASSERT_EQ(r.rooms.size(), 1u);
         EXPECT_NEAR(r.rooms[0].height, 2400, 1e-6);
     }},
    // The north arrow's "Altgrad" 90: north points along +x. The room's walls get their compass
    // orientation from it.
    {"NordpfeilAltgrad", walledRoomSearch("", "#desktop DlgGebaeudeNordpfeil | Altgrad=90\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         // A wall component's normal points into the room; its compass code (1 N, 3 O, 5 S,
         // 7 W) is that of the side it faces out to: with north along +x the east wall (facing
         // +x) is N, the north wall (facing +y) W, the west wall S, the south wall O.
         const Records r = recordsOf(d);
         std::map<std::pair<int, int>, int> codes;
         for (const auto& p : r.parts)
             if (p.art == 3)
                 codes[{static_cast<int>(std::lround(p.normal.x)),
                        static_cast<int>(std::lround(p.normal.y))}] = p.art2;
         const std::map<std::pair<int, int>, int> expected = {
             {{-1, 0}, 1}, {{0, -1}, 7}, {{1, 0}, 5}, {{0, 1}, 3}};
         EXPECT_EQ(codes, expected) << partsText(r);
     }},
    // The room search options' "Wenn Bauteile an andere Wohnung angrenzend sind, dann annehmen,
    // dass die Wohnung beheizt ist" off (default on): the partition between two rooms of the
    // flats A and B counts as next to an unheated flat (code 8), not a heated room (3).
    {"RaumsucheWohnungBeheizt",
     "#dialog CDlgRoomSearchOptions | WohnungBeheizt=0 | OK\n#desktop press bnRoomSearchOptions\n"
     "InputStoreyContour\n0,0\n8350,0\n8350,3350\n0,3350\nSchließen\n"
     "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | Wohnung=A | OK\n"
     "InputRoomRectangle\n175,175\n4055,3175\n2000,1500\n"
     "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Büro | Wohnung=B | OK\n"
     "InputRoomRectangle\n4295,175\n8175,3175\n6000,1500\n"
     "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\nRoomSearch\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Records r = recordsOf(d);
         std::vector<int> codes;
         for (const auto& p : r.parts)
             if (p.art == 7) // an inner wall
                 codes.push_back(p.lastValue);
         EXPECT_EQ(codes, (std::vector<int>{8, 8})) << "the partition seen from each room\n"
                                                    << partsText(r);
     }},
};

class BuildingDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(BuildingDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "building-sweep");
}

INSTANTIATE_TEST_SUITE_P(Gebaeude, BuildingDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kGebaeudeTable =
    e2e::tables::addTable("Gebaeude", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace building_sweep
