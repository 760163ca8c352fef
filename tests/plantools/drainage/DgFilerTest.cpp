// The drainage document as a node tree, in ".drainage" files and texts: what is written, the
// version rule, the legacy layout, and refused input leaving the document untouched.
#include "plantools/drainage/DgModel.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A document with a roof, a collecting pipe and a roof drain with a payload in the
// emergency net of the gravity system.
void fillDgFilerSample(CDgFiler& doc)
{
    // These literals are repeated in expectDgSampleRead and in the replacement tables of the later
    // tests, such as "GridStep#i=250", so a value changed here has to be changed there as well.
    doc.settings.gridStep = 250;
    doc.settings.viewPoint = {1500.5, -20};
    doc.settings.regenspende = 280.0;
    // Index 1 is used for both the system and the net, so a reader that lost a position would put
    // the entities in a different slot and the checks would miss them.
    DG::tNet& net = doc.systems[1].nets[1];
    DG::tPipeline* pipe = net.addPipeline();
    pipe->pipeType = DG::kCollectingPipe;
    pipe->coord = {{0, 0}, {2500.25, 0}, {2500.25, 4000}};
    DG::tSymbol* drain = net.addSymbol();
    drain->symbolType = DG::kRoofDrainSymbol;
    drain->blockName = "DACHABLAUF_X";
    drain->fileName = "dachablauf.dwg";
    drain->displayName = "Ablauf: DN 70";
    drain->pos = {2500.25, 4000};
    // The cast is unchecked, so the symbol has to be a roof drain by this point; the reading side
    // uses dynamic_cast to prove that the payload type came back.
    auto* payload = static_cast<DG::tRoofDrain*>(drain->getData());
    // The order of the three items matters: expectDgSampleRead looks up the text at index 1 and
    // the real number at index 2.
    payload->xData.Add(1001, "TARVEX_DRE");
    payload->xData.Add(1000, "Hersteller: A");
    payload->xData.Add(1040, 4.5);
    payload->volumenstrom = 2.25;
    // This entity and the next stay in memory, so the net holds four entities here but two after a
    // round trip. The refusal test uses that difference to recognise an untouched document.
    net.addEntity(DG::kTPeace);      // never written
    net.addPipeline()->pipeType = 1; // one point short: not written
    doc.roofs.resize(1);
    doc.roofs[0].name = "Dach Nord";
    doc.roofs[0].coord = {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}};
    // Only the first of the seven heights is set; the others keep their defaults, which the layout
    // test expects as five zeros and a final 500.
    doc.roofs[0].heights[0] = 3000;
}

// Follows child names downwards from the node. Once a name is missing the pointer stays null
// through the remaining names, so a broken path ends in null and not in a crash.
const CNode* dgTestPath(const CNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        node = node ? node->GetChild(CString(name)) : nullptr;
    return node;
}

// Checks the written tree node by node, because a round trip alone would not notice a layout
// change made in writer and reader alike.
TEST(DgFiler, TreeLayoutSeparatorsAndEmptyNets)
{
    CDgFiler doc;
    fillDgFilerSample(doc);
    // The caller owns the tree that write() returns, hence the unique_ptr.
    std::unique_ptr<CNode> root(doc.write());
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_EQ(root->GetIntLeafValue(nullptr, "Version"), 2);
    // The view point belongs under "Settings"; a leaf of that name directly under the root would
    // be a second, competing place for it.
    EXPECT_EQ(root->GetLeaf(CString("ViewPoint")), nullptr);
    const CNode* settings = root->GetChild(CString("Settings"));
    ASSERT_NE(settings, nullptr);
    // An exact count, so a setting added to or dropped from the written format fails here and has
    // to be changed on purpose.
    EXPECT_EQ(settings->GetLeafCount(), 15);
    // The view point has six decimals and a colon between x and y, whereas "Coord" below has a
    // comma inside a point, a colon between points and no trailing zeros.
    EXPECT_EQ(settings->GetLeaf(CString("ViewPoint"))->GetValue(), "1500.500000:-20.000000");

    // System 0 has no entity: no "Nets"; system 1 writes both nets.
    const CNode* systems = root->GetChild(CString("Systems"));
    // Both systems are written even when one is empty, since a system is recognised by its
    // position.
    ASSERT_EQ(systems->GetChildCount(), 2);
    EXPECT_EQ(systems->GetChild(0)->GetChild(CString("Nets")), nullptr);
    const CNode* nets = systems->GetChild(1)->GetChild(CString("Nets"));
    ASSERT_NE(nets, nullptr);
    ASSERT_EQ(nets->GetChildCount(), 2);
    // The empty net is still written as a node without children. Without it the emergency net
    // would move from position 0 to 1's neighbour and be read into the wrong slot.
    EXPECT_EQ(nets->GetChild(0)->GetChildCount(), 0);
    const CNode* emergency = nets->GetChild(1);
    ASSERT_EQ(emergency->GetChildCount(), 2); // the T-piece and the short pipe are left out
    EXPECT_EQ(emergency->GetChild(0)->GetLeaf(CString("Coord"))->GetValue(),
              "0,0:2500.25,0:2500.25,4000");
    EXPECT_NE(dgTestPath(emergency->GetChild(1), {"Data", "xData"}), nullptr);

    const CNode* roof = dgTestPath(root.get(), {"Roofs", "Roof"});
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->GetLeaf(CString("Heights"))->GetValue(),
              "3000.000000:0.000000:0.000000:0.000000:0.000000:0.000000:500.000000");

    // An empty contour is an empty text and reads back as no point.
    CDgFiler bare;
    // The roof has no points at all, which is the edge case for splitting the coordinate text: an
    // empty text must not turn into one point at 0,0.
    bare.roofs.resize(1);
    std::unique_ptr<CNode> bareRoot(bare.write());
    EXPECT_EQ(dgTestPath(bareRoot.get(), {"Roofs", "Roof"})->GetLeaf(CString("Coord"))->GetValue(),
              "");
    CDgFiler back;
    // read() gets a plain pointer, and bareRoot goes on owning the tree.
    ASSERT_TRUE(back.read(bareRoot.get()));
    ASSERT_EQ(back.roofs.size(), 1u);
    EXPECT_TRUE(back.roofs[0].coord.empty());
    EXPECT_TRUE(back.systems[0].isEmpty());
}

// Compares a document with what fillDgFilerSample put in, less the two entities that are not
// written. A failed ASSERT leaves just this helper, so the calling test carries on after it.
void expectDgSampleRead(const CDgFiler& doc)
{
    EXPECT_EQ(doc.fileVersion, 2);
    EXPECT_EQ(doc.settings.gridStep, 250);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.x, 1500.5);
    EXPECT_DOUBLE_EQ(doc.settings.regenspende, 280.0);
    const DG::tNet& net = doc.systems[1].nets[1];
    // Two of the four entities in the sample are written, the pipe first and the drain second, and
    // the indices below rely on that order.
    ASSERT_EQ(net.entities.size(), 2u);
    const DG::tPipeline* pipe = DG::asPipeline(net.entities[0].get());
    ASSERT_NE(pipe, nullptr);
    ASSERT_EQ(pipe->coord.size(), 3u);
    EXPECT_DOUBLE_EQ(pipe->coord[2].y, 4000);
    EXPECT_DOUBLE_EQ(pipe->coord[1].x, 2500.25);
    const DG::tSymbol* drain = DG::asSymbol(net.entities[1].get());
    ASSERT_NE(drain, nullptr);
    EXPECT_EQ(drain->displayName, "Ablauf: DN 70");
    const auto* payload = dynamic_cast<const DG::tRoofDrain*>(drain->data.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_DOUBLE_EQ(payload->volumenstrom, 2.25);
    ASSERT_EQ(payload->xData.GetCount(), 3);
    // std::get throws when the item holds another type, so this line checks that a 1000 item came
    // back as text, and the next that a 1040 item came back as a double.
    EXPECT_EQ(std::get<std::string>(payload->xData.Items()[1].value), "Hersteller: A");
    EXPECT_DOUBLE_EQ(std::get<double>(payload->xData.Items()[2].value), 4.5);
    ASSERT_EQ(doc.roofs.size(), 1u);
    EXPECT_EQ(doc.roofs[0].name, "Dach Nord");
    EXPECT_EQ(doc.roofs[0].coord.size(), 4u);
    EXPECT_DOUBLE_EQ(doc.roofs[0].heights[0], 3000);
    // This height was never set by the sample, so it shows that a default value survives the round
    // trip too.
    EXPECT_DOUBLE_EQ(doc.roofs[0].heights[6], 500);
}

// Sends the sample through a file and through a text, and holds both results against the same
// expectations.
TEST(DgFiler, FileAndTextRoundTrip)
{
    CDgFiler doc;
    fillDgFilerSample(doc);
    const auto path = std::filesystem::temp_directory_path() / "tvx-dgfiler-test.drainage";
    ASSERT_TRUE(doc.writeToFile(CString(path.string())));
    CDgFiler fromFile;
    ASSERT_TRUE(fromFile.readFromFile(CString(path.string())));
    expectDgSampleRead(fromFile);
    std::filesystem::remove(path);

    CString text;
    doc.writeToString(text);
    CDgFiler fromText;
    ASSERT_TRUE(fromText.readFromString(text));
    expectDgSampleRead(fromText);
    // Writing the read document again must give the same text character for character, which fixes
    // the order of the leaves and the formatting of the numbers as well as the values.
    CString again;
    fromText.writeToString(again);
    EXPECT_EQ(again, text);
}

// Reads several bad inputs over a filled document and checks that none of them changes it, not
// even partly.
TEST(DgFiler, RefusedInputLeavesTheOpenDocumentAsItWas)
{
    CDgFiler doc;
    fillDgFilerSample(doc);
    CString text;
    doc.writeToString(text);

    CString newer = text;
    const std::string s = newer.str();
    const auto at = s.find("Version#i=2");
    ASSERT_NE(at, std::string::npos);
    // The 11 is the length of "Version#i=2", so the tail starts right after the old digit and
    // nothing but the version changes.
    newer = CString(s.substr(0, at) + "Version#i=3" + s.substr(at + 11));

    const std::string truncated = s.substr(0, s.size() / 2);
    const struct {
        // A message is expected for the newer version alone; input that is not a complete tree is
        // refused with lastErrorText empty.
        const char* what;
        CString input;
        bool message;
    } cases[] = {
        {"newer version", newer, true},
        {"truncated", CString(truncated), false},
        {"not a tree", CString("<Root>\n\tVersion#i=2\n</Other>\n"), false},
        {"empty", CString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDgFiler live;
        fillDgFilerSample(live);
        // Marks the document as changed, so that a read which resets the flag before it fails
        // would be noticed.
        live.modified = 1;
        EXPECT_FALSE(live.readFromString(c.input));
        // lastErrorText is shared by all documents. The first case fills it, so the second passes
        // only if the text has been cleared in between.
        EXPECT_EQ(CDgFiler::lastErrorText.IsEmpty(), !c.message);
        EXPECT_EQ(live.modified, 1);
        // Four entities, including the two that are never written, show that the original objects
        // are still there and were not rebuilt from a text.
        EXPECT_EQ(live.systems[1].nets[1].entities.size(), 4u);
        EXPECT_EQ(live.roofs.size(), 1u);
    }
    // The message is looked up after the temporary document is gone, which works because the text
    // belongs to the class and not to the object.
    EXPECT_EQ(CDgFiler().readFromString(newer), false);
    EXPECT_EQ(CDgFiler::lastErrorText,
              "Dieses Schema wurde mit einer höheren Programmversion erstellt.");

    const auto path = std::filesystem::temp_directory_path() / "tvx-dgfiler-broken.drainage";
    // The temporary stream is destroyed at the end of this statement, which closes the file and
    // flushes it before it is read below.
    std::ofstream(path) << truncated;
    CDgFiler live;
    fillDgFilerSample(live);
    EXPECT_FALSE(live.readFromFile(CString(path.string())));
    EXPECT_FALSE(live.readFromFile(CString((path.string() + ".missing"))));
    EXPECT_EQ(live.roofs.size(), 1u);
    std::filesystem::remove(path);
}

// Stores the document in a drawing, saves and reopens that drawing, and reads the document from
// the reopened one.
TEST(DgFiler, DrawingVariableSurvivesSavingTheDrawing)
{
    host::db::Database db;
    {
        // The document and its store end with this block, so what is read later can come from
        // nothing but the database.
        CDgFiler doc;
        fillDgFilerSample(doc);
        TARVEXVARS store(&db);
        ASSERT_TRUE(doc.saveToDrawing(store));
    }
    win::test::TempDir dir;
    auto reopened = host::dxf::test::saveAndReopen(db, dir.path() / "drainage.dxf");
    ASSERT_TRUE(reopened);
    TARVEXVARS store(reopened.get());
    CDgFiler back;
    ASSERT_TRUE(back.loadFromDrawing(store));
    expectDgSampleRead(back);

    // A drawing without a drainage net leaves the open document alone.
    host::db::Database empty;
    // At this point "back" holds the sample, so a failed load that cleared the document first
    // would show in the roof count.
    TARVEXVARS emptyStore(&empty);
    EXPECT_FALSE(back.loadFromDrawing(emptyStore));
    EXPECT_EQ(back.roofs.size(), 1u);
}

TEST(DgFiler, VersionRuleAndForeignTrees)
{
    // No "Version": the current format without legacy steps; the legacy "Nets" is ignored.
    CNode plain(CString("Root"));
    plain.AddChild(CString("Settings"))->AddLeaf(CString("GridStep"), 300);
    // The pipe below is complete, with two points, so an empty system 0 after reading means that
    // the legacy branch was passed over, not that the pipe was unfit.
    CNode* legacyNet = plain.AddChild(CString("Nets"))->AddChild(CString("Net"));
    CNode* e = legacyNet->AddChild(CString("Entity"));
    e->AddLeaf(CString("EntityType"), 2);
    e->AddLeaf(CString("PipeType"), 1);
    e->AddLeaf(CString("Coord"), CString("0,0:1,1"));
    CDgFiler doc;
    // The tree has no leaf for this value. It is set beforehand to show that reading a tree
    // without the leaf keeps it.
    doc.actNetType = 1;
    ASSERT_TRUE(doc.read(&plain));
    EXPECT_EQ(doc.fileVersion, 0);
    EXPECT_EQ(doc.settings.gridStep, 300);
    EXPECT_TRUE(doc.systems[0].isEmpty());
    EXPECT_EQ(doc.actNetType, 1);

    // A tree with another root name is not refused: it reads as an empty document and the call
    // returns true. Only the null tree gives false.
    CNode foreign(CString("KLDaten"));
    foreign.AddLeaf(CString("DATAVERSION"), 1);
    EXPECT_TRUE(doc.read(&foreign));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(doc.read(nullptr));
}

// Version 1 has a single net directly below the root and one "Roof" node; they are read into
// systems[0].nets[0] and into the first roof.
TEST(DgFiler, LegacyVersionOneReadsTheSingleNetAndRoof)
{
    CNode root(CString("Root"));
    root.AddLeaf(CString("Version"), 1);
    CNode* settings = root.AddChild(CString("Settings"));
    settings->AddLeaf(CString("GridStep"), 200);
    // The roof node below carries no name, so this one becomes the name of the roof.
    settings->AddLeaf(CString("Name"), CString("Altdach"));
    // Differs from the 70 in the roof node on purpose, so that the result shows which of the two
    // was used.
    settings->AddLeaf(CString("StorageLevel"), 55.0);
    CNode* net = root.AddChild(CString("Nets"))->AddChild(CString("Net"));
    CNode* e = net->AddChild(CString("Entity"));
    e->AddLeaf(CString("EntityType"), 1);
    // The stored type is 0, yet the drain must come back as kRoofDrainSymbol, so the result cannot
    // have been copied from this leaf.
    e->AddLeaf(CString("SymbolType"), 0);
    e->AddLeaf(CString("BlockName"), CString("DACHABLAUF_ALT"));
    e->AddLeaf(CString("Pos"), CString("100.0:200.0"));
    net->AddChild(CString("Entity"))->AddLeaf(CString("EntityType"), 4); // skipped
    net->AddChild(CString("Entity"));                                    // no type: skipped
    CNode* roof = root.AddChild(CString("Roof"));
    // Split at the colons this gives "0,0", "5000,0", an empty item and "5000,5000". The empty
    // item counts as a point, so the last corner is at index 3 and not 2.
    roof->AddLeaf(CString("Coord"), CString("0,0:5000,0::5000,5000"));
    roof->AddLeaf(CString("StorageLevel"), 70.0);

    CDgFiler doc;
    ASSERT_TRUE(doc.read(&root));
    EXPECT_EQ(doc.fileVersion, 1);
    EXPECT_EQ(doc.settings.gridStep, 200);
    const DG::tNet& n = doc.systems[0].nets[0];
    ASSERT_EQ(n.entities.size(), 1u);
    const DG::tSymbol* drain = DG::asSymbol(n.entities[0].get());
    ASSERT_NE(drain, nullptr);
    EXPECT_EQ(drain->symbolType, DG::kRoofDrainSymbol); // from its block name
    EXPECT_DOUBLE_EQ(drain->pos.y, 200.0);
    ASSERT_EQ(doc.roofs.size(), 1u);
    EXPECT_EQ(doc.roofs[0].name, "Altdach");
    EXPECT_DOUBLE_EQ(doc.roofs[0].storageLevel, 70.0); // the "Roof" node wins
    // Consecutive separators give an empty item: four points.
    ASSERT_EQ(doc.roofs[0].coord.size(), 4u);
    EXPECT_DOUBLE_EQ(doc.roofs[0].coord[3].x, 5000);
}

// Covers a surplus system in the tree, and roof drain texts that were split over two leaves.
TEST(DgFiler, ThirdSystemIgnoredAndDrainTextJoined)
{
    CDgFiler doc;
    // Starts from the tree of an empty document, which already has a current version and two
    // systems without nets.
    std::unique_ptr<CNode> root(doc.write());
    CNode* systems = root->GetChild(CString("Systems"));
    // A drainage type of 7 refuses the document when it stands in one of the two real systems, so
    // a successful read shows that the third is not even checked.
    systems->AddChild(CString("System"))->AddLeaf(CString("DrainageType"), 7);
    CNode* second = systems->GetChild(1);
    CNode* net = second->AddChild(CString("Nets"))->AddChild(CString("Net"));
    CNode* e = net->AddChild(CString("Entity"));
    e->AddLeaf(CString("EntityType"), 1);
    e->AddLeaf(CString("SymbolType"), 0);
    e->AddLeaf(CString("BlockName"), CString("DACHABLAUF_SPLIT"));
    CNode* x = e->AddChild(CString("Data"))->AddChild(CString("xData"));
    // A full first piece of 127 characters and a tail of 40 are joined into one text of 167.
    const std::string first(127, 'a');
    const std::string tail(40, 'b');
    x->AddLeaf(CString("1001"), CString("TARVEX_DRE"));
    // The application name takes index 0, so text "t1" is at index 1 and "t7" at index 7. The two
    // pieces follow at 8 and 9.
    for (int i = 1; i < 8; ++i)
        x->AddLeaf(CString("1000"), CString("t" + std::to_string(i)));
    x->AddLeaf(CString("1000"), CString(first));
    x->AddLeaf(CString("1000"), CString(tail));
    ASSERT_TRUE(doc.read(root.get()));
    EXPECT_EQ(doc.systems[1].drainageType, 1);
    const DG::tSymbol* drain = DG::asSymbol(doc.systems[1].nets[0].entities.at(0).get());
    ASSERT_NE(drain, nullptr);
    const auto* payload = dynamic_cast<const DG::tRoofDrain*>(drain->data.get());
    ASSERT_NE(payload, nullptr);
    // Ten leaves give nine items, because the last two became one at index 8.
    ASSERT_EQ(payload->xData.GetCount(), 9);
    EXPECT_EQ(std::get<std::string>(payload->xData.Items()[8].value).size(), 167u);
    // The texts are found by position: the installation text is item 5, the raising text item 7
    // and the manufacturer key item 2. Joining must therefore not shift the items in front.
    CString installation, raising;
    payload->getTexts(installation, raising);
    EXPECT_EQ(installation, "t5");
    EXPECT_EQ(raising, "t7");
    EXPECT_EQ(payload->getManufacturerKey(), "t2");

    // A second text one character longer than the old split allowed stays apart.
    x->GetLeaf(9)->SetValue(CString(std::string(80, 'b')));
    ASSERT_TRUE(doc.read(root.get()));
    const auto* kept = dynamic_cast<const DG::tRoofDrain*>(
        DG::asSymbol(doc.systems[1].nets[0].entities.at(0).get())->data.get());
    EXPECT_EQ(kept->xData.GetCount(), 10);
}

// The sample's text with its first "from" replaced by "to"; empty when "from" is not in it.
std::string replacedOnce(const std::string& text, const char* from, const char* to)
{
    // Takes the first match, so "from" has to include enough of the value to hit the intended
    // leaf: "DrainageType#i=1" passes over "ActDrainageType#i=0" and finds the type of system 1.
    const auto at = text.find(from);
    if (at == std::string::npos)
        return {};
    return text.substr(0, at) + to + text.substr(at + std::strlen(from));
}

// A document read over the sample is refused with a message naming the value, and the sample
// stays as it was written.
void expectRefusedNaming(CDgFiler& live, const std::string& bad, const char* named,
                         const CString& good)
{
    EXPECT_FALSE(live.readFromString(CString(bad)));
    EXPECT_NE(CDgFiler::lastErrorText.str().find(named), std::string::npos)
        << CDgFiler::lastErrorText.str();
    // The comparison is by written text, so "live" must have been filled by fillDgFilerSample and
    // "good" must be the text of that same sample.
    CString after;
    live.writeToString(after);
    EXPECT_EQ(after, good);
}

} // namespace

TEST(DgFiler, NumbersTheCanvasCannotUseRefuseTheDocumentNamingTheLeaf)
{
    CDgFiler sample;
    fillDgFilerSample(sample);
    CString good;
    sample.writeToString(good);
    const std::string text = good.str();
    // Each case replaces the first "from" of the sample's text with "to".
    const struct {
        const char* from;
        const char* to;
        // The message gives the leaf without its type mark: "ZoomScale#d=0" in the text is named
        // as "ZoomScale=".
        const char* named;
    } cases[] = {
        {"Coord=0,0:2500.25,0", "Coord=0,0:nan,0", "Coord="},
        {"Coord=0,0:2500.25,0", "Coord=0,0:1e300,0", "Coord="},
        {"Heights=3000.000000", "Heights=inf", "Heights=inf"},
        {"ZoomScale#d=0.1", "ZoomScale#d=1e300", "ZoomScale="},
        {"ZoomScale#d=0.1", "ZoomScale#d=0", "ZoomScale="},
        {"ViewPoint=1500.500000:-20.000000", "ViewPoint=1500.500000:-2e10", "ViewPoint="},
        {"Regenspende#d=280", "Regenspende#d=-1e11", "Regenspende="},
    };
    const auto path = std::filesystem::temp_directory_path() / "tvx-dgfiler-numbers.drainage";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string bad = replacedOnce(text, c.from, c.to);
        // An empty result means that the sample's text no longer contains "from"; without this
        // check the case would go on with an empty input and test something else.
        ASSERT_FALSE(bad.empty()) << text;
        CDgFiler live;
        fillDgFilerSample(live);
        live.modified = 1;
        expectRefusedNaming(live, bad, c.named, good);
        EXPECT_EQ(live.modified, 1);

        // Truncating matters because the cases share one file and their texts differ in length.
        std::ofstream(path, std::ios::trunc) << bad;
        EXPECT_FALSE(live.readFromFile(CString(path.string())));
        // Position 0 means that the message starts with the path when the document came from a
        // file.
        EXPECT_EQ(CDgFiler::lastErrorText.Find(path.string().c_str()), 0);
    }
    std::filesystem::remove(path);
}

// Whole numbers no tool writes and none can use: a negative version or grid step, types outside
// their kinds. Each refuses the document, naming the value, and leaves the open one as it was.
TEST(DgFiler, ValuesOutsideTheirRangesRefuseTheDocumentNamingTheValue)
{
    CDgFiler sample;
    fillDgFilerSample(sample);
    CString good;
    sample.writeToString(good);
    const std::string text = good.str();
    const struct {
        const char* from;
        const char* to;
        // Here the refused value is part of the expected name, so the message has to repeat it
        // unchanged, even at the limits of a 32-bit integer.
        const char* named;
    } cases[] = {
        {"Version#i=2", "Version#i=-2147483648", "Version=-2147483648"},
        {"GridStep#i=250", "GridStep#i=-2147483648", "GridStep=-2147483648"},
        {"ActDrainageType#i=0", "ActDrainageType#i=2", "ActDrainageType=2"},
        {"ActNetType#i=0", "ActNetType#i=-1", "ActNetType=-1"},
        {"DrainageType#i=1", "DrainageType#i=7", "DrainageType=7"},
        {"NetType#i=1", "NetType#i=2147483647", "NetType=2147483647"},
        {"PipeType#i=2", "PipeType#i=4", "PipeType=4"},
        {"SymbolType#i=10", "SymbolType#i=-10", "SymbolType=-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string bad = replacedOnce(text, c.from, c.to);
        ASSERT_FALSE(bad.empty()) << text;
        CDgFiler live;
        fillDgFilerSample(live);
        expectRefusedNaming(live, bad, c.named, good);
    }
    // The edges of each range read.
    for (const auto& [from, to] :
         {std::pair{"PipeType#i=2", "PipeType#i=0"}, std::pair{"SymbolType#i=10", "SymbolType#i=0"},
          std::pair{"GridStep#i=250", "GridStep#i=0"}, std::pair{"1040=4.5", "1070=-32768"},
          std::pair{"1040=4.5", "1071=2147483647"}}) {
        SCOPED_TRACE(to);
        // Zero is taken for the pipe type, the symbol type and the grid step, while the negative
        // values above are refused. -32768 is the lowest 16-bit and 2147483647 the highest 32-bit
        // number.
        const std::string edge = replacedOnce(text, from, to);
        ASSERT_FALSE(edge.empty());
        CDgFiler doc;
        EXPECT_TRUE(doc.readFromString(CString(edge))) << CDgFiler::lastErrorText.str();
    }
}

// A roof drain's payload always reads: extended data that no drawing can hold, data another tool
// stored as a count and items, or a flow that is no number leave that part out; the document is
// read, its other values with it, and the message names the count and the first left out.
TEST(DgFiler, ARoofDrainsPayloadThatDoesNotLoadIsLeftOutAndNamed)
{
    CDgFiler sample;
    fillDgFilerSample(sample);
    CString good;
    sample.writeToString(good);
    const std::string text = good.str();
    const struct {
        const char* from;
        const char* to;
        const char* named;
        // True when the extended data is the bad part: the flow then stays 2.25 and the items are
        // gone. False when the flow is bad: it falls back to 0 and the three items stay.
        bool flowKept;
    } cases[] = {
        {"1040=4.5", "2147483647=4.5", "2147483647=4.5", true},
        {"1040=4.5", "1070=2147483647", "1070=2147483647", true},
        {"1040=4.5", "1071=1e12", "1071=1e12", true},
        {"1040=4.5", "1040=1e300", "1040=1e300", true},
        {"1001=TARVEX_DRE", "Count#i=3", "Count=3", true},
        {"Volumenstrom#d=2.25", "Volumenstrom#d=2e10", "Volumenstrom=2e10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string changed = replacedOnce(text, c.from, c.to);
        ASSERT_FALSE(changed.empty()) << text;
        CDgFiler doc;
        ASSERT_TRUE(doc.readFromString(CString(changed))) << CDgFiler::lastErrorText.str();
        // The whole sentence is compared, so both the count of 1 and the name of the first value
        // left out are fixed.
        EXPECT_EQ(CDgFiler::lastLeftOut.str(),
                  std::string("Von 1 Dachabläufen wurden nicht lesbare Daten ausgelassen "
                              "(zuerst: ") +
                      c.named + ").");
        const DG::tNet& net = doc.systems[1].nets[1];
        const DG::tSymbol* drain = nullptr;
        // Looks for the drain by kind, not by index; the net has one symbol, so the last match is
        // the only one.
        for (const auto& entity : net.entities)
            if (const DG::tSymbol* symbol = DG::asSymbol(entity.get()))
                drain = symbol;
        ASSERT_NE(drain, nullptr);
        EXPECT_EQ(drain->displayName, "Ablauf: DN 70");
        const auto* payload = dynamic_cast<const DG::tRoofDrain*>(drain->data.get());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->xData.GetCount(), c.flowKept ? 0 : 3);
        EXPECT_DOUBLE_EQ(payload->volumenstrom, c.flowKept ? 2.25 : 0.0);
    }
    // A document that loads whole leaves nothing to say.
    CDgFiler doc;
    // The loop above ended with a message in the shared lastLeftOut, so it is empty here only if a
    // read without omissions clears it.
    ASSERT_TRUE(doc.readFromString(good));
    EXPECT_TRUE(CDgFiler::lastLeftOut.IsEmpty());
}

// A tree the base library's reader refuses, nested too deep for it: the reader's reason is kept
// for the message, the document stays as it was.
TEST(DgFiler, ATreeTheReaderRefusesKeepsItsReason)
{
    // Builds 5000 nodes, each inside the one before, and closes them all, so the depth is the only
    // thing wrong with the text.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<N>\n";
    for (int i = 0; i < 5000; ++i)
        deep += "</N>\n";
    CNode* none = nullptr;
    // Starts as success, so the failure checked below must have been put there by the reader.
    tvx::Status said = tvx::success();
    ASSERT_FALSE(TreeItems::ReadFromString(CString(deep), none, 0, &said));
    ASSERT_FALSE(said);
    // The wording is taken from the reader itself, so the test does not depend on the base
    // library's exact text.
    const std::string reason = said.error().message;

    const auto path = std::filesystem::temp_directory_path() / "tvx-dgfiler-deep.drainage";
    std::ofstream(path, std::ios::trunc) << deep;
    CDgFiler live;
    fillDgFilerSample(live);
    EXPECT_FALSE(live.readFromFile(CString(path.string())));
    EXPECT_TRUE(CDgFiler::lastErrorText.IsEmpty()) << "no version or value was refused";
    EXPECT_EQ(CDgFiler::lastReadReason.Find(path.string().c_str()), 0)
        << CDgFiler::lastReadReason.str();
    EXPECT_NE(CDgFiler::lastReadReason.str().find(reason), std::string::npos)
        << CDgFiler::lastReadReason.str();
    EXPECT_FALSE(live.readFromString(CString(deep)));
    // A text has no path to name, so the reason stands alone here, while the file variant above
    // puts the path in front of it.
    EXPECT_EQ(CDgFiler::lastReadReason.str(), reason);
    EXPECT_EQ(live.roofs.size(), 1u);
    std::filesystem::remove(path);

    // A tree that reads clears the reason.
    CString good;
    live.writeToString(good);
    EXPECT_TRUE(CDgFiler().readFromString(good));
    EXPECT_TRUE(CDgFiler::lastReadReason.IsEmpty());
}

// Tries the limits for points per line, points in all, entities and roofs, with a document at the
// limit for the two point rules and one beyond it for all of them.
TEST(DgFiler, CountsBeyondWhatADocumentHoldsRefuseItNamingWhatIsTooLarge)
{
    const auto line = [](std::size_t points) {
        DG::PointList coord;
        // The points zigzag through (0,0), (1,1), (2,0), (3,1), so no two neighbours are equal.
        for (std::size_t i = 0; i < points; ++i)
            coord.emplace_back(static_cast<double>(i), static_cast<double>(i % 2));
        return coord;
    };
    const auto pipes = [&](std::size_t count, std::size_t points) {
        CDgFiler doc;
        for (std::size_t i = 0; i < count; ++i) {
            DG::tPipeline* pipe = doc.systems[0].nets[0].addPipeline();
            pipe->pipeType = DG::kCollectingPipe;
            pipe->coord = line(points);
        }
        return doc;
    };
    CDgFiler symbols;
    // The "<=" makes one symbol more than the limit. They alternate between two nets, about 2500
    // in each, so the refusal shows that the limit applies to the document and not to a net.
    for (std::size_t i = 0; i <= DG::kMaxDrainageEntities; ++i) {
        DG::tSymbol* drain = symbols.systems[1].nets[i % 2].addSymbol();
        drain->symbolType = DG::kRoofDrainSymbol;
        drain->blockName = "DACHABLAUF_X";
        drain->pos = {static_cast<double>(i), 0};
    }
    CDgFiler roofs;
    roofs.roofs.resize(DG::kMaxDrainageRoofs + 1);
    CDgFiler outline;
    outline.roofs.resize(1);
    outline.roofs[0].coord = line(DG::kMaxDrainageLinePoints + 1);
    const struct {
        const char* what;
        // The pipes show the two point limits apart: 20 pipes of 1000 points make exactly 20000
        // and are taken, while 21 make 21000 and are refused although no single pipe is too long.
        CDgFiler doc;
        const char* message; // none: taken
    } cases[] = {
        {"a pipe of the most points", pipes(1, DG::kMaxDrainageLinePoints), nullptr},
        {"a pipe of one point more", pipes(1, DG::kMaxDrainageLinePoints + 1),
         "Die Dachentwässerung enthält mehr als 1000 Punkte in einer Leitung oder Dachfläche."},
        {"a roof outline of one point more", std::move(outline),
         "Die Dachentwässerung enthält mehr als 1000 Punkte in einer Leitung oder Dachfläche."},
        {"pipes of the most points in all", pipes(20, 1000), nullptr},
        {"pipes of more points in all", pipes(21, 1000),
         "Die Dachentwässerung enthält mehr als 20000 Punkte."},
        {"one symbol more", std::move(symbols),
         "Die Dachentwässerung enthält mehr als 5000 Leitungen und Symbole."},
        {"one roof more", std::move(roofs),
         "Die Dachentwässerung enthält mehr als 500 Dachflächen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CString text;
        // Writing does not apply the limits, which is what lets the test produce a text that the
        // reader has to refuse.
        c.doc.writeToString(text);
        CDgFiler live;
        fillDgFilerSample(live);
        CString before;
        live.writeToString(before);
        EXPECT_EQ(live.readFromString(text), c.message == nullptr);
        // A document that is taken must leave the shared message empty, also after a case that was
        // refused.
        EXPECT_EQ(CDgFiler::lastErrorText, CString(c.message ? c.message : ""));
        if (c.message) {
            CString after;
            live.writeToString(after);
            EXPECT_EQ(after, before);
        }
    }
}

// A net can hold entities in memory and still have nothing to write. Such a system has to be saved
// like an empty one, or the text would change on the next save.
TEST(DgFiler, ASystemOfEntitiesNeverWrittenSavesAsEmptyAndTheTextStaysOnItsNextSave)
{
    CDgFiler doc;
    DG::tNet& net = doc.systems[0].nets[0];
    net.addEntity(DG::kTPeace);
    // One point is too short for a pipe to be written, just like the pipe without points in the
    // sample.
    net.addPipeline()->coord = {{0, 0}};
    CString once;
    doc.writeToString(once);
    std::unique_ptr<CNode> root(doc.write());
    // Whether "Nets" appears is thus decided by what would be written, not by the number of
    // entities in memory.
    EXPECT_EQ(dgTestPath(root.get(), {"Systems", "System", "Nets"}), nullptr);
    CDgFiler back;
    ASSERT_TRUE(back.readFromString(once));
    CString twice;
    // The read document has lost both entities, so equal texts show that they had left no trace in
    // the first one.
    back.writeToString(twice);
    EXPECT_EQ(twice, once);
}
