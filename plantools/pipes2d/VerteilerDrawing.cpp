// The manifold's drawing: body, consoles, sockets segment by segment, position numbers, label.
#include "plantools/pipes2d/VerteilerDrawing.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/FittingBlockGeometry.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;
using pp::internal::degrees;
using pp::internal::showDataError;
using pp::internal::showError;

namespace {

// Formats through a fixed buffer, so a result longer than 511 characters is cut. The pattern is
// mostly a translated text fetched at run time: a translation has to keep the same conversions in
// the same order, and strings go in as c_str(), not as std::string.
template <typename... Args> std::string formatDrawing(const std::string& pattern, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), args...);
    return buffer;
}

std::string trDrawing(const char* text)
{
    return pp::pipeTranslate(text);
}

void outline(const Point3d& a, const Point3d& b, const CString& linetype = "CONTINUOUS",
             int colour = 0)
{
    ADS_LINECLASS line(a, b);
    pp::internal::style(line, linetype, colour, -1);
    line.Make();
}

void rectangle(double x1, double y1, double x2, double y2, const CString& linetype = "CONTINUOUS",
               int colour = 0)
{
    const Point3d a(x1, y1, 0), b(x2, y1, 0), c(x2, y2, 0), d(x1, y2, 0);
    outline(a, b, linetype, colour);
    outline(b, c, linetype, colour);
    outline(c, d, linetype, colour);
    outline(d, a, linetype, colour);
}

// A block inserted as it is: no fill, no group.
void plainInsert(const std::string& name, const Point3d& at, double rotationDegrees)
{
    // The answers follow the order of the INSERT prompts: name, point, X scale, Y scale, rotation
    // in degrees. The point passes through the command line, where a running object snap could
    // move it; drawVerteiler has OSMODE at 0 before any piece gets here.
    pp::internal::runHostCommand({"._INSERT", name, host::editor::Editor::formatPoint(at), "1", "1",
                                  host::editor::Editor::formatReal(rotationDegrees)});
}

double angleDegrees(const Point3d& from, const Point3d& to)
{
    return degrees(pp::planeAngle(from, to));
}

// The text object of the manifold drawing.
struct TextStyle {
    CString layer;
    double height = 2.5;
    int colour = 256;
};

// Writes one text with its angle in radians. With middleLeft the finished entity is opened again
// to centre it vertically on the point; otherwise, or when nothing was made, the function ends
// after Make.
void writeText(const TextStyle& style, const Point3d& at, const std::string& text, double angle,
               bool middleLeft)
{
    ADS_TEXTCLASS t;
    t.m_layer = style.layer;
    t.m_color = style.colour;
    t.m_position = at;
    t.m_height = style.height;
    t.m_rotation = angle;
    t.m_text = CString(text);
    const ObjectId id = t.Make();
    if (!middleLeft || id.isNull())
        return;
    host::db::ObjectPtr<host::db::Text> made(id, host::db::OpenMode::ForWrite);
    if (made) {
        // Once the vertical mode leaves the baseline, the text is placed by its alignment point
        // and no longer by its position, so the mode and the point are set together.
        made->setVerticalMode(host::db::TextVertMode::Middle);
        // The entity holds world coordinates, the point is in the storey's: on an upper storey
        // the number would otherwise drop to the ground floor's height.
        made->setAlignmentPoint(KoordtransUCS_WCS(at));
    }
}

// The drawn height is the set text height times scale and drawing unit: 2.5 at scale 50 and unit 1
// gives 125. Without a settings store the height stays 2.5 and the colour 256, the index for "by
// layer".
TextStyle textStyle()
{
    TextStyle style;
    style.layer = FrameworkHelpers::GetLayerNameFor("", "TEXTE", "$OHNE$", true);
    if (TARVEXVARS* store = pp::pipeSettings()) {
        const double height = store->getDouble("TEXTHOEHE", 2, 2.5);
        const double scale = store->getDouble("MASSSTAB", 2, 1.0);
        const double unit = store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0);
        style.height = height * scale * unit;
        style.colour = store->getInt("TEXTFARBE", 2, 256);
    }
    return style;
}

// The rows a piece between two sizes needs: the lower flange, the pipe of the larger DN and,
// between two DNs, the reducer. None, after telling the user, when one is missing.
struct PieceRows {
    tFlanschDaten flange;
    tRohrDaten pipe;
    // Filled only when `reducing` is true; otherwise it keeps its defaults and must not be used
    // for a length or a block.
    tReduzierungDaten reducer;
    bool reducing = false;
};

// Reads in the order flange, pipe, reducer and stops at the first missing row, so the user sees
// one message. The upper flange is left to drawFlangePiece, because drawConnectionPiece has none
// at that end.
std::optional<PieceRows> readPieceRows(tVerteilerAufbau& a, int dnLower, int pnLower, int dnUpper)
{
    PieceRows rows;
    if (!a.context.readFlangeData(dnLower, pnLower, rows.flange)) {
        showDataError(kFlangeDataError);
        return std::nullopt;
    }
    // The larger DN counts because the straight run lies on the larger side and the reducer
    // narrows it towards the smaller one.
    if (!a.context.readPipeData(std::max(dnLower, dnUpper), rows.pipe)) {
        showDataError(kPipeDataError);
        return std::nullopt;
    }
    rows.reducing = dnLower != dnUpper;
    if (rows.reducing && !a.context.readReducerData(dnLower, dnUpper, rows.reducer)) {
        showDataError(kReducerDataError);
        return std::nullopt;
    }
    return rows;
}

} // namespace

// Adds the distances with index 0 to used + 1; with 32 sockets that is index 33, the last of the
// 34 entries. Distances 100, 200, 150 and 0 with two sockets give 450, and a round pipe with caps
// of 50 gives 550. The cap height is ignored for the compact kinds.
double verteilerBodyLength(const tVerteilerAufbau& a, int used, int capHeight)
{
    double length = 0.0;
    for (int i = 0; i <= used + 1 && i < static_cast<int>(a.distances.size()); ++i)
        length += a.distances[i];
    if (a.kind == 0)
        length += 2.0 * capHeight;
    return length;
}

// Each distance counts from the axis before it, the first from x0: distances 100 and 230 with x0 =
// 0 give axes at 100 and 330.
std::vector<double> stutzenAxes(const tVerteilerAufbau& a, int used, double x0)
{
    std::vector<double> axes;
    double x = x0;
    for (int i = 0; i < used; ++i) {
        x += a.distances[i];
        axes.push_back(x);
    }
    return axes;
}

// Splits the body into `count` equal parts and puts a console in the middle of each: length 1000
// and two consoles give 250 and 750. A count of zero or less gives an empty list and avoids the
// division by zero.
std::vector<double> consoleCentres(double bodyLength, int count, bool wholeMillimetres)
{
    std::vector<double> centres;
    if (count <= 0)
        return centres;
    double e = bodyLength / (2.0 * count);
    // The half part is cut before it is multiplied, so the loss grows along the body: length 1000
    // with three consoles gives e = 166 and centres 166, 498 and 830, not 833.
    if (wholeMillimetres)
        e = std::trunc(e);
    for (int j = 0; j < count; ++j)
        centres.push_back(e * (2 * j + 1));
    return centres;
}

// The highest point a socket reaches above the body, or the manifold's whole height if that is
// more: the gasket thickness and the level heights the user typed add up to it.
double verteilerTallest(const tVerteilerAufbau& a, int used)
{
    // Magnitudes are compared, so a large negative height counts as much as a positive one. The
    // loop below takes in all eight slots of each used socket, empty ones too.
    double tallest = std::fabs(a.totalHeight);
    for (int i = 0; i < used; ++i)
        for (const tStutzenBauteil& slot : a.sockets[i].slots)
            tallest = std::max({tallest, std::fabs(slot.upper), std::fabs(slot.lower)});
    return tallest;
}

// Stops at the first used socket whose DN is below 1 and names it counted from 1, so index 0 is
// reported as socket 1. drawVerteiler does not repeat this check.
bool checkStutzenDimensions(const tVerteilerAufbau& a)
{
    const int n = countUsedStutzen(a);
    for (int i = 0; i < n; ++i)
        if (a.sockets[i].dn < 1) {
            const std::string detail =
                formatDrawing(trDrawing("Stutzen Nr.%d, Dimension ist %i"), i + 1, a.sockets[i].dn);
            pp::pipeErrorBox(formatDrawing(
                trDrawing("Die Verteilerdaten sind unzulässig.\n\nFehler: %s"), detail.c_str()));
            return false;
        }
    return true;
}

// Makes the layer for the component and medium current, so that what is drawn next lands on it. An
// empty layer name leaves the current layer as it is. Nothing is put back here; the callers
// declare their GETSETVAR for CLAYER before the first call.
void selectLayerParts(const char* component, const char* medium)
{
    const CString layer =
        FrameworkHelpers::GetLayerNameFor("", component, medium ? medium : "", true);
    if (!layer.IsEmpty())
        host::editor::editor().sysVars().set("CLAYER", layer.str());
}

// Draws from the bottom up: foot plates 8 high, legs up to the console height, then the body
// resting on them. `p` is the lower left corner at floor level.
void drawKompaktBody(tVerteilerAufbau& a, const Point3d& p)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    const int n = countUsedStutzen(a);
    double length = a.bodyLength;
    // Without a stored length the body is taken from the raster: four sockets at raster 200 with
    // edge distance 150 give 3 * 200 + 300 = 900.
    if (length == 0)
        length = (n - 1) * a.raster + 2.0 * a.edgeDistance;
    const double c = a.consoleHeight, b = a.compactHeight;
    // An integer division: width 100 gives 33, so the legs stand 33 apart and the foot plate is 66
    // wide.
    const double h = static_cast<int>(a.compactWidth / 3);
    for (double centre : consoleCentres(length, a.consoleCount, false)) {
        const double cx = p.x + centre;
        outline({cx - h / 2, p.y + 8, 0}, {cx - h / 2, p.y + c, 0});
        outline({cx + h / 2, p.y + 8, 0}, {cx + h / 2, p.y + c, 0});
        rectangle(cx - h, p.y, cx + h, p.y + 8);
    }
    rectangle(p.x, p.y + c, p.x + length, p.y + c + b);
    // The insulation is a hidden-line frame set off by its thickness on each side: 20 makes it 40
    // longer and 40 higher than the body.
    if (a.insulation > 0) {
        const double m = a.insulation;
        rectangle(p.x - m, p.y + c - m, p.x + length + m, p.y + c + b + m,
                  pp::internal::usableLinetype(a.context.m_hiddenLinetype), 7);
    }
}

// Needs a.bodyLength, caps included, to be set already; there is no fallback as in the compact
// body. The legs stand half a diameter apart on a foot plate as wide as the pipe.
void drawRundrohrBody(tVerteilerAufbau& a, const Point3d& p, const tKappenDaten& cap,
                      const tRohrDaten& pipe)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    const double length = a.bodyLength, c = a.consoleHeight;
    const double d = pipe.outerDiameter, k = cap.height;
    for (double centre : consoleCentres(length, a.consoleCount, true)) {
        const double cx = p.x + centre;
        outline({cx - d / 4, p.y + 8, 0}, {cx - d / 4, p.y + c, 0});
        outline({cx + d / 4, p.y + 8, 0}, {cx + d / 4, p.y + c, 0});
        rectangle(cx - d / 2, p.y, cx + d / 2, p.y + 8);
    }
    // The straight pipe is shorter by the cap height at each end, where the caps are set. Its axis
    // lies half a diameter above the console height, so its underside touches that height.
    const Point3d start(p.x + k, p.y + c + d / 2, 0), end(p.x + length - k, p.y + c + d / 2, 0);
    a.context.drawPipeBody(start, end, pipe, 0);
    const std::string name = pp::capBlockName(cap.dn);
    if (a.context.defineCapBlock(CString(name), cap)) {
        plainInsert(name, start, 180.0);
        plainInsert(name, end, 0.0);
    }
}

// Inserts only the components that have a block of their own; pipe pieces, flanges and connections
// come from the StutzenWalker loop in drawVerteiler. `base` is the point on the socket's axis at
// the top of the body, and the level heights add up from there to the centre of each level, the
// same for all sockets.
void drawStutzenInlineParts(tVerteilerAufbau& a, const Point3d& base, int socket)
{
    const tVerteilerStutzen& s = a.sockets[socket];
    double running = base.y;
    double previousCentre = base.y;
    for (int level = 0; level < kStutzenLevels; ++level) {
        // Has to be taken before the level height is added: it is the centre of the level below,
        // which a component without a fitting piece is placed from.
        previousCentre = running;
        running += a.levelHeights[level];
        const tStutzenBauteil& slot = s.slots[level];
        // The first empty or unknown slot ends the stack, so nothing above a gap is inserted;
        // fillStutzenGaps is what closes such gaps.
        if (slot.kind < kBauteilRohr || slot.kind > kBauteilAnschlussRechtsSeitlich)
            break;
        // Skipped only after `running` has moved on, so the levels above keep their height.
        if (slot.kind == kBauteilRohr || slot.kind >= kBauteilAnschlussLinksSeitlich)
            continue;
        // The block type is the distance of the kind code from the empty one: kBauteilKlappe gives
        // 4, kBauteilDoppelpumpe 12.
        const int type = slot.kind - kBauteilLeer;
        // A component without a fitting piece to the one below ("kein Paßstück zum unteren
        // Bauteil", its own flag, as its level's height and the socket's segments read it) sits
        // right on that one.
        double centre = running;
        // Half of both lengths brings the faces together: a component of length 200 centred at 300
        // ends at 400, and one of length 100 on top of it gets its centre at 450. Level 0 has no
        // slot below to read.
        if (level > 0 && slot.noFitting)
            centre = previousCentre + (s.slots[level - 1].length + slot.length) / 2.0;
        // On a return socket these types are turned by half a turn and inserted at their upper
        // edge, so that they still cover the same span: centre 450 and length 100 are inserted at
        // 500 and reach down to 400.
        const bool fromTop = s.isReturn && (type == 5 || type == 11 || type == 12);
        const Point3d at(base.x, fromTop ? centre + slot.length / 2.0 : centre - slot.length / 2.0,
                         0);
        a.context.insertInlinePart(type, slot.dn, slot.pn, slot.length, at,
                                   fromTop ? std::numbers::pi : 0.0);
    }
}

// The flange face lies at `to` and the pipe begins at `from`, so the order of the points decides
// which end carries the flange. Both rows are read before anything is drawn, so a missing one
// leaves no half piece. The points must lie further apart than the flange is long.
bool drawFlangedPipe(tVerteilerAufbau& a, int dn, int pn, const Point3d& from, const Point3d& to,
                     double endStyle)
{
    tFlanschDaten flange;
    tRohrDaten pipe;
    if (!a.context.readFlangeData(dn, pn, flange)) {
        showDataError(kFlangeDataError);
        return false;
    }
    if (!a.context.readPipeData(dn, pipe)) {
        showDataError(kPipeDataError);
        return false;
    }
    const CString name(pp::flangeSideBlockName(dn, pn, false));
    a.context.defineFlangeSideBlock(name, flange, 0);
    // The block's own axis points upwards: a piece running straight up has the angle 90 and is
    // inserted with rotation 0.
    a.context.insertFittingBlock(name, to, 1.0, angleDegrees(from, to) - 90.0);
    a.context.drawPipeBody(from, pp::movedTowards(to, from, flange.length), pipe, endStyle);
    return true;
}

// Draws the piece between two components: a flange at each end, the pipe between them and, for two
// different DNs, a reducer next to the smaller flange. All rows and the length are checked before
// the first block is inserted.
bool drawFlangePiece(tVerteilerAufbau& a, int dnLower, int pnLower, int dnUpper, int pnUpper,
                     const Point3d& lower, const Point3d& upper)
{
    tFlanschDaten fu;
    const std::optional<PieceRows> rows = readPieceRows(a, dnLower, pnLower, dnUpper);
    if (!rows)
        return false;
    if (!a.context.readFlangeData(dnUpper, pnUpper, fu)) {
        showDataError(kFlangeDataError);
        return false;
    }
    const tFlanschDaten& fl = rows->flange;
    const tRohrDaten& pipe = rows->pipe;
    const tReduzierungDaten& reducer = rows->reducer;
    const bool reducing = rows->reducing;
    const double f1 = fl.length, f2 = fu.length, r = reducing ? reducer.lengthConcentric : 0.0;
    // Both flanges and the reducer must fit: flanges of 50 and a reducer of 100 need at least 200,
    // where exactly 200 leaves no straight pipe. When it is too short, arrows mark both ends for
    // the user and nothing is drawn.
    if (lower.distanceTo(upper) < f1 + f2 + r) {
        for (const Point3d& p : {lower, upper}) {
            host::db::ads_point at = {p.x, p.y, p.z};
            plantools::app::drawTempArrow(at, 1, 1);
        }
        showError("Länge für Flanschenpaßstück unzureichend!");
        return false;
    }
    const CString nameLower(pp::flangeSideBlockName(dnLower, pnLower, false));
    const CString nameUpper(pp::flangeSideBlockName(dnUpper, pnUpper, false));
    a.context.defineFlangeSideBlock(nameLower, fl, 0);
    a.context.defineFlangeSideBlock(nameUpper, fu, 0);
    // Each flange is turned away from the piece: for an upright one the lower is inserted at 270 -
    // 90 = 180 degrees and the upper at 90 - 90 = 0.
    a.context.insertFittingBlock(nameLower, lower, 1.0, angleDegrees(upper, lower) - 90.0);
    a.context.insertFittingBlock(nameUpper, upper, 1.0, angleDegrees(lower, upper) - 90.0);
    if (!reducing) {
        a.context.drawPipeBody(pp::movedTowards(lower, upper, f1),
                               pp::movedTowards(upper, lower, f2), pipe, 0);
        return true;
    }
    // The larger DN comes first in the name whichever end it is on, so both directions share one
    // block. The 12 in the name and in the definition below have to stay the same.
    const CString reducerName(
        pp::reducerBlockName(std::max(dnLower, dnUpper), std::min(dnLower, dnUpper), 12));
    a.context.defineReducerBlock(reducerName, reducer, 12);
    // The reducer is inserted at its large end and points to the smaller DN. With lower at 0,
    // upper at 500, flanges of 50 and a reducer of 100, the pipe runs from 50 to 350, the reducer
    // to 450 and the flange to 500.
    if (dnLower > dnUpper) {
        const Point3d top = pp::movedTowards(upper, lower, r + f2);
        a.context.drawPipeBody(pp::movedTowards(lower, upper, f1), top, pipe, 0);
        a.context.insertFittingBlock(reducerName, top, 1.0, angleDegrees(lower, upper) - 90.0);
    } else {
        // The mirrored case: with the same measures the reducer starts at 150 and points down to
        // the lower flange at 50, and the pipe runs from 150 to 450.
        const Point3d bottom = pp::movedTowards(lower, upper, r + f1);
        a.context.drawPipeBody(bottom, pp::movedTowards(upper, lower, f2), pipe, 0);
        a.context.insertFittingBlock(reducerName, bottom, 1.0, angleDegrees(upper, lower) - 90.0);
    }
    return true;
}

// The counterpart of drawFlangePiece for a connection at the top of a socket: only the lower end
// has a flange, and `endStyle` goes to the pipe body. Note the order of the arguments, upper
// before lower for both the DNs and the points.
bool drawConnectionPiece(tVerteilerAufbau& a, int dnUpper, int dnLower, int pnLower,
                         const Point3d& upper, const Point3d& lower, double endStyle)
{
    const std::optional<PieceRows> rows = readPieceRows(a, dnLower, pnLower, dnUpper);
    if (!rows)
        return false;
    const tFlanschDaten& flange = rows->flange;
    const tRohrDaten& pipe = rows->pipe;
    const tReduzierungDaten& reducer = rows->reducer;
    const bool reducing = rows->reducing;
    const double f = flange.length, r = reducing ? reducer.lengthConcentric : 0.0;
    if (lower.distanceTo(upper) < f + r) {
        showError("Länge für Flanschenpaßstück unzureichend!");
        return false;
    }
    const std::string name = pp::flangeSideBlockName(dnLower, pnLower, false);
    a.context.defineFlangeSideBlock(CString(name), flange, 0);
    // Adding 90 to the upward direction gives the same rotation as taking 90 from the downward
    // one, 180 degrees for an upright piece, so the flange faces down.
    plainInsert(name, lower, angleDegrees(lower, upper) + 90.0);
    if (!reducing) {
        a.context.drawPipeBody(upper, pp::movedTowards(lower, upper, f), pipe, endStyle);
        return true;
    }
    const std::string reducerName =
        pp::reducerBlockName(std::max(dnLower, dnUpper), std::min(dnLower, dnUpper), 12);
    a.context.defineReducerBlock(CString(reducerName), reducer, 12);
    if (dnLower < dnUpper) {
        // With lower at 0, upper at 500, a flange of 50 and a reducer of 100, the pipe comes down
        // to 150 and the reducer covers 150 to 50.
        const Point3d end = pp::movedTowards(lower, upper, r + f);
        a.context.drawPipeBody(upper, end, pipe, endStyle);
        plainInsert(reducerName, end, angleDegrees(upper, lower) - 90.0);
    } else {
        const Point3d top = pp::movedTowards(upper, lower, r + f);
        a.context.drawPipeBody(top, pp::movedTowards(lower, upper, f), pipe, endStyle);
        plainInsert(reducerName, top, angleDegrees(lower, upper) - 90.0);
    }
    return true;
}

// Draws the hidden part of a branch that joins the socket from behind: its two edges from the
// socket's wall to the axis, its round opening there and its axis line. `nearPoint` must lie on
// the socket's wall, half of `socketDiameter` from the axis, or the circle misses the axis.
void drawBackConnection(tVerteilerAufbau& a, int dn, const Point3d& nearPoint,
                        const Point3d& farPoint, double socketDiameter)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    tRohrDaten pipe;
    a.context.readPipeData(dn, pipe);
    const double e = pipe.outerDiameter, b = socketDiameter;
    const double s = a.context.m_axisOvershoot;
    // The frame: origin at the near point, y from the far point towards the socket's axis.
    const double angle = pp::planeAngle(farPoint, nearPoint);
    // The x direction is the y direction turned clockwise by a quarter turn. For a branch from the
    // left y runs to the right and x downwards, so `side` moves the edges below and above the
    // branch's axis.
    const double yx = std::cos(angle), yy = std::sin(angle);
    const double xx = yy, xy = -yx;
    auto world = [&](double x, double y) {
        return Point3d(nearPoint.x + x * xx + y * yx, nearPoint.y + x * xy + y * yy, nearPoint.z);
    };
    const CString hidden = pp::internal::usableLinetype(a.context.m_hiddenLinetype);
    for (double side : {-e / 2, e / 2}) {
        ADS_LINECLASS line(world(side, 0), world(side, b / 2));
        pp::internal::style(line, hidden, a.context.m_hiddenColor, a.context.m_hiddenLineWeight);
        line.Make();
    }
    ADS_CIRCLECLASS circle;
    circle.m_center = world(0, b / 2);
    circle.m_radius = e / 2;
    pp::internal::style(circle, hidden, a.context.m_hiddenColor, a.context.m_hiddenLineWeight);
    circle.Make();
    ADS_LINECLASS axis(world(0, 0), world(0, s + b / 2));
    pp::internal::style(axis, pp::internal::usableLinetype(a.context.m_axisLinetype),
                        a.context.m_axisColor, a.context.m_axisLineWeight);
    axis.Make();
}

// Works in three stages: read the catalogue rows and refuse impossible sizes, set up the drawing
// variables, then draw the body and the sockets one after the other. False is returned only from
// the first stage, before anything is drawn. A segment that cannot be drawn reports its own error
// and the rest goes on. The computed length is stored in a.bodyLength, which both body functions
// read.
bool drawVerteiler(tVerteilerAufbau& a, const Point3d& p)
{
    const int n = countUsedStutzen(a);
    tKappenDaten cap;
    tRohrDaten body;
    // Only a round pipe needs these rows. For the compact kinds `cap` and `body` keep their
    // defaults, and the choices by kind below pass over them.
    if (a.kind == 0) {
        if (!a.context.readCapData(a.bodyDn, cap)) {
            showDataError(kCapDataError);
            return false;
        }
        if (!a.context.readPipeData(a.bodyDn, body)) {
            showDataError(kPipeDataError);
            return false;
        }
    }
    // The lengths add up from the catalogue and the user's measures: a body no whole millimetre
    // count can hold is a fault in those data, and nothing is drawn.
    const double bodyLength = verteilerBodyLength(a, n, cap.height);
    // The limit is 2 to the power of 31. Written as a negated less-than it refuses NaN as well,
    // which must happen before the cast to int, undefined for a value that does not fit.
    if (!(std::fabs(bodyLength) < 2147483648.0)) {
        showDataError(kPipeDataError);
        return false;
    }
    a.bodyLength = static_cast<int>(bodyLength);
    // The same for the heights, which the configuration's gasket thickness takes no bound from:
    // a manifold taller than that is refused with the measure, nothing drawn.
    if (const double tallest = verteilerTallest(a, n); !(tallest < 2147483648.0)) {
        const std::string refusal = formatDrawing(
            trDrawing("Die Höhe des Verteilers aus der Dichtungsstärke %g mm und den Höhen der "
                      "Ebenen liegt nicht unter %.0f mm; der Verteiler wird nicht gezeichnet."),
            a.gasket, 2147483648.0);
        pp::pipeErrorBox(refusal);
        // Besides the message box, a running host command is made to fail with the same text;
        // outside a command there is none to fail.
        if (auto& ed = host::editor::editor(); ed.commandActive())
            ed.failCommand(refusal);
        return false;
    }
    // The distances to the axes do not contain the left cap, so on a round pipe the first one is
    // counted from behind it.
    const double x0 = a.kind == 0 ? p.x + cap.height : p.x;
    // The top of the body is the zero height for the sockets: the starts, ends and branch heights
    // of the segments are added to it. Console height 400 and a compact height of 100 put it 500
    // above p.y.
    const double y0 = p.y + a.consoleHeight + (a.kind == 0 ? body.outerDiameter : a.compactHeight);

    GETSETVAR cmdecho("CMDECHO", 5003), blipmode("BLIPMODE", 5003), osmode("OSMODE", 5003),
        expert("EXPERT", 5003), cecolor("CECOLOR", 5005), celtype("CELTYPE", 5005),
        clayer("CLAYER", 5005);
    // OSMODE 0 keeps object snaps away from the points given to commands, and EXPERT 5 suppresses
    // extra prompts that would swallow one of the prepared answers. Colour and linetype are set to
    // BYLAYER so that they follow the layer chosen for each part.
    cmdecho.set(0);
    blipmode.set(0);
    osmode.set(0);
    expert.set(5);
    cecolor.set("BYLAYER");
    celtype.set("BYLAYER");
    pp::internal::runHostCommand({"._ZOOM",
                                  host::editor::Editor::formatPoint(Point3d(p.x - 100, p.y, 0)),
                                  host::editor::Editor::formatPoint(
                                      Point3d(p.x + a.bodyLength + 100, p.y + a.totalHeight, 0))});

    selectLayerParts("ZEICHNEN", "$OHNE$");
    if (a.kind == 0)
        drawRundrohrBody(a, p, cap, body);
    else
        drawKompaktBody(a, p);

    const TextStyle text = textStyle();
    // Remembered because the loop selects a medium for each socket; it is selected again after the
    // last one.
    const CString activeMedium = tvxMedienManager::instance().getActDictkuerzel();
    const std::vector<double> axes = stutzenAxes(a, n, x0);
    // Runs on over all sockets, so a number occurs once in the whole manifold.
    int position = 1;
    for (int i = 0; i < n; ++i) {
        const tVerteilerStutzen& socket = a.sockets[i];
        const char* medium = socket.isReturn ? "RL" : "VL";
        selectLayerParts("ZEICHNEN", medium);
        tvxMedienManager::instance().setActSelection(medium);
        a.context.prepareFill();
        const double x = axes[i];
        drawStutzenInlineParts(a, Point3d(x, y0, 0), i);
        host::editor::acutPrintf(".");

        auto number = [&](const Point3d& lower, const Point3d& upper) {
            if (!a.positionNumbers)
                return;
            // Beside the middle of the segment, half the socket's DN plus 25 from its axis: DN 100
            // puts the text 75 to the right. The DN is used here, not the outer diameter.
            const Point3d at((lower.x + upper.x) / 2 + socket.dn * 0.5 + 25,
                             (lower.y + upper.y) / 2, 0);
            writeText(text, at, formatDrawing("Pos.%d", position++), 0.0, true);
        };
        StutzenWalker walk(a, i);
        // Declared outside the loop because the top end is read from it after the last call of
        // next().
        tStutzenSegment s;
        bool endedAtTop = false;
        bool more = true;
        while (more && !endedAtTop) {
            // A slot the walk does not draw (an emptied one that kept its length) gives no
            // segment: what the last one left must not be drawn twice.
            s = tStutzenSegment{};
            // When next() returns false, `s` still holds what that call wrote. The check for kind
            // 3 after the loop depends on it, so nothing may reset `s` after the break.
            more = walk.next(s);
            if (!more)
                break;
            const Point3d lower(x, y0 + s.start, 0), upper(x, y0 + s.end, 0);
            // A socket pipe has its flange at the upper end, and the end at the body is shaped by
            // the last argument, which for a round body is the body's DN.
            if (s.kind == 1) {
                drawFlangedPipe(a, s.lowerDn, s.lowerPn, lower, upper,
                                a.kind == 0 ? a.bodyDn : -12);
            } else if (s.kind == 2) {
                drawFlangePiece(a, s.lowerDn, s.lowerPn, s.upperDn, s.upperPn, lower, upper);
            } else if (s.kind >= kBauteilAnschlussLinksSeitlich &&
                       s.kind <= kBauteilAnschlussRechtsSeitlich) {
                // A connection at the top has no component above it and so no upper flange; one in
                // the middle of the stack is an ordinary flange piece. The branch to the side
                // follows in both cases.
                if (s.top)
                    drawConnectionPiece(a, s.upperDn, s.lowerDn, s.lowerPn, upper, lower, 0);
                else
                    drawFlangePiece(a, s.lowerDn, s.lowerPn, s.upperDn, s.upperPn, lower, upper);
                const bool left = s.kind == kBauteilAnschlussLinksSeitlich ||
                                  s.kind == kBauteilAnschlussLinksHinten;
                const double y = y0 + s.branchHeight;
                // The near point lies on the wall of the socket's pipe, while the horizontal
                // length is measured from its axis: x = 500, diameter 114 and length 300 to the
                // left give 443 and 200.
                const Point3d nearPoint(left ? x - s.pipeDiameter / 2 : x + s.pipeDiameter / 2, y,
                                        0);
                const Point3d farPoint(left ? x - s.horizontalLength : x + s.horizontalLength, y,
                                       0);
                // A side connection is seen in full and ends in a flange at the far point. A rear
                // one gets a plain pipe up to the wall and the hidden lines of drawBackConnection.
                if (s.kind == kBauteilAnschlussLinksSeitlich ||
                    s.kind == kBauteilAnschlussRechtsSeitlich) {
                    drawFlangedPipe(a, s.neighbourDn, s.neighbourPn, nearPoint, farPoint,
                                    s.lowerDn);
                } else {
                    tRohrDaten branch;
                    if (a.context.readPipeData(s.neighbourDn, branch))
                        a.context.drawPipeBody(farPoint, nearPoint, branch, -2);
                    drawBackConnection(a, s.neighbourDn, nearPoint, farPoint, s.pipeDiameter);
                }
                // A connection at the top closes the socket: the loop ends and no rest pipe is
                // drawn above it.
                endedAtTop = s.top != 0;
            } else {
                // Segments of other kinds are passed over before number(), so they use up no
                // position number.
                continue;
            }
            number(lower, upper);
        }
        if (a.restHeight > 0 && !endedAtTop && s.kind == 3 && s.lowerDn > 0 && s.lowerPn > 0) {
            const Point3d lower(x, y0 + s.start, 0), upper(x, y0 + s.end, 0);
            // The points are swapped on purpose: drawFlangedPipe puts the flange at its second
            // point, here the lower one, where the rest pipe meets the last component.
            drawFlangedPipe(a, s.lowerDn, s.lowerPn, upper, lower, 0);
            number(lower, upper);
        }
    }
    tvxMedienManager::instance().setActSelection(activeMedium);
    host::editor::acutPrintf("%s", trDrawing("fertig!\n").c_str());
    pp::internal::runHostCommand({"._ZOOM", "_EX"});
    return true;
}

// Writes the description line by line from `start`, with `angle` in radians as the writing
// direction. For a round pipe the cap row is read before the first line, so a missing one leaves
// no partial text.
bool labelVerteiler(tVerteilerAufbau& a, const Point3d& start, double angle)
{
    GETSETVAR clayer("CLAYER", 5005);
    selectLayerParts("TEXTE", "$OHNE$");
    TextStyle text = textStyle();
    // Replaces the layer from textStyle() by the one selectLayerParts has just made current, or
    // the present one if it found no name.
    text.layer = CString(host::editor::editor().sysVars().getString("CLAYER").value_or(""));
    const int n = countUsedStutzen(a);
    Point3d at = start;
    const double step = 1.8 * text.height;
    // Writes at the present point and, if asked, moves a quarter turn clockwise from the writing
    // direction, which is down for level text. Height 2.5 gives a step of 4.5.
    auto line = [&](const std::string& content, bool move) {
        writeText(text, at, content, angle, false);
        if (move)
            at = pp::polarPoint(at, angle - std::numbers::pi / 2, step);
    };
    double length = 0.0;
    for (int i = 0; i < n; ++i)
        length += a.distances[i];
    std::string kindLine;
    if (a.kind == 0) {
        tKappenDaten cap;
        if (!a.context.readCapData(a.bodyDn, cap)) {
            showDataError(kCapDataError);
            return false;
        }
        length += 2.0 * cap.height;
        kindLine = formatDrawing(trDrawing("Rundrohrverteiler DN %d"), a.bodyDn);
    } else {
        kindLine =
            formatDrawing(a.kind == 1 ? trDrawing("Kompaktverteiler %d/%d")
                                      : trDrawing("Kompaktverteiler mit Zwischenisolierung %d/%d"),
                          a.compactWidth, a.compactHeight);
    }
    // %%U switches underlining on and off again in the host's text codes.
    line("%%UVerteiler-Aufbau%%U", true);
    line(kindLine, true);
    line(formatDrawing(trDrawing("Länge: %d mm"), plantools::app::truncatedInt(length)), true);
    line(formatDrawing(trDrawing("Gesamt-Wärmeleistung: %.0f kW"), a.load), true);
    for (int i = 0; i < n; ++i) {
        const tVerteilerStutzen& s = a.sockets[i];
        // Before the first socket this step adds to the move after the load line and leaves one
        // line blank; for later sockets it is the only move, as the flow line makes none.
        at = pp::polarPoint(at, angle - std::numbers::pi / 2, step);
        line(formatDrawing(trDrawing("Stutzen %s"), s.name.str().c_str()), true);
        line(formatDrawing(trDrawing("  Dimension: DN %d"), s.dn), true);
        // 1.163 * 3.6 = 4.1868 is the heat capacity of water in kJ/(kg K), and a kilogram is taken
        // as a litre: 100 kW at a spread of 20 K give 100 / 83.736 = 1.19 l/s. A spread of zero or
        // less gives 0 and no division.
        const double flow = a.spread > 0 ? s.load / (a.spread * 1.163 * 3.6) : 0.0;
        // The next socket's gap is its first line's move: no blank line between sockets.
        line(formatDrawing(trDrawing("  Heizwasserdurchsatz: %.2f l/s"), flow), false);
    }
    host::editor::acutPrintf("\n");
    return true;
}
