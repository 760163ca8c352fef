// Tests of the look-ups of a connection run by position, kept current while the run draws.
#include "plantools/connect/engine/ConnRunIndex.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

using namespace host::db;
using host::geom::Point3d;
using plantools::connect::ConnRunIndex;
using plantools::connect::PlanBox;

namespace {

// Checks that the look-ups of ConnRunIndex follow the drawing while lines and boxes are added,
// moved and erased under it. Lines are handed to the index by id and blocks as a list, whereas
// boxes are found without being announced. The tests edit objects through pointers opened for
// writing, inside inner scopes, so each object is closed again before the index is asked. lineOn
// creates its layer on first use, which lets several lines share one.
struct IndexRunDrawing : ConnTestDrawing {
    ObjectId lineOn(const char* layerName, const Point3d& a, const Point3d& b)
    {
        {
            ObjectPtr<SymbolTable> layers(database.layerTableId(), OpenMode::ForWrite);
            if (!layers->has(layerName)) {
                EXPECT_TRUE(layers->add(std::make_unique<LayerTableRecord>(layerName)).ok());
            }
        }
        const ObjectId id = addLine(a, b);
        ObjectPtr<Line> line(id, OpenMode::ForWrite);
        EXPECT_TRUE(line->setLayer(layerName).ok());
        return id;
    }
};

// Both names end in the medium code, VL or RL, by which the queries below ask for the lines.
constexpr const char* kIndexFlowLayer = "EG_1_H_GR_ZEICHNEN_VL";
constexpr const char* kIndexReturnLayer = "EG_1_H_GR_ZEICHNEN_RL";

} // namespace

TEST(ConnRunIndex, LinesOfMediaComeInKeyOrderThenListOrderAndFollowTheirChanges)
{
    IndexRunDrawing drawing;
    // The return line is added first so that list order and the order of the keys {"VL", "RL"}
    // differ and cannot be mistaken for each other.
    const ObjectId returnLine = drawing.lineOn(kIndexReturnLayer, {0, 0, 0}, {100, 0, 0});
    const ObjectId flowLine = drawing.lineOn(kIndexFlowLayer, {0, 10, 0}, {100, 10, 0});
    const ObjectId farFlow = drawing.lineOn(kIndexFlowLayer, {5000, 0, 0}, {5100, 0, 0});
    // Stays off the medium layers, so linesNear reports it and linesOfMedia does not.
    const ObjectId plain = drawing.addLine({0, 5, 0}, {100, 5, 0});
    ConnRunIndex index(drawing.database, 2000.0);
    for (const ObjectId id : {returnLine, flowLine, farFlow, plain})
        index.addLine(id);

    const PlanBox near = PlanBox::around({50, 5, 0}, 20.0);
    EXPECT_EQ(index.linesNear(near), (std::vector<ObjectId>{returnLine, flowLine, plain}));
    EXPECT_EQ(index.linesOfMedia({"VL", "RL"}, near),
              (std::vector<ObjectId>{flowLine, returnLine}));
    EXPECT_EQ(index.linesOfMedia({"RL", "VL"}, near),
              (std::vector<ObjectId>{returnLine, flowLine}));

    // A line the run trims or leads elsewhere is found where it lies now.
    {
        ObjectPtr<Line> line(farFlow, OpenMode::ForWrite);
        // Only the start moves, so the line now runs from (60, 8) to (5100, 0) and has to be found
        // at both ends. Once the end moves to (90, 8) as well, nothing may be left at the old
        // place.
        line->setStartPoint({60, 8, 0});
    }
    EXPECT_EQ(index.linesOfMedia({"VL"}, near), (std::vector<ObjectId>{flowLine, farFlow}));
    EXPECT_TRUE(index.linesOfMedia({"VL"}, PlanBox::around({5100, 0, 0}, 1.0)).size() == 1);
    {
        ObjectPtr<Line> line(farFlow, OpenMode::ForWrite);
        line->setEndPoint({90, 8, 0});
    }
    EXPECT_TRUE(index.linesOfMedia({"VL"}, PlanBox::around({5100, 0, 0}, 1.0)).empty());

    // A line taken out of the list, or erased, no longer answers for its medium.
    EXPECT_TRUE(index.hasLineOfMedia({"RL"}));
    // The line itself stays in the drawing; only the index lets go of it.
    index.removeLine(returnLine);
    EXPECT_FALSE(index.hasLineOfMedia({"RL"}));
    EXPECT_EQ(index.linesNear(near), (std::vector<ObjectId>{flowLine, farFlow, plain}));
    // These two are erased without a call to removeLine, so the index has to notice it by itself.
    for (const ObjectId id : {flowLine, farFlow}) {
        ObjectPtr<Line> line(id, OpenMode::ForWrite);
        EXPECT_TRUE(line->erase().ok());
    }
    EXPECT_FALSE(index.hasLineOfMedia({"VL"}));
    EXPECT_FALSE(index.hasLineOfMedia({"TWK"}));
}

TEST(ConnRunIndex, BoxesPlacedOrMovedDuringTheRunAreFoundInDrawingOrder)
{
    IndexRunDrawing drawing;
    const ObjectId before = drawing.addComponent("DOSE", {{"P1", "", {0, 0, 0}}});
    drawing.addComponent("WT", {{"KW", "", {0, 0, 0}}}); // no box
    ConnRunIndex index(drawing.database, 2000.0);
    // Placed after the index was built and not reported to it. The spelling "Dose" must count as a
    // box just like "DOSE".
    const ObjectId placed = drawing.addComponent("Dose", {{"P1", "", {0, 0, 0}}});
    const host::geom::Extents3d window(Point3d(-5, -5, 0), Point3d(5, 5, 0));
    EXPECT_EQ(index.boxesMeeting(window), (std::vector<ObjectId>{before, placed}));

    {
        ObjectPtr<BlockReference> box(before, OpenMode::ForWrite);
        box->setPosition({3000, 0, 0});
        ObjectPtr<Attribute> attribute(box->attributeIds().front(), OpenMode::ForWrite);
        // The attribute has a position of its own, which is set along with that of the block.
        attribute->setPosition({3000, 0, 0});
    }
    const host::geom::Extents3d there(Point3d(2995, -5, 0), Point3d(3005, 5, 0));
    EXPECT_EQ(index.boxesMeeting(there), std::vector<ObjectId>{before});

    // The run's blocks by their insertion point.
    index.setBlocks({placed, before});
    EXPECT_EQ(index.blockSlotsNear(PlanBox::around({3000, 0, 0}, 1.0)),
              std::vector<std::size_t>{1});
    EXPECT_EQ(index.blockSlotsNear(PlanBox::around({0, 0, 0}, 1.0)), std::vector<std::size_t>{0});
}
