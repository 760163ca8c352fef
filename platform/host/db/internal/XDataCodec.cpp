// Byte form of extended data: per group its code, its value type and the value's bytes.
#include "platform/host/db/internal/XDataCodec.h"

#include <cstring>

namespace host::db::internal {

namespace {

// Packs a list of typed values into one flat byte vector and unpacks it again. encodeGroups writes
// for each value a three-byte head, a 16-bit code and the type byte, then the payload;
// decodeGroups walks the bytes once and lets the type byte decide how many follow. put and take
// copy numbers as they lie in memory, so both ends need the same byte order. The three switches
// describe one layout and must change together.
template <typename T> void put(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

template <typename T> T take(const std::vector<std::uint8_t>& in, std::size_t& pos)
{
    T value;
    // Copied with memcpy because pos need not be aligned: the first group's payload starts at
    // offset 3, where a double must not be read through a cast pointer.
    std::memcpy(&value, in.data() + pos, sizeof(T));
    pos += sizeof(T);
    return value;
}

// Bytes of one group as encodeGroups writes it.
std::size_t encodedSize(const TypedValue& v)
{
    constexpr std::size_t kHead = sizeof(std::int16_t) + 1;
    switch (v.type()) {
    case ValueType::String:
        // The text has a 32-bit length before it and no end mark, so zero bytes inside survive.
        // Two characters take 3 + 4 + 2 = 9 bytes.
        return kHead + sizeof(std::uint32_t) + v.asString().size();
    case ValueType::Int16:
        return kHead + sizeof(std::int16_t);
    case ValueType::Int32:
        return kHead + sizeof(std::int32_t);
    case ValueType::Int64:
    case ValueType::Double:
    case ValueType::Handle:
        return kHead + 8;
    case ValueType::Point:
        return kHead + 3 * sizeof(double);
    case ValueType::Binary:
        return kHead + sizeof(std::uint32_t) + v.asBinary().size();
    case ValueType::None:
        break;
    }
    return kHead;
}

} // namespace

std::vector<std::uint8_t> encodeGroups(const ResultBuffer& groups)
{
    // Sized up front: one allocation per object rather than one per growth step (readers
    // store the extended data of every entity of a drawing).
    std::size_t size = 0;
    // An undercount here would only cost further allocations, since the writes below still grow
    // the vector.
    for (const TypedValue& v : groups)
        size += encodedSize(v);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    for (const TypedValue& v : groups) {
        // Codes are kept in 16 bits: one outside -32768 to 32767 would come back changed.
        put(out, static_cast<std::int16_t>(v.code()));
        ValueType type = v.type();
        out.push_back(static_cast<std::uint8_t>(type));
        switch (type) {
        case ValueType::String: {
            const std::string& s = v.asString();
            put(out, static_cast<std::uint32_t>(s.size()));
            out.insert(out.end(), s.begin(), s.end());
            break;
        }
        case ValueType::Int16:
            put(out, static_cast<std::int16_t>(v.asInt()));
            break;
        case ValueType::Int32:
            put(out, static_cast<std::int32_t>(v.asInt()));
            break;
        case ValueType::Int64:
            put(out, static_cast<std::int64_t>(v.asInt()));
            break;
        case ValueType::Double:
            put(out, v.asDouble());
            break;
        case ValueType::Point: {
            geom::Point3d p = v.asPoint();
            put(out, p.x);
            put(out, p.y);
            put(out, p.z);
            break;
        }
        case ValueType::Handle:
            // Must be eight bytes wide, as encodedSize counts it and decodeGroups takes it back.
            put(out, v.asHandle().value);
            break;
        case ValueType::Binary: {
            const BinaryChunk& b = v.asBinary();
            put(out, static_cast<std::uint32_t>(b.size()));
            out.insert(out.end(), b.begin(), b.end());
            break;
        }
        case ValueType::None:
            break;
        }
    }
    return out;
}

ResultBuffer decodeGroups(const std::vector<std::uint8_t>& in)
{
    ResultBuffer out;
    std::size_t pos = 0;
    while (pos < in.size()) {
        // Each pass must start at the head of a group, so every case below moves pos past exactly
        // its own payload. The input must be whole groups as encodeGroups writes them.
        int code = take<std::int16_t>(in, pos);
        auto type = static_cast<ValueType>(in[pos++]);
        switch (type) {
        case ValueType::String: {
            auto n = take<std::uint32_t>(in, pos);
            out.emplace_back(code, std::string(reinterpret_cast<const char*>(in.data() + pos), n));
            pos += n;
            break;
        }
        case ValueType::Int16:
            // Taken as a signed number before widening, so -1 stays -1.
            out.emplace_back(code, static_cast<std::int64_t>(take<std::int16_t>(in, pos)));
            break;
        case ValueType::Int32:
            out.emplace_back(code, static_cast<std::int64_t>(take<std::int32_t>(in, pos)));
            break;
        case ValueType::Int64:
            out.emplace_back(code, take<std::int64_t>(in, pos));
            break;
        case ValueType::Double:
            out.emplace_back(code, take<double>(in, pos));
            break;
        case ValueType::Point: {
            // Separate statements fix the order x, y, z; as arguments of one call the reads could
            // run in any order.
            double x = take<double>(in, pos);
            double y = take<double>(in, pos);
            double z = take<double>(in, pos);
            out.emplace_back(code, geom::Point3d(x, y, z));
            break;
        }
        case ValueType::Handle:
            out.emplace_back(code, Handle(take<std::uint64_t>(in, pos)));
            break;
        case ValueType::Binary: {
            auto n = take<std::uint32_t>(in, pos);
            out.emplace_back(code, BinaryChunk(in.begin() + static_cast<std::ptrdiff_t>(pos),
                                               in.begin() + static_cast<std::ptrdiff_t>(pos + n)));
            pos += n;
            break;
        }
        case ValueType::None:
            // No payload follows the head, so pos already stands at the next group.
            out.emplace_back(code, std::string());
            break;
        }
    }
    return out;
}

} // namespace host::db::internal
