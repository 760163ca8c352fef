// One DXF group: a group code and the value of the type that code implies, and the list of them.
#pragma once

#include "platform/host/db/Handle.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace host::db {

enum class ValueType { None, String, Int16, Int32, Int64, Double, Point, Handle, Binary };

using BinaryChunk = std::vector<std::uint8_t>;

class TypedValue {
public:
    // The value type DXF gives a group code (1005 and the 3xx handle codes are handles,
    // 1004 and 310-319 binary chunks, 1010-1013 points, 1040-1042 reals, 1070 int16, 1071 int32).
    static ValueType typeOfCode(int code);

    TypedValue() = default;
    TypedValue(int code, std::string text);
    TypedValue(int code, const char* text) : TypedValue(code, std::string(text)) {}
    // Stored as the code's integer type (or as a real when the code holds reals).
    TypedValue(int code, std::int64_t number);
    TypedValue(int code, int number) : TypedValue(code, static_cast<std::int64_t>(number)) {}
    TypedValue(int code, double number);
    TypedValue(int code, const geom::Point3d& point);
    TypedValue(int code, Handle handle);
    TypedValue(int code, BinaryChunk bytes);

    int code() const { return m_code; }
    ValueType type() const;

    // Conversions are lenient: a number asked for as text gives nothing, and so on.
    const std::string& asString() const;
    std::int64_t asInt() const;
    double asDouble() const;
    geom::Point3d asPoint() const;
    Handle asHandle() const;
    const BinaryChunk& asBinary() const;

    bool operator==(const TypedValue&) const = default;

private:
    using Value = std::variant<std::monostate, std::string, std::int16_t, std::int32_t,
                               std::int64_t, double, geom::Point3d, Handle, BinaryChunk>;
    std::int16_t m_code = 0;
    Value m_value;
};

// A group list: xdata, xrecord contents, entget results.
using ResultBuffer = std::vector<TypedValue>;

} // namespace host::db
