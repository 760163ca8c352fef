// CAdsCollect: gathers the entities made while it collects into a selection set.
#pragma once

#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectId.h"

#include <cstdint>
#include <utility>
#include <vector>

// Counts the entities added to the working drawing's model and paper space between Start (or
// Continue) and Pause (or Collect); what is made while paused is left out. Entities made and
// erased again are left out too.
class CAdsCollect {
public:
    // With a non-zero mode collecting starts at once.
    explicit CAdsCollect(int mode = 0);
    ~CAdsCollect();
    CAdsCollect(const CAdsCollect&) = delete;
    CAdsCollect& operator=(const CAdsCollect&) = delete;

    void Start();
    void Pause();
    void Continue();
    // Makes the selection set of the counted entities, in the order they were made; their number.
    int Collect();

    // The set Collect made; false before Collect or when it found nothing.
    bool GetSS(host::db::ads_name ss) const;
    const std::vector<host::db::ObjectId>& GetIds() const { return m_ids; }

private:
    std::uint64_t nextHandle() const;
    void freeSet();

    // Handle ranges [from, to) of the counting spans; to is 0 while a span is open.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_spans;
    std::vector<host::db::ObjectId> m_ids;
    host::db::ads_name m_ss{0, 0};
    bool m_hasSet = false;
};
