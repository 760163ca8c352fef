// The settings store's drawing side: values kept as xrecords in the drawing, so they travel
// with it through a DXF save and reopen.
#include "platform/cadkitdb/internal/DatabaseDrawingSide.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/QuietWriteScope.h"
#include "platform/host/db/XRecord.h"

#include <set>

namespace cadkitdb {
namespace {

using host::db::Database;
using host::db::Dictionary;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::db::XRecord;

// The dictionary of the store's values, in the named-object dictionary for drawing values and
// in an object's extension dictionary for the values kept on that object.
constexpr const char* kDictionaryName = "TARVEX_VARS";
// Text groups stay well below the length every DXF reader takes.
constexpr std::size_t kChunkBytes = 250;

// Xrecord contents: 1 the variable's name, 70 its save type, 3 the value's text form in chunks.
ResultBuffer toXRecordData(const std::string& name, const VarRecord& record)
{
    ResultBuffer data;
    // Blanks only occur inside texts, where the escaped form reads back the same; escaped, no
    // group starts or ends with a blank that a DXF reader might trim.
    std::string text = encodeValue(record.value);
    if (text.find(' ') != std::string::npos) {
        std::string escaped;
        escaped.reserve(text.size() + 16);
        for (char c : text) {
            if (c == ' ')
                escaped += "\\x20";
            else
                escaped += c;
        }
        text = std::move(escaped);
    }
    data.reserve(2 + (text.size() + kChunkBytes - 1) / kChunkBytes);
    data.emplace_back(1, name);
    data.emplace_back(70, record.saveType);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t n = std::min(kChunkBytes, text.size() - pos);
        // Never split a UTF-8 sequence between two groups.
        while (n > 1 && pos + n < text.size() &&
               (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80)
            --n;
        data.emplace_back(3, text.substr(pos, n));
        pos += n;
    }
    return data;
}

std::optional<std::pair<std::string, VarRecord>> fromXRecordData(const ResultBuffer& data)
{
    std::string name, text;
    int saveType = -1;
    for (const TypedValue& tv : data) {
        if (tv.code() == 1)
            name = tv.asString();
        else if (tv.code() == 70)
            saveType = static_cast<int>(tv.asInt());
        else if (tv.code() == 3)
            text += tv.asString();
    }
    auto value = decodeValue(text);
    if (name.empty() || saveType < 0 || !value)
        return std::nullopt;
    return std::make_pair(name, VarRecord{std::move(*value), saveType});
}

// The store's dictionary inside `owner` (a dictionary id); null when there is none yet.
ObjectId varsDictionary(ObjectId owner)
{
    ObjectPtr<Dictionary> dict(owner);
    return dict ? dict->getAt(kDictionaryName) : ObjectId();
}

ObjectId createVarsDictionary(ObjectId owner)
{
    ObjectPtr<Dictionary> dict(owner, OpenMode::ForWrite);
    if (!dict)
        return {};
    if (ObjectId existing = dict->getAt(kDictionaryName); !existing.isNull())
        return existing;
    auto made = dict->setAt(kDictionaryName, std::make_unique<Dictionary>());
    return made ? *made : ObjectId();
}

std::optional<VarRecord> findIn(ObjectId varsDict, const std::string& name)
{
    if (varsDict.isNull())
        return std::nullopt;
    ObjectPtr<Dictionary> dict(varsDict);
    if (!dict)
        return std::nullopt;
    ObjectPtr<XRecord> xrec(dict->getAt(name));
    if (!xrec)
        return std::nullopt;
    auto parsed = fromXRecordData(xrec->data());
    if (!parsed)
        return std::nullopt;
    return parsed->second;
}

bool writeIn(ObjectId varsDict, const std::string& name, const VarRecord& record)
{
    ObjectPtr<Dictionary> dict(varsDict, OpenMode::ForWrite);
    if (!dict)
        return false;
    ResultBuffer data = toXRecordData(name, record);
    if (ObjectId existing = dict->getAt(name); !existing.isNull()) {
        ObjectPtr<XRecord> xrec(existing, OpenMode::ForWrite);
        return xrec && xrec->setData(std::move(data)).ok();
    }
    return dict->setAt(name, std::make_unique<XRecord>(std::move(data))).ok();
}

// One drawing's variables in its named-object dictionary.
class DatabaseVarLevel : public VarLevel {
public:
    void bind(Database* db) { m_db = db; }

    std::optional<VarRecord> find(const std::string& name) const override
    {
        return findIn(varsDictionary(m_db->namedObjectsDictionaryId()), name);
    }

    bool write(const std::string& name, const VarRecord& record, bool quiet) override
    {
        host::db::QuietWriteScope scope(m_db, quiet);
        ObjectId vars = createVarsDictionary(m_db->namedObjectsDictionaryId());
        return !vars.isNull() && writeIn(vars, name, record);
    }

    std::vector<std::pair<std::string, VarRecord>> all() const override
    {
        std::vector<std::pair<std::string, VarRecord>> out;
        ObjectPtr<Dictionary> dict(varsDictionary(m_db->namedObjectsDictionaryId()));
        if (!dict)
            return out;
        for (const auto& [key, id] : dict->entries()) {
            ObjectPtr<XRecord> xrec(id);
            if (!xrec)
                continue;
            if (auto parsed = fromXRecordData(xrec->data()))
                out.push_back(std::move(*parsed));
        }
        return out;
    }

    void clear() override
    {
        ObjectPtr<Dictionary> dict(varsDictionary(m_db->namedObjectsDictionaryId()),
                                   OpenMode::ForWrite);
        if (!dict)
            return;
        for (const auto& [key, id] : dict->entries()) {
            ObjectPtr<XRecord> xrec(id, OpenMode::ForWrite);
            if (xrec)
                (void)xrec->erase();
            dict->remove(key);
        }
    }

private:
    Database* m_db = nullptr;
};

class DatabaseDrawingSide : public DrawingSide {
public:
    explicit DatabaseDrawingSide(Database* bound) : m_bound(bound) {}

    VarLevel* drawingLevel(bool& firstUse) override
    {
        Database* db = m_bound ? m_bound : host::db::workingDatabase();
        if (!db)
            return nullptr;
        firstUse = m_met.insert(db->serialNumber()).second;
        m_level.bind(db);
        return &m_level;
    }

    std::optional<VarRecord> findOnObject(ObjectKey object, const std::string& name) override
    {
        ObjectPtr<host::db::DbObject> obj(object);
        if (!obj)
            return std::nullopt;
        ObjectId ext = obj->extensionDictionary();
        obj.close();
        return findIn(varsDictionary(ext), name);
    }

    bool writeOnObject(ObjectKey object, const std::string& name, const VarRecord& record,
                       bool quiet) override
    {
        host::db::QuietWriteScope scope(object.database(), quiet);
        ObjectPtr<host::db::DbObject> obj(object, OpenMode::ForWrite);
        if (!obj)
            return false;
        ObjectId ext = obj->extensionDictionary();
        if (ext.isNull()) {
            // The object's first value: its dictionaries are made here and are empty, so the
            // value goes straight in without looking up what cannot be there yet.
            auto made = obj->createExtensionDictionary();
            if (!made)
                return false;
            obj.close();
            ObjectId vars;
            {
                ObjectPtr<Dictionary> extDict(*made, OpenMode::ForWrite);
                if (!extDict)
                    return false;
                auto madeVars = extDict->setAt(kDictionaryName, std::make_unique<Dictionary>());
                if (!madeVars)
                    return false;
                vars = *madeVars;
            }
            ObjectPtr<Dictionary> varsDict(vars, OpenMode::ForWrite);
            return varsDict &&
                   varsDict->setAt(name, std::make_unique<XRecord>(toXRecordData(name, record)))
                       .ok();
        }
        obj.close();
        ObjectId vars = createVarsDictionary(ext);
        return !vars.isNull() && writeIn(vars, name, record);
    }

private:
    Database* m_bound;
    DatabaseVarLevel m_level;
    std::set<std::uint64_t> m_met;
};

} // namespace

std::unique_ptr<DrawingSide> makeDatabaseDrawingSide(host::db::Database* bound)
{
    return std::make_unique<DatabaseDrawingSide>(bound);
}

} // namespace cadkitdb
