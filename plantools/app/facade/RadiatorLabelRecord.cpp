// The radiator label record and the valve-marking rewrite.
#include "plantools/app/facade/RadiatorLabelRecord.h"

#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "platform/basekit/CNode.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace plantools::app {
namespace {

// Field widths in characters (terminator included) and their offsets inside a side.
constexpr int kFieldChars[3] = {11, 102, 133};
// Each wide character takes two bytes, so a text starts after twice the widths before it: 11
// characters fill 22 bytes, 102 more reach 226, and the last 133 end at 492, which is
// kLabelSideBytes. Changing a width means changing the later offsets and the side size too.
constexpr int kFieldOffsets[3] = {0, 22, 226};

// Side 1 starts right behind the data block at 626, side 2 at 626 + 492 = 1118, and side 2 ends at
// 1610, exactly where the scale value begins.
constexpr int kSide1Offset = kRadiatorDataBytes;
constexpr int kSide2Offset = kRadiatorDataBytes + kLabelSideBytes;
constexpr int kScaleOffset = 1610;
constexpr int kKindOffset = 1626;
constexpr int kFlagsOffset = 1630;

// Cuts at every colon and keeps empty pieces, so positions stay fixed: "a::b:0" gives "a", "",
// "b", "0". Empty text gives one empty field, so the result is never empty. A colon inside a label
// text cannot be escaped and shifts everything after it.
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
    // from_chars reads the leading digits and ignores what follows, so "1x" counts as 1. A leading
    // space or plus sign, an empty field or a number too large for int is an error and gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

LabelSideTexts textsOf(const std::vector<std::string>& fields)
{
    LabelSideTexts side;
    // Fewer than three fields leave the remaining texts as default CStrings; the flags behind the
    // third field are not copied.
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
    // Copying bytes instead of storing through a typed pointer matters here, because record
    // offsets such as 1610 and 1626 are not aligned for a double or a 32-bit integer.
    std::memcpy(at, bytes, sizeof(T));
}

void writeSide(std::uint8_t* side, const LabelSideTexts& texts)
{
    for (int f = 0; f < 3; ++f) {
        // setRadiatorText cuts to the width less one, so the field keeps its terminator.
        std::vector<char16_t> field(static_cast<std::size_t>(kFieldChars[f]), u'\0');
        setRadiatorText(field.data(), kFieldChars[f], texts.texts[f]);
        // The full width is written, not just the text, so the zeros of the fresh buffer pad the
        // rest of the field.
        for (int c = 0; c < kFieldChars[f]; ++c)
            putLittleEndian(side + kFieldOffsets[f] + 2 * c, static_cast<std::uint16_t>(field[c]));
    }
}

// Compares code and value as text, so a value must be spelled exactly as expected. An absent leaf
// is simply no match, which lets callers probe applications with fewer than four groups.
bool leafIs(const basekit::CNode& app, int index, const char* code, const char* value)
{
    const basekit::CLeaf* leaf = app.GetLeaf(index);
    return leaf && leaf->GetName() == code && leaf->value() == value;
}

bool nameContains(const CString& name, const char* part)
{
    return name.str().find(part) != std::string::npos;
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
    // Both flags must agree: "A:B:C:0:1" is taken, while "A:B:C:0" and "A:B:C:1:1" are not. The
    // same "A:B:C:0" would be taken as side 1, which looks at the first flag alone.
    if (flagAt(fields, 3) != 0 || flagAt(fields, 4) == 0)
        return std::nullopt;
    return textsOf(fields);
}

std::array<std::uint8_t, kRadiatorLabelRecordBytes>
buildRadiatorLabelRecord(std::span<const std::uint8_t, kRadiatorDataBytes> radiatorData,
                         const std::optional<LabelSideTexts>& side1,
                         const std::optional<LabelSideTexts>& side2)
{
    // Value initialisation zeroes the whole record, which is what leaves an absent side and the
    // gap from 1618 to 1626 at zero.
    std::array<std::uint8_t, kRadiatorLabelRecordBytes> record{};
    std::copy(radiatorData.begin(), radiatorData.end(), record.begin());
    std::int32_t flags = 0;
    if (side1) {
        writeSide(record.data() + kSide1Offset, *side1);
        flags |= 1;
    }
    if (side2) {
        writeSide(record.data() + kSide2Offset, *side2);
        // Side 2 sets two bits at once, so the flags come out as 0 without sides, 1 for side 1, 6
        // for side 2 and 7 for both.
        flags |= 2 | 4;
    }
    // The argument's type decides how many bytes are written: the double literal fills eight, and
    // the explicit int32_t values below fill four each. A float literal here would change the
    // layout.
    putLittleEndian(record.data() + kScaleOffset, 2.5);
    putLittleEndian(record.data() + kKindOffset, std::int32_t{2});
    putLittleEndian(record.data() + kFlagsOffset, flags);
    return record;
}

bool rewriteValveMarking(basekit::CNode& record)
{
    bool hasBt = false;
    // All applications are scanned before anything is changed, since the gas application may come
    // after a "_BT" one. It contains "_BT" itself, so it has to be tested first.
    for (int a = 0; a < record.GetChildCount(); ++a) {
        const CString name = record.GetChild(a)->GetName();
        if (nameContains(name, "TVX_GAS_BT"))
            return false;
        hasBt = hasBt || nameContains(name, "_BT");
    }
    if (!hasBt)
        return false;
    // The marker value is the outer loop, so a lower number wins over an earlier application: with
    // 7 in the first application and 5 in the second, the second is rewritten.
    for (int i = 5; i <= 9; ++i) {
        const std::string marker = std::to_string(i);
        for (int a = 0; a < record.GetChildCount(); ++a) {
            basekit::CNode& app = *record.GetChild(a);
            const CString name = app.GetName();
            if (name.GetLength() < 3 || name.Right(3) != "_BT")
                continue;
            if (!leafIs(app, 0, "1071", marker.c_str()) || !leafIs(app, 1, "1071", "0") ||
                !leafIs(app, 2, "1071", "-1") || !leafIs(app, 3, "1071", "0"))
                continue;
            app.GetLeaf(0)->SetValue("4");
            // SetValue changes only a value, but the fourth group needs another code as well, so
            // it is removed and a new one is put in at the same index to keep the order of the
            // groups.
            app.RemoveLeaf(app.GetLeaf(3));
            app.InsertLeaf(3, "1005", "0");
            // Stopping here keeps the rewrite to one application. Its marker is now 4, outside the
            // searched range, so a further call would go on to another matching application if
            // there is one.
            return true;
        }
    }
    return false;
}

} // namespace plantools::app
