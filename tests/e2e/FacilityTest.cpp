// Component groups and component data of a new user's drawing: a group made and assigned, one
// radiator's data edited, the drawing saved and opened again, and the block attributes ordered by
// the shipped FM definition file.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

// The FM data of the radiator at (x, y): one "key=content" per attribute after the group name.
std::vector<std::string> facilityDataAt(host::db::Database& db, double x, double y)
{
    std::vector<std::string> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    if (!space.ok())
        return out;
    TARVEXVARS store(&db);
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok() || reference->blockName() != "HK_22" ||
            std::abs(reference->position().x - x) > 1e-6 ||
            std::abs(reference->position().y - y) > 1e-6)
            continue;
        CString text;
        store.get("FmAttribs", text, 4, id);
        std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
        if (!tree)
            return {"(no FM data)"};
        out.push_back(tree->GetName().str());
        for (int i = 0; i < tree->GetLeafCount(); ++i) {
            const basekit::CLeaf* leaf = tree->GetLeaf(i);
            out.push_back(leaf->GetField(1).str() +
                          (i ? "=" + leaf->GetField(2).str() : std::string()));
        }
    }
    return out;
}

} // namespace

TEST(FacilitySession, GroupAssignedEditedSavedAndReadBackEqual)
{
    e2e::TempFolder folder;
    win::test::TempDir home;
    const fs::path first = folder / "fm.dxf";
    const e2e::CadhostResult run = e2e::runCadhostFresh(
        folder, home.path(), e2e::readText(e2e::scriptPath("fm_groups.scr")),
        {"-i", e2e::examplePath("connect.dxf").string(), "-o", first.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("nicht verfügbar")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Dieser Schlüssel ist bereits in der Attributenliste!"))
        << run.transcript;
    EXPECT_FALSE(run.hasLine("Es ist noch keine Datei")) << run.transcript;
    // The group file lies in the user's "Tools" folder.
    EXPECT_TRUE(fs::exists(home.path() / ".local/share/TARVEX/plantools/Tools/Heizkoerper.fmt"));

    auto db = e2e::readDrawing(first);
    ASSERT_TRUE(db);
    EXPECT_EQ(e2e::independentCheck(first), "");
    const std::vector<std::string> edited = facilityDataAt(*db, 1500, 800);
    EXPECT_EQ(edited, (std::vector<std::string>{"Tarvex Desktop FM-Attribute", "Heizkoerper.fmt",
                                                "INV=100", "<Blockname>=<Blockname>",
                                                "NOTIZ=Wartung jährlich", "LAGE=<Layer>", "="}));
    EXPECT_EQ(facilityDataAt(*db, 5000, 800),
              (std::vector<std::string>{"Tarvex Desktop FM-Attribute", "Heizkoerper.fmt", "INV=100",
                                        "<Blockname>=<Blockname>"}));

    // The radiator block's attribute definitions, ordered by the definition file (RL before VL);
    // each keeps its place.
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId());
        ASSERT_TRUE(blocks.ok());
        host::db::ObjectPtr<host::db::BlockTableRecord> block(blocks->getAt("HK_22"));
        ASSERT_TRUE(block.ok());
        std::vector<std::string> tags;
        for (host::db::ObjectId id : block->entityIds()) {
            host::db::ObjectPtr<host::db::AttributeDefinition> def(id);
            if (def.ok())
                tags.push_back(def->tag() + "@" + std::to_string(def->position().x));
        }
        EXPECT_EQ(tags, (std::vector<std::string>{"RL@0.000000", "VL@1000.000000"}));
    }

    // Opened again and confirmed: the data read back equal.
    const fs::path second = folder / "fm2.dxf";
    const e2e::CadhostResult reopen = e2e::runCadhostFresh(
        folder, home.path(), e2e::readText(e2e::scriptPath("fm_groups_reopen.scr")),
        {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(reopen.status, 0) << reopen.transcript << reopen.errors;
    auto again = e2e::readDrawing(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(facilityDataAt(*again, 1500, 800), edited);
    EXPECT_EQ(e2e::independentCheck(second), "");
}
