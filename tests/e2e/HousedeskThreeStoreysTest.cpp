// A house of three storeys taken up by a new user: the basement and the ground floor imported from
// an architect's IFC file (the ground floor's walls with their axes on a face, running over the
// corners and standing on the slab 150 above the floor), the upper storey added, outlined and
// given the rooms of an L-shaped flat, whose walls CreateWalls makes. RoomSearch gives each room
// its net and gross area and its walls as counted by hand; FindRoomContour, run on each storey in
// turn, finds every room of it along its walls' inner faces, on the storey's floor.
#include "tests/e2e/CadhostRun.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

const fs::path kThreeStoreysHouse =
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/dreigeschosshaus.ifc";

// The house imported, the storeys set as a planner sets them (the ground floor reaching up to
// the upper storey, which the file's walls do not reach), the upper storey's outline and rooms
// drawn and its walls made; saved to `plan`, then captured by RoomSearch and saved to `captured`.
std::string threeStoreysPlanScript(const fs::path& source, const fs::path& plan,
                                   const fs::path& captured)
{
    return "#desktop press IFCImport\n"
           "#dialog CDlgIFCImport | Datei=" +
           source.string() +
           " | OK\n"
           "#dialog CDlgRoomDataMapping | OK\n"
           "#dialog CDlgIfcImportSuccessful | Nein\n"
           "TvxGeschosse\nKote\nErdgeschoss\n0\n2900\n"
           "TvxGeschosse\nNeu\nObergeschoss\n2900\n2600\n"
           "TvxGeschosse\nAktuell\nObergeschoss\n"
           // The upper storey is an L: the whole width in the south, a wing of 4 m in the west.
           "InputStoreyContour\n0,0\n10000,0\n10000,5000\n4000,5000\n4000,8000\n0,8000\n"
           "Schließen\n"
           // Outer walls 240, partitions 115: the parents' room in the L's corner, the bedroom
           // east of it, the child's room in the wing.
           "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Eltern | OK\n"
           "InputRoomRectangle\n240,240\n3942.5,4942.5\n2000,2500\n"
           "#dialog CDlgRoomData | Nr=1.02 | Bezeichnung=Schlafen | OK\n"
           "InputRoomRectangle\n4057.5,240\n9760,4760\n7000,2500\n"
           "#dialog CDlgRoomData | Nr=1.03 | Bezeichnung=Kind | OK\n"
           "InputRoomRectangle\n240,5057.5\n3760,7760\n2000,6500\n"
           "#dialog CDlgCreateWalls | Geschosse=Obergeschoss=1 | Generieren\n"
           "CreateWalls\n"
           "#save " +
           plan.string() + "\nRoomSearch\n#save " + captured.string() + "\n";
}

// The contour areas of a type on a storey's layers, by their outlines.
std::vector<std::vector<Point3d>> threeStoreysAreas(host::db::Database* drawing, int type,
                                                    const std::string& storeyKey,
                                                    const std::string& labelled = {})
{
    std::vector<std::vector<Point3d>> out;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    for (const ObjectId id : ids) {
        tvxDbContourArea area;
        if (!area.open(id) || area.getType() != type)
            continue;
        ObjectPtr<host::db::Entity> entity(id);
        frame3d::LayerNameParts parts;
        if (!entity ||
            !tvxFrameworkManager::instance().deComposeLayername(CString(entity->layer()), parts,
                                                                drawing) ||
            frame3d::partOf(parts, frame3d::LayerPart::Geschoss).str() != storeyKey)
            continue;
        if (!labelled.empty()) {
            // Only the rooms whose label number begins so.
            ObjectPtr<host::db::BlockReference> label(area.getLabelId());
            bool ours = false;
            if (label)
                for (const ObjectId a : label->attributeIds())
                    if (ObjectPtr<host::db::Attribute> attribute(a);
                        attribute && attribute->tag() == "RNR")
                        ours = attribute->textString().rfind(labelled, 0) == 0;
            if (!ours)
                continue;
        }
        out.push_back(area.outline());
    }
    return out;
}

// The corners of an outline without the points lying on a straight run, as sorted "x,y,z" texts.
std::vector<std::string> threeStoreysCorners(const std::vector<Point3d>& outline)
{
    std::vector<std::string> out;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point3d& a = outline[(i + n - 1) % n];
        const Point3d& p = outline[i];
        const Point3d& b = outline[(i + 1) % n];
        const double cross = (p.x - a.x) * (b.y - p.y) - (p.y - a.y) * (b.x - p.x);
        if (std::abs(cross) < 1e-6 * (a.distanceTo(p) * p.distanceTo(b) + 1.0))
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f", p.x, p.y, p.z);
        out.emplace_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> threeStoreysCorners(std::initializer_list<Point3d> points)
{
    return threeStoreysCorners(std::vector<Point3d>(points));
}

TEST(HousedeskThreeStoreys, RoomSearchAndFindRoomContourTakeEveryRoomOfEveryStoreyByHand)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path source = folder / "dreigeschosshaus.ifc";
    fs::copy_file(kThreeStoreysHouse, source);
    const fs::path plan = folder / "plan.dxf";
    const fs::path captured = folder / "erfasst.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), threeStoreysPlanScript(source, plan, captured), {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // By hand, net between the wall faces, gross up to the partitions' middles and the outer
    // walls' outer faces (the house is 10 x 8 m round them). Basement: walls 300 on axes in their
    // middle, partition 240 on x = 5000: 4580 x 7400 net, 5000 x 8000 gross each. Ground floor:
    // outer walls 300 whose axes lie on their outer faces, partitions 115 with their axes on
    // their west face (x 5000 .. 5115) and south face (y 4000 .. 4115): living room 4700 x 7400
    // net, 5057.5 x 8000 gross; bath 4585 x 3700 net, 4942.5 x 4057.5 gross; kitchen 4585 x 3585
    // net, 4942.5 x 3942.5 gross, each with its four walls, the outer ones among them. Upper
    // storey (outer walls 240 and partitions 115 as CreateWalls makes them from the rooms):
    // parents 3702.5 x 4702.5 net, 4000 x 5000 gross, its walls the two outer ones, the two
    // partitions and the 62.5 of the outer wall at the L's inner corner that its corner reaches
    // (that wall's body covers x 3880 .. on y 4760 .. 5000); bedroom 5702.5 x 4520 net,
    // 6000 x 5000 gross; child's room 3520 x 2702.5 net, 4000 x 3000 gross.
    EXPECT_TRUE(result.hasLine("Kellergeschoss:\n"
                               "  Keller West: 33.89 m² netto, 40.00 m² brutto, 4 Wände\n"
                               "  Keller Ost: 33.89 m² netto, 40.00 m² brutto, 4 Wände\n"
                               "Erdgeschoss:\n"
                               "  Wohnen: 34.78 m² netto, 40.46 m² brutto, 4 Wände\n"
                               "  Bad: 16.96 m² netto, 20.05 m² brutto, 4 Wände\n"
                               "  Küche: 16.44 m² netto, 19.49 m² brutto, 4 Wände\n"
                               "Obergeschoss:\n"
                               "  Eltern: 17.41 m² netto, 20.00 m² brutto, 5 Wände\n"
                               "  Schlafen: 25.78 m² netto, 30.00 m² brutto, 4 Wände\n"
                               "  Kind: 9.51 m² netto, 12.00 m² brutto, 4 Wände\n"
                               "Erfasste Räume: 8\n"))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(plan), "");
    EXPECT_EQ(e2e::independentCheck(captured), "");

    // The imported storeys' outlines run round the walls' outer faces: the rectangle of the
    // house, also where the ground floor's walls run over their corners into each other.
    const auto planned = e2e::readDrawing(plan);
    ASSERT_TRUE(planned);
    for (const char* storey : {"KG", "EG"}) {
        SCOPED_TRACE(storey);
        const auto outlines = threeStoreysAreas(planned.get(), tvxDbContourArea::kStorey, storey);
        ASSERT_EQ(outlines.size(), 1u);
        const double z = std::string(storey) == "KG" ? -2600.0 : 0.0;
        EXPECT_EQ(threeStoreysCorners(outlines[0]),
                  threeStoreysCorners({{0, 0, z}, {10000, 0, z}, {10000, 8000, z}, {0, 8000, z}}));
    }
    // CreateWalls made the upper storey's walls.
    int walls = 0;
    {
        ObjectPtr<host::db::BlockTableRecord> space(planned->modelSpaceId());
        for (const ObjectId id : space->entityIds())
            if (AecDbWall wall; wall.open(id) && std::abs(wall.startPoint().z - 2900.0) < 1e-6)
                ++walls;
    }
    EXPECT_GT(walls, 0);

    // FindRoomContour on each storey in turn, one click into each room and its label there.
    const fs::path found = folder / "gefunden.dxf";
    const struct {
        const char* storey;
        const char* key;
        double z;
        std::vector<Point3d> clicks;
    } storeys[] = {
        {"Kellergeschoss", "KG", -2600, {{2500, 4000, 0}, {7500, 4000, 0}}},
        {"Erdgeschoss", "EG", 0, {{2500, 4000, 0}, {7500, 2000, 0}, {7500, 6000, 0}}},
        {"Obergeschoss", "OBE", 2900, {{2000, 2500, 0}, {7000, 2500, 0}, {2000, 6500, 0}}},
    };
    std::string script;
    int n = 0;
    for (const auto& s : storeys) {
        script += std::string("TvxGeschosse\nAktuell\n") + s.storey + "\nFindRoomContour\n";
        for (const Point3d& p : s.clicks) {
            char text[64];
            std::snprintf(text, sizeof text, "%g,%g\n", p.x, p.y);
            script = "#dialog CDlgRoomData | Nr=F" + std::to_string(++n) + " | OK\n" + script;
            script += std::string(text) + text;
        }
        script += "\n";
    }
    e2e::TempFolder home2;
    const e2e::CadhostResult clicked = e2e::runCadhostFresh(
        folder, home2.path(), script + "#save " + found.string() + "\n", {"-i", plan.string()});
    ASSERT_EQ(clicked.status, 0) << clicked.transcript << clicked.errors;
    EXPECT_FALSE(clicked.hasLine("kein geschlossener Raum")) << clicked.transcript;
    e2e::checkDrawingAndPicture(found, "dreigeschosshaus_raeume.png");

    // By hand: the inner faces of each room's walls, on its storey's floor. The parents' room
    // loses the corner that the two outer walls meeting end to end at the L's inner corner
    // cover (their bodies' cleaned corner reaches to (3760, 4760)).
    const auto drawing = e2e::readDrawing(found);
    ASSERT_TRUE(drawing);
    const std::map<std::string, std::vector<std::vector<std::string>>> expected{
        {"KG",
         {threeStoreysCorners(
              {{300, 300, -2600}, {4880, 300, -2600}, {4880, 7700, -2600}, {300, 7700, -2600}}),
          threeStoreysCorners(
              {{5120, 300, -2600}, {9700, 300, -2600}, {9700, 7700, -2600}, {5120, 7700, -2600}})}},
        {"EG",
         {threeStoreysCorners({{300, 300, 0}, {5000, 300, 0}, {5000, 7700, 0}, {300, 7700, 0}}),
          threeStoreysCorners({{5115, 300, 0}, {9700, 300, 0}, {9700, 4000, 0}, {5115, 4000, 0}}),
          threeStoreysCorners(
              {{5115, 4115, 0}, {9700, 4115, 0}, {9700, 7700, 0}, {5115, 7700, 0}})}},
        {"OBE",
         {threeStoreysCorners({{240, 240, 2900},
                               {3942.5, 240, 2900},
                               {3942.5, 4760, 2900},
                               {3760, 4760, 2900},
                               {3760, 4942.5, 2900},
                               {240, 4942.5, 2900}}),
          threeStoreysCorners(
              {{4057.5, 240, 2900}, {9760, 240, 2900}, {9760, 4760, 2900}, {4057.5, 4760, 2900}}),
          threeStoreysCorners(
              {{240, 5057.5, 2900}, {3760, 5057.5, 2900}, {3760, 7760, 2900}, {240, 7760, 2900}})}},
    };
    for (const auto& s : storeys) {
        SCOPED_TRACE(s.storey);
        std::vector<std::vector<std::string>> rooms;
        for (const auto& outline :
             threeStoreysAreas(drawing.get(), tvxDbContourArea::kRoom, s.key, "F"))
            rooms.push_back(threeStoreysCorners(outline));
        std::vector<std::vector<std::string>> wanted = expected.at(s.key);
        std::sort(rooms.begin(), rooms.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(rooms, wanted);
    }
}

} // namespace
