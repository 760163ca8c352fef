// The grid around the symbols: strand cells, storey rows, per-strand data with its pipe-run
// lanes, usage units, scheme settings, draw options and the extents record of a drawn scheme.
#pragma once

#include "plantools/SchemeGenerator/SgSymbol.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/geom/Extents3d.h"

#include <cstdint>
#include <vector>

namespace SG {

struct tStorey;
struct tStrangData;

// Sets `value` to v; the follower becomes -1, 0 or 1 with it and keeps its content otherwise.
void setTriState(std::int32_t& value, std::int32_t& follower, int v);

// One strand in one storey with its two sides.
struct tStrang {
    // Routing (0 below, 1 above, 2 temperature-optimised), then the position to the ceiling.
    std::int32_t PipesPos[2] = {0, 0};
    tSection Section;
    tStrangSide sides[2];
    std::int32_t DrawR90 = 0;
    tStorey* storey = nullptr;
    tStrangData* strangData = nullptr;
    double runtime[2] = {0, 0};

    tStrang();
    void setPipesPos(int routing) { setTriState(PipesPos[0], PipesPos[1], routing); }
    // (storey index of the owning storey, strand index of its strand data); -1 when missing.
    tStrangPos getPos() const;
    tSymbol* findSymbolOfType(int type);
};

struct tStorey {
    CArrayEx<tStrang> strands;
    CString LayerKey;
    CString Name;
    CString extraText;
    std::int32_t Bodenaufbau = 0;
    std::int32_t Abhangdecke = 0;
    std::int32_t Height = 0;
    std::int32_t Deckendicke = 200;
    std::int32_t index = -1;
    double runtime[3] = {0, 0, 0};

    void setStrangCount(int n) { strands.SetSize(n); }
    void insertStrangAt(int i) { strands.InsertAt(i, tStrang()); }
};

// On every side of every strand of the storey: a connection-type symbol whose next slot holds the
// side's first water or heat meter changes places with it.
void mergeAdjacentSymbols(tStorey& storey);

// The vertical pipe of one medium along a strand, drawn as line segments.
struct tStrangLane {
    std::int32_t medium = 0;
    double value8 = 0;
    host::db::ObjectId layerId;
    host::geom::Point3d point;
    std::int32_t value = 0;
    double value8b = 0;
    std::vector<tLineSeg> run;
    std::vector<double> positions; // ascending, distinct branch levels

    void reset();
    void addPosition(double y);
    // Interrupts the run between a and b.
    void cutGap(double a, double b);
    tLineSeg getRun() const;
};

// Lane of a medium on a strand: the return has its own lane here, unlike a section's lanes.
int getMediumLane(int mediumBit);

struct tStrangData {
    CString Name;
    // sanitary
    CString VentBlockName;
    std::int32_t Valves[3] = {1, 1, 1};
    std::int32_t MaxPipeType = 0;
    std::int32_t OutletNr = -1;
    // heating
    std::int32_t SingleMixed = 0;
    double VLTemp = 0;
    double RLTemp = 0;
    std::int32_t Filter = 0;
    std::int32_t ValveType = 3;
    std::int32_t ControlValveType = 1;
    std::int32_t PumpMedium = 1;
    // gas
    std::int32_t CutoffValveType = 0;
    tSection Section;
    tSection Material;
    tSection ManifoldSection;
    // runtime
    std::int32_t strandIndex = -1;
    tStrangLane lanes[3];
    double axisX[2] = {0, 0};
    std::vector<tStrang*> cells;

    tStrangData();
    void initSanitaryStrangOptions();
    void initHeatingStrangOptions();
    void initGasStrangOptions() { CutoffValveType = 0; }
    tStrangLane& getLane(int mediumBit) { return lanes[getMediumLane(mediumBit)]; }
    bool isLaneInUse(int mediumBit) const
    {
        return mediumBit != 0 && lanes[getMediumLane(mediumBit)].medium != 0;
    }
};

void resetStrangLanes(tStrangData& data);

// The extents of the entities that open for reading; the others are passed over.
void getEntitiesExtents(const std::vector<host::db::ObjectId>& ids, host::geom::Extents3d& extents);
// The strand's cell of a storey, or one shared empty cell that nobody can change.
const tStrang* getCellOfStorey(const tStrangData& data, int storey);

struct tUsageUnit {
    std::int32_t Id = 0;
    CString name;
    std::vector<host::db::ObjectId> ids;
};

struct tSettings {
    std::int32_t ActualStrangInd = -1;
    std::int32_t StrangConnMode = 0;
    std::int32_t MatIndStarr = -1;
    std::int32_t MatIndFlex = -1;
    CString MaterialList;
    CString DeactivatedList;
    CString ModuleConfig;
    CString CatId;
    CString CatManufacturer;
    double SymbolDist = 0.3;
    double LabelTextHeight = 2.0;
    double LabelFloorHeight = 1400.0;
    std::int32_t DrawSheetFormat = 1;
    std::int32_t DrawSymbolLabels = 1;
    std::int32_t ConnectToSupplyChain = 0;
    std::int32_t PageInd = -1;
    tSection StrangMaterial;
    tSection KellerMaterial;
    CString StrangLabel;
    CArrayEx<CString> GlobalArmatures;
    std::int32_t LastArmaturesId = 0;
    // sanitary
    std::int32_t sanitaryLayoutDist = 50;
    std::int32_t TraceDistTW = 120;
    std::int32_t LoopConnection = 0;
    CString Einbauart;
    std::int32_t StrangCircValveType = 0;
    std::int32_t StoreyCircValveType = 1;
    CString SanitarySTRV;
    CString SanitaryTSTRV;
    // sewerage
    std::int32_t SewerBranch = 2;
    std::int32_t SewerConnPos = 0;
    // heating
    std::int32_t HorTraceDist = 40;
    std::int32_t heatingLayoutDist = 100;
    CString STRV;
    CString STRVSettings;
    std::int32_t sheetValue = 0;

    void reset();
    // Takes every field of `other`, moving the sections' drawn-entity lists.
    void moveAssign(tSettings& other);
};

struct tDrawOptions {
    explicit tDrawOptions(int mode = 0) : mode(mode) {}
    std::int32_t drawLabels = 0;
    std::int32_t askInsertionPoint = 0;
    std::int32_t wholeFormatWidth = 1;
    std::int32_t fitSheetHeight = 1;
    std::int32_t mode = 0;
    std::uint8_t reserved[220] = {};
    void* deviceContext = nullptr;
};

// Where the drawn scheme lies; kept in the drawing by the settings store.
struct tSchemeExtents : TarvexVarsContainer {
    tSchemeExtents() { m_version = 1; }
    int fromResbuf(RESBUFCLASS& list) override;
    int toResbuf(RESBUFCLASS& list) override;

    void clear();
    // Widens the y range to y; returns the previous minimum y.
    double widenY(double y);

    host::geom::Extents3d extents;
    CString handle;
    std::int32_t pointFlag = 0;
    host::geom::Point3d point;
};

} // namespace SG
