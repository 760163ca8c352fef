// The connection engine: medium tables, reset, caches and the point index.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnRunIndex.h"
#include "plantools/connect/engine/ConnectionSettings.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tCurve.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;

namespace {

// A plain pointer, not an owning static: the engine is made by the first command, after the
// module's static end was set up, so an owning static would be destroyed before that end runs
// and the end would delete the engine a second time.
CConnEngine*& engineInstance()
{
    // Handed out by reference so that getInstance can fill it and destroyInstance can set it back
    // to null, after which the next getInstance makes a fresh engine.
    static CConnEngine* instance = nullptr;
    return instance;
}

// Kept outside the engine, so the services can be registered before the first engine exists and
// are still there for one made after destroyInstance.
ConnEngineServices*& moduleServices()
{
    static ConnEngineServices* services = nullptr;
    return services;
}

// The list handed out by takeCreatedIds; valid until the next take.
std::vector<ObjectId>& takenIds()
{
    static std::vector<ObjectId> ids;
    return ids;
}

// Searching backwards from position 0 can match only at the very start, so a long name is not
// scanned.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The point index is sized for the components of a typical run.
constexpr std::size_t kPointIndexBuckets = 43;
// Pipe ends gathered before they enter the point index together: enough for the index to fetch
// slots ahead, few enough to stay in the cache.
constexpr std::size_t kPointBatch = 256;

} // namespace

// Two separate tables: layer codes are looked up by the first two characters of a name, so their
// keys must be exactly two long, while medium names are matched whole. Several codes may share a
// medium, as ZK and ZW do, but a medium appears once among the names because getMediumName
// searches that table backwards.
CConnEngine::CConnEngine()
    : m_layerCodes{{"VL", kFlow},
                   {"RL", kReturn},
                   {"VK", kCoolingFlow},
                   {"RK", kCoolingReturn},
                   {"XL", kHeatingCoolingAll},
                   {"KW", kColdWater},
                   {"WW", kWarmWater},
                   {"XW", kAllWater},
                   {"ZK", kCirculation},
                   {"ZW", kCirculation},
                   {"MW", kMixedWater},
                   {"SW", kWasteWater},
                   {"RW", kRainWater},
                   {"SO", kSpecialLine},
                   {"ST", kLayerCodeSt},
                   {"DL", kPressureLine},
                   {"LU", kVentilation},
                   {"G_", kGas},
                   {"B_", kFireWater}},
      m_mediumNames{{"VL", kFlow},           {"RL", kReturn},        {"VLK", kCoolingFlow},
                    {"RLK", kCoolingReturn}, {"TWK", kColdWater},    {"TWW", kWarmWater},
                    {"TWM", kMixedWater},    {"SW", kWasteWater},    {"TWZ", kCirculation},
                    {"TWR", kRingLine},      {"RW", kRainWater},     {"SWL", kVentilation},
                    {"GAS", kGas},           {"DRL", kPressureLine}, {"FEL", kFireWater}}
{
    m_created.reserve(8);
}

// An engine that already exists keeps the services it was given; the new pointer reaches the next
// one getInstance creates.
void CConnEngine::setModuleServices(ConnEngineServices* services)
{
    moduleServices() = services;
}

CConnEngine* CConnEngine::getInstance()
{
    CConnEngine*& instance = engineInstance();
    if (!instance) {
        instance = new CConnEngine();
        instance->setServices(moduleServices());
    }
    return instance;
}

// Deleting null does nothing, so calling this twice or before the first getInstance is harmless.
void CConnEngine::destroyInstance()
{
    CConnEngine*& instance = engineInstance();
    delete instance;
    instance = nullptr;
}

// The special cases must come before the two-letter lookup: "RL_1" gives kReturn through "RL", but
// "RLV_1" would give the same if it were not caught earlier. "P1" is a generic point, whereas "PX"
// falls through to the table and finds nothing.
ConnTypes::EPipeType CConnEngine::getMediumTypeOfLayer(const std::string& name) const
{
    if (name.size() <= 1)
        return kNoMedium;
    if (name[0] == 'P' && name[1] >= '0' && name[1] <= '9')
        return kGenericPoint;
    // Waste-water pumps and return valves carry codes of their own despite the prefixes.
    if (startsWith(name, "SWP") || startsWith(name, "RLV_"))
        return kNoMedium;
    auto found = m_layerCodes.find(name.substr(0, 2));
    return found == m_layerCodes.end() ? kNoMedium : found->second;
}

// The tag decides, and the text is read only for a generic point, whose generic bit is kept: tag
// "P1" with text "VL" gives kGenericPoint together with kFlow. resolveGenericMedia may later drop
// the generic bit in the cache.
ConnTypes::EPipeType CConnEngine::getAttributeMedium(const std::string& tag,
                                                     const std::string& text) const
{
    EPipeType medium = getMediumTypeOfLayer(tag);
    if (medium != kGenericPoint)
        return medium;
    // A generic point may name its medium in its text; XL names too many to be one.
    const EPipeType named = getMediumTypeOfLayer(text);
    if (named != kNoMedium && named != kHeatingCoolingAll)
        medium |= named;
    return medium;
}

ConnTypes::EPipeType CConnEngine::getAttributeMedium(const host::db::Attribute& attribute) const
{
    return getAttributeMedium(attribute.tag(), attribute.textString());
}

// One shared bit is enough, so a mask of several media accepts a point of any of them. The
// equality test also lets a mask of 0 match a medium of 0, which shared bits never could;
// findConnectionByTag asks with such a mask.
bool CConnEngine::matchesMedium(int mask, ConnTypes::EPipeType medium, bool allowGeneric,
                                bool ringAsCold)
{
    if (medium == mask || (medium & mask) != 0)
        return true;
    if (allowGeneric && (medium & kGenericPoint) != 0)
        return true;
    // Ring lines are fed from cold-water points.
    if (ringAsCold && mask == kRingLine)
        return matchesMedium(kColdWater, medium, allowGeneric, false);
    return false;
}

// The generic bit is ignored, so a generic point naming kFlow still yields "VL". A mask combining
// several media equals no table value and gives an empty string.
std::string CConnEngine::getMediumName(ConnTypes::EPipeType medium) const
{
    const EPipeType bits = medium & ~kGenericPoint;
    for (const auto& [name, value] : m_mediumNames) {
        if (value == bits)
            return name;
    }
    return {};
}

ConnTypes::EPipeType CConnEngine::getMediumType(const std::string& name) const
{
    auto found = m_mediumNames.find(name);
    if (found != m_mediumNames.end())
        return found->second;
    // These spellings are accepted on input only. They are not in the table, so getMediumName
    // answers "TWM" for the medium that "MW" is read as.
    if (name == "MW")
        return kMixedWater;
    if (name == "SWG" || name == "TWS")
        return kWasteWater;
    return kNoMedium;
}

// Starts a run: takes the mode, empties what is remembered per object and reads the settings. The
// point index is left as it is; indexDrawingPoints rebuilds it. A call without readSettings drops
// the two remembered points instead of reading the connection settings.
void CConnEngine::reset(int mode, int readSettings)
{
    TARVEXVARS* settings = m_services ? m_services->settings() : nullptr;
    // INT_MAX stands for a missing drawing type. It has to be excluded below, because it would
    // otherwise pass as greater than 2 and switch the isometric flag on.
    const int drawingType = settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;

    m_mode = mode;
    m_isometric = mode != 0 && drawingType > 2 && drawingType != INT_MAX ? 1 : 0;
    m_installationType =
        mode != 0 && m_services ? m_services->selectedInstallationTypeKey() : std::string();
    m_drawingType = drawingType;

    // These are keyed by object id and hold what earlier calls read or marked, so they must not
    // carry over into a run on a drawing that has changed since.
    m_objectMasks.clear();
    m_attributeMedia.clear();
    m_boxLinks.clear();
    m_usedConnections.clear();
    m_created.clear();

    if (settings) {
        // The unit is read first because the fitting scale is multiplied by it: FITSCALE 0.5 with
        // a unit of 1000 gives 500. If FITSCALE is not set, the previous fitting scale stays.
        settings->get("ZEICHNUNGSEINHEIT", m_drawingUnit, 2);
        double fitScale = 0.0;
        if (settings->get("FITSCALE", fitScale, 2))
            m_fittingScale = fitScale * m_drawingUnit;
    }

    if (readSettings) {
        if (mode != 0 && settings) {
            settings->get("ANBINDEN_DURCHSCHLEIFEN", m_loopThrough, 1);
            // Looping through is a sanitary tool only.
            if (m_loopThrough && m_services->activeTradeAbbreviation() != "S")
                m_loopThrough = 0;
            settings->get("ANBINDEN_PRESELECT_MEDIUM", m_preselectMedium, 1);
        }
        // settings is obtained through m_services, so a non-null settings also means the services
        // can be called here and in the block above.
        if (settings)
            readConnectionSettings(*settings, m_services->dataFolder());
    } else {
        m_firstPoint = tAttrData();
        m_secondPoint = tAttrData();
    }
}

void CConnEngine::recordCreated(ObjectId id)
{
    m_created.push_back(id);
}

// With take the ids are copied out and the engine's list starts again empty. Without it the caller
// holds the live list, which grows with recordCreated and is emptied by reset.
std::vector<ObjectId>& CConnEngine::takeCreatedIds(bool take)
{
    if (!take)
        return m_created;
    takenIds() = m_created;
    m_created.clear();
    return takenIds();
}

// Fills the lookups behind findPipeEndAtPoint, findAttributeAtPoint and indexedBlockName from one
// walk over model space. Everything is emptied first, so a return for lack of a database or model
// space leaves an empty index and not that of another drawing.
void CConnEngine::indexDrawingPoints(host::db::Database* database)
{
    m_pipeEnds.reset(0);
    m_lineEntries = 0;
    m_lineEntriesOfPolylines.clear();
    m_indexedLines.clear();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // An inside-out box: the first finite coordinate is below the minimum and above the maximum
    // and so sets both. If no point is found, the minimum stays greater than the maximum.
    m_indexedExtent = plantools::connect::PlanBox{kInf, kInf, -kInf, -kInf};
    m_attributesAt = PointMap<ObjectId>(kPointIndexBuckets);
    m_blockNames = std::unordered_map<ObjectId, std::string>(kPointIndexBuckets);
    setPointTolerance(m_drawingUnit);

    host::db::Database* db = database ? database : host::db::workingDatabase();
    if (!db)
        return;
    ObjectPtr<host::db::BlockTableRecord> modelSpace(db->modelSpaceId());
    if (!modelSpace)
        return;
    // The record's own list, erased entities included: they fail to open below, and a copy
    // without them would be one more pass over every object of a large drawing.
    const std::vector<ObjectId>& ids = modelSpace->allEntityIds();

    // Lines first, then polylines, so that where both end at a point the polyline is named. A
    // line's ends and layer are read while its object is at hand (a large drawing's entities do
    // not stay in the cache until a second pass) and entered a batch at a time. Where each line
    // end went in the index is kept with the line, for the search for open ends, and which of the
    // lines' entries polylines took over.
    m_pipeEnds.reset(2 * ids.size());
    m_indexedLines.reserve(ids.size());
    auto extend = [this](const host::geom::Point3d& point) {
        plantools::connect::PlanBox& box = m_indexedExtent;
        // x and y are checked separately, so one infinite or undefined coordinate does not spoil
        // the extent for all the others. z plays no part in a plan box.
        if (std::isfinite(point.x)) {
            box.minX = std::min(box.minX, point.x);
            box.maxX = std::max(box.maxX, point.x);
        }
        if (std::isfinite(point.y)) {
            box.minY = std::min(box.minY, point.y);
            box.maxY = std::max(box.maxY, point.y);
        }
    };
    std::vector<plantools::connect::PointIndex::Entry> batch;
    batch.reserve(kPointBatch);
    std::vector<std::uint32_t> places;
    places.reserve(kPointBatch);
    // Counts line ends across batches, so a batch can continue where the one before stopped.
    std::size_t lineEndsPlaced = 0;
    auto enterBatch = [&](bool ofLines) {
        places.clear();
        m_pipeEnds.setAll(batch, &places);
        for (const std::uint32_t place : places) {
            if (ofLines)
                m_indexedLines[lineEndsPlaced / 2].places[lineEndsPlaced++ % 2] = place;
            else if (place < m_lineEntries)
                m_lineEntriesOfPolylines.push_back(place);
        }
        batch.clear();
    };
    // The flag describes the whole batch at the moment it is flushed, not the single entry, so
    // line ends and polyline ends must not share a batch.
    auto enter = [&](const host::geom::Point3d& point, ObjectId id, ObjectId layer, bool ofLine) {
        batch.push_back({point, id, layer});
        extend(point);
        if (batch.size() == kPointBatch)
            enterBatch(ofLine);
    };
    std::vector<ObjectId> polylines;
    // A block's attributes and name are read with the block, whose attributes mostly lie right
    // behind it, and entered after the walk in the drawing's order.
    std::vector<std::pair<host::geom::Point3d, ObjectId>> attributes;
    std::vector<std::pair<ObjectId, std::string>> blockNames;
    // The objects lie spread over the heap: each is fetched a few ids before it is read.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (k + kAhead < ids.size())
            __builtin_prefetch(ids[k + kAhead].object());
        const ObjectId id = ids[k];
        host::db::DbObject* object = id.object();
        if (host::db::cast<host::db::Line>(object)) {
            ObjectPtr<host::db::Line> line(id);
            if (line) {
                const ObjectId layer = line->layerId();
                // The line must be in the list before its ends are entered: enter may flush a full
                // batch, and enterBatch then writes the place into this very element.
                m_indexedLines.push_back({line->start(), line->end(), {0, 0}});
                enter(line->start(), id, layer, true);
                enter(line->end(), id, layer, true);
            }
        } else if (host::db::cast<host::db::LwPolyline>(object)) {
            polylines.push_back(id);
        } else if (host::db::cast<host::db::BlockReference>(object)) {
            ObjectPtr<host::db::BlockReference> reference(id);
            if (!reference)
                continue;
            for (ObjectId attributeId : reference->attributeIds()) {
                ObjectPtr<host::db::Attribute> attribute(attributeId);
                if (attribute) {
                    attributes.emplace_back(attribute->position(), attributeId);
                    extend(attribute->position());
                }
            }
            blockNames.emplace_back(id, reference->blockName());
        }
    }
    // Flushes the remaining line ends before their number is taken and before the first polyline
    // end is added. Without this they would be flushed as polyline entries and their places would
    // never reach m_indexedLines.
    enterBatch(true);
    m_lineEntries = m_pipeEnds.size();
    for (ObjectId id : polylines) {
        ObjectPtr<host::db::LwPolyline> polyline(id);
        // A polyline without vertices has no first or last point to ask for.
        if (!polyline || polyline->numVerts() == 0)
            continue;
        enter(polyline->getPoint3dAt(0), id, polyline->layerId(), false);
        enter(polyline->getPoint3dAt(polyline->numVerts() - 1), id, polyline->layerId(), false);
    }
    enterBatch(false);
    modelSpace.close();
    // Rehashing from a handful of buckets over and over would cost a large drawing more than
    // the entries themselves.
    m_attributesAt.reserve(attributes.size());
    m_blockNames.reserve(blockNames.size());
    // Assigned in drawing order, so of several attributes at one point the last one stays in the
    // index.
    for (const auto& [position, attributeId] : attributes)
        m_attributesAt[position] = attributeId;
    for (auto& [id, name] : blockNames)
        m_blockNames[id] = std::move(name);
}

// pipeId is written only on success. The answer is as old as the last indexDrawingPoints: a pipe
// moved or added since then is not seen here.
int CConnEngine::findPipeEndAtPoint(const host::geom::Point3d& point, ObjectId& pipeId) const
{
    const plantools::connect::PointIndex::Entry* found = m_pipeEnds.find(point);
    if (!found)
        return 0;
    pipeId = found->id;
    return 1;
}

int CConnEngine::findAttributeAtPoint(const host::geom::Point3d& point, ObjectId& attributeId,
                                      ObjectId& ownerId) const
{
    auto found = m_attributesAt.find(point);
    if (found == m_attributesAt.end())
        return 0;
    attributeId = found->second;
    // The index stores the attribute alone, so its owner is looked up by opening it now; it comes
    // back null if the attribute can no longer be opened.
    ownerId = getAttributeOwner(attributeId);
    return 1;
}

std::string CConnEngine::indexedBlockName(ObjectId blockReferenceId) const
{
    auto found = m_blockNames.find(blockReferenceId);
    return found == m_blockNames.end() ? std::string() : found->second;
}

// Joins the media of all the object's points, so a block with a VL and an RL point gives kFlow and
// kReturn together. On the way it fills m_attributeMedia, which readAttributePoint and
// resolveGenericMedia use. Objects that are not blocks are asked for framework connections
// instead.
int CConnEngine::getObjectMediumMask(ObjectId id)
{
    if (const int* cached = m_objectMasks.find(id))
        return *cached;

    ObjectPtr<host::db::BlockReference> reference(id);
    if (reference) {
        int mask = 0;
        for (ObjectId attributeId : reference->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(attributeId);
            if (!attribute)
                continue;
            const EPipeType medium = getAttributeMedium(*attribute);
            m_attributeMedia[attributeId] = medium;
            mask |= medium;
        }
        m_objectMasks[id] = mask;
        return mask;
    }
    reference.close();

    if (m_services) {
        if (auto connections = m_services->frameworkConnections(id)) {
            int mask = 0;
            for (const auto& connection : *connections)
                mask |= getFrameworkConnectionMedium(*this, connection.calculationType,
                                                     connection.usage);
            m_objectMasks[id] = mask;
            return mask;
        }
    }
    // This 0 is not cached, so an object that is neither a block nor known to the framework is
    // examined again at the next call.
    return 0;
}

// An exact comparison: a single generic point that names its medium adds a bit and makes this
// false.
bool CConnEngine::hasOnlyGenericPoints(ObjectId id)
{
    return getObjectMediumMask(id) == kGenericPoint;
}

// Must run before resolveGenericMedia, which works on the mask and caches left here. Clearing them
// first also undoes the bits an earlier resolve removed, because the media are read again from the
// attributes.
int CConnEngine::collectMediumMask(const std::vector<ObjectId>& ids)
{
    m_collectedMask = 0;
    m_objectMasks.clear();
    m_attributeMedia.clear();
    for (ObjectId id : ids)
        m_collectedMask |= getObjectMediumMask(id);
    return m_collectedMask;
}

// Changes the caches, not the drawing. A block with the points P1 naming VL and P2 naming RL has
// the mask generic, flow and return; afterwards it is flow and return, and its points are matched
// like those of an ordinary component.
void CConnEngine::resolveGenericMedia(const std::vector<ObjectId>& ids)
{
    if ((m_collectedMask & kGenericPoint) == 0)
        return;
    for (ObjectId id : ids) {
        int* cached = m_objectMasks.find(id);
        if (!cached)
            continue;
        const int mask = *cached;
        // Nothing to resolve without a generic point, and with nothing but the generic bit no
        // medium would be left over.
        if ((mask & kGenericPoint) == 0 || mask == kGenericPoint)
            continue;
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        // Only a block whose points are all generic points naming their media behaves like a
        // component with those media.
        bool allGeneric = true;
        for (ObjectId attributeId : reference->attributeIds()) {
            const EPipeType* medium = m_attributeMedia.find(attributeId);
            // An attribute missing from the cache counts as not generic, so the block is left as
            // it is.
            if (!medium || (*medium & kGenericPoint) == 0) {
                allGeneric = false;
                break;
            }
        }
        if (!allGeneric)
            continue;
        for (ObjectId attributeId : reference->attributeIds())
            m_attributeMedia[attributeId] &= ~kGenericPoint;
        *cached &= ~kGenericPoint;
        m_collectedMask &= ~kGenericPoint;
    }
}

// The cached medium goes first so that a point changed by resolveGenericMedia keeps its resolved
// medium; working it out from the tag would bring the generic bit back. A medium worked out here
// is not added to the cache.
std::optional<ConnTypes::tAttrData> CConnEngine::readAttributePoint(ObjectId attributeId)
{
    ObjectPtr<host::db::Attribute> attribute(attributeId);
    if (!attribute)
        return std::nullopt;
    tAttrData point;
    point.attributeId = attributeId;
    const EPipeType* cached = m_attributeMedia.find(attributeId);
    point.medium = cached ? *cached : getAttributeMedium(*attribute);
    point.viaBox = viaBoxFromTag(attribute->tag());
    point.position = attribute->position();
    return point;
}

// attributeId stays null, which marks a framework point for the rest of the engine:
// setConnectionUsed ignores it and orderConnectionsForTarget compares it by position.
ConnTypes::tAttrData CConnEngine::readFrameworkPoint(const FrameworkConnection& connection) const
{
    tAttrData point;
    point.medium =
        getFrameworkConnectionMedium(*this, connection.calculationType, connection.usage);
    point.position = connection.position;
    point.connection = connection.connection;
    return point;
}

// Does not read the drawing. An empty result means the attribute has not been read since the
// caches were last cleared, which differs from one read and found to have no medium.
std::optional<ConnTypes::EPipeType> CConnEngine::cachedAttributeMedium(ObjectId id) const
{
    const EPipeType* found = m_attributeMedia.find(id);
    if (!found)
        return std::nullopt;
    return *found;
}

std::optional<int> CConnEngine::cachedObjectMask(ObjectId id) const
{
    const int* found = m_objectMasks.find(id);
    if (!found)
        return std::nullopt;
    return *found;
}

// The calculation type goes before the usage. "UDF" is settled at once, as generic or, for the
// usage "SWP", as nothing. Any other type is tried by its first two letters, and only if they name
// no medium do the words in the usage decide: type "XX" with usage "Eingang 1" gives kFlow.
ConnTypes::EPipeType getFrameworkConnectionMedium(const CConnEngine& engine,
                                                  const std::string& calculationType,
                                                  const std::string& usage)
{
    if (!calculationType.empty()) {
        if (calculationType == "UDF")
            return usage == "SWP" ? kNoMedium : kGenericPoint;
        const EPipeType medium = engine.getMediumTypeOfLayer(calculationType.substr(0, 2));
        if (medium != kNoMedium)
            return medium;
    }
    if (usage.empty())
        return kNoMedium;
    if (usage.find("Eingang") != std::string::npos)
        return kFlow;
    if (usage.find("Ausgang") != std::string::npos)
        return kReturn;
    return kNoMedium;
}

std::string getPipeChoicePrompt(const CConnEngine& engine, ConnTypes::EPipeType medium)
{
    // Built on the first call with that engine's services, so the texts keep the language they
    // were translated into then.
    static const std::map<EPipeType, std::string> prompts = [&engine] {
        auto translate = [&engine](const char* text) {
            ConnEngineServices* services = engine.services();
            return services ? services->translate(text) : std::string(text);
        };
        std::map<EPipeType, std::string> table;
        table[kFlow] = translate("Vorlaufleitung wählen");
        table[kReturn] = translate("Rücklaufleitung wählen");
        table[kRingLine] = translate("Ringleitung wählen");
        table[kColdWater] = translate("Kaltwasserleitung wählen");
        table[kWarmWater] = translate("Warmwasserleitung wählen");
        table[kCirculation] = translate("Zirkulationsleitung wählen");
        table[kMixedWater] = translate("Mischwasserleitung wählen");
        table[kWasteWater] = translate("Schmutzwasserleitung wählen");
        table[kRainWater] = translate("Regenwasserleitung wählen");
        table[kSpecialLine] = translate("Sonderleitung wählen");
        table[kGenericPoint] = translate("Anschlussleitung wählen");
        table[kPressureLine] = translate("Druckleitung wählen");
        table[kVentilation] = translate("Lüftungsleitung wählen");
        table[kGas] = translate("Gasleitung wählen");
        table[kFireWater] = translate("Feuerlöschleitung wählen");
        table[kCoolingFlow] = translate("Kälte-Vorlaufleitung wählen");
        table[kCoolingReturn] = translate("Kälte-Rücklaufleitung wählen");
        table[kHeatingCoolingAll] = translate("Anschlussleitung wählen");
        table[kAllWater] = translate("Anschlussleitung wählen");
        return table;
    }();
    // The medium must equal a key exactly; a combination that has no entry of its own gives an
    // empty prompt.
    auto found = prompts.find(medium);
    return found == prompts.end() ? std::string() : found->second;
}

ObjectId getAttributeOwner(ObjectId attributeId)
{
    ObjectPtr<host::db::Attribute> attribute(attributeId);
    return attribute ? attribute->ownerId() : ObjectId();
}

// Returns the number of matching points, 0 for a block or framework object without a match, and -1
// for an object that is neither. The list is emptied first in every case. Asking for a ring line
// also brings cold-water points.
int CConnEngine::getConnections(ObjectId id, int mask, bool allowGeneric, AttrArray& points)
{
    points.clear();
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (reference) {
            // The ids are copied so that the block can be closed before its attributes are opened
            // one after the other.
            const std::vector<ObjectId> attributeIds = reference->attributeIds();
            reference.close();
            for (ObjectId attributeId : attributeIds) {
                std::optional<tAttrData> point = readAttributePoint(attributeId);
                if (point && matchesMedium(mask, point->medium, allowGeneric, true))
                    points.push_back(*point);
            }
            return static_cast<int>(points.size());
        }
    }
    if (m_services) {
        if (auto connections = m_services->frameworkConnections(id)) {
            for (const auto& connection : *connections) {
                tAttrData point = readFrameworkPoint(connection);
                // A connection the framework never placed reports the origin.
                if (point.position == host::geom::Point3d())
                    continue;
                if (matchesMedium(mask, point.medium, allowGeneric, true))
                    points.push_back(point);
            }
            return static_cast<int>(points.size());
        }
    }
    return -1;
}

namespace {

// The lines and polylines of model space that may touch the point, in the order model space
// holds them; the host's plan index spares a walk over the whole drawing for each point.
std::vector<ObjectId> pipesNear(const host::geom::Point3d& point)
{
    std::vector<ObjectId> pipes;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return pipes;
    // The window reaches the host's point tolerance to each side in plan, so a pipe ending within
    // that tolerance is not missed. It only narrows the choice; FilterObjectsAtPoint makes the
    // actual test.
    const double reach = host::geom::Tol::global().equalPoint();
    const host::geom::Vector3d corner(reach, reach, 0.0);
    for (ObjectId entity :
         host::editor::modelSpaceEntitiesMeeting(*db, point - corner, point + corner)) {
        host::db::DbObject* object = entity.object();
        const std::string name = object ? object->className() : "";
        if (name == "AcDbLine" || name == "AcDbPolyline" || name == "AcDb2dPolyline")
            pipes.push_back(entity);
    }
    return pipes;
}

} // namespace

// Adds the point, or the points of its connector box, if they are still free. Once a box stands in
// for the point, the point itself is not offered any more, even when none of the box's points is
// free.
void CConnEngine::appendIfFree(const tAttrData& point, int mask, bool touchingPipes, AttrArray& out)
{
    auto isFree = [this, touchingPipes](const tAttrData& candidate) {
        // The two modes read the entry differently. Without touchingPipes any entry blocks the
        // point, even one set back to 0; in a run only a non-zero entry does, and pipes in the
        // drawing are checked as well.
        const int* entry = m_usedConnections.find(candidate.attributeId);
        if (!touchingPipes)
            return entry == nullptr;
        if (entry && *entry != 0)
            return false;
        // A pipe that already ends at the point connects it: note it and pass it over.
        if (!FilterObjectsAtPoint(pipesNear(candidate.position), candidate.position).empty()) {
            // With the mark set, the next query is answered by the entry above without searching
            // the drawing for pipes again.
            setConnectionUsed(candidate, 1);
            return false;
        }
        return true;
    };
    auto link = m_boxLinks.find(point.attributeId);
    // In a run a point marked for a box takes the box standing at it, which is then reused.
    if (touchingPipes && point.viaBox && link == m_boxLinks.end() && m_services &&
        !point.attributeId.isNull()) {
        // findConnectorBoxAt uses the services without a check of its own, hence the test for
        // m_services in the condition. The link is stored, so the search is not repeated for this
        // point.
        const ObjectId found = findConnectorBoxAt(point.position);
        if (!found.isNull())
            link = m_boxLinks.emplace(point.attributeId, found).first;
    }
    // In a connect run only a point marked for a box is routed through it.
    if (link != m_boxLinks.end() && !point.attributeId.isNull() &&
        (!touchingPipes || point.viaBox)) {
        AttrArray boxPoints;
        getConnections(link->second, mask, false, boxPoints);
        for (const tAttrData& boxPoint : boxPoints) {
            if (isFree(boxPoint))
                out.push_back(boxPoint);
        }
        return;
    }
    if (isFree(point))
        out.push_back(point);
}

// Tries three sources in turn: the object's own points, warm water in place of circulation, and
// the id itself when it is an attribute. The first stage is final once any point matches: if all
// of those are taken, the result is 0 and no later source is tried.
int CConnEngine::getFreeConnections(ObjectId id, int mask, bool allowGeneric, AttrArray& points)
{
    points.clear();
    // A ring line is fed from cold or warm water.
    const int m = mask == kRingLine ? (kColdWater | kWarmWater) : mask;
    AttrArray all;
    getConnections(id, m, allowGeneric, all);
    if (!all.empty()) {
        for (const tAttrData& point : all)
            appendIfFree(point, m, m_mode != 0, points);
        return static_cast<int>(points.size());
    }
    // The repeated call asks for warm water and so cannot come back to this line.
    if (m == kCirculation)
        return getFreeConnections(id, kWarmWater, allowGeneric, points);
    // The temporary opens the attribute for this test alone and closes it at the end of the
    // condition.
    if (!ObjectPtr<host::db::Attribute>(id))
        return 0;
    auto link = m_boxLinks.find(id);
    if (link != m_boxLinks.end())
        return getFreeConnections(link->second, m, allowGeneric, points);
    // A point asked for by its own id is returned whatever its medium or use; the caller has
    // already chosen it.
    std::optional<tAttrData> single = readAttributePoint(id);
    if (!single)
        return 0;
    points.push_back(*single);
    return 1;
}

// Marking with 1 creates an entry if needed, while any other value only changes an existing one,
// so releasing a point that was never used leaves no trace. A release is passed on to the points
// of the linked box; a mark is not.
void CConnEngine::setConnectionUsed(const tAttrData& point, int used)
{
    // Framework points have no attribute id and would otherwise all share the entry of the null
    // id.
    if (point.attributeId.isNull())
        return;
    if (int* entry = m_usedConnections.find(point.attributeId))
        *entry = used;
    else if (used == 1)
        m_usedConnections.tryEmplace(point.attributeId, used);
    if (used == 1 || !point.viaBox)
        return;
    auto link = m_boxLinks.find(point.attributeId);
    if (link == m_boxLinks.end())
        return;
    AttrArray boxPoints;
    getConnections(link->second, kAllWater, false, boxPoints);
    for (const tAttrData& boxPoint : boxPoints) {
        // The box's own points have no box of their own; guard against a link to itself.
        if (boxPoint.attributeId != point.attributeId)
            setConnectionUsed(boxPoint, used);
    }
}

// Frees the first connection found at either end of the pipe. The entry is erased and not set to
// 0, because outside a run appendIfFree treats any entry as used.
void CConnEngine::freeConnectionAtPipe(ObjectId id, ObjectId pipeId)
{
    ObjectPtr<host::db::Curve> pipe(pipeId);
    if (!pipe)
        return;
    const host::geom::Point3d start = pipe->startPoint();
    const host::geom::Point3d end = pipe->endPoint();
    pipe.close();

    AttrArray walk;
    getConnections(id, kAnyMedium, true, walk);
    // The list grows while it is walked, as box points are appended and then visited too. It has
    // to be indexed: an insertion may move the elements and would invalidate iterators.
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (walk[i].viaBox) {
            auto link = m_boxLinks.find(walk[i].attributeId);
            if (link != m_boxLinks.end()) {
                AttrArray boxPoints;
                getConnections(link->second, kAllWater, false, boxPoints);
                walk.insert(walk.end(), boxPoints.begin(), boxPoints.end());
            }
        }
        if (walk[i].position.isEqualTo(start) || walk[i].position.isEqualTo(end)) {
            m_usedConnections.erase(walk[i].attributeId);
            return;
        }
    }
}

// The mask 0 admits points whose medium is 0 and, through allowGeneric, generic ones; the tag must
// then match exactly. Framework points have no attribute to open and are passed over. The output
// is untouched when 0 is returned.
int CConnEngine::findConnectionByTag(ObjectId id, const std::string& tag, tAttrData& point)
{
    AttrArray points;
    getConnections(id, 0, true, points);
    for (const tAttrData& candidate : points) {
        ObjectPtr<host::db::Attribute> attribute(candidate.attributeId);
        if (attribute && attribute->tag() == tag) {
            point = candidate;
            return 1;
        }
    }
    return 0;
}

int CConnEngine::findNearestConnection(const AttrArray& points, const host::geom::Point3d& point)
{
    if (points.empty())
        return -1;
    if (points.size() == 1)
        return 0;
    int best = 0;
    double bestDistance = points[0].position.distanceTo(point);
    for (int i = 1; i < static_cast<int>(points.size()); ++i) {
        const double distance = points[i].position.distanceTo(point);
        // The strict comparison keeps the earlier of two equally near points, so the result
        // depends on the order of the list.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// If the curve cannot be opened, index keeps the caller's value; with an empty list it becomes -1.
// Both return false.
bool CConnEngine::findConnectionNearestToCurve(const AttrArray& points, ObjectId curveId,
                                               int& index, host::geom::Point3d& pointOnCurve)
{
    ObjectPtr<host::db::Curve> curve(curveId);
    if (!curve)
        return false;
    index = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // With false the closest point stays on the curve itself and does not move onto its
        // extension, so a point beyond the end is measured to the end.
        const host::geom::Point3d closest = curve->getClosestPointTo(points[i].position, false);
        const double distance = closest.distanceTo(points[i].position);
        if (index < 0 || distance < bestDistance) {
            index = i;
            bestDistance = distance;
            pointOnCurve = closest;
        }
    }
    return index >= 0;
}

bool findNearestConnectionPair(const AttrArray& first, const AttrArray& second, int& firstIndex,
                               int& secondIndex)
{
    firstIndex = -1;
    secondIndex = -1;
    if (first.empty() || second.empty())
        return false;
    double bestDistance = 0.0;
    for (int i = 0; i < static_cast<int>(first.size()); ++i) {
        for (int j = 0; j < static_cast<int>(second.size()); ++j) {
            const double distance = first[i].position.distanceTo(second[j].position);
            // A negative index means no pair has been measured yet, so the first one is taken
            // whatever its distance. Of equally near pairs the first stays.
            if (firstIndex < 0 || distance < bestDistance) {
                bestDistance = distance;
                firstIndex = i;
                secondIndex = j;
            }
        }
    }
    return true;
}

bool isBlockReference(ObjectId id)
{
    return static_cast<bool>(ObjectPtr<host::db::BlockReference>(id));
}

bool isManifoldBlock(ObjectId blockReferenceId)
{
    ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
    return reference && isManifoldBlockName(reference->blockName());
}

bool getAttributeOwnerRotation(ObjectId attributeId, double& angle)
{
    ObjectPtr<host::db::BlockReference> owner(getAttributeOwner(attributeId));
    if (!owner)
        return false;
    angle = owner->rotation();
    return true;
}

int CConnEngine::isConnectionOccupied(const tAttrData& point, const std::vector<ObjectId>& pipes,
                                      const std::vector<ObjectId>& boxes,
                                      const std::vector<ObjectId>& others, int count,
                                      double tolerance)
{
    // Wraps the lists as searches, so this form and the one for callers with their own index share
    // the same rules. The lambdas refer to the caller's lists, which is enough because they are
    // used only during the call.
    return isConnectionOccupied(
        point,
        [&pipes, tolerance](const host::geom::Point3d& at) {
            return !FilterObjectsAtPoint(pipes, at, tolerance).empty();
        },
        [&boxes, tolerance](const host::geom::Point3d& at) {
            return FilterObjectsAtPoint(boxes, at, tolerance);
        },
        others, count, tolerance);
}

// A point without a box is occupied only by a pipe; others is not looked at for it. For a boxed
// point the points of the first box found there count instead of the point itself, which is tested
// only when no box stands there. After that, any of the others at the point occupies it if count
// is positive.
int CConnEngine::isConnectionOccupied(const tAttrData& point, const PipeAtPoint& pipeAt,
                                      const BoxesAtPoint& boxesAt,
                                      const std::vector<ObjectId>& others, int count,
                                      double tolerance)
{
    if (!point.viaBox)
        return pipeAt(point.position) ? 1 : 0;

    const std::vector<ObjectId> boxesHere = boxesAt(point.position);
    if (!boxesHere.empty()) {
        AttrArray boxPoints;
        getConnections(boxesHere.front(), kAllWater, false, boxPoints);
        // A box without water points is asked again for points that are generic or have medium 0,
        // but only when count is positive.
        if (boxPoints.empty() && count > 0)
            getConnections(boxesHere.front(), 0, true, boxPoints);
        for (const tAttrData& boxPoint : boxPoints) {
            if (pipeAt(boxPoint.position))
                return 1;
        }
    } else if (pipeAt(point.position)) {
        return 1;
    }
    if (count > 0 && !FilterObjectsAtPoint(others, point.position, tolerance).empty())
        return 1;
    return 0;
}

// Brings free points to the front and then the nearest of them to the first place. With A, B, C
// where B and C are free, the order becomes B, C, A; if C is nearer to the target, the result is
// C, B, A.
void CConnEngine::orderConnectionsForTarget(ObjectId id, const tPipeData& target, AttrArray& points)
{
    if (points.size() <= 1)
        return;
    // Outside a run every point is a candidate for the nearest one.
    std::size_t nearestRange = points.size();
    if (m_mode != 0) {
        AttrArray free;
        getFreeConnections(id, target.medium, true, free);
        auto isFree = [&free](const tAttrData& point) {
            for (const tAttrData& candidate : free) {
                // Framework points all have a null id, so they are told apart by position.
                const bool same =
                    point.attributeId.isNull()
                        ? candidate.attributeId.isNull() && candidate.position == point.position
                        : candidate.attributeId == point.attributeId;
                if (same)
                    return true;
            }
            return false;
        };
        std::size_t next = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!isFree(points[i]))
                continue;
            if (i > next)
                std::swap(points[i], points[next]);
            ++next;
        }
        nearestRange = next;
    }
    // With nothing free the caller's order stays as it was.
    if (nearestRange == 0)
        return;
    const AttrArray candidates(points.begin(), points.begin() + nearestRange);
    const int nearest = findNearestConnection(candidates, target.point);
    if (nearest > 0)
        std::swap(points[0], points[nearest]);
}

// True as soon as the framework answers for the object, even with an empty list of connections.
bool CConnEngine::isConnectedObject(ObjectId id) const
{
    return m_services && m_services->frameworkConnections(id).has_value();
}

// The index is borrowed, so it must outlive its use here; pass null to go back to searching
// through the services. The box window is read once now, which spares findConnectorBoxAt asking
// for it at every point.
void CConnEngine::setRunIndex(const plantools::connect::ConnRunIndex* index)
{
    m_runIndex = index;
    if (m_runIndex && m_services) {
        const ConnEngineServices::BoxWindow window = m_services->connectorBoxWindow();
        m_boxWindowUnit = window.unit;
        m_boxWindowFitScale = window.fitScale;
    }
}

// Both ways go through m_services without a check, so callers must make sure it is set.
ObjectId CConnEngine::findConnectorBoxAt(const host::geom::Point3d& point) const
{
    if (!m_runIndex)
        return m_services->findConnectorBox(point);
    return m_services->findConnectorBoxAmong(
        point,
        [this](const host::geom::Extents3d& window) { return m_runIndex->boxesMeeting(window); },
        ConnEngineServices::BoxWindow{m_boxWindowUnit, m_boxWindowFitScale});
}

// Takes the box already linked to the point, else one standing there during a run, else inserts a
// new one. Only an inserted box is recorded as created and linked here. The id is both returned
// and written to boxId, and is null when there are no services or the insertion fails.
ObjectId CConnEngine::getConnectorBox(ObjectId& boxId, const tAttrData& point, double rotation,
                                      ObjectId layerId)
{
    auto link = m_boxLinks.find(point.attributeId);
    // A linked box is returned as it is, so the installation type further down is not written to
    // it again.
    if (link != m_boxLinks.end() && !point.attributeId.isNull()) {
        boxId = link->second;
        return boxId;
    }
    boxId = {};
    if (!m_services)
        return boxId;
    if (m_mode != 0)
        boxId = findConnectorBoxAt(point.position);
    if (boxId.isNull()) {
        boxId = m_services->insertConnectorBox(point.position, rotation, m_fittingScale, layerId);
        if (!boxId.isNull()) {
            recordCreated(boxId);
            if (!point.attributeId.isNull())
                m_boxLinks[point.attributeId] = boxId;
        }
    }
    // Water points carry the installation type of the run on their box.
    if (!boxId.isNull() && !m_installationType.empty() && point.medium >= kColdWater &&
        point.medium <= kCirculation)
        m_services->writeComponentType(boxId, m_installationType);
    return boxId;
}

// For each generic point, pulls the end of the pipe lying there to the block's insertion point and
// erases the marker at the point. Returns 1 if at least one pipe was rewritten; erased markers
// alone do not count.
int CConnEngine::extendPipesToCentre(ObjectId id, const std::vector<ObjectId>& pipes,
                                     const std::vector<ObjectId>& markers)
{
    host::geom::Point3d centre;
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            return 0;
        centre = reference->position();
    }
    int changed = 0;
    AttrArray generic;
    getConnections(id, kGenericPoint, false, generic);
    for (const tAttrData& point : generic) {
        // Lines are taken from the caller's list; only if none lies here is the drawing searched
        // for a polyline.
        ObjectId pipe = FilterSingleObjectAtPoint(pipes, point.position, "AcDbLine");
        if (pipe.isNull())
            pipe = FindSingleObjectAtPoint(point.position, 1, "AcDbPolyline");
        tCurve curve;
        if (!pipe.isNull() && curve.Read(pipe)) {
            curve.SetEdgePoint(curve.GetNearestEdge(point.position), centre);
            if (curve.Write())
                changed = 1;
        }
        const ObjectId marker = FilterSingleObjectAtPoint(markers, point.position, "");
        if (!marker.isNull()) {
            ObjectPtr<host::db::Entity> erase(marker, host::db::OpenMode::ForWrite);
            if (erase)
                (void)erase->erase();
        }
    }
    return changed;
}

// Extending the manifold may move its points, so what is known about them is saved first and
// restored on the points read afterwards: used sockets by position, the supply line by the rank of
// its generic point. Returns false if the services are missing or the extension fails.
bool CConnEngine::addManifoldSocket(ObjectId& manifoldId)
{
    std::vector<host::geom::Point3d> usedPositions;
    AttrArray points;
    getConnections(manifoldId, kAllWater, true, points);
    for (const tAttrData& point : points) {
        // The mere presence of an entry counts as used here, whatever its value.
        if (m_usedConnections.count(point.attributeId))
            usedPositions.push_back(point.position);
    }

    // The supply line at a generic point follows that point to its new place.
    int genericOrdinal = -1;
    tCurve supply;
    int supplyEdge = 0;
    if (m_mode != 0) {
        // Counts generic points only: if the third point of the block is the second generic one,
        // its rank is 1. The rank still identifies it after the extension, when its position may
        // have changed.
        int ordinal = 0;
        for (const tAttrData& point : points) {
            if ((point.medium & kGenericPoint) == 0)
                continue;
            const ObjectId line = FindSingleObjectAtPoint(point.position, 1, "AcDbLine");
            if (!line.isNull() && supply.Read(line)) {
                supplyEdge = supply.GetNearestEdge(point.position);
                // A line that merely passes over the point is refused; its nearest end has to lie
                // on it, because that is the end moved later.
                if (supply.GetEdgePoint(supplyEdge).isEqualTo(point.position)) {
                    genericOrdinal = ordinal;
                    break;
                }
            }
            ++ordinal;
        }
    }
    // Asked before the extension, so the answer describes the block as it stood; the isometric
    // shape is applied again afterwards.
    const bool iso45 = m_isometric && m_services && m_services->isIso45Block(manifoldId);

    if (!m_services || !m_services->extendManifold(manifoldId, 1, false))
        return false;
    if (iso45)
        m_services->transformToIso(manifoldId);

    // The old list describes the block before the extension, so the points are read again and get
    // their marks by position.
    getConnections(manifoldId, kAllWater, true, points);
    for (const tAttrData& point : points) {
        for (const host::geom::Point3d& used : usedPositions) {
            if (point.position.isEqualTo(used)) {
                setConnectionUsed(point, 1);
                break;
            }
        }
    }
    if (genericOrdinal >= 0) {
        int ordinal = 0;
        for (const tAttrData& point : points) {
            if ((point.medium & kGenericPoint) == 0)
                continue;
            // Relies on the extension keeping the generic points in the same order, since the rank
            // is all that links the old point to the new one.
            if (ordinal++ == genericOrdinal) {
                supply.SetEdgePoint(supplyEdge, point.position);
                (void)supply.Write();
                break;
            }
        }
    }
    return true;
}
