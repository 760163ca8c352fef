// Object identity, erase state, extended data sections and reactor lists.
#include "platform/host/db/DbObject.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"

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
            return dbError(ErrorStatus::InvalidInput, "group code " + std::to_string(g.code()) + " is not extended data");
        if (g.code() == kXdataControl) {
            if (g.asString() == "{")
                ++depth;
            else if (g.asString() == "}" && depth > 0)
                --depth;
            else
                return dbError(ErrorStatus::InvalidInput, "unbalanced or unknown 1002 control string");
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

DbObject::DbObject(const DbObject& other)
    : m_owner(other.m_owner), m_extensionDictionary(other.m_extensionDictionary), m_xdata(other.m_xdata),
      m_persistentReactors(other.m_persistentReactors), m_erased(other.m_erased)
{
}

DbObject& DbObject::operator=(const DbObject& other)
{
    m_owner = other.m_owner;
    m_extensionDictionary = other.m_extensionDictionary;
    m_xdata = other.m_xdata;
    m_persistentReactors = other.m_persistentReactors;
    m_erased = other.m_erased;
    return *this;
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
    m_extensionDictionary = ObjectId();
    m_persistentReactors.clear();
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
    assertWriteEnabled();
    m_erased = erasing;
    onErase(erasing);
    if (Database* db = database())
        db->notifyErased(*this, erasing);
    return tvx::success();
}

tvx::Result<ObjectId> DbObject::createExtensionDictionary()
{
    if (!m_extensionDictionary.isNull())
        return m_extensionDictionary;
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "object is not in a database");
    auto dict = std::make_unique<Dictionary>();
    dict->addPersistentReactor(objectId());
    tvx::Result<ObjectId> id = db->addObject(std::move(dict), objectId());
    if (!id)
        return id;
    assertWriteEnabled();
    m_extensionDictionary = *id;
    return id;
}

void DbObject::setExtensionDictionary(ObjectId id)
{
    assertWriteEnabled();
    m_extensionDictionary = id;
}

ResultBuffer DbObject::xData(std::string_view application) const
{
    if (application.empty() || application == "*")
        return m_xdata;
    return xData(std::vector<std::string>{std::string(application)});
}

ResultBuffer DbObject::xData(const std::vector<std::string>& applications) const
{
    ResultBuffer out;
    for (auto [begin, end] : sections(m_xdata)) {
        const std::string& app = m_xdata[begin].asString();
        bool wanted = std::any_of(applications.begin(), applications.end(),
                                  [&](const std::string& pattern) { return matchesPattern(pattern, app); });
        if (wanted)
            out.insert(out.end(), m_xdata.begin() + static_cast<std::ptrdiff_t>(begin),
                       m_xdata.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

bool DbObject::hasXData(std::string_view application) const
{
    for (auto [begin, end] : sections(m_xdata))
        if (upperKey(m_xdata[begin].asString()) == upperKey(application))
            return true;
    return false;
}

tvx::Status DbObject::setXData(const ResultBuffer& groups)
{
    if (groups.empty())
        return tvx::success();
    if (groups.front().code() != kXdataAppName)
        return dbError(ErrorStatus::InvalidInput, "extended data must begin with a 1001 application name");
    const Database* db = database();
    if (!db)
        db = workingDatabase();
    auto incoming = sections(groups);
    for (auto [begin, end] : incoming) {
        const std::string& app = groups[begin].asString();
        if (!db || !db->isAppRegistered(app))
            return dbError(ErrorStatus::RegappIdNotFound, "application \"" + app + "\" is not registered");
        if (tvx::Status s = checkSection(groups, begin, end); !s)
            return s;
    }
    assertWriteEnabled();
    for (auto [begin, end] : incoming) {
        std::string key = upperKey(groups[begin].asString());
        ResultBuffer replacement(groups.begin() + static_cast<std::ptrdiff_t>(begin),
                                 groups.begin() + static_cast<std::ptrdiff_t>(end));
        bool keep = replacement.size() > 1; // a bare name removes the section
        bool replaced = false;
        for (auto [b, e] : sections(m_xdata)) {
            if (upperKey(m_xdata[b].asString()) != key)
                continue;
            auto first = m_xdata.erase(m_xdata.begin() + static_cast<std::ptrdiff_t>(b),
                                       m_xdata.begin() + static_cast<std::ptrdiff_t>(e));
            if (keep)
                m_xdata.insert(first, replacement.begin(), replacement.end());
            replaced = true;
            break;
        }
        if (!replaced && keep)
            m_xdata.insert(m_xdata.end(), replacement.begin(), replacement.end());
    }
    return tvx::success();
}

void DbObject::copyXDataFrom(const DbObject& other)
{
    setAllXDataUnchecked(other.m_xdata);
}

void DbObject::setAllXDataUnchecked(ResultBuffer groups)
{
    assertWriteEnabled();
    m_xdata = std::move(groups);
}

void DbObject::addPersistentReactor(ObjectId id)
{
    if (std::find(m_persistentReactors.begin(), m_persistentReactors.end(), id) != m_persistentReactors.end())
        return;
    assertWriteEnabled();
    m_persistentReactors.push_back(id);
}

void DbObject::removePersistentReactor(ObjectId id)
{
    auto it = std::find(m_persistentReactors.begin(), m_persistentReactors.end(), id);
    if (it == m_persistentReactors.end())
        return;
    assertWriteEnabled();
    m_persistentReactors.erase(it);
}

void DbObject::addReactor(ObjectReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void DbObject::removeReactor(ObjectReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void DbObject::assertWriteEnabled()
{
    if (m_slot && m_slot->database)
        m_slot->database->recordChange(*this);
}

bool ObjectId::isErased() const
{
    return m_slot && m_slot->object && m_slot->object->isErased();
}

} // namespace host::db
