// The facade object: scheme drawing, symbol look-ups, stored pointers, radiator label records and
// the calculation modules.
#include "plantools/roof/CQxUiModule.h"

#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/CDlgSgOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStoreyOptions.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorLabelRecord.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/CSgXmlExport.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/BinaryChunks.h"
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/TreeItems.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/CQxRnTrinkw.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>

using host::db::ObjectId;

namespace {

// Null both for a null document and for one without a drawing, so callers make one test for the
// two cases.
CSgDrawing* drawingOf(CSgFiler* document)
{
    return document ? document->getDrawing() : nullptr;
}

// Applies fn to every side of every strand of the storey.
template <typename Fn> void forEachSide(SG::tStorey& storey, Fn fn)
{
    // Both loops go by reference, so fn gets the storey's own sides. allSymbols keeps the
    // addresses of symbols reached this way; with copies those would dangle as soon as the loop
    // moved on.
    for (SG::tStrang& strand : storey.strands)
        for (SG::tStrangSide& side : strand.sides)
            fn(side);
}

} // namespace

// m_calcModules keeps its in-class initialiser here and points at this object's own
// m_ownCalcModules. That inner pointer is a reason copying is deleted: a memberwise copy would go
// on pointing into the object it was copied from.
CQxUiModule::CQxUiModule() = default;

// Only the address is kept, so the modules passed in must outlive the facade. m_ownCalcModules
// still exists in such an object, but no look-up reaches it.
CQxUiModule::CQxUiModule(plantools::app::CalcModules& calcModules) : m_calcModules(&calcModules) {}
// Frees the array of allSymbols, but not what setPointer stored: those are plain void pointers and
// stay the caller's to release.
CQxUiModule::~CQxUiModule() = default;

CWnd* CQxUiModule::openSchemeGenerator(CSgFiler* document, CWnd* parent)
{
    // The module is asked for before the global below is written, so a refused call leaves the
    // previously requested trade as it was.
    if (!document || !getCalcModule(document->getTrade()))
        return nullptr;
    // The trade travels through a process-wide value and is set before the window is created, so
    // that it is already there while the window is being made.
    plantools::app::requestedSchemeNetType() = document->getTrade();
    return createSchemeGeneratorWindow(document, parent);
}

CWnd* CQxUiModule::openSchemeOptions(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    return createSchemeOptionsWindow(document, parent);
}

CWnd* CQxUiModule::openStoreyOptions(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    return createStoreyOptionsWindow(document, parent);
}

int CQxUiModule::drawScheme(CSgFiler* document, const SG::tDrawOptions& options)
{
    CSgDrawing* drawing = drawingOf(document);
    // The && binds tighter than the ?:, so a missing drawing and a draw that fails both come out
    // as 0; the caller cannot tell them apart.
    return drawing && drawing->Draw(options) ? 1 : 0;
}

int CQxUiModule::eraseScheme(CSgFiler* document)
{
    CSgDrawing* drawing = drawingOf(document);
    return drawing && drawing->deletePreviousScheme() ? 1 : 0;
}

int CQxUiModule::reserved()
{
    return 0;
}

int CQxUiModule::setDrawingValue(CSgFiler* document, const CString& key, const CString& value)
{
    CSgDrawing* drawing = drawingOf(document);
    // An empty value is refused with 0 and the title text already set stays, so a text cannot be
    // emptied through this call.
    if (!drawing || value.IsEmpty())
        return 0;
    drawing->setTitleText(key, value);
    return 1;
}

void CQxUiModule::showHelperLines(CSgFiler* document, int flag)
{
    if (CSgDrawing* drawing = drawingOf(document))
        drawing->eraseHelperLines(flag);
}

void CQxUiModule::mergeAdjacentSymbols(CSgFiler* document)
{
    if (!document)
        return;
    // The SG:: is needed: inside the class the plain name finds this member, which hides the free
    // function that works on one storey.
    for (int s = 0; s < document->getStoreyCount(); ++s)
        SG::mergeAdjacentSymbols(document->getStorey(s));
}

// Gathers the block folders, builds the tree from the working database, turns it into XML in
// memory and only then touches the file at path. A failure in the tree or the XML therefore leaves
// an existing catalogue unchanged, and each failure is logged with the path before 0 is returned.
int CQxUiModule::writeSymbolCatalog(CSgFiler* document, const CString& path)
{
    if (!document)
        return 0;
    CSgXmlExport exporter(host::db::workingDatabase());
    CString standard;
    CString user;
    // Without an application object both folders stay empty at this point; the call goes on
    // instead of failing.
    if (plantools::app::CApp* app = plantools::app::application()) {
        standard = app->getStandardDataFolder();
        user = app->getUserDataFolder();
    }
    // The folder given through setStandardDataFolder wins over the application's. The test comes
    // before standardFolder is formed, because the symbol and fittings folders below are both
    // derived from it. The user folder has no such override.
    if (!m_standardDataFolder.IsEmpty())
        standard = m_standardDataFolder;
    const basekit::CDirPath standardFolder(standard);
    exporter.setStandardDataFolder(standard);
    exporter.addFolder(basekit::CDirPath(standardFolder ^ "Symbol Toolbars" ^
                                         getNetSymbolFolder(*document) ^ "Symbols")
                           .Get());
    exporter.addFolder(basekit::CDirPath(standardFolder ^ "Fittings").Get());
    exporter.addFolder(basekit::CDirPath(basekit::CDirPath(user) ^ "Labels").Get());
    // A trade without a calculation module is no error here: the catalogue is made without that
    // module's block folder.
    if (CQxRnModuleExports* module = getCalcModule(document->getTrade()))
        exporter.addFolder(module->getBlockFolder());
    const std::unique_ptr<basekit::CNode> tree =
        exporter.createDatabaseNode(document->getTradeKey());
    CString xml;
    if (!tree || !TreeItems::WriteToXml(tree.get(), xml)) {
        CLogger::Write("Scheme", "the symbol catalogue %s could not be made", path.GetString());
        return 0;
    }
    // A write that fails keeps the catalogue that was there.
    if (!host::dxf::writeFileAtomically(path.str(), xml.str())) {
        CLogger::Write("Scheme", "the symbol catalogue %s could not be written", path.GetString());
        return 0;
    }
    return 1;
}

SG::tSymbol* CQxUiModule::symbolOfEntity(CSgFiler* document, ObjectId entity)
{
    CSgDrawing* drawing = drawingOf(document);
    return drawing ? drawing->findSymbolByEntity(entity) : nullptr;
}

// Walks the symbols in list order and gives the first whose Pin equals the number; when two
// symbols carry the same number, the later one is not reachable this way.
SG::tSymbol* CQxUiModule::symbolByNumber(CSgFiler* document, int number)
{
    if (number <= 0)
        return nullptr;
    CSgDrawing* drawing = drawingOf(document);
    if (!drawing)
        return nullptr;
    for (SG::tSymbol* symbol : drawing->getSymbols(true))
        if (symbol->Pin == number)
            return symbol;
    return nullptr;
}

CArrayEx<SG::tSymbol*>* CQxUiModule::allSymbols(SG::tStorey* storey)
{
    // The array is made on the first call and reused afterwards, so a caller that needs two
    // storeys at once must copy the first result before asking for the second.
    if (!m_storeySymbols)
        m_storeySymbols = std::make_unique<CArrayEx<SG::tSymbol*>>();
    // Emptied before the storey is tested, so a null storey gives an empty array and not the
    // symbols of the call before.
    m_storeySymbols->SetSize(0, 128);
    if (storey)
        forEachSide(*storey, [this](SG::tStrangSide& side) {
            // The array holds addresses of the storey's own symbols, not copies: a change made
            // through them changes the storey, and they hold only as long as its symbol containers
            // are not altered.
            for (SG::tSymbol& symbol : side.symbols)
                m_storeySymbols->Add(&symbol);
        });
    return m_storeySymbols.get();
}

int CQxUiModule::setPointer(void* pointer, int index)
{
    // Replaces what was stored at the index without releasing it. The index is used unchecked, so
    // it must lie in 0 to kPointerPlaces - 1.
    m_pointers[index] = pointer;
    return index;
}

void* CQxUiModule::getPointer(int index)
{
    // Null for a place that was never set, since the array starts zeroed.
    return m_pointers[index];
}

CQxRnModuleExports* CQxUiModule::getCalcModule(int trade)
{
    // Look-ups, queries and checks all go through m_calcModules, so a module found here is taken
    // from the same set that queryCalcModule and checkWithCalcModule use.
    return m_calcModules->get(trade);
}

void* CQxUiModule::queryCalcModule(int trade, int argument)
{
    return m_calcModules->query(trade, argument);
}

// Adds to what numbers already holds and does not filter repeats: radiators with Pin 3, 0 and 3
// append 3 and 3. A caller that wants only this document's numbers passes an empty array.
void CQxUiModule::drawnSymbolNumbers(CSgFiler* document, CArrayEx<int>& numbers)
{
    CSgDrawing* drawing = drawingOf(document);
    if (!drawing)
        return;
    for (const SG::tSymbol* symbol : drawing->getSymbols(true))
        if (symbol->isType(SG::eRadiator) && symbol->Pin > 0)
            numbers.Add(symbol->Pin);
}

// Goes through a temporary radiator: the node is read into it, a missing connection code is filled
// in, and then the symbol's radiator data is written. The number and the connection set live on
// the symbol itself, outside that data, and are copied separately.
void CQxUiModule::readLabelData(SG::tSymbol* symbol, basekit::CNode* node)
{
    if (!symbol || !node)
        return;
    CHeizkoerper radiator;
    readHeizkoerperFromPro(*node, radiator);
    // A surface without geometry has no code; it is drawn connected at the bottom middle.
    if (radiator.connectionCode.IsEmpty())
        radiator.connectionCode = "MNU";
    // Has to follow the default above, otherwise the symbol's data would be written with the empty
    // connection code.
    radiator.toRadiatorData(*symbol->getRadiatorData());
    symbol->Pin = radiator.elementNumber;
    symbol->ConnSetName = radiator.connectionSet;
}

int CQxUiModule::updateLabelXdata(ObjectId entity, const CString& side1, const CString& side2)
{
    return Heizkoerper::updateRadiatorLabelXdata(entity, side1, side2);
}

// The manifold's counterpart of readLabelData: node to temporary, temporary to the symbol's
// manifold data, then the number to Pin. A null symbol or node leaves everything unchanged.
void CQxUiModule::readSymbol(SG::tSymbol* symbol, basekit::CNode* node)
{
    if (!symbol || !node)
        return;
    CFBHVerteiler manifold;
    readFbhVerteilerFromPro(*node, manifold);
    manifold.toManifoldData(*symbol->getFHManifoldData());
    symbol->Pin = manifold.number;
}

void CQxUiModule::setOptions(int first, int second, int third)
{
    // The facade only stores the three values; option(0) to option(2) give them back in the order
    // of the parameters.
    m_options[0] = first;
    m_options[1] = second;
    m_options[2] = third;
}

void CQxUiModule::setupLayers()
{
    setupSchemeDrawing();
}

// Rebuilds the id lists in two passes: the first empties every unit's list and notes its place by
// Id, the second files each drawn symbol's entity under its unit. Without a drawing it returns
// before the first pass, and the old ids stay.
void CQxUiModule::linkDrawnSymbols(CSgFiler* document)
{
    CSgDrawing* drawing = drawingOf(document);
    if (!drawing)
        return;
    std::map<int, int> indexOfNumber;
    for (int i = 0; i < document->getUsageUnitCount(); ++i) {
        SG::tUsageUnit& unit = document->usageUnit(i);
        // Cleared so that a second call does not list the same entities twice, and so that units
        // with no drawn symbol left end up empty.
        unit.ids.clear();
        // Units with Id 7 and 4 at places 0 and 1 give 7 to 0 and 4 to 1, so a symbol with
        // ConsumUnitId 4 is filed under place 1. Should two units share an Id, the later place
        // overwrites the earlier and gets all the entities.
        indexOfNumber[unit.Id] = i;
    }
    // The symbols as the draw listed them: a rebuilt list would hold no drawn entities.
    for (const SG::tSymbol* symbol : drawing->getSymbols(false)) {
        // A symbol belongs to no unit when its unit id is zero or negative, and one without an
        // entity has nothing to list. An id that no unit carries is passed over below in the same
        // way.
        if (!symbol || symbol->ConsumUnitId <= 0 || symbol->drawState.entityId.isNull())
            continue;
        const auto found = indexOfNumber.find(symbol->ConsumUnitId);
        if (found != indexOfNumber.end())
            document->usageUnit(found->second).ids.push_back(symbol->drawState.entityId);
    }
}

// Run through the hook that installUsageUnitsLink sets. The entity ids are refreshed first, since
// the loop turns them into the handle texts it passes on; with the steps swapped the calculation
// would get the ids of an earlier draw.
void CQxUiModule::handUsageUnitsOver(CSgDrawing& drawing)
{
    CSgFiler* document = drawing.getDocument();
    // Trade 0 is drinking water. The cast gives null when no module is there and also when the
    // module is of another type, so the one test below covers both.
    auto* calculation = dynamic_cast<CQxRnTrinkw*>(getCalcModule(0));
    if (!document || !calculation)
        return;
    linkDrawnSymbols(document);
    // The order of calls matters: this one with 1 as its last argument comes before the units,
    // each unit follows with 0, and endUsageUnits comes after the last. With no units the first
    // and the closing call are still made.
    calculation->setUsageUnit(CString(), {}, 1);
    for (int i = 0; i < document->getUsageUnitCount(); ++i) {
        const SG::tUsageUnit& unit = document->usageUnit(i);
        calculation->setUsageUnit(unit.name, handleTextsOfIds(unit.ids), 0);
    }
    calculation->endUsageUnits();
}

void CQxUiModule::installUsageUnitsLink()
{
    // The lambda captures nothing and fetches the facade when a draw calls it, so installing the
    // link neither creates the facade nor ties the hook to some other CQxUiModule object. There is
    // one hook, and assigning it replaces what was set before.
    CSgDrawing::usageUnitsHook() = [](CSgDrawing& drawing) {
        theQxUiModule().handUsageUnitsOver(drawing);
    };
}

void CQxUiModule::removeUsageUnitsLink()
{
    CSgDrawing::usageUnitsHook() = nullptr;
}

// The document supplies only the trade; the entity and the stored text come from the symbol. The
// text is handed over as the symbol's own member because a changed text is written back into it.
int CQxUiModule::checkWithCalcModule(CSgFiler* document, SG::tSymbol* symbol, void* argument)
{
    if (!document || !symbol)
        return 0;
    return m_calcModules->check(document->getTrade(), symbol->drawState.entityId, symbol->xData,
                                argument);
}

CQxUiModule& theQxUiModule()
{
    // Built on the first call and kept until the process ends. It is constructed over the shared
    // calculation modules, so a module found through the facade is the one found by other users of
    // that set.
    static CQxUiModule facade(plantools::app::calcModules());
    return facade;
}
