// The scheme drawing's preparation, media and pipe sections, the standard-component record, and
// the levels and offsets of pipes, riser jogs and strand labels.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/mfc/CException.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

// A sanitary drawing that notes the component values it is asked to write.
class NotingDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    // Stores the arguments and returns true, so the calling code takes the value as written
    // although the pipe entity is never touched. Tests read the calls back from written.
    bool writeComponentValue(int medium, double length, const ObjectId& pipe) override
    {
        written.push_back({medium, length, pipe});
        return true;
    }
    struct Value {
        int medium;
        double length;
        ObjectId pipe;
    };
    // Entries stay in call order, and nothing here empties the list. A test that counts the calls
    // of a later step has to clear it first.
    std::vector<Value> written;
    using CSgDrawing::drawnStrands;
    using CSgDrawing::sidePipes;
};

// Fixture for the tests that need a scheme document. scheme() builds the storeys and strands
// without drawing them, and each test then adds the lanes, pipe positions or settings it checks.
class SgSchemeLayersTest : public SchemeStoreFixture {
protected:
    // Storeys of 3000 with a floor build-up of 100 and a ceiling of 200, laid out from y 1500:
    // storey i has B = 1500 + 3000 i, F = B + 100, T = B + 2800.
    void scheme(int storeys, int strands)
    {
        // The new scheme has to come first, because the storeys and strands are inserted into it.
        // Every document built here is a sanitary one; tests of other trades create their own
        // CSgFiler.
        m_doc.newScheme(CSgFiler::kSanitary);
        for (int i = 0; i < storeys; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
            // For storey 1 this gives base 4500, floor 4600 and top 7300. The top is the height of
            // 3000 less the ceiling of 200, measured from the base.
            const double base = 1500 + 3000.0 * i;
            // The three levels are set by hand because the branch level test asks for levels
            // without calling prepare() or Draw(). They have to agree with the height, floor
            // build-up and ceiling above, or the expected levels no longer follow from the storey
            // data.
            m_doc.getStorey(i).runtime[kBaseLevel] = base;
            m_doc.getStorey(i).runtime[kFloorLevel] = base + 100;
            m_doc.getStorey(i).runtime[kTopLevel] = base + 2800;
        }
        for (int j = 0; j < strands; ++j)
            m_doc.insertStrang(j);
    }

    // The drawings under test work on this document: getDrawing() returns a pointer that the tests
    // do not delete, and NotingDrawing is given its address. As a fixture member it outlives the
    // drawings that are local to a test.
    CSgFiler m_doc;
};

} // namespace

// Points on an edge count as outside, points just within it as inside, and z plays no part. The
// first row shows the last rule: z is 99 while the box is flat at z 0.
TEST(SgSchemeLayers, InsideExtentsIsStrictInXAndY)
{
    const Extents3d box(Point3d(0, 0, 0), Point3d(10, 10, 0));
    struct Row {
        Point3d p;
        bool inside;
    } rows[] = {
        {{5, 5, 99}, true},  {{0, 5, 0}, false},       {{10, 5, 0}, false},
        {{5, 0, 0}, false},  {{5, 10, 0}, false},      {{0.001, 9.999, 0}, true},
        {{-1, 5, 0}, false}, {{5, 10.0001, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.p.x << "," << row.p.y);
        EXPECT_EQ(isInsideExtents2d(box, row.p), row.inside);
    }
}

// Checks the extended data record group by group, since code that reads it depends on the order
// and the group codes. The record sits on the first entity and refers to the second by handle.
TEST_F(SgSchemeLayersTest, TheStandardRecordLinksTwoEntitiesGroupByGroup)
{
    const ObjectId line = addLineOnLayer(Point3d(0, 0, 0), Point3d(10, 0, 0), ObjectId());
    const ObjectId target = addLineOnLayer(Point3d(0, 5, 0), Point3d(10, 5, 0), ObjectId());
    // The value 250 does not fit a signed byte, so a conversion through a signed type would show
    // in the binary comparison.
    const std::uint8_t bytes[] = {1, 2, 3, 250};
    ASSERT_TRUE(writeStandardXData(line, target, bytes, 4));
    host::db::ObjectPtr<host::db::Entity> entity(line);
    const host::db::ResultBuffer groups = entity->xData("TARVEX");
    // Eight groups are the application name, the opening brace, three strings, the closing brace,
    // the handle and the binary chunk. The assertion stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(groups.size(), 8u);
    // In extended data, 1001 is the application name, 1002 a brace, 1000 a string, 1005 an entity
    // handle and 1004 binary data. Handle and data follow after the closing brace, so they lie
    // outside the braced group.
    const int codes[] = {1001, 1002, 1000, 1000, 1000, 1002};
    const char* texts[] = {"TARVEX", "{", "", "Standard Bauteile", "", "}"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(groups[static_cast<std::size_t>(i)].code(), codes[i]) << i;
        EXPECT_EQ(groups[static_cast<std::size_t>(i)].asString(), texts[i]) << i;
    }
    EXPECT_EQ(groups[6].code(), 1005);
    EXPECT_EQ(groups[6].asHandle(), target.handle());
    EXPECT_EQ(groups[7].code(), 1004);
    EXPECT_EQ(groups[7].asBinary(), host::db::BinaryChunk(bytes, bytes + 4));

    // Without data the record ends with the handle; a missing entity takes nothing.
    ASSERT_TRUE(writeStandardXData(target, line, nullptr, 0));
    host::db::ObjectPtr<host::db::Entity> other(target);
    EXPECT_EQ(other->xData("TARVEX").size(), 7u);
    EXPECT_FALSE(writeStandardXData(ObjectId(), line, nullptr, 0));
    EXPECT_TRUE(CSgDrawing::hasAppXData(line, "TARVEX"));
    // The lookup goes by application name, so a record under TARVEX does not count as one under
    // another name.
    EXPECT_FALSE(CSgDrawing::hasAppXData(line, "TVX_TW_BT"));
}

TEST_F(SgSchemeLayersTest, ASchemeDrawingGetsItsSettingsScaleAndLayerParts)
{
    setupSchemeDrawing();
    // The fallback passed to each getter differs from the expected value, so a setting that was
    // never stored fails the check instead of passing by its default.
    EXPECT_EQ(m_store->getInt("FR3D_ZEICHNUNGSTYP", 0, -1), 1);
    EXPECT_EQ(m_store->getDouble("ZEICHNUNGSEINHEIT", 0, 0.0), 1.0);
    EXPECT_EQ(m_store->getDouble("MASSSTAB", 0, 0.0), 50.0);
    EXPECT_EQ(m_store->getInt("LAYERVERWALTUNG", 0, -1), 1);
    EXPECT_EQ(m_store->getString("FR3D_LAYERMASKE", 0, ""), CString("<<GG>>_<<KKKKKKKK>>_<<MMM>>"));
    EXPECT_EQ(db().ltscale(), 20.0);
    for (const char* key : {"GSCHNITT", "SYMBOLE", "HEIZKP", "TEXTE", "ZEICHNEN", "@FORMAT"})
        EXPECT_TRUE(tvxKomponentenManager::instance().getAtDictkuerzel(key)) << key;
    for (const char* key : {"TWK", "TWW", "TWZ", "TWR", "SW", "SWL", "VL", "RL", "GAS", "OB"})
        EXPECT_TRUE(tvxMedienManager::instance().getAtDictkuerzel(key)) << key;
    // Each trade carries what it plans, as the layer dialogs describe it.
    const std::pair<const char*, const char*> trades[] = {{"A", "Architektur 2D"},
                                                          {"S", "Planung Sanitaer 2D"},
                                                          {"H", "Planung Heizung 2D"},
                                                          {"G", "Planung Gas 2D"}};
    for (const auto& [key, description] : trades) {
        const auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(key);
        // A missing trade has to end the test here, because the next line dereferences the result.
        ASSERT_TRUE(trade) << key;
        EXPECT_EQ(trade->description, CString(description)) << key;
    }
}

// The order of the list matters as well as its content, so whole vectors are compared. The same
// document is refilled after its edition name changes, which shows that fillMediaList() replaces
// the old list and does not append to it.
TEST_F(SgSchemeLayersTest, MediaFollowTheTradeAndTheDocumentsEdition)
{
    scheme(1, 1);
    m_doc.EditionName = "Tarvex Premium";
    CSgDrawing* d = m_doc.getDrawing();
    d->fillMediaList();
    EXPECT_EQ(d->media, (std::vector<int>{16, 32, 8})) << "a document of the warm-first editions";
    m_doc.EditionName = "Kalorix";
    d->fillMediaList();
    // The order 32, 16, 8 is expected only where the document does not use the Swiss variants;
    // with them this check is skipped.
    if (!m_doc.useSwissVariants()) {
        EXPECT_EQ(d->media, (std::vector<int>{32, 16, 8})) << "another edition's stored order";
    }
    // These trades have a fixed list that is already there after newScheme(), without a call to
    // fillMediaList() from the test.
    for (int trade : {CSgFiler::kHeating, CSgFiler::kGas, CSgFiler::kSewerage}) {
        CSgFiler other;
        other.newScheme(trade);
        CSgDrawing* o = other.getDrawing();
        ASSERT_NE(o, nullptr);
        const std::vector<int> expected = trade == CSgFiler::kHeating ? std::vector<int>{1, 2}
                                          : trade == CSgFiler::kGas   ? std::vector<int>{8192}
                                                                      : std::vector<int>{128};
        EXPECT_EQ(o->media, expected) << trade;
    }
}

// A riser's offset depends on which media its strand carries. Cold water (8) and warm water (16)
// each take a place of 120 when present, and a missing one leaves no gap.
TEST_F(SgSchemeLayersTest, RiserOffsetsArePackedByTheMediaAStrandCarries)
{
    scheme(1, 3);
    CSgDrawing* d = m_doc.getDrawing();
    // The list is set by hand so that the offsets do not depend on the edition's media order.
    d->media = {8, 16, 32};
    // Strand 0 carries all three, strand 1 only cold water, strand 2 warm water alone.
    m_doc.getStrangData(0).lanes[0].medium = 8;
    m_doc.getStrangData(0).lanes[1].medium = 16;
    m_doc.getStrangData(0).lanes[2].medium = 32;
    m_doc.getStrangData(1).lanes[0].medium = 8;
    m_doc.getStrangData(2).lanes[1].medium = 16;
    // On strand 0, medium 32 comes after cold and warm water, so it lies at 2 x 120 = 240. On
    // strands 1 and 2 only one of the two is present, which gives 120. Warm water without cold
    // moves to 0. Medium 2 is at 100 even in a sanitary scheme, and strand -1 yields 0 for medium
    // 8 instead of an exception.
    struct Row {
        int strand;
        int medium;
        double offset;
    } rows[] = {
        {0, 8, 0},  {0, 16, 120}, {0, 32, 240}, {1, 32, 120}, {2, 32, 120},
        {2, 16, 0}, {1, 2, 100},  {2, 2, 100},  {1, 128, 0},  {-1, 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "strand " << row.strand << " medium " << row.medium);
        EXPECT_DOUBLE_EQ(d->getRiserLaneOffset(row.strand, row.medium), row.offset);
    }
    // Strand 2 now carries nothing, so medium 32 moves from 120 to 0.
    m_doc.getStrangData(2).lanes[1].medium = 0;
    EXPECT_DOUBLE_EQ(d->getRiserLaneOffset(2, 32), 0.0) << "neither cold nor warm water";
    // The strands are 0 to 2, so 3 is the first index out of range. The exception is thrown as a
    // pointer, in the MFC manner, and the expected type has to name the pointer.
    EXPECT_THROW(d->getRiserLaneOffset(3, 16), CInvalidArgException*);

    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    heating.insertStorey(0);
    heating.insertStrang(0);
    CSgDrawing* h = heating.getDrawing();
    EXPECT_DOUBLE_EQ(h->getRiserLaneOffset(0, 1), 0.0);
    // The scheme has one strand, yet index 7 is accepted: the return's offset is fixed and needs
    // no strand data.
    EXPECT_DOUBLE_EQ(h->getRiserLaneOffset(7, 2), 100.0) << "the return whatever the strand";
    // The heating drawing rejects a water medium, although the sanitary drawing above answers for
    // medium 2.
    EXPECT_THROW(h->getRiserLaneOffset(0, 8), CInvalidArgException*);
}

TEST_F(SgSchemeLayersTest, BranchLevelsFollowThePipePositions)
{
    scheme(3, 1);
    CSgDrawing* d = m_doc.getDrawing();
    // Sets both positions of strand 0 on a storey. In the rows below, p chooses between routing
    // below (0) and above (1), and q between the floor (0) and the ceiling (1).
    auto set = [&](int storey, int p, int q) {
        m_doc.getStrang(storey, 0).PipesPos[0] = p;
        m_doc.getStrang(storey, 0).PipesPos[1] = q;
    };
    // B(i) = 1500 + 3000 i, F = B + 100, T = B + 2800; d = 25.
    struct Row {
        const char* name;
        int storey;
        int p, q;
        int medium;
        int below[2]; // pipe positions of the storey below (-1: as the default)
        int above[2];
        double level;
    } rows[] = {
        {"below at the floor", 1, 0, 0, 8, {0, 0}, {0, 0}, 4600 - 25},
        {"below after a storey routed above", 1, 0, 0, 8, {1, 0}, {0, 0}, 4600 - 25 + 200},
        {"below the ceiling of the storey below", 1, 0, 1, 8, {0, 0}, {0, 0}, 4300 - 25},
        {"below the ceiling, lowest storey", 0, 0, 1, 8, {0, 0}, {0, 0}, 1500 - 25},
        {"above under the next floor", 1, 1, 0, 8, {0, 0}, {0, 0}, 7600 - 25},
        {"above in the top storey", 2, 1, 0, 8, {0, 0}, {0, 0}, 10300 + 325},
        {"above at the ceiling", 1, 1, 1, 8, {0, 0}, {0, 0}, 7300 - 25},
        {"above, next storey below its ceiling", 1, 1, 1, 8, {0, 0}, {0, 1}, 7300 - 25 - 200},
        {"above, top storey ceiling", 2, 1, 1, 8, {0, 0}, {0, 0}, 10300 - 25},
        {"sewerage always at the floor", 1, 1, 1, 128, {0, 0}, {0, 0}, 4600 - 25},
        {"unknown ceiling position", 1, 0, 2, 8, {0, 0}, {0, 0}, 0},
        {"temperature-optimised", 1, 2, 0, 8, {0, 0}, {0, 0}, 0},
    };
    // The positions persist in the document, so each row first resets every storey to 0, 0.
    // Otherwise a neighbour set by an earlier row would shift the level of a later one. The tested
    // storey is set last.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 3; ++i)
            set(i, 0, 0);
        // The neighbours matter to the result. With storey 0 routed above, the floor branch of
        // storey 1 rises from 4575 to 4775; with storey 2 below its ceiling, the ceiling branch of
        // storey 1 drops from 7275 to 7075. The lowest and the top storey lack one neighbour,
        // hence the two conditions.
        if (row.storey > 0)
            set(row.storey - 1, row.below[0], row.below[1]);
        if (row.storey < 2)
            set(row.storey + 1, row.above[0], row.above[1]);
        set(row.storey, row.p, row.q);
        EXPECT_DOUBLE_EQ(
            d->getBranchLevel(row.storey, 0, m_doc.getStrang(row.storey, 0), row.medium),
            row.level);
    }
    // The cell passed in is valid, so it is the storey index 3, one past the last, that causes the
    // exception.
    EXPECT_THROW(d->getBranchLevel(3, 0, m_doc.getStrang(0, 0), 8), CInvalidArgException*);
}

TEST_F(SgSchemeLayersTest, PipeSectionsTakeTheBasementSectionAndComponentValues)
{
    scheme(2, 1);
    // A drawing of its own is used in place of the document's, so that the component values reach
    // the noting override.
    NotingDrawing d(&m_doc);
    ASSERT_TRUE(d.prepare());
    const ObjectId pipe = addLineOnLayer(Point3d(0, 0, 0), Point3d(100, 0, 0), ObjectId());
    SG::tSection section;
    section.Length = 2.0;
    section.Dim[0] = 20;
    // Storey 1 lies above the basement, so the section is kept as given. Registering also writes a
    // component value with the section's length, 2.0.
    d.registerPipeSection(8, section, pipe, 1);
    ASSERT_EQ(d.written.size(), 1u);
    EXPECT_EQ(d.written[0].medium, 8);
    EXPECT_DOUBLE_EQ(d.written[0].length, 2.0);
    ASSERT_EQ(d.getDrawnSections().size(), 1u);
    EXPECT_EQ(d.getDrawnSections()[0].section.UseDefaultMat, 1);

    // In the basement the basement section goes into it: its material and the larger size.
    m_doc.settings.KellerMaterial.UseDefaultMat = 0;
    m_doc.settings.KellerMaterial.MatInd = 7;
    m_doc.settings.KellerMaterial.Dim[0] = 25;
    // Storey 0 is the basement. The material index 7 is taken over and the size becomes the larger
    // of 20 and 25, while the length stays that of the pipe.
    d.registerPipeSection(8, section, pipe, 0);
    ASSERT_EQ(d.getDrawnSections().size(), 2u);
    EXPECT_EQ(d.getDrawnSections()[1].section.MatInd, 7);
    EXPECT_EQ(d.getDrawnSections()[1].section.Dim[0], 25);
    EXPECT_DOUBLE_EQ(d.getDrawnSections()[1].section.Length, 2.0);
    d.registerPipeSection(8, section, pipe, -1);
    // Storey -1 brings in no basement section. The size of 20 also shows that the basement call
    // before it left the caller's section unchanged.
    EXPECT_EQ(d.getDrawnSections()[2].section.Dim[0], 20) << "the storey does not matter";

    // Drops the entries written by the registrations, so that the count below covers just the next
    // three calls.
    d.written.clear();
    d.writePipeComponentValue(8, pipe);
    d.writePipeComponentValue(8192, pipe);
    d.writeTinyComponentValue(16, pipe);
    ASSERT_EQ(d.written.size(), 2u) << "gas pipes take no pipe value";
    // The first entry comes from the pipe value of medium 8 and the second from the tiny value of
    // medium 16. The call for medium 8192 between them leaves no entry.
    EXPECT_DOUBLE_EQ(d.written[0].length, 0.11335);
    EXPECT_DOUBLE_EQ(d.written[1].length, 0.1 * 0.001);
}

// The answer depends on the symbol's block, its storey and the medium. S_95 can have armatures for
// cold water in storey 0 alone, and there only with the Swiss variants; the gas block G_HEIZ has
// them, GSD_X does not.
TEST_F(SgSchemeLayersTest, ConsumerArmaturesByMedium)
{
    scheme(2, 1);
    CSgDrawing* d = m_doc.getDrawing();
    SG::tSymbol radiator;
    radiator.setBlockName("H_HK");
    struct Row {
        const char* block;
        int storey;
        int medium;
        bool expected;
    } rows[] = {
        {"S_95", 0, 8, m_doc.useSwissVariants()},
        {"S_95", 1, 8, false},
        {"S_461", 0, 16, false},
        {"G_HEIZ", 0, 8192, true},
        {"GSD_X", 0, 8192, false},
        {"S_95", 0, 32, false},
        {"S_95", 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.block << " medium " << row.medium);
        SG::tSymbol symbol;
        symbol.setBlockName(row.block);
        // The storey is read from the symbol's draw state, so it has to be set before the question
        // is asked.
        symbol.drawState.pos = SG::tSymbolPos(row.storey, 0, 0, 0);
        EXPECT_EQ(d->hasConsumerArmatures(symbol, row.medium), row.expected);
    }
    SG::tSymbol valve;
    // For the heating media the type decides: these symbols have neither a block name nor a
    // position. Type 37 gives armatures for both flow and return, type 31 none for the flow.
    valve.type = 37;
    EXPECT_TRUE(d->hasConsumerArmatures(valve, 1));
    EXPECT_TRUE(d->hasConsumerArmatures(valve, 2));
    valve.type = 31;
    EXPECT_FALSE(d->hasConsumerArmatures(valve, 1));
}

TEST_F(SgSchemeLayersTest, StrandLabelsWithoutALabelFileAreCentredNames)
{
    scheme(1, 2);
    NotingDrawing d(&m_doc);
    ASSERT_TRUE(d.prepare());
    m_doc.settings.StrangLabel = "NoSuchLabelFile";
    m_doc.getStrangData(0).Name = "Strang A";
    m_doc.getStrangData(1).Name = "Strang B";
    // The label is centred between the two axis values: 1000 and 1100 give x 1050. Strand 1 has
    // equal values, so its label stands at 3000.
    m_doc.getStrangData(0).axisX[0] = 1000;
    m_doc.getStrangData(0).axisX[1] = 1100;
    m_doc.getStrangData(1).axisX[0] = 3000;
    m_doc.getStrangData(1).axisX[1] = 3000;
    // Draw() is not run here, so the test supplies the strands and the extents itself. The upper
    // edge at y 5000 puts the labels at 5100.
    d.drawnStrands = {0, 1};
    d.schemeExtents.extents = Extents3d(Point3d(0, 0, 0), Point3d(4000, 5000, 0));
    d.drawStrangLabels();
    std::vector<std::pair<std::string, Point3d>> texts;
    // Opening an entity as a Text yields a null pointer for other types, which filters the labels
    // out of the model space.
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::Text> text(id); text) {
            // Centred text is placed by its alignment point; its insertion point would depend on
            // the width of the text.
            texts.emplace_back(text->textString(), text->alignmentPoint());
            EXPECT_DOUBLE_EQ(text->height(), 125.0);
        }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, "Strang A");
    EXPECT_TRUE(texts[0].second.isEqualTo(Point3d(1050, 5100, 0)));
    EXPECT_EQ(texts[1].first, "Strang B");
    EXPECT_TRUE(texts[1].second.isEqualTo(Point3d(3000, 5100, 0)));
    EXPECT_GT(d.schemeExtents.extents.maxPoint().y, 5100.0) << "the labels join the extents";
}

TEST_F(SgSchemeLayersTest, BranchesLeavingARiserAtOneHeightAreJogged)
{
    scheme(1, 1);
    NotingDrawing d(&m_doc);
    ASSERT_TRUE(d.prepare());
    d.media = {8, 16, 32};
    // Held by reference, because drawRiserJogs() changes the positions in the document and the
    // last check reads them through this lane.
    SG::tStrangLane& lane = m_doc.getStrangData(0).lanes[0];
    lane.medium = 8;
    lane.run.assign(1, tLineSeg(Point3d(1000, 1000, 0), Point3d(1000, 3000, 0)));
    lane.positions = {1000, 2000, 3000};
    d.drawnStrands = {0};
    SG::tStrang& cell = m_doc.getStrang(0, 0);
    // Both branches start on the riser at (1000, 2000) and run in opposite directions. Two
    // branches at the same height are what calls for a jog.
    const ObjectId left = addLineOnLayer(Point3d(1000, 2000, 0), Point3d(500, 2000, 0), ObjectId());
    const ObjectId right =
        addLineOnLayer(Point3d(1000, 2000, 0), Point3d(1500, 2000, 0), ObjectId());
    // The key holds the address of the side inside the document. The cell therefore has to be a
    // reference, since the sides of a copy would have other addresses and the branches would not
    // be found.
    d.sidePipes[{&cell.sides[0], 0}][0] = left;
    d.sidePipes[{&cell.sides[1], 0}][0] = right;

    m_doc.settings.StrangConnMode = 2;
    d.drawRiserJogs();
    EXPECT_EQ(modelSpace().size(), 2u) << "mode 2 draws no jogs";

    m_doc.settings.StrangConnMode = 0;
    d.drawRiserJogs();
    // Routed below: A = (1070, 2070); the jog runs (1070, 2000)-(1070, 2070)-(1000, 2070).
    std::vector<std::pair<Point3d, Point3d>> lines;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            lines.emplace_back(line->start(), line->end());
    // The two branches are changed in place and keep their order; the two lines of the jog come
    // after them.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].first.isEqualTo(Point3d(1070, 2000, 0)) &&
                lines[0].second.isEqualTo(Point3d(500, 2000, 0)))
        << "the left branch starts at the jog";
    // The right branch is shortened from x 1000 to 1070, so both branches now meet at the foot of
    // the jog.
    EXPECT_TRUE(lines[1].first.isEqualTo(Point3d(1070, 2000, 0)));
    EXPECT_TRUE(lines[2].first.isEqualTo(Point3d(1070, 2000, 0)) &&
                lines[2].second.isEqualTo(Point3d(1070, 2070, 0)));
    EXPECT_TRUE(lines[3].first.isEqualTo(Point3d(1070, 2070, 0)) &&
                lines[3].second.isEqualTo(Point3d(1000, 2070, 0)));
    // Only the middle level changes, from 2000 to 2070, where the jog returns to the riser. The
    // ends of the riser stay.
    EXPECT_EQ(lane.positions, (std::vector<double>{1000, 2070, 3000}))
        << "the left branch's level moves up to the jog";
}

TEST_F(SgSchemeLayersTest, SectionsOfOnePipeAreMergedAndColoured)
{
    scheme(1, 1);
    NotingDrawing d(&m_doc);
    ASSERT_TRUE(d.prepare());
    const ObjectId pipe = addLineOnLayer(Point3d(0, 0, 0), Point3d(500, 0, 0), ObjectId());
    SG::tSection first;
    first.Length = 1.0;
    first.AddBend90Count = 1;
    SG::tSection second;
    second.Length = 2.0;
    second.AddBend90Count = 2;
    second.Dim[0] = 32;
    d.registerPipeSection(8, first, pipe, -1);
    d.registerPipeSection(8, second, pipe, -1);
    d.finishSections();
    const auto& sections = d.getDrawnSections();
    // The merged entry remains in the list, so the positions of the entries do not change. Its
    // length of 0 keeps the pipe from being counted twice.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].section.AddBend90Count, 3) << "the bends of both";
    EXPECT_EQ(sections[0].section.Dim[0], 32) << "the larger size";
    EXPECT_DOUBLE_EQ(sections[0].section.Length, 1.0);
    EXPECT_DOUBLE_EQ(sections[1].section.Length, 0.0) << "the merged section is emptied";
    host::db::ObjectPtr<host::db::Line> line(pipe);
    ASSERT_TRUE(line);
    // Colour index 256 means by layer, so any other value shows that the line was given a colour
    // of its own.
    EXPECT_NE(line->colorIndex(), 256) << "the section's colour";
}

TEST_F(SgSchemeLayersTest, TransitionFittingsWhereMaterialOrSizeChanges)
{
    scheme(1, 1);
    NotingDrawing d(&m_doc);
    ASSERT_TRUE(d.prepare());
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-1, 0, 0), Point3d(1, 0, 0)));
    // The fitting is inserted as a reference to this block, so it needs a definition. One short
    // line is enough, as the test checks just the position and scale of the reference.
    defineBlock("H_426", std::move(parts));
    auto section = [](int lane, int dim) {
        SG::tSection s;
        s.Length = 1.0;
        s.Dim[lane] = dim;
        return s;
    };
    struct Row {
        const char* name;
        int medium1;
        std::optional<SG::tSection> first;
        std::optional<SG::tSection> second;
        double secondLength;
        std::optional<Point3d> at;
    };
    // Equal to the first section in lane 0 and different in lane 1. Medium 8 uses lane 0, so this
    // difference must not produce a fitting.
    SG::tSection otherLane = section(0, 20);
    otherLane.Dim[1] = 15;
    const Row rows[] = {
        {"same size", 8, section(0, 20), section(0, 20), 300, std::nullopt},
        {"another lane's size differs", 8, section(0, 20), otherLane, 300, std::nullopt},
        {"a larger size", 8, section(0, 20), section(0, 25), 300, Point3d(550, 0, 0)},
        {"into a piece without section", 8, section(0, 20), std::nullopt, 120, Point3d(550, 0, 0)},
        {"circulation into a short piece", 32, section(2, 20), std::nullopt, 120, std::nullopt},
        {"circulation into a long piece", 32, section(2, 20), std::nullopt, 150,
         Point3d(550, 0, 0)},
        {"a piece under 100 takes its middle", 8, section(0, 20), section(0, 25), 80,
         Point3d(540, 0, 0)},
        {"no sections at all", 8, std::nullopt, std::nullopt, 300, std::nullopt},
    };
    // The drawing keeps its registered sections from row to row. New lines for each row keep the
    // earlier sections from applying to the current pair.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ObjectId l1 = addLineOnLayer(Point3d(0, 0, 0), Point3d(500, 0, 0), ObjectId());
        const ObjectId l2 =
            addLineOnLayer(Point3d(500, 0, 0), Point3d(500 + row.secondLength, 0, 0), ObjectId());
        if (row.first)
            d.registerPipeSection(row.medium1, *row.first, l1, -1);
        if (row.second)
            d.registerPipeSection(row.medium1, *row.second, l2, -1);
        // The fitting stands on the second line, 50 past the joint at x 500, which gives 550. A
        // piece of 80 is too short for that and takes its middle, 500 + 40 = 540. Medium 32 gets
        // no fitting into a piece of 120 without a section but does at 150, while medium 8 gets
        // one at 120.
        const ObjectId fitting = d.insertTransitionFitting(l1, l2);
        ASSERT_EQ(fitting.isNull(), !row.at.has_value());
        if (row.at) {
            host::db::ObjectPtr<host::db::BlockReference> ref(fitting);
            ASSERT_TRUE(ref);
            EXPECT_TRUE(ref->position().isEqualTo(*row.at));
            EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 12.5);
        }
    }
}
