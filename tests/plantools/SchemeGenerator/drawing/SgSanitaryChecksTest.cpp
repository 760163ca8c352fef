// The checks a drinking-water document passes before it is drawn: one small document per rule
// that it breaks, with the message and the position of the offending symbol.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <functional>

namespace {

// Adds nothing to its base: the tests build their own CSgFiler objects, so the symbols and limits
// set for one case cannot reach the next.
class SgSanitaryChecksTest : public TradeSchemeFixture {};

// Three storeys, two strands with cold and warm water, the water heater and the house
// connection in the basement of strand 0 (each alone on its side), a washbasin upstairs on each
// strand.
void smallHouse(CSgFiler& doc)
{
    // Positions read as storey, strand, side and place on that side, counted from the strand
    // outwards. {1, 1, 1, 0} is thus the first symbol on side 1 of strand 1 in storey 1. The rows
    // below rely on which places are taken here.
    doc.newScheme(CSgFiler::kSanitary);
    for (int i = 0; i < 3; ++i) {
        doc.insertStorey(i);
        doc.getStorey(i).Height = 3000;
    }
    for (int j = 0; j < 2; ++j) {
        doc.insertStrang(j);
        // The limit 16 lets a strand carry warm water as well as cold. Rows that need a strand
        // with cold water alone lower it to 8.
        doc.getStrangData(j).MaxPipeType = 16;
    }
    doc.getSymbol({0, 0, 0, 0}).setBlockName("WWB_Direkt");
    doc.getSymbol({0, 0, 1, 0}).setBlockName("HouseConnection");
    doc.getSymbol({1, 0, 1, 0}).setBlockName("S_Waschtisch");
    doc.getSymbol({1, 1, 1, 0}).setBlockName("S_Waschtisch");
}

void put(CSgFiler& doc, const SG::tSymbolPos& at, const char* name)
{
    doc.getSymbol(at).setBlockName(name);
}

// A consumer that takes warm water whatever the symbol files say.
void putWarmConsumer(CSgFiler& doc, const SG::tSymbolPos& at, const char* name)
{
    doc.getSymbol(at).setBlockName(name);
    // Its block's symbol file declares cold and warm water.
    SG::tSymbolProps props;
    // The media are bits, 8 for cold and 16 for warm water, so the mask is 24.
    props.mediaMask = 8 | 16;
    // The properties are stored under the block name, not the position, and in the drawing of this
    // document alone.
    doc.getDrawing()->setBlockProps(name, props);
}

void withoutHeater(CSgFiler& doc)
{
    // Empties the whole side, which is enough because smallHouse() puts the water heater there by
    // itself. A row that adds symbols to this side must do so afterwards.
    doc.getStrang(0, 0).sides[0].clear();
}

void withoutHouseConnection(CSgFiler& doc)
{
    doc.getStrang(0, 0).sides[1].clear();
}

void swiss(CSgFiler& doc)
{
    // The edition name is all that switches the Swiss rules on, so rows with and without this call
    // can otherwise use the same symbols.
    doc.EditionName = "Quelmark";
}

TEST_F(SgSanitaryChecksTest, EveryRuleRefusesItsDocumentAtTheOffendingSymbol)
{
    const CString placeBasementManifold = "Platzieren Sie das Symbol 'Verteiler unter "
                                          "Kellerdecke' direkt neben dem Strang im Keller.";
    // One broken rule, or one near miss that must pass. An empty message together with the
    // position `unchanged` stands for a document that passes.
    struct Row {
        const char* name;
        std::function<void(CSgFiler&)> change;
        CString message;
        SG::tSymbolPos position;
    };
    // The house has three storeys and two strands, so no symbol can sit at this position. It is
    // also the value handed to validate(), which shows that a passing check leaves the position
    // alone.
    const SG::tSymbolPos unchanged(9, 9, 9, 9);
    const Row rows[] = {
        {"the small house passes", [](CSgFiler&) {}, "", unchanged},
        {"'last' twice on a side without a branch",
         [](CSgFiler& doc) {
             // Both symbols on the side get connection mode 0 and no branch symbol is there to
             // serve them. The first of the two is reported.
             put(doc, {2, 0, 1, 0}, "S_Waschtisch");
             put(doc, {2, 0, 1, 1}, "S_WC");
             doc.getSymbol({2, 0, 1, 0}).setConnMode(0);
             doc.getSymbol({2, 0, 1, 1}).setConnMode(0);
         },
         "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig.",
         {2, 0, 1, 0}},
        {"two water heaters on a strand",
         [](CSgFiler& doc) {
             // The first heater is the one in the basement of the same strand, so storeys are
             // counted together. The later symbol in grid order is reported, as in the other
             // duplicate rows.
             put(doc, {2, 0, 0, 0}, "WWB_Indirekt");
         },
         "Doppeltes Symbol an einem Strang.",
         {2, 0, 0, 0}},
        {"two house connections on a strand",
         [](CSgFiler& doc) {
             // The block name differs from the one in the basement, yet both count as house
             // connections.
             put(doc, {1, 0, 0, 0}, "EN806_HouseConnection");
         },
         "Doppeltes Symbol an einem Strang.",
         {1, 0, 0, 0}},
        {"two main manifolds on a strand",
         [](CSgFiler& doc) {
             put(doc, {0, 1, 0, 0}, "S_MainManifold");
             put(doc, {0, 1, 1, 0}, "S_MainManifold");
         },
         "Doppeltes Symbol an einem Strang.",
         {0, 1, 1, 0}},
        {"a garden valve in the first storey",
         [](CSgFiler& doc) {
             put(doc, {1, 1, 0, 0}, "S_Auslaufventil_5LU");
         },
         "", unchanged},
        {"a garden valve in the second storey",
         [](CSgFiler& doc) {
             // One storey higher than the row before, and with the other garden valve block.
             put(doc, {2, 1, 0, 0}, "S_Auslaufventil_Sicherung_5LU");
         },
         "Ein Gartenventil wird in diesem Geschoss nicht unterstützt.",
         {2, 1, 0, 0}},
        {"a basement manifold beside the strand",
         [](CSgFiler& doc) {
             put(doc, {0, 1, 0, 0}, "S_PipeRunManifold");
         },
         "", unchanged},
        {"a basement manifold away from the strand",
         [](CSgFiler& doc) {
             // The washbasin takes place 0, which pushes the manifold to place 1, so it no longer
             // stands next to the strand.
             put(doc, {0, 1, 1, 0}, "S_Waschtisch");
             put(doc, {0, 1, 1, 1}, "S_PipeRunManifold");
         },
         placeBasementManifold,
         {0, 1, 1, 1}},
        {"a basement manifold upstairs",
         [](CSgFiler& doc) {
             put(doc, {2, 1, 0, 0}, "S_PipeRunManifold");
         },
         placeBasementManifold,
         {2, 1, 0, 0}},
        {"two basement manifolds on a strand",
         [](CSgFiler& doc) {
             put(doc, {0, 1, 0, 0}, "S_PipeRunManifold");
             put(doc, {0, 1, 1, 0}, "S_PipeRunManifold");
         },
         "Doppeltes Symbol an einem Strang.",
         {0, 1, 1, 0}},
        {"a flow heater beside the water heater has no text of its own",
         [](CSgFiler& doc) {
             // The refusal carries no message, so the changed position is the only sign of it.
             // This is why the loop below looks at both when it works out whether a row should
             // pass.
             put(doc, {0, 0, 0, 1}, "S_87");
         },
         "",
         {0, 0, 0, 1}},
        {"a floor distribution above a basement manifold",
         [](CSgFiler& doc) {
             // The manifold itself is allowed at this place, so the report points at the floor
             // distribution two storeys up.
             put(doc, {0, 1, 0, 0}, "S_PipeRunManifold");
             put(doc, {2, 1, 0, 0}, "ConnType_Einzel");
         },
         "Eine Etagen-Unterverteilung wird in Kombination mit einem Verteiler unter "
         "Kellerdecke nicht unterstützt.",
         {2, 1, 0, 0}},
        {"a floor manifold on the other basement side than the basement manifold",
         [](CSgFiler& doc) {
             // The manifold is on side 1 and the floor manifold on side 0, so the rule reaches
             // across the strand within the basement.
             put(doc, {0, 1, 1, 0}, "S_PipeRunManifold");
             put(doc, {0, 1, 0, 0}, "S_45_Manifold");
         },
         "Eine Etagen-Unterverteilung wird in Kombination mit einem Verteiler unter "
         "Kellerdecke nicht unterstützt.",
         {0, 1, 0, 0}},
        {"a floor distribution beside the first main manifold with a basement manifold",
         [](CSgFiler& doc) {
             // Here the distribution stands at place 1, right behind the main manifold at place 0,
             // and is accepted although a basement manifold is on the other side.
             put(doc, {0, 1, 0, 0}, "S_PipeRunManifold");
             put(doc, {0, 1, 1, 0}, "S_MainManifold");
             put(doc, {0, 1, 1, 1}, "ConnType_Einzel");
         },
         "", unchanged},
        {"two floor distributions on a side",
         [](CSgFiler& doc) {
             put(doc, {2, 1, 0, 0}, "ConnType_Einzel");
             put(doc, {2, 1, 0, 1}, "ConnType_Einzel");
         },
         "", unchanged},
        {"two floor distributions on a Swiss side",
         [](CSgFiler& doc) {
             swiss(doc);
             put(doc, {2, 1, 0, 0}, "ConnType_Einzel");
             put(doc, {2, 1, 0, 1}, "ConnType_Einzel");
         },
         "Es wird nur ein Verteiler-Symbol pro Etagenseite unterstützt.",
         {2, 1, 0, 0}},
        {"a floor distribution and a floor manifold on a Swiss side",
         [](CSgFiler& doc) {
             // Two different kinds of distribution symbol count towards the same limit of one per
             // side, and the first is reported.
             swiss(doc);
             put(doc, {2, 1, 0, 0}, "S_45_Manifold");
             put(doc, {2, 1, 0, 1}, "ConnType_Reihe");
         },
         "Es wird nur ein Verteiler-Symbol pro Etagenseite unterstützt.",
         {2, 1, 0, 0}},
        {"a Swiss single connection between the strand and the main manifold",
         [](CSgFiler& doc) {
             // Place 0 is nearer the strand than place 1, so the single connection comes before
             // the main manifold. The next two rows show that both this order and the Swiss
             // edition are needed for the refusal.
             swiss(doc);
             put(doc, {0, 1, 1, 0}, "ConnType_Einzel");
             put(doc, {0, 1, 1, 1}, "S_MainManifold");
         },
         "Die Funktion 'Verteiler - Einzelanbindung' im Keller für den Anschluss der "
         "Verbraucher in den oberen Geschossen wird nicht mehr unterstützt.\n\nErsetzen Sie "
         "bitte im Keller das Symbol 'Verteiler - Einzelanbindung' durch das Symbol 'Verteiler "
         "unter Kellerdecke'. " +
             placeBasementManifold,
         {0, 1, 1, 0}},
        {"a Swiss single connection beyond the main manifold",
         [](CSgFiler& doc) {
             swiss(doc);
             put(doc, {0, 1, 1, 0}, "S_MainManifold");
             put(doc, {0, 1, 1, 1}, "ConnType_Einzel");
         },
         "", unchanged},
        {"the same single connection outside Switzerland",
         [](CSgFiler& doc) {
             put(doc, {0, 1, 1, 0}, "ConnType_Einzel");
             put(doc, {0, 1, 1, 1}, "S_MainManifold");
         },
         "", unchanged},
        {"a multi water counter with a central heater",
         [](CSgFiler& doc) {
             // The report names the central heater in the basement of strand 0, not the counter
             // that was added.
             put(doc, {0, 1, 0, 0}, "MultiWaterCounter");
         },
         "Ein Mehrfachzähler wird nur in Kombination mit der dezentralen Warmwasserbereitung "
         "zugelassen.",
         {0, 0, 0, 0}},
        {"a multi water counter with flow heaters in the flats",
         [](CSgFiler& doc) {
             withoutHeater(doc);
             put(doc, {0, 1, 0, 0}, "MultiWaterCounter");
             put(doc, {1, 0, 0, 0}, "S_87");
             put(doc, {1, 1, 0, 0}, "S_87");
         },
         "", unchanged},
        {"a water heater on a cold-water strand",
         [](CSgFiler& doc) { doc.getStrangData(0).MaxPipeType = 8; },
         "Warmwasserbereiter erfordert Kalt- und warmwasserleitungen.",
         {0, 0, 0, 0}},
        {"warm water without any heater",
         [](CSgFiler& doc) {
             // Both consumers declare warm water, but the report names the shower at place 1, not
             // the potable water consumer at place 0.
             withoutHeater(doc);
             putWarmConsumer(doc, {2, 1, 0, 0}, "S_PotableWaterConsumer");
             putWarmConsumer(doc, {2, 1, 0, 1}, "S_Dusche");
         },
         "Warmwasserleitung erfordert einen Warmwasserbereiter oder einen Durchlauferhitzer.",
         {2, 1, 0, 1}},
        {"warm water only in storeys with their own flow heaters",
         [](CSgFiler& doc) {
             withoutHeater(doc);
             for (int storey : {1, 2}) {
                 // The flow heater is on side 0 and the shower on side 1, so a flow heater covers
                 // both sides of its strand in that storey.
                 put(doc, {storey, 1, 0, 0}, "S_87");
                 putWarmConsumer(doc, {storey, 1, 1, 1}, "S_Dusche");
             }
         },
         "", unchanged},
        {"warm water on a cold-water strand needs no heater",
         [](CSgFiler& doc) {
             // The shower still declares warm water, but the limit of 8 on its strand outweighs
             // that, so no heater is asked for.
             withoutHeater(doc);
             doc.getStrangData(1).MaxPipeType = 8;
             putWarmConsumer(doc, {2, 1, 0, 0}, "S_Dusche");
         },
         "", unchanged},
        {"no house connection",
         [](CSgFiler& doc) {
             // With its limit at 0, strand 0 is passed over and the report falls on strand 1. No
             // symbol is to blame, so the storey, side and place are -1 and only the strand is
             // given. The heater left on strand 0 raises no message of its own.
             withoutHouseConnection(doc);
             doc.getStrangData(0).MaxPipeType = 0;
         },
         "Es fehlt ein Hausanschluss.",
         {-1, 1, -1, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSgFiler doc;
        // The change is made to a fresh house, before the drawing is prepared and its symbols are
        // collected, so that validate() sees the altered document.
        smallHouse(doc);
        row.change(doc);
        CSgDrawing* drawing = doc.getDrawing();
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString message;
        SG::tSymbolPos position = unchanged;
        const bool passed = drawing->validate(message, position);
        // A row passes only if it expects neither a message nor a position. The flow heater row
        // has an empty message but the position {0, 0, 0, 1}, so validate() must return false
        // there.
        EXPECT_EQ(passed, row.message.IsEmpty() && row.position == unchanged);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(position, row.position);
    }
}

TEST_F(SgSanitaryChecksTest, AFloorDistributionFeedsAtMostSixteenConsumers)
{
    for (const bool manifold : {false, true})
        for (const int count : {16, 17}) {
            SCOPED_TRACE(testing::Message()
                         << (manifold ? "floor manifold " : "distribution ") << count);
            CSgFiler doc;
            smallHouse(doc);
            put(doc, {2, 1, 0, 0}, manifold ? "S_45_Manifold" : "ConnType_Einzel");
            // The distribution holds place 0 and the consumers follow from place 1. The kinds
            // alternate, so 17 consumers are 9 washbasins and 8 WCs: neither kind exceeds 16
            // alone, and the limit must be on their sum.
            for (int k = 1; k <= count; ++k)
                put(doc, {2, 1, 0, k}, k % 2 ? "S_Waschtisch" : "S_WC");
            CSgDrawing* drawing = doc.getDrawing();
            ASSERT_TRUE(drawing->prepare());
            drawing->getSymbols(true);
            CString message;
            SG::tSymbolPos position;
            EXPECT_EQ(drawing->validate(message, position), count == 16);
            if (count == 17) {
                EXPECT_EQ(message, "Es dürfen maximal 16 Einrichtungsgegenstände an einem "
                                   "Verteiler angeschlossen werden.");
                // The report names the distribution and not the seventeenth consumer.
                EXPECT_EQ(position, SG::tSymbolPos(2, 1, 0, 0));
            }
        }
}

TEST_F(SgSanitaryChecksTest, TheChecksFillTheSupplierLists)
{
    CSgFiler doc;
    smallHouse(doc);
    // A multi water counter is ignored beside a main manifold; the garden valves come in grid
    // order; a single flow heater without a central heater is the heater.
    withoutHeater(doc);
    put(doc, {0, 1, 0, 0}, "S_MainManifold");
    put(doc, {0, 1, 1, 0}, "MultiWaterCounter");
    // The valve in storey 1 is placed before the one in the basement, so the order expected below
    // cannot come from the order of insertion.
    put(doc, {1, 1, 0, 0}, "S_Auslaufventil_5LU");
    put(doc, {0, 1, 1, 1}, "S_Auslaufventil_5LU");
    put(doc, {2, 0, 0, 0}, "S_87");
    // The supplier lists are read through the sanitary class, hence the cast from the general
    // drawing pointer.
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->prepare());
    drawing->getSymbols(true);
    CString message;
    SG::tSymbolPos position;
    // The lists are read after validate(), which fills them while checking. If it fails, the test
    // stops here.
    ASSERT_TRUE(drawing->validate(message, position)) << message.GetString();
    EXPECT_EQ(drawing->mainManifolds.size(), 1u);
    EXPECT_TRUE(drawing->multiWaterCounters.empty());
    ASSERT_EQ(drawing->gardenValves.size(), 2u);
    // Storeys come first in the order, so the basement valve at {0, 1, 1, 1} precedes the one at
    // {1, 1, 0, 0}.
    EXPECT_EQ(drawing->gardenValves[0]->drawState.pos, SG::tSymbolPos(0, 1, 1, 1));
    EXPECT_EQ(drawing->gardenValves[1]->drawState.pos, SG::tSymbolPos(1, 1, 0, 0));
    // The only heater left is the flow heater in storey 2, since withoutHeater() has emptied the
    // side with the central one.
    ASSERT_EQ(drawing->heaters.size(), 1u);
    EXPECT_EQ(drawing->heaters[0]->drawState.pos, SG::tSymbolPos(2, 0, 0, 0));
    // This one comes from smallHouse(), on the basement side that withoutHeater() leaves
    // untouched.
    EXPECT_EQ(drawing->houseConnections.size(), 1u);
}

} // namespace
