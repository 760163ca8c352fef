// The small value records of a scheme grid and the classification of block names.
#include "plantools/SchemeGenerator/SgTypes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace SG {

int getSideDirection(int side)
{
    // A side other than 0 or 1 has no direction and gives 0, which the inward direction passes on
    // unchanged.
    return side == 0 ? -1 : side == 1 ? 1 : 0;
}

int getInwardDirection(int side)
{
    return -getSideDirection(side);
}

int getOppositeSide(int side)
{
    return side == 0 ? 1 : side == 1 ? 0 : -1;
}

int getConnModeDirection(int mode)
{
    // Modes 1 and 4, and any value outside 0 to 5, have no horizontal direction.
    if (mode == 0 || mode == 3)
        return -1;
    if (mode == 2 || mode == 5)
        return 1;
    return 0;
}

int mirrorConnMode(int mode)
{
    // Mirroring reverses the direction of a mode: 0 points left and becomes 2, which points right.
    // Applying it twice returns the original mode for 0 to 5.
    switch (mode) {
    case 0:
        return 2;
    case 2:
        return 0;
    case 3:
        return 5;
    case 5:
        return 3;
    case 1:
    case 4:
        return mode;
    default:
        return -1;
    }
}

bool connModesMatch(int sideA, int sideB, int modeA, int modeB)
{
    // Equal pairs match without a range check, so two unset pairs of -1 match as well.
    if (sideA == sideB && modeA == modeB)
        return true;
    // Otherwise the two must be mirror images: side 0 with mode 0 matches side 1 with mode 2, but
    // not side 1 with mode 0.
    return sideA == getOppositeSide(sideB) && modeA == mirrorConnMode(modeB);
}

void tSymbolPos::set(int newStorey, int newStrand, int newSide, int newSlot)
{
    storey = newStorey;
    strand = newStrand;
    side = newSide;
    slot = newSlot;
}

tSymbolPos tSymbolPos::getOppositeSidePos() const
{
    // The slot is left at -1, so the result names a side only and isValid rejects it until a slot
    // is set.
    return {storey, strand, getOppositeSide(side), -1};
}

bool tSymbolPos::isValid() const
{
    // The cast turns a negative side into a very large number, so one comparison admits just 0 and
    // 1.
    return storey >= 0 && strand >= 0 && static_cast<unsigned>(side) < 2u && slot >= 0;
}

bool tSymbolPos::sameSide(const tSymbolPos& other) const
{
    return storey == other.storey && strand == other.strand && side == other.side;
}

int tSymbolPos::compareOrder(const tSymbolPos& a, const tSymbolPos& b)
{
    // The storey is not compared, so both positions must come from the same row. Strand outranks
    // side, and side outranks slot: the right side of strand 1 comes before the left side of
    // strand 2.
    if (a.strand != b.strand)
        return a.strand < b.strand ? -1 : 1;
    if (a.side != b.side)
        return a.side < b.side ? -1 : 1;
    if (a.slot == b.slot)
        return 0;
    // Slots count outwards from the riser: on the left side a higher slot lies further left.
    if (a.side == 0)
        return a.slot > b.slot ? -1 : 1;
    if (a.side == 1)
        return a.slot < b.slot ? -1 : 1;
    // Positions that share a side other than 0 or 1 compare as equal whatever their slots,
    // although operator== tells them apart.
    return 0;
}

int tSymbolPos::compareToStrang(const tSymbolPos& pos, const tSymbolPos& strangPos)
{
    if (pos.strand != strangPos.strand)
        return pos.strand < strangPos.strand ? -1 : 1;
    // Within the same strand only the side decides; storey and slot play no part. The result is 0
    // only for a position on the strand without a left or right side.
    return pos.side == 0 ? -1 : pos.side == 1 ? 1 : 0;
}

void tRange::extend(int v)
{
    // Two negative bounds mark an empty range, and the first value must replace both. Otherwise
    // the minimum would stay at -1 and the range would never become valid. Extending by 7 and then
    // by 3 gives 3 to 7.
    if (min < 0 && max < 0) {
        min = max = v;
        return;
    }
    min = std::min(min, v);
    max = std::max(max, v);
}

int getSectionLane(int mediumBit)
{
    // The value has to be a single medium bit: a combination such as 0x30 matches no case and
    // gives -1.
    switch (mediumBit) {
    case 0x1:
    case 0x2:
    case 0x8:
    case 0x80:
    case 0x2000:
        return 0;
    case 0x10:
        return 1;
    case 0x20:
        return 2;
    default:
        return -1;
    }
}

void tSection::reset()
{
    Length = 0.0;
    AddBend90Count = 0;
    MatInd = -1;
    std::fill(std::begin(Dim), std::end(Dim), 0);
    UseDefaultMat = 1;
    drawnIds = tDrawnIds();
}

void tSection::moveFrom(tSection& other)
{
    // Without this test a section moved onto itself would lose its drawn-entity list in the last
    // step.
    if (&other == this)
        return;
    Length = other.Length;
    AddBend90Count = other.AddBend90Count;
    MatInd = other.MatInd;
    std::copy(std::begin(other.Dim), std::end(other.Dim), Dim);
    UseDefaultMat = other.UseDefaultMat;
    std::copy(std::begin(other.Sewerage), std::end(other.Sewerage), Sewerage);
    drawnIds = std::move(other.drawnIds);
    // Moving the list copies the plain lead and trail numbers, so the source is reset explicitly
    // to leave all three fields at their defaults.
    other.drawnIds = tDrawnIds();
}

bool tSection::hasData(int medium) const
{
    // These values count for every medium. The first sewerage value starts at -1, so only a
    // positive one stands for data.
    if (Length > 0 || AddBend90Count > 0 || Sewerage[0] > 0)
        return true;
    return hasValue(medium);
}

bool tSection::hasValue(int medium) const
{
    // An own material is a value for whichever medium is asked about, even when all dimensions are
    // 0.
    if (UseDefaultMat == 0 && MatInd >= 0)
        return true;
    const int lane = getSectionLane(medium);
    if (lane >= 0)
        return Dim[lane] > 0;
    // Without a lane any dimension will do, which is what isWorthStoring relies on when it passes
    // -1. With dimensions 0, 28 and 0, medium 0x1 gives false, while 0x10 and -1 give true.
    return std::any_of(std::begin(Dim), std::end(Dim), [](int d) { return d > 0; });
}

void tSection::copyMaterialAndDims(const tSection& other)
{
    UseDefaultMat = other.UseDefaultMat;
    MatInd = other.MatInd;
    // Length, bends, sewerage values and drawn entities of this section stay as they are.
    std::copy(std::begin(other.Dim), std::end(other.Dim), Dim);
}

std::int32_t tSection::addBendCounts(std::int32_t a, std::int32_t b)
{
    // The sum is formed in 64 bits, where two 32-bit counts cannot overflow, and is clamped
    // afterwards: 2147483647 plus 1 stays 2147483647.
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void tSection::merge(const tSection& other, bool addBends)
{
    if (addBends)
        AddBend90Count = addBendCounts(AddBend90Count, other.AddBend90Count);
    // An own material already set here wins; the other section's is taken only while this one uses
    // the default.
    if (UseDefaultMat != 0 && other.UseDefaultMat == 0) {
        UseDefaultMat = 0;
        MatInd = other.MatInd;
    }
    // Each lane keeps the larger dimension: 20, 0, 15 merged with 16, 18, 0 gives 20, 18, 15.
    for (int i = 0; i < 3; ++i)
        Dim[i] = std::max(Dim[i], other.Dim[i]);
}

void tSection::accumulate(const tSection& other)
{
    Length += other.Length;
    // Sewerage values are not added up. The four are replaced together, so the last accumulated
    // section with a positive first value determines them.
    if (other.Sewerage[0] > 0)
        std::copy(std::begin(other.Sewerage), std::end(other.Sewerage), Sewerage);
    merge(other, true);
}

bool tSection::sameData(const tSection& other) const
{
    // Lengths are compared exactly, without a tolerance, so a length computed in another way may
    // count as different data.
    return Length == other.Length && AddBend90Count == other.AddBend90Count &&
           MatInd == other.MatInd && std::equal(std::begin(Dim), std::end(Dim), other.Dim) &&
           UseDefaultMat == other.UseDefaultMat &&
           std::equal(std::begin(Sewerage), std::end(Sewerage), other.Sewerage);
}

namespace {

struct TableRow {
    int type;
    // Unused places are null and are skipped when the map is filled. A row with more than fifteen
    // names does not compile.
    const char* names[15];
};

// The block names with a type of their own; every other name is classified by its prefix.
const TableRow kTable[] = {
    {eSymbolPlain, {"S_461", "EN806_461", "S_Auslaufventil_2LU", "S_Auslaufventil_Sicherung_2LU"}},
    {ePipeRunStart, {"PipeRunStart"}},
    {ePipeRunEnd, {"PipeRunEnd"}},
    {eWaterHeater, {"WWB_Direkt", "WWB_Indirekt", "EN806_WWB_Direkt", "EN806_WWB_Indirekt"}},
    {eFlowHeater, {"X_DWH_V", "S_87", "EN806_87"}},
    {eWaterMeter, {"WZ", "S_WWZ", "S_4102", "S_Wasserzaehler_CHE", "EN806_6_10_8"}},
    {eHouseConnection, {"HouseConnection", "EN806_HouseConnection"}},
    {eControlValve, {"S_460", "S_CONTROLVALVE_STAT", "S_CONTROLVALVE_THST"}},
    {eFreeFlowValve, {"S_VALVE_FREEFLOW_UP"}},
    {eS77, {"S_76", "S_77", "S_77_HP", "S_771"}},
    {eMainManifold, {"S_MainManifold", "H_MainManifold"}},
    {eManifold,
     {"S_45_Manifold_WZ_K_W", "S_45_Manifold_WZ_K", "S_45_Manifold_WZ_W", "S_45_Manifold",
      "W3_Manifold_WZ_K_W", "W3_Manifold_WZ_K", "W3_Manifold_WZ_W", "W3_45_Manifold"}},
    {eOutletValve5LU, {"S_Auslaufventil_5LU", "S_Auslaufventil_Sicherung_5LU"}},
    {eFreshWaterStation, {"X_TEZ_FWS_HS_V", "X_TE_FWS_HS_V", "HS_TEZ_FWS", "HS_TE_FWS"}},
    {eMultiWaterCounter, {"MultiWaterCounter"}},
    {ePotableWaterConsumer, {"S_PotableWaterConsumer"}},
    {ePipeRunManifold, {"S_PipeRunManifold"}},
    {eDecentralTE, {"SVGW_TEKomponente_dezentral"}},
    {eS98, {"S_98"}},
    {eS28, {"S_28"}},
    {eSBV, {"S_BV"}},
    {eHeatGenerator,
     {"X_WP_V", "X_KESSELKomponente_V", "X_Pelletkessel_Puffer_Solar", "X_Therme_Puffer_Solar"}},
    {eH1105, {"H_1105"}},
    {eHWTe, {"H_WTe"}},
    {eHeatMeter, {"H_WMZ"}},
    {eHotWaterTank, {"X_TE_SIB_V", "X_TEZ_SIB_V", "X_TEZ_SSIB_V"}},
    {eFHManifold, {"FHManifold"}},
    {eH11, {"H_11"}},
    {eValve, {"G_AH", "G_AH_TAE", "G_AH_FED", "G_AEH_FED", "S_VALVE", "H_701"}},
    {ePump, {"H_PUMPE", "H_PUMP2", "H_1320"}},
    {eExpansionVessel, {"H_MAG2"}},
    {eManometer, {"H_Manometer1"}},
    {eFillValve, {"H_Valve_Fill"}},
    {eCapValve, {"H_Valve_Cap"}},
    {eSafetyValve, {"H_SafetyValve_Corner"}},
    {eFlatStation, {"WoSt"}},
    {eBufferTank, {"H_PUFFERSPEICHER"}},
    {eGasHeater, {"X_UWH_V", "X_KWH_V"}},
    {eGasMeter,
     {"GasMeter", "G_GZE", "G_GZZ", "X_GZE_AEH", "X_GZE_AEHTAE", "X_GZE_AEHGS", "X_GZZ_AEH",
      "X_GZZ_AEHTAE", "X_GZZ_AEHGS", "X_GZZ_AEHDRGGS"}},
    {eGasHouseEntry,
     {"G_HAE", "X_HAE_DRG_GS_H", "X_HAE_GS_DRG_H", "X_HAE_DRGGS_H", "X_HAE_GS_H", "X_HAE_DRG_GS_V",
      "X_HAE_GS_DRG_V", "X_HAE_DRGGS_V", "X_HAE_GS_V", "X_HAE_DRG_H", "X_HAE_DRG_V", "G_HAE_TRF",
      "X_FLUE_HAE_GDR_GS", "X_FLUE_HAE_GS"}},
    {eMultiGasMeter, {"MultiGasMeter"}},
    {eGasFlowMonitor, {"G_GS", "G_AH_GS", "G_AEH_GS", "G_AEH1_GS"}},
    {eGasPressureRegulator, {"G_DRG", "G_DRG_GS"}},
    {eOutsideBuilding, {"OutsideBuilding"}},
    {eGLA, {"G_LA"}},
    {eLpgTank, {"G_FLUEBEH1_TRF", "G_FLUEBEH2_TRF", "G_FLUEFLABEH1_TRF", "G_FLUEFLABEH2_TRF"}},
};

bool startsWith(const std::string& name, const char* prefix)
{
    // Searching backwards from position 0 can only match at the start, so the rest of the name is
    // not scanned.
    return name.rfind(prefix, 0) == 0;
}

} // namespace

int getTypeClass(int type, const CString& name)
{
    switch (type) {
    // Only this type looks at the name. A plain name without one of the known prefixes belongs to
    // all three trades, 16 + 32 + 64 = 112.
    case eSymbolPlain: {
        const std::string& n = name.str();
        if (startsWith(n, "S_") || startsWith(n, "EN806_"))
            return kClassSanitary;
        if (startsWith(n, "H_"))
            return kClassHeating;
        if (startsWith(n, "G_"))
            return kClassGas;
        return kClassSanitary | kClassHeating | kClassGas;
    }
    case eWaterHeater:
    case eHouseConnection:
    case eDecentralTE:
        return kClassHeaterConn;
    case eFlowHeater:
    case eGLA:
        return kClassGas;
    case eWaterMeter:
    case eConnType:
    case eHeatMeter:
    case ePump:
    case eManometer:
    case eGasMeter:
    case eGasHouseEntry:
    case eLpgTank:
        return kClassArmature;
    case eControlValve:
    case eFreeFlowValve:
    case eValve:
    case eFillValve:
    case eCapValve:
    case eSafetyValve:
    case eGasFlowMonitor:
    case eGasPressureRegulator:
        return kClassArmature | kClassInline;
    case eS77:
    case eManifold:
    case eOutletValve5LU:
    case ePotableWaterConsumer:
        return kClassSanitary;
    case eFreshWaterStation:
    case eRadiator:
    case eH1105:
    case eHWTe:
    case eFHManifold:
    case eH11:
        return kClassHeating;
    case eHeatGenerator:
    case eGasHeater:
        return kClassGas | kClassHeaterConn;
    case eFlatStation:
        return kClassSanitary | kClassHeating;
    // Types without a case, such as the T-piece or the main manifold, have no class bits at all.
    default:
        return 0;
    }
}

tBlockNameTable& tBlockNameTable::instance()
{
    // The table is built on the first call, so it does not depend on the order in which other
    // static objects are initialised.
    static tBlockNameTable table;
    return table;
}

tBlockNameTable::tBlockNameTable()
{
    // Inserting does not overwrite, so a name listed in two rows would keep the type of the
    // earlier row.
    for (const TableRow& row : kTable)
        for (const char* name : row.names)
            if (name)
                m_types.emplace(name, row.type);
}

int tBlockNameTable::getSymbolType(const CString& name)
{
    if (name.IsEmpty())
        return eSymbolPlain;
    const std::string& n = name.str();
    // The exact name is looked up before any prefix, so an entry of the fixed table cannot be
    // reclassified by the rules below.
    if (auto it = m_types.find(n); it != m_types.end())
        return it->second;
    int type = eSymbolPlain;
    if (startsWith(n, "ConnType_"))
        type = eConnType;
    else if (startsWith(n, "Radiator"))
        type = eRadiator;
    else if (startsWith(n, "TPeace"))
        type = eTPeace;
    // Names that match no prefix are stored as plain too, so each name goes through the prefix
    // tests only once.
    m_types.emplace(n, type);
    return type;
}

int tBlockNameTable::getBlockClass(const CString& name)
{
    // An empty name has no class. Without this exit it would count as a plain symbol without a
    // prefix and get all three trade bits.
    if (name.IsEmpty())
        return 0;
    const std::string& n = name.str();
    if (auto it = m_classes.find(n); it != m_classes.end())
        return it->second;
    // The type comes first because it can override the prefix: G_AH is a valve and gets armature
    // and inline, 3, not the gas bit.
    const int blockClass = getTypeClass(getSymbolType(name), name);
    m_classes.emplace(n, blockClass);
    return blockClass;
}

int getSymbolTypeOfName(const CString& name)
{
    return tBlockNameTable::instance().getSymbolType(name);
}

int getBlockClassOfName(const CString& name)
{
    return tBlockNameTable::instance().getBlockClass(name);
}

bool isSameHeaterKind(int t1, int t2)
{
    return t1 == t2 || (t1 == eFlowHeater && t2 == eFreshWaterStation) ||
           (t1 == eFreshWaterStation && t2 == eFlowHeater);
}

bool hitTestAxisLine(const tCanvasPoint& from, const tCanvasPoint& to, const tCanvasPoint& point)
{
    // The point may lie up to 2 units beside the line but must be strictly between its ends. For a
    // line at x 10 from y 0 to 20, (12, 5) hits, while (13, 5) and (10, 0) miss. A line of zero
    // length also ends up here and is never hit.
    if (from.x == to.x)
        return std::abs(point.x - from.x) < 3 && point.y > std::min(from.y, to.y) &&
               point.y < std::max(from.y, to.y);
    if (from.y == to.y)
        return std::abs(point.y - from.y) < 3 && point.x > std::min(from.x, to.x) &&
               point.x < std::max(from.x, to.x);
    // A slanted line is never hit, however close the point is.
    return false;
}

void splitPositionsByStorey(const std::vector<tSymbolPos>& positions, int storey,
                            tSplitPositions& target)
{
    for (const tSymbolPos& pos : positions) {
        // Positions on the storey itself go into neither list. Matches are appended in their
        // original order, and the target is not cleared first, so several calls can collect into
        // it.
        if (pos.storey < storey)
            target.below.push_back(pos);
        else if (pos.storey > storey)
            target.above.push_back(pos);
    }
}

} // namespace SG
