// The drainage document in memory and the entities' draw states.
#include "plantools/drainage/DgModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace DG {

// The cache is filled on demand, so a block name without the prefix is stored too, as kSymbolNone,
// and its later lookups end at the find. The two seeded names would fail the prefix test and get
// their type only from the initial map.
int symbolTypeOfBlock(const CString& blockName)
{
    // One map for the process: names seen once are not examined again.
    static std::map<std::string, int> types{{"S_11", kPipeEndSymbol}, {"S_DEW4", kPipeEndSymbol}};
    auto it = types.find(blockName.str());
    if (it == types.end()) {
        // Comparing at most the first 11 characters makes this a prefix test; a name shorter than
        // the prefix compares unequal and does not throw.
        const int type =
            blockName.str().compare(0, 11, "DACHABLAUF_") == 0 ? kRoofDrainSymbol : kSymbolNone;
        it = types.emplace(blockName.str(), type).first;
    }
    return it->second;
}

// ---- connections

void tEntityConn::set(int anEnd, tEntity* owner, const Point2d& position)
{
    end = anEnd;
    self = owner;
    pos = position;
}

// Passing a null partner is how a link is cleared. The drawn ids go with it because
// connectPipelineEnds and drawTPeace skip a connection whose drawnIds[1] is set, so an id left
// behind would keep a later partner from being joined. Linking to a real partner leaves the ids
// alone.
void tEntityConn::link(int anOtherEnd, tEntity* partner)
{
    otherEnd = anOtherEnd;
    other = partner;
    if (!partner) {
        drawnIds[0] = {};
        drawnIds[1] = {};
    }
}

void tEntityConn::setDrawnIds(host::db::ObjectId id, bool setFirst, bool setSecond)
{
    if (setFirst)
        drawnIds[0] = id;
    if (setSecond)
        drawnIds[1] = id;
}

// The partner is remembered first because clearing this side overwrites it. With no partner both
// casts give null, and only this side is reset.
tEntity* tEntityConn::disconnect()
{
    tEntity* partner = other;
    if (tSymbol* symbol = asSymbol(partner)) {
        tEntityConn& back = symbol->getDraw()->conn;
        // A symbol has a single connection, which may by now belong to another entity; it is
        // cleared only if it still points back here.
        if (back.other == self)
            back.link(0, nullptr);
    } else if (tPipeline* pipe = asPipeline(partner)) {
        // Two entities can be linked at more than one end, so the loop does not stop at the first
        // match. Entries are cleared in place and not erased, which keeps indices into conns
        // valid.
        for (tEntityConn& back : pipe->getDraw()->conns)
            if (back.other == self)
                back.link(0, nullptr);
    }
    link(0, nullptr);
    return partner;
}

// ---- draw states

Gdiplus::Rect tPolyDraw::getBounds() const
{
    // The start values are inverted so that the first point replaces them. Without points the
    // width comes out as -100000 - 100000 + 1, which is negative, and the size is set to zero
    // below.
    int minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    for (const Gdiplus::Point& p : screenPoints) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    // Both border pixels count: points from x = 10 to x = 20 give a width of 11, and a single
    // point gives a 1 by 1 rectangle.
    Gdiplus::Rect r(minX, minY, maxX - minX + 1, maxY - minY + 1);
    if (r.Width < 0 || r.Height < 0)
        r.Width = r.Height = 0;
    if (selected && r.Width > 0 && r.Height > 0)
        r = Gdiplus::Rect(r.X - 3, r.Y - 3, r.Width + 6, r.Height + 6);
    return r;
}

namespace {

// Projects p onto the line through a and b and clamps the foot to the segment. For a = (0,0), b =
// (10,0) and p = (13,4), t is 1.3, clamped to 1, so the distance is measured to b: hypot(3,4) = 5.
// That is just outside the hit limit, which is a strict "less than 5". If a and b coincide, t
// stays 0 and the result is the distance to that point.
double dgSegmentDistance(const Gdiplus::Point& p, const Gdiplus::Point& a, const Gdiplus::Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double dgPointDistance(const Gdiplus::Point& a, const Gdiplus::Point& b)
{
    return std::hypot(double(a.X - b.X), double(a.Y - b.Y));
}

} // namespace

// Needs two points at least; a shape of a single point is never hit.
bool tPolyDraw::hitTest(const Gdiplus::Point& p) const
{
    for (std::size_t i = 1; i < screenPoints.size(); ++i)
        if (dgSegmentDistance(p, screenPoints[i - 1], screenPoints[i]) < 5.0)
            return true;
    return false;
}

// Looks at the vertices alone: a segment that crosses the rectangle with both its ends outside
// does not count.
bool tPolyDraw::intersects(const Gdiplus::Rect& r) const
{
    return std::any_of(screenPoints.begin(), screenPoints.end(),
                       [&](const Gdiplus::Point& p) { return r.Contains(p.X, p.Y); });
}

int tRoof::tDraw::getGripPoints(std::vector<Gdiplus::Point>& out) const
{
    out = screenPoints;
    return static_cast<int>(out.size());
}

// The order is a contract with hitGripPoint: all vertices first, then one midpoint per segment. A
// line of three points gives grips 0 to 2 for the vertices and 3 and 4 for the midpoints of its
// first and second segment.
int tPipeline::tDraw::getGripPoints(std::vector<Gdiplus::Point>& out) const
{
    out = screenPoints;
    for (std::size_t i = 1; i < screenPoints.size(); ++i)
        out.emplace_back((screenPoints[i - 1].X + screenPoints[i].X) / 2,
                         (screenPoints[i - 1].Y + screenPoints[i].Y) / 2);
    return static_cast<int>(out.size());
}

int tPipeline::tDraw::hitGripPoint(const Gdiplus::Point& p, int& kind) const
{
    std::vector<Gdiplus::Point> grips;
    getGripPoints(grips);
    for (std::size_t i = 0; i < grips.size(); ++i) {
        // The first grip in range wins, so on a short segment a vertex takes precedence over the
        // midpoint beside it.
        if (dgPointDistance(p, grips[i]) < 5.0) {
            // For kind 2 the returned index still counts the vertices; subtracting the number of
            // screen points gives the segment.
            kind = i < screenPoints.size() ? 1 : 2;
            return static_cast<int>(i);
        }
    }
    kind = 0;
    return -1;
}

int tPipeline::tDraw::findConnByEnd(int anEnd) const
{
    for (std::size_t i = 0; i < conns.size(); ++i)
        if (conns[i].end == anEnd)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Finds a connection from the partner's side: a caller holding one side passes its own end and
// itself, and these are matched against otherEnd and other here. Both must agree, since the same
// partner may be linked at several ends.
int dgFindConn(const std::vector<tEntityConn>& conns, int otherEnd, const tEntity* other)
{
    for (std::size_t i = 0; i < conns.size(); ++i)
        if (conns[i].otherEnd == otherEnd && conns[i].other == other)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int tPipeline::tDraw::findConn(int otherEnd, const tEntity* other) const
{
    return dgFindConn(conns, otherEnd, other);
}

int tTPeace::tDraw::findConn(int otherEnd, const tEntity* other) const
{
    return dgFindConn(conns, otherEnd, other);
}

// Returns the index of the inserted copy. With ends 1, 2, 3 present, a new end 2 goes to index 2,
// after the existing one. The binary search needs conns to be sorted by end already. Inserting
// shifts later indices and may move the whole vector, so references into conns must not be kept
// across this call.
int tPipeline::tDraw::addConnSorted(const tEntityConn& conn)
{
    // After the last connection whose end is not greater: equal ends keep insertion order.
    auto it = std::upper_bound(conns.begin(), conns.end(), conn.end,
                               [](int end, const tEntityConn& c) { return end < c.end; });
    return static_cast<int>(conns.insert(it, conn) - conns.begin());
}

// ---- entities

tEntity::~tEntity() = default;

// Creates the draw state on first use, so getDraw never returns null, while testing the draw
// member directly tells whether one exists yet. The static_cast holds only as long as each
// entity's slot is filled with that entity's own tDraw type.
template <typename Draw> Draw* dgDrawOf(std::unique_ptr<tEntity::tDrawBase>& slot)
{
    if (!slot)
        slot = std::make_unique<Draw>();
    return static_cast<Draw*>(slot.get());
}

tRoof::tDraw* tRoof::getDraw()
{
    return dgDrawOf<tDraw>(draw);
}
tPipeline::tDraw* tPipeline::getDraw()
{
    return dgDrawOf<tDraw>(draw);
}
tSymbol::tDraw* tSymbol::getDraw()
{
    return dgDrawOf<tDraw>(draw);
}
tTPeace::tDraw* tTPeace::getDraw()
{
    return dgDrawOf<tDraw>(draw);
}

// The base class forbids copying, so the fields are copied one by one, and a new field of tRoof
// has to be added here as well. The draw state is dropped, not shared, so a copy starts unselected
// and without screen points.
tRoof& tRoof::operator=(const tRoof& other)
{
    if (this == &other)
        return *this;
    entityType = other.entityType;
    useRectSize = other.useRectSize;
    rectSize = other.rectSize;
    coord = other.coord;
    name = other.name;
    storageLevel = other.storageLevel;
    overflowEdgeHeight = other.overflowEdgeHeight;
    abflussbeiwert = other.abflussbeiwert;
    std::copy(std::begin(other.heights), std::end(other.heights), std::begin(heights));
    draw.reset();
    return *this;
}

void tRoof::reset()
{
    useRectSize = 0;
    coord.clear();
    name.Empty();
    storageLevel = 100.0;
    overflowEdgeHeight = 0.0;
    abflussbeiwert = 1.0;
    std::fill(std::begin(heights), std::end(heights), 0.0);
    heights[6] = 500.0;
}

// The offsets are taken by magnitude, so their stored sign does not matter: with heights[0] = 3000
// and heights[1] = 200 or -200, a collecting pipe of the drainage net lies at 2800. Ground pipes
// ignore heights[0]; they come out at or below zero in the drainage net and at or above zero in
// the emergency net. An unknown net or pipe type gives 0.
double tRoof::getPipeHeight(int netType, int pipeType, int connMode) const
{
    const bool drainage = netType == kDrainageNet;
    const bool emergency = netType == kEmergencyNet;
    switch (pipeType) {
    case kGroundPipe:
        return drainage ? -std::fabs(heights[3]) : emergency ? std::fabs(heights[6]) : 0.0;
    case kCollectingPipe:
        return drainage    ? heights[0] - std::fabs(heights[1])
               : emergency ? heights[0] - std::fabs(heights[4])
                           : 0.0;
    case kConnectingPipe:
        // Mode 0 puts the connecting pipe at the height of the collecting pipe; mode 1 uses
        // heights[0] whatever the net.
        if (connMode == 0)
            return getPipeHeight(netType, kCollectingPipe, connMode);
        return connMode == 1 ? heights[0] : 0.0;
    default:
        return 0.0;
    }
}

double tRoof::getReliefHeight(int netType) const
{
    if (netType == kDrainageNet)
        return std::fabs(heights[2]);
    if (netType == kEmergencyNet)
        return std::fabs(heights[5]);
    return 0.0;
}

// The entries stay in conns with their end and position; just the links and drawn ids are cleared.
void tPipeline::disconnectAll()
{
    for (tEntityConn& c : getDraw()->conns)
        c.disconnect();
}

void tTPeace::disconnectAll()
{
    for (tEntityConn& c : getDraw()->conns)
        c.disconnect();
}

void tSymbol::disconnectAll()
{
    getDraw()->conn.disconnect();
}

tSymbolData* tSymbol::getData()
{
    // Other symbol types without a payload get null, so callers have to test the result.
    if (!data && symbolType == kRoofDrainSymbol)
        data = std::make_unique<tRoofDrain>();
    return data.get();
}

std::unique_ptr<tSymbolData> tRoofDrain::clone() const
{
    return std::make_unique<tRoofDrain>(*this);
}

namespace {

const cadkitdb::ResbufItem* dgXDataItem(const RESBUFCLASS& list, int index)
{
    const auto& items = list.Items();
    return index >= 0 && index < static_cast<int>(items.size()) ? &items[std::size_t(index)]
                                                                : nullptr;
}

// A missing item and an item that holds no text both give an empty string.
CString dgXDataText(const RESBUFCLASS& list, int index)
{
    const cadkitdb::ResbufItem* item = dgXDataItem(list, index);
    const auto* text = item ? std::get_if<std::string>(&item->value) : nullptr;
    return text ? CString(*text) : CString();
}

} // namespace

// The number may be stored as a double or as an integer. When the item is missing or of another
// type, false is returned and both outputs keep their values. True does not promise a curve key:
// it is empty if item 8 is missing.
bool tRoofDrain::getCapacityData(double& capacity, CString& curveKey) const
{
    const cadkitdb::ResbufItem* item = dgXDataItem(xData, 2);
    if (!item)
        return false;
    if (const auto* d = std::get_if<double>(&item->value))
        capacity = *d;
    else if (const auto* i = std::get_if<int>(&item->value))
        capacity = *i;
    else
        return false;
    curveKey = dgXDataText(xData, 8);
    return true;
}

void tRoofDrain::getTexts(CString& installation, CString& raising) const
{
    installation = dgXDataText(xData, 5);
    raising = dgXDataText(xData, 7);
}

CString tRoofDrain::getManufacturerKey() const
{
    int seen = 0;
    for (const cadkitdb::ResbufItem& item : xData.Items()) {
        // The counter passes 2 just once, so if the second item of this code holds no text the
        // result is empty; a third one is not tried.
        if (item.code == 1000 && ++seen == 2)
            if (const auto* text = std::get_if<std::string>(&item.value))
                return CString(*text);
    }
    return {};
}

// The casts rely on entityType alone, without a runtime type check, so entityType must never be
// changed to a kind the object is not. Null is accepted and gives null, which lets callers chain
// the casts.
tSymbol* asSymbol(tEntity* e)
{
    return e && e->entityType == kSymbol ? static_cast<tSymbol*>(e) : nullptr;
}
tPipeline* asPipeline(tEntity* e)
{
    return e && e->entityType == kPipeline ? static_cast<tPipeline*>(e) : nullptr;
}
tRoof* asRoof(tEntity* e)
{
    return e && e->entityType == kRoof ? static_cast<tRoof*>(e) : nullptr;
}
tTPeace* asTPeace(tEntity* e)
{
    return e && e->entityType == kTPeace ? static_cast<tTPeace*>(e) : nullptr;
}

// ---- nets

tEntity* tNet::addEntity(int kind)
{
    std::unique_ptr<tEntity> e;
    switch (kind) {
    case kSymbol:
        e = std::make_unique<tSymbol>();
        break;
    case kPipeline:
        e = std::make_unique<tPipeline>();
        break;
    case kTPeace:
        e = std::make_unique<tTPeace>();
        break;
    // Roofs are refused as well: they are kept in the document's own list, not in a net.
    default:
        return nullptr;
    }
    return append(std::move(e));
}

// The net owns the entity; the returned pointer stays valid while the list grows, because only the
// owning pointers move.
tEntity* tNet::append(std::unique_ptr<tEntity> entity)
{
    entities.push_back(std::move(entity));
    return entities.back().get();
}

bool tNet::isEmpty() const
{
    // Empty slots are tolerated, so a list of null entries counts as empty.
    return std::none_of(entities.begin(), entities.end(),
                        [](const auto& e) { return e != nullptr; });
}

// Connections live in the draw states, so the copied entities start unlinked and their links have
// to be built anew. Null entries of the source are skipped, which can shift positions in the list.
void tNet::copyFrom(const tNet& other)
{
    if (this == &other)
        return;
    entities.clear();
    for (const auto& source : other.entities) {
        if (!source)
            continue;
        tEntity* target = addEntity(source->entityType);
        if (!target)
            continue;
        if (const tSymbol* s = asSymbol(source.get())) {
            tSymbol* t = asSymbol(target);
            t->symbolType = s->symbolType;
            t->blockName = s->blockName;
            t->fileName = s->fileName;
            t->displayName = s->displayName;
            t->pos = s->pos;
            // The payload is cloned so that the two documents do not share it and a later edit of
            // one leaves the other as it is.
            t->data = s->data ? s->data->clone() : nullptr;
        } else if (const tPipeline* p = asPipeline(source.get())) {
            tPipeline* t = asPipeline(target);
            t->pipeType = p->pipeType;
            t->coord = p->coord;
        }
    }
}

} // namespace DG

// ---- the document

CString CDgFiler::lastErrorText;
CString CDgFiler::lastReadReason;
CString CDgFiler::lastLeftOut;

CDgFiler::CDgFiler()
{
    // The types are set once here because reset() and copyFrom() leave them alone.
    for (int i = 0; i < 2; ++i) {
        systems[i].drainageType = i;
        systems[i].nets[0].netType = DG::kDrainageNet;
        systems[i].nets[1].netType = DG::kEmergencyNet;
    }
    reset();
}

// Delegating to the default constructor sets the net types first, as the assignment does not copy
// them.
CDgFiler::CDgFiler(const CDgFiler& other) : CDgFiler()
{
    *this = other;
}

CDgFiler::~CDgFiler() = default;

CDgFiler& CDgFiler::operator=(const CDgFiler& other)
{
    if (this == &other)
        return *this;
    fileVersion = other.fileVersion;
    modified = other.modified;
    settings = other.settings;
    for (int i = 0; i < 2; ++i) {
        systems[i].drainageType = other.systems[i].drainageType;
        for (int n = 0; n < 2; ++n)
            systems[i].nets[n].copyFrom(other.systems[i].nets[n]);
    }
    // The net copies above have already replaced this document's entities, and with them the draw
    // states that may point to the old roofs.
    roofs = other.roofs;
    return *this;
}

void CDgFiler::reset()
{
    fileVersion = 0;
    modified = 0;
    settings = DG::tSettings();
    systems[0].clear();
    systems[1].clear();
    roofs.clear();
}

DG::tSystem& CDgFiler::getActiveSystem()
{
    // Any value other than 1 selects the first system, so an unexpected number cannot index past
    // the array.
    return systems[actDrainageType == 1 ? 1 : 0];
}

DG::tNet& CDgFiler::getActiveNet()
{
    return getActiveSystem().nets[actNetType == 1 ? 1 : 0];
}

// Exactly one selected roof is needed; with two selected the result is null even if allowOnly is
// set. The fallback to a document's only roof applies when nothing is selected. The pointer refers
// into the roofs vector and is lost when that vector is resized.
DG::tRoof* CDgFiler::getSelectedRoof(bool allowOnly)
{
    DG::tRoof* found = nullptr;
    int count = 0;
    for (DG::tRoof& roof : roofs) {
        if (roof.draw && roof.draw->selected) {
            found = &roof;
            ++count;
        }
    }
    if (count == 1)
        return found;
    if (count == 0 && allowOnly && roofs.size() == 1)
        return &roofs.front();
    return nullptr;
}

bool CDgFiler::isEmpty() const
{
    for (const DG::tSystem& s : systems)
        for (const DG::tNet& n : s.nets)
            if (!n.entities.empty())
                return false;
    // A roof without outline points does not count as content.
    return std::all_of(roofs.begin(), roofs.end(),
                       [](const DG::tRoof& r) { return r.coord.empty(); });
}

// Unlike assignment, this also exchanges the active drainage type and net. Swapping the vectors
// hands over their storage, so entities and roofs keep their addresses and the pointers between
// them in the draw states stay valid.
void CDgFiler::swapContents(CDgFiler& other)
{
    std::swap(fileVersion, other.fileVersion);
    std::swap(modified, other.modified);
    std::swap(actDrainageType, other.actDrainageType);
    std::swap(actNetType, other.actNetType);
    std::swap(settings, other.settings);
    for (int i = 0; i < 2; ++i) {
        std::swap(systems[i].drainageType, other.systems[i].drainageType);
        for (int n = 0; n < 2; ++n) {
            std::swap(systems[i].nets[n].netType, other.systems[i].nets[n].netType);
            // A net can be neither copied nor moved as a whole, so its members are swapped one by
            // one; a new member of tNet has to be added here.
            std::swap(systems[i].nets[n].entities, other.systems[i].nets[n].entities);
        }
    }
    std::swap(roofs, other.roofs);
}
