// The importer's own placements, operators, mapped items, polylines and trimmed curves with their
// log lines, and a sweep of every reader over the shared corpus of real files.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcReaderTypes.h"
#include "housedesk/ifc/IfcStepReader.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace housedesk::ifc {
namespace {

using host::geom::CircArcCurve3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

// Wraps newline-separated entities into a DATA section and ends each with a semicolon, so the
// tables in the tests carry none. It returns void because ASSERT_TRUE needs that. A failed load
// leaves only this helper, and the calling test goes on.
void placementsLoad(CIfcImporter& importer, const std::string& entities)
{
    std::string file = "DATA;\n";
    std::size_t start = 0;
    while (start < entities.size()) {
        auto end = entities.find('\n', start);
        // The last entity needs no newline after it: its end becomes the size of the string, and
        // the step to end + 1 then finishes the loop.
        if (end == std::string::npos)
            end = entities.size();
        // Empty lines are dropped, otherwise each would add a lone semicolon to the file.
        if (end > start)
            file += entities.substr(start, end - start) + ";\n";
        start = end + 1;
    }
    std::string message;
    ASSERT_TRUE(importer.loadText(file + "ENDSEC;\n", message)) << message;
}

// The tolerance of 0.05 lets a table hold rounded values such as 707.1 for 1000 * cos 45° =
// 707.107. Each coordinate is checked with EXPECT, so one call can report up to three misses under
// the same `what`.
void placementsExpectPoint(const Point3d& actual, double x, double y, double z,
                           const std::string& what)
{
    EXPECT_NEAR(actual.x, x, 0.05) << what;
    EXPECT_NEAR(actual.y, y, 0.05) << what;
    EXPECT_NEAR(actual.z, z, 0.05) << what;
}

TEST(IfcPlacements, NonUniformOperatorsScaleEachAxis)
{
    // The nonuniform operator takes Axis1, Axis2, origin, Scale, Axis3, Scale2, Scale3. With
    // 2.,$,3.,4. the 3 and 4 are therefore the scales of Y and Z, and (1,1,1) goes to (2,3,4). The
    // last row puts the point #1 where Axis1 wants a direction: the read still succeeds and X
    // stays (1,0,0).
    const struct {
        const char* name;
        const char* op;
        Point3d local;
        Point3d mapped;
    } rows[] = {
        {"unset Scale2 and Scale3 take Scale",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM($,$,#1,2.,$,$,$)",
         {1, 1, 1},
         {2, 2, 2}},
        {"each axis its own scale",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM($,$,#1,2.,$,3.,4.)",
         {1, 1, 1},
         {2, 3, 4}},
        {"nothing set keeps the size",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM($,$,#1,$,$,$,$)",
         {1, 1, 1},
         {1, 1, 1}},
        {"an unreadable axis keeps its default",
         "#9=IFCCARTESIANTRANSFORMATIONOPERATOR3D(#1,$,#1,1.,$)",
         {1, 0, 0},
         {1, 0, 0}},
    };
    for (const auto& row : rows) {
        CIfcImporter importer;
        // Every operator in the table names #1 as its origin, so no translation mixes into the
        // mapped points.
        placementsLoad(importer, std::string("#1=IFCCARTESIANPOINT((0.,0.,0.))\n") + row.op);
        Matrix3d m;
        ASSERT_TRUE(importer.readTransformationOperator("#9", m)) << row.name;
        placementsExpectPoint(row.local.transformedBy(m), row.mapped.x, row.mapped.y, row.mapped.z,
                              row.name);
    }
}

TEST(IfcPlacements, MappedItemsTakeTheLastItemAndApplyTheTargetFirst)
{
    CIfcImporter importer;
    // Two mapped items: #7 has an origin at height 10 and a target that shifts by 100 along X,
    // while #12 has an origin at zero and a plain point as its target. The context #99 and the
    // items #20 and #21 have no entity here, and the reads below succeed without them.
    placementsLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.,10.))\n"
                             "#2=IFCAXIS2PLACEMENT3D(#1,$,$)\n"
                             "#3=IFCCARTESIANPOINT((100.,0.,0.))\n"
                             "#4=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#3,1.,$)\n"
                             "#5=IFCREPRESENTATIONMAP(#2,#6)\n"
                             "#6=IFCSHAPEREPRESENTATION(#99,'Body','Brep',(#20))\n"
                             "#7=IFCMAPPEDITEM(#5,#4)\n"
                             "#8=IFCCARTESIANPOINT((0.,0.,0.))\n"
                             "#9=IFCAXIS2PLACEMENT3D(#8,$,$)\n"
                             "#10=IFCREPRESENTATIONMAP(#9,#11)\n"
                             "#11=IFCSHAPEREPRESENTATION(#99,'Body','Brep',(#21))\n"
                             "#12=IFCMAPPEDITEM(#10,#13)\n"
                             "#13=IFCCARTESIANPOINT((1.,1.,1.))");
    Matrix3d m;
    std::string representation;
    // The item #12 comes first and #7 last, so the result "#6" can only come from the last one.
    ASSERT_TRUE(importer.readMappedItems({"#12", "#7"}, m, representation));
    EXPECT_EQ(representation, "#6");
    // (1,0,0): the target gives (101,0,0), the origin lifts it by 10.
    placementsExpectPoint(Point3d(1, 0, 0).transformedBy(m), 101, 0, 10, "mapped");
    // A target that is no operator counts as none.
    ASSERT_TRUE(importer.readMappedItems({"#7", "#12"}, m, representation));
    EXPECT_EQ(representation, "#11");
    // The matrix still held the shift of the call before, so the identity also shows that the
    // output is replaced and not multiplied onto.
    EXPECT_TRUE(m.isEqualTo(Matrix3d::kIdentity));
    // An empty list has no last item and is refused.
    EXPECT_FALSE(importer.readMappedItems({}, m, representation));
    // #5 is the representation map itself, not a mapped item that refers to one.
    EXPECT_FALSE(importer.readMappedItems({"#5"}, m, representation));
}

TEST(IfcPlacements, PointsDirectionsAndVectors)
{
    CIfcImporter importer;
    placementsLoad(importer, "#1=IFCCARTESIANPOINT((3.,4.))\n"
                             "#2=IFCCARTESIANPOINT((3.))\n"
                             "#3=IFCDIRECTION((0.,2.,0.))\n"
                             "#4=IFCVECTOR(#3,3.)\n"
                             "#5=IFCVECTOR(#3,$)");
    Point3d point;
    // A point with two coordinates lies in the plane z = 0.
    ASSERT_TRUE(importer.readPoint("#1", point));
    EXPECT_EQ(point, Point3d(3, 4, 0));
    // One coordinate is too few for a point, so the read fails and does not fill up with zeros.
    EXPECT_FALSE(importer.readPoint("#2", point));
    // The odd starting value makes a write visible: after the refused direction the vector must
    // still be (7,7,7).
    Vector3d v(7, 7, 7);
    EXPECT_FALSE(importer.readDirection("$", v));
    EXPECT_EQ(v, Vector3d(7, 7, 7));
    // The direction (0,2,0) is brought to unit length before the magnitude 3 is applied, which
    // gives (0,3,0) and not (0,6,0).
    ASSERT_TRUE(importer.vectorOf("#4", v));
    EXPECT_TRUE(v.isEqualTo(Vector3d(0, 3, 0)));
    // A vector without a magnitude is refused, and so is a bare direction in the next line.
    EXPECT_FALSE(importer.vectorOf("#5", v));
    EXPECT_FALSE(importer.vectorOf("#3", v));
}

TEST(IfcPlacements, PolylinesRefuseAPointNamedTwiceInARow)
{
    CIfcImporter importer;
    // #4 returns to its starting coordinates through a separate point entity, #5 names #2 twice in
    // a row, and #6 names a point #7 that has no entity.
    placementsLoad(importer, "#1=IFCCARTESIANPOINT((0.,0.))\n"
                             "#2=IFCCARTESIANPOINT((10.,0.))\n"
                             "#3=IFCCARTESIANPOINT((0.,0.))\n"
                             "#4=IFCPOLYLINE((#1,#2,#3))\n"
                             "#5=IFCPOLYLINE((#1,#2,#2,#3))\n"
                             "#6=IFCPOLYLINE((#1,#7))");
    std::unique_ptr<Polyline3d> polyline;
    ASSERT_TRUE(importer.polylineOf("#4", polyline));
    EXPECT_EQ(polyline->numVertices(), 3); // equal coordinates under other references stay
    // Emptied before the refused read, so that the null check below speaks about that read and not
    // about the polyline of #4.
    polyline.reset();
    EXPECT_FALSE(importer.polylineOf("#5", polyline));
    EXPECT_EQ(polyline, nullptr);
    // The whole log is compared, which also shows that reading #4 wrote nothing to it.
    EXPECT_EQ(importer.logLines(),
              std::vector<std::string>{
                  "MODELLFEHLER: Polylinie #5 enthält zwei identische Punkte hintereinander"});
    // A missing point makes the read fail without a message, so the log stays at the one line from
    // #5.
    EXPECT_FALSE(importer.polylineOf("#6", polyline));
    EXPECT_EQ(importer.logLines().size(), 1u);
}

// The circle of radius 1000 about the origin (#3), the line along +X (#5), an ellipse (#6).
constexpr const char* kPlacementsTrimBasis = "#1=IFCCARTESIANPOINT((0.,0.))\n"
                                             "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
                                             "#3=IFCCIRCLE(#2,1000.)\n"
                                             "#4=IFCDIRECTION((1.,0.))\n"
                                             "#5=IFCLINE(#1,#7)\n"
                                             "#6=IFCELLIPSE(#2,2.,1.)\n"
                                             "#7=IFCVECTOR(#4,1.)\n"
                                             "#8=IFCCARTESIANPOINT((4.,0.))\n"
                                             "#9=IFCCARTESIANPOINT((1.,0.))\n"
                                             "#10=IFCCARTESIANPOINT((1.,5.))\n";

// Each row trims one basis curve and checks its start, middle and end or, for a refused trim, the
// exact log. The middle is needed for the circle: from 270 to 90 degrees both senses share their
// end points, and only (1000,0,0) against (-1000,0,0) tells which half was taken.
TEST(IfcPlacements, TrimmedCurvesAndTheirLogLines)
{
    // The line starts at the origin with a unit vector, so a parameter equals its x. In the pair
    // rows the points say 4 and 1 and the parameters 2 and 3, so the result shows which the master
    // representation chose. Trims at 4 and then 1 with .T. still run from 1 to 4, and .F. turns
    // that round. The ellipse is refused without a log line.
    const struct {
        const char* name;
        const char* trimmed; // #20
        bool ok;
        Point3d start;
        Point3d middle;
        Point3d end;
        std::vector<std::string> log;
    } rows[] = {
        {"circle 0 to 90",
         "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(90.)),.T.,"
         ".PARAMETER.)",
         true,
         {1000, 0, 0},
         {707.1, 707.1, 0},
         {0, 1000, 0},
         {}},
        {"circle 270 to 90, sense .T.",
         "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(270.)),(IFCPARAMETERVALUE(90.)),.T.,"
         ".PARAMETER.)",
         true,
         {0, -1000, 0},
         {1000, 0, 0},
         {0, 1000, 0},
         {}},
        {"circle 270 to 90, sense .F.",
         "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(270.)),(IFCPARAMETERVALUE(90.)),.F.,"
         ".PARAMETER.)",
         true,
         {0, -1000, 0},
         {-1000, 0, 0},
         {0, 1000, 0},
         {}},
        {"circle 0 to 360 is the whole circle",
         "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(360.)),.T.,"
         ".PARAMETER.)",
         true,
         {1000, 0, 0},
         {-1000, 0, 0},
         {1000, 0, 0},
         {}},
        {"line by pairs, CARTESIAN",
         "#20=IFCTRIMMEDCURVE(#5,(#8,IFCPARAMETERVALUE(2.)),(#9,IFCPARAMETERVALUE(3.)),.T.,"
         ".CARTESIAN.)",
         true,
         {1, 0, 0},
         {2.5, 0, 0},
         {4, 0, 0},
         {}},
        {"line by pairs, PARAMETER",
         "#20=IFCTRIMMEDCURVE(#5,(#8,IFCPARAMETERVALUE(2.)),(#9,IFCPARAMETERVALUE(3.)),.T.,"
         ".PARAMETER.)",
         true,
         {2, 0, 0},
         {2.5, 0, 0},
         {3, 0, 0},
         {}},
        {"line, sense .F.",
         "#20=IFCTRIMMEDCURVE(#5,(#8),(#9),.F.,.CARTESIAN.)",
         true,
         {4, 0, 0},
         {2.5, 0, 0},
         {1, 0, 0},
         {}},
        {"UNSPECIFIED with parameter values",
         "#20=IFCTRIMMEDCURVE(#5,(IFCPARAMETERVALUE(1.)),(IFCPARAMETERVALUE(4.)),.T.,"
         ".UNSPECIFIED.)",
         true,
         {1, 0, 0},
         {2.5, 0, 0},
         {4, 0, 0},
         {}},
        {"line through points off its direction",
         "#20=IFCTRIMMEDCURVE(#5,(#10),(#9),.T.,.CARTESIAN.)",
         false,
         {},
         {},
         {},
         {"FEHLER: Trimming der Kurve #5 fehlgeschlagen."}},
        {"identical trims",
         "#20=IFCTRIMMEDCURVE(#3,(IFCPARAMETERVALUE(90.)),(IFCPARAMETERVALUE(90.)),.T.,"
         ".PARAMETER.)",
         false,
         {},
         {},
         {},
         {"MODELLFEHLER: Trimparameter der Kurve #20 Kurve sind identisch.",
          "FEHLER: Parameter fürs Trimmen einer Kurve nicht gefunden."}},
        {"one trim against two",
         "#20=IFCTRIMMEDCURVE(#3,(#8),(#9,#8),.T.,.CARTESIAN.)",
         false,
         {},
         {},
         {},
         {"FEHLER: Parameter fürs Trimmen einer Kurve nicht gefunden."}},
        {"ellipse", "#20=IFCTRIMMEDCURVE(#6,(#8),(#9),.T.,.CARTESIAN.)", false, {}, {}, {}, {}},
    };
    for (const auto& row : rows) {
        // A new importer for each row starts with an empty log, so the comparison below sees the
        // lines of this row alone.
        CIfcImporter importer;
        placementsLoad(importer, std::string(kPlacementsTrimBasis) + row.trimmed);
        std::unique_ptr<Curve3d> curve;
        // This has to stop the test on a mismatch, because the code below dereferences the curve
        // for every row marked ok.
        ASSERT_EQ(importer.trimmedCurveOf("#20", curve), row.ok) << row.name;
        EXPECT_EQ(importer.logLines(), row.log) << row.name;
        if (!row.ok) {
            EXPECT_EQ(curve, nullptr) << row.name;
            continue;
        }
        std::vector<Point3d> points;
        // A trimmed circle arrives as an arc and a trimmed line as a polyline. Both are reduced to
        // the same three points so that one set of checks serves them.
        if (curve->kind() == Curve3d::Kind::kCircArc) {
            // The middle is taken at the mean angle, which lies on the arc only while the end
            // angle is not wrapped back to the start. For the whole circle the mean of 0 and 360
            // degrees is 180, the point (-1000,0,0).
            const auto& arc = static_cast<const CircArcCurve3d&>(*curve).arc();
            points = {arc.startPoint(), arc.evalPoint((arc.startAng() + arc.endAng()) / 2.0),
                      arc.endPoint()};
        } else {
            ASSERT_EQ(curve->kind(), Curve3d::Kind::kPolyline) << row.name;
            const auto& line = static_cast<const Polyline3d&>(*curve).points();
            // Guards the two indexed reads below, and also states that a trimmed line has no
            // vertices between its ends.
            ASSERT_EQ(line.size(), 2u) << row.name;
            points = {line[0], line[0] + (line[1] - line[0]) * 0.5, line[1]};
        }
        placementsExpectPoint(points[0], row.start.x, row.start.y, row.start.z,
                              std::string(row.name) + " start");
        placementsExpectPoint(points[1], row.middle.x, row.middle.y, row.middle.z,
                              std::string(row.name) + " middle");
        placementsExpectPoint(points[2], row.end.x, row.end.y, row.end.z,
                              std::string(row.name) + " end");
    }
}

// An orthonormal right-handed frame: unit axes at right angles.
bool placementsIsOrthonormal(const Matrix3d& m)
{
    Point3d origin;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    m.getCoordSystem(origin, x, y, z);
    // A scaled matrix fails the length checks: with a scale of 2 an axis has the length 2, far
    // outside this tolerance.
    const double tol = 1e-9;
    // Unit lengths and right angles also hold for a mirrored frame. The cross product rules that
    // out, since there x × y gives -z.
    return std::fabs(x.length() - 1.0) < tol && std::fabs(y.length() - 1.0) < tol &&
           std::fabs(z.length() - 1.0) < tol && std::fabs(x.dotProduct(y)) < tol &&
           std::fabs(y.dotProduct(z)) < tol && std::fabs(z.dotProduct(x)) < tol &&
           x.crossProduct(y).isEqualTo(z, host::geom::Tol(tol, tol));
}

// Only the path is built here, and the folder may be absent. Each test that uses it checks for
// that and skips.
const std::filesystem::path kPlacementsCorpus = tvxtest::testdataDir() / "ifc";

// The first wall of the Revit file: placed at (25717.948..,13313.720..,0) with X along -Y under
// three parents at the origin; its axis runs 29600 along that X.
TEST(IfcPlacements, CorpusWallAndDoorPlacedAsComposedByHand)
{
    // The test needs both files, so it skips as a whole if either is missing.
    if (!std::filesystem::exists(kPlacementsCorpus / "revit2011_wall1.ifc") ||
        !std::filesystem::exists(kPlacementsCorpus / "IfcOpenHouse_IFC4.ifc"))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    CIfcImporter revit;
    std::string message;
    ASSERT_TRUE(revit.loadFile((kPlacementsCorpus / "revit2011_wall1.ifc").string(), message));
    const IfcStepReader& reader = revit.reader();
    std::string g, n, placement, representation;
    ASSERT_TRUE(reader.readProductArgs("#86", g, n, placement, representation));
    EXPECT_EQ(placement, "#46");
    Matrix3d local;
    Matrix3d absolute;
    // The absolute matrix includes the parent placements, the local one does not. The checks below
    // use the absolute one.
    ASSERT_TRUE(reader.readLocalPlacement(placement, local, absolute));
    std::unique_ptr<Curve3d> axis;
    ASSERT_TRUE(reader.readAxisCurve(representation, axis));
    // The axis is read in the wall's own coordinates and has to be moved into the world before its
    // ends can be compared.
    axis->transformBy(absolute);
    Point3d start;
    Point3d end;
    ASSERT_TRUE(axis->startPoint(start));
    ASSERT_TRUE(axis->endPoint(end));
    placementsExpectPoint(start, 25717.948, 13313.721, 0, "wall axis start");
    // The wall's X points along the world's -Y, so the length comes off y: 13313.721 - 29600 =
    // -16286.279.
    placementsExpectPoint(end, 25717.948, 13313.721 - 29600.0, 0, "wall axis end");
    Matrix3d chain;
    // The chain reader is given the entity text here and the plain reference for the door below,
    // so it has to accept both forms.
    ASSERT_TRUE(revit.readLocalPlacementChain(revit.getEntityText(placement), chain));
    // The importer and the step reader have to compose the same parents to the same matrix.
    EXPECT_TRUE(chain.isEqualTo(absolute));

    // The IfcOpenHouse door: at (4800,1600,0) with X along world Y, 2200 high and 1000 wide, so
    // its far side stands at (4800,2600,0).
    CIfcImporter house;
    ASSERT_TRUE(house.loadFile((kPlacementsCorpus / "IfcOpenHouse_IFC4.ifc").string(), message));
    double height = 0.0;
    double width = 0.0;
    ASSERT_TRUE(house.reader().readDoor("#2441", g, n, placement, representation, height, width));
    EXPECT_DOUBLE_EQ(height, 2200.0);
    EXPECT_DOUBLE_EQ(width, 1000.0);
    ASSERT_TRUE(house.readLocalPlacementChain(placement, chain));
    // The point one door width along the local X lands at 1600 + 1000 = 2600 on the world's Y.
    placementsExpectPoint(Point3d(width, 0, 0).transformedBy(chain), 4800, 2600, 0, "door side");
}

// Runs over whatever files the folder holds, so it checks rules that hold for any of them rather
// than fixed values: both placement readers agree, a refused polyline is logged, and openings have
// a size.
TEST(IfcPlacements, EveryCorpusFileReadsItsPlacementsCurvesAndOpenings)
{
    if (!std::filesystem::exists(kPlacementsCorpus))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    std::vector<std::filesystem::path> files;
    // The extension is compared exactly, so a file ending in ".IFC" is not picked up.
    for (const auto& entry : std::filesystem::directory_iterator(kPlacementsCorpus))
        if (entry.path().extension() == ".ifc")
            files.push_back(entry.path());
    // A directory iterator has no defined order. Sorting keeps the printed lines in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    // A missing folder skips the test, but a folder without any .ifc file fails it, otherwise the
    // loop would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        // One importer for each file keeps entities and log lines apart, so the log count printed
        // at the end belongs to this file.
        CIfcImporter importer;
        std::string message;
        ASSERT_TRUE(importer.loadFile(file.string(), message)) << file << message;
        const IfcStepReader& reader = importer.reader();
        // These counts are only printed. No minimum is asked of them, so a file without any
        // trimmed curve or door still passes.
        int placed = 0, polylines = 0, trimmed = 0, composite = 0, openings = 0;
        int curvesRead = 0, curvesRefused = 0;
        std::string g, n, placement, representation;
        for (const auto& entity : importer.entities()) {
            const std::string_view type = getTypeOfText(entity);
            const std::string ref = getRefOfText(entity);
            // A product: its ObjectPlacement is a local placement.
            if (reader.getArgument(placement, entity, 6) &&
                getTypeOfText(importer.getEntityText(placement)) == "IFCLOCALPLACEMENT") {
                // Argument numbers count from one: after GlobalId, OwnerHistory, Name, Description
                // and ObjectType, the sixth is ObjectPlacement. Testing the type of what it refers
                // to finds products without a list of product classes.
                Matrix3d local;
                Matrix3d absolute;
                Matrix3d chain;
                ASSERT_TRUE(reader.readLocalPlacement(placement, local, absolute))
                    << file.filename() << " " << ref;
                ASSERT_TRUE(importer.readLocalPlacementChain(placement, chain))
                    << file.filename() << " " << ref;
                // A local placement may turn and move but not scale or mirror, so even a long
                // chain of parents has to end in a right-handed frame of unit axes.
                EXPECT_TRUE(placementsIsOrthonormal(absolute)) << file.filename() << " " << ref;
                EXPECT_TRUE(chain.isEqualTo(absolute, host::geom::Tol(1e-6, 1e-9)))
                    << file.filename() << " " << ref;
                ++placed;
            }
            std::unique_ptr<Curve3d> curve;
            // Taken before the readers run, so a longer log afterwards means that this very entity
            // was reported.
            const std::size_t logged = importer.logLines().size();
            if (type == "IFCPOLYLINE") {
                ++polylines;
                std::unique_ptr<Polyline3d> polyline;
                const bool read = importer.polylineOf(ref, polyline);
                // A polyline may be refused, but not silently.
                EXPECT_TRUE(read || importer.logLines().size() > logged)
                    << file.filename() << " " << ref;
                (reader.readCurve(ref, curve) ? curvesRead : curvesRefused)++;
            } else if (type == "IFCTRIMMEDCURVE") {
                ++trimmed;
                const bool read = importer.trimmedCurveOf(ref, curve);
                // The first argument of a trimmed curve is its basis curve. Its type decides
                // whether a refusal has to leave a log line.
                std::string basis;
                (void)reader.getArgument(basis, entity, 1);
                const std::string_view basisType = getTypeOfText(importer.getEntityText(basis));
                // A line or circle that cannot be trimmed says so; other curves are left out.
                EXPECT_TRUE(read || importer.logLines().size() > logged ||
                            (basisType != "IFCLINE" && basisType != "IFCCIRCLE"))
                    << file.filename() << " " << ref;
                // Drops the importer's curve, so that the step reader begins with an empty pointer
                // in this branch as in the others.
                curve.reset();
                (reader.readCurve(ref, curve) ? curvesRead : curvesRefused)++;
            } else if (type == "IFCCOMPOSITECURVE") {
                // Composite curves go through the step reader alone, and a refusal is counted
                // without failing the test.
                ++composite;
                (reader.readCurve(ref, curve) ? curvesRead : curvesRefused)++;
            } else if (type == "IFCDOOR" || type == "IFCWINDOW") {
                ++openings;
                // Both sizes start at zero, so one that the reader leaves unset fails the check
                // for a positive value below.
                double height = 0.0;
                double width = 0.0;
                const bool read =
                    type == "IFCDOOR"
                        ? reader.readDoor(ref, g, n, placement, representation, height, width)
                        : reader.readWindow(ref, g, n, placement, representation, height, width);
                EXPECT_TRUE(read) << file.filename() << " " << ref;
                EXPECT_TRUE(height > 0.0 && width > 0.0) << file.filename() << " " << ref;
            }
        }
        // Every polyline, trimmed and composite curve is counted once as read or refused, so those
        // two numbers add up to the three before them. A failed ASSERT above leaves the test
        // before this line is printed for its file.
        std::cout << file.filename().string() << ": " << placed << " placements, " << polylines
                  << " polylines, " << trimmed << " trimmed curves, " << composite
                  << " composite curves (" << curvesRead << " read, " << curvesRefused
                  << " refused), " << openings << " doors and windows, "
                  << importer.logLines().size() << " log lines\n";
    }
}

} // namespace
} // namespace housedesk::ifc
