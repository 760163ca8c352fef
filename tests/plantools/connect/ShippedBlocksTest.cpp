// Tests of the shipped block files the connection engine inserts: connector box and manifolds.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnTypes.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/BlockFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

using namespace host::db;

namespace {

const std::filesystem::path kData = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";

// Tags of the block file's attribute definitions with their count, and its extents.
struct BlockContents {
    std::map<std::string, int> tags;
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
            continue;
        }
        if (auto box = entity->getGeomExtents(); box.ok())
            out.extents.addExt(*box);
    }
    return out;
}

} // namespace

TEST(ShippedBlocks, ConnectorBoxHasItsSizeTypeAndWaterPoints)
{
    const BlockContents box = readContents(kData / "Fittings" / "Dose.dxf");
    // Inserted with scale size / 26.25, so the drawn box must measure 26.25.
    EXPECT_NEAR(box.extents.maxPoint().x - box.extents.minPoint().x, 26.25, 1e-9);
    EXPECT_NEAR(box.extents.maxPoint().y - box.extents.minPoint().y, 26.25, 1e-9);
    EXPECT_EQ(box.tags.count("TYP"), 1u);
    CConnEngine engine;
    int waterPoints = 0;
    for (const auto& [tag, count] : box.tags) {
        if (tag == "TYP")
            continue;
        SCOPED_TRACE(tag);
        // Every box point is reached with the water mask and without generic points.
        EXPECT_TRUE(
            CConnEngine::matchesMedium(0x7F, engine.getMediumTypeOfLayer(tag), false, true));
        EXPECT_EQ(viaBoxFromTag(tag), 0);
        waterPoints += count;
    }
    EXPECT_EQ(waterPoints, 4);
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
