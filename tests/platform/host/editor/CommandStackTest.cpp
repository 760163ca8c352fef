// Tests of the command stack: groups, global and local names, typed prefixes.
#include "platform/host/editor/CommandStack.h"

#include <gtest/gtest.h>

using namespace host::editor;

// Checks how a command stack resolves names. Commands go in under a group with a global and a
// local name, then come back through typed text, with its prefixes, or through the global name
// alone. The second test takes one stack through additions, refusals and a group removal, so its
// steps depend on their order.
TEST(CommandStack, LooksUpByTypedNameAndPrefix)
{
    CommandStack stack;
    int ran = 0;
    ASSERT_TRUE(stack.addCommand("TARVEX-HM", "HM_INFO", "HMINFO", kCmdModal, [&] { ++ran; }));
    ASSERT_TRUE(stack.addCommand("TARVEX-HM", "ZOOMIT", "", kCmdTransparent, [&] { ran += 10; }));
    struct Row {
        const char* typed;
        const char* global;
    };
    // A leading underscore limits the search to global names, so _HMINFO finds nothing although
    // HMINFO is a local name. Partial names do not match.
    const Row rows[] = {
        {"hm_info", "HM_INFO"},   {"HMINFO", "HM_INFO"}, {"_HM_INFO", "HM_INFO"},
        {"._hm_info", "HM_INFO"}, {"'zoomit", "ZOOMIT"}, {"_HMINFO", nullptr},
        {"NOPE", nullptr},        {"_", nullptr},        {"hmInfo", "HM_INFO"},
        {"HMINF", nullptr},       {"HMINFOS", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        const Command* cmd = stack.lookupTyped(row.typed);
        if (!row.global) {
            EXPECT_EQ(cmd, nullptr);
            continue;
        }
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->globalName, row.global);
    }
    // ZOOMIT was added with an empty local name, and its global name takes that place.
    EXPECT_EQ(stack.lookupGlobalCmd("zoomit")->localName, "ZOOMIT");
    EXPECT_EQ(stack.lookupGlobalCmd("ZOOMIT")->flags, kCmdTransparent);
}

TEST(CommandStack, GlobalNameBelongsToOneGroupAndGroupsRemoveWhole)
{
    CommandStack stack;
    EXPECT_TRUE(stack.addCommand("A", "CMD1", "L1", 0, [] {}));
    EXPECT_FALSE(stack.addCommand("B", "cmd1", "L2", 0, [] {}));
    EXPECT_TRUE(stack.addCommand("A", "CMD1", "L3", 2, [] {})); // replaces in its own group
    EXPECT_FALSE(stack.addCommand("A", "", "L", 0, [] {}));
    EXPECT_FALSE(stack.addCommand("A", "X", "L", 0, nullptr));
    EXPECT_TRUE(stack.addCommand("B", "CMD2", "", 0, [] {}));
    EXPECT_EQ(stack.lookupGlobalCmd("CMD1")->localName, "L3");
    EXPECT_EQ(stack.groupNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(stack.removeGroup("a"));
    EXPECT_FALSE(stack.removeGroup("A"));
    EXPECT_EQ(stack.lookupGlobalCmd("CMD1"), nullptr);
    EXPECT_NE(stack.lookupGlobalCmd("CMD2"), nullptr);
    // With group A gone, CMD1 is free for another group.
    EXPECT_TRUE(stack.addCommand("C", "CMD1", "", 0, [] {}));
}
