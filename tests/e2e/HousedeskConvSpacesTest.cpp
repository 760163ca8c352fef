// ConvSpaces run by a new user on an architect's drawing of two spaces with property sets: the
// room contours (a hole for the inner ring), their labels at the centre and the room data the
// mapping gives; cancelling the mapping leaves the drawing as it was, the room contour the user
// had agreed to replace included.
#include "tests/e2e/CadhostRun.h"

#include "platform/archlink/AecDbSpace.h"
#include "platform/archlink/AecInit.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;

// Wohnen (5 x 4 m with a 1 x 1 m column in it) at the origin with number, name and
// temperatures; a second space 3 x 4 m at x = 6000 with a number only and its summer
// temperature as a text.
void convSpacesE2eDrawing(const fs::path& path)
{
    host::db::Database db;
    ASSERT_TRUE(archlink::InitAec(&db, nullptr));
    AecDbPropertySetDef objects;
    objects.setName("SpaceObjects");
    objects.addProperty("Number", AecVariant::kBStr);
    const ObjectId objectsId = objects.save(&db);
    AecDbPropertySetDef rooms;
    rooms.setName("Raumattribute");
    rooms.addProperty("Raumname", AecVariant::kBStr);
    rooms.addProperty("Raumlufttemperatur Min. (Winter)", AecVariant::kR8);
    rooms.addProperty("Raumlufttemperatur Max. (Sommer)", AecVariant::kBStr);
    const ObjectId roomsId = rooms.save(&db);
    ASSERT_FALSE(objectsId.isNull());
    ASSERT_FALSE(roomsId.isNull());

    auto space = [&](const Point3d& at, std::vector<std::vector<Point2d>> rings) {
        AecDbSpace s;
        s.setLocation(at);
        AecGeProfile profile;
        for (auto& ring : rings)
            profile.addRing(AecGeRing(ring));
        s.setBaseProfile(profile);
        const ObjectId id = s.append(&db);
        EXPECT_FALSE(id.isNull());
        return id;
    };
    auto set = [&](ObjectId space, ObjectId definition, const char* name, const AecVariant& v) {
        AecDbPropertySet props;
        ASSERT_TRUE(props.open(AecDbPropertySet::getPropertySet(space, definition)) ||
                    props.open(AecDbPropertySet::addPropertySet(space, definition)));
        ASSERT_TRUE(props.setAt(props.propertyNameToId(name), v));
        ASSERT_TRUE(props.write());
    };
    const ObjectId living =
        space({0, 0, 0}, {{{0, 0}, {5000, 0}, {5000, 4000}, {0, 4000}},
                          {{2000, 1500}, {3000, 1500}, {3000, 2500}, {2000, 2500}}});
    set(living, objectsId, "Number", AecVariant::fromString("1.01"));
    set(living, roomsId, "Raumname", AecVariant::fromString("Wohnen"));
    set(living, roomsId, "Raumlufttemperatur Min. (Winter)", AecVariant::fromDouble(21.5));
    set(living, roomsId, "Raumlufttemperatur Max. (Sommer)", AecVariant::fromString("24"));
    const ObjectId other = space({6000, 0, 0}, {{{0, 0}, {3000, 0}, {3000, 4000}, {0, 4000}}});
    set(other, objectsId, "Number", AecVariant::fromString("1.02"));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct tConvSpacesE2eRoom {
    std::vector<tvxDbContourArea::Loop> loops;
    std::string layer;      // the contour's
    std::string labelLayer; // its label's
    std::map<std::string, std::string> label;
};

std::vector<tConvSpacesE2eRoom> convSpacesE2eRooms(const fs::path& path)
{
    std::vector<tConvSpacesE2eRoom> rooms;
    const auto drawing = e2e::readDrawing(path);
    EXPECT_NE(drawing, nullptr);
    if (!drawing)
        return rooms;
    ObjectPtr<host::db::BlockTableRecord> model(drawing->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        tvxDbContourArea area;
        if (!area.open(id) || area.getType() != tvxDbContourArea::kRoom)
            continue;
        tConvSpacesE2eRoom room;
        room.loops = area.loops();
        if (ObjectPtr<host::db::Entity> contour(id); contour)
            room.layer = contour->layer();
        if (ObjectPtr<host::db::BlockReference> label(area.getLabelId()); label) {
            room.labelLayer = label->layer();
            room.label["@position"] = std::to_string(label->position().x) + "," +
                                      std::to_string(label->position().y) + "," +
                                      std::to_string(label->position().z);
            for (ObjectId a : label->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                    room.label[attribute->tag()] = attribute->textString();
        }
        rooms.push_back(room);
    }
    return rooms;
}

TEST(HousedeskConvSpaces, SpacesBecomeRoomContoursWithTheirMappedRoomData)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "raeume.dxf";
    ASSERT_NO_FATAL_FAILURE(convSpacesE2eDrawing(input));
    const fs::path output = folder / "raeume-konturen.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "TvxMedien\nGewerk\nSanitär\n"
                             "#dialog CDlgRoomDataMapping | @describe= | OK\n"
                             "ConvSpaces\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The mapping as the user confirmed it: the default rows on the drawing's property sets.
    EXPECT_TRUE(result.hasLine("Dialog \"CDlgRoomDataMapping\" \"Raumangaben\""))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto rooms = convSpacesE2eRooms(output);
    ASSERT_EQ(rooms.size(), 2u);
    std::map<std::string, tConvSpacesE2eRoom> byNumber;
    for (const auto& room : rooms)
        byNumber[room.label.count("RNR") ? room.label.at("RNR") : ""] = room;
    ASSERT_EQ(byNumber.count("1.01"), 1u);
    ASSERT_EQ(byNumber.count("1.02"), 1u);
    const tConvSpacesE2eRoom& living = byNumber["1.01"];
    ASSERT_EQ(living.loops.size(), 2u); // the outline and the column's hole
    EXPECT_EQ(living.loops[0].size(), 4u);
    EXPECT_EQ(living.loops[1].size(), 4u);
    EXPECT_EQ(living.label.at("RNAME"), "Wohnen");
    EXPECT_EQ(living.label.at("TI"), "21.5°C");
    // A summer temperature given as a text leaves the default.
    EXPECT_EQ(living.label.at("TIKUEHL"), "25°C");
    const tConvSpacesE2eRoom& second = byNumber["1.02"];
    ASSERT_EQ(second.loops.size(), 1u);
    // No name property and no name of its own: counted over the command.
    EXPECT_EQ(second.label.at("RNAME"), "Raum 1");
    // Contours and labels on the building manager's trade, architecture, whatever trade is
    // active (sanitary here).
    for (const tConvSpacesE2eRoom* room : {&living, &second}) {
        EXPECT_EQ(room->layer, "EG_1_A_GR_RAUMKONT_$OHNE$");
        EXPECT_EQ(room->labelLayer, "EG_1_A_GR_RAUMNR_$OHNE$");
    }
    // The label stands at the centre of its room, 5 above the floor.
    EXPECT_EQ(second.label.at("@position"), "7500.000000,2000.000000,5.000000");
}

TEST(HousedeskConvSpaces, CancellingTheMappingChangesNothing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "raeume.dxf";
    ASSERT_NO_FATAL_FAILURE(convSpacesE2eDrawing(input));
    const fs::path output = folder / "raeume-abgebrochen.dxf";
    // The user draws a room first, agrees to replace the existing contours, then cancels the
    // mapping.
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "#dialog CDlgRoomData | Nr=9 | Bezeichnung=Flur | OK\n"
                             "InputRoomRectangle\n10000,0\n12000,4000\n11000,2000\n"
                             "#msgbox YES\n"
                             "#dialog CDlgRoomDataMapping | Abbrechen\n"
                             "ConvSpaces\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const auto rooms = convSpacesE2eRooms(output);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].label.at("RNR"), "9");
    EXPECT_EQ(rooms[0].label.at("RNAME"), "Flur");
}

} // namespace
