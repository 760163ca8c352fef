// Cutting a text at every occurrence of a separator, as the suite's list texts are cut.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

// A separator at the very end adds no empty piece, one at the start adds an empty first piece;
// an empty text gives no piece, a null or empty separator none either.
inline std::vector<std::string> splitAtSeparator(std::string_view text, const char* separator)
{
    std::vector<std::string> pieces;
    if (!separator || !*separator)
        return pieces;
    const std::size_t sepLength = std::strlen(separator);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string_view::npos)
            end = text.size();
        pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + sepLength;
    }
    return pieces;
}

} // namespace shared
