// The look-ups of a connection run by position, kept current while the run draws.
#include "plantools/connect/engine/ConnRunIndex.h"

#include "plantools/app/TextCase.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

using host::db::DbObject;
using host::db::ObjectId;
using host::db::ObjectPtr;

namespace plantools::connect {

namespace {

PlanBox boxOfLine(const host::db::Line& line)
{
    return PlanBox::of(line.start(), line.end());
}

} // namespace

ConnRunIndex::ConnRunIndex(host::db::Database& database, double reach)
    : m_database(database), m_modelSpace(database.modelSpaceId())
{
    // One walk over model space for the lines' lengths, which size the cells (their mean, at
    // least half the usual search), and for the boxes.
    std::vector<double> lengths;
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_modelSpace);
        if (space) {
            for (const ObjectId id : space->entityIds()) {
                const DbObject* object = id.object();
                if (const auto* line = host::db::cast<host::db::Line>(object))
                    lengths.push_back(line->start().distanceTo(line->end()));
                else if (object && isModelSpaceBox(*object))
                    noteBox(id);
            }
        }
    }
    const double cell = cellSizeFor(lengths, reach / 2.0);
    m_lineSlots.reserve(lengths.size());
    m_lineGrid = SpatialGrid(cell);
    m_blockGrid = SpatialGrid(cell);
    m_boxGrid = SpatialGrid(cell);
    m_database.addReactor(this);
}

ConnRunIndex::~ConnRunIndex()
{
    m_database.removeReactor(this);
}

void ConnRunIndex::clearLines()
{
    m_lineGrid = SpatialGrid(m_lineGrid.cellSize());
    m_lines.clear();
    m_lineSlots.clear();
}

void ConnRunIndex::addLine(ObjectId id)
{
    const auto [slot, added] = m_lineSlots.tryEmplace(id, m_lines.size());
    if (added)
        m_lines.push_back(Line{id, 0, std::nullopt, false});
    Line& line = m_lines[*slot];
    line.order = m_nextLineOrder++;
    line.listed = true;
    enterLine(*slot);
}

void ConnRunIndex::removeLine(ObjectId id)
{
    const std::size_t* slot = m_lineSlots.find(id);
    if (!slot)
        return;
    m_lines[*slot].listed = false;
    m_lineGrid.erase(*slot);
}

void ConnRunIndex::enterLine(std::size_t slot)
{
    Line& line = m_lines[slot];
    ObjectId layerId;
    PlanBox box;
    {
        ObjectPtr<host::db::Line> entity(line.id);
        if (!entity) {
            // Erased or no line: no exact test would take it.
            m_lineGrid.erase(slot);
            return;
        }
        layerId = entity->layerId();
        box = boxOfLine(*entity);
    }
    line.medium = mediumOfLayer(layerId);
    m_lineGrid.insert(slot, box);
}

std::optional<CString> ConnRunIndex::mediumOfLayer(ObjectId layerId)
{
    auto known = m_layerMedia.find(layerId);
    if (known != m_layerMedia.end())
        return known->second;
    std::optional<CString> medium;
    ObjectPtr<host::db::LayerTableRecord> layer(layerId);
    CString key;
    if (layer && getMediumKeyOfLayer(CString(layer->name().c_str()), key))
        medium = key;
    m_layerMedia.emplace(layerId, medium);
    return medium;
}

std::vector<ObjectId> ConnRunIndex::linesNear(const PlanBox& box) const
{
    std::vector<std::size_t> slots = m_lineGrid.query(box);
    std::sort(slots.begin(), slots.end(),
              [this](std::size_t a, std::size_t b) { return m_lines[a].order < m_lines[b].order; });
    std::vector<ObjectId> ids;
    ids.reserve(slots.size());
    for (const std::size_t slot : slots)
        ids.push_back(m_lines[slot].id);
    return ids;
}

std::vector<ObjectId> ConnRunIndex::linesOfMedia(const std::vector<CString>& keys,
                                                 const PlanBox& box) const
{
    std::vector<std::size_t> slots = m_lineGrid.query(box);
    std::sort(slots.begin(), slots.end(),
              [this](std::size_t a, std::size_t b) { return m_lines[a].order < m_lines[b].order; });
    std::vector<ObjectId> ids;
    for (const CString& key : keys)
        for (const std::size_t slot : slots)
            if (m_lines[slot].medium && *m_lines[slot].medium == key)
                ids.push_back(m_lines[slot].id);
    return ids;
}

bool ConnRunIndex::hasLineOfMedia(const std::vector<CString>& keys) const
{
    for (const Line& line : m_lines) {
        if (!line.listed || !line.medium ||
            std::find(keys.begin(), keys.end(), *line.medium) == keys.end())
            continue;
        if (ObjectPtr<host::db::Entity>(line.id))
            return true;
    }
    return false;
}

void ConnRunIndex::setBlocks(const std::vector<ObjectId>& blocks)
{
    m_blockGrid = SpatialGrid(m_blockGrid.cellSize());
    m_blocks = blocks;
    m_blockSlots.clear();
    m_blockSlots.reserve(m_blocks.size());
    for (std::size_t slot = 0; slot < m_blocks.size(); ++slot) {
        m_blockSlots.tryEmplace(m_blocks[slot], slot);
        enterBlock(slot);
    }
}

void ConnRunIndex::enterBlock(std::size_t slot)
{
    ObjectPtr<host::db::BlockReference> reference(m_blocks[slot]);
    if (reference)
        m_blockGrid.insert(slot, PlanBox::around(reference->position(), 0.0));
    else
        m_blockGrid.erase(slot);
}

std::vector<std::size_t> ConnRunIndex::blockSlotsNear(const PlanBox& box) const
{
    return m_blockGrid.query(box);
}

bool ConnRunIndex::isModelSpaceBox(const DbObject& object) const
{
    const auto* reference = host::db::cast<host::db::BlockReference>(&object);
    return reference && reference->ownerId() == m_modelSpace &&
           equalNoCase(reference->blockName(), "DOSE");
}

void ConnRunIndex::noteBox(ObjectId id)
{
    const auto [slot, added] = m_boxSlots.tryEmplace(id, m_boxes.size());
    if (added)
        m_boxes.push_back(id);
    m_notedBoxes.push_back(*slot);
}

void ConnRunIndex::enterNotedBoxes() const
{
    std::sort(m_notedBoxes.begin(), m_notedBoxes.end());
    m_notedBoxes.erase(std::unique(m_notedBoxes.begin(), m_notedBoxes.end()), m_notedBoxes.end());
    for (const std::size_t slot : m_notedBoxes)
        enterBox(slot);
    m_notedBoxes.clear();
}

void ConnRunIndex::enterBox(std::size_t slot) const
{
    ObjectPtr<host::db::BlockReference> reference(m_boxes[slot]);
    if (!reference) {
        m_boxGrid.erase(slot);
        return;
    }
    const auto extents = reference->getGeomExtents();
    if (!extents.ok()) {
        // The search takes the insertion point of a box without extents.
        m_boxGrid.insert(slot, PlanBox::around(reference->position(), 0.0));
    } else if (extents->isEmpty()) {
        // Whatever an empty box answers, a box met by every window is never missed.
        const double far = std::numeric_limits<double>::infinity();
        m_boxGrid.insert(slot, PlanBox{-far, -far, far, far});
    } else {
        m_boxGrid.insert(slot, PlanBox::of(extents->minPoint(), extents->maxPoint()));
    }
}

std::vector<ObjectId> ConnRunIndex::boxesMeeting(const host::geom::Extents3d& window) const
{
    enterNotedBoxes();
    std::vector<ObjectId> ids;
    for (const std::size_t slot :
         m_boxGrid.query(PlanBox::of(window.minPoint(), window.maxPoint())))
        ids.push_back(m_boxes[slot]);
    return ids;
}

void ConnRunIndex::objectAppended(const host::db::Database&, const DbObject& object)
{
    // A new object has an id of its own, in none of the lists yet: what matters is a new box
    // and, as a box gets its attributes one by one, each attribute of a box. Most objects a run
    // adds are its records (dictionaries and xrecords), its route lines and its boxes, told by
    // their exact type.
    const std::type_info* type = &typeid(object);
    if (type == &typeid(host::db::Dictionary) || type == &typeid(host::db::XRecord) ||
        type == &typeid(host::db::Line))
        return;
    if (isModelSpaceBox(object)) {
        noteBox(object.objectId());
        return;
    }
    if (type == &typeid(host::db::BlockReference))
        return;
    objectModified(m_database, object);
}

void ConnRunIndex::objectModified(const host::db::Database&, const DbObject& object)
{
    // Most changes of a run are its records in dictionaries: only lines, block references and
    // the attributes of boxes are looked up. The records' own kinds are told by their exact
    // type, which is cheaper than the casts below that would each fail. Types are compared by
    // address: a class met under another address still takes the casts and comes out right,
    // while comparing names letter by letter costs at every other class.
    const std::type_info* type = &typeid(object);
    if (type == &typeid(host::db::Dictionary) || type == &typeid(host::db::XRecord))
        return;
    // The kinds looked up are mostly met by their exact type, too.
    const bool isLine = type == &typeid(host::db::Line);
    const bool isReference = !isLine && type == &typeid(host::db::BlockReference);
    const bool isAttribute = !isLine && !isReference && type == &typeid(host::db::Attribute);
    const bool exact = isLine || isReference || isAttribute;
    const ObjectId id = object.objectId();
    if (isLine || (!exact && host::db::cast<host::db::Line>(&object))) {
        const std::size_t* line = m_lineSlots.find(id);
        if (line && m_lines[*line].listed)
            enterLine(*line);
    } else if (isReference || (!exact && host::db::cast<host::db::BlockReference>(&object))) {
        if (const std::size_t* block = m_blockSlots.find(id))
            enterBlock(*block);
        if (m_boxSlots.contains(id))
            noteBox(id);
    } else if (isAttribute || (!exact && host::db::cast<host::db::Attribute>(&object))) {
        // An attribute that changes or is added changes the extents of its box.
        if (m_boxSlots.contains(object.ownerId()))
            noteBox(object.ownerId());
    }
}

} // namespace plantools::connect
