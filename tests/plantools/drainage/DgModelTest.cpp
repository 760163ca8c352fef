// The drainage document in memory: construction, copies, pipe heights, symbol types, and the
// draw states' bounds, hits, grips and connection lists.
#include "plantools/drainage/DgModel.h"

#include <gtest/gtest.h>

namespace {

using Gdiplus::Point;
using Gdiplus::Rect;

// A new document counts as empty although its systems and nets already exist, so isEmpty() looks
// at their contents. In each system the position of a net equals its netType.
TEST(DgModel, NewDocumentHoldsTwoSystemsOfTwoEmptyNets)
{
    CDgFiler doc;
    EXPECT_EQ(doc.version, 2);
    EXPECT_TRUE(doc.isEmpty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.systems[i].drainageType, i);
        EXPECT_EQ(doc.systems[i].nets[0].netType, 0);
        EXPECT_EQ(doc.systems[i].nets[1].netType, 1);
    }
    EXPECT_EQ(doc.settings.gridStep, 500);
    EXPECT_DOUBLE_EQ(doc.settings.regenspende, 300.0);

    // Out-of-range active types fall back to the first system and net.
    doc.actDrainageType = 1;
    doc.actNetType = 1;
    // Comparing addresses requires getActiveNet() to return a reference to the document's own net;
    // a copy with equal contents would fail.
    EXPECT_EQ(&doc.getActiveNet(), &doc.systems[1].nets[1]);
    doc.actDrainageType = 7;
    doc.actNetType = -1;
    EXPECT_EQ(&doc.getActiveNet(), &doc.systems[0].nets[0]);
}

TEST(DgModel, ValidityOfEntitiesAndAddingByKind)
{
    DG::tRoof roof;
    roof.coord = {{0, 0}, {1, 0}};
    EXPECT_FALSE(roof.isValid());
    roof.coord.emplace_back(1, 1);
    EXPECT_TRUE(roof.isValid());

    DG::tNet net;
    DG::tPipeline* pipe = net.addPipeline();
    pipe->coord = {{0, 0}, {5, 0}};
    EXPECT_FALSE(pipe->isValid()); // no pipe type
    pipe->pipeType = DG::kCollectingPipe;
    EXPECT_TRUE(pipe->isValid());
    // With one point left the pipe is invalid again although its type is still set, so validity
    // needs both a type and at least two points.
    pipe->coord.pop_back();
    EXPECT_FALSE(pipe->isValid());

    // A refused kind gives null and must leave no entry behind: the size stays 1, which is the
    // pipeline added above.
    EXPECT_EQ(net.addEntity(DG::kRoof), nullptr);
    EXPECT_EQ(net.addEntity(9), nullptr);
    EXPECT_EQ(net.entities.size(), 1u);
    EXPECT_FALSE(DG::tTPeace().isValid());
    EXPECT_EQ(DG::asSymbol(pipe), nullptr);
    EXPECT_EQ(DG::asPipeline(pipe), pipe);
    // The cast passes null through, so a caller can cast first and test only the result.
    EXPECT_EQ(DG::asPipeline(nullptr), nullptr);
}

TEST(DgModel, SymbolTypeOfBlockName)
{
    // The names mark the edges of the match. "DACHABLAUF_" with nothing after it already gives 10,
    // the same word without the underscore gives 0, and so does the lower-case prefix. 0 stands
    // for no known type.
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"DACHABLAUF_SML", 10}, {"DACHABLAUF_", 10}, {"dachablauf_SML", 0}, {"DACHABLAUF", 0},
        {"S_11", 11},           {"S_DEW4", 11},      {"S_DEW2d", 0},        {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DG::symbolTypeOfBlock(c.name), c.type) << c.name;
        // The answer must not depend on whether a name was asked for before, including the names
        // that give 0.
        EXPECT_EQ(DG::symbolTypeOfBlock(c.name), c.type) << c.name << " (second look-up)";
    }
}

TEST(DgModel, PipeHeightsByNetPipeTypeAndConnectionMode)
{
    DG::tRoof roof;
    // The magnitudes all differ, so a result can be traced to its entries. For net 0 in mode 0,
    // pipe type 1 gives h[3] = -1200 and types 2 and 3 give h[0] - h[1] = 3000 - 400 = 2600. For
    // net 1, types 2 and 3 give h[0] - h[4] = 3000 - 600 = 2400.
    const double h[7] = {3000, 400, 250, -1200, 600, 350, -800};
    std::copy(std::begin(h), std::end(h), std::begin(roof.heights));
    const struct {
        int net, pipe, mode;
        double height;
    } cases[] = {
        {0, 1, 0, -1200}, {1, 1, 0, 800},  {0, 2, 0, 2600}, {1, 2, 0, 2400}, {0, 3, 0, 2600},
        {1, 3, 0, 2400},  {1, 3, 1, 3000}, {0, 3, 2, 0},    {0, 0, 0, 0},    {2, 1, 0, 0},
    };
    // The mode matters for pipe type 3: net 1 goes from 2400 in mode 0 to the full 3000 in mode 1.
    // Pipe type 0 and net 2 give 0 instead of reading outside the heights.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roof.getPipeHeight(c.net, c.pipe, c.mode), c.height)
            << c.net << "/" << c.pipe << "/" << c.mode;
    // The relief heights are h[2] for index 0 and h[5] for index 1.
    EXPECT_DOUBLE_EQ(roof.getReliefHeight(0), 250);
    EXPECT_DOUBLE_EQ(roof.getReliefHeight(1), 350);
    EXPECT_DOUBLE_EQ(roof.getReliefHeight(2), 0);
}

TEST(DgModel, SelectedRoofWithAndWithoutFallback)
{
    CDgFiler doc;
    doc.roofs.resize(1);
    // The fallback takes a sole roof as selected although nothing marks it. With two unmarked
    // roofs there is no single candidate, so the result is null.
    EXPECT_EQ(doc.getSelectedRoof(true), &doc.roofs[0]);
    EXPECT_EQ(doc.getSelectedRoof(false), nullptr);
    doc.roofs.resize(2);
    EXPECT_EQ(doc.getSelectedRoof(true), nullptr);
    doc.roofs[1].getDraw()->selected = 1;
    EXPECT_EQ(doc.getSelectedRoof(false), &doc.roofs[1]);
    // Two marked roofs are ambiguous, and the fallback does not pick one of them.
    doc.roofs[0].getDraw()->selected = 1;
    EXPECT_EQ(doc.getSelectedRoof(true), nullptr);
}

TEST(DgModel, CopyIsDeepAndKeepsTheTargetsActiveNet)
{
    CDgFiler doc;
    doc.settings.gridStep = 250;
    DG::tSymbol* drain = doc.systems[1].nets[0].addSymbol();
    drain->symbolType = DG::kRoofDrainSymbol;
    drain->blockName = "DACHABLAUF_A";
    // The cast is unchecked: it holds only because the symbol type was set to a roof drain before
    // getData() was called.
    static_cast<DG::tRoofDrain*>(drain->getData())->volumenstrom = 1.5;
    drain->getDraw()->selected = 1;
    // drain is used again after this call. The net holds its entities through smart pointers, so a
    // growing list does not move the symbol.
    doc.systems[1].nets[0].addEntity(DG::kTPeace);
    doc.roofs.resize(1);
    doc.roofs[0].coord = {{0, 0}, {10, 0}, {10, 10}};

    auto copy = std::make_unique<CDgFiler>(doc);
    EXPECT_EQ(copy->settings.gridStep, 250);
    ASSERT_EQ(copy->systems[1].nets[0].entities.size(), 2u);
    DG::tSymbol* copied = DG::asSymbol(copy->systems[1].nets[0].entities[0].get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->blockName, "DACHABLAUF_A");
    EXPECT_EQ(copied->draw, nullptr); // draw states are never copied
    ASSERT_NE(copied->data, nullptr);
    EXPECT_NE(copied->data.get(), drain->data.get());
    EXPECT_NE(DG::asTPeace(copy->systems[1].nets[0].entities[1].get()), nullptr);
    EXPECT_EQ(copy->roofs[0].coord.size(), 3u);
    // If both documents owned the same data, destroying the copy would release the source's data
    // too.
    copy.reset();
    EXPECT_DOUBLE_EQ(static_cast<DG::tRoofDrain*>(drain->data.get())->volumenstrom, 1.5);

    // Undo assigns a copy to the live document: the net the user works on stays.
    CDgFiler live;
    live.actDrainageType = 1;
    live.actNetType = 1;
    live = doc;
    EXPECT_EQ(live.actDrainageType, 1);
    EXPECT_EQ(live.actNetType, 1);
    EXPECT_FALSE(live.isEmpty());
    const CDgFiler& same = live;
    // An assignment that cleared its target before copying would lose both entities here.
    live = same; // assigning a document to itself keeps it
    EXPECT_EQ(live.systems[1].nets[0].entities.size(), 2u);

    live.reset();
    EXPECT_TRUE(live.isEmpty());
    EXPECT_EQ(live.actNetType, 1);
}

TEST(DgDraw, BoundsOfScreenPointsGrowWhenSelected)
{
    DG::tPipeline pipe;
    DG::tPipeline::tDraw* d = pipe.getDraw();
    EXPECT_EQ(pipe.getDraw(), d);
    d->selected = 1;
    // No points: empty even when selected.
    EXPECT_EQ(d->getBounds().Width, 0);
    EXPECT_EQ(d->getBounds().Height, 0);
    d->selected = 0;
    d->screenPoints = {{10, 10}, {20, 30}};
    // The bounds include the last pixel: x from 10 to 20 gives width 11, y from 10 to 30 gives
    // height 21.
    EXPECT_EQ(d->getBounds(), Rect(10, 10, 11, 21));
    d->selected = 1;
    // Selection adds 3 pixels on each side: 10 - 3 = 7, 11 + 6 = 17 and 21 + 6 = 27.
    EXPECT_EQ(d->getBounds(), Rect(7, 7, 17, 27));

    EXPECT_TRUE(d->intersects(Rect(15, 25, 6, 6)));
    // The pipe is still selected, and its grown bounds start at (7,7), inside this rectangle. The
    // expected miss shows that intersects() does not work with the grown bounds.
    EXPECT_FALSE(d->intersects(Rect(0, 0, 10, 10))); // half-open: (10,10) lies outside
    EXPECT_EQ(DG::tTPeace().getDraw()->getBounds(), Rect());
}

TEST(DgDraw, HitsCloserThanFivePixels)
{
    DG::tRoof roof;
    DG::tRoof::tDraw* d = roof.getDraw();
    d->screenPoints = {{0, 0}, {100, 0}};
    // Integer points: 3-4-5 gives exactly 5.0 off the end, 4 straight off the segment.
    EXPECT_TRUE(d->hitTest(Point(50, 4)));
    EXPECT_FALSE(d->hitTest(Point(50, 5)));
    EXPECT_FALSE(d->hitTest(Point(104, 3)));
    // Beyond the end the distance to the end point counts: sqrt(9 + 9) = 4.24 is a hit.
    EXPECT_TRUE(d->hitTest(Point(103, 3)));
    // 35 / sqrt(50) = 4.95 pixels off a slanted segment still hits.
    d->screenPoints = {{0, 0}, {70, 10}};
    EXPECT_TRUE(d->hitTest(Point(0, 5)));
    EXPECT_FALSE(d->hitTest(Point(0, 6)));

    DG::tSymbol symbol;
    symbol.getDraw()->screenRect = Rect(10, 10, 5, 5);
    // A symbol is hit inside its rectangle only, without the five-pixel margin. Columns 10 to 14
    // belong to it, 15 does not.
    EXPECT_TRUE(symbol.getDraw()->hitTest(Point(10, 14)));
    EXPECT_FALSE(symbol.getDraw()->hitTest(Point(15, 12)));
    EXPECT_TRUE(symbol.getDraw()->intersects(Rect(14, 14, 3, 3)));
    EXPECT_FALSE(symbol.getDraw()->intersects(Rect(15, 10, 3, 3)));
}

TEST(DgDraw, GripsWithSegmentMidpoints)
{
    DG::tPipeline pipe;
    DG::tPipeline::tDraw* d = pipe.getDraw();
    d->screenPoints = {{0, 0}, {100, 0}, {100, 71}};
    std::vector<Point> grips;
    ASSERT_EQ(d->getGripPoints(grips), 5);
    // The points come first and the midpoints follow in segment order, so grip 3 lies on the first
    // segment and grip 4 on the second. The midpoint of 0 and 71 is cut to 35.
    const std::vector<Point> expected{{0, 0}, {100, 0}, {100, 71}, {50, 0}, {100, 35}};
    EXPECT_EQ(grips, expected);

    int kind = 0;
    EXPECT_EQ(d->hitGripPoint(Point(100, 35), kind), 4);
    // Kind 2 marks a midpoint and kind 1 a point of the line, while the returned index runs
    // through both groups.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(d->hitGripPoint(Point(100, 3), kind), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(d->hitGripPoint(Point(70, 20), kind), -1);

    DG::tRoof roof;
    roof.getDraw()->screenPoints = d->screenPoints;
    EXPECT_EQ(roof.getDraw()->getGripPoints(grips), 3);
    // A roof lists its corners without midpoints, and hitGripPoint() finds none of them even
    // exactly on a corner.
    EXPECT_EQ(roof.getDraw()->hitGripPoint(Point(0, 0), kind), -1);
}

TEST(DgDraw, ConnectionsSortedByEndAndDisconnectedOnBothSides)
{
    DG::tPipeline pipe, other;
    DG::tSymbol drain;
    DG::tPipeline::tDraw* d = pipe.getDraw();
    const int ends[] = {3, 1, 3, 2};
    DG::tEntity* partners[] = {&other, &drain, &drain, &other};
    for (int i = 0; i < 4; ++i) {
        DG::tEntityConn c;
        // The x position records the order of insertion, which lets the checks below tell the two
        // connections at end 3 apart.
        c.set(ends[i], &pipe, {double(i), 0});
        c.link(1, partners[i]);
        d->addConnSorted(c);
    }
    ASSERT_EQ(d->conns.size(), 4u);
    EXPECT_EQ(d->conns[0].end, 1);
    EXPECT_EQ(d->conns[1].end, 2);
    EXPECT_EQ(d->conns[2].end, 3);
    EXPECT_EQ(d->conns[2].pos.x, 0); // the two 3s in insertion order
    EXPECT_EQ(d->conns[3].pos.x, 2);
    // Of several connections at the same end the first one is found, here index 2 of 2 and 3.
    EXPECT_EQ(d->findConnByEnd(3), 2);
    EXPECT_EQ(d->findConnByEnd(4), -1);
    EXPECT_EQ(d->findConn(1, &drain), 0);
    EXPECT_EQ(d->findConn(2, &drain), -1);

    // The drain points back at the pipe: disconnecting the pipe unlinks both sides.
    drain.getDraw()->conn.set(1, &drain, {});
    drain.getDraw()->conn.link(1, &pipe);
    DG::tEntityConn back;
    back.set(3, &other, {});
    back.link(3, &pipe);
    other.getDraw()->conns.push_back(back);
    // The partners have to be unlinked as well, or they would keep pointing at the pipe. Only the
    // link is cleared: the entry in the other pipe's list stays, with a null partner and end 0.
    pipe.disconnectAll();
    EXPECT_EQ(drain.getDraw()->conn.other, nullptr);
    EXPECT_EQ(other.getDraw()->conns[0].other, nullptr);
    EXPECT_EQ(other.getDraw()->conns[0].otherEnd, 0);
    for (const auto& c : d->conns)
        EXPECT_EQ(c.other, nullptr);
}

} // namespace
