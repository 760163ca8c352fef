// Ids, handles, opening, erasing, run-time classes, the modified flag and reactors.
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace host::db;
using host::geom::Point3d;

namespace {

// A failed append is recorded without stopping the test and yields a null id, so a caller's own
// checks still run. Without points given, the line runs from 0,0,0 to 10,0,0.
ObjectId addLine(Database& db, Point3d a = {0, 0, 0}, Point3d b = {10, 0, 0})
{
    tvx::Result<ObjectId> id = db.appendToModelSpace(std::make_unique<Line>(a, b));
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : ObjectId();
}

} // namespace

TEST(Handle, HexTextRoundTrip)
{
    struct Row {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    // Either case of hex digit is read, up to the 16 digits that fill 64 bits. Refused are the
    // empty text, a digit beyond F, and 17 digits, which would overflow.
    const Row rows[] = {{"1F", 0x1F},
                        {"1f", 0x1F},
                        {"0", 0},
                        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
                        {"", std::nullopt},
                        {"12G", std::nullopt},
                        {"11112222333344445", std::nullopt}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::optional<Handle> h = Handle::fromString(r.text);
        // Both sides must agree on whether there is a value before r.value is dereferenced below.
        ASSERT_EQ(h.has_value(), r.value.has_value());
        if (h) {
            EXPECT_EQ(h->value, *r.value);
        }
    }
    EXPECT_EQ(Handle(0x2A).toString(), "2A");
    EXPECT_EQ(Handle(0).toString(), "0");
}

TEST(Database, NewDatabaseHoldsStandardObjects)
{
    Database db;
    EXPECT_FALSE(db.modelSpaceId().isNull());
    EXPECT_FALSE(db.paperSpaceId().isNull());
    EXPECT_FALSE(db.layerZeroId().isNull());
    EXPECT_FALSE(db.continuousLinetypeId().isNull());
    EXPECT_FALSE(db.byLayerLinetypeId().isNull());
    EXPECT_FALSE(db.byBlockLinetypeId().isNull());
    EXPECT_FALSE(db.standardTextStyleId().isNull());
    EXPECT_TRUE(db.isAppRegistered("acad"));
    EXPECT_FALSE(db.groupDictionaryId().isNull());
    // Creating the standard objects does not count as a change: a new drawing starts unmodified.
    EXPECT_EQ(db.dbmod(), 0);
}

TEST(Database, IdsAreStableComparableAndFoundByHandle)
{
    Database db;
    ObjectId a = addLine(db);
    ObjectId b = addLine(db);
    EXPECT_NE(a, b);
    EXPECT_NE(a.handle(), b.handle());
    EXPECT_EQ(db.getObjectId(a.handle()), a);
    // Looking up a handle nobody has gives the null id and, unlike idForHandle, no id waiting for
    // an object.
    EXPECT_EQ(db.getObjectId(Handle(0xFFFFFF)), ObjectId());
    std::unordered_set<ObjectId> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(ObjectId().isNull());
}

TEST(Database, ForwardReferenceResolvesWhenObjectArrives)
{
    Database db;
    // An id can be had for a handle before its object exists, as when a reference is met ahead of
    // its target. Until the object is appended under that handle the id is not valid and opening
    // it fails; afterwards the same id leads to the object.
    ObjectId early = db.idForHandle(Handle(0x500));
    EXPECT_FALSE(early.isValid());
    ObjectPtr<Line> notYet(early);
    EXPECT_FALSE(notYet.ok());

    ObjectPtr<BlockTableRecord> ms(db.modelSpaceId(), OpenMode::ForWrite);
    tvx::Result<ObjectId> added = ms->appendEntity(std::make_unique<Line>(), Handle(0x500));
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(*added, early);
    EXPECT_TRUE(early.isValid());
    // The same handle cannot be taken twice, and new handles come after the ones read.
    EXPECT_FALSE(ms->appendEntity(std::make_unique<Line>(), Handle(0x500)).ok());
    EXPECT_GT(db.handseed().value, 0x500u);
}

TEST(Database, AnOpenTellsWhyItFailedWhenAsked)
{
    Database db;
    const ObjectId line = addLine(db);
    // A pointer that was never asked to open anything reports a null id rather than success.
    const ObjectPtr<Line> never;
    ASSERT_FALSE(never.status().ok());
    EXPECT_EQ(never.status().error().code, static_cast<int>(ErrorStatus::NullObjectId));

    ObjectPtr<Circle> wrong;
    const tvx::Status opened = wrong.open(line);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, static_cast<int>(ErrorStatus::WrongObjectType));
    // The reason for a failure moves along with the pointer, so it can still be asked for after a
    // handover.
    const ObjectPtr<Circle> moved(std::move(wrong));
    ASSERT_FALSE(moved.status().ok());
    EXPECT_EQ(moved.status().error().code, static_cast<int>(ErrorStatus::WrongObjectType));

    // The last open counts: a failure after a success, a success after a failure.
    ObjectPtr<Line> reused(line);
    ASSERT_TRUE(reused.status().ok());
    EXPECT_EQ(reused.open(ObjectId()).error().code, static_cast<int>(ErrorStatus::NullObjectId));
    EXPECT_FALSE(reused.ok());
    EXPECT_TRUE(reused.open(line).ok());
    EXPECT_TRUE(reused.status().ok());
    ObjectPtr<Circle> retried(line);
    ASSERT_FALSE(retried.ok());
    EXPECT_FALSE(retried.open(line).ok());
    EXPECT_EQ(retried.status().error().code, static_cast<int>(ErrorStatus::WrongObjectType));
}

TEST(Database, OpeningChecksIdErasureAndClass)
{
    Database db;
    ObjectId line = addLine(db);
    {
        ObjectPtr<Circle> wrongClass(line);
        EXPECT_FALSE(wrongClass.ok());
        EXPECT_EQ(wrongClass.status().error().code, static_cast<int>(ErrorStatus::WrongObjectType));
        // Opening through a base class succeeds, and the names still come from the object's own
        // class.
        ObjectPtr<Curve> asCurve(line);
        EXPECT_TRUE(asCurve.ok());
        EXPECT_STREQ(asCurve->dxfName(), "LINE");
        EXPECT_STREQ(asCurve->className(), "AcDbLine");
    }
    {
        ObjectPtr<Line> open(line, OpenMode::ForWrite);
        ASSERT_TRUE(open.ok());
        ASSERT_TRUE(open->erase().ok());
    }
    ObjectPtr<Line> erased(line, OpenMode::ForWrite);
    EXPECT_FALSE(erased.ok());
    EXPECT_EQ(erased.status().error().code, static_cast<int>(ErrorStatus::WasErased));
    // The third argument admits erased objects. It is needed to bring the line back, since a plain
    // open is refused with WasErased; erase(false) then reverses the erasure.
    ObjectPtr<Line> asked(line, OpenMode::ForWrite, true);
    ASSERT_TRUE(asked.ok());
    ASSERT_TRUE(asked->erase(false).ok());
    // Closed by hand because this pointer lives to the end of the test, while the next line opens
    // the same id again.
    asked.close();
    EXPECT_TRUE(ObjectPtr<Line>(line).ok());

    // The braces matter: with parentheses this would declare a function taking a function, not a
    // pointer built from a null id.
    ObjectPtr<Line> nullId{ObjectId()};
    EXPECT_EQ(nullId.status().error().code, static_cast<int>(ErrorStatus::NullObjectId));
}

TEST(Database, ChangesMarkTheDatabaseModified)
{
    Database db;
    EXPECT_EQ(db.dbmod(), 0);
    ObjectId line = addLine(db);
    // The flag is a set of bits, so the entity bit is masked out and others may be set beside it.
    EXPECT_TRUE(db.dbmod() & kDbmodEntities);
    db.setDbmod(0);
    {
        ObjectPtr<Line> open(line, OpenMode::ForRead);
    }
    EXPECT_EQ(db.dbmod(), 0) << "reading is not a change";
    // The pushed value is 0; the edit makes the flag nonzero and the pop brings the 0 back. A
    // second pop finds nothing saved and returns false.
    db.pushDbmod();
    // The temporary pointer closes at the end of this statement, so the change is complete before
    // the flag is read.
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setEndPoint({5, 5, 0});
    EXPECT_NE(db.dbmod(), 0);
    EXPECT_TRUE(db.popDbmod());
    EXPECT_EQ(db.dbmod(), 0);
    EXPECT_FALSE(db.popDbmod());
}

namespace {

// Listens to the database and to an object at once and writes both into one list, so that the
// order between the two kinds of notice can be checked. By default it only records. removeFrom
// must be set along with removeOnModified, and db along with removeSelfFromDatabase, as they are
// used unchecked.
struct Recorder : DatabaseReactor, ObjectReactor {
    std::vector<std::string> events;
    Database* db = nullptr;
    ObjectReactor* removeOnModified = nullptr;
    DbObject* removeFrom = nullptr;
    bool removeSelfFromDatabase = false;

    void objectAppended(const Database&, const DbObject& o) override
    {
        events.push_back(std::string("appended ") + o.dxfName());
    }
    void objectModified(const Database&, const DbObject& o) override
    {
        events.push_back(std::string("db modified ") + o.dxfName());
        if (removeSelfFromDatabase)
            db->removeReactor(this);
    }
    void objectErased(const Database&, const DbObject&, bool erasing) override
    {
        events.push_back(erasing ? "db erased" : "db unerased");
    }
    void modified(const DbObject&) override
    {
        events.push_back("object modified");
        if (removeOnModified)
            removeFrom->removeReactor(removeOnModified);
    }
    void erased(const DbObject&, bool erasing) override
    {
        events.push_back(erasing ? "object erased" : "object unerased");
    }
};

struct Counter : ObjectReactor {
    int modifiedCount = 0;
    void modified(const DbObject&) override { ++modifiedCount; }
};

} // namespace

TEST(Reactors, DatabaseAndObjectReactorsHearChanges)
{
    Database db;
    Recorder rec;
    rec.db = &db;
    db.addReactor(&rec);
    ObjectId line = addLine(db);
    line.object()->addReactor(&rec);
    {
        // Two changes under one open are told as a single pair of notices, the database's reactors
        // before the object's own.
        ObjectPtr<Line> open(line, OpenMode::ForWrite);
        open->setStartPoint({1, 1, 0});
        open->setEndPoint({2, 2, 0});
    }
    {
        ObjectPtr<Line> open(line, OpenMode::ForWrite);
        open->erase();
    }
    const std::vector<std::string> expected = {"appended LINE", "db modified LINE",
                                               "object modified", "db erased", "object erased"};
    // The model-space record's change is told as well, between the append and the line's events.
    std::vector<std::string> lineEvents;
    for (const std::string& e : rec.events)
        if (e != "db modified BLOCK_RECORD")
            lineEvents.push_back(e);
    ASSERT_GE(lineEvents.size(), expected.size());
    // Only the first five events are compared; whatever follows the erasure is cut off.
    lineEvents.resize(expected.size());
    EXPECT_EQ(lineEvents, expected);

    // Opening for write without a change tells nobody.
    rec.events.clear();
    // The line is erased by now, so the open has to admit erased objects to succeed at all.
    ObjectPtr<Line>(line, OpenMode::ForWrite, true);
    EXPECT_TRUE(rec.events.empty());
    // The recorder is declared after the database and is destroyed first, so it leaves the reactor
    // list before the database says goodbye to those still on it.
    db.removeReactor(&rec);
}

TEST(Reactors, RemovingDuringNotificationIsSafe)
{
    Database db;
    ObjectId line = addLine(db);
    DbObject* obj = line.object();
    Recorder first;
    Counter second;
    first.removeFrom = obj;
    first.removeOnModified = &second; // the first removes the second before it is told
    obj->addReactor(&first);
    // The order of adding counts: the second is still waiting its turn when the first removes it,
    // and a count of 0 shows that removal takes effect within the running round.
    obj->addReactor(&second);
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setEndPoint({3, 0, 0});
    EXPECT_EQ(second.modifiedCount, 0);

    // A database reactor removing itself while being told.
    Recorder self;
    self.db = &db;
    self.removeSelfFromDatabase = true;
    db.addReactor(&self);
    // The first recorder is still on the line, so each of these edits makes it remove the second
    // again, though that one is already gone.
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setEndPoint({4, 0, 0});
    ObjectPtr<Line>(line, OpenMode::ForWrite)->setEndPoint({5, 0, 0});
    // Two edits but one notice: the reactor hears the first, leaves during it, and misses the
    // second.
    EXPECT_EQ(std::count(self.events.begin(), self.events.end(), "db modified LINE"), 1);
}

TEST(WorkingDatabase, IsClearedWhenItsDatabaseGoes)
{
    {
        // The inner block ends the database's life before the last check, which expects its
        // destructor to have reset the working database to null.
        Database db;
        setWorkingDatabase(&db);
        EXPECT_EQ(workingDatabase(), &db);
    }
    EXPECT_EQ(workingDatabase(), nullptr);
}

TEST(Database, SaysGoodbyeToEachReactorBeforeItGoesAndLetsOneLeaveOrBeDeleted)
{
    // Two reactors: one deletes itself on goodbye, as an index owned per drawing does, taking
    // itself off the drawing in its destructor; the other only counts. Both must be told once,
    // and the one deleted must not be told again or touched afterwards.
    struct Owned : DatabaseReactor {
        Database* db;
        // The count lives outside the object, because the test reads it after the object has
        // deleted itself.
        int* told;
        Owned(Database* d, int* t) : db(d), told(t) { db->addReactor(this); }
        ~Owned() override { db->removeReactor(this); }
        void goodbye(const Database&) override
        {
            ++*told;
            // This runs the destructor, which calls removeReactor while the database is still
            // going through its reactors. The goodbye must therefore come while the database can
            // still take that call, and the count is raised first because no member may be used
            // afterwards.
            delete this;
        }
    };
    struct Counter : DatabaseReactor {
        int told = 0;
        void goodbye(const Database&) override { ++told; }
    };
    int ownedTold = 0;
    // Declared outside the block so that it outlives the database, as it never takes itself off.
    Counter counter;
    {
        Database db;
        // Nobody keeps this pointer: the constructor registers the object, and the goodbye is what
        // frees it.
        new Owned(&db, &ownedTold);
        db.addReactor(&counter);
    }
    EXPECT_EQ(ownedTold, 1);
    EXPECT_EQ(counter.told, 1);
}
