// Tests of the medium codes, tag rules, filters and names of the connection engine.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnTypes.h"

#include <gtest/gtest.h>

#include <string>

using namespace ConnTypes;

namespace {

// Pins down how text becomes medium bits and how the bits are turned back into names, prompts and
// filter decisions. A medium is a set of bits in one integer, so a value can stand for several
// media at once, and 0x400 marks a generic point. The tests are tables of inputs with expected
// values and need no drawing. Some functions accept a shared bit while others demand the exact
// value, and the tables hold cases that tell the two apart.
struct CodeCase {
    const char* name;
    EPipeType expected;
};

} // namespace

TEST(ConnMedia, LayerCodesAndTagRules)
{
    // Codes are case-sensitive and go by the leading characters, with exceptions. "P" needs a
    // digit right after it, "G" and "B" need an underscore, and the longer "RLV" and "SWP" give 0
    // although "RLX" and "SWX" count as RL and SW. Combined codes are sums of bits: XL is 0x1 +
    // 0x2 + 0x10000 + 0x20000 = 0x30003, and XW holds the seven lowest bits, 0x7F.
    const CodeCase cases[] = {
        {"", 0},        {"P", 0},        {"P1", 0x400},    {"P9_ANY", 0x400}, {"PA", 0},
        {"p1", 0},      {"VL", 0x1},     {"VL_HEIZ", 0x1}, {"RL", 0x2},       {"RLV_1", 0},
        {"RLX", 0x2},   {"VK", 0x10000}, {"RK", 0x20000},  {"XL", 0x30003},   {"KW", 0x8},
        {"KWA", 0x8},   {"WW", 0x10},    {"XW", 0x7F},     {"ZK", 0x20},      {"ZW", 0x20},
        {"MW", 0x40},   {"SW", 0x80},    {"SWP", 0},       {"SWP_PUMPE", 0},  {"SWX", 0x80},
        {"RW", 0x100},  {"SO", 0x200},   {"ST", 0x4000},   {"DL", 0x800},     {"LU", 0x1000},
        {"G_", 0x2000}, {"GA", 0},       {"B_", 0x8000},   {"vl", 0},         {"TW", 0},
        {"V", 0},
    };
    CConnEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.getMediumTypeOfLayer(c.name), c.expected);
    }
}

TEST(ConnMedia, GenericPointsTakeTheMediumNamedInTheirText)
{
    struct Case {
        const char* tag;
        const char* text;
        EPipeType expected;
    };
    // Only a generic tag looks at the text, and it adds the text's bits to its own: "P1" with "VL"
    // gives 0x400 | 0x1 = 0x401, and "P3" with "XW" gives 0x47F. The text "XL" adds nothing, nor
    // does a text that is itself generic or has no medium. A tag with its own medium ignores the
    // text, so "VL" with "KW" stays 0x1, and an unknown tag stays 0 whatever the text says.
    const Case cases[] = {
        {"P1", "", 0x400},   {"P1", "VL", 0x401}, {"P3", "KW", 0x408},    {"P3", "XL", 0x400},
        {"P3", "XW", 0x47F}, {"P2", "P5", 0x400}, {"P2", "RLV_1", 0x400}, {"VL", "KW", 0x1},
        {"KWA", "VL", 0x8},  {"X", "VL", 0},
    };
    CConnEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + "/" + c.text);
        EXPECT_EQ(engine.getAttributeMedium(c.tag, c.text), c.expected);
    }
}

TEST(ConnMedia, ViaBoxFlagNeedsCapitalAAsThirdLetter)
{
    // Tags shorter than three letters have no third letter to look at and must give 0. "AAB" shows
    // that a capital A in the first two places does not count.
    const std::pair<const char*, int> cases[] = {
        {"KWA", 1}, {"KWa", 0}, {"KW", 0}, {"VLA2000K", 1}, {"A", 0}, {"AAB", 0}, {"", 0},
    };
    for (const auto& [tag, expected] : cases) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(viaBoxFromTag(tag), expected);
    }
}

TEST(ConnMedia, MediumFilter)
{
    // The mask is what the caller looks for and the medium is what the point carries. The two are
    // not interchangeable, as the ring-line rows show.
    struct Case {
        int mask;
        EPipeType medium;
        bool allowGeneric;
        bool ringAsCold;
        bool expected;
    };
    // One common bit is enough: 0x7F & 0x30003 = 0x3 passes, while 0x19C0 & 0x2 = 0 does not.
    // Since a zero mask shares no bit with anything, it is a case of its own that accepts a point
    // without medium, or a generic one where those are allowed.
    const Case cases[] = {
        {0x4, 0x8, false, true, true},   // ring lines take cold-water points
        {0x4, 0x8, false, false, false}, // but only when asked to
        {0x8, 0x4, false, true, false},  // cold water takes no ring-line point
        {0x1, 0x401, false, true, true}, // shared bit
        {0x2, 0x401, false, true, false},
        {0x2, 0x400, true, true, true}, // generic allowed
        {0x2, 0x400, false, true, false},
        {0x0, 0x0, false, true, true}, // no medium asked, none carried
        {0x0, 0x400, true, true, true},
        {0x0, 0x8, true, true, false},
        {0xFFFFF, 0x0, false, true, false}, // a point without medium passes no mask
        {0xFFFFF, 0x20000, false, true, true},
        {0x4, 0x10, false, true, false}, // ring lines stop at cold water
        {0x4, 0x400, true, true, true},
        {0x7F, 0x30003, false, true, true},
        {0x19C0, 0x2, false, true, false},
    };
    for (const auto& c : cases) {
        // Hexadecimal output lets a failing case be found in the table by its mask and medium.
        SCOPED_TRACE(::testing::Message() << std::hex << c.mask << " " << c.medium);
        EXPECT_EQ(CConnEngine::matchesMedium(c.mask, c.medium, c.allowGeneric, c.ringAsCold),
                  c.expected);
    }
}

TEST(ConnMedia, MatchPipeTypeLooksAtTheGenericBitOfTheFirstOnly)
{
    EXPECT_TRUE(matchPipeType(0x8, 0x8, false));
    EXPECT_TRUE(matchPipeType(0x9, 0x1, false));
    EXPECT_FALSE(matchPipeType(0x8, 0x10, false));
    // With the flag set, a generic first argument matches any of these media, but the same pair
    // swapped does not, so the argument order matters to callers.
    EXPECT_TRUE(matchPipeType(0x400, 0x10, true));
    EXPECT_FALSE(matchPipeType(0x10, 0x400, true));
    // Two zeros match even though they share no bit.
    EXPECT_TRUE(matchPipeType(0, 0, false));
}

TEST(ConnMedia, MediumNamesBothWays)
{
    CConnEngine engine;
    // These names are a different set from the layer codes: cold water is "TWK" here, while "KW"
    // is a layer code and yields 0 as a name.
    const std::pair<const char*, EPipeType> table[] = {
        {"VL", 0x1},   {"RL", 0x2},     {"VLK", 0x10000}, {"RLK", 0x20000}, {"TWK", 0x8},
        {"TWW", 0x10}, {"TWM", 0x40},   {"SW", 0x80},     {"TWZ", 0x20},    {"TWR", 0x4},
        {"RW", 0x100}, {"SWL", 0x1000}, {"GAS", 0x2000},  {"DRL", 0x800},   {"FEL", 0x8000},
    };
    for (const auto& [name, value] : table) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine.getMediumType(name), value);
        EXPECT_EQ(engine.getMediumName(value), name);
        // The generic bit is removed before the look-up, so 0x401 is named like 0x1.
        EXPECT_EQ(engine.getMediumName(value | 0x400), name);
    }
    // Names outside the table that still mean a medium, and names that mean none.
    const std::pair<const char*, EPipeType> extra[] = {
        {"MW", 0x40}, {"SWG", 0x80}, {"TWS", 0x80}, {"$OHNE$", 0}, {"vl", 0}, {"", 0}, {"KW", 0},
    };
    for (const auto& [name, value] : extra) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine.getMediumType(name), value);
    }
    EXPECT_EQ(engine.getMediumName(0x401), "VL");
    // Two bits together have no name, 0x400 has nothing left once the generic bit is removed, and
    // 0x4000 has a layer code but no name.
    EXPECT_EQ(engine.getMediumName(0x3), "");
    EXPECT_EQ(engine.getMediumName(0x400), "");
    EXPECT_EQ(engine.getMediumName(0x4000), "");
}

TEST(ConnMedia, GermanNamesOfSingleMedia)
{
    // Values without a German name come out as decimal numbers, including single bits such as 4
    // and 64. The generic bit is not removed here, so 0x401 is printed as 1024 + 1 = 1025.
    const std::pair<EPipeType, const char*> cases[] = {
        {0, "None"},        {1, "Vorlauf"},
        {2, "Rücklauf"},    {3, "3"},
        {4, "4"},           {8, "Kaltwasser"},
        {16, "Warmwasser"}, {32, "Zirkulation"},
        {64, "64"},         {128, "Schmutzwasser"},
        {4096, "Lüftung"},  {8192, "Gas"},
        {0x401, "1025"},    {-1, "-1"},
    };
    for (const auto& [medium, expected] : cases) {
        SCOPED_TRACE(medium);
        EXPECT_EQ(pipeTypeToString(medium), expected);
    }
}

TEST(ConnMedia, PipePromptsForExactValuesOnly)
{
    CConnEngine engine;
    // The combinations 0x30003 and 0x7F have entries of their own and share the text of the
    // generic point. Other sums such as 0x3 or 0x401 find nothing and give an empty prompt, as
    // does the single bit 0x4000.
    const std::pair<EPipeType, const char*> cases[] = {
        {0x1, "Vorlaufleitung wählen"},
        {0x2, "Rücklaufleitung wählen"},
        {0x4, "Ringleitung wählen"},
        {0x8, "Kaltwasserleitung wählen"},
        {0x10, "Warmwasserleitung wählen"},
        {0x20, "Zirkulationsleitung wählen"},
        {0x40, "Mischwasserleitung wählen"},
        {0x80, "Schmutzwasserleitung wählen"},
        {0x100, "Regenwasserleitung wählen"},
        {0x200, "Sonderleitung wählen"},
        {0x400, "Anschlussleitung wählen"},
        {0x800, "Druckleitung wählen"},
        {0x1000, "Lüftungsleitung wählen"},
        {0x2000, "Gasleitung wählen"},
        {0x8000, "Feuerlöschleitung wählen"},
        {0x10000, "Kälte-Vorlaufleitung wählen"},
        {0x20000, "Kälte-Rücklaufleitung wählen"},
        {0x30003, "Anschlussleitung wählen"},
        {0x7F, "Anschlussleitung wählen"},
        {0x4000, ""},
        {0x3, ""},
        {0x401, ""},
        {0, ""},
    };
    for (const auto& [medium, expected] : cases) {
        SCOPED_TRACE(medium);
        EXPECT_EQ(getPipeChoicePrompt(engine, medium), expected);
    }
}

TEST(ConnMedia, FrameworkConnectionMedium)
{
    struct Case {
        const char* calculationType;
        const char* usage;
        EPipeType expected;
    };
    // The calculation type decides first, so "KWxyz" stays 0x8 although its usage says "Ausgang".
    // Only a type without medium falls back to the usage, where "Eingang" is searched for anywhere
    // in the text and wins over "Ausgang". "UDF" is generic unless the usage is "SWP". As a type,
    // "SWP" gives 0x80, although the same text as a layer code gives 0.
    const Case cases[] = {
        {"UDF", "SWP", 0},
        {"UDF", "", 0x400},
        {"UDF", "Eingang", 0x400},
        {"udf", "", 0},
        {"VL", "", 0x1},
        {"KWxyz", "Ausgang", 0x8},
        {"ZZ", "Eingang", 0x1},
        {"ZZ", "Ausgang", 0x2},
        {"", "HeizungEingang", 0x1},
        {"", "Eingang/Ausgang", 0x1},
        {"", "ausgang", 0},
        {"", "", 0},
        {"P1", "", 0x400},
        {"SWP", "", 0x80},
    };
    CConnEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.calculationType) + "/" + c.usage);
        EXPECT_EQ(getFrameworkConnectionMedium(engine, c.calculationType, c.usage), c.expected);
    }
}

TEST(ConnMedia, ManifoldBlockNames)
{
    // The first letter must be a capital V and an underscore must follow the prefix, as "vV_8" and
    // "VV8" show. The letters after the first may be in either case, and "VDH_4" fails for lack of
    // the second V.
    const std::pair<const char*, bool> cases[] = {
        {"VV_8", true},    {"Vv_8", true},  {"V3_2", true},   {"VDV_4", true},
        {"VDVH_12", true}, {"vV_8", false}, {"VV8", false},   {"VDH_4", false},
        {"V", false},      {"", false},     {"VDvh_1", true}, {"XVV_1", false},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(isManifoldBlockName(name), expected);
    }
}

TEST(ConnMedia, FindConnectionOfMediumMatchesExactly)
{
    AttrArray points(4);
    points[0].medium = 0x401;
    points[1].medium = 0x1;
    points[2].medium = 0x2;
    points[3].medium = 0x1;
    // Index 0 is passed over because 0x401 only contains the wanted bit; the value has to be
    // equal.
    EXPECT_EQ(findConnectionOfMedium(points, 0x1, 0), 1);
    EXPECT_EQ(findConnectionOfMedium(points, 0x1, 2), 3);
    // A start at the size of the list is allowed and finds nothing, just as an empty list does.
    EXPECT_EQ(findConnectionOfMedium(points, 0x1, 4), -1);
    EXPECT_EQ(findConnectionOfMedium(points, 0x400, 0), -1);
    EXPECT_EQ(findConnectionOfMedium({}, 0x1, 0), -1);
}
