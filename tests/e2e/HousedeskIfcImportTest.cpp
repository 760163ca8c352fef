// tvxIfcImport run by a new user: the IFC file typed into the import dialog, the summary answered,
// the new drawing opened as the current one; the failures leave an earlier drawing as it was.
#include "tests/e2e/CadhostRun.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/housedesk/IfcCorpusStoreys.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kIfcE2eCorpus = tvxtest::testdataDir() / "ifc";

// The import started from its button on the building manager's page.
std::string ifcE2eImport(const fs::path& source)
{
    return "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
           " | OK\n#dialog CDlgIfcImportSuccessful | Ja\n";
}

TEST(HousedeskIfcImport, ACorpusFileBecomesTheOpenedDrawing)
{
    const fs::path corpusFile = kIfcE2eCorpus / "revit2011_wall1.ifc";
    if (!fs::exists(corpusFile))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    e2e::TempFolder folder;
    e2e::TempFolder home;
    // The user's own copy of the file: the drawing is made beside it.
    const fs::path source = folder / "revit2011_wall1.ifc";
    fs::copy_file(corpusFile, source);
    const fs::path output = folder / "current.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), ifcE2eImport(source) + "(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n",
        {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const fs::path target = folder / "revit2011_wall1.dxf";
    ASSERT_TRUE(fs::exists(target)) << result.transcript;
    EXPECT_TRUE(result.hasLine("IFC-Import: Zeichnung geschrieben: " + target.string()))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(target), "");
    // The navigator asked for lists the report; the drawing type read in the drawing now
    // current is the new drawing's.
    EXPECT_TRUE(result.hasLine("Command: TVXIFCIMPORT")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Report-Navigator:")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n2\n")) << result.transcript;
    // The summary only counts; the command line names the log with every message, in the
    // user's state folder.
    const std::string logIntro = "Der vollständige Bericht des IFC-Imports steht in ";
    const size_t at = result.transcript.find(logIntro);
    ASSERT_NE(at, std::string::npos) << result.transcript;
    const size_t from = at + logIntro.size();
    const fs::path log = result.transcript.substr(from, result.transcript.find('\n', from) - from);
    EXPECT_EQ(log.string().rfind((home.path() / ".local/state/TARVEX/").string(), 0), 0u) << log;
    EXPECT_EQ(log.extension(), ".log");
    EXPECT_TRUE(fs::is_regular_file(log)) << log;

    for (const fs::path& drawingFile : {target, output}) {
        SCOPED_TRACE(drawingFile.string());
        const auto drawing = e2e::readDrawing(drawingFile);
        ASSERT_TRUE(drawing);
        TARVEXVARS settings(drawing.get());
        EXPECT_EQ(settings.getInt("FR3D_ZEICHNUNGSTYP", 0), 2);
        EXPECT_EQ(settings.getInt("GM_DRAWING_MODE", 0), 1);
        EXPECT_NE(tvxFrameworkManager::instance().getLayerMask(drawing.get()).Find("<<EEE>>"), -1);
        const auto storey = tvxGeschossManager::instance().getAtNummer(0, drawing.get());
        ASSERT_TRUE(storey.has_value());
        EXPECT_EQ(storey->layerKey, CString("EG"));
        EXPECT_FALSE(storey->designation.IsEmpty());
    }
}

// The storey records and the report of an imported drawing, the current one at the end.
struct IfcE2eImported {
    e2e::CadhostResult result;
    fs::path target;
};

IfcE2eImported ifcE2eImportCopy(const fs::path& original, const e2e::TempFolder& folder,
                                const e2e::TempFolder& home)
{
    const fs::path source = folder / original.filename();
    fs::copy_file(original, source);
    IfcE2eImported imported;
    imported.result = e2e::runCadhostFresh(folder, home.path(), ifcE2eImport(source), {});
    imported.target = fs::path(source).replace_extension("dxf");
    return imported;
}

// The storey records of a drawing, lowest first.
std::vector<tvxGeschossRecord> ifcE2eStoreys(host::db::Database* drawing)
{
    std::vector<tvxGeschossRecord> records = tvxGeschossManager::instance().getAll(drawing);
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.elevation < b.elevation; });
    return records;
}

// The drawing holds these storeys of the file, by their names in it, at these elevations with
// these heights, and no other; the lowest is the ground floor "EG", the ones above "OG1", "OG2" ….
struct IfcE2eStorey {
    const char* name;
    double elevation;
    double height;
};
void expectIfcE2eStoreys(host::db::Database* drawing, const std::vector<IfcE2eStorey>& expected)
{
    const std::vector<tvxGeschossRecord> records = ifcE2eStoreys(drawing);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].designation, expected[i].name);
        EXPECT_EQ(records[i].layerKey.str(), i == 0 ? "EG" : "OG" + std::to_string(i));
        EXPECT_EQ(records[i].elevation, expected[i].elevation);
        EXPECT_EQ(records[i].height, expected[i].height);
    }
}

std::string readIfcE2eText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The instances of the STEP text by type, counted apart from the importer: comments removed,
// each "#n = TYPE(" once.
std::map<std::string, int> ifcE2eCountsByType(const fs::path& file)
{
    std::string text = readIfcE2eText(file);
    for (std::size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*")) {
        const std::size_t close = text.find("*/", open + 2);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    static const std::regex instance(R"(#[0-9]+\s*=\s*([A-Za-z0-9_]+)\s*\()");
    std::map<std::string, int> counts;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), instance);
         it != std::sregex_iterator(); ++it) {
        std::string type = (*it)[1];
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        ++counts[type];
    }
    return counts;
}

// The openings of a file that void a roof: a roof made a contour has them as its holes.
int ifcE2eRoofOpenings(const fs::path& file)
{
    const std::string text = readIfcE2eText(file);
    static const std::regex roof(R"((#[0-9]+)\s*=\s*IFCROOF\s*\()");
    static const std::regex voids(
        R"(IFCRELVOIDSELEMENT\s*\([^;]*,\s*(#[0-9]+)\s*,\s*#[0-9]+\s*\)\s*;)");
    std::set<std::string> roofs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), roof);
         it != std::sregex_iterator(); ++it)
        roofs.insert((*it)[1]);
    int openings = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), voids);
         it != std::sregex_iterator(); ++it)
        openings += roofs.count((*it)[1]) != 0 ? 1 : 0;
    return openings;
}

// "N LABEL-Instanzen wurden nicht importiert." lines of a text: the types of each label (its
// parts between '/', "IFCOPENING" for the opening elements) with N. Labels that share a type
// are counted as one group.
struct IfcE2eGroup {
    std::set<std::string> types;
    int reported = 0;
};

std::vector<IfcE2eGroup> ifcE2eLeftOut(const std::string& text)
{
    static const std::regex entry(R"(([0-9]+) ([A-Z0-9_/]+)-Instanzen wurden nicht importiert\.)");
    std::vector<IfcE2eGroup> groups;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        IfcE2eGroup group;
        group.reported = std::stoi((*it)[1]);
        std::stringstream labels((*it)[2]);
        for (std::string type; std::getline(labels, type, '/');)
            group.types.insert(type == "IFCOPENING" ? "IFCOPENINGELEMENT" : type);
        groups.push_back(group);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < groups.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < groups.size() && !merged; ++b)
                for (const std::string& type : groups[b].types)
                    if (groups[a].types.count(type) != 0) {
                        groups[a].types.insert(groups[b].types.begin(), groups[b].types.end());
                        groups[a].reported += groups[b].reported;
                        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(b));
                        merged = true;
                        break;
                    }
    }
    return groups;
}

// The kinds of building elements and spaces an architect's file holds.
const char* const kIfcE2eElementTypes[] = {
    "IFCWALL",
    "IFCWALLSTANDARDCASE",
    "IFCSPACE",
    "IFCDOOR",
    "IFCWINDOW",
    "IFCOPENINGELEMENT",
    "IFCSLAB",
    "IFCROOF",
    "IFCCOLUMN",
    "IFCBEAM",
    "IFCMEMBER",
    "IFCCURTAINWALL",
    "IFCPLATE",
    "IFCRAMP",
    "IFCSTAIR",
    "IFCSTAIRFLIGHT",
    "IFCRAILING",
    "IFCCOVERING",
    "IFCBUILDINGELEMENTPROXY",
    "IFCFURNISHINGELEMENT",
};

// What an imported drawing holds: host walls, the openings, windows and doors anchored in them,
// room and roof contours, and whether each of them lies on a layer of one of its storeys.
struct IfcE2eMade {
    int walls = 0;
    int openings = 0;
    int windows = 0;
    int doors = 0;
    int rooms = 0;
    int roofs = 0;
    // Roof contours with the corners of one made before, and roof contours facing down.
    int roofsTwice = 0;
    int roofsDown = 0;
    int curtainWalls = 0;
    int labelled = 0;
    int offStorey = 0;
};

IfcE2eMade ifcE2eMade(host::db::Database* drawing)
{
    IfcE2eMade made;
    std::set<CString> storeyKeys;
    std::set<std::string> roofCorners;
    for (const tvxGeschossRecord& record : tvxGeschossManager::instance().getAll(drawing))
        storeyKeys.insert(record.dictKey);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    const std::vector<host::db::ObjectId> ids = space->entityIds();
    space.close();
    for (const host::db::ObjectId id : ids) {
        bool counted = true;
        tvxDbContourArea area;
        if (AecDbWall wall; wall.open(id)) {
            ++made.walls;
        } else if (AecDbCurtainWallLayout layout; layout.open(id)) {
            ++made.curtainWalls;
        } else if (const auto kind = AecDbOpeningBase::kindOf(id)) {
            ++(*kind == AecDbOpeningBase::kDoor      ? made.doors
               : *kind == AecDbOpeningBase::kOpening ? made.openings
                                                     : made.windows);
        } else if (area.open(id) && area.getType() == tvxDbContourArea::kRoom) {
            ++made.rooms;
            made.labelled += area.getLabelId().isNull() ? 0 : 1;
        } else if (area.open(id) && area.getType() == tvxDbContourArea::kRoof) {
            ++made.roofs;
            // Its corners to a tenth of a millimetre, in any order and sense.
            std::vector<std::string> corners;
            for (const host::geom::Point3d& p : area.outline()) {
                char text[96];
                std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f", p.x, p.y, p.z);
                corners.emplace_back(text);
            }
            std::sort(corners.begin(), corners.end());
            std::string key;
            for (const std::string& corner : corners)
                key += corner + ";";
            made.roofsTwice += roofCorners.insert(key).second ? 0 : 1;
            made.roofsDown += area.normal().z < -1e-9 ? 1 : 0;
        } else {
            counted = false;
        }
        if (!counted)
            continue;
        host::db::ObjectPtr<host::db::Entity> entity(id);
        frame3d::LayerNameParts parts;
        if (!entity ||
            !tvxFrameworkManager::instance().deComposeLayername(CString(entity->layer()), parts,
                                                                drawing) ||
            storeyKeys.count(frame3d::partOf(parts, frame3d::LayerPart::Geschoss)) == 0)
            ++made.offStorey;
    }
    return made;
}

TEST(HousedeskIfcImport, EveryCorpusFileBecomesADrawingOfItsStoreysAndNamesWhatItLeftOut)
{
    if (!fs::is_directory(kIfcE2eCorpus))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    int files = 0;
    for (const fs::path& path : housedesk::test::ifcCorpusFiles()) {
        const fs::directory_entry entry(path);
        ++files;
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        const std::map<std::string, int> counts = ifcE2eCountsByType(entry.path());
        const auto count = [&counts](const std::string& type) {
            const auto found = counts.find(type);
            return found == counts.end() ? 0 : found->second;
        };
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path source = folder / file;
        fs::copy_file(entry.path(), source);
        const fs::path target = fs::path(source).replace_extension("dxf");
        const int storeys = count("IFCBUILDINGSTOREY");
        const int walls = count("IFCWALL") + count("IFCWALLSTANDARDCASE");
        std::string script =
            "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n";
        if (count("IFCSPACE") > 0)
            script += "#dialog CDlgRoomDataMapping | OK\n";
        if (walls > 0)
            script += "#dialog CDlgIfcImportSuccessful | @describe= | Nein\n";
        const auto started = std::chrono::steady_clock::now();
        const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        if (walls == 0) {
            // A fragment without a building element gives no drawing, and says so.
            EXPECT_EQ(result.status, 1) << result.transcript;
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(result.hasLine("Aus der IFC-Datei wurde nichts importiert. Es wurde keine "
                                       "Zeichnung erstellt."))
                << result.transcript;
            continue;
        }
        // Not one wall could be made: the drawing keeps what else was converted, says so, and
        // the run counts the import as incomplete.
        const bool noWall =
            result.hasLine("Keinerlei Wände konnten importiert werden. Import abgebrochen.");
        if (noWall) {
            EXPECT_NE(result.status, 0) << result.transcript;
            EXPECT_TRUE(result.hasLine("Es wurde keine Wand importiert. Die Zeichnung enthält "
                                       "nur, was sonst aus der IFC-Datei übernommen wurde."))
                << result.transcript;
        } else {
            ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        }
        ASSERT_TRUE(fs::exists(target));
        EXPECT_EQ(e2e::independentCheck(target), "");
        if (const char* keep = std::getenv("TVX_KEEP_PNG")) {
            const fs::path png = fs::path(keep) / fs::path(file).replace_extension("png");
            (void)tvxtest::checkDxf({target.string(), png.string()});
        }
        const auto drawing = e2e::readDrawing(target);
        ASSERT_TRUE(drawing);
        std::string reportText;
        for (const tvxReport& report : TvxReportDict::getInstance(drawing.get(), false)->reports())
            reportText += report.text.str() + "\n";

        // One storey record per storey of the file, each at the elevation the file gives
        // (SOURCES.md), none overlapping the next; without storeys the report says so.
        const std::vector<tvxGeschossRecord> records = ifcE2eStoreys(drawing.get());
        if (storeys > 0) {
            const std::vector<double>& elevations =
                housedesk::test::ifcCorpusStoreyElevations().at(file);
            ASSERT_EQ(records.size(), elevations.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].elevation, elevations[i]) << i;
                EXPECT_GT(records[i].height, 0.0);
                if (i + 1 < records.size()) {
                    EXPECT_EQ(records[i].elevation + records[i].height, records[i + 1].elevation);
                }
            }
            // Its walls of 3000 close the storey at 0 where its upper storey begins.
            if (file == "tested_sample_project.ifc") {
                EXPECT_EQ(records.back().elevation + records.back().height, 3000.0);
            }
        } else {
            EXPECT_NE(reportText.find("Keine Geschossstruktur in der IFC-Datei vorhanden."),
                      std::string::npos)
                << reportText;
        }

        // What was made and what was reported account for every wall, space, opening, window
        // and door of the file; every other kind is reported in full.
        const IfcE2eMade made = ifcE2eMade(drawing.get());
        std::map<std::string, int> reported;
        std::set<std::string> covered;
        for (const IfcE2eGroup& group : ifcE2eLeftOut(reportText)) {
            for (const std::string& type : group.types)
                reported[type] = group.reported;
            covered.insert(group.types.begin(), group.types.end());
            int inFile = 0;
            for (const std::string& type : group.types)
                inFile += count(type);
            const bool converted =
                group.types.count("IFCWALL") != 0 || group.types.count("IFCSPACE") != 0 ||
                group.types.count("IFCOPENINGELEMENT") != 0 ||
                group.types.count("IFCWINDOW") != 0 || group.types.count("IFCDOOR") != 0 ||
                group.types.count("IFCROOF") != 0 || group.types.count("IFCSLAB") != 0;
            if (!converted) {
                EXPECT_EQ(group.reported, inFile) << *group.types.begin();
            } else {
                EXPECT_LE(group.reported, inFile) << *group.types.begin();
            }
        }
        const auto left = [&reported](const std::string& type) {
            const auto found = reported.find(type);
            return found == reported.end() ? 0 : found->second;
        };
        std::printf("%-42s %6.2f s  walls %d+%d/%d  openings %d+%d/%d  windows %d+%d/%d  "
                    "doors %d+%d/%d  spaces %d+%d/%d  roofs %d\n",
                    file.c_str(), seconds, made.walls, left("IFCWALL"), walls, made.openings,
                    left("IFCOPENINGELEMENT"), count("IFCOPENINGELEMENT"), made.windows,
                    left("IFCWINDOW"), count("IFCWINDOW"), made.doors, left("IFCDOOR"),
                    count("IFCDOOR"), made.rooms, left("IFCSPACE"), count("IFCSPACE"), made.roofs);
        // A file whose walls the wall conversion cannot make (axes it cannot read) says so
        // (above); the others give walls.
        EXPECT_EQ(made.walls == 0, noWall);
        EXPECT_EQ(made.walls + left("IFCWALL"), walls);
        EXPECT_EQ(made.rooms + left("IFCSPACE"), count("IFCSPACE"));
        EXPECT_EQ(made.windows + left("IFCWINDOW"), count("IFCWINDOW"));
        EXPECT_EQ(made.doors + left("IFCDOOR"), count("IFCDOOR"));
        // A window or door made in a wall fills one of the file's openings.
        // An opening in a roof made a contour is a hole of that contour.
        const int accounted = made.openings + made.windows + made.doors + left("IFCOPENINGELEMENT");
        EXPECT_LE(accounted, count("IFCOPENINGELEMENT"));
        EXPECT_GE(accounted + ifcE2eRoofOpenings(entry.path()), count("IFCOPENINGELEMENT"));
        EXPECT_EQ(made.curtainWalls + left("IFCCURTAINWALL"), count("IFCCURTAINWALL"));
        // Each roof face is one contour, lying as a roof lies: facing up.
        EXPECT_EQ(made.roofsTwice, 0);
        EXPECT_EQ(made.roofsDown, 0);
        // Every object made lies on a layer of one of the drawing's storeys.
        EXPECT_EQ(made.offStorey, 0);
        EXPECT_EQ(made.labelled, made.rooms);
        for (const char* type : kIfcE2eElementTypes) {
            if (covered.count(type) == 0 && std::string(type) != "IFCWALL" &&
                std::string(type) != "IFCWALLSTANDARDCASE" && std::string(type) != "IFCSPACE" &&
                std::string(type) != "IFCOPENINGELEMENT" && std::string(type) != "IFCWINDOW" &&
                std::string(type) != "IFCDOOR" && std::string(type) != "IFCROOF" &&
                std::string(type) != "IFCSLAB" && std::string(type) != "IFCCURTAINWALL" &&
                std::string(type) != "IFCPLATE" && std::string(type) != "IFCMEMBER") {
                EXPECT_EQ(count(type), 0) << type << " left out without a word";
            }
        }
        if (file == "P1_cm.ifc") {
            // Its lengths are centimetres: the first wall's axis of 190 is a wall 1900 long.
            std::vector<double> lengths;
            host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
            for (const host::db::ObjectId id : space->entityIds())
                if (AecDbWall wall; wall.open(id))
                    lengths.push_back(wall.length());
            EXPECT_NE(std::find_if(lengths.begin(), lengths.end(),
                                   [](double l) { return std::abs(l - 1900.0) < 0.5; }),
                      lengths.end());
        }
        if (file == "acad2010_objects.ifc") {
            EXPECT_EQ(made.rooms + left("IFCSPACE"), 4);
        }
    }
    EXPECT_EQ(files, 11);
}

// The texts of the attributes of a block reference by tag.
std::map<std::string, std::string> ifcE2eLabelTexts(host::db::ObjectId label)
{
    std::map<std::string, std::string> texts;
    host::db::ObjectPtr<host::db::BlockReference> reference(label);
    if (!reference)
        return texts;
    for (const host::db::ObjectId id : reference->attributeIds()) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id);
        if (attribute)
            texts[attribute->tag()] = attribute->textString();
    }
    return texts;
}

TEST(HousedeskIfcImport, TheRoomDataMappingFillsTheLabelsOrItsCancelEndsTheRunWithItsMessage)
{
    // Four spaces, contained in the building (the file has no storey).
    const fs::path corpusFile = kIfcE2eCorpus / "acad2010_objects.ifc";
    if (!fs::exists(corpusFile))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    // The import of a fresh copy with the mapping dialog answered so.
    const auto importWith = [&corpusFile](const e2e::TempFolder& folder,
                                          const std::string& mappingAnswer) {
        e2e::TempFolder home;
        const fs::path source = folder / corpusFile.filename();
        fs::copy_file(corpusFile, source);
        return e2e::runCadhostFresh(
            folder, home.path(),
            "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
                " | OK\n#dialog CDlgRoomDataMapping | " + mappingAnswer +
                "\n#dialog CDlgIfcImportSuccessful | Nein\n",
            {});
    };
    {
        // The room name from the space's long name (the defaults), the number from its Name.
        e2e::TempFolder folder;
        const e2e::CadhostResult result = importWith(folder, "@describe= | OK");
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_TRUE(result.hasLine("Dialog \"CDlgRoomDataMapping\" \"Raumangaben\""))
            << result.transcript;
        EXPECT_TRUE(result.hasLine("Es wurden Eigenschaften für Räume gefunden. Eine Zuweisung "
                                   "zur Übernahme der Daten ist notwendig."))
            << result.transcript;
        const fs::path target = folder / "acad2010_objects.dxf";
        EXPECT_EQ(e2e::independentCheck(target), "");
        const auto drawing = e2e::readDrawing(target);
        ASSERT_TRUE(drawing);
        std::set<std::string> numbers;
        std::set<std::string> names;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (const host::db::ObjectId id : space->entityIds()) {
            tvxDbContourArea area;
            if (!area.open(id) || area.getType() != tvxDbContourArea::kRoom)
                continue;
            const auto texts = ifcE2eLabelTexts(area.getLabelId());
            numbers.insert(texts.count("RNR") ? texts.at("RNR") : "?");
            names.insert(texts.count("RNAME") ? texts.at("RNAME") : "?");
        }
        EXPECT_EQ(numbers, (std::set<std::string>{"SPACE | Standard(1)", "SPACE | Standard(2)",
                                                  "SPACE | Standard(3)", "SPACE | Standard(4)"}));
        EXPECT_EQ(names, (std::set<std::string>{"Space", "Space (2)", "Space (3)", "Space (4)"}));
        EXPECT_NE(TARVEXVARS(drawing.get()).getString("RoomDataMapping", 0).Find("RoomNr:"), -1);
    }
    {
        // Cancelled: the run ends with its message, and the drawing is there.
        e2e::TempFolder folder;
        const e2e::CadhostResult result = importWith(folder, "Abbrechen");
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_TRUE(result.hasLine("Die Zuweisung der Raumdaten wurde abgebochen. Die Raumstempel "
                                   "bleiben leer. Ggf. manuell füllen."))
            << result.transcript;
        EXPECT_TRUE(fs::exists(folder / "acad2010_objects.dxf"));
    }
}

TEST(HousedeskIfcImport, EscapeDuringTheConversionStillGivesTheOpenedDrawing)
{
    const fs::path corpusFile = kIfcE2eCorpus / "tested_sample_project.ifc";
    if (!fs::exists(corpusFile))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path source = folder / corpusFile.filename();
    fs::copy_file(corpusFile, source);
    const fs::path output = folder / "current.dxf";
    // Escape pressed while the import runs: the key waits for the conversion's keyboard check.
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#key ESC\n#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n#dialog CDlgIfcImportSuccessful | Nein\n(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n",
        {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Der IFC-Import wurde abgebrochen.")) << result.transcript;
    const fs::path target = fs::path(source).replace_extension("dxf");
    ASSERT_TRUE(fs::exists(target)) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(target), "");
    // The drawing now current is the new one.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n2\n")) << result.transcript;
}

TEST(HousedeskIfcImport, TheStoreysOfTheFileMakeTheStoreyTable)
{
    // Two storeys in the file, in metres: "Level 0" at 0. and "Level 1" at 4. (its placement
    // agrees), each holding walls and roofs.
    const fs::path corpusFile = kIfcE2eCorpus / "Roof-01_BCAD.ifc";
    if (!fs::exists(corpusFile))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportCopy(corpusFile, folder, home);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    ASSERT_TRUE(fs::exists(imported.target)) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");

    // The walls give the building's top: the upper storey reaches up to its highest wall
    // (4199 mm over it). The template's other storeys are gone.
    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    expectIfcE2eStoreys(drawing.get(), {{"Level 0", 0.0, 4000.0}, {"Level 1", 4000.0, 4199.0}});
    EXPECT_EQ(TARVEXVARS(drawing.get()).getDouble("ERDGESCHOSSHOEHE", 0), 0.0);
    EXPECT_FALSE(result.hasLine("Gebäudehöhe konnte nicht bestimmt werden")) << result.transcript;
}

// The example house imported from a fresh copy, its rooms' data mapped by the defaults when it
// has rooms to make.
IfcE2eImported ifcE2eImportExample(const std::string& text, const e2e::TempFolder& folder,
                                   const e2e::TempFolder& home, bool rooms = true)
{
    const fs::path source = folder / "haus.ifc";
    std::ofstream(source, std::ios::binary) << text;
    IfcE2eImported imported;
    imported.result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() + " | OK\n" +
            (rooms ? "#dialog CDlgRoomDataMapping | OK\n" : "") +
            "#dialog CDlgIfcImportSuccessful | Ja\n",
        {});
    imported.target = folder / "haus.dxf";
    return imported;
}

TEST(HousedeskIfcImport, TheExampleHouseBecomesItsWallsRoomsDoorAndWindowOnBothStoreys)
{
    // The example house: "Erdgeschoss" at 0 and "Obergeschoss" 2875 up by its placement; four
    // outer walls on each storey (10 m by 8 m on their axes, 365 mm, the south and north ones
    // running over the corners) and an inner wall below, a door and a window in their openings,
    // a room on each storey. Its column, beam and floor slabs are no walls, roofs or rooms: they
    // are named as left out, with their counts.
    const std::string text = readIfcE2eText(fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc");
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportExample(text, folder, home);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    EXPECT_TRUE(result.hasLine("[Information] IFC-Import: 1 IFCBEAM-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 1 IFCCOLUMN-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 2 IFCSLAB-Instanzen wurden nicht "
                               "importiert.\n"))
        << result.transcript;
    for (const char* made :
         {"IFCWALL/IFCWALLSTANDARDCASE", "IFCSPACE", "IFCOPENING", "IFCWINDOW", "IFCDOOR"})
        EXPECT_FALSE(result.hasLine(std::string(made) + "-Instanzen")) << made;

    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    const IfcE2eMade made = ifcE2eMade(drawing.get());
    EXPECT_EQ(made.walls, 9);
    EXPECT_EQ(made.doors, 1);
    EXPECT_EQ(made.windows, 1);
    EXPECT_EQ(made.openings, 0);
    EXPECT_EQ(made.rooms, 2);
    EXPECT_EQ(made.labelled, 2);
    EXPECT_EQ(made.offStorey, 0);

    std::multiset<long> lengths;
    std::set<std::pair<std::string, std::string>> rooms;
    std::vector<std::pair<std::string, host::geom::Point3d>> fillings;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (AecDbWall wall; wall.open(id)) {
            lengths.insert(std::lround(wall.length() * 10.0));
        } else if (area.open(id) && area.getType() == tvxDbContourArea::kRoom) {
            auto texts = ifcE2eLabelTexts(area.getLabelId());
            rooms.emplace(texts["RNR"], texts["RNAME"]);
        } else if (AecDbOpeningBase opening; AecDbOpeningBase::kindOf(id) && opening.open(id)) {
            fillings.emplace_back(opening.className(), opening.location());
        }
    }
    // 10 365 mm from corner to corner, 7 635 mm between the long walls' faces.
    EXPECT_EQ(lengths, (std::multiset<long>{103650, 103650, 103650, 103650, 76350, 76350, 76350,
                                            76350, 76350}));
    EXPECT_EQ(rooms, (std::set<std::pair<std::string, std::string>>{{"1.01", "Wohnen"},
                                                                    {"2.01", "Schlafen"}}));
    // The door 2 m along the south wall from its start at x -182.5, on the ground; the window
    // 6 m along the upper one, its sill 900 over the upper floor.
    ASSERT_EQ(fillings.size(), 2u);
    for (const auto& [kind, at] : fillings) {
        SCOPED_TRACE(kind);
        const bool door = kind == "AecDbDoor";
        EXPECT_NEAR(at.x, door ? 1817.5 : 5817.5, 0.01);
        EXPECT_NEAR(at.z, door ? 0.0 : 2875.0 + 900.0, 0.01);
    }
    expectIfcE2eStoreys(drawing.get(),
                        {{"Erdgeschoss", 0.0, 2875.0}, {"Obergeschoss", 2875.0, 2625.0}});
}

// A product's arguments up to its placement, then its shape.
const std::regex& ifcE2eShapeArgument()
{
    static const std::regex shape(R"((IFC[A-Z]+\('[^']*',#2,'[^']*',(?:'[^']*'|\$),\$,#\d+,)#\d+)");
    return shape;
}

TEST(HousedeskIfcImport, TheExampleHouseWithoutGeometryKeepsItsStoreysAndSaysNoWallCameIn)
{
    // The example house with no element's geometry to be made of: no wall, no room, nothing but
    // its storeys is made. The drawing keeps them, the message says that no wall came in and
    // names every element it left out, and the run counts the import as incomplete.
    const std::string text =
        std::regex_replace(readIfcE2eText(fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc"),
                           ifcE2eShapeArgument(), "$1$$");
    ASSERT_FALSE(std::regex_search(text, ifcE2eShapeArgument()));
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportExample(text, folder, home, false);
    const e2e::CadhostResult& result = imported.result;
    EXPECT_EQ(result.status, 1) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("1 command(s) or step(s) failed.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Keinerlei Wände konnten importiert werden. Import abgebrochen.\n"
                               "Es wurde keine Wand importiert. Die Zeichnung enthält nur, was "
                               "sonst aus der IFC-Datei übernommen wurde.\n"
                               "9 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Der IFC-Import ist unvollständig: es wurde keine Wand importiert."))
        << result.transcript;
    for (const char* left : {"2 IFCSPACE", "2 IFCOPENING", "1 IFCWINDOW", "1 IFCDOOR", "1 IFCBEAM",
                             "1 IFCCOLUMN", "2 IFCSLAB"})
        EXPECT_TRUE(result.hasLine(std::string(left) + "-Instanzen wurden nicht importiert."))
            << left << "\n"
            << result.transcript;
    // The drawing of its two storeys, and nothing else.
    ASSERT_TRUE(fs::exists(imported.target));
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(ifcE2eStoreys(drawing.get()).size(), 2u);
    const IfcE2eMade made = ifcE2eMade(drawing.get());
    EXPECT_EQ(made.walls + made.rooms + made.roofs + made.openings + made.windows + made.doors, 0);
}

TEST(HousedeskIfcImport, StoreysBeyondABuildingsReachAreRefusedByNameAndTheOthersImported)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    // The example house with three storeys more: at 5e9 mm, at 1e300 mm and at the largest
    // number a file can give. (An elevation that is no number cannot come from a file; the
    // importer's own test gives one.)
    std::string text = readIfcE2eText(fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc");
    // Each placed where its elevation says: the placement decides where the two differ.
    std::string storeys;
    const std::pair<const char*, const char*> far[] = {
        {"Weit", "5.E9"}, {"Fern", "1.E300"}, {"Grenze", "1.7976931348623157E308"}};
    int id = 90;
    for (const auto& [name, elevation] : far) {
        const std::string point = "#" + std::to_string(id);
        const std::string axes = "#" + std::to_string(id + 1);
        const std::string placement = "#" + std::to_string(id + 2);
        storeys += point + "=IFCCARTESIANPOINT((0.,0.," + elevation + "));\n" + axes +
                   "=IFCAXIS2PLACEMENT3D(" + point + ",$,$);\n" + placement +
                   "=IFCLOCALPLACEMENT(#30," + axes + ");\n#" + std::to_string(id + 3) +
                   "=IFCBUILDINGSTOREY('1oUVn_1Bb0XxpIQ0r5Y4x" + std::to_string(id) + "',#2,'" +
                   name + "',$,$," + placement + ",$,$,.ELEMENT.," + elevation + ");\n";
        id += 4;
    }
    text.insert(text.find("#50="), storeys);
    const std::string aggregates = "(#43,#44)";
    text.replace(text.find(aggregates), aggregates.size(), "(#43,#44,#93,#97,#101)");
    const e2e::CadhostResult result = ifcE2eImportExample(text, folder, home).result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const char* refused :
         {"\"Weit\" (5e+09 mm)", "\"Fern\" (1e+300 mm)", "\"Grenze\" (1.79769e+308 mm)"})
        EXPECT_TRUE(result.hasLine(std::string("[Fehler] IFC-Import: Die Höhe von Geschoss ") +
                                   refused +
                                   " liegt außerhalb des zulässigen Bereichs. Das Geschoss wurde "
                                   "nicht importiert."))
            << refused << "\n"
            << result.transcript;
    const auto drawing = e2e::readDrawing(folder / "haus.dxf");
    ASSERT_TRUE(drawing);
    expectIfcE2eStoreys(drawing.get(),
                        {{"Erdgeschoss", 0.0, 2875.0}, {"Obergeschoss", 2875.0, 2625.0}});
}

// The example house with its upper storey a million kilometres up (1e12 mm): the storey is
// refused by name, and what it holds (its walls, its room, its window, beam and slab) goes with
// it, counted. Nothing of it is made on the ground floor: the drawing holds the ground floor's
// walls, door and room alone, on the ground floor's layers.
TEST(HousedeskIfcImport, AStoreyBeyondReachGoesWithWhatItHoldsAndNothingOfItLandsBelow)
{
    std::string text = readIfcE2eText(fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"#40=IFCCARTESIANPOINT((0.,0.,2875.));",
                                              "#40=IFCCARTESIANPOINT((0.,0.,1.E12));"},
          {"'Obergeschoss',$,$,#42,$,$,.ELEMENT.,2875.);",
           "'Obergeschoss',$,$,#42,$,$,.ELEMENT.,1.E12);"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportExample(text, folder, home);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    for (const char* said :
         {"[Fehler] IFC-Import: Die Höhe von Geschoss \"Obergeschoss\" (1e+12 mm) liegt außerhalb "
          "des zulässigen Bereichs. Das Geschoss wurde nicht importiert.",
          "[Fehler] IFC-Import: Mit Geschoss \"Obergeschoss\" wurden seine 8 Objekte nicht "
          "importiert: 1 IFCBEAM, 1 IFCSLAB, 1 IFCSPACE, 4 IFCWALLSTANDARDCASE, 1 IFCWINDOW.",
          "[Information] IFC-Import: 4 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht "
          "importiert.",
          "[Information] IFC-Import: 1 IFCSPACE-Instanzen wurden nicht importiert."})
        EXPECT_TRUE(result.hasLine(said)) << said << "\n" << result.transcript;

    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    const std::vector<tvxGeschossRecord> storeys = ifcE2eStoreys(drawing.get());
    ASSERT_EQ(storeys.size(), 1u);
    EXPECT_EQ(storeys[0].designation, "Erdgeschoss");
    const IfcE2eMade made = ifcE2eMade(drawing.get());
    EXPECT_EQ(made.walls, 5);
    EXPECT_EQ(made.doors, 1);
    EXPECT_EQ(made.windows, 0);
    EXPECT_EQ(made.rooms, 1);
    EXPECT_EQ(made.offStorey, 0);
    // Everything the drawing holds stands on the ground floor's layers, at its level.
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        ASSERT_TRUE(entity);
        EXPECT_EQ(entity->layer().rfind("EG_", 0), 0u) << entity->layer();
        const auto extents = entity->getGeomExtents();
        if (extents.ok()) {
            EXPECT_LT(extents->maxPoint().z, 2875.0) << entity->layer();
        }
    }
}

TEST(HousedeskIfcImport, AFileWithNothingToImportGivesNoDrawing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    // A project whose one storey holds nothing at all.
    const fs::path source = folder / "leer.ifc";
    std::ofstream(source, std::ios::binary)
        << "ISO-10303-21;\nHEADER;\nFILE_NAME('leer.ifc','2020');\nENDSEC;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'Leer',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
           "#4=IFCSITE('s',$,'Grundstück',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'Haus',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#6=IFCBUILDINGSTOREY('g',$,'Erdgeschoss',$,$,$,$,$,.ELEMENT.,0.);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\nENDSEC;\nEND-ISO-10303-21;\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() + " | OK\n",
        {});
    EXPECT_EQ(result.status, 1) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Es wurden keine Architekturobjekte in der IFC-Datei gefunden."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Aus der IFC-Datei wurde nichts importiert. Es wurde keine "
                               "Zeichnung erstellt."))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("CDlgIfcImportSuccessful")) << result.transcript;
    EXPECT_FALSE(fs::exists(folder / "leer.dxf"));
}

TEST(HousedeskIfcImport, FailuresSayWhyAndKeepTheEarlierDrawing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path noProject = folder / "ohne_projekt.ifc";
    {
        std::ofstream out(noProject, std::ios::binary);
        out << "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCWALL('w',$,'Wand');\nENDSEC;\n"
               "END-ISO-10303-21;\n";
    }
    const fs::path kept = folder / "vorhanden.ifc";
    fs::copy_file(noProject, kept);
    for (const char* name : {"fehlt.dxf", "ohne_projekt.dxf", "vorhanden.dxf"}) {
        std::ofstream out(folder / name, std::ios::binary);
        out << "earlier drawing";
    }
    const std::string script =
        "tvxIfcImport\n#dialog CDlgIFCImport | Datei=" + (folder / "fehlt.ifc").string() +
        " | OK\n#msgbox Yes\n"
        "tvxIfcImport\n#dialog CDlgIFCImport | Datei=" +
        noProject.string() +
        " | OK\n#msgbox Yes\n"
        // An existing target answered No keeps the dialog open; then it is cancelled.
        "tvxIfcImport\n#dialog CDlgIFCImport | Datei=" +
        kept.string() + " | OK\n#msgbox No\n#dialog CDlgIFCImport | Abbrechen\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
    // The two imports that failed fail the run; the one the user cancelled does not.
    EXPECT_EQ(result.status, 1) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("2 command(s) or step(s) failed.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("IFC File not readable")) << result.transcript;
    EXPECT_TRUE(result.hasLine("IFC-File parsing Error")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Die Datei '" + (folder / "vorhanden.dxf").string() +
                               "' existiert bereits. Soll diese überschrieben werden?"))
        << result.transcript;
    for (const char* name : {"fehlt.dxf", "ohne_projekt.dxf", "vorhanden.dxf"})
        EXPECT_EQ(readIfcE2eText(folder / name), "earlier drawing") << name;
    EXPECT_FALSE(result.hasLine("Report-Navigator")) << result.transcript;
}

} // namespace
