// The repair of mirrored room labels.
#include "housedesk/building/MirrorRepair.h"

#include "housedesk/building/SharedOperations.h"

#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

std::vector<ObjectId> mirrorSelectLabels(const char* mode, const CString& blockName, bool& ok)
{
    std::vector<ObjectId> ids;
    host::db::resbuf* filter =
        host::db::acutBuildList(host::db::RTDXF0, "INSERT", 2, blockName.GetString(), 0);
    host::db::ads_name ss{};
    ok = host::editor::acedSSGet(mode, nullptr, nullptr, filter, ss) == host::db::RTNORM;
    host::db::acutRelRb(filter);
    if (!ok)
        return ids;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        ObjectId id;
        if (host::editor::acedSSName(ss, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0)
            ids.push_back(id);
    }
    host::editor::acedSSFree(ss);
    return ids;
}

// The first handle of the running mirror's copies; 0 when no mirror start was seen.
std::uint64_t g_mirrorFirstHandle = 0;

} // namespace

void noteMirrorStart(const CString& commandName)
{
    if (commandName != CString("MIRROR"))
        return;
    const host::db::Database* db = host::db::workingDatabase();
    g_mirrorFirstHandle = db ? db->handseed().value : 0;
}

int repairMirroredRoomLabels(const CString& commandName)
{
    if (commandName != CString("MIRROR"))
        return 0;
    const std::uint64_t firstCopy = std::exchange(g_mirrorFirstHandle, 0);
    const CString blockName = getRoomLabelBlockName();
    bool selected = false;
    const std::vector<ObjectId> sources = mirrorSelectLabels("_P", blockName, selected);
    if (!selected)
        return 0;
    const std::vector<ObjectId> labels = mirrorSelectLabels("_X", blockName, selected);
    int repaired = 0;
    for (ObjectId id : labels) {
        // Only the new copies: the labels the user picked stay as they are, whatever their scale.
        if (std::find(sources.begin(), sources.end(), id) != sources.end())
            continue;
        if (firstCopy != 0 && id.handle().value < firstCopy)
            continue;
        ObjectPtr<host::db::BlockReference> label(id);
        // A reflected label, whichever factor carries the sign: this host gives a mirrored block
        // a negative Y factor and a half turn where other hosts give a negative X factor.
        if (!label)
            continue;
        const host::geom::Scale3d& scale = label->scaleFactors();
        if (scale.sx * scale.sy * scale.sz >= 0.0)
            continue;
        ObjectPtr<host::db::Attribute> heating =
            findBlockAttribute(*label, "TI", OpenMode::ForWrite);
        ObjectPtr<host::db::Attribute> cooling =
            findBlockAttribute(*label, "TIKUEHL", OpenMode::ForWrite);
        if (!heating || !cooling)
            continue;
        for (host::db::Attribute* a : {heating.get(), cooling.get()}) {
            a->setHorizontalMode(host::db::TextHorzMode::Left);
            a->setVerticalMode(host::db::TextVertMode::Base);
        }
        const host::geom::Point3d heatingAt = heating->position();
        heating->setPosition(cooling->position());
        cooling->setPosition(heatingAt);
        ++repaired;
    }
    return repaired;
}

} // namespace housedesk::building
