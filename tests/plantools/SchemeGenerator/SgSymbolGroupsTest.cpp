// The grouping of a side's symbols into trees at its T-pieces.
#include "plantools/SchemeGenerator/SgSymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A side from a list of symbols "name:mode"; an empty name leaves the slot's symbol unnamed.
SG::tStrangSide strangSide(int which, const std::vector<std::pair<const char*, int>>& symbols)
{
    SG::tStrangSide out;
    out.side = which;
    for (int slot = 0; slot < static_cast<int>(symbols.size()); ++slot) {
        SG::tSymbol& symbol = out.getSymbolInSlot(slot);
        symbol.setBlockName(symbols[static_cast<std::size_t>(slot)].first);
        symbol.ConnMode = symbols[static_cast<std::size_t>(slot)].second;
    }
    return out;
}

// A tree as text: indexes, children in brackets.
std::string text(const CArrayEx<SG::tSymbolRef>& refs)
{
    std::string out;
    for (const SG::tSymbolRef& ref : refs) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(ref.index);
        if (ref.children) {
            out += '[';
            out += text(*ref.children);
            out += ']';
        }
    }
    return out;
}

std::vector<std::string> groupTexts(SG::tStrangSide s)
{
    s.buildGroups(0, 1, 2);
    std::vector<std::string> out;
    for (const SG::tSymbolGroup& group : s.groups)
        out.push_back(text(group.refs));
    return out;
}

} // namespace

TEST(SgSymbolGroups, SidesAreGroupedAtTheirTPieces)
{
    using G = std::vector<std::string>;
    struct Case {
        const char* name;
        SG::tStrangSide side;
        G expected;
    } cases[] = {
        {"no T-piece: one group in slot order", strangSide(1, {{"A", 0}, {"B", 2}, {"C", 1}}),
         G{"0 1 2"}},
        {"mode 4: both directions are children",
         strangSide(1, {{"A", 0}, {"TPeace4", 4}, {"B", 2}}), G{"1[0 2]"}},
        {"mode 3: the left is a branch, the right goes on",
         strangSide(1, {{"A", 0}, {"TPeace3", 3}, {"B", 2}}), G{"1[0] 2"}},
        {"mode 5: the left goes on, the right is a branch",
         strangSide(1, {{"A", 0}, {"TPeace5", 5}, {"B", 2}}), G{"0 1[2]"}},
        // The left side sees its modes mirrored: a stored 5 is a 3.
        {"left side mirrored", strangSide(0, {{"A", 2}, {"TPeace5", 5}, {"B", 0}}), G{"1[0] 2"}},
        // A walk passes over unnamed slots and stops at a symbol of its own direction; the
        // right branch ended at C, so the walk goes on into the group with D.
        {"unnamed slots passed over",
         strangSide(1, {{"A", 0}, {"", 1}, {"TPeace4", 4}, {"", 1}, {"B", 1}, {"C", 2}, {"D", 2}}),
         G{"2[0 4 5] 6"}},
        // A branch that leaves on the far side of its T-piece continues the group.
        {"the walk goes on past the branch",
         strangSide(1, {{"A", 1}, {"B", 0}, {"TPeace3", 3}, {"C", 1}}), G{"0 2[1] 3"}},
        // A symbol turned against the walk hands over to a T-piece beyond plain pieces; the
        // pieces between the two T-pieces belong to no group.
        {"a T-piece beyond takes over",
         strangSide(1, {{"TPeace4", 4}, {"A", 0}, {"B", 2}, {"TPeace4", 4}, {"C", 2}}),
         G{"0[3[4]]"}},
        {"a T-piece reaching nothing leaves an empty group",
         strangSide(1, {{"TPeace1", 1}, {"A", 0}}), G{""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupTexts(c.side), c.expected);
    }
}
