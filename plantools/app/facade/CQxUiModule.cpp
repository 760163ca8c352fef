// The facade object: scheme drawing, symbol look-ups, stored pointers, radiator label records and
// the calculation modules.
#include "plantools/app/facade/CQxUiModule.h"

#include "plantools/equipment/HeatingProject.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/BinaryChunks.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/facade/RadiatorLabelRecord.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <map>

using host::db::ObjectId;

namespace {

// Gives callers one object for work on a scheme document. Calls that draw, erase or look up
// symbols go from the CSgFiler to its CSgDrawing; calls that calculate go to a module fetched from
// the named value store by trade number, which is the key's position in this array. A missing
// drawing or module ends in null, 0 or no action. Dialogs open through creator pointers that must
// be installed beforehand. The single static instance keeps the fetched modules, a reused symbol
// list, stored pointers and options between calls.
constexpr const char* kCalcModuleKeys[CQxUiModule::kTrades] = {"QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR",
                                                               "QXRNGAS_PTR", "QXRNABWASSER_PTR"};

CSgDrawing* drawingOf(CSgFiler* document)
{
    return document ? document->getDrawing() : nullptr;
}

// Applies fn to every side of every strand of the storey.
template <typename Fn> void forEachSide(SG::tStorey& storey, Fn fn)
{
    for (SG::tStrang& strand : storey.strands)
        for (SG::tStrangSide& side : strand.sides)
            fn(side);
}

// to_chars writes the shortest text that reads back as the same double, with a decimal point in
// every locale: 2.5 gives "2.5" and 3.0 gives "3".
std::string realText(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The group code alone decides which accessor is used, so the value is read in the type that
// belongs to its code. A code without a value type gives an empty text.
std::string groupText(const host::db::TypedValue& group)
{
    using host::db::ValueType;
    switch (host::db::TypedValue::typeOfCode(group.code())) {
    case ValueType::String:
        return group.asString();
    case ValueType::Handle:
        return group.asHandle().toString();
    case ValueType::Binary: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string hex;
        // Two digits per byte, high half first: the byte 0x3F becomes "3F".
        for (std::uint8_t byte : group.asBinary()) {
            hex += kHex[byte >> 4];
            hex += kHex[byte & 0xF];
        }
        return hex;
    }
    case ValueType::Point: {
        const host::geom::Point3d p = group.asPoint();
        // The point (1, 2.5, 0) becomes "1:2.5:0".
        return realText(p.x) + ":" + realText(p.y) + ":" + realText(p.z);
    }
    case ValueType::Double:
        return realText(group.asDouble());
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        return std::to_string(group.asInt());
    case ValueType::None:
        break;
    }
    return {};
}

} // namespace

CQxUiModule::CQxUiModule() = default;
CQxUiModule::~CQxUiModule() = default;

// Returned by reference so that the dialog's side can assign its function here; null until then,
// which openSchemeGenerator reports in the log.
CQxUiModule::SchemeGeneratorCreator& CQxUiModule::schemeGeneratorCreator()
{
    static SchemeGeneratorCreator creator = nullptr;
    return creator;
}

CWnd* CQxUiModule::openSchemeGenerator(CSgFiler* document, CWnd* parent)
{
    // The dialog opens only if the calculation module of the document's trade is there.
    if (!document || !getCalcModule(document->getTrade()))
        return nullptr;
    if (!schemeGeneratorCreator()) {
        CLogger::Write("Scheme", "the scheme generator's dialog is not available");
        return nullptr;
    }
    // Set before the creator runs, so that code reached from the creator can already read the
    // trade.
    plantools::app::requestedSchemeNetType() = document->getTrade();
    return schemeGeneratorCreator()(document, parent);
}

CQxUiModule::SchemeGeneratorCreator& CQxUiModule::schemeOptionsCreator()
{
    static SchemeGeneratorCreator creator = nullptr;
    return creator;
}

CQxUiModule::SchemeGeneratorCreator& CQxUiModule::storeyOptionsCreator()
{
    static SchemeGeneratorCreator creator = nullptr;
    return creator;
}

CWnd* CQxUiModule::openSchemeOptions(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    if (!schemeOptionsCreator()) {
        CLogger::Write("Scheme", "the scheme option dialogs are not available");
        return nullptr;
    }
    return schemeOptionsCreator()(document, parent);
}

CWnd* CQxUiModule::openStoreyOptions(CSgFiler* document, CWnd* parent)
{
    if (!document)
        return nullptr;
    if (!storeyOptionsCreator()) {
        CLogger::Write("Scheme", "the storey option dialog is not available");
        return nullptr;
    }
    return storeyOptionsCreator()(document, parent);
}

// A missing drawing and a failed draw both give 0; the caller cannot tell them apart.
int CQxUiModule::drawScheme(CSgFiler* document, const SG::tDrawOptions& options)
{
    CSgDrawing* drawing = drawingOf(document);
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
    // An empty value is refused, so a title text cannot be cleared through this call.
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
    for (int s = 0; s < document->getStoreyCount(); ++s)
        forEachSide(document->getStorey(s), [](SG::tStrangSide& side) {
            const SG::tSymbol* connection = side.findSymbol(SG::eConnType);
            const SG::tSymbol* meter = side.findFirstOfTypes({SG::eWaterMeter, SG::eHeatMeter});
            // Only a meter in the slot right after the connection is swapped: connection in slot 3
            // and meter in slot 4 leads to swapSlots(3, 4), while a meter in slot 5 stays where it
            // is.
            if (connection && meter && meter->slot == connection->slot + 1)
                side.swapSlots(connection->slot, meter->slot);
        });
}

int CQxUiModule::writeSymbolCatalog(CSgFiler*, const CString& path)
{
    // The scheme tools' XML exporter is not part of this build: nothing is written.
    CLogger::Write("Scheme", "the symbol catalogue %s was not written: no exporter",
                   path.GetString());
    return 0;
}

SG::tSymbol* CQxUiModule::symbolOfEntity(CSgFiler* document, ObjectId entity)
{
    CSgDrawing* drawing = drawingOf(document);
    return drawing ? drawing->findSymbolByEntity(entity) : nullptr;
}

// Numbers start at 1; 0 and below are turned away, so symbols without a positive Pin are not
// found. If two symbols share a number, the first in the drawing's list is returned.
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

// The list belongs to the facade and is refilled by each call, so a caller must finish with one
// storey before asking for the next. Its entries point at the storey's own symbols, not at copies.
// A null storey gives an empty list, not a null pointer.
CArrayEx<SG::tSymbol*>* CQxUiModule::allSymbols(SG::tStorey* storey)
{
    if (!m_storeySymbols)
        m_storeySymbols = std::make_unique<CArrayEx<SG::tSymbol*>>();
    m_storeySymbols->SetSize(0, 128);
    if (storey)
        forEachSide(*storey, [this](SG::tStrangSide& side) {
            for (SG::tSymbol& symbol : side.symbols)
                m_storeySymbols->Add(&symbol);
        });
    return m_storeySymbols.get();
}

int CQxUiModule::setPointer(void* pointer, int index)
{
    m_pointers[index] = pointer;
    return index;
}

void* CQxUiModule::getPointer(int index)
{
    return m_pointers[index];
}

// Looks a module up on first use and keeps the pointer. A failed look-up is not kept, so a module
// that enters the store later is still found; once found, a changed store entry is no longer
// noticed.
CQxRnModuleExports* CQxUiModule::getCalcModule(int trade)
{
    if (trade < 0 || trade >= kTrades)
        return nullptr;
    // The static_cast checks nothing at run time: what is stored under the key must be a
    // CQxRnModuleExports pointer.
    if (!m_calcModules[trade])
        m_calcModules[trade] = static_cast<CQxRnModuleExports*>(
            NamedValueStore::instance().getPointer(kCalcModuleKeys[trade]));
    return m_calcModules[trade];
}

void* CQxUiModule::queryCalcModule(int trade, int argument)
{
    CQxRnModuleExports* module = getCalcModule(trade);
    return module ? module->queryObject(argument) : nullptr;
}

// Appends to the caller's array without emptying it. Only radiators with a positive number are
// listed, the same range symbolByNumber accepts.
void CQxUiModule::drawnSymbolNumbers(CSgFiler* document, CArrayEx<int>& numbers)
{
    CSgDrawing* drawing = drawingOf(document);
    if (!drawing)
        return;
    for (const SG::tSymbol* symbol : drawing->getSymbols(true))
        if (symbol->isType(SG::eRadiator) && symbol->Pin > 0)
            numbers.Add(symbol->Pin);
}

void CQxUiModule::readLabelData(SG::tSymbol* symbol, basekit::CNode* node)
{
    if (!symbol || !node)
        return;
    CHeizkoerper radiator;
    readHeizkoerperFromPro(*node, radiator);
    // A surface without geometry has no code; it is drawn connected at the bottom middle.
    if (radiator.connectionCode.IsEmpty())
        radiator.connectionCode = "MNU";
    // Copied after the fallback code is filled in, so that the symbol's radiator data receives it
    // too.
    radiator.toRadiatorData(*symbol->getRadiatorData());
    symbol->Pin = radiator.elementNumber;
    symbol->ConnSetName = radiator.connectionSet;
}

// Changes the label texts inside the entity's binary "TARVEX" record: read the old bytes, build a
// new record from them and the parsed sides, write it back. Returns 1 only if the last step
// succeeded as well.
int CQxUiModule::updateLabelXdata(ObjectId entity, const CString& side1, const CString& side2)
{
    const std::optional<plantools::app::LabelSideTexts> first =
        plantools::app::parseLabelSide1(side1);
    const std::optional<plantools::app::LabelSideTexts> second =
        plantools::app::parseLabelSide2(side2);
    // One readable side is enough; the other goes on as an empty optional.
    if (!first && !second)
        return 0;
    host::db::ObjectPtr<host::db::DbObject> object(entity, host::db::OpenMode::ForWrite);
    if (!object)
        return 0;
    // From here on the chain belongs to this function, and both outcomes below lead to the release
    // at the end.
    host::db::resbuf* chain = host::db::resultBufferToResbuf(object->xData("TARVEX"));
    int written = 0;
    std::array<std::uint8_t, plantools::app::kRadiatorDataBytes> data{};
    // The size is tested before the read, so a shorter record is left alone instead of being taken
    // for a full one.
    if (plantools::app::xdataBinarySize(chain, "TARVEX") >= plantools::app::kRadiatorDataBytes &&
        plantools::app::xdataReadBinary(chain, plantools::app::kRadiatorDataBytes, data.data(),
                                        "TARVEX", 0) == 1) {
        const auto record = plantools::app::buildRadiatorLabelRecord(data, first, second);
        // The first call changes only the chain in memory; the entity gets the new record through
        // setXData.
        if (plantools::app::xdataWriteBinary(chain, static_cast<int>(record.size()),
                                             record.data()) == host::db::RTNORM &&
            object->setXData(host::db::resbufToResultBuffer(chain)).ok())
            written = 1;
    }
    host::db::acutRelRb(chain);
    return written;
}

// Counterpart of readLabelData for manifolds: the node is read into a temporary record, which then
// fills the symbol's manifold data and number.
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
    m_options[0] = first;
    m_options[1] = second;
    m_options[2] = third;
}

void CQxUiModule::setupLayers()
{
    setupSchemeDrawing();
}

// Refills each usage unit's list of entity ids from the drawn symbols. With units 12 and 15 at
// positions 0 and 1, a symbol whose ConsumUnitId is 15 adds its entity to the unit at position 1.
void CQxUiModule::linkDrawnSymbols(CSgFiler* document)
{
    CSgDrawing* drawing = drawingOf(document);
    if (!drawing)
        return;
    std::map<int, int> indexOfNumber;
    for (int i = 0; i < document->getUsageUnitCount(); ++i) {
        SG::tUsageUnit& unit = document->usageUnit(i);
        // Emptied first, so that a repeated call does not list the entities twice.
        unit.ids.clear();
        // If two units share an Id, the later one gets the symbols.
        indexOfNumber[unit.Id] = i;
    }
    // The symbols as the draw listed them: a rebuilt list would hold no drawn entities.
    for (const SG::tSymbol* symbol : drawing->getSymbols(false)) {
        // Symbols without a unit or without a drawn entity have nothing to link.
        if (!symbol || symbol->ConsumUnitId <= 0 || symbol->drawState.entityId.isNull())
            continue;
        const auto found = indexOfNumber.find(symbol->ConsumUnitId);
        if (found != indexOfNumber.end())
            document->usageUnit(found->second).ids.push_back(symbol->drawState.entityId);
    }
}

void CQxUiModule::handUsageUnitsOver(CSgDrawing& drawing)
{
    CSgFiler* document = drawing.getDocument();
    // Trade 0 is used only if its module really is a CQxRnTrinkw; a missing module or another type
    // gives null and ends the call.
    auto* calculation = dynamic_cast<CQxRnTrinkw*>(getCalcModule(0));
    if (!document || !calculation)
        return;
    // Has to come before the loop, which reads the ids collected here.
    linkDrawnSymbols(document);
    // The module expects no count: one call with an empty name and 1 opens the transfer, each unit
    // follows with 0, and endUsageUnits closes it. Without units the opening and closing calls are
    // still made.
    calculation->setUsageUnit(CString(), {}, 1);
    for (int i = 0; i < document->getUsageUnitCount(); ++i) {
        const SG::tUsageUnit& unit = document->usageUnit(i);
        calculation->setUsageUnit(unit.name, handleTextsOfIds(unit.ids), 0);
    }
    calculation->endUsageUnits();
}

void CQxUiModule::installUsageUnitsLink()
{
    // The lambda captures nothing and reaches the facade through theQxUiModule, so the hook does
    // not depend on the object it was installed from.
    CSgDrawing::usageUnitsHook() = [](CSgDrawing& drawing) {
        theQxUiModule().handUsageUnitsOver(drawing);
    };
}

void CQxUiModule::removeUsageUnitsLink()
{
    CSgDrawing::usageUnitsHook() = nullptr;
}

// Returns 1 only when the symbol's stored text was replaced; unchanged data gives 0 just as a
// failure does.
int CQxUiModule::checkWithCalcModule(CSgFiler* document, SG::tSymbol* symbol, void* argument)
{
    if (!document || !symbol)
        return 0;
    CQxRnModuleExports* module = getCalcModule(document->getTrade());
    if (!module)
        return 0;
    const ObjectId entity = symbol->drawState.entityId;
    // The module works on the entity first and the extended data is read afterwards, so that
    // changes it makes there are picked up.
    if (module->processEntity(CString(entity.handle().toString()), argument) == 0)
        return 0;
    std::unique_ptr<basekit::CNode> tree(xdataToNode(entity));
    if (!tree)
        return 0;
    // Rewritten before the comparison, because the stored text also went through this step.
    plantools::app::rewriteValveMarking(*tree);
    CString text;
    tree->WriteToString(text);
    if (text == symbol->xData)
        return 0;
    symbol->xData = text;
    return 1;
}

CQxUiModule& theQxUiModule()
{
    static CQxUiModule facade;
    return facade;
}

// The caller owns the returned tree. An entity that cannot be opened gives null, one without
// extended data a bare "XData" root.
basekit::CNode* xdataToNode(ObjectId entity)
{
    host::db::ObjectPtr<host::db::DbObject> object(entity);
    if (!object)
        return nullptr;
    auto tree = std::make_unique<basekit::CNode>("XData");
    basekit::CNode* app = nullptr;
    for (const host::db::TypedValue& group : object->xData()) {
        // Code 1001 names an application and starts its branch; the groups after it become leaves
        // there. 1001 "TARVEX" followed by 1070 with 5 gives the child TARVEX with the leaf 1070 =
        // 5.
        if (group.code() == 1001) {
            app = tree->AddChild(CString(group.asString()));
            continue;
        }
        // Groups ahead of the first application name have no branch and are dropped.
        if (app)
            app->AddLeaf(CString(std::to_string(group.code())), CString(groupText(group)));
    }
    return tree.release();
}
