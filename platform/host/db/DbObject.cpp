// Object identity, erase state, extended data sections and reactor lists.
#include "platform/host/db/DbObject.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/internal/XDataCodec.h"

#include <algorithm>
#include <typeinfo>

namespace host::db {

namespace {

constexpr int kXdataAppName = 1001;
constexpr int kXdataControl = 1002;
constexpr int kXdataBinary = 1004;
constexpr std::size_t kMaxBinaryChunk = 127;

// Case-insensitive match with '*' (any run) and '?' (any one character), as application
// filters allow.
bool matchesPattern(std::string_view pattern, std::string_view name)
{
    std::string p = upperKey(pattern);
    std::string n = upperKey(name);
    std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// [begin, end) of each section in a flat list.
std::vector<std::pair<std::size_t, std::size_t>> sections(const ResultBuffer& groups)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code() != kXdataAppName)
            continue;
        std::size_t end = i + 1;
        while (end < groups.size() && groups[end].code() != kXdataAppName)
            ++end;
        out.emplace_back(i, end);
        i = end - 1;
    }
    return out;
}

tvx::Status checkSection(const ResultBuffer& groups, std::size_t begin, std::size_t end)
{
    int depth = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const TypedValue& g = groups[i];
        if (g.code() < 1000 || g.code() > 1071)
            return dbError(ErrorStatus::InvalidInput,
                           "group code " + std::to_string(g.code()) + " is not extended data");
        if (g.code() == kXdataControl) {
            if (g.asString() == "{")
                ++depth;
            else if (g.asString() == "}" && depth > 0)
                --depth;
            else
                return dbError(ErrorStatus::InvalidInput,
                               "unbalanced or unknown 1002 control string");
        } else if (g.code() == kXdataBinary && g.asBinary().size() > kMaxBinaryChunk) {
            return dbError(ErrorStatus::InvalidInput, "a 1004 chunk holds at most 127 bytes");
        }
    }
    if (depth != 0)
        return dbError(ErrorStatus::InvalidInput, "unbalanced 1002 braces");
    return tvx::success();
}

} // namespace

DbObject::~DbObject() = default;

DbObject::DbObject(const DbObject& other) : m_owner(other.m_owner), m_erased(other.m_erased)
{
    copyDataOf(other);
}

DbObject& DbObject::operator=(const DbObject& other)
{
    m_owner = other.m_owner;
    m_erased = other.m_erased;
    copyDataOf(other);
    return *this;
}

void DbObject::copyDataOf(const DbObject& other)
{
    // Transient reactors belong to this object's life, not to its data.
    if (!other.m_extras) {
        if (m_extras) {
            m_extras->extensionDictionary = ObjectId();
            m_extras->persistentReactors.clear();
            m_extras->xdata.clear();
            m_extras->kept.clear();
        }
        return;
    }
    Extras& mine = extras();
    mine.extensionDictionary = other.m_extras->extensionDictionary;
    mine.persistentReactors = other.m_extras->persistentReactors;
    mine.xdata = other.m_extras->xdata;
    mine.kept = other.m_extras->kept;
}

const RawGroups& DbObject::keptGroups() const
{
    static const RawGroups kNone;
    return m_extras ? m_extras->kept : kNone;
}

void DbObject::setKeptGroups(RawGroups groups)
{
    if (groups.empty() && !m_extras)
        return;
    assertWriteEnabled();
    extras().kept = std::move(groups);
}

DbObject::Extras& DbObject::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

const std::vector<ObjectId>& DbObject::persistentReactors() const
{
    static const std::vector<ObjectId> kNone;
    return m_extras ? m_extras->persistentReactors : kNone;
}

const std::vector<ObjectReactor*>& DbObject::reactors() const
{
    static const std::vector<ObjectReactor*> kNone;
    return m_extras ? m_extras->reactors : kNone;
}

ResultBuffer DbObject::decodedXData() const
{
    return m_extras ? internal::decodeGroups(m_extras->xdata) : ResultBuffer();
}

void DbObject::storeXData(const ResultBuffer& groups)
{
    if (groups.empty() && !m_extras)
        return;
    extras().xdata = internal::encodeGroups(groups);
}

ResultBuffer DbObject::allXData() const
{
    return decodedXData();
}

std::unique_ptr<DbObject> DbObject::clone() const
{
    std::unique_ptr<DbObject> copy = cloneData();
    copy->resetForCopy();
    copy->onCloned();
    return copy;
}

tvx::Status DbObject::restoreFrom(const DbObject& snapshot)
{
    if (typeid(snapshot) != typeid(*this))
        return dbError(ErrorStatus::WrongObjectType, "snapshot of another class");
    if (&snapshot == this)
        return tvx::success();
    assertWriteEnabled();
    restoreData(snapshot);
    return tvx::success();
}

void DbObject::resetForCopy()
{
    m_owner = ObjectId();
    if (m_extras) {
        m_extras->extensionDictionary = ObjectId();
        m_extras->persistentReactors.clear();
        m_extras->reactors.clear();
    }
    m_erased = false;
}

void DbObject::setOwnerId(ObjectId owner)
{
    assertWriteEnabled();
    m_owner = owner;
}

tvx::Status DbObject::erase(bool erasing)
{
    if (m_erased == erasing)
        return tvx::success();
    if (tvx::Status allowed = canErase(erasing); !allowed)
        return allowed;
    assertWriteEnabled();
    m_erased = erasing;
    onErase(erasing);
    if (Database* db = database())
        db->notifyErased(*this, erasing);
    return tvx::success();
}

tvx::Result<ObjectId> DbObject::createExtensionDictionary()
{
    if (!extensionDictionary().isNull())
        return extensionDictionary();
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "object is not in a database");
    auto dict = std::make_unique<Dictionary>();
    dict->addPersistentReactor(objectId());
    tvx::Result<ObjectId> id = db->addObject(std::move(dict), objectId());
    if (!id)
        return id;
    assertWriteEnabled();
    extras().extensionDictionary = *id;
    return id;
}

void DbObject::setExtensionDictionary(ObjectId id)
{
    assertWriteEnabled();
    extras().extensionDictionary = id;
}

ResultBuffer DbObject::xData(std::string_view application) const
{
    if (application.empty() || application == "*")
        return decodedXData();
    return xData(std::vector<std::string>{std::string(application)});
}

ResultBuffer DbObject::xData(const std::vector<std::string>& applications) const
{
    ResultBuffer out;
    ResultBuffer all = decodedXData();
    for (auto [begin, end] : sections(all)) {
        const std::string& app = all[begin].asString();
        bool wanted =
            std::any_of(applications.begin(), applications.end(),
                        [&](const std::string& pattern) { return matchesPattern(pattern, app); });
        if (wanted)
            out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(begin),
                       all.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

bool DbObject::hasXData(std::string_view application) const
{
    ResultBuffer all = decodedXData();
    for (auto [begin, end] : sections(all))
        if (upperKey(all[begin].asString()) == upperKey(application))
            return true;
    return false;
}

tvx::Status DbObject::setXData(const ResultBuffer& groups)
{
    if (groups.empty())
        return tvx::success();
    if (groups.front().code() != kXdataAppName)
        return dbError(ErrorStatus::InvalidInput,
                       "extended data must begin with a 1001 application name");
    const Database* db = database();
    if (!db)
        db = workingDatabase();
    auto incoming = sections(groups);
    for (auto [begin, end] : incoming) {
        const std::string& app = groups[begin].asString();
        if (!db || !db->isAppRegistered(app))
            return dbError(ErrorStatus::RegappIdNotFound,
                           "application \"" + app + "\" is not registered");
        if (tvx::Status s = checkSection(groups, begin, end); !s)
            return s;
    }
    assertWriteEnabled();
    ResultBuffer stored = decodedXData();
    for (auto [begin, end] : incoming) {
        std::string key = upperKey(groups[begin].asString());
        ResultBuffer replacement(groups.begin() + static_cast<std::ptrdiff_t>(begin),
                                 groups.begin() + static_cast<std::ptrdiff_t>(end));
        bool keep = replacement.size() > 1; // a bare name removes the section
        bool replaced = false;
        for (auto [b, e] : sections(stored)) {
            if (upperKey(stored[b].asString()) != key)
                continue;
            auto first = stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(b),
                                      stored.begin() + static_cast<std::ptrdiff_t>(e));
            if (keep)
                stored.insert(first, replacement.begin(), replacement.end());
            replaced = true;
            break;
        }
        if (!replaced && keep)
            stored.insert(stored.end(), replacement.begin(), replacement.end());
    }
    storeXData(stored);
    return tvx::success();
}

void DbObject::copyXDataFrom(const DbObject& other)
{
    assertWriteEnabled();
    if (other.m_extras)
        extras().xdata = other.m_extras->xdata;
    else if (m_extras)
        m_extras->xdata.clear();
}

void DbObject::setAllXDataUnchecked(ResultBuffer groups)
{
    assertWriteEnabled();
    storeXData(groups);
}

void DbObject::addPersistentReactor(ObjectId id)
{
    const std::vector<ObjectId>& list = persistentReactors();
    if (std::find(list.begin(), list.end(), id) != list.end())
        return;
    assertWriteEnabled();
    extras().persistentReactors.push_back(id);
}

void DbObject::removePersistentReactor(ObjectId id)
{
    if (!m_extras)
        return;
    std::vector<ObjectId>& list = m_extras->persistentReactors;
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return;
    assertWriteEnabled();
    m_extras->persistentReactors.erase(it);
}

void DbObject::addReactor(ObjectReactor* reactor)
{
    if (!reactor)
        return;
    std::vector<ObjectReactor*>& list = extras().reactors;
    if (std::find(list.begin(), list.end(), reactor) == list.end())
        list.push_back(reactor);
}

void DbObject::removeReactor(ObjectReactor* reactor)
{
    if (!m_extras)
        return;
    std::vector<ObjectReactor*>& list = m_extras->reactors;
    list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

void DbObject::assertWriteEnabled()
{
    if (m_slot && m_slot->database)
        m_slot->database->recordChange(*this);
}

void DbObject::assertWriteEnabledWithoutSnapshot()
{
    if (m_slot && m_slot->database)
        m_slot->database->recordChange(*this, false);
}

bool ObjectId::isErased() const
{
    return m_slot && m_slot->object && m_slot->object->isErased();
}

} // namespace host::db
