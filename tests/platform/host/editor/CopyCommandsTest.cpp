// The copy commands on a drawing: copies keep what their originals own (mesh vertices and faces,
// attributes, extended data) and stand where the points put them.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/TypedValue.h"

#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Runs the copying commands as scripts and compares the resulting model space with hand-computed
// positions. The helpers fill the drawing with a mesh or a tagged block reference, run() feeds a
// command with its answers, and all() collects the results by type. Because all() keeps model
// space order, index 0 is the original and later indexes are copies in the order they were made.
// The paste test builds on the clipboard left by its own earlier steps.
class CopyCommands : public HostFixture {
protected:
    // A box mesh 100 x 50 x 200 at the corner, with a record of its own.
    ObjectId addBox(const Point3d& corner)
    {
        ObjectId id = add(std::make_unique<host::db::PolyFaceMesh>());
        ObjectPtr<host::db::PolyFaceMesh> mesh(id, OpenMode::ForWrite);
        // Vertices go in ring by ring, the four at the bottom before the four at the top. Index 0
        // is therefore the corner itself and index 6 the opposite one, at corner + (100, 50, 200),
        // which the tests use to check both ends of the box.
        for (double z : {0.0, 200.0})
            for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 50.0}, {0.0, 50.0}})
                EXPECT_TRUE(mesh->appendVertex(corner + host::geom::Vector3d(x, y, z)));
        // Faces name their vertices by number starting at 1: 1 to 4 is the bottom ring, 5 to 8 the
        // top one.
        EXPECT_TRUE(mesh->appendFace({1, 2, 3, 4}));
        EXPECT_TRUE(mesh->appendFace({5, 6, 7, 8}));
        db().registerApp("TESTAPP");
        EXPECT_TRUE(mesh->setXData(
            {host::db::TypedValue(1001, "TESTAPP"), host::db::TypedValue(1000, "Körper")}));
        return id;
    }

    // A reference of an empty block at the point with one attribute "NR" = "7" on it.
    ObjectId addTaggedReference(const Point3d& at)
    {
        // The block is created once and reused, so a second reference does not add another
        // definition of the same name.
        ObjectId block = db().findBlock("Teil");
        if (block.isNull()) {
            ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(), OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Teil"));
        }
        ObjectId id = add(std::make_unique<host::db::BlockReference>(at, block));
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        EXPECT_TRUE(reference->appendAttribute(
            std::make_unique<host::db::Attribute>(at, std::string("7"), std::string("NR"))));
        return id;
    }

    template <class T> std::vector<ObjectId> all()
    {
        std::vector<ObjectId> out;
        // The typed pointer tests false for an object of another class, which makes it the filter
        // here.
        for (ObjectId id : modelSpace())
            if (ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }
};

TEST_F(CopyCommands, CopyPlacesOneSetPerSecondPointWithVerticesAttributesAndRecords)
{
    addBox(Point3d(0, 0, 0));
    addTaggedReference(Point3d(50, 25, 0));
    // The empty answer after ALL ends the selection and the last one ends the command. With the
    // base at 0,0 each second point is also the displacement, so two points give two copies beside
    // the original.
    EXPECT_EQ(run({"COPY", "ALL", "", "0,0", "1000,0", "0,500", ""}), 0);

    const std::vector<ObjectId> meshes = all<host::db::PolyFaceMesh>();
    const std::vector<ObjectId> references = all<host::db::BlockReference>();
    ASSERT_EQ(meshes.size(), 3u);
    ASSERT_EQ(references.size(), 3u);
    const Point3d corners[] = {{0, 0, 0}, {1000, 0, 0}, {0, 500, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ObjectPtr<host::db::PolyFaceMesh> mesh(meshes[i]);
        const std::vector<Point3d> vertices = mesh->vertexPositions();
        ASSERT_EQ(vertices.size(), 8u);
        EXPECT_TRUE(vertices[0].isEqualTo(corners[i]));
        EXPECT_TRUE(vertices[6].isEqualTo(corners[i] + host::geom::Vector3d(100, 50, 200)));
        EXPECT_EQ(mesh->faces().size(), 2u);
        const host::db::ResultBuffer data = mesh->xData("TESTAPP");
        // The application name comes back as the first value, so the text is at index 1.
        ASSERT_EQ(data.size(), 2u);
        EXPECT_EQ(data[1].asString(), "Körper");

        ObjectPtr<host::db::BlockReference> reference(references[i]);
        EXPECT_TRUE(reference->position().isEqualTo(corners[i] + host::geom::Vector3d(50, 25, 0)));
        ASSERT_EQ(reference->attributeIds().size(), 1u);
        ObjectPtr<host::db::Attribute> tag(reference->attributeIds().front());
        EXPECT_EQ(tag->textString(), "7");
        EXPECT_TRUE(tag->position().isEqualTo(reference->position()));
    }
    // Each second point appends a full set, the objects in the order they were selected.
    const std::vector<ObjectId> order = modelSpace();
    ASSERT_EQ(order.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Two objects were selected, so set i starts at 2 * i with the mesh and the reference
        // after it.
        EXPECT_EQ(order[2 * i], meshes[i]);
        EXPECT_EQ(order[2 * i + 1], references[i]);
    }
}

TEST_F(CopyCommands, MirrorOfAMeshKeepsItsVertices)
{
    addBox(Point3d(100, 0, 0));
    // Answering No keeps the source, which leaves two meshes. The line runs along x = 0, so only
    // the sign of x changes: 100 becomes -100 and the far corner's 200 becomes -200.
    EXPECT_EQ(run({"MIRROR", "ALL", "", "0,0", "0,10", "No"}), 0);
    const std::vector<ObjectId> meshes = all<host::db::PolyFaceMesh>();
    ASSERT_EQ(meshes.size(), 2u);
    const std::vector<Point3d> vertices =
        ObjectPtr<host::db::PolyFaceMesh>(meshes[1])->vertexPositions();
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_TRUE(vertices[0].isEqualTo(Point3d(-100, 0, 0)));
    // Mirrored in the plane upright on the line: the heights stay.
    EXPECT_TRUE(vertices[6].isEqualTo(Point3d(-200, 50, 200)));
}

TEST_F(CopyCommands, PasteClipPlacesTheLowerCornerAtThePointAndNeedsAClipboard)
{
    // An empty clipboard gives a message but does not count as a failed command.
    EXPECT_EQ(run({"PASTECLIP"}), 0);
    EXPECT_TRUE(said("Nothing to paste."));
    EXPECT_TRUE(modelSpace().empty());

    addBox(Point3d(10, 20, 0));
    // The first paste moves the corner from 10,20 to 500,500. COPYBASE then takes both meshes, and
    // pasting at 0,0 shifts them by -110,-70: 10,20 goes to -100,-50 and 500,500 to 390,430.
    EXPECT_EQ(run({"COPYCLIP", "ALL", "", "PASTECLIP", "500,500", "COPYBASE", "110,70", "ALL", "",
                   "PASTECLIP", "0,0"}),
              0);
    const std::vector<ObjectId> meshes = all<host::db::PolyFaceMesh>();
    // COPYCLIP places by the lower corner of the objects, COPYBASE by the point given.
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_TRUE(ObjectPtr<host::db::PolyFaceMesh>(meshes[1])->vertexPositions()[0].isEqualTo(
        Point3d(500, 500, 0)));
    EXPECT_TRUE(ObjectPtr<host::db::PolyFaceMesh>(meshes[2])->vertexPositions()[0].isEqualTo(
        Point3d(-100, -50, 0)));
    EXPECT_TRUE(ObjectPtr<host::db::PolyFaceMesh>(meshes[3])->vertexPositions()[0].isEqualTo(
        Point3d(390, 430, 0)));

    // Another drawing does not know the layers and blocks the copies refer to.
    auto other = host::app::documentManager().newDocument();
    ASSERT_TRUE(other);
    // The new document's database must be the working one, or the next paste would not test a
    // change of drawing.
    ASSERT_EQ(host::db::workingDatabase(), (*other)->database());
    EXPECT_EQ(run({"PASTECLIP"}), 0);
    EXPECT_TRUE(said("The clipboard holds objects of another drawing."));
    host::db::ObjectPtr<host::db::BlockTableRecord> space((*other)->database()->modelSpaceId());
    EXPECT_TRUE(space->entityIds().empty());
}

} // namespace
