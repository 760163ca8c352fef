// ConnRunIndex: what a connection run looks up by position, built once per run and kept current
// by the drawing's notifications while the run draws.
#pragma once

#include "plantools/connect/engine/IdTable.h"
#include "plantools/connect/engine/SpatialGrid.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plantools::connect {

// Three look-ups, each giving what a walk over its whole list gives, in the list's order:
// - the run's pipe lines (a list the run keeps: the drawing's lines and those it drew) near a
//   place, all of them or those of given media; a layer's medium is read once per layer;
// - the run's blocks (a list of block references, by their slot in it) standing near a point;
// - the connector boxes ("DOSE") of model space whose extents reach into a window, in drawing
//   order, for the search of the box standing at a connection point.
// Lines, blocks and boxes that the run moves, turns or adds are entered anew as the database
// tells of them. Erased ones stay entered; the callers' exact tests open each entity and pass
// over those that cannot be opened, as the walks over the lists did.
class ConnRunIndex : public host::db::DatabaseReactor {
public:
    // Enters the connector boxes of the database's model space and starts listening to it.
    // `reach` is the run's usual search distance; the cells are no smaller than half of it.
    ConnRunIndex(host::db::Database& database, double reach);
    ~ConnRunIndex() override;
    ConnRunIndex(const ConnRunIndex&) = delete;
    ConnRunIndex& operator=(const ConnRunIndex&) = delete;

    // The run's line list: cleared, a line appended at its end, a line taken out.
    void clearLines();
    void addLine(host::db::ObjectId id);
    void removeLine(host::db::ObjectId id);
    // The listed lines whose box meets the box, in list order.
    std::vector<host::db::ObjectId> linesNear(const PlanBox& box) const;
    // The listed lines of each medium key in turn (those of the first key, then those of the
    // next), each in list order, whose box meets the box.
    std::vector<host::db::ObjectId> linesOfMedia(const std::vector<CString>& keys,
                                                 const PlanBox& box) const;
    // Whether a listed line that can be opened carries one of the medium keys.
    bool hasLineOfMedia(const std::vector<CString>& keys) const;

    // The run's block list; a slot whose id is null later is passed over by the callers' tests.
    void setBlocks(const std::vector<host::db::ObjectId>& blocks);
    // Slots of the blocks whose insertion point lies in the box, ascending.
    std::vector<std::size_t> blockSlotsNear(const PlanBox& box) const;

    // The connector boxes whose extents (their insertion point when they have none) reach into
    // the window, in drawing order.
    std::vector<host::db::ObjectId> boxesMeeting(const host::geom::Extents3d& window) const;

    void objectAppended(const host::db::Database& db, const host::db::DbObject& object) override;
    void objectModified(const host::db::Database& db, const host::db::DbObject& object) override;

private:
    struct Line {
        host::db::ObjectId id;
        std::uint64_t order = 0;
        std::optional<CString> medium;
        bool listed = false;
    };
    void enterLine(std::size_t slot);
    std::optional<CString> mediumOfLayer(host::db::ObjectId layerId);
    void enterBlock(std::size_t slot);
    // Notes the box for entering anew; its extents are read at the next search, once for all
    // the changes (a new box gets its attributes one by one).
    void noteBox(host::db::ObjectId id);
    void enterBox(std::size_t slot) const;
    void enterNotedBoxes() const;
    bool isModelSpaceBox(const host::db::DbObject& object) const;

    host::db::Database& m_database;
    host::db::ObjectId m_modelSpace;

    SpatialGrid m_lineGrid;
    std::vector<Line> m_lines;
    IdTable<std::size_t> m_lineSlots;
    std::uint64_t m_nextLineOrder = 0;
    std::unordered_map<host::db::ObjectId, std::optional<CString>> m_layerMedia;

    SpatialGrid m_blockGrid;
    std::vector<host::db::ObjectId> m_blocks;
    IdTable<std::size_t> m_blockSlots;

    mutable SpatialGrid m_boxGrid;
    std::vector<host::db::ObjectId> m_boxes; // in drawing order
    IdTable<std::size_t> m_boxSlots;
    mutable std::vector<std::size_t> m_notedBoxes;
};

} // namespace plantools::connect
