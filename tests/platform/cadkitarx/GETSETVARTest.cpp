// GETSETVAR: system variables restored at the end of the keeper's scope, or kept.
#include "platform/cadkitarx/GETSETVAR.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using host::editor::SysVarValue;

namespace {

// Changes system variables through a GETSETVAR keeper and reads them back from the editor, inside
// the keeper's scope and after it. current reads the host's value directly, bypassing the keeper,
// and dereferences the result, so it may be called only with a name the host knows. setThrough
// passes a variant's value to the matching set overload. The variables belong to the one shared
// editor, so a test that leaves a changed value has to put it back itself.
SysVarValue current(const char* name)
{
    return *host::editor::editor().sysVars().get(name);
}

struct Row {
    const char* name;
    int type;
    SysVarValue newValue;
};

// One variable for each kind of value: integer, real, string and point, each with the type code
// the keeper is built with.
const Row kRows[] = {
    {"OSMODE", 5003, SysVarValue{0}},
    {"SNAPANG", 5001, SysVarValue{0.5}},
    {"CECOLOR", 5005, SysVarValue{std::string("3")}},
    {"LASTPOINT", 5009, SysVarValue{host::geom::Point3d{1.0, 2.0, 3.0}}},
};

void setThrough(GETSETVAR& keeper, const SysVarValue& value)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The variant holds a std::string while the keeper takes text as CString, so this one
            // alternative needs converting; 5100 is the host's code for success.
            if constexpr (std::is_same_v<T, std::string>)
                EXPECT_EQ(keeper.set(CString(v)), 5100);
            else
                EXPECT_EQ(keeper.set(v), 5100);
        },
        value);
}

} // namespace

TEST(GETSETVAR, RestoresTheOldValueAtScopeEndAndKeepsItWhenAskedTo)
{
    struct Flags {
        const char* what;
        int saveOld;
        int restore;
        bool restored;
    };
    // The old value returns only if it was both saved and asked back: 1, 1 restores, while 0, 1
    // and 1, 0 leave the new value standing.
    const Flags flags[] = {
        {"default", 1, 1, true},
        {"set-up form (…, 0)", 0, 1, false},
        {"pasted-command form (…, 1, 0)", 1, 0, false},
    };
    auto& vars = host::editor::editor().sysVars();
    for (const auto& f : flags) {
        for (const auto& row : kRows) {
            SCOPED_TRACE(std::string(f.what) + " " + row.name);
            SysVarValue before = current(row.name);
            // If the variable already had the new value, the checks below could not tell restoring
            // from keeping.
            ASSERT_NE(before, row.newValue);
            {
                GETSETVAR keeper(row.name, row.type, f.saveOld, f.restore);
                EXPECT_TRUE(keeper.isKnown());
                setThrough(keeper, row.newValue);
                EXPECT_EQ(current(row.name), row.newValue);
            }
            EXPECT_EQ(current(row.name), f.restored ? before : row.newValue);
            // Two of the three flag rows leave the new value in place; without this the next round
            // would fail at the ASSERT_NE above.
            ASSERT_TRUE(vars.set(row.name, before));
        }
    }
}

TEST(GETSETVAR, RestoresAlsoWhatSomethingElseChangedMeanwhile)
{
    auto& vars = host::editor::editor().sysVars();
    int before = *vars.getInt("OSMODE");
    {
        GETSETVAR keeper("OSMODE", 5003);
        EXPECT_EQ(keeper.getInt(), before);
        // This change goes past the keeper, whose set is never called; the value saved on
        // construction is written back all the same.
        ASSERT_TRUE(vars.set("OSMODE", 512));
    }
    EXPECT_EQ(*vars.getInt("OSMODE"), before);
}

TEST(GETSETVAR, ARefusedValueChangesNothingAndAnUnknownNameOnlyHoldsItsValue)
{
    auto& vars = host::editor::editor().sysVars();
    int before = *vars.getInt("OSMODE");
    {
        GETSETVAR keeper("OSMODE", 5003);
        // Text for an integer variable is refused with -5001, and the host's value stays as it
        // was.
        EXPECT_EQ(keeper.set(CString("Text")), -5001);
        EXPECT_EQ(*vars.getInt("OSMODE"), before);
    }
    GETSETVAR unknown("ROHR_MODUS", 5003);
    EXPECT_FALSE(unknown.isKnown());
    EXPECT_EQ(unknown.getInt(), 0);
    // The refusal concerns the host only: the keeper still holds the 3 for getInt, and no variable
    // of that name comes into being.
    EXPECT_EQ(unknown.set(3), -5001);
    EXPECT_EQ(unknown.getInt(), 3);
    EXPECT_FALSE(vars.get("ROHR_MODUS").has_value());
}

// A real variable read as an int: one beyond an int's range is the nearest int, one that is no
// number is 0, where the plain conversion would be undefined.
TEST(GETSETVAR, ARealBeyondAnIntReadsAsTheNearestInt)
{
    // Within range the fraction is cut off towards zero, so 2.9 gives 2 and -2.9 gives -2.
    const struct {
        double value;
        int expected;
    } rows[] = {
        {2.9, 2},
        {-2.9, -2},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min()},
        {std::nan(""), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // With a name unknown to the host the keeper holds the real itself, so getInt's conversion
        // is tested without a host variable limiting the value.
        GETSETVAR unknown("ROHR_WERT", 5001);
        unknown.set(row.value);
        EXPECT_EQ(unknown.getInt(), row.expected);
    }
}
