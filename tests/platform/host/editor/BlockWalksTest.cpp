// Tests of the walks over block references under the one bound on expanding them, which all the
// walks of one command share: a plot's picture and its sheet's views, a slide, picks, windows and
// snaps. Blocks nested seven deep, each inserting
// the next ten times, expand into 10^7 lines; four deep into 10,000.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/Osnap.h"
#include "platform/host/editor/PlotPicture.h"
#include "platform/host/editor/Selection.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

class BlockWalks : public HostFixture {
protected:
    // Blocks nested `levels` deep, each inserting the next ten times (tvxtest::addFannedOutBlocks,
    // named for their depth); the one reference in model space.
    ObjectId fannedOut(int levels)
    {
        const ObjectId reference =
            tvxtest::addFannedOutBlocks(db(), levels, tvxtest::nestedBlockName("B", levels) + "_");
        EXPECT_FALSE(reference.isNull());
        return reference;
    }

    win::test::TempDir m_temp;
};

} // namespace

// Seven levels are refused before a line is drawn, in model space and through a sheet's index
// alike, and PLOT names the bound; four levels are drawn whole.
TEST_F(BlockWalks, APlotOfReferencesBeyondTheBoundIsRefusedBeforeAnythingIsDrawn)
{
    const ObjectId deep = fannedOut(7);
    EXPECT_GT(host::db::expandedObjects(*ObjectPtr<host::db::BlockReference>(deep)), 10000000u);
    host::editor::PlotPicture model;
    host::editor::collectPlotPicture(db(), db().modelSpaceId(), {}, model);
    EXPECT_TRUE(model.full && model.expansionRefused);
    EXPECT_TRUE(model.strokes.empty());
    host::editor::PlotScene scene(db());
    host::editor::PlotPicture view;
    scene.collectModelWithin({}, host::editor::PlotFrame{0, 0, 100, 100}, view);
    EXPECT_TRUE(view.full && view.expansionRefused);

    ASSERT_EQ(run({"FILEDIA", "0"}), 0);
    const fs::path pdf = m_temp.path() / "tief.pdf";
    EXPECT_EQ(run({"PLOT", pdf.string()}), 1);
    EXPECT_TRUE(said("The model space is too large to plot: its block references expand to more "
                     "than 1000000 objects."));
    EXPECT_FALSE(fs::exists(pdf));

    EXPECT_TRUE(ObjectPtr<host::db::Entity>(deep, OpenMode::ForWrite)->erase());
    fannedOut(4);
    host::editor::PlotPicture drawn;
    host::editor::collectPlotPicture(db(), db().modelSpaceId(), {}, drawn);
    EXPECT_FALSE(drawn.full);
    EXPECT_EQ(drawn.strokes.size(), 10000u);
}

// MSLIDE of seven levels writes nothing and names the bound; an earlier slide stays as it was.
TEST_F(BlockWalks, ASlideOfReferencesBeyondTheBoundIsRefusedAndKeepsTheEarlierOne)
{
    const fs::path slide = m_temp.path() / "tief.svg";
    {
        std::ofstream earlier(slide);
        earlier << "<svg/>\n";
    }
    fannedOut(7);
    EXPECT_EQ(run({"MSLIDE", slide.string()}), 1);
    EXPECT_TRUE(said("No slide written: the model space's block references expand to more than "
                     "1000000 objects."));
    std::ifstream in(slide);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "<svg/>\n");
}

// Of a reference beyond the bound the chains are its extents' outline, which its definitions keep;
// of one within it, its lines. A pick, a window and a snap walk into the nested blocks that meet
// them alone, a few dozen objects of ten million: they find the lines of either, and a window
// holds a reference whole or not as its lines do.
TEST_F(BlockWalks, PicksWindowsAndSnapsWalkOnlyWhereAReferenceMeetsThem)
{
    namespace ed = host::editor;
    const ObjectId deep = fannedOut(7);
    const double width = tvxtest::fannedOutWidth(7);
    // The lines stand at x = 0, 1, ... 9, 11, ... from y = 0 to 1.
    EXPECT_EQ(ed::entityChains(*ObjectPtr<host::db::Entity>(deep)).size(), 1u);
    const host::db::CommandExpansion command;
    const auto taken = [] {
        return host::db::kMostExpandedObjects - host::db::CommandExpansion::current()->left();
    };
    EXPECT_FALSE(ed::entityAtPoint(db(), Point3d(10.5, 0.2, 0), 0.25));
    EXPECT_EQ(ed::entityAtPoint(db(), Point3d(11.1, 0.5, 0), 0.25), deep);
    // A few levels of ten objects each for each pick, not ten million.
    EXPECT_LT(taken(), 500u);
    EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Window,
                                 {Point3d(-1, -1, 0), Point3d(width + 1, 2, 0)}, nullptr, 0.1),
              std::vector<ObjectId>{deep});
    EXPECT_TRUE(ed::selectEntities(db(), ed::SelectMode::Window,
                                   {Point3d(-1, -1, 0), Point3d(width / 2, 2, 0)}, nullptr, 0.1)
                    .empty());
    EXPECT_EQ(ed::selectEntities(db(), ed::SelectMode::Crossing,
                                 {Point3d(10.5, 0.2, 0), Point3d(11.5, 0.3, 0)}, nullptr, 0.1),
              std::vector<ObjectId>{deep});
    EXPECT_TRUE(ed::selectEntities(db(), ed::SelectMode::Crossing,
                                   {Point3d(9.5, 0.2, 0), Point3d(10.5, 0.3, 0)}, nullptr, 0.1)
                    .empty());
    // A snap finds the reference's insertion point, and where a line crosses its lines.
    const auto inserted = ed::osnapPoint(db(), ed::kOsnapIns | ed::kOsnapInt, Point3d(0.1, 0.1, 0),
                                         std::nullopt, 0.5);
    ASSERT_TRUE(inserted);
    EXPECT_TRUE(inserted->isEqualTo(Point3d()));
    const ObjectId across =
        add(std::make_unique<host::db::Line>(Point3d(10, 0.5, 0), Point3d(12, 0.5, 0)));
    const auto crossing =
        ed::osnapPoint(db(), ed::kOsnapInt, Point3d(11.2, 0.4, 0), std::nullopt, 0.5);
    ASSERT_TRUE(crossing);
    EXPECT_TRUE(crossing->isEqualTo(Point3d(11, 0.5, 0)));
    EXPECT_LT(taken(), 1000u);
    EXPECT_TRUE(ObjectPtr<host::db::Entity>(across, OpenMode::ForWrite)->erase());

    EXPECT_TRUE(ObjectPtr<host::db::Entity>(deep, OpenMode::ForWrite)->erase());
    const ObjectId shallow = fannedOut(3);
    EXPECT_EQ(ed::entityChains(*ObjectPtr<host::db::Entity>(shallow)).size(), 1000u);
    // Between two lines of the block nothing is picked.
    EXPECT_FALSE(ed::entityAtPoint(db(), Point3d(10.5, 0.5, 0), 0.25));
    EXPECT_EQ(ed::entityAtPoint(db(), Point3d(11.1, 0.5, 0), 0.25), shallow);
}

// The views of one sheet take from one share: five levels (111,110 objects) shown by nine views
// are 999,990, and every view draws its 100,000 lines; a tenth view would go beyond the bound and
// is refused before it draws. The next command has a share of its own again.
TEST_F(BlockWalks, TheViewsOfASheetTakeFromOneShareOfTheBound)
{
    const ObjectId reference = fannedOut(5);
    EXPECT_EQ(host::db::expandedObjects(*ObjectPtr<host::db::BlockReference>(reference)), 111110u);
    const double width = tvxtest::fannedOutWidth(5);
    host::editor::PlotView view;
    const host::editor::PlotFrame frame{-1, -1, width + 1, 2};
    for (int command = 0; command < 2; ++command) {
        SCOPED_TRACE(command);
        const host::db::CommandExpansion expansion;
        host::editor::PlotScene scene(db());
        for (int shown = 0; shown < 9; ++shown) {
            host::editor::PlotPicture picture;
            scene.collectModelWithin(view, frame, picture);
            ASSERT_FALSE(picture.full) << shown;
            EXPECT_EQ(picture.strokes.size(), 100000u);
        }
        host::editor::PlotPicture tenth;
        scene.collectModelWithin(view, frame, tenth);
        EXPECT_TRUE(tenth.full && tenth.expansionRefused);
        EXPECT_TRUE(tenth.strokes.empty());
    }
}

// What a view draws nothing of counts as much as what it draws: a reference whose 800,000 lines
// lie on a layer switched off, or whose leaves are texts without characters, shows one line and
// takes 911,111 of the share; a second view of it is refused.
TEST_F(BlockWalks, WhatAViewDrawsNothingOfCountsAgainstTheShare)
{
    ensureLayer("AUS");
    {
        ObjectPtr<host::db::LayerTableRecord> off(db().findLayer("AUS"), OpenMode::ForWrite);
        off->setIsOff(true);
    }
    const ObjectId offLines = tvxtest::addSixLevels(db(), "L", [&](int k) {
        auto line = std::make_unique<host::db::Line>(Point3d(k, 0, 0), Point3d(k, 1, 0));
        line->setDatabaseDefaults(db());
        EXPECT_TRUE(line->setLayer("AUS"));
        return line;
    });
    const ObjectId emptyTexts = tvxtest::addSixLevels(db(), "T", [](int k) {
        return std::make_unique<host::db::Text>(Point3d(k, 0, 0), "", 1.0);
    });
    for (const ObjectId block : {offLines, emptyTexts}) {
        const ObjectId reference =
            add(std::make_unique<host::db::BlockReference>(Point3d(), block));
        EXPECT_EQ(host::db::expandedObjects(*ObjectPtr<host::db::BlockReference>(reference)),
                  911111u);
        const host::db::CommandExpansion expansion;
        host::editor::PlotScene scene(db());
        host::editor::PlotPicture first;
        host::editor::PlotPicture second;
        scene.collectModelWithin({}, host::editor::PlotFrame{-1, -1, 2, 2}, first);
        scene.collectModelWithin({}, host::editor::PlotFrame{-1, -1, 2, 2}, second);
        EXPECT_FALSE(first.full);
        EXPECT_EQ(first.strokes.size(), 1u);
        EXPECT_TRUE(second.full && second.expansionRefused);
        EXPECT_TRUE(ObjectPtr<host::db::Entity>(reference, OpenMode::ForWrite)->erase());
    }
}

// The windows and snaps of one command take from one share: ninety walks over the chains of four
// levels (11,110 objects each) follow the lines, the ninety-first finds the reference's outline;
// the next command again follows its lines.
TEST_F(BlockWalks, TheChainsOfOneCommandTakeFromOneShare)
{
    const ObjectId reference = fannedOut(4);
    for (int command = 0; command < 2; ++command) {
        const host::db::CommandExpansion expansion;
        for (int pick = 0; pick < 90; ++pick)
            ASSERT_EQ(host::editor::entityChains(*ObjectPtr<host::db::Entity>(reference)).size(),
                      10000u)
                << pick;
        EXPECT_EQ(host::editor::entityChains(*ObjectPtr<host::db::Entity>(reference)).size(), 1u);
    }
}
