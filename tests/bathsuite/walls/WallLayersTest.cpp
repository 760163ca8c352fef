// The layers of installation walls, their display names and title blocks.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/LayerTableRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;

namespace {

// Follows a wall's number through everything derived from it: the key of its planning type, the
// layer names of body and parts, the display name and the title block. getLayerName needs a number
// and enters the planning type on the way, assignLayers gives the wall a new number and moves body
// and parts to its layers, and getDisplayName reads system and number back from the body's layer.
// fillTitleBlock combines that name with the drawing's variables. The tests therefore number a
// wall first and assign its layers before they compare names built from them.
TEST(WallLayers, PlanningTypeKeyHasTwoDigitsAtLeast)
{
    const struct {
        int number;
        // 9 and 10 are the two sides of the padding: one digit gets a leading zero, two stay as
        // they are, and 123 is not shortened.
        const char* key;
    } rows[] = {{1, "01"}, {7, "07"}, {9, "09"}, {10, "10"}, {42, "42"}, {123, "123"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(planningTypeKey(row.number), CString(row.key));
    }
}

class LayerDrawing : public WallTestDrawing {
protected:
    LayerDrawing() : WallTestDrawing("bathsuite_layers") {}

    // Splits the layer name of an entity into its parts: index 1 is the system, 2 the letter such
    // as A or S, 3 the planning type key, 4 the group. A name that cannot be split fails the test,
    // so this suits framework layers only.
    frame3d::LayerNameParts partsOf(ObjectId id)
    {
        frame3d::LayerNameParts parts;
        EXPECT_TRUE(tvxFrameworkManager::instance().deComposeLayername(
            tvxLayerUtil::getLayername(id), parts));
        return parts;
    }
};

TEST_F(LayerDrawing, UnnumberedWallHasNoLayer)
{
    auto wall = makeInstwandOfType(0);
    // Filled beforehand, so that the check proves the name is emptied and not merely left
    // untouched.
    CString layer = "vorher";
    wall->getLayerName(layer, "A", "VWÄNDE", true);
    EXPECT_TRUE(layer.IsEmpty());
}

TEST_F(LayerDrawing, WallSevenGetsItsPlanningTypeAndLayers)
{
    auto wall = makeInstwandOfType(0);
    wall->setNumber(7);
    // Makes sure that the record found further down was entered by getLayerName and was not there
    // before.
    EXPECT_FALSE(tvxPlanartenManager::instance().getAtDictkuerzel("07"));
    CString layer;
    wall->getLayerName(layer, "S", "BEFEST", true);
    ASSERT_FALSE(layer.IsEmpty());
    auto record = tvxPlanartenManager::instance().getAtDictkuerzel("07");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->designation, CString("Installationswand 7"));
    frame3d::LayerNameParts parts;
    ASSERT_TRUE(tvxFrameworkManager::instance().deComposeLayername(layer, parts));
    EXPECT_EQ(parts[2], CString("S"));
    EXPECT_EQ(parts[3], CString("07"));
    EXPECT_EQ(parts[4], CString("BEFEST"));
    // The test passes no value for this part; the name carries $OHNE$ in its place.
    EXPECT_EQ(parts[5], CString("$OHNE$"));
}

TEST_F(LayerDrawing, AssignLayersMovesBodyAndPartsToTheNewNumber)
{
    // Drawn first to occupy number 1, so that assignLayers has to move on to 2.
    auto other = addWall(0);
    auto wall = makeInstwandOfType(0);
    // The body starts on layer "0", so the layer parts checked below can only come from
    // assignLayers.
    wall->bodyId = makePNet(boxNet(2000), "0", 256);
    wall->wallType = 0;
    // The same number as the wall already drawn. It has to be set before the parts are added,
    // because their layer is built from it.
    wall->setNumber(1);
    // A part on wall 1's fixing layer, and one on a layer outside the framework.
    const ObjectId fixing = addPart(*wall, "S", "BEFEST");
    const ObjectId loose = addPart(*wall, "S", "BEFEST");
    // Only the layer is changed; the part stays in the list handed to assignLayers, which must
    // pass over it.
    tvxLayerUtil::setLayername(loose, "Fremd");
    wall->assignLayers(wall->bodyId, {fixing, loose});
    // The caller does not choose the number: assignLayers replaces the 1 by the next free one.
    EXPECT_EQ(wall->wallNumber, 2);

    const auto body = partsOf(wall->bodyId);
    EXPECT_EQ(body[2], CString("A"));
    EXPECT_EQ(body[3], CString("02"));
    EXPECT_EQ(body[4], CString("VWÄNDE"));
    const auto part = partsOf(fixing);
    // Of the part's layer the number changes from 01 to 02, while its group stays BEFEST.
    EXPECT_EQ(part[3], CString("02"));
    EXPECT_EQ(part[4], CString("BEFEST"));
    EXPECT_EQ(tvxLayerUtil::getLayername(loose), CString("Fremd"));

    host::db::ObjectPtr<host::db::LayerTableRecord> layer(
        tvxLayerUtil::getLayerId(tvxLayerUtil::getLayername(wall->bodyId)));
    ASSERT_TRUE(layer.ok());
    // Alpha runs from 0 to 255, and 20 percent of 255 is 51.
    EXPECT_EQ(layer->transparencyAlpha(), std::optional<int>(51))
        << "an alpha of 20 percent: 80 percent of the light goes through";
}

TEST_F(LayerDrawing, DisplayNameShowsTheSystemWhenThereIsOne)
{
    auto wall = addWall(0);
    wall->setNumber(7);
    wall->assignLayers(wall->bodyId, {});
    // The expected name is built from the layer and not from the 7 set above, because assignLayers
    // picks a number of its own.
    const frame3d::LayerNameParts parts = partsOf(wall->bodyId);
    const CString system = parts[1];
    CString number = parts[3];
    // The layer holds the padded key, the display name the plain number: "02" becomes "2", while
    // "10" keeps its zero.
    number.TrimLeft('0');
    CString expected;
    // Two dots in the system's place mean that there is no system, and the name then goes without
    // it and its hyphen.
    if (system == "..")
        expected.Format("Installationswand %s", number.GetString());
    else
        expected.Format("Installationswand %s-%s", system.GetString(), number.GetString());
    EXPECT_EQ(wall->getDisplayName(), expected);

    // On a layer outside the framework, and without a body: the stored name.
    tvxLayerUtil::setLayername(wall->bodyId, "Fremd");
    EXPECT_EQ(wall->getDisplayName(), wall->name);
    wall->bodyId = ObjectId();
    EXPECT_EQ(wall->getDisplayName(), wall->name);
}

TEST_F(LayerDrawing, TitleBlockTakesTheDrawingsVariables)
{
    auto wall = addWall(0);
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Format"));
    }
    const ObjectId ref = *db().appendToModelSpace(
        std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block));
    std::map<std::string, ObjectId> attributes;
    {
        host::db::ObjectPtr<host::db::BlockReference> open(ref, host::db::OpenMode::ForWrite);
        // Each attribute starts with the text "alt", so a field that was filled, even with
        // nothing, can be told from one that was not touched.
        for (const char* tag : {"DWG_INHALT_1", "DWG_INHALT_2", "MASSSTAB", "DWG_NR", "DWG_PROJEKT",
                                "BEARBEITER", "UNBEKANNT"})
            attributes[tag] = *open->appendAttribute(
                std::make_unique<host::db::Attribute>(host::geom::Point3d(), "alt", tag));
    }
    TARVEXVARS* store = vars();
    // INHALT_1 exists but is empty and INHALT_2 is not made at all, so that both ways of having no
    // content are covered. They lead to different defaults.
    store->make("INHALT_1", "", kSaveDrawing);
    store->make("Z_NR", "Z-17", kSaveDrawing);
    store->make("PROJEKT", "Bad EG", kSaveDrawing);
    store->make("BEARBEITER", "M. Roth", kSaveDrawing);
    ASSERT_TRUE(wall->fillTitleBlock(ref));

    const auto text = [&](const char* tag) {
        host::db::ObjectPtr<host::db::Attribute> attribute(attributes[tag]);
        return attribute->textString();
    };
    EXPECT_EQ(text("DWG_INHALT_1"), "Montageplan") << "empty variable";
    EXPECT_EQ(text("DWG_INHALT_2"), wall->getDisplayName().str()) << "missing variable";
    // A known tag for which no variable was made here is cleared, whereas the unknown tag below
    // keeps its old text.
    EXPECT_EQ(text("MASSSTAB"), "");
    EXPECT_EQ(text("DWG_NR"), "Z-17");
    EXPECT_EQ(text("DWG_PROJEKT"), "Bad EG");
    EXPECT_EQ(text("BEARBEITER"), "M. Roth");
    EXPECT_EQ(text("UNBEKANNT"), "alt");
    // A null reference is reported as false.
    EXPECT_FALSE(wall->fillTitleBlock(ObjectId()));
}

TEST_F(LayerDrawing, TitleBlockWithoutAPlanNumberInTheDrawingTakesTheWallsNumber)
{
    auto wall = addWall(0);
    // Puts the body on a framework layer, from which the display name takes its number.
    wall->assignLayers(wall->bodyId, {});
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Format"));
    }
    const ObjectId ref = *db().appendToModelSpace(
        std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block));
    ObjectId number;
    {
        host::db::ObjectPtr<host::db::BlockReference> open(ref, host::db::OpenMode::ForWrite);
        // No Z_NR is made in this test, so the plan number has to come from the wall.
        number = *open->appendAttribute(
            std::make_unique<host::db::Attribute>(host::geom::Point3d(), "", "DWG_NR"));
    }
    ASSERT_TRUE(wall->fillTitleBlock(ref));
    // The number the plan's name ends with: "<n>", or "<system>-<n>" (the layers gave the wall a
    // new number).
    const std::string shown = host::db::ObjectPtr<host::db::Attribute>(number)->textString();
    const std::string name = wall->getDisplayName().str();
    const std::string own = std::to_string(wall->wallNumber);
    // Stops the test if the text is shorter than the number; the subtraction in the next line
    // would otherwise wrap round.
    ASSERT_GE(shown.size(), own.size());
    EXPECT_EQ(shown.substr(shown.size() - own.size()), own);
    EXPECT_EQ(name.substr(name.size() - shown.size()), shown) << name;
    // Together with the line above this splits the name without a remainder: for
    // "Installationswand 2" the attribute must show "2", with a system in front also the system
    // and the hyphen.
    EXPECT_EQ(name.substr(0, name.size() - shown.size()), "Installationswand ");
}

} // namespace
