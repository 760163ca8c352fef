// Tests of the built-in commands on a drawing: each checked against the geometry worked out by
// hand.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/app/Application.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace host::editor;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {
// Drives the editor's built-in commands with scripted input and compares the resulting model space
// with geometry calculated by hand. A test puts entities into the drawing, hands a script to
// run(), which returns how many commands failed, and reads the result back through ObjectPtr. The
// drawing, its variables and the transcript last for the whole test, so a later run() continues
// from the state the earlier one left, and said() searches what was printed since the host
// started. An empty script line is a bare Enter: it ends a selection or a list of points, or takes
// a prompt's default. kTol absorbs the rounding of computed coordinates.
const Tol kTol(1e-9, 1e-9);

// Ids that do not open as a Line are skipped, and the others keep their model-space order, so
// indexes into the result count lines and not entities. The points are copied out, so the result
// still shows the old state after a later command edits the lines.
std::vector<std::pair<Point3d, Point3d>> linesOf(HostFixture& f, const std::vector<ObjectId>& ids)
{
    (void)f;
    std::vector<std::pair<Point3d, Point3d>> out;
    for (ObjectId id : ids)
        if (ObjectPtr<host::db::Line> l(id); l)
            out.emplace_back(l->start(), l->end());
    return out;
}
} // namespace

// Adds nothing but the suite name: set-up and helpers come from HostFixture, so every test here
// starts with a fresh host and a new drawing.
class HostCommands : public HostFixture {};

// Covers both ways of giving the points. For the line the pick at 3,0 is also the first break
// point; for the circle "F" asks for the first point anew, so the pick at 5,20 only selects.
TEST_F(HostCommands, BreakTakesOutThePartBetweenThePoints)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    add(std::make_unique<host::db::Circle>(Point3d(0, 20, 0), Vector3d::kZAxis, 5.0));
    EXPECT_EQ(run({"BREAK", "3,0", "7,0", "BREAK", "5,20", "F", "0,25", "-5,20"}), 0);
    // The circle's remains are an arc, which linesOf leaves out, so exactly the two pieces of the
    // line are counted.
    auto lines = linesOf(*this, modelSpace());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].first.isEqualTo(Point3d(0, 0, 0), kTol) &&
                lines[0].second.isEqualTo(Point3d(3, 0, 0), kTol));
    EXPECT_TRUE(lines[1].first.isEqualTo(Point3d(7, 0, 0), kTol) &&
                lines[1].second.isEqualTo(Point3d(10, 0, 0), kTol));
    // From 90° counter-clockwise to 180° is gone: the arc runs from 180° round to 90°.
    ObjectPtr<host::db::Arc> arc(modelSpace().back());
    ASSERT_TRUE(arc);
    // Angles are in radians. The end is smaller than the start because the arc passes through
    // angle 0: from 180° over 360° to 90° it sweeps 270°.
    EXPECT_NEAR(arc->startAngle(), M_PI, 1e-9);
    EXPECT_NEAR(arc->endAngle(), M_PI / 2, 1e-9);
}

// Both lines point at the origin but stop one unit short of it, so the corner is where their
// extensions meet, and the commands have to move the near ends.
TEST_F(HostCommands, ChamferAndFilletCutTheCorner)
{
    // One case: the variable to set with its value, where the near ends of the two lines must
    // land, and whether a third entity must join them.
    struct Row {
        const char* command;
        const char* var;
        const char* value;
        Point3d endA;
        Point3d endB;
        bool joint;
    };
    // A chamfer distance of 2 puts the ends 2 from the corner. At a right angle a fillet touches
    // each line at its radius from the corner, here 3. Radius 0 brings both lines to the corner
    // itself and adds no arc.
    const Row rows[] = {
        {"CHAMFER", "CHAMFERA", "2", {2, 0, 0}, {0, 2, 0}, true},
        {"FILLET", "FILLETRAD", "3", {3, 0, 0}, {0, 3, 0}, true},
        {"FILLET", "FILLETRAD", "0", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + row.value);
        // Clears the row before, so that the picks at 5,0 and 0,5 can only hit this row's lines
        // and the count below starts from nothing. modelSpace() returns a copy of the ids, so
        // erasing does not disturb the loop.
        for (ObjectId id : modelSpace())
            ObjectPtr<host::db::Entity>(id, host::db::OpenMode::ForWrite)->erase();
        // The near end is the end point of a but the start point of b, so the commands must work
        // out which end to move from the geometry, not from the drawing direction.
        ObjectId a = add(std::make_unique<host::db::Line>(Point3d(10, 0, 0), Point3d(1, 0, 0)));
        ObjectId b = add(std::make_unique<host::db::Line>(Point3d(0, 1, 0), Point3d(0, 10, 0)));
        // Both chamfer distances get the same value, giving a symmetric cut; the ends expected of
        // the FILLET rows depend on FILLETRAD alone.
        ASSERT_EQ(run({row.var, row.value, "CHAMFERB", row.value, row.command, "5,0", "0,5"}), 0);
        // Read through the ids from before the command: the lines must be edited in place, not
        // replaced by new ones.
        EXPECT_TRUE(ObjectPtr<host::db::Line>(a)->end().isEqualTo(row.endA, kTol));
        EXPECT_TRUE(ObjectPtr<host::db::Line>(b)->start().isEqualTo(row.endB, kTol));
        EXPECT_EQ(modelSpace().size(), row.joint ? 3u : 2u);
        if (std::string(row.command) == "FILLET" && row.joint) {
            ObjectPtr<host::db::Arc> arc(modelSpace().back());
            ASSERT_TRUE(arc);
            // The centre lies one radius from both axes, hence 3,3.
            EXPECT_TRUE(arc->center().isEqualTo(Point3d(3, 3, 0), kTol));
            EXPECT_NEAR(arc->radius(), 3.0, 1e-9);
        }
    }
    // Works on the lines the last row left, which run from the corner to 10. A radius of 20 would
    // touch them 20 from the corner, beyond their far ends, so the command has to fail.
    EXPECT_EQ(run({"FILLETRAD", "20", "FILLET", "5,0", "0,5"}), 1);
    EXPECT_TRUE(said("Radius is too large."));
}

TEST_F(HostCommands, MirrorCopiesOrMovesAndExplodeSplitsPolylines)
{
    ObjectId l = add(std::make_unique<host::db::Line>(Point3d(1, 1, 0), Point3d(3, 1, 0)));
    // The axis from 0,0 to 0,10 is the line x = 0, so x changes sign: 1 becomes -1 and 3 becomes
    // -3. "No" keeps the source, and the mirrored copy comes after it.
    EXPECT_EQ(run({"MIRROR", "2,1", "", "0,0", "0,10", "No"}), 0);
    auto lines = linesOf(*this, modelSpace());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].first.isEqualTo(Point3d(-1, 1, 0), kTol));
    EXPECT_TRUE(lines[1].second.isEqualTo(Point3d(-3, 1, 0), kTol));
    // Now the axis is y = 0 and the source is not to be kept. The original id must still open and
    // show the mirrored start, so the object itself is moved and not copied and erased.
    EXPECT_EQ(run({"MIRROR", "2,1", "", "0,0", "10,0", "Yes"}), 0);
    EXPECT_TRUE(ObjectPtr<host::db::Line>(l)->start().isEqualTo(Point3d(1, -1, 0), kTol));

    // "L" selects the polyline just drawn. Its three vertices give two segments, which follow the
    // two lines already there.
    EXPECT_EQ(run({"PLINE", "0,10", "10,10", "10,20", "", "EXPLODE", "L", ""}), 0);
    auto after = linesOf(*this, modelSpace());
    // A polyline left unexploded would not be counted by linesOf, and the count would stay at 2.
    ASSERT_EQ(after.size(), 4u);
    // Compared without a tolerance: the segments must take over the polyline's vertices unchanged.
    EXPECT_EQ(after[2], std::make_pair(Point3d(0, 10, 0), Point3d(10, 10, 0)));
    EXPECT_EQ(after[3], std::make_pair(Point3d(10, 10, 0), Point3d(10, 20, 0)));
}

// A block holding a mesh and a line, exploded: the mesh comes out with its vertices and faces,
// placed by the reference (moved by 100,200,300), beside the line.
TEST_F(HostCommands, ExplodeKeepsTheVerticesOfABlocksMesh)
{
    const ObjectId block = tvxtest::addNestedBlock(db(), "KOERPER");
    // The line goes in before the mesh. EXPLODE keeps the order of the block's entities, which is
    // why after[0] is the line and after[1] the mesh further down.
    ASSERT_TRUE(tvxtest::appendTo(
        block, std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0))));
    // Appended empty and filled afterwards through its id, so the vertices are added to a mesh
    // that already belongs to the database.
    ASSERT_TRUE(tvxtest::appendTo(block, std::make_unique<host::db::PolyFaceMesh>()));
    {
        // The scope closes the record and the mesh before EXPLODE has to open them. back() is the
        // mesh because it was appended last.
        ObjectPtr<host::db::BlockTableRecord> record(block);
        ObjectPtr<host::db::PolyFaceMesh> mesh(record->entityIds().back(),
                                               host::db::OpenMode::ForWrite);
        ASSERT_TRUE(mesh);
        for (const Point3d& p : {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 0, 5)})
            ASSERT_TRUE(mesh->appendVertex(p).ok());
        // Face entries are vertex numbers counted from 1; the 0 in fourth place marks a triangle.
        ASSERT_TRUE(mesh->appendFace({1, 2, 3, 0}).ok());
    }
    add(std::make_unique<host::db::BlockReference>(Point3d(100, 200, 300), block));
    EXPECT_EQ(run({"EXPLODE", "L", ""}), 0);
    const std::vector<ObjectId> after = modelSpace();
    // The reference itself is gone and its two parts stand in its place.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(ObjectPtr<host::db::Line>(after[0]));
    ObjectPtr<host::db::PolyFaceMesh> mesh(after[1]);
    ASSERT_TRUE(mesh);
    // The insertion point is added to every vertex: 10,0,5 becomes 110,200,305.
    const std::vector<Point3d> expected = {Point3d(100, 200, 300), Point3d(110, 200, 300),
                                           Point3d(110, 200, 305)};
    EXPECT_EQ(mesh->vertexPositions(), expected);
    EXPECT_EQ(mesh->faces().size(), 1u);
}

// A block file holding a mesh (an architect's window body), inserted at 100,200,300 and exploded:
// the block definition and then the drawing hold the mesh with its vertices.
TEST_F(HostCommands, InsertOfABlockFileKeepsTheVerticesOfItsMesh)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tvx-pface-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // A database of its own, apart from the host's drawing, and gone at the end of the scope:
        // what INSERT brings in can only have come through the file.
        host::db::Database source;
        auto added = source.appendToModelSpace(std::make_unique<host::db::PolyFaceMesh>());
        ASSERT_TRUE(added.ok());
        ObjectPtr<host::db::PolyFaceMesh> mesh(*added, host::db::OpenMode::ForWrite);
        for (const Point3d& p : {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 0, 5)})
            ASSERT_TRUE(mesh->appendVertex(p).ok());
        ASSERT_TRUE(mesh->appendFace({1, 2, 3, 0}).ok());
        // Ends the write access before writeDxfFile has to read the same mesh.
        mesh.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(source, folder / "Fenster.dxf").ok());
    }
    // The block takes its name from the file name without the extension. The three empty lines
    // accept the defaults for the two scales and the rotation.
    EXPECT_EQ(run({"INSERT", (folder / "Fenster.dxf").string(), "100,200,300", "", "", ""}), 0);
    // The file may go already: INSERT has copied its contents into the block definition, and the
    // steps below read the database.
    std::filesystem::remove_all(folder);
    const ObjectId block = db().findBlock("Fenster");
    ASSERT_FALSE(block.isNull());
    {
        // Looks at the definition first, so a loss while reading the file shows up apart from a
        // loss while exploding. The scope closes it again before EXPLODE runs.
        ObjectPtr<host::db::BlockTableRecord> def(block);
        ASSERT_EQ(def->entityIds().size(), 1u);
        ObjectPtr<host::db::PolyFaceMesh> kept(def->entityIds()[0]);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->vertexPositions().size(), 3u);
    }
    EXPECT_EQ(run({"EXPLODE", "L", ""}), 0);
    ObjectPtr<host::db::PolyFaceMesh> mesh(modelSpace().back());
    ASSERT_TRUE(mesh);
    const std::vector<Point3d> expected = {Point3d(100, 200, 300), Point3d(110, 200, 300),
                                           Point3d(110, 200, 305)};
    EXPECT_EQ(mesh->vertexPositions(), expected);
    EXPECT_EQ(mesh->faces().size(), 1u);
}

// A block file whose blocks insert each other: its reading breaks the cycle and says so, and
// INSERT brings the blocks in without one; no block of the drawing comes to insert itself.
TEST_F(HostCommands, InsertOfABlockFileWhoseBlocksInsertEachOtherBringsNoCycle)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("tvx-ring-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        host::db::Database source;
        // Both blocks must exist before either is filled, because each reference needs the id of
        // the other block.
        const ObjectId a = tvxtest::addNestedBlock(source, "A");
        const ObjectId b = tvxtest::addNestedBlock(source, "B");
        // A inserts B and B inserts A. The file's model space inserts A, so the block made from
        // the file, RING, leads into the cycle from outside.
        ASSERT_TRUE(tvxtest::appendTo(a, std::make_unique<host::db::BlockReference>(Point3d(), b)));
        ASSERT_TRUE(tvxtest::appendTo(b, std::make_unique<host::db::BlockReference>(Point3d(), a)));
        ASSERT_TRUE(
            source.appendToModelSpace(std::make_unique<host::db::BlockReference>(Point3d(), a)));
        ASSERT_TRUE(host::dxf::writeDxfFile(source, folder / "RING.dxf").ok());
    }
    EXPECT_EQ(run({"INSERT", (folder / "RING.dxf").string(), "0,0", "", "", ""}), 0);
    std::filesystem::remove_all(folder);
    // One repair is enough: taking out a single reference opens the ring, and the other one can
    // stay.
    EXPECT_TRUE(said("Reading RING.dxf needed 1 repair(s):"));
    EXPECT_TRUE(said("the reference closing the cycle was removed"));
    // Lists the blocks that the named block inserts directly, in their order. A name that opens no
    // block gives an empty list.
    const auto inserted = [&](const char* name) {
        std::vector<std::string> names;
        ObjectPtr<host::db::BlockTableRecord> block(db().findBlock(name));
        for (ObjectId id : block ? block->entityIds() : std::vector<ObjectId>{})
            if (ObjectPtr<host::db::BlockReference> ref(id); ref)
                names.push_back(ref->blockName());
        return names;
    };
    // The chain left is RING, A, B, and it ends there: the reference removed was the one from B
    // back to A.
    EXPECT_EQ(inserted("RING"), std::vector<std::string>{"A"});
    EXPECT_EQ(inserted("A"), std::vector<std::string>{"B"});
    EXPECT_TRUE(inserted("B").empty());
}

// A polyface mesh exploded gives one 3D face per face record at the vertices it names: a
// quadrilateral whose edge from vertex 3 is hidden keeps that edge hidden, and a triangle repeats
// its third corner, its hidden closing edge hidden as the face's last.
TEST_F(HostCommands, ExplodeMakesAPolyfaceMeshIntoItsFaces)
{
    auto made = std::make_unique<host::db::PolyFaceMesh>();
    // Taken before add() receives the ownership. The database keeps the mesh from then on, and the
    // pointer serves to fill it in place.
    host::db::PolyFaceMesh* mesh = made.get();
    add(std::move(made));
    for (const Point3d& p : {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 10, 2),
                             Point3d(0, 10, 2), Point3d(20, 0, 0)})
        ASSERT_TRUE(mesh->appendVertex(p).ok());
    // A negative number hides the edge that starts at that vertex: -3 hides the edge from vertex 3
    // to vertex 4.
    ASSERT_TRUE(mesh->appendFace({1, 2, -3, 4}).ok());
    // Corners 2, 5 and 3. The edge starting at vertex 3 leads back to vertex 2, so here the minus
    // sign hides the closing edge.
    ASSERT_TRUE(mesh->appendFace({2, 5, -3, 0}).ok());
    EXPECT_EQ(run({"EXPLODE", "L", ""}), 0);
    const std::vector<ObjectId> after = modelSpace();
    ASSERT_EQ(after.size(), 2u);
    ObjectPtr<host::db::Face> quad(after[0]);
    ObjectPtr<host::db::Face> triangle(after[1]);
    ASSERT_TRUE(quad && triangle);
    // The face counts its corners from 0 and the mesh its vertices from 1, so corner 2 is vertex
    // 3.
    EXPECT_EQ(quad->vertexAt(2), Point3d(10, 10, 2));
    EXPECT_EQ(quad->vertexAt(3), Point3d(0, 10, 2));
    // One bit per edge, the first edge being 1: the third edge, from corner 2 to corner 3, is 4.
    EXPECT_EQ(quad->invisibleEdges(), 4);
    EXPECT_EQ(triangle->vertexAt(1), Point3d(20, 0, 0));
    // The fourth corner repeats the third, so edge 2 has no length and the triangle closes with
    // edge 3.
    EXPECT_EQ(triangle->vertexAt(3), Point3d(10, 10, 2));
    EXPECT_FALSE(triangle->isEdgeVisibleAt(3)) << "the closing edge from vertex 3 to 2";
    EXPECT_TRUE(triangle->isEdgeVisibleAt(0));
}

// EXPLODE takes what it makes from the command's share of the expansion bound, all of it before
// anything is exploded: 200 references to a block of 5,000 lines would make 1,000,000 lines and
// one more reference to it 5,000 more than the bound; refused, the drawing keeps its 201
// references. The 200 alone are exploded into their lines.
TEST_F(HostCommands, ExplodeOfReferencesBeyondTheBoundIsRefusedBeforeAnythingIsExploded)
{
    const ObjectId block = tvxtest::addNestedBlock(db(), "RASTER");
    // The lines stand at x = 0 to 4999 and reach from y = 0 to 1, so a reference's extent is known
    // exactly for the window below.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(tvxtest::appendTo(
            block, std::make_unique<host::db::Line>(Point3d(i, 0, 0), Point3d(i, 1, 0))));
    // Placed 10 apart in y, the last one at y = 2000, so a window can take in 200 of them and
    // leave out one.
    for (int i = 0; i < 201; ++i)
        add(std::make_unique<host::db::BlockReference>(Point3d(0, 10.0 * i, 0), block));
    // 201 times 5,000 is 1,005,000, over the bound.
    EXPECT_EQ(run({"EXPLODE", "ALL", ""}), 1);
    EXPECT_TRUE(said("Nothing exploded: the selected block references expand to more than "
                     "1000000 objects."));
    EXPECT_EQ(modelSpace().size(), 201u);
    // Reference 199 lies between y = 1990 and 1991, inside the window; reference 200 at y = 2000
    // is outside. The 200 selected make exactly 1,000,000 lines, so the bound itself is still
    // allowed.
    EXPECT_EQ(run({"EXPLODE", "W", "-1,-1", "5000,1995", ""}), 0);
    const std::vector<ObjectId> after = modelSpace();
    ASSERT_EQ(after.size(), 1000001u);
    // The reference not selected has moved to the front, since those before it are gone and the
    // new lines were appended behind it.
    EXPECT_TRUE(ObjectPtr<host::db::BlockReference>(after.front()));
    ObjectPtr<host::db::Line> last(after.back());
    ASSERT_TRUE(last);
    // The last line of the last reference exploded: x = 4999 from the block, y = 199 * 10 from the
    // reference.
    EXPECT_TRUE(last->start().isEqualTo(Point3d(4999, 1990, 0)));
}

TEST_F(HostCommands, ChpropAndCurrentLayerFollowTheLayerTable)
{
    ensureLayer("SAN");
    ObjectId l = add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    // Options follow one another in a single command until an empty line ends it, so both
    // properties are set in one go.
    EXPECT_EQ(run({"CHPROP", "L", "", "LAyer", "SAN", "Color", "3", ""}), 0);
    EXPECT_EQ(ObjectPtr<host::db::Line>(l)->layer(), "SAN");
    EXPECT_EQ(ObjectPtr<host::db::Line>(l)->colorIndex(), 3);
    EXPECT_EQ(run({"CHPROP", "L", "", "LAyer", "NOSUCH"}), 1);
    EXPECT_EQ(ObjectPtr<host::db::Line>(l)->layer(), "SAN"); // the failed command changed nothing
    EXPECT_EQ(run({"CLAYER", "NOSUCH"}), 1);
    EXPECT_TRUE(said("Cannot find layer \"NOSUCH\"."));
    // The name is given in lower case and must find SAN. CLAYER and CECOLOR act on what is drawn
    // afterwards, so the new line is the one checked.
    EXPECT_EQ(run({"CLAYER", "san", "CECOLOR", "5", "LINE", "0,5", "1,5", ""}), 0);
    ObjectPtr<host::db::Line> drawn(modelSpace().back());
    EXPECT_EQ(drawn->layer(), "SAN");
    EXPECT_EQ(drawn->colorIndex(), 5);
}

TEST_F(HostCommands, LayerCommandMakesSetsFreezesAndSwitchesLayers)
{
    // Make creates a layer and makes it current; New only creates. The list is split at commas,
    // and the blank before B must not become part of the name.
    EXPECT_EQ(run({"-LAYER", "Make", "HZ_VL", "New", "A, B", "OFF", "A", ""}), 0);
    EXPECT_EQ(ObjectPtr<host::db::LayerTableRecord>(db().clayer())->name(), "HZ_VL");
    ASSERT_FALSE(db().findLayer("B").isNull());
    EXPECT_TRUE(ObjectPtr<host::db::LayerTableRecord>(db().findLayer("A"))->isOff());
    // The current layer cannot be frozen; another one can, and be thawed again.
    EXPECT_EQ(run({"-LAYER", "Freeze", "HZ_VL,B", ""}), 0);
    // Refusing the current layer is a message and not a failure: the command still counts as
    // successful and goes on to freeze B.
    EXPECT_TRUE(said("Cannot freeze layer \"HZ_VL\". It is the CURRENT layer."));
    EXPECT_FALSE(ObjectPtr<host::db::LayerTableRecord>(db().findLayer("HZ_VL"))->isFrozen());
    EXPECT_TRUE(ObjectPtr<host::db::LayerTableRecord>(db().findLayer("B"))->isFrozen());
    // Set must come first to release HZ_VL as the current layer. A name that matches nothing is
    // reported, again without failing the command.
    EXPECT_EQ(run({"-LAYER", "Set", "0", "Thaw", "B", "ON", "A", "Freeze", "NOSUCH", ""}), 0);
    EXPECT_TRUE(said("No matching layer names found: \"NOSUCH\"."));
    EXPECT_EQ(db().clayer(), db().findLayer("0"));
    EXPECT_FALSE(ObjectPtr<host::db::LayerTableRecord>(db().findLayer("B"))->isFrozen());
    EXPECT_FALSE(ObjectPtr<host::db::LayerTableRecord>(db().findLayer("A"))->isOff());
}

TEST_F(HostCommands, LayerCommandSwitchesTheLayersAPatternMatches)
{
    EXPECT_EQ(run({"-LAYER", "New", "EG_HZ,EG_SAN,OG_HZ", "OFF", "EG_*", ""}), 0);
    // Opens the layer anew at each call, so it gives the state at that moment and can be used
    // after the second run as well.
    const auto off = [&](const char* name) {
        return ObjectPtr<host::db::LayerTableRecord>(db().findLayer(name))->isOff();
    };
    EXPECT_TRUE(off("EG_HZ"));
    EXPECT_TRUE(off("EG_SAN"));
    EXPECT_FALSE(off("OG_HZ"));
    // "*HZ" matches EG_HZ and OG_HZ, and "?" stands for the one letter A in EG_SAN. The options
    // work in order, so each list acts on what the one before it left.
    EXPECT_EQ(run({"-LAYER", "OFF", "*HZ", "ON", "EG_S?N", "ON", "UG_*", ""}), 0);
    EXPECT_TRUE(off("OG_HZ"));
    EXPECT_FALSE(off("EG_SAN"));
    EXPECT_TRUE(said("No matching layer names found: \"UG_*\"."));
}

TEST_F(HostCommands, UcsMovesWhereTypedPointsLand)
{
    // The same kind of input under three systems. The turn by 90° is about the origin already
    // moved to 100,50, so 10,0 lands at 100,60. UCS with an empty line returns to the world
    // system.
    EXPECT_EQ(run({"UCS", "100,50", "LINE", "0,0", "10,0", "", "UCS", "Z", "90", "LINE", "0,0",
                   "10,0", "", "UCS", "", "LINE", "0,0", "1,0", ""}),
              0);
    auto lines = linesOf(*this, modelSpace());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].first.isEqualTo(Point3d(100, 50, 0), kTol));
    EXPECT_TRUE(lines[0].second.isEqualTo(Point3d(110, 50, 0), kTol));
    EXPECT_TRUE(lines[1].second.isEqualTo(Point3d(100, 60, 0), kTol)); // X now points along world Y
    EXPECT_TRUE(lines[2].first.isEqualTo(Point3d(0, 0, 0), kTol));
    EXPECT_EQ(*ed().sysVars().getPoint("UCSORG"), Point3d(0, 0, 0));
}

// Each drawing keeps its own user coordinate system: another drawing starts in the world system,
// the first has its own again on its return, and a saved drawing opens in the system it was
// saved in.
TEST_F(HostCommands, EachDrawingKeepsItsUserCoordinateSystemAndSavesIt)
{
    auto& documents = host::app::documentManager();
    // Kept so that this drawing can be activated again once the second one has taken its place.
    host::app::Document* first = documents.curDocument();
    EXPECT_EQ(run({"UCS", "100,50,2750", "UCS", "Z", "90"}), 0);
    // Reads the variable of whichever drawing is current when it is called, so the same check
    // serves for the first drawing and the reopened one.
    auto origin = [&] { return *ed().sysVars().getPoint("UCSORG"); };
    ASSERT_TRUE(origin().isEqualTo(Point3d(100, 50, 2750), kTol));

    auto second = documents.newDocument();
    ASSERT_TRUE(second);
    // The new drawing is current at once, and the system set before must not carry over to it.
    EXPECT_TRUE(ed().ucs().isEqualTo(host::geom::Matrix3d::kIdentity));
    ASSERT_TRUE(documents.activateDocument(first).ok());
    EXPECT_TRUE(origin().isEqualTo(Point3d(100, 50, 2750), kTol));
    // The turn sends 10,0,0 to 0,10,0, and adding the origin 100,50,2750 gives 100,60,2750. This
    // checks the axes, which UCSORG alone would not show.
    EXPECT_TRUE(ed().ucsToWorld(Point3d(10, 0, 0)).isEqualTo(Point3d(100, 60, 2750), kTol));

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ucs-" + std::to_string(::getpid()) + ".dxf");
    ASSERT_TRUE(host::session::saveCurrentDrawing(path.string()).ok());
    auto reopened = documents.openDocument(path.string());
    // Removed before the result is tested, because a failing ASSERT leaves the test at once and
    // the file would stay behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(origin().isEqualTo(Point3d(100, 50, 2750), kTol));
    EXPECT_TRUE(ed().ucsToWorld(Point3d(10, 0, 0)).isEqualTo(Point3d(100, 60, 2750), kTol));

    // Back in the world system, a drawing saves none.
    EXPECT_EQ(run({"UCS", ""}), 0);
    ASSERT_TRUE(host::session::saveCurrentDrawing(path.string()).ok());
    auto world = documents.openDocument(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(world);
    // rfind with position 0 matches at the start of the name only, so this fails for a header
    // variable whose name begins with $UCS.
    for (const auto& [name, groups] : (*world)->database()->otherHeaderVariables())
        EXPECT_NE(name.rfind("$UCS", 0), 0u) << name;
}

TEST_F(HostCommands, ZoomSetsTheViewSize)
{
    struct Row {
        std::vector<std::string> script;
        double size;
    };
    // The view must hold the whole window. The second one, 10 by 40, is narrower than the sheet,
    // so its height of 40 decides; with C the height is given directly.
    const Row rows[] = {
        {{"ZOOM", "0,0", "100,50"}, 70.71428571428571}, // wider than the sheet: 100 / (420/297)
        {{"ZOOM", "W", "0,0", "10,40"}, 40.0},
        {{"ZOOM", "C", "0,0", "123"}, 123.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.script), 0);
        EXPECT_NEAR(*ed().sysVars().getReal("VIEWSIZE"), row.size, 1e-9);
    }
}

TEST_F(HostCommands, UndoGroupsMarksAndBack)
{
    // Back returns to the mark: the two lines drawn after it go, the one before it stays.
    EXPECT_EQ(run({"LINE", "0,0", "1,0", "", "UNDO", "Mark", "LINE", "0,1", "1,1", "", "LINE",
                   "0,2", "1,2", "", "UNDO", "Back"}),
              0);
    EXPECT_EQ(modelSpace().size(), 1u);
    EXPECT_TRUE(said("2 step(s) undone"));
    // The line and the circle lie between BEgin and End and form one step, so a single U takes
    // both back.
    EXPECT_EQ(
        run({"UNDO", "BEgin", "LINE", "0,3", "1,3", "", "CIRCLE", "0,0", "1", "UNDO", "End", "U"}),
        0);
    EXPECT_EQ(modelSpace().size(), 1u);
    // One line is left, so two steps are more than needed. Running out of steps is reported and
    // does not count as a failure.
    EXPECT_EQ(run({"U", "U"}), 0);
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_TRUE(said("Everything has been undone"));
}

TEST_F(HostCommands, GroupsOfACommandThatChangesNothingElseAreStepsOfTheirOwn)
{
    // A command drawing in passes, each pass a group of the user's: U takes back a pass.
    ed().commandStack().addCommand("TVXTEST", "PASSES", "PASSES", 0, [this] {
        for (int pass = 0; pass < 2; ++pass) {
            // commandS runs the command from within PASSES, so the group opens and closes inside a
            // command that is still active.
            ed().commandS({{"_UNDO", {}}, {"_GROUP", {}}});
            for (int i = 0; i < 2; ++i)
                add(std::make_unique<host::db::Line>(Point3d(0, pass, 0), Point3d(1, i, 0)));
            ed().commandS({{"_UNDO", {}}, {"_END", {}}});
        }
    });
    ASSERT_EQ(run({"PASSES"}), 0);
    // The command's function captures this test object, so it is taken off the stack as soon as it
    // has run.
    ed().commandStack().removeGroup("TVXTEST");
    EXPECT_EQ(modelSpace().size(), 4u);
    // Each pass drew two lines: U goes from 4 to 2 and then to 0. Had PASSES been a single step,
    // the first U would have emptied the drawing.
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(modelSpace().size(), 2u);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_TRUE(modelSpace().empty());
}

TEST_F(HostCommands, PickBoxFollowsPickboxViewAndScreenSize)
{
    // Three pixels of a 300-pixel-high view 297 units high; then 6 pixels of a 148.5 high view.
    EXPECT_NEAR(ed().pickTolerance(), 2.97, 1e-12);
    ASSERT_EQ(run({"PICKBOX", "6", "ZOOM", "C", "0,0", "148.5"}), 0);
    // View height times PICKBOX over screen height. Half the height with twice the pixels gives
    // 2.97 again, so PICKBOX is checked separately below.
    EXPECT_NEAR(ed().pickTolerance(), 148.5 * 6 / 300, 1e-12);
    EXPECT_EQ(*ed().sysVars().getInt("PICKBOX"), 6);
}

TEST_F(HostCommands, QuitSentFromCodeEndsTheInput)
{
    // Queued before the script, with the carriage return as Enter, so quitting comes first and the
    // LINE input after it is never carried out.
    ed().sendStringToExecute("_quit\r");
    EXPECT_EQ(run({"LINE", "0,0", "1,0", ""}), 0);
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_TRUE(host::app::application().closeRequested());
}

TEST_F(HostCommands, FailingCommandIsTakenBackWhole)
{
    // Draws first and fails afterwards, so there is something to take back.
    ed().commandStack().addCommand("T", "HALFWAY", "", 0, [this] {
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
        ed().failCommand("Halfway failed.");
    });
    ed().commandStack().addCommand("T", "THROWS", "", 0, [this] {
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
        throw std::runtime_error("boom");
    });
    run({"LINE", "5,5", "6,6", ""});
    // Two failures: the script goes on to THROWS after HALFWAY has failed. Neither command's line
    // may remain.
    EXPECT_EQ(run({"HALFWAY", "THROWS"}), 2);
    EXPECT_EQ(modelSpace().size(), 1u); // the LINE before them stays
    // The exception ends the command but not the input loop, and its text reaches the transcript.
    EXPECT_TRUE(said("Command THROWS failed: boom"));
}

TEST_F(HostCommands, InsertPlacesABlockAndAsksForItsAttributes)
{
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    // "1" is the default value, "NR" the tag and "Nummer" the prompt, as the question "Nummer
    // <1>:" shows.
    parts.push_back(
        std::make_unique<host::db::AttributeDefinition>(Point3d(0, 1, 0), "1", "NR", "Nummer"));
    defineBlock("VENTIL", std::move(parts));
    // The answers are the insertion point, X scale 2, an empty line that lets Y follow X, 90
    // degrees, and the attribute's value.
    EXPECT_EQ(run({"INSERT", "VENTIL", "10,10", "2", "", "90", "7"}), 0);
    EXPECT_TRUE(said("Nummer <1>: 7"));
    ObjectPtr<host::db::BlockReference> ref(modelSpace().back());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position(), Point3d(10, 10, 0));
    EXPECT_EQ(ref->scaleFactors(), (host::geom::Scale3d{2, 2, 2}));
    EXPECT_NEAR(ref->rotation(), M_PI / 2, 1e-12);
    // The attribute definition gives the reference an attribute of its own; the line stays in the
    // block and gives none.
    ASSERT_EQ(ref->attributeIds().size(), 1u);
    ObjectPtr<host::db::Attribute> attribute(ref->attributeIds()[0]);
    EXPECT_EQ(attribute->tag(), "NR");
    EXPECT_EQ(attribute->textString(), "7");
    EXPECT_EQ(run({"INSERT", "NO_SUCH_BLOCK"}), 1);
    EXPECT_TRUE(said("Block \"NO_SUCH_BLOCK\" not found."));
}

TEST_F(HostCommands, WblockWritesObjectsThatInsertReadsBack)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("tvx-wblock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "Dose.dwg").string(); // written as Dose.dxf
    ensureLayer("SAN");
    // On a layer other than 0, to show that the layer makes the way through the file and back.
    ObjectId a = add(std::make_unique<host::db::Line>(Point3d(5, 5, 0), Point3d(6, 5, 0)), "SAN");
    ObjectId b = add(std::make_unique<host::db::Circle>(Point3d(5, 5, 0), Vector3d::kZAxis, 1.0));
    // The empty line after the file name takes the default, 5,5 is the base point and ALL selects
    // both objects. WBLOCK takes them out of the drawing and OOPS brings them back under the same
    // ids.
    EXPECT_EQ(run({"WBLOCK", file, "", "5,5", "ALL", "", "OOPS"}), 0);
    EXPECT_FALSE(a.isErased());
    EXPECT_FALSE(b.isErased());
    ASSERT_TRUE(std::filesystem::exists(folder / "Dose.dxf"));
    const auto written = std::filesystem::last_write_time(folder / "Dose.dxf");
    EXPECT_EQ(run({"WBLOCK", file, "No"}), 0); // not replaced
    // The unchanged time of writing shows that "No" left the file alone.
    EXPECT_EQ(std::filesystem::last_write_time(folder / "Dose.dxf"), written);

    EXPECT_EQ(run({"INSERT", (folder / "Dose.dwg").string(), "100,0", "", "", ""}), 0);
    ObjectId block = db().findBlock("Dose");
    ASSERT_FALSE(block.isNull());
    ObjectPtr<host::db::BlockTableRecord> def(block);
    EXPECT_EQ(def->entityIds().size(), 2u);
    // The base point given to WBLOCK comes back as the block's origin: the objects keep their
    // coordinates, and 5,5 is the point that lands on the insertion point.
    EXPECT_EQ(def->origin(), Point3d(5, 5, 0));
    ObjectPtr<host::db::Line> line(def->entityIds()[0]);
    EXPECT_EQ(line->layer(), "SAN");
    std::filesystem::remove_all(folder);
}
