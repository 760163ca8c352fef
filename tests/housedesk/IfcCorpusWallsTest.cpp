// The walls of the real IFC files made host walls one by one into a new drawing, with their
// openings, windows and doors anchored in them: the example wall of the wall configuration file
// lands where its file says and survives a save and a reopening; for every file, what was made plus
// what was reported as not imported accounts for every wall, opening, window and door of the file,
// except the elements that are not in a wall (named with the reason). Skipped without the files.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/housedesk/IfcCorpusImporter.h"
#include "tests/housedesk/IfcCorpusStoreys.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace housedesk::ifc {
namespace {

const std::filesystem::path kWallsCorpus = tvxtest::testdataDir() / "ifc";

using test::ifcCorpusImporter;

// Every contained wall that is no part of another wall, prepared, given its openings, created
// and filled, as the per-storey conversion will do it; the walls that fail go on their list.
void wallsCorpusConvert(CIfcImporter& importer)
{
    std::set<std::string> parts;
    for (const auto& [whole, list] : importer.elementParts())
        parts.insert(list.begin(), list.end());
    std::set<std::string> done;
    for (const auto& [spatial, ids] : importer.containedElements()) {
        for (const std::string& id : ids) {
            const std::string text = importer.getEntityText(id);
            const std::string type(getTypeOfText(text));
            if ((type != "IFCWALL" && type != "IFCWALLSTANDARDCASE") || parts.count(id) != 0 ||
                !done.insert(id).second)
                continue;
            std::string globalId, name, placement, representation;
            importer.reader().readProductArgs(text, globalId, name, placement, representation);
            IfcWall wall(text, id, globalId, name, placement, representation, 0);
            // A wall that is not made is left out with its openings and their fillings.
            if (!importer.prepareWall(wall)) {
                importer.leaveOut(id);
                continue;
            }
            if (const auto found = importer.elementOpenings().find(id);
                found != importer.elementOpenings().end())
                wall.openingRelations = found->second;
            importer.collectWallOpenings(wall);
            const ObjectId host = importer.createHostWall(&wall);
            if (host.isNull()) {
                importer.leaveOut(id);
                continue;
            }
            importer.insertCollectedFillings(host, wall);
        }
    }
}

struct WallsTally {
    int walls = 0;
    int openings = 0;
    int windows = 0;
    int doors = 0;
};

WallsTally wallsMade(const host::db::Database& db)
{
    WallsTally made;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        if (AecDbWall wall; wall.open(id)) {
            ++made.walls;
            continue;
        }
        switch (AecDbOpeningBase::kindOf(id).value_or(AecDbOpeningBase::kWindowAssembly)) {
        case AecDbOpeningBase::kOpening:
            ++made.openings;
            break;
        case AecDbOpeningBase::kWindow:
            ++made.windows;
            break;
        case AecDbOpeningBase::kDoor:
            ++made.doors;
            break;
        default:
            break;
        }
    }
    return made;
}

// The instances of a type in the file's text, as SOURCES.md counts them.
int wallsCount(const CIfcImporter& importer, std::string_view type)
{
    int n = 0;
    for (const std::string& text : importer.entities())
        if (getTypeOfText(text) == type)
            ++n;
    return n;
}

// Each element once: a wall left out lists the openings and fillings it had collected again.
int wallsListed(const CIfcImporter& importer, CIfcImporter::NotImportedKind kind)
{
    const std::vector<std::string>& ids = importer.notImported(kind);
    return static_cast<int>(std::set<std::string>(ids.begin(), ids.end()).size());
}

// What of a file lies in no wall, and so is neither made nor listed by the wall conversion.
struct WallsOutside {
    int openings = 0;
    int windows = 0;
    int doors = 0;
    const char* why = "";
};

} // namespace

TEST(IfcCorpusWalls, TheExampleWallStandsWithItsWindowAndSurvivesAReopening)
{
    const auto file = kWallsCorpus / "building_element_configuration_wall.ifc";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    std::unique_ptr<CIfcImporter> importer = ifcCorpusImporter(file);
    ASSERT_TRUE(importer);
    wallsCorpusConvert(*importer);
    ASSERT_EQ(wallsMade(*importer->database()).walls, 1);

    const auto check = [](const host::db::Database& db) {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
        AecDbWall wall;
        AecDbOpeningBase window;
        for (const ObjectId id : space->entityIds()) {
            if (AecDbWall w; w.open(id))
                wall = w;
            else if (AecDbOpeningBase o; o.open(id) && o.kind() == AecDbOpeningBase::kWindow)
                window = o;
        }
        EXPECT_TRUE(wall.startPoint().isEqualTo(Point3d(0, 150, 0)));
        EXPECT_TRUE(wall.endPoint().isEqualTo(Point3d(3000, 150, 0)));
        EXPECT_NEAR(wall.width(), 300.0, 1e-6);
        EXPECT_NEAR(wall.baseHeight(), 2000.0, 1e-6);
        EXPECT_EQ(wall.justificationType(), AecDbWall::kCenter);
        AecDbWallStyle style;
        ASSERT_TRUE(style.open(wall.styleId()));
        ASSERT_EQ(style.numComponents(), 1);
        EXPECT_NEAR(style.components()[0].width, 300.0, 1e-9);
        EXPECT_EQ(style.components()[0].name, CString("Name of the material used for the wall"));
        ASSERT_TRUE(window.anchor().has_value());
        EXPECT_EQ(window.anchor()->referenceId(), wall.id());
        EXPECT_TRUE(window.location().isEqualTo(Point3d(1000, 150, 500)))
            << window.location().x << " " << window.location().y << " " << window.location().z;
        EXPECT_NEAR(window.width(), 1000.0, 1e-6);
        EXPECT_NEAR(window.height(), 1000.0, 1e-6);
        const AecDbAnchorOpeningBaseToWall::Position at =
            AecDbAnchorOpeningBaseToWall::positionOnWall(wall, window.location());
        EXPECT_NEAR(at.along, 1000.0, 1e-6);
        EXPECT_NEAR(at.height, 500.0, 1e-6);
    };
    {
        SCOPED_TRACE("as made");
        check(*importer->database());
    }
    // The opening the window fills is not a host opening of its own, and no wall or window was
    // left out.
    EXPECT_EQ(wallsMade(*importer->database()).openings, 0);
    EXPECT_TRUE(importer->notImported(CIfcImporter::kWindows).empty());

    const win::test::TempDir dir;
    const auto path = dir.path() / "wall.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(*importer->database(), path).ok());
    auto reopened = host::dxf::readDxfFile(path);
    ASSERT_TRUE(reopened.ok());
    {
        SCOPED_TRACE("reopened");
        check(**reopened);
    }
    const auto png = dir.path() / "wall.png";
    const tvxtest::PythonRun run = tvxtest::checkDxf({path.string(), png.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(png));
    if (const char* keep = std::getenv("TVX_KEEP_PNG"))
        for (const auto& made : {png, path})
            std::filesystem::copy_file(
                made, std::filesystem::path(keep) / ("example_wall" + made.extension().string()),
                std::filesystem::copy_options::overwrite_existing);
}

// The differences, file by file, and why they are no fault of the wall conversion.
const std::map<std::string, WallsOutside> kOutside{
    {"IfcOpenHouse_IFC4.ifc",
     {0, 5, 0,
      "five windows stand in the storey: no IFCRELFILLSELEMENT puts them into an "
      "opening, so they are free-standing fillings of the per-storey conversion"}},
    {"project0-openings.ifc",
     {0, 1, 0,
      "window #2476 fills no opening (only three IFCRELFILLSELEMENT for four "
      "fillings): a free-standing filling of the per-storey conversion"}},
    {"Roof-01_BCAD.ifc",
     {2, 1, 0,
      "both openings void the roof (#1112), and the one window fills one of them: a "
      "roof window belongs to the roof, not to a wall"}},
    {"CPM.ifc",
     {3, 0, 0,
      "three of its five openings (#1921, #1939, #1962) void the floor slab #1908, which is set "
      "aside with the other slabs that are no roof"}},
    {"House.ifc",
     {1, 0, 0,
      "opening #14357 voids the floor slab #13928; the two openings (#10609, #10959) that void "
      "wall #384 lie beside its mitred ends, 400 to 1000 across its axis where its body is "
      "400 thick, and are listed as not imported"}},
};

TEST(IfcCorpusWalls, WhatIsMadeAndWhatIsLeftOutAccountForEveryWallOpeningWindowAndDoor)
{
    if (!std::filesystem::exists(kWallsCorpus))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    int files = 0;
    for (const std::filesystem::path& path : test::ifcCorpusFiles()) {
        ++files;
        const std::string file = path.filename().string();
        SCOPED_TRACE(file);
        std::unique_ptr<CIfcImporter> importer = ifcCorpusImporter(path);
        ASSERT_TRUE(importer);
        wallsCorpusConvert(*importer);
        const WallsTally made = wallsMade(*importer->database());
        const auto outside = kOutside.find(file);
        const WallsOutside none;
        const WallsOutside& other = outside == kOutside.end() ? none : outside->second;
        SCOPED_TRACE(other.why);
        std::printf("%-42s walls %d+%d/%d openings %d+%d/%d windows %d+%d/%d doors %d+%d/%d\n",
                    file.c_str(), made.walls, wallsListed(*importer, CIfcImporter::kWalls),
                    wallsCount(*importer, "IFCWALL") + wallsCount(*importer, "IFCWALLSTANDARDCASE"),
                    made.openings, wallsListed(*importer, CIfcImporter::kOpenings),
                    wallsCount(*importer, "IFCOPENINGELEMENT"), made.windows,
                    wallsListed(*importer, CIfcImporter::kWindows),
                    wallsCount(*importer, "IFCWINDOW"), made.doors,
                    wallsListed(*importer, CIfcImporter::kDoors), wallsCount(*importer, "IFCDOOR"));
        if (std::getenv("TVX_WALLS_DEBUG"))
            for (const auto& r : importer->report())
                std::printf("   %d %s (%g %g %g)\n", r.kind, r.text.c_str(), r.x, r.y, r.z);
        EXPECT_EQ(made.walls + wallsListed(*importer, CIfcImporter::kWalls),
                  wallsCount(*importer, "IFCWALL") + wallsCount(*importer, "IFCWALLSTANDARDCASE"));
        // A window or door made in a wall fills one of the file's openings.
        EXPECT_EQ(made.openings + wallsListed(*importer, CIfcImporter::kOpenings) + made.windows +
                      made.doors + other.openings,
                  wallsCount(*importer, "IFCOPENINGELEMENT"));
        EXPECT_EQ(made.windows + wallsListed(*importer, CIfcImporter::kWindows) + other.windows,
                  wallsCount(*importer, "IFCWINDOW"));
        EXPECT_EQ(made.doors + wallsListed(*importer, CIfcImporter::kDoors) + other.doors,
                  wallsCount(*importer, "IFCDOOR"));
    }
    EXPECT_EQ(files, 11);
}

} // namespace housedesk::ifc
