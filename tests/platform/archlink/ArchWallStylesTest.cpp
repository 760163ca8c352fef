// Wall styles with placed components in their dictionary, custom-geometry bodies of walls, arced
// walls, opening normals and curtain-wall layouts placed by a transformation: each kept in the
// drawing and read back equal from its DXF.
#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"
#include "platform/modeler/Modeler.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// The builder puts a wall style, two walls, a door and a curtain-wall layout into a drawing and
// hands back their ids; the checker opens the same objects through those ids and compares what
// they hold. The round-trip test runs the checker on the drawing just built and again on the one
// reopened from its file, so a failure in the second run alone points at saving or reading. The
// ids come from the first database and are carried into the reopened one by handle. The other
// tests stand apart and build their own small drawings.
struct ArchStylesMade {
    ObjectId style, standard, wall, arced, door, curtain;
};

// The order matters: the style has to be in the dictionary before the wall can take its id, and
// the wall has to be appended before the door can be anchored to it.
ArchStylesMade archStylesBuild(Database& db)
{
    ArchStylesMade made;
    AecDictWallStyle dictionary;
    EXPECT_TRUE(archlink::InitAecDict(dictionary, &db));
    made.standard = dictionary.getStandardWallStyle();
    AecDbWallStyle style;
    AecWallStyleComp plaster;
    plaster.setName("Putz");
    plaster.position().setWidth(15.0);
    // The total width is 15 + 240 = 255, so the outer face lies at -255 / 2 = -127.5 and the
    // plaster reaches from there to -112.5. The custom body below fills exactly this strip.
    plaster.position().setEdgeOffset(-127.5);
    plaster.position().bottomElevation().setElevationType(3);
    plaster.position().bottomElevation().setElevationOffset(-10.0);
    plaster.position().topElevation().setElevationType(3);
    plaster.position().topElevation().setElevationOffset(2790.0);
    // The material is the standard style's own id, an object known to be in the drawing, which
    // lets the checker see that the reference follows its target into the reopened drawing.
    plaster.setMaterialId(made.standard);
    // Component ids count from 1 in the order of adding, and the custom body below names the
    // plaster by this number.
    EXPECT_EQ(style.addComponent(plaster), 1);
    EXPECT_EQ(style.addComponent("Mauerwerk", 240.0), 2);
    EXPECT_EQ(dictionary.addNewRecord("Aussenwand_15_240", style), 0);
    // A name the dictionary holds already is not added again.
    AecDbWallStyle twin;
    EXPECT_EQ(dictionary.addNewRecord("Aussenwand_15_240", twin), 1);
    made.style = style.id();

    AecDbWall wall;
    EXPECT_TRUE(wall.set(Point3d(0, 0, 0), Point3d(5000, 0, 0), Vector3d::kZAxis));
    EXPECT_TRUE(wall.setInstanceWidth(255.0));
    EXPECT_TRUE(wall.setBaseHeight(2800.0));
    wall.setStyleId(made.style);
    made.wall = wall.append(&db);
    AecWallCustomGeometryBody body;
    body.setBody(
        AecModelerBody(modeler::Solid3d::box(Point3d(0, -127.5, 0), Point3d(5000, -112.5, 2800))));
    body.setComponentId(1);
    body.setOperationType(2);
    // The wall was appended before this call and nothing saves it afterwards, so adding the body
    // has to change the wall in the drawing itself.
    EXPECT_TRUE(wall.addCustomGeometryComponent(body));

    AecDbWall arced;
    // A quarter circle about the origin: radius 4000 from the x axis to 90 degrees ends at (0,
    // 4000, 0), the end point the checker expects.
    EXPECT_TRUE(arced.set(host::geom::CircArc3d(Point3d(0, 0, 0), Vector3d::kZAxis,
                                                Vector3d::kXAxis, 4000.0, 0.0, M_PI / 2),
                          Vector3d::kZAxis));
    EXPECT_TRUE(arced.setInstanceWidth(240.0));
    EXPECT_TRUE(arced.setBaseHeight(2500.0));
    made.arced = arced.append(&db);

    AecDbDoor door;
    EXPECT_TRUE(door.setWidth(900.0));
    EXPECT_TRUE(door.setHeight(2100.0));
    // The normal has length 3 here and is expected back as the unit vector (0, 1, 0).
    EXPECT_TRUE(door.setNormal(Vector3d(0, 3, 0)));
    door.setLocation(Point3d(1000, 0, 0));
    door.setAnchor(AecDbAnchorOpeningBaseToWall(made.wall));
    made.door = door.append(&db);

    AecDbCurtainWallLayout curtain;
    Vector3d x(0, 1, 0);
    host::geom::Matrix3d placement;
    // The layout's own x axis turns onto y and its y axis onto -x, a quarter turn about z, with
    // the origin moved to (100, 200, 0). The start point and direction follow from this; the
    // height stays unset so that the default is read back.
    placement.setCoordSystem(Point3d(100, 200, 0), x, Vector3d(-1, 0, 0), Vector3d::kZAxis);
    EXPECT_TRUE(curtain.transformBy(placement));
    EXPECT_TRUE(curtain.setLength(3000.0));
    made.curtain = curtain.append(&db);
    return made;
}

void archStylesExpect(Database& db, const ArchStylesMade& made)
{
    // An id belongs to one database, while the handle is kept in the file, so it finds the same
    // object in either drawing.
    auto in = [&](ObjectId id) { return db.getObjectId(id.handle()); };
    AecDictWallStyle dictionary;
    ASSERT_TRUE(archlink::InitAecDict(dictionary, &db));
    EXPECT_EQ(dictionary.getStandardWallStyle(), in(made.standard));
    ObjectId found;
    dictionary.getAt("Aussenwand_15_240", &found);
    EXPECT_EQ(found, in(made.style));
    AecDbWallStyle style;
    ASSERT_TRUE(style.open(found));
    ASSERT_EQ(style.numComponents(), 2);
    AecWallStyleComponent plaster;
    ASSERT_TRUE(style.getComponentAt(0, plaster));
    EXPECT_EQ(plaster.id, 1);
    EXPECT_EQ(plaster.width, 15.0);
    EXPECT_EQ(plaster.edgeOffset, -127.5);
    EXPECT_EQ(plaster.bottom.elevationType(), 3);
    EXPECT_EQ(plaster.bottom.elevationOffset(), -10.0);
    EXPECT_EQ(plaster.top.elevationOffset(), 2790.0);
    EXPECT_EQ(plaster.materialId, in(made.standard));
    EXPECT_EQ(style.components()[1].id, 2);
    EXPECT_TRUE(style.components()[1].materialId.isNull());

    AecDbWall wall;
    ASSERT_TRUE(wall.open(in(made.wall)));
    const auto bodies = wall.customGeometryComponents();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].componentId(), 1);
    EXPECT_EQ(bodies[0].operationType(), 2);
    EXPECT_NEAR(bodies[0].body().solid().volume(), 5000.0 * 15.0 * 2800.0, 1e-3);

    AecDbWall arced;
    ASSERT_TRUE(arced.open(in(made.arced)));
    EXPECT_EQ(arced.wallType(), AecDbWall::kCurved);
    ASSERT_TRUE(arced.arc().has_value());
    EXPECT_EQ(arced.arc()->radius(), 4000.0);
    EXPECT_TRUE(arced.endPoint().isEqualTo(Point3d(0, 4000, 0)));

    AecDbDoor door;
    ASSERT_TRUE(door.open(in(made.door)));
    EXPECT_TRUE(door.normal().isEqualTo(Vector3d(0, 1, 0)));

    AecDbCurtainWallLayout curtain;
    ASSERT_TRUE(curtain.open(in(made.curtain)));
    EXPECT_TRUE(curtain.startPoint().isEqualTo(Point3d(100, 200, 0)));
    EXPECT_TRUE(curtain.direction().isEqualTo(Vector3d(0, 1, 0)));
    EXPECT_EQ(curtain.length(), 3000.0);
    EXPECT_EQ(curtain.baseHeight(), AecDbCurtainWallLayout::kDefaultHeight);
}

} // namespace

TEST(ArchWallStyles, PlacedComponentsBodiesArcsNormalsAndLayoutsComeBackFromTheFile)
{
    win::test::TempDir dir;
    Database db;
    const ArchStylesMade made = archStylesBuild(db);
    archStylesExpect(db, made);
    std::unique_ptr<Database> reopened = host::dxf::test::saveAndReopen(db, dir.path() / "s.dxf");
    ASSERT_TRUE(reopened);
    archStylesExpect(*reopened, made);
}

TEST(ArchWallStyles, AStyleKeptWithoutPlacesReadsWithDefaultsAndAnErasedOneIsGone)
{
    Database db;
    // A record as styles were kept before they had places: names and widths only.
    AecDbWallStyle old;
    old.setName("Alt");
    old.addComponent("Beton", 200.0);
    const ObjectId id = old.save(&db);
    ASSERT_FALSE(id.isNull());
    {
        // Replaces what save wrote by a record with no edge offset and no material, for which
        // reading has to supply 0 and a null id. The scope closes the record before the style
        // opens it.
        host::db::ObjectPtr<host::db::XRecord> record(id, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(record);
        ASSERT_TRUE(
            record
                ->setData({host::db::TypedValue(1, "Alt"), host::db::TypedValue(90, 1),
                           host::db::TypedValue(3, "Beton"), host::db::TypedValue(40, 200.0)})
                .ok());
    }
    AecDbWallStyle read;
    ASSERT_TRUE(read.open(id));
    ASSERT_EQ(read.numComponents(), 1);
    EXPECT_EQ(read.components()[0].id, 1);
    EXPECT_EQ(read.components()[0].edgeOffset, 0.0);
    EXPECT_TRUE(read.components()[0].materialId.isNull());

    EXPECT_TRUE(AecDbWallStyle::erase(id));
    AecDictWallStyle dictionary;
    ASSERT_TRUE(archlink::InitAecDict(dictionary, &db));
    EXPECT_FALSE(dictionary.has("Alt"));
    EXPECT_FALSE(AecDbWallStyle().open(id));
    EXPECT_FALSE(AecDbWallStyle::erase(id));
}

TEST(ArchWallStyles, PropertyDefinitionsAreMadeOnTheirOwnAndListedByName)
{
    Database db;
    AecDbPropertySetDef definition;
    definition.setName("Raum");
    AecPropertyDef number;
    number.setName("Raumnummer");
    EXPECT_EQ(definition.addPropertyDef(number), 1);
    // Numbers start at 1 as for style components; a second definition of the same name is refused
    // with -1 and the count stays 1.
    EXPECT_EQ(definition.addPropertyDef(number), -1);
    ASSERT_EQ(definition.numPropertyDefs(), 1);
    AecPropertyDef read;
    ASSERT_TRUE(definition.getPropertyDefAt(0, read));
    EXPECT_EQ(read.name(), CString("Raumnummer"));
    EXPECT_EQ(read.type(), AecVariant::kBStr);
    EXPECT_FALSE(definition.getPropertyDefAt(1, read));
    ASSERT_FALSE(definition.save(&db).isNull());
    AecDictPropertySetDef dictionary;
    ASSERT_TRUE(archlink::InitAecDict(dictionary, &db));
    std::vector<CString> names;
    archlink::GetPropSetNames(dictionary, names);
    EXPECT_EQ(names, std::vector<CString>{CString("Raum")});
}
