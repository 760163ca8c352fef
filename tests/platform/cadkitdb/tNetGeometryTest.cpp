// Polyface nets: made as meshes, read back, rewritten in place, refused when broken, and the
// extended data written through result-buffer lists.
#include "platform/cadkitdb/tNetGeometry.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// A square and a triangle above it sharing nothing: 7 vertices, a quad and a triangle.
tNetGeometry squareAndTriangle(double z)
{
    // The order of the addVertex calls fixes the numbers the faces use: the square gets 1 to 4 at
    // height z, the triangle 5 to 7 at z + 1.
    tNetGeometry net;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        net.addVertex({x, y, z});
    for (auto [x, y] : {std::pair{0.0, 0.0}, {5.0, 0.0}, {0.0, 5.0}})
        net.addVertex({x, y, z + 1});
    net.addFace(1, 2, -3, 4); // the edge from vertex 3 is hidden
    net.addTriangle(5, 6, 7);
    return net;
}

TEST(tNetGeometry, NumbersFromOneAndGrowsBeyondItsFirstFaces)
{
    tNetGeometry net;
    EXPECT_EQ(net.vertexCount(), 0);
    EXPECT_EQ(net.addVertex({1, 2, 3}), 1);
    EXPECT_EQ(net.vertex(1), Point3d(1, 2, 3));
    // Goes five past kInitialFaces, so the face store has to grow while the returned numbers run
    // on without a gap. A single vertex is enough, as naming vertex 1 three times is accepted
    // here.
    for (int i = 1; i <= tNetGeometry::kInitialFaces + 5; ++i)
        EXPECT_EQ(net.addTriangle(1, 1, 1), i);
    EXPECT_EQ(net.faceCount(), tNetGeometry::kInitialFaces + 5);
    EXPECT_EQ(net.face(2), (tNetGeometry::Face{1, 1, 1, 1})) << "a triangle repeats its first";
    net.clear();
    EXPECT_EQ(net.faceCount(), 0);
    EXPECT_EQ(net.vertexCount(), 0);
}

TEST(tNetGeometry, MeshMadeReadAndRewrittenKeepingItsIdentity)
{
    TestDrawing drawing;
    const tNetGeometry net = squareAndTriangle(0);
    const ObjectId id = makePNet(net, "Waende", 3);
    ASSERT_FALSE(id.isNull());
    {
        // The inner block ends the life of this ObjectPtr before getPNet and modifyPNet work on
        // the same id.
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        ASSERT_TRUE(mesh.ok());
        EXPECT_EQ(mesh->layer(), "Waende") << "the layer is made when missing";
        EXPECT_EQ(mesh->colorIndex(), 3);
        EXPECT_EQ(mesh->numVertices(), 7);
        EXPECT_EQ(mesh->numFaces(), 2);
    }
    tNetGeometry back;
    ASSERT_TRUE(getPNet(id, back));
    EXPECT_EQ(back.vertexCount(), 7);
    // Vertex 6 is the triangle's second point, (5, 0) at z + 1 = 1.
    EXPECT_EQ(back.vertex(6), Point3d(5, 0, 1));
    // The minus sign comes back too, so the hidden edge survives the way through the mesh.
    EXPECT_EQ(back.face(1), (tNetGeometry::Face{1, 2, -3, 4}));
    EXPECT_EQ(back.face(2), (tNetGeometry::Face{5, 6, 7, 5}));

    // Same counts: rewritten in place.
    ASSERT_TRUE(modifyPNet(id, squareAndTriangle(100)));
    // back still holds the first reading. Were the new points appended to it, vertex 1 would
    // remain at (0, 0, 0), so this also shows that getPNet starts afresh.
    ASSERT_TRUE(getPNet(id, back));
    EXPECT_EQ(back.vertex(1), Point3d(0, 0, 100));
    // Other counts: new vertices and faces, the same mesh.
    tNetGeometry smaller;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}})
        smaller.addVertex({x, y, 7});
    smaller.addTriangle(1, 2, 3);
    ASSERT_TRUE(modifyPNet(id, smaller));
    ASSERT_TRUE(getPNet(id, back));
    EXPECT_EQ(back.vertexCount(), 3);
    EXPECT_EQ(back.faceCount(), 1);
    EXPECT_EQ(back.vertex(3), Point3d(0, 1, 7));

    // The rewritten mesh goes through a file as it stands.
    auto reopened = host::dxf::readDxfString(host::dxf::writeDxfString(drawing.database));
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    host::db::setWorkingDatabase(reopened->get());
    // An ObjectId belongs to its own database, while the handle is written to the file. The handle
    // therefore finds the same mesh in the reopened drawing.
    const ObjectId again = (*reopened)->getObjectId(id.handle());
    ASSERT_TRUE(getPNet(again, back));
    EXPECT_EQ(back.vertexCount(), 3);
    EXPECT_EQ(back.faceCount(), 1);
    // reopened is destroyed before drawing at the end of the test, so the working database has to
    // be set back while both still exist.
    host::db::setWorkingDatabase(&drawing.database);
}

TEST(tNetGeometry, UndoBringsTheOldMeshBack)
{
    TestDrawing drawing;
    const ObjectId id = makePNet(squareAndTriangle(0), "", 256);
    ASSERT_FALSE(id.isNull());
    host::db::Database& db = drawing.database;
    // Recording starts after the mesh is made. The group then holds the rewrite alone, and
    // undoLast cannot take away the mesh itself.
    db.setUndoRecording(true);
    db.beginUndoGroup();
    tNetGeometry smaller;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}})
        smaller.addVertex({x, y, 7});
    smaller.addTriangle(1, 2, 3);
    // Going from 7 vertices and 2 faces to 3 and 1 replaces the parts of the mesh, so the undo has
    // to restore more than changed coordinates.
    ASSERT_TRUE(modifyPNet(id, smaller));
    db.endUndoGroup();
    ASSERT_TRUE(db.undoLast());
    tNetGeometry back;
    ASSERT_TRUE(getPNet(id, back));
    EXPECT_EQ(back.vertexCount(), 7);
    EXPECT_EQ(back.faceCount(), 2);
    EXPECT_EQ(back.vertex(6), Point3d(5, 0, 1));
    EXPECT_EQ(back.face(2), (tNetGeometry::Face{5, 6, 7, 5}));
    db.setUndoRecording(false);
}

TEST(tNetGeometry, BrokenNetsAreRefusedAndChangeNothing)
{
    TestDrawing drawing;
    const ObjectId id = makePNet(squareAndTriangle(0), "", 256);
    ASSERT_FALSE(id.isNull());
    // The first two broken nets lie at height 5. A refused rewrite that still moved points would
    // show below, where vertex 1 must be at height 0.
    tNetGeometry outOfRange = squareAndTriangle(5);
    // The net has 7 vertices, so 8 is the first number out of range.
    outOfRange.addFace(1, 2, 8, 1);
    tNetGeometry zeroIndex = squareAndTriangle(5);
    // Numbers start from one, so 0 names no vertex.
    zeroIndex.addFace(1, 0, 2, 1);
    const tNetGeometry empty;
    for (const tNetGeometry* broken :
         std::initializer_list<const tNetGeometry*>{&outOfRange, &zeroIndex, &empty}) {
        EXPECT_TRUE(makePNet(*broken, "", 256).isNull());
        EXPECT_FALSE(modifyPNet(id, *broken));
    }
    tNetGeometry back;
    ASSERT_TRUE(getPNet(id, back));
    EXPECT_EQ(back.vertex(1), Point3d(0, 0, 0));
    // back held 7 vertices until here; a failed read leaves it empty and not with the old net.
    EXPECT_FALSE(getPNet(ObjectId(), back));
    EXPECT_EQ(back.vertexCount(), 0);
}

TEST(XData, SetAndGetThroughResultBufferLists)
{
    TestDrawing drawing;
    const ObjectId id = makePNet(squareAndTriangle(0), "", 256);
    RESBUFCLASS data;
    // Group 1001 names the application that owns the entries after it, 1000 is a string and 1071 a
    // 32-bit integer.
    data.Add(1001, "NICHT_REGISTRIERT");
    data.Add(1000, "x");
    EXPECT_FALSE(XData::SetXData(id, data)) << "the application must be registered";
    ASSERT_TRUE(drawing.database.registerApp("WAND").ok());
    RESBUFCLASS wall;
    wall.Add(1001, "WAND");
    wall.Add(1000, "Kennung");
    wall.Add(1071, 5);
    ASSERT_TRUE(XData::SetXData(id, wall));
    RESBUFCLASS back;
    ASSERT_TRUE(XData::GetXData(id, "WAND", back));
    // The list read back begins with the 1001 entry as well, so it equals the list that was set.
    EXPECT_EQ(back.Items(), wall.Items());
    // back is still full from the reading before, so the empty list afterwards comes from the
    // failed call.
    EXPECT_FALSE(XData::GetXData(id, "ANDERS", back));
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_FALSE(XData::SetXData(ObjectId(), wall));
}

} // namespace
