// Number to text and back as the node trees and formatted strings of basekit need them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace basekit {

// The shortest text that reads back as the same double ("2.5", "0.1", "1e+30").
std::string doubleToText(double value);
std::string intToText(int value);

// A whole-field conversion (`strict`) or the leading number of the text, as atoi/atof take
// it; leading blanks are skipped in both. Absent when no number is there.
std::optional<int> textToInt(std::string_view text, bool strict);
std::optional<double> textToDouble(std::string_view text, bool strict);

} // namespace basekit
