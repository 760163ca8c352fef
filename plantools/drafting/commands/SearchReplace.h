// ERSETZEN: a search text replaced by another in the single-line and multiline texts of the
// drawing or of a selection; both texts typed in the palette or taken from texts of the drawing.
#pragma once

#include <cstddef>
#include <string>

namespace plantools::drafting {

void ersetzenCommand(); // ERSETZEN

// The longest search or replacement text the palette and the command take, in characters.
inline constexpr std::size_t kMaxSearchChars = 259;

// Replaces every occurrence of `search` in `text`, searching on after each inserted
// replacement; without `matchCase` letters are compared in upper case while the text keeps
// its own. Returns the number of replacements; an empty search replaces nothing.
int replaceAllOccurrences(std::string& text, const std::string& search,
                          const std::string& replacement, bool matchCase);

// The number of characters of a UTF-8 text.
std::size_t characterCount(const std::string& text);

} // namespace plantools::drafting
