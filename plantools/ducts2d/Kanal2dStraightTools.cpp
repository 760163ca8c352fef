// The tools that work on drawn straight ducts: labelling an element, the straight-duct scan,
// removing an inline part and inserting one into a straight duct, reading a picked part.
#include "plantools/app/Conversions.h"
#include "plantools/app/EntityProps.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/Kanal2dPartCatalogue.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <set>
#include <strings.h>

using host::db::ObjectId;
using host::geom::Point3d;
using Kanal2d::internal::planeHeading;
using Kanal2d::internal::polarPoint;
namespace pp = plantools::pipes2d;

namespace Kanal2d::internal {

// Entities a crossing selection with both corners at the point (world) takes; with a storey, only
// those on its layers or on layers that name none: where the storeys' plans lie over one another
// the point also meets the other storeys' ducts.
std::vector<ObjectId> ductEntitiesAt(const Point3d& world, const CString& storey)
{
    auto& ed = host::editor::editor();
    const Point3d p = ed.worldToUcs(world);
    const host::db::ads_point corner = {p.x, p.y, p.z};
    host::db::ads_name set{};
    std::vector<ObjectId> ids;
    if (host::editor::acedSSGet("_C", corner, corner, nullptr, set) != host::db::RTNORM)
        return ids;
    int count = 0;
    host::editor::acedSSLength(set, &count);
    for (int i = 0; i < count; ++i) {
        host::db::ads_name entity{};
        ObjectId id;
        if (host::editor::acedSSName(set, i, entity) != host::db::RTNORM ||
            host::db::acdbGetObjectId(id, entity) != 0)
            continue;
        if (!shared::storeys::onOtherStorey(id, storey))
            ids.push_back(id);
    }
    host::editor::acedSSFree(set);
    return ids;
}

// The pick of an entity, its point snapped to the nearest point on it.
bool pickDuctEntity(const char* prompt, ObjectId& id, Point3d& point)
{
    host::db::ads_name entity{};
    host::db::ads_point picked{};
    if (host::editor::acedEntSel(pp::pipeTranslate(prompt).c_str(), entity, picked) !=
        host::db::RTNORM)
        return false;
    if (host::db::acdbGetObjectId(id, entity) != 0)
        return false;
    host::db::ads_point snapped{};
    if (host::editor::acedOsnap(picked, "_NEA", snapped) == host::db::RTNORM)
        point = Point3d(snapped[0], snapped[1], snapped[2]);
    else
        point = Point3d(picked[0], picked[1], picked[2]);
    return true;
}

} // namespace Kanal2d::internal

using Kanal2d::internal::ductEntitiesAt;
using Kanal2d::internal::pickDuctEntity;

namespace {

constexpr double kToolPi = std::numbers::pi;

// One end line of a duct element as the tools read it.
struct DuctToolMark {
    int code = 0;
    bool line = false;
    Point3d middle;
    double length = 0.0;
    bool hasHeight = false, hasDiameter = false;
    double height = 0.0, diameter = 0.0;
};

// The element record of an entity; false when it has no "TARVEX" data with a 1070 code.
bool readDuctToolMark(ObjectId id, DuctToolMark& mark)
{
    host::db::ObjectPtr<host::db::Entity> entity(id);
    if (!entity || entity->isErased())
        return false;
    mark = DuctToolMark();
    bool coded = false;
    for (const host::db::TypedValue& tv : entity->xData("TARVEX")) {
        if (tv.code() == 1070 && !coded) {
            mark.code = static_cast<int>(tv.asInt());
            coded = true;
        } else if (tv.code() == 1040) {
            mark.hasHeight = true;
            mark.height = tv.asDouble();
        } else if (tv.code() == 1042) {
            mark.hasDiameter = true;
            mark.diameter = tv.asDouble();
        }
    }
    if (const auto* line = host::db::cast<host::db::Line>(entity.get())) {
        mark.line = true;
        mark.middle =
            Point3d((line->start().x + line->end().x) / 2, (line->start().y + line->end().y) / 2,
                    (line->start().z + line->end().z) / 2);
        // An end line's length is the duct's size there: taken to a millionth of a unit, so that
        // the same size reads the same on a duct turned in the drawing, where its ends come out a
        // hair longer or shorter (a T-piece is drawn from its larger end, a part fitted to it).
        const double length = line->start().distanceTo(line->end());
        mark.length = length < 1e12 ? std::round(length * 1e6) / 1e6 : length;
    }
    return coded;
}

bool hasDuctToolData(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id);
    return entity && !entity->isErased() && !entity->xData("TARVEX").empty();
}

// The group an entity belongs to; null when none.
ObjectId ductToolGroupOf(ObjectId entity)
{
    host::db::ObjectPtr<host::db::DbObject> object(entity);
    if (!object)
        return {};
    for (ObjectId reactor : object->persistentReactors()) {
        host::db::ObjectPtr<host::db::Group> group(reactor);
        if (group && !group->isErased() && group->has(entity))
            return reactor;
    }
    return {};
}

std::vector<ObjectId> ductToolMembers(ObjectId group)
{
    host::db::ObjectPtr<host::db::Group> g(group);
    return g ? g->allEntityIds() : std::vector<ObjectId>();
}

// A recorded end line: middle, width (mm) and height or diameter (mm).
struct DuctToolEnd {
    Point3d middle;
    double width = 0.0;
    double size = 0.0;
};

// The two recorded ends farthest apart; a pair replaces the best only when strictly farther.
bool farthestDuctEnds(const std::vector<DuctToolEnd>& ends, DuctToolEnd& a, DuctToolEnd& b)
{
    if (ends.size() < 2)
        return false;
    double best = -1.0;
    for (std::size_t i = 0; i < ends.size(); ++i)
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            const double d = ends[i].middle.distanceTo(ends[j].middle);
            if (d > best) {
                best = d;
                a = ends[i];
                b = ends[j];
            }
        }
    return true;
}

// Whether the pick lies nearer to the duct's second end than to its first. A pick midway (the
// middle of a part in the middle of its duct) keeps the ends as the scan found them, however the
// drawing is turned: a millionth of a unit is no nearer.
bool pickNearerToSecond(const Point3d& picked, const Point3d& first, const Point3d& second,
                        double unit)
{
    return picked.distanceTo(first) > picked.distanceTo(second) + 1e-6 * unit;
}

bool isAcceptedInDuctScan(int code)
{
    switch (code) {
    case 150:
    case 152:
    case 250:
    case 164:
    case 264:
    case 165:
    case 199:
    case 299:
        return true;
    default:
        return false;
    }
}

bool isDuctTransitionCode(int code)
{
    return code == 158 || code == 159 || code == 258 || code == 259;
}

bool ductPointsWithin(const Point3d& a, const Point3d& b, double tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol;
}

double normalisedToolAngle(double angle)
{
    angle = std::fmod(angle, 2 * kToolPi);
    if (angle < 0)
        angle += 2 * kToolPi;
    return angle >= 2 * kToolPi ? 0.0 : angle;
}

// Whether the direction a-b runs along the axis either way (whole turns aside).
bool runsAlongDuctAxis(const Point3d& a, const Point3d& b, double axis)
{
    const double d = normalisedToolAngle(planeHeading(a, b) - axis);
    constexpr double kTol = 1e-10;
    return d <= kTol || std::fabs(d - kToolPi) <= kTol || d >= 2 * kToolPi - kTol;
}

CString ductComponentLayer(const char* component, const CString& medium)
{
    return FrameworkHelpers::GetLayerNameFor("", component, medium, true);
}

// The storey of the picked duct becomes the active one: the storey its layer names, else the one
// whose height range holds the elevation. Where the storeys lie side by side every floor is at 0,
// and the elevation alone would name the ground floor whichever storey's duct was picked.
void activateStoreyAt(ObjectId picked, double z)
{
    if (const CString own = shared::storeys::storeyOf(picked); !own.IsEmpty())
        (void)tvxGeschossManager::instance().setActSelection(own);
    else if (auto storey = tvxGeschossManager::instance().getGeschossDatenFromAbsolut(z))
        (void)tvxGeschossManager::instance().setActSelection(storey->dictKey);
}

void ductToolMessage(const char* text)
{
    pp::pipeErrorBox(pp::pipeTranslate(text));
}

// A distance from the base point, measured to the middle or to the near side of what is placed:
// the keywords "Mittig" and "Seitlich" set the flag and ask again. The prompt shows the flag's
// setting as the default.
host::editor::PromptResult<double> askReferenceDistance(const char* promptWhenCentred,
                                                        const char* promptWhenSide, int& centred,
                                                        const Point3d& base)
{
    auto& ed = host::editor::editor();
    TvxKeyWordManager keywords(true);
    for (;;) {
        const std::string prompt = std::string(centred == 1 ? promptWhenCentred : promptWhenSide) +
                                   "|CMD|<Mittig|Mittig><Seitlich|Seitlich>";
        keywords.init(CString(pp::pipeTranslate(prompt)), true, nullptr);
        ed.initGet(0, keywords.getKeyWordList().str());
        auto answer = ed.getDist(keywords.getPrompt().str(), base);
        keywords.deActivateMe();
        if (answer.status != host::editor::PromptStatus::Keyword)
            return answer;
        centred = keywords.getInternalKeyWord(CString(answer.keyword)) == "Mittig" ? 1 : 0;
    }
}

} // namespace

namespace Kanal2d {

int& partReferenceCentred()
{
    static int centred = 0;
    return centred;
}

CString layerOfObject(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id);
    return entity ? CString(entity->layer().c_str()) : CString();
}

CString mediumOfLayer(const CString& layer)
{
    frame3d::LayerNameParts parts;
    if (tvxFrameworkManager::instance().deComposeLayername(layer, parts)) {
        const CString& medium = frame3d::partOf(parts, frame3d::LayerPart::Medium);
        if (!medium.IsEmpty())
            return medium;
    }
    return tvxMedienManager::instance().getActDictkuerzel();
}

void textsAboveFill(ObjectId group)
{
    std::vector<ObjectId> texts;
    ObjectId hatch;
    for (ObjectId id : ductToolMembers(group)) {
        if (host::db::ObjectPtr<host::db::Text>(id))
            texts.push_back(id);
        else if (host::db::ObjectPtr<host::db::Hatch>(id))
            hatch = id;
    }
    if (texts.empty() || hatch.isNull())
        return;
    (void)configureSortents();
    host::db::ObjectPtr<host::db::SortentsTable> table(get_sortents_table_of(hatch),
                                                       host::db::OpenMode::ForWrite);
    if (table)
        (void)table->moveToTop(texts);
}

// Examines the element of an entity found next to a straight duct: the code of its last
// accepted end line, or 0 when it holds another element or has no two ends. Every end line of
// the group counts, the found one too: the found entity is often the neighbour's own end line at
// the joint, and without it the neighbour would have no far end.
int scanNeighbour(tRun& run, ObjectId entity, bool acceptTransitions, Point3d& endA, Point3d& endB,
                  double& widthA, double& widthB, double& sizeA, double& sizeB, ObjectId* groupOut)
{
    const ObjectId group = ductToolGroupOf(entity);
    if (group.isNull())
        return 0;
    if (groupOut)
        *groupOut = group;
    int result = 0;
    std::vector<DuctToolEnd> ends;
    for (ObjectId member : ductToolMembers(group)) {
        DuctToolMark mark;
        if (!readDuctToolMark(member, mark))
            continue;
        const bool accepted = mark.code == 150 || mark.code == 152 || mark.code == 250 ||
                              (acceptTransitions && isDuctTransitionCode(mark.code));
        if (!accepted)
            return 0;
        result = mark.code;
        if (mark.line)
            ends.push_back({mark.middle, mark.length / run.unitFactor,
                            mark.hasDiameter ? mark.diameter : mark.height});
    }
    DuctToolEnd a, b;
    if (!farthestDuctEnds(ends, a, b))
        return 0;
    endA = a.middle;
    endB = b.middle;
    widthA = a.width;
    widthB = b.width;
    sizeA = a.size;
    sizeB = b.size;
    return result;
}

int tRun::scanStraightDuct(ObjectId entity, Point3d& end1, Point3d& end2, double& width1At,
                           double& width2At, double& size1At, double& size2At)
{
    scannedGroups.clear();
    const ObjectId picked = ductToolGroupOf(entity);
    if (picked.isNull())
        return -1;
    // The duct goes on only on the picked one's storey.
    const CString storey = shared::storeys::storeyOf(entity);
    int result = -1;
    bool roundFamily = false;
    bool foreign = false;
    std::vector<DuctToolEnd> ends;
    for (ObjectId member : ductToolMembers(picked)) {
        DuctToolMark mark;
        if (!readDuctToolMark(member, mark))
            continue;
        if (!isAcceptedInDuctScan(mark.code)) {
            foreign = true;
            break;
        }
        pickedPart = mark.code == kInlinePart || mark.code == kRoundInlinePart ? 1 : 0;
        roundFamily = mark.code > 199;
        if (!mark.line)
            continue;
        double size = 0.0;
        if (mark.hasHeight) {
            size = mark.height;
            isRound = 0;
            result = 1;
        } else if (mark.hasDiameter) {
            size = mark.diameter;
            isRound = 1;
            result = 2;
        }
        ends.push_back({mark.middle, mark.length / unitFactor, size});
    }
    DuctToolEnd a, b;
    // An element the scan does not take, or one without two ends, is left alone.
    if (foreign || result < 1 || !farthestDuctEnds(ends, a, b))
        return -1;
    scannedGroups.push_back(picked);
    end1 = a.middle;
    end2 = b.middle;
    width1At = a.width;
    width2At = b.width;
    size1At = a.size;
    size2At = b.size;
    const double axis = planeHeading(end1, end2);

    bool propsTaken = false;
    auto walk = [&](Point3d& end, double& width, double& size) {
        bool directionCheck = false;
        for (std::size_t step = 0; step < 100000; ++step) {
            ObjectId first;
            for (ObjectId id : ductEntitiesAt(end, storey)) {
                const ObjectId owner = ductToolGroupOf(id);
                if (std::find(scannedGroups.begin(), scannedGroups.end(), owner) ==
                    scannedGroups.end()) {
                    first = id;
                    break;
                }
            }
            if (first.isNull())
                return;
            Point3d endA, endB;
            double wA = 0, wB = 0, sA = 0, sB = 0;
            ObjectId group;
            const int code =
                scanNeighbour(*this, first, pickedPart == 1, endA, endB, wA, wB, sA, sB, &group);
            if (code == 0)
                return;
            const bool straight = code == 150 || code == 152 || code == 250;
            if (code == 150 || code == 152) {
                isRound = 0;
                result = 1;
                directionCheck = true;
            } else if (code == 250) {
                isRound = 1;
                result = 2;
                // A round straight meeting this one at an angle is no part of it either.
                directionCheck = true;
            }
            if (directionCheck && (!straight || !runsAlongDuctAxis(endA, endB, axis)))
                return;
            if (!propsTaken) {
                (void)plantools::app::applyEntityPropsAsCurrent(first);
                propsTaken = true;
            }
            scannedGroups.push_back(group);
            if (ductPointsWithin(endA, end, unitFactor)) {
                end = endB;
                width = wB;
                size = sB;
            } else {
                end = endA;
                width = wA;
                size = sA;
            }
            if (!directionCheck) {
                if (code == 158 || code == 159) {
                    directionCheck = true;
                } else if (code == 258 || code == 259) {
                    isRound = roundFamily ? 0 : 1;
                    directionCheck = true;
                }
            }
        }
    };
    walk(end1, width1At, size1At);
    walk(end2, width2At, size2At);
    return result;
}

void tRun::eraseScannedDuct()
{
    for (ObjectId group : scannedGroups)
        (void)eraseElement(group);
    scannedGroups.clear();
}

void tRun::previewStraight(const Point3d& end1, const Point3d& end2, double width1At,
                           double width2At, int colour)
{
    const double u = unitFactor;
    const double h = planeHeading(end1, end2);
    const double left = h + kToolPi / 2;
    const double half1 = width1At * u / 2, half2 = width2At * u / 2;
    auto vector = [colour](const Point3d& a, const Point3d& b) {
        const host::db::ads_point from = {a.x, a.y, a.z};
        const host::db::ads_point to = {b.x, b.y, b.z};
        host::editor::acedGrDraw(from, to, colour, 0);
    };
    if (std::fabs(width2At - width1At) <= u) {
        const Point3d a = polarPoint(end1, left, half1), b = polarPoint(end2, left, half1);
        const Point3d c = polarPoint(end2, left, -half1), d = polarPoint(end1, left, -half1);
        vector(a, b);
        vector(polarPoint(end2, left, half2), polarPoint(end2, left, -half2));
        vector(c, d);
        vector(d, a);
        return;
    }
    const Point3d taper = polarPoint(end2, h, -transitionLength * u);
    const Point3d a = polarPoint(end1, left, half1), t1 = polarPoint(taper, left, half1);
    const Point3d e1 = polarPoint(end2, left, half2), e2 = polarPoint(end2, left, -half2);
    const Point3d t2 = polarPoint(taper, left, -half1), d = polarPoint(end1, left, -half1);
    vector(a, t1);
    vector(t1, e1);
    vector(e1, e2);
    vector(e2, t2);
    vector(t2, d);
    vector(d, a);
    vector(t1, t2);
}

bool tRun::labelElement()
{
    auto& ed = host::editor::editor();
    host::db::ads_name name{};
    host::db::ads_point picked{};
    if (host::editor::acedEntSel(pp::pipeTranslate("\nElement wählen: ").c_str(), name, picked) !=
        host::db::RTNORM)
        return false;
    ObjectId entity;
    if (host::db::acdbGetObjectId(entity, name) != 0)
        return false;
    const Point3d pick = ed.ucsToWorld(Point3d(picked[0], picked[1], picked[2]));
    const ObjectId group = ductToolGroupOf(entity);
    ObjectId chosen;
    if (!group.isNull()) {
        double best = 1e300;
        for (ObjectId member : ductToolMembers(group)) {
            host::db::ObjectPtr<host::db::Line> line(member);
            if (!line || !hasDuctToolData(member))
                continue;
            const Point3d middle((line->start().x + line->end().x) / 2,
                                 (line->start().y + line->end().y) / 2,
                                 (line->start().z + line->end().z) / 2);
            const double d = middle.distanceTo(pick);
            if (d < best) {
                best = d;
                chosen = member;
            }
        }
    } else if (host::db::ObjectPtr<host::db::Line>(entity) && hasDuctToolData(entity)) {
        chosen = entity;
    }
    if (chosen.isNull())
        return false;

    Point3d start, end;
    std::string lineLayer;
    {
        host::db::ObjectPtr<host::db::Line> line(chosen);
        start = ed.worldToUcs(line->start());
        end = ed.worldToUcs(line->end());
        lineLayer = line->layer();
    }
    DuctToolMark mark;
    (void)readDuctToolMark(chosen, mark);
    const double length = start.distanceTo(end);
    const Point3d middle((start.x + end.x) / 2, (start.y + end.y) / 2, (start.z + end.z) / 2);
    const double angle = planeHeading(start, end) + kToolPi / 2;
    const bool round = mark.hasDiameter;
    const double height = mark.hasHeight ? mark.height : 0.0;
    double textAngle = normalisedToolAngle(round ? angle : angle - kToolPi / 2);
    const bool turned = textAngle > kToolPi / 2 && textAngle <= 1.5 * kToolPi;
    if (turned)
        textAngle = normalisedToolAngle(textAngle + kToolPi);

    CString layer;
    if (!lineLayer.empty())
        layer = FrameworkHelpers::SetComponentInLayerName(lineLayer.c_str(), "TEXTE");
    if (layer.IsEmpty())
        layer = textLayer;
    AcDbDrawContext dc;
    dc.SelectFontLayer(layer, nullptr, "0.25", 7, 0);
    const double s = textHeight * scale * unitFactor;
    // A text height from the settings beyond any line weight gives none.
    dc.SelectFont(nullptr, s, plantools::app::truncatedInt(textHeight * 10), 1, 0);
    dc.SelectFontAngle(textAngle);
    dc.SelectFontColor(textColour);
    std::vector<ObjectId> written;
    CString text;
    if (round) {
        const auto at = ed.getPoint(pp::pipeTranslate("\nStartpunkt: "));
        if (at.ok()) {
            dc.m_point = at.value;
            text.Format("d=%.0f", mark.diameter);
            written.push_back(dc.TextOutW(text));
        }
    } else {
        const double side = turned ? angle + kToolPi : angle;
        dc.m_point = polarPoint(middle, side, s * 0.25);
        text.Format("%.0f", length / unitFactor);
        written.push_back(dc.TextOutW(text));
        dc.m_point = polarPoint(dc.m_point, side, -s * 1.5);
        text.Format("%.0f", height);
        written.push_back(dc.TextOutW(text));
    }
    if (!group.isNull()) {
        host::db::ObjectPtr<host::db::Group> g(group, host::db::OpenMode::ForWrite);
        if (g)
            for (ObjectId id : written)
                if (!id.isNull())
                    (void)g->append(id);
    }
    return true;
}

ObjectId tRun::removePart(const Point3d& picked, ObjectId entity)
{
    auto& ed = host::editor::editor();
    (void)plantools::app::applyEntityPropsAsCurrent(entity);
    activateStoreyAt(entity, ed.ucsToWorld(picked).z);
    const double keptAxisOffset = axisOffset;
    axisOffset = 0.0;
    ObjectId group;
    Point3d end1, end2;
    double w1 = 0, w2 = 0, s1 = 0, s2 = 0;
    const int result = scanStraightDuct(entity, end1, end2, w1, w2, s1, s2);
    if (result == 1 || result == 2) {
        const CString medium = tvxMedienManager::instance().getActDictkuerzel();
        hatchLayer = ductComponentLayer("SCHRAFF", medium);
        textLayer = ductComponentLayer("TEXTE", medium);
        end1 = ed.worldToUcs(end1);
        end2 = ed.worldToUcs(end2);
        width1 = width2 = w1;
        height1 = height2 = s1;
        if (std::fabs(w2 - w1) > unitFactor || std::fabs(s2 - s1) > unitFactor)
            end2 = polarPoint(end2, planeHeading(end2, end1), unitFactor * transitionLength);
        eraseScannedDuct();
        drawStraight(group, end1, end2, 0);
    }
    scannedGroups.clear();
    axisOffset = keptAxisOffset;
    return group;
}

void tRun::pickAndRemovePart()
{
    ObjectId entity;
    Point3d point;
    if (pickDuctEntity("\ngeraden Kanal oder Einbauteil wählen: ", entity, point))
        (void)removePart(point, entity);
}

void tRun::pickAndInsertPart()
{
    ObjectId entity;
    Point3d point;
    if (pickDuctEntity("\ngeraden Kanal wählen: ", entity, point))
        insertPart(point, entity, unsetPoint());
}

void tRun::insertPart(const Point3d& picked, ObjectId entity, const Point3d& positionIn)
{
    // Checked before the duct is scanned: the scan takes the duct out of the drawing.
    if (refusesInlinePart())
        return;
    auto& ed = host::editor::editor();
    const double u = unitFactor;
    const CString medium = mediumOfLayer(layerOfObject(entity));
    const CString drawLayer = ductComponentLayer("ZEICHNEN", medium);
    const CString fillLayer = ductComponentLayer("SCHRAFF", medium);
    (void)plantools::app::applyEntityPropsAsCurrent(entity);
    activateStoreyAt(entity, ed.ucsToWorld(picked).z);

    GETSETVAR clayer("CLAYER", host::db::RTSTR);
    if (!drawLayer.IsEmpty())
        clayer.set(drawLayer);
    hatchLayer = fillLayer;
    textLayer = ductComponentLayer("TEXTE", medium);
    const double keptAxisOffset = axisOffset;
    axisOffset = 0.0;
    GETSETVAR snapang("SNAPANG", host::db::RTREAL);
    GETSETVAR orthomode("ORTHOMODE", host::db::RTSHORT);
    const double W = width1, H = height1, keptLength = partLength, keptHeight2 = height2;
    const int partRound = isRound;
    auto restorePart = [&] {
        isRound = partRound;
        partLength = keptLength;
        width1 = W;
        height1 = H;
        if (partRound)
            height2 = keptHeight2;
        axisOffset = keptAxisOffset;
        scannedGroups.clear();
    };

    Point3d A, B;
    double wa = 0, wb = 0, ha = 0, hb = 0;
    const int result = scanStraightDuct(entity, A, B, wa, wb, ha, hb);
    if (result < 1) {
        restorePart();
        return;
    }
    const bool ductRound = result == 2;
    bool hasPosition = isSetPoint(positionIn);
    if (!hasPosition)
        previewStraight(ed.worldToUcs(A), ed.worldToUcs(B), wa, wb, -1);
    A = ed.worldToUcs(A);
    B = ed.worldToUcs(B);
    const Point3d position = hasPosition ? positionIn : Point3d();
    snapang.set(planeHeading(A, B));
    orthomode.set(1);
    // The part is measured from the end nearer to the pick; each end keeps its own sizes.
    if (pickNearerToSecond(picked, A, B, u)) {
        std::swap(A, B);
        std::swap(wa, wb);
        std::swap(ha, hb);
    }
    const double distanceAB = A.distanceTo(B);
    const bool sameShape = (partRound != 0) == ductRound;
    // A round duct's ends carry their diameter as their size; a round part's height is the length
    // of its reduced ends, so it is its diameter that must match there.
    const double partSize = partRound ? W : H;
    const bool noTransitions = sameShape && std::fabs(wa - W) <= u && std::fabs(wb - W) <= u &&
                               std::fabs(ha - partSize) <= u && std::fabs(hb - partSize) <= u;
    const double partSpan = u * keptLength;
    const double transitionSpan = u * transitionLength;
    if (noTransitions ? partSpan > distanceAB : partSpan + 2 * transitionSpan > distanceAB) {
        ductToolMessage(noTransitions
                            ? "Einbauteil paßt nicht in diesen geraden Kanal!"
                            : "Einbauteil paßt nicht mit Übergängen in diesen geraden Kanal!");
        restorePart();
        return;
    }

    double v = 0.0, offsetToStart = 0.0;
    for (;;) {
        if (hasPosition) {
            partReferenceCentred() = 1;
            v = A.distanceTo(position);
        } else {
            const auto answer = askReferenceDistance(
                "Bezugskante Einbauteil Seitlich/<Mittig>: ",
                "Bezugskante Einbauteil Mittig/<Seitlich>: ", partReferenceCentred(), A);
            if (!answer.ok()) {
                restorePart();
                return;
            }
            v = answer.value;
        }
        v = std::min(v, distanceAB);
        offsetToStart = partReferenceCentred() == 1 ? partSpan * 0.5 : 0.0;
        // The part, and the transition after it, end within the duct: a distance beyond that
        // would draw the far straight backwards over the part, so it stops there as it stops at
        // the duct's end.
        const double room = distanceAB - partSpan - (noTransitions ? 0.0 : transitionSpan);
        v = std::min(v, room + offsetToStart);
        const char* refusal = nullptr;
        if (noTransitions && v - offsetToStart < 0)
            refusal = "Abstand zu gering!";
        else if (!noTransitions && v < transitionSpan + offsetToStart)
            refusal = "Abstand zu gering für Übergang!";
        if (!refusal)
            break;
        ductToolMessage(refusal);
        hasPosition = false;
    }

    const double along = planeHeading(A, B);
    Point3d S = polarPoint(A, along, v - offsetToStart);
    std::vector<ObjectId> beside;
    if (noTransitions) {
        eraseScannedDuct();
        isRound = ductRound ? 1 : 0;
        width1 = width2 = wa;
        height1 = height2 = ha;
        ObjectId g1, g2;
        drawStraight(g1, A, S, 0);
        const Point3d E = polarPoint(S, along, partSpan);
        drawStraight(g2, E, B, 0);
        beside = {g1, g2};
    } else {
        double direction = along;
        if (hasPosition) {
            const Point3d middle = polarPoint(S, along, partSpan / 2);
            if (middle.distanceTo(position) > 1.0)
                direction = planeHeading(middle, position);
        } else if (std::fabs(wa - W) > u) {
            const auto answer = ed.getPoint(
                pp::pipeTranslate("\nRichtung für asymmetrische Übergänge zeigen oder/<Return>: "),
                S);
            if (answer.status == host::editor::PromptStatus::Normal)
                direction = planeHeading(S, answer.value);
            else if (answer.status != host::editor::PromptStatus::None) {
                restorePart();
                return;
            }
        }
        double d = normalisedToolAngle(std::round((direction - along) * 1e5) / 1e5);
        constexpr double kDeg = kToolPi / 180;
        int side = 0;
        if (d <= 45 * kDeg + 1e-12)
            side = 1;
        else if (d <= 135 * kDeg)
            side = W > wa ? 0 : 3;
        else if (d <= 225 * kDeg)
            side = 2;
        else if (d <= 315 * kDeg)
            side = W > wa ? 3 : 0;
        else
            side = 0;

        eraseScannedDuct();
        isRound = ductRound ? 1 : 0;
        width1 = width2 = wa;
        height1 = height2 = ha;
        const Point3d T1 = polarPoint(S, along, -transitionSpan);
        ObjectId g1, g2, t1, t2;
        drawStraight(g1, A, T1, 0);
        Point3d E = polarPoint(S, along, partSpan);
        Point3d T2 = polarPoint(E, along, transitionSpan);
        width1 = width2 = wb;
        height1 = height2 = hb;
        drawStraight(g2, T2, B, 0);

        const double shift = side == 0 ? (W - wa) / 2 * u : side == 3 ? -(W - wa) / 2 * u : 0.0;
        const double left = along + kToolPi / 2;
        S = polarPoint(S, left, shift);
        B = polarPoint(B, left, shift);
        partLength = transitionLength;
        if (ductRound)
            teeOffsets[2] = leadBranch * u;
        else
            offset2 = leadBranch * u;
        auto pick3 = [side](double n0, double n12, double n3) {
            return side == 0 ? n0 : side == 3 ? n3 : n12;
        };
        auto sizes = [this](double a1, double b1, double a2, double b2) {
            width1 = a1;
            height1 = b1;
            width2 = a2;
            height2 = b2;
        };
        if (sameShape) {
            sizes(wa, ha, W, H);
            offset1 = pick3(W - wa, (W - wa) / 2, 0);
            drawTransition(t1, T1, T2, kOrientLeft);
        } else if (ductRound) {
            sizes(W, H, wa, ha);
            offset1 = pick3(0, (wa - W) / 2, wa - W);
            drawShapeTransition(t1, T1, T2, kOrientLeft, 1);
        } else {
            sizes(wa, ha, W, H);
            offset1 = pick3(W - wa, (W - wa) / 2, 0);
            drawShapeTransition(t1, T1, T2, kOrientLeft, 0);
        }
        E = polarPoint(E, left, shift);
        T2 = polarPoint(T2, left, shift);
        isRound = ductRound ? 1 : 0;
        if (sameShape) {
            sizes(W, H, wb, hb);
            offset1 = pick3(wb - W, -(W - wa) / 2, 0);
            drawTransition(t2, E, T2, kOrientLeft);
        } else if (ductRound) {
            sizes(W, H, wb, hb);
            offset1 = pick3(wb - W, -(W - wa) / 2, 0);
            drawShapeTransition(t2, E, T2, kOrientLeft, 0);
        } else {
            sizes(wb, hb, W, H);
            offset1 = pick3(0, (W - wa) / 2, W - wb);
            drawShapeTransition(t2, E, T2, kOrientLeft, 1);
        }
        beside = {t1, t2};
    }
    // The part draws with its own values; the axis offset it does not use.
    restorePart();
    if (!drawLayer.IsEmpty())
        clayer.set(drawLayer);
    hatchLayer = fillLayer;
    ObjectId part;
    drawInlinePart(part, S, B);
    for (ObjectId g : beside)
        if (!g.isNull())
            textsAboveFill(g);
}

bool tRun::readPart(ObjectId entity, std::string& blockFile, int& code, double& length,
                    double& size, Point3d& point1, Point3d& point2, double* reducedLength,
                    double* housing)
{
    const ObjectId group = ductToolGroupOf(entity);
    if (group.isNull())
        return false;
    std::string block;
    std::vector<DuctToolEnd> ends;
    std::vector<Point3d> outline;
    for (ObjectId member : ductToolMembers(group)) {
        if (host::db::ObjectPtr<host::db::Line> line(member); line && !line->isErased()) {
            outline.push_back(line->start());
            outline.push_back(line->end());
        }
        DuctToolMark mark;
        if (readDuctToolMark(member, mark)) {
            if (mark.code != kInlinePart && mark.code != kRoundInlinePart)
                continue;
            code = mark.code;
            if (mark.line)
                ends.push_back({mark.middle, mark.length / unitFactor,
                                mark.hasDiameter ? mark.diameter : mark.height});
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(member); ref) {
            block = ref->blockName() + ".dwg";
        }
    }
    // A round silencer is drawn without a symbol: its stepped outline is the part.
    const bool roundSilencer = block.empty() && code == kRoundInlinePart && ends.size() >= 2;
    if (block.empty() && !roundSilencer)
        return false;
    if (ends.size() >= 2) {
        point1 = ends[0].middle;
        point2 = ends[1].middle;
    }
    if (!ends.empty()) {
        length = ends[0].width;
        size = ends[0].size;
    }
    // The reduced ends and the housing of a round part, read from its outline: the housing's
    // half width is the outline's farthest point from the axis, the reduced end reaches from the
    // end line to where that width begins. A plain part has no step: "l1" 0, "d1" its diameter.
    if (reducedLength)
        *reducedLength = 0.0;
    if (housing)
        *housing = size;
    if (code == kRoundInlinePart && ends.size() >= 2 && point1.distanceTo(point2) > 1e-9) {
        const double along = point1.distanceTo(point2);
        const double dx = (point2.x - point1.x) / along, dy = (point2.y - point1.y) / along;
        double reach = 0.0;
        for (const Point3d& p : outline)
            reach = std::max(reach, std::abs(-(p.x - point1.x) * dy + (p.y - point1.y) * dx));
        const double half = size * unitFactor / 2;
        if (reach > half + 1e-6) {
            double first = along;
            for (const Point3d& p : outline) {
                const double across = -(p.x - point1.x) * dy + (p.y - point1.y) * dx;
                if (std::abs(std::abs(across) - reach) < 1e-6)
                    first = std::min(first, (p.x - point1.x) * dx + (p.y - point1.y) * dy);
            }
            if (reducedLength)
                *reducedLength = first / unitFactor;
            if (housing)
                *housing = 2 * reach / unitFactor;
        }
    }
    const std::unique_ptr<CNode> tree = loadComponentTree();
    if (!tree)
        return false;
    for (int i = 0; i < tree->GetLeafCount(); ++i) {
        const CLeaf* leaf = tree->GetLeaf(i);
        if (leaf->GetName() != "Component" || leaf->GetFieldCount() < 4)
            continue;
        if (roundSilencer) {
            // The catalogue's round part whose file is a silencer's, as the drawing names it.
            std::string file = leaf->GetField(4).str();
            for (char& c : file)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file.find("sd.dwg") == std::string::npos ||
                std::strcmp(leaf->GetField(2).GetString(), "1") != 0)
                continue;
            block = leaf->GetField(4).str();
        } else if (strcasecmp(leaf->GetField(4).GetString(), block.c_str()) != 0) {
            continue;
        }
        if (TARVEXVARS* store = pp::pipeSettings())
            store->set("KANAL2D_BLOCKNAMEEINBAUTEIL",
                       CString(pp::pipeTranslate(leaf->GetField(1).str())), 2);
        break;
    }
    if (block.empty())
        return false;
    blockFile = block;
    return true;
}

} // namespace Kanal2d

namespace Kanal2d {

int& teeReferenceCentred()
{
    static int centred = 0;
    return centred;
}

void tRun::insertTee(int /*orientation*/)
{
    auto& ed = host::editor::editor();
    const double u = unitFactor;
    ObjectId entity;
    Point3d picked;
    if (!pickDuctEntity("\ngeraden Kanal wählen: ", entity, picked))
        return;
    const CString medium = mediumOfLayer(layerOfObject(entity));
    (void)plantools::app::applyEntityPropsAsCurrent(entity);
    activateStoreyAt(entity, ed.ucsToWorld(picked).z);
    hatchLayer = ductComponentLayer("SCHRAFF", medium);
    textLayer = ductComponentLayer("TEXTE", medium);
    const double keptAxisOffset = axisOffset;
    axisOffset = 0.0;
    // The preview goes and the scan is forgotten on every way out; the duct itself is erased
    // only once the T-piece is certain, so that a refusal or a cancel leaves it as it was.
    auto finish = [&] {
        host::editor::acedRedraw(nullptr, 0);
        scannedGroups.clear();
        axisOffset = keptAxisOffset;
    };

    Point3d A, B;
    double wa = 0, wb = 0, ha = 0, hb = 0;
    const int result = scanStraightDuct(entity, A, B, wa, wb, ha, hb);
    if (result < 1) {
        finish();
        return;
    }
    A = ed.worldToUcs(A);
    B = ed.worldToUcs(B);
    previewStraight(A, B, wa, wb, -1);
    const double along = planeHeading(A, B);
    GETSETVAR snapang("SNAPANG", host::db::RTREAL);
    GETSETVAR orthomode("ORTHOMODE", host::db::RTSHORT);
    snapang.set(along);
    orthomode.set(1);
    if (pickNearerToSecond(picked, A, B, u)) {
        std::swap(A, B);
        std::swap(wa, wb);
        std::swap(ha, hb);
    }
    const double ductLength = A.distanceTo(B);
    const double L = partLength * u;
    const double heading = planeHeading(A, B);

    double offset = 0.0;
    for (;;) {
        const auto answer =
            askReferenceDistance("\nBezugslänge Seitlich/<Mittig>: ",
                                 "\nBezugslänge Mittig/<Seitlich>: ", teeReferenceCentred(), A);
        if (!answer.ok()) {
            finish();
            return;
        }
        if (L > ductLength) {
            ductToolMessage("T-Stück paßt nicht in diesen geraden Kanal!");
            finish();
            return;
        }
        // The distance runs to the branch's middle or to its near side. A round piece's p
        // is already measured to the branch's centre.
        const double branch = branchWidth * u;
        const double p = teeOffsets[2] * u;
        const double toNearSide = isRound ? p - branch / 2 : p;
        const double reference = teeReferenceCentred() == 1 ? toNearSide + branch / 2 : toNearSide;
        offset = answer.value - reference;
        if (offset < 0) {
            ductToolMessage("Abstand zu gering!");
            continue;
        }
        // The piece ends at the duct's end at the farthest.
        offset = std::min(offset, ductLength - L);
        break;
    }
    const Point3d P = polarPoint(A, heading, offset);
    const auto shown = ed.getPoint(
        pp::pipeTranslate("\nRichtung des Abzweigs (nach vorne = Oben, nach hinten = Unten): "), P);
    if (!shown.ok() || shown.value.distanceTo(P) <= 0.0) {
        finish();
        return;
    }
    const int orientation = teeOrientationForAngle(planeHeading(P, shown.value) - heading);

    const double keptLength = partLength;
    eraseScannedDuct();
    isRound = result == 2 ? 1 : 0;
    ObjectId before, after;
    width1 = width2 = wa;
    height1 = height2 = ha;
    drawStraight(before, A, P, 0);
    width1 = width2 = wb;
    height1 = height2 = hb;
    drawStraight(after, polarPoint(P, heading, L), B, 0);
    partLength = keptLength;
    width1 = wa;
    height1 = ha;
    if (orientation == kOrientUp || orientation == kOrientDown)
        std::swap(width1, height1);
    if (isRound) {
        if (orientation == kOrientLeft && branchWidth == 0.0)
            std::swap(branchWidth, branchHeight);
        else if (orientation == kOrientRight && branchHeight == 0.0)
            std::swap(branchWidth, branchHeight);
    }
    host::editor::acedRedraw(nullptr, 0);
    ObjectId tee;
    drawTee(tee, P, B, orientation);
    drawing.showDirection();
    scannedGroups.clear();
    axisOffset = keptAxisOffset;
}

} // namespace Kanal2d
