// CAdsCollect: the entities made while collecting, as a selection set.
#include "platform/cadkitarx/CAdsCollect.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <iterator>

using host::db::ObjectId;

CAdsCollect::CAdsCollect(int mode)
{
    if (mode != 0)
        Start();
}

CAdsCollect::~CAdsCollect()
{
    freeSet();
}

std::uint64_t CAdsCollect::nextHandle() const
{
    host::db::Database* db = host::db::workingDatabase();
    // Handles are given out in rising order, so the next one marks "from now on".
    return db ? db->handseed().value : 0;
}

void CAdsCollect::Start()
{
    m_spans.clear();
    m_spans.emplace_back(nextHandle(), 0);
}

void CAdsCollect::Pause()
{
    if (!m_spans.empty() && m_spans.back().second == 0)
        m_spans.back().second = nextHandle();
}

void CAdsCollect::Continue()
{
    if (m_spans.empty() || m_spans.back().second != 0)
        m_spans.emplace_back(nextHandle(), 0);
}

void CAdsCollect::freeSet()
{
    if (m_hasSet)
        host::editor::acedSSFree(m_ss);
    m_hasSet = false;
}

int CAdsCollect::Collect()
{
    freeSet();
    m_ids.clear();
    host::db::Database* db = host::db::workingDatabase();
    if (!db || m_spans.empty())
        return 0;
    const std::uint64_t now = nextHandle();
    const ObjectId spaces[] = {db->modelSpaceId(), db->paperSpaceId()};
    std::uint64_t width = 0;
    for (const auto& [from, to] : m_spans)
        width += (to == 0 ? now : to) - std::min(from, to == 0 ? now : to);
    std::size_t spaceSize = 0;
    for (ObjectId space : spaces)
        if (host::db::ObjectPtr<host::db::BlockTableRecord> block(space); block)
            spaceSize += block->allEntityIds().size();
    if (width <= spaceSize) {
        // The handles given out while counting name everything made then: looking each up keeps
        // the cost with what was made, not with the size of the drawing, which a command that
        // collects once per piece it draws would otherwise pay for every piece.
        for (const auto& [from, to] : m_spans) {
            const std::uint64_t end = to == 0 ? now : to;
            for (std::uint64_t h = from; h < end; ++h) {
                const ObjectId id = db->getObjectId(host::db::Handle(h));
                const host::db::DbObject* object = id.object();
                if (object == nullptr || object->isErased() ||
                    dynamic_cast<const host::db::Entity*>(object) == nullptr)
                    continue;
                if (std::find(std::begin(spaces), std::end(spaces), object->ownerId()) !=
                    std::end(spaces))
                    m_ids.push_back(id);
            }
        }
    } else {
        // A span over more handles than the spaces hold entities (a drawing read meanwhile may
        // have moved the handle seed far on): walking the spaces is the cheaper way.
        auto counted = [&](std::uint64_t h) {
            for (const auto& [from, to] : m_spans)
                if (h >= from && h < (to == 0 ? now : to))
                    return true;
            return false;
        };
        for (ObjectId space : spaces) {
            host::db::ObjectPtr<host::db::BlockTableRecord> block(space);
            if (!block)
                continue;
            for (ObjectId id : block->entityIds())
                if (counted(id.handle().value))
                    m_ids.push_back(id);
        }
    }
    std::sort(m_ids.begin(), m_ids.end(),
              [](ObjectId a, ObjectId b) { return a.handle().value < b.handle().value; });
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
    for (ObjectId id : m_ids) {
        host::db::ads_name name;
        if (host::db::acdbGetAdsName(name, id) != 0)
            continue;
        if (host::editor::acedSSAdd(name, m_hasSet ? m_ss : nullptr, m_ss) == host::db::RTNORM)
            m_hasSet = true;
    }
    return static_cast<int>(m_ids.size());
}

bool CAdsCollect::GetSS(host::db::ads_name ss) const
{
    if (!m_hasSet)
        return false;
    ss[0] = m_ss[0];
    ss[1] = m_ss[1];
    return true;
}
