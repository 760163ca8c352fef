// Architecture walls: their faces and sections, and their life in a DXF file as an outline with
// the wall's definition behind it.
#include "platform/host/db/ArchWall.h"

#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace host::db {
namespace {

using geom::Point3d;

// Tests the geometry of a straight wall and its passage through a DXF file. Base line, width and
// justification determine two faces, base height and wall height bound the sections, and a mirror
// must move the faces with the image. On saving, the wall becomes a polyline outline that carries
// its definition as extended data; on reading, that definition turns the outline back into a wall.
// If the definition does not hold up, the polyline and its data stay as they are.
TEST(ArchWall, FacesFollowTheJustification)
{
    // A wall 240 wide along X from (0, 0) to (3000, 0): its left face is the one at +Y.
    const struct {
        // leftY and rightY are the expected Y of each face. Centred, the width of 240 splits into
        // +120 and -120; otherwise one face lies on the base line and the other a full width away.
        const char* name;
        ArchWall::Justify justify;
        double leftY;
        double rightY;
    } rows[] = {
        {"centred", ArchWall::Justify::Center, 120, -120},
        {"base line on the left face", ArchWall::Justify::Left, 0, -240},
        {"base line on the right face", ArchWall::Justify::Right, 240, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ArchWall wall(Point3d(0, 0, 0), Point3d(3000, 0, 0), 240, 2500, row.justify);
        // Index 0 is the left face and 1 the right one; both run from the wall's start to its end.
        const auto faces = wall.faces();
        EXPECT_TRUE(faces[0].startPoint().isEqualTo(Point3d(0, row.leftY, 0)));
        EXPECT_TRUE(faces[0].endPoint().isEqualTo(Point3d(3000, row.leftY, 0)));
        EXPECT_TRUE(faces[1].startPoint().isEqualTo(Point3d(0, row.rightY, 0)));
        EXPECT_TRUE(faces[1].endPoint().isEqualTo(Point3d(3000, row.rightY, 0)));
    }
}

TEST(ArchWall, SectionOnlyWithinItsHeight)
{
    const ArchWall wall(Point3d(0, 0, 100), Point3d(0, 2000, 100), 200, 2500);
    // The wall stands from 100 to 100 + 2500 = 2600. The base height gives a section, but the top
    // height does not.
    EXPECT_FALSE(wall.sectionAt(50).has_value());
    EXPECT_FALSE(wall.sectionAt(2600).has_value());
    const auto section = wall.sectionAt(100);
    ASSERT_TRUE(section.has_value());
    // Along +Y the left face lies at -X: the outline runs (-100,0) (-100,2000) (100,2000) (100,0).
    EXPECT_TRUE((*section)[0].startPoint().isEqualTo(Point3d(-100, 0, 100)));
    // Edge 1 crosses the far end of the wall, and edge 3 returns to the point where edge 0 began,
    // closing the outline.
    EXPECT_TRUE((*section)[1].endPoint().isEqualTo(Point3d(100, 2000, 100)));
    EXPECT_TRUE((*section)[3].endPoint().isEqualTo(Point3d(-100, 0, 100)));
}

TEST(ArchWall, MirrorKeepsTheFacesWhereTheImageHasThem)
{
    ArchWall wall(Point3d(0, 0, 0), Point3d(3000, 0, 0), 240, 2500, ArchWall::Justify::Left);
    // Mirrored about the X axis: the face at y 0 stays, the one at -240 goes to +240.
    geom::Matrix3d mirror;
    // Only Y changes sign. The base line lies on the X axis and maps onto itself, so moving its
    // end points alone would leave the body at -240; the side it lies on has to change as well.
    mirror(1, 1) = -1.0;
    ASSERT_TRUE(wall.transformBy(mirror));
    const auto faces = wall.faces();
    // The larger and smaller Y are compared because the test leaves open which face is the left
    // one after mirroring.
    EXPECT_NEAR(std::max(faces[0].startPoint().y, faces[1].startPoint().y), 240, 1e-9);
    EXPECT_NEAR(std::min(faces[0].startPoint().y, faces[1].startPoint().y), 0, 1e-9);
}

TEST(ArchWall, SurvivesSaveAndReopenAsAnOutlineOtherProgramsShow)
{
    Database db;
    // Registered first, because extended data for an unknown application is refused.
    ASSERT_TRUE(db.registerApp("OTHER_APP"));
    auto made = std::make_unique<ArchWall>(Point3d(500, 200, 0), Point3d(500, 4200, 0), 175, 2750,
                                           ArchWall::Justify::Right);
    made->setColorIndex(3);
    const auto id = db.appendToModelSpace(std::move(made));
    ASSERT_TRUE(id.ok());
    {
        // The inner scope ends this write access before the drawing is saved.
        ObjectPtr<ArchWall> wall(*id, OpenMode::ForWrite);
        ASSERT_TRUE(wall.ok());
        ASSERT_TRUE(wall->setXData({TypedValue(1001, "OTHER_APP"), TypedValue(1000, "kept")}));
    }

    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tvx_archwall_" + std::to_string(::getpid()) + ".dxf");
    // Other programs read an outline standing at the wall's height.
    const std::string text = host::dxf::writeDxfString(db);
    EXPECT_NE(text.find("LWPOLYLINE"), std::string::npos);
    // Looks for the name as an entity type, right after group code 0. The bare text may well
    // occur, since the definition behind the outline carries it as a string.
    EXPECT_EQ(text.find("\n  0\nAEC_WALL"), std::string::npos);
    auto reopened = host::dxf::test::saveAndReopen(db, path);
    ASSERT_TRUE(reopened);
    ObjectPtr<BlockTableRecord> space(reopened->modelSpaceId());
    ASSERT_TRUE(space.ok());
    int walls = 0;
    for (const ObjectId e : space->entityIds()) {
        // Opening as ArchWall fails for entities of another type, which are skipped. The count
        // after the loop ensures that the checks inside ran for exactly one wall.
        ObjectPtr<ArchWall> wall(e);
        if (!wall.ok())
            continue;
        ++walls;
        EXPECT_EQ(wall->start(), Point3d(500, 200, 0));
        EXPECT_EQ(wall->end(), Point3d(500, 4200, 0));
        EXPECT_DOUBLE_EQ(wall->width(), 175);
        EXPECT_DOUBLE_EQ(wall->height(), 2750);
        EXPECT_EQ(wall->justify(), ArchWall::Justify::Right);
        EXPECT_EQ(wall->colorIndex(), 3);
        const ResultBuffer other = wall->xData("OTHER_APP");
        ASSERT_EQ(other.size(), 2u);
        EXPECT_EQ(other[1].asString(), "kept");
        // The definition is the wall's own, not extended data it carries.
        EXPECT_FALSE(wall->hasXData(kArchWallApp));
    }
    EXPECT_EQ(walls, 1);
    std::filesystem::remove(path);
}

TEST(ArchWall, OutlineWithAnUnsoundDefinitionStaysAnOutline)
{
    // A width of -5: the outline is kept as it came, its extended data with it.
    const std::string entity =
        "0\nLWPOLYLINE\n5\n60\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n"
        "10\n0\n20\n0\n10\n100\n20\n0\n1001\nTVX_AECWALL\n1000\nAEC_WALL\n1010\n0\n1020\n0\n"
        "1030\n0\n1011\n100\n1021\n0\n1031\n0\n1041\n-5\n1040\n2500\n1070\n1\n";
    // A minimal file: the APPID table registers the application that the outline's 1001 group
    // names, and the ENTITIES section holds just the outline.
    const std::string text =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
        "0\nAPPID\n5\n3\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\n"
        "TVX_AECWALL\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
        entity + "0\nENDSEC\n0\nEOF\n";
    auto db = host::dxf::readDxfString(text);
    ASSERT_TRUE(db.ok()) << db.error().message;
    ObjectPtr<BlockTableRecord> space((*db)->modelSpaceId());
    ASSERT_TRUE(space.ok());
    // The refused definition neither drops the entity nor adds a second one beside it.
    ASSERT_EQ(space->entityIds().size(), 1u);
    ObjectPtr<LwPolyline> outline(space->entityIds().front());
    ASSERT_TRUE(outline.ok());
    // A restored wall does not show this data; here it must remain, as the polyline still carries
    // it.
    EXPECT_TRUE(outline->hasXData(kArchWallApp));
}

} // namespace
} // namespace host::db
