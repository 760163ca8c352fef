// Component group files and the FM data kept on drawing objects.
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmDbUtils.h"
#include "plantools/facility/FmGroupFile.h"
#include "tests/plantools/facility/FmFixture.h"
#include "tests/platform/cadkitdb/TestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fmt_test = plantools::facility;

// The record is allocated here and handed to the list by pointer; no caller deletes it. The
// returned pointer lets a test set a field the parameters leave out, such as own, or refer to the
// record again later.
fmt_test::CFMAttributDefinition* fmtTestAdd(fmt_test::CFMAttributList& list, const char* name,
                                            const char* key, const char* content, int counter = 0,
                                            int id = 0, int nameFlag = 0, int fixed = 0)
{
    auto* r = new fmt_test::CFMAttributDefinition;
    r->name = name;
    r->key = key;
    r->content = content;
    r->counter = counter;
    r->idFlag = id;
    r->nameFlag = nameFlag;
    r->fixed = fixed;
    list.AddTail(r);
    return r;
}

// The file as a user's group editor writes it: root, settings node with the options leaf, one
// leaf per record with key:content:counter:id:name:fixed.
const std::string kFmtTestFile = "\xEF\xBB\xBF"
                                 "<Tarvex Desktop FMA-Template>\n"
                                 "\t<FMA-Dialog-Settings>\n"
                                 "\t\tOPTIONS:0.00:0:0:7=\n"
                                 "\t</FMA-Dialog-Settings>\n"
                                 "\t<FM-Attributes>\n"
                                 "\t\tHersteller=<Blockname>:<Blockname>:0:0:1:1\n"
                                 "\t\tInventar=INV:100:1:1:0:0\n"
                                 "\t\tRaum=Raum:R 1:04:0:0:0:0\n"
                                 "\t</FM-Attributes>\n"
                                 "</Tarvex Desktop FMA-Template>\n";

} // namespace

// The list that was read is written straight back, so the byte comparison at the end covers both
// directions at once: byte order mark, tabs, order of the records and the options leaf all have to
// survive.
TEST(FmtFile, ReadsAndWritesTheGroupFileByteForByte)
{
    win::test::TempDir dir;
    const auto file = dir.path() / "Standard.fmt";
    fmFixtureWrite(file, kFmtTestFile);
    fmt_test::CFMAttributList list;
    int option = 0;
    const tvx::Status read = fmt_test::readFmtFile(CString(file.string()), list, option);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(option, 7);
    ASSERT_EQ(list.GetCount(), 3);
    // The leaf's name Hersteller becomes the record's name. Of its six fields the first two are
    // key and content, then 0:0:1:1 gives counter 0, id 0, name 1 and fixed 1.
    const fmt_test::CFMAttributDefinition* first = fmt_test::fmRecordAt(list, 0);
    EXPECT_EQ(first->name, "Hersteller");
    EXPECT_EQ(first->key, "<Blockname>");
    EXPECT_EQ(first->content, "<Blockname>");
    EXPECT_EQ(first->nameFlag, 1);
    EXPECT_EQ(first->fixed, 1);
    // INV:100:1:1:0:0 has counter and id at 1, the opposite of the first record. The third record,
    // Raum:R 1:04:0:0:0:0, has one colon more than the others: its last four fields are the
    // numbers, and what is left after the key is the content.
    const fmt_test::CFMAttributDefinition* second = fmt_test::fmRecordAt(list, 1);
    EXPECT_EQ(second->key, "INV");
    EXPECT_EQ(second->content, "100");
    EXPECT_EQ(second->counter, 1);
    EXPECT_EQ(second->idFlag, 1);
    // A default value with the separator in it comes back whole.
    EXPECT_EQ(fmt_test::fmRecordAt(list, 2)->content, "R 1:04");

    const auto copy = dir.path() / "Kopie.fmt";
    ASSERT_TRUE(fmt_test::writeFmtFile(CString(copy.string()), list, option));
    EXPECT_EQ(fmFixtureRead(copy), kFmtTestFile);
}

// Every case starts with one record in the list and option 5, and both must still be there
// afterwards. A refusal therefore has to leave what the caller passed in as it was.
TEST(FmtFile, RefusedFilesChangeNothingAndSayWhy)
{
    win::test::TempDir dir;
    // 2u << 20 is 2,097,152 spaces. They follow a correct root line, so the expected message about
    // the size cannot be mistaken for the one about a foreign root.
    const std::string big = "<Tarvex Desktop FMA-Template>\n" + std::string(2u << 20, ' ') + "\n";
    const struct {
        const char* what;
        const char* file;
        std::string text; // not written when empty
        const char* says;
    } cases[] = {
        {"missing", "fehlt.fmt", "", "nicht gefunden"},
        {"garbage", "kaputt.fmt", "\x01\x02<<>>=\n</x>\n", "keine Bauteilgruppe"},
        {"other root", "fremd.fmt",
         "<Tarvex Desktop FM-Attribute>\n</Tarvex Desktop FM-Attribute>\n", "keine Bauteilgruppe"},
        {"too large", "gross.fmt", big, "zu groß"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / c.file;
        if (!c.text.empty())
            fmFixtureWrite(file, c.text);
        fmt_test::CFMAttributList list;
        fmtTestAdd(list, "Vorher", "ALT", "bleibt");
        int option = 5;
        const tvx::Status status = fmt_test::readFmtFile(CString(file.string()), list, option);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().message.find(c.says), std::string::npos) << status.error().message;
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetHead()->key, "ALT");
        EXPECT_EQ(option, 5);
    }
}

// The root has one child, the settings node, and no attributes node. That counts as a valid group
// without records: the result is success and the record put in beforehand is gone.
TEST(FmtFile, RootWithFewerThanTwoChildrenIsAnEmptyGroup)
{
    win::test::TempDir dir;
    const auto file = dir.path() / "leer.fmt";
    fmFixtureWrite(file, "<Tarvex Desktop FMA-Template>\n\t<FMA-Dialog-Settings>\n"
                         "\t</FMA-Dialog-Settings>\n</Tarvex Desktop FMA-Template>\n");
    fmt_test::CFMAttributList list;
    fmtTestAdd(list, "Vorher", "ALT", "");
    int option = 0;
    EXPECT_TRUE(fmt_test::readFmtFile(CString(file.string()), list, option).ok());
    EXPECT_EQ(list.GetCount(), 0);
}

// The folder fehlt is never created, so the file cannot be opened. The writer has to report that
// and must not create the folder on its own.
TEST(FmtFile, AFileThatCannotBeWrittenIsReported)
{
    win::test::TempDir dir;
    fmt_test::CFMAttributList list;
    fmtTestAdd(list, "A", "A", "");
    EXPECT_FALSE(
        fmt_test::writeFmtFile(CString((dir.path() / "fehlt" / "x.fmt").string()), list, 0));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fehlt"));
}

TEST_F(FmFolderTest, GroupNamesStayInsideTheToolsFolder)
{
    EXPECT_TRUE(groupFolder().string().ends_with("/TARVEX/plantools/Tools/")) << groupFolder();
    EXPECT_EQ(fmt_test::fmGroupPath("Standard.fmt"), fmt_test::fmGroupFolder() + "Standard.fmt");
    // An empty path is the refusal: for an empty name, for the parent folder, and for names with a
    // slash or a backslash. Callers that open the result have to check for it first.
    for (const char* bad : {"", "..", "../x.fmt", "a/b.fmt", "a\\b.fmt"})
        EXPECT_TRUE(fmt_test::fmGroupPath(bad).IsEmpty()) << bad;
    // The expected result is in name order, takes the extension in either case and leaves
    // notiz.txt out.
    fmFixtureWrite(groupFolder() / "B.fmt", kFmtTestFile);
    fmFixtureWrite(groupFolder() / "A.FMT", kFmtTestFile);
    fmFixtureWrite(groupFolder() / "notiz.txt", "x");
    const std::vector<CString> names = fmt_test::fmGroupFileNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "A.FMT");
    EXPECT_EQ(names[1], "B.fmt");
}

TEST_F(FmFolderTest, ObjectKeepsItsDataAndGroupThroughTheSettingsStore)
{
    const host::db::ObjectId radiator = insertRadiator({1500, 800, 0}, "Plan 22");
    fmt_test::CFMAttributList none;
    // A value that could not come from the object. Reading an object without FM data returns 0 and
    // must leave the caller's group name as it was.
    CString group = "unverändert";
    {
        host::db::ObjectPtr<host::db::DbObject> open(radiator);
        EXPECT_EQ(fmt_test::CFmDbUtils::readFmAttribDataFromEntity(open.get(), none, group), 0);
    }
    EXPECT_EQ(group, "unverändert");

    fmt_test::CFMAttributList list;
    // Counter, id, name and fixed each have a different value in the two records, so a field that
    // is lost or stored as the same number for both shows up in the comparison below.
    fmtTestAdd(list, "Raum", "Raum", "R 1:04", 0, 0, 1, 0)->own = 1;
    fmtTestAdd(list, "Inventar", "INV", "100", 1, 1, 0, 1);
    ASSERT_TRUE(fmt_test::CFmDbUtils::assignAttributesToEnt(list, radiator, "Standard.fmt"));

    fmt_test::CFMAttributList back;
    {
        host::db::ObjectPtr<host::db::DbObject> open(radiator);
        EXPECT_NE(fmt_test::CFmDbUtils::readFmAttribDataFromEntity(open.get(), back, group), 0);
    }
    EXPECT_EQ(group, "Standard.fmt");
    ASSERT_EQ(back.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto* a = fmt_test::fmRecordAt(list, i);
        const auto* b = fmt_test::fmRecordAt(back, i);
        EXPECT_EQ(a->name, b->name);
        EXPECT_EQ(a->key, b->key);
        EXPECT_EQ(a->content, b->content);
        EXPECT_EQ(a->counter, b->counter);
        EXPECT_EQ(a->idFlag, b->idFlag);
        EXPECT_EQ(a->nameFlag, b->nameFlag);
        EXPECT_EQ(a->fixed, b->fixed);
        EXPECT_EQ(a->own, b->own);
    }
    // The stored text names the root and the group first, then key and content per attribute.
    CString text;
    // The stored text is read directly to pin its form: a change that alters writer and reader
    // together would pass the comparison above but fail here.
    ASSERT_TRUE(m_store.get("FmAttribs", text, 4, radiator));
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetName(), "Tarvex Desktop FM-Attribute");
    EXPECT_EQ(tree->GetLeaf(0)->GetName(), "TemplateName");
    // Leaf 0 holds the group name, so attribute i sits in leaf i + 1: INV is the second attribute
    // and is found in leaf 2, with its key in field 1 and its content in field 2.
    EXPECT_EQ(tree->GetLeaf(2)->GetField(1), "INV");
    EXPECT_EQ(tree->GetLeaf(2)->GetField(2), "100");
}

TEST_F(FmFolderTest, GroupDefinitionsAndAssignmentKeepOwnRecords)
{
    fmFixtureWrite(groupFolder() / "Standard.fmt", kFmtTestFile);
    EXPECT_EQ(fmt_test::CFmDbUtils::FMGetValueFromSchema("INV", "Standard.fmt"), "100");
    EXPECT_EQ(fmt_test::CFmDbUtils::FMGetValueFromSchema("fehlt", "Standard.fmt"), "");
    EXPECT_EQ(fmt_test::CFmDbUtils::FMAttribKeyIsFromSchema("INV", "Standard.fmt"), 1);
    EXPECT_EQ(fmt_test::CFmDbUtils::FMAttribKeyIsFromSchema("inv", "Standard.fmt"), 0);
    EXPECT_EQ(fmt_test::CFmDbUtils::FMAttribKeyIsFromSchema("INV", "ohne Bauteilgruppe"), 0);
    fmt_test::CFMAttributList group;
    EXPECT_TRUE(fmt_test::CFmDbUtils::readFmAttribDataFromSchema(group, "Standard.fmt"));
    EXPECT_EQ(group.GetCount(), 3);
    // The list still holds the three records of the call before. A refused group name empties it,
    // unlike readFmtFile, which leaves the list alone when it refuses a file.
    EXPECT_FALSE(fmt_test::CFmDbUtils::readFmAttribDataFromSchema(group, "../Standard.fmt"));
    EXPECT_EQ(group.GetCount(), 0);

    const host::db::ObjectId radiator = insertRadiator({0, 0, 0}, "Plan 22");
    fmt_test::CFMAttributList own;
    // NOTIZ is marked as own, ALT is not and belongs to the group Alt.fmt. That mark decides which
    // of them outlives the change to another group.
    fmtTestAdd(own, "Notiz", "NOTIZ", "eigen")->own = 1;
    fmtTestAdd(own, "Alt", "ALT", "aus alter Gruppe");
    ASSERT_TRUE(fmt_test::CFmDbUtils::assignAttributesToEnt(own, radiator, "Alt.fmt"));
    ASSERT_TRUE(fmt_test::CFmDbUtils::assignFmSchemaToEnt(radiator, "Standard.fmt"));
    EXPECT_EQ(fmt_test::CFmDbUtils::schemaOfEnt(radiator), "Standard.fmt");
    fmt_test::CFMAttributList back;
    CString name;
    host::db::ObjectPtr<host::db::DbObject> open(radiator);
    ASSERT_TRUE(fmt_test::CFmDbUtils::readFmAttribDataFromEntity(open.get(), back, name));
    std::vector<std::string> keys;
    POSITION pos = back.GetHeadPosition();
    while (pos)
        keys.push_back(back.GetNext(pos)->key.str());
    // The three records of the new group come first in the order of the file, the own record
    // follows, and ALT has gone with its group.
    EXPECT_EQ(keys, (std::vector<std::string>{"<Blockname>", "INV", "Raum", "NOTIZ"}));
}

TEST_F(FmFolderTest, ProductInformationOfABlockReferenceAndItsReferences)
{
    const host::db::ObjectId radiator = insertRadiator({1500, 800, 0}, "Plan 22, 600");
    std::unique_ptr<basekit::CNode> info =
        fmt_test::CFmDbUtils::getEntInfoNode(radiator, false, true, true, true);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->GetChildCount(), 2);
    EXPECT_EQ(info->GetChild(0)->GetName(), "Allgemein");
    EXPECT_EQ(info->GetChild(1)->GetName(), "Attribute");
    EXPECT_EQ(fmt_test::CFmDbUtils::referenceValue(info.get(), "<Blockname>"), "HK_22");
    EXPECT_EQ(fmt_test::CFmDbUtils::referenceValue(info.get(), "<Position X>"), "1500");
    EXPECT_EQ(fmt_test::CFmDbUtils::referenceValue(info.get(), "<TYP>"), "Plan 22, 600");
    // An item the object does not have shows empty.
    EXPECT_EQ(fmt_test::CFmDbUtils::referenceValue(info.get(), "<Hersteller>"), "");
    EXPECT_FALSE(fmt_test::CFmDbUtils::FindAdditionalAttrNode(info.get(), "Hersteller"));
}

TEST(FmConventions, ReferencesUniqueKeysAndOneIdentifier)
{
    EXPECT_TRUE(fmt_test::fmIsReference("<Blockname>"));
    EXPECT_FALSE(fmt_test::fmIsReference("<Blockname"));
    // A single closing bracket; a check of the last character alone would accept it.
    EXPECT_FALSE(fmt_test::fmIsReference(">"));
    EXPECT_EQ(fmt_test::fmReferenceName("<Typ>"), "Typ");
    fmt_test::CFMAttributList list;
    auto* a = fmtTestAdd(list, "A", "A", "", 0, 1);
    auto* b = fmtTestAdd(list, "B", "B", "");
    EXPECT_TRUE(fmt_test::fmListHasKey(list, "A"));
    // The third argument leaves one record out of the search, so a record being edited does not
    // collide with its own key.
    EXPECT_FALSE(fmt_test::fmListHasKey(list, "A", a));
    EXPECT_FALSE(fmt_test::fmListHasKey(list, "a"));
    // Giving b the identifier takes it from a: a list has at most one.
    fmt_test::fmSetIdentifier(list, b, 1);
    EXPECT_EQ(a->idFlag, 0);
    EXPECT_EQ(b->idFlag, 1);
}
