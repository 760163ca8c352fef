// A module's command table as rows, and their registration.
#include "shared/CommandRows.h"

#include "shared/ModuleState.h"

#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <string>

namespace shared {

// Registers command rows with the host's stack and takes them out again as one group.
// CommandGroup::add remembers the name it used, so remove can find the group after the translation
// has changed.
void addCommandRows(host::editor::CommandStack& stack, std::string_view group,
                    std::span<const CommandRow> rows)
{
    for (const CommandRow& row : rows)
        stack.addCommand(group, row.globalName, row.localName, row.flags, row.handler);
}

// Compares the global name only, and exactly; the pointer leads into the caller's rows and lives
// as long as they do.
const CommandRow* findCommandRow(std::span<const CommandRow> rows, std::string_view name)
{
    for (const CommandRow& row : rows)
        if (name == row.globalName)
            return &row;
    return nullptr;
}

std::string CommandGroup::name() const
{
    return m_translated ? translate(m_source).str() : std::string(m_source);
}

void CommandGroup::add(host::editor::CommandStack& stack, std::span<const CommandRow> rows)
{
    m_added = name();
    addCommandRows(stack, m_added, rows);
}

void CommandGroup::remove(host::editor::CommandStack& stack)
{
    const std::string today = name();
    stack.removeGroup(today);
    // Added as "Werkzeuge" and translated now as "Tools", the group is removed under both names;
    // equal names need one call.
    if (!m_added.empty() && m_added != today)
        stack.removeGroup(m_added);
    m_added.clear();
}

void commandNotAvailable()
{
    const std::string name = host::editor::editor().activeCommandName();
    const CString text = translate("@Befehl@Der Befehl ist in dieser Version nicht verfügbar:");
    host::editor::acutPrintf("\n%s %s\n", text.GetString(), name.c_str());
}

} // namespace shared
