// Group-code value types and conversions.
#include "platform/host/db/TypedValue.h"

namespace host::db {

namespace {

// Ties group codes to value types and converts between the stored value and the type a caller asks
// for. The integer constructor consults typeOfCode to choose the stored type, while the other
// constructors keep the type they are handed, whatever the code. type() therefore reports what is
// stored, not what the code implies. The as... readers do not throw on a mismatch but give an
// empty or zero value.
bool in(int code, int lo, int hi)
{
    return code >= lo && code <= hi;
}

} // namespace

// The tests run in order and the first match wins: code 5 also lies in the string range -5 to 9,
// but the handle test comes earlier. Range ends are inclusive, so 18 is a point and 19 a real. A
// code in no range, such as 80, gives None.
ValueType TypedValue::typeOfCode(int code)
{
    if (code == 1004 || in(code, 310, 319))
        return ValueType::Binary;
    if (code == 1005 || code == 5 || code == 105 || in(code, 320, 369) || in(code, 390, 399) ||
        in(code, 480, 481))
        return ValueType::Handle;
    if (in(code, 1010, 1013) || in(code, 10, 18) || code == 210)
        return ValueType::Point;
    if (in(code, 1040, 1042) || in(code, 19, 59) || in(code, 110, 149) || in(code, 211, 239) ||
        in(code, 460, 469))
        return ValueType::Double;
    if (code == 1070 || in(code, 60, 79) || in(code, 170, 179) || in(code, 270, 289) ||
        in(code, 290, 299) || in(code, 370, 389) || in(code, 400, 409))
        return ValueType::Int16;
    if (code == 1071 || in(code, 90, 99) || in(code, 420, 429) || in(code, 440, 449) ||
        in(code, 450, 459))
        return ValueType::Int32;
    if (in(code, 160, 169))
        return ValueType::Int64;
    if (in(code, 1000, 1003) || in(code, 1006, 1009) || in(code, -5, 9) || code == 100 ||
        code == 102 || in(code, 300, 309) || in(code, 410, 419) || in(code, 430, 439) ||
        in(code, 470, 479) || code == 999)
        return ValueType::String;
    return ValueType::None;
}

// The text is stored as text even under a numeric code; nothing is parsed here.
TypedValue::TypedValue(int code, std::string text)
    : m_code(static_cast<std::int16_t>(code)), m_value(std::move(text))
{
}

// Converts the number to the type of its code: 3 under code 40 is stored as the real 3.0, and 255
// under code 5 as the handle with value 255.
TypedValue::TypedValue(int code, std::int64_t number) : m_code(static_cast<std::int16_t>(code))
{
    switch (typeOfCode(code)) {
    case ValueType::Int16:
        // Narrowing keeps the low 16 bits: 70000 would be stored as 4464.
        m_value = static_cast<std::int16_t>(number);
        break;
    case ValueType::Int32:
        m_value = static_cast<std::int32_t>(number);
        break;
    case ValueType::Double:
        m_value = static_cast<double>(number);
        break;
    case ValueType::Handle:
        m_value = Handle(static_cast<std::uint64_t>(number));
        break;
    default:
        // Int64 codes land here, and so do codes that hold no number: 7 under code 1 stays a
        // 64-bit integer, and type() says Int64.
        m_value = number;
        break;
    }
}

TypedValue::TypedValue(int code, double number)
    : m_code(static_cast<std::int16_t>(code)), m_value(number)
{
}

TypedValue::TypedValue(int code, const geom::Point3d& point)
    : m_code(static_cast<std::int16_t>(code)), m_value(point)
{
}

TypedValue::TypedValue(int code, Handle handle)
    : m_code(static_cast<std::int16_t>(code)), m_value(handle)
{
}

TypedValue::TypedValue(int code, BinaryChunk bytes)
    : m_code(static_cast<std::int16_t>(code)), m_value(std::move(bytes))
{
}

ValueType TypedValue::type() const
{
    // The case numbers are positions in the Value variant of the header, so reordering or
    // inserting alternatives there must be matched here. Position 0 is the empty value.
    switch (m_value.index()) {
    case 1:
        return ValueType::String;
    case 2:
        return ValueType::Int16;
    case 3:
        return ValueType::Int32;
    case 4:
        return ValueType::Int64;
    case 5:
        return ValueType::Double;
    case 6:
        return ValueType::Point;
    case 7:
        return ValueType::Handle;
    case 8:
        return ValueType::Binary;
    default:
        return ValueType::None;
    }
}

const std::string& TypedValue::asString() const
{
    // Static, so that the returned reference stays valid after the call. A reference to the stored
    // text lasts only as long as this value keeps it.
    static const std::string kEmpty;
    const std::string* s = std::get_if<std::string>(&m_value);
    return s ? *s : kEmpty;
}

// Integers are widened, reals are cut towards zero (-2.7 gives -2) and handles give their number.
// Text is not parsed and gives 0.
std::int64_t TypedValue::asInt() const
{
    if (auto v = std::get_if<std::int16_t>(&m_value))
        return *v;
    if (auto v = std::get_if<std::int32_t>(&m_value))
        return *v;
    if (auto v = std::get_if<std::int64_t>(&m_value))
        return *v;
    if (auto v = std::get_if<double>(&m_value)) {
        // A real beyond what a 64-bit whole number holds (or no number at all) has no whole
        // number: it gives nothing, as any value of another kind does.
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        // The lower limit is included because -2^63 fits in 64 bits, while 2^63 is one too many.
        // The check must precede the cast, which is undefined for values out of range.
        return *v >= -kLimit && *v < kLimit ? static_cast<std::int64_t>(*v) : 0;
    }
    if (auto v = std::get_if<Handle>(&m_value))
        return static_cast<std::int64_t>(v->value);
    return 0;
}

// Unlike asInt, gives 0 for a handle. Whole numbers beyond 2^53 may be rounded.
double TypedValue::asDouble() const
{
    if (auto v = std::get_if<double>(&m_value))
        return *v;
    if (std::holds_alternative<std::int16_t>(m_value) ||
        std::holds_alternative<std::int32_t>(m_value) ||
        std::holds_alternative<std::int64_t>(m_value))
        return static_cast<double>(asInt());
    return 0.0;
}

geom::Point3d TypedValue::asPoint() const
{
    if (auto v = std::get_if<geom::Point3d>(&m_value))
        return *v;
    return {};
}

Handle TypedValue::asHandle() const
{
    if (auto v = std::get_if<Handle>(&m_value))
        return *v;
    // Text is read as a handle too, and text that does not parse gives the default handle.
    // Integers are not converted.
    if (auto s = std::get_if<std::string>(&m_value))
        return Handle::fromString(*s).value_or(Handle());
    return {};
}

const BinaryChunk& TypedValue::asBinary() const
{
    static const BinaryChunk kEmpty;
    const BinaryChunk* b = std::get_if<BinaryChunk>(&m_value);
    return b ? *b : kEmpty;
}

} // namespace host::db
