// Profiles as regions with measuring lines, extruded area solids read as placed profiles, and the
// extruded item a body is built from, on small entity tables.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/Modeler.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace housedesk::ifc {
namespace {

using host::geom::CompositeCurve3d;

// Compares in space with a tolerance of 1e-6, so a wrong z fails as well. The order of the corners
// and the one the outline starts at play no part.
bool ifcProfilesHasCorner(const modeler::Region& region, const Point3d& corner)
{
    const auto& points = region.stretchPoints();
    return std::any_of(points.begin(), points.end(),
                       [&](const Point3d& p) { return p.distanceTo(corner) < 1e-6; });
}

// End point minus start point: the sign tells which way a measuring line runs, and a line drawn
// backwards would fail the codirectional checks. The line must have at least one point, as front()
// and back() are undefined on an empty list.
Vector3d ifcProfilesDirection(const Polyline3d& line)
{
    return line.points().back() - line.points().front();
}

// A 1000 × 200 rectangle at the origin, an L-shaped closed profile, a square with two square
// holes, a hollow rectangle and a circle; #10 extrudes the rectangle 3000 up from (5000, 0, 0)
// turned a quarter about Z.
const std::string kIfcProfilesTable =
    "#1=IFCCARTESIANPOINT((0.,0.))\n"
    "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
    "#3=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,1000.,200.)\n"
    "#4=IFCCARTESIANPOINT((5000.,0.,0.))\n"
    "#5=IFCDIRECTION((0.,0.,1.))\n"
    "#6=IFCDIRECTION((0.,1.,0.))\n"
    "#7=IFCAXIS2PLACEMENT3D(#4,#5,#6)\n"
    "#10=IFCEXTRUDEDAREASOLID(#3,#7,#5,3000.)\n"
    "#20=IFCCARTESIANPOINT((0.,0.))\n"
    "#21=IFCCARTESIANPOINT((4000.,0.))\n"
    "#22=IFCCARTESIANPOINT((4000.,4000.))\n"
    "#23=IFCCARTESIANPOINT((0.,4000.))\n"
    "#24=IFCPOLYLINE((#20,#21,#22,#23,#20))\n"
    "#30=IFCCARTESIANPOINT((500.,500.))\n"
    "#31=IFCCARTESIANPOINT((1500.,500.))\n"
    "#32=IFCCARTESIANPOINT((1500.,1500.))\n"
    "#33=IFCCARTESIANPOINT((500.,1500.))\n"
    "#34=IFCPOLYLINE((#30,#31,#32,#33,#30))\n"
    "#35=IFCCARTESIANPOINT((2500.,2500.))\n"
    "#36=IFCCARTESIANPOINT((3500.,2500.))\n"
    "#37=IFCCARTESIANPOINT((3500.,3500.))\n"
    "#38=IFCCARTESIANPOINT((2500.,3500.))\n"
    "#39=IFCPOLYLINE((#35,#36,#37,#38,#35))\n"
    "#40=IFCARBITRARYPROFILEDEFWITHVOIDS(.AREA.,$,#24,(#34,#39))\n"
    "#41=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#24)\n"
    "#42=IFCRECTANGLEHOLLOWPROFILEDEF(.AREA.,$,#2,1000.,200.,10.,$,$)\n"
    "#43=IFCCIRCLEPROFILEDEF(.AREA.,$,#2,500.)\n";

} // namespace

// The placement #2 is the centre of the rectangle, not a corner of it, so the sides of 1000 and
// 200 give corners at x = ±500 and y = ±100.
TEST(IfcProfiles, ARectangleGivesItsRegionAndItsTwoCentreLines)
{
    auto importer = ifcTestImporter(kIfcProfilesTable);
    std::unique_ptr<modeler::Region> region;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    ASSERT_TRUE(importer->profileRegion("#3", region, voids, line1, line2));
    for (const Point3d& corner : {Point3d(500, 100, 0), Point3d(-500, 100, 0),
                                  Point3d(-500, -100, 0), Point3d(500, -100, 0)})
        EXPECT_TRUE(ifcProfilesHasCorner(*region, corner)) << corner.x << " " << corner.y;
    EXPECT_NEAR(region->area(), 200000.0, 1e-6);
    // The order of the two lines counts: the first follows the profile's X dimension, the second
    // its Y dimension.
    EXPECT_NEAR(curveLength(line1.get()), 1000.0, 1e-9);
    EXPECT_NEAR(curveLength(line2.get()), 200.0, 1e-9);
    EXPECT_TRUE(ifcProfilesDirection(*line1).isCodirectionalTo(Vector3d::kXAxis));
    EXPECT_TRUE(ifcProfilesDirection(*line2).isCodirectionalTo(Vector3d::kYAxis));
    EXPECT_TRUE(voids.empty());
}

TEST(IfcProfiles, AProfileWithTwoVoidsGivesTheOutlineAndTwoVoidRegions)
{
    auto importer = ifcTestImporter(kIfcProfilesTable);
    std::unique_ptr<modeler::Region> region;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    ASSERT_TRUE(importer->profileRegion("#40", region, voids, line1, line2));
    // The outline's area is the full 4000 x 4000 = 16e6. The voids come back separately and are
    // not subtracted, which would leave 14e6.
    EXPECT_NEAR(region->area(), 16e6, 1e-3);
    ASSERT_EQ(voids.size(), 2u);
    // Each void is 1000 x 1000. As both have the same area, these checks do not settle the order
    // in which the voids are returned.
    EXPECT_NEAR(voids[0]->area(), 1e6, 1e-3);
    EXPECT_NEAR(voids[1]->area(), 1e6, 1e-3);
    // The measuring lines of a square: a side at mid-width and the width across it.
    EXPECT_NEAR(curveLength(line1.get()), 4000.0, 1e-6);
    EXPECT_NEAR(curveLength(line2.get()), 4000.0, 1e-6);
}

TEST(IfcProfiles, KindsTheRegionReaderDoesNotTakeFailAndOnlyTheUnknownOnesAreLogged)
{
    auto importer = ifcTestImporter(kIfcProfilesTable);
    std::unique_ptr<modeler::Region> region;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    // The circle is refused without a log line. It has to be tried first, so that the single line
    // counted further down can come from #42 alone.
    EXPECT_FALSE(importer->profileRegion("#43", region, voids, line1, line2));
    EXPECT_TRUE(importer->logLines().empty());
    EXPECT_FALSE(importer->profileRegion("#42", region, voids, line1, line2));
    ASSERT_EQ(importer->logLines().size(), 1u);
    EXPECT_EQ(importer->logLines().front(),
              "FEHLER: Profilart wird noch nicht unterstützt...ggf. mit Löchern? Siehe #42");
    // Both refused calls were given the same pointer, and neither left a region in it.
    EXPECT_FALSE(region);
    // The curve reader builds the hollow rectangle's outside all the same.
    std::unique_ptr<CompositeCurve3d> outer;
    std::unique_ptr<CompositeCurve3d> inner;
    ASSERT_TRUE(importer->profileCurves("#42", outer, inner));
    // The outside perimeter is 2 x (1000 + 200) = 2400; the wall thickness of 10 does not enter
    // into it.
    EXPECT_NEAR(curveLength(outer.get()), 2400.0, 1e-9);
}

TEST(IfcProfiles, AnExtrusionIsItsProfilePlacedByItsPositionAndOneItemOnly)
{
    auto importer = ifcTestImporter(kIfcProfilesTable);
    std::unique_ptr<modeler::Region> region;
    std::unique_ptr<Polyline3d> line1;
    std::unique_ptr<Polyline3d> line2;
    std::vector<std::unique_ptr<modeler::Region>> voids;
    Matrix3d position;
    Vector3d direction;
    double depth = 0;
    // Two items are refused even when both name the same solid, and so is an empty list. The
    // successful call below reuses the same output variables after these failures.
    EXPECT_FALSE(importer->extrudedProfile({"#10", "#10"}, region, line1, line2, voids, position,
                                           direction, depth));
    EXPECT_FALSE(
        importer->extrudedProfile({}, region, line1, line2, voids, position, direction, depth));
    ASSERT_TRUE(importer->extrudedProfile({"#10"}, region, line1, line2, voids, position, direction,
                                          depth));
    EXPECT_EQ(depth, 3000.0);
    // A turn about Z leaves the Z axis as it is, so this check cannot tell a direction given in
    // the solid's own system from one already turned.
    EXPECT_TRUE(direction.isCodirectionalTo(Vector3d::kZAxis));
    // Turned a quarter: the 1000 line runs along Y through (5000, 0).
    EXPECT_TRUE(ifcProfilesDirection(*line1).isCodirectionalTo(Vector3d::kYAxis));
    // The quarter turn takes (x, y) to (-y, x) before the shift by 5000: the line's start (-500,
    // 0) becomes (0, -500) and then (5000, -500).
    EXPECT_TRUE(line1->points().front().isEqualTo(Point3d(5000, -500, 0)));
    // The local corner (500, -100) turns to (100, 500) and lands at (5100, 500). Without the turn
    // the corners would lie at x = 4500 and 5500.
    EXPECT_TRUE(ifcProfilesHasCorner(*region, Point3d(5100, 500, 0)));
    // The region and the lines above are already placed, and the position is handed out beside
    // them; applying it to them again would place them twice.
    EXPECT_TRUE(matrixOrigin(position).isEqualTo(Point3d(5000, 0, 0)));
}

TEST(IfcProfiles, TheExtrudedItemOfABodyIsFoundThroughMappingsAndClippings)
{
    const std::string table = kIfcProfilesTable +
                              "#50=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#10))\n"
                              "#51=IFCAXIS2PLACEMENT3D(#4,$,$)\n"
                              "#52=IFCREPRESENTATIONMAP(#51,#50)\n"
                              "#53=IFCCARTESIANPOINT((0.,0.,1000.))\n"
                              "#54=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#53,1.,$)\n"
                              "#55=IFCMAPPEDITEM(#52,#54)\n"
                              "#56=IFCSHAPEREPRESENTATION($,'Body','MappedRepresentation',(#55))\n"
                              "#57=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#24))\n"
                              "#60=IFCPLANE(#7)\n"
                              "#61=IFCHALFSPACESOLID(#60,.T.)\n"
                              "#62=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#61)\n"
                              "#63=IFCSHAPEREPRESENTATION($,'Body','Clipping',(#62))\n";
    // One search: the representations to look through, whether an extrusion is expected, where the
    // returned matrix has its origin, and how many warnings are counted.
    struct Row {
        const char* name;
        std::vector<std::string> representations;
        bool found;
        Point3d origin;
        int warnings;
    };
    // The matrix carries the mapping, not the solid's own position: "swept" stays at 0 although
    // #10 sits at x = 5000. For "mapped", the map origin (5000, 0, 0) and the target origin (0, 0,
    // 1000) add up to (5000, 0, 1000). "swept" lists the axis first, so the search has to go on
    // past a representation without an extrusion. "clipped" yields the solid being cut, at the
    // price of one warning.
    const Row rows[] = {
        {"swept", {"#57", "#50"}, true, Point3d(0, 0, 0), 0},
        {"mapped", {"#56"}, true, Point3d(5000, 0, 1000), 0},
        {"clipped", {"#63"}, true, Point3d(0, 0, 0), 1},
        {"axis only", {"#57"}, false, Point3d(0, 0, 0), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new importer for each row, since the warning count and the log are compared as totals
        // and must not carry over from the row before.
        auto importer = ifcTestImporter(table, true);
        Matrix3d matrix;
        std::string item;
        ASSERT_EQ(importer->findExtrudedItem(r.representations, matrix, item), r.found);
        if (r.found) {
            EXPECT_EQ(item, "#10");
        }
        // Checked for the row that finds nothing too: the matrix origin is then still at zero.
        EXPECT_TRUE(matrixOrigin(matrix).isEqualTo(r.origin));
        EXPECT_EQ(importer->warningCount(), r.warnings);
        // Each warning counted here comes with one log line, and nothing else is logged.
        EXPECT_EQ(importer->logLines().size(), static_cast<std::size_t>(r.warnings));
    }
}

} // namespace housedesk::ifc
