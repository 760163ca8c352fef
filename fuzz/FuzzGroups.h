// Group lists (extended data, xrecord contents) made from a fuzz input, for readers of what a
// drawing keeps in its objects: each group is a selector byte choosing the group code from the
// target's own table, a length byte and that many bytes for its value.
#pragma once

#include "platform/host/db/TypedValue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzz {

inline host::db::ResultBuffer groupsOf(const std::uint8_t* data, std::size_t size,
                                       std::initializer_list<int> codes)
{
    using host::db::TypedValue;
    using host::db::ValueType;
    const std::vector<int> table(codes);
    host::db::ResultBuffer groups;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const int code = table[data[at] % table.size()];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::uint8_t* value = data + at + 2;
        at += 2 + length;
        auto number = [&](auto zero) {
            std::memcpy(&zero, value, std::min(length, sizeof zero));
            return zero;
        };
        switch (TypedValue::typeOfCode(code)) {
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            groups.emplace_back(code, number(std::int64_t{0}));
            break;
        case ValueType::Double:
            groups.emplace_back(code, number(0.0));
            break;
        case ValueType::Point: {
            double xyz[3] = {0, 0, 0};
            std::memcpy(xyz, value, std::min(length, sizeof xyz));
            groups.emplace_back(code, host::geom::Point3d(xyz[0], xyz[1], xyz[2]));
            break;
        }
        case ValueType::Handle:
            groups.emplace_back(code, host::db::Handle(number(std::uint64_t{0})));
            break;
        case ValueType::Binary:
            groups.emplace_back(code, host::db::BinaryChunk(value, value + length));
            break;
        default:
            groups.emplace_back(code, std::string(reinterpret_cast<const char*>(value), length));
            break;
        }
    }
    return groups;
}

} // namespace fuzz
