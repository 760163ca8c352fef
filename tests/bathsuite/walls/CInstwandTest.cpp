// The installation-wall base: the body's record, numbering, resolution of parts to their wall,
// deletion with parts, and all of it through a saved and reopened drawing.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallBodies.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Checks the installation walls from two sides: plain functions for free numbers and legacy texts,
// run on values alone, and walls drawn into a test drawing. The drawing tests add walls or bare
// bodies, change or erase them through the database, and then read wall, number and parts back
// from what the drawing holds: layer names, extended data and stored variables. Numbers and wall
// lookups answer for the working database, so a test that depends on certain numbers depends on
// which bodies are in it at that moment. The last test repeats the lookups on a saved and reopened
// file.
TEST(WallNumbering, LowestFreeNumber)
{
    const struct {
        // A number counts as taken however often it occurs, and values below 1 do not count. With
        // {1, 1, 2} the answer is 3, while {5} gives 1, because the search starts at 1 and not at
        // the smallest number present.
        const char* name;
        std::vector<int> numbers;
        int expected;
    } rows[] = {
        {"gap", {1, 2, 4}, 3},      {"no gap", {1, 2, 3}, 4},  {"none", {}, 1},
        {"unsorted", {4, 1, 2}, 3}, {"twice", {1, 1, 2}, 3},   {"only high", {5}, 1},
        {"unnumbered", {-1, 0}, 1}, {"gap at two", {1, 3}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lowestFreeNumber(row.numbers), row.expected);
    }
}

TEST(IwLegacyRecords, TextRoundTripAndBrokenTexts)
{
    tIwLegacyDefinition definition;
    definition.formCode = 2;
    definition.backingKind = 1;
    // 0.1 has no exact binary form, so the equality below holds only if the text carries enough
    // digits to give back the very same double.
    definition.values = {1.5, -2.25, 3.0, 0.1, 5.0, 6.0, 7.0, 8.125};
    definition.flags = {true, false, true};
    definition.startValue = 12;
    definition.endValue = -3;
    definition.endFlag = true;
    const CString text = legacyDefinitionToText(definition);
    EXPECT_EQ(text.Left(4), CString("1:2:"));
    EXPECT_EQ(legacyDefinitionFromText(text), definition);

    // The fourteen values run from -20 to 71 in steps of 7. They all differ and some are negative,
    // so a swapped field or a lost sign would break the equality.
    tIwLegacyValues values;
    for (int i = 0; i < 14; ++i)
        values.values[i] = i * 7 - 20;
    EXPECT_EQ(legacyValuesFromText(legacyValuesToText(values)), values);

    // The readers take a text whole or not at all: too few fields, or a word where a number
    // belongs, give no record rather than a partly filled one.
    for (const char* broken : {"", "1:2:3", "1:x:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0",
                               "1:0:0:0:0:0:0:0:0:0:0:0:zwei:0:0:0:0:0:0"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(legacyDefinitionFromText(broken));
    }
    EXPECT_FALSE(legacyValuesFromText("1:2:3"));
}

// GoogleTest constructs the fixture anew for every test, which is why each test can count on its
// first wall getting number 1.
class InstwandDrawing : public WallTestDrawing {
protected:
    InstwandDrawing() : WallTestDrawing("bathsuite_instwand") {}
};

TEST_F(InstwandDrawing, NewWallsTakeTheLowestFreeNumber)
{
    EXPECT_EQ(findFreeWallNumber(), 1);
    auto first = addWall(0);
    auto second = addWall(0, 2000);
    // Type 5 draws from the same numbering as type 0, so this wall gets 3 instead of starting its
    // own count at 1.
    auto third = addWall(5, 4000);
    EXPECT_EQ(first->wallNumber, 1);
    EXPECT_EQ(second->wallNumber, 2);
    EXPECT_EQ(third->wallNumber, 3);
    EXPECT_EQ(findFreeWallNumber(), 4);
    // Erasing a body closes no gap: the other walls keep 1 and 3, and 2 becomes the lowest free
    // number.
    ElementLoeschen(second->bodyId);
    EXPECT_EQ(findFreeWallNumber(), 2);
    EXPECT_EQ(first->name, CString("Installationswand 1"));
}

// The layer names give the wall number two digits: wall 100 would get no layer of its own, and
// every wall after it the same number.
TEST_F(InstwandDrawing, NoWallBeyondTheNumbersTheLayerNamesHoldAndAFreedNumberIsReused)
{
    // The wall at index i gets number i + 1, so walls[41] below is wall 42. The last one stands at
    // 2000 * 98 = 196000, well away from the foreign body drawn at 300000.
    std::vector<std::unique_ptr<CInstwand>> walls;
    for (int i = 0; i < 99; ++i)
        walls.push_back(addWall(0, 2000.0 * i));
    ASSERT_EQ(walls.back()->wallNumber, 99);
    const CString lastLayer = tvxLayerUtil::getLayername(walls.back()->bodyId);
    ASSERT_NE(lastLayer.Find("_99_"), -1) << lastLayer.GetString();
    // Counted once all 99 walls stand. The same count after the refused attempts shows that none
    // of them left an entity behind.
    const std::size_t entities = modelSpaceEntityCount();
    keepShownMessages();
    const std::string refusal = "Es kann keine weitere Installationswand angelegt werden: die "
                                "Layernamen fassen nur Wandnummern bis 99.";

    CVorwand numbered;
    // The initial number is remembered instead of being written out, so the check is that a
    // refusal leaves the object as it was, whatever it starts with.
    const int unnumbered = numbered.wallNumber;
    EXPECT_FALSE(numbered.assignNewNumber());
    EXPECT_EQ(numbered.wallNumber, unnumbered);
    EXPECT_NE(takeShown().find(refusal), std::string::npos);

    // Placing a new wall stops before it asks for a point or draws anything.
    CVorwand placed;
    placeTestWall(placed);
    // Zero stands for no number, so placing has to find a new one first, and that fails while 1 to
    // 99 are all taken.
    placed.wallNumber = 0;
    EXPECT_FALSE(placed.placeInteractively(0));
    EXPECT_NE(takeShown().find(refusal), std::string::npos);

    // A body brought in is left where it is, not moved to layer "0" of a wall with no number.
    const ObjectId body = makePNet(boxNet(300000.0), "Fremd", 256);
    // This wall has no number yet, so assignLayers has to get one before it can name a layer. It
    // fails at that step, before the body's layer is changed.
    auto brought = makeInstwandOfType(0);
    EXPECT_FALSE(brought->assignLayers(body, {}));
    EXPECT_EQ(tvxLayerUtil::getLayername(body), CString("Fremd"));
    EXPECT_NE(takeShown().find(refusal), std::string::npos);
    // The body was drawn by the test itself and has to go before the entity counts can be
    // compared.
    ElementLoeschen(body);
    EXPECT_EQ(modelSpaceEntityCount(), entities);
    EXPECT_EQ(getWallNumber(walls[41]->bodyId), 42);

    // Leaves a single gap in the full range, so the replacement can get no number but 42. The
    // empty message text at the end relies on the earlier refusals having been taken out already.
    ElementLoeschen(walls[41]->bodyId);
    CVorwand replacement;
    EXPECT_TRUE(replacement.assignNewNumber());
    EXPECT_EQ(replacement.wallNumber, 42);
    EXPECT_EQ(takeShown(), "");
}

// The body index answers as a selection of the whole drawing does while the drawing changes
// under it: bodies added, moved, erased and brought back, put on another layer, their layer
// renamed off the mask, and a draw order of their own.
TEST_F(InstwandDrawing, WallBodiesAnswerAsTheSelectionWhileTheDrawingChanges)
{
    // The yardstick for the index: polylines whose layer (group code 8) fits the wall mask, in the
    // order the selection gives them. The filter list belongs to the caller and is released only
    // after the selection has used it.
    auto selected = [] {
        const CString mask = FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", "");
        host::db::resbuf* filter =
            host::db::acutBuildList(host::db::RTDXF0, "POLYLINE", 8, mask.GetString(), 0);
        std::vector<ObjectId> ids = selectEntities(filter);
        host::db::acutRelRb(filter);
        return ids;
    };
    // Without a box the index answers for the whole drawing; with one, for the bodies near it.
    auto indexed = [](const host::geom::Extents3d* near = nullptr) {
        std::vector<ObjectId> ids;
        for (const WallBody& body : wallBodies(near))
            ids.push_back(body.id);
        return ids;
    };
    // Reaches from x = -10 to 1010, so it takes in a wall placed at 0 and leaves out one placed at
    // 3000.
    const host::geom::Extents3d left(Point3d(-10, -10, 0), Point3d(1010, 160, 0));

    // Asked before anything is drawn, so the bodies that follow must find their way into an index
    // that has already answered once.
    EXPECT_TRUE(indexed().empty());
    auto first = addWall(0, 0.0);
    auto second = addWall(0, 3000.0);
    // The same kind of entity as a wall body, but on a layer outside the mask: the layer alone
    // keeps it out.
    const ObjectId foreign = makePNet(boxNet(6000.0), "Fremd", 256);
    ASSERT_FALSE(foreign.isNull());
    EXPECT_EQ(indexed(), (std::vector<ObjectId>{first->bodyId, second->bodyId}));
    EXPECT_EQ(indexed(), selected());
    EXPECT_EQ(indexed(&left), (std::vector<ObjectId>{first->bodyId}));

    // A body moved is found where it stands now.
    {
        host::db::ObjectPtr<host::db::Entity> body(second->bodyId, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(body);
        // Moving by -3000 puts the second body at 0, where the first one stands, so the same box
        // must now give both.
        ASSERT_TRUE(body->transformBy(host::geom::Matrix3d::translation({-3000, 0, 0})).ok());
    }
    EXPECT_EQ(indexed(&left), (std::vector<ObjectId>{first->bodyId, second->bodyId}));

    // Erased and brought back by undo.
    db().beginUndoGroup();
    // The undo group makes the erasing one step, so that undoLast brings back this body and
    // nothing else. It must also return to its old place ahead of the second.
    ElementLoeschen(first->bodyId);
    db().endUndoGroup();
    EXPECT_EQ(indexed(), (std::vector<ObjectId>{second->bodyId}));
    EXPECT_EQ(indexed(), selected());
    ASSERT_TRUE(db().undoLast());
    EXPECT_EQ(indexed(), (std::vector<ObjectId>{first->bodyId, second->bodyId}));

    // The foreign body joins when it is put on a wall layer; the first body's layer leaves the
    // mask when it is renamed.
    tvxLayerUtil::setLayername(foreign, tvxLayerUtil::getLayername(second->bodyId));
    {
        // The body is opened only to find its layer; what changes is the layer's record. No body
        // is written, so the index has to notice the rename through the layer.
        host::db::ObjectPtr<host::db::Entity> body(first->bodyId);
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(body->layerId(),
                                                               host::db::OpenMode::ForWrite);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->setName("Umbenannt").ok());
    }
    EXPECT_EQ(indexed(), (std::vector<ObjectId>{second->bodyId, foreign}));
    EXPECT_EQ(indexed(), selected());

    // A draw order of the drawing's own is followed.
    {
        auto table = host::db::sortentsTableOf(db().modelSpaceId(), true);
        ASSERT_TRUE(table.ok());
        host::db::ObjectPtr<host::db::SortentsTable> order(*table, host::db::OpenMode::ForWrite);
        // The foreign body was drawn last and so came last until now. At the bottom of the draw
        // order it has to come first, though no body has changed.
        ASSERT_TRUE(order->moveToBottom({foreign}).ok());
    }
    EXPECT_EQ(indexed(), (std::vector<ObjectId>{foreign, second->bodyId}));
    EXPECT_EQ(indexed(), selected());
}

// The kept count of wall numbers answers as reading every body's number does while the drawing
// changes under it: walls added, erased and brought back, renumbered, their layer renamed off the
// mask and back, a body put on another layer, a foreign body on a wall layer, and the layer mask
// changed with and without renaming the layers (the bodies' own records number them then).
TEST_F(InstwandDrawing, FreeNumberAnswersAsReadingEveryBodyWhileTheDrawingChanges)
{
    // The slow way round: select all bodies on wall layers, read each one's number and take the
    // lowest that is free.
    auto walked = [] {
        const CString mask = FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", "");
        host::db::resbuf* filter =
            host::db::acutBuildList(host::db::RTDXF0, "POLYLINE", 8, mask.GetString(), 0);
        std::vector<int> numbers;
        for (const ObjectId id : selectEntities(filter))
            numbers.push_back(getWallNumber(id));
        host::db::acutRelRb(filter);
        return lowestFreeNumber(numbers);
    };
    // Both ways are held against a fixed number as well as against each other, so an error common
    // to both would still show.
    auto expectFree = [&](int expected, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(walked(), expected);
        EXPECT_EQ(findFreeWallNumber(), expected);
    };
    // A failed assert returns from this lambda and not from the test, which is also why the lambda
    // must return void.
    auto renameLayerOf = [&](ObjectId body, const std::string& name) {
        host::db::ObjectPtr<host::db::Entity> entity(body);
        ASSERT_TRUE(entity);
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(entity->layerId(),
                                                               host::db::OpenMode::ForWrite);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->setName(name).ok());
    };

    expectFree(1, "empty");
    auto first = addWall(0, 0.0);
    auto second = addWall(0, 3000.0);
    auto third = addWall(5, 6000.0);
    expectFree(4, "three walls");
    // Part 4 of a decomposed layer name is the key under which the planning type is looked up
    // further down.
    auto planningTypeOf = [](ObjectId body) {
        return FrameworkHelpers::DecomposeLayerPartDKey(tvxLayerUtil::getLayername(body), 4);
    };
    // Read now, because the second body is later put on layer 0 and then erased, and its planning
    // type is still needed after that.
    const CString secondType = planningTypeOf(second->bodyId);

    db().beginUndoGroup();
    ElementLoeschen(second->bodyId);
    db().endUndoGroup();
    expectFree(2, "the second erased");
    ASSERT_TRUE(db().undoLast());
    expectFree(4, "brought back");

    // With the body on the layer of its new number the drawing holds 1, 2 and 7, so 3 is the
    // lowest free. The number 7 lies beyond the gap on purpose: a count of walls plus one would
    // give 4.
    third->setNumber(7);
    ASSERT_TRUE(third->assignLayers(third->bodyId, {}));
    expectFree(3, "the third renumbered to 7");

    const CString firstLayer = tvxLayerUtil::getLayername(first->bodyId);
    // The first body no longer fits the mask and drops out of the count. The numbers 2 and 7
    // remain, which frees 1.
    renameLayerOf(first->bodyId, "Umbenannt");
    expectFree(1, "the first's layer renamed off the mask");
    renameLayerOf(first->bodyId, firstLayer.str());
    expectFree(3, "and back");
    // Other changes to a wall's layer leave its number.
    {
        // Writing to the layer's record is not in itself a rename. The kept count must not drop or
        // double number 1 when some other property changes.
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(tvxLayerUtil::getLayerId(firstLayer),
                                                              host::db::OpenMode::ForWrite);
        ASSERT_TRUE(layer);
        (void)layer->setTransparencyAlphaPercent(0.5);
    }
    expectFree(3, "the first's layer made transparent");

    // Leaves 1 and 7, so 2 is free although the second body is still in the drawing.
    ASSERT_TRUE(tvxLayerUtil::setLayername(second->bodyId, "0"));
    expectFree(2, "the second's body put on layer 0");
    const ObjectId foreign = makePNet(boxNet(9000.0), "Fremd", 256);
    ASSERT_TRUE(tvxLayerUtil::setLayername(foreign, tvxLayerUtil::getLayername(third->bodyId)));
    ASSERT_TRUE(tvxLayerUtil::setLayername(second->bodyId, firstLayer));
    // Numbers 1 and 7 now have two bodies each. The list read is {1, 7, 1}, and the lowest free
    // number stays 2.
    expectFree(2, "a foreign body on the third's layer, the second's on the first's");
    // Erasing one of two bodies with the same number must not free it. If the count kept each
    // number just once, the answer here would turn to 1 while the first wall still stands.
    ElementLoeschen(foreign);
    ElementLoeschen(second->bodyId);
    expectFree(2, "both gone again");

    // The planning types' layer keys swapped round: the third's layer now names number 2.
    {
        const tvxPlanartenManager& types = tvxPlanartenManager::instance();
        auto seventh = types.getAtDictkuerzel(planningTypeOf(third->bodyId));
        auto secondRecord = types.getAtDictkuerzel(secondType);
        ASSERT_TRUE(seventh && secondRecord);
        // The key is copied before it is overwritten, and the seventh type moves to "77" first, so
        // the two types do not hold the same key at once. No body or layer is touched: the third's
        // layer name stays as it is, and only its meaning changes.
        const CString key = seventh->layerKey;
        seventh->layerKey = "77";
        ASSERT_TRUE(types.updateRec(*seventh).ok());
        secondRecord->layerKey = key;
        ASSERT_TRUE(types.updateRec(*secondRecord).ok());
    }
    EXPECT_EQ(getWallNumber(third->bodyId), 2);
    // The drawing now reads as 1 and 2: number 7 is gone without any wall having been changed.
    expectFree(3, "the third's layer naming another planning type");

    // Under another mask the old names do not decompose: the bodies' own records count.
    ASSERT_TRUE(FrameworkHelpers::ChangeLayerMask(
                    "<<EEE>>-<<AA>>-<<G>>-<<PPP>>-<<KKKKKKKK>>-<<MMMMMM>>", 0, 0)
                    .ok());
    // The expected value is itself read from the bodies, so this step asks only that the kept
    // count agrees with them.
    expectFree(walked(), "the mask changed, the layers kept");
    EXPECT_NE(FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", ""), CString());
    ASSERT_TRUE(FrameworkHelpers::ChangeLayerMask(
                    "<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>", 0, 0)
                    .ok());
    // The layer names fit the mask again and give the numbers once more: 1 and 2, as before the
    // change.
    expectFree(3, "the mask changed back");
    ASSERT_TRUE(FrameworkHelpers::ChangeLayerMask(
                    "<<EEE>>-<<AA>>-<<G>>-<<PPP>>-<<KKKKKKKK>>-<<MMMMMM>>", 0, 1)
                    .ok());
    // A last argument of 1 renames the existing layers to the new mask, where 0 above kept them.
    // The numbers must survive the rename.
    expectFree(3, "the mask changed and the layers renamed");
    auto fourth = addWall(0, 12000.0);
    EXPECT_EQ(fourth->wallNumber, 3);
    expectFree(4, "a new wall under the new mask");
}

TEST_F(InstwandDrawing, RecordReadsBackIntoAWallOfItsKind)
{
    auto written = addWall(4);
    // These fields are set after addWall, so they reach the body only through the storeXData call
    // below.
    written->prefabricated = 1;
    written->xdataFlags = 1;
    tIwLegacyValues values;
    values.values[3] = 42;
    written->legacyValues = std::make_unique<tIwLegacyValues>(values);
    ASSERT_TRUE(written->storeXData());
    EXPECT_EQ(vars()->getInt("IW_ID", kSaveOnObject, written->bodyId), 1);

    auto wall = getInstwandFromEntity(written->bodyId, true, 1);
    ASSERT_NE(wall, nullptr);
    EXPECT_NE(wall->asVorwand(), nullptr) << "type 4 is a pre-wall form";
    EXPECT_EQ(wall->asEcke(), nullptr);
    EXPECT_EQ(wall->wallType, 4);
    EXPECT_EQ(wall->xdataVersion, kXDataVersion);
    EXPECT_EQ(wall->xdataFlags, 1);
    EXPECT_EQ(wall->prefabricated, 1);
    // The two legacy parts are optional independently of each other: this one was never set and
    // stays null, while the values come back.
    EXPECT_EQ(wall->legacyDefinition, nullptr);
    ASSERT_NE(wall->legacyValues, nullptr);
    EXPECT_EQ(*wall->legacyValues, values);
    EXPECT_EQ(wall->wallNumber, 1);

    // Type 6 loads as a corner wall. asEcke and asVorwand give null for a wall of another kind, so
    // the test for null tells the kinds apart.
    auto corner = addWall(6, 3000);
    auto loaded = getInstwandFromEntity(corner->bodyId, true, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->asEcke(), nullptr);
    EXPECT_EQ(loaded->wallKind, InstWall::ECKWAND);
}

TEST_F(InstwandDrawing, OlderRecordsAndForeignBodies)
{
    // A version 1 record takes the pre-assembly flag from the body's setting. (The box body is
    // a plain form: a roof form's record on it would not load.)
    const ObjectId body = makePNet(boxNet(0), "0", 256);
    // Extended data starts with the application name, followed here by the system marker, the wall
    // type and a number with the version above its low 16 bits: 1 << 16 = 65536 reads as version
    // 1.
    RESBUFCLASS old;
    old.Add(1001, kAppIwand);
    old.Add(1000, kSystemMarker);
    old.Add(1071, 0);
    old.Add(1071, (1 << 16) | 0);
    ASSERT_TRUE(XData::SetXData(body, old));
    vars()->make_set("IW_VORFERTIGUNG", 1, kSaveOnObject, body);
    // The body lies on layer 0 and has no IW_ID from this test, so the number has to come from the
    // end of this name. Loading then stores it, which means that reading an old wall can write to
    // the drawing.
    vars()->make_set("IW_NAME", "Installationswand 7", kSaveOnObject, body);
    auto wall = getInstwandFromEntity(body, true, 0);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->xdataVersion, 1);
    EXPECT_EQ(wall->prefabricated, 1);
    EXPECT_EQ(wall->wallNumber, 7) << "the number from the stored name";
    EXPECT_EQ(vars()->getInt("IW_ID", kSaveOnObject, body), 7) << "and kept as IW_ID";

    // Another system's body, a broken type and a legacy text that does not parse.
    const ObjectId foreign = makePNet(boxNet(0), "0", 256);
    RESBUFCLASS other;
    other.Add(1001, kAppIwand);
    // The application name is right and type 0 would be valid. The differing marker alone makes
    // the type read as -1 and the body no wall.
    other.Add(1000, "FREMD");
    other.Add(1071, 0);
    ASSERT_TRUE(XData::SetXData(foreign, other));
    EXPECT_EQ(readWallType(foreign, true), -1);
    EXPECT_EQ(getInstwandFromEntity(foreign, true, 0), nullptr);

    const ObjectId garbled = makePNet(boxNet(0), "0", 256);
    RESBUFCLASS record;
    record.Add(1001, kAppIwand);
    record.Add(1000, kSystemMarker);
    record.Add(1071, 9);
    ASSERT_TRUE(XData::SetXData(garbled, record));
    // readWallType hands on the stored number unchecked; it is the creation of the wall object
    // that refuses an unknown type. A caller of readWallType must therefore be ready for values
    // such as 9.
    EXPECT_EQ(readWallType(garbled, true), 9);
    EXPECT_EQ(getInstwandFromEntity(garbled, true, 0), nullptr) << "no wall has type 9";

    const ObjectId legacy = makePNet(boxNet(0), "0", 256);
    RESBUFCLASS withText;
    withText.Add(1001, kAppIwand);
    withText.Add(1000, kSystemMarker);
    withText.Add(1071, 0);
    // 2 << 16 marks version 2, whose record goes on with a 1070 value and two texts.
    withText.Add(1071, 2 << 16);
    withText.Add(1070, 0);
    withText.Add(1000, "kein:Datensatz");
    withText.Add(1000, "");
    ASSERT_TRUE(XData::SetXData(legacy, withText));
    auto kept = getInstwandFromEntity(legacy, true, 0);
    // An unreadable legacy text does not stop the wall from loading, unlike a wrong marker or
    // type.
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->legacyDefinition, nullptr);
    EXPECT_EQ(*kept->legacyDefinition, tIwLegacyDefinition{}) << "zeroed for the readers";
    RESBUFCLASS rewritten;
    kept->buildXData(rewritten);
    // Counted from 0, item 5 is the definition text, after application name, marker, type, version
    // and the 1070 value. Writing out the zeroed definition instead would lose the original text
    // on the next save.
    EXPECT_EQ(rewritten.Items()[5].value, cadkitdb::ResbufValue(std::string("kein:Datensatz")))
        << "but written back as it came";
}

TEST_F(InstwandDrawing, PartsResolveToTheirWallAndGoWithIt)
{
    auto first = addWall(0);
    auto second = addWall(0, 2000);
    // The fixings of both walls are made with the same arguments, so only their link to a wall can
    // tell them apart.
    const ObjectId fixing = addPart(*first, "S", "BEFEST");
    const ObjectId accessory = addPart(*first, "S", "BTZUB");
    const ObjectId otherFixing = addPart(*second, "S", "BEFEST");

    EXPECT_EQ(getWallBodyId(fixing), first->bodyId);
    EXPECT_EQ(getWallBodyId(otherFixing), second->bodyId);
    EXPECT_EQ(getWallNumber(accessory), 1);
    EXPECT_EQ(getWallNumber(otherFixing), 2);

    std::vector<ObjectId> parts;
    host::db::resbuf* inserts = host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0);
    // The caller's filter decides what is collected, and the caller releases it afterwards. The
    // wall's own body is a polyline and does not count: the result is 2, for the fixing and the
    // accessory.
    EXPECT_EQ(first->collectParts(inserts, parts, false), 2);
    host::db::acutRelRb(inserts);
    EXPECT_EQ(parts, (std::vector<ObjectId>{fixing, accessory}));

    // Three entities go but the result is 1, so it must not be taken for the number of erased
    // entities.
    EXPECT_EQ(deleteInstwand(first->bodyId), 1);
    for (ObjectId gone : {first->bodyId, fixing, accessory}) {
        // An erased entity can no longer be opened for reading, so the failed open is the proof
        // that it is gone.
        host::db::ObjectPtr<host::db::Entity> entity(gone);
        EXPECT_FALSE(entity.ok());
    }
    host::db::ObjectPtr<host::db::Entity> kept(otherFixing);
    EXPECT_TRUE(kept.ok()) << "another wall's part stays";
    EXPECT_EQ(getInstwandFromEntity(otherFixing, true, 0)->wallNumber, 2);
}

TEST_F(InstwandDrawing, PickedBodyOrPartGivesTheWallAnythingElseIsRefused)
{
    auto wall = addWall(0);
    // A part drawn as a line, linked to the wall, away from the body.
    const ObjectId part = *db().appendToModelSpace(
        std::make_unique<host::db::Line>(Point3d(2000, 500, 0), Point3d(2100, 500, 0)));
    // The link consists of the wall's partsXData on the entity. A plain line that carries it
    // counts as a part just like an inserted block.
    ASSERT_TRUE(XData::SetXData(part, wall->partsXData));
    db().appendToModelSpace(
        std::make_unique<host::db::Line>(Point3d(2000, 900, 0), Point3d(2100, 900, 0)));

    auto& editor = host::editor::editor();
    // The answers are used up in this order by the picks below: the body, the linked line, the
    // unrelated line, and Enter. Changing the order of the calls means changing the script too.
    editor.commandLine().appendScript({"500,0", "2050,500", "2050,900", ""}, "test");
    auto picked = selectInstwand(0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->bodyId, wall->bodyId);
    // Has to be read before the next pick, which brings a point of its own. The buffer receives a
    // point and no string, so there is nothing to release.
    host::db::resbuf last{};
    ASSERT_EQ(host::editor::acedGetVar("LASTPOINT", &last), host::db::RTNORM);
    EXPECT_EQ(Point3d(last.resval.rpoint[0], last.resval.rpoint[1], last.resval.rpoint[2]),
              Point3d(500, 0, 0));

    auto fromPart = selectInstwand(0);
    ASSERT_NE(fromPart, nullptr);
    EXPECT_EQ(fromPart->bodyId, wall->bodyId);
    EXPECT_EQ(fromPart->wallNumber, 1);

    EXPECT_EQ(selectInstwand(0), nullptr) << "an unrelated line";
    // The refusal is written to the command line, so it is looked for in the transcript and not
    // among the shown messages.
    bool told = false;
    for (const std::string& line : editor.commandLine().transcript())
        told = told || line.find("Das ist keine gültige Installationswand.") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(selectInstwand(0), nullptr) << "Enter ends the pick";

    // The dialog's pick: a wall that loads with its neighbours.
    editor.commandLine().appendScript({"2050,500", ""}, "test");
    auto forDialog = pickWallForDialog(nullptr);
    ASSERT_NE(forDialog, nullptr);
    EXPECT_NE(forDialog->asVorwand(), nullptr);
    EXPECT_EQ(pickWallForDialog(nullptr), nullptr);
}

// A body marked as a pre-wall whose outline gives no wall (its back line has no length) is
// refused by the dialog's pick with its own message; a corner wall is not asked about.
TEST_F(InstwandDrawing, TheDialogPickRefusesAPreWallBodyThatDoesNotLoad)
{
    tNetGeometry net = boxNet(5000);
    // Two vertices fall together. The mesh can still be drawn, as the assert below makes sure, so
    // the refusal comes from loading the wall and not from a missing body.
    net.vertex(3) = net.vertex(1);
    auto broken = bathsuite::walls::makeInstwandOfType(0);
    broken->bodyId = makePNet(net, "0", 256);
    ASSERT_FALSE(broken->bodyId.isNull());
    // Body, type, layers and record are put together by hand here. The body has to exist first,
    // since layers and record are both attached to it.
    broken->wallType = 0;
    broken->assignLayers(broken->bodyId, {});
    ASSERT_TRUE(broken->storeXData());
    keepShownMessages();
    host::editor::editor().commandLine().appendScript({"5500,0"}, "test");
    EXPECT_EQ(pickWallForDialog(nullptr), nullptr);
    EXPECT_NE(takeShown().find("Das ist keine Stavik-Installationswand."), std::string::npos);
}

TEST_F(InstwandDrawing, WallWithPartsSavedAndReopened)
{
    auto first = addWall(0);
    auto second = addWall(5, 2000);
    const ObjectId fixing = addPart(*first, "S", "BEFEST");
    const ObjectId accessory = addPart(*second, "S", "BTZUB");
    // Object ids belong to one open database, while handles are saved with the file. The handles
    // are therefore what finds the same entities again after reopening.
    const std::string firstBody = handleStringFromObjId(first->bodyId).str();
    const std::string secondBody = handleStringFromObjId(second->bodyId).str();
    const std::string fixingHandle = handleStringFromObjId(fixing).str();
    const std::string accessoryHandle = handleStringFromObjId(accessory).str();

    // The directory has to outlive the whole test: the file is read once more at the very end.
    const win::test::TempDir temp;
    const auto path = temp.path() / "walls.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db(), path).ok());
    std::vector<std::string> warnings;
    auto reopened = host::dxf::readDxfFile(path, &warnings);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    EXPECT_TRUE(warnings.empty());
    host::db::Database* back = reopened->get();
    // Numbering and wall lookups go to the working database, so it is switched to the reopened
    // drawing and set back at the end, before that drawing is destroyed.
    host::db::Database* before = host::db::workingDatabase();
    host::db::setWorkingDatabase(back);

    auto wallOf = [&](const std::string& handle) {
        return getInstwandFromEntity(objIdFromHandleString(CString(handle), back), true, 1);
    };
    // Starting from the parts and not from the bodies shows that the links between them have
    // survived the file.
    auto fromFixing = wallOf(fixingHandle);
    ASSERT_NE(fromFixing, nullptr);
    EXPECT_EQ(handleStringFromObjId(fromFixing->bodyId).str(), firstBody);
    EXPECT_NE(fromFixing->asVorwand(), nullptr);
    EXPECT_EQ(fromFixing->wallNumber, 1);
    auto fromAccessory = wallOf(accessoryHandle);
    ASSERT_NE(fromAccessory, nullptr);
    EXPECT_EQ(handleStringFromObjId(fromAccessory->bodyId).str(), secondBody);
    EXPECT_NE(fromAccessory->asEcke(), nullptr);
    EXPECT_EQ(fromAccessory->wallNumber, 2);

    tNetGeometry net;
    ASSERT_TRUE(getPNet(fromFixing->bodyId, net));
    EXPECT_EQ(net.vertexCount(), 8);
    ASSERT_EQ(net.faceCount(), 6);
    // Compares the vertex indices in their order, since a face with the same corners in another
    // order would pass a mere count.
    EXPECT_EQ(net.face(4), (tNetGeometry::Face{2, 3, 7, 6}));
    EXPECT_EQ(findFreeWallNumber(), 3) << "numbering continues after the reopen";

    deleteInstwand(fromFixing->bodyId);
    host::db::ObjectPtr<host::db::Entity> gone(objIdFromHandleString(CString(fixingHandle), back));
    EXPECT_FALSE(gone.ok());
    // The first wall is gone and the second keeps number 2, so 1 is free again. This happens only
    // in the reopened drawing; the file still holds both walls for the reader below.
    EXPECT_EQ(findFreeWallNumber(), 1);
    host::db::setWorkingDatabase(before);

    // The independent reader, in its strict mode, audits the file clean and sees both bodies as
    // polyface meshes with their faces; the wall layers' names ("VWÄNDE") come through.
    const std::string read = independentReader(
        path, "import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
              "print(len(a.errors), sorted(len(list(e.faces())) "
              "for e in d.modelspace().query(\"POLYLINE\") if e.is_poly_face_mesh))");
    // No audit errors, and two meshes of six faces each. Ordinary polylines are POLYLINE entities
    // too, hence the filter on polyface meshes in the query.
    EXPECT_EQ(read, "0 [6, 6]\n");
    host::dxf::test::expectIndependentCheckPasses(path);
}

} // namespace
