// The building manager's application object in the in-process host: its services come and all go
// again, settings defaults, room-label attributes, storey parts of layer names.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/roof/ApplicationParts.h"
#include "housedesk/roof/CommandTable.h"
#include "housedesk/rooms/BuildingServices.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Checks the application object and the room-label and layer-name helpers against a host that runs
// inside the test process. The tests of services, commands and settings build an app::CApp on the
// stack, register or define something through it, and look the result up in the host's or the
// platform's registries. The label and layer tests need no application object and call free
// functions on names or on entities of the working drawing. The settings store and the translation
// module hang on process-wide pointers, which the fixture resets after each test.
class HousedeskInHost : public PrivateHostFixture {
protected:
    HousedeskInHost() : PrivateHostFixture("housedesk_capp") {}
    // Runs also when an ASSERT has ended a test early, so neither pointer carries over into the
    // next test. Both are cleared before the base fixture takes its turn.
    void TearDown() override
    {
        app::settingsStore() = nullptr;
        app::translationModule() = nullptr;
        PrivateHostFixture::TearDown();
    }

    // A label block reference with the attributes given (tag, text) in model space.
    static ObjectId
    housedeskLabel(const std::vector<std::pair<const char*, const char*>>& attributes)
    {
        // The helper's defaults apply: block "GMRoomLabel", inserted at the origin. An existing
        // block of that name is reused as it stands, so new tags then reach the reference but not
        // the definition.
        return housedesk::test::housedeskTestLabel(attributes);
    }
};

TEST_F(HousedeskInHost, AtUnloadEveryServiceGoesNotOnlyTheRoomEvaluation)
{
    app::CApp app(nullptr, roof::applicationParts());
    ASSERT_EQ(app.registerServices(), 0);
    // The names come from the same list that the loop after unregistering uses, so a service added
    // to the list is checked both ways without a change here.
    for (const char* name : rooms::buildingServiceNames())
        EXPECT_TRUE(CTvxArx::hasWrapperHandler(name)) << name;
    // A request the service cannot take says so with an error code, never with success.
    basekit::CNode request("Request");
    // The request node has no children, so the service has nothing to work on. The reply carries
    // its code as text in the return-code leaf, which is asserted first because the next line
    // dereferences it.
    const auto reply = CTvxArx::callWrapperHandler("VIzorSetGeschosse", &request);
    ASSERT_TRUE(reply->GetLeaf(hostlink::kRetCodeLeaf));
    EXPECT_EQ(reply->GetLeaf(hostlink::kRetCodeLeaf)->GetValue(), CString("eLoadFailed"));
    // Grip functions are looked up by class name in a registry apart from the service handlers, so
    // they need their own check here and after unregistering.
    EXPECT_TRUE(tvxDbBaseObject::getBaseGripPointsFunc(tvxDbContourArea::kClassName));

    ASSERT_EQ(app.unRegisterServices(), 0);
    for (const char* name : rooms::buildingServiceNames()) {
        EXPECT_FALSE(CTvxArx::hasWrapperHandler(name)) << name;
        // A call to a removed name must still yield a reply node, since the result is dereferenced
        // at once; the code in it tells the caller that the service is unknown.
        EXPECT_EQ(CTvxArx::callWrapperHandler(name, &request)
                      ->GetIntLeafValue(nullptr, hostlink::kRetCodeLeaf, 0),
                  hostlink::kRetUnknownService)
            << name;
    }
    EXPECT_FALSE(tvxDbBaseObject::getBaseGripPointsFunc(tvxDbContourArea::kClassName));
    EXPECT_FALSE(tvxDbBaseObject::moveBaseGripPointsAtFunc(tvxDbContourArea::kClassName));
}

TEST_F(HousedeskInHost, CommandsByBothNamesAndAllGoWithTheGroup)
{
    app::CApp app(nullptr, roof::applicationParts());
    app.registerCommands();
    auto& stack = host::editor::editor().commandStack();
    // The size is fixed on purpose: a command added to or dropped from the table needs this number
    // changed too.
    EXPECT_EQ(roof::commandTable().size(), 24u);
    for (const char* name : {"ConvSpaces", "ShowWallConnections", "tvxIfcImport"})
        EXPECT_TRUE(stack.lookupGlobalCmd(name)) << name;
    // Every command of the group is built: none answers that it is not available.
    host::editor::editor().runCommandLine("DialuxIn");
    host::editor::editor().runCommandLine("DialuxOut");
    int answered = 0;
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        answered += line.find("nicht verfügbar") != std::string::npos ? 1 : 0;
    EXPECT_EQ(answered, 0);
    // Covers the rows not run above, and by handler address, so it does not depend on the wording
    // of the message.
    for (const shared::CommandRow& entry : roof::commandTable())
        EXPECT_NE(entry.handler, &shared::commandNotAvailable) << entry.globalName;
    app.removeCommands();
    for (const shared::CommandRow& entry : roof::commandTable())
        EXPECT_FALSE(stack.lookupGlobalCmd(entry.globalName)) << entry.globalName;
}

TEST_F(HousedeskInHost, DrawingModeDefaultOnlyForADrawingWithoutOne)
{
    // Mode 0 needs the manager's profile, under its German or its translated name, and drawing
    // type 0 or 1. Type 2 gives 1 even for that profile, and the other profiles listed, the empty
    // one included, give 1.
    const struct {
        const char* profile;
        int drawingType;
        int mode;
    } rows[] = {
        {"Gebäude-Manager", 2, 1}, {"Gebäude-Manager", 0, 0},
        {"Gebäude-Manager", 1, 0}, {"Building manager", 0, 0}, // the translated profile name
        {"Sanitär", 2, 1},         {"", 0, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(app::defaultDrawingMode(row.profile, "Building manager", row.drawingType),
                  row.mode)
            << row.profile << " " << row.drawingType;

    app::CApp app(nullptr, roof::applicationParts());
    TARVEXVARS* store = app::settingsStore();
    ASSERT_NE(store, nullptr);
    app.defineVariables1(store);
    app.defineVariables2(store);
    // The fallbacks passed here (-1, 0.0) differ from the expected values, so a variable that was
    // never defined fails instead of passing by its fallback.
    EXPECT_EQ(store->getInt("GM_MAX_WALL_WIDTH", 0, -1), 800);
    EXPECT_EQ(store->getString("GM_ROOM_LABEL_BLOCK", 1), CString("GMRoomLabel.dwg"));
    // A quarter turn in radians, π/2.
    EXPECT_DOUBLE_EQ(store->getDouble("NORDWINKEL", 0, 0.0), 1.5707963267948966);
    EXPECT_EQ(store->getInt("GM_DRAWING_MODE", 0, -1), 1);
    // The user's choice stays through a second definition, whatever the profile says now.
    ASSERT_TRUE(store->set("GM_DRAWING_MODE", 0, 0));
    ASSERT_TRUE(store->make_set("FR3D_LAST_ASSISTENT_PROFILE", "Sanitär", 2));
    app::defineHousedeskVariables2(store);
    // The first definition produced 1, so a second one that wrote its default again would show up
    // here.
    EXPECT_EQ(store->getInt("GM_DRAWING_MODE", 0, -1), 0);
    // The setting holds the file name "GMRoomLabel.dwg"; the block name is the same without the
    // extension.
    EXPECT_EQ(getRoomLabelBlockName(), CString("GMRoomLabel"));
    app.onUnload();
}

TEST_F(HousedeskInHost, LabelAttributesByTagWithoutCase)
{
    const ObjectId id = housedeskLabel({{"TI", "20"}, {"RNR", ""}, {"RNAME", "2.5 m hoch"}});
    ObjectPtr<host::db::BlockReference> label(id);
    ASSERT_TRUE(label.ok());
    CString text;
    EXPECT_TRUE(readBlockAttributeText(*label, "ti", text));
    EXPECT_EQ(text, CString("20"));
    // A tag the label does not have is reported by false, unlike an attribute that is present but
    // empty.
    EXPECT_FALSE(readBlockAttributeText(*label, "TIKUEHL", text));
    double value = 7.0;
    // The result says that the attribute was found, not that it held a number. The last argument
    // decides about an empty text: with false the 7.0 stays, with true it becomes 0.
    EXPECT_TRUE(readBlockAttributeDouble(*label, "RNR", value, false));
    EXPECT_DOUBLE_EQ(value, 7.0) << "an empty text leaves the value";
    EXPECT_TRUE(readBlockAttributeDouble(*label, "RNR", value, true));
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_TRUE(readBlockAttributeDouble(*label, "RNAME", value, false));
    EXPECT_DOUBLE_EQ(value, 2.5) << "the leading number";
    label.close();
    ObjectPtr<host::db::BlockReference> again(id);
    // Writing ignores case as reading does: "Rnr" reaches the attribute tagged RNR. A tag the
    // label lacks gives false.
    EXPECT_TRUE(setBlockAttributeText(*again, "Rnr", "0.12"));
    EXPECT_FALSE(setBlockAttributeText(*again, "APARTNAME", "W1"));
    EXPECT_TRUE(readBlockAttributeText(*again, "RNR", text));
    EXPECT_EQ(text, CString("0.12"));
}

TEST_F(HousedeskInHost, StoreyPartOfLayerNames)
{
    CString name = "EG_1_A_GR_ZEICHNEN_$OHNE$";
    // The storey is the part before the first underscore, here EG; a name without such a part
    // gives an empty string.
    EXPECT_EQ(getStoreyIdFromLayer(name), CString("EG"));
    EXPECT_TRUE(getStoreyIdFromLayer("Wände").IsEmpty());
    EXPECT_FALSE(replaceStoreyInLayerName(name, "EG", true)) << "already on that storey";
    EXPECT_FALSE(replaceStoreyInLayerName(name, "XYZ", true)) << "no such storey";
    // True means that the name was changed in place. Only the leading part is exchanged, so
    // EG_1_A_… becomes OG1_1_A_… with the rest kept.
    EXPECT_TRUE(replaceStoreyInLayerName(name, "OG1", true));
    EXPECT_EQ(name, CString("OG1_1_A_GR_ZEICHNEN_$OHNE$"));
    CString plain = "Wände";
    EXPECT_FALSE(replaceStoreyInLayerName(plain, "OG1", true));
    EXPECT_EQ(plain, CString("Wände"));

    // A label follows its contour's storey and keeps its own component.
    ASSERT_FALSE(tvxLayerUtil::getLayerId("OG1_1_A_GR_ZEICHNEN_$OHNE$", 7).isNull());
    ASSERT_FALSE(tvxLayerUtil::getLayerId("EG_1_A_GR_SYMBOLE_$OHNE$", 7).isNull());
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForWrite);
    auto line = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0));
    const ObjectId contour =
        *space->appendEntity(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const ObjectId target = *space->appendEntity(std::move(line));
    // Model space is closed before the layers are set; from here on the two lines are reached by
    // their ids alone.
    space.close();
    ASSERT_TRUE(tvxLayerUtil::setLayername(contour, "OG1_1_A_GR_ZEICHNEN_$OHNE$"));
    ASSERT_TRUE(tvxLayerUtil::setLayername(target, "EG_1_A_GR_SYMBOLE_$OHNE$"));
    // The storey comes from the contour and the component from the target: OG1 replaces EG while
    // SYMBOLE stays, not ZEICHNEN. The resulting layer is neither of the two requested above.
    adoptLayerKey(contour, target);
    EXPECT_EQ(tvxLayerUtil::getLayername(target), CString("OG1_1_A_GR_SYMBOLE_$OHNE$"));
}

TEST_F(HousedeskInHost, LayerComponentsOfTheBuildingManager)
{
    // Has to come before the lookups, which go to the one shared component manager.
    app::defineFrameworkComponents();
    const struct {
        const char* key;
        int lineweight;
    } rows[] = {
        {"RAUMKONT", 25}, {"DACHKONT", 25}, {"UNTERLAG", 25}, {"RAUMNR", 25}, {"LEUCHTEN", 35}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The lookup gives an optional, so a missing key must end the test before the component is
        // dereferenced; the trace names the key concerned.
        const auto component = frame3d::tvxKomponentenManager::instance().getAtDictkuerzel(row.key);
        ASSERT_TRUE(component.has_value());
        EXPECT_EQ(component->getLayerkuerzel(), CString(row.key));
        EXPECT_EQ(component->colour, 7);
        EXPECT_EQ(component->lineweight, row.lineweight);
    }
    // Room contours on one storey move to another by their layer name.
    CString layer = "EG_1_A_GR_RAUMKONT_$OHNE$";
    // RAUMKONT, one of the keys looked up above, stays in the name while the storey part changes.
    EXPECT_TRUE(replaceStoreyInLayerName(layer, "OG1", false));
    EXPECT_EQ(layer, CString("OG1_1_A_GR_RAUMKONT_$OHNE$"));
}

} // namespace
} // namespace housedesk::building
