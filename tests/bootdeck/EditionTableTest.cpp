// Tests of the edition table: recognition, registry names, host support.
#include "bootdeck/EditionTable.h"

#include <gtest/gtest.h>

namespace bootdeck {
namespace {

// Checks how a version and an edition name lead to a row of the edition table, and what is derived
// from that row. The row found decides the module list variant, the registry path, the update
// parameter and the host releases that are accepted. Main editions share one version name and are
// told apart by edition, while a manufacturer's row is found by the version name alone. The tests
// read the real table, so its contents and row order are part of what they pin.
TEST(EditionTable, RowsAreFoundByEditionOrVersionName)
{
    struct Row {
        const char* version;
        const char* edition;
        const char* expectedKey; // null: no row
    };
    const Row rows[] = {
        {"TARVEX", "Professional", "Professional"},
        {"tarvex", "standard", "Standard"},
        {"TARVEX", "Unbekannt", nullptr},
        {"HYDROLUX", "Professional",
         "HYDROLUX"}, // a manufacturer's edition ignores the edition name
        {"Kalorix", "", "KALORIX"},
        {"OTHER", "Professional", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.version) + ":" + r.edition);
        const EditionRow* row = findEditionRow(r.version, r.edition);
        // A null key expects no row, and the loop moves on before the row is dereferenced.
        if (!r.expectedKey) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->key, r.expectedKey);
    }
}

TEST(EditionTable, MainEditionsAndManufacturersUseTheirVariants)
{
    // The sizes equal the counts asserted below, so a row added to the table changes both.
    int variantsOfMain[4] = {}, variantsOfMakers[3] = {};
    int main = 0, makers = 0;
    for (const EditionRow& row : kEditionRows) {
        if (row.match == EditionMatch::EditionName)
            variantsOfMain[main++] = row.moduleList;
        else
            variantsOfMakers[makers++] = row.moduleList;
    }
    ASSERT_EQ(main, 4);
    ASSERT_EQ(makers, 3);
    // The variants are compared in table order. The first two main editions share variant 1; the
    // manufacturers have one each, 4 to 6.
    EXPECT_EQ(variantsOfMain[0], 1);
    EXPECT_EQ(variantsOfMain[1], 1);
    EXPECT_EQ(variantsOfMain[2], 2);
    EXPECT_EQ(variantsOfMain[3], 3);
    EXPECT_EQ(variantsOfMakers[0], 4);
    EXPECT_EQ(variantsOfMakers[1], 5);
    EXPECT_EQ(variantsOfMakers[2], 6);
}

TEST(EditionTable, RecordOfAMainEdition)
{
    // The version number 19 becomes the text "19.0", which also ends the registry path.
    const EditionRow* row = findEditionRow("TARVEX", "Professional");
    ASSERT_NE(row, nullptr);
    const auto info = editionInfoFor(*row, 19, "");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->versionText, CString("19.0"));
    EXPECT_EQ(info->regPath, CString("Software\\TARVEX\\Planbench\\19.0\\"));
    EXPECT_EQ(info->onlineUpdateParam, CString("/Manufacturer Tarvex"));
    EXPECT_EQ(info->moduleList, 1);
    EXPECT_FALSE(editionInfoFor(*row, 18, "")) << "version 18 is not the one the row requires";
}

TEST(EditionTable, YearEditionHasNoUpdateParameter)
{
    const EditionRow* row = findEditionRow("HYDROLUX", "X");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(editionInfoFor(*row, 19, ""));
    // The year is the number after 2000, so 12 gives "2012" in both the text and the path. Version
    // 19, valid for the main editions, is refused for this row.
    const auto info = editionInfoFor(*row, 12, "");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->versionText, CString("2012"));
    EXPECT_EQ(info->regPath, CString("Software\\Hydrolux\\Hydrolux CAD\\2012\\"));
    EXPECT_TRUE(info->onlineUpdateParam.IsEmpty());
}

TEST(EditionTable, WorkspaceNameTakesThePlaceOfTheVersionText)
{
    const auto info = editionInfoFor(*findEditionRow("TARVEX", "Premium"), 19, "Projekt A");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->regPath, CString("Software\\TARVEX\\Planbench\\Projekt A\\"));
    EXPECT_EQ(info->versionText, CString("19.0")) << "only the path changes";
}

// For version 19 a main edition accepts releases 2013 to 2019. Release 2020 needs version 20 and a
// main edition, and 2021 is refused even then.
TEST(EditionTable, HostSupportAroundEachLimit)
{
    const EditionRow* professional = findEditionRow("TARVEX", "Professional");
    const EditionRow* only2018 = findEditionRow("TARVEX", "Sanitaer");
    const EditionRow* maker = findEditionRow("AQUATERM", "");
    // Without the flag the last three cases would test an ordinary row. Releases 2017 and 2019 lie
    // inside the usual range, so their refusal comes from the flag.
    ASSERT_TRUE(only2018 && only2018->only2018);
    struct Row {
        const char* name;
        int release;
        const EditionRow* row;
        unsigned nr;
        bool expected;
    };
    const Row rows[] = {
        {"2012 too old", 2012, professional, 19, false},
        {"2013 first", 2013, professional, 19, true},
        {"2019 last", 2019, professional, 19, true},
        {"2020 version 19", 2020, professional, 19, false},
        {"2020 version 20", 2020, professional, 20, true},
        {"2020 manufacturer version 20", 2020, maker, 20, false},
        {"2021 version 20", 2021, professional, 20, false},
        {"2018-only on 2018", 2018, only2018, 19, true},
        {"2018-only on 2017", 2017, only2018, 19, false},
        {"2018-only on 2019", 2019, only2018, 19, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(isHostSupported(r.release, r.row, r.nr), r.expected);
    }
}

} // namespace
} // namespace bootdeck
