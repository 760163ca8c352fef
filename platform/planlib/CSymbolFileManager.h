// CSymbolFileManager: the symbol files of the planning library and the symbols they describe.
#pragma once

#include "platform/basekit/CNode.h"
#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <vector>

namespace planlib {

// Symbol files are node-tree files "*.sym" in a folder (the library's data folder unless one
// is given). Each child node of a file's root describes one symbol; its leaf "BlockName"
// names the symbol's block. The scheme generator's files group their symbols instead: node
// "Pages", its children "Page", theirs "Symbol"; the root's leaf "Trade" names the trade key
// ("S", "H", "G") and an optional leaf "Generator" the one generator the file serves.
class CSymbolFileManager {
public:
    static CSymbolFileManager& GetInstance();

    // Reads the symbol files again; returns how many symbols they hold. A file that cannot be
    // read is skipped and named in `LastErrors`.
    int CollectFiles();
    int CollectFiles(const CString& folder);
    // Forgets every symbol.
    void Reset();
    // Reads one more symbol file and adds its symbols; null when it cannot be read. A file that
    // is known already is read again in its place.
    const basekit::CNode* AddFile(const CString& path);
    // The path a file was read from; empty for a tree the manager does not hold.
    CString GetFilePath(const basekit::CNode* file) const;

    // The description of the symbol whose block has this name (without regard to case);
    // null when no symbol file knows it. The manager keeps the tree.
    const basekit::CNode* LookupSymbol(const CString& blockName) const;
    // The symbol a toolbar button names: its leaf "SymbolName" (any case), else its block name.
    const basekit::CNode* LookupSymbolByName(const CString& name) const;
    int GetSymbolCount() const { return static_cast<int>(m_symbols.size()); }
    // Appends the files of the trade (in file-name order) that serve every generator or the one
    // named; returns how many were appended.
    int GetFilesForTrade(const CString& tradeKey, std::vector<const basekit::CNode*>& files,
                         const CString& generatorName, int flags) const;
    const std::vector<CString>& LastErrors() const { return m_errors; }
    // Every symbol of the files read, in file order.
    const std::vector<const basekit::CNode*>& Symbols() const { return m_symbols; }
    // Adds the symbols of the trade to the map under the upper-case name of the block they
    // place (the file name of "BlockName" without folder and extension). A symbol belongs to the
    // trades its "Trade" (its own, else that of its page or file) lists, ","-separated; the
    // user's own symbols list "USER". Returns how many were added.
    // The upper-case name of the block a symbol places.
    static CString GetSymbolBlockName(const basekit::CNode* symbol);
    int GetSymbolsForTrade(const CString& tradeKey,
                           std::map<CString, const basekit::CNode*>& symbols) const;

    // <root>/Data/planlib/
    static CString DefaultFolder();

private:
    void addSymbolsOf(const basekit::CNode& root);

    std::vector<std::unique_ptr<basekit::CNode>> m_files;
    std::vector<CString> m_paths;
    std::vector<const basekit::CNode*> m_symbols;
    std::vector<CString> m_errors;
};

// The values of a symbol file.
class CSymbolFile {
public:
    // The value of `key` for a symbol: its own leaf, else the leaf of the page, the pages or
    // the file that holds it (their defaults); empty when none has it.
    static CString GetSymbolValue(const basekit::CNode* file, const basekit::CNode* symbolNode,
                                  const CString& key);
};

} // namespace planlib

using planlib::CSymbolFile;
using planlib::CSymbolFileManager;
