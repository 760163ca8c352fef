// Settings kept in the drawing and on objects survive a DXF save and reopen.
#include "platform/cadkitdb/TARVEXVARS.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using host::db::Database;
using host::db::ObjectId;

namespace {

// A container turns itself into a list and back, and the store keeps that list under one name.
// Reading goes by position, so fromResbuf must take the items in the order in which toResbuf adds
// them.
struct Extents : TarvexVarsContainer {
    host::geom::Point3d min, max;
    std::string handle;
    // The version is stored with the list and comes back in m_storedVersion, leaving m_version as
    // the version this code writes.
    Extents() { m_version = 1; }
    int fromResbuf(RESBUFCLASS& list) override
    {
        // Returning 0 for an empty list tells the caller that nothing was read, and the members
        // keep their values.
        if (list.IsEmpty())
            return 0;
        min = list.GetPoint();
        // The getters leave the cursor where it is, so without this step max would receive the
        // first point again.
        list.Next();
        max = list.GetPoint();
        list.Next();
        handle = list.GetString();
        return 1;
    }
    int toResbuf(RESBUFCLASS& list) override
    {
        // Both points carry code 10; nothing but their order tells min from max.
        list.Add(10, min);
        list.Add(10, max);
        list.Add(300, handle);
        return 1;
    }
};

// Since the tests share the folder, each saved drawing needs a file name of its own.
std::filesystem::path tempDxf(const char* name)
{
    // One folder for the whole test program, removed when it ends.
    static const win::test::TempDir dir;
    return dir.path() / name;
}

std::unique_ptr<Database> saveAndReopen(const Database& db, const char* name)
{
    return host::dxf::test::saveAndReopen(db, tempDxf(name));
}

} // namespace

// Values are written through one store and read through another on the reopened database, so
// whatever comes back must have passed through the file.
TEST(TARVEXVARSDxf, DrawingValuesSurviveASaveAndReopen)
{
    Database db;
    // The text mixes what a line-based format can damage: line breaks, a tab, separators, a
    // backslash and umlauts. The 40 added lines bring some 870 bytes more, so long texts are
    // covered too.
    std::string scheme = "SCHEME:1\r\n\tStrang;A|B<>\\Ende äöü ß €\r\n";
    for (int i = 0; i < 40; ++i)
        scheme += "Geschoss " + std::to_string(i) + ":200:3000\r\n";
    {
        TARVEXVARS store(&db);
        // make supplies a first value and set replaces it; reading 0 afterwards shows that the
        // later value was saved and not the 1 from make.
        store.make("FITSTATE", 1, 0);
        store.set("FITSTATE", 0, 0);
        store.make("FITSCALE", 20.0, 0);
        // 0.1 has no exact binary form and is compared with ==, so the file must hold enough
        // digits to restore the same double.
        store.set("FITSCALE", 0.1, 0);
        store.make("HK_BODENABSTAND", 100.0, 5);
        store.set("HK_BODENABSTAND", 150.0, 5);
        store.make_set("SchemeDefinition_H", CString(scheme.c_str()), 0);
        Extents extents;
        extents.min = {-1.5, 2, 0};
        extents.max = {1e6, 3.25, 7};
        extents.handle = "1F";
        store.make_set("SchemeExtents_H", extents, 0);
        // Blanks at both ends would be lost if the reader trimmed its lines.
        store.make_set("SEARCHSTRING", "  zwei Blanks vorn, einer hinten ", 0);
    }
    auto reopened = saveAndReopen(db, "drawing.dxf");
    ASSERT_TRUE(reopened);
    TARVEXVARS store(reopened.get());
    EXPECT_EQ(store.getInt("FITSTATE", 0), 0);
    EXPECT_EQ(store.getDouble("FITSCALE", 2), 0.1);
    EXPECT_EQ(store.getDouble("HK_BODENABSTAND", 0), 150.0);
    EXPECT_EQ(store.getString("SchemeDefinition_H", 0), scheme.c_str());
    EXPECT_EQ(store.getString("SEARCHSTRING", 0), "  zwei Blanks vorn, einer hinten ");
    Extents back;
    ASSERT_EQ(store.get("SchemeExtents_H", back, 0), 1);
    EXPECT_EQ(back.m_storedVersion, 1);
    EXPECT_EQ(back.min, host::geom::Point3d(-1.5, 2, 0));
    EXPECT_EQ(back.max, host::geom::Point3d(1e6, 3.25, 7));
    EXPECT_EQ(back.handle, "1F");
    EXPECT_EQ(store.make("FITSTATE", 1, 0), 1); // the reopened drawing keeps its value

    // And once more: a reopened drawing saves its values again unchanged.
    auto twice = saveAndReopen(*reopened, "drawing2.dxf");
    ASSERT_TRUE(twice);
    EXPECT_EQ(TARVEXVARS(twice.get()).getString("SchemeDefinition_H", 0), scheme.c_str());
}

// A drawing whose stored unit is no finite number (as a hostile file can hold) gives the
// caller's default, never the NaN that would end up in every coordinate drawn with it.
TEST(TARVEXVARSDxf, StoredValuesThatAreNoFiniteNumberCountAsNotSet)
{
    Database db;
    {
        TARVEXVARS store(&db);
        store.make("ZEICHNUNGSEINHEIT", 1.0, 0);
        // The store accepts the NaN, and the infinity below, without complaint; it is on reading
        // that such values count as not set.
        store.set("ZEICHNUNGSEINHEIT", std::nan(""), 0);
        store.make("FITSCALE", 1.0, 0);
        store.set("FITSCALE", -HUGE_VAL, 0);
    }
    auto reopened = saveAndReopen(db, "nan.dxf");
    ASSERT_TRUE(reopened);
    TARVEXVARS store(reopened.get());
    for (const char* name : {"ZEICHNUNGSEINHEIT", "FITSCALE"}) {
        SCOPED_TRACE(name);
        double value = 7.0;
        // get reports 0 and leaves the caller's variable alone, so the 7.0 set beforehand is still
        // there.
        EXPECT_EQ(store.get(name, value, 0), 0);
        EXPECT_EQ(value, 7.0);
        EXPECT_EQ(store.getDouble(name, 0, 1.0), 1.0);
    }
}

// Values set on an object are found again through that object alone: the second line has no
// marker, and a search among the drawing's values does not find WOST_DATEN.
TEST(TARVEXVARSDxf, ObjectValuesTravelWithTheirObject)
{
    Database db;
    ObjectId lineId = *db.appendToModelSpace(std::make_unique<host::db::Line>(
        host::geom::Point3d(0, 0, 0), host::geom::Point3d(5, 5, 0)));
    ObjectId plainId = *db.appendToModelSpace(std::make_unique<host::db::Line>(
        host::geom::Point3d(1, 0, 0), host::geom::Point3d(2, 0, 0)));
    {
        TARVEXVARS store(&db);
        ASSERT_EQ(store.set("WOST_DATEN", CString("NAME:Station, Typ 2"), 4, 0, lineId), 1);
        ASSERT_EQ(store.set("Marker", 7, 4, lineId), 1);
    }
    auto reopened = saveAndReopen(db, "objects.dxf");
    ASSERT_TRUE(reopened);
    // An ObjectId belongs to its own database, while the handle is written to the file, so the
    // lines are looked up again by handle.
    ObjectId line2 = reopened->getObjectId(lineId.handle());
    ObjectId plain2 = reopened->getObjectId(plainId.handle());
    ASSERT_FALSE(line2.isNull());
    TARVEXVARS store(reopened.get());
    EXPECT_EQ(store.getString("WOST_DATEN", 4, line2), "NAME:Station, Typ 2");
    EXPECT_EQ(store.getInt("Marker", 4, line2), 7);
    // INT_MAX is what getInt returns for a missing value when no default is given.
    EXPECT_EQ(store.getInt("Marker", 4, plain2), INT_MAX);
    EXPECT_EQ(store.getString("WOST_DATEN", 2), "");
}
