// The label sides of a radiator's binary record and the calculation modules' rewrite of a
// radiator symbol's extended-data text.
#pragma once

#include "platform/mfc/CString.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace basekit {
class CNode;
}

namespace plantools::app {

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

// The calculation modules mark a radiator's valve by the first four groups of its "_BT"
// application (drinking-water and waste-water labels, not gas): 1071 i (5 to 9), 1071 0,
// 1071 -1, 1071 0 become 1071 4, 1071 0, 1071 -1, 1005 0. The tree is the symbol's text record
// (a child node per application, its leaves the groups by code). The first i from 5 to 9 that
// occurs is rewritten in the first application that shows it, and only there; a record with a
// "TVX_GAS_BT" application is left alone. True when the tree changed.
bool rewriteValveMarking(basekit::CNode& record);

} // namespace plantools::app
