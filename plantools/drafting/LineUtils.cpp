// Joining, chamfering and closing pipe lines that are edited by hand.
#include "plantools/drafting/LineUtils.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnTypes.h"

#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tCurve.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Joins, extends and chamfers pairs of lines, and closes a pipe again where a block is taken out
// of it. connectLines is the centre: it merges lines on one axis, draws a connecting line between
// lines that pass each other, and otherwise forms a corner, by the host's commands or by moving
// ends itself. Block removal collects the block's connection points and feeds the lines found
// there to connectLines, extendLineToPoint or removeBlockJoinLines. The three variables here carry
// results beyond the return value, so a caller has to read them before the next join. Picks are in
// user coordinates, stored geometry in world coordinates.
ObjectId g_lastConnectingLine;
Point3d g_lastConnectingMidpoint;
ObjectId g_lastFilletEntity;

double lineUtilsSetting(const char* name, double fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const double value = settings ? settings->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

int lineUtilsModeSetting()
{
    // The largest integer stands for "not stored", so a stored 0 is kept as the T form and only a
    // missing value falls back to 1, the L form.
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int value = settings ? settings->getInt("STUTZENMODUS", 2, INT_MAX) : INT_MAX;
    return value == INT_MAX ? 1 : value;
}

ObjectId lineUtilsLastEntity()
{
    // The id stays null in a drawing without entities. Callers compare two results, taken before
    // and after a host command, to see whether it created something.
    host::db::ads_name name{};
    ObjectId id;
    if (host::db::acdbEntLast(name) == host::db::RTNORM)
        (void)host::db::acdbGetObjectId(id, name);
    return id;
}

// The properties a joint takes over from a line.
struct LineUtilsProps {
    // The defaults mean "by layer": colour 256, line type BYLAYER and line weight -1. Equality
    // over all four fields decides in connectLines whether two lines on one axis may become one.
    int colour = 256;
    std::string layer;
    std::string linetype = "BYLAYER";
    int lineWeight = -1;
    bool operator==(const LineUtilsProps&) const = default;
};

void lineUtilsMessage(const char* text)
{
    AfxMessageBox((plantools::app::translate(text) + ".").GetString(), MB_ICONEXCLAMATION);
}

// The medium's chamfer value of a line's layer, times the chamfer factor; 0 when unknown.
double lineUtilsChamferValue(const std::string& layer)
{
    // The layer name is split into its parts, the medium part finds the medium, and that holds the
    // distance. A name that cannot be split, has no medium part or names an unknown medium gives
    // 0, which connectLines takes as "no chamfer".
    frame3d::LayerNameParts parts;
    if (!frame3d::tvxFrameworkManager::instance().deComposeLayername(layer.c_str(), parts))
        return 0.0;
    const CString& key = frame3d::partOf(parts, frame3d::LayerPart::Medium);
    if (key.IsEmpty())
        return 0.0;
    const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(key);
    if (!medium)
        return 0.0;
    return medium->chamferDistance * lineUtilsSetting("VXD_FASENFAKTOR", 1.0);
}

// Runs the host's corner command on two picks (user coordinates).
void lineUtilsHostCorner(bool fillet, const Point3d& firstPick, const Point3d& secondPick)
{
    using host::editor::Editor;
    (void)host::editor::editor().commandS({{fillet ? "._FILLET" : "._CHAMFER", {}},
                                           {Editor::formatPoint(firstPick), {}},
                                           {Editor::formatPoint(secondPick), {}}});
}

// A line lies beyond the corner when the corner is outside it: both ends see it the same way.
bool lineUtilsBeyond(const host::db::Line& line, const Point3d& corner)
{
    // The vectors from both ends to the corner point the same way only if the corner lies outside
    // the line. For a line from 0 to 10, a corner at 12 gives 12 * 2 = 24, so it is beyond; a
    // corner at 4 gives 4 * -6 = -24, so it is not. A corner exactly on an end does not count as
    // beyond.
    const Vector3d a = corner - line.start();
    const Vector3d b = corner - line.end();
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    return a.dotProduct(b) > 0.0;
}

void lineUtilsMoveNearerEnd(ObjectId id, const Point3d& corner)
{
    ObjectPtr<host::db::Line> line(id, OpenMode::ForWrite);
    if (!line)
        return;
    // With equal distances the start point moves.
    if (line->start().distanceTo(corner) <= line->end().distanceTo(corner))
        line->setStartPoint(corner);
    else
        line->setEndPoint(corner);
}

// The chamfer keyword prompt of the T-form: a keyword erases the chamfer just made and gives the
// factor of the next try; Enter keeps it (nothing).
std::optional<double> lineUtilsChamferAgain()
{
    TvxKeyWordManager keyWords;
    keyWords.init(plantools::app::translate(
        "\nfase Größer/Kleiner/Ohne/<weiter>: |CMD|<Größer|Größer><Kleiner|Kleiner><Ohne|Ohne>"));
    host::editor::Editor& ed = host::editor::editor();
    ed.initGet(0, keyWords.getKeyWordList().str());
    auto answer = ed.getKword(keyWords.getPrompt().str());
    // Cancel counts like Enter here: the chamfer that was made stays.
    if (answer.status != host::editor::PromptStatus::Normal || answer.value.empty())
        return std::nullopt;
    const CString key = keyWords.getInternalKeyWord(answer.value.c_str());
    // The factor applies to the original distance: 200 becomes 400 for Größer, 100 for Kleiner and
    // 0 for Ohne, which leaves a sharp corner.
    if (key == "Größer")
        return 2.0;
    if (key == "Kleiner")
        return 0.5;
    if (key == "Ohne")
        return 0.0;
    return 1.0;
}

} // namespace

namespace LineUtils {

ObjectId lastConnectingLine()
{
    return g_lastConnectingLine;
}

Point3d lastConnectingLineMidpoint()
{
    return g_lastConnectingMidpoint;
}

ObjectId lastFilletEntity()
{
    return g_lastFilletEntity;
}

// Returns 0 when nothing was joined, 1 when the lines were joined, and 2 when they pass each other
// and a connecting line was drawn instead. After a 2 the lines themselves are unchanged and the
// caller joins each of them to the new line. With quiet set, unsuitable picks give 0 without a
// message box.
int connectLines(ObjectId first, const Point3d& firstPick, ObjectId second,
                 const Point3d& secondPick, bool quiet)
{
    if (first == second || first.isNull() || second.isNull())
        return 0;
    LineUtilsProps p1, p2;
    Point3d s1, e1, s2, e2;
    {
        // Both lines are copied into local values and closed at the end of this block, so that the
        // host commands and the writes further down can open them.
        ObjectPtr<host::db::Entity> a(first);
        ObjectPtr<host::db::Entity> b(second);
        if (!a || !b)
            return 0;
        const auto* l1 = dynamic_cast<const host::db::Line*>(a.get());
        const auto* l2 = dynamic_cast<const host::db::Line*>(b.get());
        if (!l1 || !l2) {
            if (!quiet)
                lineUtilsMessage("Bitte zwei Linien wählen");
            return 0;
        }
        p1 = {l1->colorIndex(), l1->layer(), l1->linetype(), l1->lineWeight()};
        p2 = {l2->colorIndex(), l2->layer(), l2->linetype(), l2->lineWeight()};
        s1 = l1->start();
        e1 = l1->end();
        s2 = l2->start();
        e2 = l2->end();
    }
    host::editor::Editor& ed = host::editor::editor();
    const Point3d us1 = ed.worldToUcs(s1), ue1 = ed.worldToUcs(e1);
    const Point3d us2 = ed.worldToUcs(s2), ue2 = ed.worldToUcs(e2);
    // d1 and d2 are the directions of the lines, and g leads from the end of the first to the
    // start of the second. If g is zero or runs along d1, parallel lines lie on one axis;
    // otherwise they are offset and cannot be joined.
    const Vector3d d1 = us1 - ue1, d2 = us2 - ue2, g = ue1 - us2;
    const host::geom::Tol tight(1e-4, 1e-4);
    if (d1.isCodirectionalTo(d2, tight) || d1.isCodirectionalTo(-d2, tight)) {
        if (!(g.isZeroLength(tight) || d1.isCodirectionalTo(g, tight) ||
              d1.isCodirectionalTo(-g, tight))) {
            if (!quiet)
                lineUtilsMessage("Linien sind parallel");
            return 0;
        }
        // The end pairs in the order start1-start2, start1-end2, end1-start2, end1-end2.
        const std::array<std::pair<int, int>, 4> pairs{{{0, 0}, {0, 1}, {1, 0}, {1, 1}}};
        const Point3d ends1[2] = {s1, e1}, ends2[2] = {s2, e2};
        // Lines from 0 to 4 and from 6 to 10 give the distances 6, 10, 2 and 6 in the order of the
        // pairs. The farthest pair is then start1-end2 and the nearest end1-start2.
        std::size_t farthest = 0, nearest = 0;
        for (std::size_t k = 1; k < pairs.size(); ++k) {
            const auto dist = [&](std::size_t i) {
                return ends1[pairs[i].first].distanceTo(ends2[pairs[i].second]);
            };
            if (dist(k) > dist(farthest))
                farthest = k;
            if (dist(k) < dist(nearest))
                nearest = k;
        }
        ObjectPtr<host::db::Line> line2(second, OpenMode::ForWrite);
        if (!line2)
            return 0;
        // Equal properties allow one line to replace both: in the example the second becomes 0 to
        // 10 and the first is erased. The second id is the one that survives, so a caller must not
        // go on using the first.
        if (p1 == p2) {
            const auto [i, j] = pairs[farthest];
            // The second line spans the two ends that lie farthest apart.
            line2->setStartPoint(ends1[i]);
            line2->setEndPoint(ends2[j]);
            line2.close();
            if (ObjectPtr<host::db::Line> line1(first, OpenMode::ForWrite); line1)
                (void)line1->erase();
        } else {
            // Lines with different properties both stay. Only the second one moves its near end to
            // the first: 6 to 10 becomes 4 to 10.
            const auto [i, j] = pairs[nearest];
            if (j == 0)
                line2->setStartPoint(ends1[i]);
            else
                line2->setEndPoint(ends1[i]);
        }
        return 1;
    }

    // The second line's layer decides whether there is a chamfer and how large it is, so the order
    // of the picks matters.
    const double chamfer = lineUtilsChamferValue(p2.layer);
    GETSETVAR trimMode("TRIMMODE", 5003);
    trimMode.set(1);
    // The lines are not parallel here, so the cross product has a direction. Both ends of the
    // second line are measured against the plane through the first, and more than 1e-5 off means
    // that the lines do not share a plane.
    const Vector3d normal = d1.crossProduct(d2).normal();
    const bool inPlane = std::fabs((us2 - us1).dotProduct(normal)) <= 1e-5 &&
                         std::fabs((ue2 - us1).dotProduct(normal)) <= 1e-5;
    const host::geom::Line3d line1(s1, e1), line2(s2, e2);
    Point3d corner;
    bool wantChamfer = chamfer > 0.0;
    if (inPlane) {
        const auto params = line1.closestParams(line2);
        if (!params)
            return 0;
        corner = line1.evalPoint(params->paramThis);
        // In a common plane a chamfer is made just for nearly square corners: 90 degrees gets one,
        // 45 or 135 degrees gets a sharp corner.
        const double angle = d1.angleTo(d2) * 180.0 / std::numbers::pi;
        wantChamfer = wantChamfer && angle > 80.0 && angle < 100.0;
    } else {
        const auto params = line1.closestParams(line2);
        if (!params)
            return 0;
        // These are the two points where the endless lines come closest to each other. If they
        // coincide, that point is the corner; if not, the gap has to be bridged.
        const Point3d on1 = line1.evalPoint(params->paramThis);
        const Point3d on2 = line2.evalPoint(params->paramOther);
        if (!on1.isEqualTo(on2)) {
            // The connecting line takes colour, layer, line type and weight from the second line.
            // Its points are converted to user coordinates, while the midpoint below stays in
            // world coordinates.
            LINECLASS joint(ed.worldToUcs(on1), ed.worldToUcs(on2));
            joint.m_color = p2.colour;
            joint.m_layer = p2.layer.c_str();
            joint.m_linetype = p2.linetype.c_str();
            joint.m_lineWeight = p2.lineWeight;
            const ObjectId made = joint.Make();
            if (made.isNull())
                return 0;
            // The id and the midpoint belong to a result of 2. Several other ways out leave the
            // earlier values standing, so they should not be read after a 0 or 1.
            g_lastConnectingLine = made;
            g_lastConnectingMidpoint = on1 + (on2 - on1) / 2.0;
            return 2;
        }
        g_lastConnectingLine = ObjectId();
        corner = on1;
    }

    const int mode = lineUtilsModeSetting();
    const double unit = lineUtilsSetting("ZEICHNUNGSEINHEIT", 1.0);
    if (!inPlane) {
        // Lines that meet out of one plane are joined by hand: the host's corner commands work
        // in the plane of the view.
        host::db::Line probe(s1, e1);
        // A first line that falls short of the corner is extended in both modes. If it already
        // reaches past the corner, it is cut in the L form and left running through in the T form.
        if (lineUtilsBeyond(probe, corner)) {
            lineUtilsMoveNearerEnd(first, corner);
        } else if (mode == 1) {
            ObjectPtr<host::db::Line> l(first, OpenMode::ForWrite);
            if (l) {
                // The end on the side away from the pick goes to the corner.
                const Point3d pick = ed.ucsToWorld(firstPick);
                // A negative product puts the start and the pick on opposite sides of the corner.
                // For a line from 0 to 10 with the corner at 4 and the pick at 8 it is -4 * 4 =
                // -16, so the start moves to 4 and the picked part from 4 to 10 remains.
                if ((l->start() - corner).dotProduct(pick - corner) <= 0.0)
                    l->setStartPoint(corner);
                else
                    l->setEndPoint(corner);
            }
        }
        lineUtilsMoveNearerEnd(second, corner);
        // Both lines need an end exactly on the corner by now. When the first one runs through,
        // they share no end, chamferLinesAtCorner changes nothing, and the join still counts as
        // done.
        if (wantChamfer) {
            double distance = unit * chamfer;
            (void)chamferLinesAtCorner(first, second, distance);
        }
        return 1;
    }

    if (wantChamfer) {
        const double distance = unit * chamfer;
        GETSETVAR chamferA("CHAMFERA", 5001);
        GETSETVAR chamferB("CHAMFERB", 5001);
        chamferA.set(distance);
        chamferB.set(distance);
        // The last entity is noted so that the chamfer line can be told apart from what was there
        // before.
        const ObjectId before = lineUtilsLastEntity();
        if (mode == 1) {
            lineUtilsHostCorner(false, firstPick, secondPick);
        } else {
            // In the T form the first line must not be cut, so the chamfer goes through
            // filletOrChamfer, which restores its ends and records the new chamfer line for a
            // possible second try.
            filletOrChamfer(first, firstPick, second, secondPick, false);
            if (auto factor = lineUtilsChamferAgain()) {
                // The first try has to go before the second is made, or both chamfer lines would
                // remain. The question is asked once, so the second result stays.
                if (ObjectPtr<host::db::Entity> made(g_lastFilletEntity, OpenMode::ForWrite); made)
                    (void)made->erase();
                chamferA.set(distance * *factor);
                chamferB.set(distance * *factor);
                filletOrChamfer(first, firstPick, second, secondPick, false);
            }
        }
        const ObjectId made = lineUtilsLastEntity();
        // Only a newly made entity is put on the second line's layer. If the host made none, the
        // entity that was last before is not touched.
        if (made != before)
            if (ObjectPtr<host::db::Entity> joint(made, OpenMode::ForWrite); joint)
                (void)joint->setLayer(p2.layer);
        return 1;
    }

    GETSETVAR filletRadius("FILLETRAD", 5001);
    // A fillet with radius 0 adds no arc: it extends or trims the lines to a sharp corner.
    filletRadius.set(0.0);
    if (mode == 1) {
        GETSETVAR chamferA("CHAMFERA", 5001);
        GETSETVAR chamferB("CHAMFERB", 5001);
        chamferA.set(0.0);
        chamferB.set(0.0);
        lineUtilsHostCorner(true, firstPick, secondPick);
        return 1;
    }
    // The T form moves ends by hand where a line falls short of the corner. Each line is opened
    // for reading only within its own if, so it is closed again before lineUtilsMoveNearerEnd
    // opens it for writing.
    bool firstBeyond = false;
    if (ObjectPtr<host::db::Line> l(first); l)
        firstBeyond = lineUtilsBeyond(*l, corner);
    if (firstBeyond) {
        lineUtilsMoveNearerEnd(first, corner);
        firstBeyond = false;
    }
    bool secondBeyond = false;
    if (ObjectPtr<host::db::Line> l(second); l)
        secondBeyond = lineUtilsBeyond(*l, corner);
    // A second line that falls short is just extended. If it already reaches the corner or crosses
    // it, the host's fillet trims it on the side away from the pick, and filletOrChamfer gives the
    // first line its ends back.
    if (secondBeyond)
        lineUtilsMoveNearerEnd(second, corner);
    else if (!firstBeyond)
        filletOrChamfer(first, firstPick, second, secondPick, true);
    return 1;
}

// Shortens two lines that share an end by the distance and draws the chamfer line between the new
// ends. Lines without a common end are refused before anything changes. Lines from (0, 0) to (10,
// 0) and from (0, 0) to (0, 10) with distance 2 give a chamfer from (2, 0) to (0, 2).
bool chamferLinesAtCorner(ObjectId first, ObjectId second, double distance)
{
    if (first == second)
        return false;
    ObjectPtr<host::db::Line> a(first, OpenMode::ForWrite);
    ObjectPtr<host::db::Line> b(second, OpenMode::ForWrite);
    if (!a || !b)
        return false;
    const double la = a->start().distanceTo(a->end());
    const double lb = b->start().distanceTo(b->end());
    // A line exactly as long as the distance is refused as well, since it would shrink to nothing.
    if (!(la > distance) || !(lb > distance))
        return false;
    // Both directions run from start to end, so a shared start moves along the direction and a
    // shared end against it. The four cases below cover each way in which the two lines can touch.
    const Vector3d u1 = (a->end() - a->start()).normal();
    const Vector3d u2 = (b->end() - b->start()).normal();
    Point3d from, to;
    if (a->start().isEqualTo(b->start())) {
        a->setStartPoint(from = a->start() + u1 * distance);
        b->setStartPoint(to = b->start() + u2 * distance);
    } else if (a->end().isEqualTo(b->end())) {
        a->setEndPoint(from = a->end() - u1 * distance);
        b->setEndPoint(to = b->end() - u2 * distance);
    } else if (a->start().isEqualTo(b->end())) {
        a->setStartPoint(from = a->start() + u1 * distance);
        b->setEndPoint(to = b->end() - u2 * distance);
    } else if (a->end().isEqualTo(b->start())) {
        a->setEndPoint(from = a->end() - u1 * distance);
        b->setStartPoint(to = b->start() + u2 * distance);
    } else {
        return false;
    }
    // The database is fetched while the line is still open, because the line cannot be asked after
    // it has been closed.
    host::db::Database* db = a->database();
    a.close();
    b.close();
    if (!db)
        return false;
    return db->appendToModelSpace(std::make_unique<host::db::Line>(from, to)).ok();
}

bool extendLineToPoint(ObjectId id, const Point3d& from, const Point3d& to)
{
    ObjectPtr<host::db::Line> line(id, OpenMode::ForWrite);
    // Two equal points give no direction to extend along, so they are refused.
    if (!line || from.isEqualTo(to))
        return false;
    const host::geom::Line3d through(from, to);
    // Both ends have to lie on the axis through the two points, so the line can grow or shrink but
    // cannot turn.
    if (!through.isOn(line->start()) || !through.isOn(line->end()))
        return false;
    // The end may lie up to 1.0 away from the given point. A line from 0 to 10 with from at 10.4
    // and to at 15 becomes 0 to 15. The start is tested first and wins when both ends are that
    // close.
    const host::geom::Tol loose(1.0, host::geom::Tol::global().equalVector());
    if (line->start().isEqualTo(from, loose))
        line->setStartPoint(to);
    else if (line->end().isEqualTo(from, loose))
        line->setEndPoint(to);
    else
        return false;
    return true;
}

// Runs the host's corner command on the two picks and then protects the first line from being cut.
// The second line is found by its pick point alone. The distance or radius comes from the system
// variables, so the caller has to set them before the call.
void filletOrChamfer(ObjectId first, const Point3d& firstPick, ObjectId second,
                     const Point3d& secondPick, bool fillet)
{
    (void)second;
    // Ends are remembered just for plain lines; another kind of curve stays as the host leaves it.
    // The object is closed again before the command runs.
    std::optional<std::pair<Point3d, Point3d>> before;
    if (ObjectPtr<host::db::Line> line(first); line)
        before = {line->start(), line->end()};
    // Cleared first, so that a command that creates nothing leaves a null id and not the result of
    // an earlier call.
    g_lastFilletEntity = ObjectId();
    const ObjectId last = lineUtilsLastEntity();
    lineUtilsHostCorner(fillet, firstPick, secondPick);
    if (const ObjectId now = lineUtilsLastEntity(); now != last)
        g_lastFilletEntity = now;
    if (!before)
        return;
    ObjectPtr<host::db::Line> line(first, OpenMode::ForWrite);
    if (!line)
        return;
    // The first line is only ever extended: a shortened one gets its ends back.
    if (line->start().distanceTo(line->end()) < before->first.distanceTo(before->second) - 1e-9) {
        // A first line of length 10 that was cut to 6 returns to its old ends, while one that was
        // extended to 12 keeps its new length.
        line->setStartPoint(before->first);
        line->setEndPoint(before->second);
    }
}

bool swapAttrData(std::vector<ConnTypes::tAttrData>& points, int first, int second)
{
    const auto size = static_cast<int>(points.size());
    if (first < 0 || second < 0 || first >= size || second >= size)
        return false;
    std::swap(points[static_cast<std::size_t>(first)], points[static_cast<std::size_t>(second)]);
    return true;
}

// Pulls the line or polyline end at each connection point to the block's insertion point, so the
// pipe closes where the block sat. The ids of the changed objects go into moved, which is emptied
// first. If nothing could be moved, the result is false and the block stays even with eraseBlock
// set.
bool removeBlockJoinLines(ObjectId blockReference, bool eraseBlock, std::vector<ObjectId>& moved)
{
    moved.clear();
    Point3d reference;
    {
        ObjectPtr<host::db::BlockReference> block(blockReference);
        if (!block)
            return false;
        reference = block->position();
    }
    ConnTypes::AttrArray points;
    CConnEngine* engine = CConnEngine::getInstance();
    if (!engine)
        return false;
    (void)engine->getConnections(blockReference, ConnTypes::kGenericPoint, true, points);
    std::vector<std::pair<ObjectId, int>> polylineEnds;
    for (const ConnTypes::tAttrData& point : points) {
        // A line at the point takes precedence; a polyline is looked for only when no line is
        // found.
        if (const ObjectId lineId = FindSingleObjectAtPoint(point.position, 1, "AcDbLine");
            !lineId.isNull() && lineId != blockReference) {
            tLineSeg line;
            if (line.Read(lineId)) {
                line.SetEdgePoint(line.GetNearestEdge(point.position), reference);
                if (line.Write())
                    moved.push_back(lineId);
            }
        } else if (const ObjectId polyId =
                       FindSingleObjectAtPoint(point.position, 1, "AcDbPolyline");
                   !polyId.isNull()) {
            tCurve curve;
            if (curve.Read(polyId)) {
                const int edge = curve.GetNearestEdge(point.position);
                curve.SetEdgePoint(edge, reference);
                if (curve.Write()) {
                    moved.push_back(polyId);
                    // The moved end is kept with the polyline's id, because the merge below has to
                    // know which side of each polyline now lies on the reference point.
                    polylineEnds.emplace_back(polyId, edge);
                }
            }
        }
        // A connection marker at the point goes with the block.
        if (const ObjectId marker = FindSingleObjectAtPoint(point.position, 1, "AcDbCircle");
            !marker.isNull())
            if (ObjectPtr<host::db::Circle> circle(marker, OpenMode::ForWrite); circle)
                (void)circle->erase();
    }
    if (moved.empty())
        return false;
    if (eraseBlock)
        if (ObjectPtr<host::db::BlockReference> block(blockReference, OpenMode::ForWrite); block)
            (void)block->erase();
    // Two polylines that now meet at the reference point become one when one of them is a
    // straight two-vertex piece: its far vertex takes the other's moved vertex.
    if (polylineEnds.size() == 2 && moved.size() == 2) {
        // Either of the two may be the short piece, so both ways round are tried. A piece without
        // exactly two vertices lets the loop go on to the other one.
        for (int k = 0; k < 2; ++k) {
            const auto [shortId, shortEdge] = polylineEnds[static_cast<std::size_t>(k)];
            const auto [longId, longEdge] = polylineEnds[static_cast<std::size_t>(1 - k)];
            ObjectPtr<host::db::LwPolyline> piece(shortId, OpenMode::ForWrite);
            ObjectPtr<host::db::LwPolyline> other(longId, OpenMode::ForWrite);
            if (!piece || !other || piece->numVerts() != 2)
                continue;
            // In a two-vertex piece the far vertex is the one that was not moved: 1 if the start
            // moved, 0 if the end did. In the other polyline the moved vertex is its first or its
            // last.
            const unsigned far = shortEdge == 0 ? 1u : 0u;
            const unsigned movedVertex = longEdge == 0 ? 0u : other->numVerts() - 1;
            // A bulge is stored at the vertex where its segment starts.
            if (piece->getBulgeAt(far) != 0.0 || other->getBulgeAt(movedVertex) != 0.0)
                break;
            // With a piece from 0 to 5 and another polyline from 5 to 9 on the same axis, the
            // vertex at 5 goes to 0, so the other one covers 0 to 9 and the piece can be erased.
            const Point3d to = piece->getPoint3dAt(far);
            (void)other->setPointAt(movedVertex, host::geom::Point2d(to.x, to.y));
            (void)piece->erase();
            // The erased piece leaves the list, so the caller does not receive the id of an erased
            // object.
            std::erase(moved, shortId);
            break;
        }
    }
    return true;
}

// Takes a block out of its pipe and closes the gap by the first method that works. False means
// that the block could not be opened, there was no engine, or no connection points were found; the
// block is then kept. True does not promise a join, since the block is erased on request even if
// no line was found.
bool removeBlockFromPipe(ObjectId blockReference, bool eraseBlock)
{
    CString name;
    {
        ObjectPtr<host::db::BlockReference> block(blockReference);
        if (!block)
            return false;
        name = block->blockName().c_str();
    }
    // Blocks with this name prefix are first closed by pulling the pipe ends to the insertion
    // point. If nothing could be moved, the general way below is tried.
    if (name.Left(4) == "FIT_") {
        std::vector<ObjectId> moved;
        if (removeBlockJoinLines(blockReference, eraseBlock, moved))
            return true;
    }
    GETSETVAR osmode("OSMODE", 5003);
    // connectLines may script host commands with exact points, which a running object snap could
    // shift.
    osmode.set(0);
    ConnTypes::AttrArray points;
    CConnEngine* engine = CConnEngine::getInstance();
    if (!engine)
        return false;
    (void)engine->getConnections(blockReference, ConnTypes::kGenericPoint, true, points);
    if (points.empty())
        return false;
    if (points.size() >= 2) {
        host::editor::Editor& ed = host::editor::editor();
        const double unit = lineUtilsSetting("ZEICHNUNGSEINHEIT", 1.0);
        RESBUFCLASS filter;
        // Group code 0 holds the entity type, so the search returns plain lines and no polylines.
        filter.Add(0, "LINE");
        // Where storeys lie over one another, the line of the storey worked on, as a pick there
        // takes it: the block is that storey's, and so is the pipe it is taken out of.
        const auto lineAt = [&](const Point3d& at) {
            return host::editor::chosenAt(CollectObjectsAtPoint(at, 1, unit, &filter), at);
        };
        const auto joinPairs = [&](const ConnTypes::AttrArray& pts) {
            bool joined = false;
            // Points are taken in twos, 0 with 1 and 2 with 3, as the opposite sides of a straight
            // run; an odd last point is left out. The lines are looked up anew for each pair,
            // because the join before may have erased one.
            for (std::size_t k = 0; k + 1 < pts.size(); k += 2) {
                const Point3d a = pts[k].position, b = pts[k + 1].position;
                const ObjectId la = lineAt(a), lb = lineAt(b);
                // The call stands to the left of the "or" so that it runs for each pair. With
                // joined in front, a first success would skip the joins that follow. The same
                // holds for the two extensions below.
                if (!la.isNull() && !lb.isNull())
                    joined = connectLines(la, ed.worldToUcs(a), lb, ed.worldToUcs(b), true) != 0 ||
                             joined;
                else if (!la.isNull())
                    joined = extendLineToPoint(la, a, b) || joined;
                else if (!lb.isNull())
                    joined = extendLineToPoint(lb, b, a) || joined;
            }
            return joined;
        };
        bool joined = joinPairs(points);
        // Four points may come in the order 0-2 and 1-3. If no pair worked, swapping the points at
        // 1 and 2 brings those together for a second try.
        if (!joined && points.size() == 4) {
            (void)swapAttrData(points, 1, 2);
            joined = joinPairs(points);
        }
        if (!joined && points.size() < 4) {
            // The last resort for two or three points pulls the ends to the insertion point. The
            // block is not erased there, because the step below does so for each case.
            std::vector<ObjectId> moved;
            (void)removeBlockJoinLines(blockReference, false, moved);
        }
    }
    if (eraseBlock)
        if (ObjectPtr<host::db::BlockReference> block(blockReference, OpenMode::ForWrite); block)
            (void)block->erase();
    return true;
}

} // namespace LineUtils
