// The sheet around a drawn scheme: the frame over whole pages with its page lines, the title
// block with its texts and logo, the remarks and the legend; the storey records that follow the
// scheme; and a heating scheme drawn with its sheet, saved and read again.
#include "plantools/SchemeGenerator/drawing/CSgDrawingHeating.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/app/EntityOps.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector2d;

namespace {

namespace fs = std::filesystem;

TEST(SgSheetPages, TheFrameWidthBecomesWholePages)
{
    struct Case {
        Vector2d page;
        Vector2d frame;
        double width;
        int pages;
    } cases[] = {
        // 420 x 297 mm at 1:50 and a frame of 30000 x 14000: two pages.
        {{21000, 14850}, {30000, 14000}, 42000, 2},
        // Exactly two pages stay two pages.
        {{21000, 14850}, {42000, 14000}, 42000, 2},
        // Narrower than one page: the page's width.
        {{21000, 14850}, {5800, 4000}, 21000, 1},
        // Twice the page's height: printed at half size, so a page takes twice the width.
        {{21000, 14850}, {30000, 29700}, 42000, 1},
        {{21000, 14850}, {50000, 29700}, 84000, 2},
        // No page size: the frame keeps its width and is one page.
        {{0, 0}, {30000, 14000}, 30000, 1},
        {{21000, 0}, {30000, 14000}, 30000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.x << " x " << c.frame.y);
        EXPECT_DOUBLE_EQ(CSgDrawing::fitSheetWidth(c.page, c.frame), c.width);
        const Vector2d fitted(CSgDrawing::fitSheetWidth(c.page, c.frame), c.frame.y);
        EXPECT_EQ(CSgDrawing::countSheetPages(c.page, fitted), c.pages);
    }
}

// A scheme's frame as drawn may reach any size: its page count stays an int, and a frame that is
// no number counts one page.
TEST(SgSheetPages, FramesBeyondAnIntCountWithinIt)
{
    const Vector2d page(21000, 14850);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double width;
        int pages;
    } cases[] = {{1e300, 2000000000}, {inf, 2000000000}, {nan, 1}, {-1e300, 1}, {-inf, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CSgDrawing::countSheetPages(page, Vector2d(c.width, 14000)), c.pages) << c.width;
}

class SgSheetTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("tvx-sheet-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_doc.newScheme(CSgFiler::kHeating);
        m_doc.insertStorey(0);
        m_doc.insertStrang(0);
    }
    void TearDown() override
    {
        NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
        fs::remove_all(m_folder);
        TradeSchemeFixture::TearDown();
    }

    // A title block of 100 x 40 mm left of and above its base point, with the project
    // attribute, one attribute of the program's own ("TVX_" tags do not count for its size)
    // and the two points of the logo's box; written as the user's own title block.
    void writeTitleBlock(bool withPoints = true, bool empty = false)
    {
        host::db::Database file;
        auto* model = host::db::cast<host::db::BlockTableRecord>(file.modelSpaceId().object());
        if (empty) {
            (void)model->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                Point3d(-10, 60, 0), "", "TVX_INTERN", "intern", 3.0));
            ASSERT_TRUE(
                host::dxf::writeDxfFile(file, m_folder / "Schriftfeld_Handwerker.dxf").ok());
            return;
        }
        const Point3d c[4] = {{-100, 0, 0}, {0, 0, 0}, {0, 40, 0}, {-100, 40, 0}};
        for (int i = 0; i < 4; ++i)
            (void)model->appendEntity(std::make_unique<host::db::Line>(c[i], c[(i + 1) % 4]));
        (void)model->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(-95, 30, 0), "", "PROJEKT", "Projekt", 3.0));
        (void)model->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(-10, 60, 0), "", "TVX_INTERN", "intern", 3.0));
        if (withPoints) {
            (void)model->appendEntity(std::make_unique<host::db::PointEnt>(Point3d(-40, 5, 0)));
            (void)model->appendEntity(std::make_unique<host::db::PointEnt>(Point3d(-10, 35, 0)));
        }
        ASSERT_TRUE(host::dxf::writeDxfFile(file, m_folder / "Schriftfeld_Handwerker.dxf").ok());
    }

    // The drawing prepared, its labels from the test's folder and its scheme in the box.
    CSgDrawing* prepared(const Point3d& low, const Point3d& high)
    {
        CSgDrawing* drawing = m_doc.getDrawing();
        EXPECT_TRUE(drawing->prepare());
        drawing->labelFolder = CString((m_folder.string() + "/").c_str());
        drawing->schemeExtents.extents = host::geom::Extents3d(low, high);
        return drawing;
    }
    void setPage(int width, int height)
    {
        m_store->make_set("FORMAT_BREITE", width, 0);
        m_store->make_set("FORMAT_HOEHE", height, 0);
    }
    // The lines of model space on the frame layer.
    std::vector<Segment> frameLines()
    {
        const CString layer = FrameworkHelpers::GetLayerNameFor("", "@FORMAT", "", false);
        std::vector<Segment> out;
        for (const Segment& s : segments())
            if (!layer.IsEmpty() && s.layer == layer.str())
                out.push_back(s);
        return out;
    }
    bool hasLine(const std::vector<Segment>& list, const Point3d& a, const Point3d& b)
    {
        return std::any_of(list.begin(), list.end(), [&](const Segment& s) {
            return (s.a.isEqualTo(a) && s.b.isEqualTo(b)) || (s.a.isEqualTo(b) && s.b.isEqualTo(a));
        });
    }
    std::vector<ObjectId> dashedLines(const CSgDrawing& drawing)
    {
        std::vector<ObjectId> out;
        for (const ObjectId& id : drawing.lineRecords)
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                out.push_back(id);
        return out;
    }

    fs::path m_folder;
};

TEST_F(SgSheetTest, TheContentOfABlockLeavesOutTheProgramsOwnAttributes)
{
    writeTitleBlock();
    const ObjectId block =
        BlockDefLoad(CString((m_folder / "Schriftfeld_Handwerker.dxf").string().c_str()), "TB");
    ASSERT_FALSE(block.isNull());
    host::geom::Extents3d box;
    ASSERT_TRUE(getBlockContentExtents(block, box));
    // The "TVX_" attribute at y 60 would reach 63; the project attribute lies inside the frame.
    EXPECT_TRUE(box.minPoint().isEqualTo({-100, 0, 0}));
    EXPECT_TRUE(box.maxPoint().isEqualTo({0, 40, 0}));
}

TEST_F(SgSheetTest, AFrameOfTwoPagesWithItsPageLineTitleBlockAndLogo)
{
    writeTitleBlock();
    setPage(420, 297);
    // u = 1: the title block is 5000 x 2000, the margin c 400. A scheme box 29200 wide and
    // 11200 high makes a frame of 30000 x (11200 + 2400 + 400) = 14000: P = (21000, 14850),
    // r = 1, two pages of 21000. The height is stretched to the page: R = 2400 + 425.
    CSgDrawing* drawing = prepared({0, 0, 0}, {29200, 11200, 0});
    drawing->setTitleText("PROJEKT", "Haus\r\nMüller  ");
    drawing->drawSheet(SG::tDrawOptions());

    const Point3d A(29600, -2825, 0);
    const Point3d B(29600 - 42000, -2825 + 14850, 0);
    const std::vector<Segment> frame = frameLines();
    EXPECT_TRUE(hasLine(frame, A, {B.x, A.y, 0}));
    EXPECT_TRUE(hasLine(frame, A, {A.x, B.y, 0}));
    EXPECT_TRUE(hasLine(frame, {A.x, B.y, 0}, B));
    EXPECT_TRUE(hasLine(frame, {B.x, A.y, 0}, B));
    EXPECT_TRUE(drawing->schemeExtents.extents.minPoint().isEqualTo({B.x, A.y, 0}));
    EXPECT_TRUE(drawing->schemeExtents.extents.maxPoint().isEqualTo({A.x, B.y, 0}));

    // One dashed line a page's width right of the frame's left edge, over the frame's height.
    const std::vector<ObjectId> dashed = dashedLines(*drawing);
    ASSERT_EQ(dashed.size(), 1u);
    host::db::ObjectPtr<host::db::Line> line(dashed[0]);
    EXPECT_TRUE(line->start().isEqualTo({B.x + 21000, A.y, 0}));
    EXPECT_TRUE(line->end().isEqualTo({B.x + 21000, B.y, 0}));
    EXPECT_EQ(line->colorIndex(), 7);
    host::db::ObjectPtr<host::db::SymbolTableRecord> type(line->linetypeId());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->name(), "ACAD_ISO02W100");
    EXPECT_EQ(m_doc.settings.sheetValue, 2);

    // The title block in the frame's lower right corner at 1:50, its text on one line.
    host::db::ObjectPtr<host::db::BlockReference> title(drawing->sheetBlock);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->position().isEqualTo(A));
    EXPECT_DOUBLE_EQ(title->scaleFactors().sx, 50);
    host::db::ObjectPtr<host::db::Attribute> project(
        findAttributeByTag(drawing->sheetBlock, "PROJEKT"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->textString(), "Haus Müller");
    EXPECT_TRUE(drawing->getTitleText("PROJEKT").IsEmpty());

    // The logo: the box between the points (-40, 5) and (-10, 35) at 1:50 is 1500 x 1500, less
    // a tenth of its diagonal at each end: 1200 x 1200 from A + (-1850, 400). The 120 x 40
    // picture fills its width: 10 units a pixel, 400 high, centred in the height.
    std::vector<const host::db::RasterImage*> images;
    for (ObjectId id : modelSpace())
        if (auto* image = host::db::cast<host::db::RasterImage>(id.object()))
            images.push_back(image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0]->origin().isEqualTo({A.x - 1850, A.y + 400 + 400, 0}));
    EXPECT_TRUE(images[0]->upperRight().isEqualTo({A.x - 650, A.y + 400 + 800, 0}));
    // Only the logo and the title block's own entities: the points found it and went.
    for (ObjectId id : modelSpace())
        EXPECT_EQ(host::db::cast<host::db::PointEnt>(id.object()), nullptr);
}

TEST_F(SgSheetTest, ANarrowSchemeWithoutPageSizeGetsTheTitleBlocksWidthAndOnePage)
{
    writeTitleBlock(false);
    // FORMAT_BREITE and FORMAT_HOEHE were never set: no page, however the store defaults.
    EXPECT_DOUBLE_EQ(CSgDrawing::getSheetPageSize().x, 0);
    CSgDrawing* drawing = prepared({1000, 1000, 0}, {2000, 3000, 0});
    m_doc.settings.sheetValue = 5;
    drawing->drawSheet(SG::tDrawOptions());
    // E = (5000, 2000); S = (5800, 2000 + 2400 + 400); A = (2400, 1000 - 2400).
    const Point3d A(2400, -1400, 0);
    const std::vector<Segment> frame = frameLines();
    EXPECT_TRUE(hasLine(frame, A, {A.x - 5800, A.y, 0}));
    EXPECT_TRUE(hasLine(frame, A, {A.x, A.y + 4800, 0}));
    EXPECT_TRUE(dashedLines(*drawing).empty());
    EXPECT_EQ(m_doc.settings.sheetValue, 1);
    // Without the title block's points there is no logo.
    for (ObjectId id : modelSpace())
        EXPECT_EQ(host::db::cast<host::db::RasterImage>(id.object()), nullptr);
}

TEST_F(SgSheetTest, PageSizesThatAreMissingOrNotPositiveCountAsNone)
{
    // Only the width given.
    m_store->make_set("FORMAT_BREITE", 420, 0);
    EXPECT_DOUBLE_EQ(CSgDrawing::getSheetPageSize().x, 0);
    struct Case {
        int width;
        int height;
        double x;
    } cases[] = {{420, 297, 420}, {0, 297, 0}, {420, -1, 0}, {INT_MAX, 297, 0}};
    for (const Case& c : cases) {
        setPage(c.width, c.height);
        EXPECT_DOUBLE_EQ(CSgDrawing::getSheetPageSize().x, c.x) << c.width << " " << c.height;
    }
}

TEST_F(SgSheetTest, WithoutMeasurableTitleBlockNothingOfTheSheetIsDrawn)
{
    writeTitleBlock(false, true);
    setPage(420, 297);
    CSgDrawing* drawing = prepared({0, 0, 0}, {29200, 11200, 0});
    m_doc.settings.sheetValue = 3;
    const std::size_t before = modelSpace().size();
    drawing->drawSheet(SG::tDrawOptions());
    EXPECT_EQ(modelSpace().size(), before);
    EXPECT_TRUE(drawing->sheetBlock.isNull());
    EXPECT_EQ(m_doc.settings.sheetValue, 3);
}

// A scheme as wide as a hundred pages of 420 mm at 1:50 gets its frame and page lines; one a
// unit wider, or any size far beyond, gets no sheet at all and a message that names the limit,
// instead of a page line for each of up to two billion pages.
TEST_F(SgSheetTest, AFrameOverMoreThanAHundredPagesIsRefusedWithNothingOfTheSheetDrawn)
{
    writeTitleBlock();
    setPage(420, 297);
    const double inf = std::numeric_limits<double>::infinity();
    // The frame is the scheme's width and the margins (800): a hundred pages of 21000 exactly.
    const double hundredPages = 100 * 21000.0 - 800;
    struct Case {
        double width;
        bool drawn;
    } cases[] = {{hundredPages, true},
                 {hundredPages + 1, false},
                 {1e12, false},
                 {1e300, false},
                 {inf, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width);
        const std::size_t before = modelSpace().size();
        const std::size_t printed = host::editor::editor().commandLine().transcript().size();
        CSgDrawing* drawing = prepared({0, 0, 0}, {c.width, 11200, 0});
        m_doc.settings.sheetValue = 3;
        drawing->drawSheet(SG::tDrawOptions());
        const auto& transcript = host::editor::editor().commandLine().transcript();
        const bool told = std::any_of(
            transcript.begin() + static_cast<long>(printed), transcript.end(),
            [](const std::string& line) {
                return line.find("Der Rahmen des Schemas reicht über mehr als 100 Seiten; das "
                                 "Schema wird ohne Blatt gezeichnet.") != std::string::npos;
            });
        EXPECT_EQ(told, !c.drawn);
        if (c.drawn) {
            EXPECT_EQ(dashedLines(*drawing).size(), 99u);
            EXPECT_EQ(m_doc.settings.sheetValue, 100);
            EXPECT_FALSE(drawing->sheetBlock.isNull());
        } else {
            EXPECT_EQ(modelSpace().size(), before);
            EXPECT_TRUE(dashedLines(*drawing).empty());
            EXPECT_TRUE(drawing->sheetBlock.isNull());
            EXPECT_EQ(m_doc.settings.sheetValue, 3);
        }
        // The next case starts from an empty model space.
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                (void)e->erase();
    }
}

} // namespace

namespace {

// A heating module that names the rigid materials "Stahl <index>" and the flexible ones
// "Verbund <index>".
class MaterialModule : public CQxRnModuleExports {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    CString getMaterialName(int kind, int index) override
    {
        CString name;
        name.Format("%s %d", kind == 1 ? "Stahl" : "Verbund", index);
        return name;
    }
};

class SgSheetSchemeTest : public SgSheetTest {
protected:
    void SetUp() override
    {
        SgSheetTest::SetUp();
        defineSymbol("X_KESSELKomponente_V", 200, 600,
                     {{"VL1", {100, 600, 0}}, {"RL1", {-100, 600, 0}}});
        m_doc.newScheme(CSgFiler::kHeating);
        for (int i = 0; i < 2; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        m_doc.insertStrang(0);
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("X_KESSELKomponente_V");
        SG::tSymbol& radiator = m_doc.getSymbol({1, 0, 1, 0});
        radiator.setBlockName("Radiator");
        radiator.getRadiatorData()->height = 600;
        radiator.getRadiatorData()->length = 1000;
        setRadiatorText(radiator.getRadiatorData()->connectionCode, 5, "CF");
        // The Swiss variants draw the legend and the remarks.
        m_doc.EditionName = "Quelmark";
        setPage(420, 297);
    }
};

} // namespace

TEST_F(SgSheetSchemeTest, AHeatingSchemeIsFramedWithItsLegendAndSurvivesTheFile)
{
    MaterialModule module;
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", &module);
    CSgDrawing* drawing = m_doc.getDrawing();
    drawing->setTitleText("PROJEKT", "Wohnhaus Sonnenweg");
    drawing->setTitleText("BEMERKUNGEN", "Vorlauf 70 Grad\r\nRuecklauf 50 Grad");
    SG::tDrawOptions options;
    // Without its sheet the scheme lies from the layout's origin (2000, 1500) over two storeys
    // of 3000, up to 7500; the boiler's pipes reach 100 below. The shipped strand label, 40 x 11
    // at 1:50 (2000 x 550), stands 100 above the scheme, centred on the strand's two risers
    // (3812.5 and 3912.5): from (3862.5 - 1000, 7600) up to 7600 + 550 = 8150.
    m_doc.settings.DrawSheetFormat = 0;
    ASSERT_TRUE(drawing->Draw(options));
    EXPECT_TRUE(drawing->schemeExtents.extents.minPoint().isEqualTo({2000, 1400, 0}));
    EXPECT_TRUE(drawing->schemeExtents.extents.maxPoint().isEqualTo({6325, 8150, 0}));
    m_doc.settings.DrawSheetFormat = 1;
    ASSERT_TRUE(drawing->Draw(options));

    // The shipped title block is 180 x 55 mm: T = (9000, 2750), c = 400. E = (9000, 6750),
    // R = 3150, S = (9800, 6750 + 3150 + 400 = 10300); remarks (1599.024 wide for 17 letters)
    // and legend keep it below one page of 21000 x 14850, so S.x = 21000, and the height is
    // stretched to the page: R = 3150 + (14850 - 10300) / 2 = 5425.
    const Point3d A(6725, 1400 - 5425, 0);
    const Point3d B(A.x - 21000, A.y + 14850, 0);
    EXPECT_EQ(m_doc.settings.sheetValue, 1);
    EXPECT_TRUE(drawing->lineRecords.empty());
    EXPECT_TRUE(drawing->schemeExtents.extents.minPoint().isEqualTo({B.x, A.y, 0}));
    EXPECT_TRUE(drawing->schemeExtents.extents.maxPoint().isEqualTo({A.x, B.y, 0}));

    const fs::path saved = fs::temp_directory_path() / "tvx_heating_sheet.dxf";
    checkWithIndependentReader("tvx_heating_sheet.dxf");
    std::vector<std::string> warnings;
    auto reread = host::dxf::readDxfFile(saved, &warnings);
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    host::db::Database& file = **reread;

    std::vector<std::pair<Point3d, Point3d>> lines;
    const host::db::RasterImage* logo = nullptr;
    std::map<std::string, std::string> projectTexts;
    const host::db::BlockReference* legend = nullptr;
    const host::db::BlockReference* title = nullptr;
    const host::db::BlockReference* strandLabel = nullptr;
    for (ObjectId id :
         host::db::cast<host::db::BlockTableRecord>(file.modelSpaceId().object())->entityIds()) {
        const host::db::DbObject* o = id.object();
        if (auto* line = host::db::cast<host::db::Line>(o))
            lines.emplace_back(line->start(), line->end());
        else if (auto* image = host::db::cast<host::db::RasterImage>(o))
            logo = image;
        else if (auto* ref = host::db::cast<host::db::BlockReference>(o)) {
            auto* block =
                host::db::cast<host::db::BlockTableRecord>(ref->blockTableRecord().object());
            if (block && block->name().starts_with("*U"))
                legend = ref;
            else if (block && block->name() == "Schriftfeld_Handwerker")
                title = ref;
            else if (block && block->name() == "Heizung_Strang")
                strandLabel = ref;
        }
    }
    auto hasLine = [&](const Point3d& a, const Point3d& b) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return (l.first.isEqualTo(a) && l.second.isEqualTo(b)) ||
                   (l.first.isEqualTo(b) && l.second.isEqualTo(a));
        });
    };
    EXPECT_TRUE(hasLine(A, {B.x, A.y, 0}));
    EXPECT_TRUE(hasLine(A, {A.x, B.y, 0}));
    EXPECT_TRUE(hasLine({A.x, B.y, 0}, B));
    EXPECT_TRUE(hasLine({B.x, A.y, 0}, B));
    // The remarks box left of the title block (from x A.x - 9000, up to A.y + 2750).
    EXPECT_TRUE(hasLine({A.x - 9000 - 1599.024, A.y + 2750, 0}, {A.x - 9000, A.y + 2750, 0}));

    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->position().isEqualTo(A));
    ASSERT_NE(strandLabel, nullptr);
    EXPECT_TRUE(strandLabel->position().isEqualTo({2862.5, 7600, 0}));
    EXPECT_DOUBLE_EQ(strandLabel->scaleFactors().sx, 50);
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->position().isEqualTo({B.x, A.y, 0}));
    EXPECT_DOUBLE_EQ(legend->scaleFactors().sx, 50);
    // The logo's box between the title block's points (-60, 36) and (-2, 53) is 2900 x 850,
    // 2320 x 680 within a tenth of its diagonal: the 120 x 40 picture takes 17 a pixel, 2040
    // wide, centred in the width.
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->origin().isEqualTo({A.x - 2710 + 140, A.y + 1885, 0}));
    EXPECT_TRUE(logo->upperRight().isEqualTo({A.x - 2710 + 140 + 2040, A.y + 1885 + 680, 0}));
    ASSERT_NE(host::db::cast<host::db::RasterImageDef>(logo->imageDefId().object()), nullptr);
}

TEST_F(SgSheetTest, TheLegendListsTheMaterialsOfTheDrawnMedia)
{
    MaterialModule module;
    NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", &module);
    struct TakeBack {
        ~TakeBack() { NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", nullptr); }
    } takeBack;
    m_doc.newScheme(CSgFiler::kSanitary);
    m_doc.insertStorey(0);
    m_doc.insertStrang(0);
    m_doc.getStrangData(0).MaxPipeType = 8;
    m_doc.getSymbol({0, 0, 1, 0}).setBlockName("S_461");
    m_doc.settings.MatIndStarr = 1;
    m_doc.settings.MatIndFlex = 2;
    m_doc.settings.StrangMaterial.UseDefaultMat = 0;
    m_doc.settings.StrangMaterial.MatInd = 3;
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    drawing->assignStrandMedia();
    const ObjectId legend = drawing->createLegendBlock();
    ASSERT_FALSE(legend.isNull());

    std::vector<std::pair<std::string, Point3d>> texts;
    std::vector<std::pair<Point3d, Point3d>> lines;
    host::db::ObjectPtr<host::db::BlockTableRecord> block(legend);
    ASSERT_TRUE(block);
    for (ObjectId id : block->entityIds()) {
        if (auto* text = host::db::cast<host::db::Text>(id.object()))
            texts.emplace_back(text->textString(), text->position());
        else if (auto* line = host::db::cast<host::db::Line>(id.object()))
            lines.emplace_back(line->start(), line->end());
    }
    // Cold water only, no manifold: the rigid default and the strands' own material under the
    // distribution lines (the basement's default material is the rigid one again), and no
    // storey distribution lines.
    const std::vector<std::pair<std::string, Point3d>> expected = {
        {"Legende", {3.5, -5.5, 0}},         {"Brendor-Systeme", {78, -13, 0}},
        {"Verteilleitungen", {3.5, -13, 0}}, {"Kaltwasser", {52, -18, 0}},
        {"Stahl 1", {78, -18, 0}},           {"Stahl 3", {78, -22, 0}},
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].first, expected[i].first);
        EXPECT_TRUE(texts[i].second.isEqualTo(expected[i].second)) << expected[i].first;
    }
    // The sample line at half the text height (2.5), then the frame's top and right edges; the
    // base point is the lower left corner, 2 below the lowest text.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].first.isEqualTo({3.5, -16.75, 0}));
    EXPECT_TRUE(lines[0].second.isEqualTo({48.5, -16.75, 0}));
    EXPECT_TRUE(lines[1].first.isEqualTo({0, 0, 0}));
    EXPECT_TRUE(lines[2].first.isEqualTo(lines[1].second));
    EXPECT_DOUBLE_EQ(lines[2].second.y, block->origin().y);
    EXPECT_DOUBLE_EQ(block->origin().x, 0);
    EXPECT_LT(block->origin().y, -22);
}
