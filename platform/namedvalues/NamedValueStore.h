// NamedValueStore: the process-wide store of named values that components outside the suite fill.
#pragma once

#include "platform/mfc/CString.h"

#include <optional>

namespace namedvalues {

// Texts and interface pointers by name, once per process. The installation hands the suite
// values from outside through the process environment: a text not set here is looked up
// there ("ZIDI_LIVE_ANNOUNCEMENT_CONTENT"). Pointers are only ever set by the components that
// own the objects ("QXRNTRINKW_PTR"); the store does not own them.
class NamedValueStore {
public:
    static NamedValueStore& instance();

    void setText(const CString& name, const CString& value);
    // The text set under `name`, else the environment's; nothing when neither has one.
    std::optional<CString> getText(const CString& name) const;

    // A null pointer removes the name.
    void setPointer(const CString& name, void* pointer);
    // Null when no pointer is kept under `name`.
    void* getPointer(const CString& name) const;

    // Forgets the text and the pointer of `name` (the environment is left alone).
    void remove(const CString& name);

private:
    NamedValueStore() = default;
};

} // namespace namedvalues

using namedvalues::NamedValueStore;
