// The building structure: record paths and their resolution, a parent that is gone or a chain
// that loops, compass codes, clearing, the navigator tree, component markers, the radiator frame
// under an opening, and the whole tree with room data saved to DXF and opened again.
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/Controls.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

class HousedeskStructure : public PrivateHostFixture {
protected:
    HousedeskStructure() : PrivateHostFixture("housedesk_structure") {}

    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        CGebaeudeStruktur::instance().clearAll();
    }

    CGebaeudeStruktur& gs = CGebaeudeStruktur::instance();
};

struct tStructureSmallHouse {
    ObjectId project, building, section, storeyEG, storeyOG, flatEG, flatOG, kitchen, bath, bedroom;
};

// One building, one section, two storeys with one flat each, three rooms.
tStructureSmallHouse structureSmallHouse(CGebaeudeStruktur& gs)
{
    tStructureSmallHouse h;
    h.project = gs.createProjekt("Projekt");
    h.building = gs.createGebaeude(h.project, "Haus");
    h.section = gs.createBauabschnitt(h.building, "BA 1");
    h.storeyEG = gs.createGeschoss(h.section, "EG");
    h.storeyOG = gs.createGeschoss(h.section, "OG");
    h.flatEG = gs.createWohnung(h.storeyEG, "W1");
    h.flatOG = gs.createWohnung(h.storeyOG, "W2");
    h.kitchen = gs.createRaum(h.flatEG, "Küche", "1.02", 12.0, 14.0);
    h.bath = gs.createRaum(h.flatEG, "Bad", "1.01", 6.0, 7.0);
    h.bedroom = gs.createRaum(h.flatOG, "Schlafen", "", 15.0, 17.0);
    return h;
}

TEST_F(HousedeskStructure, PathsKeepEmptyPartsAndResolveBack)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    const struct {
        ObjectId record;
        const char* path;
    } rows[] = {
        {h.building, ""},
        {h.section, "\\"},
        {h.storeyEG, "\\\\EG"},
        {h.flatEG, "\\\\EG\\"},
        {h.bath, "\\\\EG\\\\Bad"},
        {h.kitchen, "\\\\EG\\\\Küche"},
        {h.bedroom, "\\\\OG\\\\Schlafen"},
    };
    for (const auto& row : rows) {
        bool complete = false;
        EXPECT_EQ(gs.getRecordPath(row.record, &complete), CString(row.path)) << row.path;
        EXPECT_TRUE(complete) << row.path;
    }
    for (const auto& row : rows)
        if (row.record != h.building && row.record != h.section && row.record != h.flatEG) {
            EXPECT_EQ(gs.findRecordByPath(row.path), row.record) << row.path;
        }
    // An empty path is the first building; a name that is not there stops at the level above.
    EXPECT_EQ(gs.findRecordByPath(""), h.building);
    EXPECT_EQ(gs.findRecordByPath("\\\\DG\\\\Bad"), h.section);
    EXPECT_TRUE(gs.findRecordByPath("Nebenhaus").isNull());

    // A second building with its own section: buildings are named, sections (as many as
    // buildings) still are not; a second flat on a storey names the flats.
    const ObjectId annex = gs.createGebaeude(h.project, "Anbau");
    const ObjectId annexSection = gs.createBauabschnitt(annex, "BA 2");
    const ObjectId annexStorey = gs.createGeschoss(annexSection, "EG");
    const ObjectId annexFlat = gs.createWohnung(annexStorey, "W3");
    const ObjectId annexFlat2 = gs.createWohnung(annexStorey, "W4");
    const ObjectId office = gs.createRaum(annexFlat2, "Büro", "", 0, 0);
    (void)annexFlat;
    EXPECT_EQ(gs.getRecordPath(office), CString("Anbau\\\\EG\\W4\\Büro"));
    EXPECT_EQ(gs.getRecordPath(h.bath), CString("Haus\\\\EG\\W1\\Bad"));
    EXPECT_EQ(gs.findRecordByPath("Anbau\\\\EG\\W4\\Büro"), office);
    EXPECT_EQ(gs.findRecordByPath("Haus\\\\EG\\W1\\Bad"), h.bath);
}

TEST_F(HousedeskStructure, ARecordWhoseParentIsGoneOrThatLoopsEndsWithAnError)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    {
        ObjectPtr<host::db::DbObject> flat(h.flatEG, OpenMode::ForWrite);
        ASSERT_TRUE(flat->erase().ok());
    }
    bool complete = true;
    EXPECT_EQ(gs.getRecordPath(h.bath, &complete), CString("Bad"));
    EXPECT_FALSE(complete);

    // A damaged tree whose storey names its own room as parent.
    tvxGTecGeschossRecord storey;
    ASSERT_TRUE(storey.open(h.storeyOG));
    storey.setParentId(h.bedroom);
    ASSERT_TRUE(storey.write());
    complete = true;
    gs.getRecordPath(h.bedroom, &complete);
    EXPECT_FALSE(complete);
}

TEST_F(HousedeskStructure, CompassCodesOfAnglesAndOfTypedNorthAngles)
{
    const double deg = std::numbers::pi / 180.0;
    const struct {
        double degrees;
        int code;
    } rows[] = {
        {0, 3},     {22.4, 3},  {22.5, 2},  {45, 2},    {67.5, 1},  {90, 1},
        {112.5, 8}, {135, 8},   {157.5, 7}, {180, 7},   {202.5, 6}, {247.5, 5},
        {292.5, 4}, {337.4, 4}, {337.5, 3}, {359.9, 3}, {-90, 5},   {450, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CGebaeudeStruktur::directionFromAngle(row.degrees * deg), row.code)
            << row.degrees;
    EXPECT_EQ(CGebaeudeStruktur::directionFromAngle(std::numeric_limits<double>::quiet_NaN()), 0);

    // A north angle typed clockwise from Y: 22 degrees still points up, 23 up to the right.
    EXPECT_EQ(CGebaeudeStruktur::directionFromAngle(toCompassAngle(22 * deg)), 1);
    EXPECT_EQ(CGebaeudeStruktur::directionFromAngle(toCompassAngle(23 * deg)), 2);

    const double angles[] = {90, 45, 0, 315, 270, 225, 180, 135};
    for (int code = 1; code <= 8; ++code) {
        const double a = CGebaeudeStruktur::angleFromDirection(code);
        EXPECT_NEAR(a, angles[code - 1] * deg, 1e-12) << code;
        EXPECT_EQ(CGebaeudeStruktur::directionFromAngle(a), code) << code;
    }
    EXPECT_EQ(CGebaeudeStruktur::angleFromDirection(0), 0.0);
    EXPECT_EQ(CGebaeudeStruktur::angleFromDirection(9), 0.0);
}

TEST_F(HousedeskStructure, TreeShowsStoreysOnTopWithSortedRoomsAndClearingEmptiesIt)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    CTreeCtrl tree;
    ASSERT_TRUE(gs.fillTree(tree));
    // One building, one section, flats hidden: the storeys are the top level.
    HTREEITEM eg = tree.GetRootItem();
    ASSERT_NE(eg, nullptr);
    EXPECT_EQ(tree.GetItemText(eg), CString("EG"));
    HTREEITEM og = tree.GetNextSiblingItem(eg);
    EXPECT_EQ(tree.GetItemText(og), CString("OG"));
    EXPECT_EQ(tree.GetNextSiblingItem(og), nullptr);
    HTREEITEM first = tree.GetChildItem(eg);
    HTREEITEM second = tree.GetNextSiblingItem(first);
    EXPECT_EQ(tree.GetItemText(first), CString("1.01 Bad"));
    EXPECT_EQ(tree.GetItemText(second), CString("1.02 Küche"));
    EXPECT_EQ(tree.GetItemData(first), h.bath.handle().value);
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(og)), CString("Schlafen"));

    // Flats shown: they come between storey and rooms.
    app::vars()->set("GM_SHOW_APPARTMENTS", 1, 0);
    CTreeCtrl withFlats;
    ASSERT_TRUE(gs.fillTree(withFlats));
    HTREEITEM flat = withFlats.GetChildItem(withFlats.GetRootItem());
    EXPECT_EQ(withFlats.GetItemText(flat), CString("W1"));
    EXPECT_EQ(withFlats.GetItemText(withFlats.GetChildItem(flat)), CString("1.01 Bad"));

    gs.clearAll();
    EXPECT_TRUE(gs.isTreeOutdated());
    EXPECT_EQ(tvxGTecRaumManager::instance().getCount(), 0);
    EXPECT_EQ(tvxGTecProjektManager::instance().getCount(), 0);
    CTreeCtrl empty;
    EXPECT_FALSE(gs.fillTree(empty));
    EXPECT_EQ(empty.GetCount(), 0u);
}

tBauteilFields structureWall(const std::vector<Point3d>& outline, int art)
{
    tBauteilFields f;
    f.art = art;
    f.name = "Wand";
    f.outline = outline;
    f.normal = Vector3d(0, -1, 0);
    return f;
}

TEST_F(HousedeskStructure, MarkingAStoreyAndUnmarkingErasesExactlyItsMarkers)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    const ObjectId wallEG = gs.createRaumbauteil(
        h.bath, structureWall({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}}, 3));
    const ObjectId floorEG = gs.createRaumbauteil(
        h.bath, structureWall({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, 4));
    const ObjectId ceilingEG = gs.createRaumbauteil(
        h.bath,
        structureWall({{0, 0, 2600}, {4000, 0, 2600}, {4000, 3000, 2600}, {0, 3000, 2600}}, 9));
    const ObjectId wallOG = gs.createRaumbauteil(
        h.bedroom,
        structureWall({{0, 0, 3000}, {4000, 0, 3000}, {4000, 0, 5600}, {0, 0, 5600}}, 3));
    ASSERT_TRUE(gs.markRecord(wallOG, true));
    ASSERT_TRUE(gs.markRecord(h.storeyEG, true));

    auto markerOf = [](ObjectId component) {
        tvxGTecRaumbauteilRecord record;
        EXPECT_TRUE(record.open(component));
        return record.markerId;
    };
    const ObjectId wallMarker = markerOf(wallEG);
    ASSERT_FALSE(wallMarker.isNull());
    ASSERT_FALSE(markerOf(floorEG).isNull());
    {
        ObjectPtr<host::db::Entity> marker(wallMarker);
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->trueColor(), 0xFCE5A6);
        EXPECT_EQ(marker->layer(), "0");
    }
    // Ceilings against the outside (4) and under another room (9) are half transparent; a wall's
    // marker keeps the transparency of its layer.
    {
        ObjectPtr<host::db::Entity> marker(wallMarker);
        EXPECT_FALSE(marker->transparencyAlpha());
    }
    {
        ObjectPtr<host::db::Entity> marker(markerOf(floorEG));
        EXPECT_EQ(marker->trueColor(), 0x2FFFF8);
        EXPECT_EQ(marker->transparencyAlpha(), std::optional<int>(127));
    }
    {
        ObjectPtr<host::db::Entity> marker(markerOf(ceilingEG));
        EXPECT_EQ(marker->trueColor(), 0xA5FFFC);
        EXPECT_EQ(marker->transparencyAlpha(), std::optional<int>(127));
    }
    tvxDbMarkerArea area;
    ASSERT_TRUE(area.open(wallMarker));
    EXPECT_EQ(area.outline().size(), 4u);

    // Marking again reuses the marker; un-marking with no record takes the storey's away and
    // leaves the upper storey's wall marked.
    ASSERT_TRUE(gs.markRecord(h.storeyEG, true));
    EXPECT_EQ(markerOf(wallEG), wallMarker);
    ASSERT_TRUE(gs.markRecord(ObjectId(), true));
    EXPECT_TRUE(markerOf(wallEG).isNull());
    EXPECT_TRUE(markerOf(floorEG).isNull());
    EXPECT_TRUE(markerOf(ceilingEG).isNull());
    EXPECT_TRUE(wallMarker.isErased());
    EXPECT_FALSE(markerOf(wallOG).isNull());
}

TEST_F(HousedeskStructure, RadiatorSitsOnTheWallBottomBelowTheOpening)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    // A wall along X from 0 to 4000, 2600 high; a window 1000 wide from x 1500, sill at 900.
    const ObjectId wall = gs.createRaumbauteil(
        h.bath, structureWall({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}}, 3));
    const ObjectId window = gs.createSubbauteil(
        wall, structureWall({{1500, 0, 900}, {2500, 0, 900}, {2500, 0, 2100}, {1500, 0, 2100}}, 1));
    Point3d at;
    Vector3d along, normal;
    ASSERT_TRUE(gs.getRadiatorPlacement(window, at, along, normal));
    EXPECT_NEAR(at.distanceTo(Point3d(2000, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(normal.y, -1.0, 1e-12);
    EXPECT_NEAR(along.x, 1.0, 1e-12);

    // The wall itself: the middle of its bottom edge.
    ASSERT_TRUE(gs.getRadiatorPlacement(wall, at, along, normal));
    EXPECT_NEAR(at.distanceTo(Point3d(2000, 0, 0)), 0.0, 1e-9);

    std::vector<Point3d> outline;
    std::vector<std::vector<Point3d>> holes;
    ASSERT_TRUE(gs.getComponentGeometry(wall, outline, holes, normal));
    ASSERT_EQ(outline.size(), 5u); // closed: the first point again at the end
    EXPECT_EQ(outline.front(), outline.back());
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].front(), Point3d(1500, 0, 900));
    EXPECT_FALSE(gs.getComponentGeometry(h.bath, outline, holes, normal));

    // An object that is no architecture object stands for itself.
    const ObjectId label = housedesk::test::housedeskTestLabel({{"RNAME", "Bad"}});
    EXPECT_EQ(gs.getComponentRecordForEntity(label), label);
    EXPECT_TRUE(gs.getComponentRecordForEntity(ObjectId()).isNull());
}

TEST_F(HousedeskStructure, ZoomGoesToTheComponentsAndSelectsTheObjects)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    // A wall 4000 long and a floor 4000 by 3000 of the bath, no drawing objects behind them.
    gs.createRaumbauteil(
        h.bath, structureWall({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}}, 3));
    gs.createRaumbauteil(
        h.bath, structureWall({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, 4));
    auto& sysVars = host::editor::editor().sysVars();
    ASSERT_TRUE(gs.zoomToRecord(h.storeyEG));
    // Extents (0, 0)–(4000, 3000) widened by a fifth: 4800 by 3600 about (2000, 1500); in a view
    // as wide as a landscape sheet the height of 3600 decides.
    EXPECT_EQ(*sysVars.getPoint("VIEWCTR"), Point3d(2000, 1500, 0));
    EXPECT_NEAR(*sysVars.getReal("VIEWSIZE"), 3600.0, 1e-6);
    EXPECT_TRUE(host::editor::selectionState().pickFirst.empty());

    // An object that is no building record: zoomed to and selected.
    const ObjectId label =
        housedesk::test::housedeskTestLabel({{"RNAME", "Bad"}}, Point3d(10000, 10000, 0));
    ASSERT_TRUE(gs.zoomToRecord(label));
    ASSERT_EQ(host::editor::selectionState().pickFirst.size(), 1u);
    EXPECT_EQ(host::editor::selectionState().pickFirst[0], label);
    EXPECT_FALSE(gs.zoomToRecord(ObjectId()));
    EXPECT_FALSE(gs.zoomToRecord(h.storeyOG)); // nothing below it
}

// A project down to rooms with room labels, saved as DXF and opened again: the same paths, the
// same room data, and a file another reader accepts.
TEST_F(HousedeskStructure, TreeWithRoomDataComesBackEqualFromDxf)
{
    const tStructureSmallHouse h = structureSmallHouse(gs);
    const ObjectId label =
        housedesk::test::housedeskTestLabel({{"RNAME", ""},
                                             {"RNR", ""},
                                             {"APARTNAME", ""},
                                             {"TI", ""},
                                             {"TIKUEHL", ""},
                                             {"RHEATLOAD+", ""},
                                             {"RCOOLLOAD+", ""}},
                                            Point3d(2000, 1500, 0), "GMRoomLabelFull");
    CRoomData data;
    data.m_roomName = "Bad";
    data.m_roomNumber = "1.01";
    data.m_flatName = "W1";
    data.m_heatingTemp = 24.0;
    data.m_roomTypeCode = 5;
    data.m_heatingLoad = 0.8;
    data.m_coolingLoad = 450.0;
    ASSERT_TRUE(data.writeToLabel(label));
    tvxGTecRaumRecord bath;
    ASSERT_TRUE(bath.open(h.bath));
    bath.labelId = label;
    ASSERT_TRUE(bath.write());
    const CString bathPath = gs.getRecordPath(h.bath);
    const CString bedroomPath = gs.getRecordPath(h.bedroom);

    const std::string path = (m_dir / "structure.dxf").string();
    auto& docs = host::app::documentManager();
    // The DXF reader and writer, as cadhost gives the host them.
    docs.setFileFormat([](const std::string& file) { return host::dxf::readDxfFile(file); },
                       [](const host::db::Database& db, const std::string& file) {
                           return host::dxf::writeDxfFile(db, file);
                       });
    ASSERT_TRUE(docs.saveDocument(docs.curDocument(), path).ok());
    ASSERT_TRUE(docs.openDocument(path).ok());
    ASSERT_NE(host::db::workingDatabase(), h.bath.database());

    const ObjectId bath2 = gs.findRecordByPath(bathPath);
    ASSERT_FALSE(bath2.isNull());
    EXPECT_EQ(bath2.database(), host::db::workingDatabase());
    EXPECT_EQ(gs.getRecordPath(bath2), bathPath);
    EXPECT_EQ(gs.getRecordPath(gs.findRecordByPath(bedroomPath)), bedroomPath);
    tvxGTecRaumRecord reopened;
    ASSERT_TRUE(reopened.open(bath2));
    EXPECT_EQ(reopened.number, CString("1.01"));
    CRoomData read;
    ASSERT_TRUE(read.readFromLabel(reopened.labelId));
    EXPECT_EQ(read.m_roomName, CString("Bad"));
    EXPECT_EQ(read.m_flatName, CString("W1"));
    EXPECT_DOUBLE_EQ(read.m_heatingTemp, 24.0);
    EXPECT_EQ(read.m_roomTypeCode, 5);
    EXPECT_DOUBLE_EQ(read.m_heatingLoad, 0.8);
    EXPECT_DOUBLE_EQ(read.m_coolingLoad, 450.0);

    docs.setFileFormat(nullptr, nullptr);
    const tvxtest::PythonRun check = tvxtest::checkDxf({path});
    if (check.exitCode != 2) {
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

} // namespace
} // namespace housedesk::building
