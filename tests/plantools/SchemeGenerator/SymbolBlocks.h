// Test helper: symbol blocks of the shipped symbol library, loaded into the drawing.
#pragma once

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <filesystem>
#include <string>

// False when the block file of the trade folder ("Sanitaer", "Gas", ...) is missing or
// unreadable.
inline bool loadLibraryBlock(const char* trade, const std::string& name)
{
    const std::filesystem::path file = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "Symbol Toolbars" / trade / "Symbols" / (name + ".dxf");
    return !BlockDefLoad(CString(file.string().c_str()), CString(name.c_str())).isNull();
}

inline bool loadSanitaryBlock(const std::string& name)
{
    return loadLibraryBlock("Sanitaer", name);
}

// The shipped symbol files, whose block properties give the scheme symbols their media; drawings
// made afterwards read them. Reset the manager when done.
inline int collectShippedSymbolFiles()
{
    const std::filesystem::path folder =
        std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "planlib";
    return planlib::CSymbolFileManager::GetInstance().CollectFiles(
        CString(folder.string().c_str()));
}
