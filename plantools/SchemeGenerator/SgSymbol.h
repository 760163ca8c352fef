// A symbol in a slot of a strand side, its data blocks and draw state, and the strand side with
// the slot operations on which all editing of a scheme rests.
#pragma once

#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgTypes.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"
#include "shared/CArrayEx.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace SgDraw {
struct tTeePlacement;
}

namespace SG {

struct tStrang;
struct tStrangSide;

// What the drawing keeps for one symbol; the drawing kinds derive from it.
struct tSymbolDrawData {
    virtual ~tSymbolDrawData() = default;
    std::vector<host::db::ObjectId> ids;

    // The first drawn block reference of that name (any case; none given: any name) or of that
    // symbol type (0: any type); the null id when none.
    const host::db::ObjectId& findBlockRef(int type, const CString& name) const;
};

// One connection point of a drawn symbol.
struct tAttrConn {
    tAttrConn();
    tAttrConn(const tAttrConn&) = delete;
    tAttrConn& operator=(const tAttrConn&) = delete;
    virtual ~tAttrConn();
    ConnTypes::tAttrData data;
    host::geom::Point3d points[2];
    std::int32_t value = 0;
    std::int32_t used = 0;
    // The connector box placed at the point, whose two ends the consumer line may leave from.
    std::unique_ptr<SgDraw::tTeePlacement> connector;
};

// The working data of one symbol while a scheme is drawn; rebuilt for every drawing.
struct tSymbolDrawState {
    tSymbolPos pos;
    host::db::ObjectId entityId;
    host::db::ObjectId layerId;
    host::geom::Extents3d extents;
    host::geom::Point3d insertionPoint;
    std::unique_ptr<tSymbolDrawData> drawData;
    std::unique_ptr<std::vector<std::unique_ptr<tAttrConn>>> attrConns;
    std::int32_t mediumMask = 0;

    void reset();

    // The draw data of any kind; a new base record when there is none and `create` is set.
    tSymbolDrawData* getBaseDrawData(bool create);

    // The first point of the medium, appended when missing and `create` is set.
    tAttrConn* getAttrConn(int medium, bool create);
    tAttrConn* addAttrData(const ConnTypes::tAttrData& data);
    void addAttrDataAll(const std::vector<ConnTypes::tAttrData>& list);
    // The nearest point of a matching medium; `used` -1 takes any, 0 or 1 compares with the
    // point's inverted used value.
    tAttrConn* findNearestAttrConn(int medium, bool allowGeneric, const host::geom::Point3d& point,
                                   int used);
    tAttrConn* findAttrConnByTag(const CString& tag);
    // The end of the point's connector nearest to `point` (`side` -1 any, 1 only free ends, 0
    // only used ones); without a connector the point itself when `side` admits it; else null.
    static tAttrConn* findNextFreeConn(tAttrConn& conn, const host::geom::Point3d& point, int side);
    bool hasMedium(int bits) const { return (mediumMask & bits) != 0; }
    void setMedium(int bits, bool on);
};

// A reference into a side's symbol array with the references that branch from it.
struct tSymbolRef {
    std::int32_t index = -1;
    std::unique_ptr<CArrayEx<tSymbolRef>> children;

    tSymbolRef() = default;
    explicit tSymbolRef(int index) : index(index) {}
    tSymbolRef(const tSymbolRef& other);
    tSymbolRef& operator=(const tSymbolRef& other);
    ~tSymbolRef();
};

struct tSymbolGroup {
    CArrayEx<tSymbolRef> refs;
    // Inserts a reference with that index at the end or the front and returns it.
    tSymbolRef& addRef(int index, bool atEnd);
};

class tSymbol {
public:
    tSymbol();
    tSymbol(const tSymbol& other);
    // Takes what a copy would take, without copying it: an array of symbols that grows moves
    // its symbols over instead of copying every text and block of a large side.
    tSymbol(tSymbol&& other) noexcept;
    tSymbol& operator=(const tSymbol& other);
    ~tSymbol();

    void clear();
    // Assigns `source` to `target` but keeps the target's slot (a paste into a taken slot).
    static void assignKeepSlot(tSymbol& target, const tSymbol& source);

    int setBlockName(const CString& name);
    void setConnMode(int mode);

    static tSymbol* ifType(tSymbol* symbol, int t);
    bool hasSubElements() const;
    int getType() const { return type; }
    bool isType(int t) const { return type == t; }
    bool isOneOfTypes(std::initializer_list<int> types) const;
    bool hasBlockName() const { return !BlockName.IsEmpty(); }
    bool hasBlockClass(int mask) const;
    // The block's display name from the symbol files, else the block name.
    CString getDisplayName() const;
    void clearEntityLink();

    tSymbolProps& getOwnProps();
    const tSymbolProps* findOwnProps() const { return ownProps.get(); }
    bool hasOwnProps() const { return ownProps != nullptr; }
    void setOwnProps(const tSymbolProps* props);
    void setSubElements(const tSymbol& other);
    // Appends a copy after the last sub-element slot; returns its index.
    int appendSubElement(const tSymbol& symbol);
    tStrangSide* getSubElements() const { return SubElements.get(); }

    // The drawn part of the symbol: itself, or the sub-element that carries its entity id.
    tSymbol* getDrawnElement();

    // The typed data blocks, created on first use.
    tRadiatorData* getRadiatorData();
    tFbhVerteilerData* getFHManifoldData();
    tGasMeterData* getGasMeterData();
    std::int32_t* getHotWaterTankData();
    tHouseConnData* getHouseConnData();
    CString& getWaterHeaterText();
    const std::uint8_t* getDataBlock() const { return dataBlock.get(); }
    int getDataLength() const { return dataLength; }
    void freeDataBlock();

    std::int32_t slot = -1;
    CString BlockName;
    CString xData;
    std::int32_t ConnMode = -1;
    std::int32_t type = 0;
    std::int32_t ConsumUnitId = 0;
    std::int32_t LoopMode[2] = {-1, -1};
    CString ConnSetName;
    CString Hdl2d;
    std::int32_t Pin = 0;
    std::int32_t ValveType = 1;
    tSection Section0;
    tSection Section1;
    tSymbolDrawState drawState;
    std::uint8_t scratch[2][16] = {};
    std::int32_t editFlags[2] = {0, 0};

private:
    // A block of `length` bytes; a block of another length (another kind) is replaced.
    std::uint8_t* dataOfLength(int length, bool& created);

    std::unique_ptr<std::uint8_t[]> dataBlock;
    std::int32_t dataLength = 0;
    // The text block of water heaters and flat stations.
    CString dataText;
    std::unique_ptr<tStrangSide> SubElements;
    std::unique_ptr<tSymbolProps> ownProps;
};

// One side of one strand in one storey, or the parts of a composite symbol.
struct tStrangSide {
    std::int32_t side = -1;
    CArrayEx<tSymbol> symbols;
    std::int16_t direction = 0;
    tStrang* owner = nullptr;
    std::int32_t layoutValue = 0;
    double layout[6] = {};
    CArrayEx<tSymbolGroup> groups;

    int findSlot(int slot) const;
    int insertSlot(int slot);
    void removeSlot(int slot, bool shift);
    tSymbol& getSymbolInSlot(int slot);
    // The symbol in the slot, else one shared empty symbol that nobody can change.
    const tSymbol& getSymbolOrEmpty(int slot) const;
    void swapSlots(int a, int b);
    int appendSymbol(const tSymbol& symbol);

    bool hasSymbol(int type) const { return countOfType(type) > 0; }
    tSymbol* findSymbol(int type, const tSymbol* after = nullptr);
    tSymbol* findFirstOfTypes(std::initializer_list<int> types);
    int findByBlockName(const CString& name) const;
    int countConnMode(int mode) const;
    int countOfType(int type) const;
    tSidePos getSidePos() const;
    void clear();
    // The slot after the first symbol whose successor is more than one slot away; -1 without.
    int firstSlotGap() const;
    // Groups the symbols into trees that start at the T-pieces; without T-pieces one group holds
    // them all. The arguments do not change the result.
    void buildGroups(int, int, int);
};

} // namespace SG
