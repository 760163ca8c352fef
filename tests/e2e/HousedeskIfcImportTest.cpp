// tvxIfcImport run by a new user: the IFC file typed into the import dialog, the summary answered,
// the new drawing opened as the current one; the failures leave an earlier drawing as it was.
#include "tests/e2e/CadhostRun.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/housedesk/IfcCorpusStoreys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

const fs::path kIfcE2eCorpus = fs::path(TVX_TESTDATA_DIR) / "ifc";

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
        GTEST_SKIP() << "IFC corpus absent";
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
    EXPECT_EQ(e2e::independentCheck(target), "");
    // The navigator asked for lists the report; the drawing type read in the drawing now
    // current is the new drawing's.
    EXPECT_TRUE(result.hasLine("Command: TVXIFCIMPORT")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Report-Navigator:")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n2\n")) << result.transcript;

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
        EXPECT_EQ(storey->designation, "G00");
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

// The drawing holds the storeys G00, G01, ... at these elevations with these heights, and no
// other.
void expectIfcE2eStoreys(host::db::Database* drawing,
                         const std::vector<std::pair<double, double>>& expected)
{
    const std::vector<tvxGeschossRecord> records = ifcE2eStoreys(drawing);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].designation, "G0" + std::to_string(i));
        EXPECT_EQ(records[i].elevation, expected[i].first);
        EXPECT_EQ(records[i].height, expected[i].second);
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

TEST(HousedeskIfcImport, EveryCorpusFileGivesAStoreyPerStoreyAndCountsWhatItLeftOut)
{
    if (!fs::is_directory(kIfcE2eCorpus))
        GTEST_SKIP() << "IFC corpus absent";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kIfcE2eCorpus)) {
        if (entry.path().extension() != ".ifc")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::map<std::string, int> counts = ifcE2eCountsByType(entry.path());
        const auto count = [&counts](const std::string& type) {
            const auto found = counts.find(type);
            return found == counts.end() ? 0 : found->second;
        };
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path source = folder / entry.path().filename().string();
        fs::copy_file(entry.path(), source);
        const fs::path target = fs::path(source).replace_extension("dxf");
        const int storeys = count("IFCBUILDINGSTOREY");
        std::string script =
            "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n";
        if (storeys > 0)
            script += "#dialog CDlgIfcImportSuccessful | @describe= | Nein\n";
        const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});

        std::string leftOutText;
        if (storeys == 0) {
            // Nothing of the file can be made but its storeys: it has none, so there is no
            // drawing, the command failed, and the box names what was left out.
            EXPECT_EQ(result.status, 1) << result.transcript;
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(result.hasLine("Aus der IFC-Datei wurde nichts importiert. Es wurde keine "
                                       "Zeichnung erstellt."))
                << result.transcript;
            leftOutText = result.transcript;
        } else {
            ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
            // The summary says that no object came in.
            EXPECT_TRUE(result.hasLine("Abgeschlossen (static) = Der IFC-Import wurde "
                                       "abgeschlossen, es konnten aber keine Objekte der Datei "
                                       "übernommen werden: nur die Geschosse wurden angelegt."))
                << result.transcript;
            ASSERT_TRUE(fs::exists(target));
            EXPECT_EQ(e2e::independentCheck(target), "");
            const auto drawing = e2e::readDrawing(target);
            ASSERT_TRUE(drawing);
            // One storey record per storey of the file, each at the elevation the file gives
            // (SOURCES.md), none overlapping the next.
            const std::vector<tvxGeschossRecord> records = ifcE2eStoreys(drawing.get());
            ASSERT_EQ(static_cast<int>(records.size()), storeys);
            const std::vector<double>& elevations =
                housedesk::test::ifcCorpusStoreyElevations().at(source.filename().string());
            ASSERT_EQ(records.size(), elevations.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].elevation, elevations[i]) << i;
                EXPECT_GT(records[i].height, 0.0);
                if (i + 1 < records.size()) {
                    EXPECT_EQ(records[i].elevation + records[i].height, records[i + 1].elevation);
                }
            }
            // Nothing is converted yet: the drawing holds no entity, and every element of the
            // file is in the report.
            host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
            EXPECT_EQ(space->entityIds().size(), 0u);
            for (const tvxReport& report :
                 TvxReportDict::getInstance(drawing.get(), false)->reports())
                leftOutText += report.text.str() + "\n";
        }
        std::set<std::string> covered;
        for (const IfcE2eGroup& group : ifcE2eLeftOut(leftOutText)) {
            int inFile = 0;
            for (const std::string& type : group.types)
                inFile += count(type);
            EXPECT_EQ(group.reported, inFile) << *group.types.begin();
            covered.insert(group.types.begin(), group.types.end());
        }
        for (const char* type : kIfcE2eElementTypes) {
            if (covered.count(type) == 0) {
                EXPECT_EQ(count(type), 0) << type << " left out without a word";
            }
        }
    }
    EXPECT_EQ(files, 9);
}

TEST(HousedeskIfcImport, TheStoreysOfTheFileMakeTheStoreyTable)
{
    // Two storeys in the file, in metres: "Level 0" at 0. and "Level 1" at 4. (its placement
    // agrees), each holding walls and roofs.
    const fs::path corpusFile = kIfcE2eCorpus / "Roof-01_BCAD.ifc";
    if (!fs::exists(corpusFile))
        GTEST_SKIP() << "IFC corpus absent";
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportCopy(corpusFile, folder, home);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    ASSERT_TRUE(fs::exists(imported.target)) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");

    // Walls are not made yet, so the building's top is unknown: the lower storey reaches up to
    // the upper one, which is as high as the lower. The template's other storeys are gone.
    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    expectIfcE2eStoreys(drawing.get(), {{0.0, 4000.0}, {4000.0, 4000.0}});
    EXPECT_EQ(TARVEXVARS(drawing.get()).getDouble("ERDGESCHOSSHOEHE", 0), 0.0);
    EXPECT_TRUE(result.hasLine("[Fehler] IFC-Import: Gebäudehöhe konnte nicht bestimmt werden\n"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("[Warnung] IFC-Import: Die Höhe des obersten Geschosses "
                               "\"Level 1\" ist nicht bekannt und wurde auf 4000 mm gesetzt. "
                               "Bitte Geschosstabelle prüfen.\n"))
        << result.transcript;
}

TEST(HousedeskIfcImport, TheExampleHouseKeepsBothStoreysAndReportsWhatItLeftOut)
{
    // The example house: "Erdgeschoss" at 0 and "Obergeschoss" 2875 up by its placement; five
    // walls, two openings with a door and a window, a column, a beam, two floor slabs and two
    // rooms, none of which can be made yet.
    const fs::path example = fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc";
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const IfcE2eImported imported = ifcE2eImportCopy(example, folder, home);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    EXPECT_TRUE(result.hasLine("Report-Navigator: 10 Meldungen\n"
                               "[Fehler] IFC-Import: Gebäudehöhe konnte nicht bestimmt werden\n"
                               "[Warnung] IFC-Import: Die Höhe des obersten Geschosses "
                               "\"Obergeschoss\" ist nicht bekannt und wurde auf 2875 mm "
                               "gesetzt. Bitte Geschosstabelle prüfen.\n"
                               "[Information] IFC-Import: 5 IFCWALL/IFCWALLSTANDARDCASE-Instanzen "
                               "wurden nicht importiert.\n"
                               "[Information] IFC-Import: 2 IFCSPACE-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 2 IFCOPENING-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 1 IFCWINDOW-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 1 IFCDOOR-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 1 IFCBEAM-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 1 IFCCOLUMN-Instanzen wurden nicht "
                               "importiert.\n"
                               "[Information] IFC-Import: 2 IFCSLAB-Instanzen wurden nicht "
                               "importiert.\n"))
        << result.transcript;
    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    expectIfcE2eStoreys(drawing.get(), {{0.0, 2875.0}, {2875.0, 2875.0}});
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
    const fs::path source = folder / "haus.ifc";
    std::ofstream(source, std::ios::binary) << text;

    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), ifcE2eImport(source), {});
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
    expectIfcE2eStoreys(drawing.get(), {{0.0, 2875.0}, {2875.0, 2875.0}});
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
