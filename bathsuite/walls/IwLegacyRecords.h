// The two legacy records a wall body may carry in its extended data, with their text form:
// fields parted by ':', the first a record version (written as 1, skipped when read).
#pragma once

#include "platform/mfc/CString.h"

#include <array>
#include <optional>

namespace bathsuite::walls {

struct tIwLegacyDefinition {
    int formCode = 0;    // 0-3 pre-wall forms, 4 and above corner forms
    int backingKind = 0; // 0 free-standing, 1 against a building wall, 2 against another wall
    int value3 = 0;
    std::array<double, 8> values{};
    std::array<bool, 3> flags{};
    int startValue = 0;
    int endValue = 0;
    bool startFlag = false;
    bool endFlag = false;

    bool operator==(const tIwLegacyDefinition&) const = default;
};

struct tIwLegacyValues {
    std::array<int, 14> values{};

    bool operator==(const tIwLegacyValues&) const = default;
};

CString legacyDefinitionToText(const tIwLegacyDefinition& record);
CString legacyValuesToText(const tIwLegacyValues& record);
// Nothing when the text lacks a field or holds one that is no number.
std::optional<tIwLegacyDefinition> legacyDefinitionFromText(const CString& text);
std::optional<tIwLegacyValues> legacyValuesFromText(const CString& text);

} // namespace bathsuite::walls
