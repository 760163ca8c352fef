// The saw-list and bill-of-materials print topics: print data, callbacks and exports.
#include "bathsuite/outputs/ListPrints.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/outputs/BillOfMaterials.h"
#include "bathsuite/outputs/PanellingPrint.h"
#include "bathsuite/outputs/PanellingRecords.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/basekit/CTextStListExport.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CPrintInfo.h"

#include <array>
#include <cmath>
#include <memory>

namespace bathsuite::outputs {
namespace {

// Builds, paginates, renders and exports three lists: the sorted saw list, the optimised saw list
// and the bill of materials. Each topic owns one print engine and one data tree, created at first
// use and shared by its callbacks. A prepare callback empties the tree, fills it from the chosen
// objects and has the engine count the pages; render then prints a page range from that state, and
// cleanup empties the tree but keeps the engine. The exports use neither tree nor engine: they
// start again from the object ids and write a file.
constexpr const char* kSawLayout = "PrintLayouts\\Saegeliste.prx";
constexpr const char* kBomLayout = "PrintLayouts\\Stueckliste.prx";
constexpr const char* kSawTemplate = "PrintLayouts\\StavikSaegelisteVorlage.txt";

struct ListPrintState {
    std::unique_ptr<CPrintEngine> engine;
    // listBody hands the engine the address of this tree, so the state must stay in place; it
    // lives behind a unique_ptr and is not moved.
    CDataTree data;
};

// The values index the array of listStates, so a further topic needs a larger array too.
enum ListTopic : std::size_t { kSorted = 0, kOptimised = 1, kBom = 2 };

std::array<std::unique_ptr<ListPrintState>, 3>& listStates()
{
    static std::array<std::unique_ptr<ListPrintState>, 3> states;
    return states;
}

// Creates the state on first access, so a topic starts empty again after releaseListPrints;
// references taken before that call no longer hold.
ListPrintState& listState(ListTopic topic)
{
    std::unique_ptr<ListPrintState>& state = listStates()[topic];
    if (!state) {
        state = std::make_unique<ListPrintState>();
        state->engine = CPrintEngine::newInstance(app::translationModule());
    }
    return *state;
}

// The pages of the topic's print data; prepares without a cleanup between them print the
// latest data only.
int listPrepare(ListTopic topic, CDC* dc, CPrintInfo* info, bool built)
{
    ListPrintState& state = listState(topic);
    // A saw list that could not be built reports 0 pages without touching the engine. The bill of
    // materials goes on even then, and its page count comes from the engine.
    if (!built && topic != kBom)
        return 0;
    state.engine->SetCurPage(info ? info->m_nOffsetPage : 0);
    state.engine->SetEngineDC(dc);
    state.engine->WriteTempFile(-1);
    return state.engine->GetPageCount();
}

int listRender(ListTopic topic, CDC* dc, int firstPage, int lastPage)
{
    ListPrintState& state = listState(topic);
    // The callback counts pages from 1, the engine from 0: pages 3 to 5 set page 2 and ask for 3
    // pages.
    state.engine->SetCurPage(firstPage - 1);
    state.engine->SetEngineDC(dc);
    // The engine prints a count of pages: the first to the last page, both included.
    return state.engine->RenderPage(0, lastPage - firstPage + 1);
}

// The head and body of the topic's tree with the layout set; null when the layout is missing.
CDataTree* listBody(ListTopic topic, const char* layoutName, CDataTree** headOut)
{
    // The layout is looked up before the topic's state is touched, so a missing one leaves tree
    // and engine unchanged and headOut unset.
    const CString layout = wallOutputDataFile(layoutName);
    if (layout.IsEmpty())
        return nullptr;
    ListPrintState& state = listState(topic);
    state.engine->SetMaskFilePath(layout);
    state.engine->SetDataPtr(&state.data);
    // Each call adds a head, so the tree must be emptied before; otherwise the heads of two runs
    // stand side by side.
    CDataTree* head = state.data.AddChild("Head");
    ApplicationManager::FillPrintMaskHeadData(head, wallOutputPrintTitle());
    *headOut = head;
    return head->AddChild("Body");
}

// A quantity as the list prints it: whole pieces (the unit "Stck") without decimals, as they are
// counted; lengths, areas and weights, and pieces in parts of a package, with two.
CString bomQuantityText(const CArticle& article)
{
    const double quantity = article.quantity;
    CString text;
    // The unit is compared with the translated word, so it must be in the same language. 3 pieces
    // give "3", 2.5 pieces "2.50", and 3 of another unit "3.00". Below 1e15 a double still holds
    // whole numbers exactly; an infinite quantity equals its own floor and is kept out by the same
    // limit.
    if (article.unit == app::translate("Stck") && quantity == std::floor(quantity) &&
        std::fabs(quantity) < 1e15)
        text.Format("%.0f", quantity);
    else
        text.Format("%.2f", quantity);
    return text;
}

void listSayRefused(const char* list, const CString& format, const char* offered)
{
    CString text;
    // The arguments are passed by position, so a translation must keep the three %s in this order:
    // list, refused format, formats on offer.
    text.Format(app::translate("Die %s wird im Format %s nicht ausgegeben: nur %s.").GetString(),
                app::translate(list).GetString(), format.GetString(), offered);
    host::editor::acutPrintf("\n%s\n", text.GetString());
}

// Returns 0 for a refused format and for a collection that fails, otherwise the exporter's result.
// The format is checked first, so a refusal comes before any object is collected.
int sawListExport(const CString& format, const CString& path,
                  const std::vector<host::db::ObjectId>& ids, bool optimised)
{
    if (format != "TXT") {
        listSayRefused("Sägeliste", format, "TXT");
        return 0;
    }
    positionComponent();
    tSaegeliste list;
    if (!collectSawPieces(list, ids))
        return 0;
    // The flag has to pick the same listing here and in exportSawListText, which reads
    // optimisedLines or sortedLines by it.
    if (optimised)
        listRailsOptimized(list);
    else
        listPiecesSorted(list);
    return exportSawListText(list, path, optimised);
}

} // namespace

CDataTree& sawListPrintData(bool optimised)
{
    return listState(optimised ? kOptimised : kSorted).data;
}

CDataTree& bomPrintData()
{
    return listState(kBom).data;
}

void releaseListPrints()
{
    for (std::unique_ptr<ListPrintState>& state : listStates())
        state.reset();
}

// Expects the topic's tree to be empty. The pieces are collected before listBody adds anything, so
// a failed collection leaves the tree as it was.
bool buildSawListPrint(const std::vector<host::db::ObjectId>& ids, bool optimised)
{
    positionComponent();
    tSaegeliste list;
    if (!collectSawPieces(list, ids))
        return false;
    if (optimised)
        listRailsOptimized(list);
    else
        listPiecesSorted(list);
    CDataTree* head = nullptr;
    CDataTree* body = listBody(optimised ? kOptimised : kSorted, kSawLayout, &head);
    if (body == nullptr)
        return false;
    head->AddValue("COVERTITLE", app::translate("Sägeliste"));
    for (const CString& entry : optimised ? list.optimisedLines : list.sortedLines)
        body->AddChild("Row")->AddValue("TEXT", entry);
    return true;
}

bool buildBomPrint(const std::vector<host::db::ObjectId>& ids)
{
    CStueckliste bom;
    if (bom.collect(ids) == 0)
        return false;
    bom.makeArticles();
    CDataTree* head = nullptr;
    CDataTree* body = listBody(kBom, kBomLayout, &head);
    if (body == nullptr)
        return false;
    addBomPrintRows(*body, bom.articles);
    return true;
}

void addBomPrintRows(CDataTree& body, const std::vector<std::unique_ptr<CArticle>>& articles)
{
    for (const std::unique_ptr<CArticle>& article : articles) {
        CDataTree* row = body.AddChild("Row");
        row->AddValue("POSNO", article->position);
        row->AddValue("QUANTITY", bomQuantityText(*article));
        row->AddValue("UNIT", article->unit);
        row->AddValue("TEXT", article->text);
        row->AddValue("ITEMNO", article->articleNumber);
    }
}

// Wraps each line of the listing in an article with only its text set, because the exporter takes
// an article list. A result of 0 fails the running command with the exporter's error and is still
// returned.
int exportSawListText(const tSaegeliste& list, const CString& path, bool optimised)
{
    ArticleListBuilder articles;
    for (const CString& entry : optimised ? list.optimisedLines : list.sortedLines)
        articles.append().text = entry;
    const CProjectInfo project = makeProjectInfo();
    CTextStListExport exporter;
    const CString found = wallOutputDataFile(kSawTemplate);
    // When the lookup finds no template, the exporter still gets a path: the template's place in
    // the user data folder.
    const int result = exporter.CreateStList(
        articles.list.get(), path, found.IsEmpty() ? getUserDataFolder() + kSawTemplate : found,
        &project);
    if (result == 0)
        host::editor::editor().failCommand(exporter.LastError().str());
    return result;
}

// The build runs as an argument of listPrepare, so layout and data reach the engine before it
// counts pages. The return is 1 even when the build fails; the caller sees that by pages being 0.
int prepareSawListOptimized(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                            int& pages)
{
    pages = 0;
    sawListPrintData(true).RemoveAll();
    pages = listPrepare(kOptimised, dc, info, buildSawListPrint(ids, true));
    return 1;
}

int prepareSawListSorted(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                         int& pages)
{
    pages = 0;
    sawListPrintData(false).RemoveAll();
    pages = listPrepare(kSorted, dc, info, buildSawListPrint(ids, false));
    return 1;
}

int renderSawListOptimized(CDC* dc, CPrintInfo* /*info*/, int firstPage, int lastPage)
{
    return listRender(kOptimised, dc, firstPage, lastPage);
}

int renderSawListSorted(CDC* dc, CPrintInfo* /*info*/, int firstPage, int lastPage)
{
    return listRender(kSorted, dc, firstPage, lastPage);
}

void cleanupSawList(CDC* /*dc*/, CPrintInfo* /*info*/)
{
    sawListPrintData(true).RemoveAll();
    sawListPrintData(false).RemoveAll();
}

int exportSawListOptimized(const CString& format, const CString& path,
                           const std::vector<host::db::ObjectId>& ids, int& /*pages*/)
{
    return sawListExport(format, path, ids, true);
}

int exportSawListSorted(const CString& format, const CString& path,
                        const std::vector<host::db::ObjectId>& ids, int& /*pages*/)
{
    return sawListExport(format, path, ids, false);
}

int prepareStueckliste(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                       int& pages)
{
    pages = 0;
    // A prepare without the cleanup of the one before must not print that one's list again.
    bomPrintData().RemoveAll();
    pages = listPrepare(kBom, dc, info, buildBomPrint(ids));
    return 1;
}

int renderStueckliste(CDC* dc, CPrintInfo* /*info*/, int firstPage, int lastPage)
{
    return listRender(kBom, dc, firstPage, lastPage);
}

void cleanupStueckliste(CDC* /*dc*/, CPrintInfo* /*info*/)
{
    bomPrintData().RemoveAll();
}

int exportStuecklisteFormat(const CString& format, const CString& path,
                            const std::vector<host::db::ObjectId>& ids, int& /*pages*/)
{
    // 0 marks a format that is refused before anything is collected.
    const int kind = format == "TXT" ? 1 : format == "XLS" ? 2 : format == "ASD" ? 3 : 0;
    if (kind == 0) {
        listSayRefused("Stückliste", format, "TXT, XLS oder ASD");
        return 0;
    }
    const int result = exportStueckliste(kind, ids, path);
    if (result == 0)
        host::editor::acutPrintf(
            "\n%s\n", app::translate("Die Stückliste wurde nicht geschrieben.").GetString());
    return result;
}

} // namespace bathsuite::outputs
