// FM data turned into block references and invisible block attributes.
#include "plantools/facility/FmBlockAttributes.h"
#include "plantools/facility/FmDbUtils.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3dui/ProxyFreeExport.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/Line.h"

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fm_att = plantools::facility;

// A framework 3D pipe: drawn as its two halves.
class FrameworkPipe : public host::db::Line {
public:
    using Line::Line;
    const char* className() const override { return "TvxDbRohr"; }
    // The pipe derives from Line, so this name is what tells it apart from the plain lines it
    // explodes into. The framework test filters on "LINE" for that reason.
    const char* dxfName() const override { return "TVXDBROHR"; }
    tvx::Result<host::db::EntityList> explode() const override
    {
        // A pipe from (0,0,0) to (1000,0,0) gets its middle at (500,0,0). The half at the start
        // point comes first in the list; the framework test relies on this order when it expects
        // the last part to begin at 500.
        const Point3d middle = startPoint() + (endPoint() - startPoint()) * 0.5;
        host::db::EntityList parts;
        parts.push_back(std::make_unique<host::db::Line>(startPoint(), middle));
        parts.push_back(std::make_unique<host::db::Line>(middle, endPoint()));
        return parts;
    }

protected:
    // Both hooks pass *this as a FrameworkPipe, not as a Line. A further subclass would need its
    // own pair.
    std::unique_ptr<host::db::DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const host::db::DbObject& s) override { restoreDataOf(*this, s); }
};

class FmBlockAttributesTest : public FmFolderTest {
protected:
    static std::string layer(const char* name)
    {
        // The returned id is dropped. The call stands here so that the layer has been asked for
        // before setLayer uses its name.
        tvxLayerUtil::getLayerId(name, 7);
        return name;
    }
    ObjectId addLine(const Point3d& a, const Point3d& b)
    {
        // Model space is open for writing only until this function returns, so it is closed again
        // before a test starts the conversion.
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                    OpenMode::ForWrite);
        auto line = std::make_unique<host::db::Line>(a, b);
        (void)line->setLayer(layer("ROHR"));
        return *space->appendEntity(std::move(line));
    }
    // Attaches FM records to an entity under the group "Leitung.fmt". An empty list is allowed:
    // the entity then has the group name and no records, which still counts as data for the
    // conversion.
    static void giveData(ObjectId id, std::vector<std::pair<const char*, const char*>> records)
    {
        fm_att::CFMAttributList list;
        for (const auto& [key, content] : records) {
            // Each record is created with new and handed to the list; nothing is deleted here. The
            // order of the records is the order in which the tests expect the new attributes.
            auto* record = new fm_att::CFMAttributDefinition;
            record->key = key;
            record->name = key;
            record->content = content;
            list.AddTail(record);
        }
        // A failing ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with an entity without data.
        ASSERT_TRUE(fm_att::CFmDbUtils::assignAttributesToEnt(list, id, "Leitung.fmt"));
    }
    // tag=text (i when invisible) of every attribute of the reference.
    static std::vector<std::string> attributesOf(ObjectId id)
    {
        // Erased attributes are left out. A visible attribute reads "TYP=alt", an invisible one
        // "INV=L-7 i", so one comparison covers tag, text, visibility and order.
        std::vector<std::string> out;
        ObjectPtr<host::db::BlockReference> reference(id);
        for (ObjectId a : reference->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(a);
            if (attribute.ok() && !attribute->isErased())
                out.push_back(attribute->tag() + "=" + attribute->textString() +
                              (attribute->isInvisible() ? " i" : ""));
        }
        return out;
    }
};

TEST_F(FmBlockAttributesTest, LineWithDataBecomesAnAnonymousBlockInPlace)
{
    const ObjectId pipe = addLine(Point3d(100, 200, 0), Point3d(900, 200, 0));
    // The second record has angle brackets in both key and content. It has to come through
    // literally, as tag and as text.
    giveData(pipe, {{"INV", "L-7"}, {"<Layer>", "<Layer>"}});
    const ObjectId plain = addLine(Point3d(0, 0, 0), Point3d(10, 0, 0));

    const fm_att::FmBlockAttributesResult result =
        fm_att::convertFmDataToBlockAttributes({pipe, plain});
    EXPECT_EQ(result.treated, 1);
    EXPECT_EQ(result.frameworkObjects, 0);
    // The slots run parallel to the ids passed in, so slot 0 belongs to the pipe and slot 1 to the
    // plain line. The size is asserted because both are indexed below.
    ASSERT_EQ(result.slots.size(), 2u);
    EXPECT_EQ(result.slots[1], plain);
    EXPECT_TRUE(ObjectPtr<host::db::Line>(plain).ok());
    // The original line goes, since a copy of it now lies in the block; otherwise the pipe would
    // be there twice.
    EXPECT_TRUE(pipe.isErased());

    ObjectPtr<host::db::BlockReference> reference(result.slots[0]);
    ASSERT_TRUE(reference.ok());
    // The reference sits at the origin and the block keeps the line in its world coordinates: 0 +
    // 100 and 0 + 200 put the start point where it was. Moving only one of the two would shift the
    // pipe.
    expectNearPoint(reference->position(), Point3d::kOrigin);
    EXPECT_EQ(reference->layer(), "ROHR");
    ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord());
    ASSERT_TRUE(block.ok());
    EXPECT_TRUE(block->isAnonymous());
    std::vector<std::string> tags;
    int lines = 0;
    for (ObjectId id : block->entityIds()) {
        // Opening an id as a given type serves as the type test: ok() is true only if the entity
        // is of that type. Lines are counted and attribute definitions collected in one pass.
        if (ObjectPtr<host::db::Line> line(id); line.ok()) {
            ++lines;
            expectNearPoint(line->startPoint(), Point3d(100, 200, 0));
            expectNearPoint(line->endPoint(), Point3d(900, 200, 0));
        }
        if (ObjectPtr<host::db::AttributeDefinition> def(id); def.ok())
            tags.push_back(def->tag());
    }
    EXPECT_EQ(lines, 1);
    // Every attribute's tag is defined by its block.
    EXPECT_EQ(tags, (std::vector<std::string>{"INV", "<Layer>"}));
    // Same order as the records given above, and both attributes are invisible so that the drawing
    // looks as before.
    EXPECT_EQ(attributesOf(reference->objectId()),
              (std::vector<std::string>{"INV=L-7 i", "<Layer>=<Layer> i"}));
    // The reference keeps the data.
    EXPECT_EQ(fm_att::CFmDbUtils::readFmValueFromEntity(reference->objectId(), "INV"), "L-7");
}

TEST_F(FmBlockAttributesTest, ExistingAttributeOnlyGetsItsTextAndGroupNameAloneAddsNothing)
{
    // The radiator comes with one visible attribute, "TYP" with the text "alt".
    const ObjectId radiator = insertRadiator(Point3d(1500, 800, 0), "alt");
    {
        // The attribute is put on a layer of its own, so the later check can tell an attribute
        // whose text was changed from one that was erased and created anew. The block closes it
        // before the conversion runs.
        ObjectPtr<host::db::BlockReference> reference(radiator);
        ObjectPtr<host::db::Attribute> attribute(reference->attributeIds().front(),
                                                 OpenMode::ForWrite);
        (void)attribute->setLayer(layer("TEXTE"));
    }
    // "TYP" meets an existing attribute and "INV" does not, so one call covers both the update and
    // the addition.
    giveData(radiator, {{"TYP", "HK 22"}, {"INV", "100"}});
    const ObjectId bare = insertRadiator(Point3d(5000, 800, 0), "alt");
    giveData(bare, {});

    const fm_att::FmBlockAttributesResult result =
        fm_att::convertFmDataToBlockAttributes({radiator, bare});
    // The bare radiator counts as treated although it gets no attribute: its group name alone is
    // data.
    EXPECT_EQ(result.treated, 2);
    EXPECT_EQ(result.slots, (std::vector<ObjectId>{radiator, bare}));
    // "TYP" takes the new text and stays visible. Only the added "INV" is invisible.
    EXPECT_EQ(attributesOf(radiator), (std::vector<std::string>{"TYP=HK 22", "INV=100 i"}));
    {
        ObjectPtr<host::db::BlockReference> reference(radiator);
        ObjectPtr<host::db::Attribute> kept(reference->attributeIds().front());
        EXPECT_EQ(kept->layer(), "TEXTE");
    }
    EXPECT_EQ(attributesOf(bare), std::vector<std::string>{"TYP=alt"});

    // Run again: nothing is added twice.
    fm_att::convertFmDataToBlockAttributes({radiator, bare});
    // On the second run "INV" exists as well, so it takes the path "TYP" took the first time.
    EXPECT_EQ(attributesOf(radiator), (std::vector<std::string>{"TYP=HK 22", "INV=100 i"}));
}

TEST_F(FmBlockAttributesTest, DrawingWithoutDataChangesNothing)
{
    const ObjectId plain = addLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    const ObjectId radiator = insertRadiator(Point3d(1500, 800, 0), "alt");
    const fm_att::FmBlockAttributesResult result =
        fm_att::convertFmDataToBlockAttributes({plain, radiator});
    EXPECT_EQ(result.treated, 0);
    // Entities without data still fill their slots with their own ids, so a caller can use the
    // slots without looking at the count first.
    EXPECT_EQ(result.slots, (std::vector<ObjectId>{plain, radiator}));
    EXPECT_EQ(attributesOf(radiator), std::vector<std::string>{"TYP=alt"});
}

TEST_F(FmBlockAttributesTest, FrameworkObjectsBecomeTheirEntitiesWithTheDataAndOfferTheExport)
{
    ObjectId pipe;
    ObjectId bare;
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                    OpenMode::ForWrite);
        pipe = *space->appendEntity(
            std::make_unique<FrameworkPipe>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
        bare = *space->appendEntity(
            std::make_unique<FrameworkPipe>(Point3d(0, 500, 0), Point3d(1000, 500, 0)));
    }
    // Only the first pipe gets data. The second stays bare to show that the conversion passes over
    // framework objects without data.
    giveData(pipe, {{"INV", "R-1"}});
    const ObjectId radiator = insertRadiator(Point3d(1500, 800, 0), "alt");
    giveData(radiator, {{"INV", "H-1"}});

    std::vector<std::pair<int, int>> asked;
    // The callback gets the two counts, and its answer ends up in exportWanted. Treated is 2, for
    // pipe and radiator; framework objects is 1, as the bare pipe has no data.
    const fm_att::FmBlockAttributesResult result = fm_att::convertFmDataToBlockAttributes(
        {pipe, bare, radiator}, [&asked](int treated, int frameworkObjects) {
            asked.emplace_back(treated, frameworkObjects);
            return true;
        });
    // Comparing the whole vector also checks that the question comes exactly once, not once per
    // object.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_TRUE(result.exportWanted);
    EXPECT_EQ(result.treated, 2);
    EXPECT_TRUE(pipe.isErased());
    // The slot holds the last part; both halves carry the data.
    ObjectPtr<host::db::Line> last(result.slots[0]);
    ASSERT_TRUE(last.ok());
    // The second half runs from 500 to 1000, so a start at 500 identifies the last part.
    expectNearPoint(last->startPoint(), Point3d(500, 0, 0));
    EXPECT_STREQ(last->dxfName(), "LINE");
    int halves = 0;
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Line> line(id);
            // The name leaves out the framework pipes, and y = 0 keeps the count to the parts of
            // the first pipe; the bare one lies at y = 500.
            if (line.ok() && !line->isErased() && std::string(line->dxfName()) == "LINE" &&
                line->startPoint().y == 0.0) {
                ++halves;
                EXPECT_EQ(fm_att::CFmDbUtils::readFmValueFromEntity(id, "INV"), "R-1");
            }
        }
    }
    EXPECT_EQ(halves, 2);
    EXPECT_EQ(attributesOf(radiator), (std::vector<std::string>{"TYP=alt", "INV=H-1 i"}));

    // The export turns the framework object without data into its plain entities too.
    EXPECT_FALSE(bare.isErased());
    // Only the bare pipe is left to convert. The first one was already replaced by plain lines, so
    // a count of 2 would mean it had survived.
    EXPECT_EQ(convObjToPureAutoCADActiveDrawing(), 1);
    EXPECT_TRUE(bare.isErased());
}

} // namespace
