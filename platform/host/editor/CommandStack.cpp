// The host's command stack: groups, global and local names, flags.
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <cctype>

namespace host::editor {

namespace {

// Whether a name is the given key (upper case) without regard to case. A typed name is looked up
// among the local names of every command: comparing in place spares a copy of each of them.
bool sameKey(std::string_view name, std::string_view upperKey)
{
    return name.size() == upperKey.size() &&
           std::equal(name.begin(), name.end(), upperKey.begin(), [](char a, char b) {
               // Only the first argument is folded, so a lower case letter in the key would never
               // match. The cast to unsigned char is needed because toupper is undefined for
               // negative char values.
               return static_cast<char>(std::toupper(static_cast<unsigned char>(a))) == b;
           });
}

} // namespace

std::string CommandStack::key(std::string_view name)
{
    return text::upper(name);
}

bool CommandStack::addCommand(std::string_view group, std::string_view globalName,
                              std::string_view localName, int flags, std::function<void()> handler)
{
    if (group.empty() || globalName.empty() || !handler)
        return false;
    const std::string groupKey = key(group);
    const std::string globalKey = key(globalName);
    // This check comes before any write, so a refused command leaves both maps as they were. It
    // keeps a global key in one group at most, which lets lookupGlobalCmd stop at its first hit.
    for (const auto& [otherGroup, commands] : m_groups)
        if (otherGroup != groupKey && commands.count(globalKey))
            return false;
    // emplace keeps the first spelling: after "Draw", adding to "DRAW" still records "Draw" as the
    // command's group.
    m_groupNames.emplace(groupKey, std::string(group));
    Command cmd{m_groupNames[groupKey],
                std::string(globalName),
                localName.empty() ? std::string(globalName) : std::string(localName),
                flags,
                std::move(handler),
                m_ownerProvider ? m_ownerProvider() : nullptr};
    m_groups[groupKey][globalKey] = std::move(cmd);
    return true;
}

bool CommandStack::removeCommand(std::string_view group, std::string_view globalName)
{
    auto g = m_groups.find(key(group));
    if (g == m_groups.end())
        return false;
    return g->second.erase(key(globalName)) != 0;
}

bool CommandStack::removeGroup(std::string_view group)
{
    const std::string groupKey = key(group);
    m_groupNames.erase(groupKey);
    return m_groups.erase(groupKey) != 0;
}

const Command* CommandStack::lookupGlobalCmd(std::string_view globalName) const
{
    const std::string k = key(globalName);
    for (const auto& [groupKey, commands] : m_groups) {
        auto it = commands.find(k);
        if (it != commands.end())
            return &it->second;
    }
    return nullptr;
}

const Command* CommandStack::lookupLocalCmd(std::string_view localName) const
{
    const std::string k = key(localName);
    // addCommand does not check local names for duplicates. When two commands share one, the first
    // by group key, then by global key, is found.
    for (const auto& [groupKey, commands] : m_groups)
        for (const auto& [globalKey, cmd] : commands)
            if (sameKey(cmd.localName, k))
                return &cmd;
    return nullptr;
}

const Command* CommandStack::lookupTyped(std::string_view typed) const
{
    bool global = false;
    // Prefixes may be combined in any order: "'_LINE" loses the quote, then the underscore sets
    // global, and "LINE" is looked up. Input made of prefixes alone ends up empty and finds
    // nothing.
    while (!typed.empty() &&
           (typed.front() == '_' || typed.front() == '.' || typed.front() == '\'')) {
        if (typed.front() == '_')
            global = true;
        typed.remove_prefix(1);
    }
    if (typed.empty())
        return nullptr;
    if (global)
        return lookupGlobalCmd(typed);
    if (const Command* local = lookupLocalCmd(typed))
        return local;
    return lookupGlobalCmd(typed);
}

std::vector<std::string> CommandStack::removeCommandsOf(const void* owner)
{
    std::vector<std::string> removed;
    // A null owner marks commands added outside any module, so it must not match them here.
    if (!owner)
        return removed;
    for (auto g = m_groups.begin(); g != m_groups.end();) {
        for (auto c = g->second.begin(); c != g->second.end();) {
            if (c->second.owner == owner) {
                // The name is copied out before erase destroys the command; erase then gives the
                // next iterator, as the old one is no longer valid.
                removed.push_back(c->second.globalName);
                c = g->second.erase(c);
            } else {
                ++c;
            }
        }
        if (g->second.empty()) {
            // The name goes first because g->first lives in the node that the next line destroys.
            m_groupNames.erase(g->first);
            g = m_groups.erase(g);
        } else {
            ++g;
        }
    }
    return removed;
}

std::vector<std::string> CommandStack::groupNames() const
{
    std::vector<std::string> names;
    for (const auto& [k, name] : m_groupNames)
        names.push_back(name);
    return names;
}

std::vector<const Command*> CommandStack::commandsOf(std::string_view group) const
{
    // The pointers refer to commands inside the map, so they dangle once a command or its group is
    // removed. An unknown group gives an empty list.
    std::vector<const Command*> out;
    auto g = m_groups.find(key(group));
    if (g != m_groups.end())
        for (const auto& [k, cmd] : g->second)
            out.push_back(&cmd);
    return out;
}

} // namespace host::editor
