// LabelSymbol, SymbolInfo and SymbolPartsList with the parts list's print callbacks.
#include "plantools/connect/symbols/SymbolPartsList.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/InsertText.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/win/WinPaths.h"
#include "platform/win/WinShell.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plantools::connect {
namespace {

using host::db::ObjectId;
using plantools::app::translate;

constexpr const char* kPlanningTopic = "Planung";

// Changes the letters a to z and leaves the other bytes as they are, so an umlaut in a block name
// passes through unchanged and the result does not depend on the locale. The keys of
// partsListRows, the name from pickSymbol and the lookup in symbolPartsListCommand all go through
// it and so stay comparable.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The module's print engine and data, from first use to unload.
struct PartsListPrint {
    std::unique_ptr<CPrintEngine> engine;
    CDataTree data;
};
std::unique_ptr<PartsListPrint>& printState()
{
    static std::unique_ptr<PartsListPrint> state;
    return state;
}
// Makes the state on the first call and hands out the same object afterwards. It lives on the heap
// behind the unique_ptr, so the address of `data` that buildSymbolPartsListData gives the engine
// stays valid between the callbacks.
PartsListPrint& print()
{
    std::unique_ptr<PartsListPrint>& state = printState();
    if (!state) {
        state = std::make_unique<PartsListPrint>();
        state->engine = CPrintEngine::newInstance(plantools::app::translationModule());
    }
    return *state;
}

// The print language for the lists and labels; back to the normal one on every exit.
class PrintLanguage {
public:
    PrintLanguage()
    {
        basekit::CTranslationManager& manager = basekit::CTranslationManager::GetInstance();
        manager.SetLanguage(manager.GetActualPrintLanguage());
    }
    ~PrintLanguage() { basekit::CTranslationManager::GetInstance().ResetLanguage(); }
    // A copy would reset the language a second time when it goes, possibly while the first object
    // still needs it.
    PrintLanguage(const PrintLanguage&) = delete;
    PrintLanguage& operator=(const PrintLanguage&) = delete;
};

// The result depends on the language set at the moment of the call, so a PrintLanguage has to
// exist before the texts are fetched, not just before they are written.
CString dataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(
        text, plantools::app::translationModule());
}

// A symbol's leaf value is its first field: what follows a ':' is a further field (the text's
// short form, say) and never part of the value.
CString leafValue(const basekit::CNode* symbol, const char* name)
{
    // A missing symbol and a missing leaf both give an empty text, which callers use as the sign
    // to try the next value.
    const CLeaf* leaf = symbol ? symbol->GetLeaf(name) : nullptr;
    return leaf ? leaf->GetField(1) : CString();
}

// The symbols of the active trade and the user's own, by upper-case block name.
std::map<CString, const basekit::CNode*> tradeSymbols()
{
    std::map<CString, const basekit::CNode*> map;
    const CSymbolFileManager& files = CSymbolFileManager::GetInstance();
    // Both calls fill the same map, so a symbol passes the trade check when it belongs to either
    // group.
    files.GetSymbolsForTrade(tvxGewerkeManager::instance().getActDictkuerzel(), map);
    files.GetSymbolsForTrade("USER", map);
    return map;
}

// The text a symbol is listed under: its description, else its display name, else its block.
CString partsListText(const basekit::CNode* symbol, const std::string& blockName)
{
    const CString text = leafValue(symbol, "Text");
    if (!text.IsEmpty())
        return dataText(text);
    const CString display = leafValue(symbol, "DisplayName");
    if (!display.IsEmpty())
        return dataText(display);
    // The block name is the last resort and is not looked up as a translatable text. It arrives
    // here in upper case, as partsListRows made it.
    return CString(blockName);
}

// The filter lets through entities of the type INSERT, that is block references. The mode "_I"
// takes what is already selected when the command starts, and a null mode lets the user select.
std::vector<ObjectId> selectBlocks(const char* mode)
{
    host::db::resbuf* filter = host::db::acutBuildList(0, "INSERT", host::db::RTNONE);
    return plantools::app::selectObjectIds(mode, filter);
}

int messageBox(const CString& text, UINT icon)
{
    return AfxMessageBox(text.GetString(), icon);
}

} // namespace

std::vector<PartsListRow>
partsListRows(const std::vector<std::string>& blockNames,
              const std::function<std::optional<CString>(const std::string&)>& textOf)
{
    // Counting happens in two stages. The names "wc1", "WC1", "BD2" and "*U12" first give WC1 = 2
    // and BD2 = 1, with the anonymous block dropped. If textOf returns "Sink" for both blocks, the
    // second stage adds them up to one row "Sink" with 3. Thus textOf runs once per distinct
    // block, not once per reference.
    std::map<std::string, int> byBlock;
    for (const std::string& name : blockNames)
        if (name.rfind("*U", 0) != 0 && name.rfind("*u", 0) != 0)
            ++byBlock[upper(name)];
    std::map<std::string, std::pair<CString, double>> byText;
    for (const auto& [block, count] : byBlock) {
        const std::optional<CString> text = textOf(block);
        if (!text)
            continue;
        // The key is the exact text, so "Sink" and "sink" remain two rows even though the sort
        // below treats them as equal. A new entry starts with quantity 0.
        auto& entry = byText[text->str()];
        entry.first = *text;
        entry.second += count;
    }
    std::vector<PartsListRow> rows;
    for (const auto& [key, entry] : byText)
        rows.push_back({entry.first, entry.second});
    // Rows that differ just in case compare as equal here; the stable sort keeps them in the order
    // of the map, so the same input gives the same list each time.
    std::stable_sort(rows.begin(), rows.end(), [](const PartsListRow& a, const PartsListRow& b) {
        return strcasecmp(a.text.GetString(), b.text.GetString()) < 0;
    });
    return rows;
}

// The names are leaf names for leafValue. An unexpected setting such as 7 falls to "DisplayName",
// as does the 0 that labelSymbolCommand uses when the setting is missing.
const char* labelValueName(int labelKind)
{
    switch (labelKind) {
    case 1:
        return "Text";
    case 2:
        return "Abbreviation";
    default:
        return "DisplayName";
    }
}

int pickSymbol(CString& blockName, ObjectId& id)
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point point = {0.0, 0.0, 0.0};
    // The predicate limits the pick to block references. Any result other than RTNORM, such as a
    // cancelled pick, ends here, and symbolInfoCommand relies on that 0 to leave its loop.
    if (shared::storeys::entSel(
            translate("\nSymbol wählen: ").GetString(), name, point, [](const host::db::Entity& e) {
                return dynamic_cast<const host::db::BlockReference*>(&e) != nullptr;
            }) != host::db::RTNORM)
        return 0;
    if (host::db::acdbGetObjectId(id, name) != 0)
        return 0;
    // Opening the id as a BlockReference confirms that it can be read as one. It is closed again
    // before getBlockname works on the same id.
    host::db::ObjectPtr<host::db::BlockReference> reference(id);
    if (!reference.status())
        return 0;
    reference.close();
    blockName = CString(upper(getBlockname(id).str()));
    return 1;
}

CString partsListLayoutPath()
{
    return plantools::app::printLayoutPath("PrintLayouts\\SymbolPartsList.prx");
}

// Adds a "Head" with its "Rows" to the shared tree without emptying it first, so whoever calls
// this has to remove the data after use, as partsListEndPrint and partsListOutputText do. The
// symbol files should be collected beforehand, because the texts come from CSymbolFileManager.
void buildSymbolPartsListData(const std::vector<ObjectId>& givenIds)
{
    const CString layout = partsListLayoutPath();
    if (layout.IsEmpty())
        return;
    PartsListPrint& state = print();
    state.engine->SetMaskFilePath(layout);
    state.engine->SetDataPtr(&state.data);
    // A copy, since an empty list is replaced by the user's selection.
    std::vector<ObjectId> ids = givenIds;
    if (ids.empty())
        ids = selectBlocks(nullptr);
    if (ids.empty())
        return;
    CDataTree* head = state.data.AddChild("Head");
    CDataTree* rowsParent = head->AddChild("Rows");
    ApplicationManager::FillPrintMaskHeadData(head, translate(kPlanningTopic));

    std::vector<std::string> blockNames;
    for (ObjectId id : ids)
        blockNames.push_back(getBlockname(id).str());
    CSymbolFileManager& files = CSymbolFileManager::GetInstance();
    // Tries the manager's own lookup first, then goes through the symbols and compares their block
    // names with the upper-case name. When neither finds a symbol, the empty optional makes
    // partsListRows leave the block out.
    const auto textOf = [&files](const std::string& block) -> std::optional<CString> {
        const basekit::CNode* symbol = files.LookupSymbol(CString(block));
        if (!symbol) {
            for (const basekit::CNode* candidate : files.Symbols())
                if (CSymbolFileManager::GetSymbolBlockName(candidate).str() == block) {
                    symbol = candidate;
                    break;
                }
        }
        if (!symbol)
            return std::nullopt;
        return partsListText(symbol, block);
    };
    for (const PartsListRow& row : partsListRows(blockNames, textOf)) {
        CDataTree* line = rowsParent->AddChild("Row");
        // The quantity is a double but is printed without decimals: 3.0 becomes "3".
        line->AddValue("QUANTITY", row.quantity, "%.f");
        line->AddValue("TEXT", row.text);
    }
}

// First of the three print callbacks: it fills the tree and lets the engine write its temporary
// file, after which the page count is read. partsListPrintPages then draws from the same engine,
// and partsListEndPrint empties the tree for the next run.
int partsListPreparePrint(CDC* dc, CPrintInfo*, const std::vector<ObjectId>& ids, int& pages)
{
    pages = 0;
    buildSymbolPartsListData(ids);
    PartsListPrint& state = print();
    state.engine->SetCurPage(0);
    state.engine->SetEngineDC(dc);
    state.engine->WriteTempFile(-1);
    pages = state.engine->GetPageCount();
    return 1;
}

int partsListPrintPages(CDC* dc, CPrintInfo*, int firstPage, int lastPage)
{
    PartsListPrint& state = print();
    // Pages come in counted from 1 and the engine counts from 0. For pages 3 to 5, the current
    // page is set to 2 and 3 pages are rendered.
    state.engine->SetCurPage(firstPage - 1);
    state.engine->SetEngineDC(dc);
    return state.engine->RenderPage(0, lastPage - firstPage + 1);
}

void partsListEndPrint(CDC*, CPrintInfo*)
{
    print().data.RemoveAll();
}

int partsListOutputText(const CString& format, const CString& path,
                        const std::vector<ObjectId>& ids, int& pages)
{
    if (format.CompareNoCase("TXT") != 0)
        return 0;
    // Must stand before the data is built, because dataText translates the row texts while the
    // tree is being filled.
    PrintLanguage language;
    PartsListPrint& state = print();
    buildSymbolPartsListData(ids);
    state.engine->WriteTempFile(-1);
    const bool written = state.engine->OutputToTextFile(path, 0);
    // Adds to the caller's count, whereas partsListPreparePrint sets it, so the caller must start
    // with a defined value.
    pages += state.engine->GetPageCount();
    // Comes before the check of `written`, so that a failed run also leaves no rows behind for the
    // next list.
    state.data.RemoveAll();
    if (!written) {
        // A layout the engine refused names its file and line, a file that could not be
        // written says why; the command has failed.
        const CString why = state.engine->LastError();
        host::editor::editor().failCommand(
            why.IsEmpty() ? translate("Die Stückliste konnte nicht geschrieben werden.").str()
                          : why.str());
        return 0;
    }
    return 1;
}

void labelSymbolCommand()
{
    CSymbolFileManager::GetInstance().CollectFiles();
    CString blockName;
    ObjectId id;
    if (!pickSymbol(blockName, id))
        return;
    const basekit::CNode* symbol = CSymbolFileManager::GetInstance().LookupSymbol(blockName);
    if (!symbol) {
        messageBox(translate("Kein Text vorhanden!"), 64);
        return;
    }
    TARVEXVARS* settings = plantools::app::settingsStore();
    // Without a settings store or a stored value the kind is 0, which labels with the display
    // name.
    const int kind = settings ? settings->getInt("SYMBOLE_BESCHRIFTEN", 2, 0) : 0;

    frame3d::LayerNameParts parts;
    // An absent or empty "UseMedium" converts to 0, and the label then takes no medium from the
    // symbol. Otherwise the medium is read from the layer of the picked reference and is taken
    // over just when that layer name can be decomposed and has one.
    if (std::atoi(leafValue(symbol, "UseMedium").GetString()) >= 1) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        frame3d::LayerNameParts found;
        if (entity.status() &&
            tvxFrameworkManager::instance().deComposeLayername(CString(entity->layer()), found) &&
            !frame3d::partOf(found, frame3d::LayerPart::Medium).IsEmpty())
            frame3d::partOf(parts, frame3d::LayerPart::Medium) =
                frame3d::partOf(found, frame3d::LayerPart::Medium);
    }
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "TEXTE";
    const auto layer = tvxFrameworkManager::instance().getLayername(parts, true);

    PrintLanguage language;
    CString text = dataText(leafValue(symbol, labelValueName(kind)));
    // A two-line text "A\r\nB" is handed to InsertText as "A||B".
    text.Replace("\r\n", "||");
    InsertText(text, layer ? *layer : CString(), 0, 0);
}

void symbolInfoCommand()
{
    CSymbolFileManager::GetInstance().CollectFiles();
    TARVEXVARS* settings = plantools::app::settingsStore();
    const bool multiple = settings && settings->getInt("SYMBOLE_MULTIPLE", 2, 0) != 0;
    // Runs at least once. With SYMBOLE_MULTIPLE set it asks for the next symbol after each
    // message, until a pick fails or is cancelled.
    do {
        CString blockName;
        ObjectId id;
        if (!pickSymbol(blockName, id))
            return;
        if (const basekit::CNode* symbol =
                CSymbolFileManager::GetInstance().LookupSymbol(blockName)) {
            messageBox(dataText(leafValue(symbol, "DisplayName")), 64);
        } else {
            CString text;
            text.Format("%s\n%s", translate("Kein Text vorhanden!").GetString(),
                        getBlockname(id).GetString());
            messageBox(text, 48);
        }
    } while (multiple);
}

CString newPartsListFile(const CString& fileName)
{
    return CString(win::newPrivateTempFile(fileName.str()).c_str());
}

void symbolPartsListCommand()
{
    // Takes an existing selection first and asks the user just when there is none.
    std::vector<ObjectId> ids = selectBlocks("_I");
    if (ids.empty())
        ids = selectBlocks(nullptr);
    if (ids.empty())
        return;
    CSymbolFileManager::GetInstance().CollectFiles();
    const std::map<CString, const basekit::CNode*> symbols = tradeSymbols();
    // Runs from the back because erasing moves the later ids forward. With three ids, removing
    // index 1 moves the old index 2, which has already been checked.
    for (std::size_t i = ids.size(); i-- > 0;)
        if (!symbols.contains(CString(upper(getBlockname(ids[i]).str()))))
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    // This return is needed: buildSymbolPartsListData takes an empty list as a request to let the
    // user select, which would bypass the trade check above.
    if (ids.empty()) {
        messageBox(translate("Es wurden keine Symbole für das aktuelle Gewerk ausgewählt."), 48);
        return;
    }
    const CString path = newPartsListFile(translate("Stueckliste.txt"));
    if (path.IsEmpty()) {
        messageBox(translate("Die Stückliste konnte nicht geschrieben werden."), 16);
        return;
    }
    int pages = 0;
    if (!partsListOutputText("TXT", path, ids, pages)) {
        // The command has failed and said why.
        messageBox(translate("Die Stückliste konnte nicht geschrieben werden."), 16);
        return;
    }
    ShellExecuteW(nullptr, "open", path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Has to run before the print topic is used. symbolPartsListCommand does not need it, as it calls
// partsListOutputText directly.
void installPartsListPrinting()
{
    plantools::app::PartsListPrinting& printing = plantools::app::partsListPrinting();
    printing.prepare = &partsListPreparePrint;
    printing.printPages = &partsListPrintPages;
    printing.endPrint = &partsListEndPrint;
    printing.output = &partsListOutputText;
}

} // namespace plantools::connect
