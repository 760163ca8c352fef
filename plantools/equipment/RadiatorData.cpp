// The radiator data block, its texts and its binary payload in extended data.
#include "plantools/equipment/RadiatorData.h"

#include "plantools/equipment/ConnectionSetText.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/win/TextConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

using host::db::BinaryChunk;
using host::db::ResultBuffer;
using host::db::TypedValue;

CString radiatorText(const char16_t* field, int width)
{
    std::wstring wide;
    for (int i = 0; i < width && field[i] != 0; ++i)
        wide.push_back(static_cast<wchar_t>(field[i]));
    return CString(win::toUtf8(wide));
}

void setRadiatorText(char16_t* field, int width, const CString& text)
{
    std::fill(field, field + width, u'\0');
    const std::wstring wide = win::toWide(text.str());
    int n = 0;
    for (wchar_t ch : wide) {
        // Characters outside the basic plane take two units; they go whole or not at all.
        const auto code = static_cast<std::uint32_t>(ch);
        const int units = code > 0xFFFF ? 2 : 1;
        if (n + units > width - 1)
            break;
        if (units == 2) {
            const std::uint32_t v = code - 0x10000;
            field[n++] = static_cast<char16_t>(0xD800 + (v >> 10));
            field[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            field[n++] = static_cast<char16_t>(code);
        }
    }
}

double roundDesignTemperature(double value)
{
    return std::floor(10.0 * value + 0.5) / 10.0;
}

namespace {

constexpr std::size_t kRadiatorChunk = 127;

// One field of an older layout: where it lies in the payload and how wide it is there.
struct RadiatorOldField {
    int offset;
    int width;
};

// The fields of the two older layouts, in the order of the block (-1: not in that layout).
struct RadiatorOldLayout {
    std::size_t size;
    RadiatorOldField roomNumber, roomName, roomTemperature, heatOutput, manufacturer, type, model,
        height, depth, length, sections, massFlow, waterContent, connectionCode, extraText;
};

constexpr RadiatorOldLayout kRadiatorLayout143 = {
    143,      {0, 7},   {7, 21},  {28, 4},  {32, 4},  {36, 25}, {61, 21}, {82, 21},
    {103, 4}, {107, 4}, {111, 4}, {115, 4}, {123, 8}, {-1, 0},  {131, 5}, {136, 7}};
constexpr RadiatorOldLayout kRadiatorLayout226 = {
    226,      {0, 10},  {10, 41}, {51, 4},  {55, 4},  {59, 41}, {100, 41}, {141, 41},
    {182, 4}, {186, 4}, {190, 4}, {194, 4}, {198, 8}, {206, 8}, {214, 5},  {219, 7}};

// An 8-bit text of the earlier program's code page into a UTF-16 field, cut to its width less one.
void setRadiatorTextFromAnsi(char16_t* field, int width, const std::uint8_t* bytes, int count)
{
    std::fill(field, field + width, u'\0');
    for (int i = 0; i < count && i < width - 1 && bytes[i] != 0; ++i)
        field[i] = static_cast<char16_t>(host::dxf::cp1252ToUnicode(bytes[i]));
}

std::int32_t radiatorInt32At(const std::uint8_t* bytes, RadiatorOldField f)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes + f.offset, sizeof value);
    return value;
}

double radiatorDoubleAt(const std::uint8_t* bytes, RadiatorOldField f)
{
    if (f.offset < 0)
        return 0.0;
    double value = 0;
    std::memcpy(&value, bytes + f.offset, sizeof value);
    return value;
}

void convertOldRadiatorLayout(const std::uint8_t* bytes, const RadiatorOldLayout& l,
                              tRadiatorData& data)
{
    std::memset(&data, 0, sizeof data);
    auto text = [bytes](char16_t* field, int width, RadiatorOldField f) {
        setRadiatorTextFromAnsi(field, width, bytes + f.offset, f.width);
    };
    text(data.roomNumber, 16, l.roomNumber);
    text(data.roomName, 64, l.roomName);
    data.roomTemperature = radiatorInt32At(bytes, l.roomTemperature);
    data.heatOutput = radiatorInt32At(bytes, l.heatOutput);
    text(data.manufacturer, 64, l.manufacturer);
    text(data.type, 64, l.type);
    text(data.model, 64, l.model);
    data.height = radiatorInt32At(bytes, l.height);
    data.depth = radiatorInt32At(bytes, l.depth);
    data.length = radiatorInt32At(bytes, l.length);
    data.sections = radiatorInt32At(bytes, l.sections);
    data.massFlow = radiatorDoubleAt(bytes, l.massFlow);
    data.waterContent = radiatorDoubleAt(bytes, l.waterContent);
    text(data.connectionCode, 5, l.connectionCode);
    text(data.extraText, 16, l.extraText);
}

} // namespace

bool readRadiatorPayload(const ResultBuffer& groups, tRadiatorData& data)
{
    auto it = std::find_if(groups.begin(), groups.end(), [](const TypedValue& group) {
        return group.code() == 1001 && isTarvexApplication(group.asString());
    });
    if (it == groups.end())
        return false;
    // The first run of binary groups in the record, before the next application begins.
    while (it != groups.end() && it->code() != 1004) {
        ++it;
        if (it != groups.end() && it->code() == 1001)
            return false;
    }
    std::vector<const BinaryChunk*> chunks;
    std::size_t size = 0;
    for (; it != groups.end() && it->code() == 1004; ++it) {
        chunks.push_back(&it->asBinary());
        size += std::min(it->asBinary().size(), kRadiatorChunk);
    }

    std::size_t needed = 0;
    const RadiatorOldLayout* layout = nullptr;
    if (size == 143 || size == 367 || size == 663) {
        needed = 143;
        layout = &kRadiatorLayout143;
    } else if (size == 226 || size == 450 || size == 746) {
        needed = 226;
        layout = &kRadiatorLayout226;
    } else if (size == 626 || size == 1634) {
        needed = sizeof(tRadiatorData);
    } else {
        return false;
    }

    std::vector<std::uint8_t> bytes;
    bytes.reserve(needed);
    for (const BinaryChunk* chunk : chunks) {
        if (bytes.size() >= needed)
            break;
        const std::size_t missing = needed - bytes.size();
        // A group that does not finish the payload must be a whole one.
        if (chunk->size() < kRadiatorChunk && chunk->size() < missing)
            return false;
        const std::size_t take = std::min({chunk->size(), kRadiatorChunk, missing});
        bytes.insert(bytes.end(), chunk->begin(), chunk->begin() + static_cast<long>(take));
    }
    if (bytes.size() < needed)
        return false;

    if (layout)
        convertOldRadiatorLayout(bytes.data(), *layout, data);
    else
        std::memcpy(&data, bytes.data(), sizeof data);
    return true;
}

std::vector<TypedValue> radiatorPayloadGroups(const tRadiatorData& data)
{
    std::vector<TypedValue> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data);
    for (std::size_t at = 0; at < sizeof data; at += kRadiatorChunk) {
        const std::size_t n = std::min(kRadiatorChunk, sizeof data - at);
        out.emplace_back(1004, BinaryChunk(bytes + at, bytes + at + n));
    }
    return out;
}
