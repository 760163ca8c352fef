// Tests of the command table: its names and flags, the tools' handlers, and registration in a
// group.
#include "plantools/roof/CommandTable.h"

#include "plantools/connect/commands/ConnectCommands.h"
#include "plantools/drafting/commands/BlockCommands.h"
#include "plantools/drafting/commands/CDlgTranslation.h"
#include "plantools/drafting/commands/CLayerVerwaltung.h"
#include "plantools/drafting/commands/ConstructionLayer.h"
#include "plantools/drafting/commands/LayerCommands.h"
#include "plantools/drafting/commands/MultiDwgEdit.h"
#include "plantools/drafting/commands/PartChange.h"
#include "plantools/drafting/commands/PointAngleAids.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/RainwaterPipes.h"
#include "plantools/equipment/CDlgGaszaehler.h"
#include "plantools/equipment/Hydraulics.h"
#include "plantools/equipment/HygieneAssistent.h"
#include "plantools/equipment/SprinklerAssistent.h"
#include "plantools/equipment/SprinklerRoomContour.h"

#include "platform/host/editor/CommandStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace plantools::roof {
namespace {

using shared::CommandRow;

// Checks the command table as a fixed contract: how many rows it has, where selected names stand,
// which flags they carry and which function each listed name starts. The tests read commandTable()
// directly, and one also copies the rows into a local CommandStack to follow them through
// registration and removal. Lookups by name go through this helper, which gives null for an
// unknown name, so callers assert on the result before using the row. Adding, moving or renaming a
// command therefore usually means changing the expected values here too.
const CommandRow* find(const std::string& name)
{
    return shared::findCommandRow(commandTable(), name);
}

TEST(CommandTable, HoldsEveryCommandOnceInItsOrder)
{
    const auto table = commandTable();
    // An assertion, not an expectation: the spot checks below index the table up to 117, so a
    // shorter one has to end the test here.
    ASSERT_EQ(table.size(), 118u);
    // The host compares names without regard to case: two spellings of one name would clash.
    std::set<std::string> seen;
    for (const CommandRow& entry : table) {
        EXPECT_STREQ(entry.globalName, entry.localName);
        // Names are folded to upper case before they go into the set, so rows spelled DelBlock and
        // DELBLOCK would collide and the insert would report false.
        std::string key = entry.globalName;
        // The lambda takes an unsigned char because toupper is undefined for negative values,
        // which a plain char can hold for characters outside ASCII.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_TRUE(seen.insert(key).second) << entry.globalName;
        EXPECT_NE(entry.handler, nullptr) << entry.globalName;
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
    // Positions count from 0, so 117 is the last of the 118 rows. A row inserted further up shifts
    // the later ones and fails here, even if its own name is unique.
    for (const auto& [index, name] : positions)
        EXPECT_EQ(table[index].globalName, name) << index;
}

TEST(CommandTable, FlagsMarkTransparentPickFirstAndNoUndoCommands)
{
    // Lists only the rows with a flag; the loop expects 0 for the rest. Keys are compared with
    // their exact case, so a flagged row that is renamed misses its entry and fails against 0.
    // Each value is a single bit: 16777216 is 2 to the power of 24.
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
    for (const CommandRow& entry : commandTable()) {
        const auto it = special.find(entry.globalName);
        EXPECT_EQ(entry.flags, it == special.end() ? 0 : it->second) << entry.globalName;
    }
}

TEST(CommandTable, SharedAndOwnHandlers)
{
    const CommandRow* delBlock = find("DELBLOCK");
    const CommandRow* deleteSymbol = find("DeleteSymbol");
    ASSERT_NE(delBlock, nullptr);
    ASSERT_NE(deleteSymbol, nullptr);
    // Two names may lead to one function: DeleteSymbol is a second name for what DELBLOCK does, so
    // a change to delBlockCommand affects both.
    EXPECT_EQ(delBlock->handler, deleteSymbol->handler);
    ASSERT_NE(find("EntwAusgabe"), nullptr);
    EXPECT_EQ(find("EntwAusgabe")->handler, &entwAusgabeCommand);
    EXPECT_EQ(delBlock->handler, &drafting::delBlockCommand);
}

TEST(CommandTable, GoesIntoOneGroupAndLeavesWithIt)
{
    // A local stack keeps the registration inside this test, and the group name is the handle by
    // which all the rows are removed again.
    host::editor::CommandStack stack;
    shared::addCommandRows(stack, "TARVEX-PLANUNG", commandTable());
    ASSERT_EQ(stack.commandsOf("TARVEX-PLANUNG").size(), 118u);
    const host::editor::Command* bp = stack.lookupGlobalCmd("BP");
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->localName, "BP");
    // Shows that the flags travel with the row into the stack: BP has 1 in the table and must have
    // 1 here.
    EXPECT_EQ(bp->flags, 1);
    ASSERT_NE(stack.lookupLocalCmd("3DLINIE"), nullptr);

    EXPECT_TRUE(stack.removeGroup("TARVEX-PLANUNG"));
    // Removing the group has to take out every row, not just the ones looked up above, so the
    // whole table is searched again.
    for (const CommandRow& entry : commandTable())
        EXPECT_EQ(stack.lookupGlobalCmd(entry.globalName), nullptr) << entry.globalName;
}

TEST(CommandTable, RowsNameTheHandlersOfTheirTools)
{
    // Ties names to functions, so two rows with swapped handlers are noticed although both are
    // non-null. A leading :: marks handlers declared in the global namespace rather than under
    // plantools.
    const std::map<std::string, shared::CommandHandler> handlers{
        {"ANBINDEN_STARR", &connect::anbindenStarrCommand},
        {"WINKEL", &drafting::winkelCommand},
        {"ELAYER", &drafting::elayerCommand},
        {"COPYLAYER", &drafting::copyLayerCommand},
        {"MOVELAYER", &drafting::moveLayerCommand},
        {"DELLAYER", &drafting::delLayerCommand},
        {"KLAYER", &drafting::klayerCommand},
        {"EIGHOLEN", &drafting::eigHolenCommand},
        {"LAYERVERWALTUNG", &drafting::layerVerwaltungCommand},
        {"DACHABLAUF", &drainage::dachablaufCommand},
        {"FREISPIEGELABLAUF", &drainage::freispiegelablaufCommand},
        {"INSERTTUBE", &drainage::insertTubeCommand},
        {"INSERTUNETZ", &drainage::insertUNetzCommand},
        {"GASZAEHLER", &::gaszaehlerCommand},
        {"Hydraulics", &Hydraulics::hydraulicsCommand},
        {"UEBERSETZUNG", &drafting::translateDrawings},
        {"MultiDwgEdit", &drafting::multiDwgEditCommand},
        {"TEILAENDERN", &drafting::teilAendernCommand},
        {"HygieneAssistent", &::hygieneAssistentCommand},
        {"SprinklerAssistent", &::sprinklerAssistentCommand},
        {"SprinklerRoomAssist", &::sprinklerRoomAssistCommand}};
    for (const auto& [name, handler] : handlers) {
        // Stops at a missing name before the next line dereferences the row.
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find(name)->handler, handler) << name;
    }
    // Every command's tool is part of this version: none says it is not available.
    for (const CommandRow& entry : commandTable())
        EXPECT_NE(entry.handler, &shared::commandNotAvailable) << entry.globalName;
}

} // namespace
} // namespace plantools::roof
