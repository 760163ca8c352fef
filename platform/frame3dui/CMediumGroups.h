// CMediumGroups: the framework's groups of media, each belonging to one trade.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

class CMediumGroups {
public:
    struct Group {
        CString name;
        CString trade;
        std::vector<CString> media;
    };

    // The process's groups; they start as the framework's standard groups.
    static CMediumGroups& GetInstance();

    // The group of that name, or with an empty name the first group that holds the medium key
    // (keys compare with case, as the framework writes them). False when there is none.
    bool FindGroup(Group& group, const CString& name, const CString& mediumKey) const;
    // The trade key of the group; false when it has none.
    bool GetTrade(const Group& group, CString& trade) const;

    const std::vector<Group>& GetGroups() const { return m_groups; }
    void SetGroups(std::vector<Group> groups) { m_groups = std::move(groups); }
    // Back to the standard groups.
    void Reset();

private:
    CMediumGroups();
    std::vector<Group> m_groups;
};
