// Tests of PLOT: the sheet a plot needs at a scale, and the PDF file a plot writes.
#include "platform/host/editor/PlotCommand.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"
#include "tests/platform/host/editor/HostFixture.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::editor::choosePlotSheet;
using host::geom::Point3d;

TEST(PlotSheet, TheSmallestSheetThatHoldsThePlotAtTheScale)
{
    const struct {
        const char* what;
        double width, height;
        std::optional<double> scale;
        const char* sheet; // empty: none
        double sheetWidth, sheetHeight, usedScale;
    } rows[] = {
        // 3 x 2 m at 1:50 is 60 x 40 mm, 80 x 60 with the margins.
        {"a room", 3000, 2000, 50.0, "A4", 297, 210, 50},
        {"a room standing", 2000, 3000, 50.0, "A4", 210, 297, 50},
        // 16 x 10 m: 340 x 220 mm with the margins, more than A4 across (297 x 210).
        {"a flat", 16000, 10000, 50.0, "A3", 420, 297, 50},
        // 277 x 190 mm inside A4's margins: exactly fits.
        {"the A4 border", 13850, 9500, 50.0, "A4", 297, 210, 50},
        {"just over it", 13851, 9500, 50.0, "A3", 420, 297, 50},
        // 820 x 220 mm: only A1 across (841 x 594) is long enough.
        {"a long hall", 40000, 10000, 50.0, "A1", 841, 594, 50},
        // 2020 x 1020 mm: beyond A0, a sheet of its own in whole centimetres.
        {"a site", 100000, 50000, 50.0, "custom", 2020, 1020, 50},
        {"too long for PDF", 300000, 1000, 50.0, "", 0, 0, 0},
        {"no scale", 16000, 10000, 0.0, "", 0, 0, 0},
        // Fitted into A3 across: 16000 / 400 = 40, 10000 / 277 = 36.1.
        {"fitted", 16000, 10000, std::nullopt, "A3", 420, 297, 40},
        {"a point fitted", 0, 0, std::nullopt, "A3", 420, 297, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto sheet = choosePlotSheet(row.width, row.height, row.scale);
        if (std::string(row.sheet).empty()) {
            EXPECT_FALSE(sheet);
            continue;
        }
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->name, row.sheet);
        EXPECT_DOUBLE_EQ(sheet->width, row.sheetWidth);
        EXPECT_DOUBLE_EQ(sheet->height, row.sheetHeight);
        EXPECT_DOUBLE_EQ(sheet->scale, row.usedScale);
    }
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's size in points, from the PDF's page dictionary.
std::pair<double, double> mediaBox(const std::string& pdf)
{
    const std::size_t at = pdf.find("/MediaBox [");
    if (at == std::string::npos)
        return {0, 0};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::istringstream numbers(pdf.substr(at + 11, 80));
    numbers >> x0 >> y0 >> x1 >> y1;
    return {x1 - x0, y1 - y0};
}

// The text a PDF shows, when the machine can read it; nothing otherwise.
std::optional<std::string> pdfText(const fs::path& path)
{
    if (!fs::exists("/usr/bin/pdftotext"))
        return std::nullopt;
    const fs::path out = path.string() + ".txt";
    const std::string command = "/usr/bin/pdftotext '" + path.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return fileText(out);
}

class PlotCommand : public HostFixture {
protected:
    void TearDown() override
    {
        host::editor::setDrawingScaleSource(nullptr);
        HostFixture::TearDown();
    }

    void addText(const std::string& text, const Point3d& at, const std::string& layer)
    {
        add(std::make_unique<host::db::Text>(at, text, 250.0), layer);
    }

    win::test::TempDir m_temp;
};

TEST_F(PlotCommand, PrintsTheVisibleObjectsAtTheDrawingsScale)
{
    host::editor::setDrawingScaleSource([] { return std::optional<double>(50.0); });
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(16000, 0, 0)));
    add(std::make_unique<host::db::Line>(Point3d(16000, 0, 0), Point3d(16000, 10000, 0)));
    addText("Wohnen", Point3d(4000, 3000, 0), "0");
    addText("Verborgen", Point3d(8000, 3000, 0), "AUS");
    ASSERT_EQ(run({"-LAYER", "OFF", "AUS", ""}), 0);

    const fs::path file = m_temp.path() / "plan";
    host::app::uiDriver().queueFileAnswer(file.string());
    ASSERT_EQ(run({"_plot"}), 0);
    const fs::path pdf = m_temp.path() / "plan.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "the chooser's name takes the extension";
    EXPECT_FALSE(fs::exists(m_temp.path() / "plan.pdf.part"));
    const std::string content = fileText(pdf);
    EXPECT_EQ(content.rfind("%PDF", 0), 0u);
    // 16 x 10 m at 1:50 with the margins needs A3 across: 420 x 297 mm.
    const auto [width, height] = mediaBox(content);
    EXPECT_NEAR(width, 420 * 72 / 25.4, 0.01);
    EXPECT_NEAR(height, 297 * 72 / 25.4, 0.01);
    EXPECT_TRUE(said("Plotted to " + pdf.string() + ": A3 420 x 297 mm at 1:50."));
    if (auto text = pdfText(pdf)) {
        EXPECT_NE(text->find("Wohnen"), std::string::npos);
        EXPECT_EQ(text->find("Verborgen"), std::string::npos) << "its layer is off";
        EXPECT_NE(text->find("M 1:50"), std::string::npos);
    }
}

TEST_F(PlotCommand, WithoutAScaleTheDrawingIsFittedOntoA3)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 50, 0)));
    const fs::path pdf = m_temp.path() / "fit.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    const auto [width, height] = mediaBox(fileText(pdf));
    EXPECT_NEAR(width, 420 * 72 / 25.4, 0.01);
    EXPECT_NEAR(height, 297 * 72 / 25.4, 0.01);
    // 100 wide into 400 mm: 1:0.25.
    EXPECT_TRUE(said("at 1:0.25."));
}

TEST_F(PlotCommand, HatchesBoundedByArcEllipseAndSplineEdgesArePrinted)
{
    using host::db::HatchEdge;
    using host::db::HatchEdgeKind;
    using host::geom::Point2d;
    auto hatch = std::make_unique<host::db::Hatch>();
    hatch->setPattern(host::db::Hatch::PatternType::Predefined, "SOLID");
    // A damper's half-round end: a line across and a clockwise arc back; a full ellipse; a spline
    // closed by a line.
    host::db::HatchLoop halfRound;
    halfRound.edges.push_back(HatchEdge::line(Point2d(0, 0), Point2d(200, 0)));
    HatchEdge arc;
    arc.kind = HatchEdgeKind::Arc;
    arc.center = Point2d(100, 0);
    arc.radius = 100;
    arc.startAngle = 360;
    arc.endAngle = 540;
    arc.counterClockwise = false;
    halfRound.edges.push_back(arc);
    host::db::HatchLoop ellipse;
    HatchEdge e;
    e.kind = HatchEdgeKind::Ellipse;
    e.center = Point2d(500, 0);
    e.majorAxis = host::geom::Vector2d(100, 0);
    e.ratio = 0.5;
    e.startAngle = 0;
    e.endAngle = 360;
    ellipse.edges.push_back(e);
    host::db::HatchLoop spline;
    HatchEdge s;
    s.kind = HatchEdgeKind::Spline;
    s.spline.degree = 2;
    s.spline.knots = {0, 0, 0, 1, 1, 1};
    s.spline.controlPoints = {Point2d(800, 0), Point2d(900, 200), Point2d(1000, 0)};
    spline.edges.push_back(s);
    spline.edges.push_back(HatchEdge::line(Point2d(1000, 0), Point2d(800, 0)));
    for (auto* loop : {&halfRound, &ellipse, &spline})
        ASSERT_TRUE(hatch->appendLoop(*loop));
    add(std::move(hatch));
    const fs::path pdf = m_temp.path() / "klappe.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_EQ(fileText(pdf).rfind("%PDF", 0), 0u);
}

TEST_F(PlotCommand, NothingToPlotOrNoFileWritesNothing)
{
    const fs::path pdf = m_temp.path() / "leer.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    EXPECT_EQ(run({"PLOT"}), 1);
    EXPECT_TRUE(said("Nothing to plot: the model space shows no objects."));
    EXPECT_FALSE(fs::exists(pdf));
    host::app::uiDriver().reset();

    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 50, 0)));
    EXPECT_EQ(run({"PLOT"}), 1) << "the file chooser was not answered: cancelled";
    EXPECT_TRUE(said("file chooser \"Plot to file\""));

    // A folder that does not exist: said, and no file left behind.
    const fs::path nowhere = m_temp.path() / "fehlt" / "plan.pdf";
    host::app::uiDriver().queueFileAnswer(nowhere.string());
    EXPECT_EQ(run({"PLOT"}), 1);
    EXPECT_TRUE(said("Cannot write " + nowhere.string()));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

} // namespace
