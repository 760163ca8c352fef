// The drainage canvas: mapping, fitting, zoom and pan, grid classes and the painted net.
#include "plantools/drainage/CDgView.h"

#include "platform/mfc/CDC.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

namespace {

// A 10 m x 5 m roof given by its size in a 608 x 308 pixel window.
struct DgViewFixture : ::testing::Test {
    // The window is 608 x 308 so that a 4 pixel margin on each side leaves 600 x 300. A roof of 10
    // x 5 m, which is 10000 x 5000 mm in the model, then gives the same scale on both axes: 600 /
    // 10000 = 300 / 5000 = 0.06.
    DgViewFixture() : view(&doc, nullptr)
    {
        doc.roofs.resize(1);
        doc.roofs[0].useRectSize = 1;
        doc.roofs[0].rectSize = {10, 5};
        view.setClientRect(RECT{0, 0, 608, 308});
    }
    // Declared before the view, which keeps working on this document through the pointer it is
    // given: members are built in this order and destroyed in reverse.
    CDgFiler doc;
    CDgView view;
};

TEST_F(DgViewFixture, FitsTheRoofAndMapsBothWays)
{
    ASSERT_EQ(view.fitView(), 1);
    EXPECT_DOUBLE_EQ(doc.settings.zoomScale, 0.06);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.x, 5000);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.y, 2500);
    // Model y runs up and screen y runs down. With the view point (5000, 2500) at the window's
    // centre (304, 154), the model origin lands at x = 304 - 5000 * 0.06 = 4 and y = 154 + 2500 *
    // 0.06 = 304.
    const POINT origin = view.modelToScreen({0, 0});
    const POINT corner = view.modelToScreen({10000, 5000});
    EXPECT_EQ(origin.x, 4);
    EXPECT_EQ(origin.y, 304);
    EXPECT_EQ(corner.x, 604);
    EXPECT_EQ(corner.y, 4);
    const DG::Point2d back = view.screenToModel(POINT{604, 4});
    EXPECT_NEAR(back.x, 10000, 1e-9);
    EXPECT_NEAR(back.y, 5000, 1e-9);
}

TEST_F(DgViewFixture, WheelZoomAndPanSurviveRepaintUntilDoubleClick)
{
    CDC dc(608, 308);
    view.paintScene(dc);
    // One wheel notch of 120 multiplies the scale by 1.25, from 0.06 to 0.075, and the notch back
    // divides by it again. The paint in between would return the scale to 0.06 if it fitted the
    // roof anew.
    EXPECT_TRUE(view.OnMouseWheel(120));
    view.paintScene(dc);
    EXPECT_DOUBLE_EQ(doc.settings.zoomScale, 0.075);
    view.OnMouseWheel(-120);
    EXPECT_DOUBLE_EQ(doc.settings.zoomScale, 0.06);

    // Dragging 30 px right and 60 px up moves the picture with the cursor.
    view.OnMButtonDown(POINT{100, 100});
    // The view point moves against the drag, by pixels divided by the scale: 30 / 0.06 = 500 takes
    // x from 5000 to 4500. The 60 pixels up are 1000 in the model and take y from 2500 down to
    // 1500.
    EXPECT_TRUE(view.OnMouseMove(POINT{130, 40}));
    view.OnMButtonUp();
    EXPECT_FALSE(view.OnMouseMove(POINT{0, 0}));
    view.paintScene(dc);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.x, 4500);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.y, 1500);
    EXPECT_EQ(view.modelToScreen({0, 0}).x, 34);

    // The double click gives up the user's zoom and pan; the fitted values are checked after the
    // next paint.
    view.OnMButtonDblClk();
    view.paintScene(dc);
    EXPECT_DOUBLE_EQ(doc.settings.zoomScale, 0.06);
    EXPECT_DOUBLE_EQ(doc.settings.viewPoint.x, 5000);
}

TEST(DgView, WithoutRoofsOnlyTheBackgroundIsPainted)
{
    CDgFiler doc;
    // A drawable pipe is put in on purpose: the single shape expected below shows that without a
    // roof the net is left out too, not merely that there was nothing to draw.
    DG::tPipeline* pipe = doc.systems[0].nets[0].addPipeline();
    pipe->pipeType = 2;
    pipe->coord = {{0, 0}, {1000, 0}};
    CDgView view(&doc, nullptr);
    view.setClientRect(RECT{0, 0, 200, 100});
    CDC dc(200, 100);
    view.paintScene(dc);
    EXPECT_EQ(view.valid, 0);
    EXPECT_EQ(dc.shapeCount(), 1);
    EXPECT_FALSE(view.OnMouseWheel(120));
    EXPECT_DOUBLE_EQ(doc.settings.zoomScale, 0.1);
}

TEST(DgView, RoofGeometryWithoutAreaGetsAFiniteScale)
{
    const struct {
        const char* what;
        DG::PointList contour;
        double scale;
    } cases[] = {
        {"one point", {{2000, 1000}, {2000, 1000}, {2000, 1000}}, 0.1},
        {"a line along x", {{0, 0}, {4000, 0}, {2000, 0}}, 0.05},
    };
    // Inside the margins 200 x 100 pixels remain. An axis without extent sets no limit, so the
    // line is fitted by its length alone, 200 / 4000 = 0.05, and a single point, with no extent at
    // all, gets 0.1. The bounds on the mapped point would catch a scale that had become infinite.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDgFiler doc;
        doc.roofs.resize(1);
        doc.roofs[0].coord = c.contour;
        CDgView view(&doc, nullptr);
        view.setClientRect(RECT{0, 0, 208, 108});
        ASSERT_EQ(view.fitView(), 1);
        EXPECT_DOUBLE_EQ(doc.settings.zoomScale, c.scale);
        const POINT p = view.modelToScreen(c.contour[0]);
        EXPECT_LT(std::abs(p.x), 1000);
        EXPECT_LT(std::abs(p.y), 1000);
    }
}

// The vertical grid lines of a painted scene in order, as 'S' (solid), 'D' (dotted).
std::string dgVerticalGridPattern(const std::string& svg)
{
    std::string pattern;
    // The lazy part before the optional dash group matters: a greedy one would swallow the dash
    // attribute and every line would count as solid. The group matches only when the dash
    // attribute comes last in the element.
    static const std::regex line(
        R"re(<line x1="(-?\d+)" y1="0" x2="(-?\d+)" y2="\d+" stroke="#fa9696"[^>]*?(stroke-dasharray="3 3")?/>)re");
    // A horizontal line along the top edge also has y1 = 0, so equal x values are what tells a
    // vertical line.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator();
         ++it)
        if ((*it)[1] == (*it)[2])
            pattern += (*it)[3].matched ? 'D' : 'S';
    return pattern;
}

TEST_F(DgViewFixture, GridLinesSolidDottedOrLeftOutByTheirSpacing)
{
    const struct {
        int step;
        double scale;
        const char* pattern;
        int everyNth; // one grid line in so many is drawn at all
    } cases[] = {
        {500, 0.06, "SSSSSSSSS", 1}, // 30 px: every line solid
        {100, 0.06, "SDDDSDDDS", 1}, // 6 px: every fourth solid, the others dotted
        {100, 0.03, "SDDDSDDDS", 2}, // 3 px: every eighth solid, every second dotted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        doc.settings.gridStep = c.step;
        doc.settings.zoomScale = c.scale;
        // With this flag set, the paint keeps the scale of the case; a refit would bring back
        // 0.06.
        doc.settings.useZoomScale = 1;
        CDC dc(608, 308);
        view.paintScene(dc);
        const std::string pattern = dgVerticalGridPattern(dc.toSvg());
        ASSERT_GE(pattern.size(), 9u);
        EXPECT_EQ(pattern.substr(0, 9), c.pattern);
        // The view's list also holds the lines left out of the picture, so the drawn count is the
        // list's size divided by everyNth, rounded up because the first line is drawn: 7 lines
        // with every second drawn give (7 + 1) / 2 = 4.
        const int lines = static_cast<int>(view.gridLines[0].size());
        EXPECT_EQ(static_cast<int>(pattern.size()), (lines + c.everyNth - 1) / c.everyNth);
    }
}

TEST_F(DgViewFixture, NetPaintedWithColoursWidthsAndDrainSizes)
{
    DG::tPipeline* pipe = doc.systems[1].nets[1].addPipeline();
    pipe->pipeType = DG::kCollectingPipe;
    pipe->coord = {{1000, 1000}, {9000, 1000}, {9000, 4000}};
    DG::tSymbol* drain = doc.systems[1].nets[1].addSymbol();
    drain->symbolType = DG::kRoofDrainSymbol;
    drain->blockName = "DACHABLAUF_A";
    drain->pos = {9000, 4000};
    // The same roof given as a contour in millimetres instead of a size in metres, so the fit and
    // its screen positions stay the same.
    doc.roofs[0].useRectSize = 0;
    doc.roofs[0].coord = {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}};

    doc.actDrainageType = 1;
    CDC dc(608, 308);
    view.paintScene(dc);
    std::string svg = dc.toSvg();
    // The closing of the element belongs to the search text: a dash attribute after the width
    // would make it fail, so this finds a solid line only.
    EXPECT_NE(svg.find("stroke=\"#ff00ff\" stroke-width=\"3\"/>"), std::string::npos);
    // Kept beside the other test pictures so that the canvas can be looked at.
    EXPECT_TRUE(
        dc.writeSvg((std::filesystem::temp_directory_path() / "tvx-drainage-canvas.svg").string())
            .ok());
    EXPECT_EQ(pipe->getDraw()->screenPoints.size(), 3u);
    // Four corners give five points because the first is repeated at the end to close the outline.
    EXPECT_EQ(doc.roofs[0].getDraw()->screenPoints.size(), 5u);
    EXPECT_EQ(doc.roofs[0].getDraw()->screenPoints.back(), Gdiplus::Point(4, 304));

    doc.actDrainageType = 0;
    // A canvas of its own keeps the solid lines of the active net's picture out of this search.
    CDC inactive(608, 308);
    view.paintScene(inactive);
    svg = inactive.toSvg();
    EXPECT_NE(svg.find("stroke=\"#ff00ff\" stroke-width=\"2\" stroke-dasharray"),
              std::string::npos);

    const struct {
        double scale;
        int width;
    } sizes[] = {{0.01, 15}, {0.1, 48}};
    // The drain's size is not simply proportional to the scale: 48 pixels at 0.1 would shrink to
    // 4.8 at 0.01, yet 15 are expected there. The rectangle is set by painting, so each scale
    // needs its paint before the size and the hit are checked.
    for (const auto& c : sizes) {
        doc.settings.zoomScale = c.scale;
        doc.settings.useZoomScale = 1;
        CDC sized(608, 308);
        view.paintScene(sized);
        EXPECT_EQ(drain->getDraw()->screenRect.Width, c.width) << c.scale;
        const POINT centre = view.modelToScreen(drain->pos);
        EXPECT_TRUE(drain->getDraw()->hitTest(Gdiplus::Point(centre.x, centre.y)));
    }
}

TEST(DgView, PipeAndDrainColourTables)
{
    EXPECT_EQ(CDgView::pipeColour(3, 0), 0xFF00008Bu);
    EXPECT_EQ(CDgView::pipeColour(3, 1), 0xFF8B008Bu);
    EXPECT_EQ(CDgView::pipeColour(2, 0), 0xFF0000FFu);
    EXPECT_EQ(CDgView::pipeColour(2, 1), 0xFFFF00FFu);
    // An index or a pipe type without a colour of its own falls back to opaque black. The values
    // are ordered alpha, red, green, blue.
    EXPECT_EQ(CDgView::pipeColour(2, 5), 0xFF000000u);
    EXPECT_EQ(CDgView::pipeColour(1, 1), 0xFFA52A2Au);
    EXPECT_EQ(CDgView::pipeColour(0, 0), 0xFF000000u);
}

} // namespace

// A view scale of almost nothing would space the grid lines closer than a pixel apart, and a
// grid start or a view point far off the window lies beyond the window's whole numbers.
TEST_F(DgViewFixture, AGridOfAlmostNoSpacingOrFarOffPlacesPaintsWithinTheWindow)
{
    CDC dc(608, 308);
    const struct {
        const char* what;
        double zoomScale;
        DG::Point2d gridStart;
        DG::Point2d viewPoint;
    } cases[] = {
        {"zoomed out to almost nothing", 1e-9, {0, 0}, {5000, 2500}},
        {"grid start far right and up", 1.0, {1e10, 1e10}, {0, 0}},
        {"grid start far left and down", 1.0, {-1e10, -1e10}, {0, 0}},
        {"zoomed in beyond the window's numbers", 1e6, {0, 0}, {-1e9, 1e9}},
    };
    // At scale 1 a grid start of 1e10 lies 1e10 pixels away, beyond the largest 32-bit integer of
    // about 2.1e9. The limit of 700 leaves a little room over one line per pixel of the 608 pixel
    // width.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.settings.useZoomScale = 1;
        doc.settings.zoomScale = c.zoomScale;
        doc.settings.gridStartPnt = c.gridStart;
        doc.settings.useViewPoint = 1;
        doc.settings.viewPoint = c.viewPoint;
        view.paintScene(dc);
        for (const std::vector<double>& lines : view.gridLines)
            EXPECT_LE(lines.size(), 700u);
    }
    // Far off lands far outside the window, with room left for what is drawn around a place.
    const POINT far = view.modelToScreen({1e10, -1e10});
    // The scale and view point of the last case still apply, so the true position is about 1.1e16
    // pixels away on both axes. It is held at 2^30, half the integer range, so that widening the
    // rectangle by 4 cannot overflow as it would at the largest integer.
    EXPECT_EQ(far.x, 1 << 30);
    EXPECT_EQ(far.y, 1 << 30);
    CRect around(far.x, far.y, far.x, far.y);
    around.InflateRect(4, 4);
    EXPECT_GT(around.right, far.x);
}
