// CPipeContext: inline parts between two flat flanges, built once as blocks, and the flange pair
// that sets a part into a drawn pipe.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/pipes2d/InlinePartGeometry.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;
using pp::internal::degrees;
using pp::internal::showDataError;
using pp::internal::showError;

namespace {

// The lines of the drawing that cross the polygon (user coordinates). Where the storeys' plans lie
// over one another the other storeys' pipes cross it too: only the storey worked on's (and lines
// on layers of no storey) are cut.
std::vector<ObjectId> linesCrossing(const std::array<Point3d, 4>& corners)
{
    std::vector<ObjectId> ids;
    host::db::resbuf* points = nullptr;
    host::db::resbuf* last = nullptr;
    // The corners become a linked list in the order given. "last" is null only for the first
    // corner, which becomes the head; each later one hangs on the one before. The order must run
    // around the rectangle, or the selection polygon would cross itself.
    for (const Point3d& c : corners) {
        host::db::resbuf* rb = host::db::acutNewRb(host::db::RTPOINT);
        rb->resval.rpoint[0] = c.x;
        rb->resval.rpoint[1] = c.y;
        rb->resval.rpoint[2] = c.z;
        (last ? last->rbnext : points) = rb;
        last = rb;
    }
    // Entity type LINE only: arcs, fills and block inserts that the polygon touches are never
    // offered for cutting.
    host::db::resbuf* filter = host::db::acutBuildList(host::db::RTDXF0, "LINE", 0);
    host::db::ads_name ss{0, 0};
    // "_CP" is a crossing polygon, so lines wholly inside it are found as well as those that cross
    // its border. If the selection fails, no id is collected and there is no set to free.
    if (host::editor::acedSSGet("_CP", points, nullptr, filter, ss) == host::editor::RTNORM) {
        int length = 0;
        host::editor::acedSSLength(ss, &length);
        for (int i = 0; i < length; ++i) {
            host::db::ads_name entity{0, 0};
            ObjectId id;
            if (host::editor::acedSSName(ss, i, entity) == host::editor::RTNORM &&
                host::db::acdbGetObjectId(id, entity) == 0 && !shared::storeys::onOtherStorey(id))
                ids.push_back(id);
        }
        host::editor::acedSSFree(ss);
    }
    // Both lists were allocated here and belong to this function, so they are released whether or
    // not the selection found anything.
    host::db::acutRelRb(filter);
    host::db::acutRelRb(points);
    return ids;
}

// The fifth argument 0 treats both lines as endless, so a pipe edge that stops short of a cross
// line still yields a point. Parallel lines have none and give an empty result.
std::optional<Point3d> unboundedIntersection(const Point3d& a, const Point3d& b, const Point3d& c,
                                             const Point3d& d)
{
    host::db::ads_point p1 = {a.x, a.y, a.z}, p2 = {b.x, b.y, b.z}, p3 = {c.x, c.y, c.z},
                        p4 = {d.x, d.y, d.z}, at;
    if (host::editor::acdbInters(p1, p2, p3, p4, 0, at) != host::editor::RTNORM)
        return std::nullopt;
    return Point3d(at[0], at[1], at[2]);
}

} // namespace

// Two ways to insert, chosen by m_buildingPart: while insertInlinePart draws a block's contents,
// the flange is a plain insert at scale 1; otherwise it goes through insertFittingBlock. The
// rotation is in degrees in both.
void CPipeContext::placeFlange(const CString& name, const Point3d& point, double rotation)
{
    if (m_buildingPart) {
        // The collector is how the new insert's id is found after the command, since the fill
        // needs it.
        CAdsCollect inserted(1);
        pp::internal::runHostCommand({"._INSERT", name.str(),
                                      host::editor::Editor::formatPoint(point), "1", "1",
                                      host::editor::Editor::formatReal(rotation)});
        inserted.Collect();
        // The part's flanges are filled like any flange; the fills go into the part's block
        // with them, so they form no group of their own.
        if (m_fillSwitch != 0 && !inserted.GetIds().empty()) {
            std::vector<ObjectId> hatches;
            pp::fillBlockRegions(inserted.GetIds().front(), m_hatchLayer, m_hatchPattern,
                                 m_hatchScale, m_hatchAngle, hatches);
        }
        return;
    }
    insertFittingBlock(name, point, 1.0, rotation);
}

// Opens the pipe lines between the two flanges, adds the cut-off pieces to their groups and renews
// the fills. The points a and b are changed: each takes its z from the lines examined, and
// drawFlangePair then places the flanges at that height.
bool CPipeContext::cutFlangePairGap(Point3d& a, Point3d& b, const tFlanschDaten& fa,
                                    const tFlanschDaten& fb)
{
    // With pipe diameters 114.3 and 88.9 and a unit of 1 this is 68.58 to either side of the axis,
    // while the larger pipe's edges lie at 57.15, so the rectangle reaches past both edges.
    const double halfWidth = 0.6 * std::max(fa.pipeDiameter, fb.pipeDiameter) * m_unit;
    const pp::FlangePairCut cut =
        pp::flangePairCut(a, b, fa.length * m_unit, fb.length * m_unit, halfWidth);
    std::vector<ObjectId> touchedGroups;
    bool examined = false;
    // The lines are gathered once, before the first cut, so pieces made by the cuts are not
    // visited again.
    for (ObjectId id : linesCrossing(cut.corners())) {
        Point3d start, end;
        {
            // The inner scope closes the line before cutGapInLine reads and rewrites it by its id.
            host::db::ObjectPtr<host::db::Line> line(id);
            if (!line)
                continue;
            start = KoordtransWCS_UCS(line->start());
            end = KoordtransWCS_UCS(line->end());
        }
        examined = true;
        a.z = start.z;
        const std::optional<Point3d> atA =
            unboundedIntersection(start, end, cut.crossA[0], cut.crossA[1]);
        if (!atA)
            continue;
        b.z = end.z;
        const std::optional<Point3d> atB =
            unboundedIntersection(start, end, cut.crossB[0], cut.crossB[1]);
        if (!atB)
            continue;
        // The gap runs from the intersection nearer the line's start to the farther one.
        Point3d first = *atA, second = *atB;
        if (start.distanceTo(second) < start.distanceTo(first))
            std::swap(first, second);
        // Catches the second piece that cutGapInLine adds. The original line keeps its id and its
        // place in the group; the new piece has to be appended below.
        CAdsCollect made(1);
        // The gap is worked out in the user's coordinates; the line is cut in the world's.
        const int done = pp::cutGapInLine(id, KoordtransUCS_WCS(first), KoordtransUCS_WCS(second));
        made.Collect();
        const ObjectId group = GetFirstGroupOfEntity(id);
        if (done && !group.isNull()) {
            for (ObjectId piece : made.GetIds())
                AppendToGroup(group, piece);
            // Both edges of a pipe usually share a group. It is noted once, so that its fill is
            // not drawn twice.
            if (std::find(touchedGroups.begin(), touchedGroups.end(), group) == touchedGroups.end())
                touchedGroups.push_back(group);
        }
    }
    if (!touchedGroups.empty()) {
        // The old fills are listed before new ones are made; otherwise the deletion below would
        // take the new fills too.
        std::vector<ObjectId> oldHatches;
        for (ObjectId group : touchedGroups)
            GetGroupObjects(group, "AcDbHatch", oldHatches);
        // A pipe already filled keeps the layer of its first old fill; the current hatch layer
        // serves only where there was none.
        CString layer = m_hatchLayer;
        if (!oldHatches.empty())
            if (host::db::ObjectPtr<host::db::Entity> hatch(oldHatches.front()); hatch)
                layer = CString(hatch->layer());
        // The call stands before "&& refilled", so every group is tried even after one has failed.
        bool refilled = true;
        for (ObjectId group : touchedGroups)
            refilled =
                pp::fillPipeEdgePairs(group, layer, m_hatchPattern, m_hatchScale, m_hatchAngle) &&
                refilled;
        // Old fills go only when all groups were refilled; after a failure they stay, so that no
        // pipe is left without its fill.
        if (refilled && !oldHatches.empty())
            ElementeLoeschen(oldHatches);
    }
    // True as soon as one crossing line could be opened, even if nothing was cut. The caller uses
    // this to decide whether the heights in a and b count.
    return examined;
}

// Defines the flange blocks for both ends where needed and places one at a and one at b, facing
// each other or turned away. It returns 0 when the data of either size can't be read, before any
// flange is placed or any line cut.
int CPipeContext::drawFlangePair(Point3d& a, Point3d& b, int dnA, int pnA, int dnB, int pnB,
                                 const void* /*unused*/, int facing, int flat, int cut)
{
    GETSETVAR osmode("OSMODE", 5003);
    GETSETVAR clayer("CLAYER", 5005);
    const CString nameA(pp::flangeSideBlockName(dnA, pnA, flat == 1));
    tFlanschDaten fa;
    if (!readFlangeData(dnA, pnA, fa)) {
        showDataError(kFlangeDataError);
        return 0;
    }
    defineFlangeSideBlock(nameA, fa, flat == 1 ? 1 : 0);
    // A flange of the same DN but another pressure stage has other dimensions: it gets its
    // own block, not the one of the first end.
    CString nameB = nameA;
    tFlanschDaten fb = fa;
    if (dnB != dnA || pnB != pnA) {
        nameB = CString(pp::flangeSideBlockName(dnB, pnB, flat == 1));
        if (!readFlangeData(dnB, pnB, fb)) {
            showDataError(kFlangeDataError);
            return 0;
        }
        defineFlangeSideBlock(nameB, fb, flat == 1 ? 1 : 0);
    }
    // With object snap active, the points passed to the insert could jump to geometry nearby.
    osmode.set(0);
    // For a pair running straight up the angle is 90, so a is rotated by 0 and b by 180 degrees;
    // facing 0 exchanges the two.
    const double angle = degrees(pp::planeAngle(a, b));
    double rotationA = angle - 90.0, rotationB = angle + 90.0;
    if (facing == 0) {
        std::swap(rotationA, rotationB);
        if (flat == 1)
            clayer.set("0");
    }
    // The cut runs only when asked for. Without it, or when no line was found, both flanges are
    // set at height 0.
    if (cut != 1 || !cutFlangePairGap(a, b, fa, fb)) {
        a.z = 0.0;
        b.z = 0.0;
    }
    placeFlange(nameA, a, rotationA);
    placeFlange(nameB, b, rotationB);
    return 1;
}

// Builds the part's block on first use and then inserts it. The rotation comes in radians and is
// converted at the end, unlike the degrees placeFlange expects.
int CPipeContext::insertInlinePart(int kind, int dn, int pn, int length, const Point3d& point,
                                   double rotation)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    const std::string medium = tvxMedienManager::instance().getActDictkuerzel().str();
    const CString name(pp::inlinePartBlockName(kind, dn, pn, length, medium));
    if (name.IsEmpty())
        return 0;
    // Kind, DN, PN, length and medium are all in the name, so an existing definition of that name
    // is reused without reading the flange data again.
    if (getBlockDefId(name).isNull()) {
        tFlanschDaten flange;
        if (!readFlangeData(dn, pn, flange)) {
            showDataError(kFlangeDataError);
            return 0;
        }
        const std::optional<pp::InlinePartSymbol> symbol =
            pp::inlinePartSymbol(kind, flange, length);
        if (!symbol)
            return 0;
        // Created before anything is drawn, as the entities it gathers become the block's
        // contents.
        CAdsCollect collect(1);
        {
            TvxUcs keeper;
            // The part is drawn at the world origin because the block's base point is 0,0,0; under
            // a user coordinate system the two would not match.
            SetWCS();
            GETSETVAR clayer("CLAYER", 5005);
            clayer.set("0");
            // The block is drawn in millimetres whatever the drawing's unit, so m_unit is 1
            // meanwhile. m_buildingPart sends the flanges through the plain insert in placeFlange.
            const double unit = m_unit;
            m_unit = 1.0;
            m_buildingPart = true;
            // A length of 200 puts the flanges at (0,0) and (0,200); with facing 0 the lower one
            // is turned by 180 and the upper one by 0 degrees.
            Point3d bottom(0, 0, 0), top(0, length, 0);
            drawFlangePair(bottom, top, dn, pn, dn, pn, nullptr, 0, 1, 0);
            for (const pp::BlockPrimitive& e : symbol->geometry.entities)
                makeBlockPrimitive(e);
            if (symbol->sideFlange) {
                const CString flat(pp::flangeSideBlockName(dn, pn, true));
                placeFlange(flat, symbol->sideFlange->point, symbol->sideFlange->rotationDegrees);
            }
            if (symbol->text) {
                ADS_TEXTCLASS text;
                text.m_layer = "0";
                text.m_position = symbol->text->centre;
                text.m_text = CString(symbol->text->text);
                text.m_height = symbol->text->height;
                pp::internal::style(text, "CONTINUOUS", 0, -1);
                if (const ObjectId id = text.Make(); !id.isNull()) {
                    host::db::ObjectPtr<host::db::Text> made(id, host::db::OpenMode::ForWrite);
                    if (made) {
                        // The modes come first: an alignment point only takes effect on text that
                        // is no longer left-aligned on its baseline.
                        made->setHorizontalMode(host::db::TextHorzMode::Center);
                        made->setVerticalMode(host::db::TextVertMode::Middle);
                        made->setAlignmentPoint(symbol->text->centre);
                    }
                }
            }
            // Both are shared members. Left as they are here, later flange pairs would be measured
            // in millimetres and placed by the plain insert.
            m_buildingPart = false;
            m_unit = unit;
            collect.Collect();
            std::vector<host::editor::CommandLine::Token> tokens{
                {"._BLOCK", {}}, {name.str(), {}}, {"0,0,0", {}}, {"", collect.GetIds()}, {"", {}}};
            host::editor::editor().commandS(std::move(tokens));
            // If the block was not created, its parts still lie loose in the drawing and are
            // erased.
            if (getBlockDefId(name).isNull()) {
                ElementeLoeschen(collect.GetIds());
                return 0;
            }
            // 4 is the host's code for millimetres, matching the unit of 1 used above.
            pp::setBlockDefInsertUnits(name, 4);
            pp::setBlockRefsColorByBlock(name);
        }
    }
    return insertFittingBlock(name, point, 1.0, degrees(rotation)).isNull() ? 0 : 1;
}
