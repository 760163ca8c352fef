// The line commands and the line and vertex inputs.
#include "plantools/connect/lines/LineCommands.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/lines/LineDrags.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/PunktVertikal.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/editor/Editor.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect {
namespace {

using plantools::app::translate;
using namespace host::editor;
using host::db::RT3DPOINT;
using host::db::RTREAL;
using host::db::RTSTR;

// Points picked in the user coordinate system become lines here, either segment by segment or as L
// and U shapes whose form follows the cursor. Segment input moves the user system along with each
// new point, so points kept over a move are held in world coordinates and converted again
// afterwards. The L, U and vertex inputs drag a temporary point entity, while callbacks read and
// change one shared drag state that must be filled before the drag starts. Results go to the
// drawing, to a point list, or to the globals about the last input.
constexpr double kPi = std::numbers::pi;
// Angles below this (one hundredth of a degree, in radians) turn nothing.
constexpr double kNoTurn = 0.00017453292519943296;
// The status that the input functions return when a keyword was entered in place of a point.
constexpr int kKeyword = static_cast<int>(PromptStatus::Keyword);

// World coordinates of the last inputLinePoints call. When its first point is refused, both points
// keep their older values, so g_inputStarted has to be asked first.
Point3d g_inputStart;
Point3d g_inputEnd;
bool g_inputStarted = false;

// DBL_MAX marks "no value", so a missing store and a missing entry both give the fallback, while a
// stored 0 is returned as 0.
double setting(const char* name, double fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const double value = settings ? settings->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

// The value is an angle in degrees, and the turn goes about an axis of the user system as it
// stands at the call.
void runUcs(const char* option, double value)
{
    acedCommandS(RTSTR, "._UCS", RTSTR, option, RTREAL, value, RTNONE);
}

void setCurrentLayer(const CString& layer)
{
    GETSETVAR clayer("CLAYER", 5005, 0, 0);
    clayer.set(layer);
}

// The prompt of the line input in its plane mode; the "Zurück" entry only with something to
// take back.
CString linePrompt(bool is3D, int mode, bool canGoBack)
{
    if (!is3D) {
        char text[512];
        std::snprintf(text, sizeof text,
                      translate("\n%s:|CMD|<Größe|Größe|Größe><Zurück|Zurück|Zurück>"
                                "<Ende|Ende|Ende><eBene|eBene|Ebene>")
                          .GetString(),
                      translate("Zurück/<nach Punkt>").GetString());
        return text;
    }
    // Each prompt leaves out the plane that is already active: 0 is horizontal, 1 left vertical, 2
    // right vertical. "Höhe" is offered in the horizontal plane alone.
    switch (mode) {
    case 1:
        return translate(canGoBack ? "\nHorizontal/Rechts vertikal/Winkel/Zurück/<nach Punkt>: "
                                     "|CMD|<Horizontal|Horizontal|Horizontal>"
                                     "<Rechts|Rechts|Rechts vertikal><Winkel|Winkel>"
                                     "<Zurück|Zurück>"
                                   : "\nHorizontal/Rechts vertikal/Winkel/<nach Punkt>: "
                                     "|CMD|<Horizontal|Horizontal|Horizontal>"
                                     "<Rechts|Rechts|Rechts vertikal><Winkel|Winkel>");
    case 2:
        return translate(canGoBack ? "\nHorizontal/Links vertikal/Winkel/Zurück/<nach Punkt>: "
                                     "|CMD|<Horizontal|Horizontal|Horizontal>"
                                     "<Links|Links|Links vertikal><Winkel|Winkel><Zurück|Zurück>"
                                   : "\nHorizontal/Links vertikal/Winkel/<nach Punkt>: "
                                     "|CMD|<Horizontal|Horizontal|Horizontal>"
                                     "<Links|Links|Links vertikal><Winkel|Winkel>");
    default:
        return translate(canGoBack ? "\nLinks vertikal/Rechts vertikal/Höhe/Winkel/Zurück/<nach "
                                     "Punkt>: |CMD|<Links|Links|Links vertikal>"
                                     "<Rechts|Rechts|Rechts vertikal><Winkel|Winkel><Höhe|Höhe>"
                                     "<Zurück|Zurück>"
                                   : "\nLinks vertikal/Rechts vertikal/Höhe/Winkel/<nach Punkt>: "
                                     "|CMD|<Links|Links|Links vertikal>"
                                     "<Rechts|Rechts|Rechts vertikal><Winkel|Winkel><Höhe|Höhe>");
    }
}

// The layer of the storey at the new height for the medium of `layer`; empty when the drawing
// has no storeys in its layer names or `layer` is no framework layer.
CString storeyLayerAtHeight(const CString& layer, double heightWorld)
{
    // Without a storey key in the layer names there is no storey to exchange.
    if (FrameworkHelpers::GetMaxLayerKeyLength('E') <= 0)
        return {};
    frame3d::LayerNameParts parts;
    if (!frame3d::tvxFrameworkManager::instance().deComposeLayername(layer, parts))
        return {};
    // The height comes in drawing units and the storey search wants it without them: 3000 at a
    // unit of 1000 is looked up as 3. A unit of zero or less counts as 1, which avoids the
    // division by zero.
    const double unit = setting("ZEICHNUNGSEINHEIT", 1.0);
    const auto storey = frame3d::tvxGeschossManager::instance().getGeschossDatenFromAbsolut(
        heightWorld / (unit > 0.0 ? unit : 1.0));
    if (!storey)
        return {};
    // The storey part alone is exchanged; the other parts of the name stay those of the given
    // layer.
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
    auto name = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
    return name ? *name : CString();
}

// A temporary point entity at a user-coordinate point, the object a drag moves.
class DragPoint {
public:
    // The steps build on each other: the entity, its id, its ads name, the selection set. When one
    // fails the constructor stops, ok() stays false, and the destructor cleans up what was made so
    // far.
    explicit DragPoint(const Point3d& ucsPoint)
    {
        host::db::Database* db = host::db::workingDatabase();
        if (!db)
            return;
        auto point = std::make_unique<host::db::PointEnt>(ucsToWorldPoint(ucsPoint));
        point->setDatabaseDefaults(*db);
        point->setColorIndex(7);
        auto added = db->appendToModelSpace(std::move(point));
        if (!added.ok())
            return;
        m_id = *added;
        ads_name name{};
        if (host::db::acdbGetAdsName(name, m_id) == 0)
            m_hasSet = acedSSAdd(name, nullptr, m_set) == RTNORM;
    }
    // Frees the set and erases the point on each way out, so a cancelled drag leaves no entity in
    // the drawing.
    ~DragPoint()
    {
        if (m_hasSet)
            acedSSFree(m_set);
        if (!m_id.isNull()) {
            host::db::ObjectPtr<host::db::Entity> point(m_id, host::db::OpenMode::ForWrite);
            if (point)
                point->erase();
        }
        acedRedraw(nullptr, 1);
    }
    // A copy would free the same set and erase the same point a second time.
    DragPoint(const DragPoint&) = delete;
    DragPoint& operator=(const DragPoint&) = delete;

    // Has to be asked before set() goes to a drag, because the set is empty when the constructor
    // failed.
    bool ok() const { return m_hasSet; }
    const ads_name& set() const { return m_set; }

private:
    host::db::ObjectId m_id;
    ads_name m_set{};
    bool m_hasSet = false;
};

// Runs "._LINE" (or "._PLINE") through the user-coordinate points.
void drawThrough(const std::vector<Point3d>& points, bool polyline)
{
    GETSETVAR cmdEcho("CMDECHO", 5003);
    GETSETVAR blipMode("BLIPMODE", 5003);
    cmdEcho.set(0);
    blipMode.set(0);
    // The command name, one token per point and a closing empty token, which acts as Enter and
    // ends the command. An L with three points gives five tokens. The points are read in the user
    // system active now, so it must be the one they were computed in.
    std::vector<CommandLine::Token> tokens{{polyline ? "._PLINE" : "._LINE", {}}};
    for (const Point3d& p : points)
        tokens.push_back({Editor::formatPoint(p), {}});
    tokens.push_back({"", {}});
    editor().commandS(std::move(tokens));
}

} // namespace

Point3d ucsToWorldPoint(const Point3d& ucs)
{
    return editor().ucsToWorld(ucs);
}

Point3d worldToUcsPoint(const Point3d& world)
{
    return editor().worldToUcs(world);
}

void toAdsPoint(const Point3d& p, ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

Point3d lastLineInputStart()
{
    return g_inputStart;
}

Point3d lastLineInputEnd()
{
    return g_inputEnd;
}

// True as soon as a first point was given, even when no line followed.
bool lastLineInputStarted()
{
    return g_inputStarted;
}

// Takes a world point and an angle in degrees. Afterwards the point is the origin of the user
// system, so callers may go on from (0, 0, 0). The turns are added to the present axes and do not
// start from the world axes.
void moveUcsToPoint(const Point3d& point, int mode, double angle)
{
    ads_point at;
    // The UCS command reads its origin in the current user system, so the world point is converted
    // before the system moves.
    toAdsPoint(worldToUcsPoint(point), at);
    acedCommandS(RTSTR, "._UCS", RTSTR, "_ORIGIN", RT3DPOINT, at, RTNONE);
    if (mode == 1)
        runUcs("_X", 90.0);
    else if (mode == 2)
        runUcs("_Y", 90.0);
    if (std::fabs(angle) > kNoTurn)
        runUcs("_Z", angle);
}

std::unique_ptr<LINECLASS> makeLineFromUcsPoints(const Point3d& a, const Point3d& b)
{
    // The cad kit's line takes user coordinates and makes the entity in world coordinates.
    return std::make_unique<LINECLASS>(a, b);
}

bool inputLinePoints(bool takeLayer, CString& layer, bool is3D)
{
    // The drawing plane at the construction height (0 in a plan), in which the user's system
    // keeps its origin and its turn: the points typed mean what they mean in the user's system.
    const double height =
        is3D ? setting("ZEICHNUNGSEINHEIT", 1.0) * setting("KONSTRUKTIONSHOEHE", 0.0) : 0.0;
    // From here on the user system changes with the input and is not put back by this function; a
    // caller who needs the old one has to keep it.
    editor().setUcs(ucsOnPlaneAt(editor().ucs(), height));

    // Cleared before the first prompt, so a cancel there is not mistaken for the previous input.
    g_inputStarted = false;
    ads_point picked;
    if (acedGetPoint(nullptr, translate("\nvon Punkt: ").GetString(), picked) != RTNORM)
        return false;
    g_inputStarted = true;
    Point3d current(picked[0], picked[1], picked[2]);

    if (takeLayer) {
        // The two -4 entries bracket an OR group: a line or either kind of polyline matches.
        RESBUFCLASS filter;
        filter.Add(-4, "<OR");
        filter.Add(0, "LINE");
        filter.Add(0, "POLYLINE");
        filter.Add(0, "LWPOLYLINE");
        filter.Add(-4, "OR>");
        // The search takes a world point, while the pick was made in user coordinates.
        const auto found = CollectObjectsAtPoint(ucsToWorldPoint(current), 1, 0.0, &filter);
        if (!found.empty()) {
            host::db::ObjectPtr<host::db::Entity> entity(found.front());
            if (entity) {
                // The caller's layer is overwritten and also made current. With nothing found at
                // the point, both stay as they were.
                layer = entity->layer().c_str();
                setCurrentLayer(layer);
            }
        }
    }
    // Both are set at once, so an input that ends after the first point reports an end equal to
    // its start.
    g_inputStart = g_inputEnd = ucsToWorldPoint(current);

    int mode = 0;
    // One angle in degrees for each plane, indexed by mode, so that returning to a plane brings
    // its angle back.
    double angles[3] = {0.0, 0.0, 0.0};
    std::vector<Point3d> starts; // world coordinates
    for (;;) {
        if (is3D)
            acutPrintf(translate("\naktueller Winkel: %.2f\n").GetString(), angles[mode]);
        // Built anew in each pass, because the prompt depends on the plane and on whether there is
        // something to take back.
        TvxKeyWordManager keyWords;
        keyWords.init(linePrompt(is3D, mode, !starts.empty()));
        // acedInitGet holds for the next input call alone, so it has to stand in each pass,
        // directly before acedGetPoint.
        acedInitGet(0, keyWords.getKeyWordList().GetString());
        ads_point base;
        toAdsPoint(current, base);
        const int status = acedGetPoint(base, keyWords.getPrompt().GetString(), picked);
        if (status == RTNORM) {
            const Point3d next(picked[0], picked[1], picked[2]);
            // Both points belong to the user system before the move, so the line is made and its
            // start converted to world coordinates before moveUcsToPoint runs.
            makeLineFromUcsPoints(current, next)->Make();
            starts.push_back(ucsToWorldPoint(current));
            const Point3d nextWorld = ucsToWorldPoint(next);
            moveUcsToPoint(nextWorld, mode, 0.0);
            // The same point gets new user coordinates through the move; keeping the old ones
            // would start the next segment elsewhere.
            current = worldToUcsPoint(nextWorld);
            continue;
        }
        // Enter, cancel and errors all end the input here; lines already drawn stay in the
        // drawing.
        if (status != kKeyword)
            break;
        char input[512] = {};
        acedGetInput(input, sizeof input);
        const CString keyWord = keyWords.getInternalKeyWord(input);
        if (keyWord == "Horizontal" || keyWord == "Links" || keyWord == "Rechts") {
            mode = keyWord == "Horizontal" ? 0 : keyWord == "Links" ? 1 : 2;
            // The chosen plane is laid through the current point with the angle remembered for it,
            // which makes that point the new origin.
            moveUcsToPoint(ucsToWorldPoint(current), mode, angles[mode]);
            current = Point3d(0, 0, 0);
        } else if (keyWord == "Winkel") {
            char prompt[128];
            std::snprintf(prompt, sizeof prompt, translate("\nWinkel <%.2f>: ").GetString(),
                          angles[mode]);
            double angle = 0.0;
            if (acedGetAngle(base, prompt, &angle) == RTNORM) {
                // acedGetAngle gives radians, while the UCS command and the stored angles use
                // degrees: 1.5708 becomes about 90.
                const double degrees = angle * 180.0 / kPi;
                // The turns add up, so the old angle is taken back before the new one is applied:
                // from 30 to 45 the system turns by -30 and then by 45.
                runUcs("_Z", -angles[mode]);
                if (degrees != 0.0)
                    runUcs("_Z", degrees);
                angles[mode] = degrees;
                current = Point3d(0, 0, 0);
            }
        } else if (keyWord == "Höhe") {
            const Point3d currentWorld = ucsToWorldPoint(current);
            host::geom::Plane plane;
            Point3d above;
            // A height equal to the present one is ignored, as it would give a line without
            // length.
            if (getPunktVertikal(plane, above, currentWorld, 3) &&
                std::fabs(above.z - currentWorld.z) > 1e-10) {
                // The layer changes before the vertical line is made. An empty name, from a
                // drawing without storeys or a height outside them, keeps the present layer.
                const CString storeyLayer = storeyLayerAtHeight(layer, above.z);
                if (!storeyLayer.IsEmpty()) {
                    layer = storeyLayer;
                    setCurrentLayer(layer);
                }
                const Point3d next(currentWorld.x, currentWorld.y, above.z);
                moveUcsToPoint(next, 0, angles[0]);
                // Here the system has moved already, so both ends are converted from world
                // coordinates into the new one. x and y are those of the current point, which
                // keeps the line vertical.
                makeLineFromUcsPoints(worldToUcsPoint(currentWorld), worldToUcsPoint(next))->Make();
                current = worldToUcsPoint(next);
            }
            mode = 0;
        } else if (keyWord == "Zurück") {
            // The plan prompt offers "Zurück" from the first pass on, so an empty list has to be
            // expected; the keyword then does nothing.
            if (!starts.empty()) {
                ads_name last{};
                if (host::db::acdbEntLast(last) == RTNORM)
                    host::db::acdbEntDel(last);
                const Point3d back = starts.back();
                starts.pop_back();
                moveUcsToPoint(back, mode, 0.0);
                current = worldToUcsPoint(back);
            }
        }
    }
    g_inputEnd = ucsToWorldPoint(current);
    // How the input ended does not matter: a cancel after the first picked segment still gives
    // true.
    return !starts.empty();
}

int drawLLine(const Point3d& first, bool polyline)
{
    GETSETVAR cmdEcho("CMDECHO", 5003);
    GETSETVAR blipMode("BLIPMODE", 5003);
    GETSETVAR snapAngle("SNAPANG", 5001);
    LineDragState& state = lineDragState();
    ads_point cursor;
    int status = RTERROR;
    {
        // The block ends the life of the temporary point before drawThrough runs, so the drawing
        // command does not meet it.
        DragPoint dragged(first);
        if (!dragged.ok())
            return RTERROR;
        // The callback has no parameter for the first point and finds it in the shared state,
        // which must be filled before acedDragGen.
        state.first = first;
        state.firstDraw = true;
        status =
            acedDragGen(dragged.set(), translate("\n2.Punkt: ").GetString(), 0, &dragLLine, cursor);
        // Stands before the status test, so the rubber band goes after a cancel as well as after a
        // point.
        eraseRubberBand();
    }
    if (status != RTNORM)
        return RTERROR;
    const Point3d end(cursor[0], cursor[1], cursor[2]);
    // Corner and ends are user coordinates, and the system has not changed since the pick. The
    // corner follows the crossbar angle held in the shared state.
    drawThrough({first, lLineCorner(first, end, state.crossbarAngle), end}, polyline);
    return RTNORM;
}

int drawULine(const Point3d& p1, const Point3d& p2, bool polyline)
{
    TvxUcs keeper;
    // The user plane moved along its normal through p1, so that the U lies at p1's height.
    Point3d origin;
    Vector3d x, y, z;
    editor().ucs().getCoordSystem(origin, x, y, z);
    // Moves the origin along the normal by the distance of p1 from the plane and keeps both axes.
    // With the origin at 0, an upright normal and p1 at height 3 the new origin lies at height 3,
    // so q1 has z = 0. The conversions below have to come after this.
    setUCS(origin + z * (p1 - origin).dotProduct(z), x, y);
    const Point3d q1 = worldToUcsPoint(p1);
    const Point3d q2 = worldToUcsPoint(p2);

    LineDragState& state = lineDragState();
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int drawingType = settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    // Drawing types above 2 are treated as isometric: the crossbar then starts from the snap angle
    // instead of 0. If the variable cannot be read it stays 0.
    state.isometric = drawingType > 2;
    state.crossbarAngle = 0.0;
    if (state.isometric) {
        resbuf value{};
        if (acedGetVar("SNAPANG", &value) == RTNORM)
            state.crossbarAngle = value.resval.rreal;
    }
    ads_point cursor;
    int status = RTERROR;
    {
        DragPoint dragged(q1);
        if (!dragged.ok())
            return RTERROR;
        state.first = q1;
        state.second = q2;
        state.firstDraw = true;
        status = acedDragGen(dragged.set(), translate("\nVerbindung: ").GetString(), 0, &dragULine,
                             cursor);
        eraseRubberBand();
    }
    if (status != RTNORM)
        return RTERROR;
    // In an isometric drawing the legs keep a fixed -90 degrees; otherwise they stand at right
    // angles to the crossbar, so a crossbar at 30 degrees gives legs at -60. The crossbar angle is
    // read after the drag, because the state is shared with the callback.
    const double legAngle = (state.isometric ? 0.0 : state.crossbarAngle) - kPi / 2;
    const UCorners corners = uLineCorners(q1, q2, Point3d(cursor[0], cursor[1], cursor[2]),
                                          legAngle, state.crossbarAngle);
    // The q points hold in the shifted user system, so the drawing has to happen before that
    // system is left.
    drawThrough({q1, corners.first, corners.second, q2}, polyline);
    return RTNORM;
}

int inputVertexPoints(const Point3d& start, const Point3d& end, RESBUFCLASS& points, bool flat)
{
    GETSETVAR orthoMode("ORTHOMODE", 5003);
    GETSETVAR snapAngle("SNAPANG", 5001);
    GETSETVAR snapBase("SNAPBASE", 5002);
    LineDragState& state = lineDragState();
    state.current = start;
    state.end = end;
    state.flat = flat;
    state.firstDraw = true;
    // The start stays in the list for good, so more than one entry means that there is a vertex to
    // take back.
    std::vector<Point3d> vertices{start};
    // Lives through the whole loop, since each pass drags the same point again.
    DragPoint dragged(start);
    if (!dragged.ok())
        return RTCAN;
    // Stays RTCAN until Enter closes the path, so every other way out counts as a cancel.
    int result = RTCAN;
    for (;;) {
        TvxKeyWordManager keyWords;
        keyWords.init(translate(vertices.size() > 1
                                    ? "\n<Stützpunkt>/Fangwinkel/Zurück: "
                                      "|CMD|<Zurück|Zurück><Fangwinkel|Fangwinkel>"
                                    : "\n<Stützpunkt>/Fangwinkel: |CMD|<Fangwinkel|Fangwinkel>"));
        acedInitGet(0, keyWords.getKeyWordList().GetString());
        ads_point cursor;
        const int status = acedDragGen(dragged.set(), keyWords.getPrompt().GetString(), 0,
                                       &dragVertexPoint, cursor);
        if (status == RTNORM) {
            // The drag function has put the cursor through the ortho rule already.
            Point3d p(cursor[0], cursor[1], flat ? 0.0 : cursor[2]);
            vertices.push_back(p);
            state.current = p;
            // The snap base follows the last vertex, so that snapping goes out from it for the
            // next one.
            snapBase.set(Point3d(p.x, p.y, 0.0));
            state.firstDraw = false;
            // The band is cleared from the state without a call of eraseRubberBand, unlike when a
            // vertex is taken back.
            state.rubberBand.clear();
            continue;
        }
        if (status == RTNONE) {
            // Enter closes the path with the given end point, so the user need not pick it.
            vertices.push_back(end);
            result = RTNORM;
            break;
        }
        if (status != kKeyword)
            break;
        char input[512] = {};
        acedGetInput(input, sizeof input);
        const CString keyWord = keyWords.getInternalKeyWord(input);
        if (keyWord == "Zurück" && vertices.size() > 1) {
            vertices.pop_back();
            eraseRubberBand();
            state.current = vertices.back();
        } else if (keyWord == "Fangwinkel") {
            ads_point base;
            toAdsPoint(state.current, base);
            double angle = 0.0;
            // The new angle is in radians, as SNAPANG expects, and takes effect with the next
            // drag. A cancelled angle keeps the old one, and the vertex input goes on.
            if (acedGetAngle(base, translate("\nneuer Fangwinkel: ").GetString(), &angle) == RTNORM)
                snapAngle.set(angle);
        }
    }
    eraseRubberBand();
    acedRedraw(nullptr, 1);
    // The caller's list is filled on success alone and untouched by a cancel. It gets start,
    // vertices and end in order, each under code 10: two picked vertices give four entries.
    if (result == RTNORM)
        for (const Point3d& p : vertices)
            points.Add(10, p);
    return result;
}

void line3dCommand()
{
    GETSETVAR clayer("CLAYER", 5005, 1, 0);
    CString layer = clayer.getString();
    TvxUcs keeper;
    // The input moves the user system, which is why the keeper above is set up first. The layer is
    // a local start value here: the first point does not change it, but a new height can.
    inputLinePoints(false, layer, true);
}

void lLineCommand()
{
    ads_point first;
    if (acedGetPoint(nullptr, translate("\n1.Punkt: ").GetString(), first) != RTNORM)
        return;
    // The point is handed on in user coordinates, as drawLLine expects, while drawULine takes
    // world points.
    drawLLine(Point3d(first[0], first[1], first[2]), false);
}

void uLineCommand()
{
    ads_point p1, p2;
    if (acedGetPoint(nullptr, translate("\n1.Punkt: ").GetString(), p1) != RTNORM)
        return;
    if (acedGetPoint(p1, translate("\n2.Punkt: ").GetString(), p2) != RTNORM)
        return;
    // The points are given in the user's plane, which a storey made current lifts onto its floor;
    // the U is laid through them in the world.
    drawULine(ucsToWorldPoint(Point3d(p1[0], p1[1], p1[2])),
              ucsToWorldPoint(Point3d(p2[0], p2[1], p2[2])), false);
}

void alignLinesCommand()
{
    resbuf* filter = host::db::acutBuildList(0, "LINE", RTNONE);
    ads_name set{};
    const int picked = acedSSGet(nullptr, nullptr, nullptr, filter, set);
    // Released before the result is tested, so the filter list is freed on a cancelled selection
    // too.
    host::db::acutRelRb(filter);
    if (picked != RTNORM)
        return;
    int length = 0;
    acedSSLength(set, &length);
    for (int i = 0; i < length; ++i) {
        ads_name name{};
        host::db::ObjectId id;
        // An entry that cannot be resolved is skipped, and the remaining lines are still handled.
        if (acedSSName(set, i, name) != RTNORM || host::db::acdbGetObjectId(id, name) != 0)
            continue;
        host::db::ObjectPtr<host::db::Line> line(id, host::db::OpenMode::ForWrite);
        if (!line)
            continue;
        // Both ends are read before either is written; otherwise the second assignment would copy
        // the end just set and leave a line without length.
        const Point3d start = line->start();
        const Point3d end = line->end();
        if (pointsLeft(start, end)) {
            line->setStartPoint(end);
            line->setEndPoint(start);
        }
    }
    // Selection sets are a limited resource of the platform and stay taken until they are freed.
    acedSSFree(set);
}

} // namespace plantools::connect
