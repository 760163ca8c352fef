// The symbol page and the functions lent to it.
#include "platform/planlib/DlgSymbols.h"

#include "platform/planlib/CSymbolFileManager.h"

#include <filesystem>
#include <memory>

namespace planlib {
namespace {

ShowSymbolOptionsFunc g_showOptions = nullptr;
PasteToCommandLineFunc g_paste = nullptr;

// One choice shared by all pages and the DlgSymbols functions; it outlives the dialog. Returned by
// reference so that SelectSymbol and ClearSymbol can replace it.
std::unique_ptr<basekit::CNode>& chosenSymbol()
{
    static std::unique_ptr<basekit::CNode> chosen;
    return chosen;
}

} // namespace

CDlgSymbols::CDlgSymbols() : CModelessDialog(kTemplateId)
{
    setDialogName("DlgSymbols");
}

int CDlgSymbols::CreateWnd(CWnd*& page, CWnd* parent)
{
    // Cleared first, so the caller holds null whenever 0 is returned.
    page = nullptr;
    auto* dlg = new CDlgSymbols;
    if (!dlg->Create(kTemplateId, parent)) {
        delete dlg;
        return 0;
    }
    page = dlg;
    return 1;
}

BOOL CDlgSymbols::OnInitDialog()
{
    SetWindowText("Symbole");
    return CModelessDialog::OnInitDialog();
}

tvx::Status CDlgSymbols::setControlValue(const std::string& name, const std::string& value)
{
    if (name != "Symbol")
        return CModelessDialog::setControlValue(name, value);
    if (!DlgSymbols::SelectSymbol(CString(value)))
        return tvx::Error{2, "Kein Symbol \"" + value + "\" in den Symboldateien."};
    return tvx::success();
}

tvx::Status CDlgSymbols::pressButton(const std::string& name)
{
    if (name == "Optionen") {
        if (!g_showOptions)
            return tvx::Error{2, "Die Symbolseite hat keine Optionen."};
        g_showOptions(this);
        return tvx::success();
    }
    if (name != "Einfügen")
        return CModelessDialog::pressButton(name);
    const auto& chosen = chosenSymbol();
    if (!chosen)
        return tvx::Error{2, "Kein Symbol gewählt."};
    if (!g_paste)
        return tvx::Error{2, "Die Symbolseite kann keinen Befehl absetzen."};
    // A non-empty "SecondBlockName" is what makes the chosen symbol a pair.
    const bool pair = !chosen->GetStringLeafValue(nullptr, "SecondBlockName").IsEmpty();
    g_paste(pair ? "InsPair\n" : "InsertSymbol\n", 0, 1);
    return tvx::success();
}

} // namespace planlib

namespace DlgSymbols {

void SetShowSymbolOptionsFunc(planlib::ShowSymbolOptionsFunc fn)
{
    planlib::g_showOptions = fn;
}

void SetTarvexPasteToCommandLineFunc(planlib::PasteToCommandLineFunc fn)
{
    planlib::g_paste = fn;
}

planlib::ShowSymbolOptionsFunc GetShowSymbolOptionsFunc()
{
    return planlib::g_showOptions;
}

planlib::PasteToCommandLineFunc GetTarvexPasteToCommandLineFunc()
{
    return planlib::g_paste;
}

bool SelectSymbol(const CString& blockName)
{
    auto& files = CSymbolFileManager::GetInstance();
    // The files are read on first need. If symbols are already loaded, even just from AddFile, the
    // default folder is not read.
    if (files.GetSymbolCount() == 0)
        files.CollectFiles();
    const basekit::CNode* symbol = files.LookupSymbolByName(blockName);
    if (!symbol)
        return false;
    // Works on a copy, so the choice survives a later Reset of the manager and the path change
    // below does not touch the manager's tree.
    auto chosen = std::make_unique<basekit::CNode>(*symbol);
    // Shipped symbol files name their block folders below the data folder.
    if (basekit::CLeaf* dir = chosen->GetLeaf("SymbolsDir")) {
        const std::string text = chosen->GetStringLeafValue(nullptr, "SymbolsDir").str();
        std::string normal = text;
        // Outside Windows, std::filesystem does not take a backslash as a separator, so the parts
        // would not be split.
        for (char& c : normal)
            if (c == '\\')
                c = '/';
        if (!text.empty() && !std::filesystem::path(normal).is_absolute()) {
            std::string folder = CSymbolFileManager::DefaultFolder().str();
            // With a trailing separator, parent_path would only strip that separator.
            // "/app/Data/planlib/" is trimmed first and then gives "/app/Data", so "Blocks\Pumps"
            // ends up as "/app/Data/Blocks/Pumps".
            while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
                folder.pop_back();
            const std::filesystem::path data = std::filesystem::path(folder).parent_path();
            // The old leaf goes before the new one is added, so the name stays single; its value
            // was copied to text beforehand.
            chosen->RemoveLeaf(dir);
            chosen->AddLeaf("SymbolsDir", CString((data / normal).lexically_normal().string()));
        }
    }
    // Replaced only at the end, so an unknown name leaves the previous choice in place.
    planlib::chosenSymbol() = std::move(chosen);
    return true;
}

void ClearSymbol()
{
    planlib::chosenSymbol().reset();
}

basekit::CNode* GetSymbolProps()
{
    const auto& chosen = planlib::chosenSymbol();
    // Each call makes a fresh copy that the caller must delete; changing it does not affect the
    // choice.
    return chosen ? new basekit::CNode(*chosen) : nullptr;
}

deskshell::CDesktopButton* GetSymbolButton()
{
    return nullptr;
}

CString GetValue(const CString& key)
{
    const auto& chosen = planlib::chosenSymbol();
    return chosen ? chosen->GetStringLeafValue(nullptr, key) : CString();
}

} // namespace DlgSymbols
