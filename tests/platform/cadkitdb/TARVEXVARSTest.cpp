// The settings store over drawing databases: values in the drawing and on objects, containers.
#include "platform/cadkitdb/TARVEXVARS.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>

using host::db::Database;
using host::db::ObjectId;

namespace {

// A record stored whole: four shorts, group 1070 when written; older data (stored version 0)
// came as the store's own short results (5003).
struct ConnRecord : TarvexVarsContainer {
    // The order matters in both directions: the list holds drawingType, direction, jump and back,
    // and is read back by position.
    int drawingType = -1, direction = 0, jump = 0, back = 0;
    ConnRecord() { m_version = 1; }
    int fromResbuf(RESBUFCLASS& list) override
    {
        // The store has to set m_storedVersion before it calls this, because the version decides
        // which code is expected: 5003 for 0, 1070 for anything above. A first item with another
        // code gives 0 and leaves the members untouched.
        int wanted = m_storedVersion > 0 ? 1070 : 5003;
        if (list.IsEmpty() || list.CurrentCode() != wanted)
            return 0;
        drawingType = list.GetInt();
        list.Next();
        direction = list.GetInt();
        list.Next();
        jump = list.GetInt();
        list.Next();
        back = list.GetInt();
        return 1;
    }
    int toResbuf(RESBUFCLASS& list) override
    {
        list.Add(1070, drawingType);
        list.Add(1070, direction);
        list.Add(1070, jump);
        list.Add(1070, back);
        return 1;
    }
};

// A failed append gives the null id instead of dereferencing an empty result.
ObjectId addLine(Database& db)
{
    auto added = db.appendToModelSpace(std::make_unique<host::db::Line>(
        host::geom::Point3d(0, 0, 0), host::geom::Point3d(10, 0, 0)));
    return added ? *added : ObjectId();
}

} // namespace

// One store writes and a second, with no memory of the first, reads, so the values must be held by
// the database and not by the store object.
TEST(TARVEXVARS, DrawingValuesLiveInTheDrawingItself)
{
    Database db;
    std::string longText;
    // Sixty lines of about 24 bytes make some 1400 bytes, with umlauts and separators among them.
    for (int i = 0; i < 60; ++i)
        longText += "Zeile " + std::to_string(i) + ": Größe;Maß\r\n";
    {
        TARVEXVARS store(&db);
        // make returns 2 when it creates the value and 1 when the name already exists; in that
        // case the old value stays, as the later make with 7 shows.
        EXPECT_EQ(store.make("FITSTATE", 1, 0), 2);
        EXPECT_EQ(store.make("FITSCALE", 20.0, 0), 2);
        EXPECT_EQ(store.make("SchemeDefinition_H", CString(), 0), 2);
        EXPECT_EQ(store.set("SchemeDefinition_H", CString(longText.c_str()), 0), 1);
        EXPECT_EQ(store.make("LEITUNGSSYMBOLGROESSE", 50.0, 5), 2);
        // Made with 0, changed with 2: the 2 reaches values of the drawing whether they were made
        // with 0 or, like LEITUNGSSYMBOLGROESSE, with 5.
        EXPECT_EQ(store.set("FITSCALE", 0.1, 2), 1);
    }
    TARVEXVARS again(&db); // a store that has seen nothing: it can only read the drawing
    EXPECT_EQ(again.getInt("FITSTATE", 0), 1);
    EXPECT_EQ(again.getDouble("FITSCALE", 2), 0.1);
    EXPECT_EQ(again.getString("SchemeDefinition_H", 0), longText.c_str());
    EXPECT_EQ(again.getDouble("LEITUNGSSYMBOLGROESSE", 2), 50.0);
    EXPECT_EQ(again.make("FITSTATE", 7, 0), 1);
    EXPECT_EQ(again.getInt("FITSTATE", 2), 1);

    host::db::ObjectPtr<host::db::Dictionary> nod(db.namedObjectsDictionaryId());
    ASSERT_TRUE(nod);
    EXPECT_TRUE(nod->has("TARVEX_VARS"));
}

// make and set are treated differently: defining a value neither marks the drawing as changed nor
// enters the undo record, while setting one does both.
TEST(TARVEXVARS, DefinitionsDoNotModifyTheDrawingAndUndoDoesNotTakeThemBack)
{
    Database db;
    // The flag is cleared before the store is built, so a change made by its constructor would
    // show as well.
    db.setDbmod(0);
    TARVEXVARS store(&db);
    db.beginUndoGroup();
    store.make("KNOTENMODUS", 1, 0);
    db.endUndoGroup();
    EXPECT_EQ(db.dbmod(), 0);
    // There is no change of the drawing to take back here, and the definition must still be there
    // afterwards.
    db.undoLast();
    EXPECT_EQ(store.getInt("KNOTENMODUS", 0), 1);

    db.beginUndoGroup();
    store.set("KNOTENMODUS", 0, 0);
    db.endUndoGroup();
    EXPECT_NE(db.dbmod(), 0);
    // Undo takes back the set alone: the value returns to the 1 from make and does not disappear.
    EXPECT_TRUE(db.undoLast());
    EXPECT_EQ(store.getInt("KNOTENMODUS", 0), 1);
}

// With 4 and an id, a value goes onto that object. Two lines carry different names, so a value
// that ended up in the drawing or on the wrong line would be noticed.
TEST(TARVEXVARS, ObjectValuesStayOnTheirObject)
{
    Database db;
    ObjectId a = addLine(db), b = addLine(db);
    TARVEXVARS store(&db);
    ConnRecord record;
    record.drawingType = 2;
    record.jump = -150;
    record.back = 30;
    EXPECT_EQ(store.set("ConnSettings", record, 4, a), 1);
    EXPECT_EQ(store.set("Marker", 3, 4, b), 1);
    EXPECT_EQ(store.set("DisplayName", CString("Waschtisch"), 4, 0, a), 1);

    TARVEXVARS other(&db);
    ConnRecord back;
    EXPECT_EQ(other.get("ConnSettings", back, 4, a), 1);
    EXPECT_EQ(back.m_storedVersion, 1);
    EXPECT_EQ(back.drawingType, 2);
    EXPECT_EQ(back.jump, -150);
    EXPECT_EQ(back.back, 30);
    // The other line has no such record, and get says so with 0.
    EXPECT_EQ(other.get("ConnSettings", back, 4, b), 0);
    EXPECT_EQ(other.getInt("Marker", 4, b), 3);
    EXPECT_EQ(other.getInt("Marker", 4, a), INT_MAX);
    EXPECT_EQ(other.getString("DisplayName", 4, a), "Waschtisch");
    EXPECT_EQ(other.getInt("Marker", 2), INT_MAX); // not a drawing value

    host::db::ObjectPtr<host::db::DbObject> erased(b, host::db::OpenMode::ForWrite);
    ASSERT_TRUE(erased->erase());
    // The erased line is closed before the store is asked for it; writing then reports 0 and
    // reading gives the not-set value.
    erased.close();
    EXPECT_EQ(other.set("Marker", 4, 4, b), 0);
    EXPECT_EQ(other.getInt("Marker", 4, b), INT_MAX);
}

TEST(TARVEXVARS, ContainersWithOldLayoutsReadWithStoredVersionZero)
{
    Database db;
    TARVEXVARS store(&db);
    ConnRecord record;
    record.m_version = 0; // written without a version: items in the store's own form
    // Derived from ConnRecord to replace the writing side alone: it puts out the older 5003 items,
    // which the inherited fromResbuf accepts for stored version 0.
    struct Old : ConnRecord {
        int toResbuf(RESBUFCLASS& list) override
        {
            for (int v : {1, 0, 100, -5})
                list.Add(5003, v);
            return 1;
        }
    } old;
    // The ConnRecord constructor has set 1, so the version is put back to 0 after construction.
    old.m_version = 0;
    ASSERT_EQ(store.make_set("CONN", old, 0), 2);
    ConnRecord back;
    // Preset to a wrong number so that the store has to overwrite it. Left at 9, fromResbuf would
    // expect code 1070 and refuse the list.
    back.m_storedVersion = 9;
    EXPECT_EQ(store.get("CONN", back, 0), 1);
    EXPECT_EQ(back.m_storedVersion, 0);
    // The items 1, 0, 100, -5 fall to drawingType, direction, jump and back in turn, so jump is
    // the third.
    EXPECT_EQ(back.jump, 100);
    EXPECT_EQ(back.back, -5);
}

// Reads are strict about type, and a missing value is reported by a 0 from get, or by a limit
// value or the caller's default from the other getters.
TEST(TARVEXVARS, TypedReadsAndDefaults)
{
    Database db;
    TARVEXVARS store(&db);
    store.make("HK_BL", 1000, 0);
    store.make("VLTEMP", 55.0, 0);
    store.make("HK_ANSCHLUSS", "Größe", 0);
    int i = 0;
    double d = 0;
    CString s;
    EXPECT_EQ(store.get("HK_BL", i, 2), 1);
    EXPECT_EQ(i, 1000);
    EXPECT_EQ(store.get("HK_BL", d, 2), 0); // an integer is never read as a real
    EXPECT_EQ(store.get("VLTEMP", d, 2), 1);
    EXPECT_EQ(d, 55.0);
    EXPECT_EQ(store.getInt("NICHT_DA", 2), INT_MAX);
    EXPECT_EQ(store.getDouble("NICHT_DA", 2), DBL_MAX);
    EXPECT_EQ(store.getString("NICHT_DA", 2, "x"), "x");
    EXPECT_EQ(store.get("HK_ANSCHLUSS", s, 2), 1);

    // length is the buffer size including the closing zero. With 4, three bytes are free: "Gr"
    // takes two and ö needs two more, so it is left out whole. With 8 all seven bytes fit.
    struct Row {
        int length;
        const char* expected;
    };
    // "Größe": G r ö(2 bytes) ß(2 bytes) e; a cut never splits a character.
    const Row rows[] = {{1, ""},    {3, "Gr"},   {4, "Gr"},    {5, "Grö"},
                        {6, "Grö"}, {7, "Größ"}, {8, "Größe"}, {20, "Größe"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        char buffer[32];
        // Filled with X so that a missing closing zero shows up in the string comparison.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(store.get("HK_ANSCHLUSS", buffer, row.length, 2), 1);
        EXPECT_STREQ(buffer, row.expected);
    }
    char none[4] = "abc";
    EXPECT_EQ(store.get("NICHT_DA", none, 4, 2), 0);
}

// There is one store per process, and it looks up the working database at each call, so the same
// pointer sees different values after a switch.
TEST(TARVEXVARS, TheProcessStoreFollowsTheWorkingDatabase)
{
    TARVEXVARS* store = GetTarvexVarsPtr();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store, GetTarvexVarsPtr());
    Database first, second;
    host::db::setWorkingDatabase(&first);
    store->make("OEMNAME", "Planung", 0);
    store->set("OEMNAME", "Erste", 0);
    host::db::setWorkingDatabase(&second);
    // The 2 shows that the name is new in this drawing; nothing was carried over from the first.
    EXPECT_EQ(store->make("OEMNAME", "Planung", 0), 2);
    EXPECT_EQ(store->getString("OEMNAME", 0), "Planung");
    // Both databases are local to the test, so the working database is reset before they are
    // destroyed.
    host::db::setWorkingDatabase(nullptr);
    EXPECT_EQ(store->make("OEMNAME", "Planung", 0), 0); // no drawing, no drawing values
    EXPECT_EQ(TARVEXVARS(&first).getString("OEMNAME", 0), "Erste");
}

TEST(TARVEXVARS, ListingGoesToTheHostsCommandLine)
{
    auto& line = host::editor::editor().commandLine();
    line.clear();
    TARVEXVARS* store = GetTarvexVarsPtr();
    store->make("LISTTEST_A", 1, 3);
    store->make("LISTTEST_B", "x y", 3);
    // The pattern is in lower case and the names in upper case: matching ignores case, and '*'
    // stands for any ending.
    EXPECT_EQ(store->listVars("listtest_*", 1, "Bildschirm"), 1);
    // Flushed so that output still waiting in the command line is in the transcript before it is
    // read.
    line.flush();
    std::vector<std::string> expected = {"LISTTEST_A = 1 (Integer, 3)",
                                         "LISTTEST_B = \"x y\" (Text, 3)"};
    std::vector<std::string> shown;
    // Other output, such as a heading, is passed over; what remains must match in order as well as
    // in text.
    for (const auto& l : line.transcript())
        if (l.rfind("LISTTEST_", 0) == 0)
            shown.push_back(l);
    EXPECT_EQ(shown, expected);
}

// Passing the open object itself lets the store work on it while the caller holds it for writing,
// when opening it a second time by id would conflict.
TEST(TARVEXVARS, ValuesGoOntoAnObjectTheCallerHoldsOpen)
{
    Database db;
    ObjectId id = addLine(db);
    TARVEXVARS store(&db);
    host::db::ObjectPtr<host::db::Line> line(id, host::db::OpenMode::ForWrite);
    ASSERT_TRUE(line);
    // In the overloads taking a pointer the number is the value itself; in getInt below, the 4
    // selects where to look.
    EXPECT_EQ(store.make("Marker", 4, line.get()), 2);
    EXPECT_EQ(store.set("Marker", 5, line.get()), 1);
    int marker = 0;
    EXPECT_EQ(store.get("Marker", marker, line.get()), 1);
    EXPECT_EQ(marker, 5);
    // The geometry is changed after the values were stored and before closing, so both changes go
    // through the same open object and the marker has to survive.
    line->setEndPoint({20, 0, 0});
    line.close();
    EXPECT_EQ(store.getInt("Marker", 4, id), 5);
}
