// Reading symbol files and finding symbols by block name.
#include "platform/planlib/CSymbolFileManager.h"

#include "platform/basekit/CDllModule.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <filesystem>

namespace planlib {

CSymbolFileManager& CSymbolFileManager::GetInstance()
{
    static CSymbolFileManager manager;
    return manager;
}

CString CSymbolFileManager::DefaultFolder()
{
    // Looks up the module by the address of this very function, so the folder is that of the
    // library holding this code, not of the program that loaded it. Empty when the module cannot
    // be initialised.
    CDllModule self;
    if (!self.Init(win::moduleFromAddress(
            reinterpret_cast<const void*>(&CSymbolFileManager::DefaultFolder))))
        return {};
    return self.Get(DllModule::eModuleData);
}

int CSymbolFileManager::CollectFiles()
{
    return CollectFiles(DefaultFolder());
}

int CSymbolFileManager::CollectFiles(const CString& folder)
{
    // Files added through AddFile go too, and node pointers handed out earlier dangle from here
    // on.
    Reset();
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends,
    // and with no files found the result is 0.
    for (fs::directory_iterator it(folder.str(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".sym" && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    // A fixed order: the first file that names a block wins, whatever the folder listing says.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromFile(file.string()));
        if (!root) {
            m_errors.emplace_back(file.string());
            continue;
        }
        // The symbols point into the tree, not at the unique_ptr, so they stay valid when root
        // moves into m_files. m_files and m_paths grow together because GetFilePath and AddFile
        // pair them by index.
        addSymbolsOf(*root);
        m_files.push_back(std::move(root));
        m_paths.emplace_back(file.string());
    }
    return GetSymbolCount();
}

// Admits only nodes that have a "BlockName" leaf, which LookupSymbol relies on when it
// dereferences that leaf unchecked. Handles both layouts in one pass: symbols directly below the
// root, then those under "Pages".
void CSymbolFileManager::addSymbolsOf(const basekit::CNode& root)
{
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const basekit::CNode* symbol = root.GetChild(i);
        if (symbol->GetLeaf("BlockName"))
            m_symbols.push_back(symbol);
    }
    const basekit::CNode* pages = root.GetChild("Pages");
    for (const basekit::CNode* page = pages ? pages->GetChild("Page") : nullptr; page;
         page = pages->GetNextChild(page))
        for (const basekit::CNode* symbol = page->GetChild("Symbol"); symbol;
             symbol = page->GetNextChild(symbol))
            if (symbol->GetLeaf("BlockName"))
                m_symbols.push_back(symbol);
}

const basekit::CNode* CSymbolFileManager::AddFile(const CString& path)
{
    // Reading comes before the search for an old entry, so a failed read leaves the tree and
    // symbols already held untouched.
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromFile(path));
    if (!root)
        return nullptr;
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        if (m_paths[i] == path) {
            // The old tree's symbols go with it.
            const basekit::CNode* old = m_files[i].get();
            // Must run before m_files.erase: the walk up the parents reads nodes of the old tree,
            // and m_symbols would otherwise keep pointers into freed memory.
            std::erase_if(m_symbols, [old](const basekit::CNode* symbol) {
                for (const basekit::CNode* n = symbol; n; n = n->GetParent())
                    if (n == old)
                        return true;
                return false;
            });
            m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(i));
            m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    addSymbolsOf(*root);
    m_files.push_back(std::move(root));
    m_paths.push_back(path);
    return m_files.back().get();
}

CString CSymbolFileManager::GetFilePath(const basekit::CNode* file) const
{
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].get() == file)
            return m_paths[i];
    return {};
}

void CSymbolFileManager::Reset()
{
    // m_symbols only borrows nodes owned by m_files, so the two must be emptied together.
    m_symbols.clear();
    m_files.clear();
    m_paths.clear();
    m_errors.clear();
}

const basekit::CNode* CSymbolFileManager::LookupSymbol(const CString& blockName) const
{
    // The first match wins, so a later duplicate stays in the list but is not found here. The
    // whole leaf value is compared: a symbol with "Blocks\Pump.dxf" does not answer to "pump",
    // although GetSymbolBlockName gives "PUMP" for it.
    for (const basekit::CNode* symbol : m_symbols)
        if (symbol->GetLeaf("BlockName")->GetValue().CompareNoCase(blockName) == 0)
            return symbol;
    return nullptr;
}

const basekit::CNode* CSymbolFileManager::LookupSymbolByName(const CString& name) const
{
    // All symbol names are tried before any block name, so a "SymbolName" in the last file beats
    // an equal "BlockName" in the first.
    for (const basekit::CNode* symbol : m_symbols)
        if (const CLeaf* leaf = symbol->GetLeaf("SymbolName");
            leaf && leaf->GetValue().CompareNoCase(name) == 0)
            return symbol;
    return LookupSymbol(name);
}

int CSymbolFileManager::GetFilesForTrade(const CString& tradeKey,
                                         std::vector<const basekit::CNode*>& files,
                                         const CString& generatorName, int) const
{
    int added = 0;
    for (const auto& file : m_files) {
        // The file's "Trade" is compared as a whole here, so "S,H" does not match "S";
        // GetSymbolsForTrade does split such lists.
        if (!file->GetChild("Pages") ||
            file->GetStringLeafValue(nullptr, "Trade").CompareNoCase(tradeKey) != 0)
            continue;
        const CString generator = file->GetStringLeafValue(nullptr, "Generator");
        if (!generator.IsEmpty() && generator.CompareNoCase(generatorName) != 0)
            continue;
        files.push_back(file.get());
        ++added;
    }
    return added;
}

CString CSymbolFile::GetSymbolValue(const basekit::CNode* file, const basekit::CNode* symbolNode,
                                    const CString& key)
{
    // The nearest leaf wins, even one with an empty value. With "H" on the page and "S" on the
    // file, a symbol without its own leaf gets "H". The test for the file comes after the lookup,
    // so the file's own leaf still counts.
    for (const basekit::CNode* node = symbolNode; node; node = node->GetParent()) {
        if (const CLeaf* leaf = node->GetLeaf(key))
            return leaf->GetValue();
        if (node == file)
            break;
    }
    return {};
}

} // namespace planlib

namespace planlib {
namespace {

std::string upperBlockName(const basekit::CNode* symbol)
{
    if (!symbol)
        return std::string();
    const CLeaf* leaf = symbol->GetLeaf("BlockName");
    std::string name = leaf ? leaf->GetValue().str() : std::string();
    // The folder is cut before the extension, so a dot in a folder name cannot truncate the
    // result: "v1.2\Pump.a.dxf" becomes "Pump.a.dxf", then "Pump.a", and finally "PUMP.A". Only
    // ASCII letters are raised; other bytes stay as they are.
    if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// Entries must match exactly, including case and blanks. For "S,H" and key "H", the first round
// compares "S" and moves to 2; the second finds no comma, takes the end at 3 and matches "H".
bool listsTrade(const std::string& trades, const std::string& key)
{
    std::size_t at = 0;
    while (at <= trades.size()) {
        const std::size_t comma = std::min(trades.find(',', at), trades.size());
        if (trades.compare(at, comma - at, key) == 0 && comma - at == key.size())
            return true;
        at = comma + 1;
    }
    return false;
}

} // namespace

CString CSymbolFileManager::GetSymbolBlockName(const basekit::CNode* symbol)
{
    return CString(upperBlockName(symbol));
}

int CSymbolFileManager::GetSymbolsForTrade(const CString& tradeKey,
                                           std::map<CString, const basekit::CNode*>& symbols) const
{
    // An empty "Trade" value counts as one empty entry in listsTrade, so an empty key would
    // otherwise pick up every named symbol that has no trade.
    if (tradeKey.IsEmpty())
        return 0;
    int added = 0;
    for (const basekit::CNode* symbol : m_symbols) {
        const basekit::CNode* file = symbol;
        while (file->GetParent())
            file = file->GetParent();
        if (!listsTrade(CSymbolFile::GetSymbolValue(file, symbol, "Trade").str(), tradeKey.str()))
            continue;
        const std::string name = upperBlockName(symbol);
        // emplace leaves an existing entry alone, so the earlier file wins and so do entries the
        // caller already had in the map; neither case is counted.
        if (!name.empty() && symbols.emplace(CString(name), symbol).second)
            ++added;
    }
    return added;
}

} // namespace planlib
