// Spaces and roofs of small IFC files as room and roof contours with their holes and property
// sets; the storey lookups (wall elevations, the storey of an object, the snap onto a storey),
// slab faces, property values and room-data tags; the conversion of a storey with a wall, a
// room and a roof slab, with the room-data mapping answered.
#include "housedesk/ifc/CDlgRoomDataMapping.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace housedesk::ifc {
namespace {

using host::geom::Point3d;

// A project in millimetres: site, building, the storeys "EG" at 0 and "OG" at 3000, and the
// elements the caller gives with their containment.
std::string spacesProject(const std::string& model)
{
    return "ISO-10303-21;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'Haus',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
           "#4=IFCSITE('s',$,'Grundstück',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'Haus A',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           "#6=IFCBUILDINGSTOREY('g',$,'EG',$,$,#52,$,$,.ELEMENT.,0.);\n"
           "#9=IFCBUILDINGSTOREY('o',$,'OG',$,$,#55,$,$,.ELEMENT.,3000.);\n"
           "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#9));\n"
           "#50=IFCCARTESIANPOINT((0.,0.,0.));\n#51=IFCAXIS2PLACEMENT3D(#50,$,$);\n"
           "#52=IFCLOCALPLACEMENT($,#51);\n#53=IFCCARTESIANPOINT((0.,0.,3000.));\n"
           "#54=IFCAXIS2PLACEMENT3D(#53,$,$);\n#55=IFCLOCALPLACEMENT($,#54);\n"
           "#56=IFCDIRECTION((0.,0.,1.));\n#57=IFCAXIS2PLACEMENT2D(#58,$);\n"
           "#58=IFCCARTESIANPOINT((0.,0.));\n" +
           model + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A closed polyline of the corners (x, y) given, numbered from `first`.
std::string spacesPolyline(int first, const std::vector<std::pair<double, double>>& corners)
{
    std::string out;
    std::string refs;
    int n = first;
    for (const auto& [x, y] : corners) {
        out += "#" + std::to_string(n) + "=IFCCARTESIANPOINT((" + std::to_string(x) + "," +
               std::to_string(y) + "));\n";
        refs += "#" + std::to_string(n) + ",";
        ++n;
    }
    refs += "#" + std::to_string(first);
    return out + "#" + std::to_string(n) + "=IFCPOLYLINE((" + refs + "));\n";
}

// A room 4000 x 3000 with a 1000 x 1000 shaft left out of it, as a swept profile with a void,
// 2500 high, standing on the storey EG; its number, name and one property set.
const std::string kSpacesRoom =
    spacesPolyline(100, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}) +
    spacesPolyline(110, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}) +
    "#120=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#104,(#114));\n"
    "#121=IFCEXTRUDEDAREASOLID(#120,#51,#56,2500.);\n"
    "#122=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#121));\n"
    "#123=IFCPRODUCTDEFINITIONSHAPE($,$,(#122));\n"
    "#124=IFCLOCALPLACEMENT(#52,#51);\n"
    "#125=IFCSPACE('r',$,'1.01',$,$,#124,#123,'Wohnen',.ELEMENT.,.INTERNAL.,$);\n"
    "#126=IFCPROPERTYSINGLEVALUE('Temperatur',$,IFCREAL(21.),$);\n"
    "#127=IFCPROPERTYSINGLEVALUE('Nutzung',$,$,$);\n"
    "#128=IFCPROPERTYENUMERATEDVALUE('Art',$,(.A.),$);\n"
    "#129=IFCPROPERTYSET('ps',$,'Raumdaten',$,(#126,#127,#128));\n"
    "#130=IFCRELDEFINESBYPROPERTIES('d',$,$,$,(#125),#129);\n";

// A flat roof slab 6000 x 5000, 200 thick, on the storey OG.
const std::string kSpacesRoof =
    spacesPolyline(140, {{0, 0}, {6000, 0}, {6000, 5000}, {0, 5000}}) +
    "#150=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#144);\n"
    "#151=IFCEXTRUDEDAREASOLID(#150,#51,#56,200.);\n"
    "#152=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#151));\n"
    "#153=IFCPRODUCTDEFINITIONSHAPE($,$,(#152));\n#154=IFCLOCALPLACEMENT(#55,#51);\n"
    "#155=IFCSLAB('d',$,'Dach',$,$,#154,#153,$,.ROOF.);\n";

// A wall 5000 long along X, 240 thick and 3000 high, with its axis, on the storey EG.
const std::string kSpacesWall =
    "#160=IFCCARTESIANPOINT((2500.,0.));\n#161=IFCAXIS2PLACEMENT2D(#160,$);\n"
    "#162=IFCRECTANGLEPROFILEDEF(.AREA.,$,#161,5000.,240.);\n"
    "#163=IFCEXTRUDEDAREASOLID(#162,#51,#56,3000.);\n"
    "#164=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#163));\n"
    "#165=IFCCARTESIANPOINT((0.,0.));\n#166=IFCCARTESIANPOINT((5000.,0.));\n"
    "#167=IFCPOLYLINE((#165,#166));\n"
    "#168=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#167));\n"
    "#169=IFCPRODUCTDEFINITIONSHAPE($,$,(#168,#164));\n#170=IFCLOCALPLACEMENT(#52,#51);\n"
    "#171=IFCWALLSTANDARDCASE('w',$,'Wand',$,$,#170,#169,$);\n";

std::unique_ptr<CIfcImporter> spacesImporter(const std::string& model)
{
    auto importer = std::make_unique<CIfcImporter>();
    std::string message;
    EXPECT_TRUE(importer->loadText(spacesProject(model), message)) << message;
    importer->attachDatabase(std::make_unique<host::db::Database>());
    EXPECT_TRUE(importer->scanStructure());
    EXPECT_EQ(importer->setLengthScale(), "");
    return importer;
}

TEST(IfcSpaces, ARoomProfileWithAVoidGivesItsOutlineAndTheCoplanarHole)
{
    auto importer = spacesImporter(kSpacesRoom);
    std::vector<IfcObjFace> outer;
    std::vector<IfcObjFace> inner;
    ASSERT_TRUE(importer->spaceFaces("#125", outer, inner));
    ASSERT_EQ(outer.size(), 1u);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_GE(outer.front().points.size(), 4u);
    for (const Point3d& p : outer.front().points)
        EXPECT_NEAR(p.z, 0.0, 1e-9);

    // The room number and name come first as "Standard"; of the attached set only the single
    // values, the unset one with "$".
    std::vector<ifcPropertySet> sets;
    ASSERT_TRUE(importer->roomPropertySets("#125", sets));
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "Standard");
    EXPECT_EQ(CIfcImporter::findPropertyValue("Raumnummer", "Standard", sets), "1.01");
    EXPECT_EQ(CIfcImporter::findPropertyValue("Raumname", "Standard", sets), "Wohnen");
    EXPECT_EQ(sets[1].name, "Raumdaten");
    ASSERT_EQ(sets[1].properties.size(), 2u);
    EXPECT_EQ(CIfcImporter::findPropertyValue("Temperatur", "Raumdaten", sets), "21.");
    EXPECT_EQ(CIfcImporter::findPropertyValue("Nutzung", "Raumdaten", sets), "$");
    EXPECT_EQ(CIfcImporter::findPropertyValue("Art", "Raumdaten", sets), "");
    EXPECT_EQ(CIfcImporter::findPropertyValue("Temperatur", "Pset_Fehlt", sets), "");
}

TEST(IfcSpaces, TheKindOfASpaceDecidesWhetherItGivesFaces)
{
    // "$" is an element as the structure scan takes it; a partial space is none.
    for (const auto& [composition, faces] :
         {std::pair{".ELEMENT.", true}, std::pair{"$", true}, std::pair{".PARTIAL.", false}}) {
        SCOPED_TRACE(composition);
        std::string room = kSpacesRoom;
        room.replace(room.find(".ELEMENT.,.INTERNAL."), 9, composition);
        auto importer = spacesImporter(room);
        std::vector<IfcObjFace> outer;
        std::vector<IfcObjFace> inner;
        EXPECT_EQ(importer->spaceFaces("#125", outer, inner), faces);
    }
}

TEST(IfcSpaces, AFootprintSpaceGivesItsCurveAndAHoleElsewhereIsDropped)
{
    const std::string footprint =
        spacesPolyline(100, {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}}) +
        "#122=IFCSHAPEREPRESENTATION($,'FootPrint','GeometricCurveSet',(#180));\n"
        "#180=IFCGEOMETRICCURVESET((#104));\n"
        "#123=IFCPRODUCTDEFINITIONSHAPE($,$,(#122));\n#124=IFCLOCALPLACEMENT(#52,#51);\n"
        "#125=IFCSPACE('r',$,$,'Flur',$,#124,#123,$,.ELEMENT.,.INTERNAL.,$);\n";
    auto importer = spacesImporter(footprint);
    std::vector<IfcObjFace> outer;
    std::vector<IfcObjFace> inner;
    ASSERT_TRUE(importer->spaceFaces("#125", outer, inner));
    ASSERT_EQ(outer.size(), 1u);
    // Without a name the description is the room number.
    std::vector<ifcPropertySet> sets;
    importer->roomPropertySets("#125", sets);
    EXPECT_EQ(CIfcImporter::findPropertyValue("Raumnummer", "Standard", sets), "Flur");

    // A hole 10 higher (a ceiling opening) is not one of the contour; one in its plane is.
    const IfcObjFace hole{{{500, 500, 10}, {1000, 500, 10}, {1000, 1000, 10}, {500, 1000, 10}}};
    IfcObjFace level = hole;
    for (Point3d& p : level.points)
        p.z = 0;
    // The closing point that repeats the first is dropped.
    IfcObjFace closed = outer.front();
    closed.points.push_back(closed.points.front());
    const ObjectId contour = importer->createRoomContour(closed, {hole, level});
    ASSERT_FALSE(contour.isNull());
    tvxDbContourArea area;
    ASSERT_TRUE(area.open(contour));
    EXPECT_EQ(area.getType(), tvxDbContourArea::kRoom);
    ASSERT_EQ(area.loops().size(), 2u);
    EXPECT_EQ(area.loops()[0].size(),
              outer.front().points.size() -
                  (outer.front().points.front().isEqualTo(outer.front().points.back()) ? 1 : 0));
    EXPECT_DOUBLE_EQ(area.loops()[1][0].z, 0.0);
}

TEST(IfcSpaces, StoreyLookups)
{
    CIfcImporter importer;
    importer.attachDatabase(std::make_unique<host::db::Database>());
    importer.recordStorey(0, "EG");
    importer.recordStorey(3000, "OG");
    importer.noteWall(0, 3000, 5000);
    importer.noteWall(3000, 3000, 5000);
    ASSERT_TRUE(importer.finishStoreyElevations());
    ASSERT_TRUE(importer.buildStoreyTable());
    host::db::Database* db = importer.database();
    const auto storey = [&](int number) {
        return tvxGeschossManager::instance().getAtNummer(number, db).value();
    };
    // An object reaching the floor above belongs to it when nearer to it; the top storey, with
    // none above, keeps what stands on it.
    const struct {
        double z, height;
        int given, chosen;
    } choices[] = {{2900, 300, 0, 1},
                   {2900, 50, 0, 0},
                   {1000, 2500, 0, 0},
                   {3000, 3000, 1, 1},
                   {5900, 500, 1, 1}};
    for (const auto& row : choices) {
        SCOPED_TRACE(row.z);
        const auto chosen = importer.chooseStorey(row.z, row.height, storey(row.given));
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->number, row.chosen);
    }
    // The nearest storey elevation, the first of equally near ones; none for one on a storey.
    // The building's top (6000) is no storey.
    const struct {
        double z;
        bool moved;
        double dz;
    } snaps[] = {{1500, true, -1500},
                 {3005, true, -5},
                 {3000, false, 0},
                 {-20, true, 20},
                 {5900, true, -2900}};
    for (const auto& row : snaps) {
        SCOPED_TRACE(row.z);
        host::geom::Matrix3d move;
        EXPECT_EQ(importer.snapToStoreyElevation(row.z, move), row.moved);
        if (row.moved) {
            EXPECT_DOUBLE_EQ(Point3d(0, 0, row.z).transformBy(move).z, row.z + row.dz);
        }
    }

    // A wall of OG standing at EG's level moves there with a warning; a wall of EG at OG's
    // level stays on EG, and that level now names EG.
    EXPECT_EQ(importer.checkWallStorey(0.0, 2800, "OG", "#7", ObjectId()), "EG");
    EXPECT_EQ(importer.logLines().back(), "WARNUNG: Z-Koordinate von Wand #7 ist bereits dem "
                                          "Geschoss \"EG\" zugeordnet. Geschosstabelle prüfen.");
    EXPECT_EQ(importer.report().back().text, "Z-Koordinate der Wand ist bereits dem Geschoss "
                                             "\"EG\" zugeordnet. Geschosstabelle prüfen.");
    EXPECT_EQ(importer.checkWallStorey(3000.0, 2800, "EG", "#8", ObjectId()), "EG");
    EXPECT_EQ(importer.storeyNameByElevation().at(3000.0), "EG");
}

TEST(IfcSpaces, SlabFacesTakeTheLowerOfParallelFaces)
{
    CIfcImporter importer;
    const auto square = [](double z) {
        return IfcObjFace{{{0, 0, z}, {1000, 0, z}, {1000, 1000, z}, {0, 1000, z}}};
    };
    const IfcObjFace side{{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 200}, {0, 0, 200}}};
    std::vector<IfcObjFace> faces;
    ASSERT_TRUE(importer.findSlabFaces({square(200), side, square(0)}, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_DOUBLE_EQ(faces.front().points.front().z, 0.0);
    faces.clear();
    EXPECT_FALSE(importer.findSlabFaces({side}, faces));
    EXPECT_TRUE(faces.empty());
    // A pitched slab, 45 degrees, 200 thick: the lower of its two slanted faces; beside a
    // horizontal face the slanted ones give nothing.
    const auto slope = [](double z) {
        return IfcObjFace{{{0, 0, z}, {1000, 0, z}, {1000, 1000, z + 1000}, {0, 1000, z + 1000}}};
    };
    faces.clear();
    ASSERT_TRUE(importer.findSlabFaces({slope(283), side, slope(0)}, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_DOUBLE_EQ(faces.front().points.front().z, 0.0);
    faces.clear();
    ASSERT_TRUE(importer.findSlabFaces({slope(0), slope(283), square(500)}, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_DOUBLE_EQ(faces.front().points.front().z, 500.0);
    faces.clear();
    // A face of one point pair spans no plane: logged, and the others still count.
    ASSERT_TRUE(importer.findSlabFaces({IfcObjFace{{{0, 0, 0}, {1, 1, 1}}}, square(50)}, faces));
    EXPECT_EQ(importer.logLines().front(), "FEHLER: FlächeMitPunkten kann nicht zur Ebene "
                                           "umgewandelt werden. SlabFace nicht gefunden.");
}

TEST(IfcSpaces, ATriangulatedSlabGivesEachLowerTriangleOnceFacingUp)
{
    // A pitched slab 200 thick as a brep exporters write it: its top and its bottom two triangles
    // each, the bottom ones turned outwards (facing down), and a slanted end.
    CIfcImporter importer;
    const auto at = [](double x, double y, double z) { return Point3d(x, y, z + y); };
    const std::vector<IfcObjFace> polygons{
        {{at(0, 0, 283), at(1000, 0, 283), at(1000, 1000, 283)}},
        {{at(0, 0, 283), at(1000, 1000, 283), at(0, 1000, 283)}},
        {{at(0, 0, 0), at(1000, 1000, 0), at(1000, 0, 0)}},
        {{at(0, 0, 0), at(0, 1000, 0), at(1000, 1000, 0)}},
        {{at(0, 0, 0), at(1000, 0, 0), at(1000, 0, 283), at(0, 0, 283)}},
    };
    std::vector<IfcObjFace> faces;
    ASSERT_TRUE(importer.findSlabFaces(polygons, faces));
    ASSERT_EQ(faces.size(), 2u);
    for (const IfcObjFace& face : faces) {
        ASSERT_EQ(face.points.size(), 3u);
        const host::geom::Vector3d normal =
            (face.points[1] - face.points[0]).crossProduct(face.points[2] - face.points[0]);
        EXPECT_GT(normal.z, 0.0);
        for (const Point3d& p : face.points)
            EXPECT_DOUBLE_EQ(p.z, p.y);
    }
    EXPECT_NE(faces[0].points, faces[1].points);
}

TEST(IfcSpaces, RoomDataTagsOfTheMappingTargets)
{
    const std::pair<const char*, const char*> rows[] = {
        {"RoomNr", "RNR"},       {"RoomName", "RNAME"},      {"HeatTemp", "TI"},
        {"CoolTemp", "TIKUEHL"}, {"HeatLoad", "RHEATLOAD+"}, {"CoolLoad", "RCOOLLOAD+"},
        {"roomnr", nullptr},     {"Raum", nullptr},
    };
    for (const auto& [target, tag] : rows) {
        CString name(target);
        EXPECT_EQ(roomDataTagOf(name), tag != nullptr) << target;
        EXPECT_EQ(name, CString(tag != nullptr ? tag : target));
    }
}

TEST(IfcSpaces, PropertySetsAreDeclaredWithTheirValuesOnceEach)
{
    auto importer = spacesImporter(kSpacesRoom);
    importer->keepRoomPropertySets(ObjectId(), {{"Raumdaten", {{"Nutzung", "'Büro'"}}}});
    std::vector<ifcPropertySet> second{{"Raumdaten", {{"Nutzung", "'Büro'"}}},
                                       {"Raumdaten", {{"Nutzung", "'Lager'"}}}};
    // A second room under another contour id.
    importer->keepRoomPropertySets(importer->database()->modelSpaceId(), second);
    CDlgRoomDataMapping dialog;
    importer->declarePropertySets(dialog);
    CString examples;
    ASSERT_TRUE(dialog.getExampleValues("Raumdaten|Nutzung", examples));
    EXPECT_EQ(examples, "<Büro|Büro|Büro><Lager|Lager|Lager>");
    EXPECT_FALSE(dialog.getExampleValues("Raumdaten|Fehlt", examples));
}

TEST(IfcSpaces, AStoreyWithAWallARoomAndARoofBecomesContoursWithTheMappedLabel)
{
    const std::string model = kSpacesRoom + kSpacesRoof + kSpacesWall +
                              "#190=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#171,#125),#6);\n"
                              "#191=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#155),#9);\n";
    auto importer = spacesImporter(model);
    // The mapping dialog: the room number from "Standard", the heating temperature from the
    // file's own set.
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    host::app::uiDriver().queueDialogAnswer(
        {"CDlgRoomDataMapping", {{"Grid", "2,1=Raumdaten"}, {"Grid", "2,2=Temperatur"}}, "OK"});
    EXPECT_TRUE(importer->convertModel()) << importer->getMessage();
    EXPECT_EQ(importer->getMessage(), "");
    // The roof storey OG lies at the top of the building, which the wall of 3000 sets: the top
    // closes EG, and OG is no storey of its own.
    EXPECT_EQ(importer->storeyElevations(), (std::vector<double>{0.0, 3000.0}));

    int walls = 0;
    std::vector<tvxDbContourArea> rooms;
    std::vector<tvxDbContourArea> roofs;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(importer->database()->modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (AecDbWall wall; wall.open(id))
            ++walls;
        else if (area.open(id) && area.getType() == tvxDbContourArea::kRoom)
            rooms.push_back(area);
        else if (area.open(id) && area.getType() == tvxDbContourArea::kRoof)
            roofs.push_back(area);
    }
    space.close();
    EXPECT_EQ(walls, 1);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms.front().loops().size(), 2u);
    ASSERT_EQ(roofs.size(), 1u);
    EXPECT_DOUBLE_EQ(roofs.front().outline().front().z, 3000.0);
    EXPECT_TRUE(importer->notImportedTexts().empty());
    const CString mapping = TARVEXVARS(importer->database()).getString("RoomDataMapping", 0);
    EXPECT_NE(mapping.Find("HeatTemp:"), -1) << mapping.str();
    EXPECT_NE(mapping.Find(":Raumdaten:Temperatur"), -1) << mapping.str();
}

TEST(IfcSpaces, OnlyEscapeStopsTheConversion)
{
    const std::string model =
        kSpacesWall + "#190=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#171),#6);\n";
    {
        // Another key pressed and let go does not stop it.
        auto importer = spacesImporter(model);
        win::postKeyPress('A');
        EXPECT_TRUE(importer->convertModel());
        MSG left;
        EXPECT_EQ(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE), FALSE);
    }
    {
        auto importer = spacesImporter(model);
        win::postKeyPress(VK_ESCAPE);
        EXPECT_FALSE(importer->convertModel());
        EXPECT_EQ(importer->getMessage(), "Der IFC-Import wurde abgebrochen.");
    }
}

} // namespace
} // namespace housedesk::ifc

namespace housedesk::ifc {
namespace {

TEST(RoomDataMapping, TheMappingTextKeepsItsRowsAndTheLaterOfTwoKeys)
{
    CDlgRoomDataMapping written;
    written.addRow("RoomNr", "Nr.", "Standard", "Raumnummer");
    written.addRow("RoomName", "Bezeichnung", "Raumdaten", "Name");
    written.addRow("HeatTemp", "Heiztemperatur", "Raumdaten", "");
    CString text;
    written.WriteMapping(text, 0);

    CDlgRoomDataMapping read;
    ASSERT_TRUE(read.ReadMapping(text)) << text.str();
    ASSERT_EQ(read.rows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.rows()[i].key, written.rows()[i].key);
        EXPECT_EQ(read.rows()[i].label, written.rows()[i].label);
        EXPECT_EQ(read.rows()[i].propertySet, written.rows()[i].propertySet);
        EXPECT_EQ(read.rows()[i].property, written.rows()[i].property);
        EXPECT_TRUE(read.rows()[i].choices.IsEmpty());
    }
    // A leaf without key is ignored; of two with one key the later is found.
    written.addRow("", "Leer", "Standard", "x");
    written.addRow("RoomNr", "Nr.", "Raumdaten", "Nummer");
    written.WriteMapping(text, 0);
    ASSERT_TRUE(read.ReadMapping(text));
    EXPECT_EQ(read.rows().size(), 4u);
    const tRoomProperty* number = read.FindRoomProperty("RoomNr");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->property, "Nummer");
    EXPECT_EQ(read.FindRoomProperty("CoolLoad"), nullptr);
    // No node tree: no rows, false.
    EXPECT_FALSE(read.ReadMapping("kein Baum"));
    EXPECT_TRUE(read.rows().empty());
    EXPECT_FALSE(read.ReadMapping(""));
}

TEST(RoomDataMapping, StandardIsOfferedFirstAndAnotherSetEmptiesTheProperty)
{
    host::db::Database drawing;
    for (const char* name : {"Raumdaten", "Pset_SpaceCommon", "Standard"}) {
        AecDbPropertySetDef definition;
        definition.setName(name);
        (void)definition.addProperty("Nummer", 5);
        (void)definition.addProperty(std::string(name) == "Standard" ? "Raumnummer" : "Name", 5);
        ASSERT_FALSE(definition.save(&drawing).isNull());
    }
    CDlgRoomDataMapping dialog;
    dialog.setExampleValues("Standard|Raumnummer", "<1.01|1.01|1.01>");
    dialog.m_database = &drawing;
    dialog.OnInitDialog();
    // The IFC defaults: number and name from "Standard".
    ASSERT_EQ(dialog.rows().size(), 6u);
    EXPECT_EQ(dialog.rows()[0].propertySet, "Standard");
    EXPECT_EQ(dialog.rows()[0].choices, "||Nummer|Raumnummer");
    // The names in the drawing's order, "Standard" (third) first and the first in its place.
    EXPECT_EQ(dialog.grid().GetCellChoices(1, 0),
              (std::vector<CString>{"Standard", "Raumdaten", "Pset_SpaceCommon"}));
    ASSERT_TRUE(dialog.setControlValue("Grid", "0,1=Raumdaten").ok());
    EXPECT_EQ(dialog.rows()[0].propertySet, "Raumdaten");
    EXPECT_TRUE(dialog.rows()[0].property.IsEmpty());
    // A set the drawing does not define is refused.
    EXPECT_FALSE(dialog.setControlValue("Grid", "0,1=Fehlt").ok());
    EXPECT_EQ(dialog.rows()[0].propertySet, "Raumdaten");
}

} // namespace
} // namespace housedesk::ifc
