// Symbol blocks and labels of the scheme drawing: the explode of symbol blocks into connection
// lines, radiators measured, consumer labels placed and squeezed, composite symbols linked,
// section colours and the combination question.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"
#include "plantools/SchemeGenerator/drawing/SgEquipmentLabels.h"
#include "plantools/SchemeGenerator/drawing/SgRadiatorDraw.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/Text.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/SgFrameworkSetup.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

// Each test gets a fresh settings store over the fixture's database and a sanitary scheme with one
// storey and one strand, so symbol positions starting {0, 0, ...} exist from the start. In a
// position the third number is the side (1 is right) and the fourth the slot, counted from 0. The
// tests call the drawing's single steps directly and read the results from the symbol's drawState
// or from model space.
class SgBlocksTest : public HostFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the store below is built on the database that db() hands
        // out.
        HostFixture::SetUp();
        m_store = std::make_unique<TARVEXVARS>(&db());
        // settingsStore() gives access to a pointer shared by the whole process, so the old value
        // is kept and put back in TearDown. The pointer owns nothing: m_store has to live as long
        // as it is set there.
        m_previousStore = plantools::app::settingsStore();
        plantools::app::settingsStore() = m_store.get();
        m_doc.newScheme(CSgFiler::kSanitary);
        m_doc.insertStorey(0);
        m_doc.insertStrang(0);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the shared pointer is turned away before the store it
        // points to is destroyed, and the store goes before the base fixture takes down the
        // database it was built on.
        plantools::app::settingsStore() = m_previousStore;
        m_store.reset();
        HostFixture::TearDown();
    }

    // A block definition of the given parts, inserted at `at`; the insert's id.
    ObjectId insertBlock(const char* name, std::vector<std::unique_ptr<host::db::Entity>> parts,
                         const Point3d& at = Point3d())
    {
        // The definition takes over the parts and must exist before the insert, which finds it by
        // name alone. Block names are therefore shared within a test: a second call needs a name
        // of its own.
        defineBlock(name, std::move(parts));
        return TarvexInsert(name, at);
    }

    // The result is held as a plain Entity so that lines, attributes and nested inserts can go
    // into one parts list. Lines land on layer "0" unless a layer is named, which matters to the
    // tests that recognise connections by layer.
    static std::unique_ptr<host::db::Entity> line(Point3d a, Point3d b,
                                                  const std::string& layer = "0")
    {
        auto entity = std::make_unique<host::db::Line>(a, b);
        entity->setLayer(layer);
        return entity;
    }

    // The default text is empty and the tag also fills the argument after it. What counts here is
    // the tag and the place, by which exploding a block recognises a connection.
    static std::unique_ptr<host::db::Entity> attdef(Point3d at, const char* tag)
    {
        return std::make_unique<host::db::AttributeDefinition>(at, "", tag, tag, 10.0);
    }

    std::unique_ptr<TARVEXVARS> m_store;
    TARVEXVARS* m_previousStore = nullptr;
    CSgFiler m_doc;
};

// Collects entities into a block's content in the order given. The list holds pointers to the
// callers' variables because the elements of an initializer_list are const and a unique_ptr cannot
// be moved out of them. Each variable passed in is empty afterwards.
std::vector<std::unique_ptr<host::db::Entity>>
parts(std::initializer_list<std::unique_ptr<host::db::Entity>*> list)
{
    std::vector<std::unique_ptr<host::db::Entity>> out;
    for (auto* p : list)
        out.push_back(std::move(*p));
    return out;
}

} // namespace

// An attribute such as VL1 marks a connection point, and the line ending exactly there is taken as
// its pipe. Slot 3 of the record is the flow and slot 4 the return. The case with a line and the
// case without one are covered in the same block.
TEST_F(SgBlocksTest, ConnectionAttributesNameTheirLinesWhenExploded)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // Flow ends at a line; the return attribute has none at its place and stays.
    auto flowLine = line({-50, 0, 0}, {-50, -100, 0});
    // This is the end point of flowLine. The two have to coincide for the line to be found.
    auto flow = attdef({-50, -100, 0}, "VL1");
    auto back = attdef({50, -100, 0}, "RL1");
    auto body = line({-100, 0, 0}, {100, 0, 0});
    const ObjectId ref =
        insertBlock("HK_TEST", parts({&body, &flowLine, &flow, &back}), Point3d(1000, 500, 0));
    SgDraw::tHeaterConn connection;
    ObjectId nested;
    // The result is 1 when the reference was exploded. The nested id stays null because this block
    // holds no insert of another block.
    ASSERT_EQ(drawing->explodeSymbolBlock(ref, connection, nested), 1);
    EXPECT_TRUE(nested.isNull());
    ASSERT_FALSE(connection.lines[3].isNull());
    host::db::ObjectPtr<host::db::Line> taken(connection.lines[3]);
    ASSERT_TRUE(taken);
    // Block coordinates are moved by the insertion point: (-50, -100) in a block inserted at
    // (1000, 500) becomes (950, 400).
    EXPECT_EQ(taken->end(), Point3d(950, 400, 0));
    EXPECT_EQ(connection.points[3], Point3d(950, 400, 0));
    EXPECT_TRUE(connection.lines[4].isNull()) << "no line at the return attribute";
    EXPECT_EQ(connection.points[4], Point3d());
    // The connection numbers of getConnLine are not the slot numbers: connection 1 is the flow,
    // which lies in slot 3.
    EXPECT_EQ(connection.getConnLine(1), connection.lines[3]);
    // The flow attribute went, the return attribute and both lines stay in the entity list.
    EXPECT_EQ(connection.ids.size(), 3u);
    // Exploding a reference yields attribute definitions, not attributes, so those are counted.
    // Four parts went in and the used VL1 was taken out, which leaves the two lines and RL1.
    int definitions = 0;
    for (const ObjectId& id : connection.ids)
        if (host::db::ObjectPtr<host::db::AttributeDefinition> d(id); d) {
            ++definitions;
            EXPECT_EQ(d->tag(), "RL1");
        }
    EXPECT_EQ(definitions, 1);

    // A reference that cannot be exploded leaves the record empty.
    SgDraw::tHeaterConn none;
    // A null reference is answered with 0 and not with a failure further on, so a caller can tell
    // an undrawn symbol by the result.
    EXPECT_EQ(drawing->explodeSymbolBlock(ObjectId(), none, nested), 0);
    EXPECT_TRUE(none.ids.empty());
}

// Without attributes a line counts as a connection when two things hold: it lies on the pipe layer
// of a medium and it ends at the top or bottom edge of the block. The parts below include a line
// that fails each condition.
TEST_F(SgBlocksTest, BlocksWithoutAttributesTakeTheirLinesFromThePipeLayers)
{
    // The layer names below are looked up in this framework. An ASSERT that fails inside a helper
    // returns from the helper only, hence the check for a fatal failure after the call.
    defineSchemeFramework();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* medium : {"TWK", "TWW"})
        ASSERT_TRUE(
            FrameworkHelpers::appendMedium(medium, medium, medium, 3, -1, "Continuous").ok());
    const CString trade = m_doc.getTradeKey();
    // These are the names of the drawing's real pipe layers for cold and warm water. The block's
    // lines are put on them so that the explode can tell the media apart.
    const CString cold = FrameworkHelpers::GetLayerNameFor(trade, "ZEICHNEN", "TWK", true);
    const CString warm = FrameworkHelpers::GetLayerNameFor(trade, "ZEICHNEN", "TWW", true);
    ASSERT_FALSE(cold.IsEmpty());
    ASSERT_FALSE(warm.IsEmpty());

    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // Cold water leaves at the top, warm water at the bottom; a vertical line in the middle
    // and a line on layer 0 are no connections.
    auto box0 = line({-100, 0, 0}, {100, 0, 0});
    // The box fixes the edges against which line ends are judged: 200 wide and from 0 to 300 high.
    // coldLine ends on the top edge at 300 and warmLine on the bottom edge at 0. The line in the
    // middle has the right layer but runs from 100 to 200 and touches neither edge, while the
    // plain one touches both edges on the wrong layer.
    auto box1 = line({100, 0, 0}, {100, 300, 0});
    auto box2 = line({100, 300, 0}, {-100, 300, 0});
    auto coldLine = line({-50, 200, 0}, {-50, 300, 0}, cold.str());
    auto warmLine = line({50, 100, 0}, {50, 0, 0}, warm.str());
    auto middle = line({0, 100, 0}, {0, 200, 0}, cold.str());
    auto plain = line({-100, 0, 0}, {-100, 300, 0});
    const ObjectId ref =
        insertBlock("WH_TEST", parts({&box0, &box1, &box2, &coldLine, &warmLine, &middle, &plain}),
                    Point3d(0, 1000, 0));
    SgDraw::tHeaterConn connection;
    ObjectId nested;
    ASSERT_EQ(drawing->explodeSymbolBlock(ref, connection, nested), 1);
    // The block is inserted at y 1000, so the cold end at 300 lies at 1300 and the warm end at 0
    // lies at 1000.
    EXPECT_EQ(connection.points[0], Point3d(-50, 1300, 0));
    EXPECT_EQ(connection.points[1], Point3d(50, 1000, 0));
    EXPECT_FALSE(connection.lines[0].isNull());
    EXPECT_FALSE(connection.lines[1].isNull());
    // Slot 2 has no line of its medium in this block and must stay empty, not pick up one of the
    // lines left over.
    EXPECT_TRUE(connection.lines[2].isNull());
    // With no attributes to use up, all seven parts stay in the list, including the two that
    // became connections.
    EXPECT_EQ(connection.ids.size(), 7u);
}

// A radiator is measured by drawing it, taking its extents and removing it again. Extents are
// relative to the insertion point at the middle of the bottom edge, and the result is kept per
// size for later radiators.
TEST_F(SgBlocksTest, RadiatorsAreMeasuredByTheirSizeAndAtLeast700Wide)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    SG::tSymbol& narrow = m_doc.getSymbol({0, 0, 0, 0});
    narrow.setBlockName("Radiator");
    ASSERT_EQ(narrow.getType(), SG::eRadiator);
    // The block name already makes the symbol a radiator, but height and length are still unset,
    // so there is nothing to draw and the result is 0.
    EXPECT_EQ(drawing->measureSymbol(narrow), 0) << "no radiator data";

    narrow.getRadiatorData()->height = 600;
    narrow.getRadiatorData()->length = 400;
    // The second argument is the size of the fixed text field being filled, not the length of the
    // text.
    setRadiatorText(narrow.getRadiatorData()->connectionCode, 5, "CF");
    ASSERT_EQ(drawing->measureSymbol(narrow), 1);
    // A length of 400 would give -200 to 200. The minimum of 700 widens it to -350 to 350, while
    // the height stays 600. The 30 below zero are the connection stubs.
    EXPECT_EQ(narrow.drawState.extents, Extents3d(Point3d(-350, -30, 0), Point3d(350, 600, 0)));
    EXPECT_TRUE(narrow.drawState.entityId.isNull());
    EXPECT_TRUE(modelSpace().empty()) << "the radiator drawn for measuring is gone";

    SG::tSymbol& wide = m_doc.getSymbol({0, 0, 1, 0});
    wide.setBlockName("Radiator");
    wide.getRadiatorData()->height = 500;
    wide.getRadiatorData()->length = 1200;
    setRadiatorText(wide.getRadiatorData()->connectionCode, 5, "CF");
    ASSERT_EQ(drawing->measureSymbol(wide), 1);
    // 1200 is above the minimum, so the true length is used: 600 to either side.
    EXPECT_EQ(wide.drawState.extents, Extents3d(Point3d(-600, -30, 0), Point3d(600, 500, 0)));

    // A radiator of a size measured before takes the kept extents.
    SG::tSymbol& same = m_doc.getSymbol({0, 0, 1, 1});
    same.setBlockName("Radiator");
    *same.getRadiatorData() = *narrow.getRadiatorData();
    // The block's name carries height, length and connection code, so this is the definition drawn
    // for the first radiator. Note that it says 0400: the widening to 700 applies to the measured
    // extents, not to the block.
    host::db::ObjectPtr<host::db::BlockTableRecord> block(getBlockDefId("V_HK_0600_0400_000_CF"),
                                                          host::db::OpenMode::ForWrite);
    ASSERT_TRUE(block);
    block->appendEntity(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(0, 5000, 0)));
    // The definition is open for writing until here and is closed before the drawing needs it
    // again.
    block.close();
    ASSERT_EQ(drawing->measureSymbol(same), 1);
    EXPECT_EQ(same.drawState.extents, narrow.drawState.extents);
}

TEST_F(SgBlocksTest, SchemeRadiatorsAreTheRadiatorToolsFrontView)
{
    // Without a connection code the radiator is connected at the middle of its bottom: flow
    // 35 left and return 35 right of its centre, each at the end of its 30 long stub below.
    Heizkoerper::tDrawData record;
    record.data.height = 600;
    record.data.length = 1000;
    ObjectId radiator;
    // The new reference comes back twice, as the result and in the second argument. Both have to
    // name the same entity.
    ASSERT_EQ(drawSchemeRadiator(record, radiator, Point3d(5000, 2000, 0), 0.0, "", ObjectId()),
              radiator);
    ASSERT_FALSE(radiator.isNull());
    host::db::ObjectPtr<host::db::BlockReference> ref(radiator);
    // The name is built from height 600, length 1000 and, as no connection code was given, the
    // code MNU.
    EXPECT_EQ(ref->blockName(), "V_HK_0600_1000_000_MNU");
    std::map<std::string, Point3d> at;
    // Flow and return are found through the attributes of the insert, whose positions are already
    // in drawing coordinates.
    for (ObjectId id : ref->attributeIds())
        if (host::db::ObjectPtr<host::db::Attribute> attribute(id); attribute)
            at[attribute->tag()] = attribute->position();
    ref.close();
    ASSERT_EQ(at.size(), 2u);
    // The insertion point (5000, 2000) is the middle of the bottom edge: 5000 - 35 = 4965 across
    // and 2000 - 30 = 1970 down. The comparison allows for rounding.
    EXPECT_TRUE(at["VL_____K"].isEqualTo({4965, 1970, 0}))
        << at["VL_____K"].x << " " << at["VL_____K"].y;
    EXPECT_TRUE(at["RL_____K"].isEqualTo({5035, 1970, 0}))
        << at["RL_____K"].x << " " << at["RL_____K"].y;

    // A code outside "A" to "P" draws nothing.
    setRadiatorText(record.data.connectionCode, 5, "VKO");
    // On a refused code the id argument is set to null too, so the id of the radiator drawn before
    // cannot be mistaken for a new one. That radiator is the one entity still counted below.
    EXPECT_TRUE(drawSchemeRadiator(record, radiator, Point3d(), 0.0, "", ObjectId()).isNull());
    EXPECT_TRUE(radiator.isNull());
    EXPECT_EQ(modelSpace().size(), 1u);
}

// A label is centred on its consumer and scaled in width only when it would not fit, so its height
// and its text height stay the same. The cases go through the heights at which it can end up.
TEST_F(SgBlocksTest, ConsumerLabelsStandAboveTheFloorAndAreSqueezedToTheirRoom)
{
    std::vector<std::unique_ptr<host::db::Entity>> label;
    label.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(6, 0, 0)));
    label.push_back(std::make_unique<host::db::Line>(Point3d(6, 0, 0), Point3d(6, 1.6, 0)));
    defineBlock("Trinkwasser_Verbraucher_Handwerker", std::move(label));
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // With no distance between symbols, the room for a label is just the symbol's own width, here
    // -100 to 100.
    drawing->symbolDistance = 0;
    SG::tSymbol& consumer = m_doc.getSymbol({0, 0, 0, 0});
    consumer.setBlockName("S_461");
    // Both conditions are tried in turn: the symbol must have a drawn entity and it must have been
    // measured. Without either one a null id comes back and nothing is placed.
    EXPECT_TRUE(drawing->insertConsumerLabel(consumer, 0).isNull()) << "not drawn";
    consumer.drawState.entityId =
        add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 1, 0)));
    EXPECT_TRUE(drawing->insertConsumerLabel(consumer, 0).isNull()) << "never measured";

    // Label 6 x 1.6 at 125u: 750u wide in a room of 200u, squeezed to 150u across, which
    // leaves 25u free on either side.
    const double squeeze = 150.0 / 750.0;
    // 750 becomes 150 with a squeeze of 0.2. The x scale is then 125 x 0.2 = 25 and the label
    // starts at 5000 - 75 = 4925.
    const double width = 750 * squeeze;
    struct Case {
        double symbolTop;
        double insertionY;
        double labelY;
    };
    // With the floor at 1000 the three labels stand at 2400, 2760 and 1640. In the second case the
    // label is 1.6 x 125 = 200 high and reaches 2960, which leaves the 40 up to 3000. In the third
    // the symbol ends at 1500 + 100 = 1600 and the label starts 40 above that.
    const Case cases[] = {
        {200, 0, 1000 + 1400},              // the label floor height above the base
        {200, 3000, 3000 - 40 - 1.6 * 125}, // a symbol above it: the label 40u below it
        {1500, 100, 1500 + 100 + 40},       // a symbol taller than it: on top
    };
    for (const Case& c : cases) {
        // The extents are relative to the insertion point, so the top of the symbol in the drawing
        // is the sum of symbolTop and insertionY.
        consumer.drawState.extents = Extents3d(Point3d(-100, 0, 0), Point3d(100, c.symbolTop, 0));
        consumer.drawState.insertionPoint = Point3d(5000, c.insertionY, 0);
        const ObjectId id = drawing->insertConsumerLabel(consumer, 1000);
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        ASSERT_TRUE(ref);
        EXPECT_NEAR(ref->position().x, 5000 - width / 2, 1e-9);
        EXPECT_NEAR(ref->position().y, c.labelY, 1e-9) << c.symbolTop << " " << c.insertionY;
        EXPECT_NEAR(ref->scaleFactors().sx, 125 * squeeze, 1e-9);
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, 125);
    }
}

// Looks at the choice of the path only. The files hold a single letter and are no drawings, which
// is enough because nothing here loads them.
TEST_F(SgBlocksTest, LabelFilesComeFromTheUsersFolderElseFromTheProgram)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tvx-sg-labels-test";
    std::filesystem::create_directories(folder);
    // The file name is simply appended to the folder, so the folder has to end with a slash.
    drawing->labelFolder = CString((folder.string() + "/").c_str());
    std::ofstream(folder / "Mine.dwg") << "x";
    EXPECT_EQ(drawing->getLabelBlockPath("Mine", false), drawing->labelFolder + "Mine.dwg");
    // A label kept as DXF is the user's own too; the loader reads it under the drawing name.
    std::ofstream(folder / "Kept.dxf") << "x";
    // There is no Kept.dwg in the folder. The path still ends in .dwg, and a caller must not take
    // it as proof that a file of exactly that name exists.
    EXPECT_EQ(drawing->getLabelBlockPath("Kept", false), drawing->labelFolder + "Kept.dwg");
    // Nothing named Other lies in the user's folder, so the path leads to the program's own
    // labels, whether or not such a file is there.
    const CString shipped = drawing->getLabelBlockPath("Other", false);
    EXPECT_NE(shipped, drawing->labelFolder + "Other.dwg");
    EXPECT_TRUE(shipped.str().ends_with("Data/Labels/Other.dwg")) << shipped.str();
    // The checks since the folder was made are EXPECTs, which do not leave the test, so the
    // clean-up is reached even when one of them fails.
    std::filesystem::remove_all(folder);
}

// A composite is drawn as a loose group of entities. Linking gives each part of the symbol the id
// of the block reference that shows it, matched by block name.
TEST_F(SgBlocksTest, CompositeSymbolsHandTheirEntitiesToTheirParts)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tSymbol& composite = m_doc.getSymbol({0, 0, 0, 0});
    composite.setBlockName("S_45_Manifold");
    // The symbol has no parts yet, so there is nothing to link. Once it has parts, the answer
    // stays false until a group has been drawn.
    EXPECT_FALSE(drawing->linkSubElements(composite)) << "not composite";
    for (const char* name : {"PART_A", "PART_B", "PART_R"}) {
        SG::tSymbol part;
        part.setBlockName(name);
        composite.appendSubElement(part);
    }
    EXPECT_FALSE(drawing->linkSubElements(composite)) << "nothing drawn";

    // There is no block PART_R, though the symbol has a part of that name. Its mirrored twin
    // PART_L is drawn instead and has to be accepted for it.
    for (const char* name : {"PART_A", "PART_B", "PART_L", "OTHER"})
        defineBlock(name, {});
    SG::tSymbolDrawData* group = composite.drawState.getBaseDrawData(true);
    const ObjectId b = TarvexInsert("PART_B", Point3d());
    const ObjectId a = TarvexInsert("PART_A", Point3d());
    const ObjectId mirrored = TarvexInsert("PART_L", Point3d());
    const ObjectId plain = add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 0, 0)));
    // The order is deliberately not that of the parts, and a plain line lies in between. Matching
    // goes by name, so the order does not matter, and entities that are no block references are
    // passed over.
    group->ids = {b, a, plain, mirrored};
    EXPECT_TRUE(drawing->linkSubElements(composite));
    const SG::tStrangSide& parts = *composite.getSubElements();
    EXPECT_EQ(parts.symbols[0].drawState.entityId, a);
    EXPECT_EQ(parts.symbols[1].drawState.entityId, b);
    EXPECT_EQ(parts.symbols[2].drawState.entityId, mirrored);

    // One block reference that fits none of the parts makes the whole link fail, even though the
    // other three still match.
    group->ids.push_back(TarvexInsert("OTHER", Point3d()));
    EXPECT_FALSE(drawing->linkSubElements(composite)) << "a block no part has";
}

// Sections get their colours in the order in which they were recorded. The palette has five
// entries and starts again after the last, so the sixth pipe has the colour of the first.
TEST_F(SgBlocksTest, DrawnSectionsAreColouredFromTheTradesPalette)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tSection section;
    section.Length = 2.5;
    std::vector<ObjectId> pipes;
    for (int i = 0; i < 6; ++i) {
        pipes.push_back(add(std::make_unique<host::db::Line>(Point3d(0, i, 0), Point3d(1, i, 0))));
        // The same section data is recorded six times with a different pipe each time. The colour
        // therefore goes by the record, not by the length or any other content of the section.
        drawing->recordSection(8, section, pipes.back(), false);
    }
    drawing->colourSections();
    const int palette[] = {4, 5, 140, 200, 150, 4};
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        host::db::ObjectPtr<host::db::Entity> pipe(pipes[i]);
        EXPECT_EQ(pipe->colorIndex(), palette[i]) << i;
    }
}

namespace {

// A drawing whose check refuses every scheme without saying why.
class RefusingDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    // Refuses with the message left empty, which makes the caller fall back on its general text.
    // The position is filled in so that the question can name the place.
    bool validate(CString& /*message*/, SG::tSymbolPos& position) override
    {
        position = {0, 0, 1, 2};
        return false;
    }
};

} // namespace

TEST_F(SgBlocksTest, RefusedCombinationsAreDrawnOnlyWhenTheUserSaysSo)
{
    // This drawing works on the same document but is separate from the one m_doc.getDrawing()
    // returns, so the overridden check affects only the calls made through it.
    RefusingDrawing drawing(&m_doc);
    auto& ui = host::app::uiDriver();
    // Answers are queued beforehand because the message box is opened and answered within the
    // call.
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    EXPECT_FALSE(drawing.checkCombinations(0));
    // The position {0, 0, 1, 2} appears in the user's terms: storey and strand by their names,
    // side 1 as the right side and slot 2 as place 3, counted from one.
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Diese Kombination der Symbole wird nicht unterstützt.\nEtage \"Erdgeschoss\", "
              "Strang \"1. Strang\", rechts, Platz 3\n\nDas wird zu einem nicht berechenbaren "
              "Netz führen.\nSoll das Schema trotzdem gezeichnet werden?");
    // The refused place is also kept on the drawing, with the numbers as validate gave them and
    // not raised by one.
    EXPECT_EQ(drawing.failedPosition.side, 1);
    EXPECT_EQ(drawing.failedPosition.slot, 2);
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    EXPECT_TRUE(drawing.checkCombinations(0));

    // Other modes answer without asking.
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    // Mode 1 returns the refusal at once. The queued Yes is still waiting afterwards, which shows
    // that no question was asked.
    EXPECT_FALSE(drawing.checkCombinations(1));
    EXPECT_EQ(ui.pendingMessageBoxAnswers(), 1u);
    // Removes the answer that was left over. Otherwise the next question below would be answered
    // with that Yes.
    ui.reset();

    // The scheme itself stays undrawn when the user says No.
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("S_461");
    // This time the document's own drawing and its real check are used. The question comes before
    // anything is drawn, so after a No model space is still empty.
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    EXPECT_FALSE(drawing.Draw(SG::tDrawOptions()));
    EXPECT_TRUE(modelSpace().empty());
}

// A symbol can be drawn without the rest of its scheme, for example to edit it. It then stands at
// a fixed place and not where its storey and strand would put it.
TEST_F(SgBlocksTest, SymbolsDrawnAloneStandAtTheirEditingPlace)
{
    std::vector<std::unique_ptr<host::db::Entity>> body;
    body.push_back(std::make_unique<host::db::Line>(Point3d(-20, 0, 0), Point3d(20, 40, 0)));
    defineBlock("S_461", std::move(body));
    CSgDrawing* drawing = m_doc.getDrawing();
    SG::tSymbol& symbol = m_doc.getSymbol({0, 0, 1, 0});
    symbol.setBlockName("S_461");
    // Never prepared: the single symbol prepares the drawing first.
    ASSERT_TRUE(drawing->drawSingleSymbol(symbol, {0, 0, 1, 0}));
    host::db::ObjectPtr<host::db::BlockReference> ref(symbol.drawState.entityId);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position(), Point3d(100, 100, 0));
    EXPECT_EQ(ref->blockName(), "S_461");
    ref.close();
    // The position handed to the call is noted in the symbol's draw state.
    EXPECT_EQ(symbol.drawState.pos.side, 1);

    SG::tSymbol missing;
    // A name with no block behind it and, further down, a symbol with no name both give false and
    // leave no entity id.
    missing.setBlockName("NOT_IN_THE_LIBRARY");
    EXPECT_FALSE(drawing->drawSingleSymbol(missing, {0, 0, 0, 0}));
    EXPECT_TRUE(missing.drawState.entityId.isNull());
    SG::tSymbol empty;
    EXPECT_FALSE(drawing->drawSingleSymbol(empty, {0, 0, 0, 0}));
}

// A floor distribution has no block of its own name here, so the drawing has to choose the
// manifold block by the kind of distribution.
TEST_F(SgBlocksTest, AFloorDistributionDrawnAloneShowsItsManifold)
{
    // A row and a T-piece distribution are plastic manifolds; a ring one has outlet bars.
    defineBlock("pex_starr", {});
    // Empty definitions will do, since the test only asks which block was inserted.
    defineBlock("VV_L01", {});
    CSgDrawing* drawing = m_doc.getDrawing();
    const std::pair<const char*, const char*> cases[] = {{"ConnType_Reihe", "pex_starr"},
                                                         {"ConnType_TStueck", "pex_starr"},
                                                         {"ConnType_Ring", "VV_L01"}};
    for (const auto& [distribution, shown] : cases) {
        SCOPED_TRACE(distribution);
        // A new symbol for each case, so that nothing drawn for the case before is carried along
        // in its draw state.
        SG::tSymbol symbol;
        symbol.setBlockName(distribution);
        ASSERT_EQ(symbol.getType(), SG::eConnType);
        ASSERT_TRUE(drawing->drawSingleSymbol(symbol, {0, 0, 1, 0}));
        host::db::ObjectPtr<host::db::BlockReference> ref(symbol.drawState.entityId);
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->blockName(), shown);
    }
}

// The drawn group is searched by type or by name, and the parts of a symbol can be read back from
// it.
TEST_F(SgBlocksTest, DrawnGroupsGiveTheirBlocksAndParts)
{
    for (const char* name : {"WWB_Direkt", "S_4715D", "S_461"})
        defineBlock(name, {});
    SG::tSymbol symbol;
    symbol.setBlockName("S_45_Manifold");
    // With false the call only looks and returns null when there is no group yet. With true, as
    // used below, it creates one.
    EXPECT_FALSE(symbol.drawState.getBaseDrawData(false));
    CSgDrawing* drawing = m_doc.getDrawing();
    EXPECT_FALSE(drawing->readSubElements(symbol)) << "nothing drawn";

    SG::tSymbolDrawData* group = symbol.drawState.getBaseDrawData(true);
    const ObjectId line = add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 0, 0)));
    const ObjectId heater = TarvexInsert("WWB_Direkt", Point3d());
    const ObjectId valve = TarvexInsert("S_4715D", Point3d());
    group->ids = {line, heater, valve};
    // The two arguments are alternatives: a type with an empty name searches by type, and type 0
    // with a name searches by name. With neither, the result is null and not the first block in
    // the group.
    EXPECT_EQ(group->findBlockRef(SG::eWaterHeater, ""), heater);
    EXPECT_EQ(group->findBlockRef(0, "s_4715d"), valve) << "names in any case";
    // S_461 is defined in the drawing but not part of this group. Only the group's own ids are
    // searched.
    EXPECT_TRUE(group->findBlockRef(0, "S_461").isNull());
    EXPECT_TRUE(group->findBlockRef(0, "").isNull());

    // The parts come from the drawn block references, in their order.
    ASSERT_TRUE(drawing->readSubElements(symbol));
    const SG::tStrangSide& parts = *symbol.getSubElements();
    // The group has three entities, but the line is no block reference and gives no part. Type and
    // block name of each part come from the reference, and its id is noted as the drawn entity.
    ASSERT_EQ(parts.symbols.GetSize(), 2);
    EXPECT_EQ(parts.symbols[0].BlockName, "WWB_Direkt");
    EXPECT_EQ(parts.symbols[0].getType(), SG::eWaterHeater);
    EXPECT_EQ(parts.symbols[0].drawState.entityId, heater);
    EXPECT_EQ(parts.symbols[1].drawState.entityId, valve);
    // Read again they match the drawn group as they are.
    EXPECT_TRUE(drawing->readSubElements(symbol));
    // A second reading compares with the parts already there and must not append them again.
    EXPECT_EQ(symbol.getSubElements()->symbols.GetSize(), 2);
}

// Measures the blocks nested in a definition and leaves out the definition's own lines. The
// definition is given by name and needs no insert in the drawing.
TEST_F(SgBlocksTest, NestedBlocksAreMeasuredWithoutLeavingAnything)
{
    std::vector<std::unique_ptr<host::db::Entity>> inner;
    inner.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 20, 0)));
    defineBlock("INNER", std::move(inner));
    std::vector<std::unique_ptr<host::db::Entity>> outer;
    outer.push_back(std::make_unique<host::db::Line>(Point3d(-500, 0, 0), Point3d(500, 0, 0)));
    // A reference is built from the id of its definition, so INNER has to be defined before OUTER.
    auto first =
        std::make_unique<host::db::BlockReference>(Point3d(100, 0, 0), getBlockDefId("INNER"));
    auto second =
        std::make_unique<host::db::BlockReference>(Point3d(-50, 30, 0), getBlockDefId("INNER"));
    outer.push_back(std::move(first));
    outer.push_back(std::move(second));
    defineBlock("OUTER", std::move(outer));
    Extents3d box;
    ASSERT_TRUE(CSgDrawing::getNestedBlockExtents("OUTER", box));
    // The inserts cover 100 to 110 by 0 to 20 and -50 to -40 by 30 to 50, together -50 to 110 by 0
    // to 50. The line of OUTER from -500 to 500 does not count.
    EXPECT_EQ(box, Extents3d(Point3d(-50, 0, 0), Point3d(110, 50, 0)));
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_FALSE(CSgDrawing::getNestedBlockExtents("NO_SUCH_BLOCK", box));
    EXPECT_TRUE(modelSpace().empty());
}

// Unlike the nested measurement, this one counts the component's own lines as well as the blocks
// in it: the tank reaches 800 and the outlet line above it 900.
TEST_F(SgBlocksTest, WaterHeatersAreMeasuredByWhatTheirDrawerDrew)
{
    // The heater is drawn as its component: a tank body (nested) with its warm outlet above.
    std::vector<std::unique_ptr<host::db::Entity>> tank;
    tank.push_back(std::make_unique<host::db::Line>(Point3d(-200, 0, 0), Point3d(200, 800, 0)));
    defineBlock("TANK_BODY", std::move(tank));
    std::vector<std::unique_ptr<host::db::Entity>> component;
    component.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(), getBlockDefId("TANK_BODY")));
    component.push_back(
        std::make_unique<host::db::Line>(Point3d(100, 800, 0), Point3d(100, 900, 0)));
    defineBlock("X_TEKomponenteN_V2", std::move(component));
    // The symbol's own block is defined empty. The extents can therefore only come from the
    // component drawn for it.
    defineBlock("WWB_Direkt", {});
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    SG::tSymbol& heater = m_doc.getSymbol({0, 0, 0, 0});
    heater.setBlockName("WWB_Direkt");
    ASSERT_EQ(drawing->measureSymbol(heater), 1);
    EXPECT_EQ(heater.drawState.extents, Extents3d(Point3d(-200, 0, 0), Point3d(200, 900, 0)));
    // Measuring draws the heater for real and removes it again, so neither the symbol nor model
    // space may show a trace of it.
    EXPECT_TRUE(heater.drawState.entityId.isNull());
    EXPECT_TRUE(modelSpace().empty());
}

// Meter and gas symbol are both exploded into a record with two gas connections and the body
// block, but the order of their connections is found differently: by tag number for the meter and
// by the order of the parts for the symbol.
TEST_F(SgBlocksTest, GasBlocksGiveTheirPointsAndBodiesWhenExploded)
{
    defineBlock("G_GZE_BODY", {});
    defineBlock("G_HAE_VALVE", {});
    auto in = attdef({-100, 0, 0}, "P1");
    auto out = attdef({100, 50, 0}, "P2");
    // The variable is a unique_ptr to Entity and not to BlockReference because parts() takes
    // pointers to exactly that type.
    auto body = std::unique_ptr<host::db::Entity>(
        std::make_unique<host::db::BlockReference>(Point3d(), getBlockDefId("G_GZE_BODY")));
    // P2 is put before P1 on purpose, so that the inlet coming first cannot be due to the order of
    // the parts.
    const ObjectId meter = insertBlock("METER", parts({&out, &body, &in}), Point3d(1000, 0, 0));
    SgDraw::tArmature armature;
    ObjectId meterBody;
    ASSERT_EQ(CSgDrawing::explodeGasMeterBlock(meter, armature, meterBody), 1);
    SgDraw::tArmature::tMedium* gas = armature.findMedium(8192);
    ASSERT_NE(gas, nullptr);
    ASSERT_EQ(gas->connections.size(), 2u);
    // The inlet at -100 in a meter inserted at x 1000 lies at 900, the outlet at 1100.
    EXPECT_EQ(gas->connections[0]->data.position, Point3d(900, 0, 0)) << "P1 is the inlet";
    EXPECT_EQ(gas->connections[1]->data.position, Point3d(1100, 50, 0));
    EXPECT_EQ(gas->connections[0]->data.medium, ConnTypes::kGas);
    EXPECT_FALSE(meterBody.isNull());
    EXPECT_EQ(gas->blockId, meterBody);
    EXPECT_EQ(armature.ids, std::vector<ObjectId>{meterBody}) << "the attributes are gone";

    auto a = attdef({0, 0, 0}, "G1");
    auto b = attdef({0, 200, 0}, "G2");
    auto valve = std::unique_ptr<host::db::Entity>(
        std::make_unique<host::db::BlockReference>(Point3d(), getBlockDefId("G_HAE_VALVE")));
    // Here the order decides. The parts are walked from the last to the first, so G2 becomes
    // connection 0 although its number is higher.
    const ObjectId symbol = insertBlock("GASSYM", parts({&a, &valve, &b}));
    SgDraw::tArmature gasArmature;
    ObjectId shutOff;
    ASSERT_EQ(CSgDrawingGas::explodeGasSymbol(symbol, gasArmature, shutOff), 1);
    gas = gasArmature.findMedium(8192);
    ASSERT_NE(gas, nullptr);
    ASSERT_EQ(gas->connections.size(), 2u);
    EXPECT_EQ(gas->connections[0]->data.position, Point3d(0, 200, 0)) << "walked from the end";
    EXPECT_EQ(gas->connections[1]->data.position, Point3d(0, 0, 0));
    EXPECT_FALSE(shutOff.isNull());
    EXPECT_EQ(gas->blockId, shutOff);
    EXPECT_EQ(gasArmature.ids.size(), 1u);

    // A null reference gives 0 from both calls and does not even create the gas medium in the
    // record.
    SgDraw::tArmature nothing;
    EXPECT_EQ(CSgDrawingGas::explodeGasSymbol(ObjectId(), nothing, shutOff), 0);
    EXPECT_EQ(CSgDrawing::explodeGasMeterBlock(ObjectId(), nothing, meterBody), 0);
    EXPECT_EQ(nothing.findMedium(8192), nullptr);
}

// Symbol files may carry plain medium names as layers. When such a block is loaded, its content
// moves onto the trade's symbol layers, and a layer that came only with the block is removed
// again.
TEST_F(SgBlocksTest, LoadedSymbolBlocksMoveOntoTheTradesLayers)
{
    defineSchemeFramework();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* medium : {"TWK", "TWW"})
        ASSERT_TRUE(
            FrameworkHelpers::appendMedium(medium, medium, medium, 3, -1, "Continuous").ok());
    // A symbol file whose first line lies on the plain cold-water layer.
    std::ifstream source(std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                         "Symbol Toolbars" / "Sanitaer" / "Symbols" / "S_87.dxf");
    // Reads the whole file at once. If it cannot be opened the text is empty, the search below
    // finds nothing and the ASSERT on the position stops the test.
    std::string text((std::istreambuf_iterator<char>(source)), {});
    // The search starts at the entities so that a match in an earlier section of the DXF is not
    // taken.
    const std::size_t entities = text.find("ENTITIES");
    // In DXF, group code 8 is followed by the layer name, here 0, and code 100 by the class of the
    // entity. The pattern finds a line on layer 0.
    const std::size_t layer = text.find("  8\n0\n100\nAcDbLine", entities);
    ASSERT_NE(layer, std::string::npos);
    // The five characters replaced are the code line and the name "0". The rest of the entity
    // stays as it is.
    text.replace(layer, 5, "  8\nTWK");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tvx-sg-adapt-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ADAPT.dxf") << text;

    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    drawing->symbolFolder = CString((folder.string() + "/").c_str());
    // The drawing keeps a layer of the same name of its own, with an entity on it.
    ensureLayer("TWW");
    // TWW has an entity of the user's own on it before any block with that layer is loaded. Such a
    // layer must not be cleared away with the block's.
    const ObjectId own = add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 1, 0)), "TWW");
    // The text has changed since, but the position still holds because the change began there.
    // Seven characters are replaced now, as the name has grown from "0" to "TWK".
    std::ofstream(folder / "ADAPT2.dxf") << std::string(text).replace(layer, 7, "  8\nTWW");

    const ObjectId block = drawing->getSymbolBlock("ADAPT", true);
    ASSERT_FALSE(block.isNull());
    const CString target =
        FrameworkHelpers::GetLayerNameFor(m_doc.getTradeKey(), "SYMBOLE", "TWK", false);
    ASSERT_FALSE(target.IsEmpty());
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    ASSERT_TRUE(record);
    // The ids are copied and the definition is closed before its entities are opened one by one.
    const std::vector<ObjectId> content = record->entityIds();
    record.close();
    std::map<std::string, int> layers;
    for (const ObjectId& id : content) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        host::db::ObjectPtr<host::db::SymbolTableRecord> onLayer(entity->layerId());
        ++layers[onLayer->name()];
    }
    // Exactly one line was put on the medium's layer, so exactly one arrives on the trade's layer
    // for it.
    EXPECT_EQ(layers[target.str()], 1);
    EXPECT_EQ(layers.count("TWK"), 0u);
    EXPECT_TRUE(db().findLayer("TWK").isNull()) << "the layer the block brought is gone";

    // A layer the drawing had before stays with what lies on it.
    ASSERT_FALSE(drawing->getSymbolBlock("ADAPT2", true).isNull());
    EXPECT_FALSE(db().findLayer("TWW").isNull());
    EXPECT_FALSE(
        FrameworkHelpers::GetLayerNameFor(m_doc.getTradeKey(), "SYMBOLE", "TWW", false).IsEmpty())
        << "its block content moved all the same";
    // The user's line can still be opened, so it was not removed along with anything the block
    // brought.
    host::db::ObjectPtr<host::db::Entity> stays(own);
    EXPECT_TRUE(stays);
    std::filesystem::remove_all(folder);
}

// The label's place depends on the drawn extents of the meter, so a body of known size is used:
// 300 high and inserted at y 2000.
TEST_F(SgBlocksTest, GasMeterLabelsStandAboveOrBelowTheMeter)
{
    std::vector<std::unique_ptr<host::db::Entity>> label;
    label.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(4, 2, 0)));
    defineBlock("tvxGasZaehler", std::move(label));
    std::vector<std::unique_ptr<host::db::Entity>> body;
    body.push_back(std::make_unique<host::db::Line>(Point3d(-100, 0, 0), Point3d(100, 300, 0)));
    defineBlock("METER_BODY", std::move(body));
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    SG::tSymbol meter;
    meter.type = SG::eGasMeter;
    meter.drawState.entityId = TarvexInsert("METER_BODY", Point3d(1000, 2000, 0));
    // Centred on the meter, 50u above its top or 50u plus its own height (2 x 125u) below.
    host::db::ObjectPtr<host::db::BlockReference> above(drawing->insertGasMeterLabel(meter, true));
    ASSERT_TRUE(above);
    // The top of the meter is at 2000 + 300 = 2300, and 50 above it gives 2350.
    EXPECT_EQ(above->position(), Point3d(1000, 2350, 0));
    host::db::ObjectPtr<host::db::BlockReference> below(drawing->insertGasMeterLabel(meter, false));
    ASSERT_TRUE(below);
    // A label grows upwards from its insertion point. To hang below the meter it has to start
    // lower by its own height, 2 x 125 = 250, in addition to the gap of 50.
    EXPECT_EQ(below->position(), Point3d(1000, 2000 - 50 - 250, 0));
    EXPECT_DOUBLE_EQ(below->scaleFactors().sx, 125);

    SG::tSymbol other;
    // The type alone decides here, as the entity is the same meter that was labelled before.
    other.type = 52;
    other.drawState.entityId = meter.drawState.entityId;
    EXPECT_TRUE(drawing->insertGasMeterLabel(other, true).isNull()) << "a house connection";
}

// Draw hands over to two hooks that other modules can set, one for the sheet and one for the usage
// units. The counters show which of them was called under which options.
TEST_F(SgBlocksTest, TheSheetAndTheUsageUnitsAreHandedOnWhenAsked)
{
    std::vector<std::unique_ptr<host::db::Entity>> body;
    body.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 100, 0)));
    defineBlock("S_461", std::move(body));
    m_doc.getStorey(0).Height = 3000;
    m_doc.getSymbol({0, 0, 1, 0}).setBlockName("S_461");
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("HouseConnection");
    int sheets = 0;
    int units = 0;
    // The hooks outlive the test: they are taken back on every way out.
    struct TakeBack {
        // Restoring happens in a destructor so that it also runs when an ASSERT leaves the test
        // early. Without it the hooks would keep lambdas that refer to counters which no longer
        // exist.
        CSgDrawing::tSheetHook sheet = CSgDrawing::sheetHook();
        ~TakeBack()
        {
            CSgDrawing::sheetHook() = sheet;
            CSgDrawing::usageUnitsHook() = nullptr;
        }
    } takeBack;
    CSgDrawing::sheetHook() = [&](CSgDrawing&, const SG::tDrawOptions&) { ++sheets; };
    CSgDrawing::usageUnitsHook() = [&](CSgDrawing&) { ++units; };
    CSgDrawing* drawing = m_doc.getDrawing();
    EXPECT_TRUE(drawing->Draw(SG::tDrawOptions()));
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(units, 1);
    // No sheet in another mode or when the document asks for none.
    EXPECT_TRUE(drawing->Draw(SG::tDrawOptions(1)));
    // Of the three calls to Draw only the first gets a sheet: the second runs in mode 1 and the
    // third has the sheet format switched off. The usage units are handed on in all three, which
    // makes 3.
    m_doc.settings.DrawSheetFormat = 0;
    EXPECT_TRUE(drawing->Draw(SG::tDrawOptions()));
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(units, 3);
    // Usage units belong to drinking water only.
    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    // The call is made directly on a heating scheme. The hook is still set, so the unchanged count
    // shows that the trade is checked before it is called.
    heating.getDrawing()->linkUsageUnits();
    EXPECT_EQ(units, 3);
}

namespace {

// A drawing whose distributions get one manifold block per lane, 300u apart.
class ManifoldDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    // Stands in for the real drawer and puts a block of known size at 0, 300 and 600, one for each
    // medium. The ids go into the armature's media, where measuring finds them and has to clean
    // them up.
    int drawConnTypeBlocks(SG::tSymbol& symbol) override
    {
        auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
        const int media[] = {8, 16, 32};
        for (int i = 0; i < 3; ++i)
            armature->getMedium(media[i], true)->blockId =
                TarvexInsert("LANE", Point3d(300.0 * i, 0, 0));
        return 1;
    }
};

} // namespace

// A distribution has no single block, so its extents are the union of its lane blocks. Each lane
// is 100 wide and 200 high, the last one starts at 600, and together they cover 0 to 700.
TEST_F(SgBlocksTest, DistributionsAreMeasuredByTheirLaneBlocks)
{
    std::vector<std::unique_ptr<host::db::Entity>> lane;
    lane.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 200, 0)));
    defineBlock("LANE", std::move(lane));
    ManifoldDrawing drawing(&m_doc);
    ASSERT_TRUE(drawing.prepare());
    // Three consumers in slots 1 to 3 make four symbols on the right side, together with the
    // distribution in slot 0.
    for (int slot = 1; slot < 4; ++slot)
        m_doc.getSymbol({0, 0, 1, slot}).setBlockName("S_461");
    // Single connections on the right side with four symbols: the first two lanes reach 100u
    // further towards the strand.
    SG::tSymbol& single = m_doc.getSymbol({0, 0, 1, 0});
    single.setBlockName("ConnType_Einzel");
    // The list of symbols is fetched anew after the names were set, before the measuring. The same
    // is done again for the second distribution below.
    drawing.getSymbols(true);
    ASSERT_EQ(drawing.measureSymbol(single), 1);
    // On the right side the strand lies to the left, so the extra 100 take the lower edge from 0
    // to -100. The far edge at 700 is unchanged.
    EXPECT_EQ(single.drawState.extents, Extents3d(Point3d(-100, 0, 0), Point3d(700, 200, 0)));
    auto* armature = dynamic_cast<SgDraw::tArmature*>(single.drawState.drawData.get());
    ASSERT_NE(armature, nullptr);
    // The blocks drawn for measuring are erased, so their ids must be cleared as well. A later
    // step would otherwise take them for drawn lanes.
    for (const auto& record : armature->media)
        EXPECT_TRUE(record->blockId.isNull());
    EXPECT_TRUE(modelSpace().empty());

    SG::tSymbol& row = m_doc.getSymbol({0, 0, 0, 0});
    row.setBlockName("ConnType_Reihe");
    drawing.getSymbols(true);
    ASSERT_EQ(drawing.measureSymbol(row), 1);
    // The row distribution gets no extra reach, so its extents are just those of the three lanes.
    EXPECT_EQ(row.drawState.extents, Extents3d(Point3d(0, 0, 0), Point3d(700, 200, 0)));
}

// A symbol file may ask for a component that the framework does not have. It is then created as a
// copy of the general symbol component under the new key.
TEST_F(SgBlocksTest, SymbolComponentsOfTheSymbolFilesAreMadeLikeTheSymbolComponent)
{
    defineSchemeFramework();
    ASSERT_FALSE(HasFatalFailure());
    const auto symbols = tvxKomponentenManager::instance().getAtDictkuerzel("SYMBOLE");
    ASSERT_TRUE(symbols);
    // A component that already exists also counts as success.
    EXPECT_EQ(ensureSymbolComponent("SYMBOLE"), 1);
    EXPECT_FALSE(tvxKomponentenManager::instance().getAtDictkuerzel("SYOWN"));
    // Asking for the layer is what creates the component. The check before shows that it was not
    // there, the one after that it is.
    const CString layer = m_doc.getDrawing()->getSymbolLayer(0, false, 0, "SYOWN");
    EXPECT_FALSE(layer.IsEmpty());
    const auto made = tvxKomponentenManager::instance().getAtDictkuerzel("SYOWN");
    ASSERT_TRUE(made);
    // The key is added to the designation so that the copy can be told from its model. The colour
    // is taken over unchanged.
    EXPECT_EQ(made->designation, symbols->designation + " (SYOWN)");
    EXPECT_EQ(made->colour, symbols->colour);
    EXPECT_EQ(ensureSymbolComponent(""), 0);
}

namespace {

// The label as shipped, loaded into the drawing under its name.
void loadShippedLabel(const char* name)
{
    // An ASSERT needs a function without a result, and a failure here leaves only this helper. The
    // calling test goes on with the block missing.
    const std::filesystem::path file = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "Labels" / (std::string(name) + ".dxf");
    ASSERT_FALSE(BlockDefLoad(CString(file.string().c_str()), name).isNull()) << name;
}

// The attribute texts of a block reference by tag.
std::map<std::string, std::string> attributeTexts(const ObjectId& reference)
{
    // A null or unreadable reference gives an empty map. Callers read a tag with at(), which
    // throws when it is missing and so fails the test instead of comparing with an empty text.
    std::map<std::string, std::string> texts;
    host::db::ObjectPtr<host::db::BlockReference> ref(reference);
    if (!ref)
        return texts;
    for (ObjectId id : ref->attributeIds())
        if (host::db::ObjectPtr<host::db::Attribute> attribute(id); attribute)
            texts[attribute->tag()] = attribute->textString();
    return texts;
}

} // namespace

// Water heaters, stations and buffer tanks each have their own label block, scale and source of
// texts. Most of the expected numbers follow from the sizes of the blocks defined here and their
// insertion points.
TEST_F(SgBlocksTest, EquipmentLabelsStandOnTheirEquipmentWithItsTexts)
{
    for (const char* name :
         {"Trinkwasser_Wassererwaermer_Handwerker", "WoSt_Handwerker", "Pufferspeicher_Handwerker",
          "Trinkwasser_Sicherheitsarmatur_L", "Trinkwasser_Sicherheitsarmatur_R"})
        loadShippedLabel(name);
    std::vector<std::unique_ptr<host::db::Entity>> box;
    box.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(400, 1000, 0)));
    defineBlock("X_TE_SIB_V", std::move(box));
    std::vector<std::unique_ptr<host::db::Entity>> valve;
    valve.push_back(std::make_unique<host::db::Line>(Point3d(-10, -10, 0), Point3d(10, 10, 0)));
    defineBlock("S_4715D", std::move(valve));
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    ASSERT_DOUBLE_EQ(drawing->labelScale.sx, 125);
    // The safety valve labels always come from their files.
    drawing->labelFolder = CString(
        ((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Labels").string() + "/")
            .c_str());

    // Water heater: on its tank (1000..1400 x 2000..3000) at the middle, 0.8 of its height up,
    // at 0.8 of the label scale; three text lines on a label with two text attributes.
    SG::tSymbol heater;
    heater.type = SG::eWaterHeater;
    EXPECT_TRUE(drawing->insertCraftsmanLabel(heater, 0, true).isNull()) << "no tank drawn";
    // The lines of the text are separated by carriage return and line feed. They fill TXT1, TXT2
    // and so on, as far as the label has such attributes.
    heater.getWaterHeaterText() = "Speicher 300 l\r\nHersteller\r\nDritte Zeile";
    auto* drawn = SgDraw::getDrawData<SgDraw::tHeaterConn>(heater);
    ASSERT_NE(drawn, nullptr);
    // The label takes its place from the tank block, the safety valve label from the valve block.
    // Both are found among the ids of the heater's drawing.
    drawn->ids.push_back(TarvexInsert("X_TE_SIB_V", Point3d(1000, 2000, 0)));
    drawn->ids.push_back(TarvexInsert("S_4715D", Point3d(900, 2500, 0)));
    // Both sides use the same drawn blocks, and the labels of the first round stay in the drawing.
    // Only the name of the safety label differs, L on the left and R on the right.
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        heater.drawState.pos.side = side;
        const ObjectId label = drawing->insertCraftsmanLabel(heater, 0, true);
        host::db::ObjectPtr<host::db::BlockReference> ref(label);
        ASSERT_TRUE(ref);
        // The tank is 400 wide and 1000 high: 1000 + 200 = 1200 across and 2000 + 800 = 2800 up.
        // The scale is 0.8 x 125 = 100.
        EXPECT_EQ(ref->position(), Point3d(1200, 2800, 0));
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 100);
        const auto texts = attributeTexts(label);
        EXPECT_EQ(texts.at("TXT1"), "Speicher 300 l");
        EXPECT_EQ(texts.at("TXT2"), "Hersteller");
        EXPECT_EQ(texts.size(), 2u) << "the third line is dropped";
        // The safety valve group's label: 50u outwards and 120u above the group's point.
        const std::string name =
            side == 0 ? "Trinkwasser_Sicherheitsarmatur_L" : "Trinkwasser_Sicherheitsarmatur_R";
        // The call returns only the heater's label. The safety valve label is a second insert and
        // has to be looked for in model space by its block name.
        bool found = false;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> group(id); group) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(group->blockTableRecord());
                if (block->name() == name) {
                    found = true;
                    // From the valve at (900, 2500) the label goes 50 away from the middle, to 850
                    // on the left or 950 on the right, and up to 2620.
                    EXPECT_EQ(group->position(), Point3d(side == 0 ? 850 : 950, 2620, 0));
                    EXPECT_DOUBLE_EQ(group->scaleFactors().sx, 125);
                }
            }
        EXPECT_TRUE(found) << name;
    }

    // Stations and buffer tanks: 100u above the middle of the drawn block, at 0.7 of the scale.
    std::vector<std::unique_ptr<host::db::Entity>> station;
    station.push_back(std::make_unique<host::db::Line>(Point3d(-200, 0, 0), Point3d(200, 600, 0)));
    defineBlock("STATION", std::move(station));
    struct Case {
        // A null data means that nothing is stored on the block, a null label that no label may be
        // drawn, and a null name that the text is not checked.
        int type;
        const char* data;
        const char* label;
        const char* name;
    };
    // A stored NAME is shown up to its first comma, so "Whg 1, links" becomes "Whg 1". With no
    // data, no NAME in it or text that cannot be read, the name falls back on the type: 45 is a
    // Wohnungsstation and 21 a Frischwasserstation.
    const Case cases[] = {
        {45, "<DrawStation>\n\tNAME=Whg 1, links\n</DrawStation>\n", "WoSt_Handwerker", "Whg 1"},
        {45, nullptr, "WoSt_Handwerker", "Wohnungsstation"},
        {21, "<DrawStation>\n\tTYP=x\n</DrawStation>\n", "WoSt_Handwerker", "Frischwasserstation"},
        {21, "<<< garbage", "WoSt_Handwerker", "Frischwasserstation"},
        // The shipped tank label is a frame for a text nothing fills: an empty frame, not drawn.
        {46, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SG::tSymbol symbol;
        symbol.type = c.type;
        EXPECT_TRUE(drawing->insertCraftsmanLabel(symbol, 0, true).isNull()) << "not drawn";
        symbol.drawState.entityId = TarvexInsert("STATION", Point3d(3000, 1000, 0));
        if (c.data) {
            // The data is stored under the id of the drawn block, which is why the block has to be
            // inserted first.
            ASSERT_NE(
                m_store->make_set("WOST_DATEN", CString(c.data), 4, symbol.drawState.entityId), 0);
        }
        const ObjectId label = drawing->insertCraftsmanLabel(symbol, 0, true);
        if (!c.label) {
            EXPECT_TRUE(label.isNull());
            continue;
        }
        host::db::ObjectPtr<host::db::BlockReference> ref(label);
        ASSERT_TRUE(ref);
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        EXPECT_EQ(block->name(), c.label);
        // The block is 600 high and inserted at y 1000, so its top is at 1600 and the label stands
        // at 1700. The scale is 125 x 0.7 = 87.5.
        EXPECT_EQ(ref->position(), Point3d(3000, 1700, 0));
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 125 * 0.7);
        if (c.name) {
            EXPECT_EQ(attributeTexts(label).at("NAME"), c.name);
        }
    }
}

namespace {

// A consumer label's block: a frame 6 x 1.6 and what it holds; whether the label is drawn.
struct LabelContent {
    const char* name;
    // Makes the content anew on each call, as entities are handed over to the block and cannot be
    // used twice. When no function is set, the test loads the shipped label instead.
    std::function<std::vector<std::unique_ptr<host::db::Entity>>()> texts;
    bool drawn;
};

std::unique_ptr<host::db::Entity> labelAttribute(const char* text, int flags)
{
    // The attribute lies inside the frame, and its default text is what an insert shows as long as
    // nobody fills it. The flags decide whether it is constant or invisible.
    auto definition = std::make_unique<host::db::AttributeDefinition>(Point3d(0.3, 0.3, 0), text,
                                                                      "TEXT", "TEXT", 1.0);
    definition->setFlags(flags);
    return definition;
}

std::vector<std::unique_ptr<host::db::Entity>> one(std::unique_ptr<host::db::Entity> entity)
{
    // Filled with push_back because a vector cannot be made from a braced list of unique_ptr:
    // those cannot be copied.
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::move(entity));
    return parts;
}

// googletest finds this function by the type's namespace and uses it to show the parameter. It
// must stay in the same namespace as LabelContent, or failures are reported as raw bytes.
void PrintTo(const LabelContent& content, std::ostream* out)
{
    *out << content.name;
}

// Adds a parameter to the fixture, so every kind of label content runs as a test of its own with a
// fresh drawing.
class SgEmptyLabelTest : public SgBlocksTest, public testing::WithParamInterface<LabelContent> {};

} // namespace

// A label that would show no text is an empty frame in the scheme: it is not drawn, and the
// symbol keeps no link to it. A label with any text, or one that is a drawing of its own, is.
TEST_P(SgEmptyLabelTest, ALabelWithoutTextIsNotDrawn)
{
    const LabelContent& content = GetParam();
    if (content.texts) {
        std::vector<std::unique_ptr<host::db::Entity>> label = content.texts();
        // Every label made here gets the same frame, so the cases differ only in their texts.
        label.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(6, 0, 0)));
        label.push_back(std::make_unique<host::db::Line>(Point3d(6, 0, 0), Point3d(6, 1.6, 0)));
        defineBlock("Trinkwasser_Verbraucher_Handwerker", std::move(label));
    } else {
        loadShippedLabel("Trinkwasser_Verbraucher_Handwerker");
    }
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    drawing->auxId = drawing->getTextLayer();
    SG::tSymbol& consumer = m_doc.getSymbol({0, 0, 0, 0});
    consumer.setBlockName("S_461");
    consumer.drawState.entityId =
        add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 1, 0)));
    consumer.drawState.insertionPoint = Point3d(5000, 100, 0);
    consumer.drawState.extents = Extents3d(Point3d(-100, 0, 0), Point3d(100, 600, 0));
    // Links between symbol and label are kept as extended data on the symbol, so a copy of all of
    // it is compared afterwards. The pointer is a temporary and closes the entity at the end of
    // the statement, before the label is made.
    const host::db::ResultBuffer before =
        host::db::ObjectPtr<host::db::Entity>(consumer.drawState.entityId)->allXData();

    const ObjectId label = drawing->insertCraftsmanLabel(consumer, 0, true);
    if (content.drawn) {
        EXPECT_FALSE(label.isNull());
        // The symbol itself and its label. When the label is not drawn, only the symbol may be
        // left, so the insert tried for it must be gone.
        EXPECT_EQ(modelSpace().size(), 2u);
    } else {
        EXPECT_TRUE(label.isNull());
        EXPECT_EQ(modelSpace().size(), 1u) << "only the symbol is left";
        EXPECT_EQ(host::db::ObjectPtr<host::db::Entity>(consumer.drawState.entityId)->allXData(),
                  before)
            << "no link to a label that is gone";
    }
}

// What counts is a text the user would see. Blanks, an empty text and an invisible attribute are
// no text, while a default text or a constant attribute is. A block with no text entity and no
// attribute at all is drawn, since it was never meant to hold a text.
INSTANTIATE_TEST_SUITE_P(
    Contents, SgEmptyLabelTest,
    testing::Values(
        LabelContent{"the shipped frame with its empty attribute", nullptr, false},
        LabelContent{"an attribute of blanks", [] { return one(labelAttribute("  ", 0)); }, false},
        LabelContent{"an attribute with a default text",
                     [] { return one(labelAttribute("DN 15", 0)); }, true},
        LabelContent{"a constant attribute",
                     [] { return one(labelAttribute("WT", host::db::kAttributeConstant)); }, true},
        LabelContent{"an invisible attribute",
                     [] { return one(labelAttribute("DN 15", host::db::kAttributeInvisible)); },
                     false},
        LabelContent{"an empty text",
                     [] { return one(std::make_unique<host::db::Text>(Point3d(), "", 1.0)); },
                     false},
        LabelContent{"a text",
                     [] { return one(std::make_unique<host::db::Text>(Point3d(), "WC", 1.0)); },
                     true},
        LabelContent{"the frame alone, a drawing of its own",
                     [] { return std::vector<std::unique_ptr<host::db::Entity>>(); }, true}),
    [](const testing::TestParamInfo<LabelContent>& info) {
        // Test names may hold only letters and digits, so all else is dropped: "a text" becomes
        // "atext". The names must still differ afterwards, which a new case has to respect. The
        // cast is needed because isalnum is undefined for negative characters.
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

namespace {

// The name of a label block reference's definition.
std::string blockNameOf(const ObjectId& reference)
{
    // Gives an empty name when the reference or its definition cannot be opened, so a missing
    // label shows up as a failed comparison.
    host::db::ObjectPtr<host::db::BlockReference> ref(reference);
    if (!ref)
        return {};
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
    return block ? block->name() : std::string();
}

} // namespace

// The scale is unit x scale x wanted text height, divided by the height of the texts in the chosen
// label's drawing. A label then shows its texts at the same size whatever height they were drawn
// in.
TEST_F(SgBlocksTest, RadiatorLabelsAreScaledToTheLabelTextHeight)
{
    struct Case {
        const char* label;
        double unit;
        double scale;
        double textHeight;
        double expected;
    };
    // Worked through: 1 x 50 x 2.5 / 2.5 = 50, then 2 x 20 x 3.5 / 2.5 = 56, then 1 x 50 x 2.5 / 1
    // = 125. When the label cannot be loaded its text height counts as 1: 2 x 50 x 2.5 = 250.
    const Case cases[] = {
        {"Heizung_Heizkoerper3", 1, 50, 2.5, 50},                    // texts 2.5 high
        {"Heizung_Heizkoerper3", 2, 20, 3.5, 2 * 20 * 3.5 / 2.5},    //
        {"Trinkwasser_Wassererwaermer_Handwerker", 1, 50, 2.5, 125}, // texts 1 high
        {"Kein_Label", 2, 50, 2.5, 250},                             // no label drawing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All four settings are written anew in each round and must take effect at once, so none
        // of them may be kept from an earlier call.
        ASSERT_NE(m_store->make_set("HK_LAST_USED_LABEL", c.label, 1), 0);
        ASSERT_NE(m_store->make_set("ZEICHNUNGSEINHEIT", c.unit, 2), 0);
        ASSERT_NE(m_store->make_set("MASSSTAB", c.scale, 2), 0);
        ASSERT_NE(m_store->make_set("RN_LABEL_TEXTHEIGHT", c.textHeight, 0), 0);
        EXPECT_DOUBLE_EQ(getLabelBlockScale(), c.expected);
        EXPECT_EQ(loadRadiatorLabelBlock().isNull(), std::string(c.label) == "Kein_Label");
    }
}

TEST_F(SgBlocksTest, RadiatorAndManifoldLabelsShowTheirEquipmentsData)
{
    m_doc.setTrade(CSgFiler::kHeating);
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    ASSERT_DOUBLE_EQ(drawing->labelScale.sx, 125);
    // Leaves enough room that no label is squeezed, not even the one 40 x 50 = 2000 wide. The x
    // and y scales can therefore be compared with the same number.
    drawing->symbolDistance = 2000;
    drawing->labelFolder = CString(
        ((std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Labels").string() + "/")
            .c_str());

    // A radiator drawn from its record carries the record's data for its label.
    Heizkoerper::tDrawData record;
    setRadiatorText(record.data.roomNumber, 16, "0.12");
    setRadiatorText(record.data.roomName, 64, "Küche");
    record.data.heatOutput = 850;
    setRadiatorText(record.data.manufacturer, 64, "Kermi");
    setRadiatorText(record.data.type, 64, "22");
    setRadiatorText(record.data.model, 64, "FKO");
    record.data.height = 600;
    record.data.length = 1000;
    setRadiatorText(record.data.connectionCode, 5, "CF");
    ObjectId radiatorId;
    // The label does not read the record but the data which drawing the radiator has stored on the
    // drawn entity.
    drawSchemeRadiator(record, radiatorId, Point3d(5000, 0, 0), 0.0, "", ObjectId());
    ASSERT_FALSE(radiatorId.isNull());

    SG::tSymbol radiator;
    radiator.setBlockName("H_1105");
    // Setting the block name also sets a type, so the type wanted here has to be assigned after
    // the name. The manifold below is made in the same order.
    radiator.type = 31;
    ASSERT_TRUE(m_doc.isTradeSymbol(radiator));
    radiator.drawState.entityId = radiatorId;
    radiator.drawState.insertionPoint = Point3d(5000, 0, 0);
    radiator.drawState.extents = Extents3d(Point3d(-350, 0, 0), Point3d(350, 600, 0));

    // Without the drawing's own radiator label: the label the user chose last, at its own
    // scale (50 x 2.5 / 2.5); a chosen label that cannot be loaded gives the shipped craftsman
    // label at the label scale, which the drawing then keeps. The chosen label is 40 wide.
    struct Case {
        const char* chosen;
        const char* label;
        double scale;
        double x;
    };
    // The order of the cases matters. The second one brings the craftsman label into the drawing,
    // and from then on it wins, so the third gets it although its chosen label could be loaded.
    const Case cases[] = {
        {"Heizung_Heizkoerper3", "Heizung_Heizkoerper3", 50, 5000 - 40 * 50 / 2.0},
        {"Kein_Label", "Heizung_Heizkoerper_Handwerker", 125, 5000 - 6 * 125 / 2.0},
        {"Heizung_Heizkoerper3", "Heizung_Heizkoerper_Handwerker", 125, 5000 - 6 * 125 / 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ASSERT_NE(m_store->make_set("HK_LAST_USED_LABEL", c.chosen, 1), 0);
        // Makes sure the first case starts without the craftsman label in the drawing, since that
        // label would be used in place of the chosen one.
        if (std::string(c.label) == "Heizung_Heizkoerper3") {
            ASSERT_TRUE(getBlockDefId("Heizung_Heizkoerper_Handwerker").isNull());
        }
        const ObjectId label = drawing->insertCraftsmanLabel(radiator, 1000, true);
        host::db::ObjectPtr<host::db::BlockReference> ref(label);
        ASSERT_TRUE(ref);
        EXPECT_EQ(blockNameOf(label), c.label);
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, c.scale);
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, c.scale);
        // Labels are centred on x 5000 by their own width: 40 x 50 / 2 = 1000 gives 4000, and 6 x
        // 125 / 2 = 375 gives 4625.
        EXPECT_NEAR(ref->position().x, c.x, 1e-9);
        EXPECT_NEAR(ref->position().y, 1400 + 1000, 1e-9);
        if (std::string(c.label) == "Heizung_Heizkoerper3") {
            // The tags ending in + are put together from a value and its unit or from several
            // values. The third number of the size was not set in the record above and comes out
            // as 100.
            const std::map<std::string, std::string> expected = {
                {"RNR", "0.12"},
                {"RNAME", "Küche"},
                {"QHK+", "850 W"},
                {"HER", "Kermi"},
                {"TYP", "22"},
                {"MOD", "FKO"},
                {"ABMESSUNGEN+", "600/1000/100 mm"}};
            EXPECT_EQ(attributeTexts(label), expected);
        }
    }

    // A label without a radiator's data, or no label at all, is left as it is.
    const ObjectId bare = add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 1, 0)));
    // The chosen label was loaded in the rounds above, so it can be inserted by name here. A bare
    // insert has empty texts until updateRadiatorLabel fills them.
    const ObjectId chosen = TarvexInsert("Heizung_Heizkoerper3", Point3d());
    EXPECT_EQ(updateRadiatorLabel(bare, chosen), 0);
    EXPECT_EQ(updateRadiatorLabel(radiatorId, ObjectId()), 0);
    EXPECT_EQ(attributeTexts(chosen).at("RNR"), "");
    EXPECT_EQ(updateRadiatorLabel(radiatorId, chosen), 1);
    EXPECT_EQ(attributeTexts(chosen).at("RNR"), "0.12");

    // The floor-heating manifold's label: number, name, heat output, mass flow, pressure loss
    // and circuits of the data block the manifold carries.
    tFbhVerteilerData data{};
    // The field has a fixed size, which is passed along so that the text cannot run past it.
    setFixedFieldText(data.number, sizeof data.number, "3");
    data.SetName("Verteiler OG");
    data.heatOutput = 4520.4;
    data.massFlow = 194.36;
    data.pressureLoss = 12500;
    data.circuits = 6;
    SG::tSymbol manifold;
    manifold.setBlockName("H_1105");
    manifold.type = 36;
    // A plain line carries no equipment data and so plays a manifold that nobody has calculated.
    // The label is drawn all the same, with its name left empty.
    manifold.drawState.entityId = bare;
    manifold.drawState.insertionPoint = Point3d(9000, 0, 0);
    manifold.drawState.extents = Extents3d(Point3d(-350, 0, 0), Point3d(350, 600, 0));
    const ObjectId empty = drawing->insertCraftsmanLabel(manifold, 1000, true);
    EXPECT_EQ(blockNameOf(empty), "Heizung_FBH-Verteiler_Handwerker");
    EXPECT_EQ(attributeTexts(empty).at("NAME"), "") << "no data on the manifold";
    EXPECT_EQ(getFbhVerteilerLabelText(bare, empty), 0);
    // Now the data block is stored on that same line. Labelling the same symbol again must pick it
    // up, as the data is read from the entity on each call.
    ASSERT_TRUE(writeEquipmentData(bare, &data, sizeof data));
    const ObjectId label = drawing->insertCraftsmanLabel(manifold, 1000, true);
    // Values are rounded for display: 4520.4 to 4520 W and 194.36 to 194.4 kg/h. The whole map is
    // compared, so a further tag in the label would fail the test as well.
    const std::map<std::string, std::string> expected = {{"NUMMER", "3"},
                                                         {"NAME", "Verteiler OG"},
                                                         {"LEISTUNG", "4520 W"},
                                                         {"MASSENSTROM", "194.4 kg/h"},
                                                         {"DRUCKVERLUST", "12500 Pa"},
                                                         {"KREISE", "6"}};
    EXPECT_EQ(attributeTexts(label), expected);
}

namespace {

// Plays the drinking-water calculation: it answers each request for a label text with one fixed
// text and notes the handles it was asked about. The other methods do nothing and report no
// success.
class LabellingTrinkw : public CQxRnTrinkw {
public:
    explicit LabellingTrinkw(const char* answer) : m_answer(answer) {}
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool circulationColourQuestion() override { return false; }
    bool getEntityMedia(const CString&, float&, float&) override { return false; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    CString getLabelText(const CString& handle) override
    {
        asked.push_back(handle);
        return m_answer;
    }
    // Public so that the test can check which entity was asked for and that it was asked once.
    std::vector<CString> asked;

private:
    CString m_answer;
};

} // namespace

// A consumer of type 23 gets its name from the calculation module, if one is registered. The name
// is written as a separate text above the symbol, so it appears even when the label block is
// dropped.
TEST_F(SgBlocksTest, PotableWaterConsumersAreNamedByTheDrinkingWaterCalculation)
{
    loadShippedLabel("Trinkwasser_Verbraucher_Handwerker");
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    drawing->symbolDistance = 2000;
    // The name is put on the layer held in auxId, so it is set before the label call and checked
    // on the text below.
    drawing->auxId = drawing->getTextLayer();
    ASSERT_FALSE(drawing->auxId.isNull());
    SG::tSymbol consumer;
    consumer.setBlockName("S_461");
    consumer.drawState.entityId =
        add(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 1, 0)));
    consumer.drawState.insertionPoint = Point3d(5000, 100, 0);
    consumer.drawState.extents = Extents3d(Point3d(-100, 0, 0), Point3d(100, 600, 0));
    // Finds the text entities in model space in drawing order. Names written in earlier rounds
    // stay there, which is why the test compares with the count before the call and takes the last
    // one as the new one.
    auto texts = [&] {
        std::vector<ObjectId> found;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Text> text(id); text)
                found.push_back(id);
        return found;
    };

    struct Case {
        int type;
        const char* answer; // nullptr: no drinking-water calculation
        const char* text;   // nullptr: no text
    };
    // Only the part before the first comma is shown, so "Text A, rest" gives "Text A" and ", nur
    // Rest" gives nothing. Type 22 gets no name although the module would give one.
    const Case cases[] = {
        {23, "Text A, rest", "Text A"}, {23, "Waschtisch", "Waschtisch"}, {23, "", nullptr},
        {23, ", nur Rest", nullptr},    {23, nullptr, nullptr},           {22, "Text A", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no module");
        consumer.type = c.type;
        std::unique_ptr<LabellingTrinkw> module;
        if (c.answer) {
            module = std::make_unique<LabellingTrinkw>(c.answer);
            // The pointer is stored as one to the base type CQxRnModuleExports. The store keeps a
            // bare address, so it must be stored as the same type it is read back as.
            NamedValueStore::instance().setPointer("QXRNTRINKW_PTR",
                                                   static_cast<CQxRnModuleExports*>(module.get()));
        }
        const std::vector<ObjectId> before = texts();
        const ObjectId label = drawing->insertCraftsmanLabel(consumer, 0, true);
        // The module is taken out of the store before it is destroyed at the end of the round. The
        // store outlives the test and would otherwise keep an address that is no longer valid.
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", nullptr);
        // The calculation's name stands beside the label, which as shipped holds no text of its
        // own: that empty frame is not drawn.
        EXPECT_TRUE(label.isNull());
        std::vector<ObjectId> added = texts();
        ASSERT_EQ(added.size(), before.size() + (c.text ? 1 : 0));
        if (module && c.type == 23) {
            // Exactly one question, with the handle of the drawn symbol. Comparing the whole list
            // also catches a second one.
            EXPECT_EQ(module->asked, std::vector<CString>{plantools::app::getHandleString(
                                         consumer.drawState.entityId)});
        }
        if (!c.text)
            continue;
        host::db::ObjectPtr<host::db::Text> text(added.back());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->textString(), c.text);
        // The symbol's top is at 100 + 600 = 700 and the text stands 70 above it. A centred text
        // is placed by its alignment point, so that is the one to compare.
        EXPECT_EQ(text->alignmentPoint(), Point3d(5000, 600 + 100 + 70, 0));
        EXPECT_EQ(text->horizontalMode(), host::db::TextHorzMode::Center);
        EXPECT_DOUBLE_EQ(text->height(), 125);
        EXPECT_DOUBLE_EQ(text->widthFactor(), 0.8);
        EXPECT_EQ(text->layerId(), drawing->auxId);
    }
}

// Every block the trade drawings insert by name ships in the folder the drawing loads it from.
TEST(SgShippedBlocks, EveryBlockTheDrawingsInsertByNameShips)
{
    // Only the presence of the files is checked, directly in the source tree, so this test needs
    // neither a drawing nor the fixture. A block newly inserted by name in a trade drawing should
    // be added to the lists below.
    const std::filesystem::path data = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
    const std::filesystem::path symbols = data / "Symbol Toolbars";
    // Each trade loads from its own folder, so a block used by two trades is listed, and has to
    // ship, in both. pex_starr and H_426 are such cases.
    struct Shipped {
        const char* folder;
        std::vector<const char*> names;
    };
    const Shipped shipped[] = {
        // The heating manifold's lanes, the transition fittings of heating and the hot-water
        // tank.
        {"Heizung/Symbols",
         {"H_701", "H_STRV", "H_DIFFREG_A", "H_DIFFREG_B", "H_PUMP2", "H_731", "H_SF", "H_426",
          "H_R90", "pex_starr", "X_KESSELKomponente_V", "H_PUFFERSPEICHER", "TPeace",
          "H_MainManifold", "X_TE_SIB_V"}},
        // The house connection rows of the standard, EN806 and Swiss variants, the floor
        // manifolds' meters, the transition fitting of drinking water and sewerage, the water
        // heater components.
        {"Sanitaer/Symbols",
         {"S_VALVE", "S_CONTROLVALVE_THST", "S_CONTROLVALVE_STAT", "S_FILTER",
          "S_NONRETURN_VALVE_COMB", "S_HWZ_L", "S_HWZ_R", "EN806_6_3_1", "EN806_6_7_10",
          "EN806_6_6_5", "EN806_HWZ", "EN806_HWZ_R", "SVGW_EH", "SIA410_FILTER_DRV",
          "EN806_FILTER_DRV", "SIA410_DRV", "EN806_6_3_12", "SVGW_DEA", "SIA410_HWZ_L",
          "SIA410_HWZ_R", "S_VALVE_W_DRAIN", "S_WWZ", "S_4102", "EN806_6_10_8",
          "S_Wasserzaehler_CHE", "S_45", "S_R90", "S_RBL", "S_98", "pex_starr", "H_426",
          "X_TEKomponenteN_V1", "X_TEZKomponenteN_V1", "X_TEKomponenteN_V2", "X_TEZKomponenteN_V2",
          "EN806_X_TEKomponenteN_V1", "EN806_X_TEZKomponenteN_V1", "EN806_X_TEKomponenteN_V2",
          "EN806_X_TEZKomponenteN_V2", "SVGW_TEKomponenteN_V1", "SVGW_TEZKomponenteN_V1",
          // The grid symbols the canvas shows by their own block.
          "TPeace", "PipeRunStart", "PipeRunEnd", "S_PipeRunManifold", "S_MainManifold"}},
        // The gas main shut-off, the meter shut-offs, the regulators, the transition fitting,
        // and the meter whose fittings were never chosen, which its riser chain draws by the
        // symbol's own name.
        {"Gas/Symbols",
         {"G_HAE", "G_AEH", "G_AEH_GS", "G_AEH_TAE", "G_AH", "G_AH_GS", "G_AH_TAE", "G_DRG",
          "G_DRG_GS", "G_GZE", "G_GZZ", "G_NWW", "G_R90", "GasMeter"}},
    };
    // The checks are EXPECTs, so one run reports all the missing files and not just the first.
    for (const Shipped& folder : shipped)
        for (const char* name : folder.names)
            EXPECT_TRUE(
                std::filesystem::exists(symbols / folder.folder / (std::string(name) + ".dxf")))
                << folder.folder << "/" << name;
    // The fittings pass's bends and tees, the drinking-water manifold's T-piece and connector
    // box, and the open-end marker.
    for (const char* name : {"FIT_R90", "FIT_T", "FIT_TF", "Dose"})
        EXPECT_TRUE(std::filesystem::exists(data / "Fittings" / (std::string(name) + ".dxf")))
            << name;
    EXPECT_TRUE(std::filesystem::exists(data / "plantools" / "Error.dxf"));
    for (const char* name : {"H_MIXERVALVE_Armatur", "H_MIXER_Motor"})
        EXPECT_TRUE(std::filesystem::exists(data / "Hydraulics" / (std::string(name) + ".dxf")))
            << name;
    // The strand labels of heating and of the other trades, and the default radiator label.
    for (const char* name :
         {"Heizung_Strang", "Strang", "Heizung_Heizkoerper3", "Heizung_FBH-Verteiler"})
        EXPECT_TRUE(std::filesystem::exists(data / "Labels" / (std::string(name) + ".dxf")))
            << name;
}
