// A module's command table as rows, each naming its handler, and their registration in one group of
// the host's command stack.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host::editor {
class CommandStack;
}

namespace shared {

// The host's command flags as the tables use them.
enum CommandFlag : int {
    kModal = 0,
    kTransparent = 1,           // may run inside another command
    kUsePickSet = 2,            // works on the objects selected before the command
    kSessionContext = 0x200000, // runs in the application's context, not a document's
    kNoUndoMarker = 0x1000000,  // sets no undo mark
};

using CommandHandler = void (*)();

struct CommandRow {
    // Most commands have one name for both languages.
    constexpr CommandRow(const char* name, int flags, CommandHandler handler)
        : globalName(name), localName(name), flags(flags), handler(handler)
    {
    }
    constexpr CommandRow(const char* global, const char* local, int flags, CommandHandler handler)
        : globalName(global), localName(local), flags(flags), handler(handler)
    {
    }

    const char* globalName;
    const char* localName;
    int flags;
    CommandHandler handler;
};

// Adds every row to `group`. The host refuses a name another group holds and reports it itself;
// the remaining rows still come in.
void addCommandRows(host::editor::CommandStack& stack, std::string_view group,
                    std::span<const CommandRow> rows);

// The row of that global name; null when the table has none.
const CommandRow* findCommandRow(std::span<const CommandRow> rows, std::string_view name);

// A module's command group: added under the translation of its source text (or under the text
// itself), removed under the name it went in with as well as under today's, so that every command
// goes again even when the language changed in between.
class CommandGroup {
public:
    CommandGroup(const char* source, bool translated) : m_source(source), m_translated(translated)
    {
    }

    void add(host::editor::CommandStack& stack, std::span<const CommandRow> rows);
    void remove(host::editor::CommandStack& stack);

private:
    std::string name() const;

    const char* m_source;
    bool m_translated;
    std::string m_added;
};

// The handler of a command whose tool is not part of this version: says so on the command line
// and changes nothing.
void commandNotAvailable();

} // namespace shared
