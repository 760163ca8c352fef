// TARVEXVARS: the settings store's names over the store's rules.
#include "platform/cadkitdb/TARVEXVARS.h"

#include "platform/cadkitdb/internal/DatabaseDrawingSide.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/editor/Editor.h"

#include <cmath>
#include <cstring>

using cadkitdb::ContainerValue;
using cadkitdb::VarKind;
using cadkitdb::VarStore;
using cadkitdb::VarValue;
using host::db::ObjectId;

namespace {

// Gives callers typed access to named settings by translating host types into the values VarStore
// works with. Names and texts are unwrapped to std::string, records are packed into a version plus
// an item list, and database objects are turned into their ids; lookup, saving and hooks are left
// to VarStore. Every store built here uses the one shared state made by this function on its first
// call, so a store for a side drawing and the process store see the same printer. Getters write
// their output only when a value was found.
std::shared_ptr<cadkitdb::VarShared>& processShared()
{
    static auto shared = [] {
        auto made = std::make_shared<cadkitdb::VarShared>();
        // Listings and file messages belong on the host's command line.
        made->printer = [](const std::string& text) {
            host::editor::editor().commandLine().print(text);
        };
        return made;
    }();
    return shared;
}

ContainerValue packContainer(TarvexVarsContainer& container)
{
    // The record writes into a fresh list, and its version is read only afterwards, so a version
    // that toResbuf itself sets is the one stored. What toResbuf returns is not looked at.
    RESBUFCLASS list;
    container.toResbuf(list);
    return ContainerValue{container.m_version, list.Items()};
}

ObjectId idOf(const host::db::DbObject* object)
{
    // A null object becomes the null id instead of being dereferenced, so the object overloads
    // hand a null id on to the store.
    return object ? object->objectId() : ObjectId();
}

} // namespace

// Passing no database makes the store follow whichever drawing is the working one, where the
// constructor below ties it to a given drawing.
TARVEXVARS::TARVEXVARS() : VarStore(cadkitdb::makeDatabaseDrawingSide(nullptr), processShared()) {}

TARVEXVARS::TARVEXVARS(host::db::Database* database)
    : VarStore(cadkitdb::makeDatabaseDrawingSide(database), processShared())
{
}

TARVEXVARS::~TARVEXVARS() = default;

int TARVEXVARS::make(const CString& name, int value, int type, ObjectId id)
{
    return VarStore::make(name.str(), value, type, id);
}

int TARVEXVARS::make(const CString& name, double value, int type, ObjectId id)
{
    return VarStore::make(name.str(), value, type, id);
}

int TARVEXVARS::make(const CString& name, const CString& value, int type, ObjectId id)
{
    return VarStore::make(name.str(), value.str(), type, id);
}

int TARVEXVARS::make(const CString& name, const char* value, int type, ObjectId id)
{
    // Null is taken as empty text, since a std::string cannot be built from a null pointer. The
    // other character-pointer overloads do the same.
    return VarStore::make(name.str(), std::string(value ? value : ""), type, id);
}

int TARVEXVARS::make(const CString& name, TarvexVarsContainer& value, int type, ObjectId id)
{
    return VarStore::make(name.str(), packContainer(value), type, id);
}

int TARVEXVARS::make(const CString& name, int value, const host::db::DbObject* object)
{
    // The save type is fixed to the on-object one, because the object's id is what locates the
    // value.
    return VarStore::make(name.str(), value, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::make_set(const CString& name, int value, int type, ObjectId id)
{
    return VarStore::makeSet(name.str(), value, type, id);
}

int TARVEXVARS::make_set(const CString& name, double value, int type, ObjectId id)
{
    return VarStore::makeSet(name.str(), value, type, id);
}

int TARVEXVARS::make_set(const CString& name, const CString& value, int type, ObjectId id)
{
    return VarStore::makeSet(name.str(), value.str(), type, id);
}

int TARVEXVARS::make_set(const CString& name, const char* value, int type, ObjectId id)
{
    return VarStore::makeSet(name.str(), std::string(value ? value : ""), type, id);
}

int TARVEXVARS::make_set(const CString& name, TarvexVarsContainer& value, int type, ObjectId id)
{
    return VarStore::makeSet(name.str(), packContainer(value), type, id);
}

int TARVEXVARS::get(const CString& name, int& out, int type, ObjectId id)
{
    auto v = VarStore::get(name.str(), VarKind::Int, type, id);
    if (!v)
        return 0;
    // std::get throws if the variant holds another type, so this relies on VarStore::get returning
    // only the kind it was asked for. The other getters rely on the same rule.
    out = std::get<int>(*v);
    return 1;
}

int TARVEXVARS::get(const CString& name, double& out, int type, ObjectId id)
{
    auto v = VarStore::get(name.str(), VarKind::Double, type, id);
    // A drawing is outside data: a stored NaN or infinity is no setting any caller can use, so
    // it counts as not set and the caller's default applies.
    if (!v || !std::isfinite(std::get<double>(*v)))
        return 0;
    out = std::get<double>(*v);
    return 1;
}

int TARVEXVARS::get(const CString& name, CString& out, int type, ObjectId id)
{
    auto v = VarStore::get(name.str(), VarKind::String, type, id);
    if (!v)
        return 0;
    out = std::get<std::string>(*v);
    return 1;
}

int TARVEXVARS::get(const CString& name, TarvexVarsContainer& out, int type, ObjectId id)
{
    auto v = VarStore::get(name.str(), VarKind::Container, type, id);
    if (!v)
        return 0;
    auto& stored = std::get<ContainerValue>(*v);
    RESBUFCLASS list;
    list.SetItems(std::move(stored.items));
    // Must be set before fromResbuf runs, because the record uses it to choose which layout to
    // read. It stays changed even when the record then refuses the list.
    out.m_storedVersion = stored.version;
    // Whatever non-zero value the record answers becomes 1. A 0 therefore means either that
    // nothing was stored or that the record rejected what it was given.
    return out.fromResbuf(list) ? 1 : 0;
}

int TARVEXVARS::get(const CString& name, char* buffer, int length, int type, ObjectId id)
{
    // Without room for the terminator nothing can be written, so the call fails and the buffer is
    // left alone. A length of 1 is accepted and gives empty text when the variable exists.
    if (!buffer || length <= 0)
        return 0;
    auto v = VarStore::get(name.str(), VarKind::String, type, id);
    if (!v)
        return 0;
    const std::string& text = std::get<std::string>(*v);
    // One byte is held back for the terminator. For the bytes 61 C3 A9 and a length of 3, n starts
    // at 2; byte 2 is a continuation, so n drops to 1, where C3 starts a character, and only 61 is
    // copied.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    // Never end inside a UTF-8 sequence: step back over continuation bytes.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

int TARVEXVARS::get(const CString& name, int& out, const host::db::DbObject* object)
{
    return get(name, out, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::get(const CString& name, double& out, const host::db::DbObject* object)
{
    return get(name, out, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::get(const CString& name, CString& out, const host::db::DbObject* object)
{
    return get(name, out, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::get(const CString& name, TarvexVarsContainer& out, const host::db::DbObject* object)
{
    return get(name, out, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::getInt(const CString& name, int type, int fallback, ObjectId id)
{
    int value = fallback;
    // The int getter decides whether the value counts, so a variable missing or not available as
    // an int gives the fallback.
    return get(name, value, type, id) ? value : fallback;
}

double TARVEXVARS::getDouble(const CString& name, int type, double fallback, ObjectId id)
{
    double value = fallback;
    // Through the double getter a stored NaN or infinity also ends in the fallback.
    return get(name, value, type, id) ? value : fallback;
}

CString TARVEXVARS::getString(const CString& name, int type, const CString& fallback, ObjectId id)
{
    CString value;
    return get(name, value, type, id) ? value : fallback;
}

int TARVEXVARS::set(const CString& name, int value, int type, ObjectId id)
{
    return VarStore::set(name.str(), value, type, id);
}

int TARVEXVARS::set(const CString& name, double value, int type, ObjectId id)
{
    return VarStore::set(name.str(), value, type, id);
}

int TARVEXVARS::set(const CString& name, const CString& value, int type, int /*unused*/,
                    ObjectId id)
{
    return VarStore::set(name.str(), value.str(), type, id);
}

int TARVEXVARS::set(const CString& name, const char* value, int type, int /*unused*/, ObjectId id)
{
    return VarStore::set(name.str(), std::string(value ? value : ""), type, id);
}

int TARVEXVARS::set(const CString& name, TarvexVarsContainer& value, int type, ObjectId id)
{
    return VarStore::set(name.str(), packContainer(value), type, id);
}

int TARVEXVARS::set(const CString& name, int value, const host::db::DbObject* object)
{
    return set(name, value, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::set(const CString& name, double value, const host::db::DbObject* object)
{
    return set(name, value, cadkitdb::kSaveObject, idOf(object));
}

int TARVEXVARS::set(const CString& name, const CString& value, const host::db::DbObject* object)
{
    // The 0 fills the unused integer of the text overload, so that the id lands in the last
    // parameter.
    return set(name, value, cadkitdb::kSaveObject, 0, idOf(object));
}

int TARVEXVARS::set(const CString& name, TarvexVarsContainer& value,
                    const host::db::DbObject* object)
{
    return set(name, value, cadkitdb::kSaveObject, idOf(object));
}

void TARVEXVARS::addInitFunc(int which, InitFunc fn)
{
    // A null function would be called later from inside the store, so it is never registered.
    if (!fn)
        return;
    // The function's address serves as the key, which lets the Remove calls name the same hook
    // again by passing the same pointer. The downcast holds only while the hook is run with a
    // store that really is a TARVEXVARS.
    VarStore::addHook(
        which, keyOf(fn), [fn](VarStore& store) { fn(static_cast<TARVEXVARS*>(&store)); }, this);
}

void TARVEXVARS::AddCfgInitFunc(InitFunc fn)
{
    addInitFunc(kCfgHook, fn);
}
void TARVEXVARS::AddDwgInitFunc(InitFunc fn)
{
    addInitFunc(kDwgHook, fn);
}
void TARVEXVARS::AddMemInitFunc(InitFunc fn)
{
    addInitFunc(kMemHook, fn);
}
void TARVEXVARS::RemoveCfgInitFunc(InitFunc fn)
{
    // The same hook kind and key as in AddCfgInitFunc are needed here; the kind is part of the
    // request, so a function added under several kinds is removed with one call for each.
    VarStore::removeHook(kCfgHook, keyOf(fn));
}
void TARVEXVARS::RemoveDwgInitFunc(InitFunc fn)
{
    VarStore::removeHook(kDwgHook, keyOf(fn));
}
void TARVEXVARS::RemoveMemInitFunc(InitFunc fn)
{
    VarStore::removeHook(kMemHook, keyOf(fn));
}

int TARVEXVARS::initCfg(const CString& file)
{
    return VarStore::initCfg(file.str());
}

int TARVEXVARS::initMem()
{
    return VarStore::initMem();
}

int TARVEXVARS::save()
{
    return VarStore::save();
}

void TARVEXVARS::newInit()
{
    // Being static, this acts on the process store and so on the working drawing, even when called
    // through a store bound to a side drawing. erase and eraseConfig work the same way.
    GetTarvexVarsPtr()->redefine();
}

void TARVEXVARS::erase()
{
    GetTarvexVarsPtr()->eraseValues();
}

void TARVEXVARS::eraseConfig()
{
    GetTarvexVarsPtr()->eraseConfigValues();
}

int TARVEXVARS::listVars(const CString& pattern, int mode, const CString& output)
{
    return VarStore::listVars(pattern.str(), mode, output.str());
}

void TARVEXVARS::setPrinter(std::function<void(const std::string&)> printer)
{
    // Replaces the printer in the shared state, so the change reaches every store in the process,
    // including those already built.
    processShared()->printer = std::move(printer);
}

extern "C" TARVEXVARS* GetTarvexVarsPtr()
{
    // Built on the first call and owned by this function, so callers must not delete it. Its
    // constructor calls processShared, which completes the shared static first; statics are
    // destroyed in reverse order, so the shared state outlives the store's own destruction.
    static TARVEXVARS store;
    return &store;
}
