// The radiator drawing record: built from the drawing's settings, stored on a radiator reference
// and loaded back, exchanged with the heating calculation, and the older drawings' makers' list.
#include "RadiatorFixture.h"

#include "plantools/equipment/ConnectionSetText.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/host/db/Line.h"
#include "platform/namedvalues/CQxRnHeizung2.h"

#include <gtest/gtest.h>

#include <string>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::ResultBuffer;
using host::geom::Point3d;

namespace {

// The heating calculation as the radiator tools use it: it keeps one radiator record per handle.
class RadiatorKeepingHeating : public CQxRnHeizung2 {
public:
    // These exports give neutral answers; the tests look only at the linked handle and the
    // radiator data.
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    void getLinkedObject(const CString& handle, CString& linked) override
    {
        // Remembers the question, so that a test can check that the radiator's own handle was
        // passed.
        askedHandle = handle;
        linked = linkedHandle;
    }
    int getRadiatorData(const CString& handle, unsigned char* data, unsigned char* hydraulics,
                        unsigned char* cooling, CString& text) override
    {
        // An unknown handle answers 0 and leaves the caller's buffers untouched. Before the first
        // store the kept handle is empty.
        if (handle != keptHandle)
            return 0;
        // The interface passes bare byte pointers without sizes, so the caller's buffers must be
        // at least as large as the three structs.
        std::memcpy(data, &kept, sizeof kept);
        std::memcpy(hydraulics, &keptHydraulics, sizeof keptHydraulics);
        std::memcpy(cooling, &keptCooling, sizeof keptCooling);
        text = keptText;
        return answer;
    }
    int setRadiatorData(const CString& handle, const unsigned char* data,
                        const unsigned char* hydraulics, const unsigned char* cooling,
                        const CString& text) override
    {
        // There is a single slot: a second store replaces the first one, its handle included.
        keptHandle = handle;
        std::memcpy(&kept, data, sizeof kept);
        std::memcpy(&keptHydraulics, hydraulics, sizeof keptHydraulics);
        std::memcpy(&keptCooling, cooling, sizeof keptCooling);
        keptText = text;
        return answer;
    }

    // Returned by both radiator data calls, so a test can choose a value and follow it through the
    // record's own return values.
    int answer = 1;
    CString askedHandle;
    CString linkedHandle;
    CString keptHandle;
    tRadiatorData kept{};
    tRadiatorHydraulics keptHydraulics{};
    tRadiatorCooling keptCooling{};
    CString keptText;
};

// Compares bytes, so leftovers behind a text's closing zero count as a difference too.
bool sameBlock(const tRadiatorData& a, const tRadiatorData& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(RadiatorDrawingTest, FreshRecordTakesTheDrawingSettings)
{
    // The two temperatures lie on either side of the rounding limit: 70.25 becomes 70.3 and 70.24
    // becomes 70.2.
    store.make_set("VLTEMP", 70.25, 0);
    store.make_set("RLTEMP", 70.24, 0);
    store.make_set("HK_FILLCOLOR", 3, 1);
    store.make_set("HK_EQUALSIZE", 1, 1);
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    {
        // The constructor alone takes over the settings; no load is needed for the values checked
        // here.
        Heizkoerper::tDrawData record;
        EXPECT_DOUBLE_EQ(record.flowTemperature, 70.3);
        EXPECT_DOUBLE_EQ(record.returnTemperature, 70.2);
        EXPECT_EQ(record.view, Heizkoerper::kTopView);
        EXPECT_EQ(record.fillColour, 3);
        EXPECT_EQ(record.equalSize, 1);
        EXPECT_EQ(record.kind, -1);
        EXPECT_EQ(record.storeyNumber, Heizkoerper::kStoreyFromHeight);
        EXPECT_EQ(record.vdiMode, 2);
        EXPECT_DOUBLE_EQ(record.hydraulics.zetaDpFirst, 2.5);
        EXPECT_EQ(int(record.hydraulics.inputMode), 2); // a packed field: read, not bound
        EXPECT_EQ(record.data.height, 0);
        EXPECT_EQ(record.isometric, 0);
    }
    // An isometric drawing draws front views, whatever the drawing type says.
    store.make_set("FR3D_ZEICHNUNGSTYP", 4, 2);
    // The settings are read at construction, so the changed drawing type needs a new record to
    // show.
    Heizkoerper::tDrawData iso;
    EXPECT_EQ(iso.isometric, 1);
    EXPECT_EQ(iso.view, Heizkoerper::kFrontView);
}

TEST_F(RadiatorDrawingTest, StoredOnTheReferenceInTheExchangedFormAndLoadedBack)
{
    const ObjectId radiator = insertBlock("V_HK_0600_1000_100_ABU");
    ObjectId label;
    {
        // The block ends the write access to the model space before the record works on the
        // drawing.
        ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId(),
                                                    host::db::OpenMode::ForWrite);
        // The line is only something to link to; the test uses its id and handle, not its
        // geometry.
        label = *space->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    }
    Heizkoerper::tDrawData record;
    // The load finds nothing, yet it binds the record to this radiator, and that is how storeData
    // below knows where to write. The fields are filled in afterwards because a load resets the
    // text and the link.
    ASSERT_EQ(record.loadFromObject(radiator, false), 0); // nothing stored yet
    record.data = sampleData();
    record.connectionSetText = "Anbindeset Typ 4";
    record.linkedId = label;
    // No heating module is registered here, so the data goes to the extended data of the
    // reference.
    ASSERT_EQ(record.storeData(), 1);

    ObjectPtr<host::db::Entity> entity(radiator);
    // Asks for both applications at once and gets one list: the component record from index 0 and
    // the catalogue record from index 13.
    const ResultBuffer groups =
        entity->xData(std::vector<std::string>{"TARVEX", radiatorCatalogKey.str()});
    entity.close();
    // Guards the fixed indexes below, the highest of which is 14.
    ASSERT_GE(groups.size(), 15u);
    EXPECT_EQ(groups[0].code(), 1001);
    EXPECT_EQ(groups[0].asString(), "TARVEX");
    EXPECT_EQ(groups[2].asString(), "Heizkörper");
    EXPECT_EQ(groups[3].asString(), "Standard Bauteile");
    EXPECT_EQ(groups[4].asString(), "KER"); // the manufacturer's first three, upper case
    // The link is stored as a handle, which the load has to turn back into the object id compared
    // at the end.
    EXPECT_EQ(groups[6].code(), 1005);
    EXPECT_EQ(groups[6].asHandle(), label.handle());
    EXPECT_EQ(groups[7].code(), 1070);
    const std::size_t sizes[] = {127, 127, 127, 127, 118};
    // The payload takes the places 8 to 12, right behind the 1070 group at 7.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(groups[8 + i].code(), 1004);
        EXPECT_EQ(groups[8 + i].asBinary().size(), sizes[i]);
    }
    EXPECT_EQ(groups[13].asString(), radiatorCatalogKey.str());
    EXPECT_EQ(groups[14].asString(), "Anbindeset Typ 4");

    // Loaded into a new record, so that nothing left over from the stored one can hide a field the
    // load misses.
    Heizkoerper::tDrawData loaded;
    ASSERT_EQ(loaded.loadFromObject(radiator, false), 1);
    EXPECT_TRUE(sameBlock(loaded.data, record.data));
    EXPECT_EQ(loaded.linkedId, label);
    EXPECT_EQ(loaded.connectionSetText, "Anbindeset Typ 4");
    EXPECT_EQ(loaded.blockId, radiator);
}

TEST_F(RadiatorDrawingTest, OnlyRadiatorBlocksAreLoaded)
{
    const ObjectId pump = insertBlock("PUMPE");
    Heizkoerper::tDrawData record;
    // Filled beforehand so that the checks can tell what a refused load resets from what it leaves
    // alone.
    record.data = sampleData();
    record.connectionSetText = "alt";
    record.linkedId = pump;
    EXPECT_FALSE(Heizkoerper::isRadiatorBlock(pump));
    EXPECT_EQ(record.loadFromObject(pump, true), 0);
    // Bound, its text and link reset, its blocks as they were.
    EXPECT_EQ(record.blockId, pump);
    EXPECT_TRUE(record.connectionSetText.IsEmpty());
    EXPECT_TRUE(record.linkedId.isNull());
    EXPECT_TRUE(sameBlock(record.data, sampleData()));
}

TEST_F(RadiatorDrawingTest, TheHeatingModuleKeepsTheDataWhenItIsLoaded)
{
    const ObjectId radiator = insertBlock("HK_0600_1000_100_ABU");
    const ObjectId label = insertBlock("Heizung_Heizkoerper3");
    RadiatorKeepingHeating module;
    module.answer = 7; // whatever the module answers is passed on
    module.linkedHandle = CString(label.handle().toString());
    // The cast settles that the address registered is that of the CQxRnModuleExports base, which
    // need not equal the address of the object itself. The module is a local variable, so its
    // entry must be set back to null before the test ends, as happens further down.
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&module));

    Heizkoerper::tDrawData record;
    record.data = sampleData();
    record.hydraulics.gdLast = 0.75;
    setRadiatorText(record.cooling.connectionCode, 5, "CDU");
    record.connectionSetText = "Set B";
    // Binds the record directly; without a load before it, storeData would have no radiator to
    // write to.
    record.blockId = radiator;
    // With a module registered the record goes to it under the radiator's handle, and its 7 comes
    // back in place of the 1 for a store in the drawing.
    EXPECT_EQ(record.storeData(), 7);
    EXPECT_EQ(module.keptHandle, CString(radiator.handle().toString()));
    EXPECT_TRUE(sameBlock(module.kept, sampleData()));
    EXPECT_DOUBLE_EQ(module.keptHydraulics.gdLast, 0.75);
    EXPECT_EQ(module.keptText, "Set B");
    {
        // Nothing went into the drawing.
        ObjectPtr<host::db::Entity> entity(radiator);
        EXPECT_FALSE(entity->hasXData("TARVEX"));
    }

    Heizkoerper::tDrawData loaded;
    // With false only the drawing is searched, and it holds nothing for this radiator, hence 0.
    EXPECT_EQ(loaded.loadFromObject(radiator, false), 0); // the module is not asked
    EXPECT_EQ(loaded.loadFromObject(radiator, true), 7);
    EXPECT_TRUE(sameBlock(loaded.data, sampleData()));
    EXPECT_EQ(radiatorText(loaded.cooling.connectionCode, 5), "CDU");
    EXPECT_EQ(loaded.connectionSetText, "Set B");
    // The module returns the link as handle text, which the load has resolved to the id of the
    // label block.
    EXPECT_EQ(loaded.linkedId, label);
    EXPECT_EQ(module.askedHandle, CString(radiator.handle().toString()));

    // Without the module, storing falls back to the drawing and loading from it gives nothing.
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
    // A second radiator, as the first one has data in the module only.
    const ObjectId other = insertBlock("HK_0600_1000_100_ABU");
    Heizkoerper::tDrawData alone;
    // Besides returning 0, this load binds the record for the store below.
    EXPECT_EQ(alone.loadFromObject(other, true), 0);
    alone.data = sampleData();
    EXPECT_EQ(alone.storeData(), 1);
    // Even when the module is asked for, a load without one falls back to the data now stored in
    // the drawing.
    EXPECT_EQ(Heizkoerper::tDrawData().loadFromObject(other, true), 1);
}

namespace {

// A radiator of an older drawing whose catalogue record holds an index into the makers' list.
ObjectId olderRadiator(RadiatorDrawingTest& test, ObjectId block, const char* index)
{
    (void)test;
    // The index goes where a newer drawing has the connection set text, and the null id stands for
    // no link. A failed write is reported but does not stop the calling test.
    EXPECT_TRUE(Heizkoerper::writeRadiatorXdata(block, RadiatorDrawingTest::sampleData(), index,
                                                ObjectId()));
    return block;
}

// The catalogue record's text as stored (a short name reads as an index again).
std::string storedSetText(ObjectId block)
{
    ObjectPtr<host::db::Entity> entity(block);
    const ResultBuffer groups = entity->xData(radiatorCatalogKey.str());
    // A complete record is the application name and one text. The substitute text keeps a missing
    // record apart from one whose text is empty.
    return groups.size() == 2 ? groups[1].asString() : "(no record)";
}

} // namespace

TEST_F(RadiatorDrawingTest, AnOlderDrawingIsConvertedToTextsOnItsFirstRead)
{
    // The index counts from 0, so 0, 1 and 2 stand for A, B and C.
    store.make("HERSTELLER_ANBINDESYSTEME", "A|B|C", 2);
    const ObjectId first = olderRadiator(*this, insertBlock("V_HK_0600_1000_100_ABU"), "0");
    // The second radiator gets index 2 and the third index 1, so names handed out merely in
    // drawing order would be noticed.
    const ObjectId second = olderRadiator(*this, insertBlock("V_HK_0600_1000_100_ABU"), "2");
    const ObjectId third = olderRadiator(*this, insertBlock("V_HK_0600_1000_100_ABU"), "1");

    Heizkoerper::tDrawData record;
    // Only the first radiator is loaded, yet the stored texts of all three are checked below: one
    // read converts the whole drawing.
    ASSERT_EQ(record.loadFromObject(first, false), 1);
    // The radiator that started the conversion resolves against the names loaded for it.
    EXPECT_EQ(record.connectionSetText, "A");
    EXPECT_EQ(storedSetText(first), "A");
    EXPECT_EQ(storedSetText(second), "C");
    EXPECT_EQ(storedSetText(third), "B");
    // The list must be gone from memory and from the drawing alike, or a short name such as "A"
    // could be taken for an index into it on a later read.
    EXPECT_TRUE(connectionSetMakers().empty());
    // The default "x" would show if the value were missing, so an empty result means it is there
    // but cleared.
    EXPECT_TRUE(store.getString("HERSTELLER_ANBINDESYSTEME", 2, CString("x")).IsEmpty());
}

TEST_F(RadiatorDrawingTest, AnIndexBeyondTheMakersListLoadsAndStoresAnEmptyText)
{
    struct Case {
        const char* makers;
        const char* index;
        const char* text;
    } cases[] = {
        {"A|B|C|D|E", "12", ""},
        {"M0|M1|M2|M3|M4|M5|M6|M7|M8|M9", "7", "M7"},
        {"A|B", "Typ4", "Typ4"}, // four characters are a text, not an index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Set again in each round, because the load in the round before has converted the drawing
        // and cleared the list.
        store.make_set("HERSTELLER_ANBINDESYSTEME", c.makers, 2);
        const ObjectId radiator = olderRadiator(*this, insertBlock("O_HK_0600_1000_100"), c.index);
        Heizkoerper::tDrawData record;
        ASSERT_EQ(record.loadFromObject(radiator, false), 1);
        EXPECT_EQ(record.connectionSetText, c.text);
        // The stored text has to agree with the loaded one; otherwise a later read would still
        // meet the old index.
        EXPECT_EQ(storedSetText(radiator), c.text);
    }
}

TEST(HeatingProjectRadiator, CopiedIntoTheRadiatorBlockCutToItsFields)
{
    CHeizkoerper project;
    // Nineteen characters for a field of 16 bytes: 15 are kept and the last byte stays for the
    // closing zero.
    project.roomNumber = "1234567890123456789";
    project.roomName = "Wohnen";
    project.roomTemperature = 22;
    project.heatOutput = 1200;
    project.manufacturer = "Kermi";
    project.model = "FKO";
    project.type = "22";
    project.height = 600;
    project.depth = 100;
    project.length = 1400;
    project.sections = 0;
    // The field has 5 bytes, so four characters remain and the 9 is dropped.
    project.connectionCode = "HGUX9";
    project.massFlow = 51.6;
    project.waterVolume = 7.5;
    tRadiatorData block;
    std::memset(&block, 0, sizeof block);
    // The project radiator sets no such text, so the copy must leave this one standing; clearing
    // the whole block first would lose it.
    setRadiatorText(block.extraText, 16, "bleibt");
    project.toRadiatorData(block);
    EXPECT_EQ(radiatorText(block.roomNumber, 16), "123456789012345");
    EXPECT_EQ(radiatorText(block.roomName, 64), "Wohnen");
    EXPECT_EQ(block.roomTemperature, 22);
    EXPECT_EQ(block.heatOutput, 1200);
    EXPECT_EQ(radiatorText(block.manufacturer, 64), "Kermi");
    EXPECT_EQ(radiatorText(block.model, 64), "FKO");
    EXPECT_EQ(radiatorText(block.type, 64), "22");
    EXPECT_EQ(block.length, 1400);
    EXPECT_EQ(radiatorText(block.connectionCode, 5), "HGUX");
    EXPECT_DOUBLE_EQ(block.massFlow, 51.6);
    EXPECT_DOUBLE_EQ(block.waterContent, 7.5);
    EXPECT_EQ(radiatorText(block.extraText, 16), "bleibt");
}
