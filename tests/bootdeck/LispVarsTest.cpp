// Tests of tvxgetvar and tvxsetvar over the settings store: types, conversions, messages.
#include "bootdeck/LispVars.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <gtest/gtest.h>

namespace bootdeck {
namespace {

using host::editor::LispAtom;
using host::editor::LispList;

// Runs the two Lisp functions against the settings store with an integer, a real and a text
// variable. Arguments go in as a list of atoms, the answer comes back as an optional list, and
// messages go to a printer that the fixture collects as text. A malformed argument list gives no
// result at all, whereas an unknown variable or a refused value gives a list holding nil. Both
// cases print a message, so the tests check answer and text together.
class LispVarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = GetTarvexVarsPtr();
        ASSERT_NE(store, nullptr);
        store->make("LV_INT", 7, 3);
        store->make("LV_REAL", 1.5, 3);
        store->make("LV_TEXT", "abc", 3);
        // Setting after making gives each test the same start, whatever the variables held before.
        // The final check for 7 and "abc" relies on it.
        store->set("LV_INT", 7, 3);
        store->set("LV_REAL", 1.5, 3);
        store->set("LV_TEXT", "abc", 3);
    }
    LispPrinter printer()
    {
        // Appends, so texts pile up until a test empties the string. The lambda holds this and
        // must not outlive the fixture.
        return [this](const CString& text) { printed += text; };
    }
    static LispList call(const char* name, LispAtom value)
    {
        return {LispAtom::ofString(name), value};
    }

    TARVEXVARS* store = nullptr;
    CString printed;
};

TEST_F(LispVarsTest, GetAnswersInTheVariablesOwnType)
{
    EXPECT_EQ(*tvxgetvar(*store, {LispAtom::ofString("LV_INT")}, printer()),
              LispList{LispAtom::ofInt(7)});
    EXPECT_EQ(*tvxgetvar(*store, {LispAtom::ofString("LV_REAL")}, printer()),
              LispList{LispAtom::ofReal(1.5)});
    // The optional second argument does not alter the answer here.
    EXPECT_EQ(*tvxgetvar(*store, {LispAtom::ofString("LV_TEXT"), LispAtom::ofInt(1)}, printer()),
              LispList{LispAtom::ofString("abc")});
    // Checked before the unknown name, since that call prints.
    EXPECT_TRUE(printed.IsEmpty());
    EXPECT_EQ(*tvxgetvar(*store, {LispAtom::ofString("LV_NONE")}, printer()),
              LispList{LispAtom::nil()});
    EXPECT_EQ(printed, CString("\nUngültiger Variablenname!\n"));
}

TEST_F(LispVarsTest, BadArgumentListsGiveNoResult)
{
    // An empty list, and a list whose first atom is not a string and so cannot name a variable.
    const LispList cases[] = {{}, {LispAtom::ofInt(1)}};
    for (const LispList& args : cases) {
        printed.Empty();
        EXPECT_FALSE(tvxgetvar(*store, args, printer()));
        EXPECT_EQ(printed, CString("\nUngültige Argumentenliste!\n"));
        printed.Empty();
        EXPECT_FALSE(tvxsetvar(*store, args, printer()));
        EXPECT_EQ(printed, CString("\nUngültige Argumentenliste!\n"));
    }
    printed.Empty();
    // A name without a value gets a text of its own, ending in a full stop instead of an
    // exclamation mark.
    EXPECT_FALSE(tvxsetvar(*store, {LispAtom::ofString("LV_INT")}, printer()));
    EXPECT_EQ(printed, CString("\nUngültige Argumentenliste.\n"));
}

// The variable keeps its type and the value is converted to it: 4 becomes 4.0 on a real. Reals are
// cut towards zero on an integer, so -2.9 gives -2 and not -3.
TEST_F(LispVarsTest, SetConvertsBetweenIntegerAndReal)
{
    struct Row {
        const char* name;
        const char* var;
        LispAtom value;
        LispAtom expected;
    };
    const Row rows[] = {
        {"int on int", "LV_INT", LispAtom::ofInt(3), LispAtom::ofInt(3)},
        {"int on real", "LV_REAL", LispAtom::ofInt(4), LispAtom::ofReal(4.0)},
        {"real on real", "LV_REAL", LispAtom::ofReal(2.25), LispAtom::ofReal(2.25)},
        {"real on int", "LV_INT", LispAtom::ofReal(2.9), LispAtom::ofInt(2)},
        {"negative real on int", "LV_INT", LispAtom::ofReal(-2.9), LispAtom::ofInt(-2)},
        {"text on text", "LV_TEXT", LispAtom::ofString("xyz"), LispAtom::ofString("xyz")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        printed.Empty();
        // The answer is the converted value, and reading it back shows that the same value was
        // stored.
        EXPECT_EQ(*tvxsetvar(*store, call(r.var, r.value), printer()), LispList{r.expected});
        EXPECT_EQ(*tvxgetvar(*store, {LispAtom::ofString(r.var)}, printer()), LispList{r.expected});
        EXPECT_TRUE(printed.IsEmpty());
    }
}

// Text is not parsed, so "5" is refused on an integer, and 1e20 is refused because no int can hold
// it. Refused values print the same message as an unknown name.
TEST_F(LispVarsTest, RefusedValuesAnswerNilWithAMessageAndChangeNothing)
{
    struct Row {
        const char* name;
        const char* var;
        LispAtom value;
    };
    const Row rows[] = {
        {"list", "LV_INT", LispAtom::of(LispAtom::Kind::ListBegin)},
        {"text on int", "LV_INT", LispAtom::ofString("5")},
        {"int on text", "LV_TEXT", LispAtom::ofInt(5)},
        {"huge real on int", "LV_INT", LispAtom::ofReal(1e20)},
        {"unknown variable", "LV_NONE", LispAtom::ofInt(1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        printed.Empty();
        EXPECT_EQ(*tvxsetvar(*store, call(r.var, r.value), printer()), LispList{LispAtom::nil()});
        EXPECT_EQ(printed, CString("\nUngültiger Variablenname!\n"));
    }
    // Read directly from the store after the whole loop, so a refused value written by one of the
    // rows would show.
    EXPECT_EQ(store->getInt("LV_INT", 3), 7);
    EXPECT_EQ(store->getString("LV_TEXT", 3), CString("abc"));
}

} // namespace
} // namespace bootdeck
