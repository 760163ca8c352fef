// Parsing layer masks and the small text helpers of layer-name patterns.
#include "platform/frame3d/internal/LayerMask.h"

#include <algorithm>

namespace frame3d::internal {
namespace {

// What the host's wildcard matching gives a meaning to.
constexpr const char* kWildcardChars = "#@.*?~[]`-,";

} // namespace

// Reads the mask once from left to right into tokens in which placeholders and literal text
// alternate; the framework manager composes and matches layer names with them. "<<EEE>>_<<AA>>"
// gives a part of width 3, the text "_" and a part of width 2. The first violation ends the parse
// with its own code, so a caller gets the whole list or none.
tvx::Result<std::vector<MaskToken>> parseMask(const std::string& mask)
{
    using Fail = tvx::Result<std::vector<MaskToken>>;
    std::vector<MaskToken> tokens;
    bool seen[kLayerPartCount] = {};
    std::size_t pos = 0;
    while (pos < mask.size()) {
        if (mask.compare(pos, 2, "<<") == 0) {
            const std::size_t end = mask.find(">>", pos + 2);
            if (end == std::string::npos || end == pos + 2)
                return Fail::failure(10, "Die Layermaske \"" + mask +
                                             "\" enthält einen unvollständigen Platzhalter.");
            const std::string letters = mask.substr(pos + 2, end - pos - 2);
            auto part = layerPartFromLetter(letters[0]);
            if (!part || letters.find_first_not_of(letters[0]) != std::string::npos)
                return Fail::failure(11, "Unbekannter Platzhalter \"" + letters +
                                             "\" in der Layermaske \"" + mask + "\".");
            if (seen[static_cast<int>(*part) - 1])
                return Fail::failure(12, "Ein Platzhalter steht doppelt in der Layermaske \"" +
                                             mask + "\".");
            // Neighbouring literal characters share one token, so a part at the back means that
            // nothing stands between the two placeholders.
            if (!tokens.empty() && tokens.back().isPart)
                return Fail::failure(13, "Zwei Platzhalter ohne Trennzeichen in der Layermaske \"" +
                                             mask + "\".");
            seen[static_cast<int>(*part) - 1] = true;
            tokens.push_back({true, *part, static_cast<int>(letters.size()), {}});
            pos = end + 2;
            continue;
        }
        // "<<" has been tried before this, so a lone "<" is refused here; comparing with pos
        // limits the test to the current character.
        if (mask.find_first_of(kBadLayerChars, pos) == pos)
            return Fail::failure(14,
                                 "Die Layermaske \"" + mask +
                                     "\" enthält Zeichen, die in Layernamen nicht erlaubt sind.");
        if (tokens.empty() || tokens.back().isPart)
            tokens.push_back({false, LayerPart::Geschoss, 0, {}});
        tokens.back().text += mask[pos++];
    }
    // An empty mask skips the loop and is refused here too.
    if (std::none_of(tokens.begin(), tokens.end(), [](const MaskToken& t) { return t.isPart; }))
        return Fail::failure(15, "Die Layermaske \"" + mask + "\" enthält keinen Platzhalter.");
    return tokens;
}

int partWidth(const std::vector<MaskToken>& tokens, LayerPart part)
{
    // isPart must be tested as well: text tokens also carry Geschoss, with width 0.
    for (const MaskToken& t : tokens)
        if (t.isPart && t.part == part)
            return t.width;
    return 0;
}

int characterCount(const std::string& text)
{
    // Skips UTF-8 continuation bytes (10xxxxxx): "Büro" has five bytes and counts 4.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string escapeWildcard(const std::string& text)
{
    std::string out;
    // The backquote is in the list and so gets escaped itself; "A-1" becomes "A`-1".
    for (char c : text) {
        if (std::string_view(kWildcardChars).find(c) != std::string_view::npos)
            out += '`';
        out += c;
    }
    return out;
}

} // namespace frame3d::internal
