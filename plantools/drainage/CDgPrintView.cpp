// The drainage parts list: built from the document's roof drains and the catalogues' article
// sets, printed through the print engine.
#include "plantools/drainage/CDgPrintView.h"

#include "plantools/drainage/DachablaufData.h"
#include "plantools/drainage/DgModel.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/CWaitCursor.h"

#include <vector>

IMPLEMENT_DYNCREATE(CDgPrintView, CPrintView)

namespace {

constexpr const char* kDrainCatalogues = "RS_DEW";

} // namespace

// Runs before any article set is read, because the counting in buildPartsList looks its items up
// in the material data loaded here. Null entries in the catalogue list are skipped.
void preloadDrainCatalogues()
{
    CWaitCursor wait;
    tvxCatalogManager& catalogs = tvxCatalogManager::instance();
    std::vector<const tvxCatalogInfo*> list;
    catalogs.getCatalogList(list, nullptr, kDrainCatalogues);
    // A catalogue that does not load simply gives its drains no articles.
    for (const tvxCatalogInfo* info : list)
        if (info)
            (void)catalogs.ensureMMDLoaded(*info, kDrainCatalogues);
}

CDgPrintView::CDgPrintView()
    : m_printEngine(CPrintEngine::newInstance(plantools::app::translationModule()))
{
}

CDgPrintView::~CDgPrintView() = default;

// Gathers the articles of the whole document in two maps keyed by article number, then writes one
// row per number. It must run before printing starts, since OnBeginPrinting only hands m_printData
// to the engine and builds nothing itself.
void CDgPrintView::buildPartsList(const CDgFiler& doc)
{
    preloadDrainCatalogues();
    // Drops the tree of an earlier call, so that building the list again does not append a second
    // page.
    m_printData.RemoveAll();
    CDataTree* page = m_printData.AddChild("Head");
    CDataTree* list = page->AddChild("Rows");
    ApplicationManager::FillPrintMaskHeadData(page, plantools::app::translate("Planung"));

    CMap<CString, const CString&, double, double> counts(10);
    // The bucket count has to be set while the map is still empty.
    counts.InitHashTable(17);
    CMapStringToString texts(10);
    // Adds one of every article in the set named by key and member. A set that is not found, or an
    // id without an item, adds nothing to the list.
    const auto count = [&](const CString& catalogKey, const CString& member, CString& text) {
        std::vector<int> ids;
        if (!getArticleSetMembers(catalogKey, member, ids))
            return;
        for (int id : ids) {
            const matlib::Item* item = matlib::findItem(id);
            if (!item)
                continue;
            const CString number(item->articleNumber);
            text = CString(item->articleText);
            double n = 0;
            // Lookup writes the stored count into n before n + 1 is evaluated. An article met for
            // the first time gets 1; one already stored with 2 gets 3, even when it comes from
            // another drain or set.
            counts.SetAt(number, counts.Lookup(number, n) ? n + 1 : 1);
            texts.SetAt(number, text);
        }
    };
    for (const DG::tSystem& system : doc.systems)
        for (const DG::tNet& net : system.nets)
            for (const auto& entity : net.entities) {
                const auto* symbol = dynamic_cast<const DG::tSymbol*>(entity.get());
                if (!symbol || !symbol->isSymbolType(DG::kRoofDrainSymbol))
                    continue;
                // The cast also yields null for a symbol that carries no data, so such a symbol is
                // passed over.
                const auto* drain = dynamic_cast<const DG::tRoofDrain*>(symbol->data.get());
                if (!drain)
                    continue;
                const CString catalogKey = drain->getManufacturerKey();
                CString installation;
                CString raising;
                drain->getTexts(installation, raising);
                CString text = symbol->displayName;
                count(catalogKey, installation, text);
                // Both an empty text and "0" mean that the drain has no raising element.
                if (!raising.IsEmpty() && raising != "0")
                    count(catalogKey, raising, text);
            }

    // Rows follow the map's internal order, not the article number or the order of the drains.
    // GetNextAssoc moves the position on and sets it to null after the last entry, which ends the
    // loop.
    POSITION at = counts.GetStartPosition();
    while (at) {
        CString number;
        double n = 0;
        counts.GetNextAssoc(at, number, n);
        CString text;
        (void)texts.Lookup(number, text);
        CDataTree* row = list->AddChild("Row");
        row->AddValue("QUANTITY", n, "%.f");
        row->AddValue("ARTNR", number);
        row->AddValue("TEXT", text);
    }
}

// The mask, data and device context are set before WriteTempFile, and the page count is read only
// after it. An empty layout path ends the preparation before the engine is touched.
void CDgPrintView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    CWaitCursor wait;
    const CString layout = plantools::app::printLayoutPath(kDrainagePartsListLayout);
    if (layout.IsEmpty())
        return;
    m_printEngine->SetMaskFilePath(layout);
    m_printEngine->SetDataPtr(&m_printData);
    m_printEngine->SetCurPage(info ? info->m_nOffsetPage : 0);
    m_printEngine->SetEngineDC(dc);
    m_printEngine->WriteTempFile(-1);
    if (info)
        info->SetMaxPage(m_printEngine->GetPageCount());
    CPrintView::OnBeginPrinting(dc, info);
}

void CDgPrintView::OnDraw(CDC* dc)
{
    const CPrintInfo* info = printInfo();
    // Printing counts pages from 1 and the engine from 0, so page 3 is drawn as index 2. Without
    // print info the first page is drawn.
    m_printEngine->SetCurPage(info ? info->m_nCurPage - 1 : 0);
    m_printEngine->SetEngineDC(dc);
    m_printEngine->RenderPage(0, 1);
}

void CDgPrintView::OnEndPrinting(CDC* dc, CPrintInfo* info)
{
    CPrintView::OnEndPrinting(dc, info);
}
