// The FM definition file reader and the reordering of block attribute definitions by it.
#include "plantools/facility/FMAttributDefinition.h"
#include "tests/platform/cadkitdb/TestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <fstream>

using plantools::facility::CFMAttributDefinition;
using plantools::facility::CFMAttributList;
using plantools::facility::FmaOptions;
using plantools::facility::readFmaFile;
using win::test::TempDir;

namespace {

// The name is the same each time, so a further call in one folder overwrites the file. The unnamed
// stream is closed at the end of its statement, which writes the text out before the reader opens
// it; binary mode keeps line ends as given.
CString fmaTestWrite(const TempDir& dir, const std::string& text)
{
    const std::filesystem::path file = dir.path() / "test.fma";
    std::ofstream(file, std::ios::binary) << text;
    return CString(file.string());
}

std::vector<CFMAttributDefinition> fmaTestRecords(const CFMAttributList& list)
{
    std::vector<CFMAttributDefinition> out;
    POSITION pos = list.GetHeadPosition();
    while (pos)
        out.push_back(*list.GetNext(pos));
    return out;
}

// count is checked for refused texts too, since a refusal can leave records behind.
struct FmaCase {
    const char* what;
    std::string text;
    bool ok;
    std::size_t count;
};

} // namespace

TEST(FmaFile, ReadsHeaderDefinitionsAndEndLineByTheFileRules)
{
    // The header is met ignoring case and may have text behind it, but a shorter one is refused.
    const std::string h = "Tarvex Desktop FM-Attributedefinition\n";
    // Without the end line the result is false, though both definitions read so far stay in the
    // list, so callers must go by the result, not by the count. The end line alone is not enough
    // either: a file without definitions is refused.
    const FmaCase cases[] = {
        {"plain", h + "FMA:\nHersteller:FM:Buderus:0\nTyp:FM::1\nENDE_FMA:\n", true, 2},
        {"header in upper case",
         "TARVEX DESKTOP FM-ATTRIBUTEDEFINITION\nFMA:\nA:FM:x:0\nENDE_FMA:\n", true, 1},
        {"header with more behind it",
         "Tarvex Desktop FM-Attributedefinition v2\nFMA:\nA\nENDE_FMA:\n", true, 1},
        {"carriage returns",
         "Tarvex Desktop FM-Attributedefinition\r\nFMA:\r\nA:FM:x:1\r\nENDE_FMA:\r\n", true, 1},
        {"wrong header", "Tarvex Desktop FM-Attribut\nFMA:\nA:FM:x:0\nENDE_FMA:\n", false, 0},
        {"empty file", "", false, 0},
        {"no end line", h + "FMA:\nA:FM:x:0\nB:FM:y:0\n", false, 2},
        {"no definition line", h + "FMA:\nENDE_FMA:\n", false, 0},
        {"no FMA line", h + "OPTIONS:1.00:0:0:0\n", false, 0},
    };
    TempDir dir;
    for (const FmaCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFMAttributList list;
        FmaOptions options;
        EXPECT_EQ(readFmaFile(fmaTestWrite(dir, c.text), options, list), c.ok);
        EXPECT_EQ(static_cast<std::size_t>(list.GetCount()), c.count);
    }
}

TEST(FmaFile, FieldsFillTheRecordAndMissingOnesKeepDefaults)
{
    TempDir dir;
    CFMAttributList list;
    FmaOptions options;
    // The line Kommentar between header and OPTIONS is skipped. OPTIONS:2.50:45:1:1 fills height
    // factor, angle and the two switches in that order.
    ASSERT_TRUE(readFmaFile(fmaTestWrite(dir, "Tarvex Desktop FM-Attributedefinition\n"
                                              "Kommentar\nOPTIONS:2.50:45:1:1\nFMA:\n"
                                              "Hersteller:FM-Daten:Buderus:1\n"
                                              "Typ:FM2\n"
                                              "Baujahr\n"
                                              "ENDE_FMA:\n"),
                            options, list));
    EXPECT_DOUBLE_EQ(options.textHeightFactor, 2.5);
    EXPECT_EQ(options.textAngle, 45);
    EXPECT_EQ(options.assignToSeveral, 1);
    EXPECT_EQ(options.eraseExisting, 1);
    const auto r = fmaTestRecords(list);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].name, "Hersteller");
    EXPECT_EQ(r[0].layer, "FM-Daten");
    EXPECT_EQ(r[0].content, "Buderus");
    EXPECT_EQ(r[0].counter, 1);
    // A two-field line: content and counter keep their defaults, no line feed in the layer.
    EXPECT_EQ(r[1].name, "Typ");
    EXPECT_EQ(r[1].layer, "FM2");
    EXPECT_EQ(r[1].content, "");
    EXPECT_EQ(r[1].counter, 0);
    // Baujahr is a name alone, so even the layer is a default, FM. The lines of this file carry no
    // key or id, which stay empty and 0.
    EXPECT_EQ(r[2].layer, "FM");
    EXPECT_EQ(r[2].key, "");
    EXPECT_EQ(r[2].idFlag, 0);
}

TEST(FmaFile, LongLineStaysOneDefinition)
{
    TempDir dir;
    // Long enough to catch a reader that takes lines in short pieces; the :0 behind it must still
    // be split off and not end up in the content.
    const std::string content(1500, 'x');
    CFMAttributList list;
    FmaOptions options;
    ASSERT_TRUE(readFmaFile(
        fmaTestWrite(dir, "Tarvex Desktop FM-Attributedefinition\nFMA:\nLang:FM:" + content +
                              ":0\nENDE_FMA:\n"),
        options, list));
    const auto r = fmaTestRecords(list);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].content.str(), content);
}

// A file that is not there leaves the list as it was, so the record A stays. A file that can be
// opened but has a bad header leaves the list empty, so the old records are lost with the refusal.
TEST(FmaFile, MissingFileLeavesTheListButABadOneEmptiesIt)
{
    TempDir dir;
    CFMAttributList list;
    FmaOptions options;
    ASSERT_TRUE(readFmaFile(
        fmaTestWrite(dir, "Tarvex Desktop FM-Attributedefinition\nFMA:\nA\nENDE_FMA:\n"), options,
        list));
    EXPECT_FALSE(readFmaFile(CString((dir.path() / "fehlt.fma").string()), options, list));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(readFmaFile(fmaTestWrite(dir, "anything\n"), options, list));
    EXPECT_EQ(list.GetCount(), 0);
}

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;

// The line comes first so that the block also has an entity that is no attribute definition. The
// checks are EXPECT, since ASSERT cannot be used in a function that returns a value.
ObjectId fmaTestBlock(host::db::Database& db, const char* name,
                      const std::vector<std::pair<std::string, std::string>>& tagsAndPrompts)
{
    ObjectPtr<host::db::SymbolTable> table(db.blockTableId(), host::db::OpenMode::ForWrite);
    auto added = table->add(std::make_unique<host::db::BlockTableRecord>(name));
    EXPECT_TRUE(added.ok());
    ObjectPtr<host::db::BlockTableRecord> block(*added, host::db::OpenMode::ForWrite);
    EXPECT_TRUE(block->appendEntity(std::make_unique<host::db::Line>(
        host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0))));
    double y = 0;
    for (const auto& [tag, prompt] : tagsAndPrompts)
        EXPECT_TRUE(block->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            host::geom::Point3d(0, y++, 0), "", tag, prompt)));
    return *added;
}

// Opening as AttributeDefinition fails for the line, which drops it; the rest come in the order
// the block holds them, which the reordering tests compare.
std::vector<std::pair<std::string, std::string>> fmaTestAttdefs(ObjectId blockId)
{
    std::vector<std::pair<std::string, std::string>> out;
    ObjectPtr<host::db::BlockTableRecord> block(blockId);
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<host::db::AttributeDefinition> def(id);
        if (def.ok())
            out.emplace_back(def->tag(), def->prompt());
    }
    return out;
}

void fmaTestNames(CFMAttributList& list, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        auto* r = new CFMAttributDefinition;
        r->name = n;
        list.AddTail(r);
    }
}

} // namespace

TEST(FmReorgAttDef, NamedAttributesComeFirstInFileOrder)
{
    TestDrawing w;
    const ObjectId block =
        fmaTestBlock(w.database, "HK", {{"B", "pb"}, {"A", "pa"}, {"C", "pc"}, {"D", "pd"}});
    const ObjectId none = fmaTestBlock(w.database, "FREMD", {{"X", "px"}});
    const ObjectId plain = fmaTestBlock(w.database, "LEER", {});
    CFMAttributList list;
    // The names match the tags ignoring case, and a matched definition takes the name as written
    // in the list as its prompt: A gets a, B gets b, in list order. C and D follow in their old
    // order with their old prompts.
    fmaTestNames(list, {"a", "b"});
    const auto rewritten = plantools::facility::reorderAttributeDefinitions(w.database, list);
    // Only blocks with a named attribute are reported; FREMD has none of them and LEER no
    // definitions at all.
    EXPECT_EQ(rewritten, std::vector<std::string>{"HK"});
    using P = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(fmaTestAttdefs(block), (P{{"A", "a"}, {"B", "b"}, {"C", "pc"}, {"D", "pd"}}));
    EXPECT_EQ(fmaTestAttdefs(none), (P{{"X", "px"}}));
    EXPECT_TRUE(fmaTestAttdefs(plain).empty());
}

TEST(FmReorgAttDef, OnlyTheFirstHundredAttributesTakePart)
{
    TestDrawing w;
    std::vector<std::pair<std::string, std::string>> defs;
    for (int i = 0; i < 101; ++i)
        defs.emplace_back("T" + std::to_string(i), "p" + std::to_string(i));
    defs.back().first = "Z"; // the 101st is named in the list but takes no part
    const ObjectId block = fmaTestBlock(w.database, "VIEL", defs);
    CFMAttributList list;
    // z stands first in the list but names the definition at index 100, beyond the hundred that
    // take part, so it is ignored. t5 moves to the front, T0 to T4 each move back by one, and T6
    // onwards keep their places.
    fmaTestNames(list, {"z", "t5"});
    plantools::facility::reorderAttributeDefinitions(w.database, list);
    const auto after = fmaTestAttdefs(block);
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[0], (std::pair<std::string, std::string>{"T5", "t5"}));
    EXPECT_EQ(after[1], (std::pair<std::string, std::string>{"T0", "p0"}));
    EXPECT_EQ(after[6], (std::pair<std::string, std::string>{"T6", "p6"}));
    EXPECT_EQ(after[100], (std::pair<std::string, std::string>{"Z", "p100"}));
}
