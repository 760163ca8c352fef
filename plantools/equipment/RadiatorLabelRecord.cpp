// The radiator label record: the label sides behind the radiator data block.
#include "plantools/equipment/RadiatorLabelRecord.h"

#include "plantools/app/BinaryChunks.h"
#include "plantools/equipment/RadiatorData.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace Heizkoerper {
namespace {

// Field widths in characters (terminator included) and their offsets inside a side.
constexpr int kFieldChars[3] = {11, 102, 133};
constexpr int kFieldOffsets[3] = {0, 22, 226};

constexpr int kSide1Offset = kRadiatorDataBytes;
constexpr int kSide2Offset = kRadiatorDataBytes + kLabelSideBytes;
constexpr int kScaleOffset = 1610;
constexpr int kKindOffset = 1626;
constexpr int kFlagsOffset = 1630;

std::vector<std::string> splitFields(const CString& text)
{
    std::vector<std::string> fields;
    const std::string& all = text.str();
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = all.find(':', from);
        fields.push_back(all.substr(from, colon == std::string::npos ? colon : colon - from));
        if (colon == std::string::npos)
            return fields;
        from = colon + 1;
    }
}

int flagAt(const std::vector<std::string>& fields, std::size_t index)
{
    if (index >= fields.size())
        return 0;
    int value = 0;
    const std::string& text = fields[index];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

LabelSideTexts textsOf(const std::vector<std::string>& fields)
{
    LabelSideTexts side;
    for (std::size_t i = 0; i < 3 && i < fields.size(); ++i)
        side.texts[i] = CString(fields[i]);
    return side;
}

template <typename T> void putLittleEndian(std::uint8_t* at, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The record is exchanged with files and other programs as little-endian bytes.
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(at, bytes, sizeof(T));
}

void writeSide(std::uint8_t* side, const LabelSideTexts& texts)
{
    for (int f = 0; f < 3; ++f) {
        // setRadiatorText cuts to the width less one, so the field keeps its terminator.
        std::vector<char16_t> field(static_cast<std::size_t>(kFieldChars[f]), u'\0');
        setRadiatorText(field.data(), kFieldChars[f], texts.texts[f]);
        for (int c = 0; c < kFieldChars[f]; ++c)
            putLittleEndian(side + kFieldOffsets[f] + 2 * c, static_cast<std::uint16_t>(field[c]));
    }
}

} // namespace

std::optional<LabelSideTexts> parseLabelSide1(const CString& text)
{
    const std::vector<std::string> fields = splitFields(text);
    if (flagAt(fields, 3) != 0)
        return std::nullopt;
    return textsOf(fields);
}

std::optional<LabelSideTexts> parseLabelSide2(const CString& text)
{
    const std::vector<std::string> fields = splitFields(text);
    if (flagAt(fields, 3) != 0 || flagAt(fields, 4) == 0)
        return std::nullopt;
    return textsOf(fields);
}

std::array<std::uint8_t, kRadiatorLabelRecordBytes>
buildRadiatorLabelRecord(std::span<const std::uint8_t, kRadiatorDataBytes> radiatorData,
                         const std::optional<LabelSideTexts>& side1,
                         const std::optional<LabelSideTexts>& side2)
{
    std::array<std::uint8_t, kRadiatorLabelRecordBytes> record{};
    std::copy(radiatorData.begin(), radiatorData.end(), record.begin());
    std::int32_t flags = 0;
    if (side1) {
        writeSide(record.data() + kSide1Offset, *side1);
        flags |= 1;
    }
    if (side2) {
        writeSide(record.data() + kSide2Offset, *side2);
        flags |= 2 | 4;
    }
    putLittleEndian(record.data() + kScaleOffset, 2.5);
    putLittleEndian(record.data() + kKindOffset, std::int32_t{2});
    putLittleEndian(record.data() + kFlagsOffset, flags);
    return record;
}

int updateRadiatorLabelXdata(host::db::ObjectId entity, const CString& side1, const CString& side2)
{
    const std::optional<LabelSideTexts> first = parseLabelSide1(side1);
    const std::optional<LabelSideTexts> second = parseLabelSide2(side2);
    if (!first && !second)
        return 0;
    host::db::ObjectPtr<host::db::DbObject> object(entity, host::db::OpenMode::ForWrite);
    if (!object)
        return 0;
    host::db::resbuf* chain = host::db::resultBufferToResbuf(object->xData("TARVEX"));
    int written = 0;
    std::array<std::uint8_t, kRadiatorDataBytes> data{};
    if (plantools::app::xdataBinarySize(chain, "TARVEX") >= kRadiatorDataBytes &&
        plantools::app::xdataReadBinary(chain, kRadiatorDataBytes, data.data(), "TARVEX", 0) == 1) {
        const auto record = buildRadiatorLabelRecord(data, first, second);
        if (plantools::app::xdataWriteBinary(chain, static_cast<int>(record.size()),
                                             record.data()) == host::db::RTNORM &&
            object->setXData(host::db::resbufToResultBuffer(chain)).ok())
            written = 1;
    }
    host::db::acutRelRb(chain);
    return written;
}

} // namespace Heizkoerper
