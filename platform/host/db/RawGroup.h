// One DXF group as read: the code and the value's text.
#pragma once

#include <string>

namespace host::db {

struct RawGroup {
    int code = 0;
    std::string text;
    bool operator==(const RawGroup&) const = default;
};

} // namespace host::db
