// Symbol chains and the connection points of drawn symbols.
#include "plantools/SchemeGenerator/SgChain.h"

#include <gtest/gtest.h>

using namespace SG;

namespace {

// The slot goes both into the symbol itself and, within pos, into its draw state, so the two
// places agree. The braces used for pos read storey, strand, side, slot, with side 0 left of the
// strand.
tSymbol placed(const char* block, tSymbolPos pos)
{
    tSymbol symbol;
    symbol.setBlockName(block);
    symbol.slot = pos.slot;
    symbol.drawState.pos = pos;
    return symbol;
}

} // namespace

TEST(SgChain, SymbolsAreSortedAroundTheStrand)
{
    tStorey storey;
    storey.index = 0;
    tStrangData data;
    data.strandIndex = 1;
    tStrang cell;
    cell.storey = &storey;
    cell.strangData = &data;

    // On either side a higher slot lies farther from the strand, so from left to right the
    // expected order is slot 3, slot 0, the strand, then slot 1 of the right side.
    tSymbol leftFar = placed("S_WC", {0, 1, 0, 3});
    tSymbol leftNear = placed("S_WT", {0, 1, 0, 0});
    tSymbol right = placed("S_DU", {0, 1, 1, 1});
    tSymbol otherStrand = placed("S_BW", {0, 0, 1, 0});

    tSymbolChain chain(0x8);
    EXPECT_EQ(chain.sortLevel, DBL_MAX);
    chain.addStrang(&cell, true);
    // The insert order differs from the expected one, so the sorting has to place the symbols.
    // otherStrand stands on the right side of strand 0 and still comes before everything of strand
    // 1.
    chain.insertSymbolSorted(&right);
    chain.insertSymbolSorted(&leftNear);
    chain.insertSymbolSorted(&leftFar);
    chain.insertSymbolSorted(&otherStrand);
    ASSERT_EQ(chain.entities.GetSize(), 5);
    EXPECT_EQ(chain.entities[0].symbol, &otherStrand);
    EXPECT_EQ(chain.entities[1].symbol, &leftFar);
    EXPECT_EQ(chain.entities[2].symbol, &leftNear);
    EXPECT_EQ(chain.entities[3].strang, &cell);
    EXPECT_EQ(chain.entities[4].symbol, &right);
    EXPECT_EQ(chain.entities[3].getPos().strand, 1);
    EXPECT_EQ(chain.getDirection(), 1);

    EXPECT_EQ(chain.findStrangEntity(1, 0), 3);
    EXPECT_EQ(chain.findStrangEntity(2, 0), -1);
    EXPECT_EQ(chain.indexOfSymbol(&right), 4);
    EXPECT_EQ(chain.findEntity(0, tSymbolEntity::kSymbol, -1, true), 4);
    EXPECT_EQ(chain.findSymbolEntity(0, true, 0, -1, false), -1) << "all symbols are type 0";
    EXPECT_EQ(chain.nextActive(2), 4) << "the strand entity is stepped over";
    EXPECT_EQ(chain.prevActive(4), 2);
    EXPECT_EQ(chain.prevActive(0), -1);
    EXPECT_EQ(chain.nextActive(4), -1);
    EXPECT_EQ(chain.findActiveFrom(-1, true), 4);
}

TEST(SgChain, SkipFlagsAndDirection)
{
    tSymbol a = placed("S_VALVE", {0, 0, 1, 2});
    tSymbol b = placed("S_WC", {0, 0, 1, 0});
    tSymbol c = placed("S_VALVE", {0, 0, 1, 5});
    tSymbolChain chain(0x10);
    chain.addSymbol(&a, true);
    chain.addSymbol(&b, true);
    chain.addSymbol(&c, true);
    // The chain holds slots 2, 0 and 5 in that order. The expected -1 follows the first step, 2 to
    // 0; comparing first with last, 2 to 5, would give 1.
    EXPECT_EQ(chain.getDirection(), -1) << "slot 2 lies right of slot 0 on the right side";
    chain.setTypeActive(eValve, 0);
    EXPECT_EQ(chain.getDirection(), 0) << "one active symbol gives no direction";
    // The last argument filters by the active flag: 1 finds active symbols, 0 inactive ones, -1
    // both. Both valves were switched off above.
    EXPECT_EQ(chain.getSymbolOfType(eValve, 1), nullptr);
    EXPECT_EQ(chain.getSymbolOfType(eValve, 0), &a);
    EXPECT_EQ(chain.getSymbolOfType(eValve, -1), &a);
    chain.setSymbolActive(&c, true);
    // The symbol a at index 0 is a valve as well but still inactive, so both searches pass it and
    // reach c at index 2.
    EXPECT_EQ(chain.getFirstSymbolOfTypes({eRadiator, eValve}), &c);
    EXPECT_EQ(chain.findFirstOfTypes({eValve, eSymbolPlain}), 2);
    EXPECT_TRUE(chain.isIndexOutside(3));
    EXPECT_FALSE(chain.isIndexOutside(0));

    tSymbolChain* target = new tSymbolChain(0x10);
    target->addSymbol(&b, true);
    tSymbolChain* source = new tSymbolChain(0x10);
    source->addSymbol(&c, true);
    tSymbolChain* none = nullptr;
    EXPECT_EQ(tSymbolChain::appendChain(target, none), target);
    // The source pointer comes back null, so the test deletes target alone.
    EXPECT_EQ(tSymbolChain::appendChain(target, source), target);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(target->entities.GetSize(), 2);
    EXPECT_EQ(target->entities[1].symbol, &c);
    delete target;

    tSymbolChain routed(0x1);
    routed.setRouting(2);
    EXPECT_EQ(routed.routing[0], 2);
    EXPECT_EQ(routed.routing[1], -1);
    routed.setName("");
    EXPECT_TRUE(routed.name.IsEmpty());
}

TEST(SgChain, ConnectionPointsFillBeforeTheyGrow)
{
    tSymbolDrawState state;
    tAttrConn* cold = state.getAttrConn(0x8, true);
    ASSERT_NE(cold, nullptr);
    EXPECT_EQ(state.getAttrConn(0x10, false), nullptr);

    ConnTypes::tAttrData data;
    data.medium = 0x8;
    data.position = {5, 0, 0};
    EXPECT_EQ(state.addAttrData(data), cold) << "the point without attribute is filled";
    EXPECT_EQ(cold->data.position, host::geom::Point3d(5, 0, 0));
    data.medium = 0x10;
    data.position = {1, 0, 0};
    // cold is compared again after this second point is added, so growth must not move the
    // existing points.
    tAttrConn* warm = state.addAttrData(data);
    EXPECT_NE(warm, cold);
    EXPECT_EQ(state.attrConns->size(), 2u);

    // Both points match the mask; warm lies 1 from the origin and cold 5, so warm wins until the
    // last argument 1 rules out used points.
    EXPECT_EQ(state.findNearestAttrConn(0x8 | 0x10, false, {0, 0, 0}, -1), warm);
    EXPECT_EQ(state.findNearestAttrConn(0x8, false, {0, 0, 0}, -1), cold);
    warm->used = 1;
    EXPECT_EQ(state.findNearestAttrConn(0x18, false, {0, 0, 0}, 1), cold) << "only free points";
    EXPECT_EQ(state.findNearestAttrConn(0x20, false, {0, 0, 0}, -1), nullptr);

    state.setMedium(0x8 | 0x20, true);
    state.setMedium(0x20, false);
    EXPECT_TRUE(state.hasMedium(0x8));
    EXPECT_FALSE(state.hasMedium(0x20));
    state.reset();
    EXPECT_EQ(state.attrConns, nullptr);
}
