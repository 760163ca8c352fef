// The drag functions of the line commands.
#include "plantools/connect/lines/LineDrags.h"

#include "platform/host/editor/TempGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using host::geom::Point3d;

namespace plantools::connect {
namespace {

constexpr double kDragPi = std::numbers::pi;
// Drawn in this colour a line inverts the pixels beneath it, so drawing the same segment a second
// time removes it. eraseRubberBand depends on that.
constexpr int kXorColour = -1;

void toPoint(const host::editor::ads_point in, Point3d& out)
{
    out = Point3d(in[0], in[1], in[2]);
}

void drawSegment(const Point3d& from, const Point3d& to, int highlight = 0)
{
    const host::editor::ads_point a{from.x, from.y, from.z};
    const host::editor::ads_point b{to.x, to.y, to.z};
    host::editor::acedGrDraw(a, b, kXorColour, highlight);
}

// The matrix that moves the base point onto the cursor.
void setTranslation(host::editor::ads_matrix matrix, const Point3d& base, const Point3d& cursor)
{
    // Starting from the identity clears whatever the host's matrix held, so only the move remains.
    // Base (2, 3, 0) and cursor (5, 7, 0) give the last column 3, 4, 0.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            matrix[row][col] = row == col ? 1.0 : 0.0;
    matrix[0][3] = cursor.x - base.x;
    matrix[1][3] = cursor.y - base.y;
    matrix[2][3] = cursor.z - base.z;
}

// Erases the last rubber band unless this is the drag's first position, then draws the new one.
void showRubberBand(const std::vector<Point3d>& points)
{
    LineDragState& state = lineDragState();
    // On the first position nothing of this drag is on the screen yet; erasing then would draw
    // leftover segments instead of removing them.
    if (state.firstDraw)
        state.firstDraw = false;
    else
        eraseRubberBand();
    // Needed when the erase was skipped: old segments left in the list would be drawn at the next
    // erase.
    state.rubberBand.clear();
    for (std::size_t i = 1; i < points.size(); ++i) {
        drawSegment(points[i - 1], points[i]);
        state.rubberBand.emplace_back(points[i - 1], points[i]);
    }
}

bool orthoOn()
{
    host::editor::resbuf value{};
    return host::editor::acedGetVar("ORTHOMODE", &value) == host::editor::RTNORM &&
           value.resval.rint != 0;
}

// The distance shown in the status area while ortho is on, at the drawing's unit precision.
void showDistance(double distance)
{
    host::editor::resbuf value{};
    // A precision that cannot be read counts as 4 decimals. With precision 2 the distance 12.3456
    // shows as "12.35".
    const int precision = host::editor::acedGetVar("LUPREC", &value) == host::editor::RTNORM
                              ? std::clamp(static_cast<int>(value.resval.rint), 0, 8)
                              : 4;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, distance);
    host::editor::acedGrText(-2, text, 0);
}

// The fallback 0 sends orthoPoint to its rule for the plain x and y axes.
double snapAngle()
{
    host::editor::resbuf value{};
    if (host::editor::acedGetVar("SNAPANG", &value) != host::editor::RTNORM)
        return 0.0;
    return value.resval.rreal;
}

} // namespace

LineDragState& lineDragState()
{
    static LineDragState state;
    return state;
}

// Works from the stored end points, because only exactly the same segments cancel out on the
// screen. Clearing the list makes a second call harmless; without it that call would draw the band
// again.
void eraseRubberBand()
{
    LineDragState& state = lineDragState();
    for (const auto& [from, to] : state.rubberBand)
        drawSegment(from, to);
    state.rubberBand.clear();
}

int dragLLine(host::editor::ads_point cursor, host::editor::ads_matrix matrix)
{
    LineDragState& state = lineDragState();
    toPoint(cursor, state.cursor);
    setTranslation(matrix, state.first, state.cursor);
    state.lCorner = lLineCorner(state.first, state.cursor, state.crossbarAngle);
    showRubberBand({state.first, state.lCorner, state.cursor});
    return host::editor::RTNORM;
}

int dragULine(host::editor::ads_point cursor, host::editor::ads_matrix matrix)
{
    LineDragState& state = lineDragState();
    toPoint(cursor, state.cursor);
    setTranslation(matrix, state.first, state.cursor);
    // Legs normally run square to the crossbar. In isometric mode they stay at -90° whatever the
    // crossbar does: with a crossbar at 30° they run at -90° instead of -60°.
    const double legAngle = (state.isometric ? 0.0 : state.crossbarAngle) - kDragPi / 2;
    // With first (0, 0), second (10, 0), cursor (3, 5), crossbar 0° and legs at -90°, the corners
    // are (0, 5) and (10, 5).
    state.uCorners =
        uLineCorners(state.first, state.second, state.cursor, legAngle, state.crossbarAngle);
    showRubberBand({state.first, state.uCorners.first, state.uCorners.second, state.second});
    return host::editor::RTNORM;
}

int dragVertexPoint(host::editor::ads_point cursor, host::editor::ads_matrix matrix)
{
    LineDragState& state = lineDragState();
    Point3d p;
    toPoint(cursor, p);
    // Flattening comes before the ortho rule, which keeps the z it is given, and before the
    // distance, which counts z as well.
    if (state.flat)
        p.z = 0.0;
    if (orthoOn()) {
        p = orthoPoint(state.current, p, snapAngle());
        showDistance(state.current.distanceTo(p));
    }
    // The corrected point goes back through the host's own array, so the drag continues with it
    // and not with the raw cursor.
    cursor[0] = p.x;
    cursor[1] = p.y;
    cursor[2] = p.z;
    setTranslation(matrix, state.current, p);
    if (state.firstDraw)
        state.firstDraw = false;
    else
        eraseRubberBand();
    state.rubberBand = {{state.current, p}, {p, state.end}};
    drawSegment(state.current, p);
    drawSegment(p, state.end, 1);
    state.cursor = p;
    return host::editor::RTNORM;
}

} // namespace plantools::connect
