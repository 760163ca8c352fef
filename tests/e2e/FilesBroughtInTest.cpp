// What a drawing, block or slide file brings in stays whole, as a new user meets it in cadhost:
// a block file that references a block of its own name is inserted (by INSERT and from the
// symbol page) with all it holds and without a block inserting itself; a value that is no
// finite number leaves out only its vertex, face or line, named; M x N meshes of a block file
// are inserted, copied and exploded into their faces; contour areas and a pre-wall's body layer
// keep their transparency in the saved file; a malformed slide shows no picture, and a slide's
// script is left out of a dialog's picture.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/PythonChecker.h"
#include "tests/support/SpoiltKinds.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/PolygonMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// A block file SELF.dxf: a line from 0,0 to 100,0 and a reference at 50,50 to its own block
// "SELF", a circle of radius 10 about its base point.
void writeSelfFile(const fs::path& path)
{
    host::db::Database db;
    ObjectId self;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        self = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SELF"));
        ObjectPtr<host::db::BlockTableRecord> block(self, OpenMode::ForWrite);
        ASSERT_TRUE(block->appendEntity(std::make_unique<host::db::Circle>(
            Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 10.0)));
    }
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0))));
    ASSERT_TRUE(db.appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(50, 50, 0), self)));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path));
}

// DXF text of a file holding only the entities given, as other programs write it.
std::string entitiesFile(const std::string& entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// A block file BAD.dxf: a line from 0,0 to 20,0, and one whose start's x is no number.
void writeBadLineFile(const fs::path& path)
{
    std::ofstream(path) << entitiesFile("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n20\n21\n0\n"
                                        "0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n20\n21\n5\n");
}

// The names of the entities of a block, in order.
std::vector<std::string> blockKindsOf(const host::db::Database& db, const std::string& block)
{
    std::vector<std::string> out;
    ObjectPtr<host::db::BlockTableRecord> record(db.findBlock(block));
    if (!record)
        return out;
    for (ObjectId id : record->entityIds())
        if (ObjectPtr<host::db::Entity> e(id); e)
            out.push_back(e->dxfName());
    return out;
}

// The block references of model space by block name.
std::map<std::string, const host::db::BlockReference*> referencesIn(const host::db::Database& db)
{
    std::map<std::string, const host::db::BlockReference*> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (const auto* ref = host::db::cast<host::db::BlockReference>(id.object()))
            out[ref->blockName()] = ref;
    return out;
}

// The inserted SELF holds its line and, through the file's own SELF kept as "SELF$2", its circle:
// placed at 1000,0, the circle's centre is 1000 + 50, 0 + 50, and no block inserts itself.
void expectSelfWhole(const host::db::Database& db)
{
    EXPECT_EQ(blockKindsOf(db, "SELF"), (std::vector<std::string>{"LINE", "INSERT"}));
    EXPECT_EQ(blockKindsOf(db, "SELF$2"), std::vector<std::string>{"CIRCLE"});
    const auto refs = referencesIn(db);
    ASSERT_TRUE(refs.count("SELF"));
    const host::db::BlockReference& placed = *refs.at("SELF");
    EXPECT_TRUE(placed.position().isEqualTo(Point3d(1000, 0, 0)));
    ObjectPtr<host::db::BlockTableRecord> self(db.findBlock("SELF"));
    ASSERT_TRUE(self);
    const auto* line = host::db::cast<host::db::Line>(self->entityIds()[0].object());
    const auto* nested = host::db::cast<host::db::BlockReference>(self->entityIds()[1].object());
    ASSERT_TRUE(line && nested);
    EXPECT_EQ(nested->blockName(), "SELF$2");
    EXPECT_TRUE(line->end().transformedBy(placed.blockTransform()).isEqualTo({1100, 0, 0}));
    ObjectPtr<host::db::BlockTableRecord> inner(nested->blockTableRecord());
    const auto* circle = host::db::cast<host::db::Circle>(inner->entityIds()[0].object());
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->center()
                    .transformedBy(placed.blockTransform() * nested->blockTransform())
                    .isEqualTo({1050, 50, 0}));
    EXPECT_DOUBLE_EQ(circle->radius(), 10.0);
}

// What a small Python snippet with ezdxf prints of the drawing.
std::string ezdxfSays(const std::string& code, const fs::path& drawing)
{
    const tvxtest::PythonRun run = tvxtest::runPythonSnippet(
        "import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n" + code, {drawing.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

} // namespace

// SELF.dxf inserted at 1000,0 by INSERT: its own block "SELF" is kept as "SELF$2" and said; the
// line and the circle are both there, MSLIDE takes the drawing and the checker passes it. BAD.dxf,
// whose second line's x is no number, comes in with its good line, the other named.
TEST(FilesBroughtIn, InsertKeepsABlockFileNamedLikeItsOwnBlockWholeAndNamesABadLine)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    writeSelfFile(folder / "SELF.dxf");
    writeBadLineFile(folder / "BAD.dxf");
    const fs::path out = folder / "eingefuegt.dxf";
    const fs::path slide = folder / "eingefuegt.svg";
    const std::string script = "INSERT\n" + (folder / "SELF.dxf").string() + "\n1000,0\n1\n1\n0\n" +
                               "INSERT\n" + (folder / "BAD.dxf").string() + "\n2000,0\n1\n1\n0\n" +
                               "ZOOM\nE\nMSLIDE\n" + slide.string() + "\n";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Block \"SELF\" was copied as block \"SELF$2\": the name \"SELF\" is "
                            "that of the block it goes into."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("Reading BAD.dxf needed 1 repair(s):")) << run.transcript;
    EXPECT_TRUE(run.hasLine("LINE has 1 value that is no finite number; it is left out"))
        << run.transcript;
    // The slide shows the circle: the block no longer expands without end.
    ASSERT_TRUE(fs::exists(slide));
    EXPECT_NE(readText(slide).find("<circle"), std::string::npos);
    checkDrawingAndPicture(out, "eingefuegt.png");

    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    expectSelfWhole(*db);
    EXPECT_EQ(blockKindsOf(*db, "BAD"), std::vector<std::string>{"LINE"});
    // Another reader sees the same: SELF$2's circle at 1050,50 in the world.
    EXPECT_EQ(ezdxfSays("r = [e for e in d.modelspace() if e.dxftype() == 'INSERT' and "
                        "e.dxf.name == 'SELF'][0]\n"
                        "for e in r.virtual_entities():\n"
                        "    if e.dxftype() == 'INSERT':\n"
                        "        for c in e.virtual_entities():\n"
                        "            print(c.dxftype(), round(c.dxf.center.x), "
                        "round(c.dxf.center.y), c.dxf.radius)\n",
                        out),
              "CIRCLE 1050 50 10.0\n");
}

// The same files as symbols of a symbol file of the installation, placed from the symbol page:
// SELF keeps its line and circle, its own block kept as "SELF$2" and said; BAD's bad line named.
TEST(FilesBroughtIn, TheSymbolPageKeepsASymbolFileNamedLikeItsOwnBlockWhole)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path symbols = folder / "symbole";
    fs::create_directories(symbols);
    writeSelfFile(symbols / "SELF.dxf");
    writeBadLineFile(symbols / "BAD.dxf");
    // The symbol files are installation data: a copy of the stage gets one more.
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    std::ofstream(stage / "Data/planlib/Eigene.sym")
        << "<Eigene>\n"
           "\t<Symbol>\n\t\tSymbolName=SELF\n\t\tDisplayName=Eigener Block\n\t\tSymbolsDir="
        << symbols.string()
        << "\n\t\tBlockName=SELF\n\t\tUseSymbolFactor=0\n\t\tAskRotation=0\n\t</Symbol>\n"
           "\t<Symbol>\n\t\tSymbolName=BAD\n\t\tDisplayName=Kaputt\n\t\tSymbolsDir="
        << symbols.string()
        << "\n\t\tBlockName=BAD\n\t\tUseSymbolFactor=0\n\t\tAskRotation=0\n\t</Symbol>\n"
           "</Eigene>\n";
    const fs::path out = folder / "symbole.dxf";
    const fs::path slide = folder / "symbole.svg";
    // Each symbol placed once: the page places again until Enter.
    const std::string script = "#desktop DlgSymbols | Symbol=SELF | Einfügen\n1000,0\n\n"
                               "#desktop DlgSymbols | Symbol=BAD | Einfügen\n2000,0\n\n"
                               "ZOOM\nE\nMSLIDE\n" +
                               slide.string() + "\n";
    const CadhostResult run = runCadhostFreshAt(stage / fs::path(TVX_CADHOST).filename(), folder,
                                                home, script, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("SELF.dxf': ihr Block 'SELF' heißt wie der Block, den sie anlegt, und "
                            "wird als Block 'SELF$2' übernommen."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("BAD.dxf' brauchte 1 Reparatur(en):")) << run.transcript;
    EXPECT_TRUE(run.hasLine("LINE has 1 value that is no finite number; it is left out"))
        << run.transcript;
    ASSERT_TRUE(fs::exists(slide));
    EXPECT_NE(readText(slide).find("<circle"), std::string::npos);
    checkDrawingAndPicture(out, "symbole.png");
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    expectSelfWhole(*db);
    EXPECT_EQ(blockKindsOf(*db, "BAD"), std::vector<std::string>{"LINE"});
    ASSERT_TRUE(referencesIn(*db).count("BAD"));
    EXPECT_TRUE(referencesIn(*db).at("BAD")->position().isEqualTo({2000, 0, 0}));
}

// A polyline of 1000 vertices whose 500th x is no number, opened and saved: 999 vertices, the bad
// one named by its number; the vertices either side of it are joined.
TEST(FilesBroughtIn, OneBadVertexOfAThousandIsLeftOutAlone)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    std::string polyline = "0\nLWPOLYLINE\n8\n0\n90\n1000\n70\n0\n";
    for (int i = 1; i <= 1000; ++i)
        polyline += "10\n" + (i == 500 ? std::string("nan") : std::to_string(i * 10)) + "\n20\n" +
                    std::to_string(i % 2 * 100) + "\n";
    const fs::path in = folder / "linienzug.dxf";
    std::ofstream(in) << entitiesFile(polyline);
    const fs::path out = folder / "linienzug-neu.dxf";
    const CadhostResult run =
        runCadhostFresh(folder, home.path(), "ZOOM\nE\n", {"-i", in.string(), "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("LWPOLYLINE has 1 vertex with a value that is no finite number "
                            "(vertex 500); it is left out, the other vertices are kept"))
        << run.transcript;
    checkDrawingAndPicture(out, "linienzug-neu.png");
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    ASSERT_EQ(space->entityIds().size(), 1u);
    const auto* kept = host::db::cast<host::db::LwPolyline>(space->entityIds()[0].object());
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->numVerts(), 999u);
    EXPECT_EQ(kept->getPoint2dAt(498), host::geom::Point2d(4990, 100));
    EXPECT_EQ(kept->getPoint2dAt(499), host::geom::Point2d(5010, 100));
    EXPECT_EQ(ezdxfSays("p = d.modelspace().query('LWPOLYLINE')[0]\n"
                        "print(len(p), p[498][:2], p[499][:2])\n",
                        out),
              "999 (4990.0, 100.0) (5010.0, 100.0)\n");
}

// A polyface mesh of the faces A-B-C and C-D-A (A 0,0, B 10,0, C 10,10, D 0,10) with B's x no
// number: B goes with A-B-C; C-D-A remains as the face 2-3-1 over A, C and D, which the checker
// and another reader list.
TEST(FilesBroughtIn, APolyfaceVertexGoesWithItsFaceTheRestRenumbered)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    const auto vertex = [](const std::string& x, const std::string& y) {
        return "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n10\n" + x +
               "\n20\n" + y + "\n30\n0\n70\n192\n";
    };
    const auto face = [](int a, int b, int c) {
        return "0\nVERTEX\n8\n0\n100\nAcDbFaceRecord\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" +
               std::to_string(a) + "\n72\n" + std::to_string(b) + "\n73\n" + std::to_string(c) +
               "\n";
    };
    const fs::path in = folder / "netz.dxf";
    std::ofstream(in) << entitiesFile(
        "0\nPOLYLINE\n8\n0\n100\nAcDbPolyFaceMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n71\n4\n72\n2"
        "\n" +
        vertex("0", "0") + vertex("nan", "0") + vertex("10", "10") + vertex("0", "10") +
        face(1, 2, 3) + face(3, 4, 1) + "0\nSEQEND\n8\n0\n");
    const fs::path out = folder / "netz-neu.dxf";
    const CadhostResult run =
        runCadhostFresh(folder, home.path(), "ZOOM\nE\n", {"-i", in.string(), "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("VERTEX has 1 value that is no finite number; it is left out"))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("a face record uses vertex 2, which is left out; the face is left out "
                            "with it"))
        << run.transcript;
    checkDrawingAndPicture(out, "netz-neu.png");
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    const auto* mesh = host::db::cast<host::db::PolyFaceMesh>(space->entityIds()[0].object());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexPositions(), (std::vector<Point3d>{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    EXPECT_EQ(mesh->faces(), (std::vector<std::array<std::int16_t, 4>>{{2, 3, 1, 0}}));
    // Another reader lists the one face by its corners C, D, A.
    EXPECT_EQ(ezdxfSays("m = d.modelspace().query('POLYLINE')[0]\n"
                        "for f in m.faces():\n"
                        "    print([tuple(round(c) for c in v.dxf.location) for v in f[:-1]])\n",
                        out),
              "[(10, 10, 0), (0, 10, 0), (0, 0, 0)]\n");
}

// A block file holding a 3 x 3 polygon mesh (vertex i, j at 100 j, 100 i, 10 i j) inserted at
// 1000,0, exploded into the mesh, the mesh copied 500 up, and both exploded: eight 3D faces at
// the hand-computed corners.
TEST(FilesBroughtIn, AMeshOfABlockFileIsInsertedCopiedAndExplodedIntoItsFaces)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    const auto grid = [](int i, int j) { return Point3d(100.0 * j, 100.0 * i, 10.0 * i * j); };
    {
        host::db::Database db;
        auto mesh = std::make_unique<host::db::PolygonMesh>();
        ASSERT_TRUE(mesh->setSize(3, 3));
        const ObjectId id = *db.appendToModelSpace(std::move(mesh));
        ObjectPtr<host::db::PolygonMesh> made(id, OpenMode::ForWrite);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_TRUE(made->appendVertex(grid(i, j)));
        made.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(db, folder / "NETZ.dxf"));
    }
    const fs::path inserted = folder / "netz-eingefuegt.dxf";
    const fs::path copied = folder / "netz-kopiert.dxf";
    const fs::path out = folder / "netz-zerlegt.dxf";
    const std::string script = "INSERT\n" + (folder / "NETZ.dxf").string() +
                               "\n1000,0\n1\n1\n0\n#save " + inserted.string() +
                               "\nEXPLODE\nL\n\nCOPY\nL\n\n0,0\n0,500\n\n#save " + copied.string() +
                               "\nEXPLODE\nALL\n\n";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("could not be exploded")) << run.transcript;
    EXPECT_FALSE(run.hasLine("Cannot copy")) << run.transcript;
    for (const fs::path& file : {inserted, copied, out})
        EXPECT_EQ(independentCheck(file), "") << file;

    // Inserted: the block holds the mesh as the file has it; another reader sees it so too.
    const auto first = readDrawing(inserted);
    ASSERT_TRUE(first);
    EXPECT_EQ(blockKindsOf(*first, "NETZ"), std::vector<std::string>{"POLYLINE"});
    EXPECT_EQ(ezdxfSays("m = d.blocks['NETZ'].query('POLYLINE')[0]\n"
                        "print(m.get_mode(), m.dxf.m_count, m.dxf.n_count, len(m.vertices))\n",
                        inserted),
              "AcDbPolygonMesh 3 3 9\n");
    // Exploded once and copied: two meshes, the copy 500 further up.
    const auto second = readDrawing(copied);
    ASSERT_TRUE(second);
    std::vector<Point3d> lastCorners;
    ObjectPtr<host::db::BlockTableRecord> meshes(second->modelSpaceId());
    for (ObjectId id : meshes->entityIds())
        if (const auto* mesh = host::db::cast<host::db::PolygonMesh>(id.object()))
            lastCorners.push_back(mesh->vertexPositions().back());
    EXPECT_EQ(lastCorners, (std::vector<Point3d>{{1200, 200, 40}, {1200, 700, 40}}));

    // Exploded: four faces each, between neighbouring rows and columns.
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<std::array<Point3d, 4>> faces;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        const auto* face = host::db::cast<host::db::Face>(id.object());
        ASSERT_TRUE(face) << host::db::cast<host::db::Entity>(id.object())->dxfName();
        faces.push_back(
            {face->vertexAt(0), face->vertexAt(1), face->vertexAt(2), face->vertexAt(3)});
    }
    std::vector<std::array<Point3d, 4>> expected;
    for (double up : {0.0, 500.0})
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                std::array<Point3d, 4> corners = {grid(i, j), grid(i, j + 1), grid(i + 1, j + 1),
                                                  grid(i + 1, j)};
                for (Point3d& p : corners)
                    p += host::geom::Vector3d(1000, up, 0);
                expected.push_back(corners);
            }
    EXPECT_EQ(faces, expected);
    EXPECT_TRUE(expected[3][2].isEqualTo({1200, 200, 40})) << "the far corner, by hand";
}

// Storey outline, room, shaft and roof as a user enters them: each contour area is drawn half
// transparent, alpha 127 (DXF 440: 0x0200007F), which another reader reads as 50.2 % clear.
TEST(FilesBroughtIn, ContourAreasAreDrawnHalfTransparent)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    const fs::path out = folder / "flaechen.dxf";
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "InputStoreyContour\n0,0\n16000,0\n16000,10000\n0,10000\nSchließen\n500,500\n"
        "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Küche | OK\n"
        "InputRoomRectangle\n0,0\n8000,6000\n4000,3000\n"
        "InputShaftRectangle\n14000,7000\n15000,8000\n"
        "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
        "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
        "#dialog CDlgContourPoint | Absolut=4000 | OK\n"
        "InputRoofContour\n8000,0\n16000,0\n16000,6000\n8000,6000,0\nSchließen\n";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    checkDrawingAndPicture(out, "flaechen.png");
    const auto db = readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<int> alphas;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (const auto* area = host::db::cast<host::db::LwPolyline>(id.object());
            area && !area->xData("TVX_GTEC_AREA").empty())
            alphas.push_back(area->transparencyAlpha().value_or(-1));
    EXPECT_EQ(alphas, (std::vector<int>{127, 127, 127, 127}));
    EXPECT_EQ(ezdxfSays("for e in d.modelspace().query('LWPOLYLINE'):\n"
                        "    if e.has_xdata('TVX_GTEC_AREA'):\n"
                        "        print(e.dxf.transparency, round(e.transparency, 3))\n",
                        out),
              "33554559 0.502\n33554559 0.502\n33554559 0.502\n33554559 0.502\n");
}

// A pre-wall's body layer keeps 20 percent of its colour (alpha 51 of 255, 80 % clear): in the
// saved file as the layer's transparency, which another reader reads, and through a second run
// that opens the drawing and saves it again.
TEST(FilesBroughtIn, TheWallBodyLayerKeepsItsTransparencyThroughASave)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable()) << "python3 with ezdxf is needed";
    TempFolder folder;
    const TempFolder home;
    const fs::path first = folder / "vorwand.dxf";
    const CadhostResult run = runCadhostFresh(
        folder, home.path(),
        "BP_InstallWall\n#dialog CVorwandDlg | Hoehe1=1500 | Hoehe2=1500 | Zeichnen\n0,0\n1000,0\n"
        "500,-500\n#dialog CVorwandDlg | Beenden\n",
        {"-o", first.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    const fs::path second = folder / "vorwand-wieder.dxf";
    const CadhostResult again = runCadhostFresh(folder, home.path(), "ZOOM\nE\n",
                                                {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(again.status, 0) << again.transcript << again.errors;
    for (const fs::path& file : {first, second}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(independentCheck(file), "");
        const auto db = readDrawing(file);
        ASSERT_TRUE(db);
        std::vector<int> bodies;
        ObjectPtr<host::db::SymbolTable> layers(db->layerTableId());
        for (ObjectId id : layers->recordIds())
            if (ObjectPtr<host::db::LayerTableRecord> layer(id);
                layer && layer->name().find("VWÄNDE") != std::string::npos)
                bodies.push_back(layer->transparencyAlpha().value_or(-1));
        EXPECT_EQ(bodies, std::vector<int>{51});
        EXPECT_EQ(ezdxfSays("for l in d.layers:\n"
                            "    if 'VWÄNDE' in l.dxf.name:\n"
                            "        print(l.get_xdata('AcCmTransparency'), round(l.transparency, "
                            "3))\n",
                            file),
                  "[DXFTag(1071, 33554483)] 0.8\n");
    }
}

// A drawing holding every kind the reader builds, each on a layer of its own with one value no
// number, opened and saved by cadhost: each is named, the least is left out, the rest kept.
TEST(FilesBroughtIn, EveryKindWithOneBadValueIsNamedAndTheRestKept)
{
    namespace sp = tvxtest::spoilt;
    TempFolder folder;
    const TempFolder home;
    host::db::Database db;
    const std::vector<sp::KindRow> rows = sp::kindRows();
    std::vector<host::db::Handle> handles;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string layer = "K" + std::to_string(k);
        ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        ASSERT_TRUE(layers->add(std::make_unique<host::db::LayerTableRecord>(layer)));
        layers.close();
        ObjectPtr<host::db::BlockTableRecord> space(
            rows[k].paperSpace ? db.paperSpaceId() : db.modelSpaceId(), OpenMode::ForWrite);
        const ObjectId id = rows[k].make(db, *space.get());
        space.close();
        ObjectPtr<host::db::Entity> made(id, OpenMode::ForWrite);
        ASSERT_TRUE(made);
        ASSERT_TRUE(made->setLayer(layer));
        handles.push_back(made->handle());
    }
    std::string text = host::dxf::writeDxfString(db);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        text = sp::spoilt(text, handles[k]);
        ASSERT_FALSE(text.empty()) << rows[k].type << " " << rows[k].kind;
    }
    const fs::path in = folder / "alle-arten.dxf";
    std::ofstream(in) << text;
    const fs::path out = folder / "alle-arten-neu.dxf";
    const CadhostResult run = runCadhostFresh(folder, home.path(), "ZOOM\nE\n",
                                              {"-v", "-i", in.string(), "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    std::size_t notes = 0;
    for (const sp::KindRow& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::string(row.kind));
        EXPECT_TRUE(run.hasLine(row.note)) << run.transcript;
        notes += row.notes;
    }
    EXPECT_TRUE(run.hasLine("needed " + std::to_string(notes) + " repair(s):")) << run.transcript;
    EXPECT_EQ(independentCheck(out), "");
    const auto read = readDrawing(out);
    ASSERT_TRUE(read);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(std::string(rows[k].type) + " " + std::string(rows[k].kind));
        std::vector<const host::db::Entity*> onLayer;
        ObjectPtr<host::db::BlockTableRecord> space(rows[k].paperSpace ? read->paperSpaceId()
                                                                       : read->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (const auto* e = host::db::cast<host::db::Entity>(id.object());
                e && e->layer() == "K" + std::to_string(k))
                onLayer.push_back(e);
        rows[k].read(onLayer);
    }
}

// The scheme generator's palette shows its symbols' slides, which are installation data: with
// one of them malformed and another holding a script, the dialog's picture stays well-formed,
// shows no picture for the first and the second without its script, and both are said.
TEST(FilesBroughtIn, AMalformedSlideShowsNoPictureAndAScriptIsLeftOut)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    const fs::path slides = stage / "Data/planlib/Slides";
    std::ofstream(slides / "X_KESSELKomponente_V.sld")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 36 36\">\n"
           "<polyline points=\"1,1 35,35\">\n</svg>\n";
    std::string scripted = readText(slides / "H_PUFFERSPEICHER.sld");
    const std::size_t rootEnd = scripted.find('>');
    ASSERT_NE(rootEnd, std::string::npos);
    scripted.insert(rootEnd + 1, "<script>alert('Puffer')</script>");
    scripted.insert(rootEnd, " onload=\"alert('geladen')\"");
    std::ofstream(slides / "H_PUFFERSPEICHER.sld") << scripted;
    // The scripted slide's first line, which its picture shows as the file has it.
    const std::size_t lineAt = scripted.find("<polyline");
    const std::string firstLine = scripted.substr(lineAt, scripted.find("/>", lineAt) + 2 - lineAt);

    const fs::path picture = folder / "palette.svg";
    const fs::path out = folder / "schema.dxf";
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n"
                               "#desktop press bnSchemaAssistentH\n"
                               "#wait 200\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               picture.string() + " | Beenden\n";
    const CadhostResult run = runCadhostFreshAt(stage / fs::path(TVX_CADHOST).filename(), folder,
                                                home, script, {"-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("X_KESSELKomponente_V.sld cannot be shown (line 3: "))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("the picture shows none.")) << run.transcript;
    EXPECT_TRUE(run.hasLine("H_PUFFERSPEICHER.sld holds a script; it is left out."))
        << run.transcript;
    EXPECT_EQ(independentCheck(out), "");

    const std::string svg = readText(picture);
    EXPECT_EQ(svg.find("alert"), std::string::npos);
    EXPECT_EQ(svg.find("onload"), std::string::npos);
    EXPECT_EQ(svg.find("1,1 35,35"), std::string::npos) << "nothing of the malformed slide";
    EXPECT_NE(svg.find(firstLine), std::string::npos)
        << "the scripted slide's drawing: " << firstLine;
    // The whole picture is XML another reader takes.
    const tvxtest::PythonRun parsed = tvxtest::runPythonSnippet(
        "import sys, xml.etree.ElementTree as E\nE.parse(sys.argv[1])\nprint('ok')\n",
        {picture.string()});
    EXPECT_EQ(parsed.output, "ok\n");
}
