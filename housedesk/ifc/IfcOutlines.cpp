// The storey outlines of an imported building: the building manager keeps a storey as the
// contour round its outer walls, which an IFC file does not give. Each storey's outline is made
// from the walls and rooms the import put on it.
#include "housedesk/building/ContourInput.h"
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <array>
#include <map>
#include <set>
#include <vector>

namespace housedesk::ifc {

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

struct OutlinesStorey {
    std::vector<tvxFlaecheMitPunkten> walls;
    std::vector<tvxFlaecheMitPunkten> rooms;
    bool outlined = false;
};

bool outlinesOverlap(const host::geom::Extents3d& a, const host::geom::Extents3d& b, double gap)
{
    return a.minPoint().x <= b.maxPoint().x + gap && b.minPoint().x <= a.maxPoint().x + gap &&
           a.minPoint().y <= b.maxPoint().y + gap && b.minPoint().y <= a.maxPoint().y + gap;
}

// The pieces of the union of the areas: each area joins every piece it overlaps or touches.
std::vector<tvxFlaecheMitPunkten> outlinesUnite(const std::vector<tvxFlaecheMitPunkten>& areas)
{
    constexpr double kTouch = 1.0; // a millimetre between two walls is no gap in the building
    std::vector<tvxFlaecheMitPunkten> pieces;
    for (const tvxFlaecheMitPunkten& area : areas) {
        tvxFlaecheMitPunkten merged = area;
        for (std::size_t i = pieces.size(); i-- > 0;) {
            if (!outlinesOverlap(merged.extents(), pieces[i].extents(), kTouch) ||
                !merged.isAdjacentTo(pieces[i], kTouch))
                continue;
            std::vector<tvxFlaecheMitPunkten> out;
            if (tvxFlaechenUtil::booleanOper(merged, pieces[i], tvxFlaechenUtil::kUnion, out) != 1)
                continue;
            merged = out.front();
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        pieces.push_back(std::move(merged));
    }
    return pieces;
}

} // namespace

int CIfcImporter::makeStoreyOutlines()
{
    if (!m_database)
        return 0;
    host::db::Database* db = m_database.get();
    std::vector<ObjectId> ids;
    if (m_modelSpace != nullptr) {
        ids = m_modelSpace->entityIds();
    } else if (host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId()); space) {
        ids = space->entityIds();
    }
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    const auto storeyOf = [&](const host::db::Entity& entity) {
        frame3d::LayerNameParts parts;
        if (!framework.deComposeLayername(CString(entity.layer()), parts, db))
            return CString();
        return frame3d::partOf(parts, frame3d::LayerPart::Geschoss);
    };
    // The walls with their corners, as the host shows them where they meet: each storey's walls
    // among themselves. Walls of storeys stacked over one another meet in the plan, and cleaning
    // each against all of them cut one storey's walls by the next one's at a cost that grew with
    // the cube of the storeys.
    std::map<CString, std::vector<AecDbWall>> wallsByStorey;
    for (const ObjectId id : ids) {
        AecDbWall wall;
        if (!wall.open(id))
            continue;
        host::db::ObjectPtr<host::db::Entity> entity(id);
        const CString key = entity ? storeyOf(*entity) : CString();
        if (!key.IsEmpty())
            wallsByStorey[key].push_back(std::move(wall));
    }
    std::map<CString, OutlinesStorey> storeys;
    for (const auto& [key, walls] : wallsByStorey) {
        for (const AecDbWall& wall : walls) {
            host::db::ObjectPtr<host::db::Entity> entity(wall.id());
            const auto corners = wall.cleanedOutline(walls).corners;
            storeys[key].walls.emplace_back(
                tvxFlaecheMitPunkten::Loop(corners.begin(), corners.end()));
            // Its body as the file gives it as well: where walls run over their corners into
            // each other's bodies (architects draw outer walls so), the cleaned outline stops
            // each at the other's inner face and the corner itself would be left out of the
            // storey.
            const auto* shape = host::db::cast<host::db::ArchWall>(entity.get());
            if (shape && wall.wallType() == AecDbWall::kStraight && wall.width() > 0.0) {
                const std::array<Point3d, 4> body = shape->outline();
                storeys[key].walls.emplace_back(
                    tvxFlaecheMitPunkten::Loop(body.begin(), body.end()));
            }
        }
    }
    for (const ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity || dynamic_cast<const host::db::ArchWall*>(entity.get()) != nullptr)
            continue;
        const CString key = storeyOf(*entity);
        if (key.IsEmpty())
            continue;
        entity.close();
        tvxDbContourArea contour;
        if (!contour.open(id))
            continue;
        if (contour.getType() == tvxDbContourArea::kStorey)
            storeys[key].outlined = true;
        else if (contour.getType() == tvxDbContourArea::kRoom ||
                 contour.getType() == tvxDbContourArea::kShaft)
            storeys[key].rooms.emplace_back(contour.outline());
    }

    // The run holds the model space open; a caller without a run has it opened here.
    host::db::ObjectPtr<host::db::BlockTableRecord> space;
    host::db::BlockTableRecord* owner = m_modelSpace;
    if (owner == nullptr && space.open(db->modelSpaceId(), host::db::OpenMode::ForWrite).ok())
        owner = space.get();
    if (owner == nullptr)
        return 0;
    const building::CContourInput& input = building::CContourInput::instance();
    const tvxGeschossManager& records = tvxGeschossManager::instance();
    int made = 0;
    for (auto& [key, storey] : storeys) {
        // Without walls there is no outer face to find: rooms alone give no outline.
        if (storey.outlined || storey.walls.empty())
            continue;
        const std::optional<tvxGeschossRecord> record = records.getAtDictkuerzel(key, db);
        if (!record)
            continue;
        std::vector<tvxFlaecheMitPunkten> areas = std::move(storey.walls);
        areas.insert(areas.end(), storey.rooms.begin(), storey.rooms.end());
        frame3d::LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = key;
        frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "RAUMKONT";
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
        const tvx::Result<CString> layer = framework.getLayername(parts, true, db);
        for (const tvxFlaecheMitPunkten& piece : outlinesUnite(areas)) {
            // A wall standing apart (a garden wall) is no storey of the building.
            if (piece.getArea(false) < 1e6)
                continue;
            std::vector<Point3d> points = piece.loops().front();
            for (Point3d& p : points)
                p.z = record->elevation;
            const ObjectId outline =
                input.createContourArea(tvxDbContourArea::kStorey, points, owner);
            if (outline.isNull())
                continue;
            ++made;
            if (!layer.ok())
                continue;
            host::db::ObjectPtr<host::db::Entity> entity(outline, host::db::OpenMode::ForWrite);
            if (entity)
                (void)entity->setLayer(layer->str());
        }
    }
    return made;
}

} // namespace housedesk::ifc
