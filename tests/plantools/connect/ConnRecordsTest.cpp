// Tests of the stored connection options and the stored rigid connection records.
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/ConnectionSettings.h"
#include "plantools/connect/engine/tConnection.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <gtest/gtest.h>

using cadkitdb::ResbufItem;
using host::geom::Point3d;

namespace {

// Checks how connection settings and rigid connections are written as lists of typed items and
// read back. itemsOf writes a record out for exact comparison, the round-trip tests go through a
// variable store on a throwaway drawing, and the reading tests feed handmade lists straight to
// fromResbuf. The settings snapshot and the unreadable indicator are reached through free
// functions and outlast a single record, so the tests that raise the indicator put it back to 0 at
// their end.
std::vector<ResbufItem> itemsOf(TarvexVarsContainer& record)
{
    RESBUFCLASS list;
    record.toResbuf(list);
    return list.Items();
}

} // namespace

TEST(CConnSettings, NewRecordStoresNotSetAndZerosInStoredOrder)
{
    CConnSettings settings;
    // A new record has -1 as its drawing type, which keeps "not set" apart from 0, while the other
    // three values start at zero.
    EXPECT_EQ(itemsOf(settings),
              (std::vector<ResbufItem>{{1070, -1}, {1070, 0}, {1070, 0}, {1070, 0}}));
    // Four different values, so that two fields swapped in the stored order cannot compare equal.
    settings.m_drawingType = 2;
    settings.m_jump = 150;
    settings.m_back = -30;
    settings.m_directionMode = 1;
    // Drawing type, direction mode, jump, back.
    EXPECT_EQ(itemsOf(settings),
              (std::vector<ResbufItem>{{1070, 2}, {1070, 1}, {1070, 150}, {1070, -30}}));
}

TEST(CConnSettings, StoredOnTheComponentAndReadBack)
{
    ConnTestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    const auto component = drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}});
    // This line never gets a record and serves as the object with nothing stored.
    const auto other = drawing.addLine({0, 0, 0}, {10, 0, 0});
    CConnSettings settings;
    settings.m_drawingType = 4;
    // A negative jump checks that the sign survives the store.
    settings.m_jump = -150;
    settings.m_back = 30;
    settings.m_directionMode = 1;
    ASSERT_NE(settings.store(store, component), 0);

    // A second object with default values, so what it holds after the load can only come from the
    // store.
    CConnSettings back;
    EXPECT_NE(back.load(store, component), 0);
    EXPECT_EQ(back.m_drawingType, 4);
    EXPECT_EQ(back.m_jump, -150);
    EXPECT_EQ(back.m_back, 30);
    EXPECT_EQ(back.m_directionMode, 1);
    EXPECT_EQ(connectionSettingsUnreadable(), 0);

    // Nothing stored: the load fails and leaves the indicator as it was.
    setConnectionSettingsUnreadable(1);
    CConnSettings none;
    EXPECT_EQ(none.load(store, other), 0);
    EXPECT_EQ(connectionSettingsUnreadable(), 1);
    EXPECT_EQ(none.m_drawingType, -1);
    setConnectionSettingsUnreadable(0);
}

TEST(CConnSettings, ReadingChecksTheFirstItemForTheDataForm)
{
    // The data form goes into m_storedVersion and settles which item code is expected: 5003 for
    // form 0, 1070 for form 1.
    struct Case {
        const char* name;
        int dataForm;
        std::vector<ResbufItem> items;
        int expectedResult;
        int expectedUnreadable;
        int expectedDrawingType;
        int expectedJump;
    };
    // An empty list or the code of the other form returns 0, sets the indicator to 1 and leaves
    // the defaults in place. In extended data the numbers are signed 16-bit values: 0xFF6A is
    // 65386, and 65386 - 65536 = -150.
    const Case cases[] = {
        {"empty", 1, {}, 0, 1, -1, 0},
        {"store form", 0, {{5003, 3}, {5003, 0}, {5003, 100}, {5003, 5}}, 1, 0, 3, 100},
        {"store form expected", 0, {{1070, 3}, {1070, 0}, {1070, 100}, {1070, 5}}, 0, 1, -1, 0},
        {"extended data", 1, {{1070, 2}, {1070, 1}, {1070, 0xFF6A}, {1070, 5}}, 1, 0, 2, -150},
        {"extended data expected", 1, {{5003, 2}, {5003, 0}, {5003, 0}, {5003, 0}}, 0, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a 1 afterwards belongs to this case and not to the one before.
        setConnectionSettingsUnreadable(0);
        RESBUFCLASS list;
        list.SetItems(c.items);
        list.Rewind();
        CConnSettings settings;
        // The form must be set before reading, since fromResbuf takes only the list.
        settings.m_storedVersion = c.dataForm;
        EXPECT_EQ(settings.fromResbuf(list), c.expectedResult);
        EXPECT_EQ(connectionSettingsUnreadable(), c.expectedUnreadable);
        EXPECT_EQ(settings.m_drawingType, c.expectedDrawingType);
        EXPECT_EQ(settings.m_jump, c.expectedJump);
    }
    setConnectionSettingsUnreadable(0);
}

TEST(CConnSettings, DefaultsAreCopiedAsTheVariablesStand)
{
    ConnTestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    store.make_set("FR3D_ZEICHNUNGSTYP", 3, 2);
    store.make_set("ANBINDEN_RICHTUNGSMODUS", 1, 2);
    store.make_set("ANBINDEN_UEBERSPRUNG", 120, 2);
    store.make_set("ANBINDEN_NACHHINTEN", -40, 2);
    CConnSettings settings;
    // The values are taken over unchanged although the drawing type is 3; leaving out jump and
    // back is done by the snapshot below, not by this call.
    settings.readDefaults(store);
    EXPECT_EQ(settings.m_drawingType, 3);
    EXPECT_EQ(settings.m_directionMode, 1);
    EXPECT_EQ(settings.m_jump, 120);
    EXPECT_EQ(settings.m_back, -40);

    // The snapshot of a run in a drawing other than 2D holds no jump and no back.
    readConnectionSettings(store, "C:\\Daten");
    EXPECT_EQ(connectionSettings().jump, 0);
    EXPECT_EQ(connectionSettings().back, 0);
    EXPECT_EQ(connectionSettings().directionMode, 1);
    // The folder was given without a trailing backslash, so one is put in before the rest of the
    // path.
    EXPECT_EQ(connectionSettings().jumpSymbolFile, "C:\\Daten\\Leitung\\Sprung.dwg");
    store.set("FR3D_ZEICHNUNGSTYP", 2, 2);
    // With drawing type 2 the stored 120 and -40 come through. The folder now ends in a backslash,
    // and the path must come out the same, without a doubled separator.
    readConnectionSettings(store, "C:\\Daten\\");
    EXPECT_EQ(connectionSettings().jump, 120);
    EXPECT_EQ(connectionSettings().back, -40);
    EXPECT_EQ(connectionSettings().jumpSymbolFile, "C:\\Daten\\Leitung\\Sprung.dwg");
}

TEST(ConnectionSettings, LengthsAreScaledByTheDrawingUnit)
{
    ConnTestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    // A unit of 10 makes the factors easy to see: 2.5 becomes 25 and 3.0 becomes 30. The fit scale
    // is also kept as read, and the node diameter stays at 0.8 unscaled.
    store.make_set("ZEICHNUNGSEINHEIT", 10.0, 2);
    store.make_set("FITSCALE", 2.5, 2);
    store.make_set("LEITUNGSSYMBOLGROESSE", 3.0, 2);
    store.make_set("KNOTENDURCHMESSER", 0.8, 2);
    readConnectionSettings(store, "");
    EXPECT_DOUBLE_EQ(connectionSettings().drawingUnit, 10.0);
    EXPECT_DOUBLE_EQ(connectionSettings().fitScaleRead, 2.5);
    EXPECT_DOUBLE_EQ(connectionSettings().fitScale, 25.0);
    EXPECT_DOUBLE_EQ(connectionSettings().lineSymbolSize, 30.0);
    EXPECT_DOUBLE_EQ(connectionSettings().nodeDiameter, 0.8);
}

TEST(tConnection, StoredFormWithAndWithoutGap)
{
    ConnTestDrawing drawing;
    const auto pipe = drawing.addLine({0, 0, 0}, {100, 0, 0});
    const auto route = drawing.addLine({50, 0, 0}, {50, 50, 0});
    const std::string pipeHandle = pipe.handle().toString();
    const std::string routeHandle = route.handle().toString();

    RigidConn::tConnection bare;
    bare.m_pipe = pipe;
    // Without entities the list is just the count 0 and the handle of the pipe; no restore points
    // are written.
    EXPECT_EQ(itemsOf(bare), (std::vector<ResbufItem>{{1070, 0}, {1000, pipeHandle}}));

    RigidConn::tConnection withGap;
    withGap.m_entities = {route};
    withGap.m_pipe = pipe;
    // Setting one point is enough for both to be written, the untouched one as the origin.
    // Otherwise a reader could not tell which of the two a single point was.
    withGap.m_restorePointB = Point3d(60, 0, 0);
    // The leading number counts the entity handles that follow; the handle after those is the
    // pipe's, then come points A and B.
    EXPECT_EQ(itemsOf(withGap), (std::vector<ResbufItem>{{1070, 1},
                                                         {1000, routeHandle},
                                                         {1000, pipeHandle},
                                                         {10, Point3d(0, 0, 0)},
                                                         {10, Point3d(60, 0, 0)}}));
}

TEST(tConnection, RoundTripOnTheAttribute)
{
    ConnTestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    std::vector<host::db::ObjectId> attributes;
    // The attribute ids are collected because the record is stored on the attribute, not on the
    // component.
    drawing.addComponent("WT", {{"KWA", "", {0, 0, 0}}}, &attributes);
    const auto pipe = drawing.addLine({0, 0, 0}, {100, 0, 0});
    const auto a = drawing.addLine({0, 0, 0}, {0, 10, 0});
    const auto b = drawing.addLine({0, 10, 0}, {5, 10, 0});

    RigidConn::tConnection connection;
    connection.m_entities = {a, b};
    connection.m_pipe = pipe;
    // Set to a value other than 0 so that the 0 found after loading proves the medium was left
    // out.
    connection.m_medium = 0x8;
    connection.m_restorePointA = Point3d(40, 0, 0);
    connection.m_restorePointB = Point3d(60, 0, 0);
    ASSERT_NE(connection.store(store, attributes[0]), 0);

    RigidConn::tConnection back;
    ASSERT_NE(back.load(store, attributes[0]), 0);
    // The vectors are compared as a whole, so the order of the entities has to survive too.
    EXPECT_EQ(back.m_entities, (std::vector<host::db::ObjectId>{a, b}));
    EXPECT_EQ(back.m_pipe, pipe);
    EXPECT_EQ(back.m_medium, 0); // not stored
    EXPECT_EQ(back.m_restorePointA, Point3d(40, 0, 0));
    EXPECT_EQ(back.m_restorePointB, Point3d(60, 0, 0));
}

TEST(tConnection, ReadingDamagedOrShortRecords)
{
    ConnTestDrawing drawing;
    const auto pipe = drawing.addLine({0, 0, 0}, {100, 0, 0});
    const std::string pipeHandle = pipe.handle().toString();
    // The entities field is the expected length of the list, null entries included, and pipeFound
    // tells whether m_pipe ends up as the real pipe.
    struct Case {
        const char* name;
        std::vector<ResbufItem> items;
        int result;
        std::size_t entities;
        bool pipeFound;
        Point3d a;
        Point3d b;
    };
    // Only an empty list or a first item that is not the count makes reading fail. Unknown handles
    // still give 1, with one null entity for the count of 1. With a count of 2 and a single
    // handle, the list still gets two entries, and the pipe's handle is used up as an entity, so
    // no pipe is found. A missing point B stays at the origin.
    const Case cases[] = {
        {"empty", {}, 0, 0, false, {}, {}},
        {"wrong first item", {{1000, pipeHandle}}, 0, 0, false, {}, {}},
        {"unknown handles", {{1070, 1}, {1000, "FFFFF"}, {1000, "FFFFE"}}, 1, 1, false, {}, {}},
        {"entity missing", {{1070, 2}, {1000, pipeHandle}}, 1, 2, false, {}, {}},
        {"only point A",
         {{1070, 0}, {1000, pipeHandle}, {10, Point3d(1, 2, 0)}},
         1,
         0,
         true,
         Point3d(1, 2, 0),
         {}},
        {"both points",
         {{1070, 0}, {1000, pipeHandle}, {10, Point3d(1, 2, 0)}, {10, Point3d(3, 4, 0)}},
         1,
         0,
         true,
         Point3d(1, 2, 0),
         Point3d(3, 4, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RESBUFCLASS list;
        list.SetItems(c.items);
        list.Rewind();
        RigidConn::tConnection connection;
        connection.m_storedVersion = 1;
        EXPECT_EQ(connection.fromResbuf(list), c.result);
        EXPECT_EQ(connection.m_entities.size(), c.entities);
        // An entity equal to the pipe is allowed for the case where the pipe's handle stands in an
        // entity's place.
        for (const auto& entity : connection.m_entities)
            EXPECT_TRUE(entity.isNull() || entity == pipe);
        EXPECT_EQ(connection.m_pipe == pipe, c.pipeFound);
        EXPECT_EQ(connection.m_restorePointA, c.a);
        EXPECT_EQ(connection.m_restorePointB, c.b);
    }
}
