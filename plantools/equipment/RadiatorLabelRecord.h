// The label sides of a radiator's binary record.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Heizkoerper {

// The radiator tools' own data block at the front of the record.
inline constexpr int kRadiatorDataBytes = 626;
// One label side: three wide texts of 11, 102 and 133 characters.
inline constexpr int kLabelSideBytes = 492;
inline constexpr int kRadiatorLabelRecordBytes = 1634;

// The three texts of one label side as given by the caller (UTF-8).
struct LabelSideTexts {
    CString texts[3];
};

// Side 1 is "text:text:text:flag" and is taken when the flag is 0; side 2 is
// "text:text:text:flag:flag" and is taken when the second flag is non-zero and the first is 0.
// A missing or non-numeric flag counts as 0.
std::optional<LabelSideTexts> parseLabelSide1(const CString& text);
std::optional<LabelSideTexts> parseLabelSide2(const CString& text);

// The whole record: the radiator data block kept, the sides given (an absent side is all zero),
// 2.5 at 1610, 8 zero bytes, the integer 2 at 1626 and the side flags at 1630 (bit 0 side 1,
// bits 1 and 2 side 2). Texts longer than their fields (10, 101, 132 characters) are cut so
// that each field keeps its terminating zero.
std::array<std::uint8_t, kRadiatorLabelRecordBytes>
buildRadiatorLabelRecord(std::span<const std::uint8_t, kRadiatorDataBytes> radiatorData,
                         const std::optional<LabelSideTexts>& side1,
                         const std::optional<LabelSideTexts>& side2);

// Rewrites the label sides of the radiator record in the entity's "TARVEX" data, the radiator
// data block kept; 1 when written, 0 when neither side is taken or the entity holds no radiator
// data block.
int updateRadiatorLabelXdata(host::db::ObjectId entity, const CString& side1, const CString& side2);

} // namespace Heizkoerper
