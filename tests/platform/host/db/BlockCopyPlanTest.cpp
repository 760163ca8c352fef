// Which blocks a copy between drawings takes: the target's of the same name, copies, copies
// under a free name where a block would come to insert itself, and none where a source block
// inserts itself.
#include "platform/host/db/BlockCopyPlan.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host::db {
namespace {

using geom::Point3d;

// A drawing of blocks, each inserting the blocks listed for it (made in the order given).
struct Blocks {
    // Owns the blocks whose ids are kept below, so the ids are of use only while this object
    // lives.
    Database db;
    std::map<std::string, ObjectId> ids;

    // Works in two passes. All blocks are made empty first and filled afterwards, so a block can
    // insert one listed later, itself, or one that inserts it in turn.
    explicit Blocks(const std::vector<std::pair<std::string, std::vector<std::string>>>& blocks)
    {
        for (const auto& [name, inner] : blocks) {
            ObjectPtr<SymbolTable> table(db.blockTableId(), OpenMode::ForWrite);
            ids[name] = *table->add(std::make_unique<BlockTableRecord>(name));
        }
        for (const auto& [name, inner] : blocks) {
            ObjectPtr<BlockTableRecord> block(ids[name], OpenMode::ForWrite);
            (void)block->appendEntity(std::make_unique<Line>(Point3d(), Point3d(1, 0, 0)));
            // Each inner name must be in the list as well: looking up an unknown name in the map
            // would add a null id and not fail.
            for (const std::string& other : inner)
                (void)block->appendEntity(std::make_unique<BlockReference>(Point3d(), ids[other]));
        }
    }
    // A reference in model space to each block named.
    std::vector<ObjectId> referencesTo(const std::vector<std::string>& names)
    {
        // The ids come back in the order of the names, and that order decides which block the plan
        // meets first.
        std::vector<ObjectId> out;
        for (const std::string& name : names)
            out.push_back(
                *db.appendToModelSpace(std::make_unique<BlockReference>(Point3d(), ids[name])));
        return out;
    }
};

std::string nameOf(ObjectId block)
{
    ObjectPtr<BlockTableRecord> record(block);
    // A block that can't be opened gives an empty name, which shows up as a failed comparison.
    return record ? record->name() : std::string();
}

// The copies as "source name>given name", in their order.
std::vector<std::string> copiesOf(const BlockCopyPlan& plan)
{
    // The order is kept because it is part of the result: a block has to be made before the one
    // that inserts it.
    std::vector<std::string> out;
    for (const auto& [source, given] : plan.copies)
        out.push_back(nameOf(source) + ">" + given);
    return out;
}

// Each row builds a source and a target drawing, plans the copy of references from one to the
// other, and compares the plan with the names expected.
TEST(BlockCopyPlan, SettlesEveryBlockBeforeAnyIsMade)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> source;
        // The blocks that the copied entities refer to directly; blocks inserted by these are left
        // for the plan to find.
        std::vector<std::string> referenced;
        // What the target already has. In the row with X and Y, the target's Y inserts X, so using
        // it to fill X would make X contain itself. The file's Y is therefore copied as "Y$2".
        std::vector<std::pair<std::string, std::vector<std::string>>> target;
        // The name of the target block that the copied entities are to fill. The copies may not
        // take this name.
        const char* into;
        // Written as in copiesOf, in the order of making: if A inserts B, "B>B" comes before
        // "A>A".
        std::vector<std::string> copies;
        // Source name and given name, for copies that change their name. With SELF to be filled,
        // SELF$2 in the file and SELF$3 in the target, the first free name is SELF$4.
        std::vector<std::pair<std::string, std::string>> renamed;
        // The source block found to insert itself, directly or through others; empty if there is
        // none.
        std::string insertsItself;
    } rows[] = {
        {"a new block and what it inserts, inner first",
         {{"A", {"B"}}, {"B", {}}},
         {"A"},
         {},
         "NEU",
         {"B>B", "A>A"},
         {},
         ""},
        {"a block the target has is taken, not walked into",
         {{"A", {"B"}}, {"B", {}}},
         {"A"},
         {{"A", {}}},
         "NEU",
         {},
         {},
         ""},
        {"the file's block of the new block's own name, kept apart",
         {{"SELF", {}}},
         {"SELF"},
         {},
         "SELF",
         {"SELF>SELF$2"},
         {{"SELF", "SELF$2"}},
         ""},
        {"case does not tell names apart",
         {{"self", {}}},
         {"self"},
         {},
         "SELF",
         {"self>self$2"},
         {{"self", "self$2"}},
         ""},
        {"a free name skips the names the file and the target have",
         {{"SELF", {}}, {"SELF$2", {}}},
         {"SELF", "SELF$2"},
         {{"SELF$3", {}}},
         "SELF",
         {"SELF>SELF$4", "SELF$2>SELF$2"},
         {{"SELF", "SELF$4"}},
         ""},
        {"the target's namesake inserts the block filled: the file's is kept apart",
         {{"Y", {}}},
         {"Y"},
         {{"X", {"Y"}}, {"Y", {"X"}}},
         "X",
         {"Y>Y$2"},
         {{"Y", "Y$2"}},
         ""},
        {"a file's blocks that insert each other: nothing to make",
         {{"A", {"B"}}, {"B", {"A"}}},
         {"A"},
         {},
         "NEU",
         {},
         {},
         "A"},
        {"a block that inserts itself directly", {{"A", {"A"}}}, {"A"}, {}, "NEU", {}, {}, "A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both drawings are built anew for each row, so no name taken in one case affects the
        // next.
        Blocks source(row.source);
        Blocks target(row.target);
        const std::vector<ObjectId> entities = source.referencesTo(row.referenced);
        const tvx::Result<BlockCopyPlan> plan = planBlockCopy(target.db, entities, row.into);
        // A block that inserts itself does not make the call fail. The plan is returned without
        // copies and names the block in insertsItself.
        ASSERT_TRUE(plan) << plan.error().message;
        EXPECT_EQ(copiesOf(*plan), row.copies);
        EXPECT_EQ(plan->renamed, row.renamed);
        EXPECT_EQ(plan->insertsItself, row.insertsItself);
        // Every block the copies refer to is settled: the target's, or one to make.
        for (const auto& settled : plan->blocks) {
            // The lambda below uses settled.first instead of sourceBlock, because C++17 does not
            // let a lambda capture a structured binding.
            const auto& [sourceBlock, made] = settled;
            const bool copied =
                std::any_of(plan->copies.begin(), plan->copies.end(),
                            [&](const auto& c) { return c.first == settled.first; });
            // A null id means that the block is still to be made, so it must be among the copies.
            // When a source block inserts itself, nothing is copied and the ids must all be null.
            EXPECT_EQ(made.isNull(), copied || !row.insertsItself.empty()) << nameOf(sourceBlock);
            if (!made.isNull()) {
                // An id that is set must be a block of the target; one from the source would leave
                // the copy pointing into another drawing.
                EXPECT_EQ(made.database(), &target.db);
            }
        }
    }
}

} // namespace
} // namespace host::db
