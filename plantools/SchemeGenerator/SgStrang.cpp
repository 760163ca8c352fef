// Strand cells, storeys, strand data and lanes, settings and the scheme extents record.
#include "plantools/SchemeGenerator/SgStrang.h"

#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cfloat>

namespace SG {

// With value and follower both 1, v = 2 gives 2 and 1: the follower remembers the last plain
// state. tStrang::setPipesPos relies on this for its temperature-optimised routing.
void setTriState(std::int32_t& value, std::int32_t& follower, int v)
{
    value = v;
    if (v == -1 || v == 0 || v == 1)
        follower = v;
}

tStrang::tStrang()
{
    for (int i = 0; i < 2; ++i) {
        sides[i].side = i;
        sides[i].direction = static_cast<std::int16_t>(getSideDirection(i));
    }
}

// The position is read from the two back pointers on each call, so it follows any renumbering of
// storeys or strands. Each half becomes -1 on its own when its pointer is missing.
tStrangPos tStrang::getPos() const
{
    tStrangPos pos;
    pos.storey = storey ? storey->index : -1;
    pos.strand = strangData ? strangData->strandIndex : -1;
    return pos;
}

tSymbol* tStrang::findSymbolOfType(int type)
{
    if (tSymbol* symbol = sides[0].findSymbol(type))
        return symbol;
    return sides[1].findSymbol(type);
}

void tStrangLane::reset()
{
    medium = 0;
    value8 = 0;
    layerId = host::db::ObjectId();
    point = host::geom::Point3d();
    value = 0;
    // One segment spanning every y, so the first positions added shrink it to the real run.
    run.assign(1, tLineSeg(host::geom::Point3d(DBL_MAX, DBL_MAX, 0),
                           host::geom::Point3d(DBL_MAX, -DBL_MAX, 0)));
    positions.clear();
}

// After reset(), adding 300 sets both ends of the run to 300, and adding 100 then moves the start
// down, giving 100 to 300. Only y is handled here; x keeps the value it had.
void tStrangLane::addPosition(double y)
{
    // Only the outer ends move, so gaps already cut inside the run survive.
    if (!run.empty()) {
        if (y < run.front().m_start.y)
            run.front().m_start.y = y;
        if (y > run.back().m_end.y)
            run.back().m_end.y = y;
    }
    auto it = std::lower_bound(positions.begin(), positions.end(), y);
    // The comparison is exact, so two levels that differ by a rounding error are both kept.
    if (it == positions.end() || *it != y)
        positions.insert(it, y);
}

// Splits the segment that holds the midpoint of a and b, which may come in either order. A run of
// 0 to 1000 cut at 400 and 500 becomes 0 to 400 and 500 to 1000. A midpoint outside every segment
// changes nothing.
void tStrangLane::cutGap(double a, double b)
{
    const double mid = (a + b) / 2;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i].m_start.y < mid && run[i].m_end.y > mid) {
            // The upper part is a copy of the whole segment, so it keeps the x values and the m_id
            // of the original.
            tLineSeg upper = run[i];
            upper.m_start.y = std::max(a, b);
            run[i].m_end.y = std::min(a, b);
            run.insert(run.begin() + static_cast<std::ptrdiff_t>(i) + 1, upper);
            return;
        }
    }
}

// Spans from the start of the first segment to the end of the last, as if there were no gaps. Use
// `run` itself where the gaps matter.
tLineSeg tStrangLane::getRun() const
{
    if (run.empty())
        return tLineSeg();
    return tLineSeg(run.front().m_start, run.back().m_end);
}

int getMediumLane(int mediumBit)
{
    // The bit 0x400 is ignored, so 0x402 falls into lane 1 like 0x2. A combination such as 0x30
    // matches no case and goes to lane 0, and the result is always a valid index into `lanes`.
    switch (mediumBit & ~0x400) {
    case 0x2:
    case 0x10:
        return 1;
    case 0x20:
        return 2;
    default:
        return 0;
    }
}

tStrangData::tStrangData()
{
    resetStrangLanes(*this);
}

void tStrangData::initSanitaryStrangOptions()
{
    VentBlockName.Empty();
    Valves[0] = Valves[1] = Valves[2] = 1;
    MaxPipeType = 0;
    OutletNr = -1;
}

void tStrangData::initHeatingStrangOptions()
{
    SingleMixed = 0;
    VLTemp = 0;
    RLTemp = 0;
    Filter = 0;
    ValveType = 3;
    ControlValveType = 1;
    PumpMedium = 1;
}

// Clears only the runtime part; the options set for the strand remain. The cell list keeps its
// length with null entries, for which getCellOfStorey hands out its empty cell.
void resetStrangLanes(tStrangData& data)
{
    for (tStrangLane& lane : data.lanes)
        lane.reset();
    data.strandIndex = -1;
    data.axisX[0] = data.axisX[1] = 0;
    std::fill(data.cells.begin(), data.cells.end(), nullptr);
}

void getEntitiesExtents(const std::vector<host::db::ObjectId>& ids, host::geom::Extents3d& extents)
{
    extents = host::geom::Extents3d();
    for (const host::db::ObjectId& id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        if (auto box = entity->getGeomExtents(); box.ok())
            extents.addExt(*box);
    }
}

const tStrang* getCellOfStorey(const tStrangData& data, int storey)
{
    static const tStrang empty;
    if (storey < 0 || storey >= static_cast<int>(data.cells.size()) || !data.cells[storey])
        return &empty;
    return data.cells[storey];
}

void tSettings::reset()
{
    tSettings fresh;
    moveAssign(fresh);
    sheetValue = 0;
}

void tSettings::moveAssign(tSettings& other)
{
    if (&other == this)
        return;
    // The plain assignment below overwrites both sections, so they are parked in locals first and
    // moved in afterwards. `other` loses its sections' lists this way.
    tSection strang;
    tSection keller;
    strang.moveFrom(other.StrangMaterial);
    keller.moveFrom(other.KellerMaterial);
    *this = other;
    StrangMaterial.moveFrom(strang);
    KellerMaterial.moveFrom(keller);
}

int tSchemeExtents::toResbuf(RESBUFCLASS& list)
{
    list.Add(10, extents.minPoint());
    list.Add(10, extents.maxPoint());
    list.Add(300, handle.str());
    list.Add(290, pointFlag ? 1 : 0);
    list.Add(10, point);
    return 1;
}

int tSchemeExtents::fromResbuf(RESBUFCLASS& list)
{
    if (list.AtEnd())
        return 0;
    // Versioned records are read purely by position, so this order must match toResbuf.
    if (m_storedVersion > 0) {
        const host::geom::Point3d min = list.GetPoint();
        list.Next();
        const host::geom::Point3d max = list.GetPoint();
        list.Next();
        handle = list.GetString();
        list.Next();
        pointFlag = list.GetInt() ? 1 : 0;
        list.Next();
        point = list.GetPoint();
        list.Next();
        extents = host::geom::Extents3d(min, max);
        return 1;
    }
    // The older form: tagged items, the two corners required, the rest optional.
    if (list.CurrentCode() != 5009)
        return 0;
    const host::geom::Point3d min = list.GetPoint();
    list.Next();
    if (list.CurrentCode() != 5009)
        return 0;
    const host::geom::Point3d max = list.GetPoint();
    list.Next();
    extents = host::geom::Extents3d(min, max);
    // An optional item that is absent leaves its member as it was, so clear() beforehand if old
    // values must not remain.
    if (list.CurrentCode() == 5005) {
        handle = list.GetString();
        list.Next();
    }
    if (list.CurrentCode() == 5003) {
        pointFlag = list.GetInt() ? 1 : 0;
        list.Next();
    }
    if (list.CurrentCode() == 5009) {
        point = list.GetPoint();
        list.Next();
    }
    return 1;
}

void tSchemeExtents::clear()
{
    extents = host::geom::Extents3d();
    handle.Empty();
    pointFlag = 0;
    point = host::geom::Point3d();
}

// With a y range of 0 to 500, widening to -200 returns 0 and leaves -200 to 500.
double tSchemeExtents::widenY(double y)
{
    host::geom::Point3d min = extents.minPoint();
    host::geom::Point3d max = extents.maxPoint();
    const double previous = min.y;
    min.y = std::min(min.y, y);
    max.y = std::max(max.y, y);
    extents = host::geom::Extents3d(min, max);
    return previous;
}

// A connection in slot 3 and a meter in slot 4 change places. A water meter anywhere on the side
// is taken before a heat meter, so a heat meter in the next slot then stays put. A second call
// changes nothing.
void mergeAdjacentSymbols(tStorey& storey)
{
    for (tStrang& strand : storey.strands)
        for (tStrangSide& side : strand.sides) {
            const tSymbol* connection = side.findSymbol(eConnType);
            const tSymbol* meter = side.findFirstOfTypes({eWaterMeter, eHeatMeter});
            if (connection && meter && meter->slot == connection->slot + 1)
                side.swapSlots(connection->slot, meter->slot);
        }
}

} // namespace SG
