// The host's edit commands that take a window or a crossing, through cadhost from a fresh user
// folder, each against the same objects on four layers at one spot of the plan: "OFFEN" as it is,
// "AUS" switched off and "FRIEREN" frozen with -LAYER, "GESPERRT" locked with ELAYER. Each command
// does to the last three what MOVE does: the window does not take what is off or frozen, and what
// is locked stays as it is ("1 was on a locked layer.") with nothing made from it on its layer.
// A further test holds the host's command table against the rows: a command of it that takes a
// selection either has a row here or is named below as one that changes nothing it selects.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SortentsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace layer_state_edits {
namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

constexpr std::array<const char*, 4> kLayers = {"OFFEN", "AUS", "FRIEREN", "GESPERRT"};

// The drawing after a row's command and what it was before.
struct EditRun {
    std::shared_ptr<e2e::TempFolder> holder; // the run's folder, kept while the run is looked at
    fs::path folder;
    e2e::CadhostResult result;
    std::map<std::string, e2e::sweep::DxfRecord> before;
    std::map<std::string, e2e::sweep::DxfRecord> after;
    std::unique_ptr<host::db::Database> drawing;

    // The ends of the lines on the layer, each from its lower end, in the order of the drawing.
    std::vector<std::pair<Point3d, Point3d>> linesOn(const std::string& layer) const
    {
        std::vector<std::pair<Point3d, Point3d>> out;
        ObjectPtr<host::db::BlockTableRecord> model(drawing->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<host::db::Line> line(id); line && line->layer() == layer) {
                Point3d a = line->start(), b = line->end();
                if (b.x < a.x || (b.x == a.x && b.y < a.y))
                    std::swap(a, b);
                out.emplace_back(a, b);
            }
        return out;
    }
    // The DXF kinds of the entities the command made, by layer.
    std::multimap<std::string, std::string> created() const
    {
        std::multimap<std::string, std::string> out;
        for (const auto& [handle, record] : after)
            if (!before.contains(handle))
                out.emplace(record.layer,
                            record.text.substr(2, record.text.find('\n') - 2)); // "0|LINE"
        return out;
    }
};

bool sameLine(const std::pair<Point3d, Point3d>& line, Point3d a, Point3d b)
{
    if (b.x < a.x || (b.x == a.x && b.y < a.y))
        std::swap(a, b);
    return line.first.distanceTo(a) < 1e-6 && line.second.distanceTo(b) < 1e-6;
}

using Segment = std::pair<Point3d, Point3d>;

// The check that OFFEN holds these lines and no others, in the order of the drawing.
std::function<void(const EditRun&)> offenLines(std::vector<Segment> expected)
{
    return [expected](const EditRun& run) {
        const auto lines = run.linesOn("OFFEN");
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            EXPECT_TRUE(sameLine(lines[k], expected[k].first, expected[k].second)) << k;
    };
}

struct EditRow {
    std::string name;                  // the test's name
    std::vector<std::string> commands; // the host commands the row runs
    std::string shared{};              // drawn once on layer 0 before the layers are filled
    std::function<std::string(int layer)> prepare; // drawn on each layer (0 OFFEN ... 3 GESPERRT)
    std::string command;                           // with "@DIR@" for the test's folder
    // A command that reads what it selects and changes none of it (a list, a copy onto the
    // clipboard, a fill of a boundary) may take the locked layer's objects as they are.
    bool readsLocked = false;
    // Whether the window or crossing takes the locked object for the command to change (the
    // cutting edges of TRIM are only read).
    bool lockedInWindow = true;
    std::function<void(const EditRun&)> check;
};

std::string lineAlongX(int length = 1000)
{
    return "LINE\n0,0\n" + std::to_string(length) + ",0\n\n";
}

const std::string kWindow = "W\n-100,-100\n1100,100\n\n";

// On OFFEN a line along x cut by an upright at 500; an upright of each other layer further on:
// at 700 (off), 800 (frozen) and 900 (locked).
std::string trimFixture(int layer)
{
    const std::string x = std::to_string(std::array{500, 700, 800, 900}[layer]);
    return (layer == 0 ? lineAlongX() : std::string()) + "LINE\n" + x + ",-500\n" + x + ",500\n\n";
}

// The line along x trimmed between the upright at 500 and the locked one at 900, which cut as
// every object shown does; the uprights off and frozen cut nothing.
const auto kTrimmed = offenLines(
    {{{500, -500, 0}, {500, 500, 0}}, {{0, 0, 0}, {500, 0, 0}}, {{900, 0, 0}, {1000, 0, 0}}});

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

EditRun runRow(const EditRow& row)
{
    EditRun run;
    auto folder = std::make_shared<e2e::TempFolder>();
    run.holder = folder;
    run.folder = folder->path();
    e2e::TempFolder home;
    const fs::path before = *folder / "vorher.dxf";
    const fs::path after = *folder / "nachher.dxf";
    std::string script = "-LAYER\n";
    for (const char* layer : kLayers)
        script += std::string("Make\n") + layer + "\n";
    script += "Set\n0\n\n" + row.shared;
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        script += std::string("CLAYER\n") + kLayers[i] + "\n" + row.prepare(static_cast<int>(i));
    // A line far off on the locked layer, for ELAYER's pick.
    script += "CLAYER\nGESPERRT\nLINE\n9000,9000\n9100,9000\n\nCLAYER\n0\n"
              "-LAYER\nOFF\nAUS\nFreeze\nFRIEREN\n\n"
              "ELAYER\nSperren\n9050,9000\n"
              "#save " +
              before.string() + "\n" + replaced(row.command, "@DIR@", run.folder.string());
    run.result = e2e::runCadhostFresh(*folder, home.path(), script, {"-o", after.string()});
    EXPECT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    if (run.result.status != 0)
        return run;
    EXPECT_EQ(e2e::independentCheck(after), "");
    run.before = e2e::sweep::dxfEntityRecords(before);
    run.after = e2e::sweep::dxfEntityRecords(after);
    run.drawing = e2e::readDrawing(after);
    EXPECT_TRUE(run.drawing);
    return run;
}

const std::vector<EditRow>& editRows()
{
    static const std::vector<EditRow> rows = {
        {.name = "MOVE",
         .commands = {"MOVE"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "MOVE\n" + kWindow + "0,0\n0,500\n",
         .check = offenLines({{{0, 500, 0}, {1000, 500, 0}}})},
        {.name = "MOVE_PickFirst",
         .commands = {"MOVE"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "#select W -100,-100 1100,100\nMOVE\n0,0\n0,500\n",
         .check = offenLines({{{0, 500, 0}, {1000, 500, 0}}})},
        {.name = "COPY",
         .commands = {"COPY"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "COPY\n" + kWindow + "0,0\n0,500\n\n",
         .check = offenLines({{{0, 0, 0}, {1000, 0, 0}}, {{0, 500, 0}, {1000, 500, 0}}})},
        {.name = "ERASE",
         .commands = {"ERASE"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "ERASE\n" + kWindow,
         .check = [](const EditRun& run) { EXPECT_TRUE(run.linesOn("OFFEN").empty()); }},
        {.name = "STRETCH",
         .commands = {"STRETCH"},
         .prepare = [](int) { return lineAlongX(); },
         // The crossing holds the lines' right ends: 500 further right.
         .command = "STRETCH\nC\n900,-100\n1100,100\n\n0,0\n500,0\n",
         .check = offenLines({{{0, 0, 0}, {1500, 0, 0}}})},
        {.name = "ROTATE",
         .commands = {"ROTATE"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "ROTATE\n" + kWindow + "0,0\n90\n",
         .check = offenLines({{{0, 0, 0}, {0, 1000, 0}}})},
        {.name = "SCALE",
         .commands = {"SCALE"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "SCALE\n" + kWindow + "0,0\n2\n",
         .check = offenLines({{{0, 0, 0}, {2000, 0, 0}}})},
        {.name = "MIRROR",
         .commands = {"MIRROR"},
         .prepare = [](int) { return lineAlongX(); },
         // About y 500: the copy at y 1000, the line kept.
         .command = "MIRROR\n" + kWindow + "0,500\n1000,500\n\n",
         .check = offenLines({{{0, 0, 0}, {1000, 0, 0}}, {{0, 1000, 0}, {1000, 1000, 0}}})},
        {.name = "MIRROR_EraseSource",
         .commands = {"MIRROR"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "MIRROR\n" + kWindow + "0,500\n1000,500\nYes\n",
         .check = offenLines({{{0, 1000, 0}, {1000, 1000, 0}}})},
        {.name = "CHPROP",
         .commands = {"CHPROP"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "CHPROP\n" + kWindow + "Color\n1\n\n",
         .check =
             [](const EditRun& run) {
                 ObjectPtr<host::db::BlockTableRecord> model(run.drawing->modelSpaceId());
                 int red = 0;
                 for (ObjectId id : model->entityIds())
                     if (ObjectPtr<host::db::Entity> e(id); e && e->colorIndex() == 1) {
                         EXPECT_EQ(e->layer(), "OFFEN");
                         ++red;
                     }
                 EXPECT_EQ(red, 1);
             }},
        {.name = "EXPLODE",
         .commands = {"EXPLODE"},
         // A block of a line and a circle, referenced once on every layer.
         .shared = "LINE\n0,0\n100,0\n\nCIRCLE\n50,0\n20\nBLOCK\nB1\n0,0\nW\n-10,-30\n110,30\n\n",
         .prepare = [](int) { return std::string("INSERT\nB1\n0,0\n\n\n\n"); },
         .command = "EXPLODE\n" + kWindow,
         .check =
             [](const EditRun& run) {
                 // The one reference on OFFEN became its line and its circle (on the block's
                 // layer 0); the others are still references.
                 const auto made = run.created();
                 EXPECT_EQ(made.size(), 2u);
                 EXPECT_EQ(made.count("0"), 2u);
                 int references = 0;
                 for (const auto& [handle, record] : run.after)
                     references += record.text.starts_with("0|INSERT") ? 1 : 0;
                 EXPECT_EQ(references, 3);
             }},
        {.name = "TRIM_SelectAll",
         .commands = {"TRIM"},
         .prepare = trimFixture,
         .command = "TRIM\n\n600,0\n\n",
         .lockedInWindow = false,
         .check = kTrimmed},
        {.name = "TRIM_Crossing",
         .commands = {"TRIM"},
         .prepare = trimFixture,
         .command = "TRIM\nC\n450,-450\n950,-400\n\n600,0\n\n",
         .lockedInWindow = false,
         .check = kTrimmed},
        {.name = "JOIN",
         .commands = {"JOIN"},
         // Two lines meeting at a corner on every layer: OFFEN's become one polyline.
         .prepare = [](int) { return std::string("LINE\n0,0\n500,0\n\nLINE\n500,0\n500,500\n\n"); },
         .command = "JOIN\nW\n-100,-100\n600,600\n\n",
         .check =
             [](const EditRun& run) {
                 EXPECT_TRUE(run.linesOn("OFFEN").empty());
                 ObjectPtr<host::db::BlockTableRecord> model(run.drawing->modelSpaceId());
                 int polylines = 0;
                 for (ObjectId id : model->entityIds())
                     if (ObjectPtr<host::db::LwPolyline> p(id); p) {
                         ++polylines;
                         EXPECT_EQ(p->layer(), "OFFEN");
                         ASSERT_EQ(p->numVerts(), 3u);
                         const Point3d a = p->getPoint3dAt(0), c = p->getPoint3dAt(2);
                         EXPECT_TRUE((a.isEqualTo({0, 0, 0}) && c.isEqualTo({500, 500, 0})) ||
                                     (c.isEqualTo({0, 0, 0}) && a.isEqualTo({500, 500, 0})));
                     }
                 EXPECT_EQ(polylines, 1);
             }},
        {.name = "DRAWORDER",
         .commands = {"DRAWORDER"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "DRAWORDER\n" + kWindow + "Front\n",
         .check =
             [](const EditRun& run) {
                 // OFFEN's line on top of all; the locked one stays where it was, under it.
                 ObjectPtr<host::db::BlockTableRecord> model(run.drawing->modelSpaceId());
                 const std::vector<ObjectId> order = host::db::entitiesInDrawOrder(*model);
                 ASSERT_FALSE(order.empty());
                 ObjectPtr<host::db::Entity> top(order.back());
                 EXPECT_EQ(top->layer(), "OFFEN");
             }},
        {.name = "BLOCK",
         .commands = {"BLOCK"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "BLOCK\nBW\n0,0\n" + kWindow,
         .check =
             [](const EditRun& run) {
                 EXPECT_TRUE(run.linesOn("OFFEN").empty());
                 ObjectPtr<host::db::BlockTableRecord> block(run.drawing->findBlock("BW"));
                 ASSERT_TRUE(block);
                 EXPECT_EQ(block->entityIds().size(), 1u) << "the locked line stays out";
             }},
        {.name = "WBLOCK",
         .commands = {"WBLOCK"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "WBLOCK\n@DIR@/teil.dxf\n\n0,0\n" + kWindow,
         .check =
             [](const EditRun& run) {
                 EXPECT_TRUE(run.linesOn("OFFEN").empty());
                 const auto written = e2e::readDrawing(run.folder / "teil.dxf");
                 ASSERT_TRUE(written);
                 ObjectPtr<host::db::BlockTableRecord> model(written->modelSpaceId());
                 EXPECT_EQ(model->entityIds().size(), 1u) << "the locked line stays out";
                 EXPECT_EQ(e2e::independentCheck(run.folder / "teil.dxf"), "");
             }},
        {.name = "BHATCH",
         .commands = {"BHATCH"},
         .prepare = [](int) { return std::string("RECTANG\n0,0\n1000,1000\n"); },
         .command = "BHATCH\nW\n-100,-100\n1100,1100\n\n",
         .readsLocked = true,
         .check =
             [](const EditRun& run) {
                 // The boundaries shown are filled on the current layer; the locked one stays as
                 // it is under its fill.
                 const auto made = run.created();
                 EXPECT_EQ(made.size(), 2u);
                 EXPECT_EQ(made.count("0"), 2u);
             }},
        {.name = "COPYCLIP",
         .commands = {"COPYCLIP", "PASTECLIP"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "COPYCLIP\n" + kWindow + "PASTECLIP\n0,500\n",
         .readsLocked = true,
         .check =
             [](const EditRun& run) {
                 const auto made = run.created();
                 EXPECT_EQ(made.size(), 2u);
                 EXPECT_EQ(made.count("OFFEN"), 1u);
                 EXPECT_EQ(made.count("GESPERRT"), 1u);
             }},
        {.name = "COPYBASE",
         .commands = {"COPYBASE", "PASTECLIP"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "COPYBASE\n0,0\n" + kWindow + "PASTECLIP\n0,500\n",
         .readsLocked = true,
         .check =
             [](const EditRun& run) {
                 const auto lines = run.linesOn("OFFEN");
                 ASSERT_EQ(lines.size(), 2u);
                 EXPECT_TRUE(sameLine(lines[1], {0, 500, 0}, {1000, 500, 0}));
                 EXPECT_EQ(run.created().size(), 2u);
             }},
        {.name = "LIST",
         .commands = {"LIST"},
         .prepare = [](int) { return lineAlongX(); },
         .command = "LIST\n" + kWindow,
         .readsLocked = true,
         .check =
             [](const EditRun& run) {
                 EXPECT_TRUE(run.result.hasLine("Layer: \"OFFEN\"")) << run.result.transcript;
                 EXPECT_TRUE(run.result.hasLine("Layer: \"GESPERRT\""));
                 EXPECT_FALSE(run.result.hasLine("Layer: \"AUS\""));
                 EXPECT_FALSE(run.result.hasLine("Layer: \"FRIEREN\""));
             }},
    };
    return rows;
}

// The host's commands that take no window or crossing, or take one and change nothing of what
// it selects, with the reason.
const std::map<std::string, std::string>& commandsWithoutRow()
{
    static const std::map<std::string, std::string> kWithout = {
        {"+DSETTINGS", "a dialog"},
        {"+OPTIONS", "a dialog"},
        {"-LAYER", "layers by name"},
        {"-LAYOUT", "layouts by name"},
        {"-STYLE", "a text style"},
        {"ARC", "draws"},
        {"AREA", "points or one object picked"},
        {"ARX", "modules by file name"},
        {"ATTDEF", "draws"},
        {"ATTEDIT", "says what it would edit"},
        {"BREAK", "one object picked"},
        {"CHAMFER", "two objects picked"},
        {"CIRCLE", "draws"},
        {"DDATTE", "says what it would edit"},
        {"DIST", "points"},
        {"DSETTINGS", "a dialog"},
        {"ELLIPSE", "draws"},
        {"FILLET", "two objects picked"},
        {"ID", "a point"},
        {"INSERT", "draws"},
        {"LINE", "draws"},
        {"MEASURE", "one curve picked"},
        {"MODULES", "lists"},
        {"MSLIDE", "the view"},
        {"MSPACE", "the view"},
        {"MTEXT", "draws"},
        {"MULTIPLE", "runs another command"},
        {"OFFSET", "one object picked"},
        {"OOPS", "what ERASE took"},
        {"OPTIONS", "a dialog"},
        {"PLINE", "draws"},
        {"PLOT", "prints"},
        {"POINT", "draws"},
        {"POLYGON", "draws"},
        {"POLYLINE", "draws"},
        {"PSPACE", "the view"},
        {"PTYPE", "a setting"},
        {"PURGE", "blocks and layers by name"},
        {"QUEDEL", "nothing"},
        {"QUIT", "ends the run"},
        {"RECTANG", "draws"},
        {"REDRAW", "the view"},
        {"REGEN", "the view"},
        {"SPLINE", "draws"},
        {"STATUS", "lists"},
        {"STYLE", "a dialog"},
        {"TEXTEDIT", "says what it would edit"},
        {"TIME", "lists"},
        {"TRACE", "draws"},
        {"U", "undo"},
        {"UCS", "the coordinate system"},
        {"UNDO", "undo"},
        {"UNITS", "a dialog"},
        {"ZOOM", "the view"},
        {"ZOOMMSTAB", "the view"},
    };
    return kWithout;
}

void PrintTo(const EditRow& row, std::ostream* out)
{
    *out << row.name;
}

class LayerStateEdits : public testing::TestWithParam<EditRow> {};

TEST_P(LayerStateEdits, LeaveWhatIsOffFrozenOrLockedAsMoveDoes)
{
    const EditRow& row = GetParam();
    const EditRun run = runRow(row);
    if (!run.drawing)
        return;
    const std::set<std::string> left = {"AUS", "FRIEREN", "GESPERRT"};
    // Nothing of the three layers changed or went.
    for (const auto& [handle, record] : run.before) {
        if (!left.contains(record.layer))
            continue;
        const auto now = run.after.find(handle);
        ASSERT_NE(now, run.after.end()) << "erased on " << record.layer << ":\n" << record.text;
        EXPECT_EQ(now->second.text, record.text) << "changed on " << record.layer;
    }
    // Nothing made on a layer that is off or frozen, nor on the locked one by a command that
    // changes what it selects.
    for (const auto& [layer, kind] : run.created()) {
        EXPECT_NE(layer, "AUS") << kind;
        EXPECT_NE(layer, "FRIEREN") << kind;
        if (!row.readsLocked) {
            EXPECT_NE(layer, "GESPERRT") << kind;
        }
    }
    EXPECT_EQ(run.result.hasLine(" on a locked layer."), !row.readsLocked && row.lockedInWindow)
        << run.result.transcript;
    if (row.check)
        row.check(run);
    if (HasFailure())
        std::cout << run.result.transcript;
}

INSTANTIATE_TEST_SUITE_P(HostCommands, LayerStateEdits, testing::ValuesIn(editRows()),
                         [](const testing::TestParamInfo<EditRow>& info) {
                             return info.param.name;
                         });

// Every command of the host's own group, as MODULES lists it, has a row above or is named as one
// that takes no window or changes nothing it selects; a command added to the host without either
// fails here.
TEST(LayerStateEdits, EveryHostCommandTakingAWindowHasARow)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), "MODULES\n", {"--no-suite"});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    std::istringstream lines(result.transcript);
    std::vector<std::string> commands;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  ACAD: ")) {
            std::istringstream words(line.substr(8));
            for (std::string word; words >> word;)
                commands.push_back(word.substr(0, word.find('[')));
        }
    ASSERT_GT(commands.size(), 50u) << result.transcript;
    std::set<std::string> covered;
    for (const EditRow& row : editRows())
        covered.insert(row.commands.begin(), row.commands.end());
    for (const std::string& command : commands)
        EXPECT_TRUE(covered.contains(command) || commandsWithoutRow().contains(command))
            << command << " has no row of the layer-state edits and is not named as one that "
            << "takes no window";
    // The list names nothing the host has not.
    for (const auto& [command, why] : commandsWithoutRow())
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
            << command << " (" << why << ")";
}

} // namespace
} // namespace layer_state_edits
