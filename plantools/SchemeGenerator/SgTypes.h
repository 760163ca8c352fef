// The small value records of a scheme grid: sides and connection modes, grid positions, ranges,
// pipe sections, symbol properties, and the symbol types and block classes of block names.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace SG {

// Side 0 is the left side of a strand (direction -1), side 1 the right side (+1).
int getSideDirection(int side);
// The direction from a side towards its riser.
int getInwardDirection(int side);
int getOppositeSide(int side);

// Connection modes 0 to 5; -1 is none. 0 and 3 point left, 2 and 5 right.
int getConnModeDirection(int mode);
// The mode seen from the other side: 0/2 and 3/5 swap, 1 and 4 stay; -1 for other values.
int mirrorConnMode(int mode);
bool connModesMatch(int sideA, int sideB, int modeA, int modeB);

struct tSymbolPos {
    std::int32_t storey = -1;
    std::int32_t strand = -1;
    std::int32_t side = -1;
    std::int32_t slot = -1;

    tSymbolPos() = default;
    tSymbolPos(int storey, int strand, int side, int slot)
        : storey(storey), strand(strand), side(side), slot(slot)
    {
    }
    void set(int newStorey, int newStrand, int newSide, int newSlot);
    tSymbolPos getOppositeSidePos() const;
    void reset() { set(-1, -1, -1, -1); }
    bool isValid() const;
    bool sameSide(const tSymbolPos& other) const;
    bool operator==(const tSymbolPos&) const = default;

    // Orders positions of one storey row from left to right: -1, 0 or +1.
    static int compareOrder(const tSymbolPos& a, const tSymbolPos& b);
    // A symbol position against a strand column: left of it -1, right of it +1.
    static int compareToStrang(const tSymbolPos& pos, const tSymbolPos& strangPos);
};

struct tStrangPos {
    std::int32_t storey = -1;
    std::int32_t strand = -1;
    bool equals(int otherStorey, int otherStrand) const
    {
        return storey == otherStorey && strand == otherStrand;
    }
};

struct tSidePos {
    std::int32_t storey = -1;
    std::int32_t strand = -1;
    std::int32_t side = -1;
    tSidePos() = default;
    tSidePos(int storey, int strand, int side) : storey(storey), strand(strand), side(side) {}
    bool equals(int otherStorey, int otherStrand, int otherSide) const
    {
        return storey == otherStorey && strand == otherStrand && side == otherSide;
    }
};

struct tRange {
    std::int32_t min = -1;
    std::int32_t max = -1;
    void reset() { min = max = -1; }
    void extend(int v);
    bool contains(int v) const { return min <= v && v <= max; }
    bool isValid() const { return min >= 0 && max >= min; }
};

// The lane of a section that a medium bit uses: cold water, flow, return, waste water and gas
// share lane 0, warm water is lane 1, circulation lane 2; -1 for any other value.
int getSectionLane(int mediumBit);

// The entities drawn for one section; rebuilt for every drawing, never stored.
struct tDrawnIds {
    std::int32_t lead = 0;
    std::vector<host::db::ObjectId> ids;
    std::int32_t trail = 0;
    bool operator==(const tDrawnIds&) const = default;
};

// The pipe data of one section (a symbol's stub, a strand's riser, a horizontal stretch).
struct tSection {
    double Length = 0.0; // metres
    std::int32_t AddBend90Count = 0;
    std::int32_t MatInd = -1;
    std::int32_t Dim[3] = {0, 0, 0};
    std::int32_t UseDefaultMat = 1;
    tDrawnIds drawnIds;
    std::int32_t Sewerage[4] = {-1, 0, 0, 0};

    // Back to the defaults; the sewerage values stay.
    void reset();
    // Takes every field of `other`; its drawn-entity list is moved and left empty.
    void moveFrom(tSection& other);
    bool hasData(int medium) const;
    bool hasValue(int medium) const;
    // What the stored form writes: length, bends, sewerage data, own material or any dimension.
    bool isWorthStoring() const { return hasData(-1); }
    void copyMaterialAndDims(const tSection& other);
    void merge(const tSection& other, bool addBends);
    void accumulate(const tSection& other);
    // Bend counts added or doubled stop at the largest count instead of wrapping: a scheme file
    // may carry any count, and a wrapped one would list a negative number of bends.
    static std::int32_t addBendCounts(std::int32_t a, std::int32_t b);

    // The stored fields (the drawn-entity list is runtime data).
    bool sameData(const tSection& other) const;
};

// Per-block properties from the symbol files, or a symbol's own height override.
struct tSymbolProps {
    std::int32_t UseSymbolFactor = 0;
    std::int32_t UseMedium = 0;
    std::int32_t Explode = 0;
    std::int32_t Height = 0;
    std::int32_t mediaMask = 0;
    CString LayerComponent;
    bool operator==(const tSymbolProps&) const = default;
};

// The symbol type of a block name.
enum ESymbolType : std::int32_t {
    eSymbolPlain = 0,
    eTPeace = 1,
    ePipeRunStart = 2,
    ePipeRunEnd = 3,
    eWaterHeater = 10,
    eFlowHeater = 11,
    eWaterMeter = 12,
    eHouseConnection = 13,
    eConnType = 14,
    eControlValve = 15,
    eFreeFlowValve = 16,
    eS77 = 17,
    eMainManifold = 18,
    eManifold = 19,
    eOutletValve5LU = 20,
    eFreshWaterStation = 21,
    eMultiWaterCounter = 22,
    ePotableWaterConsumer = 23,
    ePipeRunManifold = 24,
    eDecentralTE = 25,
    eS98 = 26,
    eS28 = 27,
    eSBV = 28,
    eHeatGenerator = 30,
    eRadiator = 31,
    eH1105 = 32,
    eHWTe = 33,
    eHeatMeter = 34,
    eHotWaterTank = 35,
    eFHManifold = 36,
    eH11 = 37,
    eValve = 38,
    ePump = 39,
    eExpansionVessel = 40,
    eManometer = 41,
    eFillValve = 42,
    eCapValve = 43,
    eSafetyValve = 44,
    eFlatStation = 45,
    eBufferTank = 46,
    eGasHeater = 50,
    eGasMeter = 51,
    eGasHouseEntry = 52,
    eMultiGasMeter = 53,
    eGasFlowMonitor = 54,
    eGasPressureRegulator = 55,
    eOutsideBuilding = 56,
    eGLA = 57,
    eLpgTank = 58,
};

// Bits of a block class.
inline constexpr int kClassArmature = 1;
inline constexpr int kClassInline = 2;
inline constexpr int kClassHeaterConn = 8;
inline constexpr int kClassSanitary = 16;
inline constexpr int kClassHeating = 32;
inline constexpr int kClassGas = 64;

// The class of a symbol type; for type 0 the class follows from the name's prefix.
int getTypeClass(int type, const CString& name);

// The process-wide lookup of block names: the fixed table and every name classified since.
class tBlockNameTable {
public:
    static tBlockNameTable& instance();
    int getSymbolType(const CString& name);
    int getBlockClass(const CString& name);

private:
    tBlockNameTable();
    // Both maps also cache every name classified; keys compare case-sensitively.
    std::unordered_map<std::string, int> m_types;
    std::unordered_map<std::string, int> m_classes;
};

int getSymbolTypeOfName(const CString& name);
int getBlockClassOfName(const CString& name);

// Types 11 (flow heater) and 21 (fresh-water station) count as one kind of heater.
bool isSameHeaterKind(int t1, int t2);

// Whether a point of the scheme canvas lies on an axis-parallel line between integer points.
struct tCanvasPoint {
    int x = 0;
    int y = 0;
};
bool hitTestAxisLine(const tCanvasPoint& from, const tCanvasPoint& to, const tCanvasPoint& point);

// Positions of one list split by storey: below it into `below`, above it into `above`.
struct tSplitPositions {
    std::vector<tSymbolPos> below;
    std::vector<tSymbolPos> above;
};
void splitPositionsByStorey(const std::vector<tSymbolPos>& positions, int storey,
                            tSplitPositions& target);

} // namespace SG
