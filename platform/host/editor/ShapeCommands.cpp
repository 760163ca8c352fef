// TRACE, POLYGON, ELLIPSE, SPLINE, POINT and ATTDEF.
#include "platform/host/editor/ShapeCommands.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Spline.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/internal/Text.h"

#include <cmath>
#include <memory>
#include <string>

namespace host::editor {

using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Angles in the commands below are in radians, measured counter-clockwise from the user's X axis.
constexpr double kPi = 3.14159265358979323846;

// Points in the UCS, the next one asked from the last, until Enter; a point equal to the one
// before is said and passed over. Empty when the first prompt did not get a point.
std::vector<Point3d> pointRun(Editor& ed, const char* first, const char* next)
{
    auto start = ed.getPoint(first);
    // A first prompt that ends without a point gives an empty list, which callers can tell from
    // the single point of a run that was begun and not continued.
    if (!start.ok())
        return {};
    std::vector<Point3d> points{start.value};
    for (;;) {
        auto p = ed.getPoint(next, points.back());
        if (!p.ok())
            return points;
        // Dropping repeats means neighbouring points differ, which the callers rely on: a trace
        // needs a direction for each side, and fitSplineThrough refuses a chord of length zero.
        if (p.value.isEqualTo(points.back()))
            ed.commandLine().printLine("The point is the one before; it is passed over.");
        else
            points.push_back(p.value);
    }
}

// A closed polyline through the UCS points, in the UCS plane.
void addClosedPolyline(Editor& ed, host::db::Database& db, const std::vector<Point3d>& points)
{
    const Vector3d normal = ucsNormal(ed);
    const Matrix3d toPlane = Matrix3d::worldToPlane(normal);
    auto pl = std::make_unique<host::db::LwPolyline>();
    double elevation = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The polyline holds flat vertices and one height, so each point goes from user to world
        // coordinates and then into the plane of the normal. What is left in z there is the height
        // above that plane.
        const Point3d p = ed.ucsToWorld(points[i]).transformedBy(toPlane);
        // The last point's height stands for the whole polyline. That holds because polygonCommand
        // builds its corners at one z in the user's plane; points of differing height would be
        // flattened.
        elevation = p.z;
        pl->addVertexAt(static_cast<unsigned>(i), Point2d(p.x, p.y));
    }
    pl->setNormal(normal);
    pl->setElevation(elevation);
    pl->setClosed(true);
    (void)addEntityAsCurrent(ed, db, std::move(pl));
}

// --- TRACE ------------------------------------------------------------------------------------

// The corner of a trace at an inner point: where the two sides at `offset` to the left meet;
// straight on, the side's own point.
Point3d mitre(const Point3d& before, const Point3d& at, const Point3d& after, double offset)
{
    const auto left = [](const Point3d& a, const Point3d& b) {
        // The direction turned a quarter to the left, so a positive offset gives the left side and
        // a negative one the right.
        const Vector3d d = (b - a).normal();
        return Vector3d(-d.y, d.x, 0.0);
    };
    const Vector3d n1 = left(before, at) * offset;
    const Vector3d n2 = left(at, after) * offset;
    // Going (0,0), (10,0), (10,10) with offset 1, the sides y = 1 and x = 9 meet at (9,1). With
    // offset -1 they are y = -1 and x = 11 and meet at (11,-1), beyond the ends of both offset
    // segments, so the sides have to be treated as running on past their ends.
    if (auto x = segmentIntersection2d(before + n1, at + n1, at + n2, after + n2, false))
        return Point3d(x->x, x->y, at.z);
    // Parallel sides have no single meeting point. When the path runs straight on, both offsets
    // are equal and either one gives the corner.
    return at + n2;
}

// Segments of the current width, each a trace of its own, mitred where they meet.
void traceCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    double width = ed.sysVars().getReal("TRACEWID").value_or(1.0);
    ed.initGet(kNoNegative, "");
    auto w = ed.getDist("Specify trace width <" + Editor::formatReal(width) + ">: ");
    // A width that is entered becomes the default of the next TRACE, even if no points follow.
    // Enter keeps the current width, and any other outcome ends the command.
    if (w.ok()) {
        width = w.value;
        (void)ed.sysVars().set("TRACEWID", width);
    } else if (w.status != PromptStatus::None) {
        return;
    }
    const std::vector<Point3d> points =
        pointRun(ed, "Specify start point: ", "Specify next point: ");
    if (points.size() < 2)
        return;
    const Vector3d normal = ucsNormal(ed);
    const Matrix3d toPlane = Matrix3d::worldToPlane(normal);
    const double h = width / 2;
    const size_t last = points.size() - 1;
    // The left and right corner at each point.
    std::vector<std::pair<Point3d, Point3d>> corners;
    for (size_t i = 0; i <= last; ++i) {
        // The indexes are clamped so that the references stay inside the list at both ends; the
        // values matter only for the inner points, where mitre needs both neighbours.
        const Point3d& from = points[i == 0 ? 0 : i - 1];
        const Point3d& to = points[i == last ? last : i + 1];
        if (i == 0 || i == last) {
            // An end has one side only, so it is cut square: the first point takes the direction
            // of the first segment, the last point that of the last segment.
            const Vector3d d = (points[i == 0 ? 1 : last] - points[i == 0 ? 0 : last - 1]).normal();
            const Vector3d n(-d.y * h, d.x * h, 0.0);
            corners.emplace_back(points[i] + n, points[i] - n);
        } else {
            // The same half width with its sign reversed gives the right corner, so the two lie on
            // one mitre line through the point.
            corners.emplace_back(mitre(from, points[i], to, h), mitre(from, points[i], to, -h));
        }
    }
    // Neighbouring traces use the same pair of corners, so they meet without gap or overlap; three
    // points give two traces. The corners were worked out in user coordinates and go into the
    // plane of the normal only now.
    for (size_t i = 0; i < last; ++i) {
        const auto plane = [&](const Point3d& p) {
            return ed.ucsToWorld(p).transformedBy(toPlane);
        };
        // The corners go in as left, right, left, right, from one end to the other, and not round
        // the outline.
        auto trace = std::make_unique<host::db::Trace>(
            plane(corners[i].first), plane(corners[i].second), plane(corners[i + 1].first),
            plane(corners[i + 1].second));
        trace->setNormal(normal);
        // Traces added before a failure stay in the drawing; only the remaining ones are left out.
        if (!addEntityAsCurrent(ed, *db, std::move(trace)))
            return;
    }
}

// --- POLYGON ----------------------------------------------------------------------------------

// A regular polygon around a centre (inscribed in or circumscribed about a circle) or on an
// edge, drawn as a closed polyline. A typed radius sets the bottom edge level; a picked point
// is a corner (inscribed) or the middle of an edge (circumscribed).
void polygonCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    int sides = ed.sysVars().getInt("POLYSIDES").value_or(4);
    ed.initGet(kNoZero | kNoNegative, "");
    auto n = ed.getInt("Enter number of sides <" + std::to_string(sides) + ">: ");
    if (n.ok())
        sides = n.value;
    else if (n.status != PromptStatus::None)
        return;
    // The prompt refuses zero and negative numbers but lets 1 and 2 through, and the default comes
    // from a variable, so the range is tested on whichever value is used. Only a number that
    // passes becomes the new default.
    if (sides < 3 || sides > 1024) {
        ed.failCommand("Requires an integer between 3 and 1024.");
        return;
    }
    (void)ed.sysVars().set("POLYSIDES", sides);
    const double step = 2 * kPi / sides;
    std::vector<Point3d> corners;
    ed.initGet(0, "Edge");
    auto c = ed.getPoint("Specify center of polygon or [Edge]: ");
    // "Edge" is the only keyword offered, so the status alone identifies it.
    if (c.status == PromptStatus::Keyword) {
        auto e1 = ed.getPoint("Specify first endpoint of edge: ");
        if (!e1.ok())
            return;
        auto e2 = ed.getPoint("Specify second endpoint of edge: ", e1.value);
        if (!e2.ok())
            return;
        const double length = e1.value.distanceTo(e2.value);
        if (length <= 0.0) {
            ed.failCommand("The edge needs two different points.");
            return;
        }
        // Counter-clockwise from the edge: the polygon lies to its left.
        double angle = std::atan2(e2.value.y - e1.value.y, e2.value.x - e1.value.x);
        Point3d p = e1.value;
        // Each corner is stored before the step to the next, and the direction turns by the outer
        // angle each time. An edge from (0,0) to (1,0) with four sides gives (0,0), (1,0), (1,1),
        // (0,1); the closing side is left to the polyline's closed flag.
        for (int i = 0; i < sides; ++i) {
            corners.push_back(p);
            p = p + Vector3d(std::cos(angle), std::sin(angle), 0.0) * length;
            angle += step;
        }
        addClosedPolyline(ed, *db, corners);
        return;
    }
    if (!c.ok())
        return;
    ed.initGet(0, "Inscribed Circumscribed");
    auto how =
        ed.getKword("Enter an option [Inscribed in circle/Circumscribed about circle] <I>: ");
    if (how.status != PromptStatus::None && !how.ok())
        return;
    // After the test above, a result that is not ok can only be Enter, which stands for the
    // default, inscribed.
    const bool inscribed = !how.ok() || how.value == "Inscribed";
    // Lets typed text that is no point come back as a keyword result, which is how a plain number
    // for the radius gets through a point prompt.
    ed.initGet(kAcceptOther, "");
    auto r = ed.getPoint("Specify radius of circle: ", c.value);
    double radius = 0.0, start = 0.0;
    if (r.ok()) {
        radius = c.value.distanceTo(r.value);
        start = std::atan2(r.value.y - c.value.y, r.value.x - c.value.x);
        // The picked point is the middle of an edge here, and the corners next to it lie half a
        // step to either side.
        if (!inscribed)
            start -= step / 2;
    } else if (r.status == PromptStatus::Keyword) {
        // Text that is no number becomes radius 0 and is caught by the test below.
        radius = Editor::parseReal(r.keyword).value_or(0.0);
        // The first corner lies half a step before straight down and the second half a step after
        // it, so the edge between them is level. For a square these are -135 and -45 degrees.
        start = -kPi / 2 - step / 2;
    } else {
        return;
    }
    // Written as a negated comparison so that a value that is not a number fails as well.
    if (!(radius > 0.0)) {
        ed.failCommand("The radius must be greater than zero.");
        return;
    }
    // When the circle touches the edges, the given radius reaches only to their middles and the
    // corners lie further out: for a square of radius 1 at 1 / cos 45°, about 1.414.
    const double toCorner = inscribed ? radius : radius / std::cos(step / 2);
    for (int i = 0; i < sides; ++i)
        corners.push_back(c.value +
                          Vector3d(std::cos(start + i * step), std::sin(start + i * step), 0.0) *
                              toCorner);
    addClosedPolyline(ed, *db, corners);
}

// --- ELLIPSE ----------------------------------------------------------------------------------

// By the two ends of one axis (or the centre and one end) and the distance to the other axis,
// or a rotation about the first that makes the circle look like the ellipse.
void ellipseCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    ed.initGet(0, "Center");
    auto first = ed.getPoint("Specify axis endpoint of ellipse or [Center]: ");
    Point3d center, axisEnd;
    if (first.status == PromptStatus::Keyword) {
        auto c = ed.getPoint("Specify center of ellipse: ");
        if (!c.ok())
            return;
        auto a = ed.getPoint("Specify endpoint of axis: ", c.value);
        if (!a.ok())
            return;
        center = c.value;
        axisEnd = a.value;
    } else {
        if (!first.ok())
            return;
        auto other = ed.getPoint("Specify other endpoint of axis: ", first.value);
        if (!other.ok())
            return;
        // The centre is the midpoint, so both ways of asking leave a centre and one axis end. From
        // (0,0) and (10,0) come the centre (5,0) and a half axis of 5.
        center = first.value + (other.value - first.value) / 2;
        axisEnd = other.value;
    }
    const Vector3d half = axisEnd - center;
    const double a = half.length();
    if (a <= 0.0) {
        ed.failCommand("The axis needs two different points.");
        return;
    }
    ed.initGet(kNoZero | kNoNegative, "Rotation");
    auto d = ed.getDist("Specify distance to other axis or [Rotation]: ", center);
    double b = 0.0;
    if (d.status == PromptStatus::Keyword) {
        auto angle = ed.getAngle("Specify rotation around major axis: ", center);
        if (!angle.ok())
            return;
        // A circle tilted about an axis keeps its width along it and shrinks across it by the
        // cosine: 60 degrees halves the second axis. Near 90 degrees it would collapse to a line,
        // so a cosine of 0.001 or less is refused.
        const double ratio = std::cos(angle.value);
        if (!(std::abs(ratio) > 1e-3)) {
            ed.failCommand("Invalid angle: the ellipse would be a line.");
            return;
        }
        // The absolute value makes a tilt beyond 90 degrees count like its mirror image, and the
        // half axis stays positive.
        b = a * std::abs(ratio);
    } else if (d.ok()) {
        b = d.value;
    } else {
        return;
    }
    // The file keeps the longer axis as the major one, the other as a ratio below 1.
    const Vector3d normal = ucsNormal(ed);
    const Point3d worldCenter = ed.ucsToWorld(center);
    // Subtracting two converted points gives the axis as a world vector without the origin of the
    // user's system in it.
    Vector3d major = ed.ucsToWorld(axisEnd) - worldCenter;
    double ratio = b / a;
    // If the second half axis is longer, it becomes the major one: the first is turned a quarter
    // in the user's plane and given the new length. With a = 2 and b = 5 the major axis has length
    // 5 and the ratio is 0.4.
    if (b > a) {
        major = normal.crossProduct(major).normal() * b;
        ratio = a / b;
    }
    (void)addEntityAsCurrent(
        ed, *db, std::make_unique<host::db::Ellipse>(worldCenter, normal, major, ratio));
}

// --- SPLINE -----------------------------------------------------------------------------------

// The knot span holding u and the degree + 1 basis functions that do not vanish there.
int knotSpan(int lastControl, int degree, double u, const std::vector<double>& knots)
{
    // The spans are half open, so the end of the curve belongs to none of them and the search
    // below would not stop on it. The end is given to the last span instead.
    if (u >= knots[static_cast<size_t>(lastControl) + 1])
        return lastControl;
    int low = degree, high = lastControl + 1;
    int mid = (low + high) / 2;
    // The search keeps knots[low] <= u < knots[high]. It ends only on a span of nonzero length,
    // because u has to be below the right knot and not below the left.
    while (u < knots[static_cast<size_t>(mid)] || u >= knots[static_cast<size_t>(mid) + 1]) {
        if (u < knots[static_cast<size_t>(mid)])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

std::vector<double> basisAt(int span, double u, int degree, const std::vector<double>& knots)
{
    std::vector<double> n(static_cast<size_t>(degree) + 1, 0.0), left(n.size()), right(n.size());
    n[0] = 1.0;
    // Raises the degree by one each pass, working in place. For degree 1, knots 0 0 1 1, span 1
    // and u = 0.25 the result is 0.75 and 0.25; the values add up to 1.
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[static_cast<size_t>(span + 1 - j)];
        right[j] = knots[static_cast<size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The divisor is the distance between two knots that enclose the span, so it is
            // nonzero as long as knotSpan returned a span with length.
            const double t = n[r] / (right[r + 1] + left[j - r]);
            n[r] = saved + right[r + 1] * t;
            // The part owed to the next function is carried over, because n[r] has just been
            // overwritten.
            saved = left[j - r] * t;
        }
        n[j] = saved;
    }
    return n;
}

// Fit points typed one after another until Enter; the spline keeps them as its fit data.
void splineCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    const std::vector<Point3d> typed =
        pointRun(ed, "Specify first point: ", "Enter next point or <done>: ");
    if (typed.size() < 2) {
        // A lone point gets a message; an empty list means no first point was given, and the
        // command ends quietly.
        if (!typed.empty())
            ed.failCommand("A spline needs two points at least.");
        return;
    }
    std::vector<Point3d> points;
    // The fit runs on world points, so its control points and the stored fit points need no
    // further conversion.
    for (const Point3d& p : typed)
        points.push_back(ed.ucsToWorld(p));
    auto fit = fitSplineThrough(points);
    if (!fit) {
        ed.failCommand("Cannot fit a spline through these points.");
        return;
    }
    auto spline = std::make_unique<host::db::Spline>();
    // The fit points are set only if the curve data was accepted, and the single status afterwards
    // reports whichever step failed.
    tvx::Status st = spline->setNurbsData(fit->degree, fit->knots, fit->controlPoints);
    if (st)
        st = spline->setFitPoints(points);
    if (!st) {
        ed.failCommand("Cannot make the spline: " + st.error().message);
        return;
    }
    spline->setNormal(ucsNormal(ed));
    spline->setTolerances(1e-10, 1e-10, 0.0);
    (void)addEntityAsCurrent(ed, *db, std::move(spline));
}

// --- POINT, ATTDEF ----------------------------------------------------------------------------

void pointCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto p = ed.getPoint("Specify a point: ");
    if (!p.ok())
        return;
    auto point = std::make_unique<host::db::PointEnt>(ed.ucsToWorld(p.value));
    point->setNormal(ucsNormal(ed));
    (void)addEntityAsCurrent(ed, *db, std::move(point));
}

// An attribute definition in model space: modes, tag, prompt, default value, then placed as a
// text. BLOCK takes it into a block later, as a user would.
void attdefCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    int flags = 0;
    const auto yn = [&](int bit) { return (flags & bit) ? "Y" : "N"; };
    // The modes are printed again before each question, and a keyword flips its bit, so naming the
    // same mode twice puts it back. Enter leaves the loop with the flags as shown.
    for (;;) {
        ed.commandLine().printLine(std::string("Current attribute modes: Invisible=") +
                                   yn(host::db::kAttributeInvisible) +
                                   " Constant=" + yn(host::db::kAttributeConstant) +
                                   " Verify=" + yn(host::db::kAttributeVerify) +
                                   " Preset=" + yn(host::db::kAttributePreset));
        ed.initGet(0, "Invisible Constant Verify Preset");
        auto mode = ed.getKword("Enter an option to change [Invisible/Constant/Verify/Preset] "
                                "<done>: ");
        if (mode.status == PromptStatus::None)
            break;
        if (!mode.ok())
            return;
        flags ^= mode.value == "Invisible"  ? host::db::kAttributeInvisible
                 : mode.value == "Constant" ? host::db::kAttributeConstant
                 : mode.value == "Verify"   ? host::db::kAttributeVerify
                                            : host::db::kAttributePreset;
    }
    auto tag = ed.getString("Enter attribute tag name: ", false);
    if (!tag.ok())
        return;
    const std::string name = text::upper(tag.value);
    if (name.empty()) {
        ed.failCommand("An attribute needs a tag.");
        return;
    }
    std::string prompt;
    // A constant attribute is not asked for on insertion, so its prompt stays empty. For the
    // others an empty answer falls back to the upper-cased tag.
    if (!(flags & host::db::kAttributeConstant)) {
        auto p = ed.getString("Enter attribute prompt: ", true);
        if (!p.ok())
            return;
        prompt = p.value.empty() ? name : p.value;
    }
    auto value =
        ed.getString((flags & host::db::kAttributeConstant) ? "Enter attribute value: "
                                                            : "Enter default attribute value: ",
                     true);
    if (!value.ok())
        return;
    auto at = ed.getPoint("Specify start point of text: ");
    if (!at.ok())
        return;
    // The text size is only read as a default here; a height that is typed is not written back,
    // unlike the trace width.
    double height = ed.sysVars().getReal("TEXTSIZE").value_or(2.5);
    ed.initGet(kNoZero | kNoNegative, "");
    auto h = ed.getDist("Specify text height <" + Editor::formatReal(height) + ">: ", at.value);
    if (h.ok())
        height = h.value;
    else if (h.status != PromptStatus::None)
        return;
    double rotation = 0.0;
    auto angle = ed.getAngle("Specify rotation angle of text <0>: ", at.value);
    if (angle.ok())
        rotation = angle.value;
    else if (angle.status != PromptStatus::None)
        return;
    // The constructor takes the value before the tag; both are strings, so swapping them would
    // compile without complaint.
    auto definition = std::make_unique<host::db::AttributeDefinition>(
        ed.ucsToWorld(at.value), value.value, name, prompt, height);
    // The angle typed is in the user's system; the text lies in its plane.
    const Vector3d normal = ucsNormal(ed);
    definition->setNormal(normal);
    definition->setRotation(ed.ucsAngleInPlane(rotation, normal));
    definition->setFlags(flags);
    (void)addEntityAsCurrent(ed, *db, std::move(definition));
}

} // namespace

// Finds a B-spline through all the points with as many control points as there are points. It
// gives each point a parameter, derives the knots from these, sets up one linear equation per
// point and solves for the control points. There is no result for fewer than two points, for equal
// neighbours or for a system that cannot be solved.
std::optional<SplineFit> fitSplineThrough(const std::vector<Point3d>& points)
{
    const int last = static_cast<int>(points.size()) - 1;
    if (last < 1)
        return std::nullopt;
    // The degree is limited by the number of points: two give a straight line of degree 1, three a
    // degree 2 curve, four or more a cubic.
    const int p = std::min(3, last);
    // Parameters by chord length.
    std::vector<double> u(points.size(), 0.0);
    double total = 0.0;
    for (int k = 1; k <= last; ++k) {
        const double chord = points[k].distanceTo(points[k - 1]);
        // The negated comparison also catches a distance that is not a number. A zero chord would
        // give two points the same parameter and so two equations with equal left sides.
        if (!(chord > 0.0) || !std::isfinite(chord))
            return std::nullopt;
        total += chord;
        u[k] = total;
    }
    // Scales the running lengths to 0 to 1: chords of 3 and 1 give the parameters 0, 0.75 and 1.
    for (double& v : u)
        v /= total;
    // Pins the end to the last knot exactly, so that knotSpan recognises it as the end of the
    // curve.
    u[last] = 1.0;
    SplineFit fit;
    fit.degree = p;
    fit.knots.assign(static_cast<size_t>(p) + 1, 0.0);
    // Each inner knot is the mean of p neighbouring parameters, so the knots follow the spacing of
    // the points. Five evenly spaced points of degree 3 get one inner knot, (0.25 + 0.5 + 0.75) /
    // 3 = 0.5, and with four zeros and four ones nine knots in all: points plus degree plus one.
    for (int j = 1; j <= last - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i)
            sum += u[i];
        fit.knots.push_back(sum / p);
    }
    fit.knots.insert(fit.knots.end(), static_cast<size_t>(p) + 1, 1.0);
    // The interpolation matrix is banded (a row's basis functions lie within p of its diagonal)
    // and needs no pivoting: the band is eliminated in place.
    const int width = 2 * p + 1;
    std::vector<std::vector<double>> band(points.size(), std::vector<double>(width, 0.0));
    // Maps a matrix cell to its place in the band, where the diagonal sits at index p. A column
    // further than p from the row lies outside the stored row, so callers have to stay within that
    // distance.
    const auto at = [&](int row, int col) -> double& { return band[row][col - row + p]; };
    for (int k = 0; k <= last; ++k) {
        const int span = knotSpan(last, p, u[k], fit.knots);
        const std::vector<double> n = basisAt(span, u[k], p, fit.knots);
        for (int r = 0; r <= p; ++r) {
            const int col = span - p + r;
            // Zeros are already in the band. At both ends of the curve a single function is 1 and
            // the rest vanish, which makes the first and last control points coincide with the end
            // points.
            if (n[r] == 0.0)
                continue;
            // Guards the write below, which would otherwise land outside the row's storage.
            if (std::abs(col - k) > p)
                return std::nullopt;
            at(k, col) = n[r];
        }
    }
    std::vector<Point3d> rhs = points;
    for (int c = 0; c <= last; ++c) {
        const double pivot = at(c, c);
        // Rows are not exchanged, so a pivot near zero cannot be worked around and the fit is
        // given up before dividing by it.
        if (std::abs(pivot) < 1e-14)
            return std::nullopt;
        // Only the p rows below the diagonal can hold something in this column, so the work grows
        // in proportion to the number of points and not with its cube.
        for (int r = c + 1; r <= std::min(last, c + p); ++r) {
            const double f = at(r, c) / pivot;
            if (f == 0.0)
                continue;
            for (int col = c; col <= std::min(last, c + p); ++col)
                at(r, col) -= f * at(c, col);
            // The right side goes through the same row operation. Subtracting the origin turns the
            // point into a vector that can be scaled.
            rhs[r] = rhs[r] - (rhs[c] - Point3d::kOrigin) * f;
        }
    }
    fit.controlPoints.assign(points.size(), Point3d());
    // Solves from the last row upwards: each row then contains only its own unknown and up to p
    // control points that are already known.
    for (int c = last; c >= 0; --c) {
        Vector3d sum = rhs[c] - Point3d::kOrigin;
        for (int col = c + 1; col <= std::min(last, c + p); ++col)
            sum -= (fit.controlPoints[col] - Point3d::kOrigin) * at(c, col);
        fit.controlPoints[c] = Point3d::kOrigin + sum / at(c, c);
    }
    return fit;
}

void registerShapeCommands(Editor& editor)
{
    Editor* ed = &editor;
    const auto add = [&](const char* name, void (*fn)(Editor&)) {
        // The handler outlives this call and holds the editor by pointer, so the editor must exist
        // for as long as the commands can be run.
        editor.commandStack().addCommand(kHostCommandGroup, name, name, kCmdModal,
                                         [ed, fn] { fn(*ed); });
    };
    add("TRACE", traceCommand);
    add("POLYGON", polygonCommand);
    add("ELLIPSE", ellipseCommand);
    add("SPLINE", splineCommand);
    add("POINT", pointCommand);
    add("ATTDEF", attdefCommand);
}

} // namespace host::editor
