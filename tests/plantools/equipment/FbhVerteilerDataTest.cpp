// The floor-heating manifold data block: filled from a project manifold, and read from a drawn
// manifold through the heating calculation or the reference's own record.
#include "plantools/equipment/FbhVerteilerData.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/app/BinaryChunks.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/roof/CQxUiModule.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Checks three ways of filling a tFbhVerteilerData block: from a CFBHVerteiler, from a drawn block
// reference, and from a project node read into an SG::tSymbol. For the drawn reference the fixture
// supplies a database of its own, and the heating class here stands in for the calculation module,
// noting what it is asked. That test reads one reference in a fixed order, first with no source,
// then with a stored record, then with the module published in NamedValueStore as well, so each
// step shows which source wins.
class FbhDataHeating : public CQxRnHeizung2 {
public:
    bool linkObjects(const CString&, const CString&) override { return false; }
    int processEntity(const CString&, void*) override { return 0; }
    // Null is a valid answer here: the read must still go on to getManifoldData, and the test
    // checks that the argument was 1.
    void* queryObject(int argument) override
    {
        asked = argument;
        return nullptr;
    }
    CString getDataFolder() override { return {}; }
    bool getManifoldData(const CString& handle, unsigned char* record) override
    {
        seenHandle = handle;
        // Nine circuits against the six in the stored record tell the two sources apart. The
        // buffer is untyped, so the caller must provide at least sizeof data bytes.
        tFbhVerteilerData data{};
        data.circuits = 9;
        std::memcpy(record, &data, sizeof data);
        return true;
    }
    int asked = -1;
    CString seenHandle;
};

class FbhVerteilerDataTest : public ::testing::Test {
protected:
    FbhVerteilerDataTest() { host::db::setWorkingDatabase(&database); }
    ~FbhVerteilerDataTest() override
    {
        // The store outlives the test, while the heating object is a local of the test body and
        // already gone here. Without this reset a later test would find a dangling pointer, also
        // after an ASSERT has left the body early.
        NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
        host::db::setWorkingDatabase(nullptr);
    }
    host::db::ObjectId reference(const char* name)
    {
        // A definition of that name is reused, so repeated calls add references but no second
        // block.
        host::db::ObjectId block = getBlockDefId(name);
        if (block.isNull())
            block = BlockDefEinfuegen(new host::db::BlockTableRecord(name));
        host::db::ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        return *space->appendEntity(
            std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block));
    }
    // The block as the reference's "TARVEX" payload.
    void keep(host::db::ObjectId ref, const tFbhVerteilerData& data)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(database.registerApp("TARVEX"));
        host::db::resbuf* chain = host::db::acutNewRb(1001);
        // The chain gets a heap copy because its strings are released along with it; a literal
        // could not be freed.
        chain->resval.rstring = strdup("TARVEX");
        ASSERT_EQ(plantools::app::xdataWriteBinary(chain, sizeof data, &data), 5100);
        host::db::ObjectPtr<host::db::DbObject> object(ref, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(object->setXData(host::db::resbufToResultBuffer(chain)).ok());
        host::db::acutRelRb(chain);
    }
    host::db::Database database;
};

} // namespace

TEST_F(FbhVerteilerDataTest, AProjectManifoldFillsTheBlockAndLeavesItsOtherFields)
{
    CFBHVerteiler manifold;
    manifold.number = 7;
    manifold.name = "Verteiler OG";
    manifold.circuits = 6;
    manifold.massFlow = 123.5;
    manifold.pressureLoss = 25000;
    manifold.heatOutput = 4200;
    manifold.waterVolume = 3.5;
    tFbhVerteilerData block{};
    // Set beforehand to show that the conversion writes into the block without clearing it first.
    block.reserved16 = 1.5;
    manifold.toManifoldData(block);
    EXPECT_EQ(block.GetName(), "Verteiler OG");
    EXPECT_STREQ(block.number, "7");
    EXPECT_EQ(block.valid, 1);
    EXPECT_EQ(block.circuits, 6);
    // Derived, not copied: two connections per circuit, 2 * 6 = 12.
    EXPECT_EQ(block.connections, 12);
    EXPECT_DOUBLE_EQ(block.massFlow, 123.5);
    EXPECT_DOUBLE_EQ(block.pressureLoss, 25000);
    EXPECT_DOUBLE_EQ(block.heatOutput, 4200);
    EXPECT_DOUBLE_EQ(block.waterVolume, 3.5);
    EXPECT_DOUBLE_EQ(block.reserved16, 1.5) << "carried";
}

TEST_F(FbhVerteilerDataTest, ADrawnManifoldIsReadFromTheHeatingModuleElseFromItsRecord)
{
    // Manifolds by name, in any case; a radiator is none.
    const host::db::ObjectId manifold = reference("FBHVVL06");
    // The letters stand in lower case and in the middle of the name, so neither case nor position
    // may matter.
    const host::db::ObjectId lower = reference("my_fbhv_block");
    const host::db::ObjectId radiator = reference("HK_22_600");
    EXPECT_TRUE(Fbh::isManifoldBlock(manifold));
    EXPECT_TRUE(Fbh::isManifoldBlock(lower));
    EXPECT_FALSE(Fbh::isManifoldBlock(radiator));
    EXPECT_FALSE(Fbh::isManifoldBlock(host::db::ObjectId()));

    tFbhVerteilerData data{};
    // Neither module nor record: nothing read.
    EXPECT_FALSE(Fbh::readManifoldData(manifold, data));
    tFbhVerteilerData kept{};
    kept.circuits = 6;
    kept.connections = 12;
    kept.SetName("EG");
    keep(manifold, kept);
    // The radiator gets the same readable record, so its refusal below can only come from the
    // block name.
    keep(radiator, kept);
    ASSERT_TRUE(Fbh::readManifoldData(manifold, data));
    EXPECT_EQ(data.circuits, 6);
    EXPECT_EQ(data.GetName(), "EG");
    EXPECT_FALSE(Fbh::readManifoldData(radiator, data)) << "no manifold";

    // With the heating module its answer counts, asked by the reference's handle.
    FbhDataHeating heating;
    // Stored as the base class pointer, since an untyped pointer must be read back as exactly the
    // type it was stored as.
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&heating));
    ASSERT_TRUE(Fbh::readManifoldData(manifold, data));
    // The record with 6 circuits is still attached, so 9 proves that the module takes precedence.
    EXPECT_EQ(data.circuits, 9);
    EXPECT_EQ(heating.asked, 1);
    EXPECT_EQ(heating.seenHandle, CString(manifold.handle().toString().c_str()));
}

TEST_F(FbhVerteilerDataTest, TheFacadeReadsAProjectManifoldIntoAScheme)
{
    SG::tSymbol symbol;
    symbol.setBlockName("FHManifold");
    theQxUiModule().readSymbol(&symbol, nullptr);
    EXPECT_EQ(symbol.Pin, 0) << "no node: nothing read";
    // The node as the project file holds it: number 3, element 301, 6 circuits, 250 mbar.
    basekit::CNode node("FBHVERTEILER");
    node.AddLeaf("ProEl", "3:301::HKV Ost");
    // Colon-separated by position: the empty fields keep 12.5 in eighth place, where the water
    // volume is read.
    node.AddLeaf("Exp", "120.5:250:6:4800::::12.5");
    theQxUiModule().readSymbol(&symbol, &node);
    const tFbhVerteilerData& block = *symbol.getFHManifoldData();
    EXPECT_EQ(block.valid, 1);
    EXPECT_EQ(block.GetName(), "HKV Ost");
    EXPECT_EQ(block.circuits, 6);
    EXPECT_EQ(block.connections, 12);
    // 250 mbar * 100 = 25000 Pa.
    EXPECT_DOUBLE_EQ(block.pressureLoss, 25000);
    EXPECT_DOUBLE_EQ(block.waterVolume, 12.5);
    EXPECT_EQ(symbol.Pin, 3);
}
