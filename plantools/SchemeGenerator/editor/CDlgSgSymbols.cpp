#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/FilePaths.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/planlib/NodeFilters.h"

#include <algorithm>

namespace {

// Whether `path` lies in `folder`, without regard to case or the kind of separator.
bool pathInFolder(const CString& path, const CString& folder)
{
    if (folder.IsEmpty())
        return false;
    CString p = basekit::toSlashes(path);
    CString f = basekit::toSlashes(folder);
    p.MakeLower();
    f.MakeLower();
    return p.Find(f) >= 0;
}

CString dataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(
        text, plantools::app::translationModule());
}

const tRadiatorData* radiatorOf(const SG::tSymbol& symbol)
{
    if (!symbol.getDataBlock() || symbol.getDataLength() != static_cast<int>(sizeof(tRadiatorData)))
        return nullptr;
    return reinterpret_cast<const tRadiatorData*>(symbol.getDataBlock());
}

bool sameRadiator(const tRadiatorData& a, const tRadiatorData& b)
{
    return a.height == b.height && a.length == b.length && a.depth == b.depth &&
           radiatorText(a.manufacturer, 64) == radiatorText(b.manufacturer, 64) &&
           radiatorText(a.model, 64) == radiatorText(b.model, 64) &&
           radiatorText(a.type, 64) == radiatorText(b.type, 64);
}

} // namespace

CDlgSgSymbols::CDlgSgSymbols(CWnd* parent) : CDlgSymbolToolbarBase(IDD, parent)
{
    setDialogName("DlgSgSymbols");
    if (plantools::app::CApp* app = plantools::app::application())
        setDataFolders(app->getStandardDataFolder(), app->getUserDataFolder());
}

void CDlgSgSymbols::setDataFolders(const CString& standardFolder, const CString& userFolder)
{
    m_standardFolder = standardFolder;
    m_userFolder = userFolder;
}

CDlgSgSymbols::~CDlgSgSymbols() = default;

BOOL CDlgSgSymbols::OnInitDialog()
{
    const BOOL result = CDlgSymbolToolbarBase::OnInitDialog();
    m_buttonFont.CreateFont(12, "MS Shell Dlg", 400);
    return result;
}

void CDlgSgSymbols::setTradeFilter(const CString& tradeKey, const CString& generatorName)
{
    const bool changed = tradeKey != m_tradeKey || generatorName != m_generatorName;
    m_tradeKey = tradeKey;
    m_generatorName = generatorName;
    if (changed)
        loadPages();
}

CString CDlgSgSymbols::recentFilePath() const
{
    if (m_files.empty())
        return CString();
    const CSymbolFileManager& manager = CSymbolFileManager::GetInstance();
    CString first;
    for (const basekit::CNode* file : m_files)
        if (file != m_recentFile) {
            first = manager.GetFilePath(file);
            break;
        }
    if (first.IsEmpty())
        return manager.GetFilePath(m_recentFile);
    if (m_userFolder.IsEmpty())
        return CString();
    CString path = basekit::toSlashes(first);
    const CString standard = basekit::CDirPath::Normalized(m_standardFolder);
    CString lowerPath = path;
    CString lowerStandard = standard;
    lowerPath.MakeLower();
    lowerStandard.MakeLower();
    if (!standard.IsEmpty() && lowerPath.Find(lowerStandard) == 0)
        path = basekit::CDirPath::Normalized(m_userFolder) + path.Mid(standard.GetLength());
    basekit::CFilePath recent(path);
    recent.SetFileExt("inf");
    return recent.Get();
}

void CDlgSgSymbols::loadPages()
{
    clearPages();
    m_recentFile = nullptr;
    m_standardFile = nullptr;
    m_files.clear();
    CSymbolFileManager& manager = CSymbolFileManager::GetInstance();
    std::vector<const basekit::CNode*> files;
    manager.GetFilesForTrade(m_tradeKey, files, m_generatorName, 0);
    const CString userFolder = m_userFolder;
    for (const basekit::CNode* file : files) {
        const CString path = manager.GetFilePath(file);
        if (basekit::CFilePath(path)
                .GetFileName()
                .Left(m_generatorName.GetLength())
                .CompareNoCase(m_generatorName) == 0)
            m_standardFile = file;
        if (pathInFolder(path, userFolder)) {
            m_recentFile = file;
            m_files.push_back(file);
            break;
        }
        const int fileIndex = static_cast<int>(m_files.size());
        m_files.push_back(file);
        const basekit::CNode* pages = file->GetChild("Pages");
        for (const basekit::CNode* page = pages ? pages->GetChild("Page") : nullptr; page;
             page = pages->GetNextChild(page)) {
            if (!NodeFilters::CheckPageFilters(page))
                continue;
            const basekit::CLeaf* name = page->GetLeaf("DisplayName");
            addPage(dataText(name ? name->GetValue() : CString(m_generatorName)), fileIndex, page);
        }
    }
    // The user's recent radiators of an earlier session.
    if (!m_recentFile) {
        const CString recent = recentFilePath();
        if (!recent.IsEmpty() && basekit::CFilePath(recent).Exists())
            if (const basekit::CNode* file = manager.AddFile(recent)) {
                m_recentFile = file;
                m_files.push_back(file);
            }
    }
    if (pageCount() > 0) {
        SelectPage(0);
        return;
    }
    for (CSymbolButton* button : buttons())
        button->ShowWindow(SW_HIDE);
}

std::vector<CSgSymbolButton*> CDlgSgSymbols::buttons() const
{
    std::vector<CSgSymbolButton*> list;
    for (std::size_t i = 0; i < m_buttons.size() && static_cast<int>(i) < m_usedButtons; ++i)
        list.push_back(static_cast<CSgSymbolButton*>(m_buttons[i].get()));
    return list;
}

void CDlgSgSymbols::fillPage()
{
    const basekit::CNode* page = selectedPage();
    if (m_fileIndex < 0 || m_fileIndex >= static_cast<int>(m_files.size()) || !page)
        return;
    const basekit::CNode* file = m_files[m_fileIndex];
    const CString folder =
        basekit::CFilePath(CSymbolFileManager::GetInstance().GetFilePath(file)).GetDir() +
        "Slides/";
    std::vector<const basekit::CNode*> symbols;
    for (const basekit::CNode* s = page->GetChild("Symbol"); s; s = page->GetNextChild(s))
        if (NodeFilters::CheckSymbolFilters(s))
            symbols.push_back(s);
    const basekit::CNode* recentPage = nullptr;
    if (m_recentFile)
        if (const basekit::CNode* pages = m_recentFile->GetChild("Pages"))
            recentPage = pages->GetChild("Page");
    for (const basekit::CNode* s = recentPage ? recentPage->GetChild("Symbol") : nullptr; s;
         s = recentPage->GetNextChild(s))
        symbols.push_back(s);

    const auto place = [&]() {
        RecalcLayout(36, 40);
        int lowest = 0;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const CRect rect = CalcButtonRect(symbols[i]);
            CSymbolButton* button = m_buttons[i].get();
            button->MoveWindow(origin().x + rect.left, origin().y + rect.top, rect.Width(),
                               rect.Height());
            button->RedrawWindow();
            lowest = std::max(lowest, rect.bottom);
        }
        return lowest;
    };

    m_buttonNodes.assign(symbols.size(), nullptr);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const basekit::CNode* symbol = symbols[i];
        if (m_buttons.size() <= i) {
            auto button = std::make_unique<CSgSymbolButton>();
            const int id = kFirstButtonId + static_cast<int>(i);
            CString name;
            name.Format("Symbol%d", id);
            button->attach(*AddControl(id, name.GetString(), mfc::ControlKind::Button));
            button->m_hWnd = reinterpret_cast<HWND>(static_cast<CWnd*>(button.get()));
            button->SetDrawRoundCorners(FALSE);
            button->setNoDrop(1);
            button->setAlwaysCopy(1);
            m_buttons.push_back(std::move(button));
        }
        auto* button = static_cast<CSgSymbolButton*>(m_buttons[i].get());
        m_buttonNodes[i] = symbol;
        AddTooltip(button, CString());
        if (symbol->GetLeaf("HideButton")) {
            button->ShowWindow(SW_HIDE);
            continue;
        }
        const basekit::CLeaf* slideLeaf = symbol->GetLeaf("SlideName");
        if (!slideLeaf)
            slideLeaf = symbol->GetLeaf("BlockName");
        const CString preview =
            slideLeaf ? basekit::CompleteFilePath(slideLeaf->GetValue(), folder, ".sld")
                      : CString();
        button->SetSlide(preview);
        if (const basekit::CLeaf* display = symbol->GetLeaf("DisplayName"))
            AddTooltip(button, dataText(display->GetValue()));
        button->SetWindowText("");
        const bool onRecentPage = recentPage && symbol->GetParent() == recentPage;
        if (onRecentPage) {
            SG::tSymbol radiator;
            readSymbolNode(*symbol, radiator);
            if (const tRadiatorData* data =
                    radiator.isType(SG::eRadiator) ? radiatorOf(radiator) : nullptr) {
                CString caption;
                caption.Format("%s %s %s\n%d/%d/%d",
                               radiatorText(data->manufacturer, 64).GetString(),
                               radiatorText(data->model, 64).GetString(),
                               radiatorText(data->type, 64).GetString(), data->height, data->length,
                               data->depth);
                button->SetWindowText(caption);
                button->SetSlide(CString());
            }
        }
        button->ShowWindow(SW_SHOW);
    }
    m_usedButtons = static_cast<int>(symbols.size());
    setSizeFactor(100);
    const int lowest = place();
    if (lowest > availableHeight()) {
        const int factor =
            sizeFactor() * (availableHeight() - topOffset()) / std::max(1, lowest - topOffset());
        if (factor > 10) {
            setSizeFactor(factor);
            place();
        }
    }
    for (std::size_t i = symbols.size(); i < m_buttons.size(); ++i)
        m_buttons[i]->ShowWindow(SW_HIDE);
}

bool CDlgSgSymbols::isOnRecentPage(const basekit::CNode* node) const
{
    if (!m_recentFile || !node)
        return false;
    const basekit::CNode* pages = m_recentFile->GetChild("Pages");
    const basekit::CNode* page = pages ? pages->GetChild("Page") : nullptr;
    return page && node->GetParent() == page;
}

void CDlgSgSymbols::saveRecentFile()
{
    if (m_recentFile)
        m_recentFile->WriteToFile(CSymbolFileManager::GetInstance().GetFilePath(m_recentFile));
}

void CDlgSgSymbols::addRecentRadiator(const SG::tSymbol& symbol)
{
    CSymbolFileManager& manager = CSymbolFileManager::GetInstance();
    if (!m_recentFile) {
        const CString path = recentFilePath();
        if (path.IsEmpty())
            return;
        basekit::CNode root("SymbolFile");
        root.AddLeaf("Trade", m_tradeKey);
        root.AddLeaf("Generator", m_generatorName);
        root.AddChild("Pages")->AddChild("Page");
        basekit::CDirPath(basekit::CFilePath(path).GetDir()).Create();
        if (!root.WriteToFile(path))
            return;
        m_recentFile = manager.AddFile(path);
        if (!m_recentFile)
            return;
        m_files.push_back(m_recentFile);
    }
    const tRadiatorData* data = symbol.isType(SG::eRadiator) ? radiatorOf(symbol) : nullptr;
    if (!data)
        return;
    auto* file = const_cast<basekit::CNode*>(m_recentFile);
    basekit::CNode* pages = file->GetChild("Pages");
    if (!pages)
        pages = file->AddChild("Pages");
    basekit::CNode* page = pages->GetChild("Page");
    if (!page)
        page = pages->AddChild("Page");
    for (const basekit::CNode* s = page->GetChild("Symbol"); s; s = page->GetNextChild(s)) {
        SG::tSymbol known;
        readSymbolNode(*s, known);
        if (const tRadiatorData* other = radiatorOf(known); other && sameRadiator(*data, *other))
            return;
    }
    basekit::CNode holder("Holder");
    writeSymbolNode(holder, symbol);
    if (holder.GetChildCount() == 0)
        return;
    // The scheme file names a symbol node by its slot; the symbol files call it "Symbol".
    auto node = std::make_unique<basekit::CNode>(*holder.GetChild(0));
    node->SetName("Symbol");
    node->AddLeaf("DisplayName", SgCellTexts::displayName(symbol.BlockName));
    node->AddLeaf("ButtonSizeWidthFactor", "5");
    page->InsertChild(0, node.release());
    while (page->GetChildCount() > kMaxRecent)
        page->RemoveChild(page->GetChild(page->GetChildCount() - 1));
    saveRecentFile();
    fillPage();
}

bool CDlgSgSymbols::removeRecentSymbol(int id)
{
    const basekit::CNode* node = symbolNodeOfButton(id);
    if (!isOnRecentPage(node))
        return false;
    const_cast<basekit::CNode*>(node->GetParent())->RemoveChild(const_cast<basekit::CNode*>(node));
    saveRecentFile();
    fillPage();
    return true;
}

const basekit::CNode* CDlgSgSymbols::symbolNodeOfButton(int id) const
{
    const int index = id - kFirstButtonId;
    if (index < 0 || index >= static_cast<int>(m_buttonNodes.size()) || index >= m_usedButtons)
        return nullptr;
    return m_buttonNodes[index];
}
