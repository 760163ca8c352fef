// Tests of the command table: its names and flags, shared handlers, and registration in a group.
#include "plantools/app/CommandTable.h"

#include "platform/host/editor/CommandStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace plantools::app {
namespace {

// Checks the module's command table as data and then as registered commands in a host command
// stack. The data tests cover the number, order, spelling, flags and handlers of the entries. The
// registration tests use a stack of their own, so the editor's commands are not touched. Handler
// replacement changes the shared table, and the test for it must put the original back. This
// lookup compares names with their case and returns null for an unknown one.
const CommandEntry* find(const std::string& name)
{
    for (const CommandEntry& entry : commandTable())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

TEST(CommandTable, HoldsEveryCommandOnceInItsOrder)
{
    const auto table = commandTable();
    ASSERT_EQ(table.size(), 118u);
    // The host compares names without regard to case: two spellings of one name would clash.
    std::set<std::string> seen;
    for (const CommandEntry& entry : table) {
        // Only the key for the duplicate check is folded to upper case; the table keeps its mixed
        // spelling, which the positions below compare exactly.
        std::string key = entry.name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_TRUE(seen.insert(key).second) << entry.name;
        EXPECT_NE(entry.handler, nullptr) << entry.name;
    }
    // Spot checks of the order, spelling included.
    const std::map<int, std::string> positions{{0, "HOLEATTRIBUT"},
                                               {19, "CreateSymbolBlock"},
                                               {33, "3DLINIE"},
                                               {43, "AutoConnectLines"},
                                               {85, "FmEditAttributes"},
                                               {108, "EntwAusgabe"},
                                               {111, "RAP"},
                                               {117, "HManifoldGen"}};
    // The size was asserted above, so index 117 is within the table.
    for (const auto& [index, name] : positions)
        EXPECT_EQ(table[index].name, name) << index;
}

TEST(CommandTable, FlagsMarkTransparentPickFirstAndNoUndoCommands)
{
    const std::map<std::string, int> special{{"HOLEANFANG", 1},
                                             {"HOLEANSCHLUSS", 1},
                                             {"BP", 1},
                                             {"BO", 1},
                                             {"VMIT", 1},
                                             {"LAYERVERWALTUNG", 1},
                                             {"SymbolInfo", 16777216},
                                             {"SymbolPartsList", 2},
                                             {"ANBINDEN_STARR", 2},
                                             {"ANBINDEN_MANUELL", 2},
                                             {"FmAttrDataScheme", 2}};
    // Goes through the whole table, so a command that is not listed above must have flags 0. A new
    // command with other flags needs a row there.
    for (const CommandEntry& entry : commandTable()) {
        const auto it = special.find(entry.name);
        EXPECT_EQ(entry.flags, it == special.end() ? 0 : it->second) << entry.name;
    }
}

TEST(CommandTable, SharedAndEmptyHandlers)
{
    const CommandEntry* delBlock = find("DELBLOCK");
    const CommandEntry* deleteSymbol = find("DeleteSymbol");
    ASSERT_NE(delBlock, nullptr);
    ASSERT_NE(deleteSymbol, nullptr);
    // Two names for one action: both entries must point to the same function, not to two that
    // behave alike.
    EXPECT_EQ(delBlock->handler, deleteSymbol->handler);
    ASSERT_NE(find("EntwAusgabe"), nullptr);
    EXPECT_EQ(find("EntwAusgabe")->handler, &noOperationCommand);
}

TEST(CommandTable, GoesIntoOneGroupAndLeavesWithIt)
{
    host::editor::CommandStack stack;
    addCommandTable(stack, "TARVEX-PLANUNG");
    ASSERT_EQ(stack.commandsOf("TARVEX-PLANUNG").size(), 118u);
    const host::editor::Command* bp = stack.lookupGlobalCmd("BP");
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->localName, "BP");
    EXPECT_EQ(bp->flags, 1);
    // The local name is looked up too, as a user types that one; here it equals the global name.
    ASSERT_NE(stack.lookupLocalCmd("3DLINIE"), nullptr);

    EXPECT_TRUE(stack.removeGroup("TARVEX-PLANUNG"));
    for (const CommandEntry& entry : commandTable())
        EXPECT_EQ(stack.lookupGlobalCmd(entry.name), nullptr) << entry.name;
}

void replacementHandler() {}

TEST(CommandTable, ToolsAboveTheSpineReplaceHandlersBeforeRegistration)
{
    // An unknown name is refused and adds no entry, so the lookup after it still gives null.
    EXPECT_FALSE(setCommandHandler("NO_SUCH_COMMAND", &replacementHandler));
    EXPECT_EQ(commandHandler("NO_SUCH_COMMAND"), nullptr);
    // Kept to prove at the end that the command's own handler came back.
    const CommandHandler own = commandHandler("KLAYER");
    ASSERT_TRUE(setCommandHandler("KLAYER", &replacementHandler));
    host::editor::CommandStack stack;
    // The replacement is set before this call, which hands the table's current handlers to the
    // stack.
    addCommandTable(stack, "TARVEX-PLANUNG");
    const host::editor::Command* command = stack.lookupGlobalCmd("KLAYER");
    ASSERT_NE(command, nullptr);
    // target returns null unless the stored callable has exactly this type, so the stack must hold
    // the plain function pointer and not a lambda around it. Only then can the next line compare
    // addresses.
    ASSERT_NE(command->handler.target<CommandHandler>(), nullptr);
    EXPECT_EQ(*command->handler.target<CommandHandler>(), &replacementHandler);
    // A null handler gives the command its own one back.
    ASSERT_TRUE(setCommandHandler("KLAYER", nullptr));
    EXPECT_EQ(commandHandler("KLAYER"), own);
}

} // namespace
} // namespace plantools::app
