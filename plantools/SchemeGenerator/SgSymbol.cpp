// Symbols, their data blocks and draw state, and the slot operations of a strand side.
#include "plantools/SchemeGenerator/SgSymbol.h"

#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgTeePlacement.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace SG {

// Releases the draw data and the attribute connections, so pointers handed out by getBaseDrawData,
// getAttrConn and the find methods are invalid afterwards.
void tSymbolDrawState::reset()
{
    pos.reset();
    entityId = host::db::ObjectId();
    layerId = host::db::ObjectId();
    extents = host::geom::Extents3d(host::geom::Point3d(), host::geom::Point3d());
    insertionPoint = host::geom::Point3d();
    drawData.reset();
    attrConns.reset();
    mediumMask = 0;
}

tSymbolDrawData* tSymbolDrawState::getBaseDrawData(bool create)
{
    if (!drawData && create)
        drawData = std::make_unique<tSymbolDrawData>();
    return drawData.get();
}

// Returns the first connection with exactly this medium. The connections are held by unique_ptr,
// so a returned pointer stays valid while the list grows.
tAttrConn* tSymbolDrawState::getAttrConn(int medium, bool create)
{
    if (!attrConns)
        attrConns = std::make_unique<std::vector<std::unique_ptr<tAttrConn>>>();
    for (auto& conn : *attrConns)
        if (conn->data.medium == medium)
            return conn.get();
    if (!create)
        return nullptr;
    auto conn = std::make_unique<tAttrConn>();
    conn->data.medium = medium;
    attrConns->push_back(std::move(conn));
    return attrConns->back().get();
}

// Merges one attribute into the list and returns its connection. An entry that getAttrConn made
// with nothing but a medium is filled in by the first attribute of that medium, while an attribute
// already listed is returned with its old data. Anything else is appended.
tAttrConn* tSymbolDrawState::addAttrData(const ConnTypes::tAttrData& data)
{
    if (!attrConns)
        attrConns = std::make_unique<std::vector<std::unique_ptr<tAttrConn>>>();
    for (auto& conn : *attrConns) {
        if (conn->data.medium == data.medium && conn->data.attributeId.isNull()) {
            conn->data = data;
            return conn.get();
        }
        if (!data.attributeId.isNull() && conn->data.attributeId == data.attributeId)
            return conn.get();
    }
    auto conn = std::make_unique<tAttrConn>();
    conn->data = data;
    attrConns->push_back(std::move(conn));
    return attrConns->back().get();
}

void tSymbolDrawState::addAttrDataAll(const std::vector<ConnTypes::tAttrData>& list)
{
    for (const auto& data : list)
        addAttrData(data);
}

tAttrConn* tSymbolDrawState::findNearestAttrConn(int medium, bool allowGeneric,
                                                 const host::geom::Point3d& point, int used)
{
    if (!attrConns)
        return nullptr;
    tAttrConn* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (auto& conn : *attrConns) {
        if (!matchPipeType(conn->data.medium, medium, allowGeneric))
            continue;
        // The flag reads the other way round from the field: 1 accepts connections whose `used` is
        // 0, 0 accepts those already used, and -1 accepts both.
        if (used != -1 && used != (conn->used == 0 ? 1 : 0))
            continue;
        // Without an attribute and still at the origin, the entry has no real place yet, and its
        // distance would mean nothing.
        if (conn->data.attributeId.isNull() && conn->data.position == host::geom::Point3d())
            continue;
        const double d = conn->data.position.distanceTo(point);
        if (d < bestDistance) {
            bestDistance = d;
            best = conn.get();
        }
    }
    return best;
}

// Name and type are tested on each reference in list order, so an earlier match by type wins over
// a later one by name. An empty name or a type of 0 switches that test off. The result refers into
// `ids` or to a shared null id, so do not hold it while the list changes.
const host::db::ObjectId& tSymbolDrawData::findBlockRef(int type, const CString& name) const
{
    static const host::db::ObjectId none;
    for (const host::db::ObjectId& id : ids) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        const CString blockName(reference->blockName().c_str());
        if (!name.IsEmpty() && blockName.CompareNoCase(name) == 0)
            return id;
        if (type != 0 && tBlockNameTable::instance().getSymbolType(blockName) == type)
            return id;
    }
    return none;
}

tAttrConn::tAttrConn() = default;
tAttrConn::~tAttrConn() = default;

// A connection with a connector leaves the choice to that connector. Otherwise the connection
// itself is the only candidate, and `side` is compared with its use just as in
// findNearestAttrConn.
tAttrConn* tSymbolDrawState::findNextFreeConn(tAttrConn& conn, const host::geom::Point3d& point,
                                              int side)
{
    if (conn.connector)
        return SgDraw::findNearestConnector(*conn.connector, point, side);
    if (side == -1 || side == (conn.used == 0 ? 1 : 0))
        return &conn;
    return nullptr;
}

tAttrConn* tSymbolDrawState::findAttrConnByTag(const CString& tag)
{
    if (!attrConns)
        return nullptr;
    for (auto& conn : *attrConns)
        if (conn->data.GetTag() == tag.str())
            return conn.get();
    return nullptr;
}

void tSymbolDrawState::setMedium(int bits, bool on)
{
    mediumMask = on ? (mediumMask | bits) : (mediumMask & ~bits);
}

// The children are copied with all their levels, because copying the array runs this constructor
// for each child. No two references share a list.
tSymbolRef::tSymbolRef(const tSymbolRef& other) : index(other.index)
{
    if (other.children)
        children = std::make_unique<CArrayEx<tSymbolRef>>(*other.children);
}

tSymbolRef& tSymbolRef::operator=(const tSymbolRef& other)
{
    if (this != &other) {
        index = other.index;
        children =
            other.children ? std::make_unique<CArrayEx<tSymbolRef>>(*other.children) : nullptr;
    }
    return *this;
}

tSymbolRef::~tSymbolRef()
{
    index = -1;
}

// The returned reference points into the array, so use it before the next insertion.
tSymbolRef& tSymbolGroup::addRef(int index, bool atEnd)
{
    const int at = atEnd ? refs.GetSize() : 0;
    refs.InsertAt(at, tSymbolRef(index));
    return refs[at];
}

tSymbol::tSymbol()
{
    clear();
}

tSymbol::tSymbol(const tSymbol& other)
{
    *this = other;
}

// Clears first, because several fields are not taken over and need their defaults. Of the draw
// state only the entity id moves along; position, extents, draw data and connections start empty.
tSymbol::tSymbol(tSymbol&& other) noexcept
{
    clear();
    slot = other.slot;
    BlockName = std::move(other.BlockName);
    xData = std::move(other.xData);
    ConnMode = other.ConnMode;
    type = other.type;
    ConsumUnitId = other.ConsumUnitId;
    LoopMode[0] = other.LoopMode[0];
    LoopMode[1] = other.LoopMode[1];
    ConnSetName = std::move(other.ConnSetName);
    Hdl2d = std::move(other.Hdl2d);
    Pin = other.Pin;
    ValveType = other.ValveType;
    if (other.dataBlock) {
        dataBlock = std::move(other.dataBlock);
        dataLength = other.dataLength;
        // The length goes to 0 together with the block, so the source remains consistent and can
        // be given a new block.
        other.dataLength = 0;
    }
    if (!other.dataText.IsEmpty())
        dataText = std::move(other.dataText);
    // A copy takes a side of sub-elements only when it holds any, and only its symbols,
    // number and direction.
    if (other.hasSubElements()) {
        auto moved = std::make_unique<tStrangSide>();
        moved->side = other.SubElements->side;
        moved->symbols = std::move(other.SubElements->symbols);
        moved->direction = other.SubElements->direction;
        SubElements = std::move(moved);
    }
    ownProps = std::move(other.ownProps);
    Section0 = other.Section0;
    Section1 = other.Section1;
    drawState.entityId = other.drawState.entityId;
}

tSymbol::~tSymbol() = default;

// This is not a full replacement. A data block, data text or sub-elements of the target survive
// when the source has none, whereas its own properties are dropped in that case. Call clear() on
// the target first where nothing old may remain.
tSymbol& tSymbol::operator=(const tSymbol& other)
{
    if (this == &other)
        return *this;
    slot = other.slot;
    BlockName = other.BlockName;
    xData = other.xData;
    ConnMode = other.ConnMode;
    type = other.type;
    ConsumUnitId = other.ConsumUnitId;
    LoopMode[0] = other.LoopMode[0];
    LoopMode[1] = other.LoopMode[1];
    ConnSetName = other.ConnSetName;
    Hdl2d = other.Hdl2d;
    Pin = other.Pin;
    ValveType = other.ValveType;
    // Without a block of its own the source leaves the target's block as it was.
    if (other.dataBlock) {
        dataBlock = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(other.dataLength));
        // The block is copied byte by byte, so the structures kept in it must be plain data
        // without owned pointers.
        std::memcpy(dataBlock.get(), other.dataBlock.get(),
                    static_cast<std::size_t>(other.dataLength));
        dataLength = other.dataLength;
    }
    if (!other.dataText.IsEmpty())
        dataText = other.dataText;
    setSubElements(other);
    setOwnProps(other.ownProps.get());
    Section0 = other.Section0;
    Section1 = other.Section1;
    drawState.entityId = other.drawState.entityId;
    return *this;
}

void tSymbol::clear()
{
    // A record that was never in a slot keeps its texts.
    if (slot >= 0) {
        BlockName.Empty();
        xData.Empty();
    }
    // The slot is reset only after the test above has used it. A symbol that is cleared, given a
    // new name and cleared again therefore keeps that name.
    slot = -1;
    ConnMode = -1;
    type = 0;
    ConnSetName.Empty();
    Hdl2d.Empty();
    Pin = 0;
    ValveType = 1;
    ConsumUnitId = 0;
    LoopMode[0] = LoopMode[1] = -1;
    Section0.reset();
    Section1.reset();
    freeDataBlock();
    SubElements.reset();
    ownProps.reset();
    drawState.reset();
    editFlags[0] = editFlags[1] = 0;
}

void tSymbol::assignKeepSlot(tSymbol& target, const tSymbol& source)
{
    // Assignment also copies the slot, which is the symbol's place on its side, so the old number
    // is saved and put back.
    const int keep = target.slot;
    target = source;
    target.slot = keep;
}

// The type is derived from the name, so assigning BlockName directly would leave the old type in
// place.
int tSymbol::setBlockName(const CString& name)
{
    BlockName = name;
    type = getSymbolTypeOfName(name);
    return type;
}

void tSymbol::setConnMode(int mode)
{
    // Radiators and T-pieces carry their mode as the block name's trailing number.
    if (type == eRadiator || type == eTPeace) {
        // Trailing characters are dropped as long as they occur in the old mode's text. With mode
        // 12, "X_12" shrinks to "X_", and mode 3 then makes it "X_3". The old ConnMode is needed
        // for this, so it is overwritten last.
        const std::string oldText = std::to_string(ConnMode);
        std::string name = BlockName.str();
        while (!name.empty() && oldText.find(name.back()) != std::string::npos)
            name.pop_back();
        BlockName = name + std::to_string(mode);
    }
    ConnMode = mode;
}

tSymbol* tSymbol::ifType(tSymbol* symbol, int t)
{
    return symbol && symbol->type == t ? symbol : nullptr;
}

bool tSymbol::hasSubElements() const
{
    return SubElements && !SubElements->symbols.IsEmpty();
}

bool tSymbol::isOneOfTypes(std::initializer_list<int> types) const
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool tSymbol::hasBlockClass(int mask) const
{
    return (getBlockClassOfName(BlockName) & mask) != 0;
}

// Falls back to the block name when the symbol is not found or its display name is missing or
// empty.
CString tSymbol::getDisplayName() const
{
    if (const basekit::CNode* node =
            planlib::CSymbolFileManager::GetInstance().LookupSymbol(BlockName)) {
        if (const CLeaf* leaf = node->GetLeaf("DisplayName"); leaf && !leaf->value().empty())
            return leaf->GetValue();
    }
    return BlockName;
}

void tSymbol::clearEntityLink()
{
    Pin = 0;
    Hdl2d.Empty();
}

// Asking is enough to give the symbol properties of its own, so test `ownProps` where that is not
// wanted.
tSymbolProps& tSymbol::getOwnProps()
{
    if (!ownProps)
        ownProps = std::make_unique<tSymbolProps>();
    return *ownProps;
}

void tSymbol::setOwnProps(const tSymbolProps* props)
{
    if (!props) {
        ownProps.reset();
        return;
    }
    getOwnProps() = *props;
}

void tSymbol::setSubElements(const tSymbol& other)
{
    if (!other.hasSubElements())
        return;
    // The copy is finished before it replaces the old side. It takes neither the groups nor the
    // owner of the source.
    auto copy = std::make_unique<tStrangSide>();
    copy->side = other.SubElements->side;
    copy->symbols.Copy(other.SubElements->symbols);
    copy->direction = other.SubElements->direction;
    SubElements = std::move(copy);
}

int tSymbol::appendSubElement(const tSymbol& symbol)
{
    if (!SubElements)
        SubElements = std::make_unique<tStrangSide>();
    return SubElements->appendSymbol(symbol);
}

// Finds which part the drawn entity stands for: the symbol itself when it has no sub-elements,
// otherwise the part with the same entity id. The result is null when nothing is drawn or no part
// carries that id.
tSymbol* tSymbol::getDrawnElement()
{
    if (drawState.entityId.isNull())
        return nullptr;
    if (!hasSubElements())
        return this;
    for (tSymbol& part : SubElements->symbols)
        if (part.drawState.entityId == drawState.entityId)
            return &part;
    return nullptr;
}

// One block serves all the typed getters, and only its length tells what it holds. Asking for
// another length discards the old contents and makes earlier pointers invalid, so call just the
// getter that fits the symbol. A new block is filled with zeros.
std::uint8_t* tSymbol::dataOfLength(int length, bool& created)
{
    created = false;
    if (!dataBlock || dataLength != length) {
        dataBlock = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
        dataLength = length;
        created = true;
    }
    return dataBlock.get();
}

tRadiatorData* tSymbol::getRadiatorData()
{
    bool created = false;
    return reinterpret_cast<tRadiatorData*>(dataOfLength(sizeof(tRadiatorData), created));
}

tFbhVerteilerData* tSymbol::getFHManifoldData()
{
    bool created = false;
    auto* data =
        reinterpret_cast<tFbhVerteilerData*>(dataOfLength(sizeof(tFbhVerteilerData), created));
    // Set only for a new block, so a flag that was changed later is kept.
    if (created)
        data->valid = 1;
    return data;
}

tGasMeterData* tSymbol::getGasMeterData()
{
    bool created = false;
    return reinterpret_cast<tGasMeterData*>(dataOfLength(sizeof(tGasMeterData), created));
}

std::int32_t* tSymbol::getHotWaterTankData()
{
    bool created = false;
    auto* data = reinterpret_cast<std::int32_t*>(dataOfLength(2 * sizeof(std::int32_t), created));
    if (created) {
        data[0] = 0;
        data[1] = 1;
    }
    return data;
}

tHouseConnData* tSymbol::getHouseConnData()
{
    bool created = false;
    std::uint8_t* bytes = dataOfLength(sizeof(tHouseConnData), created);
    // Zeros are not enough here: constructing the object in place gives the members their own
    // defaults. Doing so on an existing block would wipe its data.
    if (created)
        new (bytes) tHouseConnData();
    return reinterpret_cast<tHouseConnData*>(bytes);
}

CString& tSymbol::getWaterHeaterText()
{
    return dataText;
}

void tSymbol::freeDataBlock()
{
    dataBlock.reset();
    dataLength = 0;
    dataText.Empty();
}

// Returns the array index, not the slot number. The two differ as soon as the side has a gap.
int tStrangSide::findSlot(int key) const
{
    for (int i = 0; i < symbols.GetSize(); ++i)
        if (symbols[i].slot == key)
            return i;
    return -1;
}

// Inserts an empty symbol and returns its index. With slots 0, 1 and 3, key 1 gives 0, 1, 2 and 4,
// the old symbol of slot 1 now being in 2. Key 2 fills the gap and moves nothing. Pointers to the
// side's symbols must be fetched again afterwards.
int tStrangSide::insertSlot(int key)
{
    int index = findSlot(key);
    if (index < 0) {
        index = symbols.GetSize();
        for (int i = 0; i < symbols.GetSize(); ++i)
            if (symbols[i].slot >= key) {
                index = i;
                break;
            }
    }
    tSymbol empty;
    empty.slot = key;
    symbols.InsertAt(index, empty);
    // A taken slot pushes its symbol and everything beyond it one slot outwards.
    if (index + 1 < symbols.GetSize() && symbols[index + 1].slot == key)
        for (int i = index + 1; i < symbols.GetSize(); ++i)
            ++symbols[i].slot;
    return index;
}

// Removing slot 1 from 0, 1, 2 and 4 leaves 0, 2 and 4, or 0, 1 and 3 with `shift`. If the slot is
// empty, nothing is removed, but `shift` still moves everything beyond it one slot inwards.
void tStrangSide::removeSlot(int key, bool shift)
{
    int from = findSlot(key);
    if (from >= 0) {
        symbols[from].clear();
        symbols.RemoveAt(from);
    } else {
        from = symbols.GetSize();
        for (int i = 0; i < symbols.GetSize(); ++i)
            if (symbols[i].slot > key) {
                from = i;
                break;
            }
    }
    if (shift)
        for (int i = from; i < symbols.GetSize(); ++i)
            --symbols[i].slot;
}

tSymbol& tStrangSide::getSymbolInSlot(int key)
{
    int index = findSlot(key);
    // insertSlot runs only for a free slot, so no other symbol is pushed outwards.
    if (index < 0)
        index = insertSlot(key);
    return symbols[index];
}

const tSymbol& tStrangSide::getSymbolOrEmpty(int key) const
{
    // One shared symbol stands for every empty slot, so reading never creates an entry as
    // getSymbolInSlot does.
    static const tSymbol empty;
    const int index = findSlot(key);
    return index >= 0 ? symbols[index] : empty;
}

// Exchanges the symbols but leaves the slot numbers with the places, so the array stays in
// ascending slot order. If either slot is empty, nothing happens.
void tStrangSide::swapSlots(int a, int b)
{
    const int ia = findSlot(a);
    const int ib = findSlot(b);
    if (ia < 0 || ib < 0 || ia == ib)
        return;
    symbols.Swap(ia, ib);
    // The symbols take the slot numbers of their new places.
    symbols[ia].slot = a;
    symbols[ib].slot = b;
}

int tStrangSide::appendSymbol(const tSymbol& symbol)
{
    // Takes the last entry as the highest slot, which holds while the array is kept in slot order.
    // After slot 5 the new symbol gets 6, whatever number it brought along.
    const int next = symbols.IsEmpty() ? 0 : symbols[symbols.GetUpperBound()].slot + 1;
    const int index = symbols.Add(symbol);
    symbols[index].slot = next;
    return index;
}

// To visit all symbols of a type, pass the previous result as `after`. It is compared by address,
// so a pointer that is not on this side starts the search from the beginning.
tSymbol* tStrangSide::findSymbol(int type, const tSymbol* after)
{
    int start = 0;
    if (after) {
        for (int i = 0; i < symbols.GetSize(); ++i)
            if (&symbols[i] == after) {
                start = i + 1;
                break;
            }
    }
    for (int i = start; i < symbols.GetSize(); ++i)
        if (symbols[i].type == type)
            return &symbols[i];
    return nullptr;
}

// The order of the types decides before the order of the slots: a type named first wins even if
// its symbol lies further out.
tSymbol* tStrangSide::findFirstOfTypes(std::initializer_list<int> types)
{
    for (int t : types)
        if (tSymbol* symbol = findSymbol(t))
            return symbol;
    return nullptr;
}

int tStrangSide::findByBlockName(const CString& name) const
{
    for (int i = 0; i < symbols.GetSize(); ++i)
        if (symbols[i].BlockName == name)
            return i;
    return -1;
}

int tStrangSide::countConnMode(int mode) const
{
    return static_cast<int>(std::count_if(symbols.begin(), symbols.end(),
                                          [&](const tSymbol& s) { return s.ConnMode == mode; }));
}

int tStrangSide::countOfType(int type) const
{
    return static_cast<int>(std::count_if(symbols.begin(), symbols.end(),
                                          [&](const tSymbol& s) { return s.type == type; }));
}

tSidePos tStrangSide::getSidePos() const
{
    if (!owner)
        return tSidePos(-1, -1, side);
    const tStrangPos pos = owner->getPos();
    return tSidePos(pos.storey, pos.strand, side);
}

// Slots 0, 1 and 4 give 2. Only gaps between symbols count, so a side that starts at slot 2
// without further gaps gives -1.
int tStrangSide::firstSlotGap() const
{
    for (int i = 0; i + 1 < symbols.GetSize(); ++i)
        if (symbols[i + 1].slot > symbols[i].slot + 1)
            return symbols[i].slot + 1;
    return -1;
}

void tStrangSide::clear()
{
    symbols.RemoveAll();
    groups.RemoveAll();
}

} // namespace SG
