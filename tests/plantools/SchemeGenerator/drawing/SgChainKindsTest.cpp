// The chains beyond one side: consumers across strands, a symbol's own group, armatures on the
// riser, side strands, the chain checks and the sections a stretch carries; the lane offsets
// and loop flags the drawers read.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "platform/mfc/CException.h"
#include "tests/plantools/SchemeGenerator/drawing/ChainText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a small document in memory and hands out its parts, so that a test can lay out symbols by
// block name, prepare the drawing, call one chain builder directly and compare the result as text.
// A position reads storey, strand, side, slot; side 0 is left of the strand, side 1 right of it. A
// test normally places its symbols before calling drawing(), and sets draw states by hand only
// after it, because drawing() empties them.
struct Scheme {
    Scheme(int storeys, int strands, int trade = CSgFiler::kSanitary)
    {
        doc.newScheme(trade);
        for (int i = 0; i < storeys; ++i)
            doc.insertStorey(i);
        for (int j = 0; j < strands; ++j) {
            doc.insertStrang(j);
            // Gives each strand medium 8, cold water. A test that needs a strand without it sets
            // this back to 0.
            doc.getStrangData(j).MaxPipeType = 8;
        }
    }
    SG::tSymbol& put(const SG::tSymbolPos& pos, const char* block)
    {
        SG::tSymbol& symbol = doc.getSymbol(pos);
        symbol.setBlockName(block);
        return symbol;
    }
    // Prepared afresh: positions, drawn strands and empty draw states.
    CSgDrawing& drawing()
    {
        // EXPECT rather than ASSERT, since ASSERT macros return without a value and cannot stand
        // in a function that returns a reference.
        EXPECT_TRUE(doc.getDrawing()->prepare());
        doc.getDrawing()->assignStrandMedia();
        return *doc.getDrawing();
    }
    SG::tSymbol& at(const SG::tSymbolPos& pos) { return doc.getSymbol(pos); }
    SG::tStrangSide& side(int storey, int strand, int k)
    {
        return doc.getStrang(storey, strand).sides[k];
    }

    CSgFiler doc;
};

} // namespace

TEST(SgChainKinds, ConsumerChainsRunThroughTheStrandsOfTheirSupplier)
{
    // Strand 0 has a consumer on both sides and strand 1 has one on its left. The chain is always
    // requested for the one on strand 1, so the three results differ only by the settings changed
    // in between.
    Scheme s(1, 2);
    s.put({0, 0, 0, 0}, "S_461").xData = "A";
    s.put({0, 0, 1, 0}, "S_461");
    s.put({0, 1, 0, 0}, "S_461");
    {
        CSgDrawing& d = s.drawing();
        auto chain = d.buildConsumerChain(s.at({0, 1, 0, 0}), 8);
        // In the text a leading "-" marks an inactive entity and "!" a strand link. Read from left
        // to right, the left consumer of strand 0 stays but is inactive, its right one is dropped,
        // and the requesting consumer is active before strand 1.
        ASSERT_NE(chain, nullptr);
        // Only the consumer itself is active; what lies between two strand links goes.
        EXPECT_EQ(describe(*chain), "-S_461 ! S_461 !");
        EXPECT_EQ(chain->origin, &s.at({0, 1, 0, 0}));
        EXPECT_EQ(chain->medium, 8);
    }
    s.doc.settings.ConnectToSupplyChain = 1;
    {
        CSgDrawing& d = s.drawing();
        auto chain = d.buildConsumerChain(s.at({0, 1, 0, 0}), 8);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(describe(*chain), "S_461 ! S_461 S_461 !") << "one chain through all";
    }
    // ConnectToSupplyChain is still 1 here, so only the loss of medium 8 on strand 0 turns its two
    // consumers inactive, while the consumer on strand 1 stays active.
    s.doc.getStrangData(0).MaxPipeType = 0;
    {
        CSgDrawing& d = s.drawing();
        auto chain = d.buildConsumerChain(s.at({0, 1, 0, 0}), 8);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(describe(*chain), "-S_461 ! -S_461 S_461 !")
            << "a strand without cold water adds nothing active";
    }
    {
        CSgDrawing& d = s.drawing();
        SG::tSymbol& heater = s.put({0, 1, 1, 0}, "S_87");
        // Marks the heater as already taken on medium 16. This has to follow drawing(), which
        // would otherwise wipe the mark and let the builder go ahead.
        heater.drawState.setMedium(16, true);
        EXPECT_EQ(d.buildConsumerChain(heater, 16), nullptr) << "a heater already in a chain";
    }
}

TEST(SgChainKinds, ChainsSpanTheStrandUnlessTheOppositeSideHoldsTheirKind)
{
    // One case: a symbol in the left slot nearest the strand, the block facing it on the right,
    // the medium asked for, and whether the chain should cross the strand.
    struct Row {
        const char* own;
        const char* opposite; // nullptr: empty
        int medium;
        bool spans;
    };
    // The medium matters as much as the pair: S_87 facing PipeRunEnd stays on its side for 16 but
    // spans for 1. An empty opposite side gives false as well, as the first row shows.
    const Row rows[] = {
        {"S_461", nullptr, 8, false},
        {"S_461", "S_461", 8, false},
        {"S_VALVE", "S_4102", 8, false},
        {"S_4102", "S_VALVE", 16, false},
        {"S_4102", "S_461", 8, true},
        {"S_87", "PipeRunEnd", 16, false},
        {"S_87", "PipeRunEnd", 1, true},
        {"S_87", "X_TE_FWS_HS_V", 8, false},
        {"S_CONTROLVALVE_STAT", "S_461", 32, false},
        {"S_461", "S_87", 2, true},
        {"S_VALVE", "S_VALVE", 1, false},
        {"G_AH", "S_461", 8192, true},
    };
    for (const Row& row : rows) {
        // A new document for each row keeps symbols and draw states of one case out of the next.
        // The check is non-fatal, so one failing row does not hide the others.
        Scheme s(1, 1);
        SG::tSymbol& own = s.put({0, 0, 0, 0}, row.own);
        if (row.opposite)
            s.put({0, 0, 1, 0}, row.opposite);
        CSgDrawing& d = s.drawing();
        EXPECT_EQ(d.chainSpansStrand(own, row.medium), row.spans)
            << row.own << " / " << (row.opposite ? row.opposite : "-") << " on " << row.medium;
    }
}

TEST(SgChainKinds, LocalChainsKeepTheNeighboursOfASymbol)
{
    // Left slots 0 and 2 and right slots 0, 1 and 3 are filled, so each side has a gap. The slot
    // numbers are what the group limits and the gap checks below depend on.
    Scheme s(1, 1);
    s.put({0, 0, 0, 0}, "S_461");
    s.put({0, 0, 0, 2}, "S_461");
    s.put({0, 0, 1, 0}, "S_4102");
    s.put({0, 0, 1, 1}, "S_87");
    s.put({0, 0, 1, 3}, "S_VALVE");
    CSgDrawing& d = s.drawing();
    // Two of its kind on the side: the group ends at the next one; across the strand the
    // symbol in the same slot belongs to it, and the one after it on that side.
    auto chain = d.buildLocalChain(s.side(0, 0, 0), s.at({0, 0, 0, 0}), 0);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(describe(*chain), "S_461 S_4102 S_87");
    // A local chain carries medium 0, unlike the consumer and riser chains, which keep the medium
    // they were requested for.
    EXPECT_EQ(chain->medium, 0);

    // Grouped, the slot gap on the right side ends the walk before the valve.
    auto meter = d.buildLocalChain(s.side(0, 0, 1), s.at({0, 0, 1, 0}), 1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(describe(*meter), "S_461 S_4102 S_87");

    SG::tSymbol& floor = s.put({0, 0, 1, 5}, "S_45_Manifold");
    EXPECT_EQ(d.buildLocalChain(s.side(0, 0, 1), floor, 0), nullptr);

    // The gap is the lowest empty slot, counted from the strand: 1 on the left, where 0 and 2 are
    // filled, and 2 on the right, where 0 and 1 are. The symbol just added in slot 5 lies beyond
    // the gap and does not move it.
    EXPECT_EQ(s.side(0, 0, 0).firstSlotGap(), 1);
    EXPECT_EQ(s.side(0, 0, 1).firstSlotGap(), 2);
}

TEST(SgChainKinds, RiserChainsKeepTheConsumerAsTheArmaturesSubChain)
{
    Scheme s(1, 1);
    s.put({0, 0, 1, 0}, "S_4102");
    s.put({0, 0, 1, 1}, "S_461");
    CSgDrawing& d = s.drawing();
    SG::tSymbol& meter = s.at({0, 0, 1, 0});
    auto riser = d.buildTypeChains(s.side(0, 0, 1), 8, meter);
    ASSERT_NE(riser, nullptr);
    // The consumer is inactive in the riser chain because it is carried by the sub-chain instead,
    // where the same symbol appears as active.
    EXPECT_EQ(describe(*riser), "| S_4102 -S_461");
    EXPECT_EQ(riser->riser, 1) << "the meter is an armature: the chain stays a riser";
    EXPECT_EQ(riser->origin, &meter);
    // A dynamic_cast of a null pointer yields null, so the assertion below catches both absent
    // draw data and data of another type.
    auto* armature = dynamic_cast<SgDraw::tArmature*>(meter.drawState.drawData.get());
    ASSERT_NE(armature, nullptr);
    const SgDraw::tArmature::tMedium* record = armature->findMedium(8);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->subChain, nullptr);
    EXPECT_EQ(describe(*record->subChain), "! S_4102 S_461") << "the side from the strand out";
    EXPECT_EQ(record->subChain->subChain, 1);

    // The work list puts the sub-chain right after its riser chain, media in order.
    CSgDrawing::tChainList list;
    list.push_back(std::make_unique<SG::tSymbolChain>(16));
    list.push_back(std::move(riser));
    list.push_back(std::make_unique<SG::tSymbolChain>(8));
    std::vector<SG::tSymbolChain*> sorted;
    // Three chains go in with media 16, 8 and 8, and four pointers come out: the riser, its
    // sub-chain, the other 8, then 16. Chains of equal medium keep their list order. The result
    // holds plain pointers, so the list and the meter's draw data must outlive it.
    CSgDrawing::collectChainsByMedium(sorted, list);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], list[1].get());
    EXPECT_EQ(sorted[1], record->subChain.get());
    EXPECT_EQ(sorted[2], list[2].get());
    EXPECT_EQ(sorted[3], list[0].get());

    // Nothing on the riser: no chain.
    Scheme bare(1, 1);
    bare.put({0, 0, 0, 0}, "S_461");
    CSgDrawing& b = bare.drawing();
    EXPECT_EQ(b.buildRiserChain(bare.side(0, 0, 0), 8, bare.at({0, 0, 0, 0}), nullptr), nullptr);
}

TEST(SgChainKinds, TheCommonChainCheck)
{
    Scheme s(1, 1);
    s.put({0, 0, 0, 0}, "MultiWaterCounter");
    s.put({0, 0, 1, 0}, "S_VALVE");
    s.put({0, 0, 1, 1}, "S_461");
    CSgDrawing& d = s.drawing();
    SG::tSymbol& counter = s.at({0, 0, 0, 0});
    SG::tSymbol& valve = s.at({0, 0, 1, 0});
    SG::tSymbol& consumer = s.at({0, 0, 1, 1});

    // Held as a raw pointer because the check works on the caller's pointer, which is tested again
    // after the call. In both cases here the chain survives and the test deletes it.
    auto* device = new SG::tSymbolChain(8);
    device->addSymbol(&counter, true);
    device->addStrang(&s.doc.getStrang(0, 0), true);
    EXPECT_TRUE(d.acceptChainCommon(device));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->manifold, 1) << "a device chain";
    delete device;

    auto* idle = new SG::tSymbolChain(8);
    // With its single entity inactive, the chain is trimmed to nothing and refused.
    idle->addSymbol(&consumer, true).setActive(false);
    EXPECT_FALSE(d.acceptChainCommon(idle));
    ASSERT_NE(idle, nullptr) << "an empty chain is left to the caller";
    EXPECT_EQ(idle->entities.GetSize(), 0);
    delete idle;

    // An armature alone in its chain is refused by the type check; beside a consumer it holds.
    SG::tSymbolChain alone(8);
    alone.addStrang(&s.doc.getStrang(0, 0), true);
    alone.addSymbol(&valve, true);
    EXPECT_FALSE(d.checkChainType(alone, SG::eValve));
    alone.addSymbol(&consumer, true);
    EXPECT_TRUE(d.checkChainType(alone, SG::eValve));
    // The type check refuses only when the chain holds a symbol of the requested type, so a chain
    // without a gas meter passes.
    EXPECT_TRUE(d.checkChainType(alone, SG::eGasMeter)) << "no such symbol";
}

TEST(SgChainKinds, SideStrandsJoinAStartToTheNearestFreeEndBelow)
{
    // The start on storey 1 has an end on the same side both below, on storey 0, and above, on
    // storey 2. The second start is on the right, where no storey has an end.
    Scheme s(3, 1);
    SG::tSymbol& start = s.put({1, 0, 0, 0}, "PipeRunStart");
    s.put({0, 0, 0, 0}, "PipeRunEnd");
    s.put({0, 0, 0, 1}, "S_461");
    s.put({2, 0, 0, 0}, "PipeRunEnd");
    SG::tSymbol& lonely = s.put({2, 0, 1, 0}, "PipeRunStart");
    CSgDrawing& d = s.drawing();
    // The ordinary strand chains of all three storeys are built and finished before the side
    // strands, which work on top of them.
    for (int i = 0; i < 3; ++i) {
        auto chain = d.buildStrandChain(i, 0, 8, nullptr);
        d.finishChain(chain, CString());
    }
    // The starts are set by hand, so the test decides exactly which ones are tried and in what
    // order.
    d.pipeRunStarts = {&start, &lonely};
    d.buildSideStrands();

    const CSgDrawing::tChainList& extra = d.getExtraChains();
    // Both extra chains come from the first start: the consumer chain at the end below, then the
    // connection itself. The second start adds none.
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0]->name, CString()) << "the consumers at the end, as a chain of their own";
    EXPECT_EQ(describe(*extra[0]), "S_461 PipeRunEnd");
    EXPECT_EQ(extra[1]->name, CString("Nebenstrang"));
    ASSERT_EQ(extra[1]->entities.GetSize(), 2);
    EXPECT_EQ(extra[1]->entities[0].symbol, &start);
    EXPECT_EQ(extra[1]->entities[1].symbol, &s.at({0, 0, 0, 0})) << "the end below";
    // The start without an end of its own side is passed over everywhere.
    for (const auto& chain : d.getChainList(8)) {
        for (const SG::tSymbolEntity& e : chain->entities) {
            // The second start may still be listed in a strand chain, but then only as an inactive
            // entity.
            if (e.symbol == &lonely) {
                EXPECT_FALSE(e.isActive());
            }
        }
    }
}

TEST(SgChainKinds, StretchesCarryTheSectionsOfTheirParts)
{
    Scheme s(1, 1);
    SG::tSymbol& left = s.put({0, 0, 0, 0}, "S_461");
    SG::tSymbol& right = s.put({0, 0, 1, 0}, "S_461");
    // The lengths 1, 3 and 2 are all different, so each sum below shows which parts were counted.
    left.Section0.Length = 1.0;
    right.Section0.Length = 3.0;
    s.doc.getStrangData(0).Section.Length = 2.0;
    CSgDrawing& d = s.drawing();
    SG::tSymbolChain chain(8);
    chain.addSymbol(&left, true);
    chain.addStrang(&s.doc.getStrang(0, 0), true);
    chain.addSymbol(&right, true);

    SG::tSection links;
    links.Length = 0.5;
    // Indices 2 and 0 are the two symbols, with the strand at 1 between them. Only the link
    // counts: 0.5 already in the section plus 2.0 gives 2.5, without the symbols' lengths.
    d.mergeLinkSections(chain, 2, 0, links);
    EXPECT_DOUBLE_EQ(links.Length, 2.5) << "the strand's section added to the caller's";

    SG::tSection all;
    // The counterpart to the link merge: 1.0 plus 3.0 from the symbols, leaving out the strand's
    // 2.0.
    d.mergeSections(chain, 0, 2, all, nullptr);
    EXPECT_DOUBLE_EQ(all.Length, 4.0) << "the left symbol's, then the right one's";

    // The chain has entities 0 to 2, so an end index of 3 is rejected. The exception is thrown as
    // a pointer, hence the pointer type here.
    EXPECT_THROW(d.mergeSections(chain, 0, 3, all, nullptr), CInvalidArgException*);
}

TEST(SgChainKinds, LaneOffsetsAndLoopFlags)
{
    Scheme sanitary(1, 1);
    CSgDrawing& d = sanitary.drawing();
    // Lanes follow the position in this list in steps of 50: 8 is first at 0, 16 second at 50, 32
    // third at 100. Medium 2 gets 40 without being listed, and 128 falls back to 0.
    d.media = {8, 16, 32};
    EXPECT_DOUBLE_EQ(d.getLaneOffset(8), 0.0);
    EXPECT_DOUBLE_EQ(d.getLaneOffset(16), 50.0);
    EXPECT_DOUBLE_EQ(d.getLaneOffset(32), 100.0);
    EXPECT_DOUBLE_EQ(d.getLaneOffset(2), 40.0);
    EXPECT_DOUBLE_EQ(d.getLaneOffset(128), 0.0);

    Scheme heating(1, 1, CSgFiler::kHeating);
    CSgDrawing& h = heating.drawing();
    EXPECT_DOUBLE_EQ(h.getLaneOffset(1), 0.0);
    EXPECT_DOUBLE_EQ(h.getLaneOffset(2), 40.0);
    // In a heating scheme medium 8 throws, whereas a sanitary one returns an offset for it.
    EXPECT_THROW(h.getLaneOffset(8), CInvalidArgException*);

    SG::tSymbol symbol;
    // Entry 0 belongs to medium 8 and entry 1 to medium 16. A value of -1 leaves the choice to the
    // default in the last argument, while 0 or 1 overrides it.
    symbol.LoopMode[0] = -1;
    symbol.LoopMode[1] = 1;
    EXPECT_EQ(d.getLoopFlag(symbol, 8, 1), 1) << "undecided takes the default";
    EXPECT_EQ(d.getLoopFlag(symbol, 8, 0), 0);
    EXPECT_EQ(d.getLoopFlag(symbol, 16, 0), 1);
    symbol.LoopMode[1] = 0;
    EXPECT_EQ(d.getLoopFlag(symbol, 16, 1), 0);
    EXPECT_EQ(d.getLoopFlag(symbol, 32, 1), 0) << "only cold and warm water loop";
}
