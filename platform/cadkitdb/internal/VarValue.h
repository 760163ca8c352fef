// The values the settings store keeps, the record of one variable and its text form.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cadkitdb {

// A container's items together with the record version they were written with.
struct ContainerValue {
    int version = 0;
    std::vector<ResbufItem> items;
    bool operator==(const ContainerValue&) const = default;
};

using VarValue = std::variant<int, double, std::string, ContainerValue>;

// One variable at one level: its value and the save type it was defined or written with.
struct VarRecord {
    VarValue value;
    int saveType = 0;
    bool operator==(const VarRecord&) const = default;
};

// A one-line text form of a value ("I:42", "D:3.5", "S:text", "C:version:items") without tabs,
// line breaks or other control characters, so it fits a configuration line and a DXF group.
std::string encodeValue(const VarValue& value);
std::optional<VarValue> decodeValue(const std::string& text);

// The shortest text that reads back to the same double.
std::string formatDouble(double d);

// The name of a value's kind, for listings.
const char* kindName(const VarValue& value);

} // namespace cadkitdb
