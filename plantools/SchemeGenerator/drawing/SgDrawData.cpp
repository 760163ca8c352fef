// The draw records of armatures, heater connections and tees, and the small block lookups.
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CException.h"

namespace SgDraw {

int getArmatureLane(int medium)
{
    // Clearing the flag first lets 0x408 count as 8 and land in lane 0.
    switch (medium & ~0x400) {
    case 1:
    case 8:
    case 128:
    case 8192:
        return 0;
    case 2:
    case 16:
        return 1;
    case 32:
        return 2;
    default:
        return -1;
    }
}

void tArmature::tMedium::clear()
{
    blockId = host::db::ObjectId();
    connections.clear();
    // `current` is a plain pointer that may refer to one of the connections just destroyed, so it
    // must be reset with them.
    current = nullptr;
}

// Media of the same lane share one record: 1 and 8 both lead to slot 0.
tArmature::tMedium* tArmature::getMedium(int medium, bool create)
{
    const int lane = getArmatureLane(medium);
    if (lane < 0) {
        if (create)
            AfxThrowInvalidArgException();
        return nullptr;
    }
    const auto slot = static_cast<std::size_t>(lane);
    if (slot >= media.size()) {
        if (!create)
            return nullptr;
        // Growing leaves the skipped slots null. Asking for medium 32 first gives three slots with
        // only the last filled, so code that walks `media` must test each entry.
        media.resize(slot + 1);
    }
    if (!media[slot]) {
        if (!create)
            return nullptr;
        media[slot] = std::make_unique<tMedium>();
    }
    return media[slot].get();
}

tArmature::tMedium* tArmature::findMedium(int medium) const
{
    const int lane = getArmatureLane(medium);
    if (lane < 0 || static_cast<std::size_t>(lane) >= media.size())
        return nullptr;
    return media[static_cast<std::size_t>(lane)].get();
}

host::db::ObjectId tHeaterConn::getConnLine(int medium) const
{
    const int slot = getConnMediumIndex(medium);
    return slot < 0 ? host::db::ObjectId() : lines[static_cast<std::size_t>(slot)];
}

// Unlike the armature's version this always creates, and it answers a medium without a lane with
// null instead of an exception.
tTPeace::tMedium* tTPeace::getMedium(int medium)
{
    const int lane = getArmatureLane(medium);
    if (lane < 0)
        return nullptr;
    const auto slot = static_cast<std::size_t>(lane);
    if (slot >= media.size())
        media.resize(slot + 1);
    if (!media[slot])
        media[slot] = std::make_unique<tMedium>();
    return media[slot].get();
}

} // namespace SgDraw

SG::tAttrConn* nearestFreeConnection(std::vector<std::unique_ptr<SG::tAttrConn>>& list,
                                     const host::geom::Point3d& point)
{
    SG::tAttrConn* best = nullptr;
    // The strict comparison keeps the earlier connection when two are equally near. The list still
    // owns the result.
    for (const auto& conn : list)
        if (conn->used == 0 && (!best || conn->data.position.distanceTo(point) <
                                             best->data.position.distanceTo(point)))
            best = conn.get();
    return best;
}

// The flag 0x400 is not removed here, so 0x408 gives -1. The slots index the six-element arrays of
// `tHeaterConn`, which must grow with any new slot.
int getConnMediumIndex(int medium)
{
    switch (medium) {
    case 8:
        return 0;
    case 16:
        return 1;
    case 32:
        return 2;
    case 1:
        return 3;
    case 2:
        return 4;
    case 8192:
        return 5;
    default:
        return -1;
    }
}

int getConnTypeIndex(const CString& blockName)
{
    if (blockName == "ConnType_Reihe")
        return 1;
    if (blockName == "ConnType_Ring")
        return 2;
    if (blockName == "ConnType_TStueck")
        return 3;
    if (blockName == "ConnType_RingKwWw")
        return 4;
    return 0;
}

bool mirrorBlockName(CString& name)
{
    if (name == "EN806_HWZ") {
        name = "EN806_HWZ_R";
        return true;
    }
    // Must come before the suffix rule, which would turn this name into "EN806_HWZ_L".
    if (name == "EN806_HWZ_R") {
        name = "EN806_HWZ";
        return true;
    }
    const int n = name.GetLength();
    if (n < 2 || name[n - 2] != '_' || (name[n - 1] != 'L' && name[n - 1] != 'R'))
        return false;
    name = name.Left(n - 1) + (name[n - 1] == 'L' ? "R" : "L");
    return true;
}

double scaleToWidth(const host::db::ObjectId& block, double width, double fallback)
{
    host::geom::Extents3d content;
    if (!getBlockContentExtents(block, content))
        return fallback;
    const double own = content.maxPoint().x - content.minPoint().x;
    // A block 250 wide drawn at width 500 gets scale 2; content with practically no width gets the
    // fallback instead of a huge factor.
    return own > 1e-9 ? width / own : fallback;
}
