// The calculation modules' rewrite of a symbol's valve marking in its extended-data text.
#include "plantools/app/CalcModules.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace plantools::app;

namespace {

// Builds a root with one child for each application and, below it, one leaf for each group in the
// order given. The text "1071:-1" becomes a leaf named 1071 with the value -1.
std::unique_ptr<basekit::CNode>
appRecord(const std::vector<std::pair<const char*, std::vector<const char*>>>& apps)
{
    auto tree = std::make_unique<basekit::CNode>("XData");
    for (const auto& [name, groups] : apps) {
        basekit::CNode* app = tree->AddChild(CString(name));
        for (const char* group : groups) {
            const std::string g(group);
            // Each group needs a colon. Without one, find returns npos, npos + 1 wraps to 0, and
            // the whole text would become both name and value.
            const std::size_t colon = g.find(':');
            app->AddLeaf(CString(g.substr(0, colon)), CString(g.substr(colon + 1)));
        }
    }
    return tree;
}

std::vector<std::string> groupsOf(const basekit::CNode& tree, const char* app)
{
    std::vector<std::string> out;
    const basekit::CNode* node = tree.GetChild(CString(app));
    // The null test sits in the loop condition, so an application that the tree lacks yields an
    // empty list.
    for (int i = 0; node && i < node->GetLeafCount(); ++i)
        out.push_back(node->GetLeaf(i)->GetName().str() + ":" + node->GetLeaf(i)->value());
    return out;
}

} // namespace

TEST(ValveMarking, TheFirstMarkingFrom5To9IsRewrittenOnce)
{
    // The marking 7 becomes 4, and the fourth group changes its code from 1071 to 1005 while its
    // value stays 0. The fifth group lies behind the pattern and is left alone.
    auto tree = appRecord({{"TVX_TW_BT", {"1071:7", "1071:0", "1071:-1", "1071:0", "1000:x"}}});
    EXPECT_TRUE(rewriteValveMarking(*tree));
    EXPECT_EQ(groupsOf(*tree, "TVX_TW_BT"),
              (std::vector<std::string>{"1071:4", "1071:0", "1071:-1", "1005:0", "1000:x"}));
    // Rewritten, the marking is 4 and no longer matches.
    EXPECT_FALSE(rewriteValveMarking(*tree));

    // The lowest marking wins wherever it stands; the other application keeps its own.
    auto two = appRecord({{"TVX_TW_BT", {"1071:8", "1071:0", "1071:-1", "1071:0"}},
                          {"TVX_AW_BT", {"1071:6", "1071:0", "1071:-1", "1071:0"}}});
    EXPECT_TRUE(rewriteValveMarking(*two));
    EXPECT_EQ(groupsOf(*two, "TVX_TW_BT"),
              (std::vector<std::string>{"1071:8", "1071:0", "1071:-1", "1071:0"}));
    EXPECT_EQ(groupsOf(*two, "TVX_AW_BT"),
              (std::vector<std::string>{"1071:4", "1071:0", "1071:-1", "1005:0"}));
}

TEST(ValveMarking, OtherRecordsStayAsTheyAre)
{
    // The markings 4 and 10 lie just outside the accepted range. The other rows carry an accepted
    // 5 and each break one further condition, such as 1 in place of -1 in the third group.
    const std::vector<
        std::pair<const char*, std::vector<std::pair<const char*, std::vector<const char*>>>>>
        rows = {
            {"marking 4", {{"TVX_TW_BT", {"1071:4", "1071:0", "1071:-1", "1071:0"}}}},
            {"marking 10", {{"TVX_TW_BT", {"1071:10", "1071:0", "1071:-1", "1071:0"}}}},
            {"a gas label",
             {{"TVX_TW_BT", {"1071:5", "1071:0", "1071:-1", "1071:0"}},
              {"TVX_GAS_BT", {"1071:5"}}}},
            {"no label application", {{"TARVEX", {"1071:5", "1071:0", "1071:-1", "1071:0"}}}},
            {"a different tail", {{"TVX_TW_BT", {"1071:5", "1071:0", "1071:1", "1071:0"}}}},
            {"the marking not first",
             {{"TVX_TW_BT", {"1000:a", "1071:5", "1071:0", "1071:-1", "1071:0"}}}},
        };
    for (const auto& [name, apps] : rows) {
        SCOPED_TRACE(name);
        auto tree = appRecord(apps);
        // Copied before the call, because the rewrite works on the tree in place. Comparing whole
        // trees also catches a change in an application other than the labelled one.
        const basekit::CNode before(*tree);
        EXPECT_FALSE(rewriteValveMarking(*tree));
        EXPECT_TRUE(*tree == before);
    }
}
