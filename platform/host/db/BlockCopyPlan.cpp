// Settling the blocks a copy between drawings refers to, before any is made.
#include "platform/host/db/BlockCopyPlan.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/SymbolTable.h"

#include <set>

namespace host::db {
namespace {

// The blocks the references among `ids` refer to, each once, in order.
std::vector<ObjectId> referencedBlocks(const std::vector<ObjectId>& ids)
{
    std::vector<ObjectId> out;
    std::set<ObjectId> seen;
    for (ObjectId id : ids) {
        const auto* ref = cast<BlockReference>(id.object());
        if (!ref || ref->isErased())
            continue;
        const ObjectId block = ref->blockTableRecord();
        if (!block.isNull() && seen.insert(block).second)
            out.push_back(block);
    }
    return out;
}

std::vector<ObjectId> referencedBlocksOf(ObjectId block)
{
    const auto* record = cast<BlockTableRecord>(block.object());
    return record ? referencedBlocks(record->entityIds()) : std::vector<ObjectId>{};
}

// Whether `block` of the target inserts the block named `name`, directly or through others.
bool inserts(ObjectId block, const std::string& name)
{
    const std::string wanted = upperKey(name);
    std::set<ObjectId> seen;
    std::vector<ObjectId> todo{block};
    while (!todo.empty()) {
        const ObjectId next = todo.back();
        todo.pop_back();
        if (!seen.insert(next).second)
            continue;
        for (ObjectId inner : referencedBlocksOf(next)) {
            const auto* record = cast<BlockTableRecord>(inner.object());
            if (record && upperKey(record->name()) == wanted)
                return true;
            todo.push_back(inner);
        }
    }
    return false;
}

std::string nameOf(ObjectId block)
{
    const auto* record = cast<BlockTableRecord>(block.object());
    return record ? record->name() : std::string();
}

} // namespace

tvx::Result<BlockCopyPlan> planBlockCopy(const Database& target,
                                         const std::vector<ObjectId>& entities,
                                         const std::string& into)
{
    BlockCopyPlan plan;
    // The names in use: the target's, and every block name of the source drawing, so that a
    // free name given to one block is no name another brings along.
    std::set<std::string> names;
    if (!entities.empty())
        if (const Database* source = entities.front().database())
            if (const auto* blocks = cast<SymbolTable>(source->blockTableId().object()))
                for (ObjectId id : blocks->recordIds())
                    names.insert(upperKey(nameOf(id)));
    const auto freeName = [&](const std::string& name) {
        const std::string stem = name.substr(0, 240);
        for (int n = 2;; ++n) {
            std::string candidate = stem + "$" + std::to_string(n);
            if (!names.count(upperKey(candidate)) && target.findBlock(candidate).isNull()) {
                names.insert(upperKey(candidate));
                return candidate;
            }
        }
    };
    const std::string intoKey = upperKey(into);
    // Where a source block goes: the target's block of its name, or a copy (false) to be made.
    const auto settle = [&](ObjectId block) -> tvx::Result<bool> {
        const auto* record = cast<BlockTableRecord>(block.object());
        if (!record)
            return tvx::Error{2, "a block of the source cannot be read"};
        const std::string name = record->name();
        plan.blocks[block] = ObjectId();
        if (record->isAnonymous())
            return false;
        const ObjectId namesake = target.findBlock(name);
        if (upperKey(name) == intoKey || (!namesake.isNull() && inserts(namesake, into))) {
            plan.renamed.emplace_back(name, freeName(name));
            return false;
        }
        if (namesake.isNull())
            return false;
        plan.blocks[block] = namesake;
        return true;
    };
    const auto copyName = [&](ObjectId block) {
        const auto* record = cast<BlockTableRecord>(block.object());
        if (record->isAnonymous())
            return std::string("*U");
        for (const auto& [own, given] : plan.renamed)
            if (own == record->name())
                return given;
        return record->name();
    };
    // Depth first from the entities' blocks, a copy after the copies it inserts; a block taken
    // from the target is not walked into. A block met again while its own walk is open inserts
    // itself.
    enum class Mark { OnPath, Done };
    std::map<ObjectId, Mark> marks;
    std::vector<std::pair<ObjectId, std::vector<ObjectId>>> stack;
    const auto visit = [&](ObjectId block) -> tvx::Status {
        auto taken = settle(block);
        if (!taken)
            return taken.error();
        if (*taken) {
            marks[block] = Mark::Done;
            return tvx::success();
        }
        marks[block] = Mark::OnPath;
        stack.emplace_back(block, referencedBlocksOf(block));
        return tvx::success();
    };
    for (ObjectId start : referencedBlocks(entities)) {
        if (marks.count(start))
            continue;
        if (tvx::Status st = visit(start); !st)
            return st.error();
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next.empty()) {
                marks[block] = Mark::Done;
                plan.copies.emplace_back(block, copyName(block));
                stack.pop_back();
                continue;
            }
            const ObjectId child = next.back();
            next.pop_back();
            const auto found = marks.find(child);
            if (found == marks.end()) {
                if (tvx::Status st = visit(child); !st)
                    return st.error();
            } else if (found->second == Mark::OnPath) {
                plan.insertsItself = nameOf(child);
                plan.copies.clear();
                plan.renamed.clear();
                return plan;
            }
        }
    }
    return plan;
}

} // namespace host::db
