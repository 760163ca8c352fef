// The run of the IFC import: the new drawing from the template with its settings, storey name and
// report; the failures that leave an earlier file at the target as it was.
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/housedesk/IfcCorpusStoreys.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace housedesk::ifc {
namespace {

namespace fs = std::filesystem;

const char* const kIfcRunMillimetres = "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n";
// A column on the storey, which the import leaves out and reports.
const char* const kIfcRunWall = "#10=IFCCOLUMN('w',$,'Stütze',$,$,$,$,$);\n"
                                "#11=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#10),#6);\n";

// A project with one storey holding `contents` (entities #10 onwards, contained in #6); its
// length unit is given by the caller.
std::string ifcRunProjectText(const std::string& lengthUnit,
                              const std::string& contents = kIfcRunWall)
{
    return "ISO-10303-21;\nHEADER;\nFILE_NAME('haus.ifc','2020');\nENDSEC;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'Haus',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n" +
           lengthUnit +
           "#4=IFCSITE('s',$,'Grundstück',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'Haus A',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#6=IFCBUILDINGSTOREY('g',$,'Erdgeschoss Nord',$,$,$,$,$,.ELEMENT.,0.);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n" +
           contents + "ENDSEC;\nEND-ISO-10303-21;\n";
}

void writeIfcRunFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readIfcRunFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct IfcRunFolder {
    IfcRunFolder()
    {
        // A template as shipped: the framework's storeys, number 0 among them.
        host::db::Database drawing;
        tvxGeschossRecord ground;
        ground.dictKey = "EG";
        ground.layerKey = "EG";
        ground.designation = "Erdgeschoss";
        ground.number = 0;
        EXPECT_TRUE(tvxGeschossManager::instance().appendRec(ground, &drawing).ok());
        EXPECT_TRUE(host::dxf::writeDxfFile(drawing, templateFile).ok());
    }
    win::test::TempDir dir;
    fs::path templateFile = dir.path() / "Default.dwt";
    fs::path source = dir.path() / "haus.ifc";
    fs::path target = dir.path() / "haus.dxf";
};

TEST(IfcRun, BuildsTheDrawingWithItsSettingsStoreyAndReport)
{
    IfcRunFolder folder;
    // An unknown length unit: the import goes on in millimetres and says so in the report.
    writeIfcRunFile(folder.source, ifcRunProjectText("#3=IFCSIUNIT(*,.LENGTHUNIT.,$,.PARSEC.);\n"));
    writeIfcRunFile(folder.target, "earlier drawing");
    CIfcImporter importer;
    importer.setTemplatePath(folder.templateFile.string());
    ASSERT_TRUE(importer.run(folder.source.string(), "")) << importer.getMessage();
    EXPECT_EQ(importer.getMessage(), "");
    // The unit, and the one storey, whose column is left out and whose top nothing tells.
    EXPECT_EQ(importer.warningCount(), 2);
    EXPECT_EQ(importer.database(), nullptr);

    // The earlier file at the target is kept as the backup; no work file is left behind.
    EXPECT_EQ(readIfcRunFile(folder.dir.path() / "haus.bak"), "earlier drawing");
    EXPECT_FALSE(fs::exists(folder.dir.path() / "haus.dxf.ifcimport.tmp"));

    auto drawing = host::dxf::readDxfFile(folder.target);
    ASSERT_TRUE(drawing) << drawing.error().message;
    host::db::Database* db = drawing->get();
    TARVEXVARS settings(db);
    EXPECT_EQ(settings.getInt("FR3D_ZEICHNUNGSTYP", 0), 2);
    EXPECT_EQ(settings.getInt("GM_DRAWING_MODE", 0), 1);
    EXPECT_EQ(settings.getDouble("ZEICHNUNGSEINHEIT", 0), 1.0);
    EXPECT_EQ(settings.getString("FR3D_LAST_ASSISTENT_PROFILE", 0), "Gebäude-Manager");
    EXPECT_NE(tvxFrameworkManager::instance().getLayerMask(db).Find("<<EEE>>"), -1);
    // The file's storey, as high as a storey of the shipped framework; the template's own
    // storey 0 had no height.
    const auto storey = tvxGeschossManager::instance().getAtNummer(0, db);
    ASSERT_TRUE(storey.has_value());
    // The storey keeps its name in the file; its key says it is the ground floor.
    EXPECT_EQ(storey->designation, "Erdgeschoss Nord");
    EXPECT_EQ(storey->layerKey, "EG");
    EXPECT_EQ(storey->elevation, 0.0);
    EXPECT_EQ(storey->height, 2750.0);

    // The drawing can hold architecture objects.
    EXPECT_TRUE(db->isAppRegistered("TVX_AECWALLX"));

    const auto entries = TvxReportDict::getInstance(db, false)->reports();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].category, "IFC-Import");
    EXPECT_EQ(entries[0].type, 1);
    EXPECT_NE(entries[0].text.Find(".PARSEC."), -1) << entries[0].text.str();
    EXPECT_EQ(entries[0].point.x, CIfcImporter::kNoPosition);
    EXPECT_EQ(entries[1].text,
              "Objekte auf Geschoss \"Erdgeschoss Nord\" konnten nicht importiert werden.");
    EXPECT_EQ(entries[2].text, "Gebäudehöhe konnte nicht bestimmt werden");
    EXPECT_EQ(entries[3].text, "Die Höhe des obersten Geschosses \"Erdgeschoss Nord\" ist nicht "
                               "bekannt und wurde auf 2750 mm gesetzt. Bitte Geschosstabelle "
                               "prüfen.");
    EXPECT_EQ(entries[4].text, "1 IFCCOLUMN-Instanzen wurden nicht importiert.");
}

// A wall of 5000 x 240, 2500 high, placed by `placement` in its storey: entities from `first`
// on, the wall itself `first` + 9.
std::string ifcRunWallText(int first, const std::string& placement)
{
    const auto id = [first](int offset) { return "#" + std::to_string(first + offset); };
    return id(0) + "=IFCLOCALPLACEMENT(" + placement + ",#21);\n" + id(1) +
           "=IFCCARTESIANPOINT((5000.,0.));\n" + id(2) + "=IFCPOLYLINE((#26," + id(1) + "));\n" +
           id(3) + "=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(" + id(2) + "));\n" + id(4) +
           "=IFCAXIS2PLACEMENT2D(#32,$);\n" + id(5) + "=IFCRECTANGLEPROFILEDEF(.AREA.,$," + id(4) +
           ",5000.,240.);\n" + id(6) + "=IFCEXTRUDEDAREASOLID(" + id(5) + ",#21,#27,2500.);\n" +
           id(7) + "=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(" + id(6) + "));\n" + id(8) +
           "=IFCPRODUCTDEFINITIONSHAPE($,$,(" + id(3) + "," + id(7) + "));\n" + id(9) +
           "=IFCWALLSTANDARDCASE('w" + std::to_string(first) + "',$,'Wand',$,$," + id(0) + "," +
           id(8) + ",$);\n";
}

// A room, or a roof slab, of `x` by `y` from the origin of `placement` and `height` high:
// entities from `first` on, the element itself `first` + 6.
std::string ifcRunBlockText(int first, const std::string& placement, bool room, double x, double y,
                            double height)
{
    const auto id = [first](int offset) { return "#" + std::to_string(first + offset); };
    const auto number = [](double value) { return std::to_string(value); };
    const std::string tag = "'e" + std::to_string(first) + "'";
    return id(0) + "=IFCLOCALPLACEMENT(" + placement + ",#21);\n" + id(1) + "=IFCCARTESIANPOINT((" +
           number(x / 2) + "," + number(y / 2) + "));\n" + id(2) + "=IFCAXIS2PLACEMENT2D(" + id(1) +
           ",$);\n" + id(3) + "=IFCRECTANGLEPROFILEDEF(.AREA.,$," + id(2) + "," + number(x) + "," +
           number(y) + ");\n" + id(4) + "=IFCEXTRUDEDAREASOLID(" + id(3) + ",#21,#27," +
           number(height) + ");\n" + id(5) + "=IFCPRODUCTDEFINITIONSHAPE($,$,(" + id(7) + "));\n" +
           id(7) + "=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(" + id(4) + "));\n" + id(6) +
           (room ? "=IFCSPACE(" + tag + ",$,'R','Raum',$," + id(0) + "," + id(5) +
                       ",'Raum',.ELEMENT.,.INTERNAL.,$);\n"
                 : "=IFCSLAB(" + tag + ",$,'Dach',$,$," + id(0) + "," + id(5) + ",$,.ROOF.);\n");
}

TEST(IfcRun, EveryElementGoesOnTheStoreyThatContainsIt)
{
    // Two storeys without names, at 0 and 3000, each with a wall of 2500: the building's top is
    // 5500. The lower wall has a door. The upper storey holds a room and a flat roof resting on
    // its wall at 5500, the storey's top; the building itself holds a second roof at that height,
    // which no storey contains.
    const std::string model =
        "#20=IFCCARTESIANPOINT((0.,0.,0.));\n#21=IFCAXIS2PLACEMENT3D(#20,$,$);\n"
        "#22=IFCLOCALPLACEMENT($,#21);\n#23=IFCCARTESIANPOINT((0.,0.,3000.));\n"
        "#24=IFCLOCALPLACEMENT($,#33);\n#33=IFCAXIS2PLACEMENT3D(#23,$,$);\n"
        "#26=IFCCARTESIANPOINT((0.,0.));\n#27=IFCDIRECTION((0.,0.,1.));\n"
        "#28=IFCCARTESIANPOINT((0.,0.,2500.));\n#34=IFCAXIS2PLACEMENT3D(#28,$,$);\n"
        "#29=IFCLOCALPLACEMENT(#24,#34);\n#30=IFCCARTESIANPOINT((6000.,0.,5500.));\n"
        "#35=IFCAXIS2PLACEMENT3D(#30,$,$);\n#31=IFCLOCALPLACEMENT($,#35);\n"
        "#32=IFCCARTESIANPOINT((2500.,0.));\n"
        "#6=IFCBUILDINGSTOREY('g',$,$,$,$,#22,$,$,.ELEMENT.,0.);\n"
        "#12=IFCBUILDINGSTOREY('o',$,$,$,$,#24,$,$,.ELEMENT.,3000.);\n"
        "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
        "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#6,#12));\n" +
        ifcRunWallText(100, "#22") + ifcRunWallText(200, "#24") +
        // The door: an opening 900 wide from 1000 along the lower wall, filled.
        "#300=IFCCARTESIANPOINT((1000.,0.,0.));\n#301=IFCAXIS2PLACEMENT3D(#300,$,$);\n"
        "#302=IFCLOCALPLACEMENT(#100,#301);\n#303=IFCCARTESIANPOINT((450.,0.));\n"
        "#304=IFCAXIS2PLACEMENT2D(#303,$);\n"
        "#305=IFCRECTANGLEPROFILEDEF(.AREA.,$,#304,900.,240.);\n"
        "#306=IFCEXTRUDEDAREASOLID(#305,#21,#27,2000.);\n"
        "#307=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#306));\n"
        "#308=IFCPRODUCTDEFINITIONSHAPE($,$,(#307));\n"
        "#309=IFCOPENINGELEMENT('o1',$,'Öffnung',$,$,#302,#308,$);\n"
        "#310=IFCRELVOIDSELEMENT('v',$,$,$,#109,#309);\n#311=IFCLOCALPLACEMENT(#302,#21);\n"
        "#312=IFCDOOR('t',$,'Tür',$,$,#311,$,$,2000.,900.);\n"
        "#313=IFCRELFILLSELEMENT('f',$,$,$,#309,#312);\n" +
        ifcRunBlockText(400, "#24", true, 5000, 3000, 2500) +
        ifcRunBlockText(410, "#29", false, 5000, 3000, 200) +
        ifcRunBlockText(420, "#31", false, 4000, 3000, 200) +
        "#10=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#109,#312),#6);\n"
        "#11=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#209,#416),#12);\n"
        "#13=IFCRELAGGREGATES('r',$,$,$,#12,(#406));\n"
        "#14=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#426),#5);\n";
    IfcRunFolder folder;
    writeIfcRunFile(folder.source,
                    "ISO-10303-21;\nHEADER;\nFILE_NAME('haus.ifc','2020');\nENDSEC;\nDATA;\n"
                    "#1=IFCPROJECT('p',$,'Haus',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n" +
                        std::string(kIfcRunMillimetres) +
                        "#4=IFCSITE('s',$,'Grundstück',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
                        "#5=IFCBUILDING('b',$,'Haus A',$,$,$,$,$,.ELEMENT.,$,$,$);\n" +
                        model + "ENDSEC;\nEND-ISO-10303-21;\n");
    CIfcImporter importer;
    importer.setTemplatePath(folder.templateFile.string());
    ASSERT_TRUE(importer.run(folder.source.string(), "")) << importer.getMessage();
    auto drawing = host::dxf::readDxfFile(folder.target);
    ASSERT_TRUE(drawing) << drawing.error().message;
    host::db::Database* db = drawing->get();

    // What each object is, by the storey part and the component of its layer.
    std::multiset<std::string> made;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        std::string kind;
        if (AecDbWall wall; wall.open(id)) {
            kind = "wall at " + std::to_string(static_cast<int>(wall.startPoint().z));
        } else if (tvxDbContourArea area; area.open(id)) {
            if (area.getType() == tvxDbContourArea::kStorey)
                continue;
            kind = std::string(area.getType() == tvxDbContourArea::kRoof ? "roof" : "room") +
                   " at " + std::to_string(static_cast<int>(area.outline().front().z));
        } else if (const auto opening = AecDbOpeningBase::kindOf(id)) {
            kind = *opening == AecDbOpeningBase::kDoor ? "door" : "opening";
        } else {
            continue;
        }
        host::db::ObjectPtr<host::db::Entity> entity(id);
        frame3d::LayerNameParts parts;
        ASSERT_TRUE(
            tvxFrameworkManager::instance().deComposeLayername(CString(entity->layer()), parts, db))
            << kind << " on " << entity->layer();
        made.insert(kind + ": " + frame3d::partOf(parts, frame3d::LayerPart::Geschoss).str() + " " +
                    frame3d::partOf(parts, frame3d::LayerPart::Komponente).str());
    }
    EXPECT_EQ(made, (std::multiset<std::string>{
                        "wall at 0: EG WÄNDE", "door: EG TÜREN", "wall at 3000: OG1 WÄNDE",
                        "room at 3000: OG1 RAUMKONT", "roof at 5500: OG1 DACHKONT",
                        // Of no storey: placed by its height, the top storey's from its top up.
                        "roof at 5500: OG1 DACHKONT"}));
}

TEST(IfcRun, AFailedRunLeavesTheEarlierTargetAsItWas)
{
    IfcRunFolder folder;
    const std::string noProject = "ISO-10303-21;\nDATA;\n#1=IFCWALL('w',$,'Wand');\nENDSEC;\n";
    // A project without storeys whose building holds a wall and a column: neither can be made.
    std::string nothing = ifcRunProjectText(kIfcRunMillimetres);
    nothing.replace(
        nothing.find("#6=IFCBUILDINGSTOREY"), nothing.find("#7=") - nothing.find("#6="),
        "#6=IFCWALL('w',$,'Wand',$,$,$,$,$);\n#10=IFCCOLUMN('c',$,'Stütze',$,$,$,$,$);\n"
        "#11=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#6,#10),#5);\n");
    nothing.replace(nothing.find("#9=IFCRELAGGREGATES"),
                    nothing.find("ENDSEC") - nothing.find("#9="), "");
    const std::string cutOff = "ISO-10303-21;\nDATA;\n#1=IFCPROJECT('p',$,'Haus";
    const struct {
        const char* name;
        std::string source; // empty: no file
        std::string templatePath;
        std::string message;
    } rows[] = {
        {"missing source", "", folder.templateFile.string(), "IFC File not readable"},
        {"no project", noProject, folder.templateFile.string(), "IFC-File parsing Error"},
        {"missing template", ifcRunProjectText(kIfcRunMillimetres),
         (folder.dir.path() / "none.dwt").string(),
         "Template File missing (" + (folder.dir.path() / "none.dwt").string() + ")"},
        // Nothing of it could be made: no drawing, and the message says what was left out.
        {"nothing made", nothing, folder.templateFile.string(),
         "Keinerlei Wände konnten importiert werden. Import abgebrochen.\n"
         "Aus der IFC-Datei wurde nichts importiert. Es wurde keine Zeichnung erstellt.\n"
         "1 IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert.\n"
         "1 IFCCOLUMN-Instanzen wurden nicht importiert."},
        // Storeys with nothing to import in them, or only what is set aside: the storeys alone
        // beside the file would pass for an import.
        {"nothing in the storey", ifcRunProjectText(kIfcRunMillimetres, ""),
         folder.templateFile.string(),
         "Aus der IFC-Datei wurde nichts importiert. Es wurde keine Zeichnung erstellt."},
        {"only a slab in the storey",
         ifcRunProjectText(kIfcRunMillimetres,
                           "#10=IFCSLAB('s',$,'Boden',$,$,$,$,$,.FLOOR.);\n"
                           "#11=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#10),#6);\n"),
         folder.templateFile.string(),
         "Aus der IFC-Datei wurde nichts importiert. Es wurde keine Zeichnung erstellt.\n"
         "1 IFCSLAB-Instanzen wurden nicht importiert."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(folder.source);
        if (!row.source.empty())
            writeIfcRunFile(folder.source, row.source);
        writeIfcRunFile(folder.target, "earlier drawing");
        CIfcImporter importer;
        importer.setTemplatePath(row.templatePath);
        EXPECT_FALSE(importer.run(folder.source.string(), folder.target.string()));
        EXPECT_EQ(importer.getMessage(), row.message);
        EXPECT_EQ(readIfcRunFile(folder.target), "earlier drawing");
        EXPECT_FALSE(fs::exists(folder.dir.path() / "haus.dxf.ifcimport.tmp"));
        EXPECT_FALSE(fs::exists(folder.dir.path() / "haus.bak"));
    }

    // A template that is no drawing, and a target in a folder that does not exist.
    const fs::path notADrawing = folder.dir.path() / "kaputt.dwt";
    writeIfcRunFile(notADrawing, "no drawing at all");
    writeIfcRunFile(folder.source, ifcRunProjectText(kIfcRunMillimetres));
    writeIfcRunFile(folder.target, "earlier drawing");
    {
        CIfcImporter importer;
        importer.setTemplatePath(notADrawing.string());
        EXPECT_FALSE(importer.run(folder.source.string(), folder.target.string()));
        EXPECT_EQ(importer.getMessage(), "File open error (" + folder.target.string() + ")");
        EXPECT_EQ(importer.database(), nullptr);
        EXPECT_EQ(readIfcRunFile(folder.target), "earlier drawing");
        EXPECT_FALSE(fs::exists(folder.dir.path() / "haus.dxf.ifcimport.tmp"));
    }
    {
        const fs::path nowhere = folder.dir.path() / "fehlt" / "haus.dxf";
        CIfcImporter importer;
        importer.setTemplatePath(folder.templateFile.string());
        EXPECT_FALSE(importer.run(folder.source.string(), nowhere.string()));
        EXPECT_EQ(importer.getMessage(), "File copy error (" + folder.templateFile.string() +
                                             " -> " + nowhere.string() + ")");
        EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    }

    // A file ending inside an entity is refused with the reader's message.
    writeIfcRunFile(folder.source, cutOff);
    CIfcImporter importer;
    importer.setTemplatePath(folder.templateFile.string());
    EXPECT_FALSE(importer.run(folder.source.string(), folder.target.string()));
    EXPECT_FALSE(importer.getMessage().empty());
    EXPECT_EQ(readIfcRunFile(folder.target), "earlier drawing");
}

TEST(IfcRun, ARunThatMakesNoWallKeepsWhatElseItConvertedAndSaysSo)
{
    // A storey whose one wall has neither axis nor body, and a room of 4000 x 3000.
    IfcRunFolder folder;
    writeIfcRunFile(
        folder.source,
        ifcRunProjectText(kIfcRunMillimetres,
                          "#10=IFCWALL('w',$,'Wand',$,$,$,$,$);\n"
                          "#11=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(#10),#6);\n"
                          "#12=IFCCARTESIANPOINT((0.,0.,0.));\n#13=IFCAXIS2PLACEMENT3D(#12,$,$);\n"
                          "#14=IFCLOCALPLACEMENT($,#13);\n#15=IFCCARTESIANPOINT((2000.,1500.));\n"
                          "#16=IFCAXIS2PLACEMENT2D(#15,$);\n"
                          "#17=IFCRECTANGLEPROFILEDEF(.AREA.,$,#16,4000.,3000.);\n"
                          "#18=IFCDIRECTION((0.,0.,1.));\n"
                          "#19=IFCEXTRUDEDAREASOLID(#17,#13,#18,2500.);\n"
                          "#20=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#19));\n"
                          "#21=IFCPRODUCTDEFINITIONSHAPE($,$,(#20));\n"
                          "#22=IFCSPACE('r',$,'0.01','Wohnen',$,#14,#21,'Wohnen',.ELEMENT.,"
                          ".INTERNAL.,$);\n#23=IFCRELAGGREGATES('a',$,$,$,#6,(#22));\n"));
    CIfcImporter importer;
    importer.setTemplatePath(folder.templateFile.string());
    ASSERT_TRUE(importer.run(folder.source.string(), folder.target.string()))
        << importer.getMessage();
    EXPECT_TRUE(importer.madeNoWall());
    // (The room-data mapping, which no one answers here, adds its word between the two.)
    const std::string message = importer.getMessage();
    EXPECT_EQ(message.rfind("Keinerlei Wände konnten importiert werden. Import abgebrochen.\n", 0),
              0u)
        << message;
    EXPECT_NE(message.find("\nEs wurde keine Wand importiert. Die Zeichnung enthält nur, was "
                           "sonst aus der IFC-Datei übernommen wurde.\n1 "
                           "IFCWALL/IFCWALLSTANDARDCASE-Instanzen wurden nicht importiert."),
              std::string::npos)
        << message;
    // The drawing holds the room and its storey.
    auto drawing = host::dxf::readDxfFile(folder.target);
    ASSERT_TRUE(drawing) << drawing.error().message;
    int rooms = 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> space((*drawing)->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        EXPECT_FALSE(AecDbWall().open(id));
        if (tvxDbContourArea area; area.open(id) && area.getType() == tvxDbContourArea::kRoom) {
            ++rooms;
            EXPECT_NEAR(area.flaeche().getArea(true), 4000.0 * 3000.0, 1e-3);
        }
    }
    EXPECT_EQ(rooms, 1);
    EXPECT_EQ(tvxGeschossManager::instance().getAll(drawing->get()).size(), 1u);
}

TEST(IfcRun, TargetAndLogNameFollowTheSource)
{
    EXPECT_EQ(CIfcImporter::targetOfSource("/daten/haus.ifc"), "/daten/haus.dxf");
    EXPECT_EQ(CIfcImporter::targetOfSource("/daten/haus"), "/daten/haus.dxf");
    EXPECT_EQ(CIfcImporter::targetOfSource(""), "");

    IfcRunFolder folder;
    const fs::path odd = folder.dir.path() / "a=b%c;d.ifc";
    writeIfcRunFile(odd, ifcRunProjectText(kIfcRunMillimetres));
    CIfcImporter importer;
    importer.setTemplatePath(folder.templateFile.string());
    ASSERT_TRUE(importer.run(odd.string(), "")) << importer.getMessage();
    ASSERT_FALSE(importer.logLines().empty());
    EXPECT_EQ(importer.logLines().front(), "Start: Starte Logging für Import von a_b_c_d.ifc");
    EXPECT_EQ(importer.logLines().back(), "|||||||||||||");
    EXPECT_TRUE(fs::exists(folder.dir.path() / "a=b%c;d.dxf"));
}

TEST(IfcRun, EveryCorpusFileGivesItsStoreysOrSaysThatNothingCameIn)
{
    if (!fs::is_directory(test::ifcCorpusFolder()))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    // A file of which nothing is made gives no drawing; the others give their storeys.
    const auto& expected = test::ifcCorpusStoreyElevations();
    IfcRunFolder folder;
    int files = 0;
    for (const fs::path& path : test::ifcCorpusFiles()) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        ASSERT_EQ(expected.count(name), 1u);
        const std::vector<double>& elevations = expected.at(name);
        ++files;
        // Read in place; the drawing goes to the test's own folder.
        const fs::path target = folder.dir.path() / fs::path(name).replace_extension("dxf");
        CIfcImporter importer;
        importer.setTemplatePath(folder.templateFile.string());
        const bool done = importer.run(path.string(), target.string());
        if (!done) {
            EXPECT_EQ(importer.objectsMade(), 0);
            EXPECT_NE(importer.getMessage().find("Aus der IFC-Datei wurde nichts importiert."),
                      std::string::npos)
                << importer.getMessage();
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(elevations.empty());
            continue;
        }
        if (importer.madeNoWall()) {
            // Not one of its walls could be made (project0-openings.ifc): the drawing keeps
            // what else was converted, and the message says that no wall came in.
            EXPECT_EQ(importer.getMessage().rfind("Keinerlei Wände konnten importiert werden. "
                                                  "Import abgebrochen.\nEs wurde keine Wand "
                                                  "importiert.",
                                                  0),
                      0u)
                << importer.getMessage();
            EXPECT_TRUE(fs::exists(target));
        }
        if (elevations.empty())
            continue;
        auto drawing = host::dxf::readDxfFile(target);
        ASSERT_TRUE(drawing) << drawing.error().message;
        std::vector<tvxGeschossRecord> records =
            tvxGeschossManager::instance().getAll(drawing->get());
        std::sort(records.begin(), records.end(),
                  [](const auto& a, const auto& b) { return a.elevation < b.elevation; });
        ASSERT_EQ(records.size(), elevations.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].elevation, elevations[i]) << i;
            EXPECT_GT(records[i].height, 0.0) << i;
            // The lower storey reaches up to the upper one.
            if (i + 1 < records.size()) {
                EXPECT_EQ(records[i].elevation + records[i].height, records[i + 1].elevation);
            }
        }
        // Numbered and keyed by height from the ground floor, the storey the level 0 lies in:
        // "KG" below, "OG1" … above.
        const auto ground = std::find_if(records.begin(), records.end(), [](const auto& r) {
            return r.elevation <= 0.0 && r.elevation + r.height > 0.0;
        });
        ASSERT_NE(ground, records.end());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const int number = static_cast<int>(i) - static_cast<int>(ground - records.begin());
            const std::string key = number == 0    ? std::string("EG")
                                    : number > 0   ? "OG" + std::to_string(number)
                                    : number == -1 ? std::string("KG")
                                                   : "KG" + std::to_string(-number);
            EXPECT_EQ(records[i].number, number) << i;
            EXPECT_EQ(records[i].layerKey.str(), key) << i;
            EXPECT_FALSE(records[i].designation.IsEmpty()) << i;
        }
        // Its walls of 3000 close the storey at 0 where its upper storey begins.
        if (name == "tested_sample_project.ifc") {
            EXPECT_EQ(records.back().elevation + records.back().height, 3000.0);
        }
        EXPECT_EQ(TARVEXVARS(drawing->get()).getDouble("ERDGESCHOSSHOEHE", 0), ground->elevation);
    }
    EXPECT_EQ(files, 11);
}

} // namespace
} // namespace housedesk::ifc
