// Labels of a drawn scheme: every labelled symbol gets a label block from the labels folder
// above or below it, scaled by the label text height and linked to the symbol.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgEquipmentLabels.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/ConnectedObjects.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/Text.h"
#include "platform/namedvalues/CQxRnTrinkw.h"

#include "plantools/SchemeGenerator/drawing/SgDrawData.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

// Labels are texts on the drawing: they are written in the print language while the step runs.
class PrintLanguage {
public:
    PrintLanguage()
    {
        auto& manager = basekit::CTranslationManager::GetInstance();
        const CString print = manager.GetActualPrintLanguage();
        if (!print.IsEmpty() && print != manager.GetLanguage()) {
            manager.SetLanguage(print);
            m_switched = true;
        }
    }
    ~PrintLanguage()
    {
        if (m_switched)
            basekit::CTranslationManager::GetInstance().ResetLanguage();
    }
    PrintLanguage(const PrintLanguage&) = delete;
    PrintLanguage& operator=(const PrintLanguage&) = delete;

private:
    bool m_switched = false;
};

} // namespace

namespace {

bool showsText(const host::db::Text& text)
{
    return text.isVisible() && text.textString().find_first_not_of(" \t") != std::string::npos;
}

// Whether a label is a frame for texts of which none shows: its attributes are empty and its
// block has no text of its own. A label block without any text (a symbol, a frame) shows what
// it draws and is no empty label.
bool isEmptyLabel(ObjectId label)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(label);
    if (!ref)
        return false;
    bool holdsTexts = !ref->attributeIds().empty();
    for (ObjectId id : ref->attributeIds())
        if (host::db::ObjectPtr<host::db::Attribute> attribute(id);
            attribute && !attribute->isInvisible() && showsText(*attribute))
            return false;
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
    // Looked over for this label from the command's share of the bound; beyond it, the label
    // counts as showing what it draws.
    if (!block || !host::db::takeBlockLook(ref->blockTableRecord()))
        return false;
    for (ObjectId id : block->entityIds()) {
        if (host::db::ObjectPtr<host::db::AttributeDefinition> definition(id); definition) {
            holdsTexts = true;
            if (definition->isConstant() && !definition->isInvisible() && showsText(*definition))
                return false;
        } else if (host::db::ObjectPtr<host::db::Text> text(id); text) {
            holdsTexts = true;
            if (showsText(*text))
                return false;
        } else if (host::db::ObjectPtr<host::db::MText> mtext(id); mtext) {
            holdsTexts = true;
            for (const std::string& line : host::db::MText::plainLines(mtext->contents()))
                if (mtext->isVisible() && line.find_first_not_of(" \t") != std::string::npos)
                    return false;
        }
    }
    return holdsTexts;
}

} // namespace

ObjectId CSgDrawing::insertCraftsmanLabel(SG::tSymbol& symbol, double baseHeight, bool above)
{
    ObjectId label;
    if (symbol.isType(SG::eWaterHeater))
        label = insertWaterHeaterLabel(symbol);
    else if (symbol.isOneOfTypes({21, 45}))
        label = insertFlatStationLabel(symbol);
    else if (symbol.isType(46))
        label = insertBufferTankLabel(symbol);
    else if (document->isTradeSymbol(symbol))
        label = insertConsumerLabel(symbol, baseHeight);
    else
        label = insertGasMeterLabel(symbol, above);
    // A label whose texts are all empty would stand as an empty frame in the scheme: nothing
    // fills it later but the radiator and manifold services below.
    if (!label.isNull() && !symbol.isOneOfTypes({31, 36}) && isEmptyLabel(label)) {
        ElementLoeschen(label);
        return {};
    }
    if (!label.isNull() && !symbol.drawState.entityId.isNull()) {
        linkComponent(symbol.drawState.entityId, label);
        if (symbol.isType(31))
            updateRadiatorLabel(symbol.drawState.entityId, label);
        else if (symbol.isType(36))
            getFbhVerteilerLabelText(symbol.drawState.entityId, label);
    }
    return label;
}

namespace {

// The label block of the drawing, else loaded from its file.
ObjectId labelBlock(const CSgDrawing& drawing, const CString& name, bool localise)
{
    const ObjectId block = getBlockDefId(name);
    if (!block.isNull())
        return block;
    return BlockDefLoad(drawing.getLabelBlockPath(name, localise), name);
}

} // namespace

namespace {

host::geom::Scale3d scaled(const host::geom::Scale3d& scale, double factor)
{
    return {scale.sx * factor, scale.sy * factor, scale.sz * factor};
}

// The station's name from the flat-station data kept on its entity, up to its first comma.
CString stationName(const ObjectId& entity)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store || entity.isNull())
        return {};
    const CString data = store->getString("WOST_DATEN", 4, entity);
    if (data.IsEmpty())
        return {};
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(data, ':'));
    const basekit::CLeaf* leaf = tree ? tree->GetLeaf("NAME") : nullptr;
    if (!leaf)
        return {};
    CString name = leaf->GetValue();
    if (const int comma = name.Find(','); comma >= 0)
        name = name.Left(comma);
    return name;
}

} // namespace

namespace {

// The label block 100u above the middle of the symbol's drawn block, at 0.7 of the label scale.
ObjectId insertAboveSymbol(CSgDrawing& drawing, const SG::tSymbol& symbol, const CString& name)
{
    Extents3d drawn;
    if (!getBlockReferenceExtents(symbol.drawState.entityId, drawn))
        return {};
    const ObjectId block = labelBlock(drawing, name, false);
    if (block.isNull())
        return {};
    const Point3d at((drawn.minPoint().x + drawn.maxPoint().x) / 2,
                     drawn.maxPoint().y + 100 * drawing.unit, 0);
    return TarvexInsert(block, at, 0.0, scaled(drawing.labelScale, 0.7),
                        host::geom::Vector3d::kZAxis, layerNameOf(drawing.auxId));
}

} // namespace

ObjectId CSgDrawing::insertBufferTankLabel(SG::tSymbol& symbol)
{
    return insertAboveSymbol(*this, symbol, "Pufferspeicher_Handwerker");
}

ObjectId CSgDrawing::insertFlatStationLabel(SG::tSymbol& symbol)
{
    const ObjectId label = insertAboveSymbol(*this, symbol, "WoSt_Handwerker");
    if (label.isNull())
        return {};
    CString name = stationName(symbol.drawState.entityId);
    if (name.IsEmpty())
        name = plantools::app::translate(symbol.isType(45) ? "Wohnungsstation"
                                                           : "Frischwasserstation");
    setAttributeText(label, "NAME", name.str());
    return label;
}

ObjectId CSgDrawing::insertWaterHeaterLabel(SG::tSymbol& symbol)
{
    auto* heater = SgDraw::getDrawData<SgDraw::tHeaterConn>(symbol);
    if (!heater)
        return {};
    const ObjectId tank = heater->findBlockRef(35, CString());
    Extents3d box;
    if (tank.isNull() || !getBlockReferenceExtents(tank, box))
        return {};
    const ObjectId block = labelBlock(*this, "Trinkwasser_Wassererwaermer_Handwerker", false);
    if (block.isNull())
        return {};
    const Point3d at((box.minPoint().x + box.maxPoint().x) / 2,
                     box.minPoint().y + 0.8 * (box.maxPoint().y - box.minPoint().y), 0);
    const ObjectId label = TarvexInsert(block, at, 0.0, scaled(labelScale, 0.8),
                                        host::geom::Vector3d::kZAxis, layerNameOf(auxId));
    if (label.isNull())
        return {};
    // One text line per attribute; lines beyond the block's attributes are dropped.
    const std::string text = symbol.getWaterHeaterText().str();
    std::size_t from = 0;
    for (int i = 1; !text.empty() && from <= text.size(); ++i) {
        std::size_t to = text.find("\r\n", from);
        const std::string line = text.substr(from, to == std::string::npos ? to : to - from);
        if (!setAttributeText(label, "TXT" + std::to_string(i), line))
            break;
        if (to == std::string::npos)
            break;
        from = to + 2;
    }
    // The safety valve group beside the tank gets its own label on the heater's side.
    const ObjectId valve = heater->findBlockRef(0, "s_4715d");
    if (!valve.isNull()) {
        const bool right = symbol.drawState.pos.side == 1;
        const CString name =
            right ? "Trinkwasser_Sicherheitsarmatur_R" : "Trinkwasser_Sicherheitsarmatur_L";
        const ObjectId group = BlockDefLoad(getLabelBlockPath(name, false), name);
        const Point3d point = getConnectedObjectPoint(valve);
        if (!group.isNull() && point.x != DBL_MAX) {
            const Point3d where =
                point + host::geom::Vector3d((right ? 50 : -50) * unit, 120 * unit, 0);
            const ObjectId valveLabel = TarvexInsert(
                group, where, 0.0, labelScale, host::geom::Vector3d::kZAxis, layerNameOf(auxId));
            if (!valveLabel.isNull())
                linkComponent(valve, valveLabel);
        }
    }
    return label;
}

ObjectId CSgDrawing::insertConsumerLabel(SG::tSymbol& symbol, double baseHeight)
{
    const char* name = nullptr;
    switch (document->getTrade()) {
    case CSgFiler::kSanitary:
        name = "Trinkwasser_Verbraucher_Handwerker";
        break;
    case CSgFiler::kHeating:
        name = symbol.isType(31)   ? "Heizung_Heizkoerper_Handwerker"
               : symbol.isType(36) ? "Heizung_FBH-Verteiler_Handwerker"
                                   : "Heizung_Ausgang_Handwerker";
        break;
    case CSgFiler::kGas:
        name = "Gas_Verbraucher_Handwerker";
        break;
    case CSgFiler::kSewerage:
        name = "Abwasser_Verbraucher_Handwerker";
        break;
    default:
        return {};
    }
    const SG::tSymbolDrawState& state = symbol.drawState;
    if (state.entityId.isNull() || state.extents.isEmpty())
        return {};
    host::geom::Scale3d scale = labelScale;
    ObjectId block = getBlockDefId(name);
    // A radiator without the drawing's own label takes the label the user chose for radiators.
    if (block.isNull() && symbol.isType(31)) {
        block = loadRadiatorLabelBlock();
        if (!block.isNull()) {
            const double k = getLabelBlockScale();
            scale = {k, k, k};
        }
    }
    if (block.isNull())
        block = BlockDefLoad(getLabelBlockPath(name, true), name);
    Extents3d label;
    if (block.isNull() || !getBlockContentExtents(block, label))
        return {};

    const Extents3d& measured = state.extents;
    const Point3d& at = state.insertionPoint;
    const double room = measured.maxPoint().x - measured.minPoint().x + symbolDistance;
    double width = (label.maxPoint().x - label.minPoint().x) * scale.sx;
    // A label wider than its symbol's room is squeezed across, never in height, until it
    // leaves 25 u free on either side: the labels of neighbouring symbols, each centred on its
    // symbol, then stand 50 u apart instead of meeting.
    const double spare = 2 * 25 * unit;
    if (room < width + spare) {
        const double squeeze = std::max(room - spare, room / 2) / width;
        scale.sx *= squeeze;
        width *= squeeze;
    }
    const double middle = (measured.minPoint().x + measured.maxPoint().x) / 2;
    const double x = at.x + middle - width / 2 - label.minPoint().x * scale.sx;
    const double floorHeight = document->settings.LabelFloorHeight;
    double y = floorHeight * unit + baseHeight;
    if (measured.maxPoint().y > floorHeight)
        y = unit * measured.maxPoint().y + at.y + 40 * unit;
    else if (at.y > y)
        // Below the symbol by the label's height, which the squeeze across leaves as it was.
        y = at.y - 40 * unit - (label.maxPoint().y - label.minPoint().y) * scale.sy;
    const ObjectId inserted = TarvexInsert(block, Point3d(x, y, 0), 0.0, scale,
                                           host::geom::Vector3d::kZAxis, layerNameOf(auxId));
    if (!inserted.isNull() && document->getTrade() == CSgFiler::kSanitary &&
        symbol.isType(SG::ePotableWaterConsumer))
        addPotableWaterText(symbol);
    return inserted;
}

void CSgDrawing::addPotableWaterText(const SG::tSymbol& symbol)
{
    // The drinking-water calculation names the consumer; without it there is nothing to add.
    CQxRnTrinkw* module = CSgDrawingSanitary::getCalcModule();
    if (!module)
        return;
    CString text = module->getLabelText(plantools::app::getHandleString(symbol.drawState.entityId));
    if (const int comma = text.Find(','); comma >= 0)
        text = text.Left(comma);
    if (text.IsEmpty())
        return;
    const Point3d& at = symbol.drawState.insertionPoint;
    const Point3d where(at.x, symbol.drawState.extents.maxPoint().y + at.y + 70 * unit, 0);
    auto entity = std::make_unique<host::db::Text>();
    entity->setHeight(labelScale.sy);
    entity->setTextString(text.str());
    entity->setPosition(where);
    entity->setHorizontalMode(host::db::TextHorzMode::Center);
    entity->setAlignmentPoint(where);
    entity->setWidthFactor(0.8);
    entity->setLayer(auxId);
    ObjektEinfuegen(entity.release());
}

ObjectId CSgDrawing::insertGasMeterLabel(SG::tSymbol& symbol, bool above)
{
    const char* name = symbol.isType(51)   ? "tvxGasZaehler"
                       : symbol.isType(54) ? "tvxGasGS"
                                           : nullptr;
    if (!name)
        return {};
    const ObjectId block = labelBlock(*this, name, false);
    Extents3d label;
    Extents3d drawn;
    if (block.isNull() || !getBlockContentExtents(block, label) ||
        !getBlockReferenceExtents(symbol.drawState.entityId, drawn))
        return {};
    const double height = (label.maxPoint().y - label.minPoint().y) * labelScale.sx;
    const double x = (drawn.minPoint().x + drawn.maxPoint().x) / 2;
    const double y =
        above ? drawn.maxPoint().y + 50 * unit : drawn.minPoint().y - 50 * unit - height;
    return TarvexInsert(block, Point3d(x, y, 0), 0.0, labelScale, host::geom::Vector3d::kZAxis,
                        layerNameOf(auxId));
}

void CSgDrawing::drawLabels()
{
    PrintLanguage language;
    auxId = getTextLayer();
    SG::tSymbol scratch;
    auto addToExtents = [&](const ObjectId& label) {
        Extents3d box;
        if (!label.isNull() && getBlockReferenceExtents(label, box))
            schemeExtents.extents.addExt(box);
    };
    // A part of a composite symbol labelled as a symbol of its own.
    auto labelPart = [&](SG::tSymbol& symbol, std::initializer_list<const char*> names,
                         double floor) {
        SG::tStrangSide* parts = symbol.getSubElements();
        if (!parts)
            return;
        for (const char* wanted : names)
            for (SG::tSymbol& part : parts->symbols)
                if (part.BlockName.Find(wanted) >= 0 && !part.drawState.entityId.isNull()) {
                    scratch.clear();
                    scratch.setBlockName(part.BlockName);
                    SG::tSymbolDrawState& state = scratch.drawState;
                    state.entityId = part.drawState.entityId;
                    state.pos = symbol.drawState.pos;
                    // The part is measured as drawn, relative to its own insertion point.
                    host::db::ObjectPtr<host::db::BlockReference> ref(state.entityId);
                    if (ref) {
                        state.insertionPoint = ref->position();
                        ref.close();
                        if (getBlockReferenceExtents(state.entityId, state.extents))
                            translateExtents(state.extents, Point3d() - state.insertionPoint);
                    }
                    addToExtents(insertCraftsmanLabel(scratch, floor, false));
                    return;
                }
    };
    for (int i = 0; i < storeyCount; ++i) {
        SG::tStorey& storey = document->getStorey(i);
        const double floor = storey.runtime[kFloorLevel];
        for (int j = 0; j < storey.strands.GetSize(); ++j)
            for (SG::tStrangSide& side : storey.strands[j].sides)
                for (SG::tSymbol& symbol : side.symbols) {
                    if (!symbol.hasBlockName())
                        continue;
                    addToExtents(insertCraftsmanLabel(symbol, floor, true));
                    if (symbol.isType(51) && symbol.getDataLength() == sizeof(SG::tGasMeterData) &&
                        symbol.getGasMeterData()->shutOff == 2)
                        labelPart(symbol, {"G_AH_GS", "G_AEH_GS"}, floor);
                    else if (symbol.isType(52))
                        labelPart(symbol, {"G_GS"}, floor);
                }
    }
}
