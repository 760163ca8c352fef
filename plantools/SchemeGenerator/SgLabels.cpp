// Labels of a drawn scheme: every labelled symbol gets a label block from the labels folder
// above or below it, scaled by the label text height and linked to the symbol.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include "plantools/SchemeGenerator/SgDrawData.h"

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
        // An empty print language, or one already in use, needs no switch; m_switched then stays
        // false and the destructor leaves the manager alone.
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
    // A copy would carry m_switched along and reset the language a second time, possibly while the
    // first object is still in scope.
    PrintLanguage(const PrintLanguage&) = delete;
    PrintLanguage& operator=(const PrintLanguage&) = delete;

private:
    bool m_switched = false;
};

CString layerNameOf(const ObjectId& layer)
{
    // If the record cannot be opened, the caller gets an empty layer name instead of a failure.
    host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer);
    return record ? CString(record->name().c_str()) : CString();
}

} // namespace

ObjectId CSgDrawing::insertCraftsmanLabel(SG::tSymbol& symbol, double baseHeight, bool above)
{
    // Water heaters, stations and buffer tanks have labels of their own kind, drawn with their
    // equipment; they take no consumer label meanwhile.
    if (symbol.isOneOfTypes({SG::eWaterHeater, 21, 45, 46}))
        return {};
    ObjectId label;
    // Trade symbols go to the consumer label, which works out its own height and ignores above.
    // The rest are tried as gas meter labels, where a type without a label block yields a null id.
    if (document->isTradeSymbol(symbol))
        label = insertConsumerLabel(symbol, baseHeight);
    else
        label = insertGasMeterLabel(symbol, above);
    // The link needs both ends: a null label means nothing was inserted, and a symbol without an
    // entity has nothing to attach to.
    if (!label.isNull() && !symbol.drawState.entityId.isNull())
        linkComponent(symbol.drawState.entityId, label);
    return label;
}

namespace {

// The label block of the drawing, else loaded from its file.
ObjectId labelBlock(const CSgDrawing& drawing, const CString& name, bool localise)
{
    // A definition already in the drawing wins, so the path, and with it localise, matters only
    // while the name is not yet defined.
    const ObjectId block = getBlockDefId(name);
    if (!block.isNull())
        return block;
    return BlockDefLoad(drawing.getLabelBlockPath(name, localise), name);
}

} // namespace

ObjectId CSgDrawing::insertConsumerLabel(SG::tSymbol& symbol, double baseHeight)
{
    const char* name = nullptr;
    // Only heating looks at the symbol type as well; a trade outside these four gets no label.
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
    // The placement below works from extents measured beforehand relative to the insertion point,
    // so an undrawn or unmeasured symbol is given up here.
    if (state.entityId.isNull() || state.extents.isEmpty())
        return {};
    const ObjectId block = labelBlock(*this, name, true);
    Extents3d label;
    if (block.isNull() || !getBlockContentExtents(block, label))
        return {};

    // A copy, because the squeeze below applies to this label alone while labelScale also serves
    // the other labels.
    host::geom::Scale3d scale = labelScale;
    const Extents3d& measured = state.extents;
    const Point3d& at = state.insertionPoint;
    const double room = measured.maxPoint().x - measured.minPoint().x + symbolDistance;
    double width = (label.maxPoint().x - label.minPoint().x) * scale.sx;
    // A label wider than its symbol's room is squeezed across, never in height.
    if (room < width + 25 * unit) {
        // The margin shrinks with the label so that both together fill the room: with unit 1, room
        // 100 and width 175 the factor is 100 / 200 = 0.5, leaving 87.5 for the label and 12.5 for
        // the margin. scale.sx and width must change together, since x is computed from both.
        const double squeeze = room / (width + 25 * unit);
        scale.sx *= squeeze;
        width *= squeeze;
    }
    const double middle = (measured.minPoint().x + measured.maxPoint().x) / 2;
    // The symbol's extents are relative, so at.x brings their middle into the drawing; the last
    // term cancels the offset of the block's content from its base point. With at.x 1000, middle
    // 0, width 300 and a content edge at -20 in scale 1, x is 870 and the label covers 850 to
    // 1150.
    const double x = at.x + middle - width / 2 - label.minPoint().x * scale.sx;
    const double floorHeight = document->settings.LabelFloorHeight;
    // Default height, shared by the symbols of a storey since nothing of the symbol itself enters
    // it; the branches below replace it for particular symbols.
    double y = floorHeight * unit + baseHeight;
    if (measured.maxPoint().y > floorHeight)
        y = unit * measured.maxPoint().y + at.y + 40 * unit;
    else if (at.y > y)
        y = at.y - 40 * unit - (label.maxPoint().y - label.minPoint().y) * scale.sx;
    return TarvexInsert(block, Point3d(x, y, 0), 0.0, scale, host::geom::Vector3d::kZAxis,
                        layerNameOf(auxId));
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
    // Measured from the inserted reference, so these are drawing coordinates and no insertion
    // point is added, unlike in the consumer label.
    Extents3d drawn;
    if (block.isNull() || !getBlockContentExtents(block, label) ||
        !getBlockReferenceExtents(symbol.drawState.entityId, drawn))
        return {};
    const double height = (label.maxPoint().y - label.minPoint().y) * labelScale.sx;
    const double x = (drawn.minPoint().x + drawn.maxPoint().x) / 2;
    // Below the symbol the label's own height is taken off as well as the gap. With unit 1, a
    // symbol from 1000 to 1200 and a label height of 80, y is 1250 above or 870 below.
    const double y =
        above ? drawn.maxPoint().y + 50 * unit : drawn.minPoint().y - 50 * unit - height;
    return TarvexInsert(block, Point3d(x, y, 0), 0.0, labelScale, host::geom::Vector3d::kZAxis,
                        layerNameOf(auxId));
}

void CSgDrawing::drawLabels()
{
    // Has to live through the whole loop, because label blocks are looked up and loaded while the
    // symbols are visited.
    PrintLanguage language;
    // Both insert functions take their layer from auxId, so it is set before the first label.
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
        // The names are tried in order of preference: a part matching the first name wins even if
        // a part matching the second stands earlier in the list. At most one part is labelled per
        // call.
        for (const char* wanted : names)
            for (SG::tSymbol& part : parts->symbols)
                if (part.BlockName.Find(wanted) >= 0 && !part.drawState.entityId.isNull()) {
                    // The one scratch symbol is reused, so the values of the previous part must go
                    // before those of this part are filled in.
                    scratch.clear();
                    scratch.setBlockName(part.BlockName);
                    SG::tSymbolDrawState& state = scratch.drawState;
                    state.entityId = part.drawState.entityId;
                    state.pos = symbol.drawState.pos;
                    // The part is measured as drawn, relative to its own insertion point.
                    host::db::ObjectPtr<host::db::BlockReference> ref(state.entityId);
                    if (ref) {
                        // The consumer label adds the insertion point back, so the box is shifted
                        // to be relative to it: a part inserted at x 1000 and drawn from 950 to
                        // 1050 is stored as -50 to 50.
                        state.insertionPoint = ref->position();
                        ref.close();
                        if (getBlockReferenceExtents(state.entityId, state.extents))
                            translateExtents(state.extents, Point3d() - state.insertionPoint);
                    }
                    // With above false, a gas meter label goes below the part, away from the one
                    // the main symbol gets above itself.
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
                    // The data length is compared first, so that data of another size is not read
                    // as gas meter data.
                    if (symbol.isType(51) && symbol.getDataLength() == sizeof(SG::tGasMeterData) &&
                        symbol.getGasMeterData()->shutOff == 2)
                        labelPart(symbol, {"G_AH_GS", "G_AEH_GS"}, floor);
                    else if (symbol.isType(52))
                        labelPart(symbol, {"G_GS"}, floor);
                }
    }
}
