// The sheet around a drawn scheme: the title block in the lower right corner, a frame over whole
// pages with dashed page boundaries, the head logo in the title block, the remarks box and, in
// the Swiss variants, the pipe legend in the lower left corner.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector2d;
using host::geom::Vector3d;

namespace {

// The title block's file name in the labels folder.
constexpr const char* kTitleBlock = "Schriftfeld_Handwerker";

// Ownership of the new line passes to ObjektEinfuegen with release(). With a null layer id the
// line keeps its default layer.
ObjectId appendLine(const Point3d& from, const Point3d& to, const ObjectId& layer)
{
    auto line = std::make_unique<host::db::Line>(from, to);
    if (!layer.isNull())
        line->setLayer(layer);
    return ObjektEinfuegen(line.release());
}

// The page's height ratio: a frame higher than the page is printed smaller.
double pageRatio(const Vector2d& page, const Vector2d& frame)
{
    // A frame 600 high on a page 300 high gives 0.5; a lower frame gives 1 and is not enlarged. A
    // page height of 0 would give 0, by which callers divide, so they must rule out an empty page
    // first.
    return frame.y > page.y ? page.y / frame.y : 1.0;
}

} // namespace

// A zero vector means that no usable page size is set; the functions that take a page test for it
// before dividing.
Vector2d CSgDrawing::getSheetPageSize()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return {};
    // A missing size is no size: the store's own default (the largest int) would make a frame
    // of millions of pages.
    const int width = store->getInt("FORMAT_BREITE", 0, 0);
    const int height = store->getInt("FORMAT_HOEHE", 0, 0);
    if (width <= 0 || height <= 0 || width == INT_MAX || height == INT_MAX)
        return {};
    return Vector2d(width, height);
}

// Widens the frame to a whole number of pages at the scale its height forces. For a page of 400 x
// 300 and a frame of 900 x 600 the ratio is 0.5, 1.125 pages round up to 2, and the width becomes
// 2 * 800 = 1600. Without a page size the width stays.
double CSgDrawing::fitSheetWidth(const Vector2d& page, const Vector2d& frame)
{
    if (page.x <= 0 || page.y <= 0)
        return frame.x;
    const double r = pageRatio(page, frame);
    return std::ceil(r * frame.x / page.x) * (page.x / r);
}

int CSgDrawing::countSheetPages(const Vector2d& page, const Vector2d& frame)
{
    if (page.y <= 0 || page.x <= 0)
        return 1;
    const double r = pageRatio(page, frame);
    // A frame fitted to whole pages must not count a page more for the rounding of its width.
    // The frame spans the scheme as drawn and may be any size: a count that is no number is one
    // page, one beyond an int's range as many as an int holds.
    const double pages = std::ceil(r * frame.x / page.x - 1e-9);
    // A frame of 1600 x 600 on a 400 x 300 page gives exactly 2. A width of 0 gives no full page
    // and is raised to 1.
    return pages >= 1.0 ? static_cast<int>(std::min(pages, 2.0e9)) : 1;
}

// Returns a null id when there is no working database, the path is empty or the definition cannot
// be made; the caller then leaves the logo out.
ObjectId CSgDrawing::getRasterImageDef(const CString& path)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || path.IsEmpty())
        return {};
    tvx::Result<ObjectId> def = host::db::imageDefForFile(*db, path.str());
    return def.ok() ? *def : ObjectId();
}

// The logo box is marked in the title block by two point entities, which are reached by exploding
// the inserted block into temporary copies. Returns false if fewer than two points turn up, and
// the corners are then left unset.
bool CSgDrawing::findLogoCorners(Point3d& lower, Point3d& upper)
{
    std::vector<ObjectId> parts;
    if (sheetBlock.isNull() || explodeBlockRef(sheetBlock, parts) == 0)
        return false;
    std::vector<Point3d> points;
    for (const ObjectId& id : parts)
        if (ObjectPtr<host::db::PointEnt> point(id); point && points.size() < 2)
            points.push_back(point->position());
    // The exploded copies only served to find the points.
    for (const ObjectId& id : parts)
        if (ObjectPtr<host::db::Entity> part(id, OpenMode::ForWrite); part)
            (void)part->erase();
    if (points.size() < 2)
        return false;
    // The two points may mark either diagonal in either order, so the corners are put together
    // from the smaller and larger coordinates.
    lower = Point3d(std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y), 0);
    upper = Point3d(std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y), 0);
    return true;
}

// Writes the remarks directly left of the inserted title block, so sheetBlock must be set first. A
// width below one unit or a title block without extents draws nothing.
bool CSgDrawing::drawRemarks(const std::vector<CString>& lines, double width, double widthFactor)
{
    ObjectPtr<host::db::Entity> title(sheetBlock);
    if (!title || width < unit)
        return false;
    auto box = title->getGeomExtents();
    if (!box.ok())
        return false;
    const Point3d low = box->minPoint();
    const Point3d topLeft(low.x - width, box->maxPoint().y, 0);
    title.close();
    const ObjectId layer = FrameworkHelpers::GetLayerId("", "@FORMAT", "", true);
    ObjectId style;
    // The remarks take the text style of the title block's PROJEKT attribute; without that
    // attribute the default style stays.
    if (ObjectPtr<host::db::Attribute> project(findAttributeByTag(sheetBlock, "PROJEKT")); project)
        style = project->textStyle();
    // Each line takes one and a half text heights: with a height of 2 the baselines lie 2, 5 and 8
    // below the start.
    const double height = labelScale.sy;
    Point3d at(topLeft.x + 80 * unit, topLeft.y - 65 * unit, 0);
    for (const CString& line : lines) {
        at.y -= height;
        auto text = std::make_unique<host::db::Text>(at, line.str(), height);
        text->setWidthFactor(widthFactor);
        if (!layer.isNull())
            text->setLayer(layer);
        if (!style.isNull())
            text->setTextStyle(style);
        ObjektEinfuegen(text.release());
        at.y -= height / 2;
    }
    // Only the top and left edges are drawn; on the right the box adjoins the title block.
    appendLine(topLeft, Point3d(low.x, topLeft.y, 0), layer);
    appendLine(topLeft, Point3d(topLeft.x, low.y, 0), layer);
    return true;
}

// Works out the complete frame size first and draws only once the page count is accepted. The
// early returns therefore leave no sheet entities behind, and sheetValue and titleTexts stay
// untouched.
void CSgDrawing::drawSheet(const SG::tDrawOptions& options)
{
    const double c = kSheetMargin * unit;
    Vector2d page = getSheetPageSize();
    // Brings the page into the drawing's scale so that it can be compared with the scheme's
    // extents; a missing size stays zero.
    page = Vector2d(page.x * symbolScale.sx, page.y * symbolScale.sx);

    // Nothing to frame.
    if (schemeExtents.extents.isEmpty())
        return;
    const ObjectId title = BlockDefLoad(getLabelBlockPath(kTitleBlock, true), kTitleBlock);
    host::geom::Extents3d content;
    if (title.isNull() || !getBlockContentExtents(title, content))
        return;
    // The extents come from the block definition and are unscaled, while the block is inserted
    // with symbolScale.
    const Vector2d T((content.maxPoint().x - content.minPoint().x) * symbolScale.sy,
                     (content.maxPoint().y - content.minPoint().y) * symbolScale.sy);
    const Point3d m = schemeExtents.extents.minPoint();
    const Point3d M = schemeExtents.extents.maxPoint();
    const Vector2d E(std::max(M.x - m.x, T.x), M.y - m.y);
    // R is the room below the scheme. With a scheme of 300 x 200, a title block of 180 x 60 and a
    // margin of 10, R is 70 and the frame becomes 320 x 280.
    double R = T.y + c;
    Vector2d S(E.x + 2 * c, E.y + R + c);

    std::vector<CString> remarks;
    double remarksWidth = 0;
    double remarksFactor = 0.8;
    ObjectId legend;
    if (document->useSwissVariants()) {
        // W adds up what stands side by side along the bottom edge: title block, remarks and
        // legend. The frame is widened to it if the scheme is narrower.
        double W = T.x;
        const auto remark = titleTexts.find("BEMERKUNGEN");
        if (remark != titleTexts.end() &&
            measureTextBlock(remark->second, remarks, remarksWidth, remarksFactor))
            W += remarksWidth;
        else
            remarksWidth = 0;
        legend = createLegendBlock();
        host::geom::Extents3d legendBox;
        if (!legend.isNull() && getBlockContentExtents(legend, legendBox)) {
            const Vector2d L((legendBox.maxPoint().x - legendBox.minPoint().x) * symbolScale.sy,
                             (legendBox.maxPoint().y - legendBox.minPoint().y) * symbolScale.sy);
            W += L.x;
            // A legend higher than the title block needs more room below the scheme, so the frame
            // height is worked out again from the new R.
            R = std::max(R, L.y);
            S.y = E.y + R + c;
        }
        S.x = std::max(S.x, W);
    }
    if (options.wholeFormatWidth && page.x > 0 && page.y > 0)
        S.x = fitSheetWidth(page, S);
    // Raising the height after the width was fitted is harmless to the fit: it happens only while
    // the frame is lower than the page, where the page ratio is 1 before and after.
    if (options.fitSheetHeight && page.y > S.y) {
        // Half of the spare height goes below the scheme and the rest stays above it, which shifts
        // the scheme towards the middle.
        R += (page.y - S.y) / 2;
        S.y = page.y;
    }
    // Refused before anything of the sheet is drawn: the page count stays as it was.
    if (countSheetPages(page, S) > kMaxSheetPages) {
        // The legend's block definition already exists at this point and would stay in the drawing
        // without an insert.
        if (!legend.isNull())
            if (ObjectPtr<host::db::BlockTableRecord> record(legend, OpenMode::ForWrite); record)
                (void)record->erase();
        CString text;
        text.Format(plantools::app::translate("Der Rahmen des Schemas reicht über mehr als %d "
                                              "Seiten; das Schema wird ohne Blatt gezeichnet.")
                        .GetString(),
                    kMaxSheetPages);
        host::editor::acutPrintf("\n%s\n", text.GetString());
        return;
    }

    // A is the lower right corner, one margin right of the scheme. The frame grows from here to
    // the left, so extra width from page fitting lies on the left side.
    const Point3d A(M.x + c, m.y - R, 0);
    const ObjectId layer = FrameworkHelpers::GetLayerId("", "@FORMAT", "", true);
    const CString layerName = layerNameOf(layer);
    sheetBlock = TarvexInsert(title, A, 0.0, symbolScale, Vector3d::kZAxis, layerName);

    const Point3d B(A.x - S.x, A.y + S.y, 0);
    appendLine(A, Point3d(B.x, A.y, 0), layer);
    appendLine(A, Point3d(A.x, B.y, 0), layer);
    appendLine(Point3d(A.x, B.y, 0), B, layer);
    appendLine(Point3d(B.x, A.y, 0), B, layer);
    // The extents now take in the whole frame; the page boundaries below are measured from them.
    schemeExtents.extents.addPoint(A);
    schemeExtents.extents.addPoint(B);

    Point3d lower;
    Point3d upper;
    if (findLogoCorners(lower, upper)) {
        const CString logoPath = basekit::CLocalizer::GetLocalizedFileEx(
            schemeDataFolder(DllModule::eStdData) + "PrintLayouts/HeadLogo.bmp");
        const ObjectId def = getRasterImageDef(logoPath);
        auto image = std::make_unique<host::db::RasterImage>();
        // The definition has to be set before imageSize is read further down. If it fails, the
        // image is not inserted and its pointer frees it.
        if (!def.isNull() && image->setImageDefId(def)) {
            if (!layer.isNull())
                image->setLayer(layer);
            // Taking a tenth of the diagonal off at both corners leaves the logo the middle 80
            // percent of the box.
            const Vector3d diagonal = (upper - lower) / 10.0;
            lower += diagonal;
            upper -= diagonal;
            const Vector2d pixels(image->imageSize().x, image->imageSize().y);
            const double boxWidth = upper.x - lower.x;
            const double boxHeight = upper.y - lower.y;
            // The smaller factor keeps the proportions and fits both directions. A 200 x 50 pixel
            // image in an 80 x 40 box gets 0.4, becomes 80 x 20 and is centred with 10 free above
            // and below.
            const double scale = std::min(boxWidth / pixels.x, boxHeight / pixels.y);
            const Point3d origin(lower.x + (boxWidth - scale * pixels.x) / 2,
                                 lower.y + (boxHeight - scale * pixels.y) / 2, 0);
            if (scale > 0 &&
                image->setOrientation(origin, Vector3d(scale, 0, 0), Vector3d(0, scale, 0)))
                ObjektEinfuegen(image.release());
        }
    }

    if (remarksWidth > 0)
        drawRemarks(remarks, remarksWidth, remarksFactor);

    // Line breaks become blanks, since the texts go into attributes of the title block. The
    // remarks were split into their own lines earlier, so this does not affect them.
    for (const auto& [tag, value] : titleTexts) {
        CString text = value;
        text.Replace("\r\n", " ");
        text.TrimRight();
        setAttributeText(sheetBlock, tag.str(), text.str());
    }
    // The texts are used up by this sheet; they must be filled again before the next one is drawn.
    titleTexts.clear();

    if (!legend.isNull())
        TarvexInsert(legend, Point3d(B.x, A.y, 0), 0.0, symbolScale, Vector3d::kZAxis, layerName);

    const int pages = countSheetPages(page, S);
    if (pages > 1) {
        const double r = pageRatio(page, S);
        const CString linFile = basekit::CLocalizer::GetLocalizedFileEx(
            schemeDataFolder(DllModule::eStdData) + "acadiso.lin");
        const ObjectId dashed = tvxLineTypeUtil::loadLinetype("ACAD_ISO02W100", linFile);
        const Point3d low = schemeExtents.extents.minPoint();
        const Point3d high = schemeExtents.extents.maxPoint();
        for (int i = 1; i < pages; ++i) {
            // Boundaries stand only between pages. With a page width of 400 and a ratio of 0.5 the
            // first lies 800 from the left edge, and two pages need just this one.
            const double x = low.x + i * page.x / r;
            auto line =
                std::make_unique<host::db::Line>(Point3d(x, low.y, 0), Point3d(x, high.y, 0));
            (void)line->setColorIndex(7);
            if (!dashed.isNull())
                line->setLinetype(dashed);
            (void)line->setLineWeight(host::db::kLineWeightByLayer);
            if (!layer.isNull())
                line->setLayer(layer);
            // The ids are kept so that eraseHelperLines can remove the page boundaries and bring
            // them back.
            const ObjectId id = ObjektEinfuegen(line.release());
            if (!id.isNull())
                lineRecords.push_back(id);
        }
    }
    document->settings.sheetValue = pages;
}
