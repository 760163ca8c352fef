// Aligned dimensions: the entity and its geometry block as made, the cases that make none, and a
// saved drawing whose dimensions another reader measures as written.
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Builds aligned dimensions through TarvexDim::FromAlignedDim and checks what comes out, both in
// the drawing and after a trip through a DXF file. Each test starts from an empty Database with
// one line in model space, which is handed over as the wall, and a CTvxAlignedDim filled by the
// record helper. A successful call yields a DIMENSION entity plus a block holding its drawn parts,
// so the tests read the entity with readAlignedDim and look the block up by name. The last test
// also has Python's ezdxf measure the saved file, so the writer is not judged only by its own
// reader.
ObjectId addLine(host::db::Database& db)
{
    ObjectPtr<host::db::BlockTableRecord> model(db.modelSpaceId(), host::db::OpenMode::ForWrite);
    return *model->appendEntity(std::make_unique<host::db::Line>(Point3d(), Point3d(1, 0, 0)));
}

// Sets only the points, the offset and the text. The place and index in the chain keep their
// defaults, so a test that depends on them must assign them afterwards.
CTvxAlignedDim record(const Point3d& a, const Point3d& b, const Vector3d& offset, const char* text)
{
    CTvxAlignedDim dim;
    dim.first = a;
    dim.second = b;
    dim.offsetDirection = offset;
    dim.text = text;
    return dim;
}

} // namespace

TEST(TarvexDim, AnAlignedDimensionStandsItsRowsOffWithItsLookInItsOwnBlock)
{
    host::db::Database db;
    const ObjectId wall = addLine(db);
    const TarvexDim::Sizes sizes{100.0, 400.0};
    const ObjectId id = TarvexDim::FromAlignedDim(
        record(Point3d(0, 0, 0), Point3d(1200, 0, 0), Vector3d(0, -1, 0), "1200"), wall, ObjectId(),
        2, Vector3d::kZAxis, sizes);
    ASSERT_FALSE(id.isNull());
    ObjectPtr<host::db::Entity> dim(id);
    ASSERT_TRUE(dim.ok());
    EXPECT_STREQ(dim->dxfName(), "DIMENSION");
    // The dimension lands in the same space as the wall, although no database is passed in.
    EXPECT_EQ(dim->ownerId(), db.modelSpaceId());
    const auto data = TarvexDim::readAlignedDim(*dim);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->first.isEqualTo(Point3d(0, 0, 0)));
    EXPECT_TRUE(data->second.isEqualTo(Point3d(1200, 0, 0)));
    // Row 2: two row spacings off towards -Y.
    EXPECT_TRUE(data->linePoint.isEqualTo(Point3d(1200, -800, 0)));
    EXPECT_EQ(data->text, "1200");
    EXPECT_EQ(data->block, "*D1");

    // Two extension lines, the dimension line, two ticks and the text, upright from above.
    ObjectPtr<host::db::BlockTableRecord> block(db.findBlock("*D1"));
    ASSERT_TRUE(block.ok());
    // The order of the parts matters here: index 2 must be the dimension line and index 5 the
    // text.
    const auto parts = block->entityIds();
    ASSERT_EQ(parts.size(), 6u);
    ObjectPtr<host::db::Line> line(parts[2]);
    ASSERT_TRUE(line.ok());
    EXPECT_TRUE(line->start().isEqualTo(Point3d(0, -800, 0)));
    EXPECT_TRUE(line->end().isEqualTo(Point3d(1200, -800, 0)));
    ObjectPtr<host::db::MText> text(parts[5]);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->contents(), "1200");
    EXPECT_TRUE(text->normal().isEqualTo(Vector3d::kZAxis));
    EXPECT_TRUE(text->direction().isEqualTo(Vector3d::kXAxis));
    // The text is centred at 1200 / 2 = 600 and sits 80 beyond the line at -800, on the side away
    // from the measured points.
    EXPECT_TRUE(text->location().isEqualTo(Point3d(600, -880, 0)));
}

TEST(TarvexDim, ATextTooWideForItsExtensionLinesGoesBesideThemOrOffTheLineByItsPlaceInTheChain)
{
    // Texts 100 high on row 1 (the line at y -400): "20" takes 2 x 70 along the line and a
    // quarter of the height either side, 190 in all.
    using Place = CTvxAlignedDim::ChainPlace;
    // The length decides whether the text fits. If it does not, place chooses the side, and index
    // matters for places inside the chain.
    struct Case {
        double length;
        Place place;
        int index;
        Point3d text;
    };
    // At length 20 the outer cases put the text centre 120 beyond an end point: 0 - 120 = -120 and
    // 20 + 120 = 140. Inside a chain there are neighbours on both sides, so the text stays at the
    // middle, x = 10, and the neighbouring indexes 2 and 3 go to opposite sides of the line.
    const Case cases[] = {
        {200, Place::Inside, 1, Point3d(100, -480, 0)}, // fits: centred above the line
        {20, Place::First, 0, Point3d(-120, -480, 0)},  // beyond the first point
        {20, Place::Last, 5, Point3d(140, -480, 0)},    // beyond the second point
        {20, Place::Single, 0, Point3d(140, -480, 0)},
        {20, Place::Inside, 2, Point3d(10, -590, 0)}, // off the line, on its far side
        {20, Place::Inside, 3, Point3d(10, -320, 0)}, // on its near side
    };
    for (const Case& c : cases) {
        // A new drawing for each case keeps the block name at *D1.
        host::db::Database db;
        const ObjectId wall = addLine(db);
        CTvxAlignedDim dim =
            record(Point3d(0, 0, 0), Point3d(c.length, 0, 0), Vector3d(0, -1, 0), "20");
        dim.place = c.place;
        dim.index = c.index;
        const ObjectId id = TarvexDim::FromAlignedDim(dim, wall, ObjectId(), 1, Vector3d::kZAxis,
                                                      TarvexDim::Sizes{100.0, 400.0});
        ASSERT_FALSE(id.isNull());
        ObjectPtr<host::db::BlockTableRecord> block(db.findBlock("*D1"));
        ASSERT_TRUE(block.ok());
        const auto parts = block->entityIds();
        ObjectPtr<host::db::MText> text(parts.back());
        ASSERT_TRUE(text.ok());
        EXPECT_TRUE(text->location().isEqualTo(c.text))
            << c.length << " " << c.index << ": " << text->location().x << ","
            << text->location().y;
    }
}

TEST(TarvexDim, CoincidentPointsOrAnOffsetAlongThemMakeNoDimension)
{
    host::db::Database db;
    const ObjectId wall = addLine(db);
    struct Case {
        Point3d a, b;
        Vector3d offset;
    };
    // Coincident points give no direction to measure along. A zero offset, or one parallel to the
    // measured X direction such as (-3, 0, 0), gives no side to put the line on.
    for (const Case& c : {Case{Point3d(5, 5, 0), Point3d(5, 5, 0), Vector3d(0, 1, 0)},
                          Case{Point3d(0, 0, 0), Point3d(100, 0, 0), Vector3d(0, 0, 0)},
                          Case{Point3d(0, 0, 0), Point3d(100, 0, 0), Vector3d(-3, 0, 0)}})
        EXPECT_TRUE(TarvexDim::FromAlignedDim(record(c.a, c.b, c.offset, "x"), wall, ObjectId(), 1,
                                              Vector3d::kZAxis, {})
                        .isNull());
    // A refused dimension must not leave an orphaned block behind either.
    EXPECT_TRUE(db.findBlock("*D1").isNull());
}

TEST(TarvexDim, SavedDimensionsAreMeasuredAsWrittenByAnotherReader)
{
    host::db::Database db;
    const ObjectId wall = addLine(db);
    // One along the floor seen from above, one up a wall seen from its front (-Y).
    ASSERT_FALSE(TarvexDim::FromAlignedDim(
                     record(Point3d(0, 0, 0), Point3d(1200, 0, 0), Vector3d(0, -1, 0), "1200"),
                     wall, ObjectId(), 1, Vector3d::kZAxis, {})
                     .isNull());
    ASSERT_FALSE(TarvexDim::FromAlignedDim(
                     record(Point3d(0, 0, 0), Point3d(0, 0, 1150), Vector3d(-1, 0, 0), "1150"),
                     wall, ObjectId(), 1, Vector3d(0, -1, 0), {})
                     .isNull());
    win::test::TempDir dir;
    // The Python run below reads this file again, so the temporary directory has to live until the
    // end of the test.
    const auto path = dir.path() / "masse.dxf";
    auto reopened = host::dxf::test::saveAndReopen(db, path);
    ASSERT_NE(reopened, nullptr);
    int dims = 0;
    ObjectPtr<host::db::BlockTableRecord> model(reopened->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<host::db::Entity> e(id); e.ok())
            if (const auto data = TarvexDim::readAlignedDim(*e)) {
                ++dims;
                EXPECT_FALSE(reopened->findBlock(data->block).isNull()) << data->block;
            }
    EXPECT_EQ(dims, 2);
    // The snippet takes the longest line in each block as the dimension line. That works because
    // the measured lengths, 1200 and 1150, exceed the extension lines and ticks.
    const tvxtest::PythonRun measured = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for d in doc.modelspace().query('DIMENSION'):\n"
        "    block = doc.blocks.get(d.dxf.geometry)\n"
        "    line = max(block.query('LINE'), key=lambda l: l.dxf.start.distance(l.dxf.end))\n"
        "    print(d.dxf.text, round(line.dxf.start.distance(line.dxf.end)), d.dxf.geometry,"
        " len(block))\n",
        std::vector<std::string>{path.string()});
    ASSERT_EQ(measured.exitCode, 0) << "the independent reader could not run";
    // Its text, the dimension line in its block, which holds all six parts.
    EXPECT_EQ(measured.output, "1200 1200 *D1 6\n1150 1150 *D2 6\n");
}
