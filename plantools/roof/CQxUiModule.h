// CQxUiModule: the one object through which the scheme tools are driven from outside a dialog
// and through which others reach the pipe-network calculation modules.
#pragma once

#include "plantools/app/CalcModules.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"
#include "shared/CArrayEx.h"

#include <memory>

class CSgDrawing;
class CSgFiler;
class CWnd;
class CQxRnModuleExports;
namespace SG {
class tSymbol;
struct tStorey;
struct tDrawOptions;
} // namespace SG
namespace basekit {
class CNode;
}

class CQxUiModule {
public:
    // The number of pointer places.
    static constexpr int kPointerPlaces = 4;
    // Trades 0 drinking water, 1 heating, 2 gas, 3 waste water.
    static constexpr int kTrades = 4;

    // A facade with calculation modules of its own; the module's facade shares the module's.
    CQxUiModule();
    explicit CQxUiModule(plantools::app::CalcModules& calcModules);
    virtual ~CQxUiModule();
    CQxUiModule(const CQxUiModule&) = delete;
    CQxUiModule& operator=(const CQxUiModule&) = delete;

    // The scheme generator of the document's trade, modeless; null when the trade's calculation
    // module is absent or the window cannot be made. The caller owns the window.
    virtual CWnd* openSchemeGenerator(CSgFiler* document, CWnd* parent);
    // The trade's options and the storey options as child windows of parent, which drives them
    // by messages; null for another trade or when they cannot be made. The caller owns them.
    virtual CWnd* openSchemeOptions(CSgFiler* document, CWnd* parent);
    virtual CWnd* openStoreyOptions(CSgFiler* document, CWnd* parent);
    virtual int drawScheme(CSgFiler* document, const SG::tDrawOptions& options);
    virtual int eraseScheme(CSgFiler* document);
    // Kept for callers that use the table by position; does nothing.
    virtual int reserved();
    virtual int setDrawingValue(CSgFiler* document, const CString& key, const CString& value);
    virtual void showHelperLines(CSgFiler* document, int flag);
    // On every side of every strand: a connection-type symbol whose next slot holds the side's
    // first water or heat meter changes places with it.
    virtual void mergeAdjacentSymbols(CSgFiler* document);
    // The working drawing's model space for the scheme tools, as XML in UTF-8 (block files
    // searched in the document's symbol folder, the fittings, the labels and the calculation
    // module's block folder; blocks none holds written beside it). Non-zero when the file was
    // written.
    virtual int writeSymbolCatalog(CSgFiler* document, const CString& path);
    // Where the shipped symbols and fittings lie; the module's standard data folder when empty.
    void setStandardDataFolder(const CString& folder) { m_standardDataFolder = folder; }
    virtual SG::tSymbol* symbolOfEntity(CSgFiler* document, host::db::ObjectId entity);
    // Null for a number that is not positive, without building the symbol list.
    virtual SG::tSymbol* symbolByNumber(CSgFiler* document, int number);
    // The storey's symbols side by side; one array for the whole process, valid until the next
    // call.
    virtual CArrayEx<SG::tSymbol*>* allSymbols(SG::tStorey* storey);
    // Index 0 to 3; the caller keeps to that range.
    virtual int setPointer(void* pointer, int index);
    virtual void* getPointer(int index);
    // The calculation module of the trade from the named-value store, kept once found; null for
    // another trade or when the module is not installed (asked again next time).
    virtual CQxRnModuleExports* getCalcModule(int trade);
    virtual void* queryCalcModule(int trade, int argument);
    // Appends the positive numbers of the radiators of the document, in list order.
    virtual void drawnSymbolNumbers(CSgFiler* document, CArrayEx<int>& numbers);
    virtual void readLabelData(SG::tSymbol* symbol, basekit::CNode* node);
    // Rewrites the label sides of the radiator record on the entity; non-zero when written.
    virtual int updateLabelXdata(host::db::ObjectId entity, const CString& side1,
                                 const CString& side2);
    virtual void readSymbol(SG::tSymbol* symbol, basekit::CNode* node);
    virtual void setOptions(int first, int second, int third);
    virtual void setupLayers();
    // Refreshes the entity ids of the document's usage units from the drawn symbols of each.
    virtual void linkDrawnSymbols(CSgFiler* document);
    // After a sanitary draw: links the drawn symbols and hands the usage units to the drinking-
    // water calculation; nothing without that module.
    void handUsageUnitsOver(CSgDrawing& drawing);
    // Lets every scheme draw hand its usage units over through the module's facade.
    static void installUsageUnitsLink();
    static void removeUsageUnitsLink();
    // 1 when the calculation module processed the symbol's entity and its extended-data text
    // differs from the symbol's stored text (which then takes it), else 0.
    virtual int checkWithCalcModule(CSgFiler* document, SG::tSymbol* symbol, void* argument);

    int option(int index) const { return m_options[index]; }

private:
    void* m_pointers[kPointerPlaces] = {};
    int m_options[3] = {};
    plantools::app::CalcModules m_ownCalcModules;
    plantools::app::CalcModules* m_calcModules = &m_ownCalcModules;
    std::unique_ptr<CArrayEx<SG::tSymbol*>> m_storeySymbols;
    CString m_standardDataFolder;
};

// The module's facade.
CQxUiModule& theQxUiModule();
