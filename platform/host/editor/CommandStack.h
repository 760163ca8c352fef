// The host's command stack: command groups holding commands by global and local name, with their
// flags.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::editor {

// Command flags as modules pass them.
enum CommandFlags : int {
    kCmdModal = 0,
    kCmdTransparent = 1,
    kCmdUsePickSet = 2,
    kCmdNoHistory = 0x800000,
    kCmdNoUndoMarker = 0x1000000,
};

struct Command {
    std::string group;
    std::string globalName;
    std::string localName;
    int flags = 0;
    std::function<void()> handler;
    const void* owner = nullptr; // the module that added it, if one did
};

class CommandStack {
public:
    // Adds a command to a group (created on first use). A global name already taken in another
    // group is refused, as is an empty name; the same name in the same group replaces the
    // command. Returns whether the command was added.
    bool addCommand(std::string_view group, std::string_view globalName, std::string_view localName,
                    int flags, std::function<void()> handler);
    bool removeCommand(std::string_view group, std::string_view globalName);
    // Removes a group with all its commands; false when there was none.
    bool removeGroup(std::string_view group);

    // Names compare without regard to case, as the host does.
    const Command* lookupGlobalCmd(std::string_view globalName) const;
    const Command* lookupLocalCmd(std::string_view localName) const;
    // What a user typed: "_NAME" asks for the global name, ".NAME" for the built-in (undefined
    // commands are not supported, so it is the same), "'NAME" for transparent use; a plain name is
    // looked up as local, then as global name.
    const Command* lookupTyped(std::string_view typed) const;

    // Who is adding commands right now (the module whose entry point runs); recorded with each.
    void setOwnerProvider(std::function<const void*()> provider)
    {
        m_ownerProvider = std::move(provider);
    }
    // Removes what a module left behind; returns the global names removed.
    std::vector<std::string> removeCommandsOf(const void* owner);

    std::vector<std::string> groupNames() const;
    std::vector<const Command*> commandsOf(std::string_view group) const;

private:
    static std::string key(std::string_view name);
    // group key -> (global key -> command); groups keep their names as given.
    std::map<std::string, std::string> m_groupNames;
    std::map<std::string, std::map<std::string, Command>> m_groups;
    std::function<const void*()> m_ownerProvider;
};

} // namespace host::editor
