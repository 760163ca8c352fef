// One DXF group as read: the code and the value's text.
#pragma once

#include <string>

namespace host::db {

struct RawGroup {
    int code = 0;
    std::string text;
    bool operator==(const RawGroup&) const = default;
};

// A group of a file kept on an object of a type this model knows, which the model does not
// interpret: `common` for the part every entity has, otherwise the type's own part.
struct KeptGroup {
    bool common = false;
    RawGroup group;
    bool operator==(const KeptGroup&) const = default;
};

} // namespace host::db
