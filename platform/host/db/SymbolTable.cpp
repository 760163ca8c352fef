// Symbol tables: name index, validation and anonymous block names; what a purge could remove.
#include "platform/host/db/SymbolTable.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Purge.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>
#include <unordered_map>

namespace host::db {

namespace {

// The number n of an anonymous block name "*Un" (or "*Dn" for `letter` 'D'); 0 for any other name.
int anonymousNumber(std::string_view upper, char letter = 'U')
{
    if (upper.size() < 3 || upper[0] != '*' || upper[1] != letter)
        return 0;
    int n = 0;
    for (char c : upper.substr(2)) {
        // The limit is tested before the digit is added: n is then at most 100000000, and ten
        // times that plus 9 still fits in an int. Longer numbers give 0, as if the name were not
        // numbered.
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

const char* tableName(TableKind kind)
{
    switch (kind) {
    case TableKind::Block:
        return "BLOCK_RECORD";
    case TableKind::Layer:
        return "LAYER";
    case TableKind::Linetype:
        return "LTYPE";
    case TableKind::TextStyle:
        return "STYLE";
    case TableKind::RegApp:
        return "APPID";
    }
    return "";
}

std::string upperKey(std::string_view name)
{
    // Only the letters a to z change, whatever the locale; other bytes, such as those of UTF-8
    // letters, stay. The index uses these keys, so "Walls" and "WALLS" are one name.
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

const char* SymbolTable::className() const
{
    switch (m_kind) {
    case TableKind::Block:
        return "AcDbBlockTable";
    case TableKind::Layer:
        return "AcDbLayerTable";
    case TableKind::Linetype:
        return "AcDbLinetypeTable";
    case TableKind::TextStyle:
        return "AcDbTextStyleTable";
    case TableKind::RegApp:
        return "AcDbRegAppTable";
    }
    return "AcDbSymbolTable";
}

ObjectId SymbolTable::getAt(std::string_view name, bool includeErased) const
{
    auto it = m_index.find(upperKey(name));
    if (it == m_index.end())
        return ObjectId();
    // The index may still hold an erased record under its name; it counts as not found unless
    // asked for.
    if (!includeErased && it->second.isErased())
        return ObjectId();
    return it->second;
}

std::vector<ObjectId> SymbolTable::liveRecordIds() const
{
    std::vector<ObjectId> out;
    for (ObjectId id : m_records)
        if (id.isValid() && !id.isErased())
            out.push_back(id);
    return out;
}

tvx::Status SymbolTable::validateName(std::string_view name) const
{
    if (name.empty())
        return dbError(ErrorStatus::InvalidKey, "empty name");
    if (name.size() > 255)
        return dbError(ErrorStatus::InvalidKey, "name longer than 255 characters");
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // A leading star is kept for block names such as "*U3" or "*Model_Space"; in other tables
        // it falls through to the check below and is refused.
        if (c == '*' && i == 0 && m_kind == TableKind::Block)
            continue;
        if (std::string_view("<>/\\\":;?*|,=`").find(c) != std::string_view::npos ||
            static_cast<unsigned char>(c) < 32)
            return dbError(ErrorStatus::InvalidKey,
                           "invalid character in name \"" + std::string(name) + "\"");
    }
    return tvx::success();
}

// Takes over the record, completes an anonymous block's name and checks it before the database
// gets it. The list and the index are touched only once addObject has given an id, so a failure
// leaves no entry in either.
tvx::Result<ObjectId> SymbolTable::add(std::unique_ptr<SymbolTableRecord> record, Handle handle)
{
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "table is not in a database");
    if (!record)
        return dbError(ErrorStatus::InvalidInput, "no record");
    std::string key = upperKey(record->m_name);
    if (m_kind == TableKind::Block && (key == "*U" || key == "*")) {
        // Names of erased blocks still in the index are passed over too. With *U1 and *U2 taken
        // and the counter at 1, the new block becomes *U3.
        while (m_index.count("*U" + std::to_string(m_nextAnonymous)))
            ++m_nextAnonymous;
        record->m_name = "*U" + std::to_string(m_nextAnonymous);
        key = record->m_name;
    } else if (m_kind == TableKind::Block && key == "*D") {
        // The geometry blocks of dimensions are numbered apart from the other anonymous blocks.
        while (m_index.count("*D" + std::to_string(m_nextDimensionBlock)))
            ++m_nextDimensionBlock;
        record->m_name = "*D" + std::to_string(m_nextDimensionBlock);
        key = record->m_name;
    }
    if (tvx::Status s = validateName(record->m_name); !s)
        return s.error();
    auto existing = m_index.find(key);
    // An erased record does not hold its name: the index entry is pointed at the new record below,
    // while the old id is left in m_records.
    if (existing != m_index.end() && !existing->second.isErased())
        return dbError(ErrorStatus::DuplicateKey, quoted(record->m_name) + " exists already");
    // A name given outright also moves the counter on: after "*U7" with the counter at 3, the
    // search for the next free number starts at 8.
    if (int n = anonymousNumber(key); n >= m_nextAnonymous)
        m_nextAnonymous = n + 1;
    if (int n = anonymousNumber(key, 'D'); n >= m_nextDimensionBlock)
        m_nextDimensionBlock = n + 1;

    assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(record), objectId(), handle);
    if (!id)
        return id;
    m_records.push_back(*id);
    m_index[key] = *id;
    return id;
}

// Changes only the index; the record's own m_name is not touched here and has to be set separately
// to stay in step.
tvx::Status SymbolTable::rename(ObjectId record, std::string_view oldName, std::string_view newName)
{
    if (tvx::Status s = validateName(newName); !s)
        return s;
    std::string newKey = upperKey(newName);
    std::string oldKey = upperKey(oldName);
    auto clash = m_index.find(newKey);
    if (clash != m_index.end() && clash->second != record && !clash->second.isErased())
        return dbError(ErrorStatus::DuplicateKey, quoted(newName) + " exists already");
    assertWriteEnabled();
    auto old = m_index.find(oldKey);
    // The old key may by now belong to another record that took over the name of an erased one;
    // that entry must stay. Removing comes before adding, since with equal keys the other order
    // would lose the new entry.
    if (old != m_index.end() && old->second == record)
        m_index.erase(old);
    m_index[newKey] = record;
    return tvx::success();
}

tvx::Status SymbolTable::swapRecordNames(ObjectId a, ObjectId b)
{
    auto* first = cast<SymbolTableRecord>(a.isValid() ? a.object() : nullptr);
    auto* second = cast<SymbolTableRecord>(b.isValid() ? b.object() : nullptr);
    if (!first || !second || first->ownerId() != objectId() || second->ownerId() != objectId())
        return dbError(ErrorStatus::InvalidInput, "both records must be of this table");
    if (a == b)
        return tvx::success();
    assertWriteEnabled();
    first->assertWriteEnabled();
    second->assertWriteEnabled();
    std::swap(first->m_name, second->m_name);
    // After the swap each name is pointed at its new holder. Two calls of rename could not do
    // this, as the first would clash with the other live record.
    m_index[upperKey(first->m_name)] = a;
    m_index[upperKey(second->m_name)] = b;
    return tvx::success();
}

} // namespace host::db

// Finding the unused layers and block definitions of a drawing.
namespace host::db {

namespace {

// A layer or block no purge takes whatever uses it: the layers the host keeps, layouts and the
// model and paper spaces.
bool mayGo(Database& db, ObjectId id)
{
    if (ObjectPtr<LayerTableRecord> layer(id); layer)
        return !layer->isErased() && id != db.clayer() && id != db.layerZeroId() &&
               id != db.findLayer("Defpoints");
    ObjectPtr<BlockTableRecord> block(id);
    if (!block || block->isErased() || block->isLayout())
        return false;
    const std::string& name = block->name();
    // Only the first 12 characters are compared, without regard to case, so "*Paper_Space0" is
    // kept as well.
    return strncasecmp(name.c_str(), "*Model_Space", 12) != 0 &&
           strncasecmp(name.c_str(), "*Paper_Space", 12) != 0;
}

} // namespace

// Returns the removable ids in rounds: the first is unused now, each later one becomes so once the
// rounds before it are gone. If A inserts B, B inserts C and nothing inserts A, the rounds are A,
// then B, then C. Blocks that insert each other never drop to zero uses and are not returned.
std::vector<std::vector<ObjectId>> purgeRounds(Database& db, const std::vector<ObjectId>& ids)
{
    // The uses are counted once; a block taken away gives back the uses of its contents, so a
    // chain of blocks each inserting the next costs one walk over the drawing, not one a round.
    std::unordered_map<ObjectId, std::size_t> uses;
    for (ObjectId id : db.objectIds()) {
        ObjectPtr<Entity> entity(id);
        if (!entity || entity->isErased())
            continue;
        // release further down takes off the same two uses that are counted here, layer and
        // inserted block, so both places must count alike.
        ++uses[entity->layerId()];
        if (const auto* reference = dynamic_cast<const BlockReference*>(entity.get()))
            ++uses[reference->blockTableRecord()];
    }
    std::unordered_map<ObjectId, std::size_t> position;
    for (ObjectId id : ids)
        if (!position.contains(id) && mayGo(db, id))
            position.emplace(id, position.size());
    const auto unused = [&](ObjectId id) {
        const auto it = uses.find(id);
        return it == uses.end() || it->second == 0;
    };
    const auto inOrder = [&](std::vector<ObjectId>& round) {
        std::sort(round.begin(), round.end(),
                  [&](ObjectId a, ObjectId b) { return position.at(a) < position.at(b); });
    };
    std::vector<ObjectId> round;
    for (const auto& [id, at] : position)
        if (unused(id))
            round.push_back(id);
    // The map is walked in no fixed order, so sorting by position brings back the order of ids.
    inOrder(round);
    std::vector<std::vector<ObjectId>> rounds;
    while (!round.empty()) {
        std::vector<ObjectId> next;
        const auto release = [&](ObjectId used) {
            auto it = uses.find(used);
            // A count falls from 1 to 0 only once, so an id enters next once however often it was
            // used: a block inserted twice by the same parent goes in at the second release.
            if (it != uses.end() && it->second > 0 && --it->second == 0 && position.contains(used))
                next.push_back(used);
        };
        for (ObjectId id : round) {
            ObjectPtr<BlockTableRecord> block(id);
            if (!block)
                continue;
            for (ObjectId part : block->entityIds()) {
                ObjectPtr<Entity> entity(part);
                if (!entity || entity->isErased())
                    continue;
                release(entity->layerId());
                if (const auto* reference = dynamic_cast<const BlockReference*>(entity.get()))
                    release(reference->blockTableRecord());
            }
        }
        inOrder(next);
        rounds.push_back(std::move(round));
        round = std::move(next);
    }
    return rounds;
}

std::vector<ObjectId> purgeableIds(Database& db, const std::vector<ObjectId>& ids)
{
    auto rounds = purgeRounds(db, ids);
    // Only the first round is unused as the drawing stands; the later ones depend on removals.
    return rounds.empty() ? std::vector<ObjectId>{} : std::move(rounds.front());
}

} // namespace host::db
