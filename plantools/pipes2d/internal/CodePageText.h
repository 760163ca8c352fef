// Text files of the manifold tools: one byte per character in the Windows code page 1252, as the
// files of the Windows program are, while the program works in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace plantools::pipes2d::internal {

// UTF-8 to code page 1252; a character the code page lacks becomes '?'.
std::string toCodePage(std::string_view utf8);
// Code page 1252 to UTF-8; bytes the code page leaves undefined become U+FFFD.
std::string fromCodePage(std::string_view bytes);

} // namespace plantools::pipes2d::internal
