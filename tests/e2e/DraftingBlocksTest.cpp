// cadhost with the block, label and maintenance commands on a fresh user folder: valves moved,
// turned, mirrored and copied in a pipe run, one taken out of its pipe, one exchanged; a letter
// label and a room number placed; lines coloured by criteria; report markers removed.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

struct DraftedLine {
    Point3d a, b;
    std::string layer;
    int colour;
};

struct DraftedBlock {
    std::string name;
    Point3d at;
    double scale;
    std::map<std::string, std::string> attributes;
    std::map<std::string, double> heights;
};

struct DraftedDrawing {
    std::vector<DraftedLine> lines;
    std::vector<DraftedBlock> blocks;
    int circles = 0;

    // The lines on the heating flow layer along y, sorted by x.
    std::vector<std::pair<double, double>> runAt(double y) const
    {
        std::vector<std::pair<double, double>> run;
        for (const DraftedLine& l : lines)
            if (l.layer == "HZ_VL" && std::abs(l.a.y - y) < 1e-6 && std::abs(l.b.y - y) < 1e-6)
                run.emplace_back(std::min(l.a.x, l.b.x), std::max(l.a.x, l.b.x));
        std::sort(run.begin(), run.end());
        return run;
    }

    std::vector<const DraftedBlock*> named(const std::string& name) const
    {
        std::vector<const DraftedBlock*> found;
        for (const DraftedBlock& b : blocks)
            if (b.name == name)
                found.push_back(&b);
        return found;
    }
};

DraftedDrawing readDrafted(const fs::path& path)
{
    DraftedDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back({line->start(), line->end(), line->layer(), line->colorIndex()});
        } else if (ObjectPtr<host::db::Circle> circle(id); circle) {
            ++d.circles;
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            DraftedBlock b{ref->blockName(), ref->position(), ref->scaleFactors().sx, {}, {}};
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute) {
                    b.attributes[attribute->tag()] = attribute->textString();
                    b.heights[attribute->tag()] = attribute->height();
                }
            d.blocks.push_back(std::move(b));
        }
    }
    return d;
}

bool draftedRunIs(const std::vector<std::pair<double, double>>& run,
                  const std::vector<std::pair<double, double>>& expected)
{
    if (run.size() != expected.size())
        return false;
    for (std::size_t k = 0; k < run.size(); ++k)
        if (std::abs(run[k].first - expected[k].first) > 1e-6 ||
            std::abs(run[k].second - expected[k].second) > 1e-6)
            return false;
    return true;
}

std::string draftedRunText(const std::vector<std::pair<double, double>>& run)
{
    std::string text;
    for (const auto& [a, b] : run)
        text += std::to_string(a) + ".." + std::to_string(b) + " ";
    return text;
}

} // namespace

TEST(DraftingBlocksSuite, ValvesKeepTheirPipesRightThroughEveryBlockCommand)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "drafting_blocks.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), e2e::readText(e2e::scriptPath("drafting_blocks.scr")),
        {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    const DraftedDrawing d = readDrafted(out);

    // The letter label at 500,0: label height h = 2.5 x 50 = 125; the letters' box is 2h by h
    // (a character as wide as high), so the scale is its diagonal h * sqrt(5) plus 2h.
    const auto letters = d.named("LtLetter");
    ASSERT_EQ(letters.size(), 1u) << result.transcript;
    EXPECT_LT(letters[0]->at.distanceTo({500, 0, 0}), 1e-6);
    EXPECT_EQ(letters[0]->attributes.at("KE"), "VL");
    EXPECT_DOUBLE_EQ(letters[0]->heights.at("KE"), 125.0);
    EXPECT_NEAR(letters[0]->scale, 125.0 * (std::sqrt(5.0) + 2.0), 1e-9);
    const double half = letters[0]->scale / 2;

    // y = 0: whole at 1000 and 2000 where the valve stood on its way; cut at 4000 (mirrored),
    // 5000, 6000 and 7000 (copies) 50 either side, and at the label.
    const auto run = d.runAt(0);
    EXPECT_TRUE(draftedRunIs(run, {{0, 500 - half},
                                   {500 + half, 3950},
                                   {4050, 4950},
                                   {5050, 5950},
                                   {6050, 6950},
                                   {7050, 8000}}))
        << draftedRunText(run) << result.transcript;
    const auto valves = d.named("Absperrventil");
    ASSERT_EQ(valves.size(), 4u) << result.transcript;
    for (double x : {4000.0, 5000.0, 6000.0, 7000.0})
        EXPECT_TRUE(std::any_of(valves.begin(), valves.end(), [x](const DraftedBlock* b) {
            return b->at.distanceTo({x, 0, 0}) < 1e-6;
        })) << x;

    // The valve taken out of its pipe: the pipe is whole again where it was.
    EXPECT_TRUE(draftedRunIs(d.runAt(-1000), {{0, 2000}})) << draftedRunText(d.runAt(-1000));
    // The exchanged valve: a pump at its place, the pipe cut at the pump's points.
    EXPECT_TRUE(draftedRunIs(d.runAt(-2000), {{0, 962.5}, {1037.5, 2000}}))
        << draftedRunText(d.runAt(-2000));
    const auto pumps = d.named("Pumpe");
    ASSERT_EQ(pumps.size(), 2u);
    EXPECT_TRUE(std::any_of(pumps.begin(), pumps.end(), [](const DraftedBlock* b) {
        return b->at.distanceTo({1000, -2000, 0}) < 1e-6;
    }));
    EXPECT_TRUE(result.hasLine("1 Element(e) ersetzt.")) << result.transcript;

    // The room number at 5000,3000 with its attribute dialog logged.
    const auto rooms = d.named("Raumnr");
    ASSERT_EQ(rooms.size(), 1u) << result.transcript;
    EXPECT_LT(rooms[0]->at.distanceTo({5000, 3000, 0}), 1e-6);
    EXPECT_DOUBLE_EQ(rooms[0]->scale, 50.0);
    EXPECT_EQ(rooms[0]->attributes.at("RAUMNR"), "0.00");
    EXPECT_TRUE(result.hasLine("Edit attributes of Raumnr")) << result.transcript;

    // Every flow line red; the marker line on the report layer gone, its circle kept.
    for (const DraftedLine& l : d.lines) {
        EXPECT_NE(l.layer, "REPORT_KOLLISION");
        if (l.layer == "HZ_VL") {
            EXPECT_EQ(l.colour, 1);
        }
    }
    EXPECT_EQ(d.circles, 1);
    EXPECT_TRUE(result.hasLine("passende Elemente werden geändert!")) << result.transcript;

    // RedrawRadiators asks for a new capture of the heating data.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"HZ_NEUERFASSEN\")\n1\n")) << result.transcript;

    e2e::checkDrawingAndPicture(out, "drafting_blocks.png");
}
