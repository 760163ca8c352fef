// The boxes of moved entities told without a copy against those of moved copies.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/geom/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Extents3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Scale3d;
using host::geom::Vector3d;
using internal::MovedBox;

namespace {

// The insertion point (1.5, -2) and the alignment point (4, 1) lie well apart, so a box measured
// from the wrong one of the two cannot match the copy's.
std::unique_ptr<Text> alignedText(TextHorzMode horz, TextVertMode vert, std::string text)
{
    auto made = std::make_unique<Text>(Point3d(1.5, -2, 0.25), std::move(text), 3.5, 0.7);
    made->setHorizontalMode(horz);
    made->setVerticalMode(vert);
    made->setAlignmentPoint(Point3d(4, 1, 0.25));
    made->setWidthFactor(0.8);
    return made;
}

} // namespace

// Block extents measure the kinds met most in blocks without copying them: the box must be the
// moved copy's to the last bit, and a transformation the copy refuses is refused alike.
TEST(MovedExtents, EqualTheMovedCopysBoxToTheBit)
{
    // The components give a length of about 1.003, so they are normalized. The direction is off
    // every axis and serves both as the circle's normal and as the axis of one of the moves.
    const Vector3d tilted = Vector3d(0.3, -0.4, 0.87).normal();
    std::vector<std::unique_ptr<Entity>> entities;
    entities.push_back(std::make_unique<Line>(Point3d(1.25, 2, -3), Point3d(-7, 11.5, 4)));
    entities.push_back(std::make_unique<Circle>(Point3d(3, 4, 5), tilted, 2.75));
    entities.push_back(std::make_unique<Text>(Point3d(1, 2, 0), "DN 25", 2.5, 0.4));
    entities.push_back(alignedText(TextHorzMode::Center, TextVertMode::Middle, "Heizung"));
    entities.push_back(alignedText(TextHorzMode::Right, TextVertMode::Top, "VL"));
    entities.push_back(alignedText(TextHorzMode::Mid, TextVertMode::Base, "M"));
    entities.push_back(alignedText(TextHorzMode::Fit, TextVertMode::Base, "Fit"));
    // With an empty string it is left to the copy whether there is a box at all; if it has none,
    // the answer must be None.
    entities.push_back(alignedText(TextHorzMode::Left, TextVertMode::Base, ""));
    auto attribute = std::make_unique<Attribute>(Point3d(2, 3, 0), "42", "NR", 5.0);
    attribute->setHorizontalMode(TextHorzMode::Right);
    attribute->setAlignmentPoint(Point3d(9, 3, 0));
    entities.push_back(std::move(attribute));
    // A kind not told here: the caller copies it.
    entities.push_back(std::make_unique<PointEnt>(Point3d(1, 1, 1)));

    // In a product the right factor acts first: the second move turns by 60 degrees and then
    // shifts, the third turns about a point and then scales evenly. The last one stretches x
    // alone, which a kind that must keep its shape may refuse.
    const std::vector<Matrix3d> moves = {
        Matrix3d(),
        Matrix3d::translation({100, 50, 0}) * Matrix3d::rotation(M_PI / 3, Vector3d::kZAxis),
        Matrix3d::rotation(1.1, tilted, Point3d(4, 5, 6)) * Matrix3d::scaling(2.5),
        Matrix3d::mirroring(host::geom::Plane(Point3d(1, 0, 0), Vector3d::kXAxis)),
        Matrix3d::scaling(Scale3d{2, 1, 1}),
    };
    // Ten entities times five moves make 50 pairs, and the trace names the pair that failed.
    for (std::size_t e = 0; e < entities.size(); ++e) {
        for (std::size_t m = 0; m < moves.size(); ++m) {
            SCOPED_TRACE("entity " + std::to_string(e) + ", move " + std::to_string(m));
            const Entity& entity = *entities[e];
            Extents3d box;
            const MovedBox told = internal::movedExtents(entity, moves[m], box);
            if (told == MovedBox::Unknown) {
                // Unknown is accepted for the last entity alone, so the point has to stay at the
                // end of the list and new kinds go in before it.
                EXPECT_EQ(e, entities.size() - 1) << "only the point is left to a copy";
                continue;
            }
            // The copy is the measure, asked in two steps: if it cannot be made the answer must be
            // Refused, if it is made but has no extents, None. The box is compared after both have
            // succeeded.
            tvx::Result<std::unique_ptr<Entity>> copy = entity.getTransformedCopy(moves[m]);
            if (!copy) {
                EXPECT_EQ(told, MovedBox::Refused);
                continue;
            }
            tvx::Result<Extents3d> expected = (*copy)->getGeomExtents();
            if (!expected) {
                EXPECT_EQ(told, MovedBox::None);
                continue;
            }
            ASSERT_EQ(told, MovedBox::Box);
            // Compared with EXPECT_EQ and not within a tolerance: a shortcut that multiplies or
            // adds in another order may round differently and would fail here.
            EXPECT_EQ(box.minPoint().x, expected->minPoint().x);
            EXPECT_EQ(box.minPoint().y, expected->minPoint().y);
            EXPECT_EQ(box.minPoint().z, expected->minPoint().z);
            EXPECT_EQ(box.maxPoint().x, expected->maxPoint().x);
            EXPECT_EQ(box.maxPoint().y, expected->maxPoint().y);
            EXPECT_EQ(box.maxPoint().z, expected->maxPoint().z);
        }
    }
}

// A block whose body is a mesh (a radiator's), with an old-style 3D and 2D polyline: their
// vertices are entities of their own, and the reference's box takes them in wherever the
// reference stands, turned and scaled.
TEST(MovedExtents, ABlocksMeshesAndOldStylePolylinesCountInItsReferencesBox)
{
    Database db;
    ObjectId blockId;
    {
        // The braces end the write access to the table before the new block is opened.
        ObjectPtr<SymbolTable> table(db.blockTableId(), OpenMode::ForWrite);
        blockId = *table->add(std::make_unique<BlockTableRecord>("KOERPER"));
    }
    ObjectPtr<BlockTableRecord> block(blockId, OpenMode::ForWrite);
    // The mesh joins the block empty and gets its vertices and face through its id afterwards; the
    // two polylines below are built the same way.
    const ObjectId meshId = *block->appendEntity(std::make_unique<PolyFaceMesh>());
    {
        ObjectPtr<PolyFaceMesh> mesh(meshId, OpenMode::ForWrite);
        for (const Point3d p :
             {Point3d(0, 0, 0), Point3d(100, 0, 0), Point3d(100, 10, 50), Point3d(0, 10, 50)})
            ASSERT_TRUE(mesh->appendVertex(p).ok());
        // Vertices are numbered from 1 in the order they were appended, so this face takes in all
        // four.
        ASSERT_TRUE(mesh->appendFace({1, 2, 3, 4}).ok());
    }
    // The riser reaches z 60 while the mesh ends at 50, so it alone decides the top of the box.
    const ObjectId riserId = *block->appendEntity(std::make_unique<Polyline3d>());
    {
        ObjectPtr<Polyline3d> riser(riserId, OpenMode::ForWrite);
        ASSERT_TRUE(riser->appendVertex(std::make_unique<Vertex>(Point3d(0, 0, 0))).ok());
        ASSERT_TRUE(riser->appendVertex(std::make_unique<Vertex>(Point3d(0, 0, 60))).ok());
    }
    // A half circle from (200, 0) to (220, 0) counter-clockwise: down to y -10.
    const ObjectId arcId = *block->appendEntity(std::make_unique<Polyline2d>());
    {
        ObjectPtr<Polyline2d> arc(arcId, OpenMode::ForWrite);
        auto first = std::make_unique<Vertex>(Point3d(200, 0, 0));
        // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. It sits
        // on the vertex where the arc starts; the last vertex needs none, as the polyline is left
        // open.
        first->setBulge(1.0);
        ASSERT_TRUE(arc->appendVertex(std::move(first)).ok());
        ASSERT_TRUE(arc->appendVertex(std::make_unique<Vertex>(Point3d(220, 0, 0))).ok());
    }
    // Ends the write access to the block before the reference measures it.
    block.close();

    // Turned a quarter and doubled at (1000, 0, 0): x' = 1000 - 2y, y' = 2x, z' = 2z.
    BlockReference ref(Point3d(1000, 0, 0), blockId);
    ref.setRotation(M_PI / 2);
    ASSERT_TRUE(ref.setScaleFactors(Scale3d{2, 2, 2}));
    const tvx::Result<Extents3d> box = ref.getGeomExtents();
    ASSERT_TRUE(box.ok()) << box.error().message;
    // Each body decides a side of its own. The mesh reaches y 10, so x' = 1000 - 20 = 980. The arc
    // dips to y -10, so x' = 1020, which its end points alone (y 0) would miss, and it runs to x
    // 220, so y' = 440. The riser's z 60 becomes 120. Leaving out any of the three shifts at least
    // one number.
    EXPECT_NEAR(box->minPoint().x, 980.0, 1e-9);
    EXPECT_NEAR(box->maxPoint().x, 1020.0, 1e-9);
    EXPECT_NEAR(box->minPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(box->maxPoint().y, 440.0, 1e-9);
    EXPECT_NEAR(box->minPoint().z, 0.0, 1e-9);
    EXPECT_NEAR(box->maxPoint().z, 120.0, 1e-9);
}
