// CDlgSgSymbols: the symbol palette of the scheme generator: the pages of the trade's generator
// symbol files and, under them, the radiators configured last, kept in a symbol file of the user.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/planlib/CDlgSymbolToolbarBase.h"

#include <vector>

class CSgSymbolButton;
namespace SG {
class tSymbol;
}

class CDlgSgSymbols : public CDlgSymbolToolbarBase {
public:
    enum : UINT { IDD = 4025 };
    enum : int { kFirstButtonId = 5000, kMaxRecent = 10 };

    explicit CDlgSgSymbols(CWnd* parent);
    ~CDlgSgSymbols() override;

    BOOL OnInitDialog() override;
    // Enter does not close the palette.
    void OnOK() override {}

    void setTradeFilter(const CString& tradeKey, const CString& generatorName);
    void loadPages() override;
    void fillPage() override;
    // A radiator configured in the scheme generator goes first on the recent page.
    void addRecentRadiator(const SG::tSymbol& symbol);
    // Removes a symbol of the recent page, as the button menu's "Entfernen" does.
    bool removeRecentSymbol(int id);
    const basekit::CNode* symbolNodeOfButton(int id) const;
    // The buttons in use, shown or not.
    std::vector<CSgSymbolButton*> buttons() const;
    // The user's recent-radiators file of the trade: the path of its first symbol file with the
    // standard data folder replaced by the user's; empty without a trade file.
    CString recentFilePath() const;
    // The module's standard and user data folders, which the constructor takes from the module.
    void setDataFolders(const CString& standardFolder, const CString& userFolder);
    const basekit::CNode* recentFile() const { return m_recentFile; }

private:
    bool isOnRecentPage(const basekit::CNode* node) const;
    void saveRecentFile();

    CFont m_buttonFont;
    CString m_standardFolder;
    CString m_userFolder;
    CString m_tradeKey;
    CString m_generatorName;
    const basekit::CNode* m_standardFile = nullptr;
    const basekit::CNode* m_recentFile = nullptr;
    // The symbol node each used button shows, by button index.
    std::vector<const basekit::CNode*> m_buttonNodes;
    int m_usedButtons = 0;
};
