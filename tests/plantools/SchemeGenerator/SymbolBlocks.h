// Test helper: symbol blocks of the shipped sanitary symbol library, loaded into the drawing.
#pragma once

#include "platform/cadkitarx/BlockInsert.h"

#include <filesystem>
#include <string>

inline const std::filesystem::path kSanitarySymbols = std::filesystem::path(TVX_SOURCE_DIR) /
                                                      "data" / "Data" / "Symbol Toolbars" /
                                                      "Sanitaer" / "Symbols";

// False when the block file is missing or unreadable.
inline bool loadSanitaryBlock(const std::string& name)
{
    const std::filesystem::path file = kSanitarySymbols / (name + ".dxf");
    return !BlockDefLoad(CString(file.string().c_str()), CString(name.c_str())).isNull();
}
