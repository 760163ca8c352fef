// The scheme drawing engine: the trade factory, the layout of storeys by strands and the small
// measuring operations the trades share.
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"
#include "tests/plantools/SchemeGenerator/drawing/ChainText.h"

#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/mfc/CException.h"
#include "tests/plantools/SchemeGenerator/drawing/SgFrameworkSetup.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

// Puts a settings store over the test database in place of the application's one, so a test can
// write a setting through m_store and the drawing code reads it back, for instance the drawing
// unit. The store is process-wide state, which is why it is swapped in and out around each test.
class SgDrawingTest : public HostFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the store below is built on its database.
        HostFixture::SetUp();
        m_store = std::make_unique<TARVEXVARS>(&db());
        // Kept so that TearDown can put back whatever store was installed before, null included.
        m_previous = plantools::app::settingsStore();
        plantools::app::settingsStore() = m_store.get();
    }
    void TearDown() override
    {
        // The global pointer goes back before the store is destroyed, so it does not point at a
        // dead object. The base is torn down last because the store was built on its database.
        plantools::app::settingsStore() = m_previous;
        m_store.reset();
        HostFixture::TearDown();
    }

    // A block of one line from (x0, y0) to (x1, y1).
    void lineBlock(const char* name, double x0, double y0, double x1, double y1)
    {
        // The single line is the block's whole content, so its two corners fix the box the drawing
        // measures. Tests choose symbol widths this way: -300 to 300 gives a symbol 600 wide.
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        parts.push_back(std::make_unique<host::db::Line>(Point3d(x0, y0, 0), Point3d(x1, y1, 0)));
        defineBlock(name, std::move(parts));
    }

    // The position reads storey, strand, side (0 left, 1 right) and slot counted outwards from the
    // strand. The tests insert the storey and the strand before they place a symbol there.
    static void place(CSgFiler& doc, const SG::tSymbolPos& pos, const char* block)
    {
        doc.getSymbol(pos).setBlockName(block);
    }

    std::unique_ptr<TARVEXVARS> m_store;
    // Not owned: the store that was active before the test.
    TARVEXVARS* m_previous = nullptr;
};

// A drawing whose suppliers are given by the test.
class SupplierDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    // The medium is ignored, so the medium a test passes has no effect on which suppliers it gets.
    const std::vector<SG::tSymbol*>& getSupplierList(int /*medium*/) override { return suppliers; }
    // Sets the protected list directly, so a range can be tested without preparing or laying out a
    // scheme.
    void setDrawnStrands(std::vector<int> list) { drawnStrands = std::move(list); }
    std::vector<SG::tSymbol*> suppliers;
};

} // namespace

// The engine is created on request and kept by the document. The test covers when it is kept, when
// it is exchanged and what a copied document does.
TEST(SgDrawing, TheFactoryMakesTheDrawingOfTheDocumentsTrade)
{
    CSgFiler doc;
    // Values outside the four trades give no engine, so a caller has to expect null from
    // getDrawing.
    for (int trade : {-1, 4}) {
        doc.newScheme(trade);
        EXPECT_EQ(doc.getDrawing(), nullptr) << trade;
    }
    doc.newScheme(CSgFiler::kSanitary);
    CSgDrawing* sanitary = doc.getDrawing();
    EXPECT_NE(dynamic_cast<CSgDrawingSanitary*>(sanitary), nullptr);
    EXPECT_EQ(doc.getDrawing(), sanitary) << "kept between requests";
    EXPECT_EQ(sanitary->getDocument(), &doc);

    // The engine kept for the previous trade must not outlive the change: the next request has to
    // answer with the class of the new trade.
    doc.setTrade(CSgFiler::kHeating);
    EXPECT_NE(dynamic_cast<CSgDrawingHeating*>(doc.getDrawing()), nullptr);
    doc.setTrade(CSgFiler::kGas);
    EXPECT_NE(dynamic_cast<CSgDrawingGas*>(doc.getDrawing()), nullptr);
    doc.setTrade(CSgFiler::kSewerage);
    EXPECT_NE(dynamic_cast<CSgDrawingSewerage*>(doc.getDrawing()), nullptr);

    // A copy gets an engine of its own on request, never the original's.
    CSgFiler copy(doc);
    // If the copy shared the engine, getDocument would lead back to the other document and a draw
    // of the copy would work on the wrong symbols.
    EXPECT_NE(copy.getDrawing(), doc.getDrawing());
    EXPECT_EQ(copy.getDrawing()->getDocument(), &copy);
}

// Both conditions are met one after the other, so each refusal has a single cause: first no
// storeys, then a storey without strands. No symbol is needed for prepare to succeed.
TEST(SgDrawing, PreparationRefusesADocumentWithoutStoreysOrStrands)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    EXPECT_FALSE(doc.getDrawing()->prepare());
    doc.insertStorey(0);
    EXPECT_FALSE(doc.getDrawing()->prepare()) << "no strand data";
    doc.insertStrang(0);
    EXPECT_TRUE(doc.getDrawing()->prepare());
}

// An empty text is ignored instead of clearing the entry, while a filled one replaces it. So a
// title text once set cannot be emptied through setTitleText.
TEST(SgDrawing, TitleTextsKeepTheirValueAgainstEmptyTexts)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kGas);
    CSgDrawing* drawing = doc.getDrawing();
    drawing->setTitleText("PROJEKT", "Haus A");
    drawing->setTitleText("PROJEKT", "");
    EXPECT_EQ(drawing->getTitleText("PROJEKT"), CString("Haus A"));
    drawing->setTitleText("PROJEKT", "Haus B");
    EXPECT_EQ(drawing->getTitleText("PROJEKT"), CString("Haus B"));
}

// Whether a symbol consumes depends on the pair of type and medium, not on the type alone. Type 31
// consumes on medium 1 but not on 8, and type 11 on 16 but not on 4 or 0.
TEST(SgDrawing, ConsumersDependOnTheMedium)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    CSgDrawing* drawing = doc.getDrawing();
    struct Case {
        int type;
        int medium;
        bool consumer;
    };
    // Media are single bits, so 8192 and 128 are media like 8 or 16 and not counts.
    const Case cases[] = {{31, 1, true},   {31, 8, false},   {11, 16, true},   {20, 32, true},
                          {27, 128, true}, {11, 8192, true}, {50, 8192, true}, {11, 4, false},
                          {11, 0, false},  {27, 8, false}};
    for (const Case& c : cases) {
        SG::tSymbol symbol;
        // The name only has to be filled. A symbol without a block name counts as an empty slot,
        // which the last check of this test covers.
        symbol.setBlockName("S_X");
        symbol.type = c.type;
        EXPECT_EQ(drawing->isConsumer(symbol, c.medium), c.consumer)
            << c.type << " on " << c.medium;
    }
    SG::tSymbol empty;
    empty.type = 11;
    EXPECT_FALSE(drawing->isConsumer(empty, 8)) << "an empty slot is nobody's consumer";
}

// The width is (83.472 x characters of the longest line + 180) x unit, at most 7000 at unit 1. A
// text that is too wide gets a smaller width factor than the usual 0.8, but never less than 0.4.
// At most eight lines are kept, and an empty text is refused.
TEST(SgDrawing, TextBlocksAreMeasuredByTheirLongestLine)
{
    struct Case {
        const char* text;
        double unit;
        bool ok;
        double width;
        double factor;
        int lines;
    };
    // 83.472 x 90 + 180 = 7692.48 exceeds 7000, so the factor shrinks to 0.8 x 7000 / 7692.48,
    // about 0.728. The strings are named variables because the cases keep only pointers to their
    // characters.
    const std::string ninety(90, 'x');
    // 200 characters would need 16874.4, which asks for a factor of about 0.33. The lower limit of
    // 0.4 takes over here.
    const std::string longLine(200, 'x');
    // The ninth line is the longest one but is cut off before measuring, so the expected width is
    // that of a single character: 83.472 + 180.
    const std::string nine = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\nlonger line here";
    const Case cases[] = {
        {"AB", 1, true, 83.472 * 2 + 180, 0.8, 1},
        {"AB\r\nABCD", 2, true, (83.472 * 4 + 180) * 2, 0.8, 2},
        {ninety.c_str(), 1, true, 7000, 0.8 * 7000 / (83.472 * 90 + 180), 1},
        {longLine.c_str(), 1, true, 7000, 0.4, 1},
        {nine.c_str(), 1, true, 83.472 + 180, 0.8, 8},
        {"", 1, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<CString> lines;
        double width = 0;
        double factor = 0;
        ASSERT_EQ(CSgDrawing::measureTextBlock(c.text, c.unit, lines, width, factor), c.ok)
            << c.text;
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << c.text;
        // For a refused text only the answer and the line count are defined here. Width and factor
        // are not compared.
        if (!c.ok)
            continue;
        EXPECT_NEAR(width, c.width, 1e-9) << c.text;
        EXPECT_NEAR(factor, c.factor, 1e-12) << c.text;
    }
}

// The branch levels cut the riser into pieces, and a label has to fit within the piece it lies on.
// It is moved to the middle of the piece if it would reach over an end, and it is scaled down if
// the piece is too short.
TEST(SgDrawing, LabelsAreFittedBetweenTwoBranchLevels)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    CSgDrawing* drawing = doc.getDrawing();
    SG::tStrangLane lane;
    // A vertical run at x 100, so the label's width is measured along y and only its y may change.
    lane.run = {tLineSeg(Point3d(100, 0, 0), Point3d(100, 1000, 0))};
    lane.positions = {0, 400, 1000};
    struct Case {
        std::vector<double> levels;
        double y;
        double width;
        Point3d expected;
        double scale;
    };
    // With levels 0, 400 and 1000, a label 100 wide at y 300 covers 250 to 350 and stays. At y 30
    // it would reach down to -20, so it goes to the middle of 0 to 400, which is 200. A width of
    // 500 does not fit into 400: the scale 0.76 brings it to 380.
    const Case cases[] = {
        {{0, 400, 1000}, 300, 100, {100, 300, 0}, 1.0},  // room enough: stays
        {{0, 400, 1000}, 30, 100, {100, 200, 0}, 1.0},   // too near the lower end: middle
        {{0, 400, 1000}, 300, 500, {100, 200, 0}, 0.76}, // piece shorter than the label
        {{0, 50, 1000}, 20, 100, {100, 20, 0}, 1.0},     // piece under 60u: left alone
        {{0, 400}, 900, 100, {100, 200, 0}, 1.0},        // outside the only piece: into it
        {{0, 400, 1000}, 300, 0.5, {100, 300, 0}, 1.0},  // narrower than one unit
    };
    for (const Case& c : cases) {
        lane.positions = c.levels;
        Point3d point(100, c.y, 0);
        // Point and scale are passed by reference and changed in place, so both start afresh for
        // each case. The cases that are left alone expect exactly these starting values back.
        double scale = 1.0;
        drawing->fitLabelToSegment(lane, point, c.width, scale);
        EXPECT_TRUE(point.isEqualTo(c.expected)) << c.y << " -> " << point.y;
        EXPECT_NEAR(scale, c.scale, 1e-12) << c.y;
    }
}

// The answer is true when the boxes meet. A shared edge at x 10 is enough, while a gap of 0.5 in x
// or of 1 in y makes it false.
TEST(SgDrawing, BoxesTouchOrOverlapSideBySide)
{
    const Extents3d a({0, 0, 0}, {10, 10, 0});
    EXPECT_TRUE(CSgDrawing::extentsFitSideBySide(a, Extents3d({10, 0, 0}, {20, 10, 0})));
    EXPECT_TRUE(CSgDrawing::extentsFitSideBySide(a, Extents3d({5, 5, 0}, {15, 15, 0})));
    EXPECT_FALSE(CSgDrawing::extentsFitSideBySide(a, Extents3d({10.5, 0, 0}, {20, 10, 0})));
    EXPECT_FALSE(CSgDrawing::extentsFitSideBySide(a, Extents3d({0, 11, 0}, {10, 20, 0})));
}

// The drawn strands are split into ranges, each served by one supplier, and the answer is the
// first and last strand of the range that holds the asked one. With suppliers on strands 2 and 5
// the only cut lies before 5: the first range reaches back to strand 0, although its supplier
// stands on 2.
TEST(SgDrawing, StrandRangesAreCutAtTheSuppliers)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    SupplierDrawing drawing(&doc);
    // Without drawn strands the range shrinks to the asked strand itself, so the caller still gets
    // a valid pair.
    EXPECT_EQ(drawing.getStrandRange(3, 16), std::make_pair(3, 3)) << "nothing drawn";

    drawing.setDrawnStrands({0, 1, 2, 3, 4, 5, 6, 7});
    SG::tSymbol first;
    SG::tSymbol second;
    // The second number of the position is the strand, the part that places the cut.
    first.drawState.pos.set(0, 2, 0, 0);
    second.drawState.pos.set(0, 5, 0, 0);
    drawing.suppliers = {&first, &second};
    EXPECT_EQ(drawing.getStrandRange(3, 16), std::make_pair(0, 4));
    EXPECT_EQ(drawing.getStrandRange(6, 16), std::make_pair(5, 7));
    EXPECT_EQ(drawing.getStrandRange(0, 16), std::make_pair(0, 4));
    // Strand 9 is not among the drawn ones. The answer falls back to the full span and not to an
    // empty range.
    EXPECT_EQ(drawing.getStrandRange(9, 16), std::make_pair(0, 7)) << "outside every range";

    // A supplier on the first drawn strand starts no range of its own.
    second.drawState.pos.set(0, 0, 0, 0);
    // With the second supplier moved from strand 5 to 0 the cut before 5 is gone, so strand 6 now
    // gets all of 0 to 7.
    EXPECT_EQ(drawing.getStrandRange(6, 16), std::make_pair(0, 7));
}

TEST_F(SgDrawingTest, SymbolsAreMeasuredOnceAtTheOriginAndLeaveNothingBehind)
{
    // Both blocks have the same geometry and differ only in the prefix, so a difference in their
    // measured boxes can come only from the trade the name belongs to.
    lineBlock("S_NARROW", -100, 0, 100, 80);
    lineBlock("H_NARROW", -100, 0, 100, 80);
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStrang(0);
    place(doc, {0, 0, 0, 0}, "S_NARROW");
    place(doc, {0, 0, 0, 1}, "S_NARROW");
    place(doc, {0, 0, 1, 0}, "H_NARROW");
    CSgDrawing* drawing = doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // The symbols come side by side and slot by slot: 0 and 1 are the left slots, 2 is the symbol
    // on the right. The checks below rely on this order.
    std::vector<SG::tSymbol*>& symbols = drawing->getSymbols(false);
    ASSERT_EQ(symbols.size(), 3u);
    for (SG::tSymbol* s : symbols)
        ASSERT_EQ(drawing->measureSymbol(*s), 1);
    // A symbol of the trade is given at least 500u; another trade's keeps its size.
    EXPECT_EQ(symbols[0]->drawState.extents, Extents3d({-250, 0, 0}, {250, 80, 0}));
    // Two symbols of one block must get the same box, and the widening must not be added a second
    // time.
    EXPECT_EQ(symbols[1]->drawState.extents, symbols[0]->drawState.extents);
    EXPECT_EQ(symbols[2]->drawState.extents, Extents3d({-100, 0, 0}, {100, 80, 0}));
    EXPECT_TRUE(modelSpace().empty() || std::all_of(modelSpace().begin(), modelSpace().end(),
                                                    [](host::db::ObjectId id) {
                                                        // The last argument also opens erased entities.
                                                        // Without it an erased insert would give a null
                                                        // pointer, and the check could not tell it from a
                                                        // missing object.
                                                        host::db::ObjectPtr<host::db::Entity> e(
                                                            id, host::db::OpenMode::ForRead, true);
                                                        return e && e->isErased();
                                                    }))
        << "the measuring inserts are gone";

    // A block that the drawing does not know answers 0. The caller has to expect a symbol without
    // a usable box.
    SG::tSymbol missing;
    missing.setBlockName("S_GIBT_ES_NICHT");
    EXPECT_EQ(drawing->measureSymbol(missing), 0);
    SG::tSymbol start;
    start.setBlockName("S_X");
    // The type decides before the block is looked up: S_X is not defined in this test, yet the
    // start of a pipe run is measured successfully, with a box of no size.
    start.type = SG::ePipeRunStart;
    EXPECT_EQ(drawing->measureSymbol(start), 1);
    EXPECT_EQ(start.drawState.extents, Extents3d(Point3d(), Point3d()));
}

// Two storeys, three strands of which the middle one is empty, in drawing units of 1 and 2.
TEST_F(SgDrawingTest, StoreysAndStrandsAreLaidOutByTheirWidths)
{
    // The block keeps its 600 in both rounds. The expected widths grow with u, so the scaling has
    // to come from the drawing unit and not from the block.
    lineBlock("S_WIDE", -300, 0, 300, 100);
    for (double u : {1.0, 2.0}) {
        // Written before prepare, after which the drawing is expected to hold the unit.
        m_store->make_set("ZEICHNUNGSEINHEIT", u, 2);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kSanitary);
        for (int i = 0; i < 2; ++i) {
            doc.insertStorey(i);
            // The second height is negative on purpose. It counts by its amount: that storey runs
            // from 4500 to 7500 like one of +3000.
            doc.getStorey(i).Height = i == 0 ? 3000 : -3000;
            doc.getStorey(i).Bodenaufbau = 100;
            doc.getStorey(i).Deckendicke = 200;
        }
        for (int j = 0; j < 3; ++j)
            doc.insertStrang(j);
        // The largest pipe type of a strand sets the distance between its axes. Strand 1 gets none
        // here, as it holds no symbols and is not drawn.
        doc.getStrangData(0).MaxPipeType = 32;
        doc.getStrangData(2).MaxPipeType = 16;
        // Strand 0 has two symbols on the left in storey 0 and one in storey 1. The fuller storey
        // decides the width of a side, so two are counted.
        place(doc, {0, 0, 0, 0}, "S_WIDE");
        place(doc, {0, 0, 0, 1}, "S_WIDE");
        place(doc, {1, 0, 0, 0}, "S_WIDE");
        place(doc, {0, 0, 1, 0}, "S_WIDE");
        place(doc, {1, 2, 1, 0}, "S_WIDE");

        CSgDrawing* drawing = doc.getDrawing();
        // prepare has to come before layoutScheme: it reads the unit and finds the drawn strands
        // that the layout then places.
        ASSERT_TRUE(drawing->prepare());
        EXPECT_EQ(drawing->unit, u);
        EXPECT_NEAR(drawing->symbolDistance, 300 * u, 1e-9);
        EXPECT_EQ(drawing->getDrawnStrands(), (std::vector<int>{0, 2}));
        drawing->layoutScheme();

        // Widths: sides of 2 and 1 symbols of 600u plus 300u gap each, +500u, outer +300u.
        EXPECT_EQ(drawing->getStrandWidths(0), (std::array<double, 2>{2600 * u, 1400 * u}));
        // A strand without symbols keeps a width of zero on both sides and takes no room between
        // its neighbours.
        EXPECT_EQ(drawing->getStrandWidths(1), (std::array<double, 2>{0, 0}));
        // The empty left side still gets its basic 500u. The right side is 600 + 300 + 500 and, as
        // the outermost one, another 300: 1700u.
        EXPECT_EQ(drawing->getStrandWidths(2), (std::array<double, 2>{500 * u, 1700 * u}));
        // Axes from 2000u + 312.5u; spacing 100u for circulation, 50u for warm water.
        EXPECT_DOUBLE_EQ(doc.strangData(0).axisX[0], 4912.5 * u);
        // The next strand is placed from this second axis and not from the first: 5012.5 + 1400
        // for the right side of strand 0 + 500 for the left side of strand 2 = 6912.5.
        EXPECT_DOUBLE_EQ(doc.strangData(0).axisX[1], 5012.5 * u);
        EXPECT_DOUBLE_EQ(doc.strangData(2).axisX[0], 6912.5 * u);
        EXPECT_DOUBLE_EQ(doc.strangData(2).axisX[1], 6962.5 * u);
        // Storeys from 1500u: base, floor (+ floor build-up), top (- ceiling).
        const double levels[2][3] = {{1500, 1600, 4300}, {4500, 4600, 7300}};
        for (int i = 0; i < 2; ++i)
            for (int l = 0; l < 3; ++l)
                EXPECT_DOUBLE_EQ(doc.storey(i).runtime[l], levels[i][l] * u) << i << "," << l;
        // The right edge is the last axis plus the side and the inset: 6962.5 + 1700 + 312.5 =
        // 8975. The top is 1500 + 2 x 3000 = 7500.
        EXPECT_EQ(drawing->getLayoutExtents(),
                  Extents3d(Point3d(2000 * u, 1500 * u, 0), Point3d(8975 * u, 7500 * u, 0)));
        // The box stored for the scheme reaches 100u below the layout, while the other three edges
        // are the same.
        EXPECT_EQ(drawing->schemeExtents.extents,
                  Extents3d(Point3d(2000 * u, 1400 * u, 0), Point3d(8975 * u, 7500 * u, 0)));
    }
}

// The only drawn strand is first and last at once, so each side gets the outer 300 on top of its
// 500. That makes 800 left and right.
TEST_F(SgDrawingTest, ASingleStrandGetsBothOuterMarginsAndTheGivenOrigin)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kGas);
    for (int i = 0; i < 3; ++i)
        doc.insertStorey(i);
    doc.insertStrang(0);
    doc.insertStrang(1);
    // A symbol without extents takes no width, but its strand is drawn.
    doc.getSymbol({0, 1, 0, 0}).setBlockName("G_UNBEKANNT");
    CSgDrawing* drawing = doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // With this flag the layout starts at the given point instead of the default corner at 2000u,
    // 1500u.
    drawing->schemeExtents.pointFlag = 1;
    drawing->schemeExtents.point = Point3d(-1000, 200, 0);
    drawing->layoutScheme();
    EXPECT_EQ(drawing->getDrawnStrands(), (std::vector<int>{1}));
    EXPECT_EQ(drawing->getStrandWidths(1), (std::array<double, 2>{800, 800}));
    // This is 112.5. The inset of 312.5 lies between the given corner and the left side of the
    // strand.
    EXPECT_DOUBLE_EQ(doc.strangData(1).axisX[0], -1000 + 312.5 + 800);
    // Gas strands keep 70u per storey between their axes.
    EXPECT_DOUBLE_EQ(doc.strangData(1).axisX[1], -1000 + 312.5 + 800 + 210);
    // The right edge is 322.5 for the second axis, plus 800, plus 312.5 = 1435. Strand 0 adds
    // nothing because it has no symbol.
    EXPECT_DOUBLE_EQ(drawing->getLayoutExtents().maxPoint().x,
                     -1000 + 312.5 + 800 + 210 + 800 + 312.5);
}

namespace {

// The tests read the symbol files of the source tree, so a change to a shipped block can change
// the positions expected below.
const std::filesystem::path kSymbols =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Symbol Toolbars";

// A drinking-water scheme of three storeys and two strands, drawn by a command of the test.
class SgDrawPipelineTest : public SgDrawingTest {
protected:
    void SetUp() override
    {
        // The database and the settings store have to exist before the framework and the blocks
        // are put into the drawing.
        SgDrawingTest::SetUp();
        // A user's drawing works in a chosen system and plan type.
        defineSchemeFramework();
        // A fatal assertion inside a helper leaves only the helper. Without this check SetUp would
        // go on with a framework that is only half defined.
        if (HasFatalFailure())
            return;
        // The drawing takes the block definitions it holds; these come from the shipped library.
        for (const char* name : {"S_4102", "S_461", "S_87", "S_VALVE"})
            ASSERT_FALSE(BlockDefLoad(CString((kSymbols / "Sanitaer" / "Symbols" /
                                               (std::string(name) + ".dxf"))
                                                  .string()
                                                  .c_str()),
                                      name)
                             .isNull())
                << name;
        m_doc.newScheme(CSgFiler::kSanitary);
        for (int i = 0; i < 3; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        for (int j = 0; j < 2; ++j) {
            m_doc.insertStrang(j);
            // Type 0 adds no distance between the axes of a strand, which is why the hand-computed
            // positions count a single axis for each.
            m_doc.getStrangData(j).MaxPipeType = 0;
        }
        // The scheme alone: the sheet around it has tests of its own.
        m_doc.settings.DrawSheetFormat = 0;
        // The water meter takes the slot next to the strand and pushes the outlet in slot 1
        // outwards, although the meter itself is not drawn as a block. Its width still counts in
        // the expected positions.
        place(m_doc, {0, 0, 0, 0}, "S_4102");
        place(m_doc, {0, 0, 0, 1}, "S_461");
        place(m_doc, {1, 0, 1, 0}, "S_461");
        place(m_doc, {2, 1, 0, 0}, "S_87");
        place(m_doc, {2, 1, 1, 0}, "S_461");
        // Draw runs inside a command, so the position prompt takes its answer from the script that
        // draw() sends. The lambda passes the request in through m_ask and the outcome back
        // through m_result.
        ed().commandStack().addCommand("T", "SGDRAW", "", 0, [this] {
            SG::tDrawOptions options;
            options.askInsertionPoint = m_ask;
            m_result = m_doc.getDrawing()->Draw(options);
        });
    }

    bool draw(int ask, const std::vector<std::string>& answers = {})
    {
        // Both members have to be set before run: the command reads m_ask, and clearing m_result
        // keeps an earlier success from being reported if the command never gets as far as Draw.
        m_ask = ask;
        m_result = false;
        // The answers follow the command name in the script. With ask set and no answer given, the
        // prompt counts as cancelled.
        std::vector<std::string> lines{"SGDRAW"};
        lines.insert(lines.end(), answers.begin(), answers.end());
        run(lines);
        return m_result;
    }

    // The live block references of model space: block name and insertion point; the strand
    // labels only when asked for.
    std::vector<std::pair<std::string, Point3d>> references(bool strandLabels = false)
    {
        std::vector<std::pair<std::string, Point3d>> out;
        for (host::db::ObjectId id : modelSpace()) {
            // Opening by type gives null for lines, texts and other entities, and also for erased
            // references. Only live block references get past the next check.
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (!ref)
                continue;
            host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            // One comparison serves both uses: with the flag set only the strand labels pass,
            // without it everything else does.
            if ((block->name() == "Strang") == strandLabels)
                out.emplace_back(block->name(), ref->position());
        }
        // Ordered by x, so that the comparison does not depend on the order in which the symbols
        // were inserted.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        return out;
    }

    // The offsets count from the default corner at 2000, 1500. A scheme placed with its corner at
    // 0,0 is therefore expected at -2000, -1500.
    void expectSchemeAt(double dx, double dy)
    {
        // Hand-computed. Measured: the water meter S_4102 upright, 500u + 100u on both sides
        // (700u); S_461 190u widened to 500u, x -195..305; S_87 (not a drinking-water block)
        // -150..150. Strand 0: left 300 + 700 + 300 + 500 + 500 + 300 = 2600, right 300 + 500 +
        // 500 = 1300; strand 1: left 300 + 300 + 500 = 1100. Axes at 2312.5 + 2600 = 4912.5 and
        // 4912.5 + 1300 + 1100 = 7312.5; floors at 1600, 4600, 7600; the first symbol of a
        // side 200u further out. The water meter (an armature) stands at 4062.5 undrawn.
        const std::vector<std::pair<std::string, Point3d>> expected = {
            {"S_461", {4062.5 - 350 - 300 - 305 + dx, 1600 + dy, 0}},
            {"S_461", {4912.5 + 300 + 195 + 200 + dx, 4600 + dy, 0}},
            {"S_87", {7312.5 - 300 - 150 - 200 + dx, 7600 + dy, 0}},
            {"S_461", {7312.5 + 300 + 195 + 200 + dx, 7600 + dy, 0}},
        };
        const auto found = references();
        // Fatal, because the loop below reads both lists with the same index.
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(found[i].first, expected[i].first) << i;
            EXPECT_TRUE(found[i].second.isEqualTo(expected[i].second))
                << i << ": " << found[i].second.x << ", " << found[i].second.y;
        }
    }

    SG::tSchemeExtents storedExtents()
    {
        SG::tSchemeExtents record;
        // Not a fatal assertion, because those can only be used in functions that return nothing.
        // If the record is missing, the test fails here and goes on with an empty one.
        EXPECT_EQ(m_store->get("SchemeExtents_S", record, 0), 1);
        return record;
    }

    // The document stays the same for all draws of a test, so a redraw starts from the engine and
    // the entity ids of the draw before.
    CSgFiler m_doc;
    int m_ask = 0;
    bool m_result = false;
};

} // namespace

// Four draws on one document: the first, a replacement at the same place, a cancelled one and a
// move. The stored extents have to follow each draw that succeeds and stay as they are after the
// cancelled one.
TEST_F(SgDrawPipelineTest, ASchemeIsDrawnAtItsPositionsAndReplacedWhenDrawnAgain)
{
    ASSERT_TRUE(draw(0));
    expectSchemeAt(0, 0);
    SG::tSchemeExtents record = storedExtents();
    // The shipped strand labels (40 x 5.5 at 1:50: 2000 wide, 275 high) stand 100 above the
    // layout's top (10500), each centred on its strand.
    EXPECT_EQ(references(true).size(), 2u);
    // The right edge comes from strand 1: axis 7312.5 + 300 + 500 + 500 + 300 for its right side +
    // 312.5 inset = 9225. The top is the layout's 10500 + 100 + 275 for the labels, and the bottom
    // lies 100 below 1500.
    EXPECT_EQ(record.extents, Extents3d(Point3d(2000, 1400, 0), Point3d(9225, 10875, 0)));
    EXPECT_FALSE(record.handle.IsEmpty());
    EXPECT_EQ(m_store->getInt("TW_NEUERFASSEN", 3, 0), 1);
    EXPECT_EQ(m_store->getDouble("MASSSTAB", 2, 0.0), 50.0);

    ASSERT_TRUE(draw(0));
    expectSchemeAt(0, 0); // replaced, not doubled

    // Cancelling the position prompt keeps the scheme that is there.
    EXPECT_FALSE(draw(1));
    // The old scheme may only be erased once the position is known. If it went before the prompt,
    // a cancelled command would leave the user with an empty drawing.
    expectSchemeAt(0, 0);
    EXPECT_EQ(storedExtents().extents, record.extents);

    // A given corner moves the whole scheme there.
    ASSERT_TRUE(draw(1, {"0,0"}));
    // The stored box moves by the same -2000, -1500 as the symbols, so its lower edge ends at
    // -100.
    expectSchemeAt(-2000, -1500);
    EXPECT_EQ(storedExtents().extents, Extents3d(Point3d(0, -100, 0), Point3d(7225, 9375, 0)));
}

TEST_F(SgDrawPipelineTest, OnlyAdditionsOnSchemeLayersAreAskedAboutBeforeARedraw)
{
    ASSERT_TRUE(draw(0));
    auto& ui = host::app::uiDriver();
    // Starts with an empty answer queue, because the counts below depend on it.
    ui.reset();
    // A fitting or report mark added after the scheme is the scheme's own and goes unasked.
    const host::db::ObjectId fitting =
        add(std::make_unique<host::db::Line>(Point3d(5000, 2000, 0), Point3d(5050, 2000, 0)),
            "FITTINGS");
    // The answer is queued although no question is expected. If one were asked, it would use up
    // the No, the draw would be given up and the count would fall to 0. As it stays unused, it
    // also serves the second half of the test.
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(ui.pendingMessageBoxAnswers(), 1u) << "nothing was asked";
    EXPECT_FALSE(host::db::ObjectPtr<host::db::Entity>(fitting)) << "erased with the scheme";
    expectSchemeAt(0, 0);

    // A line the user drew on a scheme layer is asked about; No keeps everything.
    CString symbols = "S_";
    // The layer name is the trade's prefix followed by the short name the component manager holds
    // for symbols, so the test follows the manager instead of a fixed name.
    symbols += tvxKomponentenManager::instance().getAtDictkuerzel("SYMBOLE")->getLayerkuerzel();
    const host::db::ObjectId own =
        add(std::make_unique<host::db::Line>(Point3d(5000, 2000, 0), Point3d(5050, 2000, 0)),
            symbols.str());
    EXPECT_FALSE(draw(0));
    // The queued No has now been used, so the question was really asked and the draw did not fail
    // for another reason.
    EXPECT_EQ(ui.pendingMessageBoxAnswers(), 0u);
    EXPECT_TRUE(host::db::ObjectPtr<host::db::Entity>(own));
    expectSchemeAt(0, 0);
    ui.reset();
}

TEST_F(SgDrawPipelineTest, ABlockMissingFromTheLibraryIsNamedWhenTheDrawEnds)
{
    place(m_doc, {1, 1, 1, 0}, "S_NICHT_IM_KATALOG");
    // The transcript also holds what earlier commands wrote. Only the lines after this index
    // belong to the draw under test.
    const std::size_t before = ed().commandLine().transcript().size();
    // A missing block does not make the draw fail. It is reported on the command line, and the
    // result stays true.
    ASSERT_TRUE(draw(0));
    const auto& lines = ed().commandLine().transcript();
    std::vector<std::string> told(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
    EXPECT_EQ(std::count(told.begin(), told.end(), "Block nicht gefunden: S_NICHT_IM_KATALOG"), 1)
        << testing::PrintToString(told);
    // The rest of the scheme is drawn as before.
    expectSchemeAt(0, 0);

    // Drawn again once the block is there, nothing is missing.
    m_doc.getSymbol({1, 1, 1, 0}).setBlockName("S_461");
    // Marked again, as the message of the first draw stays in the transcript and would otherwise
    // be found once more.
    const std::size_t again = ed().commandLine().transcript().size();
    ASSERT_TRUE(draw(0));
    const auto& after = ed().commandLine().transcript();
    EXPECT_TRUE(std::none_of(
        after.begin() + static_cast<std::ptrdiff_t>(again), after.end(),
        [](const std::string& l) { return l.find("Block nicht gefunden") != std::string::npos; }));
}

TEST_F(SgDrawPipelineTest, DrawnSymbolsAreFoundByTheirEntityAndErasedAlone)
{
    ASSERT_TRUE(draw(0));
    CSgDrawing* drawing = m_doc.getDrawing();
    // The outlet on the right of strand 0 in storey 1. It is taken by reference because the draw
    // state of the document's own symbol is read before and after the erasing.
    SG::tSymbol& consumer = m_doc.getSymbol({1, 0, 1, 0});
    const host::db::ObjectId entity = consumer.drawState.entityId;
    ASSERT_FALSE(entity.isNull());
    EXPECT_EQ(drawing->findSymbolByEntity(entity), &consumer);
    // A null id must not match the symbols that have no entity, such as those not drawn or already
    // erased.
    EXPECT_EQ(drawing->findSymbolByEntity(host::db::ObjectId()), nullptr);

    // Here 0 means success. The symbol stays in the document and loses only its entity and its
    // insertion point, so the lookup by the old id finds nothing afterwards.
    EXPECT_EQ(drawing->eraseDrawnSymbol(consumer), 0);
    EXPECT_TRUE(consumer.drawState.entityId.isNull());
    EXPECT_EQ(consumer.drawState.insertionPoint, Point3d());
    EXPECT_EQ(references().size(), 3u);
    EXPECT_EQ(drawing->findSymbolByEntity(entity), nullptr);
    // The view shows the scheme with its margin.
    EXPECT_DOUBLE_EQ(ed().sysVars().getReal("VIEWSIZE").value_or(0), 10875 - 1400 + 200);
}

TEST_F(SgDrawPipelineTest, AnotherTradesSchemeStaysAndThePositionIsAsked)
{
    // A stored record of the heating trade with a box that covers the default place of this
    // scheme. The record is enough to trigger the question.
    SG::tSchemeExtents heating;
    heating.extents = Extents3d(Point3d(0, 0, 0), Point3d(100000, 100000, 0));
    m_store->make_set("SchemeExtents_H", heating, 0);
    const host::db::ObjectId foreign =
        add(std::make_unique<host::db::Line>(Point3d(3000, 2000, 0), Point3d(3100, 2000, 0)));
    // No answer is given, so the prompt is cancelled and the draw fails. That failure is the proof
    // that it asked.
    EXPECT_FALSE(draw(0)) << "the corner is asked although the options do not ask";
    EXPECT_TRUE(references().empty());
    // The chosen corner still lies within the heating scheme's box. An answered position is taken
    // as it is, without a further check against the other scheme.
    ASSERT_TRUE(draw(0, {"20000,0"}));
    expectSchemeAt(18000, -1500);
    host::db::ObjectPtr<host::db::Entity> line(foreign);
    EXPECT_TRUE(line) << "nothing of the other scheme is erased";
}

// Draw is called directly and not through a command: without storeys it has to give up before it
// prompts or draws anything.
TEST_F(SgDrawPipelineTest, ADocumentWithoutStoreysDrawsNothing)
{
    CSgFiler empty;
    empty.newScheme(CSgFiler::kSanitary);
    SG::tDrawOptions options;
    EXPECT_FALSE(empty.getDrawing()->Draw(options));
    EXPECT_TRUE(modelSpace().empty());
}

// Labels, symbol records and the storey section of the drawn scheme, and the file they make.
TEST_F(SgDrawPipelineTest, LabelsRecordsAndStoreySectionGoIntoTheSavedDrawing)
{
    const host::db::ObjectId label = BlockDefLoad(
        CString((kSymbols.parent_path() / "Labels" / "Trinkwasser_Verbraucher_Handwerker.dxf")
                    .string()
                    .c_str()),
        "Trinkwasser_Verbraucher_Handwerker");
    ASSERT_FALSE(label.isNull());
    // The shipped label's text is empty, and an empty label is not drawn: here it says "DN 15".
    {
        // The block is opened in a scope of its own, so that it and its attribute definitions are
        // released before the command draws with them.
        host::db::ObjectPtr<host::db::BlockTableRecord> block(label);
        ASSERT_TRUE(block);
        for (host::db::ObjectId id : block->entityIds())
            if (host::db::ObjectPtr<host::db::AttributeDefinition> text(
                    id, host::db::OpenMode::ForWrite);
                text)
                text->setTextString("DN 15");
    }
    // A reference into the document, so that the entity id set by the later draws can be read from
    // it at the end.
    SG::tSymbol& consumer = m_doc.getSymbol({1, 0, 1, 0});
    // The record's text names an application and lists group code and value pairs. Repeated codes
    // are kept in their order, both 1071 entries included, while the unknown code 9999 is left out
    // of the entity's data.
    consumer.xData = "<xData>\n\t<TVX_TW_BT>\n\t\t1071=1\n\t\t1071=0\n\t\t1040=0.25\n"
                     "\t\t1000=WC Bad\n\t\t9999=dropped\n\t</TVX_TW_BT>\n</xData>\n";
    // A second command, because SGDRAW draws with the default options and leaves the labels out.
    ed().commandStack().addCommand("T", "SGDRAWLABELS", "", 0, [this] {
        SG::tDrawOptions options;
        options.drawLabels = 1;
        m_result = m_doc.getDrawing()->Draw(options);
    });
    m_result = false;
    run({"SGDRAWLABELS"});
    ASSERT_TRUE(m_result);

    // Hand-computed: the label (6 x 1.6 text heights at 125u) is 750u wide; S_461's room is its
    // 500u plus the 300u symbol distance, so it is not squeezed. It is centred on the symbol's
    // middle (insertion x + 55u) and stands 1400u above the storey's floor.
    std::vector<Point3d> labels;
    for (host::db::ObjectId id : modelSpace()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (ref && ref->blockName() == "Trinkwasser_Verbraucher_Handwerker") {
            labels.push_back(ref->position());
            // The scale is the text height of 2.5 times the plan scale of 50. At 125 the label is
            // 6 x 125 = 750 wide, less than the 800 available, so it keeps this scale.
            EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 125.0);
        }
    }
    std::sort(labels.begin(), labels.end(), [](auto& a, auto& b) { return a.x < b.x; });
    // S_461 itself reaches from -40 to 150, so its middle lies 55 right of the insertion point.
    // Half of the label's 750 is taken off to get its left edge: 3107.5 + 55 - 375 = 2787.5.
    const std::vector<Point3d> expected = {
        {3107.5 + 55 - 375, 1600 + 1400, 0},
        {5607.5 + 55 - 375, 4600 + 1400, 0},
        {8007.5 + 55 - 375, 7600 + 1400, 0},
    };
    ASSERT_EQ(labels.size(), expected.size()) << "S_87 is no drinking-water consumer";
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(labels[i].isEqualTo(expected[i])) << labels[i].x << ", " << labels[i].y;

    // The storey section beside the scheme, from x 2000 to 9225 at the first storey's base 1500:
    // three storeys of 3000 with a 200 slab and a 100 floor build-up (text height 2.5 x 50 =
    // 125, inset 312.5). Lines across at each clear height and storey top, the build-up lines
    // inside the insets, the outer sides as high as the three storeys; designations at the left
    // and clear heights at the right, upright, in the middle of each clear height.
    std::set<double> across;
    std::set<double> inner;
    std::vector<std::pair<double, double>> sides;
    std::vector<std::string> heights;
    for (host::db::ObjectId id : modelSpace()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        // Everything of the storey section lies on a layer with this part in its name. The
        // scheme's own lines and texts are left out this way.
        if (!entity || entity->layer().find("GSCHNITT") == std::string::npos)
            continue;
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            const Point3d a = line->start(), b = line->end();
            if (a.y == b.y && a.x == 2000 && b.x == 9225)
                across.insert(a.y);
            else if (a.y == b.y && a.x == 2312.5 && b.x == 8912.5)
                inner.insert(a.y);
            else if (a.x == b.x && (a.x == 2000 || a.x == 9225))
                sides.emplace_back(a.y, b.y);
        } else if (host::db::ObjectPtr<host::db::Text> text(id); text) {
            // Only the texts a third of the inset from the right edge are collected, which are the
            // clear heights. The designations at the left are passed over.
            if (text->alignmentPoint().x == 9225 - 312.5 / 3)
                heights.push_back(text->textString() + "@" +
                                  std::to_string(static_cast<int>(text->alignmentPoint().y)));
        }
    }
    // For each storey the slab gives two lines: the first one runs from 4300 to 4500, which is the
    // 200 below the top of the storey.
    EXPECT_EQ(across, (std::set<double>{4300, 4500, 7300, 7500, 10300, 10500}));
    EXPECT_EQ(inner, (std::set<double>{1600, 4600, 7600}));
    EXPECT_EQ(sides, (std::vector<std::pair<double, double>>{{1500, 10500}, {1500, 10500}}));
    // The clear height is measured from the base and not from the finished floor: 3000 - 200 =
    // 2.80 m, from 1500 to 4300 with its middle at 2900. The order in the vector also asks for the
    // lowest storey to be drawn first.
    EXPECT_EQ(heights, (std::vector<std::string>{"2.80 m@2900", "2.80 m@5900", "2.80 m@8900"}));

    // Drawn again, everything is replaced, not doubled.
    const std::size_t count = modelSpace().size();
    run({"SGDRAWLABELS"});
    ASSERT_TRUE(m_result);
    EXPECT_EQ(modelSpace().size(), count);

    // Taken after the second draw, because a redraw replaces the entity and its handle. The handle
    // is what finds the symbol in the reopened file, as object ids belong to one open database.
    const host::db::Handle handle = consumer.drawState.entityId.handle();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "tvx-scheme-labels-test.dxf";
    std::unique_ptr<host::db::Database> back = host::dxf::test::saveAndReopen(db(), path);
    ASSERT_TRUE(back);
    host::db::ObjectPtr<host::db::DbObject> reopened(back->getObjectId(handle));
    ASSERT_TRUE(reopened);
    // The first group is the application's name and the four values follow it. The dropped 9999
    // would have made it six.
    const host::db::ResultBuffer groups = reopened->xData("TVX_TW_BT");
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].asString(), "TVX_TW_BT");
    EXPECT_EQ(groups[1].code(), 1071);
    EXPECT_EQ(groups[1].asInt(), 1);
    EXPECT_EQ(groups[2].asInt(), 0);
    EXPECT_EQ(groups[3].code(), 1040);
    EXPECT_DOUBLE_EQ(groups[3].asDouble(), 0.25);
    EXPECT_EQ(groups[4].asString(), "WC Bad");
    std::filesystem::remove(path);
}

// Lanes are created one at a time when asked for. getMedium can create a lane, while findMedium
// only looks one up and also accepts the media that share it.
TEST(SgDrawData, ArmatureLanesAreMadeOnRequest)
{
    SgDraw::tArmature armature;
    EXPECT_EQ(armature.getMedium(4, false), nullptr) << "no lane";
    // Medium 4 has no lane. Asking for it gives null, but asking to create it is a programming
    // error and throws.
    EXPECT_THROW(armature.getMedium(4, true), CInvalidArgException*);
    EXPECT_EQ(armature.getMedium(16, false), nullptr);
    SgDraw::tArmature::tMedium* warm = armature.getMedium(16, true);
    ASSERT_NE(warm, nullptr);
    // The list grows just as far as the asked lane: warm water is at index 1, which makes two
    // entries, with the cold-water entry before it left null. Code that walks over the lanes has
    // to skip null entries.
    ASSERT_EQ(armature.media.size(), 2u);
    EXPECT_EQ(armature.media[0], nullptr) << "only the asked lane is filled";
    // The additional bit does not change the lane, so media that carry flags can be passed without
    // masking them first.
    EXPECT_EQ(armature.getMedium(16 | 0x400, false), warm);
    EXPECT_EQ(armature.findMedium(2), warm) << "return shares the warm-water lane";
    // The lane of medium 32 would be at index 2, beyond the end of the list. The next check hits
    // an entry that exists but is null. Both must answer null.
    EXPECT_EQ(armature.findMedium(32), nullptr);
    EXPECT_EQ(armature.findMedium(8), nullptr);

    // A small database of its own, because a non-null object id can only come from an entity that
    // has been added to one.
    host::db::Database db;
    warm->blockId = *db.appendToModelSpace(
        std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    warm->connections.push_back(std::make_unique<SG::tAttrConn>());
    // Points into the list it was taken from without owning the entry. clear has to reset it
    // together with the list, or it would dangle.
    warm->current = warm->connections.back().get();
    warm->subChain = std::make_unique<SG::tSymbolChain>(16);
    warm->clear();
    EXPECT_TRUE(warm->blockId.isNull());
    EXPECT_TRUE(warm->connections.empty());
    EXPECT_EQ(warm->current, nullptr);
    EXPECT_NE(warm->subChain, nullptr) << "the branching chain stays";
}

// The first request creates the data and settles its kind for the symbol. Later requests of that
// kind get the same object. A request for another kind gets null and does not replace what is
// there.
TEST(SgDrawData, ASymbolHoldsDrawDataOfOneKind)
{
    SG::tSymbol symbol;
    SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(SgDraw::getDrawData<SgDraw::tArmature>(symbol), armature);
    EXPECT_EQ(SgDraw::getDrawData<SgDraw::tHeaterConn>(symbol), nullptr);

    SG::tSymbol consumer;
    SgDraw::tHeaterConn* conn = SgDraw::getDrawData<SgDraw::tHeaterConn>(consumer);
    ASSERT_NE(conn, nullptr);
    host::db::Database db;
    // Index 5 is the slot of medium 8192 in getConnMediumIndex, and getConnLine has to find the
    // line through the same mapping.
    conn->lines[5] = *db.appendToModelSpace(
        std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    EXPECT_EQ(conn->getConnLine(8192), conn->lines[5]);
    EXPECT_TRUE(conn->getConnLine(4).isNull());

    SG::tSymbol tee;
    SgDraw::tTPeace* record = SgDraw::getDrawData<SgDraw::tTPeace>(tee);
    EXPECT_EQ(record->getMedium(4), nullptr);
    EXPECT_EQ(record->getMedium(32), record->getMedium(32));
    // The slot of medium 32 is the third one, so the list has three entries although only that
    // medium was asked for successfully.
    EXPECT_EQ(record->media.size(), 3u);
}

TEST(SgDrawData, BlockNameLookups)
{
    // Each medium has a slot of its own here. Unlike the strand lanes, return (2) does not share
    // the slot of warm water (16). Media without a slot answer -1, which must not be used as an
    // index.
    const std::pair<int, int> slots[] = {{8, 0}, {16, 1},   {32, 2},   {1, 3},
                                         {2, 4}, {8192, 5}, {128, -1}, {0, -1}};
    for (const auto& [medium, slot] : slots)
        EXPECT_EQ(getConnMediumIndex(medium), slot) << medium;

    // The comparison is case-sensitive, and a name that is not known gives 0, the same as
    // ConnType_Einzel. A caller cannot tell the two apart from the result.
    const std::pair<const char*, int> types[] = {{"ConnType_Einzel", 0},  {"S_PipeRunManifold", 0},
                                                 {"ConnType_Reihe", 1},   {"ConnType_Ring", 2},
                                                 {"ConnType_TStueck", 3}, {"ConnType_RingKwWw", 4},
                                                 {"connType_Reihe", 0},   {"S_461", 0}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(getConnTypeIndex(name), type) << name;

    // A name is mirrored only if it ends in _L or _R, underscore included, so S_WTL stays as it
    // is. EN806_HWZ is a pair of its own in which one side has no ending. A name without a mirror
    // image is left unchanged and answers false.
    const std::tuple<const char*, const char*, bool> mirrors[] = {
        {"EN806_HWZ", "EN806_HWZ_R", true},
        {"EN806_HWZ_R", "EN806_HWZ", true},
        {"S_WT_L", "S_WT_R", true},
        {"S_WT_R", "S_WT_L", true},
        {"S_WT", "S_WT", false},
        {"_L", "_R", true},
        {"S_WTL", "S_WTL", false},
        {"", "", false}};
    for (const auto& [in, out, changed] : mirrors) {
        CString name(in);
        EXPECT_EQ(mirrorBlockName(name), changed) << in;
        EXPECT_EQ(name, CString(out)) << in;
    }
}

TEST_F(SgDrawingTest, BlockContentExtentsStandInTagsForEmptyAttributes)
{
    // Makes an attribute with an empty text, the case in which the tag is measured instead. Height
    // and width factor are the only properties that differ.
    auto attribute = [](const char* tag, double height, double widthFactor) {
        auto def =
            std::make_unique<host::db::AttributeDefinition>(Point3d(0, 0, 0), "", tag, tag, height);
        def->setWidthFactor(widthFactor);
        return def;
    };
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(attribute("TVX_ID", 2, 1));
    parts.push_back(attribute("TVX_NR", 5, 1));
    const host::db::ObjectId hidden = defineBlock("ONLY_TVX", std::move(parts));
    // Starts with a filled box, to show that a block without visible content also resets what the
    // caller passed in.
    Extents3d box({1, 1, 0}, {2, 2, 0});
    EXPECT_FALSE(getBlockContentExtents(hidden, box));
    EXPECT_TRUE(box.isEmpty());

    // The vector was moved from, which leaves its content unspecified, so it is cleared before it
    // is filled again.
    parts.clear();
    parts.push_back(attribute("AB", 2, 1));
    EXPECT_TRUE(getBlockContentExtents(defineBlock("TAG_AB", std::move(parts)), box));
    // Two characters x factor 1 give a width of 2. The height of the box is the text height, which
    // has no part in the width.
    EXPECT_EQ(box, Extents3d({0, 0, 0}, {2, 2, 0})) << "tag length times the width factor";

    parts.clear();
    parts.push_back(attribute("ABC", 4, 0.5));
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-3, -1, 0), Point3d(0, 1, 0)));
    EXPECT_TRUE(getBlockContentExtents(defineBlock("MIXED", std::move(parts)), box));
    // The tag gives 0 to 1.5 (three characters x 0.5) by 0 to 4, and the line adds -3, -1 at the
    // lower left. The box is the union of both.
    EXPECT_EQ(box, Extents3d({-3, -1, 0}, {1.5, 4, 0}));

    EXPECT_FALSE(getBlockContentExtents(host::db::ObjectId(), box));
}

// Every block of the shipped symbol library reads as a block file and carries connection
// attributes at the ends of its drawn lines.
TEST(SgSymbolLibrary, EveryBlockHasItsConnectionPoints)
{
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSymbols)) {
        if (entry.path().extension() != ".dxf")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        auto drawing = host::dxf::readBlockFile(entry.path());
        // Fatal, so the walk ends at the first file that cannot be read. The trace names that
        // file.
        ASSERT_TRUE(drawing.ok());
        host::db::ObjectPtr<host::db::BlockTableRecord> model((*drawing)->modelSpaceId());
        int points = 0;
        int lines = 0;
        std::vector<Point3d> ends;
        std::vector<Point3d> tags;
        for (host::db::ObjectId id : model->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> entity(id);
            if (auto* def = dynamic_cast<host::db::AttributeDefinition*>(entity.get())) {
                ++points;
                tags.push_back(def->position());
                // The connection points are attribute definitions that must not show in a drawing,
                // so a visible one is reported with its tag.
                EXPECT_TRUE(def->isInvisible()) << def->tag();
            } else if (auto* line = dynamic_cast<host::db::Line*>(entity.get())) {
                ++lines;
                ends.push_back(line->start());
                ends.push_back(line->end());
            }
        }
        // Without at least one point and one line the check below would pass on an empty block, as
        // there would be nothing to compare.
        EXPECT_GE(points, 1);
        EXPECT_GE(lines, 1);
        // Only ends of line entities count. A point on an arc or in the middle of a line fails,
        // even if it lies on the drawn shape.
        for (const Point3d& tag : tags)
            EXPECT_TRUE(std::any_of(ends.begin(), ends.end(),
                                    [&](const Point3d& p) { return p.isEqualTo(tag); }))
                << "a point without a line at " << tag.x << "," << tag.y;
    }
    // 53 blocks, the floor manifold S_45, the fresh-water station X_TEZ_FWS_HS_V, the 22
    // armatures and transition fittings the drawings insert by name and the 7 grid symbols the
    // canvas shows by their own block (the branch and the main manifold in two trades), the two
    // outlets of the drainage generator's nets and its relief transition and two service
    // openings, the hydraulics command's bypass control valve and hydraulic separator, the
    // start symbols of the converter's risers (S_12, H_12, G_12), the heating scheme's hot-water
    // tank and the gas meter drawn without its fittings: 96.
    EXPECT_EQ(files, 96);
}

TEST_F(SgDrawPipelineTest, TheDrawingsStoreyRecordsFollowTheDocument)
{
    // The drawing holds the template's five storeys, the basement below the ground floor: more
    // than the document's three. The lowest three take the document's storeys, lowest first;
    // the two above go. The ground floor stays at 0, the basement reaches down from it.
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    const std::vector<tvxGeschossRecord> before = frame3d::storeysByHeight();
    // The expectations below rest on the template's storeys, so a changed template stops the test
    // here instead of failing in confusing places.
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(before[0].number, -1);
    // Copied before the draw. The entry at index 1 is the ground floor, since the list starts with
    // the basement at -1.
    const CString keyOfSecond = before[1].dictKey;
    m_doc.getStorey(1).Name = "Wohnen";
    m_doc.getStorey(2).Height = 2750;
    ASSERT_TRUE(draw(0));
    const std::vector<tvxGeschossRecord> after = frame3d::storeysByHeight();
    ASSERT_EQ(after.size(), 3u) << "records beyond the document's storeys go";
    // Records are updated in place and not deleted and created again, so whatever refers to a
    // storey by its key stays valid.
    EXPECT_EQ(after[1].dictKey, keyOfSecond) << "an existing record keeps its keys";
    EXPECT_EQ(after[1].designation, CString("Wohnen"));
    EXPECT_EQ(after[1].number, 0);
    EXPECT_DOUBLE_EQ(after[1].elevation, 0);
    EXPECT_DOUBLE_EQ(after[1].floorBuildUp, 100);
    EXPECT_DOUBLE_EQ(after[1].slabThickness, 200);
    EXPECT_EQ(after[0].number, -1);
    // The basement's top is the ground floor's level, so its elevation is minus its own height:
    // -3000.
    EXPECT_DOUBLE_EQ(after[0].elevation, -m_doc.storey(0).Height);
    EXPECT_EQ(after[2].number, 1);
    EXPECT_DOUBLE_EQ(after[2].height, 2750);
    // The upper storey stands on the ground floor, so its elevation is the height of the storey
    // below and not its own 2750.
    EXPECT_DOUBLE_EQ(after[2].elevation, m_doc.storey(1).Height);
    EXPECT_FALSE(storeys.getAtNummer(2));
}

// Covers the drawing's record of its pipes: groups are numbered in the order of registration,
// sections are kept together with the pipe they belong to, and both last until the next prepare.
TEST(SgDrawing, DrawnPipesKeepTheirRunsAndSections)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStrang(0);
    CSgDrawing* drawing = doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    host::db::Database db;
    // All pipes have the same geometry, as only their identities matter here.
    auto pipe = [&db] {
        return *db.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    };
    const host::db::ObjectId a = pipe();
    const host::db::ObjectId b = pipe();
    drawing->registerEntityGroup(a);
    drawing->registerEntityGroup(b);
    // Registering a pipe again must neither add a group nor change the numbers already given out.
    drawing->registerEntityGroup(a);
    EXPECT_EQ(drawing->findEntityGroup(a), 0);
    EXPECT_EQ(drawing->findEntityGroup(b), 1);
    EXPECT_EQ(drawing->findEntityGroup(pipe()), -1);

    SG::tSection empty;
    SG::tSection long3;
    long3.Length = 3.0;
    long3.AddBend90Count = 2;
    long3.Dim[0] = 20;
    long3.MatInd = 4;
    long3.UseDefaultMat = 0;
    // Skipped because the section holds no data. The next call is skipped because there is no pipe
    // to attach the section to.
    drawing->recordSection(8, empty, a, false);
    drawing->recordSection(8, long3, host::db::ObjectId(), false);
    // The last argument doubles the bends, from 2 to 4, but leaves the length at 3.
    drawing->recordSection(8, long3, a, true);
    // Keeps only the dimensions and the material, so length and bends are 0 in the stored copy and
    // are not counted twice when sections are added up. An empty section is skipped here as well.
    drawing->recordSectionDims(8, long3, b);
    drawing->recordSectionDims(8, empty, b);
    const std::vector<tDrawnSection>& sections = drawing->getDrawnSections();
    ASSERT_EQ(sections.size(), 2u) << "only sections with data on a pipe are kept";
    EXPECT_EQ(sections[0].pipe, a);
    EXPECT_EQ(sections[0].section.AddBend90Count, 4) << "bends doubled";
    EXPECT_EQ(sections[0].section.Length, 3.0);
    EXPECT_EQ(sections[1].pipe, b);
    EXPECT_EQ(sections[1].medium, 8);
    EXPECT_EQ(sections[1].section.Length, 0.0) << "dimensions only";
    EXPECT_EQ(sections[1].section.AddBend90Count, 0);
    EXPECT_EQ(sections[1].section.Dim[0], 20);
    EXPECT_EQ(sections[1].section.MatInd, 4);

    // prepare drops groups and sections together. Group numbers and references into the section
    // list must not be kept beyond it.
    ASSERT_TRUE(drawing->prepare());
    EXPECT_TRUE(drawing->getDrawnSections().empty()) << "every draw starts afresh";
    EXPECT_EQ(drawing->findEntityGroup(a), -1);
}

TEST(SgDrawing, RisersGrowToTheirBranchLevels)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStorey(1);
    doc.insertStrang(0);
    doc.insertStrang(1);
    CSgDrawing* drawing = doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // The cell is in storey 1, strand 1. The riser data belong to the strand and not to the cell,
    // so the level is looked for in the data of strand 1.
    const SG::tStrang* cell = &doc.getStrang(1, 1);
    drawing->addRiserLevel(cell, 16, 500);
    drawing->addRiserLevel(cell, 16, 200);
    // A level that is already there is not added again, and a null cell in the next call is
    // ignored.
    drawing->addRiserLevel(cell, 16, 500);
    drawing->addRiserLevel(nullptr, 16, 900);
    const SG::tStrangLane& lane = doc.getStrangData(1).getLane(16);
    // The levels were given as 500, 200, 500 and are stored in ascending order without repeats.
    // The run reaches from the lowest to the highest, 200 to 500.
    EXPECT_EQ(lane.positions, (std::vector<double>{200, 500}));
    EXPECT_EQ(lane.getRun().m_start.y, 200);
    EXPECT_EQ(lane.getRun().m_end.y, 500);
    EXPECT_TRUE(doc.getStrangData(1).getLane(8).positions.empty()) << "another lane";

    std::vector<SG::tStrangSide*> sides;
    drawing->collectStrandSides(1, sides);
    // Two storeys with two sides each, from the lowest storey up and left before right.
    ASSERT_EQ(sides.size(), 4u);
    EXPECT_EQ(sides[0], &doc.getStrang(0, 1).sides[0]);
    EXPECT_EQ(sides[3], &doc.getStrang(1, 1).sides[1]);
    // Strand 5 does not exist. The call throws instead of answering an empty list.
    EXPECT_THROW(drawing->collectStrandSides(5, sides), CInvalidArgException*);
}

// addUniqueText keeps the order of first appearance and skips empty and repeated texts.
TEST(SgDrawing, SmallHelpersOfTheTrades)
{
    std::vector<CString> texts;
    for (const char* text : {"DN 20", "", "DN 25", "DN 20"})
        CSgDrawing::addUniqueText(texts, text);
    EXPECT_EQ(texts, (std::vector<CString>{"DN 20", "DN 25"}));

    SG::tSymbol valve;
    valve.setBlockName("S_VALVE");
    SG::tSymbol consumer;
    consumer.setBlockName("S_461");
    SG::tSymbol manifold;
    manifold.setBlockName("ConnType_Reihe");
    // For an inline block the number does not matter, and an outlet is refused even with 2. For a
    // manifold the number decides: 2 is accepted and 3 is not.
    EXPECT_TRUE(CSgDrawing::isTwoPointSymbol(valve, 5)) << "an inline block";
    EXPECT_FALSE(CSgDrawing::isTwoPointSymbol(consumer, 2));
    EXPECT_TRUE(CSgDrawing::isTwoPointSymbol(manifold, 2));
    EXPECT_FALSE(CSgDrawing::isTwoPointSymbol(manifold, 3));
}

namespace {

// One storey, one strand: a consumer and a flow heater on the left, a water meter and a
// consumer on the right.
struct ChainScheme {
    ChainScheme()
    {
        doc.newScheme(CSgFiler::kSanitary);
        doc.insertStorey(0);
        doc.insertStrang(0);
        doc.getSymbol({0, 0, 0, 0}).setBlockName("S_461");
        doc.getSymbol({0, 0, 0, 1}).setBlockName("S_87");
        doc.getSymbol({0, 0, 1, 0}).setBlockName("S_4102");
        doc.getSymbol({0, 0, 1, 1}).setBlockName("S_461");
        // The engine belongs to doc, so the pointer is valid only as long as this object lives.
        drawing = doc.getDrawing();
        // Not a fatal assertion, because those cannot be used in a constructor. The chains can
        // only be built after prepare has succeeded.
        EXPECT_TRUE(drawing->prepare());
    }
    // k is 0 for the left side and 1 for the right one.
    SG::tStrangSide& side(int k) { return doc.getStorey(0).strands[0].sides[k]; }

    CSgFiler doc;
    CSgDrawing* drawing = nullptr;
};

} // namespace

TEST(SgChains, StrandChainsRunFromTheOuterLeftThroughTheStrand)
{
    ChainScheme s;
    // The outlets' blocks declare warm water as well as cold.
    SG::tSymbolProps outlet;
    // The mask holds one bit for each medium, so S_461 can join the cold-water chain and later the
    // warm-water chain too.
    outlet.mediaMask = 8 | 16;
    s.drawing->setBlockProps("S_461", outlet);
    auto chain = s.drawing->buildStrandChain(0, 0, 8, nullptr);
    ASSERT_NE(chain, nullptr);
    // In these texts a leading minus marks an inactive entry and the exclamation mark is the link
    // to the strand. The left side is read from the outside inwards, so slot 1 (S_87) comes before
    // slot 0, and the right side is read outwards.
    EXPECT_EQ(describe(*chain), "S_87 S_461 ! S_4102 S_461");
    EXPECT_EQ(chain->medium, 8);
    // Building a chain marks its symbols with the medium. This mark keeps the next chain of the
    // same medium from activating them again.
    EXPECT_TRUE(s.side(0).symbols[0].drawState.hasMedium(8));

    // Symbols already in a chain of the medium are not taken again; other media still are.
    auto again = s.drawing->buildStrandChain(0, 0, 8, nullptr);
    // The chain is still made when all its symbols are taken: they stay in it as inactive entries,
    // so positions along the chain are kept.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(describe(*again), "-S_87 -S_461 ! -S_4102 -S_461");
    // With the flow heater type in the list S_87 comes out inactive, while the outlets are active
    // again because they were marked for cold water only.
    auto warm = s.drawing->buildStrandChain(0, 0, 16, nullptr, {SG::eFlowHeater});
    EXPECT_EQ(describe(*warm), "-S_87 S_461 ! S_4102 S_461");
}

TEST(SgChains, SideChainsFollowTheirOptions)
{
    ChainScheme s;
    EXPECT_EQ(s.drawing->buildSideChain(s.side(1), 0, true, false, false, false, nullptr), nullptr)
        << "medium 0 leaves nothing active";
    // The first flag adds the strand link, the second reverses the order, the third allows an
    // empty chain and the fourth makes a riser that activates armatures only. The water meter is
    // therefore active and the outlet is not.
    auto riser = s.drawing->buildSideChain(s.side(1), 8, true, false, false, true, nullptr);
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(describe(*riser), "| S_4102 -S_461") << "only armatures on a riser";
    EXPECT_EQ(riser->riser, 1);

    SG::tSymbolChain filter(0);
    // The filter lists the symbols that may become active. Only S_87 is in it, so S_461 of the
    // same side joins as an inactive entry.
    filter.addSymbol(&s.side(0).symbols[1], true);
    auto outer = s.drawing->buildSideChain(s.side(0), 8, true, true, false, false, &filter);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(describe(*outer), "S_87 -S_461 |") << "from the end, link last, filtered";

    SG::tStrangSide empty;
    // An empty side gives null unless the caller allows an empty chain, as the next call does.
    // Such a chain exists but has no entries.
    EXPECT_EQ(s.drawing->buildSideChain(empty, 8, false, false, false, false, nullptr), nullptr);
    auto none = s.drawing->buildSideChain(empty, 8, false, false, true, false, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->entities.GetSize(), 0);
}

TEST(SgChains, StrandLanesTakeTheTradesMedia)
{
    ChainScheme s;
    // With 16 as the largest type the strand gets cold and warm water, and the third lane stays
    // unused with medium 0.
    s.doc.getStrangData(0).MaxPipeType = 16;
    s.drawing->assignStrandMedia();
    EXPECT_EQ(s.doc.strangData(0).lanes[0].medium, 8);
    EXPECT_EQ(s.doc.strangData(0).lanes[1].medium, 16);
    EXPECT_EQ(s.doc.strangData(0).lanes[2].medium, 0);

    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    heating.insertStorey(0);
    heating.insertStrang(0);
    ASSERT_TRUE(heating.getDrawing()->prepare());
    // The heating trade takes flow and return without any pipe type being set, so its two lanes do
    // not depend on MaxPipeType.
    heating.getDrawing()->assignStrandMedia();
    EXPECT_EQ(heating.strangData(0).lanes[0].medium, 1);
    EXPECT_EQ(heating.strangData(0).lanes[1].medium, 2);
}

TEST(SgChains, TrimmingDropsInactiveEntriesAtTheEnds)
{
    ChainScheme s;
    SG::tStrang& cell = s.doc.getStorey(0).strands[0];
    auto make = [&](std::initializer_list<int> pattern) {
        // 1 active symbol, 0 inactive symbol, 2 inactive strand link.
        auto chain = std::make_unique<SG::tSymbolChain>(8);
        int n = 0;
        for (int p : pattern) {
            // Symbols of the pattern alternate between the two of the left side. Only the number,
            // the kind and the active state of the entries matter to the test.
            SG::tSymbolEntity& e = p == 2 ? chain->addStrang(&cell, true)
                                          : chain->addSymbol(&cell.sides[0].symbols[n++ % 2], true);
            e.setActive(p == 1);
        }
        return chain;
    };
    auto chain = make({0, 1, 0, 1, 0, 2, 0, 0});
    CSgDrawing::trimChain(*chain, false);
    // The leading inactive symbol and the two at the end go. What stays is 1, 0, 1, 0, 2: the
    // inactive symbols in between are kept, and the link stops the trimming from the end.
    EXPECT_EQ(chain->entities.GetSize(), 5) << "the inactive link at the end stays";
    EXPECT_TRUE(chain->entities[0].isActive());
    EXPECT_EQ(chain->entities[4].kind, SG::tSymbolEntity::kStrang);

    chain = make({0, 1, 0, 1, 0, 2, 0, 0});
    CSgDrawing::trimChain(*chain, true);
    // Just as many entries remain as the pattern has active ones, so with the flag the link and
    // the inactive symbols in between go as well.
    EXPECT_EQ(chain->entities.GetSize(), 2);

    chain = make({0, 0});
    CSgDrawing::trimChain(*chain, false);
    // A chain without an active entry is trimmed to nothing, and the walk must stop at its end.
    EXPECT_EQ(chain->entities.GetSize(), 0);
}

// findBranchEnd walks from an index in one direction and answers the last index that belongs to
// the branch. Getting the start index back means there is no branch that way.
TEST(SgChains, BranchesEndAtTheirLastConsumer)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStrang(0);
    SG::tStrangSide& side = doc.getStorey(0).strands[0].sides[0];
    // Slots: flow heater (mode 0), flow heater (-1), tee, flow heater (2), water meter.
    const std::pair<const char*, int> symbols[] = {
        {"S_87", 0}, {"S_87", -1}, {"S_T", -1}, {"S_87", 2}, {"S_4102", -1}};
    for (int i = 0; i < 5; ++i) {
        SG::tSymbol& symbol = doc.getSymbol({0, 0, 0, i});
        symbol.setBlockName(symbols[i].first);
        symbol.ConnMode = symbols[i].second;
    }
    side.symbols[2].type = SG::eTPeace;
    SG::tSymbolChain chain(8);
    for (SG::tSymbol& symbol : side.symbols)
        chain.addSymbol(&symbol, true);
    // The link is entry 5 of the chain, behind the water meter, and serves as the obstacle in the
    // last check.
    chain.addStrang(&doc.getStorey(0).strands[0], true);
    CSgDrawing* drawing = doc.getDrawing();

    // From the tee at 2 the walk passes entry 1, whose mode -1 does not matter, and ends on entry
    // 0 with the asked mode. In the next line the asked mode is 2, which mirrors the 0 of that
    // entry, so the walk ends one earlier, at 1.
    EXPECT_EQ(drawing->findBranchEnd(chain, 2, -1, 0), 0) << "a symbol of the mode ends it";
    EXPECT_EQ(drawing->findBranchEnd(chain, 2, -1, 2), 1) << "the mirrored mode stops before";
    EXPECT_EQ(drawing->findBranchEnd(chain, 2, +1, 0), 2) << "stops at once: nothing passed";
    EXPECT_EQ(drawing->findBranchEnd(chain, 2, +1, 2), 3);
    EXPECT_EQ(drawing->findBranchEnd(chain, 0, +1, 3), 1) << "a tee stops the walk";
    EXPECT_EQ(drawing->findBranchEnd(chain, 4, +1, 0), 4) << "a strand link stops the walk";
}

TEST(SgChains, ListsOwnTheChainsTheyTake)
{
    ChainScheme s;
    auto chain = s.drawing->buildStrandChain(0, 0, 16, nullptr);
    // The list takes the chain over and leaves the caller's pointer null. Afterwards the chain can
    // only be reached through the list.
    s.drawing->AddChain(s.drawing->getChainList(16), chain, "Warmwasser");
    EXPECT_EQ(chain, nullptr);
    ASSERT_EQ(s.drawing->getChainList(2).size(), 1u) << "warm water shares the lane of return";
    EXPECT_EQ(s.drawing->getChainList(16)[0]->name, CString("Warmwasser"));

    auto empty = std::make_unique<SG::tSymbolChain>(8);
    // A chain without entries is refused, and so is a null pointer further down. A strand link
    // alone is enough for a chain to be accepted.
    EXPECT_FALSE(s.drawing->addExtraChain(empty, "Nebenstrang", true)) << "nothing to draw";
    auto extra = std::make_unique<SG::tSymbolChain>(8);
    extra->addStrang(&s.doc.getStrang(0, 0), true);
    EXPECT_TRUE(s.drawing->addExtraChain(extra, "Nebenstrang", true));
    ASSERT_EQ(s.drawing->getExtraChains().size(), 1u);
    std::unique_ptr<SG::tSymbolChain> none;
    EXPECT_FALSE(s.drawing->addExtraChain(none, "", false));

    // Pointers to chains taken from the lists are invalid after this call, because the lists own
    // the chains.
    ASSERT_TRUE(s.drawing->prepare());
    EXPECT_TRUE(s.drawing->getChainList(16).empty()) << "every draw starts without chains";
    EXPECT_TRUE(s.drawing->getExtraChains().empty());
}

namespace {

// One side: flow heater A, tee T, flow heaters B and C, all in one cold-water chain.
struct TeeScheme {
    explicit TeeScheme(int teeMode)
    {
        doc.newScheme(CSgFiler::kSanitary);
        doc.insertStorey(0);
        doc.insertStrang(0);
        const char* names[] = {"S_87", "S_T", "S_87", "S_87"};
        // Only C has a connection mode of its own. Its 2 is the mark at which a branch of the left
        // side has to stop.
        const int modes[] = {-1, teeMode, -1, 2};
        for (int i = 0; i < 4; ++i) {
            SG::tSymbol& symbol = doc.getSymbol({0, 0, 0, i});
            symbol.setBlockName(names[i]);
            symbol.ConnMode = modes[i];
        }
        drawing = doc.getDrawing();
        EXPECT_TRUE(drawing->prepare());
        // The type is set by hand, as the branching goes by it. Without it the symbol would be
        // passed like any other.
        side().symbols[1].type = SG::eTPeace;
        chain = std::make_unique<SG::tSymbolChain>(8);
        for (SG::tSymbol& symbol : side().symbols)
            chain->addSymbol(&symbol, true);
        // The name is given to the chain so that the test can see the branches take it over.
        chain->name = "Kaltwasser";
    }
    SG::tStrangSide& side() { return doc.getStorey(0).strands[0].sides[0]; }
    SgDraw::tTPeace::tMedium* slots()
    {
        // The data are created on the first request, so the slots can be read even if no branch
        // was made. Both are null then.
        return SgDraw::getDrawData<SgDraw::tTPeace>(side().symbols[1])->getMedium(8);
    }
    // Slots of the chain's symbols, as text.
    static std::string slotsOf(const SG::tSymbolChain* c)
    {
        std::string out;
        // Reads the symbol of each entry, so it fits only chains without strand links, as the ones
        // made here.
        for (const SG::tSymbolEntity& e : c->entities)
            out += std::to_string(e.symbol->slot);
        return out;
    }

    CSgFiler doc;
    CSgDrawing* drawing = nullptr;
    std::unique_ptr<SG::tSymbolChain> chain;
};

} // namespace

TEST(SgChains, TeesSplitTheirBranchesOffTheChain)
{
    struct Case {
        int mode;
        const char* parent;
        const char* left;
        const char* right;
        bool teeActive;
    };
    // On the left side slots count outwards, so the chain in slot order runs right to left
    // (direction -1): mode 3 walks to higher slots and stops before C (mode 2, the mirror of
    // its side mode 0); mode 5 walks back to A.
    const Case cases[] = {
        {5, "123", "10", "", true},
        {3, "013", "12", "", true},
        {4, "13", "12", "10", true},
        {0, "0123", "", "", false}, // no branch mode: the tee is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TeeScheme s(c.mode);
        s.drawing->addBranchChains(*s.chain);
        EXPECT_EQ(TeeScheme::slotsOf(s.chain.get()), c.parent);
        SgDraw::tTPeace::tMedium* slots = s.slots();
        EXPECT_EQ(slots->left ? TeeScheme::slotsOf(slots->left.get()) : "", c.left);
        EXPECT_EQ(slots->right ? TeeScheme::slotsOf(slots->right.get()) : "", c.right);
        if (slots->left) {
            // Marks a chain that hangs on another one. The depth is 1 for a branch of a main
            // chain.
            EXPECT_EQ(slots->left->subChain, 1);
            EXPECT_EQ(slots->left->branchDepth, 1);
            EXPECT_EQ(slots->left->name, CString("Kaltwasser"));
        }
        // Looked up again because the entries before the tee may have moved into a branch. In mode
        // 5 it has shifted from index 1 to 0.
        const int tee = s.chain->indexOfSymbol(&s.side().symbols[1]);
        ASSERT_GE(tee, 0);
        EXPECT_EQ(s.chain->entities[tee].isActive(), c.teeActive);
    }
}

TEST(SgChains, FinishedChainsAreListedByLaneWithTheirRouting)
{
    TeeScheme s(5);
    s.doc.settings.ConnectToSupplyChain = 0;
    // finishChain takes the chain over and leaves s.chain empty, so the plain pointer has to be
    // taken first.
    SG::tSymbolChain* raw = s.chain.get();
    // One call names the chain, splits off its branches, marks it finished and puts it into the
    // list of its lane, from where the drawing takes it.
    s.drawing->finishChain(s.chain, "Hauptleitung");
    ASSERT_EQ(s.drawing->getChainList(8).size(), 1u);
    EXPECT_EQ(s.drawing->getChainList(8)[0].get(), raw);
    EXPECT_EQ(raw->finished, 1);
    EXPECT_EQ(raw->name, CString("Hauptleitung"));
    // -1 is the value of a routing that has not been decided. It is left so here, while the plain
    // chain below gets 1.
    EXPECT_EQ(raw->routing[0], -1) << "a chain that supplies flow heaters keeps its routing";
    EXPECT_NE(s.slots()->left, nullptr) << "its tee branched";

    // A chain without such consumers is routed above.
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStrang(0);
    doc.getSymbol({0, 0, 0, 0}).setBlockName("S_461");
    CSgDrawing* drawing = doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    auto chain = drawing->buildStrandChain(0, 0, 8, nullptr);
    // The same order as above: the pointer is taken while the test still owns the chain.
    SG::tSymbolChain* plain = chain.get();
    drawing->finishChain(chain, "");
    EXPECT_EQ(plain->routing[0], 1);
}
