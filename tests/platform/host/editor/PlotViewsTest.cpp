// Tests of what PLOT takes into each view: the tree of object boxes a viewport asks for the objects
// it can show, from any direction; a sheet of many viewports, each drawing its own part of the
// drawing; the bound on what a sheet draws; objects nothing draws named when a view shows their
// layer; and points in the drawing's point style, in a print and in a slide.
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/PlotCommand.h"
#include "platform/host/editor/PlotIndex.h"
#include "platform/host/editor/PlotPicture.h"
#include "tests/platform/host/editor/HostFixture.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::PlotFrame;
using host::geom::Extents3d;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Viewports onto model space at a scale and from a direction.
std::unique_ptr<host::db::Viewport> viewportAt(const Point3d& centre, double width, double height,
                                               const Vector3d& direction, double viewHeight,
                                               const Point2d& viewCentre)
{
    auto vp = std::make_unique<host::db::Viewport>();
    vp->setCenterPoint(centre);
    vp->setWidth(width);
    vp->setHeight(height);
    EXPECT_TRUE(vp->setViewDirection(direction));
    EXPECT_TRUE(vp->setViewHeight(viewHeight));
    vp->setViewCenter(viewCentre);
    return vp;
}

TEST(PlotBoxTree, FindsWhatEveryBoxTestedAloneFindsFromAnyDirection)
{
    // Boxes scattered over a building, from flat lines to tall ones, a few huge and a few at
    // one point; the tree must answer as the plain test of every box does.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-50000, 50000);
    std::uniform_real_distribution<double> size(0, 3000);
    std::vector<Extents3d> boxes;
    for (int i = 0; i < 3000; ++i) {
        const Point3d lo(place(random), place(random), place(random) / 10);
        boxes.emplace_back(lo, lo + Vector3d(size(random), size(random), i % 5 ? 0 : size(random)));
    }
    for (int i = 0; i < 20; ++i)
        boxes.emplace_back(Point3d(1, 2, 3), Point3d(1, 2, 3));
    boxes.emplace_back(Point3d(-1e300, -1e300, -1e300), Point3d(1e300, 1e300, 1e300));
    const host::editor::PlotBoxTree tree(boxes);

    const auto plain = [&](const Matrix3d& m, const PlotFrame& f) {
        std::vector<std::uint32_t> found;
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            Extents3d image = boxes[i];
            image.transformBy(m);
            const Point3d& lo = image.minPoint();
            const Point3d& hi = image.maxPoint();
            if (!(hi.x < f.left || lo.x > f.right || hi.y < f.bottom || lo.y > f.top))
                found.push_back(i);
        }
        return found;
    };
    for (const Vector3d& direction : {Vector3d(0, 0, 1), Vector3d(0, -1, 0), Vector3d(1, 0, 0),
                                      Vector3d(-1, -1, 1), Vector3d(1, 1, 1)}) {
        const auto vp = viewportAt(Point3d(200, 150, 0), 80, 60, direction, 6000,
                                   Point2d(place(random) / 2, place(random) / 20));
        const Matrix3d toPaper = vp->modelToPaper();
        for (const PlotFrame& frame : {PlotFrame{160, 120, 240, 180}, PlotFrame{199, 149, 201, 151},
                                       PlotFrame{-1e6, -1e6, 1e6, 1e6}}) {
            const std::vector<std::uint32_t> expected = plain(toPaper, frame);
            EXPECT_EQ(tree.meeting(toPaper, frame), expected)
                << direction.x << "," << direction.y << "," << direction.z << " frame "
                << frame.left;
        }
    }
    // A frame that meets nothing but the huge box.
    const auto top = viewportAt(Point3d(0, 0, 0), 10, 10, Vector3d(0, 0, 1), 10, Point2d(1e9, 1e9));
    EXPECT_EQ(tree.meeting(top->modelToPaper(), PlotFrame{-5, -5, 5, 5}),
              (std::vector<std::uint32_t>{static_cast<std::uint32_t>(boxes.size() - 1)}));
    EXPECT_TRUE(host::editor::PlotBoxTree({}).meeting(Matrix3d::kIdentity, {0, 0, 1, 1}).empty());
}

TEST(PlotPoints, FiguresFillTheSquareOfTheirSizeAroundThePoint)
{
    using host::editor::pointFigure;
    using Lines = std::vector<std::vector<Point2d>>;
    const Point2d at(100, 200);
    const Lines cross{{{95, 200}, {105, 200}}, {{100, 195}, {100, 205}}};
    const Lines x{{{95, 195}, {105, 205}}, {{95, 205}, {105, 195}}};
    const std::vector<Point2d> square{{95, 195}, {105, 195}, {105, 205}, {95, 205}, {95, 195}};
    const struct {
        int mode;
        bool dot;
        Lines lines;
        double circle;
    } rows[] = {
        {0, true, {}, 0},
        {1, false, {}, 0},
        {2, false, cross, 0},
        {3, false, x, 0},
        {4, false, {{{100, 200}, {100, 205}}}, 0},
        {32, true, {}, 5},
        {33, false, {}, 5},
        {65, false, {square}, 0},
        {98, false, {cross[0], cross[1], square}, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const host::editor::PointFigure figure = pointFigure({row.mode, 10.0}, at);
        EXPECT_EQ(figure.dot, row.dot);
        EXPECT_EQ(figure.lines, row.lines);
        EXPECT_EQ(figure.circleRadius, row.circle);
    }
    // Without a size every figure but none is the point itself.
    EXPECT_TRUE(pointFigure({3, 0.0}, at).dot);
    EXPECT_TRUE(pointFigure({3, 0.0}, at).lines.empty());
    EXPECT_FALSE(pointFigure({1, std::nan("")}, at).dot);

    using host::editor::pointFigureHeight;
    EXPECT_DOUBLE_EQ(pointFigureHeight(25, 4000), 25) << "absolute";
    EXPECT_DOUBLE_EQ(pointFigureHeight(0, 4000), 200) << "5 % of the view";
    EXPECT_DOUBLE_EQ(pointFigureHeight(-2.5, 4000), 100) << "2.5 % of the view";
}

// A gray picture of a printed page: 10 pixels a millimetre, from the top left corner.
struct PrintedPage {
    int width = 0, height = 0;
    std::string pixels;
    // Whether anything dark lies within a pixel of the point (sheet millimetres from the top left).
    bool darkAt(double x, double y) const
    {
        const int cx = static_cast<int>(std::lround(x * 10)),
                  cy = static_cast<int>(std::lround(y * 10));
        for (int py = cy - 1; py <= cy + 1; ++py)
            for (int px = cx - 1; px <= cx + 1; ++px)
                if (px >= 0 && py >= 0 && px < width && py < height &&
                    static_cast<unsigned char>(pixels[static_cast<std::size_t>(py) * width + px]) <
                        128)
                    return true;
        return false;
    }
};

PrintedPage renderPage(const fs::path& pdf)
{
    PrintedPage page;
    if (!fs::exists("/usr/bin/pdftoppm")) {
        ADD_FAILURE() << "pdftoppm (poppler-utils) is needed to look at a print";
        return page;
    }
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    const std::string command =
        "/usr/bin/pdftoppm -r 254 -gray -singlefile '" + pdf.string() + "' '" + stem.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(stem.string() + ".pgm", std::ios::binary);
    std::string magic;
    int most = 0;
    in >> magic >> page.width >> page.height >> most;
    in.get();
    EXPECT_EQ(magic, "P5");
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, '\0');
    in.read(page.pixels.data(), static_cast<std::streamsize>(page.pixels.size()));
    return page;
}

class PlotPointsCommand : public HostFixture {
protected:
    void TearDown() override
    {
        host::editor::setDrawingScaleSource(nullptr);
        HostFixture::TearDown();
    }

    // The frame of a 10 x 5 m plan with a point in its middle, at 1:50: printed on A4 across with
    // the plan's 200 x 100 mm in its middle, the point 148.5 mm from the left and 105 mm from the
    // top of the sheet.
    void drawPlanWithPoint()
    {
        host::editor::setDrawingScaleSource([] { return std::optional<double>(50.0); });
        const Point3d corners[] = {{0, 0, 0}, {10000, 0, 0}, {10000, 5000, 0}, {0, 5000, 0}};
        for (int i = 0; i < 4; ++i)
            add(std::make_unique<host::db::Line>(corners[i], corners[(i + 1) % 4]));
        add(std::make_unique<host::db::PointEnt>(Point3d(5000, 2500, 0)));
    }

    void pointStyle(const std::string& mode, const std::string& size)
    {
        host::app::uiDriver().queueDialogAnswer(
            {"PointStyle", {{"PDMODE", mode}, {"PDSIZE", size}}, "OK"});
        ASSERT_EQ(run({"PTYPE"}), 0);
    }

    PrintedPage plot(const std::string& name)
    {
        const fs::path pdf = m_temp.path() / (name + ".pdf");
        host::app::uiDriver().queueFileAnswer(pdf.string());
        EXPECT_EQ(run({"PLOT"}), 0);
        return renderPage(pdf);
    }

    win::test::TempDir m_temp;
};

TEST_F(PlotPointsCommand, PointsArePrintedInThePointStyleChosenWithPtype)
{
    drawPlanWithPoint();
    struct Probe {
        double dx, dy; // mm from the point on the sheet, up positive
        bool dark;
    };
    // PDSIZE 200 at 1:50: figures 4 mm high, 2 mm each way from the point.
    const struct {
        const char* mode;
        std::vector<Probe> probes;
    } rows[] = {
        {"0", {{0, 0, true}, {1.5, 0, false}, {0, 1.5, false}}},
        {"1", {{0, 0, false}, {1.5, 0, false}, {1.5, 1.5, false}}},
        {"2",
         {{1.5, 0, true},
          {-1.5, 0, true},
          {0, 1.5, true},
          {0, -1.5, true},
          {1.5, 1.5, false},
          {2.6, 0, false}}},
        {"3",
         {{1.5, 1.5, true},
          {-1.5, -1.5, true},
          {1.5, -1.5, true},
          {1.5, 0, false},
          {0, 1.5, false}}},
        {"4", {{0, 1.5, true}, {0, -1.5, false}, {1.5, 0, false}}},
        {"33", {{2, 0, true}, {0, -2, true}, {1.4142, 1.4142, true}, {0, 0, false}, {1, 0, false}}},
        {"66", {{2, 1, true}, {-1, 2, true}, {1.5, 0, true}, {1, 1, false}, {2.6, 2.6, false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("PDMODE ") + row.mode);
        pointStyle(row.mode, "200");
        const PrintedPage page = plot(std::string("punkt-") + row.mode);
        ASSERT_NEAR(page.width, 2970, 2) << "A4 across";
        ASSERT_NEAR(page.height, 2100, 2);
        for (const Probe& probe : row.probes)
            EXPECT_EQ(page.darkAt(148.5 + probe.dx, 105 - probe.dy), probe.dark)
                << probe.dx << ", " << probe.dy;
        EXPECT_TRUE(page.darkAt(48.5, 105)) << "the plan's left edge";
    }
}

TEST_F(PlotPointsCommand, RelativeSizesFollowTheViewTheyAreSeenIn)
{
    drawPlanWithPoint();
    // PDSIZE 0: five percent of the view on the drawing, 4000 high after a zoom: 200 units, as
    // above; the screen's default 297 would give a figure of 0.3 mm.
    ASSERT_EQ(run({"ZOOM", "C", "5000,2500", "4000"}), 0);
    pointStyle("3", "0");
    PrintedPage page = plot("fuenf-prozent");
    EXPECT_TRUE(page.darkAt(148.5 + 1.5, 105 - 1.5));
    EXPECT_FALSE(page.darkAt(148.5 + 2.6, 105 - 2.6));

    // On a sheet, -4 is four percent of the viewport: 4 mm of a viewport 100 mm high, whatever
    // its scale; the same point through a second viewport at twice the scale gets the same.
    auto sheet = host::db::createLayout(db(), "Blatt");
    ASSERT_TRUE(sheet);
    ObjectId block;
    {
        ObjectPtr<host::db::Layout> layout(*sheet, OpenMode::ForWrite);
        host::db::PlotSettings paper;
        paper.paperWidth = 297;
        paper.paperHeight = 210;
        layout->setPlotSettings(paper);
        block = layout->blockTableRecordId();
    }
    for (const auto& [x, viewHeight] : {std::pair{60.0, 5000.0}, std::pair{200.0, 2500.0}}) {
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(viewportAt(Point3d(x, 105, 0), 100, 100, Vector3d(0, 0, 1),
                                                    viewHeight, Point2d(5000, 2500))));
    }
    pointStyle("3", "-4");
    ASSERT_EQ(run({"-LAYOUT", "Set", "Blatt"}), 0);
    page = plot("blatt");
    for (const double x : {60.0, 200.0}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(page.darkAt(x + 1.5, 105 - 1.5));
        EXPECT_TRUE(page.darkAt(x - 1.5, 105 + 1.5));
        EXPECT_FALSE(page.darkAt(x + 1.5, 105));
        EXPECT_FALSE(page.darkAt(x + 2.6, 105 - 2.6));
    }
}

TEST_F(PlotPointsCommand, ASlideShowsPointsInThePointStyle)
{
    add(std::make_unique<host::db::PointEnt>(Point3d(0, 0, 0)));
    ASSERT_EQ(run({"ZOOM", "C", "0,0", "1000"}), 0);
    pointStyle("3", "100");
    const fs::path slide = m_temp.path() / "punkte.svg";
    ASSERT_EQ(run({"MSLIDE", slide.string()}), 0);
    std::ifstream in(slide);
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    // The view is 1000 high and 1414.14 wide around 0,0: the point lies at 707.071, 500 of the
    // picture, the x's arms 50 each way.
    EXPECT_NE(svg.find("<polyline points=\"657.071,550 757.071,450\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<polyline points=\"657.071,450 757.071,550\"/>"), std::string::npos) << svg;

    pointStyle("0", "100");
    ASSERT_EQ(run({"MSLIDE", slide.string()}), 0);
    std::ifstream again(slide);
    const std::string dot((std::istreambuf_iterator<char>(again)), {});
    EXPECT_NE(dot.find("<circle cx=\"707.071\" cy=\"500\""), std::string::npos) << dot;
}

// A sheet "Blatt" on A3 across whose viewports look at model space.
class PlotSheetViews : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        auto sheet = host::db::createLayout(db(), "Blatt");
        ASSERT_TRUE(sheet);
        ObjectPtr<host::db::Layout> layout(*sheet, OpenMode::ForWrite);
        host::db::PlotSettings paper;
        paper.paperWidth = 420;
        paper.paperHeight = 297;
        layout->setPlotSettings(paper);
        m_block = layout->blockTableRecordId();
    }

    void addViewport(std::unique_ptr<host::db::Viewport> vp)
    {
        ObjectPtr<host::db::BlockTableRecord> record(m_block, OpenMode::ForWrite);
        ASSERT_TRUE(record->appendEntity(std::move(vp)));
    }

    // The sheet plotted; the text of its PDF (empty when it was not written).
    std::string plotSheet(const std::string& name, int failures = 0)
    {
        EXPECT_EQ(run({"-LAYOUT", "Set", "Blatt"}), 0);
        const fs::path pdf = m_temp.path() / (name + ".pdf");
        host::app::uiDriver().queueFileAnswer(pdf.string());
        EXPECT_EQ(run({"PLOT"}), failures);
        if (!fs::exists(pdf))
            return {};
        if (!fs::exists("/usr/bin/pdftotext")) {
            ADD_FAILURE() << "pdftotext (poppler-utils) is needed to read a print";
            return {};
        }
        const std::string command =
            "/usr/bin/pdftotext -raw '" + pdf.string() + "' '" + pdf.string() + ".txt'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(pdf.string() + ".txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    ObjectId m_block;
    win::test::TempDir m_temp;
};

int count(const std::string& text, const std::string& word)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string w; in >> w;)
        n += w == word;
    return n;
}

TEST_F(PlotSheetViews, EachOfManyViewportsShowsTheObjectsOfItsOwnFrame)
{
    // Rooms 1000 apart on a grid of 12 by 8, each with its name; a viewport of 30 x 30 mm at
    // 1:50 over each (1500 of the plan: its room and none of the next one's name).
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 12; ++column) {
            const std::string name = "R" + std::to_string(row) + "_" + std::to_string(column);
            add(std::make_unique<host::db::Text>(Point3d(column * 2000.0, row * 2000.0, 0), name,
                                                 100.0));
            addViewport(viewportAt(Point3d(20 + column * 33.0, 20 + row * 33.0, 0), 30, 30,
                                   Vector3d(0, 0, 1), 1500,
                                   Point2d(column * 2000.0 + 200, row * 2000.0 + 50)));
        }
    // A wall's elevation seen from the front: its upright label is shown by that view alone.
    auto upright = std::make_unique<host::db::Text>(Point3d(90000, 0, 1200), "Ansicht", 100.0);
    upright->setNormal(Vector3d(0, -1, 0));
    add(std::move(upright));
    addViewport(
        viewportAt(Point3d(405, 280, 0), 20, 20, Vector3d(0, -1, 0), 1000, Point2d(90200, 1250)));

    const std::string text = plotSheet("raster");
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 12; ++column) {
            const std::string name = "R" + std::to_string(row) + "_" + std::to_string(column);
            EXPECT_EQ(count(text, name), 1) << name << "\n" << text;
        }
    EXPECT_EQ(count(text, "Ansicht"), 1) << text;
}

TEST_F(PlotSheetViews, ASheetThatWouldDrawMoreThanTheBoundIsRefusedWithoutAFile)
{
    // A pipe run of 100,000 vertices: two hundred views of it would take more than the 512 MB
    // a print may (20,000,000 points, counted at 28 bytes each), although each of them alone
    // takes under 3 MB.
    auto run100k = std::make_unique<host::db::LwPolyline>();
    for (unsigned i = 0; i < 100000; ++i)
        run100k->addVertexAt(i, Point2d(i * 10.0, (i % 2) * 10.0));
    add(std::move(run100k));
    for (int i = 0; i < 200; ++i)
        addViewport(viewportAt(Point3d(20 + (i % 10) * 40.0, 20 + (i / 10) * 35.0, 0), 38, 30,
                               Vector3d(0, 0, 1), 1e6, Point2d(500000, 0)));
    EXPECT_EQ(plotSheet("zu-gross", 1), "");
    EXPECT_TRUE(said("The layout \"Blatt\" is too large to plot: printing it would take more "
                     "than 512 MB."));
    EXPECT_FALSE(fs::exists(m_temp.path() / "zu-gross.pdf"));
}

TEST_F(PlotSheetViews, ObjectsNothingDrawsAreNamedWhenAViewShowsTheirLayer)
{
    ensureLayer("VERDECKT");
    ensureLayer("OFFEN");
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
    // Far beyond every view: nothing places them, their layer decides.
    add(std::make_unique<host::db::ProxyEntity>("WIPEOUT", host::db::RawGroups()), "VERDECKT");
    add(std::make_unique<host::db::ProxyEntity>("ACAD_TABLE", host::db::RawGroups()), "OFFEN");
    const ObjectId hidden = db().findLayer("VERDECKT");
    for (const double x : {100.0, 300.0}) {
        auto vp =
            viewportAt(Point3d(x, 150, 0), 100, 100, Vector3d(0, 0, 1), 5000, Point2d(500, 0));
        vp->freezeLayersInViewport({hidden});
        addViewport(std::move(vp));
    }
    plotSheet("verdeckt");
    EXPECT_TRUE(said("Not printed, nothing here draws them: 1 ACAD_TABLE.")) << "once, not twice";
}

TEST_F(PlotSheetViews, ViewsDrawTheirObjectsInTheDrawingsOrder)
{
    // Three filled squares over each other: the last one drawn lies on top, in every view.
    for (int i = 0; i < 3; ++i) {
        const double o = i * 100.0;
        add(std::make_unique<host::db::Solid>(Point3d(o, o, 0), Point3d(o + 500, o, 0),
                                              Point3d(o, o + 500, 0),
                                              Point3d(o + 500, o + 500, 0)));
    }
    host::editor::PlotScene scene(db());
    const auto vp =
        viewportAt(Point3d(100, 100, 0), 50, 50, Vector3d(0, 0, 1), 1000, Point2d(350, 350));
    host::editor::PlotPicture picture;
    scene.collectModelWithin({vp->modelToPaper(), {}, {}}, PlotFrame{75, 75, 125, 125}, picture);
    ASSERT_EQ(picture.fills.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Point3d corner = Point3d(i * 100.0, i * 100.0, 0).transformedBy(vp->modelToPaper());
        EXPECT_TRUE(picture.fills[static_cast<std::size_t>(i)].rings[0][0].isEqualTo(
            Point2d(corner.x, corner.y)))
            << i;
    }
}

} // namespace
