// The structure scan of the IFC import on small files and on the shared corpus, and the report
// entries of elements left out.
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/host/db/Database.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace housedesk::ifc {
namespace {

// The text stops inside the DATA section, so a test body can go straight on with more instances.
// The ids #1, #90 and #91 are taken, and the bodies aggregate their site or building under #1. The
// ninth attribute of the project points to the units; a project with $ there makes the scan fail.
const char* const kIfcStructureHead =
    "DATA;\n#1=IFCPROJECT('g',$,'P',$,$,$,$,$,#90);\n"
    "#90=IFCUNITASSIGNMENT((#91));\n#91=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n";

// Reports go into the new drawing: an importer converting into a drawing of its own.
void attachIfcStructureDrawing(CIfcImporter& importer)
{
    // The importer takes over ownership of the database. Until this call reportNotImported records
    // and counts nothing, so a test that reads report() attaches the drawing first.
    importer.attachDatabase(std::make_unique<host::db::Database>());
}

// The drawing is attached on construction, before any text is loaded, so what the scan reports has
// somewhere to go. ok starts as false and stays so when loading fails and the scan is never
// reached.
struct IfcStructureRun {
    IfcStructureRun() { attachIfcStructureDrawing(importer); }
    CIfcImporter importer;
    bool ok = false;
};

// ASSERT_TRUE leaves only the function it stands in, so a failed load ends this helper and not the
// calling test. The failure is recorded all the same, and a caller that expects success then stops
// at its own ASSERT_TRUE(run.ok).
void scanIfcStructureText(IfcStructureRun& run, const std::string& body)
{
    std::string message;
    ASSERT_TRUE(run.importer.loadText(std::string(kIfcStructureHead) + body, message)) << message;
    // The result is stored rather than asserted, since some tests expect the scan to fail.
    run.ok = run.importer.scanStructure();
}

using IfcIds = std::vector<std::string>;

TEST(IfcStructure, SiteBuildingStoreysAndContents)
{
    IfcStructureRun run;
    // The order of the instances is part of the test: #41 names door #22 before the file defines
    // it, and a second project #6 comes last.
    scanIfcStructureText(
        run, "#2=IFCSITE('g',$,'S',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
             "#3=IFCBUILDING('g',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
             "#4=IFCBUILDINGSTOREY('g',$,'G00',$,$,$,$,$,.ELEMENT.,0.);\n"
             "#5=IFCBUILDINGSTOREY('g',$,'Erdgeschoss Nord',$,$,$,$,$,.ELEMENT.,3000.);\n"
             "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2));\n"
             "#11=IFCRELAGGREGATES('g',$,$,$,#2,(#3));\n"
             "#12=IFCRELAGGREGATES('g',$,$,$,#3,(#4,#5));\n"
             "#13=IFCRELAGGREGATES('g',$,$,$,#4,(#30));\n"
             "#20=IFCWALL('g');\n#21=IFCWALLSTANDARDCASE('g');\n#30=IFCSPACE('g');\n"
             "#40=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#20,#21),#4);\n"
             "#41=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#21,#22),#4);\n"
             "#22=IFCDOOR('g');\n"
             "#50=IFCRELDEFINESBYTYPE('g',$,$,$,(#20,#21),#60);\n"
             "#51=IFCRELDEFINESBYTYPE('g',$,$,$,(#20),#61);\n"
             "#52=IFCRELDEFINESBYPROPERTIES('g',$,$,$,(#20,#21),#70);\n"
             "#53=IFCRELDEFINESBYPROPERTIES('g',$,$,$,(#20),#71);\n"
             "#54=IFCRELAGGREGATES('g',$,$,$,#21,(#80));\n"
             "#55=IFCRELAGGREGATES('g',$,$,$,#21,(#81,#82));\n"
             "#56=IFCRELASSOCIATESMATERIAL('g',$,$,$,(#20),#83);\n"
             "#6=IFCPROJECT('second',$,$,$,$,$,$,$,$);\n");
    const auto& im = run.importer;
    ASSERT_TRUE(run.ok);
    // The first project of the file counts; #6 does not displace it.
    EXPECT_EQ(im.projectId(), "#1");
    // The list goes down level by level. Space #30 belongs to storey #4 but comes after storey #5,
    // because all the storeys are listed before their parts.
    EXPECT_EQ(im.spatialIds(), (IfcIds{"#2", "#3", "#4", "#5", "#30"}));
    EXPECT_EQ(im.siteParts().at("#2"), IfcIds{"#3"});
    EXPECT_EQ(im.buildingParts().at("#3"), (IfcIds{"#4", "#5"}));
    EXPECT_EQ(im.storeyParts().at("#4"), IfcIds{"#30"});
    // Two containment relations of one storey: every element once, the space after them.
    EXPECT_EQ(im.containedElements().at("#4"), (IfcIds{"#20", "#21", "#22", "#30"}));
    // A storey without contents has no entry, not an empty list, so looking it up with at() would
    // throw.
    EXPECT_FALSE(im.containedElements().count("#5"));
    // #50 gives wall #20 the type #60 and #51 names #61 for it later: the first type stays.
    EXPECT_EQ(im.elementTypes().at("#20"), "#60");
    EXPECT_EQ(im.elementTypes().at("#21"), "#60");
    // Unlike types, property definitions add up over the relations, in file order: #70 from #52,
    // then #71 from #53.
    EXPECT_EQ(im.propertyDefinitions().at("#20"), (IfcIds{"#70", "#71"}));
    // Here the later relation replaces the earlier one: #54 gives #21 the part #80, then #55 sets
    // #81 and #82, and #80 is gone.
    EXPECT_EQ(im.elementParts().at("#21"), (IfcIds{"#81", "#82"}));
    // The map is keyed by the id of the relation, and its value is in turn the key into
    // entities(). Reading the reference back from the text found there proves that it leads to #56
    // itself.
    EXPECT_EQ(getRefOfText(im.entities().at(im.materialRelations().at("#56"))), "#56");
    EXPECT_DOUBLE_EQ(im.lengthScale(), 1.0); // the run sets it, not the scan
    // Prefix and name of the unit are joined as they stand in the file, dots included.
    EXPECT_EQ(im.unitOf(".LENGTHUNIT."), ".MILLI..METRE.");
}

TEST(IfcStructure, EachElementIsListedOnceWhetherOrNotTheFileDefinesIt)
{
    // An element named again in the same or another list of a storey is listed once, one the
    // file does not define as well; "#07" is another reference than "#7". The second storey's
    // list starts afresh.
    IfcStructureRun run;
    scanIfcStructureText(run,
                         "#3=IFCBUILDING('g',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
                         "#4=IFCBUILDINGSTOREY('g',$,'G00',$,$,$,$,$,.ELEMENT.,0.);\n"
                         "#5=IFCBUILDINGSTOREY('g',$,'G01',$,$,$,$,$,.ELEMENT.,3000.);\n"
                         "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#3));\n"
                         "#12=IFCRELAGGREGATES('g',$,$,$,#3,(#4,#5));\n"
                         "#7=IFCWALL('g');\n#07=IFCWALL('g');\n#20=IFCWALL('g');\n"
                         "#40=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#20,#99,#20,#7),#4);\n"
                         "#41=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#99,#07,#7,#98),#4);\n"
                         "#42=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#7,#20,#99,#7),#5);\n");
    const auto& im = run.importer;
    ASSERT_TRUE(run.ok);
    // #40 gives #20, #99 and #7 and drops the second #20. #41 then adds only #07 and #98, as #99
    // and #7 are already there. The order is that of first mention.
    EXPECT_EQ(im.containedElements().at("#4"), (IfcIds{"#20", "#99", "#7", "#07", "#98"}));
    // These three are already listed under #4 and appear here again: repeats are dropped within
    // one storey, not across storeys. Only the second #7 of #42 goes.
    EXPECT_EQ(im.containedElements().at("#5"), (IfcIds{"#7", "#20", "#99"}));
}

TEST(IfcStructure, AProjectAggregatingASiteAndABuildingTakesItsOwnBuilding)
{
    IfcStructureRun run;
    scanIfcStructureText(run, "#2=IFCSITE('g');\n"
                              "#3=IFCBUILDING('g',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
                              "#5=IFCBUILDING('g',$,'B2',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
                              "#4=IFCBUILDINGSTOREY('g');\n#6=IFCBUILDINGSTOREY('g');\n"
                              "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2,#3));\n"
                              "#11=IFCRELAGGREGATES('g',$,$,$,#2,(#5));\n"
                              "#12=IFCRELAGGREGATES('g',$,$,$,#3,(#4));\n"
                              "#13=IFCRELAGGREGATES('g',$,$,$,#5,(#6));\n");
    // Two buildings do not fail the scan here, because one hangs on the project and the other on
    // the site. Two in one list of the project or of the site do fail it.
    ASSERT_TRUE(run.ok);
    // The site's building is listed with the site but gives no storeys: the project's does.
    EXPECT_EQ(run.importer.spatialIds(), (IfcIds{"#2", "#5", "#3", "#4"}));
    // Building #5 aggregates storey #6, yet it gets no entry here and #6 is missing from
    // spatialIds() as well.
    EXPECT_EQ(run.importer.buildingParts().size(), 1u);
    EXPECT_EQ(run.importer.buildingParts().at("#3"), IfcIds{"#4"});
    // Choosing between the two buildings is silent, whereas two buildings reached through separate
    // relations of the site are reported.
    EXPECT_TRUE(run.importer.report().empty());
}

TEST(IfcStructure, BuildingCompositionDecidesItsStoreys)
{
    // The composition is the ninth attribute of the building. An unset one, $, counts like
    // .ELEMENT.
    const struct {
        const char* composition;
        bool storeys;
    } rows[] = {{".ELEMENT.", true}, {"$", true}, {".COMPLEX.", false}, {".PARTIAL.", false}};
    for (const auto& row : rows) {
        // A fresh importer for each row keeps the structure of one row out of the next.
        IfcStructureRun run;
        // The first piece has to be a std::string: two plain literals or char pointers cannot be
        // joined with +.
        scanIfcStructureText(run, std::string("#3=IFCBUILDING('g',$,'B',$,$,$,$,$,") +
                                      row.composition +
                                      ",$,$,$);\n#4=IFCBUILDINGSTOREY('g',$,'G00');\n"
                                      "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#3));\n"
                                      "#12=IFCRELAGGREGATES('g',$,$,$,#3,(#4));\n");
        ASSERT_TRUE(run.ok) << row.composition;
        // Comparing the presence of the entry with the flag checks both directions, so a .COMPLEX.
        // building with a storey entry fails as well.
        EXPECT_EQ(run.importer.buildingParts().count("#3") == 1, row.storeys) << row.composition;
        // The building itself is listed whatever its composition. It comes first because these
        // texts have no site.
        EXPECT_EQ(run.importer.spatialIds().front(), "#3");
    }
}

TEST(IfcStructure, UnsupportedStructuresFailWithTheirMessage)
{
    const std::string building =
        "IFC-Datei enthält mehr als eine ifcBuilding Instanz. Dies wird vom Gebäudemanager nicht "
        "unterstützt.";
    // An empty message means that the scan fails without saying anything, as in the last row,
    // where the project aggregates only a wall and so has neither site nor building.
    const struct {
        const char* body;
        std::string message;
    } rows[] = {
        {"#2=IFCSITE('g');\n#3=IFCSITE('g');\n#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2,#3));\n",
         "IFC-Datei enthält mehr als eine ifcSite Instanz."},
        {"#2=IFCBUILDING('g');\n#3=IFCBUILDING('g');\n"
         "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2,#3));\n",
         building},
        {"#2=IFCSITE('g');\n#3=IFCBUILDING('g');\n#4=IFCBUILDING('g');\n"
         "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2));\n#11=IFCRELAGGREGATES('g',$,$,$,#2,(#3,#4));\n",
         building},
        {"#2=IFCWALL('g');\n#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2));\n", ""},
    };
    for (const auto& row : rows) {
        IfcStructureRun run;
        scanIfcStructureText(run, row.body);
        EXPECT_FALSE(run.ok) << row.body;
        // An empty text has to become an empty list; a list holding one empty string would never
        // match. The comparison also rules out further messages beside the expected one.
        EXPECT_EQ(run.importer.messages(), row.message.empty() ? IfcIds{} : IfcIds{row.message})
            << row.body;
    }

    // Loaded by hand, because scanIfcStructureText puts the head with its units before every body.
    CIfcImporter noUnits;
    attachIfcStructureDrawing(noUnits);
    std::string message;
    ASSERT_TRUE(noUnits.loadText("DATA;#1=IFCPROJECT('g',$,'P',$,$,$,$,$,$);", message));
    EXPECT_FALSE(noUnits.scanStructure());
    // The size is asserted, not just expected, since the next line reads the first entry.
    ASSERT_EQ(noUnits.report().size(), 1u);
    EXPECT_EQ(noUnits.report()[0].text, "Keine Einheitendefinitionen gefunden.");
    // Missing units go into the report and count as an error, while the structure failures above
    // are read from messages().
    EXPECT_EQ(noUnits.errorCount(), 1);

    // No drawing is attached here, so only the result of the scan is checked.
    CIfcImporter noProject;
    ASSERT_TRUE(noProject.loadText("DATA;#1=IFCWALL('g');", message));
    EXPECT_FALSE(noProject.scanStructure());
}

TEST(IfcStructure, BuildingsReachedThroughTheSiteAreReportedAndKept)
{
    IfcStructureRun run;
    // Each building comes through its own relation of the site. With both in one list, (#3,#4),
    // the scan would fail instead of reporting.
    scanIfcStructureText(run, "#2=IFCSITE('g');\n#3=IFCBUILDING('g',$,$,$,$,$,$,$,.ELEMENT.);\n"
                              "#4=IFCBUILDING('g',$,$,$,$,$,$,$,.ELEMENT.);\n"
                              "#5=IFCBUILDINGSTOREY('g');\n#6=IFCBUILDINGSTOREY('g');\n"
                              "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#2));\n"
                              "#11=IFCRELAGGREGATES('g',$,$,$,#2,(#3));\n"
                              "#12=IFCRELAGGREGATES('g',$,$,$,#2,(#4));\n"
                              "#13=IFCRELAGGREGATES('g',$,$,$,#3,(#5));\n"
                              "#14=IFCRELAGGREGATES('g',$,$,$,#4,(#6));\n");
    ASSERT_TRUE(run.ok);
    // Both buildings keep their storeys, again level by level: #3 and #4 first, then #5 and #6.
    EXPECT_EQ(run.importer.spatialIds(), (IfcIds{"#2", "#3", "#4", "#5", "#6"}));
    ASSERT_EQ(run.importer.report().size(), 1u);
    EXPECT_EQ(run.importer.report()[0].text,
              "Mehr als ein Gebäude (#3,#4) in IFC-Projekt vorhanden. Wird vom Import nicht "
              "unterstützt.");
    EXPECT_EQ(run.importer.report()[0].kind, 0);
    EXPECT_EQ(run.importer.report()[0].x, CIfcImporter::kNoPosition);
}

TEST(IfcStructure, OpeningsAndFillingsAreLinkedToTheElementsTheyVoid)
{
    // Wall #20: opening #30 filled by window #40 (a second relation on #30, naming #44, is not
    // linked), and the unfilled opening #31. Window #41 fills nothing; #42's opening voids no
    // contained element; door #43 is contained twice and fills #33 of wall #21.
    IfcStructureRun run;
    // The bodies of the voiding relations name the element first and then its opening; those of
    // the filling relations name the opening first and then the window or door.
    scanIfcStructureText(
        run, "#3=IFCBUILDING('g',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
             "#4=IFCBUILDINGSTOREY('g',$,'G00',$,$,$,$,$,.ELEMENT.,0.);\n"
             "#10=IFCRELAGGREGATES('g',$,$,$,#1,(#3));\n#11=IFCRELAGGREGATES('g',$,$,$,#3,(#4));\n"
             "#20=IFCWALL('g');\n#21=IFCWALLSTANDARDCASE('g');\n#30=IFCOPENINGELEMENT('g');\n"
             "#31=IFCOPENINGELEMENT('g');\n#32=IFCOPENINGELEMENT('g');\n"
             "#33=IFCOPENINGELEMENT('g');\n#40=IFCWINDOW('g');\n#41=IFCWINDOW('g');\n"
             "#42=IFCDOOR('g');\n#43=IFCDOOR('g');\n#44=IFCWINDOW('g');\n"
             "#50=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#20,#40,#41,#43,#21),#4);\n"
             "#51=IFCRELCONTAINEDINSPATIALSTRUCTURE('g',$,$,$,(#43,#42),#4);\n"
             "#60=IFCRELVOIDSELEMENT('g',$,$,$,#20,#30);\n"
             "#61=IFCRELVOIDSELEMENT('g',$,$,$,#20,#31);\n"
             "#62=IFCRELVOIDSELEMENT('g',$,$,$,#99,#32);\n"
             "#63=IFCRELVOIDSELEMENT('g',$,$,$,#21,#33);\n"
             "#70=IFCRELFILLSELEMENT('g',$,$,$,#30,#40);\n"
             "#71=IFCRELFILLSELEMENT('g',$,$,$,#30,#44);\n"
             "#72=IFCRELFILLSELEMENT('g',$,$,$,#32,#42);\n"
             "#73=IFCRELFILLSELEMENT('g',$,$,$,#33,#43);\n");
    const auto& im = run.importer;
    ASSERT_TRUE(run.ok);
    // The list mixes two sorts of id: a filled opening stands as the relation that fills it, #70
    // for #30, an unfilled one as the opening itself, #31.
    EXPECT_EQ(im.elementOpenings().at("#20"), (IfcIds{"#70", "#31"}));
    EXPECT_EQ(im.elementOpenings().at("#21"), IfcIds{"#73"});
    // Element #99 is in no storey, so its opening #32 makes no entry.
    EXPECT_EQ(im.elementOpenings().size(), 2u);
    // This map leads from a filling relation back to its opening. An id from elementOpenings()
    // that is not found here is therefore an unfilled opening.
    EXPECT_EQ(im.fillingOpening(),
              (std::unordered_map<std::string, std::string>{{"#70", "#30"}, {"#73", "#33"}}));
    // Door #42 is contained too but not listed: relation #72 names it as a filling, so it is
    // counted in the warning below instead of standing alone.
    EXPECT_EQ(im.standaloneFillings(), IfcIds{"#41"});
    // #71 and #72 found no place: one warning counting both.
    ASSERT_EQ(im.report().size(), 1u);
    EXPECT_EQ(im.report()[0].text,
              "2 Bauteile, die als Füllbauteil vorgesehen sind (z.B. Fenster, Türen), konnten "
              "nicht eindeutig zugeordnet werden. Diese wurden nicht importiert. Ggf. IFC-Datei "
              "prüfen.");
    EXPECT_EQ(im.report()[0].kind, 1);
    EXPECT_EQ(im.report()[0].x, CIfcImporter::kNoPosition);
}

TEST(IfcNotImported, OneInformationPerKindCountingEachElementOnce)
{
    CIfcImporter importer;
    // Without a drawing to report into nothing is reported and nothing counted.
    importer.reportNotImported({"#1"}, "IFCSPACE");
    EXPECT_EQ(importer.infoCount(), 0);
    attachIfcStructureDrawing(importer);
    // With a drawing attached, an empty list still makes no entry, so no line about 0 instances
    // appears.
    importer.reportNotImported({}, "IFCSPACE");
    EXPECT_TRUE(importer.report().empty());
    importer.reportNotImported({"#1", "#2", "#3"}, "IFCWALL/IFCWALLSTANDARDCASE");
    // #7 is named twice and counts once, hence 2 in the text and not 3.
    importer.reportNotImported({"#7", "#7", "#8"}, "IFCDOOR");
    ASSERT_EQ(importer.report().size(), 2u);
    EXPECT_EQ(importer.report()[0].text,
              "3 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert.");
    EXPECT_EQ(importer.report()[1].text, "2 IFCDOOR-Instanzen wurden nicht importiert.");
    EXPECT_EQ(importer.report()[1].category, "IFC-Import");
    // The counter counts entries, not elements: two calls reported something, though five elements
    // are concerned.
    EXPECT_EQ(importer.infoCount(), 2);
    EXPECT_EQ(importer.errorCount(), 0);
}

// Ids of the instances of one type, read from the file text independently of the reader.
std::set<std::string> ifcScanCorpusIdsOfType(const std::string& text, const std::string& type)
{
    std::set<std::string> ids;
    // An instance starts at the beginning of a line or after a semicolon, so several on one line
    // are found. The bracket required after the type keeps IFCWALL from matching
    // IFCWALLSTANDARDCASE.
    const std::regex instance("(^|;)\\s*(#\\d+)\\s*=\\s*" + type + "\\s*\\(",
                              std::regex::icase | std::regex::multiline);
    // A default-constructed iterator marks the end of the matches. Group 2 is the id alone, with
    // its # but without the separator before it.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), instance);
         it != std::sregex_iterator(); ++it)
        ids.insert((*it)[2].str());
    return ids;
}

TEST(IfcCorpus, ScanFindsStoreysWallsAndSpaces)
{
    const std::filesystem::path folder = tvxtest::testdataDir() / "ifc";
    // Checked first because iterating over a missing folder would throw; this way the test is
    // skipped and not failed.
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ifc")
            continue;
        const auto name = entry.path().filename().string();
        // Read in binary mode, so the text searched below is the file byte for byte, without line
        // end conversion.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        // No drawing is attached, so for these files messages() is what is checked, not the
        // report.
        CIfcImporter importer;
        std::string message;
        // A file that cannot be loaded ends the whole test, and the files after it are not looked
        // at. The later checks only record their failure and go on.
        ASSERT_TRUE(importer.loadFile(entry.path().string(), message)) << name;
        EXPECT_TRUE(importer.scanStructure()) << name;
        EXPECT_TRUE(importer.messages().empty()) << name;
        // Everything the spatial structure reaches: storeys, what they contain and aggregate.
        std::set<std::string> reached;
        // Storeys come from the parts of the buildings, spaces from the parts of the storeys, and
        // walls from the contained elements. Sites and buildings are not checked, so siteParts()
        // is not needed.
        for (const auto* lists :
             {&importer.buildingParts(), &importer.storeyParts(), &importer.containedElements()})
            for (const auto& [owner, ids] : *lists)
                reached.insert(ids.begin(), ids.end());
        // Openings are reached through the elements they void, filled or not.
        for (const auto& [element, entries] : importer.elementOpenings())
            for (const auto& entry : entries) {
                // An entry found in the map is a filling relation and is turned into its opening;
                // otherwise the entry is the opening. Without this step filled openings would look
                // unreached.
                const auto filled = importer.fillingOpening().find(entry);
                reached.insert(filled == importer.fillingOpening().end() ? entry : filled->second);
            }
        auto walls = ifcScanCorpusIdsOfType(buffer.str(), "IFCWALL");
        // The search matches whole type names, so both wall types are looked up and joined into
        // one set.
        walls.merge(ifcScanCorpusIdsOfType(buffer.str(), "IFCWALLSTANDARDCASE"));
        // The check goes one way: each id found in the text must be reached, while further reached
        // ids, such as doors, do no harm. The name in each pair serves only the failure message.
        for (const auto& [type, ids] :
             {std::pair{"storeys", ifcScanCorpusIdsOfType(buffer.str(), "IFCBUILDINGSTOREY")},
              std::pair{"walls", walls},
              std::pair{"openings", ifcScanCorpusIdsOfType(buffer.str(), "IFCOPENINGELEMENT")},
              std::pair{"spaces", ifcScanCorpusIdsOfType(buffer.str(), "IFCSPACE")}})
            for (const auto& id : ids)
                EXPECT_TRUE(reached.count(id)) << name << " " << type << " " << id;
    }
}

} // namespace
} // namespace housedesk::ifc
