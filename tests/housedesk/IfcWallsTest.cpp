// Walls made from small IFC tables: their width, height, justification and axis kinds, their
// layered and multi-layer styles, the openings, windows and doors placed in them and anchored in
// the host wall, and what is dropped or left out with a report.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/geom/Curve3d.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace housedesk::ifc {
namespace {

// The shared entities: origin, placements, Z, and the materials "Putz" (#60) and "Mauerwerk"
// (#61).
const std::string kWallsBase = "#1=IFCCARTESIANPOINT((0.,0.,0.))\n"
                               "#2=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
                               "#3=IFCLOCALPLACEMENT($,#2)\n"
                               "#4=IFCDIRECTION((0.,0.,1.))\n"
                               "#60=IFCMATERIAL('Putz')\n"
                               "#61=IFCMATERIAL('Mauerwerk')\n";

// A wall `ref` 5000 long along X from the origin, `width` thick and `height` high, as a
// rectangle profile centred on y = `bodyY` extruded up, with an axis along y = `axisY` (none for
// an empty text; a B-spline for "bspline"). Its entities are numbered from ten times its own
// number plus 1000.
std::string wallsWall(const std::string& ref, double width, double height, const std::string& axis,
                      double bodyY = 0.0, double axisY = 0.0)
{
    // Numbering leaves room for eleven entities, so wall #100 uses #2000 to #2010 and #200 uses
    // #3000 to #3010. Two walls in one table must differ by at least 2 in number: #101 would start
    // at #2010, which is already the shape definition of #100.
    const int n = std::stoi(ref.substr(1)) * 10 + 1000;
    const auto e = [&](int i) { return "#" + std::to_string(n + i); };
    char text[2048];
    // The wall's width goes into the profile's second side and keeps 17 digits, so a body of 255 +
    // 1e-11 arrives in the file unchanged. `bodyY` and the height go through %g, which rounds to
    // six significant digits; a test needing finer values there would have to change the format.
    std::snprintf(text, sizeof text,
                  "%s=IFCCARTESIANPOINT((2500.,%g))\n"
                  "%s=IFCAXIS2PLACEMENT2D(%s,$)\n"
                  "%s=IFCRECTANGLEPROFILEDEF(.AREA.,$,%s,5000.,%.17g)\n"
                  "%s=IFCEXTRUDEDAREASOLID(%s,#2,#4,%g)\n"
                  "%s=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(%s))\n",
                  e(0).c_str(), bodyY, e(1).c_str(), e(0).c_str(), e(2).c_str(), e(1).c_str(),
                  width, e(3).c_str(), e(2).c_str(), height, e(4).c_str(), e(3).c_str());
    std::string out = text;
    std::string representations = e(4);
    // Entities 5 to 8 hold the line and 5 to 9 the spline. Text other than these two words falls
    // through both branches and leaves a wall with a body only.
    if (axis == "line") {
        std::snprintf(text, sizeof text,
                      "%s=IFCCARTESIANPOINT((0.,%g))\n%s=IFCCARTESIANPOINT((5000.,%g))\n"
                      "%s=IFCPOLYLINE((%s,%s))\n"
                      "%s=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(%s))\n",
                      e(5).c_str(), axisY, e(6).c_str(), axisY, e(7).c_str(), e(5).c_str(),
                      e(6).c_str(), e(8).c_str(), e(7).c_str());
        out += text;
        // The axis is listed ahead of the body in the shape definition, in both branches.
        representations = e(8) + "," + representations;
    } else if (axis == "bspline") {
        // Degree 2 with three points and both end knots threefold makes one curve that starts and
        // ends on the outer points. Its middle lies at y = 0.5 * 300 = 150, so it is truly bent
        // and cannot pass for a straight line. `axisY` has no effect here.
        out += e(5) + "=IFCCARTESIANPOINT((0.,0.))\n" + e(6) +
               "=IFCCARTESIANPOINT((2500.,300.))\n" + e(7) + "=IFCCARTESIANPOINT((5000.,0.))\n" +
               e(8) + "=IFCBSPLINECURVEWITHKNOTS(2,(" + e(5) + "," + e(6) + "," + e(7) +
               "),.UNSPECIFIED.,.F.,.F.,(3,3),(0.,1.),.UNSPECIFIED.)\n" + e(9) +
               "=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(" + e(8) + "))\n";
        representations = e(9) + "," + representations;
    }
    out += e(10) + "=IFCPRODUCTDEFINITIONSHAPE($,$,(" + representations + "))\n";
    // The digits of `ref` serve as the global id and end the name, so #100 is called 'Wand 100'.
    // Placement #3 puts the wall's own coordinates on those of the drawing.
    out += ref + "=IFCWALLSTANDARDCASE('" + ref.substr(1) + "',$,'Wand " + ref.substr(1) +
           "',$,$,#3," + e(10) + ",$)\n";
    return out;
}

// Layers of 15 plaster and 240 masonry, associated with the walls listed.
std::string wallsLayerSet(const std::string& walls)
{
    // The offset 127.5 with a negative sense runs the 255 of layers from y = 127.5 down to -127.5,
    // the same range as a 255 thick body centred on 0. The entity numbers are fixed, so a table
    // can hold this set once; further walls go into the list, as in "#100,#200".
    return "#70=IFCMATERIALLAYER(#60,15.,$)\n"
           "#71=IFCMATERIALLAYER(#61,240.,$)\n"
           "#72=IFCMATERIALLAYERSET((#70,#71),'Aussenwand')\n"
           "#73=IFCMATERIALLAYERSETUSAGE(#72,.AXIS2.,.NEGATIVE.,127.5)\n"
           "#74=IFCRELASSOCIATESMATERIAL('m',$,$,$,(" +
           walls + "),#73)\n";
}

// Puts the shared entities in front of the table, attaches an empty drawing for host objects and
// scans the structure before a test asks for a wall. A table must therefore leave #1 to #4, #60
// and #61 alone.
std::unique_ptr<CIfcImporter> wallsImporter(const std::string& table)
{
    auto importer = ifcTestImporter(kWallsBase + table, true);
    importer->scanStructure();
    return importer;
}

// Builds the wall from the arguments read out of its own entity line, without going through the
// structure scan. Sizes, style and justification are still to come: they are there only after
// `prepareWall`.
std::unique_ptr<IfcWall> wallsMake(CIfcImporter& importer, const std::string& ref)
{
    const std::string text = importer.getEntityText(ref);
    std::string globalId, name, placement, representation;
    importer.reader().readProductArgs(text, globalId, name, placement, representation);
    return std::make_unique<IfcWall>(text, ref, globalId, name, placement, representation, 0);
}

// Matches a piece of the message and the exact kind together. A false result therefore means only
// that no entry of that kind holds the text; the same text under another kind is not seen.
bool wallsReported(const CIfcImporter& importer, const std::string& part, int kind)
{
    for (const auto& entry : importer.report())
        if (entry.kind == kind && entry.text.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The layers add up to 15 + 240 = 255. A body of 250 disagrees and is overruled; a body off by
// 1e-11 counts as agreeing and keeps its own width, so the rule is a comparison with a tolerance
// and not a plain replacement.
TEST(IfcWalls, TheLayerSetGivesTheWidthUnlessItAgreesWithTheBody)
{
    struct Row {
        double body;
        double width;
    };
    for (const Row& r : {Row{255.0, 255.0}, Row{250.0, 255.0}, Row{255.0 + 1e-11, 255.0 + 1e-11}}) {
        SCOPED_TRACE(r.body);
        auto importer =
            wallsImporter(wallsWall("#100", r.body, 2800.0, "line") + wallsLayerSet("#100"));
        auto wall = wallsMake(*importer, "#100");
        ASSERT_TRUE(importer->prepareWall(*wall));
        // The tolerance has to stay below 1e-11, or the third row could no longer tell the body's
        // width from the layers' sum.
        EXPECT_NEAR(wall->width, r.width, 1e-12);
        AecDbWallStyle style;
        ASSERT_TRUE(style.open(wall->wallStyle));
        // The style name is the layer set's name followed by the layer widths in order.
        EXPECT_EQ(style.name(), CString("Aussenwand_15_240"));
        ASSERT_EQ(style.numComponents(), 2);
        EXPECT_EQ(style.components()[0].name, CString("Putz"));
        EXPECT_EQ(style.components()[0].width, 15.0);
        EXPECT_EQ(style.components()[1].width, 240.0);
        EXPECT_EQ(style.components()[1].bottom.elevationType(), 3);
        // The width and the style are checked again on the drawing's wall, as the importer's wall
        // having them does not show that they were passed on.
        const ObjectId host = importer->createHostWall(wall.get());
        AecDbWall made;
        ASSERT_TRUE(made.open(host));
        EXPECT_NEAR(made.width(), r.width, 1e-12);
        EXPECT_EQ(made.styleId(), wall->wallStyle);
    }
}

// Styles are shared by what they are made of: #100 and #200 hang on one layer set, while #300 has
// no material relation and takes its width from its 175 body.
TEST(IfcWalls, WallsOfOneLayerSetShareAStyleAndAWallWithoutMaterialGetsTheStandardOne)
{
    auto importer = wallsImporter(
        wallsWall("#100", 255.0, 2800.0, "line") + wallsWall("#200", 255.0, 2800.0, "line") +
        wallsWall("#300", 175.0, 2800.0, "line") + wallsLayerSet("#100,#200"));
    auto first = wallsMake(*importer, "#100");
    auto second = wallsMake(*importer, "#200");
    auto bare = wallsMake(*importer, "#300");
    for (IfcWall* w : {first.get(), second.get(), bare.get()})
        ASSERT_TRUE(importer->prepareWall(*w));
    // Checked first because two null ids would also compare equal in the next line.
    EXPECT_FALSE(first->wallStyle.isNull());
    EXPECT_EQ(second->wallStyle, first->wallStyle);
    AecDictWallStyle dictionary;
    ASSERT_TRUE(archlink::InitAecDict(dictionary, importer->database()));
    EXPECT_EQ(bare->wallStyle, dictionary.getStandardWallStyle());
    EXPECT_EQ(bare->width, 175.0);
    // The shared style and the standard one make two; a separate copy for #200 would make three.
    EXPECT_EQ(dictionary.names().size(), 2u);
}

// The wall runs along +X with its body fixed and only the axis moved: in the middle gives 1, on
// the left face 0, on the right face 2. No layer set is involved, so the value comes from the
// geometry alone.
TEST(IfcWalls, TheJustificationFollowsWhereTheAxisRunsInTheBody)
{
    struct Row {
        double axisY;
        int justification;
    };
    // The body runs from y -127.5 to 127.5; the axis's left is +Y.
    for (const Row& r : {Row{0.0, 1}, Row{127.5, 0}, Row{-127.5, 2}}) {
        SCOPED_TRACE(r.axisY);
        auto importer = wallsImporter(wallsWall("#100", 255.0, 2800.0, "line", 0.0, r.axisY));
        auto wall = wallsMake(*importer, "#100");
        ASSERT_TRUE(importer->prepareWall(*wall));
        EXPECT_EQ(wall->justification, r.justification);
        AecDbWall made;
        ASSERT_TRUE(made.open(importer->createHostWall(wall.get())));
        EXPECT_EQ(made.justificationType(), r.justification);
        // The host wall starts on the axis, not on the middle of the body, so an axis at 127.5
        // gives a start at y = 127.5. Together with the justification this keeps the body where
        // the file has it.
        EXPECT_TRUE(made.startPoint().isEqualTo(Point3d(0, r.axisY, 0)));
    }
}

TEST(IfcWalls, AnArcedAxisGivesAnArcedWallAndACurveTheHostCannotCarryGivesNone)
{
    // A B-spline axis read from the file.
    auto importer = wallsImporter(wallsWall("#100", 255.0, 2800.0, "bspline"));
    auto spline = wallsMake(*importer, "#100");
    // Preparing succeeds although the axis is of no use to the host; it only sets the flag. The
    // refusal comes from `createHostWall`, which returns a null id.
    ASSERT_TRUE(importer->prepareWall(*spline));
    EXPECT_TRUE(spline->unknownAxisKind);
    EXPECT_TRUE(importer->createHostWall(spline.get()).isNull());
    EXPECT_TRUE(wallsReported(*importer, "Unbekannter Wandachsentyp", 0));
    // An axis of an unknown kind must not be reported as a missing one, since the file does have
    // an axis.
    EXPECT_FALSE(wallsReported(*importer, "Keine Wandachse in der IFC-Datei", 1));

    // An arc of radius 5000 about the origin, a quarter from +X to +Y.
    IfcWall arced("", "#500", "a", "Bogen", "", "", 0);
    arced.setRepresentationAxis(std::make_unique<host::geom::CircArcCurve3d>(host::geom::CircArc3d(
        Point3d(0, 0, 0), Vector3d::kZAxis, Vector3d::kXAxis, 5000.0, 0.0, M_PI / 2)));
    // The sizes are set by hand because this wall skips `prepareWall`; without them it would be
    // refused whatever its axis.
    arced.width = 240.0;
    arced.height = 2500.0;
    AecDbWall made;
    ASSERT_TRUE(made.open(importer->createHostWall(&arced)));
    EXPECT_EQ(made.wallType(), AecDbWall::kCurved);
    // The arc is optional, so it has to be asserted before the next line reads through it.
    ASSERT_TRUE(made.arc().has_value());
    EXPECT_NEAR(made.arc()->radius(), 5000.0, 1e-9);
    EXPECT_TRUE(made.startPoint().isEqualTo(Point3d(5000, 0, 0)));
    EXPECT_TRUE(made.endPoint().isEqualTo(Point3d(0, 5000, 0)));

    // A chain of two pieces is no line and no arc either.
    auto chain = std::make_unique<host::geom::CompositeCurve3d>();
    // The two pieces meet at (1000, 0, 0) in a right angle, so no single line could replace the
    // chain.
    chain->append(std::make_unique<host::geom::Polyline3d>(
        std::vector<Point3d>{Point3d(0, 0, 0), Point3d(1000, 0, 0)}));
    chain->append(std::make_unique<host::geom::Polyline3d>(
        std::vector<Point3d>{Point3d(1000, 0, 0), Point3d(1000, 1000, 0)}));
    IfcWall chained("", "#600", "c", "Kette", "", "", 0);
    chained.setRepresentationAxis(std::move(chain));
    // With both sizes given, the null id below can only be put down to the axis.
    chained.width = 240.0;
    chained.height = 2500.0;
    EXPECT_TRUE(importer->createHostWall(&chained).isNull());
}

// A wall built by hand has no usable width until one is set. The two halves use the same 4000 long
// axis and differ in the sizes, so these decide between refusal and a host wall.
TEST(IfcWalls, AnAxisWithoutSizesMakesNoWallOfWidthMinusOneButOneWithTheSizesGiven)
{
    auto importer = wallsImporter("");
    IfcWall axisOnly("", "#700", "x", "Nur Achse", "", "", 0);
    axisOnly.setRepresentationAxis(std::make_unique<host::geom::Polyline3d>(
        std::vector<Point3d>{Point3d(0, 0, 0), Point3d(4000, 0, 0)}));
    EXPECT_TRUE(importer->createHostWall(&axisOnly).isNull());
    // The message carries the wall's name, which is how a reader of the report finds the wall.
    EXPECT_TRUE(
        wallsReported(*importer, "Die Wand Nur Achse hat in der IFC-Datei keine Breite", 0));
    // The null id alone would not show whether an entity had been left behind in the model space,
    // so the drawing itself is looked at.
    EXPECT_TRUE(ifcTestDrawnEntities(*importer).empty());

    IfcWall sized("", "#701", "y", "Mit Maßen", "", "", 0);
    sized.setRepresentationAxis(std::make_unique<host::geom::Polyline3d>(
        std::vector<Point3d>{Point3d(0, 0, 0), Point3d(4000, 0, 0)}));
    sized.width = 175.0;
    sized.height = 2600.0;
    AecDbWall made;
    ASSERT_TRUE(made.open(importer->createHostWall(&sized)));
    EXPECT_EQ(made.width(), 175.0);
    EXPECT_EQ(made.baseHeight(), 2600.0);
}

// The limit on height against length lies between the rows: 2800 / 1e12 gives an axis of 2.8e-9
// and is dropped, 2800 / 1e10 gives 2.8e-7 and is kept.
TEST(IfcWalls, AWallFarHigherThanLongIsDroppedWithAnError)
{
    // Two stacked extrusions make the body no single swept solid: it is measured in the frame
    // of an axis whose length is the row's.
    struct Row {
        // Height divided by axis length; the height stays 2800 in both rows.
        double factor;
        bool kept;
    };
    for (const Row& r : {Row{1e12, false}, Row{1e10, true}}) {
        SCOPED_TRACE(r.factor);
        const double length = 2800.0 / r.factor;
        char table[2048];
        // The second solid starts at z = 1400, on top of the first, so together they reach 2 *
        // 1400 = 2800. The axis length needs %.17g, which writes numbers this small with an
        // exponent, so the table also relies on the reader taking that form.
        std::snprintf(table, sizeof table,
                      "#10=IFCCARTESIANPOINT((2500.,0.))\n"
                      "#11=IFCAXIS2PLACEMENT2D(#10,$)\n"
                      "#12=IFCRECTANGLEPROFILEDEF(.AREA.,$,#11,5000.,240.)\n"
                      "#13=IFCEXTRUDEDAREASOLID(#12,#2,#4,1400.)\n"
                      "#14=IFCCARTESIANPOINT((0.,0.,1400.))\n"
                      "#15=IFCAXIS2PLACEMENT3D(#14,$,$)\n"
                      "#16=IFCEXTRUDEDAREASOLID(#12,#15,#4,1400.)\n"
                      "#17=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#13,#16))\n"
                      "#18=IFCCARTESIANPOINT((0.,0.))\n"
                      "#19=IFCCARTESIANPOINT((%.17g,0.))\n"
                      "#20=IFCPOLYLINE((#18,#19))\n"
                      "#21=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#20))\n"
                      "#22=IFCPRODUCTDEFINITIONSHAPE($,$,(#21,#17))\n"
                      "#100=IFCWALLSTANDARDCASE('w',$,'Wand',$,$,#3,#22,$)\n",
                      length);
        auto importer = wallsImporter(table);
        auto wall = wallsMake(*importer, "#100");
        // A false result from `prepareWall` is what drops the wall. The height is filled in even
        // then, because it is measured before it is judged.
        EXPECT_EQ(importer->prepareWall(*wall), r.kept);
        EXPECT_NEAR(wall->height, 2800.0, 1e-6);
        // The error has to appear exactly when the wall is dropped; the kept row must not carry
        // it.
        EXPECT_EQ(wallsReported(*importer, "unverhältnismäßig groß", 0), !r.kept);
    }
}

// The combined wall has an axis but no body or material of its own. Its style is put together from
// the parts' styles, which are then removed unless another wall still uses them.
TEST(IfcWalls, PartsMakeOneMultiLayerStyleAndOnlyTheirUnusedStylesGo)
{
    // Wall #300 along X with parts #100 (114.96 plaster, left) and #200 (240.04 masonry, right);
    // wall #400 of its own uses the masonry part's style as well.
    const auto layer = [](int n, const char* material, double width, const char* walls) {
        // Each call takes four numbers from `n` on, so the two calls below fill #80 to #83 and #90
        // to #93. The width is written with two decimals; a third would be lost.
        char text[512];
        std::snprintf(text, sizeof text,
                      "#%d=IFCMATERIALLAYER(%s,%.2f,$)\n"
                      "#%d=IFCMATERIALLAYERSET((#%d),'Schicht')\n"
                      "#%d=IFCMATERIALLAYERSETUSAGE(#%d,.AXIS2.,.POSITIVE.,0.)\n"
                      "#%d=IFCRELASSOCIATESMATERIAL('m%d',$,$,$,(%s),#%d)\n",
                      n, material, width, n + 1, n, n + 2, n + 1, n + 3, n, walls, n + 2);
        return std::string(text);
    };
    // The plaster is centred on 120 + 57.48 = 177.48 and so covers y 120 to 234.96; the masonry
    // covers -120.02 to 120.02. These lower faces are the edge offsets expected further down.
    const std::string table =
        wallsWall("#100", 114.96, 2800.0, "", 120.0 + 114.96 / 2) +
        wallsWall("#200", 240.04, 2800.0, "", 0.0) + wallsWall("#400", 240.04, 2800.0, "line") +
        layer(80, "#60", 114.96, "#100") + layer(90, "#61", 240.04, "#200,#400") +
        "#310=IFCCARTESIANPOINT((0.,0.))\n#311=IFCCARTESIANPOINT((5000.,0.))\n"
        "#312=IFCPOLYLINE((#310,#311))\n"
        "#313=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#312))\n"
        "#314=IFCPRODUCTDEFINITIONSHAPE($,$,(#313))\n"
        "#300=IFCWALL('v',$,'Verbund',$,$,#3,#314,$)\n";
    auto importer = wallsImporter(table);
    // Wall #400 has to be prepared and drawn before the combined wall. Its host wall is what keeps
    // the masonry style in use when the parts' styles are cleared away; done later, the style
    // would have no user at that moment.
    auto own = wallsMake(*importer, "#400");
    ASSERT_TRUE(importer->prepareWall(*own));
    ASSERT_FALSE(importer->createHostWall(own.get()).isNull());
    const ObjectId masonry = own->wallStyle;

    auto wall = wallsMake(*importer, "#300");
    // The parts as the storey's conversion hands them over (the table has no storey).
    wall->partReferences = {"#100", "#200"};
    ASSERT_TRUE(importer->prepareWall(*wall));
    ASSERT_EQ(wall->parts.size(), 2u);
    // The part finds the style already made for #400 instead of getting a second one.
    EXPECT_EQ(wall->parts[1]->wallStyle, masonry);
    AecDbWallStyle style;
    ASSERT_TRUE(style.open(wall->wallStyle));
    // The widths are rounded in the combined name, 114.96 to 115 and 240.04 to 240, while the
    // components keep the exact values.
    EXPECT_EQ(style.name(), CString("MultiLayerWall_115_240"));
    ASSERT_EQ(style.numComponents(), 2);
    EXPECT_EQ(style.components()[0].name, CString("Putz"));
    EXPECT_NEAR(style.components()[0].width, 114.96, 1e-9);
    EXPECT_NEAR(style.components()[0].edgeOffset, 120.0, 1e-6);
    EXPECT_NEAR(style.components()[1].edgeOffset, -120.02, 1e-6);
    // The component's top is tied to the parts' height of 2800, as wall #300 has no body to give
    // one.
    EXPECT_NEAR(style.components()[1].top.elevationOffset(), 2800.0, 1e-6);
    AecDictWallStyle dictionary;
    ASSERT_TRUE(archlink::InitAecDict(dictionary, importer->database()));
    // The plaster part's style went; the masonry one stays for wall #400.
    EXPECT_TRUE(dictionary.getAt("Putz_114.96").isNull());
    // A set with a single layer names its style after the material and the unrounded width, not
    // after the set's name 'Schicht'. The same id as before shows that the style was left in place
    // and not removed and made anew.
    EXPECT_EQ(dictionary.getAt("Mauerwerk_240.04"), masonry);

    // The host wall takes the parts' bodies as custom geometry, one per component.
    AecDbWall made;
    ASSERT_TRUE(made.open(importer->createHostWall(wall.get())));
    const auto bodies = made.customGeometryComponents();
    ASSERT_EQ(bodies.size(), 2u);
    // Each body points to its component by id, so the bodies must follow the ids of the style the
    // wall really carries.
    EXPECT_EQ(bodies[0].componentId(), style.components()[0].id);
    EXPECT_EQ(bodies[1].operationType(), 2);
    // The product is 3,360,560,000, the full masonry block: the body arrives whole, even where it
    // overlaps the plaster by 0.02.
    EXPECT_NEAR(bodies[1].body().solid().volume(), 5000.0 * 240.04 * 2800.0, 1.0);
}

namespace {

// Wall #100 with an opening #500 1000 wide through it, 1000 along it and at `z`, 1000 high,
// filled by window #600 `windowWidth` wide (fills relation #610); a bare opening #700 at 3000.
std::string wallsFilledWall(double z, double windowWidth)
{
    // The opening's profile is centred on (500, 127.5) and so starts at its placement: from (1000,
    // -127.5) it covers 1000 to 2000 along the wall and the full thickness up to y = 127.5. Both
    // openings share this shape. The window has no shape of its own; its placement is that of the
    // opening, and its width is the last argument.
    char text[3072];
    std::snprintf(text, sizeof text,
                  "#400=IFCCARTESIANPOINT((500.,127.5))\n"
                  "#401=IFCAXIS2PLACEMENT2D(#400,$)\n"
                  "#402=IFCRECTANGLEPROFILEDEF(.AREA.,$,#401,1000.,255.)\n"
                  "#403=IFCEXTRUDEDAREASOLID(#402,#2,#4,1000.)\n"
                  "#404=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#403))\n"
                  "#405=IFCPRODUCTDEFINITIONSHAPE($,$,(#404))\n"
                  "#406=IFCCARTESIANPOINT((1000.,-127.5,%.17g))\n"
                  "#407=IFCAXIS2PLACEMENT3D(#406,$,$)\n"
                  "#408=IFCLOCALPLACEMENT(#3,#407)\n"
                  "#500=IFCOPENINGELEMENT('o',$,'Oeffnung',$,$,#408,#405,$)\n"
                  "#409=IFCLOCALPLACEMENT(#408,#2)\n"
                  "#600=IFCWINDOW('f',$,'Fenster',$,$,#409,$,$,1000.,%.17g)\n"
                  "#610=IFCRELFILLSELEMENT('r',$,$,$,#500,#600)\n"
                  "#620=IFCRELVOIDSELEMENT('v',$,$,$,#100,#500)\n"
                  "#706=IFCCARTESIANPOINT((3000.,-127.5,%.17g))\n"
                  "#707=IFCAXIS2PLACEMENT3D(#706,$,$)\n"
                  "#708=IFCLOCALPLACEMENT(#3,#707)\n"
                  "#700=IFCOPENINGELEMENT('b',$,'Durchbruch',$,$,#708,#405,$)\n",
                  z, windowWidth, z);
    return wallsWall("#100", 255.0, 2800.0, "line") + text;
}

} // namespace

// A difference of 1e-6 is tolerated and the window keeps its own width; at 1e-4 the opening's 1000
// replaces it.
TEST(IfcWalls, AWindowKeepsItsWidthOnlyWithinATolerableDifferenceFromItsOpening)
{
    struct Row {
        double width;
        double expected;
    };
    for (const Row& r : {Row{1000.0 - 1e-6, 1000.0 - 1e-6}, Row{1000.0 - 1e-4, 1000.0}}) {
        SCOPED_TRACE(r.width);
        auto importer = wallsImporter(wallsFilledWall(500.0, r.width));
        auto wall = wallsMake(*importer, "#100");
        ASSERT_TRUE(importer->prepareWall(*wall));
        // A filled opening is named by its fills relation, a bare one by the opening itself. The
        // list is given by hand here and must be set before `collectWallOpenings` reads it.
        wall->openingRelations = {"#610", "#700"};
        importer->collectWallOpenings(*wall);
        ASSERT_EQ(wall->windows.size(), 1u);
        const IfcWindow& window = *wall->windows[0];
        // This comparison allows only a few units in the last place, about 4.5e-13 at 1000, so the
        // 1e-6 of the first row stays visible.
        EXPECT_DOUBLE_EQ(window.width, r.expected);
        EXPECT_NEAR(window.offset, 1000.0, 1e-9);
        EXPECT_NEAR(window.sillHeight, 500.0, 1e-9);
        // Only #700 is left here; the opening behind the window must not be counted a second time
        // as a bare one.
        ASSERT_EQ(wall->openings.size(), 1u);
        EXPECT_NEAR(wall->openings[0]->offset, 3000.0, 1e-9);
    }
}

TEST(IfcWalls, OpeningsAndWindowsAreAnchoredInTheHostWallOrLeftOutWithoutOne)
{
    // Below the wall's start the level is negative.
    auto importer = wallsImporter(wallsFilledWall(-300.0, 1000.0));
    auto wall = wallsMake(*importer, "#100");
    ASSERT_TRUE(importer->prepareWall(*wall));
    wall->openingRelations = {"#610", "#700"};
    importer->collectWallOpenings(*wall);
    ASSERT_EQ(wall->openings.size(), 1u);
    // The level is kept with its sign and not raised to 0 at the wall's base.
    EXPECT_NEAR(wall->openings[0]->sillHeight, -300.0, 1e-9);
    EXPECT_EQ(wall->openings[0]->wallReference, "#100");
    ASSERT_EQ(wall->windows.size(), 1u);
    EXPECT_NEAR(wall->windows[0]->sillHeight, -300.0, 1e-9);

    // A host wall that cannot be opened takes nothing: the window goes on the windows left out,
    // which the report gives under "IFCWINDOW", the opening on the openings.
    importer->insertCollectedFillings(ObjectId(), *wall);
    EXPECT_EQ(importer->notImported(CIfcImporter::kWindows), std::vector<std::string>{"#600"});
    EXPECT_EQ(importer->notImported(CIfcImporter::kOpenings), std::vector<std::string>{"#700"});

    // A new importer starts with empty lists of what was left out, so the entries from the first
    // half cannot disturb the checks below.
    auto again = wallsImporter(wallsFilledWall(500.0, 1000.0));
    auto placed = wallsMake(*again, "#100");
    ASSERT_TRUE(again->prepareWall(*placed));
    placed->openingRelations = {"#610", "#700"};
    again->collectWallOpenings(*placed);
    // The host wall comes before its fillings, because they are anchored in it by its id.
    const ObjectId host = again->createHostWall(placed.get());
    again->insertCollectedFillings(host, *placed);
    EXPECT_TRUE(again->notImported(CIfcImporter::kWindows).empty());
    AecDbWall made;
    ASSERT_TRUE(made.open(host));
    const std::vector<ObjectId> anchored = made.getOpeningsFor(false);
    ASSERT_EQ(anchored.size(), 2u);
    for (const ObjectId id : anchored) {
        // Opened through the base class, since one of the two is a window and the other a bare
        // opening.
        AecDbOpeningBase opening;
        ASSERT_TRUE(opening.open(id));
        // The location is turned into a distance along the wall and a height on it. The window is
        // expected at 1000 and the opening at 3000, chosen by kind, so the order of the ids does
        // not matter.
        const auto at = AecDbAnchorOpeningBaseToWall::positionOnWall(made, opening.location());
        EXPECT_NEAR(at.height, 500.0, 1e-9);
        EXPECT_NEAR(at.along, opening.kind() == AecDbOpeningBase::kWindow ? 1000.0 : 3000.0, 1e-9);
        EXPECT_NEAR(opening.width(), 1000.0, 1e-9);
    }
}

// The offset is the end of the opening nearest the wall's start, whichever way its line was drawn.
// Taking the line's first point would give 2000 instead of 1000 in the second row.
TEST(IfcWalls, ADoorWhoseOpeningLineRunsAgainstTheWallCountsFromItsFarEnd)
{
    auto importer = wallsImporter(wallsWall("#100", 255.0, 2800.0, "line"));
    auto wall = wallsMake(*importer, "#100");
    ASSERT_TRUE(importer->prepareWall(*wall));
    struct Row {
        Point3d from;
        Point3d to;
    };
    // The opening's line, the same 1000 to 2000 along the wall, both ways round.
    for (const Row& r : {Row{Point3d(1000, 0, 0), Point3d(2000, 0, 0)},
                         Row{Point3d(2000, 0, 0), Point3d(1000, 0, 0)}}) {
        SCOPED_TRACE(r.from.x);
        IfcDoor door("", "#800", "#801", "d", "Tuer", "", "", 2100.0, 1000.0);
        door.opening = std::make_unique<IfcOpening>("", "#801", "o", "", "", "");
        door.opening->bodyAxis =
            std::make_unique<host::geom::Polyline3d>(std::vector<Point3d>{r.from, r.to});
        // Offset and sill height are written into the door itself; the return value only tells
        // whether it could be placed.
        ASSERT_TRUE(importer->placeOnWallAxis(door, *wall));
        EXPECT_NEAR(door.offset, 1000.0, 1e-9);
        EXPECT_NEAR(door.sillHeight, 0.0, 1e-9);
    }
    // Without a line, a door turned against the wall counts from its origin moved by its width.
    IfcDoor turned("", "#810", "", "d", "Tuer", "", "", 2100.0, 900.0);
    // A half turn about Z: the door's X runs against the wall while Z still points up.
    Matrix3d back;
    back.setCoordSystem(Point3d(3000, 0, 0), -Vector3d::kXAxis, -Vector3d::kYAxis,
                        Vector3d::kZAxis);
    turned.setPlacement(back);
    ASSERT_TRUE(importer->placeOnWallAxis(turned, *wall));
    // The origin at 3000 is the door's far end, so 3000 - 900 = 2100 is the near one. This is not
    // the 2100 passed to the constructor.
    EXPECT_NEAR(turned.offset, 2100.0, 1e-9);

    // A door made in the host wall faces along the wall's direction.
    const ObjectId host = importer->createHostWall(wall.get());
    AecDbDoor made;
    ASSERT_TRUE(made.open(
        importer->insertHostDoor(host, 1000.0, 900.0, 2100.0, 0.0, "", Vector3d(5000, 0, 0))));
    // The direction was passed with a length of 5000, and the normal comes back as a unit vector.
    EXPECT_TRUE(made.normal().isEqualTo(Vector3d::kXAxis));
    EXPECT_TRUE(made.isStoringRoughDimensions());
}

// The placement is a quarter turn about Z moved to (100, 200): local +X becomes world +Y. With an
// axis the length is taken from it; without one the placement alone gives start and direction.
TEST(IfcWalls, ACurtainWallBecomesALayoutWhereItsPlacementPutsIt)
{
    auto importer = wallsImporter("");
    for (const bool withAxis : {true, false}) {
        SCOPED_TRACE(withAxis);
        IfcCurtainWall wall("", "#900", "c", "Fassade", "", "");
        Matrix3d placement;
        placement.setCoordSystem(Point3d(100, 200, 0), Vector3d::kYAxis, -Vector3d::kXAxis,
                                 Vector3d::kZAxis);
        wall.setPlacement(placement);
        wall.height = 3200.0;
        // The axis is in the wall's own coordinates. Its start at the local origin lands on (100,
        // 200, 0), so both rows expect the same start and direction.
        if (withAxis)
            wall.representationAxis = std::make_unique<host::geom::Polyline3d>(
                std::vector<Point3d>{Point3d(0, 0, 0), Point3d(4000, 0, 0)});
        AecDbCurtainWallLayout made;
        ASSERT_TRUE(made.open(importer->createHostCurtainWall(wall)));
        EXPECT_TRUE(made.startPoint().isEqualTo(Point3d(100, 200, 0)));
        EXPECT_TRUE(made.direction().isEqualTo(Vector3d::kYAxis));
        // Without a length of its own the layout keeps the host's.
        EXPECT_EQ(made.length(), withAxis ? 4000.0 : AecDbCurtainWallLayout::kDefaultLength);
        EXPECT_EQ(made.baseHeight(), 3200.0);
    }
}

} // namespace housedesk::ifc
