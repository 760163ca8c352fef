// Layer masks: which parts a drawing's layer names carry, how wide each may be, what joins them.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <string>
#include <vector>

namespace frame3d::internal {

// Characters a layer name may not hold: neither a mask's literal text nor a layer key may use them.
inline constexpr const char* kBadLayerChars = "<>/\\\":;?*|,=`";

// A mask is text with placeholders "<<" + the part's letter repeated + ">>"; the number of
// letters is the longest layer key the part may have in names ("<<EEE>>": storeys of up to
// three characters). Anything else is literal text between the parts.
struct MaskToken {
    bool isPart = false;
    LayerPart part = LayerPart::Geschoss;
    int width = 0;    // parts: the longest layer key, in characters
    std::string text; // literal text
};

// Refuses a mask with an unknown or repeated part, mixed letters in one placeholder, without
// any part, with two parts not parted by text, or with characters that layer names may not hold.
tvx::Result<std::vector<MaskToken>> parseMask(const std::string& mask);

// The width of the part in the mask; 0 when the mask does not carry it.
int partWidth(const std::vector<MaskToken>& tokens, LayerPart part);

// Characters of a UTF-8 text (not bytes): the widths count these.
int characterCount(const std::string& text);

// The text as a wildcard pattern that matches only itself.
std::string escapeWildcard(const std::string& text);

} // namespace frame3d::internal
