// The scheme tools' XML export of a drawing: lines and polylines with their points, hashes and
// media, block references with their block files, insertion bases, families and connection
// points, label blocks left out, unknown blocks written out, and the XML a standard parser reads.
#include "plantools/SchemeGenerator/CSgXmlExport.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PointKey.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using host::geom::Point3d;
namespace fs = std::filesystem;

// Each test builds a small drawing in the database it gets from the base fixture and, below a
// folder of its own, a tree of real DXF block files. The exporter under test then turns the
// drawing into a node tree, matching block names against those files. The helpers fix what the
// tests rely on: the folders are added in a set order, a block is defined once per name, and a
// missing leaf reads as a text that can be compared. Base set-up runs first and base tear-down
// last, around the life of the folder tree.
class CSgXmlExportTest : public SchemeStoreFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        // The test's own name ends the path, so tests of this fixture do not find each other's
        // files.
        m_root = fs::temp_directory_path() /
                 ("tvx-xml-export-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that broke off before TearDown may have left files here, and a stray DXF would
        // change which folder a block is found in.
        fs::remove_all(m_root);
        writeBlockFile(m_root / "Symbols" / "WT.dxf", {0, 0, 0});
        writeBlockFile(m_root / "Labels" / "Stempel.dxf", {0, 0, 0});
        // Of the four files this one alone has its base off the origin, which is what later tells
        // an exported InsBase from an omitted one.
        writeBlockFile(m_root / "Data" / "Fittings" / "FIT_X.dxf", {5, 0, 0});
        writeBlockFile(m_root / "Data" / "Fittings" / "FIT_Y.dxf", {0, 0, 0});
    }
    void TearDown() override
    {
        // Symbolic links below the root are removed as links; their targets are not followed.
        fs::remove_all(m_root);
        SchemeStoreFixture::TearDown();
    }
    // The ASSERT needs a function returning void. When it fails it leaves just this helper: the
    // test is marked failed but the caller runs on.
    static void writeBlockFile(const fs::path& path, const Point3d& base)
    {
        fs::create_directories(path.parent_path());
        host::db::Database file;
        file.setInsbase(base);
        (void)file.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
        ASSERT_TRUE(host::dxf::writeDxfFile(file, path).ok());
    }
    // Places a reference and hangs one attribute on it per tag and point. The points are drawing
    // coordinates, not offsets from the insertion: WT at 100,0,0 with VL given as 110,0,0 is
    // expected back as 110,0,0.
    host::db::ObjectId insert(const char* name, const Point3d& at,
                              std::vector<std::pair<const char*, Point3d>> points = {},
                              const std::string& layer = "0")
    {
        host::db::ObjectId block = db().findBlock(name);
        // Only the first insert of a name defines the block, with a single line in it. A second
        // insert refers to the same definition, so the file written for it is expected to hold
        // exactly one entity.
        if (block.isNull()) {
            std::vector<std::unique_ptr<host::db::Entity>> parts;
            parts.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
            block = defineBlock(name, std::move(parts));
        }
        const host::db::ObjectId id =
            add(std::make_unique<host::db::BlockReference>(at, block), layer);
        host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, point] : points)
            (void)ref->appendAttribute(std::make_unique<host::db::Attribute>(point, "", tag));
        return id;
    }
    // The exporter with the folders as the facade adds them: symbols, fittings, labels.
    std::unique_ptr<basekit::CNode> exportDrawing(CSgXmlExport& exporter)
    {
        exporter.setStandardDataFolder(CString((m_root / "Data").string()));
        exporter.setProgramFolder(CString(m_root.string()));
        exporter.setDataFolder(CString((m_root / "Data").string()));
        exporter.addFolder(CString((m_root / "Symbols").string()));
        exporter.addFolder(CString((m_root / "Data" / "Fittings").string()));
        exporter.addFolder(CString((m_root / "Labels").string()));
        return exporter.createDatabaseNode("H");
    }
    static std::string leaf(const basekit::CNode& node, const char* name)
    {
        const basekit::CLeaf* found = node.GetLeaf(name);
        return found ? found->value() : std::string("<none>");
    }
    // Builds the expected text of an end point: its coordinates, a colon, and the point's hash in
    // decimal. The hash comes from the connection engine's own function, so the tests require
    // agreement with that key, not a fixed number. Ten digits and the terminator fit the 16
    // characters.
    static std::string pointText(const Point3d& p)
    {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%u", static_cast<unsigned>(hashPointKey(p)));
        return std::string(ToString(p).str()) + ":" + hash;
    }

    fs::path m_root;
};

TEST_F(CSgXmlExportTest, TheModelSpaceBecomesTheTreeOfTheSchemeTools)
{
    const std::string flowLayer = "EG_1_H_GR_ZEICHNEN_VL";
    // This layer is the counterpart to flowLayer: entities on it are expected without a MeKey
    // leaf, while those on flowLayer carry VL.
    const std::string noMedium = "EG_1_H_GR_SYMBOLE_$OHNE$";
    insert("WT", {100, 0, 0}, {{"VL", {110, 0, 0}}, {"RLA", {120, 0, 0}}}, noMedium);
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)), flowLayer);
    add(std::make_unique<host::db::Line>(Point3d(0, 5, 0), Point3d(10, 5, 0)), noMedium);
    insert("Stempel", {0, 0, 0});
    insert("FIT_X", {1000, 0, 0}, {}, flowLayer);
    insert("FIT_Y", {2000, 0, 0}, {}, flowLayer);
    // No folder given to the exporter has a file of this name. Two inserts of it show that the
    // export list counts inserts, not block names.
    insert("UNBEKANNT", {3000, 0, 0});
    insert("UNBEKANNT", {4000, 0, 0});
    auto polyline = std::make_unique<host::db::LwPolyline>();
    // The 0.5 is given for the first vertex only and must reappear behind that vertex alone in the
    // Points leaf.
    polyline->addVertexAt(0, {0, 0}, 0.5);
    polyline->addVertexAt(1, {100, 0});
    polyline->addVertexAt(2, {100, 100});
    add(std::move(polyline), flowLayer);
    auto single = std::make_unique<host::db::LwPolyline>();
    single->addVertexAt(0, {7, 7});
    add(std::move(single));

    CSgXmlExport exporter(&db());
    // The export folder is searched as well: a file an earlier run left there would count.
    fs::remove(fs::path(exporter.exportFolder().str()) / "UNBEKANNT.dxf");
    const std::unique_ptr<basekit::CNode> tree = exportDrawing(exporter);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetName(), "Database");
    EXPECT_EQ(leaf(*tree, "TradeKey"), "H");
    const basekit::CNode* entities =
        tree->GetChild("ModelSpace") ? tree->GetChild("ModelSpace")->GetChild("Entities") : nullptr;
    ASSERT_NE(entities, nullptr);
    // Lines and polylines in front (each put before the ones met earlier), the inserts behind
    // in drawing order; the label block and the one-vertex polyline left out.
    std::string names;
    for (int i = 0; i < entities->GetChildCount(); ++i)
        names += entities->GetChild(i)->GetName().str() + " " +
                 leaf(*entities->GetChild(i), "BlockName") + ";";
    EXPECT_EQ(names, "LWPOLYLINE <none>;LINE <none>;LINE <none>;INSERT WT;INSERT FIT_X;"
                     "INSERT FIT_Y;INSERT UNBEKANNT;INSERT UNBEKANNT;");

    // The first three indices run against drawing order: 0 is the polyline added last, 1 the line
    // at y = 5, 2 the line drawn first.
    const basekit::CNode& pl = *entities->GetChild(0);
    EXPECT_EQ(leaf(pl, "NumVerts"), "3");
    // Vertices are separated by colons, and within each the coordinates and the value given with
    // the vertex by a semicolon: "0,0,0;0.5" is the first.
    EXPECT_EQ(leaf(pl, "Points"), "0,0,0;0.5:100,0,0;0:100,100,0;0");
    EXPECT_EQ(leaf(pl, "Sp"), pointText({0, 0, 0}));
    EXPECT_EQ(leaf(pl, "Ep"), pointText({100, 100, 0}));
    EXPECT_EQ(leaf(pl, "MeKey"), "VL");
    const basekit::CNode& onNoMedium = *entities->GetChild(1);
    EXPECT_EQ(leaf(onNoMedium, "Sp"), pointText({0, 5, 0}));
    EXPECT_EQ(leaf(onNoMedium, "MeKey"), "<none>");
    const basekit::CNode& flow = *entities->GetChild(2);
    EXPECT_EQ(leaf(flow, "Sp"), pointText({0, 0, 0}));
    EXPECT_EQ(leaf(flow, "Ep"), pointText({1000, 0, 0}));
    EXPECT_EQ(leaf(flow, "MeKey"), "VL");

    const basekit::CNode& wt = *entities->GetChild(3);
    EXPECT_EQ(leaf(wt, "Position"), "100,0,0");
    EXPECT_EQ(leaf(wt, "Normal"), "0,0,1");
    EXPECT_EQ(leaf(wt, "Rotation"), "0");
    EXPECT_EQ(leaf(wt, "ScaleFactors"), "1,1,1");
    EXPECT_EQ(fs::path(leaf(wt, "BlockFile")), m_root / "Symbols" / "WT.dxf");
    EXPECT_TRUE(wt.GetLeaf("BlockFile")->GetFlag());
    EXPECT_EQ(leaf(wt, "InsBase"), "<none>");
    EXPECT_EQ(leaf(wt, "MeKey"), "<none>");
    // The family: the scheme tools' folder and the symbols' folder below the program folder.
    EXPECT_EQ(leaf(wt, "FamilyDir"), (exporter.schemeToolsFolder() + "Symbols/").str());
    const basekit::CNode* attributes = wt.GetChild("Attributes");
    ASSERT_NE(attributes, nullptr);
    ASSERT_EQ(attributes->GetChildCount(), 2);
    // The expected PipeType is asked from the engine, so the test holds whatever number the engine
    // assigns to VL.
    CConnEngine& engine = *CConnEngine::getInstance();
    EXPECT_EQ(leaf(*attributes->GetChild(0), "Tag"), "VL");
    EXPECT_EQ(leaf(*attributes->GetChild(0), "Pos"), pointText({110, 0, 0}));
    EXPECT_EQ(leaf(*attributes->GetChild(0), "PipeType"),
              std::to_string(engine.getAttributeMedium("VL", "")));
    EXPECT_EQ(leaf(*attributes->GetChild(0), "ConnCircle"), "<none>");
    EXPECT_EQ(leaf(*attributes->GetChild(1), "Tag"), "RLA");
    EXPECT_EQ(leaf(*attributes->GetChild(1), "ConnCircle"), "1");

    // A fitting whose file has its base off the origin carries it, one at the origin does not.
    EXPECT_EQ(leaf(*entities->GetChild(4), "InsBase"), "5,0,0");
    // An insert takes its medium from the layer just as a line does; WT, on the other layer, has
    // none.
    EXPECT_EQ(leaf(*entities->GetChild(4), "MeKey"), "VL");
    EXPECT_EQ(leaf(*entities->GetChild(5), "InsBase"), "<none>");

    // The block no folder holds is named in the export folder and written there, once per
    // insert; the file reads back as the block.
    const basekit::CNode& unknown = *entities->GetChild(6);
    const fs::path exported = fs::path(exporter.exportFolder().str()) / "UNBEKANNT.dxf";
    EXPECT_EQ(fs::path(leaf(unknown, "BlockFile")), exported);
    EXPECT_EQ(leaf(unknown, "FamilyDir"), exporter.exportFolder().str());
    EXPECT_EQ(exporter.blocksToExport().size(), 2u);
    auto read = host::dxf::readBlockFile(exported);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(host::db::ObjectPtr<host::db::BlockTableRecord>((*read)->modelSpaceId())
                  ->entityIds()
                  .size(),
              1u);

    // The XML of the tree, read by a standard parser: every node and its name.
    CString xml;
    ASSERT_TRUE(TreeItems::WriteToXml(tree.get(), xml));
    const fs::path file = m_root / "catalogue.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the parser opens it.
    std::ofstream(file) << xml.str();
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "print(sum(1 for n in r.iter('node') if n.get('name') == 'INSERT'), "
        "sum(1 for n in r.iter('node') if n.get('name') == 'Attr'))\" " +
        file.string() + " > " + (m_root / "parsed.txt").string();
    // Malformed XML makes the parser raise an exception, which ends python3 with a non-zero status
    // and stops the test here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream parsed(m_root / "parsed.txt");
    std::string line;
    std::getline(parsed, line);
    // Five INSERT nodes are WT, the two fittings and UNBEKANNT twice; the two Attr nodes are the
    // attributes of WT.
    EXPECT_EQ(line, "5 2");
}

// The blocks go into the user's own temporary folder: a link planted in the shared one under
// their fixed names, or in place of the user's folder itself, leads nowhere.
TEST_F(CSgXmlExportTest, ExportedBlocksNeverFollowAPlantedLink)
{
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because the variable is changed below. The pointer itself then serves
    // only to tell a variable that was unset from one that was empty, so that restore can unset it
    // again.
    const std::string before = saved ? saved : "";
    const auto restore = [&] {
        if (saved)
            ::setenv("TMPDIR", before.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    };
    const std::string edition = CLocalizer::GetEditionName().str();
    const fs::path shared = m_root / "tmp";
    const fs::path sharedFolder = shared / edition / "Scheme Generator" / "Exported Blocks";
    // The user's folder carries the numeric user id and sits between the temporary folder and the
    // edition, where sharedFolder has no such level.
    const fs::path own =
        shared / ("tarvex-" + std::to_string(::getuid())) / edition / "Scheme Generator";
    fs::create_directories(sharedFolder);
    fs::create_directories(own / "Exported Blocks");
    // Replaces the mode left by create_directories with access for the owner alone.
    fs::permissions(shared / ("tarvex-" + std::to_string(::getuid())), fs::perms::owner_all);
    // Neither link target exists. Writing through a link would create the target, which the
    // existence checks at the end would notice.
    fs::create_symlink(m_root / "victim-shared.dxf", sharedFolder / "UNBEKANNT.dxf");
    fs::create_symlink(m_root / "victim-own.dxf", own / "Exported Blocks" / "UNBEKANNT.dxf");
    insert("UNBEKANNT", {3000, 0, 0});
    ::setenv("TMPDIR", shared.c_str(), 1);
    {
        CSgXmlExport exporter(&db());
        ASSERT_TRUE(exportDrawing(exporter));
        // Paths compare element by element, so the empty last part matters: it stands for the
        // trailing separator of the export folder.
        EXPECT_EQ(fs::path(exporter.exportFolder().str()), own / "Exported Blocks" / "");
        const fs::path written = own / "Exported Blocks" / "UNBEKANNT.dxf";
        // symlink_status looks at the entry itself, so this holds only if the link has been
        // replaced by a real file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
        EXPECT_TRUE(host::dxf::readBlockFile(written));
    }
    // The user's folder itself a link to a folder someone else chose: nothing is written.
    const fs::path other = m_root / "tmp2";
    fs::create_directories(other);
    fs::create_directories(m_root / "elsewhere");
    fs::create_symlink(m_root / "elsewhere", other / ("tarvex-" + std::to_string(::getuid())));
    ::setenv("TMPDIR", other.c_str(), 1);
    {
        CSgXmlExport exporter(&db());
        // The tree is still built when the block cannot be written; the failure shows in the
        // result of exportBlock.
        ASSERT_TRUE(exportDrawing(exporter));
        EXPECT_FALSE(exporter.exportBlock(exporter.blocksToExport().at(0)));
    }
    restore();
    EXPECT_FALSE(fs::exists(m_root / "victim-shared.dxf"));
    EXPECT_FALSE(fs::exists(m_root / "victim-own.dxf"));
    EXPECT_TRUE(fs::is_empty(m_root / "elsewhere"));
}

// The result is the index of the folder in the order of addFolder, or -1. WT lies in both folders
// and the first one wins.
TEST_F(CSgXmlExportTest, FoldersAreSearchedInOrderAndTheFindIsKept)
{
    writeBlockFile(m_root / "Second" / "WT.dxf", {0, 0, 0});
    writeBlockFile(m_root / "Second" / "NUR2.dxf", {0, 0, 0});
    CSgXmlExport exporter(&db());
    exporter.addFolder(CString((m_root / "Symbols").string()));
    exporter.addFolder(CString((m_root / "Second").string()));
    EXPECT_EQ(exporter.findBlockFolder("WT"), 0);
    EXPECT_EQ(exporter.findBlockFolder("NUR2"), 1);
    EXPECT_EQ(exporter.findBlockFolder("FEHLT"), -1);
    // A found folder is kept for the name; a missing one is asked again.
    fs::remove(m_root / "Symbols" / "WT.dxf");
    // A fresh search would now give 1, since Second still holds a WT.dxf; the 0 shows that the
    // earlier find is reused.
    EXPECT_EQ(exporter.findBlockFolder("WT"), 0);
    writeBlockFile(m_root / "Second" / "FEHLT.dxf", {0, 0, 0});
    // The earlier -1 was not kept, so a file that appears later is found by the same exporter.
    EXPECT_EQ(exporter.findBlockFolder("FEHLT"), 1);
}

} // namespace
