// Tests of the inline parts: kinds and names, symbol figures, the fit on a pipe, part blocks built
// once, and the flange pair's gap cut.
#include "plantools/pipes2d/CDlgEinbauteile.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/InlinePartGeometry.h"
#include "plantools/pipes2d/PipeRun.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace host::db;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;

namespace {

// Fills only the two flange values the symbol tests vary; the other fields keep what tFlanschDaten
// gives them by default. A symbol figure that starts to depend on a further field needs it set
// here.
tFlanschDaten flange(int outerDiameter, int plate)
{
    tFlanschDaten f;
    f.outerDiameter = outerDiameter;
    f.plateThickness = plate;
    return f;
}

// Returns pointers into the symbol's own entity list, in list order. They hold only while that
// symbol lives and its list is unchanged, so callers keep the symbol in a named variable and never
// pass a temporary.
std::vector<const pp::BlockPrimitive*> circles(const pp::InlinePartSymbol& symbol)
{
    std::vector<const pp::BlockPrimitive*> found;
    for (const pp::BlockPrimitive& e : symbol.geometry.entities)
        if (e.kind == pp::BlockPrimitive::Kind::Circle)
            found.push_back(&e);
    return found;
}

// Kinds 1 and 14 are the rows without a name. In the others the DN follows the prefix directly, so
// the 1 before 100 in V_AV1100 belongs to the prefix and the rest is DN 100, PN 16, length 250 and
// the suffix passed in.
TEST(InlinePartGeometry, KindsNameTheirBlocks)
{
    struct Row {
        int kind;
        const char* name;
    } rows[] = {{1, ""},
                {2, "V_AV1100_16_250_VL"},
                {3, "V_AV4100_16_250_VL"},
                {7, "V_MVRS100_16_250_VL"},
                {10, "V_MVLS100_16_250_VL"},
                {12, "V_DP_100_16_250_VL"},
                {13, "V_WMZ100_16_250_VL"},
                {14, ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(pp::inlinePartBlockName(r.kind, 100, 16, 250, "VL"), r.name);
        // Ties the two functions together: a kind has a symbol exactly when it has a block name. A
        // kind added to one of them alone fails here.
        EXPECT_EQ(pp::inlinePartSymbol(r.kind, flange(210, 16), 250).has_value(), *r.name != '\0');
    }
}

TEST(InlinePartGeometry, SymbolFigures)
{
    // A flange diameter of 165 gives the half width 82, not 82.5.
    const auto valve = pp::inlinePartSymbol(2, flange(165, 18), 250);
    ASSERT_TRUE(valve);
    ASSERT_EQ(circles(*valve).size(), 1u);
    EXPECT_DOUBLE_EQ(circles(*valve)[0]->radius, 82.0);
    EXPECT_DOUBLE_EQ(circles(*valve)[0]->centre.y, 125.0);
    // The half width comes from the whole-number division 165 / 2 = 82. The end height is the
    // length less one plate, 250 - 18 = 232, and the circle sits at half the length, 125.
    EXPECT_DOUBLE_EQ(valve->geometry.entities[0].start.x, -82.0);
    EXPECT_DOUBLE_EQ(valve->geometry.entities[0].end.y, 232.0);

    // The double pump of length 300: circles of radius 99 about (-99, 150) and (99, 150).
    const auto pump = pp::inlinePartSymbol(12, flange(210, 16), 300);
    ASSERT_TRUE(pump);
    const auto pumpCircles = circles(*pump);
    ASSERT_EQ(pumpCircles.size(), 2u);
    for (const auto* c : pumpCircles) {
        // The radius equals the distance of the centre from the axis, so the two circles touch at
        // x = 0. Their height is half of the length 300.
        EXPECT_NEAR(c->radius, 99.0, 1e-9);
        EXPECT_NEAR(std::abs(c->centre.x), 99.0, 1e-9);
        EXPECT_NEAR(c->centre.y, 150.0, 1e-9);
    }
    // The loop compares absolute values and would accept two circles on the same side; this makes
    // sure that there is one on each side.
    EXPECT_NE(pumpCircles[0]->centre.x, pumpCircles[1]->centre.x);

    // The check valve's circle sits at the lower left corner with half the plate as radius.
    const auto check = pp::inlinePartSymbol(5, flange(165, 18), 250);
    ASSERT_EQ(circles(*check).size(), 1u);
    EXPECT_DOUBLE_EQ(circles(*check)[0]->centre.x, -82.0);
    EXPECT_DOUBLE_EQ(circles(*check)[0]->centre.y, 18.0);
    EXPECT_DOUBLE_EQ(circles(*check)[0]->radius, 9.0);

    // The strainer's basket starts at the exact half of the half width.
    const auto strainer = pp::inlinePartSymbol(6, flange(165, 18), 250);
    ASSERT_EQ(strainer->geometry.entities.size(), 4u);
    // Here the half width 82 is halved without rounding, to 41. The height is one plate plus a
    // quarter of the clear length between the plates: 18 + 214 / 4 = 71.5, where the 4.0 keeps the
    // fraction.
    EXPECT_DOUBLE_EQ(strainer->geometry.entities[2].start.x, 41.0);
    EXPECT_DOUBLE_EQ(strainer->geometry.entities[2].start.y, 18 + (250 - 36) / 4.0);

    // Kinds 7 and 10 mirror each other: the side flange sits half the length, 300 / 2 = 150, to
    // the right or left of the axis, and its rotation changes sign with the side.
    const auto mixerRight = pp::inlinePartSymbol(7, flange(210, 16), 300);
    ASSERT_TRUE(mixerRight->sideFlange);
    EXPECT_DOUBLE_EQ(mixerRight->sideFlange->point.x, 150.0);
    EXPECT_DOUBLE_EQ(mixerRight->sideFlange->rotationDegrees, -90.0);
    const auto mixerLeft = pp::inlinePartSymbol(10, flange(210, 16), 300);
    EXPECT_DOUBLE_EQ(mixerLeft->sideFlange->point.x, -150.0);
    EXPECT_DOUBLE_EQ(mixerLeft->sideFlange->rotationDegrees, 90.0);

    const auto meter = pp::inlinePartSymbol(13, flange(210, 16), 250);
    ASSERT_TRUE(meter->text);
    EXPECT_EQ(meter->text->text, "WMZ");
    // The text height follows the clear length between the plates: (250 - 2 * 16) / 2.5 = 87.2.
    EXPECT_DOUBLE_EQ(meter->text->height, (250 - 32) / 2.5);
}

TEST(InlinePartGeometry, FitOnPickedLine)
{
    // L 200, F 50, u 1: h = 151.
    const double h = pp::inlinePartHalfLength(200, 50, 1.0);
    EXPECT_DOUBLE_EQ(h, 151.0);
    const Point3d start(0, 0, 0), end(400, 0, 0);
    EXPECT_FALSE(pp::inlinePartFits({150, 0, 0}, start, end, h));
    EXPECT_FALSE(pp::inlinePartFits({250, 0, 0}, start, end, h));
    EXPECT_TRUE(pp::inlinePartFits({200, 0, 0}, start, end, h));
    // The limit itself still fits, since 151 - 151 lands exactly on the start; 150 above misses it
    // by one.
    EXPECT_TRUE(pp::inlinePartFits({151, 0, 0}, start, end, h));
}

TEST(InlinePartGeometry, FlangePairCutReachesTheOuterFaces)
{
    // Each outer face lies its own flange length beyond its point, away from the other one: 0 - 50
    // = -50 and 100 + 40 = 140. The last argument is the reach of the cross lines to either side
    // of the axis, with the negative side first.
    const pp::FlangePairCut cut = pp::flangePairCut({0, 0, 0}, {100, 0, 0}, 50, 40, 10);
    EXPECT_DOUBLE_EQ(cut.outerA.x, -50.0);
    EXPECT_DOUBLE_EQ(cut.outerB.x, 140.0);
    EXPECT_NEAR(cut.crossA[0].y, -10.0, 1e-12);
    EXPECT_NEAR(cut.crossA[1].y, 10.0, 1e-12);
    EXPECT_NEAR(cut.crossB[0].x, 140.0, 1e-12);
}

// Draws through a CPipeContext of its own on the shipped material file. The context is made after
// the base set-up has succeeded and released before the base tears down, an order that derived
// fixtures must keep.
class InlineParts : public PipeTestHost {
protected:
    InlineParts() : PipeTestHost("pipes2d_inline") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        m_ctx = std::make_unique<CPipeContext>();
        m_ctx->m_path = CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string());
        ASSERT_EQ(m_ctx->openMaterialFile(), 1);
        // The fills counted in the definition below depend on this call, so it has to come before
        // anything is drawn.
        m_ctx->prepareFill();
    }
    void TearDown() override
    {
        m_ctx.reset();
        PipeTestHost::TearDown();
    }

    // Lists what lies directly in model space and is not erased. The contents of a block do not
    // appear here, only its reference; they have to be read from the definition.
    std::vector<ObjectId> modelEntities() const
    {
        std::vector<ObjectId> ids;
        ObjectPtr<BlockTableRecord> space(workingDatabase()->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Entity> e(id); e && !e->isErased())
                ids.push_back(id);
        return ids;
    }

    std::unique_ptr<CPipeContext> m_ctx;
};

TEST_F(InlineParts, SameValveTwiceBuildsOneDefinition)
{
    // The arguments are kind, DN, PN, length, insertion point and rotation. Only the point differs
    // between the two calls, so both must arrive at the same block name.
    ASSERT_EQ(m_ctx->insertInlinePart(2, 50, 6, 230, {0, 0, 0}, 0.0), 1);
    ASSERT_EQ(m_ctx->insertInlinePart(2, 50, 6, 230, {1000, 0, 0}, 0.0), 1);
    int refs = 0;
    CString block;
    for (ObjectId id : modelEntities())
        if (ObjectPtr<BlockReference> ref(id); ref) {
            // The test fixes only the first 14 characters of the name, V_AV150_6_230_. The name
            // found is kept so that its suffix, from position 14 on, can complete the lookup of
            // the definition.
            block = getBlockname(id);
            if (block.str().rfind("V_AV150_6_230_", 0) == 0)
                ++refs;
        }
    EXPECT_EQ(refs, 2);
    // The definition holds its two flat flanges and the valve symbol.
    ObjectPtr<BlockTableRecord> def(
        getBlockDefId(CString("V_AV150_6_230_") + CString(block.str().substr(14))));
    ASSERT_TRUE(def);
    int flanges = 0, lines = 0, fills = 0;
    for (ObjectId id : def->entityIds()) {
        // The flanges are references nested in the part's definition, not loose outlines, so they
        // are recognised by block name.
        if (ObjectPtr<BlockReference> ref(id); ref && getBlockname(id) == "S_FLT50_6")
            ++flanges;
        if (ObjectPtr<Line>(id))
            ++lines;
        if (ObjectPtr<Hatch>(id))
            ++fills;
    }
    // These counts also show that the second insert reused the definition. Had it drawn the part
    // into the same block again, there would be 4 flanges, 4 lines and 8 fills.
    EXPECT_EQ(flanges, 2);
    EXPECT_EQ(lines, 2);
    // With the fill prepared each flat flange's two plates are filled inside the part.
    EXPECT_EQ(fills, 4);
}

TEST_F(InlineParts, KindOutsideTheTableDrawsNothing)
{
    const std::size_t before = modelEntities().size();
    // Kind 1 is refused without a message. DN 50 PN 6 can be read, as the valve test shows, so the
    // single message below belongs to the second call, where DN 55 has no flange data.
    EXPECT_EQ(m_ctx->insertInlinePart(1, 50, 6, 230, {0, 0, 0}, 0.0), 0);
    EXPECT_EQ(m_ctx->insertInlinePart(2, 55, 6, 230, {0, 0, 0}, 0.0), 0);
    EXPECT_EQ(modelEntities().size(), before);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Fehler beim Lesen der Flanschdaten!");
}

TEST_F(InlineParts, FlangePairCutsTheGapIntoThePipe)
{
    tRohrDaten pipe;
    ASSERT_EQ(m_ctx->readPipeData(50, pipe), 1);
    ASSERT_EQ(m_ctx->drawPipeBody({0, 0, 0}, {1000, 0, 0}, pipe, 0), 1);
    // A line square to the pipe inside the cut stays whole.
    ADS_LINECLASS across(Point3d(500, -20, 0), Point3d(500, 20, 0));
    // Made without the TARVEX mark, so the loop over the pipe edges passes it over; it is found
    // again by its id.
    const ObjectId acrossId = across.Make();
    Point3d a(400, 0, 0), b(602, 0, 0);
    ASSERT_EQ(m_ctx->drawFlangePair(a, b, 50, 6, 50, 6, nullptr, 1, 0, 1), 1);

    // DN 50 PN 6 flanges are 38 long: the edges stop at 362 and go on from 640.
    std::vector<std::pair<double, double>> edges;
    ObjectId group;
    for (ObjectId id : modelEntities())
        if (ObjectPtr<Line> line(id); line && line->hasXData("TARVEX")) {
            // Ordering the two ends makes first the left end and second the right one, whichever
            // way a piece is drawn.
            edges.emplace_back(std::min(line->start().x, line->end().x),
                               std::max(line->start().x, line->end().x));
            const ObjectId g = GetFirstGroupOfEntity(id);
            EXPECT_FALSE(g.isNull());
            // The first edge met sets the group and the others are compared with it: the pieces
            // split off by the cut must join the group of the pipe they came from.
            if (group.isNull())
                group = g;
            EXPECT_EQ(g, group);
        }
    std::sort(edges.begin(), edges.end());
    // Two edges cut once each give four pieces. Sorted by left end, the two starting at 0 come
    // first and the two starting at 640 last.
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_NEAR(edges[0].second, 362.0, 1e-6);
    EXPECT_NEAR(edges[1].second, 362.0, 1e-6);
    EXPECT_NEAR(edges[2].first, 640.0, 1e-6);
    EXPECT_NEAR(edges[3].second, 1000.0, 1e-6);
    ObjectPtr<Line> kept(acrossId);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->start().distanceTo(kept->end()), 40.0, 1e-9);

    int flanges = 0;
    // The pair uses the S_FL blocks, whereas the valve's definition above holds S_FLT ones.
    for (ObjectId id : modelEntities())
        if (ObjectPtr<BlockReference>(id) && getBlockname(id) == "S_FL50_6")
            ++flanges;
    EXPECT_EQ(flanges, 2);
}

TEST_F(InlineParts, FlangePairOfTwoPressureStagesUsesBothBlocks)
{
    Point3d a(0, 0, 0), b(300, 0, 0);
    ASSERT_EQ(m_ctx->drawFlangePair(a, b, 50, 6, 50, 16, nullptr, 1, 0, 0), 1);
    std::vector<std::string> names;
    for (ObjectId id : modelEntities())
        if (ObjectPtr<BlockReference>(id))
            names.push_back(getBlockname(id).str());
    std::sort(names.begin(), names.end());
    // Whole names are compared, so no other block may be in model space. The order is that of
    // text: S_FL50_16 comes before S_FL50_6 because 1 sorts before 6.
    EXPECT_EQ(names, (std::vector<std::string>{"S_FL50_16", "S_FL50_6"}));
}

// Runs the command as a user would, through scripted answers at the command line. The command
// takes no arguments, so material file, DN and PN reach it as defined values.
class InlinePartCommand : public InlineParts {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InlineParts::SetUp());
        define("ROHRMATERIALDATEN",
               CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string()), 1);
        // DN 80 PN 16 flanges are 50 long.
        define("ROHR_DNIN", 80, 3);
        define("ROHR_PNIN", 16, 3);
        // The group name belongs to these tests alone, so that the tear-down can remove the
        // commands by group, including one that a test adds itself.
        ed().commandStack().addCommand("TVXINLINETEST", "EINBAUTEIL", "EINBAUTEIL", 0,
                                       [] { plantools::pipes2d::einbauteilCommand(); });
        // The line the part is placed on. The picked points below lie on it, and its ends at 0 and
        // 400 limit the fit.
        ADS_LINECLASS pipe(Point3d(0, 0, 0), Point3d(400, 0, 0));
        pipe.Make();
    }
    void TearDown() override
    {
        // This also removes WARTET, whose lambda refers to locals of its test and must not be run
        // once that test is over.
        ed().commandStack().removeGroup("TVXINLINETEST");
        InlineParts::TearDown();
    }

    host::editor::Editor& ed() { return host::editor::editor(); }

    // Each string answers one prompt, in the order the command asks. The script is queued first
    // and then worked off by runInput, so results can be checked after the call.
    void run(const std::vector<std::string>& lines)
    {
        ed().commandLine().appendScript(lines, "test");
        ed().runInput();
    }

    // Cuts each name to 7 characters, which keeps the block type and DN but drops the rest:
    // S_FL80_16 becomes S_FL80_. Duplicates stay, so the two flanges of a pair count twice.
    std::vector<std::string> inserted()
    {
        std::vector<std::string> names;
        for (ObjectId id : modelEntities())
            if (ObjectPtr<BlockReference>(id))
                names.push_back(getBlockname(id).str().substr(0, 7));
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(InlinePartCommand, PartMustFitBetweenTheLineEnds)
{
    // L 200 and F 50: h = 151 reaches past the start from 150.
    run({"EINBAUTEIL", "200", "2", "150,0"});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Einbauteil lässt sich an dieser Position nicht plazieren!");
    EXPECT_TRUE(inserted().empty());

    const int osmode = ed().sysVars().getInt("OSMODE").value_or(-1);
    // From 200 the part reaches from 49 to 351 and fits. The last answer is the rotation. The
    // message count must stay at the one from the first run.
    run({"EINBAUTEIL", "200", "2", "200,0", "0"});
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(inserted(), (std::vector<std::string>{"S_FL80_", "S_FL80_", "V_AV180"}));
    // The command must leave the object snap setting as it found it.
    EXPECT_EQ(ed().sysVars().getInt("OSMODE").value_or(-1), osmode);
}

TEST_F(InlinePartCommand, EmptyFlangePairAndInvalidLength)
{
    // A length of 0 ends the command at its first prompt, so no further answers are scripted.
    run({"EINBAUTEIL", "0"});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Ungültige Einbaulänge!");
    // Kind 0 draws the flanges alone and asks for no rotation.
    run({"EINBAUTEIL", "200", "0", "200,0"});
    EXPECT_EQ(inserted(), (std::vector<std::string>{"S_FL80_", "S_FL80_"}));
}

TEST_F(InlinePartCommand, TheStartingButtonShowsTheCommandAndIsForgottenHoweverItEnds)
{
    CDesktopButton button;
    bool waitedDuringCommand = false;
    // The transparent flag lets this command run inside another when it is entered with a leading
    // apostrophe. It reads the button while EINBAUTEIL is still waiting for its length.
    ed().commandStack().addCommand("TVXINLINETEST", "WARTET", "WARTET",
                                   host::editor::kCmdTransparent,
                                   [&] { waitedDuringCommand = button.IsWaiting(); });
    // Cancelled at the insertion point; the length prompt runs a command transparently in the
    // middle to look at the button.
    rememberedInlinePartButton() = &button;
    // After the transparent call the length prompt still stands and takes 200. The script ends
    // after the kind, which leaves the insertion point unanswered.
    run({"EINBAUTEIL", "'WARTET", "200", "2"});
    EXPECT_TRUE(waitedDuringCommand);
    EXPECT_FALSE(button.IsWaiting());
    // The button is a local of this test; a remembered pointer would outlive it and reach into the
    // next command.
    EXPECT_EQ(rememberedInlinePartButton(), nullptr);
    // Started from the command line afterwards, the command holds no button.
    run({"EINBAUTEIL", "200", "0", "200,0"});
    EXPECT_FALSE(button.IsWaiting());
    EXPECT_EQ(rememberedInlinePartButton(), nullptr);
}

} // namespace
