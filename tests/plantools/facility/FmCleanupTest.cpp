// The drawing clean-up before the facility-management export, step by step.
#include "plantools/facility/FmCleanup.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fm_cleanup = plantools::facility;

class FmCleanupTest : public FmFolderTest {
protected:
    ObjectId add(std::unique_ptr<host::db::Entity> entity)
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                    OpenMode::ForWrite);
        return *space->appendEntity(std::move(entity));
    }
    // A block of one 3D line with thickness, referenced once with the given attributes.
    ObjectId insertBlock(const char* name, std::vector<const char*> tags)
    {
        // The definition is created on the first call with a name and reused afterwards; further
        // calls add only a reference. A null id means the block doesn't exist yet.
        ObjectId block = getBlockDefId(name);
        if (block.isNull()) {
            block = BlockDefEinfuegen(new host::db::BlockTableRecord(name));
            ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
            // Heights of 100 and 300 and a thickness of 20 give the flattening step something to
            // remove in each value it is checked on.
            auto line = std::make_unique<host::db::Line>(Point3d(0, 0, 100), Point3d(50, 0, 300));
            line->setThickness(20.0);
            (void)record->appendEntity(std::move(line));
        }
        const ObjectId id =
            add(std::make_unique<host::db::BlockReference>(Point3d(10, 10, 0), block));
        // The reference is opened again by id to take the attributes, since add() has already
        // passed the entity on to model space. All texts are "x"; only the tags matter to these
        // tests.
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        for (const char* tag : tags)
            (void)reference->appendAttribute(
                std::make_unique<host::db::Attribute>(Point3d(10, 10, 0), "x", tag));
        return id;
    }
    // Lists only attributes that aren't erased, in the order of the reference. After an undo, the
    // ones taken back show up again.
    static std::vector<std::string> tagsOf(ObjectId id)
    {
        std::vector<std::string> tags;
        ObjectPtr<host::db::BlockReference> reference(id);
        for (ObjectId a : reference->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(a);
            if (attribute.ok() && !attribute->isErased())
                tags.push_back(attribute->tag());
        }
        return tags;
    }
    // The returned pointer holds the line open for as long as the caller keeps it. The block must
    // exist and have the line as its first entity, as insertBlock leaves it.
    static ObjectPtr<host::db::Line> firstLineOf(const char* block)
    {
        ObjectPtr<host::db::BlockTableRecord> record(getBlockDefId(block));
        return ObjectPtr<host::db::Line>(record->entityIds().front());
    }
};

TEST(FmCleanupRules, TechnicalAttributesByTagAndBlockName)
{
    struct Case {
        const char* block;
        const char* tag;
        bool erased;
    };
    // "VL" is erased in radiator blocks but kept in "VENTIL" and in the lower-case "hk_22". The
    // other tags don't depend on a radiator block: "P10", "P1" and "PX" go, while "P11", "P01" and
    // a lone "P" stay. "G_1" goes and "GAS" stays, so a first letter alone isn't enough.
    const Case cases[] = {
        {"HK_22", "VL", true},    {"V_HK1", "RL1", true},    {"O_HK", "XL", true},
        {"H_3D_A", "VLX", true},  {"VENTIL", "VL", false},   {"hk_22", "VL", false},
        {"VENTIL", "P10", true},  {"VENTIL", "P1", true},    {"VENTIL", "PX", true},
        {"VENTIL", "P11", false}, {"VENTIL", "P01", false},  {"VENTIL", "P", false},
        {"VENTIL", "SWP3", true}, {"VENTIL", "KW_DN", true}, {"VENTIL", "G_1", true},
        {"VENTIL", "LU", true},   {"VENTIL", "kw", false},   {"VENTIL", "INV", false},
        {"VENTIL", "GAS", false}, {"HK_22", "TYP", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm_cleanup::fmIsTechnicalAttribute(c.block, c.tag), c.erased)
            << c.block << " " << c.tag;
}

TEST_F(FmCleanupTest, HeightStepBringsReferencePointsAndLineEndsToTheHeight)
{
    const ObjectId circle = add(std::make_unique<host::db::Circle>(
        Point3d(100, 100, 5), host::geom::Vector3d::kZAxis, 10.0));
    const ObjectId line =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 1), Point3d(100, 0, 3)));
    const ObjectId reference = insertBlock("VENTIL", {});
    {
        // insertBlock places the reference at height 0, where the step would have nothing to
        // change, so it is lifted to 250 first. The block closes it before the clean-up runs.
        ObjectPtr<host::db::BlockReference> ref(reference, OpenMode::ForWrite);
        ref->setPosition(Point3d(10, 10, 250));
    }

    // Mode 0 changes nothing.
    fm_cleanup::cleanupDrawingForFm(0, 0.0);
    // Each of these pointers is a temporary that closes at the end of its statement, so no entity
    // is still open when the next clean-up starts.
    EXPECT_EQ(ObjectPtr<host::db::Circle>(circle)->center().z, 5.0);
    EXPECT_EQ(ObjectPtr<host::db::Line>(line)->startPoint().z, 1.0);

    fm_cleanup::cleanupDrawingForFm(fm_cleanup::kFmCleanHeight, 0.0);
    expectNearPoint(ObjectPtr<host::db::Circle>(circle)->center(), Point3d(100, 100, 0));
    expectNearPoint(ObjectPtr<host::db::Line>(line)->startPoint(), Point3d(0, 0, 0));
    // The line's ends start at different heights, 1 and 3, and both must arrive at 0. Shifting the
    // line by one amount would leave a difference of 2.
    expectNearPoint(ObjectPtr<host::db::Line>(line)->endPoint(), Point3d(100, 0, 0));
    expectNearPoint(ObjectPtr<host::db::BlockReference>(reference)->position(), Point3d(10, 10, 0));
    // The block's own geometry is left to the flattening step.
    EXPECT_EQ(firstLineOf("VENTIL")->startPoint().z, 100.0);

    // The height is a target, not an offset: the circle went from 5 to 0 with height 0.0 and now
    // goes to 2500.
    fm_cleanup::cleanupDrawingForFm(fm_cleanup::kFmCleanHeight, 2500.0);
    EXPECT_EQ(ObjectPtr<host::db::Circle>(circle)->center().z, 2500.0);
    EXPECT_EQ(ObjectPtr<host::db::Line>(line)->endPoint().z, 2500.0);
}

TEST_F(FmCleanupTest, AttributeStepErasesTechnicalAttributesOnly)
{
    const ObjectId radiator = insertBlock("HK_22", {"VL", "RL", "TYP", "P10", "P11"});
    const ObjectId valve = insertBlock("VENTIL", {"VL", "P10", "P12", "KW1", "INV"});
    fm_cleanup::cleanupDrawingForFm(fm_cleanup::kFmCleanAttributes, 0.0);
    // "VL" and "RL" go because the block is a radiator, "P10" goes in either block. "TYP" and
    // "P11" match no rule.
    EXPECT_EQ(tagsOf(radiator), (std::vector<std::string>{"TYP", "P11"}));
    // The same "VL" stays here, as "VENTIL" is no radiator block. "P10" and "KW1" are erased
    // regardless of the block.
    EXPECT_EQ(tagsOf(valve), (std::vector<std::string>{"VL", "P12", "INV"}));
}

TEST_F(FmCleanupTest, FlattenStepKeepsFittingBlocksIn3d)
{
    insertBlock("HK_22", {});
    insertBlock("FIT_BOGEN", {});
    fm_cleanup::cleanupDrawingForFm(fm_cleanup::kFmCleanFlattenBlocks, 0.0);
    {
        ObjectPtr<host::db::Line> flat = firstLineOf("HK_22");
        // Both ends drop to height 0 while x keeps its 0 and 50, so the line is projected and its
        // length in plan stays 50.
        expectNearPoint(flat->startPoint(), Point3d(0, 0, 0));
        expectNearPoint(flat->endPoint(), Point3d(50, 0, 0));
        EXPECT_EQ(flat->thickness(), 0.0);
    }
    // Built exactly like the other block, so the name "FIT_BOGEN" is all that can have kept it
    // from being flattened.
    ObjectPtr<host::db::Line> kept = firstLineOf("FIT_BOGEN");
    EXPECT_EQ(kept->startPoint().z, 100.0);
    EXPECT_EQ(kept->endPoint().z, 300.0);
    EXPECT_EQ(kept->thickness(), 20.0);
}

TEST_F(FmCleanupTest, OneUndoTakesTheWholeRunBackAndFitSelectReturns)
{
    const ObjectId circle = add(std::make_unique<host::db::Circle>(
        Point3d(100, 100, 5), host::geom::Vector3d::kZAxis, 10.0));
    const ObjectId radiator = insertBlock("HK_22", {"VL", "TYP"});
    m_store.make("FITSELECT", 0, 0);
    // Set to 1 after being created with 0, so the check after the run can tell the user's value
    // from the initial one.
    ASSERT_TRUE(m_store.set("FITSELECT", 1, 2));
    // Recording starts only once the drawing is set up, and clearUndo drops anything recorded so
    // far. What can be undone afterwards comes from the clean-up alone.
    m_drawing.database.setUndoRecording(true);
    m_drawing.database.clearUndo();

    // The steps are flags and can be joined with |; here all three run in one call.
    fm_cleanup::cleanupDrawingForFm(fm_cleanup::kFmCleanHeight | fm_cleanup::kFmCleanAttributes |
                                        fm_cleanup::kFmCleanFlattenBlocks,
                                    0.0);
    EXPECT_EQ(m_store.getInt("FITSELECT", 2, 0), 1);
    EXPECT_EQ(ObjectPtr<host::db::Circle>(circle)->center().z, 0.0);
    EXPECT_EQ(tagsOf(radiator), std::vector<std::string>{"TYP"});

    // One undo must succeed and leave nothing further to undo. If each step recorded its own
    // entry, hasUndo would still be true.
    EXPECT_TRUE(m_drawing.database.undoLast());
    EXPECT_FALSE(m_drawing.database.hasUndo());
    EXPECT_EQ(ObjectPtr<host::db::Circle>(circle)->center().z, 5.0);
    EXPECT_EQ(tagsOf(radiator), (std::vector<std::string>{"VL", "TYP"}));
    // The undo reaches into the block definition too, not only the entities in model space: the
    // thickness is back at 20.
    EXPECT_EQ(firstLineOf("HK_22")->thickness(), 20.0);
}

} // namespace
