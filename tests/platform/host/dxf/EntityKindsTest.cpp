// Each entity kind read from the groups other programs write, and written back the same way.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <numbers>

namespace host::dxf {
namespace {

using namespace host::db;
using geom::Point3d;

// DXF states arc, insert and text angles in degrees and the entities return radians, so the checks
// below name their expected angles as multiples of this: 90 in the file must come back as kKindsPi
// / 2.
constexpr double kKindsPi = std::numbers::pi;

// One line of the table: a label for the trace, the groups to read, and what must hold of the
// entity they make.
struct Row {
    const char* name;
    std::string groups; // the entity after "0 TYPE", one "code\nvalue\n" pair per group
    // Runs twice per row, on the entity first read and on the one read back from the save, so it
    // may rest only on values that survive a save and must not change anything.
    std::function<void(const Entity&)> check;
};

// Wraps the groups in the smallest drawing the rows need: a handle seed of 100, so the hexadecimal
// handles of the rows have to stay below that, and an empty block B (record 50, begin 51, end 52)
// for the inserts to name. The argument must end with a line end, because the closing "0 ENDSEC"
// is appended straight to it.
std::string file(const std::string& entities)
{
    return "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_"
           "RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
           "0\nBLOCK_"
           "RECORD\n5\n50\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\nB\n"
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n51\n330\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockB"
           "egin\n"
           "2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB\n1\n\n0\nENDBLK\n5\n52\n330\n50\n100\nAcDbEntity"
           "\n8\n0\n"
           "100\nAcDbBlockEnd\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

// The VERTEX entities of a polygon mesh, handles from 61 on.
std::string meshVertices(const std::vector<Point3d>& points)
{
    // Each point becomes one VERTEX. Six points take the handles 61 to 66, which leaves 60 for the
    // POLYLINE in front and 6F for the SEQEND behind.
    std::string out;
    int handle = 0x61;
    for (const Point3d& p : points) {
        char hex[16];
        // Handles are hexadecimal text in DXF. Sixteen characters hold an int's eight digits and
        // the closing NUL with room to spare.
        std::snprintf(hex, sizeof hex, "%X", handle++);
        out += std::string("0\nVERTEX\n5\n") + hex +
               "\n8\n0\n100\nAcDbVertex\n100\nAcDbPolygonMeshVertex\n10\n" + std::to_string(p.x) +
               "\n20\n" + std::to_string(p.y) + "\n30\n" + std::to_string(p.z) + "\n70\n64\n";
    }
    return out;
}

// Gives the check a typed reference. A wrong kind is reported with the entity's type name and a
// default-built T is handed out instead, so the check goes on to further failures and no null
// pointer is followed. It has to be EXPECT here, since ASSERT cannot leave a function that returns
// a value.
template <typename T> const T& kindAs(const Entity& e)
{
    const T* t = cast<T>(&e);
    EXPECT_TRUE(t) << e.dxfName();
    static T empty;
    return t ? *t : empty;
}

// Each row goes through the same path: wrapped by file(), read, checked, written, read again,
// checked again, and written once more for comparison with the first save. A field that is read
// well but written badly shows in the second check or in the comparison.
TEST(DxfEntityKinds, ReadFromStandardGroupsAndRoundTrip)
{
    // The tested entity has handle 60 in every row, which the loop relies on; vertices, attributes
    // and the closing SEQEND take handles above it.
    const Row rows[] = {
        {"line",
         "0\nLINE\n5\n60\n100\nAcDbEntity\n8\n0\n62\n1\n100\nAcDbLine\n39\n2\n10\n1\n20\n2\n30\n3\n"
         "11\n4\n21\n5\n31\n6\n",
         [](const Entity& e) {
             // The six different coordinates show a swapped axis or swapped end at once. Thickness
             // (39) stands after the line's own marker, the colour (62) after the common one.
             const auto& l = kindAs<Line>(e);
             EXPECT_EQ(l.start(), Point3d(1, 2, 3));
             EXPECT_EQ(l.end(), Point3d(4, 5, 6));
             EXPECT_EQ(l.thickness(), 2.0);
             EXPECT_EQ(l.colorIndex(), 1);
         }},
        {"arc in degrees",
         "0\nARC\n5\n60\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n5\n100\nAcDbArc\n50\n90\n5"
         "1\n270\n",
         [](const Entity& e) {
             // Centre and radius stand under the circle's marker and the angles under the arc's:
             // 90 and 270 degrees become half pi and one and a half pi.
             const auto& a = kindAs<Arc>(e);
             EXPECT_DOUBLE_EQ(a.startAngle(), kKindsPi / 2);
             EXPECT_DOUBLE_EQ(a.endAngle(), 1.5 * kKindsPi);
             EXPECT_EQ(a.radius(), 5.0);
         }},
        {"ellipse",
         "0\nELLIPSE\n5\n60\n8\n0\n100\nAcDbEllipse\n10\n1\n20\n1\n30\n0\n11\n0\n21\n4\n31\n0\n40\n"
         "0.25\n41\n0\n42\n3.14\n",
         [](const Entity& e) {
             // Codes 11, 21 and 31 are the major axis measured from the centre (1, 1, 0), not a
             // point. The parameters in 41 and 42 are already radians, so 3.14 has to come back
             // unchanged, with no conversion from degrees.
             const auto& el = kindAs<Ellipse>(e);
             EXPECT_EQ(el.majorAxis(), geom::Vector3d(0, 4, 0));
             EXPECT_EQ(el.radiusRatio(), 0.25);
             EXPECT_EQ(el.endParam(), 3.14);
         }},
        {"extruded circle",
         "0\nCIRCLE\n5\n60\n8\n0\n100\nAcDbCircle\n10\n1\n20\n2\n30\n3\n40\n7."
         "5\n210\n0\n220\n0\n230\n-1\n",
         [](const Entity& e) {
             const auto& c = kindAs<Circle>(e);
             EXPECT_EQ(c.radius(), 7.5);
             EXPECT_EQ(c.normal(), geom::Vector3d(0, 0, -1));
             // The file's centre is in the circle's own system, whose x and z run backwards.
             EXPECT_EQ(c.center(), Point3d(-1, 2, -3));
         }},
        {"mirrored insert",
         "0\nINSERT\n5\n60\n8\n0\n100\nAcDbBlockReference\n2\nB\n10\n-500\n20\n0\n30\n0\n50\n90\n21"
         "0\n0\n220\n0\n230\n-1\n",
         [](const Entity& e) {
             // The normal points down, so the file's x of -500 is 500 in the world. The rotation
             // is measured in the insert's own system and stays 90 degrees.
             const auto& r = kindAs<BlockReference>(e);
             EXPECT_EQ(r.position(), Point3d(500, 0, 0));
             EXPECT_DOUBLE_EQ(r.rotation(), kKindsPi / 2);
             EXPECT_EQ(r.normal(), geom::Vector3d(0, 0, -1));
         }},
        {"text on a wall",
         // Normal X: the object axes are world Y, world Z and world X, so (4, 5, 3) is (3, 4, 5).
         "0\nTEXT\n5\n60\n8\n0\n100\nAcDbText\n10\n4\n20\n5\n30\n3\n40\n2.5\n1\nWand\n210\n1\n2"
         "20\n0\n230\n0\n100\nAcDbText\n",
         [](const Entity& e) {
             const auto& t = kindAs<Text>(e);
             EXPECT_EQ(t.position(), Point3d(3, 4, 5));
             EXPECT_EQ(t.normal(), geom::Vector3d(1, 0, 0));
         }},
        {"aligned text",
         "0\nTEXT\n5\n60\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n2.5\n1\nR\\U+"
         "00FCcklauf\n50\n45\n72\n2\n11\n10\n21\n0\n31\n0\n100\nAcDbText\n73\n2\n",
         [](const Entity& e) {
             // The escape \U+00FC is decoded to one character. Code 72 with 2 is right-aligned,
             // and the 73 that gives the vertical mode stands under the second text marker, so
             // both parts have to be read as one text.
             const auto& t = kindAs<Text>(e);
             EXPECT_EQ(t.textString(), "Rücklauf");
             EXPECT_DOUBLE_EQ(t.rotation(), kKindsPi / 4);
             EXPECT_EQ(t.horizontalMode(), TextHorzMode::Right);
             EXPECT_EQ(t.verticalMode(), TextVertMode::Middle);
             EXPECT_EQ(t.alignmentPoint(), Point3d(10, 0, 0));
         }},
        {"mtext in chunks",
         "0\nMTEXT\n5\n60\n8\n0\n100\nAcDbMText\n10\n0\n20\n0\n30\n0\n40\n3\n41\n50\n71\n7\n3\nErst"
         "e \n3\nZweite \n1\nDritte\n",
         [](const Entity& e) {
             // The pieces under code 3 come first and the last one under code 1. They are joined
             // in file order with their trailing blanks, "Erste " + "Zweite " + "Dritte"; trimming
             // a value would run the words together.
             const auto& m = kindAs<MText>(e);
             EXPECT_EQ(m.contents(), "Erste Zweite Dritte");
             EXPECT_EQ(m.attachment(), MText::Attachment::BottomLeft);
             EXPECT_EQ(m.width(), 50.0);
         }},
        {"lwpolyline",
         "0\nLWPOLYLINE\n5\n60\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n1\n43\n0\n10\n0\n20\n0\n42\n1\n"
         "10\n10\n20\n0\n40\n0.5\n41\n1.5\n10\n10\n20\n10\n",
         [](const Entity& e) {
             // Each 10 begins a vertex, and the 42, 40 and 41 after it belong to that vertex: the
             // bulge goes to vertex 0, the widths 0.5 and 1.5 to vertex 1, and vertex 2 has
             // neither.
             const auto& p = kindAs<LwPolyline>(e);
             ASSERT_EQ(p.numVerts(), 3u);
             EXPECT_TRUE(p.isClosed());
             EXPECT_EQ(p.getBulgeAt(0), 1.0);
             EXPECT_EQ(p.vertices()[1].startWidth, 0.5);
             EXPECT_EQ(p.vertices()[1].endWidth, 1.5);
             EXPECT_EQ(p.getPoint2dAt(2), geom::Point2d(10, 10));
         }},
        {"2d polyline with vertices",
         "0\nPOLYLINE\n5\n60\n8\n0\n100\nAcDb2dPolyline\n66\n1\n10\n0\n20\n0\n30\n2\n70\n1\n"
         "0\nVERTEX\n5\n61\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n1\n20\n1\n30\n2\n42\n0."
         "5\n"
         "0\nVERTEX\n5\n62\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n5\n20\n1\n30\n2\n"
         "0\nSEQEND\n5\n63\n8\n0\n",
         [](const Entity& e) {
             // The vertices are objects of their own, reached through their ids. The elevation
             // comes from the polyline's 30, and the SEQEND keeps its handle 63 because the
             // polyline holds its id.
             const auto& p = kindAs<Polyline2d>(e);
             EXPECT_TRUE(p.isClosed());
             EXPECT_EQ(p.elevation(), 2.0);
             ASSERT_EQ(p.vertexIds().size(), 2u);
             EXPECT_EQ(cast<Vertex>(p.vertexIds()[0].object())->bulge(), 0.5);
             EXPECT_EQ(p.sequenceEndId().handle(), Handle(0x63));
         }},
        {"polyface mesh",
         "0\nPOLYLINE\n5\n60\n8\n0\n100\nAcDbPolyFaceMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n71\n"
         "3\n72\n1\n"
         "0\nVERTEX\n5\n61\n8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n10\n0\n20\n0\n30\n0"
         "\n70\n192\n"
         "0\nVERTEX\n5\n62\n8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n10\n1\n20\n0\n30\n0"
         "\n70\n192\n"
         "0\nVERTEX\n5\n64\n8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n10\n0\n20\n1\n30\n0"
         "\n70\n192\n"
         "0\nVERTEX\n5\n65\n8\n0\n100\nAcDbFaceRecord\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n"
         "73\n-3\n"
         "0\nSEQEND\n5\n63\n8\n0\n",
         [](const Entity& e) {
             // The three records with flag 192 are corners and the one with 128 is a face. Its
             // corner numbers count from 1, a negative one marks the edge from that corner as
             // hidden, and the fourth, which the file leaves out, reads as 0 for a triangle.
             const auto& m = kindAs<PolyFaceMesh>(e);
             EXPECT_EQ(m.numVertices(), 3);
             EXPECT_EQ(m.numFaces(), 1);
             ASSERT_EQ(m.faces().size(), 1u);
             EXPECT_EQ(m.faces()[0], (std::array<std::int16_t, 4>{1, 2, -3, 0}));
         }},
        {"polygon mesh of 2 x 3 closed in N",
         "0\nPOLYLINE\n5\n60\n8\n0\n100\nAcDbPolygonMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n48\n71\n"
         "2\n72\n3\n75\n6\n" +
             meshVertices({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {0, 0, 4}, {10, 0, 4}, {5, 8, 4}}) +
             "0\nSEQEND\n5\n6F\n8\n0\n",
         [](const Entity& e) {
             // Flag 48 is 16, a polygon mesh, plus 32, closed in N; closed in M would add 1. The
             // vertices come row by row, so index 5 is the last of the second row.
             const auto& m = kindAs<PolygonMesh>(e);
             EXPECT_EQ(m.mSize(), 2);
             EXPECT_EQ(m.nSize(), 3);
             EXPECT_FALSE(m.isMClosed());
             EXPECT_TRUE(m.isNClosed());
             EXPECT_EQ(m.surfaceType(), 6);
             ASSERT_EQ(m.vertexPositions().size(), 6u);
             EXPECT_EQ(m.vertexPositions()[5], Point3d(5, 8, 4));
             // One row of faces between the two rows, three round the closed direction.
             const auto faces = m.faceCorners();
             // (2 - 1) rows of faces times 3 columns gives 3. The last one closes the ring: its
             // corners are the vertices 2, 0, 3 and 5, going from the last column back to the
             // first.
             ASSERT_EQ(faces.size(), 3u);
             EXPECT_EQ(faces[2], (std::array<Point3d, 4>{Point3d(5, 8, 0), Point3d(0, 0, 0),
                                                         Point3d(0, 0, 4), Point3d(5, 8, 4)}));
         }},
        {"insert with attribute",
         "0\nINSERT\n5\n60\n8\n0\n100\nAcDbBlockReference\n66\n1\n2\nB\n10\n5\n20\n6\n30\n0\n41\n2"
         "\n42\n3\n43\n1\n50\n180\n"
         "0\nATTRIB\n5\n61\n8\n0\n100\nAcDbText\n10\n5\n20\n6\n30\n0\n40\n1\n1\nDN50\n100\nAcDbAttr"
         "ibute\n2\nDN\n70\n1\n"
         "0\nSEQEND\n5\n62\n8\n0\n",
         [](const Entity& e) {
             // Code 2 names the block in the insert and the tag in the attribute, so the reader
             // has to keep the two apart. The ATTRIB and the SEQEND belong to the insert and are
             // reached through it.
             const auto& r = kindAs<BlockReference>(e);
             EXPECT_EQ(r.blockName(), "B");
             EXPECT_EQ(r.scaleFactors(), (geom::Scale3d{2, 3, 1}));
             EXPECT_DOUBLE_EQ(r.rotation(), kKindsPi);
             ASSERT_EQ(r.attributeIds().size(), 1u);
             const auto* a = cast<Attribute>(r.attributeIds()[0].object());
             EXPECT_EQ(a->tag(), "DN");
             EXPECT_EQ(a->textString(), "DN50");
             EXPECT_TRUE(a->isInvisible());
         }},
        {"3dface",
         "0\n3DFACE\n5\n60\n8\n0\n100\nAcDbFace\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n2"
         "2\n1\n32\n1\n13\n1\n23\n1\n33\n1\n70\n2\n",
         [](const Entity& e) {
             // Code 70 is a set of bits, one for each hidden edge: 2 is bit 1, so edge 1 is hidden
             // and edge 0 stays visible.
             const auto& f = kindAs<Face>(e);
             EXPECT_EQ(f.vertexAt(2), Point3d(1, 1, 1));
             EXPECT_FALSE(f.isEdgeVisibleAt(1));
             EXPECT_TRUE(f.isEdgeVisibleAt(0));
         }},
        {"solid hatch",
         "0\nHATCH\n5\n60\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSO"
         "LID\n70\n1\n71\n0\n91\n1\n"
         "92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n97\n0\n75\n1\n76\n1"
         "\n98\n0\n",
         [](const Entity& e) {
             // The 2 in code 92 marks a polyline boundary, 72 with 0 says it has no bulges, and 93
             // gives the count of points that follow as pairs of 10 and 20.
             const auto& h = kindAs<Hatch>(e);
             EXPECT_TRUE(h.isSolidFill());
             ASSERT_EQ(h.loops().size(), 1u);
             EXPECT_TRUE(h.loops()[0].isPolyline());
             EXPECT_EQ(h.loops()[0].vertices.size(), 3u);
             EXPECT_EQ(h.hatchStyle(), 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> warnings;
        auto db = readDxfString(file(row.groups), &warnings);
        ASSERT_TRUE(db.ok()) << db.error().message;
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        const auto* model = cast<BlockTableRecord>((*db)->modelSpaceId().object());
        // One entity, also for the rows with vertices or attributes: those and their SEQEND must
        // not be listed in model space beside their owner.
        ASSERT_EQ(model->entityIds().size(), 1u);
        const auto* entity = cast<Entity>(model->entityIds()[0].object());
        EXPECT_EQ(entity->handle(), Handle(0x60));
        row.check(*entity);
        // Written and read again, the entity is the same: the second save equals the first.
        const std::string once = writeDxfString(**db);
        auto again = readDxfString(once);
        ASSERT_TRUE(again.ok()) << again.error().message;
        row.check(*cast<Entity>(
            cast<BlockTableRecord>((*again)->modelSpaceId().object())->entityIds()[0].object()));
        // Text is compared, not fields, so a change in something no check looks at, such as a
        // handle, an owner or the order of groups, fails as well.
        EXPECT_EQ(writeDxfString(**again), once);
    }
}

} // namespace
} // namespace host::dxf
