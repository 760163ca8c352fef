// FindRoomContour run by a new user on an architect's plan of walls: each click into a room
// draws the room contour along the inner wall faces and places its label; a click into a room
// whose walls leave a wide gap draws nothing, says so, and the prompt comes again; a label the user
// cancels takes its contour with it; a room closed by an arced wall gets a contour that follows
// the arc as chords.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/HousedeskHouse.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Room A 4 x 3 m; a building of 8 x 4 m parted by a partition in the middle of its long walls;
// a room whose left wall stops 1000 short of the top wall (more than 3 wall widths); a room whose
// south wall stands 30 higher than its three others.
void findRoomContourE2ePlan(const fs::path& path)
{
    host::db::Database db;
    ASSERT_TRUE(archlink::InitAec(&db, nullptr));
    auto ring = [&](double x0, double y0, double x1, double y1, double southZ) {
        e2e::roomSearchE2eWall(db, {x0, y0, southZ}, {x1, y0, southZ}, 240);
        e2e::roomSearchE2eWall(db, {x1, y0, 0}, {x1, y1, 0}, 240);
        e2e::roomSearchE2eWall(db, {x1, y1, 0}, {x0, y1, 0}, 240);
        e2e::roomSearchE2eWall(db, {x0, y1, 0}, {x0, y0, 0}, 240);
    };
    ring(0, 0, 4000, 3000, 0);
    ring(6000, 0, 14000, 4000, 0);
    e2e::roomSearchE2eWall(db, {10000, 0, 0}, {10000, 4000, 0}, 115);
    e2e::roomSearchE2eWall(db, {16000, 0, 0}, {20000, 0, 0}, 240);
    e2e::roomSearchE2eWall(db, {20000, 0, 0}, {20000, 3000, 0}, 240);
    e2e::roomSearchE2eWall(db, {20000, 3000, 0}, {16000, 3000, 0}, 240);
    e2e::roomSearchE2eWall(db, {16000, 0, 0}, {16000, 2000, 0}, 240);
    ring(22000, 0, 26000, 3000, 30);
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct tFindRoomContourE2eRoom {
    std::vector<std::string> corners;
    std::string labelName;
    std::string layer;
};

std::string findRoomContourE2ePoint(const Point3d& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f", p.x, p.y, p.z);
    return text;
}

std::vector<std::string> findRoomContourE2eCorners(std::initializer_list<Point3d> points)
{
    std::vector<std::string> out;
    for (const Point3d& p : points)
        out.push_back(findRoomContourE2ePoint(p));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HousedeskFindRoomContour, ClicksIntoRoomsDrawTheirContoursAlongTheInnerWallFaces)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "grundriss.dxf";
    ASSERT_NO_FATAL_FAILURE(findRoomContourE2ePlan(input));
    const fs::path output = folder / "grundriss-raeume.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Abstellraum | OK\n"
                             "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Büro | OK\n"
                             "#dialog CDlgRoomData | Nr=3 | Bezeichnung=Lager | OK\n"
                             "#dialog CDlgRoomData | Nr=4 | Abbrechen\n"
                             "#dialog CDlgRoomData | Nr=5 | Bezeichnung=Werkstatt | OK\n"
                             "FindRoomContour\n"
                             "2000,1500\n2000,1500\n"
                             "8000,2000\n8000,2000\n"
                             "12000,1000\n12000,1000\n"
                             "18000,1500\n"
                             "2000,1500\n2000,1500\n"
                             "24000,1500\n24000,1500\n"
                             "\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The open room asked again without drawing, saying why.
    EXPECT_TRUE(result.hasLine("Einen Punkt im Raum wählen: 18000,1500\n\nUm den gewählten Punkt "
                               "wurde kein geschlossener Raum gefunden.\n\nEinen Punkt im Raum "
                               "wählen: "))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::map<std::string, tFindRoomContourE2eRoom> rooms;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int contours = 0;
    for (ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (!area.open(id))
            continue;
        ++contours;
        EXPECT_EQ(area.getType(), tvxDbContourArea::kRoom);
        tFindRoomContourE2eRoom room;
        for (const Point3d& p : area.outline())
            room.corners.push_back(findRoomContourE2ePoint(p));
        std::sort(room.corners.begin(), room.corners.end());
        room.layer = ObjectPtr<host::db::Entity>(id)->layer();
        ObjectPtr<host::db::BlockReference> label(area.getLabelId());
        ASSERT_TRUE(label);
        for (ObjectId a : label->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a);
                attribute && attribute->tag() == "RNAME")
                room.labelName = attribute->textString();
        rooms[room.labelName] = room;
    }
    // Four rooms: the cancelled label took its contour along, the open room drew nothing.
    EXPECT_EQ(contours, 4);
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_EQ(rooms["Abstellraum"].corners,
              findRoomContourE2eCorners(
                  {{120, 120, 0}, {3880, 120, 0}, {3880, 2880, 0}, {120, 2880, 0}}));
    // The partition (115) parts the building: each click gives its own side only.
    EXPECT_EQ(rooms["Büro"].corners,
              findRoomContourE2eCorners(
                  {{6120, 120, 0}, {9942.5, 120, 0}, {9942.5, 3880, 0}, {6120, 3880, 0}}));
    EXPECT_EQ(rooms["Lager"].corners,
              findRoomContourE2eCorners(
                  {{10057.5, 120, 0}, {13880, 120, 0}, {13880, 3880, 0}, {10057.5, 3880, 0}}));
    // The south wall 30 higher: the contour lies at the height the other three walls share.
    EXPECT_EQ(rooms["Werkstatt"].corners,
              findRoomContourE2eCorners(
                  {{22120, 120, 0}, {25880, 120, 0}, {25880, 2880, 0}, {22120, 2880, 0}}));
    for (const auto& [name, room] : rooms)
        EXPECT_NE(room.layer.find("RAUMKONT"), std::string::npos) << name << " " << room.layer;
}

TEST(HousedeskFindRoomContour, ARoomUnderAnArcedWallFollowsTheArcAsChords)
{
    // An architect's plan: a room 4000 wide whose north wall is a half circle of radius 2000
    // about (30000, 3000), all walls 240 wide.
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "apsis.dxf";
    {
        host::db::Database db;
        ASSERT_TRUE(archlink::InitAec(&db, nullptr));
        e2e::roomSearchE2eWall(db, {28000, 0, 0}, {32000, 0, 0}, 240);
        e2e::roomSearchE2eWall(db, {32000, 0, 0}, {32000, 3000, 0}, 240);
        e2e::roomSearchE2eWall(db, {28000, 3000, 0}, {28000, 0, 0}, 240);
        AecDbWall arced;
        ASSERT_TRUE(arced.set(host::geom::CircArc3d({30000, 3000, 0}, {0, 0, 1}, {1, 0, 0}, 2000, 0,
                                                    std::numbers::pi),
                              {0, 0, 1}));
        ASSERT_TRUE(arced.setInstanceWidth(240));
        ASSERT_TRUE(arced.setBaseHeight(2550));
        ASSERT_FALSE(arced.append(&db).isNull());
        ASSERT_TRUE(host::dxf::writeDxfFile(db, input).ok());
    }
    const fs::path output = folder / "apsis-raum.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Apsis | OK\n"
                             "FindRoomContour\n"
                             "30000,1500\n30000,1500\n"
                             "\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<Point3d> outline;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (tvxDbContourArea area; area.open(id)) {
            ASSERT_TRUE(outline.empty()) << "one contour only";
            outline = area.outline();
        }
    // By hand: 12 chords of 15 degrees keep within 2000 (1 - cos 7.5) = 17.11 of the centre arc;
    // moved 120 inwards they meet 1862.890 / cos 7.5 = 1878.965 from the centre, and the east and
    // west faces meet the end chords 7.866 below y 3000. South, east, 12 chords, west: 15 corners.
    ASSERT_EQ(outline.size(), 15u);
    const Point3d centre(30000, 3000, 0);
    const auto has = [&](const Point3d& p) {
        return std::any_of(outline.begin(), outline.end(),
                           [&](const Point3d& q) { return q.distanceTo(p) < 0.05; });
    };
    EXPECT_TRUE(has({28120, 120, 0}));
    EXPECT_TRUE(has({31880, 120, 0}));
    EXPECT_TRUE(has({31880, 2992.134, 0}));
    EXPECT_TRUE(has({28120, 2992.134, 0}));
    for (int k = 1; k < 12; ++k) {
        const double a = k * std::numbers::pi / 12.0;
        EXPECT_TRUE(has({30000 + 1878.965 * std::cos(a), 3000 + 1878.965 * std::sin(a), 0})) << k;
    }
    // Along the arc every edge of the contour stays within 20 of the wall's inner face.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3d& p = outline[i];
        const Point3d& q = outline[(i + 1) % outline.size()];
        if (p.y < 2990 || q.y < 2990)
            continue;
        EXPECT_LE(1880.0 - (p + (q - p) * 0.5).distanceTo(centre), 20.0);
    }
}

} // namespace
