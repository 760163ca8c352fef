// The architect's house of two stacked storeys that the building manager's end-to-end runs work
// on: architecture walls, doors and windows, storey outlines, room contours and the room names as
// plain texts.
#pragma once

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecInit.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace e2e {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Builds the layer name from four parts, of which storey and component come from the caller and
// the other two are fixed. It returns a value, so it can't use ASSERT_TRUE, which expands to a
// plain return. A failed lookup marks the test as failed and hands back an empty name, and the run
// goes on.
inline CString roomSearchE2eLayer(host::db::Database& db, const char* storey, const char* component)
{
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
    const auto name = tvxFrameworkManager::instance().getLayername(parts, true, &db);
    EXPECT_TRUE(name.ok());
    return name ? *name : CString();
}

// Draws an axis-parallel rectangle flat at height z, running counterclockwise when x0 < x1 and y0
// < y1. The first corner isn't repeated at the end. Storey outlines and rooms both go to the
// RAUMKONT layer of their storey, so only the type tells them apart.
inline void roomSearchE2eContour(host::db::Database& db, tvxDbContourArea::EType type, double x0,
                                 double y0, double x1, double y1, double z, const char* storey)
{
    tvxDbContourArea area;
    area.setContour({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    area.setType(type);
    EXPECT_FALSE(area.append(&db, roomSearchE2eLayer(db, storey, "RAUMKONT")).isNull());
}

// The points are the ends of the wall's axis, and half the width lies on each side of it. The
// returned id is what openings are anchored to.
inline ObjectId roomSearchE2eWall(host::db::Database& db, const Point3d& from, const Point3d& to,
                                  double width)
{
    AecDbWall wall;
    EXPECT_TRUE(wall.set(from, to, {0, 0, 1}));
    EXPECT_TRUE(wall.setInstanceWidth(width));
    // With storeys 2750 apart, this height leaves 200 between the top of a ground floor wall and
    // the foot of the one above.
    EXPECT_TRUE(wall.setBaseHeight(2550));
    const ObjectId id = wall.append(&db);
    EXPECT_FALSE(id.isNull());
    return id;
}

// Serves doors and windows alike. The wall must already be in the database, because the opening is
// anchored by its id. The z of the location is the bottom edge: callers pass the floor height for
// doors and 900 more for windows.
template <typename Opening>
inline void roomSearchE2eOpening(host::db::Database& db, ObjectId wall, const Point3d& at,
                                 double width, double height)
{
    Opening opening;
    opening.setLocation(at);
    EXPECT_TRUE(opening.setWidth(width));
    EXPECT_TRUE(opening.setHeight(height));
    opening.setAnchor(AecDbAnchorOpeningBaseToWall(wall));
    EXPECT_FALSE(opening.append(&db).isNull());
}

// A failed ASSERT_TRUE leaves this helper only; the caller carries on with its next line.
inline void roomSearchE2eText(host::db::Database& db, const Point3d& at, const char* text)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    ASSERT_TRUE(space->appendEntity(std::make_unique<host::db::Text>(at, text, 250.0)));
}

// Outer walls 240 (axes 120 inside the outline 10 x 8 m), partitions 115. Ground floor: living
// room on the left of the partition x = 5000, kitchen and bath on the right, parted at y = 3000.
// Upper floor (2750): bedroom right of x = 4000, hall and child's room on the left, parted at
// y = 5000.
inline void roomSearchE2eWriteHouse(const std::filesystem::path& path)
{
    host::db::Database db;
    ASSERT_TRUE(archlink::InitAec(&db, nullptr));
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second, in bare braces, takes it over.
    for (const auto& [key, name] :
         {std::pair{"RAUMKONT", "Raumkonturen"}, {"RAUMNR", "Raumnummern"}})
        ASSERT_TRUE(FrameworkHelpers::appendKomponente(name, key, key, 7, 25, &db).ok());

    for (const auto& [storey, z] : {std::pair{"EG", 0.0}, {"OG1", 2750.0}}) {
        // The four axes form a closed loop, each wall starting where the one before ends. The ids
        // are kept for the openings below.
        const ObjectId south = roomSearchE2eWall(db, {120, 120, z}, {9880, 120, z}, 240);
        const ObjectId east = roomSearchE2eWall(db, {9880, 120, z}, {9880, 7880, z}, 240);
        const ObjectId north = roomSearchE2eWall(db, {9880, 7880, z}, {120, 7880, z}, 240);
        const ObjectId west = roomSearchE2eWall(db, {120, 7880, z}, {120, 120, z}, 240);
        roomSearchE2eOpening<AecDbWindow>(db, south, {1500, 120, z + 900}, 1500, 1250);
        roomSearchE2eOpening<AecDbWindow>(db, north, {7000, 7880, z + 900}, 1250, 1250);
        roomSearchE2eOpening<AecDbWindow>(db, west, {120, 5000, z + 900}, 1000, 1250);
        roomSearchE2eOpening<AecDbWindow>(db, east, {9880, 1000, z + 900}, 885, 1000);
        // The outline follows the outer faces: 120 - 120 = 0 and 9880 + 120 = 10000.
        roomSearchE2eContour(db, tvxDbContourArea::kStorey, 0, 0, 10000, 8000, z, storey);
        // The storey key is a char pointer, so it is made a string to compare the text and not the
        // addresses.
        if (std::string(storey) == "EG") {
            roomSearchE2eOpening<AecDbDoor>(db, south, {6000, 120, z}, 1010, 2135);
            // Partitions end on the axes of the walls they meet, not on their faces.
            const ObjectId middle = roomSearchE2eWall(db, {5000, 120, z}, {5000, 7880, z}, 115);
            const ObjectId bath = roomSearchE2eWall(db, {5000, 3000, z}, {9880, 3000, z}, 115);
            roomSearchE2eOpening<AecDbDoor>(db, middle, {5000, 5000, z}, 885, 2010);
            roomSearchE2eOpening<AecDbDoor>(db, bath, {7000, 3000, z}, 760, 2010);
            // Rooms are bounded by the inner wall faces: 120 + 120 = 240 at the outer wall, 5000 -
            // 57.5 = 4942.5 at the partition. That gives 4702.5 x 7520, the 35,36 m² written in
            // the room below. A changed wall or width needs both adjusted.
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 240, 240, 4942.5, 7760, z, storey);
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 5057.5, 3057.5, 9760, 7760, z,
                                 storey);
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 5057.5, 240, 9760, 2942.5, z, storey);
            roomSearchE2eText(db, {1500, 4000, z}, "Wohnen");
            roomSearchE2eText(db, {1500, 3500, z}, "35,36 m²");
            roomSearchE2eText(db, {6500, 5000, z}, "Küche");
            roomSearchE2eText(db, {6500, 1500, z}, "Bad");
            // Like the area text in the living room, this shares a room with its name but isn't
            // one.
            roomSearchE2eText(db, {6500, 1000, z}, "20°C");
            // A garden shed drawn as a room of the ground floor, outside the house.
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 12000, 0, 14000, 2500, z, storey);
        } else {
            const ObjectId middle = roomSearchE2eWall(db, {4000, 120, z}, {4000, 7880, z}, 115);
            const ObjectId hall = roomSearchE2eWall(db, {120, 5000, z}, {4000, 5000, z}, 115);
            roomSearchE2eOpening<AecDbDoor>(db, middle, {4000, 2000, z}, 885, 2010);
            roomSearchE2eOpening<AecDbDoor>(db, hall, {2000, 5000, z}, 885, 2010);
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 4057.5, 240, 9760, 7760, z, storey);
            // Drawn 40 mm above the floor: the capture lowers it.
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 240, 5057.5, 3942.5, 7760, z + 40,
                                 storey);
            roomSearchE2eContour(db, tvxDbContourArea::kRoom, 240, 240, 3942.5, 4942.5, z, storey);
            roomSearchE2eText(db, {6000, 4000, z}, "Schlafen");
            roomSearchE2eText(db, {1000, 6500, z}, "Kind 1");
            roomSearchE2eText(db, {1000, 2000, z}, "Flur");
        }
    }
    // The database is local, so the file is all that remains of the house. A failed assertion only
    // returns from this function, so a caller that needs the file must check for fatal failures
    // itself.
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

} // namespace e2e
