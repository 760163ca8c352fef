// The IFC file's entity table, the argument reader and the length units, on small texts and on the
// shared corpus of real files.
#include "housedesk/ifc/IfcStepReader.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace housedesk::ifc {
namespace {

// Feeds small STEP texts and whole IFC files to the reader and compares the result with expected
// values held in tables. The small tests follow the path a file takes: splitIfcEntities cuts the
// text into entities, buildIfcEntityIndex maps references to positions in that table, and an
// IfcStepReader built on both fetches texts and arguments. The length unit tests go through
// CIfcImporter, where loading comes first, then readUnitAssignment, then setLengthScale, before
// lengthScale is read. The corpus test does the same on real files and checks the entity counts
// against a separate regular expression count.
struct IfcArgumentRow {
    const char* entity;
    int n;
    bool ok;
    const char* value;
};

TEST(IfcStepReader, ArgumentsReadByStepRules)
{
    const IfcArgumentRow rows[] = {
        {"#5=IFCX('a,b',#3)", 1, true, "a,b"},
        {"#5=IFCX('a,b',#3)", 2, true, "#3"},
        {"#5=IFCX('a,,b',#3)", 1, true, "a,,b"},
        {"#5=IFCX('x',-1.)", 1, true, "x"},
        {"#5=IFCX('x',-1.)", 2, true, "-1."},
        {"#5=IFCX('it''s')", 1, true, "it's"},
        {"#5=IFCX((1,2),3)", 1, true, "1,2"},
        {"#5=IFCX((1,2),3)", 2, true, "3"},
        {"#5=IFCX(((1,2),(3,4)))", 1, true, "(1,2),(3,4)"},
        {"#5=IFCX(((1,2),(3,4)))", 2, false, ""}, // no phantom argument after a closing list
        {"#5=IFCX((#1,#2))", 2, false, ""},
        {"#5=IFCX(IFCLABEL('Nord'),IFCREAL(2.5))", 1, true, "Nord"},
        {"#5=IFCX(IFCLABEL('Nord'),IFCREAL(2.5))", 2, true, "2.5"},
        {"#5=IFCX(IFCLABEL('a,b'))", 1, true, "a,b"},
        {"#5=IFCX(.T.,$,*)", 1, true, ".T."},
        {"#5=IFCX(.T.,$,*)", 2, true, "$"},
        {"#5=IFCX(.T.,$,*)", 3, true, "*"},
        {"#5=IFCX((((1))))", 1, true, "((1))"},
        {"#5=IFCX('a);b',#2)", 1, true, "a);b"},
        {"#5=IFCX('a);b',#2)", 2, true, "#2"},
        {"#5=IFCX('Erdgeschoss Nord / West')", 1, true, "Erdgeschoss Nord / West"},
        {"#5=IFCX('\\X2\\00FC\\X0\\ber \\S\\d \\X\\E4 a\\\\b')", 1, true,
         "\xC3\xBC"
         "ber \xC3\xA4 \xC3\xA4 a\\b"},
        {"#5=IFCX()", 1, false, ""},
        {"#5=IFCX(1,2)", 3, false, ""},
        {"#5=IFCX(IFCLABEL)", 1, false, ""},
    };
    for (const auto& row : rows) {
        // The preset shows that a failed read empties the value and does not leave the caller's
        // old text in it.
        std::string value = "stale";
        EXPECT_EQ(getTextArgument(value, row.entity, row.n), row.ok) << row.entity << " " << row.n;
        EXPECT_EQ(value, row.value) << row.entity << " " << row.n;
    }
}

TEST(IfcStepReader, EntitiesSplitOutOfTheFileText)
{
    // The semicolon in the header's FILE_NAME and the one in 'A;B' lie inside quotes and must not
    // end anything. Spaces, tabs and comments outside quotes are dropped, while the line break
    // inside 'Living Room' is kept byte for byte.
    const char* file = "ISO-10303-21;\nHEADER;\nFILE_NAME('a;b','2020/01/01');\nENDSEC;\nDATA;\n"
                       "#1=IFCX('A;B','Living Room\r\n 2');\n"
                       "\t#2 = IFCX ( 'a);b' , #1 ) ;\n"
                       "/* c; d */#3=IFCX(/* inner */1.);\n"
                       "#1=IFCY(2.);\nENDSEC;\nEND-ISO-10303-21;\n";
    IfcEntityList entities;
    std::string message;
    ASSERT_TRUE(splitIfcEntities(file, entities, message)) << message;
    // The header lines give no entity, and the repeated #1 stays in the table as a fourth entry;
    // duplicates are settled by the index, not by the split.
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0], "#1=IFCX('A;B','Living Room\r\n 2')");
    EXPECT_EQ(entities[1], "#2=IFCX('a);b',#1)");
    EXPECT_EQ(entities[2], "#3=IFCX(1.)");

    IfcEntityIndex index;
    buildIfcEntityIndex(entities, index);
    const IfcStepReader reader(&entities, &index, nullptr);
    EXPECT_EQ(reader.getEntityText("#1"), "#1=IFCY(2.)"); // the later duplicate wins
    // An unknown or empty reference gives empty text, so a caller can go on without checking
    // first.
    EXPECT_EQ(reader.getEntityText("#9"), "");
    EXPECT_EQ(reader.getEntityText(""), "");
    std::string value;
    EXPECT_FALSE(reader.getArgument(value, "#9", 1));
    EXPECT_TRUE(reader.getArgument(value, "#2", 1));
    EXPECT_EQ(value, "a);b");
    // These helpers also take text that has not been through the split, with spaces still around
    // the equals sign and before the parenthesis.
    EXPECT_EQ(getRefOfText("#12 = IFCX(1)"), "#12");
    EXPECT_EQ(getRefOfText("IFCX(1)"), "");
    EXPECT_EQ(getTypeOfText("#12 = IFCWALL (1)"), "IFCWALL");
}

TEST(IfcStepReader, ArgumentsReadThroughTheTableAgreeWithTheTextsOwnReading)
{
    // The table keeps each entity's split from its first reading: by reference, by the text it
    // handed out, in any order and in a copy of the table, what is read is what the entity's
    // text alone gives.
    const char* file = "DATA;\n#1=IFCX('a,b',(#2,#3),IFCLABEL('x'),$);\n#2=IFCY();\n"
                       "#3=IFCZ(1.,'it''s',(('q')));\n#4=IFCW;\n";
    IfcEntityList entities;
    std::string message;
    ASSERT_TRUE(splitIfcEntities(file, entities, message)) << message;
    IfcEntityIndex index;
    buildIfcEntityIndex(entities, index);
    const IfcStepReader reader(&entities, &index, nullptr);
    // The copy is taken before anything has been read, and gets an index and a reader of its own,
    // so the two tables are read side by side below.
    const IfcEntityList copy = entities;
    IfcEntityIndex copyIndex;
    buildIfcEntityIndex(copy, copyIndex);
    const IfcStepReader copyReader(&copy, &copyIndex, nullptr);
    // The second round repeats the reads once the first has gone through all entities, so a kept
    // split is used as well as a fresh one. Counting n from 5 down to 0 asks for later arguments
    // first and passes both ends: #1 has the most arguments, four, so 5 is past the last and 0 is
    // before the first.
    for (int round = 0; round < 2; ++round)
        for (int n = 5; n >= 0; --n)
            for (std::size_t i = 0; i < entities.size(); ++i) {
                const std::string text(entities[i]);
                const std::string ref = getRefOfText(text);
                SCOPED_TRACE(text + " " + std::to_string(n));
                std::string expected;
                // The reading from the bare text is the yardstick, for its success flag as well as
                // its value; what it should return is fixed by the row tables of the other tests.
                const bool ok = getTextArgument(expected, text, n);
                std::vector<std::string> expectedList;
                const int count = getTextArgumentList(expectedList, text, n);
                for (const IfcStepReader* r : {&reader, &copyReader}) {
                    std::string value = "stale";
                    EXPECT_EQ(r->getArgument(value, ref, n), ok);
                    EXPECT_EQ(value, expected);
                    value = "stale";
                    // The text passed must come from the table this reader was built on, hence the
                    // choice between entities and copy.
                    EXPECT_EQ(r->getArgument(value, (r == &reader ? entities : copy)[i], n), ok);
                    EXPECT_EQ(value, expected);
                    std::vector<std::string> list;
                    EXPECT_EQ(r->getArgumentList(list, ref, n), count);
                    EXPECT_EQ(list, expectedList);
                }
            }
}

TEST(IfcStepReader, TheIndexFindsEveryReferenceAsItsTextNamesIt)
{
    // Plain references are kept by number, any other text by itself: a leading zero names
    // another entity, a number far past the table and a reference with letters are still found,
    // and a later entity of the same reference wins.
    const char* file = "DATA;\n#1=IFCA();\n#01=IFCB();\n#2000000000=IFCC();\n#999999999=IFCD();\n"
                       "#0=IFCE();\n#A1=IFCF();\n#3=IFCG();\n#3=IFCH();\n#12345678901=IFCI();\n";
    IfcEntityList entities;
    std::string message;
    ASSERT_TRUE(splitIfcEntities(file, entities, message)) << message;
    IfcEntityIndex index;
    buildIfcEntityIndex(entities, index);
    const IfcStepReader reader(&entities, &index, nullptr);
    const std::map<std::string, std::string> types = {
        {"#1", "IFCA"}, {"#01", "IFCB"}, {"#2000000000", "IFCC"}, {"#999999999", "IFCD"},
        {"#0", "IFCE"}, {"#A1", "IFCF"}, {"#3", "IFCH"},          {"#12345678901", "IFCI"}};
    // Nine entities but eight references, since #3 occurs twice.
    EXPECT_EQ(index.size(), types.size());
    for (const auto& [ref, type] : types) {
        SCOPED_TRACE(ref);
        EXPECT_EQ(getTypeOfText(reader.getEntityText(ref)), type);
        ASSERT_NE(index.find(ref), index.end());
        // The key must come back as the exact text that was looked up, even for references kept by
        // number.
        EXPECT_EQ(index.find(ref)->first, ref);
        EXPECT_EQ(getTypeOfText(entities[static_cast<std::size_t>(index.at(ref))]), type);
        EXPECT_EQ(index.count(ref), 1u);
    }
    // #4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and wrongly find #1. #001 must not
    // match #1 or #01, and a trailing space or a missing # makes a different text.
    for (const char* unknown : {"#2", "#001", "#", "", "#1 ", "1", "#4294967297", "$"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(index.find(unknown), index.end());
        EXPECT_FALSE(index.contains(unknown));
        EXPECT_EQ(reader.getEntityText(unknown), "");
    }
    EXPECT_THROW((void)index.at("#2"), std::out_of_range);

    // Used as a map: a new entry is 0 until set, and is then found like any other.
    IfcEntityIndex byHand;
    // Operator [] inserts the entry, as std::map does, so this line already counts towards the
    // size of 3 below.
    EXPECT_EQ(byHand["#5"], 0);
    byHand["#5"] = 7;
    byHand["#05"] = 8;
    byHand["#700000000"] = 9;
    EXPECT_EQ(byHand.size(), 3u);
    EXPECT_EQ(byHand.at("#5"), 7);
    EXPECT_EQ(byHand.at("#05"), 8);
    EXPECT_EQ(byHand.at("#700000000"), 9);
    byHand.clear();
    EXPECT_TRUE(byHand.empty());
    EXPECT_FALSE(byHand.contains("#5"));
}

TEST(IfcStepReader, FileEndingInsideAnEntityIsRefused)
{
    // The three ways to end early: an entity without its closing semicolon, a string still open,
    // whose semicolon is part of the string, and an open comment after a complete entity.
    const char* truncated[] = {
        "DATA;\n#1=IFCX(1.);\n#2=IFCX(2.",
        "DATA;\n#1=IFCX('open;",
        "DATA;\n#1=IFCX(1.);/* open",
    };
    for (const char* text : truncated) {
        IfcEntityList entities;
        std::string message;
        EXPECT_FALSE(splitIfcEntities(text, entities, message)) << text;
        EXPECT_FALSE(message.empty()) << text;
    }
}

TEST(IfcStepReader, ListsSplitIntoTheirItems)
{
    // Items lose one layer of their own too: ((1,2),(3,4)) gives 1,2 and 3,4, where
    // getTextArgument keeps the inner parentheses. An empty list has no items, while a value that
    // is no list, such as $, is a list of one.
    const struct {
        const char* entity;
        std::vector<std::string> items;
    } rows[] = {
        {"#5=IFCX(((1,2),(3,4)))", {"1,2", "3,4"}},
        {"#5=IFCX((#1,#2,#3))", {"#1", "#2", "#3"}},
        {"#5=IFCX(('a,b','c'))", {"a,b", "c"}},
        {"#5=IFCX(())", {}},
        {"#5=IFCX($)", {"$"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> items{"stale"};
        EXPECT_EQ(getTextArgumentList(items, row.entity, 1), static_cast<int>(row.items.size()));
        EXPECT_EQ(items, row.items) << row.entity;
    }
    std::vector<std::string> items{"stale"};
    // A missing argument returns 0 and clears the list, so the count alone does not tell it from
    // an empty list.
    EXPECT_EQ(getTextArgumentList(items, "#5=IFCX(1)", 2), 0);
    EXPECT_TRUE(items.empty());
}

TEST(IfcStepReader, NumbersInTheClassicLocale)
{
    // STEP writes reals with a bare trailing point. Unset ($), derived (*) and empty values read
    // as 0, so a caller who must tell them from a real zero has to look at the text.
    EXPECT_DOUBLE_EQ(stepToDouble("-1."), -1.0);
    EXPECT_DOUBLE_EQ(stepToDouble("-1.5E-3"), -0.0015);
    EXPECT_DOUBLE_EQ(stepToDouble("$"), 0.0);
    EXPECT_DOUBLE_EQ(stepToDouble("*"), 0.0);
    EXPECT_DOUBLE_EQ(stepToDouble(""), 0.0);
}

std::string ifcUnitsFile(const std::string& lengthUnits)
{
    // The caller's references go in front of #2 in the assignment's list, so "#10,#11" becomes
    // (#10,#11,#2). The text must not be empty, or the list would start with a comma. The units
    // below are always defined, but count only when the list names them.
    return "DATA;\n#1=IFCUNITASSIGNMENT((" + lengthUnits +
           ",#2));\n#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);\n"
           "#10=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
           "#11=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"
           "#12=IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.);\n"
           "#13=IFCDIMENSIONALEXPONENTS(1,0,0,0,0,0,0);\n"
           "#14=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(0.0254),#11);\n"
           "#15=IFCCONVERSIONBASEDUNIT(#13,.LENGTHUNIT.,'INCH',#14);\n"
           "#16=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(25.4),#10);\n"
           "#17=IFCCONVERSIONBASEDUNIT(#13,.LENGTHUNIT.,'INCH',#16);\n"
           "#18=IFCSIUNIT(*,.LENGTHUNIT.,.FOO.,.METRE.);\n"
           "#19=IFCCONVERSIONBASEDUNIT(#13,.LENGTHUNIT.,'SPAN',$);\n";
}

TEST(IfcLengthUnits, ScaleFromTheLengthUnit)
{
    // The scale is file units per millimetre, so lengths are divided by it. Both inches give
    // 1/25.4: #15 is 0.0254 of a metre, #17 is 25.4 of a millimetre. An unknown prefix (#18) or a
    // conversion without a factor (#19) leaves the scale at 1.
    const struct {
        const char* units;
        const char* name;
        double scale;
        bool known;
    } rows[] = {
        {"#10", ".MILLI..METRE.", 1.0, true},
        {"#11", ".METRE.", 0.001, true},
        {"#12", ".CENTI..METRE.", 0.1, true},
        {"#15", "INCH", 1.0 / 25.4, true},
        {"#17", "INCH", 1.0 / 25.4, true},
        {"#10,#11", ".METRE.", 0.001, true}, // the later unit of a type wins
        {"#11,#10", ".MILLI..METRE.", 1.0, true},
        {"#18", ".FOO..METRE.", 1.0, false},
        {"#19", "SPAN", 1.0, false},
    };
    for (const auto& row : rows) {
        // A new importer for each row, so no unit of an earlier row can be found in a later one.
        CIfcImporter importer;
        std::string message;
        ASSERT_TRUE(importer.loadText(ifcUnitsFile(row.units), message)) << message;
        ASSERT_TRUE(importer.readUnitAssignment("#1"));
        EXPECT_EQ(importer.unitOf(".LENGTHUNIT."), row.name) << row.units;
        EXPECT_EQ(importer.unitOf(".AREAUNIT."), ".SQUARE_METRE.");
        // setLengthScale returns an empty text on success and a message when the unit is not
        // understood.
        EXPECT_EQ(importer.setLengthScale().empty(), row.known) << row.units;
        EXPECT_NEAR(importer.lengthScale(), row.scale, 1e-12) << row.units;
    }
    CIfcImporter importer;
    std::string message;
    ASSERT_TRUE(importer.loadText(ifcUnitsFile("#11"), message));
    ASSERT_TRUE(importer.readUnitAssignment("#1"));
    importer.setLengthScale();
    // 3.5 m divided by 0.001 is 3500 mm.
    EXPECT_NEAR(3.5 / importer.lengthScale(), 3500.0, 1e-9);
    EXPECT_FALSE(importer.readUnitAssignment(""));
    EXPECT_FALSE(importer.readUnitAssignment("#99"));
}

// Counts the entities of each type straight from the file text, independent of the reader.
std::map<std::string, int> ifcCorpusTypeCounts(const std::string& text)
{
    std::map<std::string, int> counts;
    // A match has to begin at a line start or after a semicolon and go on to an equals sign and an
    // IFC name, so references inside argument lists are not counted. It is static because building
    // a regex is costly and this runs once per file.
    static const std::regex instance(R"((^|;)\s*#\d+\s*=\s*(IFC[A-Z0-9]+)\s*\()",
                                     std::regex::icase | std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), instance);
         it != std::sregex_iterator(); ++it) {
        auto name = (*it)[2].str();
        // Names match in either case and are folded to capitals to share one count. The cast to
        // unsigned char is needed because toupper is undefined for negative char values.
        for (auto& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++counts[name];
    }
    return counts;
}

TEST(IfcCorpus, EveryFileReadsWithItsTypesAndLengthUnit)
{
    const std::filesystem::path folder = tvxtest::testdataDir() / "ifc";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    // A file added to the folder needs its scale here and a higher file count at the end of the
    // test, or the test fails.
    const std::map<std::string, double> expectedScale = {
        {"IfcOpenHouse_IFC4.ifc", 1.0},
        {"NewlinesInStrings.ifc", 1.0 / 25.4},
        {"P1_cm.ifc", 0.1},
        {"Roof-01_BCAD.ifc", 0.001},
        {"acad2010_objects.ifc", 1.0},
        {"building_element_configuration_wall.ifc", 1.0},
        {"project0-openings.ifc", 0.001},
        {"revit2011_wall1.ifc", 1.0},
        {"tested_sample_project.ifc", 0.001},
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ifc")
            continue;
        ++files;
        const auto name = entry.path().filename().string();
        // Binary mode keeps the line ends as they are in the file.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const auto expected = ifcCorpusTypeCounts(buffer.str());

        CIfcImporter importer;
        std::string message;
        ASSERT_TRUE(importer.loadFile(entry.path().string(), message)) << name << ": " << message;
        std::map<std::string, int> counts;
        std::string unitsRef;
        for (const auto& entity : importer.entities()) {
            const std::string type(getTypeOfText(entity));
            ++counts[type];
            // The ninth argument of IFCPROJECT is its reference to the unit assignment. Without a
            // project unitsRef stays empty, and readUnitAssignment then fails below.
            if (type == "IFCPROJECT")
                importer.reader().getArgument(unitsRef, entity, 9);
        }
        for (const char* type : {"IFCBUILDINGSTOREY", "IFCWALL", "IFCWALLSTANDARDCASE",
                                 "IFCOPENINGELEMENT", "IFCSPACE", "IFCPROJECT"})
            EXPECT_EQ(counts[type], expected.count(type) ? expected.at(type) : 0)
                << name << " " << type;
        ASSERT_TRUE(importer.readUnitAssignment(unitsRef)) << name;
        EXPECT_TRUE(importer.setLengthScale().empty()) << name;
        ASSERT_TRUE(expectedScale.count(name)) << name;
        EXPECT_NEAR(importer.lengthScale(), expectedScale.at(name), 1e-9) << name;
    }
    // Catches a corpus with files missing, which the loop alone would pass without notice.
    EXPECT_EQ(files, 9);
}

} // namespace
} // namespace housedesk::ifc
