// The strand valves where the side pipes leave the risers, and the pipe splits they cause.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Works in the drawing plane: z is ignored, and a point on the border counts as inside.
bool contains(const host::geom::Extents3d& box, const Point3d& p)
{
    return p.x >= box.minPoint().x && p.x <= box.maxPoint().x && p.y >= box.minPoint().y &&
           p.y <= box.maxPoint().y;
}

// Whether the strand link comes before the chain's first active main manifold; a basement
// distribution's branch ahead of its manifold hangs below the riser.
bool isBeforeMainManifold(const SG::tSymbolChain& chain, const SG::tSymbolEntity& link)
{
    // The link is recognised by its address, so it has to be a reference into this chain's own
    // entities. A copy would never match, and the result would then depend on the manifold alone.
    for (const SG::tSymbolEntity& e : chain.entities) {
        if (&e == &link)
            return true;
        if (e.isActive() && e.symbol && e.symbol->isType(18))
            return false;
    }
    // Reached when the link is not in the chain and no active symbol of type 18 came up; it counts
    // as not before the manifold.
    return false;
}

} // namespace

// The link is written in both directions so that either entity leads to the other. The line is an
// extra: it runs between the first connection point of each entity, and when one of them has no
// points the call still succeeds without a line.
bool CSgDrawing::connectEntities(const ObjectId& a, const ObjectId& b,
                                 const std::vector<std::uint8_t>* data, bool drawLine)
{
    const std::uint8_t* bytes = data ? data->data() : nullptr;
    const int length = data ? static_cast<int>(data->size()) : 0;
    if (!writeStandardXData(a, b, bytes, length) || !writeStandardXData(b, a, bytes, length))
        return false;
    if (drawLine) {
        ConnTypes::AttrArray from;
        ConnTypes::AttrArray to;
        CConnEngine::getInstance()->getConnections(a, 0xFFFF, true, from);
        CConnEngine::getInstance()->getConnections(b, 0xFFFF, true, to);
        if (!from.empty() && !to.empty())
            addLineOnLayer(
                from.front().position, to.front().position,
                FrameworkHelpers::GetLayerId(document->getTradeKey(), "ZEICHNEN", "OB", true));
    }
    return true;
}

// Returns a pointer into drawnSections, valid only as long as that list does not change. Callers
// that go on to record sections should copy the entry first, as registerPipeSplit does.
const tDrawnSection* CSgDrawing::findDrawnSection(const ObjectId& pipe) const
{
    if (pipe.isNull())
        return nullptr;
    for (const tDrawnSection& drawn : drawnSections)
        if (drawn.pipe == pipe)
            return &drawn;
    return nullptr;
}

// Gives a cut-off piece the same standing as the pipe it came from: the same medium and section,
// and a place in the same entity group. assignRiserSections walks those groups, so a riser piece
// that is not entered here gets no length or section there.
void CSgDrawing::registerPipeSplit(const ObjectId& oldPipe, const ObjectId& newPiece)
{
    if (newPiece.isNull())
        return;
    if (const tDrawnSection* drawn = findDrawnSection(oldPipe)) {
        // Taken by value because recordSectionDims records another section, and the pointer into
        // drawnSections must not be relied on across that call.
        const tDrawnSection copy = *drawn;
        recordSectionDims(copy.medium, copy.section, newPiece);
    }
    const int group = findEntityGroup(oldPipe);
    if (group < 0)
        return;
    auto& members = entityGroups[static_cast<std::size_t>(group)];
    // The piece goes directly behind its old pipe, which keeps neighbouring parts together in the
    // group; if the pipe is not listed, it goes to the end.
    auto at = std::find(members.begin(), members.end(), oldPipe);
    members.insert(at == members.end() ? at : at + 1, newPiece);
    entityGroupOf[newPiece] = group;
}

// Opens a gap in the pipe for the block. The old entity keeps the part from its start to the
// block, and newPiece becomes the part from the block to the old end. On false newPiece is null
// and the pipe is unchanged, because the checks and the drawing of the new line come before the
// old one is shortened.
bool CSgDrawing::insertBlockIntoPipe(const ObjectId& block, const ObjectId& pipe,
                                     ObjectId& newPiece)
{
    newPiece = ObjectId();
    tLineSeg line;
    if (!line.Read(pipe))
        return false;
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(block, 0xFFFF, true, points);
    if (points.size() < 2)
        return false;
    const Vector3d d = line.m_end - line.m_start;
    const double length2 = d.dotProduct(d);
    if (length2 <= 0)
        return false;
    // The block's points nearest to the pipe's two ends, as positions along the pipe.
    const int nearStart = CConnEngine::findNearestConnection(points, line.m_start);
    const int nearEnd = CConnEngine::findNearestConnection(points, line.m_end);
    if (nearStart < 0 || nearEnd < 0 || nearStart == nearEnd)
        return false;
    // Projects the point onto the pipe as a fraction of its length. For a pipe from x = 0 to 1000
    // and block points at 400 and 450, t0 is 400 * 1000 / 1000000 = 0.4 and t1 is 0.45, so the old
    // pipe ends at 400 and the new piece starts at 450.
    const double t0 =
        (points[static_cast<std::size_t>(nearStart)].position - line.m_start).dotProduct(d) /
        length2;
    const double t1 =
        (points[static_cast<std::size_t>(nearEnd)].position - line.m_start).dotProduct(d) / length2;
    // Both points must lie strictly inside the pipe and in its direction; otherwise one of the two
    // parts would have no length or would run backwards.
    if (t0 <= 0 || t1 >= 1 || t0 >= t1)
        return false;
    const Point3d cutA = line.m_start + d * t0;
    const Point3d cutB = line.m_start + d * t1;
    ObjectId layer;
    if (host::db::ObjectPtr<host::db::Entity> entity(pipe); entity)
        layer = entity->layerId();
    newPiece = addLineOnLayer(cutB, line.m_end, layer);
    if (newPiece.isNull())
        return false;
    line.m_end = cutA;
    line.Write();
    // The new piece inherits the value stored for the old pipe, if there is one.
    auto value = entityValue.find(pipe);
    if (value != entityValue.end())
        entityValue[newPiece] = value->second;
    return true;
}

// The remembered ids, one per lane, are shared by the whole list. They hold the side pipe last cut
// in that lane, so a pipe that one strand has already given a valve does not get a second one when
// it turns up as the left side of another.
void CSgDrawing::drawStrandValves(tChainList& list)
{
    std::array<ObjectId, 3> remembered;
    for (auto& chain : list)
        drawStrandValve(*chain, remembered);
}

// Handles each strand link of the chain in seven steps: choose the block, normalise the side
// pipes, read the risers, find the position, then insert the valve and cut its pipe. The risers
// must already be drawn, since their pieces are looked up by the ids stored in the lane's run.
void CSgDrawing::drawStrandValve(SG::tSymbolChain& chain, std::array<ObjectId, 3>& remembered)
{
    const int medium = chain.medium;
    const int lane = SG::getMediumLane(medium);
    const int trade = document->getTrade();
    for (SG::tSymbolEntity& link : chain.entities) {
        if (link.kind != SG::tSymbolEntity::kStrang || !link.strang)
            continue;
        SG::tStrang& cell = *link.strang;
        const int strand = cell.getPos().strand;
        // A strand number outside the document raises an exception instead of being skipped,
        // because it indexes the strand data right below.
        if (strand < 0 || strand >= document->getStrangCount())
            AfxThrowInvalidArgException();
        SG::tStrangData& data = document->getStrangData(strand);

        // 1. Which valve, turned how.
        CString block;
        double a = 0.0;
        // Having no valve does not end the step here: a branch in the riser's middle still needs
        // its offset loop, so the flag is tested separately in each case further down.
        bool drawn = false;
        if (trade == CSgFiler::kSanitary) {
            if (medium == 8 || medium == 16) {
                block = "S_VALVE";
            } else if (medium == 32) {
                // With a single drawn strand the plain valve is used. Otherwise the setting
                // decides, and a value other than 0 or 1 leaves the block name empty, which means
                // no valve.
                if (drawnStrands.size() == 1)
                    block = "S_VALVE";
                else if (document->settings.StrangCircValveType == 0)
                    block = "S_CONTROLVALVE_THST";
                else if (document->settings.StrangCircValveType == 1)
                    block = "S_CONTROLVALVE_STAT";
                a = std::numbers::pi;
            } else {
                continue;
            }
            drawn = !block.IsEmpty() && data.Valves[lane] != 0;
        } else if (trade == CSgFiler::kHeating) {
            switch (data.ValveType) {
            case 1:
                block = medium == 1 ? "H_701" : "H_STRV";
                break;
            case 2:
                block = medium == 1 ? "H_DIFFREG_A" : "H_DIFFREG_B";
                a = medium == 1 ? std::numbers::pi : 0.0;
                break;
            case 3:
                block = "H_701";
                break;
            default:
                break;
            }
            drawn = !block.IsEmpty();
        } else if (trade == CSgFiler::kGas) {
            if (data.CutoffValveType == 1)
                block = "G_AH";
            else if (data.CutoffValveType == 2)
                block = "G_AH_TAE";
            drawn = !block.IsEmpty();
        } else {
            continue;
        }

        // 2. Both side pipes run left to right.
        ObjectId& leftId = getLaneId(cell.sides[0], medium, 1);
        // Both are references into the cell. Step 7 stores the new piece's id through them, so
        // later users of the cell find the part that touches the riser.
        ObjectId& rightId = getLaneId(cell.sides[1], medium, 1);
        tLineSeg left;
        tLineSeg right;
        const bool hasLeft = left.Read(leftId);
        const bool hasRight = right.Read(rightId);
        // After this the left pipe ends at the riser and the right pipe starts there, which the
        // single-pipe cases rely on when they measure from left.m_end and right.m_start. Chains
        // with this name keep their direction, so the loop case finds the riser end by distance
        // instead.
        if (chain.name != "Kellerverteiler") {
            for (tLineSeg* pipe : {hasLeft ? &left : nullptr, hasRight ? &right : nullptr})
                if (pipe && pipe->m_start.x > pipe->m_end.x) {
                    pipe->Reverse();
                    pipe->Write();
                }
        }

        // 3. Sizes and the risers.
        double f = 0.75;
        const double c = 6.25 * halfSymbolScale.sx * f;
        // Distance from a branch or a pipe end to the valve's middle: a fixed gap plus half the
        // valve's width. With sx = 1 and unit = 1, c is 6.25 * 0.75 = 4.6875 and d is 53 + 2.34 =
        // 55.34.
        const double d = 53 * unit + c / 2;
        const SG::tStrangLane& riserLane = data.lanes[lane];
        const SG::tStrangLane& mainLane = data.lanes[trade == CSgFiler::kHeating ? 1 : 0];
        if (riserLane.run.empty() || mainLane.run.empty())
            continue;
        tLineSeg mainRiser;
        if (!mainRiser.Read(mainLane.run.front().m_id))
            continue;
        // A local copy of the run's first piece, so setting x here moves neither the lane data nor
        // the drawn line.
        tLineSeg riser = riserLane.run.front();
        riser.m_start.x = riser.m_end.x = getRiserX(strand, medium);
        // The base level of a side pipe: its height, or on a cold-water riser with plain
        // symbols beside it and more than two branches, the second branch.
        auto baseOf = [&](const tLineSeg& pipe) {
            if (medium == 8 && riserLane.positions.size() > 2 &&
                (cell.sides[0].hasSymbol(0) || cell.sides[1].hasSymbol(0)))
                return riserLane.positions[1];
            return pipe.m_start.y;
        };
        double b = hasLeft ? baseOf(left) : (hasRight ? baseOf(right) : 0.0);

        Point3d at;
        bool ontoRiser = false;
        ObjectId into;
        // Where the valve sits on the riser instead of in a single side pipe.
        const bool swiss = trade == CSgFiler::kSanitary && document->useSwissVariants();
        // Whether the piece cut off joins the section and run of its pipe.
        bool registerSplit = true;
        if (hasLeft && hasRight) {
            // 4. Both: a branch in the riser's middle gets an offset loop.
            const double y = left.m_start.y;
            // Strictly between the riser's ends. A branch level with either end takes the other
            // path, where the valve sits on the riser itself.
            if (y > riser.m_start.y && y < riser.m_end.y) {
                double o = 70 * unit;
                if ((trade == CSgFiler::kHeating && medium == 2) ||
                    (trade == CSgFiler::kSanitary &&
                     (medium == 32 || (medium == 8 && chain.name == "Kellerverteiler" &&
                                       isBeforeMainManifold(chain, link)))))
                    o = -o;
                const Point3d w(riser.m_start.x, y, 0);
                // With unit = 1, a riser at x = 1000 and a branch at y = 500, the side pipes are
                // pulled to x = 1250, a short line climbs from there to y = 570, and another
                // returns to the riser at (1000, 570). The valve goes to the middle of that
                // return, (1125, 570). With a negative offset the return runs at y = 430.
                const Point3d corner(w.x + 250 * unit, y + o, 0);
                addLineOnLayer(Point3d(w.x + 250 * unit, y, 0), corner, riserLane.layerId);
                const ObjectId back =
                    addLineOnLayer(corner, Point3d(w.x, y + o, 0), riserLane.layerId);
                setEntityValue(back, cell.getPos().storey);
                for (tLineSeg* pipe : {&left, &right}) {
                    // A reference to whichever end lies nearer the riser, so the new x lands in
                    // the pipe itself before it is written back.
                    Point3d& end = pipe->m_start.distanceTo(w) < pipe->m_end.distanceTo(w)
                                       ? pipe->m_start
                                       : pipe->m_end;
                    end.x = w.x + 250 * unit;
                    pipe->Write();
                }
                // The loop is complete at this point and stays even when the strand has no valve.
                if (!drawn)
                    continue;
                at = Point3d(w.x + 125 * unit, y + o, 0);
                into = back;
            } else {
                if (!drawn)
                    continue;
                ontoRiser = true;
                // When the riser ends at or below the branch level, the valve hangs d below its
                // top: with d = 55.34 and a top at 3000 it sits at 2944.66. Otherwise it stands d
                // above the branch level, or for heating d above the riser's foot plus the lane's
                // offset.
                if (riser.m_end.y <= b)
                    at = Point3d(riser.m_start.x, riser.m_end.y - d, 0);
                else if (trade == CSgFiler::kHeating)
                    at = Point3d(riser.m_start.x, riser.m_start.y + d + getLaneOffset(medium), 0);
                else
                    at = Point3d(riser.m_start.x, b + d, 0);
                fitLabelToSegment(riserLane, at, c, f);
                // A circulation valve does not cover the hot-water valve beside it.
                auto hot = valveBlocks.find({strand, SG::getMediumLane(16)});
                host::geom::Extents3d taken;
                // This finds a hot-water valve only if it is already in valveBlocks, so the
                // hot-water chain has to come before the circulation chain in the list.
                if (medium == 32 && hot != valveBlocks.end() &&
                    getBlockReferenceExtents(hot->second, taken) && contains(taken, at)) {
                    double width = c;
                    double shift = c;
                    // On a short riser a full step could leave too little room, so both the valve
                    // and the step shrink: c = 4.6875 gives a width of 3.52 and a shift of 2.81.
                    if (riser.m_end.y - riser.m_start.y < 300 * unit) {
                        f *= 0.75;
                        width = 0.75 * c;
                        shift = 0.6 * c;
                    }
                    // Moves towards the side where the riser continues: up if it reaches above the
                    // side pipe, down if not.
                    at.y += riser.m_end.y > left.m_start.y ? shift : -shift;
                    fitLabelToSegment(riserLane, at, width, f);
                }
            }
        } else if (hasLeft) {
            // 5. Only the left side pipe.
            if (!drawn || leftId == remembered[static_cast<std::size_t>(lane)])
                continue;
            if (swiss) {
                // The valve would stand above the branch, and the riser has no length left there.
                if (b >= riser.m_end.y)
                    continue;
                ontoRiser = true;
                at = Point3d(riser.m_start.x, b + d, 0);
                fitLabelToSegment(riserLane, at, c, f);
            } else if (trade != CSgFiler::kHeating ||
                       (left.m_start.y != riser.m_start.y && left.m_start.y != riser.m_end.y)) {
                // Only the drawn size shrinks. The distance d was computed with the factor 0.75
                // and stays as it is.
                if (trade == CSgFiler::kHeating)
                    f = 0.4;
                const Vector3d along = (left.m_end - left.m_start).normal();
                at = left.m_end - along * d;
                into = leftId;
                // For the remaining cases the piece gets neither the pipe's section nor a place in
                // its group.
                registerSplit = trade == CSgFiler::kHeating
                                    ? data.ValveType == 1 || data.ValveType == 2
                                    : medium == 32;
            } else {
                ontoRiser = true;
                double y = riser.m_end.y > left.m_start.y ? riser.m_start.y + d : riser.m_end.y - d;
                if (medium == 1)
                    y -= document->settings.HorTraceDist * unit;
                at = Point3d(riser.m_start.x, y, 0);
                fitLabelToSegment(riserLane, at, c, f);
            }
        } else if (hasRight) {
            // 6. Only the right side pipe.
            if (!drawn)
                continue;
            if (swiss) {
                b = baseOf(right);
                if (b >= riser.m_end.y)
                    continue;
                ontoRiser = true;
                at = Point3d(riser.m_start.x, b + d, 0);
                fitLabelToSegment(riserLane, at, c, f);
            } else {
                const Vector3d along = (right.m_end - right.m_start).normal();
                // Measured from the main lane's riser rather than this medium's own, so horizontal
                // right-hand pipes of different media get their valves at the same x.
                at = Point3d(mainRiser.m_start.x, right.m_start.y, 0) + along * d;
                into = rightId;
                registerSplit = false;
            }
        } else {
            continue;
        }

        // 7. The valve, set into its pipe.
        const double rotation = ontoRiser ? a + std::numbers::pi / 2 : a;
        const ObjectId pipe = ontoRiser ? riserLane.run.front().m_id : into;
        const ObjectId definition = getSymbolBlock(block, false);
        if (definition.isNull())
            continue;
        // The valve is drawn c wide (times the fit), whatever size its block is drawn in.
        const double k = scaleToWidth(definition, c / 0.75 * f, halfSymbolScale.sx * f);
        const host::geom::Scale3d scale{k, k, k};
        const ObjectId valve = TarvexInsert(definition, at, rotation, scale, Vector3d::kZAxis,
                                            getSymbolLayer(medium, false, 0));
        if (valve.isNull())
            continue;
        // Recorded before the pipe is cut, so the valve is known to later chains and to
        // assignRiserSections even if the cut does not succeed.
        valveBlocks[{strand, lane}] = valve;
        // The heating's flow and return valves of a strand work as one pair.
        if (trade == CSgFiler::kHeating && medium == 2 &&
            (data.ValveType == 1 || data.ValveType == 2)) {
            // The pair forms only when the medium 1 valve is already recorded, so that chain must
            // come first. A connecting line is drawn for valve type 2 alone.
            auto flow = valveBlocks.find({strand, SG::getMediumLane(1)});
            if (flow != valveBlocks.end())
                connectEntities(flow->second, valve, nullptr, data.ValveType == 2);
        }
        ObjectId piece;
        // When the cut fails the valve stays in the drawing, and the pipe runs on uncut.
        if (pipe.isNull() || !insertBlockIntoPipe(valve, pipe, piece))
            continue;
        if (registerSplit)
            registerPipeSplit(pipe, piece);
        if (ontoRiser) {
            addCreatedId(piece);
        } else if (into == leftId) {
            // The old id keeps the outer part of the pipe and is the one to remember; the cell
            // moves on to the piece beside the riser.
            remembered[static_cast<std::size_t>(lane)] = leftId;
            leftId = piece;
        } else if (into == rightId) {
            // The new piece takes the part at the riser.
            tLineSeg oldLine;
            tLineSeg newLine;
            if (oldLine.Read(rightId) && newLine.Read(piece)) {
                // Only the end points change hands, the ids stay. A right pipe from 1000 to 2000
                // with a valve from 1055 to 1060 leaves the old id with 1060 to 2000 and the new
                // piece with 1000 to 1055. The old id thus still names the far part, which another
                // strand may hold as its left side.
                std::swap(oldLine.m_start, newLine.m_start);
                std::swap(oldLine.m_end, newLine.m_end);
                oldLine.Write();
                newLine.Write();
            }
            if ((trade == CSgFiler::kSanitary && medium == 32) ||
                (trade == CSgFiler::kHeating && (data.ValveType == 1 || data.ValveType == 2)))
                recordSectionDims(medium, data.Section, piece);
            remembered[static_cast<std::size_t>(lane)] = rightId;
            rightId = piece;
        }
    }
}

// Runs after the valves are set, because it reads both valveBlocks and the groups that the pipe
// splits have extended. For each riser it collects the drawn pieces from bottom to top, merges the
// stub at a valve, assigns the pieces to storeys, and then writes their lengths and sections.
void CSgDrawing::assignRiserSections()
{
    CConnEngine::getInstance()->indexDrawingPoints();
    for (int j : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(j);
        // The storeys the hot-water riser spans, and its drawn length per storey (metres): the
        // circulation beside it keeps to that range and takes those lengths when it has none.
        std::pair<int, int> hotRange{-1, -1};
        std::vector<double> hotLength(static_cast<std::size_t>(storeyCount), 0.0);
        // The order of the lanes matters: the hot-water range and lengths must be filled before
        // the circulation lane reads them.
        for (int lane = 0; lane < 3; ++lane) {
            const SG::tStrangLane& riser = data.lanes[lane];
            if (riser.medium == 0 || riser.run.empty())
                continue;
            const int group = findEntityGroup(riser.run.front().m_id);
            if (group < 0)
                continue;
            std::vector<tLineSeg> lines;
            for (const ObjectId& id : entityGroups[static_cast<std::size_t>(group)]) {
                tLineSeg line;
                if (!line.Read(id))
                    continue;
                // Turned in the local copy only. Sorting and the height differences below need
                // each line to run upwards.
                if (line.m_start.y > line.m_end.y)
                    line.Reverse();
                lines.push_back(line);
            }
            std::sort(lines.begin(), lines.end(), [](const tLineSeg& a, const tLineSeg& b) {
                return a.m_start.y < b.m_start.y;
            });

            // A valve with two points set into the riser leaves a short stub: it goes to the
            // longer neighbour.
            auto valve = valveBlocks.find({j, lane});
            if (valve != valveBlocks.end()) {
                ConnTypes::AttrArray points;
                CConnEngine::getInstance()->getConnections(valve->second, 1024, true, points);
                if (points.size() == 2)
                    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                        tLineSeg& lower = lines[i];
                        tLineSeg& upper = lines[i + 1];
                        auto meets = [&](const Point3d& p) {
                            return p.isEqualTo(points[0].position, tolerance) ||
                                   p.isEqualTo(points[1].position, tolerance);
                        };
                        if (!meets(lower.m_end) || !meets(upper.m_start))
                            continue;
                        const double shorter = std::min(lower.m_end.y - lower.m_start.y,
                                                        upper.m_end.y - upper.m_start.y);
                        if (shorter >= 200 * unit)
                            continue;
                        // With unit = 1, a lower line from 0 to 2800 and an upper one from 2850 to
                        // 2950 leave a stub of 100, below the limit of 200. The lower line then
                        // counts as 0 to 2950 and the stub drops out of the list. The drawn lines
                        // do not change, and on a tie the lower one wins.
                        tLineSeg& longer =
                            lower.m_end.y - lower.m_start.y >= upper.m_end.y - upper.m_start.y
                                ? lower
                                : upper;
                        longer.m_start.y = lower.m_start.y;
                        longer.m_end.y = upper.m_end.y;
                        lines.erase(lines.begin() +
                                    static_cast<std::ptrdiff_t>(&longer == &lower ? i + 1 : i));
                        // Leaving the loop is required, since the erase invalidates the references
                        // to the two lines.
                        break;
                    }
            }

            // The storeys a line spans decide the piece it becomes: a storey's own piece, or
            // the piece that crosses from it into the next storey.
            struct Piece {
                tLineSeg line;
                ObjectId secondHalf;
                SG::tSection section;
                bool used = false;
                int from = 0;
                int to = 0;
            };
            std::vector<std::array<Piece, 2>> storeys(static_cast<std::size_t>(storeyCount));
            // Searches from the top for the highest storey whose base is not above y. With bases
            // at 0, 2800 and 5600, y = 3000 gives storey 1; anything below the lowest base also
            // falls to storey 0.
            auto storeyOf = [&](double y) {
                for (int i = storeyCount - 1; i >= 0; --i)
                    if (y >= document->getStorey(i).runtime[kBaseLevel] - tolerance.equalPoint())
                        return i;
                return 0;
            };
            const bool circulation = riser.medium == 32;
            for (const tLineSeg& line : lines) {
                // A line from 3000 to 5000 with those bases starts and ends in storey 1 and
                // becomes its own piece; one from 3000 to 6000 becomes the piece crossing from
                // storey 1 into storey 2.
                int low = storeyOf(line.m_start.y + tolerance.equalPoint());
                int high = storeyOf(line.m_end.y - tolerance.equalPoint());
                if (circulation && hotRange.first >= 0) {
                    // Clamping both ends to the hot-water range can turn a crossing circulation
                    // line into a single-storey one.
                    low = std::clamp(low, hotRange.first, hotRange.second);
                    high = std::clamp(high, hotRange.first, hotRange.second);
                }
                if (low == high) {
                    // Lines wholly inside the lowest or the top storey become no piece and get no
                    // section here; the lowest may still get a tiny value.
                    if (low == 0) {
                        if (document->getStorey(0).strands[j].Section.Length > 0)
                            writeTinyComponentValue(riser.medium, line.m_id);
                        continue;
                    }
                    if (low == storeyCount - 1)
                        continue;
                    storeys[static_cast<std::size_t>(low)][0] = {line, {}, {}, true, low, low};
                } else {
                    storeys[static_cast<std::size_t>(low)][1] = {line, {}, {}, true, low, high};
                }
            }
            // The hot-water lines' length per storey, for circulation without lengths.
            for (int i = 0; i < storeyCount; ++i) {
                std::array<Piece, 2>& pieces = storeys[static_cast<std::size_t>(i)];
                const SG::tStorey& row = document->getStorey(i);
                const double height = std::abs(row.Height) * unit;
                Piece& crossing = pieces[1];
                // A long crossing piece in a storey without its own piece serves both storeys:
                // it is cut in the middle, each half carrying half the length.
                // The piece may have taken a valve's stub: its extent then reaches past the
                // valve, while the line itself stops at it. The cut is made in the drawn line,
                // else the first half would be redrawn through the valve.
                tLineSeg drawn;
                // For a storey 2800 high, a crossing piece of 1400 or more is cut, provided the
                // storey has no piece of its own.
                if (!pieces[0].used && crossing.used && !crossing.line.m_id.isNull() &&
                    crossing.line.m_end.y - crossing.line.m_start.y >= height / 2 &&
                    drawn.Read(crossing.line.m_id)) {
                    if (drawn.m_start.y > drawn.m_end.y)
                        drawn.Reverse();
                    const Point3d middle = drawn.m_start + (drawn.m_end - drawn.m_start) / 2;
                    ObjectId layer;
                    if (host::db::ObjectPtr<host::db::Entity> entity(crossing.line.m_id); entity)
                        layer = entity->layerId();
                    crossing.secondHalf = addLineOnLayer(middle, drawn.m_end, layer);
                    if (!crossing.secondHalf.isNull()) {
                        tLineSeg firstHalf = drawn;
                        firstHalf.m_end = middle;
                        // The second half joins the group only once the first has really been
                        // shortened.
                        if (firstHalf.Write()) {
                            auto& members = entityGroups[static_cast<std::size_t>(group)];
                            auto at = std::find(members.begin(), members.end(), firstHalf.m_id);
                            members.insert(at == members.end() ? at : at + 1, crossing.secondHalf);
                            entityGroupOf[crossing.secondHalf] = group;
                        }
                    }
                }
                for (Piece& piece : pieces) {
                    if (!piece.used || piece.line.m_id.isNull())
                        continue;
                    for (int k = piece.from; k <= piece.to && k < storeyCount; ++k) {
                        const SG::tSection& own = document->getStorey(k).strands[j].Section;
                        // The first storey's section is the starting point and the following ones
                        // are added, so a crossing piece carries the sum of the storeys it spans.
                        if (k == piece.from)
                            piece.section = own;
                        else
                            piece.section.accumulate(own);
                    }
                    const double drawnLength =
                        piece.line.m_start.distanceTo(piece.line.m_end) * metreFactor;
                    if (riser.medium == 16) {
                        // The drawn length is spread evenly: 4 m across storeys 1 and 2 adds 2 m
                        // to each.
                        for (int k = piece.from; k <= piece.to; ++k)
                            hotLength[static_cast<std::size_t>(k)] +=
                                drawnLength / (piece.to - piece.from + 1);
                        hotRange.first =
                            hotRange.first < 0 ? piece.from : std::min(hotRange.first, piece.from);
                        hotRange.second = std::max(hotRange.second, piece.to);
                    } else if (circulation && piece.section.Length <= 0) {
                        for (int k = piece.from; k <= piece.to; ++k)
                            piece.section.Length += hotLength[static_cast<std::size_t>(k)];
                    }
                    if (!piece.secondHalf.isNull()) {
                        SG::tSection half = piece.section;
                        // Both halves get the same section with half the length, so together they
                        // still add up to the whole piece.
                        half.Length /= 2;
                        for (const ObjectId& id : {piece.line.m_id, piece.secondHalf}) {
                            writeComponentValue(riser.medium, half.Length, id);
                            recordSection(riser.medium, half, id, false);
                        }
                        continue;
                    }
                    writeComponentValue(riser.medium, piece.section.Length, piece.line.m_id);
                    recordSection(riser.medium, piece.section, piece.line.m_id, false);
                }
            }
        }
    }
}
