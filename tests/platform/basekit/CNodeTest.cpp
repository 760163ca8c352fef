// Node trees: building, field access, the text form and its files, malformed input.
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Checks node trees and their leaves from building in code to the text, file and XML forms. Most
// round trips write a tree, read it back and compare the two with ==, often on the small table
// built here. The static readers of CNode return a raw pointer the caller owns, so the tests put
// it into a unique_ptr at once, while the TreeItems readers take the tree by reference and can
// also fill one that exists. Tests that need files derive from TempDir.
std::unique_ptr<CNode> consumerTable()
{
    auto root = std::make_unique<CNode>("KLDaten");
    root->AddLeaf("DATAVERSION", 1);
    root->AddLeaf("Kommentar", "Verbrauchertabellen");
    CNode* rec = root->AddChild("Verbraucherdaten");
    rec->AddLeaf("Name", "Gasherd");
    rec->AddLeaf("Anzahl", 2);
    rec->AddLeaf("Qbelastung", 8.5);
    // A second child of the same name is allowed; lookups by name and the walk to the next child
    // rely on this pair.
    CNode* rec2 = root->AddChild("Verbraucherdaten");
    rec2->AddLeaf("Name", "Therme");
    return root;
}

// Gives each file test an empty folder, named after the test so that tests of one run do not share
// files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir =
            fs::temp_directory_path() /
            ("basekit_node_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left its folder behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(CNode, WritesTheDocumentedTextForm)
{
    CString text;
    consumerTable()->WriteToString(text, false, false, false, 0, ':');
    // Whole numbers are marked #i and floating ones #d after the name, while text carries no mark.
    // Each level is indented by one tab.
    EXPECT_EQ(text.str(), "<KLDaten>\n"
                          "\tDATAVERSION#i=1\n"
                          "\tKommentar=Verbrauchertabellen\n"
                          "\t<Verbraucherdaten>\n"
                          "\t\tName=Gasherd\n"
                          "\t\tAnzahl#i=2\n"
                          "\t\tQbelastung#d=8.5\n"
                          "\t</Verbraucherdaten>\n"
                          "\t<Verbraucherdaten>\n"
                          "\t\tName=Therme\n"
                          "\t</Verbraucherdaten>\n"
                          "</KLDaten>\n");
}

TEST(CNode, RoundTripsAwkwardNamesAndValuesThroughText)
{
    struct Case {
        const char* name;
        const char* leafName;
        const char* value;
    };
    // The values and names use the characters the text form itself is built from: line breaks,
    // tabs, backslashes, angle brackets, equals signs and type marks. Unless they are escaped, the
    // reader would take them for structure.
    const Case cases[] = {
        {"empty value", "Leer", ""},
        {"separators kept", "Coord", "1.5,2:3,4:"},
        {"newlines and tabs", "Text", "Zeile 1\nZeile 2\r\n\tEnde"},
        {"backslashes", "Pfad", "C:\\Daten\\n\\"},
        {"leading blanks in value", "Pad", "   drei"},
        {"markup in value", "Xml", "<a>=#@</a>"},
        {"umlauts", "Größe", "Wärmeübergabe ß"},
        {"markup in name", "<a=b#c@d/>", "x"},
        {"leading blank in name", " Name", "y"},
        {"empty name", "", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same awkward name goes to the root, a leaf and a child, so tags and leaf lines are
        // both tried.
        CNode root(c.leafName);
        root.AddLeaf(c.leafName, c.value);
        root.AddChild(c.leafName)->AddLeaf("v", c.value, true);
        CString text;
        root.WriteToString(text, false, false, false, 0, ':');
        tvx::Status status = tvx::success();
        std::unique_ptr<CNode> back(CNode::ReadFromString(text, ':', &status));
        ASSERT_TRUE(back) << status.error().message << "\n" << text.str();
        EXPECT_TRUE(*back == root);
        CString again;
        back->WriteToString(again, false, false, false, 0, ':');
        // Writing the tree once more must give the same text, which also catches a difference that
        // == might not look at.
        EXPECT_EQ(again.str(), text.str());
    }
}

TEST(CNode, CompactAndIndentedFormsReadBackAlike)
{
    const auto tree = consumerTable();
    CString compact, indented;
    tree->WriteToString(compact, false, false, true, 0, ':');
    tree->WriteToString(indented, false, false, false, 2, ':');
    // No value in the table contains a tab, so one found here could only be indentation.
    EXPECT_EQ(compact.Find('\t'), -1);
    std::unique_ptr<CNode> a(CNode::ReadFromString(compact));
    std::unique_ptr<CNode> b(CNode::ReadFromString(indented));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*a == *tree);
    EXPECT_TRUE(*b == *tree);
}

TEST(CNode, TypedLeavesKeepTheirTypeAndValue)
{
    CNode root("R");
    root.AddLeaf("I", -42);
    // 0.1 has no exact binary form; the exact comparison below holds only if the text carries
    // enough digits to restore the same double.
    root.AddLeaf("D", 0.1);
    root.AddLeaf("Big", 1e300);
    // The number is given as a string, so the leaf stays Text after reading, yet GetIntLeafValue
    // still gets 7 out of it.
    root.AddLeaf("T", "7");
    CString text;
    root.WriteToString(text);
    std::unique_ptr<CNode> back(CNode::ReadFromString(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetLeaf("I")->GetType(), basekit::LeafType::Int);
    EXPECT_EQ(back->GetLeaf("D")->GetType(), basekit::LeafType::Double);
    EXPECT_EQ(back->GetLeaf("T")->GetType(), basekit::LeafType::Text);
    // With nullptr as the first argument the leaf is looked up in the node itself; a name there
    // selects a child first.
    EXPECT_EQ(back->GetIntLeafValue(nullptr, "I"), -42);
    EXPECT_EQ(back->GetDoubleLeafValue(nullptr, "D"), 0.1);
    EXPECT_EQ(back->GetDoubleLeafValue(nullptr, "Big"), 1e300);
    EXPECT_EQ(back->GetIntLeafValue(nullptr, "T"), 7);
}

TEST(CNode, FindsChildrenAndLeavesByNameInOrder)
{
    const auto tree = consumerTable();
    CNode* first = tree->GetChild("Verbraucherdaten");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetStringLeafValue(nullptr, "Name"), "Gasherd");
    // The walk goes on from the child handed in, and ends with nullptr after the last one.
    CNode* second = tree->GetNextChild(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetStringLeafValue(nullptr, "Name"), "Therme");
    EXPECT_EQ(tree->GetNextChild(second), nullptr);
    EXPECT_EQ(tree->GetChild("Fehlt"), nullptr);
    EXPECT_EQ(tree->GetLeaf("Fehlt"), nullptr);
    // The first child of that name answers, as only it has this leaf. The last argument is
    // returned when either the leaf or the child is missing, as the next two lines show.
    EXPECT_EQ(tree->GetIntLeafValue("Verbraucherdaten", "Anzahl", -1), 2);
    EXPECT_EQ(tree->GetIntLeafValue("Verbraucherdaten", "Fehlt", -1), -1);
    EXPECT_EQ(tree->GetIntLeafValue("Fehlt", "Anzahl", -1), -1);
    EXPECT_EQ(first->GetParent(), tree.get());
}

TEST(CNode, InsertsAndRemovesItems)
{
    CNode root("R");
    root.AddLeaf("b", "2");
    root.InsertLeaf(0, "a", "1");
    // The tree takes over the new nodes, so nothing here deletes them. Both go in at index 0,
    // which leaves "first" ahead of "second".
    root.InsertChild(0, new CNode("second"));
    root.InsertChild(0, new CNode("first"));
    EXPECT_EQ(root.GetLeaf(0)->GetName(), "a");
    EXPECT_EQ(root.GetChild(0)->GetName(), "first");
    EXPECT_TRUE(root.RemoveLeaf("a"));
    // The leaf is already gone, so a second removal reports false.
    EXPECT_FALSE(root.RemoveLeaf("a"));
    EXPECT_TRUE(root.RemoveChild("first"));
    EXPECT_EQ(root.GetLeafCount(), 1);
    EXPECT_EQ(root.GetChildCount(), 1);
    CNode other("X");
    // This node lives on the stack and is no child of root; it must be refused and not deleted.
    EXPECT_FALSE(root.RemoveChild(&other));
}

TEST(CNode, CopyIsDeepAndIndependent)
{
    const auto tree = consumerTable();
    CNode copy(*tree);
    EXPECT_TRUE(copy == *tree);
    // Changes a leaf two levels down, which would show in the original if any level were shared.
    copy.GetChild("Verbraucherdaten")->GetLeaf("Name")->SetValue("Anders");
    EXPECT_EQ(tree->GetChild("Verbraucherdaten")->GetStringLeafValue(nullptr, "Name"), "Gasherd");
    // Copied children must point to the new parent, since the original may be destroyed before the
    // copy.
    EXPECT_EQ(copy.GetChild(0)->GetParent(), &copy);
}

TEST(CLeaf, FieldsCountFromOne)
{
    struct Case {
        const char* value;
        int index;
        const char* expected;
    };
    // Index 0 and an index past the end give an empty text, just as a field that is there but
    // empty does. Only GetFieldCount tells them apart: "a::c" has three fields, an empty value has
    // none.
    const Case cases[] = {
        {"a:b:c", 1, "a"}, {"a:b:c", 3, "c"}, {"a:b:c", 4, ""}, {"a:b:c", 0, ""},
        {"a::c", 2, ""},   {"", 1, ""},       {"a:", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " #" + std::to_string(c.index));
        CLeaf leaf("L", c.value);
        EXPECT_EQ(leaf.GetField(c.index), c.expected);
    }
    EXPECT_EQ(CLeaf("L", "").GetFieldCount(), 0);
    EXPECT_EQ(CLeaf("L", "a::c").GetFieldCount(), 3);
    EXPECT_EQ(CLeaf("L", "a;b", basekit::LeafType::Text).GetField(2, ';'), "b");
}

TEST(CLeaf, SetsFieldsInPlaceAndPadsMissingOnes)
{
    struct Case {
        const char* value;
        int index;
        int number;
        const char* expected;
    };
    // Missing fields before the index are added empty. Setting field 5 of "1:2:3" first needs an
    // empty fourth, giving "1:2:3::9"; setting field 3 of an empty value leaves two empty ones in
    // front, giving "::9".
    const Case cases[] = {
        {"1:2:3", 2, 9, "1:9:3"},
        {"1:2:3", 5, 9, "1:2:3::9"},
        {"", 1, 9, "9"},
        {"", 3, 9, "::9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CLeaf leaf("GD", c.value);
        leaf.SetIntLeafValue(c.index, c.number);
        EXPECT_EQ(leaf.GetValue(), c.expected);
    }
}

TEST(CLeaf, ReadsValuesInSequence)
{
    // Five fields, the last one empty because the value ends in a separator.
    CLeaf leaf("GD", "3:x:2.5:7abc:");
    int i = 0;
    CString s;
    double d = 0;
    ASSERT_TRUE(leaf.GetFirstValue(i, ':'));
    EXPECT_EQ(i, 3);
    // The leaf remembers both its position and the separator given to GetFirstValue, so the calls
    // must come in this order.
    ASSERT_TRUE(leaf.GetNextValue(s));
    EXPECT_EQ(s, "x");
    ASSERT_TRUE(leaf.GetNextValue(d, true));
    EXPECT_EQ(d, 2.5);
    int strict = -1;
    // A failed strict read leaves the target as it was but still moves past the field: the next
    // read gets the empty fifth field, not "7abc" again.
    EXPECT_FALSE(leaf.GetNextValue(strict, true)); // "7abc" is no whole number
    EXPECT_EQ(strict, -1);
    ASSERT_TRUE(leaf.GetNextValue(s)); // the empty last field
    EXPECT_EQ(s, "");
    EXPECT_FALSE(leaf.GetNextValue(s));
    // GetFirstValue starts over, even after the sequence has run out.
    ASSERT_TRUE(leaf.GetFirstValue(i, ':'));
    EXPECT_EQ(i, 3);

    CLeaf lead("L", "x:7abc");
    lead.GetFirstValue(s, ':');
    int n = 0;
    ASSERT_TRUE(lead.GetNextValue(n, false)); // loose reading takes the leading number
    EXPECT_EQ(n, 7);
}

TEST(CLeaf, WritesValuesInSequence)
{
    CLeaf leaf("Pos", "old");
    // Starting a sequence drops the old value; nothing of "old" is left in the result.
    leaf.InitSetValues(':');
    leaf.SetFirstValue(1.5);
    leaf.SetNextValue(2);
    leaf.SetNextValue("x");
    leaf.ExitSetValues();
    EXPECT_EQ(leaf.GetValue(), "1.5:2:x");
    // A new sequence may use another separator and may begin with SetNextValue, which puts no
    // separator before the first value. The value can be read here without ExitSetValues.
    leaf.InitSetValues(';');
    leaf.SetNextValue("a");
    leaf.SetNextValue("b");
    EXPECT_EQ(leaf.GetValue(), "a;b");
}

TEST_F(TempDir, FileRoundTripKeepsTreeAndBytes)
{
    const auto tree = consumerTable();
    const std::string path = (m_dir / "Gasverbraucher.dat").string();
    ASSERT_TRUE(tree->WriteToFile(path.c_str(), false, true, false, 0, ':'));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file opens with the UTF-8 byte order mark, which the reader below has to get past before
    // the first tag.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");

    std::unique_ptr<CNode> back(CNode::ReadFromFile(path.c_str(), false, ':', nullptr, 0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *tree);
    const std::string again = (m_dir / "again.dat").string();
    ASSERT_TRUE(back->WriteToFile(again.c_str(), false, true, false, 0, ':'));
    std::ifstream in2(again, std::ios::binary);
    std::string bytes2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    // Compares bytes and not only trees, so that reading and saving a file without a change leaves
    // it as it was.
    EXPECT_EQ(bytes2, bytes);
}

TEST_F(TempDir, ReadsWindowsLineEndsAndBlankLines)
{
    const std::string path = (m_dir / "crlf.infx").string();
    // Opened as binary so that the line ends reach the file exactly as given. The leaf is indented
    // by blanks instead of a tab, and a carriage return left in place would make its value differ
    // from "Wert".
    std::ofstream(path, std::ios::binary) << "<Root>\r\n\r\n  Name=Wert\r\n</Root>\r\n";
    // With a null pointer the reader creates the tree, and the caller has to free it.
    CNode* tree = nullptr;
    ASSERT_TRUE(TreeItems::ReadFromFile(path.c_str(), tree, 0));
    std::unique_ptr<CNode> owned(tree);
    EXPECT_EQ(owned->GetStringLeafValue(nullptr, "Name"), "Wert");
}

TEST_F(TempDir, MissingFileFailsWithReason)
{
    tvx::Status status = tvx::success();
    EXPECT_EQ(CNode::ReadFromFile((m_dir / "fehlt.inf").c_str(), false, ':', &status), nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("fehlt.inf"), std::string::npos);
}

TEST_F(TempDir, WriteIntoMissingFolderFailsAndLeavesNoFile)
{
    const fs::path path = m_dir / "no" / "such" / "x.inf";
    // The missing folders are not created on the way; the call just reports false.
    EXPECT_FALSE(consumerTable()->WriteToFile(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
}

TEST(TreeItems, MalformedTextNamesItsLineAndLeavesTreeUnchanged)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected; // start of the message
    };
    const Case cases[] = {
        {"empty text", "", "no node found"},
        {"only blanks", "\n  \n", "no node found"},
        {"unclosed root", "<R>\n\tA=1\n", "line 2: node \"<R>\" is not closed"},
        {"wrong close", "<R>\n<C>\n</R>\n", "line 3: \"</R>\" closes \"<C>\""},
        {"stray close", "</R>\n", "line 1: \"</R>\" closes no node"},
        {"leaf outside", "A=1\n<R>\n</R>\n", "line 1: leaf outside of a node"},
        {"no equals", "<R>\n\tNurText\n</R>\n", "line 2: \"=\" missing"},
        {"bad int", "<R>\n\n\tN#i=12x\n</R>\n", "line 3: leaf \"N\" is no whole number"},
        {"bad double", "<R>\n\tD#d=\n</R>\n", "line 2: leaf \"D\" is no number"},
        {"bad type mark", "<R>\n\tA#q=1\n</R>\n", "line 2: unknown type mark"},
        {"bad escape", "<R>\n\tA=\\q\n</R>\n", "line 2: unknown escape"},
        {"unfinished tag", "<R\n</R>\n", "line 1: \">\" missing"},
        {"second root", "<R>\n</R>\n<S>\n</S>\n", "line 3: text after the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNode existing("Bestand");
        existing.AddLeaf("Wert", 5);
        const CNode before(existing);
        // The pointer leads to a node on the stack that already has content, so a failed read must
        // neither replace nor free it, nor leave it half filled.
        CNode* tree = &existing;
        tvx::Status status = tvx::success();
        EXPECT_FALSE(TreeItems::ReadFromString(c.text, tree, 0, &status));
        EXPECT_EQ(tree, &existing);
        EXPECT_TRUE(existing == before);
        ASSERT_FALSE(status.ok());
        // rfind with position 0 matches only at the start, so this asks whether the message begins
        // with the expected text.
        EXPECT_EQ(status.error().message.rfind(c.expected, 0), 0u) << status.error().message;
    }
}

// A text that opens a node on every line, 100,000 deep: refused at the limit with its line,
// whether it closes or not; the limit itself still reads.
TEST(CNode, DeepNestingIsRefusedAtItsLineAndTheLimitReads)
{
    // Puts each tag on a line of its own, so the number of an opening line equals its depth.
    const auto nested = [](std::size_t depth, bool closed) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "<N>\n";
        if (closed)
            for (std::size_t i = 0; i < depth; ++i)
                text += "</N>\n";
        return text;
    };
    for (const bool closed : {false, true}) {
        tvx::Status status = tvx::success();
        std::unique_ptr<CNode> tree(CNode::ReadFromString(nested(100000, closed), ':', &status));
        EXPECT_EQ(tree, nullptr);
        ASSERT_FALSE(status.ok());
        // The 513th opening tag is the first past the limit of 512. Reading stops there, before
        // any closing tag, so both texts give the same message.
        EXPECT_EQ(status.error().message, "line 513: nodes nested deeper than 512 levels");
    }
    tvx::Status status = tvx::success();
    std::unique_ptr<CNode> deepest(CNode::ReadFromString(nested(512, true), ':', &status));
    ASSERT_NE(deepest, nullptr) << status.error().message;
    CString text;
    deepest->WriteToString(text, false, false, true);
    // The compact form has no indentation and writes an empty node as two lines, which is just
    // what nested builds.
    EXPECT_EQ(text.str(), nested(512, true));
}

// A tree built in code may be deeper than any text allows; copying, comparing, writing and
// dropping it must not recurse.
TEST(CNode, DeepTreeBuiltInCodeIsCopiedComparedWrittenAndDestroyedWithoutRecursion)
{
    // Deep enough that one nested call per level could exhaust the stack.
    constexpr int kDepth = 200000;
    auto root = std::make_unique<CNode>("R");
    CNode* last = root.get();
    for (int i = 0; i < kDepth; ++i) {
        last = last->AddChild(CString("N"));
        last->AddLeaf("A", i);
    }
    // A sibling after the deep branch keeps its place in copy and text.
    root->AddChild(CString("Z"))->AddLeaf("B", "b");

    const CNode copy(*root);
    EXPECT_TRUE(copy == *root);
    CNode* deepest = copy.GetChild(0);
    // The first child is level 1 with A=0, so kDepth - 1 further steps reach the leaf with
    // A=199999.
    for (int i = 1; i < kDepth; ++i)
        deepest = deepest->GetChild(0);
    EXPECT_EQ(deepest->GetIntLeafValue(nullptr, "A", -1), kDepth - 1);
    // The trees now differ only at the very bottom, so the comparison has to go all the way down
    // to notice.
    deepest->GetLeaf("A")->SetValue(CString("anders"));
    EXPECT_FALSE(copy == *root);

    CString text;
    // Written compact, because one tab per level would add up to tens of billions of characters at
    // this depth.
    root->WriteToString(text, false, false, true);
    EXPECT_EQ(text.str().rfind("<R>\n<N>\nA#i=0\n<N>\nA#i=1\n", 0), 0u);
    // The sibling must come after the whole deep branch has been closed, not inside it.
    const std::string end = "</N>\n<Z>\nB=b\n</Z>\n</R>\n";
    EXPECT_EQ(text.str().substr(text.str().size() - end.size()), end);
    // Drops the deep tree here, in the middle of the test; the copy goes the same way at its end.
    root.reset();

    // The XML form indents every level: its walk is checked on a tree of moderate depth.
    CNode xmlRoot("R");
    last = &xmlRoot;
    for (int i = 0; i < 2000; ++i)
        last = last->AddChild(CString("N"));
    xmlRoot.AddChild(CString("Z"))->AddLeaf("B", "b");
    CString xml;
    TreeItems::WriteToXml(&xmlRoot, xml);
    // Two blanks before the tag are the indentation of level one, so the walk has come back up
    // from 2000 levels to the children of the root.
    EXPECT_NE(xml.str().find("</node>\n  <node name=\"Z\">\n"), std::string::npos);
}

TEST_F(TempDir, MalformedFileMessageNamesFileAndLine)
{
    const std::string path = (m_dir / "kaputt.infx").string();
    std::ofstream(path, std::ios::binary) << "<R>\n\tA=1\n\t<C>\n</R>\n";
    tvx::Status status = tvx::success();
    CNode* tree = nullptr;
    EXPECT_FALSE(TreeItems::ReadFromFile(path.c_str(), tree, 0, &status));
    // On failure no partly read tree is handed out, and the pointer stays null.
    EXPECT_EQ(tree, nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, path + ", line 4: \"</R>\" closes \"<C>\"");
}

TEST(TreeItems, ReadIntoExistingTreeReplacesItsContent)
{
    CNode existing("Alt");
    existing.AddLeaf("Weg", 1);
    CNode* tree = &existing;
    ASSERT_TRUE(TreeItems::ReadFromString("<Neu>\n\tA=b\n</Neu>\n", tree, 0));
    // A tree that is passed in is refilled in place: the pointer stays the same, while the name
    // and the leaves come from the text.
    EXPECT_EQ(tree, &existing);
    EXPECT_EQ(existing.GetName(), "Neu");
    EXPECT_EQ(existing.GetLeaf("Weg"), nullptr);
    EXPECT_EQ(existing.GetStringLeafValue(nullptr, "A"), "b");
}

TEST(TreeItems, XmlPutsFlaggedLeavesIntoAttributes)
{
    CNode root("Block");
    // The last argument is the flag: true makes the leaf an attribute of its node, false an
    // element of its own with its type.
    root.AddLeaf("Handle", "1A", true);
    root.AddLeaf("Name", "A<B", false);
    root.AddChild("Attr");
    CString xml;
    ASSERT_TRUE(TreeItems::WriteToXml(&root, xml));
    // The angle bracket in the value is escaped, and a node without content closes within its own
    // tag.
    EXPECT_EQ(xml.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<node name=\"Block\" Handle=\"1A\">\n"
                         "  <leaf name=\"Name\" type=\"text\">A&lt;B</leaf>\n"
                         "  <node name=\"Attr\"/>\n"
                         "</node>\n");
    // Without a tree there is nothing to write, and the call reports false.
    EXPECT_FALSE(TreeItems::WriteToXml(nullptr, xml));
}

} // namespace
