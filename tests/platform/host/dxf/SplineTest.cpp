// Splines: points of the curve by de Boor at hand-computed parameters, its box and its moves,
// the DXF groups of splines from other programs written back as read, and hostile splines kept
// as written instead of being evaluated.
#include "platform/host/db/Spline.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/host/editor/HostFixture.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using db::Spline;
using geom::Point3d;

// Tests the spline from three sides: its geometry, its way through DXF and its picture in a slide.
// The geometry tests load degree, knots, control points and weights with setNurbsData and hold the
// evaluated points against values worked out by hand. The DXF tests either compare the SPLINE
// groups of a file before and after saving, using the small group reader below, or wrap
// handwritten groups in a minimal file to see how the reader treats them. The slide test runs a
// command through the host fixture and measures the polyline in the SVG it writes.
void expectNearPoint(const Point3d& got, const Point3d& want, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << "x";
    EXPECT_NEAR(got.y, want.y, tolerance) << "y";
    EXPECT_NEAR(got.z, want.z, tolerance) << "z";
}

// Each row is loaded into a fresh spline and evaluated at one parameter. After the table,
// parameters outside the curve and the search from a point back to a parameter are tried.
TEST(SplineGeometry, PointsOfTheCurveAreTheHandComputedOnes)
{
    // About 0.70711. It serves both as the middle weight of the quarter circle and as the
    // coordinates of its point at 45 degrees.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<Point3d> controls;
        // Left empty for a spline without weights; otherwise one for each control point.
        std::vector<double> weights;
        double param;
        Point3d want;
    };
    // The number of knots is the number of control points plus the degree plus 1, for example 3 +
    // 2 + 1 = 6 for the quadratics and 4 + 3 + 1 = 8 for the cubic. In the quarter circle row the
    // weighted x is 0.25 + 0.35355 = 0.60355 over a weight sum of 0.85355, which gives 0.70711.
    const Case cases[] = {
        // (1-t)^2 P0 + 2t(1-t) P1 + t^2 P2 at t = 1/2: P0/4 + P1/2 + P2/4.
        {"quadratic Bezier",
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}},
         {},
         0.5,
         {1.5, 0.5, 0}},
        {"its start", 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {}, 0.0, {0, 0, 0}},
        {"its end", 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {}, 1.0, {2, 2, 0}},
        // Degree 1 is the polyline through the control points, one knot span per leg.
        {"straight legs",
         1,
         {0, 0, 1, 2, 2},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 5}},
         {},
         1.5,
         {10, 5, 2.5}},
        // The rational quarter circle: weights 1, 1/sqrt 2, 1 put t = 1/2 at 45 degrees.
        {"rational quarter circle",
         2,
         {0, 0, 0, 1, 1, 1},
         {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {1, h, 1},
         0.5,
         {h, h, 0}},
        // A uniform cubic on [3, 4]: (P0 + 4 P1 + P2) / 6 at 3, (P1 + 4 P2 + P3) / 6 at 4.
        {"uniform cubic, start",
         3,
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{0, 0, 0}, {1, 0, 0}, {2, 6, 0}, {3, 0, 0}},
         {},
         3.0,
         {1, 1, 0}},
        {"uniform cubic, end",
         3,
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{0, 0, 0}, {1, 0, 0}, {2, 6, 0}, {3, 0, 0}},
         {},
         4.0,
         {2, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spline s;
        // Stops the test before the next line takes the value of a result that might hold an
        // error.
        ASSERT_TRUE(s.setNurbsData(c.degree, c.knots, c.controls, c.weights));
        expectNearPoint(*s.getPointAtParam(c.param), c.want);
    }
    Spline s;
    ASSERT_TRUE(s.setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}));
    // The knots run from 0 to 1, so 1.5 lies past the end and must give an error, not the end
    // point.
    EXPECT_FALSE(s.getPointAtParam(1.5));
    // Comparisons with NAN are false, so a check that only asks for "too small" or "too large"
    // would let it through.
    EXPECT_FALSE(s.getPointAtParam(NAN));
    // Nearest point and its parameter on the curve (found by search, so less exact), off it an
    // error.
    expectNearPoint(s.getClosestPointTo({1.5, 0.5, 3}), {1.5, 0.5, 0}, 1e-6);
    // The point is the one the first row of the table gives for the parameter 0.5.
    EXPECT_NEAR(*s.getParamAtPoint({1.5, 0.5, 0}), 0.5, 1e-7);
    EXPECT_FALSE(s.getParamAtPoint({0, 2, 0}));
}

// One arch goes through the whole test, so the steps build on each other: the expected values
// after a transformation or a moved control point hold only in this order.
TEST(SplineGeometry, BoxFollowsTheCurveAndMovesFollowTheControlPoints)
{
    // The arch (0,0) (1,2) (2,0) reaches y = 1 at its middle, half of its control point's height.
    Spline arch;
    ASSERT_TRUE(arch.setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}));
    const geom::Extents3d box = *arch.getGeomExtents();
    expectNearPoint(box.minPoint(), {0, 0, 0});
    // The control point at y = 2 is not on the curve. A box around the control points would reach
    // 2, the box of the curve only 1.
    expectNearPoint(box.maxPoint(), {2, 1, 0});
    EXPECT_EQ(arch.drawPoints().size(), 17u); // one span, 16 pieces
    EXPECT_FALSE(arch.isClosed());

    // A non-uniform scale and a shift: the middle lands where the matrix takes it.
    geom::Matrix3d m = geom::Matrix3d::translation({10, 20, 0}) *
                       geom::Matrix3d::scaling(geom::Scale3d{2, 3, 1}, Point3d());
    // Normal and tangents are set so that the transformations have something to carry along
    // besides the points.
    arch.setNormal(geom::Vector3d::kZAxis);
    arch.setTangents(geom::Vector3d(1, 0, 0), geom::Vector3d(0, 1, 0));
    ASSERT_TRUE(arch.transformBy(m));
    // The matrix scales first and shifts second: (1, 1) becomes (2, 3) and then (12, 23). The
    // control point (1, 2) in the next check goes by (2, 6) to (12, 26).
    expectNearPoint(*arch.getPointAtParam(0.5), {12, 23, 0});
    expectNearPoint(arch.controlPoints()[1], {12, 26, 0});
    // The scale doubles x, yet the tangent is still expected with length 1: it is a direction,
    // which neither the stretch nor the shift may show in.
    EXPECT_TRUE(arch.startTangent()->isEqualTo({1, 0, 0}));
    // Turned a quarter about x, the plane stands up: its normal turns with it.
    ASSERT_TRUE(arch.transformBy(geom::Matrix3d::rotation(M_PI / 2, {1, 0, 0}, Point3d())));
    EXPECT_TRUE(arch.normal()->isEqualTo({0, -1, 0})) << arch.normal()->y;

    // Moving a control point drops the fit data, which no longer describe the curve.
    ASSERT_TRUE(arch.setFitPoints({{0, 0, 0}, {2, 0, 0}}));
    ASSERT_TRUE(arch.setControlPointAt(1, {5, 5, 5}));
    EXPECT_TRUE(arch.fitPoints().empty());
    // The start tangent counts as fit data as well and goes with the points.
    EXPECT_FALSE(arch.startTangent());
    // Three control points have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_FALSE(arch.setControlPointAt(3, {0, 0, 0}));
}

// Each case first gives the spline a valid shape and then tries to replace it. The refused call
// must leave the old shape whole, without having taken over some of the new parts.
TEST(SplineGeometry, PartsThatMakeNoSplineAreRefusedAndChangeNothing)
{
    const std::vector<Point3d> three = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<Point3d> controls;
        std::vector<double> weights;
    };
    // Most rows are built to break one rule. With three control points, degree 2 needs 6 knots,
    // hence the rows with 5 and 7. The rows for degree 0 and for too few control points have the
    // matching number of knots, 3 + 0 + 1 = 4 and 3 + 3 + 1 = 7, so the count cannot be the reason
    // for the refusal.
    const Case cases[] = {
        {"degree 0", 0, {0, 0, 1, 1}, three, {}},
        {"degree beyond the limit", 40, {0, 1}, three, {}},
        {"too few knots", 2, {0, 0, 1, 1, 1}, three, {}},
        {"too many knots", 2, {0, 0, 0, 0, 1, 1, 1}, three, {}},
        {"decreasing knots", 2, {0, 0, 1, 0, 1, 1}, three, {}},
        {"knots spanning nothing", 2, {1, 1, 1, 1, 1, 1}, three, {}},
        {"a knot not a number", 2, {0, 0, 0, NAN, 1, 1}, three, {}},
        {"a control point not a number",
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0, 0}, {NAN, 1, 0}, {2, 0, 0}},
         {}},
        {"an infinite control point",
         2,
         {0, 0, 0, 1, 1, 1},
         {{0, 0, 0}, {INFINITY, 1, 0}, {2, 0, 0}},
         {}},
        {"too few control points", 3, {0, 0, 0, 0, 1, 1, 1}, three, {}},
        {"weights for other points", 2, {0, 0, 0, 1, 1, 1}, three, {1, 1}},
        {"a zero weight", 2, {0, 0, 0, 1, 1, 1}, three, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spline s;
        // A straight piece of degree 1 with 2 + 1 + 1 = 4 knots. Its degree and its number of
        // points differ from those in the table, so a partial change would show.
        ASSERT_TRUE(s.setNurbsData(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
        EXPECT_FALSE(s.setNurbsData(c.degree, c.knots, c.controls, c.weights));
        EXPECT_EQ(s.degree(), 1);
        EXPECT_EQ(s.numControlPoints(), 2);
    }
}

// Groups of one file, code and value, the values trimmed.
using SplineTestGroups = std::vector<std::pair<int, std::string>>;

// DXF text alternates between a line with the group code and a line with its value. A last code
// without a value line is dropped, and a code that is no number makes stoi throw.
SplineTestGroups splineTestReadGroups(const std::string& text)
{
    SplineTestGroups groups;
    std::istringstream in(text);
    std::string code, value;
    // The carriage return is left at the end of a line when a file with Windows line ends is read
    // in binary; codes are often padded with spaces in front. The comparison of numbers needs this
    // too, since from_chars does not skip leading spaces.
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        // A value of nothing but spaces has been emptied by the loop above, so nothing is found
        // and an empty string results.
        const size_t first = s.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : s.substr(first);
    };
    while (std::getline(in, code) && std::getline(in, value))
        groups.emplace_back(std::stoi(trim(code)), trim(value));
    return groups;
}

// The own part of every SPLINE (from its "AcDbSpline" marker to the next entity) by handle.
std::map<std::string, SplineTestGroups> splineTestParts(const std::string& text)
{
    std::map<std::string, SplineTestGroups> parts;
    const SplineTestGroups groups = splineTestReadGroups(text);
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] != std::pair<int, std::string>(0, "SPLINE"))
            continue;
        std::string handle;
        size_t j = i + 1;
        // Looks for the handle, the first group 5 of the entity, and stops on the marker, with j
        // still pointing at it.
        for (; j < groups.size() && groups[j].first != 0; ++j) {
            if (groups[j].first == 5 && handle.empty())
                handle = groups[j].second;
            if (groups[j] == std::pair<int, std::string>(100, "AcDbSpline"))
                break;
        }
        SplineTestGroups own;
        // Steps over the marker and collects up to the next group 0, so extended data behind the
        // spline's own groups are compared as well.
        for (++j; j < groups.size() && groups[j].first != 0; ++j)
            own.push_back(groups[j]);
        // Keyed by handle, so that the splines of two files can be matched whatever their order in
        // the file.
        parts[handle] = own;
    }
    return parts;
}

// Same group when the codes agree and the values are the same text or the same number.
bool splineTestSameGroup(const std::pair<int, std::string>& a, const std::pair<int, std::string>& b)
{
    if (a.first != b.first)
        return false;
    if (a.second == b.second)
        return true;
    // Programs write the same number differently, such as "1.0" and "1". Both values must parse;
    // otherwise only equal text counts, which was tested above. from_chars does not depend on the
    // locale.
    double x = 0, y = 0;
    const auto [pa, ea] = std::from_chars(a.second.data(), a.second.data() + a.second.size(), x);
    const auto [pb, eb] = std::from_chars(b.second.data(), b.second.data() + b.second.size(), y);
    return ea == std::errc() && eb == std::errc() && x == y;
}

// For each spline the groups must come back in the same order and number, and under the same
// handle. Numbers may be spelled differently, but are compared exactly, without a tolerance.
TEST(SplineDxf, SplinesOfOtherProgramsAreReadAsSplinesAndSavedWithTheirGroups)
{
    const fs::path corpus = tvxtest::testdataDir() / "dxf-real";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << corpus << " is not present";
    // Counts the splines compared over all the files, for the check at the end.
    int seen = 0;
    for (const char* name : {"r2004_spline_blocks.dxf", "r2000_supported_entities.dxf",
                             "r2010_entities.dxf", "r2018_uncommon.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path path = corpus / name;
        if (!fs::exists(path)) {
            // A missing file does not fail the test here; it is reported, and the others are still
            // read.
            tvxtest::reportPartialRun(path.string() + " is absent: its splines are not read");
            continue;
        }
        // Binary mode keeps the line ends as they are in the file.
        std::ifstream in(path, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> warnings;
        auto db = readDxfString(original, &warnings);
        ASSERT_TRUE(db) << db.error().message;
        for (const std::string& w : warnings)
            EXPECT_EQ(w.find("SPLINE"), std::string::npos) << w;
        const std::string saved = writeDxfString(**db);
        const auto before = splineTestParts(original);
        const auto after = splineTestParts(saved);
        // Without this a file in which no spline is found would pass with nothing compared.
        ASSERT_FALSE(before.empty());
        for (const auto& [handle, groups] : before) {
            SCOPED_TRACE("SPLINE " + handle);
            ++seen;
            // Read as a spline, not kept as unknown groups.
            const auto id =
                (*db)->getObjectId(db::Handle::fromString(handle).value_or(db::Handle()));
            EXPECT_TRUE(db::cast<Spline>(id.object()));
            ASSERT_EQ(after.count(handle), 1u);
            const SplineTestGroups& written = after.at(handle);
            // Must hold before the loop, which uses the same index for both lists.
            ASSERT_EQ(written.size(), groups.size());
            for (size_t k = 0; k < groups.size(); ++k)
                EXPECT_TRUE(splineTestSameGroup(groups[k], written[k]))
                    << k << ": " << groups[k].first << " " << groups[k].second << " became "
                    << written[k].first << " " << written[k].second;
        }
    }
    // Keeps the test from passing on a handful of splines when files are absent or hold fewer than
    // expected.
    EXPECT_GE(seen, 10);
}

TEST(SplineDxf, AMadeSplineSavesForOtherProgramsAndReadsBack)
{
    auto db = std::make_unique<db::Database>();
    auto spline = std::make_unique<Spline>();
    const double h = std::sqrt(0.5);
    // A quarter circle of radius 100 about the origin, with its middle weight at cos 45 degrees.
    ASSERT_TRUE(spline->setNurbsData(2, {0, 0, 0, 1, 1, 1},
                                     {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {1, h, 1}));
    ASSERT_TRUE(spline->setFitPoints({{100, 0, 0}, {0, 100, 0}}));
    spline->setFlags(Spline::kPlanar | Spline::kRational);
    // The last value, the fit tolerance, is zero on purpose for the check below: it has to be read
    // back as a set value of zero.
    spline->setTolerances(1e-10, 1e-10, 0.0);
    auto* model = db::cast<db::BlockTableRecord>(db->modelSpaceId().object());
    ASSERT_TRUE(model->appendEntity(std::move(spline)));
    // The process id keeps test runs at the same time from using the same file.
    const fs::path path =
        fs::temp_directory_path() / ("tvx_spline_" + std::to_string(::getpid()) + ".dxf");
    auto again = test::saveAndReopen(*db, path);
    // Removed before the assertion, so the file does not stay behind when reopening fails.
    fs::remove(path);
    ASSERT_TRUE(again);
    const auto* ms = db::cast<db::BlockTableRecord>(again->modelSpaceId().object());
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const auto* read = db::cast<Spline>(ms->entityIds()[0].object());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->degree(), 2);
    EXPECT_EQ(read->flags(), Spline::kPlanar | Spline::kRational);
    EXPECT_EQ(read->fitPoints().size(), 2u);
    EXPECT_EQ(*read->fitTolerance(), 0.0);
    // Shows that the weights survived: with them the middle lies at about (70.71, 70.71), without
    // them it would be at (75, 75).
    expectNearPoint(*read->getPointAtParam(0.5), {100 * h, 100 * h, 0});
}

// A file with nothing but an ENTITIES section and one SPLINE. The groups passed in follow the
// spline's marker directly and must end with a line break, or the closing groups would run into
// them.
std::string splineTestFile(const std::string& splineGroups)
{
    return "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n" +
           splineGroups + "0\nENDSEC\n0\nEOF\n";
}

// Each case must be read without an error for the file as a whole, give its warning, and stay in
// the drawing under its own type name without becoming a Spline, apart from the one that is left
// out.
TEST(SplineDxf, HostileSplinesAreKeptAsWrittenAndNeverEvaluated)
{
    // Three control points and, below, the six knots that fit them at degree 2. Rows that use both
    // unchanged are at fault only in what they add or put in front.
    const std::string points = "10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n2\n20\n0\n30\n0\n";
    const std::string knots = "40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n";
    struct Case {
        const char* name;
        std::string groups;
        // A piece of the expected warning, searched for within the messages. Its text also picks
        // out the one case that is expected to be left out, so both places must be changed
        // together.
        const char* warning;
    };
    // In the first row the counts promise two billion knots and points while six and three follow,
    // so the announced number must not be taken at its word. In the second, three control points
    // at degree 2 would need 3 + 2 + 1 = 6 knots and get 4.
    const Case cases[] = {
        {"huge counts", "70\n8\n71\n2\n72\n2000000000\n73\n2000000000\n74\n0\n" + knots + points,
         "announces 2000000000 knots"},
        {"knots for other control points",
         "70\n8\n71\n2\n72\n4\n73\n3\n40\n0\n40\n0\n40\n1\n40\n1\n" + points,
         "has 4 knots for 3 control points"},
        {"a control point not a number",
         "70\n8\n71\n2\n" + knots +
             "10\n0\n20\n0\n30\n0\n10\nnan\n20\n1\n30\n0\n10\n2\n20\n0\n30\n0\n",
         "no finite number; it is left out"},
        {"degree beyond the limit", "70\n8\n71\n1000000\n" + knots + points, "has degree 1000000"},
        {"y before x", "70\n8\n71\n2\n" + knots + "20\n5\n" + points, "before its point's x"},
        {"a weight of zero", "70\n12\n71\n2\n" + knots + "41\n1\n41\n0\n41\n1\n" + points,
         "weight"},
        {"two degrees", "70\n8\n71\n2\n71\n3\n" + knots + points, "repeats group 71"},
        {"a lone fit point", "70\n8\n71\n3\n74\n1\n11\n1\n21\n1\n31\n0\n", "two fit points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        auto db = readDxfString(splineTestFile(c.groups), &warnings);
        ASSERT_TRUE(db) << db.error().message;
        bool warned = false;
        // Other warnings may be present too; one that contains the text is enough.
        for (const std::string& w : warnings)
            warned = warned || w.find(c.warning) != std::string::npos;
        EXPECT_TRUE(warned) << (warnings.empty() ? "no warning" : warnings.front());
        const auto* ms = db::cast<db::BlockTableRecord>((*db)->modelSpaceId().object());
        // A number that is no finite number no program reads again: kept, the spline could only
        // be saved with it, so it is left out when read, as any entity holding one.
        if (std::string_view(c.warning) == "no finite number; it is left out") {
            EXPECT_TRUE(ms->entityIds().empty());
            continue;
        }
        ASSERT_EQ(ms->entityIds().size(), 1u);
        const auto* kept = db::cast<db::Entity>(ms->entityIds()[0].object());
        // The object is an entity but not a Spline, so there is no curve that could be evaluated.
        EXPECT_FALSE(db::cast<Spline>(kept));
        EXPECT_STREQ(kept->dxfName(), "SPLINE");
        // Written back as read, and the same on a second save.
        std::vector<std::string> leftOut;
        // The writer lists here what it could not save; the list must stay empty.
        const std::string once = writeDxfString(**db, &leftOut);
        EXPECT_EQ(leftOut, std::vector<std::string>{});
        EXPECT_NE(once.find("AcDbSpline"), std::string::npos);
        auto again = readDxfString(once);
        ASSERT_TRUE(again);
        // The two saves are compared with each other, not with the handwritten input, which has
        // only one section.
        EXPECT_EQ(writeDxfString(**again), once);
    }
}

// Adds nothing to the fixture; it gives the test its own name and the helpers add and run.
class SplineSlideTest : public HostFixture {};

// The slide draws a spline as the polyline through its evaluated points: the arch (0,0) (50,100)
// (100,0) in 16 pieces, its middle point (50, 50) among them.
TEST_F(SplineSlideTest, TheSlideDrawsTheCurveThroughItsPoints)
{
    auto arch = std::make_unique<Spline>();
    ASSERT_TRUE(arch->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {50, 100, 0}, {100, 0, 0}}));
    add(std::move(arch));
    const fs::path path =
        fs::temp_directory_path() / ("tvx_spline_slide_" + std::to_string(::getpid()) + ".svg");
    ASSERT_EQ(run({"MSLIDE", path.string()}), 0);
    std::ifstream in(path);
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path);
    // Takes the first polyline in the slide, which is the arch, the only entity this test adds.
    // Its points are the text up to the closing quote.
    const size_t at = svg.find("<polyline points=\"");
    ASSERT_NE(at, std::string::npos) << svg;
    const size_t from = at + std::string("<polyline points=\"").size();
    std::istringstream points(svg.substr(from, svg.find('"', from) - from));
    std::vector<std::pair<double, double>> drawn;
    std::string pair;
    // The pairs are separated by blanks and written as "x,y", so reading by words gives one point
    // at a time.
    while (points >> pair) {
        const size_t comma = pair.find(',');
        drawn.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    // 16 pieces have 17 ends. This also guards the indices 8 and 16 used below; point 8 belongs to
    // the parameter 8/16 = 0.5.
    ASSERT_EQ(drawn.size(), 17u);
    // SVG's y runs down: the middle lies 50 above the ends.
    EXPECT_NEAR(drawn[8].first - drawn[0].first, 50.0, 1e-3);
    // Only differences between points are checked, so it does not matter where on the page the
    // drawing is placed. The terms are swapped compared with x because y grows downwards.
    EXPECT_NEAR(drawn[0].second - drawn[8].second, 50.0, 1e-3);
    EXPECT_NEAR(drawn[16].first - drawn[0].first, 100.0, 1e-3);
    EXPECT_NEAR(drawn[16].second, drawn[0].second, 1e-3);
}

} // namespace
} // namespace host::dxf
