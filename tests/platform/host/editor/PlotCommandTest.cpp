// Tests of PLOT: the sheet a plot needs at a scale, what a plot draws of a space and through a
// viewport, and the PDF file a plot writes of model space or of a sheet.
#include "platform/host/editor/PlotCommand.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/db/Region.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/PlotImages.h"
#include "platform/host/editor/PlotPicture.h"
#include "platform/host/editor/Selection.h"
#include "tests/platform/host/editor/HostFixture.h"
#include "tests/platform/host/editor/PlotStrokes.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::choosePlotSheet;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Follows a plot from its parts to the whole: the choice of a sheet, the strokes and labels
// collected from a space, the decoding of bitmaps, and the PLOT command with the PDF it writes.
// Command tests queue the file chooser's answer before they run PLOT, because the command takes it
// from there while running. The PDF is then judged by its raw bytes for header and page size, and
// by the external pdftotext for the words on it. The drawing scale comes from a source shared by
// the whole program, which the fixture clears after each test.
TEST(PlotSheet, TheSmallestSheetThatHoldsThePlotAtTheScale)
{
    // A scale of nullopt asks for a fit onto A3, while 0 is a scale that is refused. The margins
    // take 10 mm on each side, so A4 across leaves 277 x 190. When fitting, the larger ratio wins
    // so that both directions fit, 40 over 36.1; a single point has no extent to divide by and
    // gets scale 1.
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
        // Names the row in every failure message, since all rows share the same checks.
        SCOPED_TRACE(row.what);
        auto sheet = choosePlotSheet(row.width, row.height, row.scale);
        // Rows without a sheet end here, before the result is dereferenced below.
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
    // Binary mode keeps the PDF's bytes unchanged. A file that cannot be opened gives an empty
    // string, so the callers' checks on the content fail.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's size in points, from the PDF's page dictionary.
std::pair<double, double> mediaBox(const std::string& pdf)
{
    // Takes the first page box in the file and needs it written with exactly this spacing. Without
    // one the size is 0 x 0, which no caller expects.
    const std::size_t at = pdf.find("/MediaBox [");
    if (at == std::string::npos)
        return {0, 0};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // 11 is the length of "/MediaBox [". The 80 characters after it hold the four numbers, and
    // reading stops after the fourth, before the closing bracket.
    std::istringstream numbers(pdf.substr(at + 11, 80));
    numbers >> x0 >> y0 >> x1 >> y1;
    return {x1 - x0, y1 - y0};
}

// The text a PDF shows; nothing, and the test failed saying why, when it cannot be read.
std::optional<std::string> pdfText(const fs::path& path)
{
    // A missing tool fails the test instead of skipping it. Callers look at the text only if there
    // is one, so they add no second failure.
    if (const auto tool = tvxtest::haveTool("pdftotext"); !tool) {
        ADD_FAILURE() << tool.message();
        return std::nullopt;
    }
    // The text goes beside the PDF, as in plan.pdf.txt, and so into the test's own folder.
    const fs::path out = path.string() + ".txt";
    const std::string command = "pdftotext '" + path.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << path;
        return std::nullopt;
    }
    return fileText(out);
}

const host::editor::PlotLabel* labelOf(const host::editor::PlotPicture& picture,
                                       const std::string& text)
{
    // The text must match in full and the first such label wins. The pointer leads into the
    // picture's own list, so it holds only while the picture lives and its labels do not change.
    for (const auto& label : picture.labels)
        if (label.text == text)
            return &label;
    return nullptr;
}

ObjectId addLayerTo(host::db::Database& db, const std::string& name)
{
    ObjectPtr<host::db::SymbolTable> table(db.layerTableId(), OpenMode::ForWrite);
    auto added = table->add(std::make_unique<host::db::LayerTableRecord>(name));
    // When the table does not give an id for the name, the layer already in the drawing is looked
    // up instead.
    return added ? *added : db.findLayer(name);
}

ObjectId appendTo(ObjectId block, std::unique_ptr<host::db::Entity> entity,
                  ObjectId layer = ObjectId())
{
    // The layer is set while the entity is still owned here; appending hands it over to the block.
    // A null layer id leaves the entity on the layer it has.
    if (!layer.isNull())
        entity->setLayer(layer);
    ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
    auto added = record->appendEntity(std::move(entity));
    // A failed append comes back as a null id, not as a test failure.
    return added ? *added : ObjectId();
}

TEST(PlotPicture, WallsDimensionsRegionsAndPointsAreDrawnAndObjectsWithoutADrawingCounted)
{
    host::db::Database db;
    // A wall 4 m long and 240 thick on its centre line.
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::ArchWall>(Point3d(0, 0, 0), Point3d(4000, 0, 0), 240, 2500)));
    // A dimension whose line and text lie in its own block.
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        // "*D" is the name of an anonymous block; the name the record really has is read back from
        // it below.
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("*D"));
    }
    appendTo(block, std::make_unique<host::db::Line>(Point3d(0, -500, 0), Point3d(4000, -500, 0)));
    auto text = std::make_unique<host::db::MText>();
    text->setContents("4000");
    text->setTextHeight(125);
    text->setLocation(Point3d(2000, -400, 0));
    appendTo(block, std::move(text));
    host::db::RawGroups dimension;
    // Group 2 names the block that holds the dimension's drawing. This is the link through which
    // the line and the text above reach the plot.
    dimension.push_back(2, ObjectPtr<host::db::BlockTableRecord>(block)->name());
    dimension.push_back(70, "33");
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::ProxyEntity>("DIMENSION", std::move(dimension))));
    // One whose block is missing, and two kinds nothing here draws.
    host::db::RawGroups lost;
    // No block of this name was made, so this dimension has nothing to draw and must be counted as
    // not printed.
    lost.push_back(2, "*D999");
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::ProxyEntity>("DIMENSION", std::move(lost))));
    for (const char* kind : {"WIPEOUT", "WIPEOUT", "ACAD_TABLE"})
        ASSERT_TRUE(db.appendToModelSpace(
            std::make_unique<host::db::ProxyEntity>(kind, host::db::RawGroups())));
    host::db::RegionLoop square;
    square.vertices = {Point2d(5000, 0), Point2d(6000, 0), Point2d(6000, 1000),
                       Point2d(5000, 1000)};
    // One bulge for each vertex, the last for the edge back to the first; 0 makes an edge
    // straight.
    square.bulges = {0, 0, 0, 0};
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::Region>(std::vector<host::db::RegionLoop>{square}, 0.0)));
    ASSERT_TRUE(db.appendToModelSpace(std::make_unique<host::db::PointEnt>(Point3d(7000, 0, 0))));

    host::editor::PlotPicture picture;
    host::editor::collectPlotPicture(db, db.modelSpaceId(), {}, picture);
    // The wall is 240 thick about its centre line, so its faces lie 120 to either side, at y = 120
    // and y = -120.
    EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(0, 120), Point2d(4000, 120)))
        << "the wall's left face";
    EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(0, -120), Point2d(4000, -120)));
    EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(4000, 120), Point2d(4000, -120)))
        << "its end";
    EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(0, -500), Point2d(4000, -500)))
        << "the dimension line";
    EXPECT_NE(labelOf(picture, "4000"), nullptr) << "the dimension text";
    EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(6000, 0), Point2d(6000, 1000)))
        << "the region";
    // A point is kept as a stroke with a single vertex, so a count of 1 at the right place
    // identifies it.
    EXPECT_TRUE(std::any_of(picture.strokes.begin(), picture.strokes.end(), [&](const auto& s) {
        return s.count == 1 && picture.points(s)[0].isEqualTo(Point2d(7000, 0));
    })) << "the point, a dot";
    // Reduces each list of ids to its length, since only the number of objects of a kind is known
    // beforehand.
    std::map<std::string, std::size_t> notPrinted;
    for (const auto& [kind, ids] : picture.notPrinted)
        notPrinted[kind] = ids.size();
    // The whole map is compared, so an extra kind would fail too. DIMENSION counts 1 because only
    // the one without a block is left out; the other was drawn.
    EXPECT_EQ(notPrinted, (std::map<std::string, std::size_t>{
                              {"ACAD_TABLE", 1}, {"DIMENSION", 1}, {"WIPEOUT", 2}}));
}

TEST(PlotPicture, AViewportShowsModelSpaceFromItsDirectionWithoutTheLayersFrozenInIt)
{
    host::db::Database db;
    const ObjectId frozen = addLayerTo(db, "VERDECKT");
    // A text standing upright, facing the front (-y), and one on the layer the view freezes.
    auto upright = std::make_unique<host::db::Text>(Point3d(1000, 0, 500), "Vorne", 50.0);
    // The normal along -y stands the text up in a vertical plane, readable only for someone
    // looking from the front.
    upright->setNormal(Vector3d(0, -1, 0));
    ASSERT_TRUE(db.appendToModelSpace(std::move(upright)));
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::Text>(Point3d(0, 0, 0), "Verdeckt", 50.0)));
    {
        ObjectPtr<host::db::BlockTableRecord> model(db.modelSpaceId());
        // The text just appended is the last in model space. The space is closed before that text
        // is opened for writing.
        const ObjectId last = model->entityIds().back();
        model.close();
        ObjectPtr<host::db::Entity> hidden(last, OpenMode::ForWrite);
        hidden->setLayer(frozen);
    }
    // Builds a viewport that belongs to no sheet, as only its matrix is needed. 400 units of model
    // shown in 40 mm of paper give 1:10.
    const auto view = [](const Vector3d& direction) {
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setCenterPoint(Point3d(100, 100, 0));
        vp->setWidth(80);
        vp->setHeight(40);
        EXPECT_TRUE(vp->setViewDirection(direction));
        EXPECT_TRUE(vp->setViewHeight(400)); // 1:10
        return vp;
    };
    const auto frontView = view(Vector3d(0, -1, 0));
    // The reference relies on frontView, which owns the viewport to the end of the test.
    const host::db::Viewport& front = *frontView;
    host::editor::PlotPicture picture;
    // The view consists of the matrix from model to paper and the layers frozen in it; its third
    // part stays empty.
    host::editor::collectPlotPicture(
        db, db.modelSpaceId(), {front.modelToPaper(), std::vector<ObjectId>{frozen}, {}}, picture);
    EXPECT_EQ(labelOf(picture, "Verdeckt"), nullptr);
    const host::editor::PlotLabel* label = labelOf(picture, "Vorne");
    ASSERT_NE(label, nullptr);
    // Seen from the front the text reads left to right and stands up, 5 mm high on the sheet.
    const Point3d at = Point3d(1000, 0, 500).transformedBy(front.modelToPaper());
    // The expected place is worked out with the viewport's own matrix, so the label has to go
    // through the same transformation as the geometry.
    EXPECT_TRUE(label->at.isEqualTo(Point2d(at.x, at.y)));
    // Both direction vectors carry the text height as their length: 50 units at 1:10 are 5 mm.
    EXPECT_NEAR(label->along.x, 5.0, 1e-9);
    EXPECT_NEAR(label->along.y, 0.0, 1e-9);
    EXPECT_NEAR(label->up.x, 0.0, 1e-9);
    EXPECT_NEAR(label->up.y, 5.0, 1e-9);

    // From above the same text is seen edge on: nothing to read.
    host::editor::PlotPicture above;
    // Looking down along z, the text's upward direction shrinks to nothing, so no label may be
    // made although its layer is not frozen.
    host::editor::collectPlotPicture(
        db, db.modelSpaceId(), {view(Vector3d(0, 0, 1))->modelToPaper(), {frozen}, {}}, above);
    EXPECT_EQ(labelOf(above, "Vorne"), nullptr);
}

class PlotCommand : public HostFixture {
protected:
    void TearDown() override
    {
        // The scale source outlives the fixture. Left in place, it would give a later test a scale
        // of 1:50 where that test expects the drawing to be fitted.
        host::editor::setDrawingScaleSource(nullptr);
        HostFixture::TearDown();
    }

    void addText(const std::string& text, const Point3d& at, const std::string& layer)
    {
        // 250 units high, which is 5 mm on paper at 1:50.
        add(std::make_unique<host::db::Text>(at, text, 250.0), layer);
    }

    // Each test gets a fixture of its own and with it a folder of its own, so file names cannot
    // clash between tests.
    win::test::TempDir m_temp;
};

TEST_F(PlotCommand, PrintsTheVisibleObjectsAtTheDrawingsScale)
{
    // With a scale from this source PLOT picks a sheet to suit the scale; without one it fits the
    // drawing onto A3.
    host::editor::setDrawingScaleSource([] { return std::optional<double>(50.0); });
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(16000, 0, 0)));
    add(std::make_unique<host::db::Line>(Point3d(16000, 0, 0), Point3d(16000, 10000, 0)));
    addText("Wohnen", Point3d(4000, 3000, 0), "0");
    addText("Verborgen", Point3d(8000, 3000, 0), "AUS");
    ASSERT_EQ(run({"-LAYER", "OFF", "AUS", ""}), 0);

    // Given without an extension on purpose, to see that the command adds .pdf.
    const fs::path file = m_temp.path() / "plan";
    host::app::uiDriver().queueFileAnswer(file.string());
    // The command is typed in lower case with a leading underscore, so both forms of the name must
    // be understood.
    ASSERT_EQ(run({"_plot"}), 0);
    const fs::path pdf = m_temp.path() / "plan.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "the chooser's name takes the extension";
    // No partly written file may stay beside the finished one.
    EXPECT_FALSE(fs::exists(m_temp.path() / "plan.pdf.part"));
    const std::string content = fileText(pdf);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(content.rfind("%PDF", 0), 0u);
    // 16 x 10 m at 1:50 with the margins needs A3 across: 420 x 297 mm.
    const auto [width, height] = mediaBox(content);
    // PDF sizes are in points of 1/72 inch: 420 mm are about 1190.55 points and 297 mm about
    // 841.89.
    EXPECT_NEAR(width, 420 * 72 / 25.4, 0.01);
    EXPECT_NEAR(height, 297 * 72 / 25.4, 0.01);
    EXPECT_TRUE(said("Plotted to " + pdf.string() + ": A3 420 x 297 mm at 1:50."));
    if (auto text = pdfText(pdf)) {
        EXPECT_NE(text->find("Wohnen"), std::string::npos);
        EXPECT_EQ(text->find("Verborgen"), std::string::npos) << "its layer is off";
        // The footer of a model space plot states the scale.
        EXPECT_NE(text->find("M 1:50"), std::string::npos);
    }
}

TEST_F(PlotCommand, WithoutAScaleTheDrawingIsFittedOntoA3)
{
    // Fitted into 400 x 277 mm, the width asks for 100 / 400 = 0.25 and the height for 50 / 277 =
    // 0.18; the larger one decides.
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
    // The line ends at (200, 0), where the arc begins: centre 100 plus radius 100 at 360 degrees.
    // The arc's end at 540 is the same direction as 180, which is (0, 0), so the loop closes.
    halfRound.edges.push_back(HatchEdge::line(Point2d(0, 0), Point2d(200, 0)));
    HatchEdge arc;
    arc.kind = HatchEdgeKind::Arc;
    arc.center = Point2d(100, 0);
    arc.radius = 100;
    // The angles are in degrees and go beyond one turn, so whoever draws the arc must not expect
    // them within 0 to 360.
    arc.startAngle = 360;
    arc.endAngle = 540;
    arc.counterClockwise = false;
    halfRound.edges.push_back(arc);
    host::db::HatchLoop ellipse;
    HatchEdge e;
    e.kind = HatchEdgeKind::Ellipse;
    e.center = Point2d(500, 0);
    e.majorAxis = host::geom::Vector2d(100, 0);
    // The short half axis is the ratio times the long one: 0.5 x 100 = 50.
    e.ratio = 0.5;
    e.startAngle = 0;
    e.endAngle = 360;
    ellipse.edges.push_back(e);
    host::db::HatchLoop spline;
    HatchEdge s;
    s.kind = HatchEdgeKind::Spline;
    s.spline.degree = 2;
    // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. Repeating the end knots three
    // times makes the curve start at the first control point and end at the last, where the
    // closing line meets it.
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
    // Only the completion of the plot is checked: the command succeeds and leaves a file that
    // begins as a PDF. The outlines themselves are not compared.
    EXPECT_EQ(fileText(pdf).rfind("%PDF", 0), 0u);
}

// How often a text occurs in another.
int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A sheet "Blatt" on A4 across, with two viewports onto model space from above at 1:50, the
// first with layer "B" frozen in it; a title on the sheet and a note on a layer the sheet's paper
// viewport freezes.
class PlotSheetCommand : public PlotCommand {
protected:
    void SetUp() override
    {
        PlotCommand::SetUp();
        addText("Sichtbar", Point3d(0, 0, 0), "A");
        addText("Verborgen", Point3d(0, -300, 0), "B");
        // Each viewport shows 6000 x 5000 units around x = 0, so a text at x = 90000 lies far
        // outside both.
        addText("Draussen", Point3d(90000, 0, 0), "A");
        auto sheet = host::db::createLayout(db(), "Blatt");
        ASSERT_TRUE(sheet);
        m_sheet = *sheet;
        {
            ObjectPtr<host::db::Layout> layout(m_sheet, OpenMode::ForWrite);
            host::db::PlotSettings paper;
            paper.paperWidth = 297;
            paper.paperHeight = 210;
            layout->setPlotSettings(paper);
            // The layout and the block that holds its entities are two objects. The sheet's texts
            // and viewports are appended to the block.
            m_block = layout->blockTableRecordId();
        }
        // Both layers must exist before they are looked up below. For a null id appendTo leaves
        // the entity's layer alone, and the freeze of NOTIZ would not reach the note.
        ensureLayer("NOTIZ");
        ensureLayer("FORMAT");
        // With a width of 120 the frames run from 20 to 140 and from 160 to 280, side by side on
        // the 297 mm wide sheet.
        for (const double x : {80.0, 220.0}) {
            auto vp = std::make_unique<host::db::Viewport>();
            vp->setCenterPoint(Point3d(x, 120, 0));
            vp->setWidth(120);
            vp->setHeight(100);
            // 5000 units of model in a frame 100 mm high give the scale 1:50.
            ASSERT_TRUE(vp->setViewHeight(5000)); // 1:50
            // Centres the view between the texts at y = 0 and y = -300, so both fall inside each
            // frame.
            vp->setViewCenter(Point2d(0, -150));
            // The left viewport becomes 2 and the right one 3, as number 1 is the sheet's own
            // paper viewport.
            vp->setNumber(x < 100 ? 2 : 3);
            if (x < 100)
                vp->freezeLayersInViewport({db().findLayer("B")});
            appendTo(m_block, std::move(vp));
        }
        appendTo(m_block, std::make_unique<host::db::Text>(Point3d(200, 20, 0), "Schriftfeld", 5.0),
                 db().findLayer("FORMAT"));
        appendTo(m_block, std::make_unique<host::db::Text>(Point3d(20, 20, 0), "Randnotiz", 5.0),
                 db().findLayer("NOTIZ"));
        // The paper viewport comes first in the list. Layers frozen in it vanish from the sheet
        // itself, not from what the other viewports show.
        ObjectPtr<host::db::Viewport> paper(host::db::layoutViewports(m_sheet).front(),
                                            OpenMode::ForWrite);
        ASSERT_EQ(paper->number(), 1);
        paper->freezeLayersInViewport({db().findLayer("NOTIZ")});
    }

    ObjectId m_sheet;
    ObjectId m_block;
};

TEST_F(PlotSheetCommand, TheCurrentSheetIsPrintedOnItsPaperWithWhatEachViewportShows)
{
    ASSERT_EQ(run({"-LAYOUT", "Set", "Blatt"}), 0);
    const fs::path pdf = m_temp.path() / "blatt.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    // A kind nothing draws, seen through both viewports, is one object left out.
    add(std::make_unique<host::db::ProxyEntity>("WIPEOUT", host::db::RawGroups()));
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_TRUE(said("Not printed, nothing here draws them: 1 WIPEOUT."));
    EXPECT_TRUE(said("Plotted to " + pdf.string() +
                     ": layout \"Blatt\" on 297 x 210 mm; 1 object not printed."));
    const auto [width, height] = mediaBox(fileText(pdf));
    EXPECT_NEAR(width, 297 * 72 / 25.4, 0.01);
    EXPECT_NEAR(height, 210 * 72 / 25.4, 0.01);
    if (auto text = pdfText(pdf)) {
        // Each of the two viewports shows this text once.
        EXPECT_EQ(occurrences(*text, "Sichtbar"), 2) << *text;
        EXPECT_EQ(occurrences(*text, "Verborgen"), 1) << "frozen in the first viewport only";
        EXPECT_EQ(occurrences(*text, "Draussen"), 0) << "beyond both viewports' frames";
        EXPECT_EQ(occurrences(*text, "Schriftfeld"), 1);
        EXPECT_EQ(occurrences(*text, "Randnotiz"), 0) << "frozen in the sheet's paper viewport";
        EXPECT_EQ(text->find("M 1:"), std::string::npos) << "a sheet has no footer of its own";
    }

    // Model space is plotted as before, the layers frozen in viewports shown.
    ASSERT_EQ(run({"-LAYOUT", "Set", "Model"}), 0);
    const fs::path model = m_temp.path() / "modell.pdf";
    host::app::uiDriver().queueFileAnswer(model.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    if (auto text = pdfText(model)) {
        // Freezing layer B in a viewport affects only that viewport, so model space prints the
        // text.
        EXPECT_EQ(occurrences(*text, "Verborgen"), 1);
        // The title belongs to the sheet's block and is no part of model space.
        EXPECT_EQ(occurrences(*text, "Schriftfeld"), 0);
    }
}

TEST_F(PlotSheetCommand, MspaceWorksInAViewportWhoseLayersTheCurrentViewportCommandsReach)
{
    EXPECT_EQ(ed().sysVars().getInt("TILEMODE"), 1);
    // In the Model tab CVPORT reads 2 although no viewport object is current, as the null id below
    // shows.
    EXPECT_EQ(ed().sysVars().getInt("CVPORT"), 2);
    EXPECT_EQ(run({"MSPACE"}), 1);
    EXPECT_TRUE(said("** Command not allowed in Model Tab **"));
    EXPECT_TRUE(host::editor::acedGetCurViewportObjectId().isNull());

    ASSERT_EQ(run({"-LAYOUT", "Set", "Blatt"}), 0);
    EXPECT_EQ(ed().sysVars().getInt("TILEMODE"), 0);
    EXPECT_EQ(ed().sysVars().getInt("CVPORT"), 1);
    // The order of the list is used throughout this test: the paper viewport first, then numbers 2
    // and 3.
    const std::vector<ObjectId> viewports = host::db::layoutViewports(m_sheet);
    EXPECT_EQ(host::editor::acedGetCurViewportObjectId(), viewports[0]) << "on the paper";
    EXPECT_EQ(host::editor::pickSpaceId(db()), db().paperSpaceId());

    // Without a choice made, MSPACE enters the first viewport that is on, number 2.
    ASSERT_EQ(run({"MSPACE"}), 0);
    EXPECT_EQ(ed().sysVars().getInt("CVPORT"), 2);
    EXPECT_EQ(host::editor::acedGetCurViewportObjectId(), viewports[1]);
    EXPECT_EQ(host::editor::pickSpaceId(db()), db().modelSpaceId()) << "picks in model space";
    ASSERT_EQ(run({"CVPORT", "3"}), 0);
    EXPECT_EQ(host::editor::acedGetCurViewportObjectId(), viewports[2]);
    EXPECT_EQ(run({"CVPORT", "7"}), 1) << "no such viewport";
    // The refused number leaves the viewport that was current in place.
    EXPECT_EQ(ed().sysVars().getInt("CVPORT"), 3);
    ASSERT_EQ(run({"PSPACE"}), 0);
    EXPECT_EQ(ed().sysVars().getInt("CVPORT"), 1);
    EXPECT_EQ(host::editor::pickSpaceId(db()), db().paperSpaceId());

    // TILEMODE goes to model space and back to the sheet worked on last.
    ASSERT_EQ(run({"TILEMODE", "1"}), 0);
    EXPECT_EQ(host::db::currentLayoutName(db()), "Model");
    ASSERT_EQ(run({"TILEMODE", "0"}), 0);
    EXPECT_EQ(host::db::currentLayoutName(db()), "Blatt");

    // A viewport switched off cannot be worked in: with none left, MSPACE says so.
    for (std::size_t i = 1; i < viewports.size(); ++i) {
        ObjectPtr<host::db::Viewport> vp(viewports[i], OpenMode::ForWrite);
        vp->setOn(false);
    }
    EXPECT_EQ(run({"MSPACE"}), 1);
    EXPECT_TRUE(said("There are no active model space viewports."));
}

TEST_F(PlotCommand, ObjectsNothingDrawsAreNamedWithTheirCount)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 50, 0)));
    // The kinds are added out of order with one repeated, while the message lists them sorted,
    // each once with its count.
    for (const char* kind : {"WIPEOUT", "ACAD_TABLE", "WIPEOUT"})
        add(std::make_unique<host::db::ProxyEntity>(kind, host::db::RawGroups()));
    const fs::path pdf = m_temp.path() / "teile.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_TRUE(said("Not printed, nothing here draws them: 1 ACAD_TABLE, 2 WIPEOUT."));
    // The left-out objects do not change the fit: the line alone gives 1:0.25.
    EXPECT_TRUE(said("Plotted to " + pdf.string() +
                     ": A3 420 x 297 mm at 1:0.25; 3 objects not "
                     "printed."));
    EXPECT_TRUE(fs::exists(pdf));
}

// A Windows bitmap: the headers, a palette, and the rows as given (each padded already).
std::string bitmap(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                   const std::string& rows, int compression = 0)
{
    // 14 bytes of file header and 40 of bitmap header. Fields not written below stay zero.
    std::string b(54, '\0');
    // Writes the lowest bytes of a value with the least significant first, as the format stores
    // numbers.
    const auto put = [&](std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The offset of the pixel rows: the headers and then 4 bytes for each palette colour.
    put(10, static_cast<std::uint32_t>(54 + 4 * palette.size()), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored from the top down. The cast keeps its bits: -2 is
    // written as 0xfffffffe.
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, static_cast<std::uint32_t>(compression), 4);
    put(46, static_cast<std::uint32_t>(palette.size()), 4);
    for (std::uint32_t colour : palette) {
        b.resize(b.size() + 4);
        // Written lowest byte first, 0xRRGGBB comes out as blue, green, red and a zero, the order
        // of a bitmap palette.
        put(b.size() - 4, colour, 4);
    }
    return b + rows;
}

TEST(PlotImages, UncompressedBitmapsAreReadTopRowFirstAndAnythingElseRefused)
{
    using host::editor::decodeBmp;
    const std::uint32_t red = 0xff0000, white = 0xffffff, blue = 0x0000ff, green = 0x00ff00;
    // 24 bits, bottom row first, rows padded to 8 bytes: blue green, then red white.
    const std::string rows24 = std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8) +
                               std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
    // The rows are built with explicit lengths, because they contain zero bytes at which a plain
    // literal would end.
    auto colour = decodeBmp(bitmap(2, 2, 24, {}, rows24));
    ASSERT_TRUE(colour);
    // The file holds the bottom row first, the decoded pixels the top row first, so red and white
    // move to the front.
    EXPECT_EQ(colour->pixels, (std::vector<std::uint32_t>{red, white, blue, green}));
    // 1 bit, three pixels 1 0 1 of a two-colour palette.
    auto mono = decodeBmp(bitmap(3, 1, 1, {0x000000, white}, std::string("\xa0\0\0\0", 4)));
    ASSERT_TRUE(mono);
    // The byte a0 is 1010 0000 in binary. The first three bits pick white, black, white, and the
    // rest of the four bytes is padding.
    EXPECT_EQ(mono->pixels, (std::vector<std::uint32_t>{white, 0, white}));
    // 8 bits stored top row first (negative height); an index beyond the palette is black.
    auto top =
        decodeBmp(bitmap(2, -2, 8, {red, green}, std::string("\x00\x01\0\0\x01\x07\0\0", 8)));
    ASSERT_TRUE(top);
    // The sign of the stored height only tells the row order; the decoded height is positive.
    EXPECT_EQ(top->height, 2);
    // The indexes are 0 and 1, then 1 and 7. The palette has two colours, so 7 finds none and
    // gives 0.
    EXPECT_EQ(top->pixels, (std::vector<std::uint32_t>{red, green, green, 0}));

    // Two rows of 8 bytes are needed and only 12 bytes are there.
    EXPECT_FALSE(decodeBmp(bitmap(2, 2, 24, {}, rows24.substr(0, 12)))) << "rows cut short";
    // The header claims ten thousand million pixels with no rows behind it.
    EXPECT_FALSE(decodeBmp(bitmap(100000, 100000, 1, {0, white}, ""))) << "too many pixels";
    EXPECT_FALSE(decodeBmp(bitmap(2, 2, 8, {red}, rows24, 1))) << "run-length coded";
    EXPECT_FALSE(decodeBmp(bitmap(2, 2, 16, {}, rows24))) << "16 bits a pixel";
    EXPECT_FALSE(decodeBmp(bitmap(0, 2, 24, {}, rows24)));
    EXPECT_FALSE(decodeBmp("BM"));
}

TEST_F(PlotCommand, ImagesArePlacedFromTheirFilesAndAMissingFileIsNamed)
{
    const fs::path logo = m_temp.path() / "logo.bmp";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the image definition is made from it.
    std::ofstream(logo, std::ios::binary) << bitmap(
        2, 2, 24, {},
        std::string("\xff\x00\x00\x00\xff\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00", 16));
    auto def = host::db::imageDefForFile(db(), logo.string());
    ASSERT_TRUE(def);
    auto image = std::make_unique<host::db::RasterImage>();
    ASSERT_TRUE(image->setImageDefId(*def));
    ASSERT_TRUE(image->setOrientation(Point3d(0, 0, 0), Vector3d(100, 0, 0), Vector3d(0, 100, 0)));
    add(std::move(image));
    const fs::path pdf = m_temp.path() / "bild.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_FALSE(said("not printed"));
    // The PDF has to contain an image object, as a placed picture leaves no text to look for.
    EXPECT_NE(fileText(pdf).find("/Subtype /Image"), std::string::npos);

    // The drawing stays the same and only the file goes, so the second plot has to notice that the
    // picture cannot be read any more.
    fs::remove(logo);
    const fs::path without = m_temp.path() / "ohne.pdf";
    host::app::uiDriver().queueFileAnswer(without.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_TRUE(said("Not printed, nothing here draws them: 1 IMAGE."));
}

TEST_F(PlotCommand, TextsThatAreNoSoundUtf8PrintWithTheRestOfTheSheet)
{
    addText("Wand \xff\xfe", Point3d(0, 0, 0), "0");
    // A sound text beside the broken one shows that the rest of the sheet still prints.
    addText("Decke", Point3d(0, 1000, 0), "0");
    const fs::path pdf = m_temp.path() / "zeichen.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    if (auto text = pdfText(pdf)) {
        EXPECT_NE(text->find("Wand ??"), std::string::npos) << *text;
        EXPECT_NE(text->find("Decke"), std::string::npos) << *text;
    }
}

TEST_F(PlotCommand, NothingToPlotOrNoFileWritesNothing)
{
    const fs::path pdf = m_temp.path() / "leer.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    EXPECT_EQ(run({"PLOT"}), 1);
    EXPECT_TRUE(said("Nothing to plot: the model space shows no objects."));
    EXPECT_FALSE(fs::exists(pdf));
    // Drops what is still queued, so that the answer meant for the empty drawing cannot serve the
    // next PLOT.
    host::app::uiDriver().reset();

    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 50, 0)));
    EXPECT_EQ(run({"PLOT"}), 1) << "the file chooser was not answered: cancelled";
    EXPECT_TRUE(said("file chooser \"Plot to file\""));

    // A folder that does not exist: said, and no file left behind.
    const fs::path nowhere = m_temp.path() / "fehlt" / "plan.pdf";
    host::app::uiDriver().queueFileAnswer(nowhere.string());
    EXPECT_EQ(run({"PLOT"}), 1);
    EXPECT_TRUE(said("Not plotted: cannot write \"" + nowhere.string() + "\""));
    // The command does not make the missing folder either.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

} // namespace
