// Tests of a planner's storey edits: a two-storey plan made from the default storeys, the edits
// refused with the storey table unchanged, keys, layers that follow a new key, and removal.
#include "platform/frame3d/StoreyEdits.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/DrawingVariables.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using host::db::Database;
using host::geom::Point3d;

struct Storey {
    std::string key;
    std::string layerKey;
    std::string name;
    int number;
    double elevation;
    double height;
    bool operator==(const Storey&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Storey& s)
{
    return out << s.key << "/" << s.layerKey << " '" << s.name << "' #" << s.number << " @"
               << s.elevation << " h" << s.height;
}

std::vector<Storey> table(Database& db)
{
    std::vector<Storey> out;
    for (const tvxGeschossRecord& r : frame3d::storeysByHeight(&db))
        out.push_back({r.dictKey.str(), r.layerKey.str(), r.designation.str(), r.number,
                       r.elevation, r.height});
    return out;
}

// A line on the framework layer of the storey (trade H, component ZEICHNEN, medium VL).
host::db::ObjectId lineOnStorey(Database& db, const char* storey)
{
    frame3d::LayerNameParts parts;
    parts[0] = storey;
    parts[2] = "H";
    parts[4] = "ZEICHNEN";
    parts[5] = "VL";
    auto name = tvxFrameworkManager::instance().composeLayername(parts, &db);
    EXPECT_TRUE(name.ok());
    host::db::ObjectId layer = db.findLayer(name->str());
    if (layer.isNull()) {
        host::db::ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(),
                                                          host::db::OpenMode::ForWrite);
        layer = *layers->add(std::make_unique<host::db::LayerTableRecord>(name->str()));
    }
    auto line = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0));
    line->setDatabaseDefaults(db);
    line->setLayer(layer);
    auto id = db.appendToModelSpace(std::move(line));
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : host::db::ObjectId();
}

TEST(StoreyEdits, TwoStoreyPlanFromTheDefaultStoreys)
{
    Database db;
    for (const char* storey : {"2. Obergeschoss", "DG", "og1"})
        ASSERT_TRUE(frame3d::removeStorey(storey, &db).ok()) << storey;
    ASSERT_TRUE(frame3d::relevelStorey("Erdgeschoss", 0, 2800, &db).ok());
    auto added = frame3d::addStorey("  1. OG ", 2800, 2800, &db);
    ASSERT_TRUE(added.ok()) << added.error().message;
    EXPECT_EQ(added->dictKey, CString("1OG"));
    // Slab and floor build-up as the ground floor has them.
    EXPECT_EQ(added->slabThickness, 200);
    EXPECT_EQ(added->floorBuildUp, 100);
    // Not ticked for the storey section, as the template's storeys are not.
    EXPECT_FALSE(added->inUse);
    ASSERT_TRUE(frame3d::setCurrentStorey("1. og", &db).ok());

    const std::vector<Storey> expected{{"KG", "KG", "Kellergeschoss", -1, -2750, 2750},
                                       {"EG", "EG", "Erdgeschoss", 0, 0, 2800},
                                       {"1OG", "1OG", "1. OG", 1, 2800, 2800}};
    EXPECT_EQ(table(db), expected);
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(&db), CString("1OG"));
    // Listed in the order of their heights.
    std::vector<CString> listed;
    for (const auto& r : tvxGeschossManager::instance().getDict(&db))
        listed.push_back(r.dictKey);
    EXPECT_EQ(listed, (std::vector<CString>{"KG", "EG", "1OG"}));
    // New work goes onto the new storey's layers.
    EXPECT_EQ(FrameworkHelpers::GetLayerNameFor("L", "ZEICHNEN", "ZUL", false, &db),
              CString("1OG_1_L_GR_ZEICHNEN_ZUL"));

    // A storey above the top one may stand on it.
    EXPECT_TRUE(frame3d::addStorey("Dach", 5600, 1000, &db).ok());
    EXPECT_EQ(frame3d::findStorey("DACH", &db)->number, 2);
}

// Storeys handed over by a calculation module: a known name is re-levelled, a new one added; a
// tree without storeys or with an incomplete one changes nothing.
TEST(StoreyEdits, StoreysHandedOverAsATreeAreReLevelledOrAdded)
{
    Database db;
    for (const char* storey : {"OG2", "DG"})
        ASSERT_TRUE(frame3d::removeStorey(storey, &db).ok()) << storey;
    const std::vector<Storey> before = table(db);
    basekit::CNode empty("Geschosse");
    EXPECT_FALSE(frame3d::loadStoreysFromNode(empty, &db).ok());
    basekit::CNode incomplete("Geschosse");
    basekit::CNode* first = incomplete.AddChild("Geschoss");
    first->AddLeaf("Name", "Erdgeschoss");
    first->AddLeaf("Kote", 0);
    first->AddLeaf("Hoehe", 3000);
    incomplete.AddChild("Geschoss")->AddLeaf("Name", "Dach");
    EXPECT_FALSE(frame3d::loadStoreysFromNode(incomplete, &db).ok());
    EXPECT_EQ(table(db), before);

    basekit::CNode storeys("Geschosse");
    for (const auto& [name, elevation, height] : {std::tuple{"1. Obergeschoss", 3000, 3000},
                                                  {"Erdgeschoss", 0, 3000},
                                                  {"Dach", 6000, 1500}}) {
        basekit::CNode* storey = storeys.AddChild("Geschoss");
        storey->AddLeaf("Name", name);
        storey->AddLeaf("Kote", elevation);
        storey->AddLeaf("Hoehe", height);
    }
    // The upper floor goes up first, so that the ground floor may then grow under it.
    ASSERT_TRUE(frame3d::loadStoreysFromNode(storeys, &db).ok());
    const std::vector<Storey> expected{{"KG", "KG", "Kellergeschoss", -1, -2750, 2750},
                                       {"EG", "EG", "Erdgeschoss", 0, 0, 3000},
                                       {"OG1", "OG1", "1. Obergeschoss", 1, 3000, 3000},
                                       // The layer mask gives a storey three letters.
                                       {"DAC", "DAC", "Dach", 2, 6000, 1500}};
    EXPECT_EQ(table(db), expected);
}

TEST(StoreyEdits, RefusedEditsSayWhyAndChangeNothing)
{
    Database db;
    const std::vector<Storey> before = table(db);
    const CString current = tvxGeschossManager::instance().getActDictkuerzel(&db);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        tvx::Status status;
        const char* message; // a part of the message
    };
    auto status = [](auto result) {
        return result.ok() ? tvx::success() : tvx::Status(result.error());
    };
    const Row rows[] = {
        {"overlapping OG1", status(frame3d::addStorey("1. OG", 2800, 2800, &db)),
         "überschneidet das Geschoss \"1. Obergeschoss\" (2750 bis 5500 mm)"},
        {"overlapping two", status(frame3d::addStorey("Halle", -1000, 5000, &db)), "überschneidet"},
        {"a name taken", status(frame3d::addStorey("erdgeschoss", 20000, 2800, &db)),
         "Ein Geschoss mit dem Namen \"erdgeschoss\" gibt es bereits."},
        {"a key as name", status(frame3d::addStorey("og2", 20000, 2800, &db)), "gibt es bereits"},
        {"no name", status(frame3d::addStorey("  ", 20000, 2800, &db)), "Namen"},
        {"control characters", status(frame3d::addStorey("A\tB", 20000, 2800, &db)),
         "Steuerzeichen"},
        {"height 0", status(frame3d::addStorey("Neu", 20000, 0, &db)), "größer als 0"},
        {"height below 0", status(frame3d::addStorey("Neu", 20000, -5, &db)), "größer als 0"},
        {"no number", status(frame3d::addStorey("Neu", nan, 2800, &db)), "Kote"},
        {"re-levelled over another", frame3d::relevelStorey("EG", 0, 3000, &db),
         "überschneidet das Geschoss \"1. Obergeschoss\""},
        {"re-levelled below its slab", frame3d::relevelStorey("EG", 0, 150, &db),
         "Decke und Fußbodenaufbau"},
        {"renamed to another's name", frame3d::renameStorey("EG", "Dachgeschoss", "", &db),
         "gibt es bereits"},
        {"a key taken", frame3d::renameStorey("EG", "Erdgeschoss", "KG", &db),
         "Das Kürzel \"KG\" hat schon das Geschoss \"Kellergeschoss\"."},
        {"a key too long", frame3d::renameStorey("EG", "Erdgeschoss", "ERDE", &db),
         "länger als die 3 Zeichen"},
        {"a key with blanks", frame3d::renameStorey("EG", "Erdgeschoss", "E G", &db),
         "nur Buchstaben"},
        {"an unknown storey", frame3d::setCurrentStorey("UG", &db),
         "Ein Geschoss \"UG\" gibt es in der Zeichnung nicht."},
        {"removing an unknown storey", status(frame3d::removeStorey("Keller", &db)),
         "gibt es in der Zeichnung nicht"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.status.ok());
        EXPECT_NE(row.status.error().message.find(row.message), std::string::npos)
            << row.status.error().message;
    }
    EXPECT_EQ(table(db), before);
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(&db), current);
}

TEST(StoreyEdits, KeysComeFromTheNameAndFitTheLayerMask)
{
    Database db;
    const struct {
        const char* name;
        const char* key;
    } rows[] = {
        {"1. OG", "1OG"},        {"Obergeschoss", "OBE"}, {"Öl-Lager", "LLA"}, {"+++", "G"},
        {"Dachgeschoss", "DAC"}, {"og 1", "OG3"}, // OG1 and OG2 are the template's: numbered on
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frame3d::proposeStoreyKey(row.name, &db), CString(row.key));
    }
}

TEST(StoreyEdits, KeysByHeightFitTheMaskAndAreEachGivenOnce)
{
    frame3d::StoreyKeyMaker keys(3);
    keys.take("og2");
    const std::vector<std::pair<int, std::string>> rows{
        {0, "EG"},    {1, "OG1"},   {-1, "KG"},    {-2, "KG2"},
        {9, "OG9"},   {10, "O10"},  {2, "O2"}, // "OG2" was taken
        {-12, "K12"}, {100, "000"}, {1000, "001"}, {0, "002"}};
    for (const auto& [number, key] : rows)
        EXPECT_EQ(keys.forNumber(number), CString(key)) << number;
    // Every key of three places taken: longer ones follow.
    frame3d::StoreyKeyMaker narrow(1);
    for (int i = 0; i < 36; ++i)
        (void)narrow.forNumber(1000 + i);
    EXPECT_EQ(narrow.forNumber(1000), CString("00"));
}

TEST(StoreyEdits, ANewKeyRenamesTheStoreysLayersAndKeepsTheirObjects)
{
    Database db;
    const host::db::ObjectId line = lineOnStorey(db, "OG1");
    const host::db::ObjectId layer = db.findLayer("OG1_1_H_GR_ZEICHNEN_VL");
    ASSERT_FALSE(layer.isNull());
    ASSERT_TRUE(frame3d::renameStorey("OG1", "Erstes OG", "o1", &db).ok());

    auto storey = frame3d::findStorey("Erstes OG", &db);
    ASSERT_TRUE(storey);
    EXPECT_EQ(storey->dictKey, CString("OG1")) << "the dictionary key stays: objects refer to it";
    EXPECT_EQ(storey->layerKey, CString("O1"));
    host::db::ObjectPtr<host::db::SymbolTableRecord> renamed(layer);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name(), "O1_1_H_GR_ZEICHNEN_VL");
    host::db::ObjectPtr<host::db::Entity> entity(line);
    EXPECT_EQ(entity->layerId(), layer);
    EXPECT_EQ(FrameworkHelpers::DecomposeLayerPart("O1_1_H_GR_ZEICHNEN_VL", 1, &db),
              CString("OG1"));
    // A rename without a key keeps the key.
    ASSERT_TRUE(frame3d::renameStorey("o1", "1. OG", "", &db).ok());
    EXPECT_EQ(frame3d::findStorey("1. OG", &db)->layerKey, CString("O1"));
}

TEST(StoreyEdits, AStoreyHoldingObjectsStaysAndAnEmptyOneGoesWithItsLayers)
{
    Database db;
    lineOnStorey(db, "OG1");
    lineOnStorey(db, "OG1");
    // An empty layer of the ground floor, made current.
    lineOnStorey(db, "EG");
    host::db::ObjectId egLayer = db.findLayer("EG_1_H_GR_ZEICHNEN_VL");
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite);
            if (e->layerId() == egLayer)
                (void)e->erase();
        }
    }
    db.setClayer(egLayer);

    auto refused = frame3d::removeStorey("OG1", &db);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Das Geschoss \"1. Obergeschoss\" enthält noch 2 Objekte und wird nicht gelöscht. "
              "Verschieben oder löschen Sie zuerst die Objekte auf seinen Layern.");
    EXPECT_EQ(frame3d::countStoreyObjects("OG1", &db), 2);
    EXPECT_TRUE(frame3d::findStorey("OG1", &db));

    // The current storey goes: the one below it takes over; its layer goes with it.
    auto removed = frame3d::removeStorey("EG", &db);
    ASSERT_TRUE(removed.ok()) << removed.error().message;
    EXPECT_EQ(*removed, CString("KG"));
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(&db), CString("KG"));
    EXPECT_TRUE(db.findLayer("EG_1_H_GR_ZEICHNEN_VL").isNull());
    EXPECT_EQ(db.clayer(), db.layerZeroId());
    // Renumbered: the storey now holding the height 0 is none; the lowest above 0 is number 0.
    EXPECT_EQ(frame3d::findStorey("OG1", &db)->number, 0);
    EXPECT_EQ(frame3d::findStorey("KG", &db)->number, -1);

    for (const char* storey : {"KG", "OG2", "DG"})
        ASSERT_TRUE(frame3d::removeStorey(storey, &db).ok()) << storey;
    auto last = frame3d::removeStorey("OG1", &db);
    ASSERT_FALSE(last.ok());
    EXPECT_NE(last.error().message.find("letzte Geschoss"), std::string::npos);
}

// The working drawing with the framework's drawing variables, of the given type; the user
// coordinate system starts turned by 30 degrees about z, its origin at (100, 200, 0).
class StoreyPlane : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::db::setWorkingDatabase(&db);
        frame3d::defineDrawingVariables(store());
        host::editor::editor().setUcs(turned(Point3d(100, 200, 0)));
    }
    void TearDown() override
    {
        host::editor::editor().setUcs(host::geom::Matrix3d::kIdentity);
        host::db::setWorkingDatabase(nullptr);
    }
    static host::geom::Matrix3d turned(const Point3d& origin)
    {
        const double a = 30.0 * 3.14159265358979323846 / 180.0;
        return host::geom::Matrix3d::alignCoordSys(origin, {std::cos(a), std::sin(a), 0},
                                                   {-std::sin(a), std::cos(a), 0},
                                                   host::geom::Vector3d::kZAxis);
    }
    TARVEXVARS* store() { return GetTarvexVarsPtr(); }
    double construction() { return store()->getDouble("KONSTRUKTIONSHOEHE", 2); }
    const host::geom::Matrix3d& ucs() { return host::editor::editor().ucs(); }

    Database db;
};

TEST_F(StoreyPlane, StackedStoreysPutTheWorkingPlaneOnTheCurrentStoreysFloor)
{
    ASSERT_TRUE(store()->set("FR3D_ZEICHNUNGSTYP", frame3d::eDrawing3D, 2));
    // Each storey made current in turn, the basement included: the system's origin moves up or
    // down onto the floor, its x and y and its turn kept; the ground floor puts it back.
    for (const auto& [storey, elevation] :
         {std::pair{"OG1", 2750.0}, {"KG", -2750.0}, {"DG", 8250.0}, {"EG", 0.0}}) {
        SCOPED_TRACE(storey);
        ASSERT_TRUE(frame3d::setCurrentStorey(storey, &db).ok());
        EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, elevation))));
        EXPECT_EQ(construction(), elevation);
    }

    // Re-levelled, the current storey takes the plane along; another storey's levels do not.
    ASSERT_TRUE(frame3d::setCurrentStorey("OG2", &db).ok());
    ASSERT_TRUE(frame3d::relevelStorey("OG2", 5750, 2500, &db).ok());
    EXPECT_EQ(construction(), 5750.0);
    ASSERT_TRUE(frame3d::relevelStorey("OG1", 2750, 3000, &db).ok());
    EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, 5750))));

    // The current storey removed: the plane goes to the storey below, which takes over.
    ASSERT_TRUE(frame3d::removeStorey("OG2", &db).ok());
    EXPECT_EQ(construction(), 2750.0);
    EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, 2750))));

    // A tilted system (left by a route that climbed) gives way to a level one on the floor.
    host::editor::editor().setUcs(host::geom::Matrix3d::alignCoordSys(
        Point3d(5, 5, 5), host::geom::Vector3d::kXAxis, host::geom::Vector3d::kZAxis,
        -host::geom::Vector3d::kYAxis));
    ASSERT_TRUE(frame3d::setCurrentStorey("KG", &db).ok());
    EXPECT_TRUE(ucs().isEqualTo(host::geom::Matrix3d::translation({0, 0, -2750})));

    // Drawing units of a tenth of a millimetre: the plane lies ten times as high in them, the
    // construction height stays in mm.
    ASSERT_TRUE(store()->set("ZEICHNUNGSEINHEIT", 10.0, 2));
    ASSERT_TRUE(frame3d::setCurrentStorey("OG1", &db).ok());
    EXPECT_TRUE(ucs().isEqualTo(host::geom::Matrix3d::translation({0, 0, 27500})));
    EXPECT_EQ(construction(), 2750.0);
}

TEST_F(StoreyPlane, StoreysSideBySideAllStandAtZeroAndASchemeKeepsItsSystem)
{
    // A plan lays its storeys out side by side: every floor is at 0, whatever was set before.
    ASSERT_TRUE(store()->set("KONSTRUKTIONSHOEHE", 2750.0, 2));
    host::editor::editor().setUcs(turned(Point3d(100, 200, 2750)));
    ASSERT_TRUE(frame3d::setCurrentStorey("OG2", &db).ok());
    EXPECT_EQ(construction(), 0.0);
    EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, 0))));
    EXPECT_EQ(frame3d::storeyPlaneHeight(*frame3d::findStorey("OG2", &db), &db), 0.0);

    // A scheme's storeys are rows of the scheme: the system and the construction height stay.
    ASSERT_TRUE(store()->set("FR3D_ZEICHNUNGSTYP", frame3d::eDrawingScheme, 2));
    ASSERT_TRUE(store()->set("KONSTRUKTIONSHOEHE", 500.0, 2));
    host::editor::editor().setUcs(turned(Point3d(100, 200, 700)));
    ASSERT_TRUE(frame3d::setCurrentStorey("KG", &db).ok());
    EXPECT_EQ(construction(), 500.0);
    EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, 700))));
    EXPECT_FALSE(frame3d::storeyPlaneHeight(*frame3d::findStorey("KG", &db), &db));

    // A drawing that is not the working one gets its construction height; the editor's system
    // belongs to the working drawing and stays.
    Database other;
    ASSERT_TRUE(TARVEXVARS(&other).make_set("FR3D_ZEICHNUNGSTYP", frame3d::eDrawing3D, 0));
    ASSERT_TRUE(frame3d::setCurrentStorey("OG1", &other).ok());
    EXPECT_EQ(TARVEXVARS(&other).getDouble("KONSTRUKTIONSHOEHE", 2), 2750.0);
    EXPECT_TRUE(ucs().isEqualTo(turned(Point3d(100, 200, 700))));
}

} // namespace
