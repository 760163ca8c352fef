// The framework's medium groups and their standard content.
#include "platform/frame3dui/CMediumGroups.h"

#include <algorithm>

// Keeps one process-wide list of medium groups and answers which group, and through it which
// trade, a medium belongs to. The list is filled with the standard groups on first use, and
// SetGroups or Reset replaces it for all callers. Callers get a copy from FindGroup and pass it to
// GetTrade.
CMediumGroups& CMediumGroups::GetInstance()
{
    static CMediumGroups groups;
    return groups;
}

CMediumGroups::CMediumGroups()
{
    Reset();
}

void CMediumGroups::Reset()
{
    m_groups = {
        {"Trinkwasser", "S", {"TWK", "TWW", "TWZ", "TWR", "TWM"}},
        {"Abwasser", "S", {"SW", "SWL", "RW"}},
        {"Heizung", "H", {"VL", "RL"}},
        {"Kälte", "K", {"VLK", "RLK"}},
        {"Gas", "G", {"GAS"}},
    };
}

bool CMediumGroups::FindGroup(Group& group, const CString& name, const CString& mediumKey) const
{
    for (const Group& candidate : m_groups) {
        // A given name decides alone and the medium key is then ignored. With an empty name, "VLK"
        // finds "Kälte", as whole keys are compared and "VL" doesn't match it.
        const bool match = name.IsEmpty()
                               ? std::find(candidate.media.begin(), candidate.media.end(),
                                           mediumKey) != candidate.media.end()
                               : candidate.name == name;
        if (match) {
            group = candidate;
            return true;
        }
    }
    return false;
}

bool CMediumGroups::GetTrade(const Group& group, CString& trade) const
{
    trade = group.trade;
    return !trade.IsEmpty();
}
