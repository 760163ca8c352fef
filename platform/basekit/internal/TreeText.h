// The text and XML forms of node trees: parsing with line-numbered errors, and writing.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace basekit {

class CNode;

// The deepest nesting a tree text may have. The tree's walks (copy, compare, write) recurse, so a
// text nested deeper is refused rather than read.
inline constexpr std::size_t kMaxTreeDepth = 512;

tvx::Result<std::unique_ptr<CNode>> parseTreeText(std::string_view text);
void writeTreeText(const CNode& node, std::string& out, bool compact, int level);
void writeTreeXml(const CNode& node, std::string& out, int level);

tvx::Result<std::string> readTextFile(const std::string& path);
// Writes the whole file or nothing that a reader could take for it: the text goes to a
// temporary file beside the target that then replaces it.
tvx::Status writeTextFile(const std::string& path, std::string_view text, bool append);

} // namespace basekit
