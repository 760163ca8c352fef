// The model of an IFC file into the new drawing: the storeys met, what each holds, the model
// checks, the storey table and the report of what was left out.
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace housedesk::ifc {
namespace {

// Message boxes shown while it lives, as the command line prints them.
struct IfcStoreyBoxes {
    IfcStoreyBoxes()
    {
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { lines.emplace_back(line); });
    }
    ~IfcStoreyBoxes() { host::app::uiDriver().setPrinter(nullptr); }
    bool shown(const std::string& text) const
    {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

// A project in metres with a site, a building and the storeys and elements the caller gives.
std::string ifcStoreyProject(const std::string& model)
{
    return "ISO-10303-21;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'Haus',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"
           "#4=IFCSITE('s',$,'Grundstück',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'Haus A',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n" +
           model + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A wall that can be made: 5 m long, 0.24 m thick and 2.5 m high, with its axis; #904.
const std::string kIfcStoreyGoodWall =
    "#900=IFCCARTESIANPOINT((0.,0.,0.));\n#901=IFCAXIS2PLACEMENT3D(#900,$,$);\n"
    "#902=IFCLOCALPLACEMENT($,#901);\n#903=IFCDIRECTION((0.,0.,1.));\n"
    "#905=IFCCARTESIANPOINT((2.5,0.));\n#906=IFCAXIS2PLACEMENT2D(#905,$);\n"
    "#907=IFCRECTANGLEPROFILEDEF(.AREA.,$,#906,5.,0.24);\n"
    "#908=IFCEXTRUDEDAREASOLID(#907,#901,#903,2.5);\n"
    "#909=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#908));\n"
    "#910=IFCCARTESIANPOINT((0.,0.));\n#911=IFCCARTESIANPOINT((5.,0.));\n"
    "#912=IFCPOLYLINE((#910,#911));\n#913=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#912));\n"
    "#914=IFCPRODUCTDEFINITIONSHAPE($,$,(#913,#909));\n"
    "#904=IFCWALLSTANDARDCASE('g',$,'Gut',$,$,#902,#914,$);\n";

// An importer over the text with a new drawing of its own, scanned and with its units.
std::unique_ptr<CIfcImporter> ifcStoreyImporter(const std::string& text)
{
    auto importer = std::make_unique<CIfcImporter>();
    std::string message;
    EXPECT_TRUE(importer->loadText(text, message)) << message;
    importer->attachDatabase(std::make_unique<host::db::Database>());
    EXPECT_TRUE(importer->scanStructure());
    EXPECT_EQ(importer->setLengthScale(), "");
    return importer;
}

std::vector<std::string> ifcStoreyReportTexts(const CIfcImporter& importer)
{
    std::vector<std::string> texts;
    for (const auto& entry : importer.report())
        texts.push_back(std::to_string(entry.kind) + " " + entry.text);
    return texts;
}

bool ifcStoreyLogged(const CIfcImporter& importer, const std::string& line)
{
    for (const auto& logged : importer.logLines())
        if (logged == line)
            return true;
    return false;
}

TEST(IfcStoreys, StoreysAndWhatTheyHoldAreCountedAndReported)
{
    // Storey A at 0; storey B without an Elevation, 3 m up by its placement, holding only a
    // floor slab. A's wall without geometry is left out, its other wall made; its opening comes
    // with its wall; its door fills nothing and stands free; its slab is set aside; its column,
    // named by the building too, is left out once.
    const std::string model =
        kIfcStoreyGoodWall +
        "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
        "#20=IFCCARTESIANPOINT((0.,0.,3.));\n#21=IFCAXIS2PLACEMENT3D(#20,$,$);\n"
        "#22=IFCLOCALPLACEMENT($,#21);\n"
        "#9=IFCBUILDINGSTOREY('b',$,'B',$,$,#22,$,$,.ELEMENT.,$);\n"
        "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#9));\n"
        "#11=IFCWALLSTANDARDCASE('w',$,'Wand',$,$,$,$,$);\n"
        "#12=IFCSLAB('s',$,'Boden',$,$,$,$,$,.FLOOR.);\n"
        "#13=IFCCOLUMN('c',$,'Stütze',$,$,$,$,$);\n#14=IFCDOOR('d',$,'Tür',$,$,$,$,$,1.,1.);\n"
        "#15=IFCOPENINGELEMENT('o',$,'Loch',$,$,$,$,$);\n"
        "#16=IFCSLAB('s2',$,'Decke',$,$,$,$,$,.FLOOR.);\n"
        "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#11,#12,#13,#14,#15,#904),#6);\n"
        "#18=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#16),#9);\n"
        "#19=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#13),#5);\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel());
    EXPECT_EQ(importer->getMessage(), "");

    // B lies above the building's top, which the one wall of 2.5 m sets: it is no storey of the
    // building, and the top closes A.
    EXPECT_EQ(importer->storeyElevations(), (std::vector<double>{0.0, 2500.0}));
    EXPECT_EQ(importer->storeyNameByElevation().count(3000.0), 1u);
    EXPECT_TRUE(importer->storeyTableBuilt());
    EXPECT_EQ(importer->objectsMade(), 0);
    EXPECT_EQ(importer->wallsSeen(), 2);
    EXPECT_EQ(importer->buildingHeight(), 2500.0);
    // 6 + 1 in the storeys and the building's column, less the opening.
    EXPECT_EQ(importer->elementsTotal(), 7);
    EXPECT_EQ(importer->notImported(CIfcImporter::kWalls), std::vector<std::string>{"#11"});
    EXPECT_EQ(importer->notImported(CIfcImporter::kSetAside),
              (std::vector<std::string>{"#12", "#16"}));
    EXPECT_EQ(importer->notImported(CIfcImporter::kColumns), std::vector<std::string>{"#13"});
    EXPECT_EQ(importer->notImported(CIfcImporter::kDoors), std::vector<std::string>{"#14"});

    EXPECT_EQ(ifcStoreyReportTexts(*importer),
              (std::vector<std::string>{
                  "0 Abmessungen konnten nicht gefunden werden. Es konnte kein Wandobjekt "
                  "erstellt werden.",
                  "0 IFC-Datei enthält freistehende Türen. Diese können bisher nicht importiert "
                  "werden.",
                  "0 Objekte auf Geschoss \"B\" konnten nicht importiert werden.",
                  "1 Geschoss \"B\" liegt auf oder über der Gebäudehöhe von 2500 mm und wurde "
                  "nicht in die Geschosstabelle übernommen.",
                  "2 1 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert.",
                  "2 1 IFCDOOR-Instanzen wurden nicht importiert.",
                  "2 1 IFCCOLUMN-Instanzen wurden nicht importiert.",
                  "2 2 IFCSLAB-Instanzen wurden nicht importiert.",
              }));
    EXPECT_EQ(importer->errorCount(), 3);
    EXPECT_EQ(importer->warningCount(), 1);
    EXPECT_EQ(importer->infoCount(), 4);

    // With no wall made at all the conversion counts as stopped; the storeys are made all the
    // same.
    const std::string noWall = "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
                               "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
                               "#11=IFCWALLSTANDARDCASE('w',$,'Wand',$,$,$,$,$);\n"
                               "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#11),#6);\n";
    auto stopped = ifcStoreyImporter(ifcStoreyProject(noWall));
    EXPECT_FALSE(stopped->convertModel());
    EXPECT_EQ(stopped->getMessage(),
              "Keinerlei Wände konnten importiert werden. Import abgebrochen.");
    EXPECT_TRUE(stopped->storeyTableBuilt());
    EXPECT_EQ(stopped->notImportedTexts(),
              std::vector<std::string>{
                  "1 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert."});
    EXPECT_FALSE(
        ifcStoreyLogged(*importer, "FEHLER: Keine Architekturobjekte in der IFC-Datei gefunden."));
    EXPECT_FALSE(boxes.shown("Architekturobjekte"));
}

TEST(IfcStoreys, AStoreyNamedAgainAndAgainIsOneStoreyWithItsElementsOnce)
{
    // Storey A is aggregated by the building twice, and into itself, over and over: it is one
    // storey of the table, and its wall is met once.
    std::string model = kIfcStoreyGoodWall +
                        "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
                        "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
                        "#11=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#6));\n"
                        "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#904),#6);\n";
    for (int i = 0; i < 40; ++i)
        model += "#" + std::to_string(100 + i) + "=IFCRELAGGREGATES('r',$,$,$,#6,(#6,#6));\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel());
    EXPECT_EQ(importer->storeyElevations(), (std::vector<double>{0.0, 2500.0}));
    EXPECT_EQ(importer->wallsSeen(), 1);
}

TEST(IfcStoreys, EveryElementLeftOutIsReportedWithItsOpeningsFillingsAndParts)
{
    // A wall with a window in one opening and another opening left empty, a roof of two roof
    // slabs, a room, a curtain wall of a plate and a member, a stair, a floor slab with an
    // opening, a column, a beam, a ramp and a cupboard: none of them has geometry to be made
    // of, or is of a kind that is made. One wall beside them is made.
    const std::string model =
        kIfcStoreyGoodWall +
        "#6=IFCBUILDINGSTOREY('a',$,'EG',$,$,$,$,$,.ELEMENT.,0.);\n"
        "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
        "#11=IFCWALL('w',$,'Wand',$,$,$,$,$);\n"
        "#30=IFCOPENINGELEMENT('o1',$,'Loch',$,$,$,$,$);\n"
        "#31=IFCWINDOW('f',$,'Fenster',$,$,$,$,$,1.,1.);\n"
        "#32=IFCRELVOIDSELEMENT('v',$,$,$,#11,#30);\n#33=IFCRELFILLSELEMENT('f',$,$,$,#30,#31);\n"
        "#34=IFCOPENINGELEMENT('o2',$,'Nische',$,$,$,$,$);\n"
        "#35=IFCRELVOIDSELEMENT('v',$,$,$,#11,#34);\n"
        "#12=IFCROOF('d',$,'Dach',$,$,$,$,$,.GABLE_ROOF.);\n"
        "#36=IFCSLAB('d1',$,'Dach Nord',$,$,$,$,$,.ROOF.);\n"
        "#37=IFCSLAB('d2',$,'Dach Süd',$,$,$,$,$,.ROOF.);\n"
        "#38=IFCRELAGGREGATES('r',$,$,$,#12,(#36,#37));\n"
        "#13=IFCSPACE('r',$,'1.01','Wohnen',$,$,$,'Wohnen',.ELEMENT.,.INTERNAL.,$);\n"
        "#39=IFCRELAGGREGATES('r',$,$,$,#6,(#13));\n"
        "#14=IFCCURTAINWALL('cw',$,'Fassade',$,$,$,$,$);\n"
        "#40=IFCPLATE('p',$,'Glas',$,$,$,$,$);\n#41=IFCMEMBER('m',$,'Pfosten',$,$,$,$,$);\n"
        "#42=IFCRELAGGREGATES('r',$,$,$,#14,(#40,#41));\n"
        "#15=IFCSTAIR('t',$,'Treppe',$,$,$,$,$,.STRAIGHT_RUN_STAIR.);\n"
        "#16=IFCSLAB('b',$,'Boden',$,$,$,$,$,.FLOOR.);\n"
        "#43=IFCOPENINGELEMENT('o3',$,'Schacht',$,$,$,$,$);\n"
        "#44=IFCRELVOIDSELEMENT('v',$,$,$,#16,#43);\n"
        "#17=IFCCOLUMN('c',$,'Stütze',$,$,$,$,$);\n#18=IFCBEAM('u',$,'Unterzug',$,$,$,$,$);\n"
        "#19=IFCRAMP('a',$,'Rampe',$,$,$,$,$,.STRAIGHT_RUN_RAMP.);\n"
        "#20=IFCFURNISHINGELEMENT('s',$,'Schrank',$,$,$,$,$);\n"
        "#21=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,"
        "(#11,#31,#12,#14,#15,#16,#17,#18,#19,#20,#904),#6);\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel());
    const auto list = [&](CIfcImporter::NotImportedKind kind) {
        std::vector<std::string> ids = importer->notImported(kind);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(list(CIfcImporter::kWalls), Ids{"#11"});
    EXPECT_EQ(list(CIfcImporter::kOpenings), (Ids{"#30", "#34", "#43"}));
    EXPECT_EQ(list(CIfcImporter::kWindows), Ids{"#31"});
    EXPECT_EQ(list(CIfcImporter::kRoofsAndSlabs), (Ids{"#12", "#36", "#37"}));
    EXPECT_EQ(list(CIfcImporter::kSpaces), Ids{"#13"});
    EXPECT_EQ(list(CIfcImporter::kCurtainWalls), Ids{"#14"});
    EXPECT_EQ(list(CIfcImporter::kMembers), Ids{"#41"});
    EXPECT_EQ(list(CIfcImporter::kSetAside), Ids{"#16"});
    EXPECT_EQ(importer->otherNotImported(),
              (std::map<std::string, Ids>{{"IFCFURNISHINGELEMENT", {"#20"}},
                                          {"IFCPLATE", {"#40"}},
                                          {"IFCSTAIR", {"#15"}}}));

    std::vector<std::string> leftOut;
    for (const std::string& text : ifcStoreyReportTexts(*importer))
        if (text.rfind("2 ", 0) == 0)
            leftOut.push_back(text.substr(2));
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           "1 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert.",
                           "3 IFCROOF/IFCSLAB-Instanzen wurden nicht importiert.",
                           "1 IFCSPACE-Instanzen wurden nicht importiert.",
                           "3 IFCOPENING-Instanzen wurden nicht importiert.",
                           "1 IFCWINDOW-Instanzen wurden nicht importiert.",
                           "1 IFCCURTAINWALL-Instanzen wurden nicht importiert.",
                           "1 IFCBEAM-Instanzen wurden nicht importiert.",
                           "1 IFCMEMBER-Instanzen wurden nicht importiert.",
                           "1 IFCCOLUMN-Instanzen wurden nicht importiert.",
                           "1 IFCFURNISHINGELEMENT-Instanzen wurden nicht importiert.",
                           "1 IFCPLATE-Instanzen wurden nicht importiert.",
                           "1 IFCRAMP-Instanzen wurden nicht importiert.",
                           "1 IFCSLAB-Instanzen wurden nicht importiert.",
                           "1 IFCSTAIR-Instanzen wurden nicht importiert.",
                       }));
    EXPECT_EQ(importer->notImportedTexts(), leftOut);
    EXPECT_TRUE(importer->storeyTableBuilt());
    EXPECT_EQ(importer->objectsMade(), 0);
}

TEST(IfcStoreys, AStoreyBeyondABuildingsReachIsRefusedByNameAndTheOthersStay)
{
    // In metres: 5e6 m is 5e9 mm, 1e300 m is beyond any building, 1e308 m is no finite number
    // of millimetres; a storey without a name is told by its reference.
    const std::string model = "#6=IFCBUILDINGSTOREY('a',$,'EG',$,$,$,$,$,.ELEMENT.,0.);\n"
                              "#9=IFCBUILDINGSTOREY('b',$,'Weit',$,$,$,$,$,.ELEMENT.,5000000.);\n"
                              "#11=IFCBUILDINGSTOREY('c',$,'Fern',$,$,$,$,$,.ELEMENT.,1.E300);\n"
                              "#12=IFCBUILDINGSTOREY('d',$,$,$,$,$,$,$,.ELEMENT.,1.E308);\n"
                              "#13=IFCBUILDINGSTOREY('e',$,'OG',$,$,$,$,$,.ELEMENT.,3.);\n"
                              "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#9,#11,#12,#13));\n"
                              "#14=IFCCOLUMN('w',$,'Stütze',$,$,$,$,$);\n"
                              "#15=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#14),#9);\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel());
    EXPECT_EQ(importer->storeyElevations(), (std::vector<double>{0.0, 3000.0, 6000.0}));
    const std::vector<std::string> texts = ifcStoreyReportTexts(*importer);
    for (const char* refused : {"\"Weit\" (5e+09 mm)", "\"Fern\" (1e+303 mm)", "\"#12\" (inf mm)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            std::string("0 Die Höhe von Geschoss ") + refused +
                                " liegt außerhalb des zulässigen Bereichs. Das Geschoss wurde "
                                "nicht importiert."),
                  texts.end())
            << refused;
    // The refused storey's column is still reported as left out.
    EXPECT_EQ(importer->notImported(CIfcImporter::kColumns), std::vector<std::string>{"#14"});

    // The file's two storeys, one above the other, and no storey of the template beside them.
    std::vector<tvxGeschossRecord> records =
        tvxGeschossManager::instance().getAll(importer->database());
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.elevation < b.elevation; });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].designation, "EG");
    EXPECT_EQ(records[0].elevation, 0.0);
    EXPECT_EQ(records[0].height, 3000.0);
    EXPECT_EQ(records[1].designation, "OG");
    EXPECT_EQ(records[1].elevation, 3000.0);
    EXPECT_EQ(records[1].height, 3000.0);

    // What cannot come from a file: an elevation that is no number.
    CIfcImporter direct;
    direct.attachDatabase(std::make_unique<host::db::Database>());
    EXPECT_FALSE(direct.recordStorey(std::nan(""), "Nirgends"));
    EXPECT_FALSE(direct.recordStorey(-1.0e7 - 1.0, "Tief"));
    EXPECT_TRUE(direct.recordStorey(-1.0e7, "Tiefgarage"));
    EXPECT_EQ(direct.storeyElevations(), std::vector<double>{-1.0e7});
    EXPECT_TRUE(direct.storeyNameByElevation().size() == 1u);
    const std::vector<std::string> refused = ifcStoreyReportTexts(direct);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[0].find("\"Nirgends\" (nan mm)"), std::string::npos) << refused[0];
    EXPECT_NE(refused[1].find("\"Tief\""), std::string::npos) << refused[1];
}

// A project in metres whose site stands at `siteZ`, its building on the site at `buildingZ` and
// its one storey "EG" in the building at `storeyZ` (no placement when empty) with the Elevation
// given; the storey holds the good wall, placed in the storey (in the building when the storey
// has no placement) at `wallZ`.
std::string ifcFrameProject(const std::string& siteZ, const std::string& buildingZ,
                            const std::string& storeyZ, const std::string& elevation,
                            const std::string& wallZ)
{
    std::string wall = kIfcStoreyGoodWall;
    const std::string absolute = "#902=IFCLOCALPLACEMENT($,#901);";
    wall.replace(wall.find(absolute), absolute.size(),
                 "#920=IFCCARTESIANPOINT((0.,0.," + wallZ +
                     "));\n#921=IFCAXIS2PLACEMENT3D(#920,$,$);\n#902=IFCLOCALPLACEMENT(" +
                     (storeyZ.empty() ? "#42" : "#45") + ",#921);");
    const std::string storeyPlacement = storeyZ.empty()
                                            ? std::string()
                                            : "#43=IFCCARTESIANPOINT((0.,0.," + storeyZ +
                                                  "));\n#44=IFCAXIS2PLACEMENT3D(#43,$,$);\n"
                                                  "#45=IFCLOCALPLACEMENT(#42,#44);\n";
    return "ISO-10303-21;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'Haus',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n#30=IFCCARTESIANPOINT((0.,0.," +
           siteZ +
           "));\n#31=IFCAXIS2PLACEMENT3D(#30,$,$);\n#32=IFCLOCALPLACEMENT($,#31);\n"
           "#4=IFCSITE('s',$,'Grundstück',$,$,#32,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#40=IFCCARTESIANPOINT((0.,0.," +
           buildingZ +
           "));\n#41=IFCAXIS2PLACEMENT3D(#40,$,$);\n#42=IFCLOCALPLACEMENT(#32,#41);\n"
           "#5=IFCBUILDING('b',$,'Haus A',$,$,#42,$,$,.ELEMENT.,$,$,$);\n" +
           storeyPlacement + "#6=IFCBUILDINGSTOREY('a',$,'EG',$,$," +
           (storeyZ.empty() ? "$" : "#45") + ",$,$,.ELEMENT.," + elevation +
           ");\n#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
           "#10=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#904),#6);\n" +
           wall + "ENDSEC;\nEND-ISO-10303-21;\n";
}

TEST(IfcStoreys, AStoreyAndItsWallsAreReadInTheBuildingsFrame)
{
    // The drawing's zero is the building's floor level, its placement's height through the whole
    // chain; the storey's level and its wall's base are taken in that one frame. Where the
    // storey's placement and its Elevation differ, the placements of its walls decide.
    struct Row {
        const char* what;
        const char* site;
        const char* building;
        const char* storey;
        const char* elevation;
        const char* wall;
        double zero;  // metres
        double level; // mm
        double base;  // mm
    };
    const Row rows[] = {
        {"site 0.5 m up", "0.5", "0.", "0.", "0.", "0.", 0.5, 0.0, 0.0},
        {"building 35 m up", "0.", "35.", "0.", "0.", "0.", 35.0, 0.0, 0.0},
        {"site and building up, the storey 2.8 m in it", "0.5", "35.", "2.8", "2.8", "0.", 35.5,
         2800.0, 2800.0},
        {"an Elevation of 35 m above the sea, the wall on the storey's placement", "0.", "35.",
         "0.", "35.", "0.", 35.0, 0.0, 0.0},
        {"the storey at the building's origin, its wall at its Elevation", "0.5", "0.", "0.", "2.8",
         "2.8", 0.5, 2800.0, 2800.0},
        {"the storey at the building's origin, its wall there too", "0.", "0.", "0.", "2.8", "0.",
         0.0, 0.0, 0.0},
        {"no Elevation", "0.5", "0.", "3.", "$", "0.", 0.5, 3000.0, 3000.0},
        {"no placement of the storey", "0.5", "0.", "", "3.", "0.", 0.5, 3000.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto importer = ifcStoreyImporter(
            ifcFrameProject(row.site, row.building, row.storey, row.elevation, row.wall));
        EXPECT_DOUBLE_EQ(importer->zeroHeight(), row.zero);
        IfcStoreyBoxes boxes;
        EXPECT_TRUE(importer->convertModel());
        const auto& names = importer->storeyNameByElevation();
        ASSERT_EQ(names.count(row.level), 1u);
        EXPECT_EQ(names.at(row.level), "EG");
        // The wall of 2.5 m is the building's top.
        EXPECT_DOUBLE_EQ(importer->buildingHeight(), row.base + 2500.0);
    }
}

// A storey refused for its elevation takes what it holds with it: its wall, which stands at the
// project's zero by its own placement, is not made on the ground floor, and the report counts
// what went.
TEST(IfcStoreys, ARefusedStoreyTakesItsElementsWithItAndCountsThem)
{
    std::string otherWall = kIfcStoreyGoodWall;
    for (std::size_t at = otherWall.find("#9"); at != std::string::npos;
         at = otherWall.find("#9", at))
        otherWall.replace(at, 2, "#8");
    const std::string model = kIfcStoreyGoodWall + otherWall +
                              "#6=IFCBUILDINGSTOREY('a',$,'Erdgeschoss',$,$,$,$,$,.ELEMENT.,0.);\n"
                              "#9=IFCBUILDINGSTOREY('b',$,'Turm',$,$,$,$,$,.ELEMENT.,1.E9);\n"
                              "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#9));\n"
                              "#13=IFCCOLUMN('c',$,'Stütze',$,$,$,$,$);\n"
                              "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#904),#6);\n"
                              "#18=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#804,#13),#9);\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel()) << importer->getMessage();
    EXPECT_EQ(importer->wallsSeen(), 1);
    EXPECT_EQ(importer->notImported(CIfcImporter::kWalls), std::vector<std::string>{"#804"});
    EXPECT_EQ(importer->notImported(CIfcImporter::kColumns), std::vector<std::string>{"#13"});
    const std::vector<std::string> texts = ifcStoreyReportTexts(*importer);
    for (const char* said :
         {"0 Die Höhe von Geschoss \"Turm\" (1e+12 mm) liegt außerhalb des zulässigen Bereichs. "
          "Das Geschoss wurde nicht importiert.",
          "0 Mit Geschoss \"Turm\" wurden seine 2 Objekte nicht importiert: 1 IFCCOLUMN, 1 "
          "IFCWALLSTANDARDCASE."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end()) << said;

    // One wall in the drawing, the ground floor's.
    host::db::Database* db = importer->database();
    int walls = 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (AecDbWall wall; wall.open(id)) {
            ++walls;
            EXPECT_EQ(wall.startPoint().z, 0.0);
        }
    EXPECT_EQ(walls, 1);
    const auto records = tvxGeschossManager::instance().getAll(db);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].designation, "Erdgeschoss");
}

// The table keeps the file's names, each once, and keys the storeys by height: a tenth storey
// above the ground floor is "OG9", not the template's attic; beyond what the mask's three places
// hold the key is shortened. A storey without a name is called by its place.
TEST(IfcStoreys, StoreyNamesAreTheFilesAndKeysFollowTheHeight)
{
    CIfcImporter importer;
    importer.attachDatabase(std::make_unique<host::db::Database>());
    importer.recordStorey(-6000, "Tiefgarage");
    importer.recordStorey(-3000, "Keller");
    importer.recordStorey(0, "Erdgeschoss");
    for (int i = 1; i <= 11; ++i)
        importer.recordStorey(3000.0 * i, i == 5 ? std::string() : std::string("Wohnen"));
    importer.noteWall(33000, 3000, 5000);
    IfcStoreyBoxes boxes;
    ASSERT_TRUE(importer.finishStoreyElevations());
    ASSERT_TRUE(importer.buildStoreyTable());
    const auto records = frame3d::storeysByHeight(importer.database());
    std::vector<std::string> keys;
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const tvxGeschossRecord& r : records) {
        keys.push_back(r.layerKey.str());
        names.push_back(r.designation.str());
        numbers.push_back(r.number);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"KG2", "KG", "EG", "OG1", "OG2", "OG3", "OG4", "OG5",
                                              "OG6", "OG7", "OG8", "OG9", "O10", "O11"}));
    EXPECT_EQ(numbers, (std::vector<int>{-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Storeys 6 to 11 share a name in the file; storey 5 has none and is the seventh from below.
    EXPECT_EQ(names, (std::vector<std::string>{"Tiefgarage", "Keller", "Erdgeschoss", "Wohnen",
                                               "Wohnen (2)", "Wohnen (3)", "Wohnen (4)", "G07",
                                               "Wohnen (5)", "Wohnen (6)", "Wohnen (7)",
                                               "Wohnen (8)", "Wohnen (9)", "Wohnen (10)"}));
    // New work goes to the ground floor.
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(importer.database()), CString("EG"));
}

// A file of very many storeys is taken in one pass whose work grows with the storeys: a quarter
// of them inside the building (taken into the table), a quarter at the ground floor's height
// (one storey with it), a quarter above the building's top (left out of the table) and a quarter
// beyond a building's reach (refused), each said once.
TEST(IfcStoreys, ManyStoreysAreTakenMergedOrRefusedEachOnce)
{
    constexpr int kGroup = 5000;
    // The wall 40 m high: the building's top.
    std::string wall = kIfcStoreyGoodWall;
    wall.replace(wall.find(",2.5);"), 6, ",40.);");
    std::string model = wall + "#6=IFCBUILDINGSTOREY('a',$,'EG',$,$,$,$,$,.ELEMENT.,0.);\n"
                               "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#904),#6);\n";
    std::string list = "#6";
    char line[160];
    for (int k = 0; k < 4 * kGroup; ++k) {
        const int group = k / kGroup;
        const int i = k % kGroup;
        // In metres: 1 mm up in steps of 3 mm; at 0; 41 m up in steps of 1 cm; a million km away.
        const double elevation = group == 0   ? 0.001 + i * 0.003
                                 : group == 1 ? 0.0
                                 : group == 2 ? 41.0 + i * 0.01
                                              : 1.0e9 + i;
        std::snprintf(line, sizeof line,
                      "#%d=IFCBUILDINGSTOREY('s%d',$,'S%d',$,$,$,$,$,.ELEMENT.,%.4f);\n",
                      100000 + k, k, k, elevation);
        model += line;
        list += ",#" + std::to_string(100000 + k);
    }
    model += "#10=IFCRELAGGREGATES('r',$,$,$,#5,(" + list + "));\n";
    auto importer = ifcStoreyImporter(ifcStoreyProject(model));
    IfcStoreyBoxes boxes;
    EXPECT_TRUE(importer->convertModel());
    const auto records = frame3d::storeysByHeight(importer->database());
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kGroup + 1));
    EXPECT_EQ(records.front().designation, "EG");
    // Each key once and as long as the mask allows: "O99" is the last of its kind.
    std::set<std::string> keys;
    for (const tvxGeschossRecord& record : records) {
        EXPECT_LE(record.layerKey.GetLength(), 3) << record.layerKey.str();
        keys.insert(record.layerKey.str());
    }
    EXPECT_EQ(keys.size(), records.size());
    EXPECT_EQ(records[99].layerKey, CString("O99"));
    std::map<std::string, int> said;
    for (const std::string& text : ifcStoreyReportTexts(*importer))
        for (const char* kind : {"zusammengefasst", "Gebäudehöhe", "außerhalb des zulässigen"})
            said[kind] += text.find(kind) != std::string::npos;
    EXPECT_EQ(said, (std::map<std::string, int>{{"zusammengefasst", kGroup},
                                                {"Gebäudehöhe", kGroup},
                                                {"außerhalb des zulässigen", kGroup}}));
}

TEST(IfcStoreys, ModelChecksTellOfMissingStoreysAndElements)
{
    const struct {
        const char* name;
        std::string model;
        bool noObjectsLogged;
        bool noObjectsBox;
        bool noStoreysReported;
    } rows[] = {
        // Elements contained in the building itself: no storey structure.
        {"no storeys",
         "#11=IFCCOLUMN('w',$,'Stütze',$,$,$,$,$);\n"
         "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#11),#5);\n",
         false, false, true},
        // A storey holding only what is set aside.
        {"only slabs",
         "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
         "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
         "#12=IFCSLAB('s',$,'Boden',$,$,$,$,$,.FLOOR.);\n"
         "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#12),#6);\n",
         true, false, false},
        // A storey holding nothing at all.
        {"empty storey",
         "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
         "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
         "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(),#6);\n",
         true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto importer = ifcStoreyImporter(ifcStoreyProject(row.model));
        IfcStoreyBoxes boxes;
        EXPECT_TRUE(importer->convertModel());
        EXPECT_EQ(ifcStoreyLogged(*importer,
                                  "FEHLER: Keine Architekturobjekte in der IFC-Datei gefunden."),
                  row.noObjectsLogged);
        EXPECT_EQ(boxes.shown("Es wurden keine Architekturobjekte in der IFC-Datei gefunden."),
                  row.noObjectsBox);
        EXPECT_EQ(ifcStoreyLogged(*importer, "MODELLFEHLER: Keine Geschossstruktur in der "
                                             "IFC-Datei vorhanden."),
                  row.noStoreysReported);
        const auto texts = ifcStoreyReportTexts(*importer);
        EXPECT_EQ(std::count(texts.begin(), texts.end(),
                             "1 Keine Geschossstruktur in der IFC-Datei vorhanden."),
                  row.noStoreysReported ? 1 : 0);
    }
}

TEST(IfcStoreys, StoreyTableFromTheElevationsAndTheBuildingTop)
{
    struct Storey {
        int number;
        double elevation;
        double height;
        double slab;
    };
    const struct {
        const char* name;
        std::vector<double> storeys;
        double wallBase, wallHeight; // the tallest wall, setting the top of the building
        std::vector<Storey> records;
        double groundFloor;
        bool noGroundBox;
        std::vector<std::string> dropped; // the storeys left out of the table, as reported
    } rows[] = {
        {"three storeys",
         {0, 3000, 6000},
         6000,
         3000,
         {{0, 0, 3000, 0}, {1, 3000, 3000, 0}, {2, 6000, 3000, 0}},
         0,
         false,
         {}},
        {"basement",
         {-3000, 0, 3000},
         3000,
         3000,
         {{-1, -3000, 3000, 0}, {0, 0, 3000, 0}, {1, 3000, 3000, 0}},
         0,
         false,
         {}},
        {"ground floor below zero",
         {-3000, -100},
         -100,
         3000,
         {{-1, -3000, 2900, 0}, {0, -100, 3000, 0}},
         -100,
         false,
         {}},
        {"all above zero",
         {500, 3500},
         3500,
         3000,
         {{0, 500, 3000, 0}, {1, 3500, 3000, 0}},
         500,
         false,
         {}},
        // A top of 5500 below the highest storeys: those at or above it are no storeys of the
        // building, and the top closes the storey at 3000.
        {"storeys above the top",
         {0, 3000, 6000, 9000},
         3000,
         2500,
         {{0, 0, 3000, 0}, {1, 3000, 2500, 0}},
         0,
         false,
         {"1 Geschoss \"S6000\" liegt auf oder über der Gebäudehöhe von 5500 mm und wurde "
          "nicht in die Geschosstabelle übernommen.",
          "1 Geschoss \"S9000\" liegt auf oder über der Gebäudehöhe von 5500 mm und wurde "
          "nicht in die Geschosstabelle übernommen."}},
        // No wall: the top is unknown and is not taken as 0, which would sort in among the
        // storeys; the highest storey is as high as the one below, a single one as high as the
        // shipped storeys are.
        {"no top above zero", {0, 3000}, 0, 0, {{0, 0, 3000, 0}, {1, 3000, 3000, 0}}, 0, false, {}},
        {"no top",
         {-6000, -3000},
         0,
         0,
         {{0, -6000, 3000, 0}, {1, -3000, 3000, 0}},
         -6000,
         true,
         {}},
        {"one storey without a top", {0}, 0, 0, {{0, 0, 2750, 0}}, 0, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CIfcImporter importer;
        importer.attachDatabase(std::make_unique<host::db::Database>());
        // Storeys of the template that the file does not have: a basement and a roof storey.
        for (const auto& [key, number, elevation] :
             {std::tuple{"KG", -1, -2750.0}, std::tuple{"DG", 7, 20000.0}}) {
            tvxGeschossRecord record;
            record.dictKey = record.layerKey = record.designation = key;
            record.number = number;
            record.elevation = elevation;
            record.height = 2750;
            ASSERT_TRUE(tvxGeschossManager::instance().appendRec(record, importer.database()).ok());
        }
        for (double elevation : row.storeys)
            importer.recordStorey(elevation, "S" + std::to_string(static_cast<int>(elevation)));
        if (row.wallHeight > 0)
            importer.noteWall(row.wallBase, row.wallHeight, 1000.0);
        IfcStoreyBoxes boxes;
        ASSERT_TRUE(importer.finishStoreyElevations());
        ASSERT_TRUE(importer.buildStoreyTable());
        host::db::Database* db = importer.database();
        for (const Storey& expected : row.records) {
            SCOPED_TRACE(expected.number);
            const auto record = tvxGeschossManager::instance().getAtNummer(expected.number, db);
            ASSERT_TRUE(record.has_value());
            // The file's name; the key by the storey's place above or below the ground floor.
            EXPECT_EQ(record->designation,
                      "S" + std::to_string(static_cast<int>(expected.elevation)));
            const int n = expected.number;
            EXPECT_EQ(record->layerKey.str(), n == 0    ? std::string("EG")
                                              : n > 0   ? "OG" + std::to_string(n)
                                              : n == -1 ? std::string("KG")
                                                        : "KG" + std::to_string(-n));
            EXPECT_EQ(record->elevation, expected.elevation);
            EXPECT_EQ(record->height, expected.height);
            EXPECT_EQ(record->slabThickness, expected.slab);
        }
        // The file's storeys alone: none of the template's is left to overlap them.
        EXPECT_EQ(tvxGeschossManager::instance().getAll(db).size(), row.records.size());
        for (const tvxGeschossRecord& record : tvxGeschossManager::instance().getAll(db))
            EXPECT_NE(record.elevation, -2750.0) << "the template's basement is gone";
        EXPECT_FALSE(tvxGeschossManager::instance().getAtDictkuerzel("DG", db).has_value());
        TARVEXVARS settings(db);
        EXPECT_EQ(settings.getDouble("ERDGESCHOSSHOEHE", 0), row.groundFloor);
        EXPECT_EQ(boxes.shown("Lage des Erdgeschosses konnte nicht gefunden werden."),
                  row.noGroundBox);
        std::vector<std::string> dropped;
        for (const auto& text : ifcStoreyReportTexts(importer))
            if (text.find("Gebäudehöhe von") != std::string::npos)
                dropped.push_back(text);
        EXPECT_EQ(dropped, row.dropped);
    }
}

TEST(IfcStoreys, SlabThicknessFromTheTallestWall)
{
    CIfcImporter importer;
    importer.attachDatabase(std::make_unique<host::db::Database>());
    importer.recordStorey(0, "EG");
    importer.recordStorey(3000, "OG");
    importer.recordStorey(6000, "DG");
    importer.noteWall(0, 2750, 4000);
    importer.noteWall(0, 2600, 4000);
    // Taller than its storey; and a short chimney piece that does not raise the top.
    importer.noteWall(3000, 3300, 4000);
    importer.noteWall(6000, 2800, 4000);
    importer.noteWall(6000, 5000, 400);
    EXPECT_EQ(importer.buildingHeight(), 8800);
    ASSERT_TRUE(importer.finishStoreyElevations());
    ASSERT_TRUE(importer.buildStoreyTable());
    const auto storey = [&](int number) {
        return tvxGeschossManager::instance().getAtNummer(number, importer.database()).value();
    };
    EXPECT_EQ(storey(0).slabThickness, 250);
    EXPECT_EQ(storey(1).slabThickness, 200);
    // The short piece still counts as the storey's tallest wall: 2800 - 5000 < 0.
    EXPECT_EQ(storey(2).slabThickness, 200);
    EXPECT_EQ(storey(2).height, 2800);
    EXPECT_EQ(ifcStoreyReportTexts(importer),
              (std::vector<std::string>{
                  "1 Deckendicke für Geschoss \"OG\" konnte nicht bestimmt werden. Wurde auf "
                  "200 mm gesetzt.",
                  "1 Deckendicke für Geschoss \"DG\" konnte nicht bestimmt werden. Wurde auf "
                  "200 mm gesetzt.",
              }));
}

TEST(IfcStoreys, RoomDataLeftUnmappedAndEscapeAreTheRunsMessage)
{
    const std::string model = "#6=IFCBUILDINGSTOREY('a',$,'A',$,$,$,$,$,.ELEMENT.,0.);\n"
                              "#10=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n"
                              "#13=IFCCOLUMN('c',$,'Stütze',$,$,$,$,$);\n"
                              "#17=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#13),#6);\n";
    {
        // Spaces with properties ask for the mapping; without one the labels stay empty.
        auto importer = ifcStoreyImporter(ifcStoreyProject(model));
        importer->keepRoomPropertySets(host::db::ObjectId(),
                                       {{"Pset_SpaceCommon", {{"Reference", "'R1'"}}}});
        IfcStoreyBoxes boxes;
        EXPECT_TRUE(importer->convertModel());
        EXPECT_TRUE(boxes.shown("Es wurden Eigenschaften für Räume gefunden."));
        EXPECT_EQ(importer->getMessage(), "Die Zuweisung der Raumdaten wurde abgebochen. Die "
                                          "Raumstempel bleiben leer. Ggf. manuell füllen.");
    }
    {
        // Escape stops the conversion before the first storey: nothing met, nothing reported.
        auto importer = ifcStoreyImporter(ifcStoreyProject(model));
        win::postKeyPress(VK_ESCAPE);
        const bool converted = importer->convertModel();
        EXPECT_FALSE(converted);
        EXPECT_EQ(importer->getMessage(), "Der IFC-Import wurde abgebrochen.");
        EXPECT_TRUE(importer->storeyElevations().empty());
        EXPECT_EQ(ifcStoreyReportTexts(*importer), std::vector<std::string>{});
    }
}

} // namespace
} // namespace housedesk::ifc
