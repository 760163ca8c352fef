// Handles, block names, erasing, appending, collecting, layers, line segments and texts.
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tCurve.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using host::db::Database;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

} // namespace

// A handle text is good only while its object lives: the text taken from the line leads back to
// the same id, and to the null id once the line is erased. The lookup therefore has to reject
// erased objects as well as unknown handles.
TEST(DbUtils, HandleTextsLeadBackToLiveObjectsOnly)
{
    TestDrawing w;
    ObjectId line = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0}));
    ASSERT_FALSE(line.isNull());
    CString handle = handleStringFromObjId(line);
    EXPECT_FALSE(handle.IsEmpty());
    EXPECT_EQ(objIdFromHandleString(handle), line);
    EXPECT_EQ(handleStringFromObjId(ObjectId()), "");
    // Each text fails for its own reason: nothing to parse, letters that are not hex digits, the
    // null handle, and well-formed hex that belongs to no object in this small drawing.
    for (const char* bad : {"", "xyz", "0", "FFFFFF"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(objIdFromHandleString(bad).isNull());
    }
    // Success is reported as 0 here, the reverse of the bool results used elsewhere, so the null
    // id further down must give something other than 0.
    EXPECT_EQ(ElementLoeschen(line), 0);
    EXPECT_TRUE(objIdFromHandleString(handle).isNull());
    EXPECT_NE(ElementLoeschen(ObjectId()), 0);
}

// The null id stands between two live ones on purpose: if the loop stopped at the failure, b would
// survive. The check asks for a result other than 0 and does not pin which code comes back.
TEST(DbUtils, ErasingAListErasesWhatItCanAndReportsTheFirstFailure)
{
    TestDrawing w;
    ObjectId a = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0}));
    ObjectId b = ObjektEinfuegen(new host::db::Circle({0, 0, 0}, {0, 0, 1}, 2.0));
    EXPECT_NE(ElementeLoeschen({a, ObjectId(), b}), 0);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    // An empty list counts as success, so callers need not test for one first.
    EXPECT_EQ(ElementeLoeschen({}), 0);
}

// Collecting matches a class together with the classes derived from it, leaves out erased entities
// and returns ids in the order they were appended.
TEST(DbUtils, CollectsModelSpaceEntitiesByClass)
{
    TestDrawing w;
    ObjectId l1 = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0}));
    ObjectId c1 = ObjektEinfuegen(new host::db::Circle({0, 0, 0}, {0, 0, 1}, 2.0));
    ObjectId l2 = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {0, 1, 0}));
    // Erased before the first collection, so l2 has to be missing from both the line list and the
    // entity list.
    ElementLoeschen(l2);
    EXPECT_EQ(CollectObjectsOfClass("AcDbLine"), std::vector<ObjectId>{l1});
    EXPECT_EQ(CollectObjectsOfClass("AcDbCircle"), std::vector<ObjectId>{c1});
    // AcDbEntity is the base class of lines and circles, so both are returned; comparing whole
    // vectors fixes the order as well.
    EXPECT_EQ(CollectObjectsOfClass("AcDbEntity"), (std::vector<ObjectId>{l1, c1}));
    // A block holding no line and a name with no block behind it give the same empty list, so the
    // result does not tell the two cases apart.
    EXPECT_TRUE(CollectObjectsOfClass("AcDbLine", "*Paper_Space").empty());
    EXPECT_TRUE(CollectObjectsOfClass("AcDbLine", "KEIN_BLOCK").empty());
    // The name is found regardless of case, and the record comes back already open for write,
    // staying so while this variable holds it.
    auto space = GetSpaceRecord("*model_space");
    ASSERT_TRUE(space);
    EXPECT_EQ(space->objectId(), w.database.modelSpaceId());
    EXPECT_EQ(space.mode(), host::db::OpenMode::ForWrite);
    EXPECT_FALSE(GetSpaceRecord("KEIN_BLOCK"));
}

// getLayerId serves both as a search and as a maker: the colour argument decides whether a missing
// layer is created. The second half checks how entities are put on layers and what happens when a
// layer is missing or its name is refused.
TEST(DbUtils, LayersAreFoundOrMadeByColour)
{
    TestDrawing w;
    // With 256 or 257 a missing layer stays missing and the null id comes back. Nothing is created
    // on the side, or the second call would find a layer left by the first.
    EXPECT_TRUE(tvxLayerUtil::getLayerId("ROHRE", 256).isNull());
    EXPECT_TRUE(tvxLayerUtil::getLayerId("ROHRE", 257).isNull());
    ObjectId made = tvxLayerUtil::getLayerId("ROHRE", 3);
    ASSERT_FALSE(made.isNull());
    // The layer exists by now, so 256 is enough to find it, and "rohre" matches "ROHRE".
    EXPECT_EQ(tvxLayerUtil::getLayerId("rohre", 256), made);
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(made);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->colorIndex(), 3);
    // Closed by hand so that the utility calls below do not meet a layer record this test still
    // holds open.
    layer.close();
    // Given a layer's id, getLayername returns that layer's own name; given an entity's id, as
    // further down, it returns the name of the layer the entity is on.
    EXPECT_EQ(tvxLayerUtil::getLayername(made), "ROHRE");
    EXPECT_EQ(tvxLayerUtil::addLayer("ROHRE", "Continuous", 25, 5), made); // left as it is
    // '<' is not allowed in a layer name, so no record is made and the null id comes back.
    EXPECT_TRUE(tvxLayerUtil::addLayer("A<B", "", -3, 7).isNull());

    tLineSeg seg({0, 0, 0}, {5, 0, 0});
    ObjectId line = seg.Draw("ROHRE");
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(tvxLayerUtil::getLayername(line), "ROHRE");
    // Draw does not create layers: with "FEHLT" undefined it returns the null id, unlike
    // setLayername below.
    EXPECT_TRUE(tLineSeg({0, 0, 0}, {1, 0, 0}).Draw("FEHLT").isNull());
    // "NEU" has not been defined before this call, so setLayername has to create the layer before
    // it moves the line there.
    EXPECT_TRUE(tvxLayerUtil::setLayername(line, "NEU"));
    EXPECT_EQ(tvxLayerUtil::getLayername(line), "NEU");
    // A refused name must leave the entity where it was, which is why the layer is read again
    // afterwards.
    EXPECT_FALSE(tvxLayerUtil::setLayername(line, "A|B"));
    EXPECT_EQ(tvxLayerUtil::getLayername(line), "NEU");
    EXPECT_FALSE(tvxLayerUtil::setLayername(ObjectId(), "NEU"));
    // A new drawing already has the Continuous linetype, and the search ignores case; MITTE would
    // have to be loaded first.
    EXPECT_FALSE(tvxLineTypeUtil::getTypeId("continuous").isNull());
    EXPECT_TRUE(tvxLineTypeUtil::getTypeId("MITTE").isNull());
}

// tLineSeg works on a copy: Read takes the end points from the entity, SetEdgePoint changes the
// copy, and Write puts it back into the entity that was read.
TEST(tLineSeg, ReadsMovesTheNearerEndAndWritesBack)
{
    TestDrawing w;
    ObjectId id = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {10, 0, 0}));
    tLineSeg seg;
    ASSERT_TRUE(seg.Read(id));
    // edge is the index GetNearestEdge returns: 0 for the start point, 1 for the end point.
    struct Row {
        Point3d pick;
        int edge;
    };
    // The line runs from x = 0 to x = 10. The pick (5,3) is equally far from both ends, and the
    // tie goes to the start; at x = 5.001 the distances are 5.001 and 4.999, so the end wins.
    const Row rows[] = {{{1, 1, 0}, 0}, {{9, -1, 0}, 1}, {{5, 3, 0}, 0}, {{5.001, 0, 0}, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(seg.GetNearestEdge(row.pick), row.edge);
    // The index found is handed straight on: (9,0) is nearer to (10,0), so the end moves to (12,0)
    // and the start stays.
    seg.SetEdgePoint(seg.GetNearestEdge({9, 0, 0}), {12, 0, 0});
    ASSERT_TRUE(seg.Write());
    tLineSeg again;
    // Read through a second object, so the new end must have reached the drawing and not just the
    // copy in seg.
    ASSERT_TRUE(again.Read(id));
    EXPECT_EQ(again.m_end, Point3d(12, 0, 0));
    EXPECT_EQ(again.GetLineSeg3d().length(), 12.0);

    ObjectId circle = ObjektEinfuegen(new host::db::Circle({0, 0, 0}, {0, 0, 1}, 2.0));
    // Read accepts lines and refuses a circle, whereas tCurve reads one.
    EXPECT_FALSE(tLineSeg().Read(circle));
    ElementLoeschen(id);
    // again still refers to the erased line, and Write has to report that instead of claiming
    // success.
    EXPECT_FALSE(again.Write());
}

TEST(DbUtils, CommandAndPointTexts)
{
    EXPECT_EQ(FmtCmd("_MTEXT"), "_MTEXT\n");
    EXPECT_EQ(FmtCmd("KANAL", "Bogen"), "KANAL\nBogen\n");
    // Each text ends in a newline, but an empty argument adds nothing at all. A lone newline would
    // reach the command line as an extra Enter.
    EXPECT_EQ(FmtCmd("KANAL", ""), "KANAL\n");
    // Numbers are written in their short form, without padding zeros, and separated by bare
    // commas: -2 stays "-2", and 1e20 goes over to an exponent.
    EXPECT_EQ(ToString(host::geom::Point2d(1.5, -2)), "1.5,-2");
    EXPECT_EQ(ToString(Point3d(0.1, 1e20, 0)), "0.1,1e+20,0");
}

// Exploding copies a block's contents into the drawing, moved and turned as the reference is. The
// order of the pieces follows the order in which entities were appended to the block.
TEST(DbUtils, BlockDefinitionsAddedAndReferencesExplodedInBlockOrder)
{
    TestDrawing w;
    auto record = new host::db::BlockTableRecord();
    ASSERT_TRUE(record->setName("*U"));
    ObjectId block = BlockDefEinfuegen(record);
    ASSERT_FALSE(block.isNull());
    // "*U" asks for an anonymous block, whose full name the database completes itself; only the
    // part known beforehand is compared.
    EXPECT_EQ(getBlockname(block).Left(2), "*U");
    {
        // The inner scope closes the record before a reference to the block is made and exploded.
        // The line goes in first and the attribute definition second, which the indexes 1 and 2
        // below rely on.
        host::db::ObjectPtr<host::db::BlockTableRecord> rec(block, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(rec->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0))));
        ASSERT_TRUE(rec->appendEntity(
            std::make_unique<host::db::AttributeDefinition>(Point3d(0, 1, 0), "1", "NR", "", 2.5)));
    }
    auto ref = std::make_unique<host::db::BlockReference>(Point3d(10, 0, 0), block);
    ref->setRotation(M_PI / 2);
    // ObjektEinfuegen takes a raw pointer, so the unique_ptr gives up its hold here and the
    // reference is reached through refId from now on.
    ObjectId refId = ObjektEinfuegen(ref.release());
    EXPECT_EQ(getBlockname(refId), getBlockname(block));

    std::vector<ObjectId> ids{ObjectId()}; // pieces are appended behind what the list holds
    // The 1 means success and is no count: two pieces are added, which with the null id already in
    // the list makes three.
    ASSERT_EQ(explodeBlockRef(refId, ids), 1);
    ASSERT_EQ(ids.size(), 3u);
    tLineSeg piece;
    ASSERT_TRUE(piece.Read(ids[1]));
    // The cosine of M_PI / 2 is not exactly zero in double, so the turned coordinates are compared
    // with a tolerance.
    EXPECT_NEAR(piece.m_end.x, 10.0, 1e-12); // (1,0) turned a quarter about (10,0)
    EXPECT_NEAR(piece.m_end.y, 1.0, 1e-12);
    EXPECT_TRUE(host::db::ObjectPtr<host::db::AttributeDefinition>(ids[2]).ok());
    // The reference outlives its explosion; a caller who wants it replaced by the pieces must
    // erase it.
    EXPECT_FALSE(refId.isErased());

    {
        host::db::ObjectPtr<host::db::BlockTableRecord> rec(block, host::db::OpenMode::ForWrite);
        rec->setExplodable(false);
    }
    // Counting model space before and after shows that a refused explosion leaves no stray pieces
    // behind, besides leaving the output list empty.
    std::size_t before = CollectObjectsOfClass("").size();
    std::vector<ObjectId> none;
    EXPECT_EQ(explodeBlockRef(refId, none), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(CollectObjectsOfClass("").size(), before);
    EXPECT_EQ(explodeBlockRef(ObjectId(), none), 0);
}

// An attribute belongs to its reference and holds a position of its own, so the outer reference's
// transformation has to be applied to it as well as to the nested reference that carries it.
TEST(DbUtils, AnExplodedNestedBlockReferenceKeepsItsAttributesPlaced)
{
    TestDrawing w;
    auto inner = new host::db::BlockTableRecord();
    ASSERT_TRUE(inner->setName("INNER"));
    const ObjectId innerBlock = BlockDefEinfuegen(inner);
    auto outer = new host::db::BlockTableRecord();
    ASSERT_TRUE(outer->setName("OUTER"));
    const ObjectId outerBlock = BlockDefEinfuegen(outer);
    ASSERT_FALSE(innerBlock.isNull());
    ASSERT_FALSE(outerBlock.isNull());
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> rec(outerBlock,
                                                            host::db::OpenMode::ForWrite);
        auto nested = rec->appendEntity(
            std::make_unique<host::db::BlockReference>(Point3d(1, 0, 0), innerBlock));
        ASSERT_TRUE(nested);
        // The block record is closed before the reference inside it is opened for write through
        // its own id.
        rec.close();
        host::db::ObjectPtr<host::db::BlockReference> ref(*nested, host::db::OpenMode::ForWrite);
        // The position is given in the outer block's coordinates and not relative to the nested
        // insertion at (1,0). Adding that offset would carry the attribute to (8,2) instead of
        // (8,1).
        ASSERT_TRUE(ref->appendAttribute(
            std::make_unique<host::db::Attribute>(Point3d(1, 2, 0), "", "KW1")));
    }
    auto ref = std::make_unique<host::db::BlockReference>(Point3d(10, 0, 0), outerBlock);
    ref->setRotation(M_PI / 2);
    const ObjectId refId = ObjektEinfuegen(ref.release());

    std::vector<ObjectId> ids;
    ASSERT_EQ(explodeBlockRef(refId, ids), 1);
    // One level is taken apart per call: the nested reference comes out as a reference and is not
    // itself broken up.
    ASSERT_EQ(ids.size(), 1u);
    host::db::ObjectPtr<host::db::BlockReference> copy(ids[0]);
    ASSERT_TRUE(copy);
    const std::vector<ObjectId> attributes = copy->attributeIds();
    ASSERT_EQ(attributes.size(), 1u);
    host::db::ObjectPtr<host::db::Attribute> attribute(attributes[0]);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->tag(), "KW1");
    // (1,2) turned a quarter about the insertion point (10,0).
    EXPECT_TRUE(attribute->position().isEqualTo(Point3d(8, 1, 0)))
        << attribute->position().x << "," << attribute->position().y;
}

// Here the curve is an open polyline with a corner; moving its end must change the last vertex
// alone. A circle shows the limit of Write.
TEST(tCurve, MovesTheEndsOfLinesAndOpenPolylines)
{
    TestDrawing w;
    auto pline = new host::db::LwPolyline();
    pline->appendVertex({{0, 0}, 0.0, 0.0, 0.0});
    pline->appendVertex({{5, 0}, 0.0, 0.0, 0.0});
    pline->appendVertex({{5, 5}, 0.0, 0.0, 0.0});
    ObjectId id = ObjektEinfuegen(pline);
    tCurve curve;
    ASSERT_TRUE(curve.Read(id));
    EXPECT_EQ(curve.m_start, Point3d(0, 0, 0));
    EXPECT_EQ(curve.m_end, Point3d(5, 5, 0));
    // (5,6) is 1 away from the end (5,5) and about 7.8 from the start, so the end is the one
    // moved, to (5,8).
    curve.SetEdgePoint(curve.GetNearestEdge({5, 6, 0}), {5, 8, 0});
    ASSERT_TRUE(curve.Write());
    tCurve again;
    ASSERT_TRUE(again.Read(id));
    EXPECT_EQ(again.m_end, Point3d(5, 8, 0));
    EXPECT_EQ(again.m_start, Point3d(0, 0, 0));

    ObjectId circle = ObjektEinfuegen(new host::db::Circle({0, 0, 0}, {0, 0, 1}, 1.0));
    tCurve round;
    ASSERT_TRUE(round.Read(circle));
    // A circle is a curve and can be read, but it has no free ends to move, so Write refuses it.
    EXPECT_FALSE(round.Write());
}

TEST(DbUtils, LinetypesAreLoadedFromALinFileWhenMissing)
{
    TestDrawing w;
    const win::test::TempDir folder;
    const auto path = folder.path() / "linien.lin";
    {
        // The scope closes the stream, so the text is on disk before loadLinetype opens the file.
        std::ofstream out(path);
        // In a .lin file a line with ';' is a comment, '*' starts a definition with name and
        // description, and the line after it holds the dash lengths, with gaps negative.
        out << ";; Linientypen\n*MITTE,Mitte ____ _ ____\nA,12.7,-2.54,2.54,-2.54\n";
    }
    EXPECT_TRUE(tvxLineTypeUtil::getTypeId("MITTE").isNull());
    ObjectId mitte = tvxLineTypeUtil::loadLinetype("MITTE", path.string().c_str());
    ASSERT_FALSE(mitte.isNull());
    EXPECT_EQ(tvxLineTypeUtil::getTypeId("mitte"), mitte);
    EXPECT_EQ(tvxLineTypeUtil::loadLinetype("MITTE", "gibt/es/nicht.lin"), mitte); // already there
    // A readable file without the wanted name and a file that does not exist both end in the null
    // id.
    EXPECT_TRUE(tvxLineTypeUtil::loadLinetype("MITTE2", path.string().c_str()).isNull());
    EXPECT_TRUE(tvxLineTypeUtil::loadLinetype("MITTE2", "gibt/es/nicht.lin").isNull());
}

// The filters shorten the caller's list in place, keep the order of what remains and return how
// many ids are left.
TEST(DbUtils, ListsAreReducedByBlockNameLayerAndClass)
{
    TestDrawing w;
    // EXPECT is used because ASSERT returns without a value and will not compile in a function
    // that returns an id.
    auto defineBlock = [](const char* name) {
        auto record = new host::db::BlockTableRecord();
        EXPECT_TRUE(record->setName(name));
        return BlockDefEinfuegen(record);
    };
    ObjectId bend =
        ObjektEinfuegen(new host::db::BlockReference({0, 0, 0}, defineBlock("FIT_R90")));
    ObjectId tee = ObjektEinfuegen(new host::db::BlockReference({0, 0, 0}, defineBlock("fit_t")));
    ObjectId box = ObjektEinfuegen(new host::db::BlockReference({0, 0, 0}, defineBlock("DOSE")));
    ObjectId line = ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0}));
    ObjectId steuer = tvxLayerUtil::getLayerId("STEUER", 7);
    {
        // The scope closes the line again before the filters look at its layer.
        host::db::ObjectPtr<host::db::Entity> e(line, host::db::OpenMode::ForWrite);
        e->setLayer(steuer);
    }
    const std::vector<ObjectId> all = {bend, tee, box, line};
    struct Row {
        const char* what;
        std::function<int(std::vector<ObjectId>&)> filter;
        std::vector<ObjectId> kept;
    };
    // In the name filter 0 compares the beginning and 1 the whole name, so "FIT_" with 1 keeps
    // nothing. In the layer filter 1 turns the choice round. The line is no block reference and
    // drops out of the name rows.
    const Row rows[] = {
        {"names beginning FIT_",
         [](auto& v) { return FilterBlockRefsByName(v, "FIT_", 0); },
         {bend, tee}},
        {"names beginning fit_t",
         [](auto& v) { return FilterBlockRefsByName(v, "FIT_T", 0); },
         {tee}},
        {"the whole name", [](auto& v) { return FilterBlockRefsByName(v, "FIT_", 1); }, {}},
        {"on the layer by id", [&](auto& v) { return FilterObjectsByLayer(v, steuer); }, {line}},
        {"off the layer by name",
         [](auto& v) { return FilterObjectsByLayer(v, "steuer", 1); },
         {bend, tee, box}},
        {"lines", [](auto& v) { return FilterObjectsOfClass(v, "AcDbLine"); }, {line}},
        {"any entity",
         [](auto& v) { return FilterObjectsOfClass(v, "AcDbEntity"); },
         {bend, tee, box, line}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a fresh copy, since the filter before it has already shortened its
        // own.
        std::vector<ObjectId> ids = all;
        EXPECT_EQ(row.filter(ids), static_cast<int>(row.kept.size()));
        EXPECT_EQ(ids, row.kept);
    }
}
