// Places relative to strands and storeys: the offsets of parallel risers, the levels of
// horizontal branches, the transition fitting between two pipe sections, the jogs where two
// branches leave a riser at one height, and the row of strand labels above the scheme.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/Text.h"
#include "platform/mfc/CException.h"

#include <cmath>
#include <memory>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Gives the sideways distance of a medium's riser from the first medium's riser in the same
// strand. The first medium and medium 2 are answered before strandData is checked, so for those
// two the strand index plays no part. For the others an index out of range throws.
double CSgDrawing::getRiserLaneOffset(int strandData, int medium) const
{
    if (media.empty())
        AfxThrowInvalidArgException();
    if (medium == media[0])
        return 0;
    if (medium == 2)
        return document->settings.heatingLayoutDist * unit;
    if (strandData < 0 || strandData >= document->getStrangCount())
        AfxThrowInvalidArgException();
    // Only the media a strand carries take a lane: the risers are packed towards the first.
    const SG::tStrangData& data = document->strangData(strandData);
    auto carries = [&](std::size_t i) { return i < media.size() && data.isLaneInUse(media[i]); };
    const double step = document->settings.TraceDistTW * unit;
    if (media.size() > 1 && medium == media[1] && carries(0))
        return step;
    // The third medium moves out one step for each earlier medium the strand carries: with both
    // present it sits at two steps, with only one of them at one step, and with neither it takes
    // the place of the first riser at 0.
    if (media.size() > 2 && medium == media[2])
        return step * ((carries(0) ? 1 : 0) + (carries(1) ? 1 : 0));
    // With three media, the second one arrives here when the strand lacks the first, and takes the
    // free place at 0.
    if (media.size() == 3)
        return 0;
    AfxThrowInvalidArgException();
}

// Uses the positions stored in the record for the branch itself. Storey and strand are still
// needed, because the level also depends on the same strand in the storeys above and below.
double CSgDrawing::getBranchLevel(int storey, int strand, const SG::tStrang& record,
                                  int medium) const
{
    return getBranchLevelAt(storey, strand, record.PipesPos[0], record.PipesPos[1], medium);
}

// Turns the position pair (p, q) into a drawing height. p chooses between the lower (0) and upper
// (1) end of the storey, q between the floor level and the top level as reference. The result lies
// 25 units under that reference. Where a neighbouring storey's branch would land on the same
// height, one of the two is moved by 200 units. A storey out of range throws.
double CSgDrawing::getBranchLevelAt(int storey, int strand, int p, int q, int medium) const
{
    const int count = document->getStoreyCount();
    if (storey < 0 || storey >= count)
        AfxThrowInvalidArgException();
    auto level = [&](int i, int which) { return document->storey(i).runtime[which]; };
    // The pipe positions of the same strand in a neighbouring storey; (-1, -1) when it has none.
    auto positions = [&](int i, int p, int q) {
        // Storeys beyond the first or last count as no match, so callers can ask for a neighbour
        // without checking that it exists.
        if (i < 0 || i >= count)
            return false;
        const SG::tStorey& row = document->storey(i);
        if (strand < 0 || strand >= row.strands.GetSize())
            return false;
        return row.strands[strand].PipesPos[0] == p && row.strands[strand].PipesPos[1] == q;
    };
    const double d = 25 * unit;
    const bool top = storey == count - 1;
    // Medium 128 is placed as (0, 0) whatever positions are passed in.
    if (p == 0 || medium == 128) {
        // A branch at (1, 0) in the storey below hangs under this same floor, so this one is
        // raised to keep them apart. With unit 1 and a floor at 3000, the lower storey's branch
        // lies at 2975 and this one at 3175.
        if (q == 0 || medium == 128)
            return level(storey, kFloorLevel) - d +
                   (storey > 0 && positions(storey - 1, 1, 0) ? 200 * unit : 0.0);
        // Refers to the top of the storey below; the lowest storey has none and uses its own base
        // level.
        if (q == 1)
            return storey == 0 ? level(0, kBaseLevel) - d : level(storey - 1, kTopLevel) - d;
        return 0;
    }
    if (p == 1) {
        // Refers to the floor of the storey above. The top storey has no such floor, so its branch
        // goes 350 - 25 = 325 units above its own top level.
        if (q == 0)
            return top ? level(storey, kTopLevel) + 350 * unit - d
                       : level(storey + 1, kFloorLevel) - d;
        // The counterpart of the (0, 0) case: a (0, 1) branch in the storey above refers to this
        // same top level, so this one is lowered. With unit 1 and a top at 2700, the upper
        // storey's branch lies at 2675 and this one at 2475.
        if (q == 1)
            return level(storey, kTopLevel) - d -
                   (!top && positions(storey + 1, 0, 1) ? 200 * unit : 0.0);
    }
    return 0;
}

// Places a fitting on the second pipe, near the end that faces the first, when the two sections
// differ in material or dimension. Returns a null id when no fitting is needed or it can't be
// placed. One of the pipes may lack a recorded section; a default section then takes its part in
// the comparison.
ObjectId CSgDrawing::insertTransitionFitting(const ObjectId& first, const ObjectId& second)
{
    const tDrawnSection* a = findDrawnSection(first);
    const tDrawnSection* b = findDrawnSection(second);
    if (!a && !b)
        return {};
    const tDrawnSection none;
    const tDrawnSection& sa = a ? *a : none;
    const tDrawnSection& sb = b ? *b : none;
    const int medium = a ? sa.medium : sb.medium;
    // Resolves the default first, so that a section using the default material equals one that
    // names the same material explicitly.
    auto material = [&](const SG::tSection& s) {
        return s.UseDefaultMat ? document->settings.MatIndStarr : s.MatInd;
    };
    // A medium without a section lane has no dimension to compare; both sides then give 0 and the
    // material alone decides.
    const int lane = SG::getSectionLane(medium);
    auto dimension = [&](const SG::tSection& s) { return lane < 0 ? 0 : s.Dim[lane]; };
    if (material(sa.section) == material(sb.section) &&
        dimension(sa.section) == dimension(sb.section))
        return {};
    const char* name = nullptr;
    switch (document->getTrade()) {
    case CSgFiler::kSanitary:
    case CSgFiler::kHeating:
    case CSgFiler::kSewerage:
        name = "H_426";
        break;
    case CSgFiler::kGas:
        name = "G_NWW";
        break;
    default:
        return {};
    }
    tLineSeg l1;
    tLineSeg l2;
    if (!l1.Read(first) || !l2.Read(second))
        return {};
    // The end of the second pipe nearer to the middle of the first is taken as the joint, so the
    // drawing direction of either line doesn't matter.
    const Point3d middle = l1.m_start + (l1.m_end - l1.m_start) * 0.5;
    const bool atStart = middle.distanceTo(l2.m_start) <= middle.distanceTo(l2.m_end);
    const double length = l2.m_start.distanceTo(l2.m_end);
    // Guards the division below, which needs a pipe of real length.
    if (length < 1e-12)
        return {};
    const Vector3d along = (l2.m_end - l2.m_start) / length;
    // The fitting sits 50 units in from the joint. On a pipe shorter than 100 units that point
    // would lie past the middle, so the middle is used: a pipe of 80 units gets it at 40.
    Point3d at = atStart ? l2.m_start + along * (50 * unit) : l2.m_end - along * (50 * unit);
    if (length < 100 * unit)
        at = l2.m_start + (l2.m_end - l2.m_start) * 0.5;
    // A circulation line leaving a section without data into a short piece needs none.
    if (a && sa.medium == 32 && !b && length < 150 * unit)
        return {};
    const double rotation = std::atan2(along.y, along.x);
    const double factor = halfSymbolScale.sx * 0.5;
    const CString layer = getSymbolLayer(a ? sa.medium : 0, true, 0);
    const ObjectId block = getSymbolBlock(name, false);
    if (block.isNull())
        return {};
    const ObjectId fitting =
        TarvexInsert(block, at, rotation, {factor, factor, factor}, Vector3d::kZAxis, layer);
    if (fitting.isNull())
        return {};
    ObjectId piece;
    if (CConnEngine::getInstance()->insertBlockIntoPipe(fitting, second, piece) &&
        !piece.isNull() && atStart) {
        // The line keeps its id for the piece beyond the fitting.
        tLineSeg kept;
        tLineSeg cut;
        // Both lines must be read before either is written, since they exchange end points. If one
        // can't be read, both keep their geometry.
        if (kept.Read(second) && cut.Read(piece)) {
            std::swap(kept.m_start, cut.m_start);
            std::swap(kept.m_end, cut.m_end);
            kept.Write();
            cut.Write();
        }
    }
    return fitting;
}

// Where a left and a right branch meet a riser at the same height, draws a small detour beside the
// riser and moves branch ends onto it. Connection mode 0 moves both branches, a lower mode number
// than 2 otherwise only the right one, and from 2 upwards nothing is drawn.
void CSgDrawing::drawRiserJogs()
{
    if (document->settings.StrangConnMode >= 2)
        return;
    const bool mark = !drawnSections.empty() || document->useSwissVariants();
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        for (SG::tStrangLane& lane : data.lanes) {
            if (lane.medium == 0 || lane.run.empty())
                continue;
            const tLineSeg riser = lane.getRun();
            const double low = std::min(riser.m_start.y, riser.m_end.y);
            const double high = std::max(riser.m_start.y, riser.m_end.y);
            for (int l = 0; l < storeyCount; ++l) {
                SG::tStrang& cell = document->getStrang(l, strand);
                auto branch = [&](int side, tLineSeg& line) {
                    // The key contains the address of the cell's side, so the strand cells must
                    // stay in place in memory from the time the pipes are recorded until this
                    // lookup.
                    const auto found =
                        sidePipes.find({&cell.sides[side], SG::getMediumLane(lane.medium)});
                    if (found == sidePipes.end())
                        return false;
                    // The jog bends the strand's own branch line; a finished chain's pipe (the
                    // second id) joins the riser through its strand valve and stays put.
                    return line.Read(found->second[0]) && line.m_start.y > low &&
                           line.m_start.y < high;
                };
                tLineSeg left;
                tLineSeg right;
                if (!branch(0, left) || !branch(1, right))
                    continue;
                const double h0 = left.m_start.y;
                if (std::abs(h0 - right.m_start.y) > tolerance.equalPoint())
                    continue;
                const int p = cell.PipesPos[0];
                // e is the direction of the jog: 1 upwards, -1 downwards. For p == 2 the medium
                // decides, so that medium 8 turns up while 16 and 32 turn down.
                int e = 0;
                if (p == 0 || lane.medium == 128)
                    e = 1;
                else if (p == 1)
                    e = -1;
                else if (p == 2)
                    e = lane.medium == 8 ? 1 : (lane.medium >= 16 ? -1 : 0);
                // P is the shared connection point on the riser and A the corner of the jog. With
                // unit 1, P at (1000, 2975) and e = 1, A is (1070, 3045): one line rises from
                // (1070, 2975) to A, the other runs back to the riser at (1000, 3045).
                const Point3d P(riser.m_start.x, h0, 0);
                const Point3d A(P.x + 70 * unit, P.y + e * 70 * unit, 0);
                const ObjectId up = addLineOnLayer(Point3d(A.x, P.y, 0), A, lane.layerId);
                const ObjectId across = addLineOnLayer(A, Point3d(P.x, A.y, 0), lane.layerId);
                setEntityValue(across, l);
                if (mark) {
                    writeTinyComponentValue(lane.medium, up);
                    writeTinyComponentValue(lane.medium, across);
                }
                // Only x changes, so the branch keeps its height and ends at the foot of the jog.
                // The nearer end is picked because a branch may be drawn in either direction.
                auto moveEndAtRiser = [&](tLineSeg& line) {
                    Point3d& end = line.m_start.distanceTo(P) <= line.m_end.distanceTo(P)
                                       ? line.m_start
                                       : line.m_end;
                    end.x = A.x;
                    line.Write();
                };
                // With both branches moved, nothing of this pair meets the riser at h0 any more,
                // so that level is dropped from the lane and the height of the jog's return line
                // is registered instead.
                if (document->settings.StrangConnMode == 0) {
                    moveEndAtRiser(left);
                    auto& levels = lane.positions;
                    levels.erase(std::remove_if(levels.begin(), levels.end(),
                                                [&](double y) { return std::abs(y - h0) < 1e-9; }),
                                 levels.end());
                    addRiserLevel(&cell, lane.medium, A.y);
                }
                moveEndAtRiser(right);
            }
        }
    }
}

// Writes one label per drawn strand in a row above the scheme, as a block with attributes or, if
// the block can't be loaded, as plain text. The language switched at the start is reset at the
// end, so an early return in between would leave the print language active.
void CSgDrawing::drawStrangLabels()
{
    // Labels are texts on the drawing: written in the print language.
    auto& translation = basekit::CTranslationManager::GetInstance();
    const CString print = translation.GetActualPrintLanguage();
    const bool switched = !print.IsEmpty() && print != translation.GetLanguage();
    if (switched)
        translation.SetLanguage(print);
    const ObjectId layerId = getTextLayer();
    CString layer;
    if (host::db::ObjectPtr<host::db::SymbolTableRecord> record(layerId); record)
        layer = record->name().c_str();
    const ObjectId block = BlockDefLoad(document->getStrangLabelPath());
    Extents3d content;
    const bool measured = !block.isNull() && getBlockContentExtents(block, content);
    // Taken once before the loop: the labels enlarge the extents, and reading them again for each
    // strand would make the row climb.
    const double y = schemeExtents.extents.maxPoint().y + 100 * unit;
    for (int d : drawnStrands) {
        const SG::tStrangData& data = document->strangData(d);
        double x = (data.axisX[0] + data.axisX[1]) / 2;
        if (!block.isNull()) {
            // Moves the insertion point left by half the scaled width, which centres a block whose
            // content starts at its insertion point. A content width of 40 at scale 10 gives a
            // shift of 200.
            if (measured)
                x -= (content.maxPoint().x - content.minPoint().x) / 2 * symbolScale.sx;
            const ObjectId label =
                TarvexInsert(block, Point3d(x, y, 0), 0.0, symbolScale, Vector3d::kZAxis, layer);
            Extents3d box;
            if (getBlockReferenceExtents(label, box))
                schemeExtents.extents.addExt(box);
            CString number;
            // Strand indices count from 0, the printed numbers from 1.
            number.Format("%d", d + 1);
            setAttributeText(label, "NR", number.str());
            setAttributeText(label, "NAME", data.Name.str());
            if (document->getTrade() == CSgFiler::kHeating) {
                setAttributeText(label, "VLT", plantools::app::doubleToString(data.VLTemp).str());
                setAttributeText(label, "RLT", plantools::app::doubleToString(data.RLTemp).str());
            }
            continue;
        }
        auto text = std::make_unique<host::db::Text>();
        text->setHeight(2.5 * symbolScale.sy);
        (void)text->setLineWeight(plantools::app::roundUpToLineWeight(2.5));
        text->setTextString(data.Name.str());
        text->setPosition(Point3d(x, y, 0));
        text->setHorizontalMode(host::db::TextHorzMode::Center);
        // Once the horizontal mode is centred, the text is placed by its alignment point, so
        // setting the position alone would not be enough.
        text->setAlignmentPoint(Point3d(x, y, 0));
        text->setLayer(layerId);
        // Measured in the drawing, where its style is known.
        const ObjectId added = ObjektEinfuegen(text.release());
        if (host::db::ObjectPtr<host::db::Entity> placed(added); placed)
            if (auto box = placed->getGeomExtents())
                schemeExtents.extents.addExt(*box);
    }
    if (switched)
        translation.ResetLanguage();
}
