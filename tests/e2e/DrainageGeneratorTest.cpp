// The drainage generator as a user runs it in cadhost: a flat roof of two areas picked in the
// drawing, a hall roof selected and given its heights, collector, connection and ground pipes
// drawn with clicks on the canvas, the balance read, the height check refusing first and the net
// then stored in the drawing; ten steps undone bring the document back to its empty start; a net
// drawn again leaves the lines the user drew on its layers; the generator's drain dialog takes
// its answers before a roof drain palette of the same name.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/Prerequisites.h"

#include "plantools/drainage/DgDrawer.h"
#include "plantools/drainage/RoofDrainXData.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/LineSeg3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string storedDrainage(const fs::path& drawing)
{
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return "(no drawing)";
    TARVEXVARS store(db.get());
    CString text;
    if (!store.get("DrainageDefinition", text, 0))
        return "(none)";
    return text.str();
}

int drainageCount(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// What a drawn net left in the drawing: its lines and its block references.
struct DrainageDrawnNet {
    struct Line {
        host::geom::Point3d a, b;
        std::string layer;
    };
    struct Ref {
        std::string block;
        std::string layer;
        host::geom::Point3d at;
        host::db::ObjectId id;
    };
    std::vector<Line> lines;
    std::vector<Ref> refs;

    // The line between the two points, either way round; null when there is none.
    const Line* line(const host::geom::Point3d& p, const host::geom::Point3d& q) const
    {
        for (const Line& l : lines)
            if ((l.a.distanceTo(p) < 1e-6 && l.b.distanceTo(q) < 1e-6) ||
                (l.a.distanceTo(q) < 1e-6 && l.b.distanceTo(p) < 1e-6))
                return &l;
        return nullptr;
    }
    // Every line and reference, for a failure's message.
    std::string describe() const
    {
        std::string out;
        const auto point = [](const host::geom::Point3d& p) {
            return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                   std::to_string(p.z) + ")";
        };
        for (const Line& l : lines)
            out += "line " + point(l.a) + " " + point(l.b) + " " + l.layer + "\n";
        for (const Ref& r : refs)
            out += "ref " + r.block + " " + point(r.at) + " " + r.layer + "\n";
        return out;
    }
    // A line from the point, either way round.
    const Line* lineFrom(const host::geom::Point3d& p) const
    {
        for (const Line& l : lines)
            if (l.a.distanceTo(p) < 1e-6 || l.b.distanceTo(p) < 1e-6)
                return &l;
        return nullptr;
    }
    // A line lying on the segment between the two points, shortened or not by fittings (which
    // place their legs within 0.1 of the line).
    const Line* lineWithin(const host::geom::Point3d& p, const host::geom::Point3d& q) const
    {
        const host::geom::LineSeg3d seg(p, q);
        for (const Line& l : lines)
            if (seg.distanceTo(l.a) < 0.1 && seg.distanceTo(l.b) < 0.1)
                return &l;
        return nullptr;
    }
    const Ref* refAt(const std::string& block, const host::geom::Point3d& p) const
    {
        for (const Ref& r : refs)
            if (r.block == block && r.at.distanceTo(p) < 1e-6)
                return &r;
        return nullptr;
    }
    std::vector<const Ref*> named(const std::string& prefix) const
    {
        std::vector<const Ref*> out;
        for (const Ref& r : refs)
            if (r.block.rfind(prefix, 0) == 0)
                out.push_back(&r);
        return out;
    }
};

DrainageDrawnNet drainageDrawnNet(host::db::Database& db)
{
    DrainageDrawnNet net;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            net.lines.push_back({line->start(), line->end(), line->layer()});
        else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            net.refs.push_back({ref->blockName(), ref->layer(), ref->position(), id});
    }
    return net;
}

// The drain record kept on a drawn drain; none (and the reason added as a failure) when the
// drain carries none that reads.
std::optional<DG::DrainRecord> drainageRecordOf(host::db::ObjectId drain)
{
    DG::DrainRecord record;
    CString message;
    host::db::ObjectPtr<host::db::BlockReference> ref(drain);
    if (!ref) {
        ADD_FAILURE() << "the drain does not open";
        return std::nullopt;
    }
    if (!DG::readDrainRecord(ref->xData(DG::kDrainRecordApp), record, message)) {
        ADD_FAILURE() << message.str();
        return std::nullopt;
    }
    return record;
}

std::string drainageFirstText(const host::db::ResultBuffer& xdata)
{
    RESBUFCLASS list;
    list.FromResultBuffer(xdata);
    for (const auto& item : list.Items())
        if (item.code == 1000)
            return std::get<std::string>(item.value);
    return {};
}

// Two roof areas picked as closed outlines: a hall of 12 m × 8 m and an annex of 8 m × 5 m
// beside it.
const char* const kDrainageRoofs = "EntwGenerator\n"
                                   "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
                                   "0,0\n12000,0\n12000,8000\n0,8000\nSchließen\n"
                                   "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
                                   "12000,0\n20000,0\n20000,5000\n12000,5000\n12000,0\n";

// One pipe drawn on the canvas: the button, then clicks at model points, then Enter.
std::string drainagePipe(const char* button, std::initializer_list<const char*> points)
{
    std::string out = std::string("#dialog DrainageGenerator | ") + button + "\n";
    for (const char* p : points)
        out += std::string("#dialog DrainageGenerator | @point=") + p + " | -\n";
    return out + "#dialog DrainageGenerator | @key=Enter | -\n";
}

} // namespace

TEST(DrainageGenerator, AFlatRoofOfTwoAreasIsPlannedBalancedAndStored)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path picture = folder / "net.svg";
    const fs::path rubber = folder / "rubber.svg";
    const fs::path out = folder / "drainage.dxf";

    std::string script = kDrainageRoofs;
    // The hall selected by a click on its upper edge; its name and heights typed in.
    script += "#dialog DrainageGenerator | @point=6000,8000 | Bezeichnung=Halle | "
              "Dachhöhe, über 0=3000 | -\n";
    // A roof drain chosen in the roof drain dialog and clicked onto the hall where its connecting
    // pipe will start; Escape ends the placing.
    script += "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
              "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | Zeichnen <\n"
              "#dialog DrainageGenerator | @point=4000,6000 | -\n"
              "#dialog DrainageGenerator | @key=Escape | -\n";
    // The hall's collector, with a look at the rubber line from its first point.
    script += "#dialog DrainageGenerator | Sammelleitung zeichnen\n"
              "#dialog DrainageGenerator | @point=2000,4000 | -\n"
              "#dialog DrainageGenerator | @move=10000,4000 | @picture=" +
              rubber.string() +
              " | -\n"
              "#dialog DrainageGenerator | @point=10000,4000 | -\n"
              "#dialog DrainageGenerator | @key=Enter | -\n";
    script += drainagePipe("Sammelleitung zeichnen", {"14000,2500", "18000,2500"});
    script += drainagePipe("Anbindeleitung zeichnen", {"4000,6000", "4000,4000"});
    script += drainagePipe("Anbindeleitung zeichnen", {"8000,6000", "8000,4000"});
    script += drainagePipe("Anbindeleitung zeichnen", {"16000,4000", "16000,2500"});
    script += drainagePipe("Grundleitung zeichnen", {"10000,4000", "10000,-2000"});
    // A pipe of one point adds nothing and records no step.
    script += drainagePipe("Anbindeleitung zeichnen", {"6000,2000"});
    script += drainagePipe("Grundleitung zeichnen", {"18000,2500", "18000,-2000"});
    // The hall's collector and ground pipe need heights below the roof: the check refuses.
    script += "#dialog DrainageGenerator | @describe=1 | Zeichnen <\n"
              "#msgbox OK\n"
              "#dialog DrainageGenerator | Sammelleitung, bezogen auf Dach=500 | "
              "Grundleitungshöhe=1000 | -\n";
    // The annex's own heights, then stored.
    script += "#dialog DrainageGenerator | @point=16000,5000 | Dachhöhe, über 0=3000 | "
              "Sammelleitung, bezogen auf Dach=400 | Grundleitungshöhe=1000 | "
              "@picture=" +
              picture.string() + " | Zeichnen <\n";

    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The hall's balance: 96 m², 300 l/(s·ha), C 1: 2.88 l/s against the D 70 of 6 l/s at 55 mm,
    // taken at 80 % for pressure drainage: 4.8 l/s, 167 %.
    EXPECT_TRUE(result.hasLine("Dachfläche: 96 m²")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Dachleistung: 2.9 l/s")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Ablaufleistung: 4.8 l/s")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Deckungsgrad: 167 %"));
    EXPECT_TRUE(result.hasLine("Bezeichnung (edit) = Halle")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Eine der angegebenen Höhen ist unzulässig.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Symbol: Nordal D 70 Druckablauf DN 70")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Sollen die letzten")) << "stored: nothing left to ask";

    const std::string stored = storedDrainage(out);
    ASSERT_NE(stored.find("<Root>"), std::string::npos) << stored;
    EXPECT_EQ(drainageCount(stored, "<Roof>"), 2) << stored;
    EXPECT_NE(stored.find("Halle"), std::string::npos);
    EXPECT_EQ(e2e::independentCheck(out), "");

    // The net in the drawing. The hall: roof at 3000, collector 500 below it, ground pipe at
    // -1000; the drain at 4000,6000 on the roof, its vertical down to the connecting pipe.
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const DrainageDrawnNet net = drainageDrawnNet(*db);
    using P = host::geom::Point3d;
    const auto drains = net.named("DACHABLAUF_");
    ASSERT_EQ(drains.size(), 1u) << result.transcript;
    // Clicked on the canvas, the drain stands at the grid point clicked, where the connecting
    // pipe starts: that pipe runs straight down to the collector.
    const P drain = drains[0]->at;
    EXPECT_TRUE(drain.isEqualTo(P(4000, 6000, 3000))) << drain.x << "," << drain.y;
    EXPECT_DOUBLE_EQ(drain.z, 3000.0);
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(drains[0]->id);
        EXPECT_EQ(drainageFirstText(ref->xData(DG::kDreApp)), "DACHABLAUF");
        EXPECT_TRUE(ref->xData(DG::kDrainRecordApp).empty()) << "roofs carry the design data";
    }
    // The pipes as drawn, joined and fitted. The collector at 2500 starts at its free end and
    // leaves every junction on the hall's pipes at 45 degrees: pieces of it between fittings.
    const auto* collector = net.lineFrom(P(2000, 4000, 2500));
    ASSERT_NE(collector, nullptr) << net.describe();
    EXPECT_NE(collector->layer.find("RW"), std::string::npos) << collector->layer;
    // The drain is turned so that its outlet, 240 from its axis (the D 70's flange radius of 140
    // and 100 beyond it) and 100 under the roof, points along its connecting pipe to (4000,4000).
    host::geom::Vector3d along(4000 - drain.x, 4000 - drain.y, 0);
    along.normalize();
    EXPECT_NEAR(along.x, 0.0, 1e-9) << "the connecting pipe runs straight";
    const P outlet = drain + along * 240 + host::geom::Vector3d(0, 0, -100);
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(drains[0]->id);
        EXPECT_NEAR(std::cos(ref->rotation()), along.x, 1e-9);
        EXPECT_NEAR(std::sin(ref->rotation()), along.y, 1e-9);
    }
    // From the outlet a vertical down to the pipe height, a bend at its foot.
    EXPECT_NE(net.lineFrom(outlet), nullptr) << "drain vertical\n" << net.describe();
    EXPECT_NE(net.refAt("FIT_R90", P(outlet.x, outlet.y, 2500)), nullptr);
    // The connecting pipe ends 100 short of the collector and joins it 100 downstream, towards
    // the ground pipe at x 10000: a bend at the pipe's new end, a 45 degree tee on the collector.
    const P pipeEnd = P(4000, 4000, 2500) - along * 100;
    EXPECT_NE(net.refAt("FIT_R135", pipeEnd), nullptr) << net.describe();
    EXPECT_NE(net.refAt("FIT_T45", P(4100, 4000, 2500)), nullptr);
    EXPECT_NE(net.lineWithin(pipeEnd, P(4100, 4000, 2500)), nullptr) << "oblique join";
    // The second connecting pipe, straight down x 8000: the same join 100 on.
    EXPECT_NE(net.refAt("FIT_R135", P(8000, 4100, 2500)), nullptr);
    EXPECT_NE(net.refAt("FIT_T45", P(8100, 4000, 2500)), nullptr);
    // Where the collector turns down to the ground pipe, and where that vertical turns along the
    // ground pipe at -1000: chamfers with legs of 100 and a bend at each end.
    for (const auto& [a, b] : {std::pair{P(9900, 4000, 2500), P(10000, 4000, 2400)},
                               std::pair{P(10000, 4000, -900), P(10000, 3900, -1000)}}) {
        EXPECT_NE(net.refAt("FIT_R135", a), nullptr);
        EXPECT_NE(net.refAt("FIT_R135", b), nullptr);
        EXPECT_NE(net.lineWithin(a, b), nullptr) << "chamfer";
    }
    EXPECT_NE(net.lineFrom(P(10000, 3880, -1000)), nullptr) << "ground pipe after its bend";
    // Pressure drainage over a ground pipe at -1000 below the relief height 0: the relief
    // transition at 0 and the 45 degree service opening half way down, at -500, each cut into the
    // vertical between its connection points 60 above and below it.
    EXPECT_NE(net.refAt("S_DEW2d", P(10000, 4000, 0)), nullptr);
    EXPECT_NE(net.refAt("S_DEW6d", P(10000, 4000, -500)), nullptr);
    EXPECT_NE(net.line(P(10000, 4000, -60), P(10000, 4000, -440)), nullptr)
        << "vertical between the symbols";
    EXPECT_NE(net.lineFrom(P(10000, 4000, 2380)), nullptr) << "vertical after its bend";
    // The annex: collector at 2600, its connecting pipe joining at 16100, its vertical with the
    // same symbols, and its ground pipe at -1000.
    EXPECT_NE(net.lineFrom(P(14000, 2500, 2600)), nullptr);
    EXPECT_NE(net.refAt("FIT_T45", P(16100, 2500, 2600)), nullptr);
    EXPECT_NE(net.refAt("FIT_R135", P(17900, 2500, 2600)), nullptr);
    EXPECT_NE(net.refAt("S_DEW2d", P(18000, 2500, 0)), nullptr);
    EXPECT_NE(net.refAt("S_DEW6d", P(18000, 2500, -500)), nullptr);
    EXPECT_NE(net.line(P(18000, 2380, -1000), P(18000, -2000, -1000)), nullptr);
    // The outlets at the ground pipes' free ends.
    const auto outlets = net.named("S_11");
    EXPECT_EQ(outlets.size(), 2u);
    // Both roofs as outlines with their roof data, at the roof height.
    std::vector<const DrainageDrawnNet::Ref*> roofs;
    for (const auto& r : net.refs)
        if (r.block.rfind("*U", 0) == 0)
            roofs.push_back(&r);
    ASSERT_EQ(roofs.size(), 2u);
    EXPECT_LT(roofs[0]->at.distanceTo(P(0, 0, 3000)), 1e-6);
    EXPECT_LT(roofs[1]->at.distanceTo(P(12000, 0, 3000)), 1e-6);
    {
        host::db::ObjectPtr<host::db::BlockReference> hall(roofs[0]->id);
        RESBUFCLASS list;
        list.FromResultBuffer(hall->xData(DG::kDreApp));
        ASSERT_GE(list.GetCount(), 4);
        EXPECT_EQ(std::get<std::string>(list.Items()[1].value), "FLACHDACH");
        EXPECT_EQ(std::get<std::string>(list.Items()[2].value), "Halle");
        EXPECT_DOUBLE_EQ(std::get<double>(list.Items()[3].value), 96.0);
    }
    e2e::checkDrawingAndPicture(out, "drainage_drawn.png");
    if (const char* keep = std::getenv("TVX_KEEP_PNG"))
        fs::copy_file(out, fs::path(keep) / "drainage_drawn.dxf",
                      fs::copy_options::overwrite_existing);

    // While the collector was drawn: the rubber line of 8 m in the collector's blue.
    const std::string rubberSvg = e2e::readText(rubber);
    EXPECT_NE(rubberSvg.find(">8<"), std::string::npos) << rubberSvg;

    // The canvas: roofs and pipes in their colours.
    const std::string svg = e2e::readText(picture);
    EXPECT_NE(svg.find("#0000ff"), std::string::npos) << "collector pipes in blue";
    EXPECT_NE(svg.find("#a52a2a"), std::string::npos) << "ground pipes in brown";
    // Undo, redo and the runoff table button show the module's bitmaps, not their captions.
    std::size_t bitmaps = 0;
    for (std::size_t at = svg.find("href=\"data:image/png;base64,"); at != std::string::npos;
         at = svg.find("href=\"data:image/png;base64,", at + 1))
        ++bitmaps;
    EXPECT_EQ(bitmaps, 3u);
    EXPECT_EQ(svg.find(">Wiederherstellen</text>"), std::string::npos);
    ASSERT_TRUE(tvxtest::haveTool("rsvg-convert")) << "the canvas cannot be drawn as a picture";
    const fs::path png = fs::path(picture).replace_extension(".png");
    const std::string command =
        "rsvg-convert -b white -o '" + png.string() + "' '" + picture.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const fs::path rubberPng = fs::path(rubber).replace_extension(".png");
    const std::string rubberCommand =
        "rsvg-convert -b white -o '" + rubberPng.string() + "' '" + rubber.string() + "' 2>&1";
    EXPECT_EQ(std::system(rubberCommand.c_str()), 0);
    if (const char* keep = std::getenv("TVX_KEEP_PNG_DIR")) {
        fs::copy_file(png, fs::path(keep) / "drainage_generator.png",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(rubberPng, fs::path(keep) / "drainage_rubber.png",
                      fs::copy_options::overwrite_existing);
    }
}

TEST(DrainageGenerator, TenStepsUndoneReturnTheDocumentToItsStart)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);

    // The empty document as the generator stores it.
    const fs::path empty = folder / "empty.dxf";
    e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home, "EntwGenerator\n#dialog DrainageGenerator | Zeichnen <\n",
        {"-o", empty.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string start = storedDrainage(empty);
    ASSERT_NE(start.find("<Root>"), std::string::npos) << start;

    // Two roofs and eight pipes are ten steps; all undone, one redone and undone again.
    std::string script = kDrainageRoofs;
    script += drainagePipe("Sammelleitung zeichnen", {"2000,4000", "10000,4000"});
    script += drainagePipe("Sammelleitung zeichnen", {"14000,2500", "18000,2500"});
    for (const char* x : {"3000", "5000", "7000", "9000"}) {
        const std::string from = std::string(x) + ",6000";
        const std::string to = std::string(x) + ",4000";
        script += drainagePipe("Anbindeleitung zeichnen", {from.c_str(), to.c_str()});
    }
    script += drainagePipe("Grundleitung zeichnen", {"10000,4000", "10000,-2000"});
    script += drainagePipe("Grundleitung zeichnen", {"18000,2500", "18000,-2000"});
    for (int i = 0; i < 10; ++i)
        script += "#dialog DrainageGenerator | Rückgängig\n";
    script += "#dialog DrainageGenerator | @describe=1 | Wiederherstellen\n"
              "#dialog DrainageGenerator | Rückgängig\n"
              "#dialog DrainageGenerator | @describe=1 | Zeichnen <\n";
    const fs::path out = folder / "undone.dxf";
    result = e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(storedDrainage(out), start);
    // After the tenth undo nothing is left to undo; the redo was possible.
    EXPECT_TRUE(result.hasLine("Rückgängig (button) = Rückgängig [disabled]")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(DrainageGenerator, OutlinesAreCheckedAndTheNetGoesThroughAFileAndBack)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path file = folder / "halle.drainage";
    const fs::path out = folder / "kept.dxf";
    const std::string script =
        "EntwGenerator\n"
        // A point taken back with Zurück, then a 10 m square closed.
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n7000,0\nZurück\n10000,0\n10000,10000\n0,10000\nSchließen\n"
        // A bow tie and an outline that notches through its first edge are refused.
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n10000,10000\n10000,0\n0,10000\nSchließen\n"
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n10000,0\n10000,10000\n6000,10000\n5000,-3000\n4000,10000\n0,10000\nSchließen\n"
        "#dialog DrainageGenerator | Speichern...\n"
        "#file " +
        file.string() +
        "\n"
        // A new document asks first; the saved one is loaded back.
        "#dialog DrainageGenerator | Neu\n"
        "#msgbox YES\n"
        "#dialog DrainageGenerator | Laden...\n"
        "#file " +
        file.string() +
        "\n"
        "#dialog DrainageGenerator | Beenden\n"
        "#msgbox YES\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Aktuelles Entwässerungsnetz verwerfen?")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Sollen die letzten Änderungen übernommen werden?"));
    ASSERT_TRUE(fs::exists(file));

    const std::string stored = storedDrainage(out);
    EXPECT_EQ(drainageCount(stored, "<Roof>"), 1) << stored;
    std::string saved = e2e::readText(file);
    if (saved.rfind("\xEF\xBB\xBF", 0) == 0) // the file starts with its byte order mark
        saved.erase(0, 3);
    EXPECT_EQ(stored, saved) << "the file's net is the one kept";
    EXPECT_NE(stored.find("10000"), std::string::npos);
    EXPECT_EQ(stored.find("7000"), std::string::npos) << "the point taken back is gone";
    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(DrainageGenerator, WithoutRoofInformationDrainsCarryTheirRecordsAndTheNextDrawReplacesIt)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "redrawn.dxf";

    // A drawing area of 10 m × 10 m without roof information, its heights, a drain of 2 l/s and
    // three pipes; drawn, then opened again and drawn a second time.
    std::string script = "EntwGenerator\n"
                         "#dialog DrainageGenerator | Dachgröße eingeben...\n"
                         "#dialog RoofSize | Fläche=100 | OK\n"
                         "#dialog DrainageGenerator | Dachhöhe, über 0=3000 | "
                         "Sammelleitung, bezogen auf Dach=500 | Grundleitungshöhe=1000 | -\n"
                         "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
                         "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | "
                         "Volumenstrom=2 | Zeichnen <\n"
                         "#dialog DrainageGenerator | @point=5000,7000 | -\n"
                         "#dialog DrainageGenerator | @key=Escape | -\n";
    script += drainagePipe("Sammelleitung zeichnen", {"2000,5000", "8000,5000"});
    script += drainagePipe("Anbindeleitung zeichnen", {"5000,7000", "5000,5000"});
    script += drainagePipe("Grundleitung zeichnen", {"8000,5000", "8000,-2000"});
    script += "#dialog DrainageGenerator | Zeichnen <\n"
              "EntwGenerator\n"
              "#dialog DrainageGenerator | Zeichnen <\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(out), "");

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const DrainageDrawnNet net = drainageDrawnNet(*db);
    using P = host::geom::Point3d;
    // The second drawing took the place of the first: each part once.
    const auto drains = net.named("DACHABLAUF_");
    ASSERT_EQ(drains.size(), 1u) << result.transcript;
    int groundOutlets = 0;
    for (const auto* r : net.named("S_11"))
        groundOutlets += r->at.isEqualTo(P(8000, 0, -1000));
    EXPECT_EQ(groundOutlets, 1) << net.describe();
    // The drain read back from the stored document still sits on its pipe: it does not spill
    // over the roof edge into an outlet of its own.
    EXPECT_EQ(net.named("S_11").size(), 1u) << net.describe();
    int collectors = 0;
    for (const auto& l : net.lines)
        collectors += l.a.isEqualTo(P(2000, 5000, 2500)) || l.b.isEqualTo(P(2000, 5000, 2500));
    EXPECT_EQ(collectors, 1);
    // The collector turns down at its end by a chamfer into the vertical to the ground pipe.
    EXPECT_NE(net.lineWithin(P(7900, 5000, 2500), P(8000, 5000, 2400)), nullptr);
    EXPECT_NE(net.refAt("S_DEW2d", P(8000, 5000, 0)), nullptr);
    EXPECT_EQ(net.named("S_DEW2d").size(), 1u);
    for (const auto& r : net.refs)
        EXPECT_NE(r.block.rfind("*U", 0), 0u) << "no roof outline without roof information";

    // The drain's record: 2 l/s at 300 l/(s·ha) and C 1 drain 66.67 m².
    const std::optional<DG::DrainRecord> drainRecord = drainageRecordOf(drains[0]->id);
    ASSERT_TRUE(drainRecord);
    const DG::DrainRecord& record = *drainRecord;
    EXPECT_FLOAT_EQ(record.volumeFlow, 2.0f);
    EXPECT_NEAR(record.area, 66.667, 0.001);
    EXPECT_FLOAT_EQ(record.capacity, 6.0f);
    EXPECT_EQ(record.emergency, 0);
    // The record's "TARVEX" group is read by position: its empty handle text, item 6, keeps its
    // place before the 1070 and the 1011 that follow it.
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(drains[0]->id);
        ASSERT_TRUE(ref);
        RESBUFCLASS group;
        group.FromResultBuffer(ref->xData("TARVEX"));
        std::vector<int> codes;
        for (const auto& item : group.Items())
            codes.push_back(item.code);
        EXPECT_EQ(codes, (std::vector<int>{1001, 1002, 1000, 1000, 1000, 1002, 1005, 1070, 1011}));
        ASSERT_EQ(group.GetCount(), 9);
        EXPECT_EQ(std::get<std::string>(group.Items()[6].value), "");
        EXPECT_EQ(std::get<int>(group.Items()[7].value), 0);
    }

    // The extents of the drawn net are kept for the next drawing: from the ground pipe's end
    // outside the area (the click lands on the canvas's edge) up to the drain on the roof.
    TARVEXVARS store(db.get());
    DG::tDrawing kept;
    ASSERT_TRUE(store.get(DG::kDrainageDrawingVar, kept, 0));
    ASSERT_FALSE(kept.extents.isEmpty());
    EXPECT_LT(kept.extents.minPoint().y, 0.0);
    EXPECT_LE(kept.extents.minPoint().z, -1000.0);
    EXPECT_GE(kept.extents.maxPoint().z, 3000.0);
    EXPECT_GE(kept.extents.maxPoint().y, 7000.0);
}

// The roof drain palette and the drainage generator's drain dialog share their names
// ("Dachablauf", "Freispiegel_Dachablauf"). A palette closed with "Beenden" only hides, and a
// palette left open stands behind the generator's modal dialog: either way the script's answer
// for the drain dialog goes to the dialog the generator opened. It shows the flow the generator
// gives it from the roof (10 l/s; the palette shows none), and its drain, given 2 l/s, stands at
// the picked point on the roof, 3000 up.
TEST(DrainageGenerator, TheDrainDialogOfTheGeneratorTakesItsAnswerBeforeTheRoofDrainPalette)
{
    struct Case {
        const char* what;
        const char* palette; // the command of the palette
        const char* name;    // the name palette and dialog share
        const char* close;   // what the user does in the palette first
        const char* kind;    // the generator's drainage kind
        const char* block;   // the drain block's name begins so
    };
    const Case cases[] = {
        {"pressure, palette closed", "DACHABLAUF", "Dachablauf", "Beenden", "Druckentwässerung",
         "DACHABLAUF_"},
        {"pressure, palette open", "DACHABLAUF", "Dachablauf", "-", "Druckentwässerung",
         "DACHABLAUF_"},
        {"gravity, palette closed", "FREISPIEGELABLAUF", "Freispiegel_Dachablauf", "Beenden",
         "Freispiegelentwässerung", "FRSP_DACHABLAUF_"},
        {"gravity, palette open", "FREISPIEGELABLAUF", "Freispiegel_Dachablauf", "-",
         "Freispiegelentwässerung", "FRSP_DACHABLAUF_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path out = folder / "dach.dxf";
        const std::string name = c.name;
        const std::string script =
            std::string(c.palette) + "\n#dialog " + name + " | " + c.close +
            "\n"
            "EntwGenerator\n"
            "#dialog DrainageGenerator | " +
            c.kind +
            "\n"
            "#dialog DrainageGenerator | Dachgröße eingeben...\n"
            "#dialog RoofSize | Fläche=100 | OK\n"
            "#dialog DrainageGenerator | Dachhöhe, über 0=3000 | "
            "Sammelleitung, bezogen auf Dach=500 | Grundleitungshöhe=1000 | -\n"
            "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
            "#dialog " +
            name +
            " | @describe= | Volumenstrom=2 | Zeichnen <\n"
            "#dialog DrainageGenerator | @point=5000,7000 | -\n"
            "#dialog DrainageGenerator | @key=Escape | -\n"
            "#dialog DrainageGenerator | Zeichnen <\n";
        const e2e::CadhostResult result = e2e::runCadhostFresh(
            folder, home.path(), script, {"--strict-answers", "-o", out.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_FALSE(result.hasLine("*Cancel*")) << result.transcript;
        EXPECT_TRUE(result.hasLine("Volumenstrom (edit) = 10\n")) << result.transcript;
        EXPECT_EQ(e2e::independentCheck(out), "");

        auto db = e2e::readDrawing(out);
        ASSERT_TRUE(db);
        const DrainageDrawnNet net = drainageDrawnNet(*db);
        const auto drains = net.named(c.block);
        ASSERT_EQ(drains.size(), 1u) << net.describe();
        EXPECT_TRUE(drains[0]->at.isEqualTo({5000, 7000, 3000})) << net.describe();
        const std::optional<DG::DrainRecord> record = drainageRecordOf(drains[0]->id);
        ASSERT_TRUE(record);
        EXPECT_FLOAT_EQ(record->volumeFlow, 2.0f);
    }
}

TEST(DrainageGenerator, DrawingTheNetAgainLeavesTheUsersOwnLinesOnItsLayer)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path first = folder / "first.dxf";
    const fs::path second = folder / "second.dxf";

    // A 10 m × 10 m area with its heights, a collector turning at (8000,5000) and the ground
    // pipe leaving it; drawn once.
    std::string script = "EntwGenerator\n"
                         "#dialog DrainageGenerator | Dachgröße eingeben...\n"
                         "#dialog RoofSize | Fläche=100 | OK\n"
                         "#dialog DrainageGenerator | Dachhöhe, über 0=3000 | "
                         "Sammelleitung, bezogen auf Dach=500 | Grundleitungshöhe=1000 | -\n";
    script += drainagePipe("Sammelleitung zeichnen", {"2000,5000", "8000,5000"});
    script += drainagePipe("Grundleitung zeichnen", {"8000,5000", "8000,-2000"});
    script += "#dialog DrainageGenerator | Zeichnen <\n";
    e2e::CadhostResult result = e2e::runCadhostFresh(folder, home, script, {"-o", first.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    std::string pipeLayer;
    std::size_t firstLines = 0;
    std::size_t firstRefs = 0;
    {
        auto db = e2e::readDrawing(first);
        ASSERT_TRUE(db);
        const DrainageDrawnNet net = drainageDrawnNet(*db);
        const auto* collector = net.lineFrom(host::geom::Point3d(2000, 5000, 2500));
        ASSERT_NE(collector, nullptr) << net.describe();
        pipeLayer = collector->layer;
        firstLines = net.lines.size();
        firstRefs = net.refs.size();
    }

    // The user draws a line of his own on the collector's layer inside the net's extents, then
    // opens the generator again and draws the net once more.
    script = "CLAYER\n" + pipeLayer +
             "\n"
             "LINE\n3000,6000\n4000,6000\n\n"
             "EntwGenerator\n"
             "#dialog DrainageGenerator | Zeichnen <\n";
    result =
        e2e::runCadhostFresh(folder, home, script, {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(first), "");
    EXPECT_EQ(e2e::independentCheck(second), "");
    auto db = e2e::readDrawing(second);
    ASSERT_TRUE(db);
    const DrainageDrawnNet net = drainageDrawnNet(*db);
    using P = host::geom::Point3d;
    const auto* own = net.line(P(3000, 6000, 0), P(4000, 6000, 0));
    ASSERT_NE(own, nullptr) << "the user's line stays\n" << net.describe();
    EXPECT_EQ(own->layer, pipeLayer);
    // The old net is gone and the new one is there once: what the first drawing held and the
    // user's line.
    EXPECT_EQ(net.lines.size(), firstLines + 1) << net.describe();
    EXPECT_EQ(net.refs.size(), firstRefs) << net.describe();
    int collectors = 0;
    for (const auto& l : net.lines)
        collectors += l.a.isEqualTo(P(2000, 5000, 2500)) || l.b.isEqualTo(P(2000, 5000, 2500));
    EXPECT_EQ(collectors, 1);
    EXPECT_EQ(net.named("S_DEW2d").size(), 1u) << net.describe();
}

TEST(DrainageGenerator, ThePartsListOfThePlacedDrainsIsPrintedAsAPdf)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);

    // Two Nordal D 70 on bitumen sheet with the low raising element, a D 100 on plastic sheet
    // with the high one; then the parts list.
    std::string script = "EntwGenerator\n"
                         "#dialog DrainageGenerator | Dachgröße eingeben...\n"
                         "#dialog RoofSize | Fläche=100 | OK\n"
                         "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
                         "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | "
                         "Abdichtung=Bitumenbahn | Aufstockelement=Aufstockelement 60-120 mm | "
                         "Zeichnen <\n"
                         "#dialog DrainageGenerator | @point=2500,5000 | -\n"
                         "#dialog DrainageGenerator | @point=7500,5000 | -\n"
                         "#dialog DrainageGenerator | @key=Escape | -\n"
                         "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
                         "#dialog Dachablauf | Dachabläufe=Nordal D 100 Druckablauf DN 100 | "
                         "Abdichtung=Kunststoffbahn | Aufstockelement=Aufstockelement 120-250 mm | "
                         "Zeichnen <\n"
                         "#dialog DrainageGenerator | @point=5000,8000 | -\n"
                         "#dialog DrainageGenerator | @key=Escape | -\n"
                         "#dialog DrainageGenerator | Dachablauf-Stückliste...\n"
                         "#dialog DrainageGenerator | Beenden\n"
                         "#msgbox No\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home, script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;

    const fs::path pdf = home / ".local/share/TARVEX/Druck/Druckvorschau.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << result.transcript;
    EXPECT_NE(result.transcript.find("Druckvorschau: 1 Seite(n): " + pdf.string()),
              std::string::npos)
        << result.transcript;
    ASSERT_TRUE(tvxtest::haveTool("pdftotext")) << "the rows cannot be read back";
    const fs::path text = folder / "list.txt";
    const std::string command =
        "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Each row: count, article number, text; the head names the list and the topic.
    std::map<std::string, std::pair<std::string, std::string>> rows;
    std::istringstream lines(e2e::readText(text));
    bool head = false;
    for (std::string line; std::getline(lines, line);) {
        head = head || line.find("Dachablauf-Stückliste - Planung") != std::string::npos;
        std::istringstream fields(line);
        std::string count, number;
        fields >> count >> number;
        if (number.rfind("NZB!", 0) != 0)
            continue;
        std::string rest;
        std::getline(fields >> std::ws, rest);
        rows[number] = {count, rest};
    }
    EXPECT_TRUE(head) << e2e::readText(text);
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"NZB!5001", {"2", "Nordal Anschlussflansch Bitumenbahn DN 70-125"}},
        {"NZB!5002", {"1", "Nordal Anschlussmanschette Kunststoffbahn"}},
        {"NZB!5010", {"3", "Nordal Kiesfang D 250"}},
        {"NZB!5020", {"3", "Nordal Dämmkörper 500 x 500 mm"}},
        {"NZB!5101", {"2", "Nordal Aufstockelement 60-120 mm"}},
        {"NZB!5102", {"1", "Nordal Aufstockelement 120-250 mm"}},
        {"NZB!5110", {"3", "Nordal Dichtring für Aufstockelement"}},
    };
    EXPECT_EQ(rows, expected) << e2e::readText(text) << result.transcript;
    if (const char* keep = std::getenv("TVX_KEEP_PNG_DIR")) {
        const std::string page = "pdftoppm -png -r 60 -singlefile '" + pdf.string() + "' '" +
                                 (fs::path(keep) / "drainage_partslist").string() + "' 2>&1";
        EXPECT_EQ(std::system(page.c_str()), 0);
    }
}
