// Symbol tables, anonymous blocks, dictionaries, xrecords and groups.
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

using namespace host::db;

namespace {

// Exercises the containers that hold a drawing's named objects: symbol tables, dictionaries and
// groups, with the names they refuse, the numbers they give out and what happens on erasing. Each
// test builds its own Database, opens a container for writing through ObjectPtr, hands it a new
// object with add or setAt, and keeps the returned ObjectId for later lookups. Blocks take that
// path through two helpers, one adding a record under a requested name and the other reading back
// the name the table gave it. Later tests build on an empty database as a file reader would, and
// check how a layer's lock governs the opening of its entities.
tvx::Result<ObjectId> addBlock(Database& db, const std::string& name)
{
    ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
    return blocks->add(std::make_unique<BlockTableRecord>(name));
}

// Returns the name as a copy, because the temporary pointer is gone when the statement ends.
std::string blockName(ObjectId id)
{
    return ObjectPtr<BlockTableRecord>(id)->name();
}

} // namespace

TEST(BlockTable, AnonymousBlocksGetTheNextFreeNumber)
{
    Database db;
    EXPECT_EQ(blockName(*addBlock(db, "*U")), "*U1");
    EXPECT_EQ(blockName(*addBlock(db, "*U")), "*U2");
    // A reader brings "*U7": the next one continues after it.
    EXPECT_EQ(blockName(*addBlock(db, "*U7")), "*U7");
    // A lone "*" counts in the same series as "*U". With 1, 2 and 7 taken the result is 8: the
    // series goes on after the highest number and leaves 3 to 6 unused.
    EXPECT_EQ(blockName(*addBlock(db, "*")), "*U8");
    // Block lookup ignores case, so "*u8" finds "*U8".
    ObjectPtr<BlockTableRecord> anon(db.findBlock("*u8"));
    ASSERT_TRUE(anon.ok());
    EXPECT_TRUE(anon->isAnonymous());
    // Model space is named "*Model_Space", so a leading '*' alone does not make a block anonymous.
    EXPECT_FALSE(ObjectPtr<BlockTableRecord>(db.modelSpaceId())->isAnonymous());
    // Dimension geometry counts on its own, after the numbers a file brought.
    EXPECT_EQ(blockName(*addBlock(db, "*D")), "*D1");
    EXPECT_EQ(blockName(*addBlock(db, "*D4")), "*D4");
    EXPECT_EQ(blockName(*addBlock(db, "*D")), "*D5");
    // The "*D" numbers have not moved this series: its last number was 8, so 9 follows.
    EXPECT_EQ(blockName(*addBlock(db, "*U")), "*U9");
}

TEST(SymbolTable, RefusesBadAndTakenNames)
{
    Database db;
    struct Row {
        const char* name;
        ErrorStatus status;
    };
    // A '*' past the first character is as invalid as '<'. The last two names are well formed but
    // belong to the model space block that a new database already has, in either spelling.
    const Row rows[] = {{"", ErrorStatus::InvalidKey},
                        {"A<B", ErrorStatus::InvalidKey},
                        {"A*", ErrorStatus::InvalidKey},
                        {"*Model_Space", ErrorStatus::DuplicateKey},
                        {"*MODEL_SPACE", ErrorStatus::DuplicateKey}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Result<ObjectId> id = addBlock(db, r.name);
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.error().code, static_cast<int>(r.status));
    }
    ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
    EXPECT_FALSE(layers->add(std::make_unique<LayerTableRecord>("*STAR")).ok())
        << "only blocks may start with '*'";
    ASSERT_TRUE(layers->add(std::make_unique<LayerTableRecord>("Rohr")).ok());
    EXPECT_FALSE(layers->add(std::make_unique<LayerTableRecord>("ROHR")).ok());

    // Renaming obeys the same uniqueness rule as adding: layer "0" exists, so the call fails and
    // the record keeps its old name.
    ObjectPtr<LayerTableRecord> rohr(db.findLayer("rohr"), OpenMode::ForWrite);
    EXPECT_FALSE(rohr->setName("0").ok());
    EXPECT_EQ(rohr->name(), "Rohr");
}

TEST(LayerTable, ErasedRecordsAreNotFoundAndTheirNameIsFree)
{
    Database db;
    ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
    ObjectId first = *layers->add(std::make_unique<LayerTableRecord>("TEMP"));
    // The record is erased while its table is still open for writing; the table needs no closing
    // or refresh before the next lookup.
    ObjectPtr<LayerTableRecord>(first, OpenMode::ForWrite)->erase();
    EXPECT_TRUE(db.findLayer("TEMP").isNull());
    // The erased record no longer holds its name, so the same name is accepted and the lookup
    // below must yield the new id, not the first one.
    ObjectId second = *layers->add(std::make_unique<LayerTableRecord>("TEMP"));
    EXPECT_EQ(db.findLayer("temp"), second);
    // New layers take colour 7 and "Continuous".
    ObjectPtr<LayerTableRecord> layer(second);
    EXPECT_EQ(layer->colorIndex(), 7);
    EXPECT_EQ(layer->linetypeId(), db.continuousLinetypeId());
    EXPECT_FALSE(ObjectPtr<LayerTableRecord>(second, OpenMode::ForWrite)->setColorIndex(256).ok());

    // An alpha of 20 percent keeps 20 % of 255: alpha 51, 80 % of the light goes through.
    ObjectPtr<LayerTableRecord> writable(second, OpenMode::ForWrite);
    // Until a value is set the result tests as false, which keeps "not set" apart from the opaque
    // 255 reached below.
    EXPECT_FALSE(writable->transparencyAlpha());
    ASSERT_TRUE(writable->setTransparencyAlphaPercent(0.2).ok());
    EXPECT_EQ(writable->transparencyAlpha(), 51);
    // The argument is a fraction from 0 to 1. Values on either side are refused, and the earlier
    // alpha of 51 stays.
    EXPECT_FALSE(writable->setTransparencyAlphaPercent(1.5).ok());
    EXPECT_FALSE(writable->setTransparencyAlphaPercent(-0.1).ok());
    EXPECT_EQ(writable->transparencyAlpha(), 51);
    ASSERT_TRUE(writable->setTransparencyAlphaPercent(1.0).ok());
    EXPECT_EQ(writable->transparencyAlpha(), 255);
}

TEST(Dictionary, NestedDictionariesXRecordsAndExtensionDictionaries)
{
    Database db;
    ObjectPtr<Dictionary> nod(db.namedObjectsDictionaryId(), OpenMode::ForWrite);
    // setAt takes over the new object and returns its id; the dictionary is then reopened through
    // that id to fill it.
    ObjectId sub = *nod->setAt("TARVEX_DATA", std::make_unique<Dictionary>());
    ObjectPtr<Dictionary> subDict(sub, OpenMode::ForWrite);
    ResultBuffer data = {TypedValue(1, "Wert"), TypedValue(40, 2.5), TypedValue(70, 3)};
    ObjectId rec = *subDict->setAt("Settings", std::make_unique<XRecord>(data));
    EXPECT_EQ(ObjectPtr<XRecord>(rec)->data(), data);
    // Lookup ignores case, but nameAt returns the key as it was first spelled. The key is also
    // taken for other spellings, as the next call shows.
    EXPECT_EQ(subDict->getAt("SETTINGS"), rec);
    EXPECT_FALSE(subDict->setAt("settings", std::make_unique<XRecord>()).ok()) << "key taken";
    EXPECT_EQ(subDict->nameAt(rec), "Settings");
    // An xrecord takes ordinary group codes such as 1, 40 and 70, but refuses 1000, which belongs
    // to extended data.
    EXPECT_FALSE(
        ObjectPtr<XRecord>(rec, OpenMode::ForWrite)->setData({TypedValue(1000, "x")}).ok());

    ObjectId line = *db.appendToModelSpace(std::make_unique<Line>());
    ObjectPtr<Line> open(line, OpenMode::ForWrite);
    tvx::Result<ObjectId> ext = open->createExtensionDictionary();
    ASSERT_TRUE(ext.ok());
    EXPECT_EQ(*open->createExtensionDictionary(), *ext) << "made once";
    // The extension dictionary is owned by the line itself, not by the named objects dictionary.
    EXPECT_EQ(ObjectPtr<Dictionary>(*ext)->ownerId(), line);

    // Erasing a dictionary erases what it owns.
    subDict->erase();
    // The id can be asked directly, without opening the record, which was erased only through its
    // dictionary.
    EXPECT_TRUE(rec.isErased());
}

TEST(Group, MembersAnonymousNamesAndErasedMembers)
{
    Database db;
    ObjectId a = *db.appendToModelSpace(std::make_unique<Line>());
    ObjectId b = *db.appendToModelSpace(std::make_unique<Circle>());
    ObjectPtr<Dictionary> groups(db.groupDictionaryId(), OpenMode::ForWrite);
    // The dictionary key becomes the group's name: name() below gives "ROHRGRUPPE", not the
    // "Rohre" passed to the constructor.
    ObjectId named = *groups->setAt("ROHRGRUPPE", std::make_unique<Group>("Rohre", true));
    // The key "*" asks for a generated name; the two calls yield "*A1" and "*A2".
    ObjectId anon = *groups->setAt("*", std::make_unique<Group>("", false));
    ObjectId anon2 = *groups->setAt("*", std::make_unique<Group>("", false));

    ObjectPtr<Group> g(named, OpenMode::ForWrite);
    ASSERT_TRUE(g->append(a).ok());
    ASSERT_TRUE(g->append(b).ok());
    // Appending a member again succeeds without adding it twice: the list stays a, b, and the line
    // below lists the group once among its reactors.
    ASSERT_TRUE(g->append(a).ok());
    EXPECT_EQ(g->allEntityIds(), (std::vector<ObjectId>{a, b}));
    EXPECT_EQ(g->name(), "ROHRGRUPPE");
    EXPECT_FALSE(g->isAnonymous());
    EXPECT_EQ(ObjectPtr<Group>(anon)->name(), "*A1");
    EXPECT_EQ(ObjectPtr<Group>(anon2)->name(), "*A2");
    EXPECT_TRUE(ObjectPtr<Group>(anon)->isAnonymous());
    // Members know their group.
    EXPECT_EQ(ObjectPtr<Line>(a)->persistentReactors(), std::vector<ObjectId>{named});

    ObjectPtr<Circle>(b, OpenMode::ForWrite)->erase();
    // The erased circle drops out of the list without a call to remove, even though the group was
    // open all along.
    EXPECT_EQ(g->allEntityIds(), std::vector<ObjectId>{a});
    // Removal also takes the group off the line's reactors. A second removal fails because the
    // line is no longer a member.
    ASSERT_TRUE(g->remove(a).ok());
    EXPECT_TRUE(ObjectPtr<Line>(a)->persistentReactors().empty());
    EXPECT_FALSE(g->remove(a).ok());
}

TEST(Dictionary, KeysOfObjectsFollowRemovalsAndNewEntries)
{
    Database db;
    ObjectPtr<Dictionary> groups(db.groupDictionaryId(), OpenMode::ForWrite);
    std::vector<ObjectId> anon;
    for (int i = 0; i < 3; ++i)
        anon.push_back(*groups->setAt("*", std::make_unique<Group>("", false)));
    EXPECT_EQ(groups->nameAt(anon[2]), "*A3");
    // A removed anonymous key is given out again, then numbering goes on after the last.
    ASSERT_TRUE(groups->remove("*a2"));
    // An object the dictionary does not list has an empty name.
    EXPECT_EQ(groups->nameAt(anon[1]), "");
    // Dictionaries fill gaps, unlike the block table: with 1 and 3 taken the new key is "*A2", and
    // the next one is "*A4".
    const ObjectId again = *groups->setAt("*", std::make_unique<Group>("", false));
    EXPECT_EQ(groups->nameAt(again), "*A2");
    EXPECT_EQ(groups->nameAt(*groups->setAt("*", std::make_unique<Group>("", false))), "*A4");

    // Anonymous keys a reader enters out of order: the lowest free number is given out.
    ObjectPtr<Dictionary> named(db.namedObjectsDictionaryId(), OpenMode::ForWrite);
    // These two objects already live in another dictionary. Passing an id to setAt, instead of a
    // new object, enters an existing object under a further key.
    const ObjectId second = *named->setAt("Z1", std::make_unique<Dictionary>());
    const ObjectId first = *named->setAt("Z2", std::make_unique<Dictionary>());
    ObjectPtr<Dictionary> read(*named->setAt("Gelesen", std::make_unique<Dictionary>()),
                               OpenMode::ForWrite);
    ASSERT_TRUE(read->setAt("*A2", second).ok());
    ASSERT_TRUE(read->setAt("*A1", first).ok());
    EXPECT_EQ(read->nameAt(*read->setAt("*", std::make_unique<Dictionary>())), "*A3");
    // The object under "*A1" is entered again as "*A5". Keys 1, 2, 3 and 5 are now taken, so the
    // next two requests get 4 and then 6.
    ASSERT_TRUE(read->setAt("*A5", first).ok());
    EXPECT_EQ(read->nameAt(*read->setAt("*", std::make_unique<Dictionary>())), "*A4");
    EXPECT_EQ(read->nameAt(*read->setAt("*", std::make_unique<Dictionary>())), "*A6");

    // An object listed under two keys is named by the first in key order, then by the other.
    ASSERT_TRUE(groups->setAt("Zuleitung", anon[0]).ok());
    ASSERT_TRUE(groups->setAt("Abzweig", anon[0]).ok());
    // Key order decides, not order of entry: "*A1" sorts before "Abzweig", and "Abzweig" before
    // "Zuleitung", although "Zuleitung" was entered earlier.
    EXPECT_EQ(groups->nameAt(anon[0]), "*A1");
    ASSERT_TRUE(groups->remove("*A1"));
    EXPECT_EQ(groups->nameAt(anon[0]), "Abzweig");
    ASSERT_TRUE(groups->remove("ABZWEIG"));
    EXPECT_EQ(groups->nameAt(anon[0]), "Zuleitung");

    // An erased entry's key taken by a new object names only the new one.
    ObjectPtr<Group>(anon[2], OpenMode::ForWrite)->erase();
    const ObjectId successor = *groups->setAt("*A3", std::make_unique<Group>("", false));
    EXPECT_EQ(groups->nameAt(successor), "*A3");
    // The erased group was never removed from the dictionary, yet it must not answer to a key that
    // now leads to its successor.
    EXPECT_EQ(groups->nameAt(anon[2]), "");
    EXPECT_TRUE(ObjectPtr<Group>(successor)->isAnonymous());
}

TEST(SymbolTable, StandardRecordsCannotBeErasedOrRenamed)
{
    Database db;
    struct Row {
        const char* name;
        ObjectId id;
    };
    const Row rows[] = {
        {"layer 0", db.layerZeroId()},       {"Continuous", db.continuousLinetypeId()},
        {"ByLayer", db.byLayerLinetypeId()}, {"Standard", db.standardTextStyleId()},
        {"ACAD", db.findRegApp("ACAD")},     {"model space", db.modelSpaceId()}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The common base type lets one loop open layers, linetypes, text styles, applications and
        // blocks alike.
        ObjectPtr<SymbolTableRecord> record(r.id, OpenMode::ForWrite);
        ASSERT_TRUE(record.ok());
        // The row's label is only for the trace and may differ from the real name, so the name is
        // read before the attempts.
        std::string before = record->name();
        tvx::Status erased = record->erase();
        ASSERT_FALSE(erased.ok());
        EXPECT_EQ(erased.error().code, static_cast<int>(ErrorStatus::CannotBeErased));
        // The refusal must leave the record live, not merely report an error.
        EXPECT_FALSE(record->isErased());
        EXPECT_FALSE(record->setName("OTHER").ok());
        EXPECT_EQ(record->name(), before);
    }
}

TEST(Database, ReaderBuildsFromEmptyAndCompletesTheRest)
{
    // As a file reader does: tables and records with the file's handles, then the defaults.
    Database db(false);
    EXPECT_TRUE(db.layerTableId().isNull());
    // A null owner and a fixed handle are passed as a reader would. Adding a layer table this way
    // makes it the database's layer table at once.
    ObjectId layers =
        *db.addObject(std::make_unique<SymbolTable>(TableKind::Layer), ObjectId(), Handle(0x2));
    EXPECT_EQ(db.layerTableId(), layers);
    // Likewise the dictionary added without an owner becomes the named objects dictionary.
    ObjectId nod = *db.addObject(std::make_unique<Dictionary>(), ObjectId(), Handle(0xC));
    EXPECT_EQ(db.namedObjectsDictionaryId(), nod);
    ObjectPtr<SymbolTable>(layers, OpenMode::ForWrite)
        ->add(std::make_unique<LayerTableRecord>("0"), Handle(0x10));

    // Only what is lacking is made: layer "0" keeps handle 0x10 and the dictionary keeps its id,
    // while model space, groups, linetypes and applications are filled in.
    db.completeDefaults();
    EXPECT_EQ(db.layerZeroId().handle(), Handle(0x10)) << "kept, not made again";
    EXPECT_EQ(db.namedObjectsDictionaryId(), nod);
    EXPECT_FALSE(db.modelSpaceId().isNull());
    EXPECT_FALSE(db.groupDictionaryId().isNull());
    EXPECT_FALSE(db.continuousLinetypeId().isNull());
    EXPECT_TRUE(db.isAppRegistered("ACAD"));
    // The next handle must lie above the highest one brought in, here 0x10, or a new object could
    // repeat a handle in use.
    EXPECT_GT(db.handseed().value, 0x10u);
}

TEST(LayerTable, EntitiesOnALockedLayerOpenForReadingOnly)
{
    Database db;
    ObjectId layer;
    {
        // The inner scope ends the table's pointer before the layer is opened and locked below.
        ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        layer = *layers->add(std::make_unique<LayerTableRecord>("GESPERRT"));
    }
    const ObjectId line = *db.appendToModelSpace(
        std::make_unique<Line>(host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0)));
    // The line moves to the layer before it is locked; afterwards it could not be opened for
    // writing.
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setLayer(layer);
    ObjectPtr<LayerTableRecord>(layer, OpenMode::ForWrite)->setIsLocked(true);
    EXPECT_TRUE(ObjectPtr<Line>(line).ok());
    // The lock is checked on opening, so the failure shows in ok() before any setter is reached.
    EXPECT_FALSE(ObjectPtr<Line>(line, OpenMode::ForWrite).ok());
    // The layer record itself stays writable, so that it can be unlocked.
    ObjectPtr<LayerTableRecord>(layer, OpenMode::ForWrite)->setIsLocked(false);
    EXPECT_TRUE(ObjectPtr<Line>(line, OpenMode::ForWrite).ok());
}
