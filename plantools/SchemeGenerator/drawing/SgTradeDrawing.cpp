// What the heating, gas and sewerage drawings share: their risers and the check for a second
// supplier on one strand.
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <cfloat>

using host::db::ObjectId;

// Looks at the start of the first piece and the end of the last, which together bound the riser.
// The emptiness test must come first, since front and back need at least one piece.
bool CSgDrawing::hasRealRiser(const SG::tStrangLane& lane)
{
    if (lane.medium == 0 || lane.run.empty())
        return false;
    // A reset lane spans every y; an untouched end keeps its reset value.
    return lane.run.front().m_start.y != DBL_MAX && lane.run.back().m_end.y != DBL_MIN &&
           lane.run.back().m_end.y != -DBL_MAX;
}

// Draws the run, stores the new ids in it, and returns the first one, or a null id if there is no
// real riser. Valve placement later reads the riser through those stored ids, so this has to run
// before it.
ObjectId CSgDrawing::drawTradeRiser(SG::tStrangLane& lane)
{
    if (!hasRealRiser(lane))
        return {};
    // The riser's pieces between the gaps its branches left form one run.
    ObjectId first;
    ObjectId previous;
    for (tLineSeg& segment : lane.run) {
        segment.m_end.x = segment.m_start.x;
        schemeExtents.widenY(segment.m_start.y - 20 * unit);
        schemeExtents.widenY(segment.m_end.y);
        segment.m_id = addLineOnLayer(segment.m_start, segment.m_end, lane.layerId);
        // A piece that could not be drawn is passed over, and the next one links to the last piece
        // that was.
        if (segment.m_id.isNull())
            continue;
        addCreatedId(segment.m_id);
        // The first drawn piece opens the group; later ones join it behind their predecessor, as
        // if they had been cut from it.
        if (previous.isNull())
            registerEntityGroup(segment.m_id);
        else
            registerPipeSplit(previous, segment.m_id);
        recordSectionDims(lane.medium, document->settings.StrangMaterial, segment.m_id);
        previous = segment.m_id;
        if (first.isNull())
            first = segment.m_id;
    }
    return first;
}

// Returns true when the strand is free and leaves the message alone in that case. The symbol
// itself must not be in the list, because it would match its own strand.
bool CSgDrawing::checkDuplicateOnStrand(const std::vector<SG::tSymbol*>& list,
                                        const SG::tSymbol& symbol, CString& message) const
{
    for (const SG::tSymbol* other : list)
        if (other->drawState.pos.strand == symbol.drawState.pos.strand) {
            message = plantools::app::translate("Doppeltes Symbol an einem Strang.");
            return false;
        }
    return true;
}

// Gives an empty string when the layer record cannot be opened.
CString layerNameOf(const ObjectId& layer)
{
    host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer);
    return record ? CString(record->name().c_str()) : CString();
}

// Entities already on another layer keep it, and ids that cannot be opened are skipped.
void CSgDrawing::moveFromLayerZero(const std::vector<ObjectId>& ids, const ObjectId& layer)
{
    for (const ObjectId& id : ids)
        if (host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
            entity && entity->layer() == "0")
            entity->setLayer(layer);
}

void CSgDrawing::addStrandSideChains(std::initializer_list<int> laneMedia)
{
    for (int strand : drawnStrands) {
        std::vector<SG::tStrangSide*> sides;
        collectStrandSides(strand, sides);
        // An empty list means the medium of the strand's first lane, chosen anew for each strand.
        const std::vector<int> chainMedia =
            laneMedia.size() ? std::vector<int>(laneMedia)
                             : std::vector<int>{document->strangData(strand).lanes[0].medium};
        for (SG::tStrangSide* side : sides)
            for (int medium : chainMedia) {
                auto chain = buildSideChain(*side, medium, true, false, false, false, nullptr);
                if (chain)
                    addExtraChain(chain, CString(), true);
            }
    }
}

// Changes only the lane data, so it has to run before the risers are drawn. Start and end get the
// same x, which keeps the piece upright: an axis at 1000 with an offset of 50 puts both at 1050.
void CSgDrawing::placeRisersOnAxes(std::initializer_list<int> lanes)
{
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        for (int medium : lanes) {
            SG::tStrangLane& lane = data.getLane(medium);
            if (lane.run.empty())
                continue;
            const double x = data.axisX[0] + getRiserLaneOffset(strand, medium);
            lane.run.front().m_start.x = lane.run.front().m_end.x = x;
        }
    }
}
