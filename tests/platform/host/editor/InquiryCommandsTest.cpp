// Tests of the inquiry and settings commands (DIST, AREA, ID, LIST, STATUS, TIME, UNITS, PTYPE,
// OPTIONS), of lengths and angles in the drawing's units, and of MOVE taking dimensions and
// leaders along.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/HeaderLimits.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/editor/SysVars.h"
#include "platform/host/editor/UnitsFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <tuple>

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;

// Checks what the inquiry and settings commands print and what they store, for the same input:
// said() looks at the text in the transcript, var() and getInt() at the system variables behind
// it. Text is rounded to the drawing's units and precision while variables keep the full value, so
// the two are compared in different ways. The formatting functions and the header limits are
// tested directly, without a host. Dialog commands take their answers from a queue that must be
// filled before run(). Dimensions and leaders are built as raw group lists, so that moving them
// can be followed value by value.
class InquiryCommands : public HostFixture {
protected:
    // One corner lies at the origin and the vertices run counter-clockwise. The fourth side exists
    // only through the closed flag, so a point such as 3000,1000 on the right-hand side can pick
    // the rectangle.
    ObjectId rectangle(double w, double h)
    {
        auto p = std::make_unique<host::db::LwPolyline>();
        p->addVertexAt(0, {0, 0});
        p->addVertexAt(1, {w, 0});
        p->addVertexAt(2, {w, h});
        p->addVertexAt(3, {0, h});
        p->setClosed(true);
        return add(std::move(p));
    }
    // The name must belong to a variable that holds a real number, since the result is
    // dereferenced directly; whole-number variables such as PDMODE are read with getInt.
    double var(const char* name) { return *ed().sysVars().getReal(name); }
};

} // namespace

TEST(UnitsFormat, LengthsAndAnglesInEachFormat)
{
    using namespace host::editor;
    // What precision means depends on the format: decimal places in the decimal ones, a power of
    // two as the denominator in the fractional ones, so 4 stands for sixteenths.
    struct Length {
        double value;
        int units;
        int precision;
        const char* shown;
    };
    // Rounding comes before splitting into feet and inches: 11.9999 at two places is 12.00 and
    // must carry to 1'-0.00", not show 12 inches. A fraction is reduced, 8/16 to 1/2, and dropped
    // when it rounds to nothing: 30.03 is 30 and 0.24 eighths. A value that rounds to zero loses
    // its minus sign.
    for (const Length& row : std::initializer_list<Length>{
             {3000.0, kDecimal, 4, "3000.0000"},
             {-0.00001, kDecimal, 4, "0.0000"},
             {1234.5678, kDecimal, 2, "1234.57"},
             {3000.0, kScientific, 4, "3.0000E+03"},
             {3000.0, kEngineering, 4, "250'-0.0000\""},
             {30.5, kEngineering, 2, "2'-6.50\""},
             {11.9999, kEngineering, 2, "1'-0.00\""},
             {-30.5, kEngineering, 1, "-2'-6.5\""},
             {3000.0, kArchitectural, 4, "250'-0\""},
             {30.5, kArchitectural, 4, "2'-6 1/2\""},
             {0.75, kArchitectural, 4, "0'-3/4\""},
             {30.03, kArchitectural, 3, "2'-6\""},
             {3000.5, kFractional, 4, "3000 1/2"},
             {0.125, kFractional, 3, "1/8"},
             {-2.25, kFractional, 2, "-2 1/4"},
         }) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(formatLength(row.value, row.units, row.precision), row.shown);
    }
    // Every digit at every magnitude: 2^210 has 64 digits before the point, 2^60 inches are
    // 96076792050570581 feet and 4 inches (2^60 = 12 * 96076792050570581 + 4), 10^17 inches
    // 8333333333333333 feet and 4 inches; 2^52 - 1/2 is the largest value with a half left.
    const std::string p210 = "1645504557321206042154969182557350504982735865633579863348609024";
    // The largest double, in full. It is a whole number, so its decimal form is exact and every
    // digit can be compared.
    const std::string largest =
        "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
        "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
        "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
        "168738177180919299881250404026184124858368";
    // Values far beyond a 64-bit integer must still split correctly into feet, inches and
    // fraction. For 2^52 - 1/2 the whole inches are 12 * 375299968947541 + 3, with 1/2 left over.
    // Infinity and nan come out as plain words, without foot or inch marks.
    for (const auto& [value, units, precision, shown] :
         std::initializer_list<std::tuple<double, int, int, std::string>>{
             {0x1p210, kDecimal, 4, p210 + ".0000"},
             {-0x1p210, kDecimal, 0, "-" + p210},
             {0x1p60, kArchitectural, 8, "96076792050570581'-4\""},
             {0x1p60, kFractional, 8, "1152921504606846976"},
             {-0x1p60, kFractional, 2, "-1152921504606846976"},
             {1e17, kEngineering, 2, "8333333333333333'-4.00\""},
             {0x1p52 - 0.5, kArchitectural, 1, "375299968947541'-3 1/2\""},
             {std::numeric_limits<double>::max(), kFractional, 8, largest},
             {std::numeric_limits<double>::max(), kDecimal, 1, largest + ".0"},
             {std::numeric_limits<double>::infinity(), kArchitectural, 4, "inf"},
             {-std::numeric_limits<double>::infinity(), kDecimal, 4, "-inf"},
             {std::nan(""), kEngineering, 4, "nan"},
         }) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(formatLength(value, units, precision), shown);
    }
    // A variable's value as the command line shows it, every digit too.
    EXPECT_EQ(SysVars::format(SysVarValue(0x1p210)), p210 + ".0000");
    // A point is its three coordinates joined by commas, each with four places.
    EXPECT_EQ(SysVars::format(SysVarValue(Point3d(-0x1p210, 0.5, 0))),
              "-" + p210 + ".0000,0.5000,0.0000");
    // formatAngle takes radians; the table is in degrees to stay readable, and both the angle and
    // the base are converted.
    const double deg = std::numbers::pi / 180.0;
    // base is the direction that counts as zero, and clockwise reverses the direction of counting
    // from there.
    struct Angle {
        double degrees;
        int units;
        int precision;
        double base;
        bool clockwise;
        const char* shown;
    };
    // Angles are brought into one full turn, so -90 shows as 270. 53.130102° is 53° 7' 48":
    // precision 2 stops at minutes and rounds 7.8 up to 8, precision 0 shows degrees alone.
    // Surveyor's bearings count from north or south towards east or west: 120° is 30° west of
    // north, 200° is 70° west of south.
    for (const Angle& row : std::initializer_list<Angle>{
             {33.690068, kDecimalDegrees, 0, 0, false, "34"},
             {45.0, kDecimalDegrees, 2, 0, false, "45.00"},
             {-90.0, kDecimalDegrees, 0, 0, false, "270"},
             {53.130102, kDegreesMinutesSeconds, 4, 0, false, "53d7'48\""},
             {53.130102, kDegreesMinutesSeconds, 2, 0, false, "53d8'"},
             {53.130102, kDegreesMinutesSeconds, 0, 0, false, "53d"},
             {45.0, kGrads, 0, 0, false, "50g"},
             {45.0, kRadians, 4, 0, false, "0.7854r"},
             {45.0, kSurveyor, 0, 0, false, "N 45d E"},
             {120.0, kSurveyor, 0, 0, false, "N 30d W"},
             {200.0, kSurveyor, 0, 0, false, "S 70d W"},
             {90.0, kSurveyor, 0, 0, false, "N"},
             // Angle 0 turned to north, counted clockwise: east is 90.
             {0.0, kDecimalDegrees, 0, 90.0, true, "90"},
             {100.0, kDecimalDegrees, 0, 90.0, false, "10"},
         }) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(
            formatAngle(row.degrees * deg, row.units, row.precision, row.base * deg, row.clockwise),
            row.shown);
    }
}

TEST_F(InquiryCommands, DistAndIdTellWhatWasMeasured)
{
    // The angle is atan(2000/3000), about 33.69°, shown as 34 because no decimals are set for
    // angles.
    EXPECT_EQ(run({"DIST", "0,0", "3000,2000", "ID", "100,200,30"}), 0);
    EXPECT_TRUE(said("Distance = 3605.5513,  Angle in XY Plane = 34,  Angle from XY Plane = 0"));
    EXPECT_TRUE(said("Delta X = 3000.0000,  Delta Y = 2000.0000,  Delta Z = 0.0000"));
    // The variable keeps the unrounded distance; only the printed text is cut to four places.
    EXPECT_NEAR(var("DISTANCE"), std::hypot(3000.0, 2000.0), 1e-9);
    EXPECT_TRUE(said("X = 100.0000     Y = 200.0000     Z = 30.0000"));
    // A point above the plane: the angle from it; several points: the length of the path.
    EXPECT_EQ(run({"DIST", "0,0,0", "0,3,4", "DIST", "0,0", "M", "3,4", "3,10", ""}), 0);
    // From 0,0,0 to 0,3,4 the plan view runs straight along Y, hence 90, and the rise is
    // atan(4/3), about 53°.
    EXPECT_TRUE(said("Distance = 5.0000,  Angle in XY Plane = 90,  Angle from XY Plane = 53"));
    // "M" adds up the legs: 5 from 0,0 to 3,4 and 6 on to 3,10.
    EXPECT_TRUE(said("Distance = 11.0000"));
}

// Points further apart than a double holds: no "nan" and no infinity is shown or kept, the
// measure is refused and the last distance stays.
TEST_F(InquiryCommands, DistBeyondTheNumbersIsRefusedWithAMessage)
{
    // Leaves 5 in DISTANCE, the value that must survive the refusals below.
    run({"DIST", "0,0", "3,4"});
    // The coordinates themselves fit into a double, whose largest value is about 1.8e308, but the
    // differences of 2e308 and 3.4e308 do not. In the third case the first leg still fits and the
    // second one overflows.
    for (const std::vector<std::string>& points :
         {std::vector<std::string>{"-1e308,0", "1e308,0"},
          std::vector<std::string>{"0,-1.7e308", "0,1.7e308"},
          std::vector<std::string>{"0,0", "M", "1e308,0", "-1e308,0", ""}}) {
        SCOPED_TRACE(points[1]);
        std::vector<std::string> script{"DIST"};
        script.insert(script.end(), points.begin(), points.end());
        run(script);
        EXPECT_TRUE(said("The distance is too large for a number; nothing is measured."));
        EXPECT_FALSE(said("nan"));
        EXPECT_FALSE(said("inf"));
        EXPECT_EQ(var("DISTANCE"), 5.0);
    }
    // Far from the origin but near each other: measured as usual.
    run({"DIST", "1e300,0", "1e300,1e299"});
    // The square of 1e299 is beyond a double, so the length must be found without a plain sum of
    // squares.
    EXPECT_EQ(var("DISTANCE"), 1e299);
}

TEST_F(InquiryCommands, ZoomToAScaleWhoseViewIsNoNumberLeavesTheViewAsItWas)
{
    // Sets a known view first: 297 units of height times 100 is 29700.
    run({"ZOOMMSTAB", "100"});
    ASSERT_EQ(var("VIEWSIZE"), 29700.0);
    // 297 times 1e308 is infinite. The view must not take that over, which the unchanged VIEWSIZE
    // shows.
    run({"ZOOMMSTAB", "1e308"});
    EXPECT_TRUE(said("is too large for a view; the view is unchanged."));
    EXPECT_EQ(var("VIEWSIZE"), 29700.0);
}

TEST_F(InquiryCommands, AreaOfPointsObjectsAndSums)
{
    // The circle lies wholly inside the rectangle and their outlines do not touch, so a pick on
    // one edge cannot mean the other object.
    rectangle(3000, 2000);
    add(std::make_unique<host::db::Circle>(Point3d(1500, 1000, 0), host::geom::Vector3d::kZAxis,
                                           500.0));
    // The empty line closes the figure: four corners are typed, and the side back to 0,0 is
    // counted in the perimeter.
    EXPECT_EQ(run({"AREA", "0,0", "3000,0", "3000,2000", "0,2000", ""}), 0);
    EXPECT_TRUE(said("Area = 6000000.0000, Perimeter = 10000.0000"));
    EXPECT_EQ(var("AREA"), 6000000.0);
    EXPECT_EQ(var("PERIMETER"), 10000.0);
    // Enter picks an object; a point on the rectangle's edge takes the rectangle.
    EXPECT_EQ(run({"AREA", "", "3000,1000"}), 0);
    // said() would already be satisfied by the line the first AREA printed, so the occurrences are
    // counted: one from the typed points and one from the picked rectangle.
    EXPECT_EQ(std::count_if(ed().commandLine().transcript().begin(),
                            ed().commandLine().transcript().end(),
                            [](const std::string& l) {
                                return l == "Area = 6000000.0000, Perimeter = 10000.0000";
                            }),
              2);
    // The rectangle added, the circle taken away.
    EXPECT_EQ(run({"AREA", "A", "O", "3000,1000", "S", "O", "2000,1000", "X"}), 0);
    // For the radius of 500 the area is pi * 250000 and the circumference pi * 1000.
    EXPECT_TRUE(said("Area = 785398.1634, Circumference = 3141.5927"));
    EXPECT_TRUE(said("Total area = 6000000.0000"));
    // The running total is 6000000 less the circle's 785398.1634; in subtract mode the circle's
    // own area is still printed as a positive number.
    EXPECT_TRUE(said("Total area = 5214601.8366"));
    // A line has no area: the command says so and fails.
    add(std::make_unique<host::db::Line>(Point3d(0, 5000, 0), Point3d(100, 5000, 0)));
    // The pick is at y = 5000, far from the rectangle and the circle, so it can only take the
    // line.
    EXPECT_EQ(run({"AREA", "O", "50,5000"}), 1);
    EXPECT_TRUE(said("The object (LINE) has no area."));
}

TEST_F(InquiryCommands, AreaFollowsArcsOfPolylinesAndHatches)
{
    // A 2 x 2 square whose top edge bulges out as a half circle of radius 1.
    auto p = std::make_unique<host::db::LwPolyline>();
    // A bulge is the tangent of a quarter of the arc's angle: 1.0 is tan 45°, a half circle, from
    // 2,2 to 0,2. Being positive it runs counter-clockwise, as the outline does, and so bends
    // outwards and adds area.
    p->addVertexAt(0, {0, 0});
    p->addVertexAt(1, {2, 0});
    p->addVertexAt(2, {2, 2}, 1.0);
    p->addVertexAt(3, {0, 2});
    p->setClosed(true);
    add(std::move(p));
    EXPECT_EQ(run({"AREA", "O", "1,0"}), 0);
    const double pi = std::numbers::pi;
    // The square gives 4 and the half circle of radius 1 adds pi/2. For the perimeter, three
    // straight sides make 6 and the arc pi, the straight top edge not being counted.
    EXPECT_NEAR(var("AREA"), 4.0 + pi / 2.0, 1e-9);
    EXPECT_NEAR(var("PERIMETER"), 6.0 + pi, 1e-9);

    // An open polyline is measured as if closed; its length is its own.
    auto open = std::make_unique<host::db::LwPolyline>();
    // Legs of 3 and 4 at a right angle. Closed, they form a triangle of area 6, but the closing
    // side of 5 is left out of the length of 7.
    open->addVertexAt(0, {10, 0});
    open->addVertexAt(1, {13, 0});
    open->addVertexAt(2, {13, 4});
    add(std::move(open));
    EXPECT_EQ(run({"AREA", "O", "11,0"}), 0);
    EXPECT_TRUE(said("Area = 6.0000, Length = 7.0000"));

    // A hatch of a 10 x 10 square with a 2 x 2 hole: 96.
    auto hatch = std::make_unique<host::db::Hatch>();
    // The hole differs from the outer loop by lacking the external flag. It has to be subtracted,
    // 100 - 4, although both loops run in the same direction.
    host::db::HatchLoop outer;
    outer.type = host::db::kHatchLoopPolyline | host::db::kHatchLoopExternal;
    outer.vertices = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    host::db::HatchLoop hole;
    hole.type = host::db::kHatchLoopPolyline;
    hole.vertices = {{24, 4}, {26, 4}, {26, 6}, {24, 6}};
    hatch->appendLoop(outer);
    hatch->appendLoop(hole);
    add(std::move(hatch));
    // Picks the hatch on the right-hand side of its outer loop.
    EXPECT_EQ(run({"AREA", "O", "30,5"}), 0);
    EXPECT_NEAR(var("AREA"), 96.0, 1e-9);
}

// A drawing's header is read within the limits the system variables set: the two tables must
// not drift apart, or a file's value would be taken that the command refuses, or the other way.
TEST(HeaderLimits, TheHeaderTakesWhatTheSystemVariablesTake)
{
    // Needs no host: the definitions are there as soon as the table is constructed.
    const host::editor::SysVars vars;
    for (const char* name : {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "ANGDIR", "PDMODE",
                             "PSLTSCALE", "ORTHOMODE", "CELWEIGHT"}) {
        SCOPED_TRACE(name);
        // The header uses the variable's name with a "$" in front.
        const host::db::HeaderLimit* limit = host::db::headerLimit(std::string("$") + name);
        const host::editor::SysVarDef* def = vars.definition(name);
        // Asserted before use, because a name missing from either table gives a null pointer here.
        ASSERT_TRUE(limit && def);
        EXPECT_TRUE(limit->whole);
        EXPECT_EQ(limit->min, def->minInt);
        EXPECT_EQ(limit->max, def->maxInt);
        // Defaults have to agree too. std::get throws if the variable's default is not held as an
        // int, which fails the test as well.
        EXPECT_EQ(limit->standard, std::get<int>(def->defaultValue));
    }
    // The point styles PTYPE offers, and no other.
    for (long long mode = -1; mode <= 128; ++mode)
        EXPECT_EQ(host::db::isPointMode(mode), mode >= 0 && mode <= 100 && mode % 32 <= 4) << mode;
}

TEST_F(InquiryCommands, ListStatusAndTimeDescribeTheDrawing)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(30, 40, 0)));
    rectangle(3000, 2000);
    // 15,20 is the middle of the line and 3000,1000 lies on the right-hand side of the rectangle;
    // the empty line ends the selection.
    EXPECT_EQ(run({"LIST", "15,20", "3000,1000", ""}), 0);
    EXPECT_TRUE(said("LINE     Layer: \"0\""));
    // The line is the hypotenuse of 30 and 40: length 50 and atan(40/30), about 53°.
    EXPECT_TRUE(said("Length = 50.0000,  Angle in XY Plane = 53"));
    EXPECT_TRUE(said("LWPOLYLINE     Layer: \"0\""));
    EXPECT_TRUE(said("area 6000000.0000"));
    EXPECT_TRUE(said("perimeter 10000.0000"));

    EXPECT_EQ(run({"STATUS"}), 0);
    EXPECT_TRUE(said("2 objects in "));
    EXPECT_TRUE(said("Model space uses       X = 0.0000     Y = 0.0000     Z = 0.0000"));
    // The extents enclose both objects. The upper corner comes from the rectangle, since the line
    // ends at 30,40.
    EXPECT_TRUE(said("X = 3000.0000     Y = 2000.0000     Z = 0.0000"));
    EXPECT_TRUE(said("Current layer:         0"));

    // One TIME command takes several options in turn: it switches the timer off, displays the
    // times again and ends with the empty line.
    EXPECT_EQ(run({"TIME", "OFF", "D", ""}), 0);
    EXPECT_TRUE(said("Current time:"));
    EXPECT_TRUE(said("Total editing time:"));
    EXPECT_TRUE(said("Timer off."));
    EXPECT_TRUE(said("Elapsed timer (off):"));
}

TEST_F(InquiryCommands, UnitsAndPointStyleDialogsSetTheDrawingsVariables)
{
    auto& ui = host::app::uiDriver();
    // Answers are taken in the order they are queued, so the one for UNITS must come before the
    // one for PTYPE, as in the script below.
    ui.queueDialogAnswer(
        {"Units", {{"LUNITS", "4"}, {"LUPREC", "3"}, {"AUNITS", "1"}, {"AUPREC", "4"}}, "OK"});
    // A negative PDSIZE is a percentage of the screen and not a length in the drawing, which is
    // why the message below speaks of 2.00 %.
    ui.queueDialogAnswer({"PointStyle", {{"PDMODE", "35"}, {"PDSIZE", "-2"}}, "OK"});
    EXPECT_EQ(run({"UNITS", "PTYPE", "DIST", "0,0", "36,48"}), 0);
    // The units just set already apply to the next command in the same script: the hypotenuse of
    // 36 and 48 is 60 inches, shown as 5'-0".
    EXPECT_TRUE(said("Distance = 5'-0\",  Angle in XY Plane = 53d7'48\""));
    EXPECT_TRUE(said("Delta X = 3'-0\",  Delta Y = 4'-0\""));
    EXPECT_EQ(ed().sysVars().getInt("PDMODE"), 35);
    EXPECT_EQ(var("PDSIZE"), -2.0);
    EXPECT_TRUE(said("Point style: x in a circle, size 2.00 % of the screen."));

    // Kept in the drawing's header, where other programs read them.
    ASSERT_TRUE(host::session::saveCurrentDrawing(::testing::TempDir() + "units.dxf"));
    // Reads the whole file into one string, so that a header variable's name, group code and value
    // can be looked for as one run of lines.
    const std::string saved = [] {
        std::ifstream in(::testing::TempDir() + "units.dxf");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The name must be followed directly by group code 70, padded to three characters, and then by
    // the value on a line of its own.
    EXPECT_NE(saved.find("$LUNITS\n 70\n4\n"), std::string::npos);
    EXPECT_NE(saved.find("$PDMODE\n 70\n35\n"), std::string::npos);
    EXPECT_NE(saved.find("$AUPREC\n 70\n4\n"), std::string::npos);

    // A value the dialog refuses changes nothing and fails the command, naming the answer's line.
    ui.queueDialogAnswer({"Units", {{"LUNITS", "7"}}, "OK", "plan.scr:3"});
    // The fourth entry says where the answer comes from; it is what the error message puts in
    // front.
    ui.queueDialogAnswer({"PointStyle", {{"PDMODE", "5"}}, "OK", "plan.scr:4"});
    // Here it is the control's name and not its value that the dialog does not know.
    ui.queueDialogAnswer({"Units", {{"Laenge", "2"}}, "OK", "plan.scr:5"});
    // Three commands, three failures: a refused answer is used up with its own command, and the
    // next command gets the next answer.
    EXPECT_EQ(run({"UNITS", "PTYPE", "UNITS"}), 3);
    EXPECT_TRUE(said("plan.scr:3: dialog \"Units\": control \"LUNITS\" has no item \"7\""));
    EXPECT_TRUE(said("plan.scr:4: dialog \"PointStyle\": control \"PDMODE\" has no item \"5\""));
    EXPECT_TRUE(said("plan.scr:5: dialog \"Units\": no control \"Laenge\""));
    // Still the values set by the first pair of answers.
    EXPECT_EQ(ed().sysVars().getInt("LUNITS"), 4);
    EXPECT_EQ(ed().sysVars().getInt("PDMODE"), 35);
}

TEST_F(InquiryCommands, OptionsOpenOnTheTabAskedForAndSetTheHostsOptions)
{
    auto& ui = host::app::uiDriver();
    // "@describe" is no control: it writes the dialog's contents to the transcript, and that is
    // how the tab shown can be checked.
    ui.queueDialogAnswer({"Options", {{"@describe", ""}, {"PICKBOX", "5"}}, "OK"});
    // The plus sign makes the command ask for a tab number, answered with 8.
    EXPECT_EQ(run({"._+OPTIONS", "8"}), 0);
    EXPECT_TRUE(said("  Tab (Tab shown) = 8 (Selection)"));
    EXPECT_TRUE(said("Options: OK"));
    EXPECT_EQ(ed().sysVars().getInt("PICKBOX"), 5);
    // Cancel keeps what was there.
    ui.queueDialogAnswer({"Options", {{"PICKBOX", "9"}}, "Cancel"});
    // Leaving the dialog with Cancel is a normal end, so nothing counts as failed, though the 9
    // from the answer must not be stored.
    EXPECT_EQ(run({"OPTIONS"}), 0);
    EXPECT_TRUE(said("Options: Cancel"));
    EXPECT_EQ(ed().sysVars().getInt("PICKBOX"), 5);
}

namespace {

// A dimension as another program writes it: its points and its picture block "*D1".
std::unique_ptr<host::db::ProxyEntity> dimension()
{
    // A point is spread over three groups whose codes are 10 apart: 10, 20 and 30 are x, y and z
    // of the first point, and those beginning with 11, 13 and 14 follow the same pattern. Group 2
    // names the picture block and must match a block in the drawing.
    host::db::RawGroups groups{{100, "AcDbDimension"},
                               {2, "*D1"},
                               {10, "10.0"},
                               {20, "0.0"},
                               {30, "0.0"},
                               {11, "5.0"},
                               {21, "1.0"},
                               {31, "0.0"},
                               {70, "32"},
                               {3, "Standard"},
                               {100, "AcDbAlignedDimension"},
                               {13, "0.0"},
                               {23, "0.0"},
                               {33, "0.0"},
                               {14, "10.0"},
                               {24, "0.0"},
                               {34, "0.0"}};
    // Held as a proxy, the dimension is its type name and this list; the values stay text until a
    // command changes them.
    return std::make_unique<host::db::ProxyEntity>("DIMENSION", std::move(groups));
}

std::unique_ptr<host::db::ProxyEntity> leader()
{
    // Two vertices, 0,5 and 4,9, written by repeating groups 10, 20 and 30; group 76 is their
    // number. Groups 211, 221 and 231 hold a direction, which a move must leave alone.
    host::db::RawGroups groups{{100, "AcDbLeader"}, {3, "Standard"}, {71, "1"},    {76, "2"},
                               {10, "0.0"},         {20, "5.0"},     {30, "0.0"},  {10, "4.0"},
                               {20, "9.0"},         {30, "0.0"},     {211, "1.0"}, {221, "0.0"},
                               {231, "0.0"}};
    return std::make_unique<host::db::ProxyEntity>("LEADER", std::move(groups));
}

// Copies the texts, so a list taken before a command can be compared with the state after it, when
// the entity has been opened and closed again.
std::vector<std::pair<int, std::string>> groupsOf(ObjectId id)
{
    std::vector<std::pair<int, std::string>> out;
    ObjectPtr<host::db::ProxyEntity> e(id);
    for (const auto g : e->groups())
        out.emplace_back(g.code, std::string(g.text));
    return out;
}

} // namespace

TEST_F(InquiryCommands, MoveTakesDimensionsAndLeadersAlongOrSaysWhatStayed)
{
    std::vector<std::unique_ptr<host::db::Entity>> picture;
    picture.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    // The name has to be the one in the dimension's group 2, or the dimension has no picture to
    // take along.
    const ObjectId block = defineBlock("*D1", std::move(picture));
    const ObjectId dim = add(dimension());
    const ObjectId lead = add(leader());
    const ObjectId line =
        add(std::make_unique<host::db::Line>(Point3d(0, -5, 0), Point3d(1, -5, 0)));

    EXPECT_EQ(run({"MOVE", "ALL", "", "0,0", "100,50"}), 0);
    const auto dimGroups = groupsOf(dim);
    // The move adds 100 to x and 50 to y: group 10 goes from 10 to 110, group 21 from 1 to 51.
    // Changed numbers are written in their shortest form, so the text is "110" and not "110.0".
    for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{{10, "110"},
                                                                             {20, "50"},
                                                                             {11, "105"},
                                                                             {21, "51"},
                                                                             {13, "100"},
                                                                             {14, "110"},
                                                                             {24, "50"}})
        EXPECT_NE(std::find(dimGroups.begin(), dimGroups.end(), std::pair{code, text}),
                  dimGroups.end())
            << code << " " << text;
    // The picture is not in model space and so is not selected by ALL; it moves because the
    // dimension moves it. The coordinates inside the block change, and its line now starts at
    // 100,50.
    ObjectPtr<host::db::BlockTableRecord> pictureBlock(block);
    ObjectPtr<host::db::Line> drawn(pictureBlock->entityIds().front());
    EXPECT_EQ(drawn->start(), Point3d(100, 50, 0));
    const auto leaderGroups = groupsOf(lead);
    // The first vertex's y: 5 + 50.
    EXPECT_NE(std::find(leaderGroups.begin(), leaderGroups.end(), std::pair{20, std::string("55")}),
              leaderGroups.end());
    // The second vertex's x, 4 + 100, which shows that a repeated group is moved too and not just
    // its first occurrence.
    EXPECT_NE(
        std::find(leaderGroups.begin(), leaderGroups.end(), std::pair{10, std::string("104")}),
        leaderGroups.end());
    // The direction is no point: it stays.
    EXPECT_NE(
        std::find(leaderGroups.begin(), leaderGroups.end(), std::pair{211, std::string("1.0")}),
        leaderGroups.end());

    // Turning them is not done: the line turns, they stay, and the command counts as failed
    // without taking the line back.
    EXPECT_EQ(run({"ROTATE", "ALL", "", "0,0", "90"}), 1);
    EXPECT_TRUE(said("Cannot rotate a DIMENSION: \"DIMENSION\" can be moved, not turned"));
    // The three are the dimension, the leader and the line; the line inside the picture block does
    // not count as an object of its own.
    EXPECT_TRUE(said("2 of 3 object(s) could not rotate."));
    ObjectPtr<host::db::Line> turned(line);
    // After the move the line starts at 100,45. A quarter turn about 0,0 takes x,y to -y,x, which
    // gives -45,100.
    EXPECT_NEAR(turned->start().x, -45.0, 1e-9);
    // The entire list is compared with the one taken after the move, so a dimension turned halfway
    // would be noticed.
    EXPECT_EQ(groupsOf(dim), dimGroups);
}
