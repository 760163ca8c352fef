// Reading and writing the key-to-handle map of the project tree.
#include "housedesk/rooms/ProjektHandleDump.h"

#include <algorithm>

namespace housedesk::rooms {

void parseProjektHandleDump(const std::string& text, std::map<CString, CString>& pairs)
{
    pairs.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        // With no further ';' the end becomes the text's size, so an unterminated last token is
        // still read.
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string token = text.substr(start, end - start);
        if (token.empty())
            break;
        // Only the first ':' separates: "A:b:c" gives key "A" and value "b:c".
        const std::size_t colon = token.find(':');
        if (colon != std::string::npos && colon > 0)
            pairs[CString(token.substr(0, colon))] = CString(token.substr(colon + 1));
        start = end + 1;
    }
}

// Nothing is escaped, so pairs survive rereading only if keys are non-empty and free of ':' and
// neither part contains ';'.
std::string formatProjektHandleDump(const std::map<CString, CString>& pairs)
{
    std::string text;
    text.reserve(pairs.size() * 16);
    for (const auto& [key, value] : pairs)
        text += key.str() + ":" + value.str() + ";";
    return text;
}

} // namespace housedesk::rooms
