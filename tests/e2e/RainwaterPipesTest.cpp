// The rainwater pipe tools as a user runs them in cadhost: a drain's connection pipe drawn as a
// rain-water line turned into a tube to the collecting pipe, a second corner at another angle
// getting a tube block of its own, a neighbouring pipe left alone; U-nets from their dialog, with
// and without chamfer, turned, and in a drawing in metres, the dialog refusing what it must.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/LineSeg3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace db = host::db;
using P = host::geom::Point3d;

struct Drawn {
    std::vector<std::pair<P, P>> lines;
    std::vector<std::string> lineLayers;
    struct Tube {
        std::string block;
        std::string layer;
        std::vector<P> curve; // world coordinates
    };
    std::vector<Tube> tubes;
};

Drawn drawnIn(const fs::path& path)
{
    Drawn out;
    auto drawing = e2e::readDrawing(path);
    if (!drawing)
        return out;
    db::ObjectPtr<db::BlockTableRecord> space(drawing->modelSpaceId());
    for (db::ObjectId id : space->entityIds()) {
        if (db::ObjectPtr<db::Line> line(id); line) {
            out.lines.emplace_back(line->start(), line->end());
            out.lineLayers.push_back(line->layer());
        } else if (db::ObjectPtr<db::BlockReference> ref(id); ref) {
            Drawn::Tube tube{ref->blockName(), ref->layer(), {}};
            db::ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
            for (db::ObjectId part : block->entityIds())
                if (db::ObjectPtr<db::Polyline3d> poly(part); poly)
                    for (db::ObjectId v : poly->vertexIds())
                        if (db::ObjectPtr<db::Vertex> vertex(v); vertex)
                            tube.curve.push_back(
                                vertex->position().transformedBy(ref->blockTransform()));
            out.tubes.push_back(std::move(tube));
        }
    }
    return out;
}

bool hasLine(const Drawn& drawn, const P& a, const P& b, double tol = 1e-3)
{
    return std::any_of(drawn.lines.begin(), drawn.lines.end(), [&](const auto& l) {
        return (l.first.distanceTo(a) < tol && l.second.distanceTo(b) < tol) ||
               (l.first.distanceTo(b) < tol && l.second.distanceTo(a) < tol);
    });
}

const Drawn::Tube* tubeNamed(const Drawn& drawn, const std::string& name)
{
    for (const Drawn::Tube& tube : drawn.tubes)
        if (tube.block == name)
            return &tube;
    return nullptr;
}

TEST(RainwaterPipes, DrainPipeCornersBecomeTubesOfTheirAngleAndNeighboursStay)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path output = folder / "tubes.dxf";
    // The drain's pipe comes down from (0,1000) to the collecting pipe along x; the line tool
    // chamfers the corner from (0,50) to (50,0). Another pipe ends where the drain pipe ends.
    // A second corner at 53.13 degrees, drawn with plain lines: its drain pipe 1000 long from
    // (600,-4200) to the corner (0,-5000), the collecting pipe on to (3000,-5000). Each tube
    // is asked for with a pick on the drain pipe and one on the collecting pipe 2000 from the
    // corner.
    const std::string script = "#desktop SelectMedien | Gewerk=Sanitär | Medium=Regenwasser\n"
                               "LEITUNG\n0,1000\n0,0\n3000,0\n\n"
                               "LINE\n-800,50\n0,50\n\n"
                               "LINE\n600,-4200\n0,-5000\n\n"
                               "LINE\n0,-5000\n3000,-5000\n\n"
                               "INSERTTUBE\n0,600\n2000,0\n"
                               "INSERTTUBE\n300,-4600\n2000,-5000\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Anschlussleitung an Dachablauf wählen: ")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Anschlusspunkt an horizontalen Leitung wählen: "));
    EXPECT_EQ(e2e::independentCheck(output), "");

    const Drawn drawn = drawnIn(output);
    ASSERT_EQ(drawn.tubes.size(), 2u) << result.transcript;
    // The right-angled corner: legs 1000 and 2000.
    const Drawn::Tube* first = tubeNamed(drawn, "S_TUBE_1000_2000");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->layer.find("SYMBOLE"), std::string::npos) << first->layer;
    ASSERT_EQ(first->curve.size(), 21u);
    EXPECT_LT(first->curve.front().distanceTo(P(0, 1000, 0)), 1e-6);
    EXPECT_LT(first->curve.back().distanceTo(P(2000, 0, 0)), 1e-6);
    // Half way (t = 0.49): h00 0.514998, h01 0.485002, h10 0.127449, h11 -0.122451 of the
    // points (0,1000), (2000,0) and the tangents (0,-2000), (1000,0).
    EXPECT_LT(first->curve[10].distanceTo(P(847.553, 260.100, 0)), 1e-3)
        << first->curve[10].x << "," << first->curve[10].y;
    // The same legs at 53.13 degrees (5313 hundredths): a block of its own, its curve from the
    // drain pipe's far end to the picked point.
    const Drawn::Tube* second = tubeNamed(drawn, "S_TUBE_1000_2000_5313");
    ASSERT_NE(second, nullptr) << drawn.tubes.front().block << " " << drawn.tubes.back().block;
    ASSERT_EQ(second->curve.size(), 21u);
    EXPECT_LT(second->curve.front().distanceTo(P(600, -4200, 0)), 1e-6);
    EXPECT_LT(second->curve.back().distanceTo(P(2000, -5000, 0)), 1e-6);

    // The drain pipes and the chamfer are gone, the collecting pipes start at the tubes' ends,
    // and the pipe ending at the first drain pipe's end is as it was.
    EXPECT_FALSE(hasLine(drawn, P(0, 1000, 0), P(0, 50, 0)));
    EXPECT_FALSE(hasLine(drawn, P(0, 50, 0), P(50, 0, 0)));
    EXPECT_FALSE(hasLine(drawn, P(600, -4200, 0), P(0, -5000, 0)));
    EXPECT_TRUE(hasLine(drawn, P(2000, 0, 0), P(3000, 0, 0)));
    EXPECT_TRUE(hasLine(drawn, P(2000, -5000, 0), P(3000, -5000, 0)));
    EXPECT_TRUE(hasLine(drawn, P(-800, 50, 0), P(0, 50, 0)));
    EXPECT_EQ(drawn.lines.size(), 3u);
}

TEST(RainwaterPipes, UNetsFromTheirDialogAreDrawnAsLinesOnTheRainwaterLayer)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path output = folder / "unetz.dxf";
    // The preset U-net: refused values first (L1 below 1000, a chamfer above 300), then OK;
    // placed at (10000,0) unturned. Then one without chamfer turned by 90 degrees at (20000,0),
    // one cancelled, and the preset one in a drawing in metres at (30,0).
    const std::string script = "#dialog Netzgenerator | @describe= | -\n"
                               "#dialog Netzgenerator | L1=500 | OK\n"
                               "#dialog Netzgenerator | L1=3000 | Fase=301 | OK\n"
                               "#dialog Netzgenerator | Fase=200 | OK\n"
                               "INSERTUNETZ\n10000,0\n0\n"
                               "#dialog Netzgenerator | Fase=0 | OK\n"
                               "INSERTUNETZ\n20000,0\n90\n"
                               "#dialog Netzgenerator | Abbrechen\n"
                               "INSERTUNETZ\n"
                               "(tvxsetvar \"ZEICHNUNGSEINHEIT\" 0.001)\n"
                               "#dialog Netzgenerator | OK\n"
                               "INSERTUNETZ\n30,0\n0\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");
    // The dialog with its caption, picture, labels and the preset values.
    for (const char* shown :
         {"Dialog \"Netzgenerator\" \"U-Netz generieren\"", "Bild (image) = ", "1150.png",
          "H1 Text (static) = H1", "H1 (edit) = 5000", "L1 Text (static) = L1", "L1 (edit) = 3000",
          "L2 Text (static) = L2", "L2 (edit) = 3000", "Fase Text (static) = Fase",
          "Fase (edit) = 200", "H1 Einheit (static) = mm", "OK (button) = OK",
          "Abbrechen (button) = Abbrechen"})
        EXPECT_TRUE(result.hasLine(shown)) << shown << "\n" << result.transcript;
    EXPECT_TRUE(result.hasLine("Geben Sie eine ganze Zahl zwischen 1000 und 100000 ein."));
    EXPECT_TRUE(result.hasLine("Geben Sie eine ganze Zahl zwischen 0 und 300 ein."));

    const Drawn drawn = drawnIn(output);
    // Lines only, no block references: 10 + 6 + 10.
    EXPECT_TRUE(drawn.tubes.empty());
    ASSERT_EQ(drawn.lines.size(), 26u) << result.transcript;
    for (const std::string& layer : drawn.lineLayers)
        EXPECT_NE(layer.find("_ZEICHNEN_RW"), std::string::npos) << layer;
    auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    for (const char* block : {"UNETZ_5000_3000_3000_200", "UNETZ_5000_3000_3000_0"})
        EXPECT_FALSE(drawing->findBlock(block).isNull()) << block;

    // With chamfer 200 at (10000,0): the corner pieces' legs 141.42, the branch leaving the riser
    // 282.84 below its top (5000).
    const double f = 141.42136;
    EXPECT_TRUE(hasLine(drawn, P(10000 - f, 0, 0), P(10000, 0, f)));
    EXPECT_TRUE(hasLine(drawn, P(10000, 0, f), P(10000, 0, 5000 - f)));
    EXPECT_TRUE(hasLine(drawn, P(10000, 0, 5000 - f), P(10000, f, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(10000, 0, 5000 - 2 * f), P(10000, -2 * f, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(10000 + f, 3000, 5000), P(11000 + f, 3000, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(10000 + f, -3000, 5000), P(11000 + f, -3000, 5000)));

    // Without chamfer, turned by 90 degrees at (20000,0): leg 1 runs to -X, the outlets to +Y,
    // the branch leaves the riser 400 below its top.
    EXPECT_TRUE(hasLine(drawn, P(20000, 0, 0), P(20000, 0, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(20000, 0, 5000), P(17000, 0, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(17000, 0, 5000), P(17000, 1000, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(20000, 0, 4600), P(20400, 0, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(20400, 0, 5000), P(23000, 0, 5000)));
    EXPECT_TRUE(hasLine(drawn, P(23000, 0, 5000), P(23000, 1000, 5000)));

    // In metres: the same U-net a thousand times smaller.
    EXPECT_TRUE(hasLine(drawn, P(30, 0, 0.141421), P(30, 0, 5 - 0.141421), 1e-5));
    EXPECT_TRUE(hasLine(drawn, P(30.141421, 3, 5), P(31.141421, 3, 5), 1e-5));
}

} // namespace
