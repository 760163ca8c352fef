// The radiator services as another module calls them: a heating-surface node drawn, redrawn with
// unchanged sizes, drawn again after the question, and labelled twice.
#include "RadiatorFixture.h"

#include "plantools/app/BinaryChunks.h"
#include "plantools/app/RadiatorServices.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "plantools/equipment/RadiatorServices.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/DbObject.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// A heating surface as the heating calculation hands it over: 600 x 1000 x 100, code "ABU"
// (the values sit at the positions the project reader takes them from).
std::unique_ptr<basekit::CNode> serviceRadiatorNode(bool withGeometry)
{
    auto node = std::make_unique<basekit::CNode>("HEIZFLAECHE");
    node->AddLeaf("Exp", "Kermi:FKO:22:5.4:0");
    if (withGeometry) {
        // The 60 fields stand in one string with ":" between them, and fields not named below hold
        // "0". Two tests edit this string later: one sets field 33, the other swaps "ABU" for
        // another code, so both the numbering and the single "ABU" matter.
        CString gd;
        // Positions (from 1): 4 count, 5 height, 6 length, 7 depth, 25 code, 33 output.
        for (int k = 1; k <= 60; ++k) {
            CString value = "0";
            if (k == 4)
                value = "1";
            else if (k == 5)
                value = "600";
            else if (k == 6 || k == 18 || k == 58)
                value = "1000";
            else if (k == 7)
                value = "100";
            else if (k == 25)
                value = "ABU";
            else if (k == 33)
                value = "850";
            // The separator goes in front of each field except the first, which gives 59 colons
            // and no empty field at the end.
            gd += (k == 1 ? CString() : CString(":")) + value;
        }
        node->AddLeaf("GD", gd);
    }
    // The second field is the room name, which the first test expects back as "Küche" from a node
    // without "GD".
    node->AddLeaf("raumNrName", "0.12:Küche:20:x:1");
    return node;
}

// Turns the handle text of a reply into an object id. Text that doesn't parse as a handle gives a
// null id, so the caller's open fails and the test reports it there.
ObjectId serviceObjectOf(host::db::Database& db, const CString& handle)
{
    const auto h = host::db::Handle::fromString(handle.str());
    return h ? db.getObjectId(*h) : ObjectId();
}

// Adds to the drawing fixture the two mounting distances the expected positions are worked out
// from, and a label state that starts empty in each test.
class RadiatorServicesTest : public RadiatorDrawingTest {
protected:
    RadiatorServicesTest()
    {
        // The label state lives outside the fixture and survives a test, so it is emptied both
        // here and in the destructor. Otherwise the block path set by the label test would reach
        // whichever test runs next.
        Heizkoerper::labelState() = {};
        // The first test expects this 100 as the floor distance, and the 3D test finds both
        // numbers in the position: 30 in x and 100 in z.
        store.make_set("HK_BODENABSTAND", 100.0, 5);
        store.make_set("HK_WANDABSTAND", 30.0, 5);
    }
    ~RadiatorServicesTest() override { Heizkoerper::labelState() = {}; }

    // Counts the block references in model space that are not erased. Labels are block references
    // too, so a radiator with two labels counts as 3.
    int liveReferences()
    {
        int count = 0;
        ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id); ref && !ref->isErased())
                ++count;
        return count;
    }
};

} // namespace

TEST_F(RadiatorServicesTest, NodeWithoutConnectionCodeIsDrawnWithMNU)
{
    Heizkoerper::tDrawData record;
    CHeizkoerper radiator;
    (void)Heizkoerper::fillRadiatorFromServiceNode(*serviceRadiatorNode(false), record, radiator);
    // The node has no "GD" leaf, so no code is handed over and "MNU" has to come from the service
    // itself.
    EXPECT_EQ(radiatorText(record.data.connectionCode, 5), "MNU");
    EXPECT_EQ(radiatorText(record.data.roomName, 64), "Küche");
    EXPECT_EQ(record.storeyNumber, 1);
    EXPECT_DOUBLE_EQ(record.floorDistance, 100.0);
}

TEST_F(RadiatorServicesTest, CoordinateSystemInATopViewDrawsA3dRadiator)
{
    // With 0 the reply names the radiator under "Hdl3d". The tests that set 1 read or pass the
    // handle under "Hdl2d" instead.
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    auto node = serviceRadiatorNode(true);
    // Origin (1000, 2000, 0), X axis along world Y: rotation 90 degrees.
    node->AddLeaf("COORD_SYS", "1000:2000:0:0:1:0:-1:0:0");
    // The handler returns a raw pointer that the caller owns, hence the unique_ptr. A null reply
    // means nothing was drawn, so it is asserted before the first use.
    std::unique_ptr<basekit::CNode> reply(Heizkoerper::drawRadiatorServiceHandler(node.get()));
    ASSERT_NE(reply, nullptr);
    const CString handle = reply->GetStringLeafValue(nullptr, "Hdl3d");
    ASSERT_FALSE(handle.IsEmpty());
    ObjectPtr<host::db::BlockReference> ref(serviceObjectOf(database, handle));
    ASSERT_TRUE(ref);
    // The name is put together from height, length, depth and connection code, with the height
    // padded to four digits: 600 becomes 0600.
    EXPECT_EQ(ref->blockName(), "HK_0600_1000_100_ABU");
    // 30 from the wall at the rotation less 90 degrees (towards +x), 100 above the floor.
    EXPECT_TRUE(ref->position().isEqualTo({1030, 2000, 100})) << ref->position().x;
}

TEST_F(RadiatorServicesTest, RedrawWithUnchangedSizesOnlyStoresAndRelabels)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    auto node = serviceRadiatorNode(true);
    // Origin 0,0,0 with the X axis along world X and the Y axis along world Y, so the radiator
    // isn't rotated.
    node->AddLeaf("COORD_SYS", "0:0:0:1:0:0:0:1:0");
    std::unique_ptr<basekit::CNode> first(Heizkoerper::drawRadiatorServiceHandler(node.get()));
    ASSERT_NE(first, nullptr);
    const CString handle = first->GetStringLeafValue(nullptr, "Hdl2d");
    const ObjectId radiator = serviceObjectOf(database, handle);
    // The position is copied out and the reference closed at the end of the block, so the test
    // doesn't hold the radiator open while the second call works on it.
    Point3d at;
    {
        ObjectPtr<host::db::BlockReference> ref(radiator);
        ASSERT_TRUE(ref);
        at = ref->position();
    }

    // This node has no "COORD_SYS" leaf. The position compared below can therefore only be the one
    // the radiator already had.
    auto redraw = serviceRadiatorNode(true);
    redraw->SetName("HEIZFLAECHE");
    // "Redraw" together with the old handle marks the call as an update of that radiator. The
    // refusal test passes a handle without "Redraw" and gets the question instead.
    redraw->AddLeaf("Redraw", "1");
    redraw->AddLeaf("Hdl2d", handle);
    // New output, same sizes and code.
    redraw->GetLeaf("GD")->SetField(33, "1200");
    std::unique_ptr<basekit::CNode> second(Heizkoerper::drawRadiatorServiceHandler(redraw.get()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetStringLeafValue(nullptr, "Hdl2d"), handle) << "the handle is kept";
    // A second insertion beside the old radiator would give 2 here, even if the reply still
    // carried the old handle.
    EXPECT_EQ(liveReferences(), 1);
    ObjectPtr<host::db::BlockReference> ref(radiator);
    EXPECT_TRUE(ref->position().isEqualTo(at)) << "the geometry is kept";
    // Closed before the record is read from the same object.
    ref.close();
    Heizkoerper::tDrawData loaded;
    // A fresh record is loaded from the drawing, so the 1200 must have been stored with the
    // radiator and can't be left over from the 850 of the first call.
    ASSERT_EQ(loaded.loadFromObject(radiator, false), 1);
    EXPECT_EQ(loaded.data.heatOutput, 1200);
}

TEST_F(RadiatorServicesTest, RefusedSecondDrawingChangesNothing)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    // Drawn directly from a record, without the service, so the only service calls in this test
    // are the two that get refused.
    const ObjectId radiator = record.drawRadiator({0, 0, 0}, 0.0, "", ObjectId());
    const CString handle = radiator.handle().toString().c_str();
    auto node = serviceRadiatorNode(true);
    node->AddLeaf("Hdl3d", handle);

    // No to "draw again?", then Yes with the placement refused: both leave the radiator.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // One answer is queued for each pass, before the call that asks. The node gives no
        // "COORD_SYS", so after IDYES the place isn't known from the node.
        host::app::uiDriver().queueMessageBoxAnswer(answer);
        EXPECT_EQ(Heizkoerper::drawRadiatorServiceHandler(node.get()), nullptr);
        ObjectPtr<host::db::BlockReference> ref(radiator);
        EXPECT_TRUE(ref) << "the radiator is erased only once a new one stands";
        // Still 1 after both passes: the old radiator remains and no half-finished new one is left
        // beside it.
        EXPECT_EQ(liveReferences(), 1);
    }
}

TEST_F(RadiatorServicesTest, TwoLabelCallsGiveTwoLabels)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    const ObjectId radiator = record.drawRadiator({0, 0, 0}, 0.0, "", ObjectId());
    // The block gets a single attribute definition, tagged "RNR". It is reopened by id for writing
    // because the attribute is appended only after the block is in the drawing; the temporary
    // pointer closes it again at the end of that statement.
    auto* block = new host::db::BlockTableRecord("SERVICELABEL");
    const ObjectId blockId = BlockDefEinfuegen(block);
    ObjectPtr<host::db::BlockTableRecord>(blockId, host::db::OpenMode::ForWrite)
        ->appendEntity(
            std::make_unique<host::db::AttributeDefinition>(Point3d(), "-", "RNR", "RNR", 2.5));
    // The label block is named both in the label state and in the stored setting, so the two agree
    // when the handler is called.
    Heizkoerper::labelState().blockPath = "SERVICELABEL";
    store.make_set("HK_LAST_USED_LABEL", "SERVICELABEL", 2);

    basekit::CNode request;
    request.AddLeaf("Hdl2d", CString(radiator.handle().toString()));
    // The same request goes in twice, unchanged. The second call must not take the first label for
    // its own, which the differing handles show.
    std::unique_ptr<basekit::CNode> a(Heizkoerper::labelRadiatorServiceHandler(&request));
    std::unique_ptr<basekit::CNode> b(Heizkoerper::labelRadiatorServiceHandler(&request));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const CString first = a->GetStringLeafValue(nullptr, "LabelHandle");
    const CString second = b->GetStringLeafValue(nullptr, "LabelHandle");
    EXPECT_NE(first, second);
    EXPECT_TRUE(ObjectPtr<host::db::BlockReference>(serviceObjectOf(database, first)));
    EXPECT_TRUE(ObjectPtr<host::db::BlockReference>(serviceObjectOf(database, second)));
    // One radiator and two labels.
    EXPECT_EQ(liveReferences(), 3);
}

namespace {

// The radiator record in the entity's "TARVEX" data, as bytes.
std::vector<std::uint8_t> radiatorRecordOf(ObjectId id)
{
    // An id that can't be opened gives an empty vector, which the size assertion in the test then
    // reports.
    ObjectPtr<host::db::DbObject> object(id);
    if (!object)
        return {};
    // The chain belongs to this function and is released at its end. The check in between is an
    // EXPECT, so a failed read still gets as far as the release.
    host::db::resbuf* chain = host::db::resultBufferToResbuf(object->xData("TARVEX"));
    const int size = plantools::app::xdataBinarySize(chain, "TARVEX");
    // A negative size would turn into a huge number in the cast to size_t, so it is raised to 0
    // first.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    if (size > 0) {
        EXPECT_EQ(plantools::app::xdataReadBinary(chain, size, bytes.data(), "TARVEX", 0), 1);
    }
    host::db::acutRelRb(chain);
    return bytes;
}

} // namespace

TEST_F(RadiatorServicesTest, TheProjectRadiatorsValveTextsGoIntoTheLabelSidesOnceItIsDrawn)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    auto node = serviceRadiatorNode(true);
    node->AddLeaf("hkVentil", "TRV:DN15:Thermostat:0");
    node->AddLeaf("hkRlv", "RLV:DN15:Verschraubung:0:1");
    node->AddLeaf("COORD_SYS", "1000:2000:0:1:0:0:0:1:0");
    std::unique_ptr<basekit::CNode> reply(Heizkoerper::drawRadiatorServiceHandler(node.get()));
    ASSERT_NE(reply, nullptr);
    // Side 1 at byte 626 and side 2 at 1118, each three wide texts at 0, 22 and 226; both
    // sides taken (flags 7 at 1630).
    const std::vector<std::uint8_t> record =
        radiatorRecordOf(serviceObjectOf(database, reply->GetStringLeafValue(nullptr, "Hdl3d")));
    // Must stay an ASSERT: the lines below index up to byte 1630 and would read past the end of a
    // shorter record.
    ASSERT_EQ(record.size(), 1634u);
    // Wide characters take two bytes here, so the "T" of "TRV" is at 626 and its "R" at 628. The
    // second text starts at 626 + 22 = 648 with the "D" of "DN15", the third at 852 with the "T"
    // of "Thermostat".
    EXPECT_EQ(record[626], 'T');
    EXPECT_EQ(record[628], 'R');
    EXPECT_EQ(record[626 + 22], 'D');
    EXPECT_EQ(record[626 + 226], 'T');
    EXPECT_EQ(record[1118], 'R');
    EXPECT_EQ(record[1118 + 226], 'V');
    EXPECT_EQ(record[1630], 7);

    // A call that draws nothing (an invalid connection code) hands nothing over.
    auto invalid = serviceRadiatorNode(true);
    CString gd = invalid->GetLeaf("GD")->GetValue();
    // Only the connection code changes; the sizes stay valid, so the null reply below is due to
    // the code alone.
    gd.Replace("ABU", "AZU");
    invalid->GetLeaf("GD")->SetValue(gd);
    invalid->AddLeaf("COORD_SYS", "5000:2000:0:1:0:0:0:1:0");
    EXPECT_EQ(
        std::unique_ptr<basekit::CNode>(Heizkoerper::drawRadiatorServiceHandler(invalid.get())),
        nullptr);
}
