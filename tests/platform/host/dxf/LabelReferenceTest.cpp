// Framework labels in a DXF file: the block reference other programs show, read back as the
// label with everything it knows; a reference whose label data is damaged stays a reference.
#include "platform/host/db/LabelReference.h"

#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace host::db {
namespace {

using geom::Point3d;
using geom::Vector3d;

// Builds a drawing in memory, writes it as DXF and reads it back, once as written and once with
// the label's data cut short in the text. In both tests the frame block goes into the block table
// and is set on the label before the label is appended to model space. Once the label belongs to
// the database it is reached through its id and an ObjectPtr. The first test compares what the
// label knows after the trip, and the second checks that the entity falls back to a plain block
// reference.
TEST(LabelReference, SurvivesSaveAndReopenAsTheBlockReferenceOtherProgramsShow)
{
    Database db;
    ASSERT_TRUE(db.registerApp("OTHER_APP"));
    const ObjectId labelled =
        *db.appendToModelSpace(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(800, 0, 0)));
    ObjectId frame;
    {
        // The braces end the write access to the block table and the frame block before the label
        // is made and the drawing is saved.
        ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        frame = *blocks->add(std::make_unique<BlockTableRecord>("Frame"));
        ObjectPtr<BlockTableRecord> block(frame, OpenMode::ForWrite);
        ASSERT_TRUE(
            block->appendEntity(std::make_unique<Line>(Point3d(-1, 0, 0), Point3d(1, 0, 0))));
    }
    auto made = std::make_unique<LabelReference>();
    made->setBlockTableRecord(frame);
    made->setPosition(Point3d(450, -500, 0));
    made->setGroup("BP_Profile_Label", 11);
    made->setLabelledObject(labelled);
    made->setPlacement(Point3d(400, 0, 0), Point3d(450, -500, 0), Vector3d(-1, 0, 0),
                       Vector3d(0, -1, 0));
    made->setVar("POSNR", "07");
    made->setVar("Länge", "800 mm");
    const ObjectId id = *db.appendToModelSpace(std::move(made));
    {
        // The label is opened again by id because the unique_ptr was moved into the database. The
        // scale is set here, after appending, and the refused 0.0 must leave the 2.5 set before it
        // in force.
        ObjectPtr<LabelReference> label(id, OpenMode::ForWrite);
        label->setExtraScale(2.5);
        label->setExtraScale(0.0); // refused: the frame could not be scaled back
        ASSERT_TRUE(label->setXData({TypedValue(1001, "OTHER_APP"), TypedValue(1000, "kept")}));
        EXPECT_NEAR(label->scaleFactors().sx, 2.5, 1e-12);
    }

    const std::string text = host::dxf::writeDxfString(db);
    // The label answers to this name in memory, as the check on dxfName() below shows, but the
    // name must not reach the file, where the entity has to look like an ordinary block reference.
    EXPECT_EQ(text.find("TvxDbLabel"), std::string::npos);
    // The process id in the name keeps test runs going on at the same time from writing to each
    // other's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tvx_label_" + std::to_string(::getpid()) + ".dxf");
    auto reopened = host::dxf::test::saveAndReopen(db, path);
    // The file is removed before the result is asserted, so a failed reopen does not leave it
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(reopened);
    ObjectPtr<BlockTableRecord> space(reopened->modelSpaceId());
    int labels = 0;
    for (const ObjectId e : space->entityIds()) {
        // Model space also holds the labelled line. Opening that as a LabelReference does not
        // succeed, and the loop passes over it.
        ObjectPtr<LabelReference> label(e);
        if (!label.ok())
            continue;
        ++labels;
        EXPECT_STREQ(label->dxfName(), "TvxDbLabel");
        EXPECT_EQ(label->blockName(), "Frame");
        EXPECT_EQ(label->group(), "BP_Profile_Label");
        EXPECT_EQ(label->kind(), 11);
        // The reopened drawing is another database, so the two ids are compared by handle, the
        // part that is kept in the file.
        EXPECT_EQ(label->labelledObject().handle(), labelled.handle());
        EXPECT_TRUE(label->viewport().isNull());
        EXPECT_TRUE(label->attachPoint().isEqualTo(Point3d(400, 0, 0)));
        EXPECT_TRUE(label->labelPoint().isEqualTo(Point3d(450, -500, 0)));
        EXPECT_TRUE(label->xDirection().isEqualTo(Vector3d(-1, 0, 0)));
        EXPECT_TRUE(label->yDirection().isEqualTo(Vector3d(0, -1, 0)));
        EXPECT_DOUBLE_EQ(label->extraScale(), 2.5);
        // The map sorts by key, so "Länge" stands before "POSNR" although it was set second. The
        // non-ASCII letter also checks that text encoding survives the trip.
        EXPECT_EQ(label->vars(),
                  (std::map<std::string, std::string>{{"Länge", "800 mm"}, {"POSNR", "07"}}));
        // The definition is the label's own, not extended data it carries.
        EXPECT_FALSE(label->hasXData(kLabelApp));
        const ResultBuffer other = label->xData("OTHER_APP");
        // Two values are expected because the application name comes back as the first entry,
        // which puts the string "kept" at index 1.
        ASSERT_EQ(other.size(), 2u);
        EXPECT_EQ(other[1].asString(), "kept");
    }
    // Without this count the test would pass if no label came back, since the checks in the loop
    // would then never run.
    EXPECT_EQ(labels, 1);
}

TEST(LabelReference, AReferenceWithDamagedLabelDataStaysAReference)
{
    Database db;
    auto made = std::make_unique<LabelReference>();
    made->setGroup("G", 1);
    made->setVar("A", "1");
    ObjectId frame;
    {
        ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        frame = *blocks->add(std::make_unique<BlockTableRecord>("Frame"));
    }
    made->setBlockTableRecord(frame);
    ASSERT_TRUE(db.appendToModelSpace(std::move(made)));
    // One variable announced, none written.
    std::string text = host::dxf::writeDxfString(db);
    const std::size_t at = text.find("\n1071\n");
    ASSERT_NE(at, std::string::npos);
    // The cut runs from the first 1071 group to the start of the next record. The match begins at
    // the newline before the 0 group, so that newline stays and the following record is still well
    // formed.
    const std::size_t end = text.find("\n  0\n", at);
    text.replace(at, end - at, "\n1071\n1");
    auto reopened = host::dxf::readDxfString(text);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    ObjectPtr<BlockTableRecord> space((*reopened)->modelSpaceId());
    ASSERT_EQ(space->entityIds().size(), 1u);
    ObjectPtr<BlockReference> reference(space->entityIds().front());
    ASSERT_TRUE(reference.ok());
    EXPECT_STREQ(reference->dxfName(), "INSERT");
    // The damaged data is not dropped: it stays on the reference as extended data, whereas a label
    // that was read whole no longer shows it there.
    EXPECT_TRUE(reference->hasXData(kLabelApp));
}

} // namespace
} // namespace host::db
