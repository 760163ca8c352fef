// The named-value store: texts and pointers by exact name, guarded for calls from any thread.
#include "platform/namedvalues/NamedValueStore.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace namedvalues {
namespace {

struct State {
    mutable std::mutex mutex;
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, void*, std::less<>> pointers;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

NamedValueStore& NamedValueStore::instance()
{
    static NamedValueStore store;
    return store;
}

void NamedValueStore::setText(const CString& name, const CString& value)
{
    if (name.IsEmpty())
        return;
    std::lock_guard lock(state().mutex);
    state().texts[name.str()] = value.str();
}

std::optional<CString> NamedValueStore::getText(const CString& name) const
{
    if (name.IsEmpty())
        return std::nullopt;
    {
        std::lock_guard lock(state().mutex);
        auto it = state().texts.find(name.str());
        if (it != state().texts.end())
            return CString(it->second);
    }
    if (const char* fromOutside = std::getenv(name.GetString()))
        return CString(fromOutside);
    return std::nullopt;
}

void NamedValueStore::setPointer(const CString& name, void* pointer)
{
    if (name.IsEmpty())
        return;
    std::lock_guard lock(state().mutex);
    if (pointer)
        state().pointers[name.str()] = pointer;
    else
        state().pointers.erase(name.str());
}

void* NamedValueStore::getPointer(const CString& name) const
{
    std::lock_guard lock(state().mutex);
    auto it = state().pointers.find(name.str());
    return it == state().pointers.end() ? nullptr : it->second;
}

void NamedValueStore::remove(const CString& name)
{
    std::lock_guard lock(state().mutex);
    state().texts.erase(name.str());
    state().pointers.erase(name.str());
}

} // namespace namedvalues
