// Tests of the shipped block files the connection engine inserts: connector box and manifolds.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnTypes.h"

#include "platform/basekit/CNode.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/BlockFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace host::db;

namespace {

const std::filesystem::path kData = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";

// Tags of the block file's attribute definitions with their count, and its extents.
struct BlockContents {
    std::map<std::string, int> tags;
    // Tag and position of each attribute definition, in file order.
    std::vector<std::pair<std::string, host::geom::Point3d>> positions;
    host::geom::Extents3d extents;
};

BlockContents readContents(const std::filesystem::path& file)
{
    BlockContents out;
    auto db = host::dxf::readBlockFile(file);
    EXPECT_TRUE(db.ok()) << file;
    if (!db.ok())
        return out;
    ObjectPtr<BlockTableRecord> model((*db)->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        ObjectPtr<Entity> entity(id);
        if (auto* def = dynamic_cast<AttributeDefinition*>(entity.get())) {
            ++out.tags[def->tag()];
            out.positions.emplace_back(def->tag(), def->position());
            continue;
        }
        if (auto box = entity->getGeomExtents(); box.ok())
            out.extents.addExt(*box);
    }
    return out;
}

} // namespace

TEST(ShippedBlocks, ConnectorBoxStandsInFrontOfItsPointWithAnInletAndAnOutlet)
{
    const BlockContents box = readContents(kData / "Fittings" / "Dose.dxf");
    // Inserted with scale size / 26.25 and turned towards the pipe: the box reaches from the
    // connection point 26.25 along its X axis, where the route begins, and is centred across.
    EXPECT_NEAR(box.extents.minPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(box.extents.maxPoint().x, 26.25, 1e-9);
    EXPECT_NEAR(box.extents.minPoint().y, -13.125, 1e-9);
    EXPECT_NEAR(box.extents.maxPoint().y, 13.125, 1e-9);
    EXPECT_EQ(box.tags.count("TYP"), 1u);
    CConnEngine engine;
    std::vector<host::geom::Point3d> waterPoints;
    for (const auto& [tag, position] : box.positions) {
        if (tag == "TYP")
            continue;
        SCOPED_TRACE(tag);
        // Every box point is reached with the water mask and without generic points.
        EXPECT_TRUE(
            CConnEngine::matchesMedium(0x7F, engine.getMediumTypeOfLayer(tag), false, true));
        EXPECT_EQ(viaBoxFromTag(tag), 0);
        waterPoints.push_back(position);
    }
    // Two points, so that a pipe can be looped through the box: the inlet at the connection
    // point and the outlet where the route begins.
    EXPECT_EQ(waterPoints, (std::vector<host::geom::Point3d>{{0, 0, 0}, {26.25, 0, 0}}));
}

TEST(ShippedBlocks, JumpSymbolIsShippedAtUnitSize)
{
    // Inserted scaled by the line symbol size: drawn one unit across, centred on its point.
    const BlockContents jump = readContents(kData / "Leitung" / "Sprung.dxf");
    EXPECT_NEAR(jump.extents.minPoint().x, -0.5, 1e-9);
    EXPECT_NEAR(jump.extents.maxPoint().x, 0.5, 1e-9);
    EXPECT_NEAR(jump.extents.minPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(jump.extents.maxPoint().y, 0.5, 1e-9);
}

TEST(ShippedBlocks, ManifoldFilesHoldTheOutletsTheirNamesCount)
{
    CConnEngine engine;
    for (int outlets = 2; outlets <= 12; ++outlets) {
        char name[32];
        std::snprintf(name, sizeof name, "VV_A%02d", outlets);
        SCOPED_TRACE(name);
        EXPECT_TRUE(isManifoldBlockName(name));
        const BlockContents manifold =
            readContents(kData / "Fittings" / (std::string(name) + ".dxf"));
        int flow = 0, back = 0, generic = 0;
        for (const auto& [tag, count] : manifold.tags) {
            const ConnTypes::EPipeType medium = engine.getMediumTypeOfLayer(tag);
            flow += medium == ConnTypes::kFlow ? count : 0;
            back += medium == ConnTypes::kReturn ? count : 0;
            generic += medium == ConnTypes::kGenericPoint ? count : 0;
        }
        EXPECT_EQ(flow, outlets);
        EXPECT_EQ(back, outlets);
        EXPECT_EQ(generic, 2); // the supply pair
    }
}

TEST(ShippedBlocks, ProblemMarkerAndExampleComponentsRead)
{
    CConnEngine engine;
    // The problem marker is the module's own drawing, in its data folder.
    EXPECT_TRUE(host::dxf::readBlockFile(kData / "plantools" / "Error.dxf").ok());
    const std::pair<const char*, int> components[] = {
        {"HK_22.dxf", 0x3}, {"WT.dxf", 0x98}, {"PUMPE.dxf", 0x401}};
    for (const auto& [file, mask] : components) {
        SCOPED_TRACE(file);
        const BlockContents component = readContents(kData / "Bauteile" / file);
        int combined = 0;
        for (const auto& [tag, count] : component.tags) {
            (void)count;
            combined |= engine.getAttributeMedium(tag, tag[0] == 'P' ? "VL" : "");
        }
        EXPECT_EQ(combined, mask);
    }
}

namespace {

// Every shipped planning symbol has the display name its information and labels show.
TEST(ShippedSymbols, EveryPlanningSymbolHasADisplayName)
{
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromFile(
        CString((kData / "planlib" / "Planungssymbole.sym").string().c_str())));
    ASSERT_TRUE(root);
    int symbols = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const basekit::CNode* symbol = root->GetChild(i);
        const basekit::CLeaf* name = symbol->GetLeaf("SymbolName");
        if (!name)
            continue;
        ++symbols;
        const basekit::CLeaf* display = symbol->GetLeaf("DisplayName");
        EXPECT_TRUE(display && !display->GetValue().IsEmpty()) << name->GetValue().GetString();
    }
    EXPECT_GT(symbols, 0);
}

} // namespace
