// Steps of a draw around the scheme itself: the check of the symbol combinations with its
// question, the storey section along the foot of the scheme, and the hand-over points for the
// sheet and the usage units that other parts of the generator fill in.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/drafting/StoreySection.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <memory>

using host::db::ObjectId;
using host::geom::Point3d;

void CSgDrawing::drawStoreySection()
{
    if (layoutExtents.isEmpty())
        return;
    Point3d from = layoutExtents.minPoint();
    Point3d to = layoutExtents.maxPoint();
    for (int i = 0; i < storeyCount; ++i) {
        const SG::tStorey& storey = document->getStorey(i);
        if (storey.Height > 0) {
            from.y = to.y = storey.runtime[kBaseLevel];
            break;
        }
    }
    // The scheme's storey rows stand one on another from its first storey of positive height.
    drawGeschossSchnitt(from, from.distanceTo(to), 0, StoreyBands::Stacked);
}

bool CSgDrawing::checkCombinations(int mode)
{
    failedPosition.reset();
    CString message;
    if (validate(message, failedPosition))
        return true;
    if (mode != 0)
        return false;
    CString text = message.IsEmpty()
                       ? plantools::app::translate("Diese Kombination der Symbole wird nicht "
                                                   "unterstützt.")
                       : message;
    // The message box is all the user sees of the check: it says where the symbol sits.
    const SG::tSymbolPos& at = failedPosition;
    if (at.isValid() && at.storey < document->getStoreyCount() &&
        at.strand < document->getStrangCount()) {
        CString where;
        where.Format(plantools::app::translate("Etage \"%s\", Strang \"%s\", %s, Platz %d"),
                     document->storey(at.storey).Name.GetString(),
                     document->strangData(at.strand).Name.GetString(),
                     plantools::app::translate(at.side == 0 ? "links" : "rechts").GetString(),
                     at.slot + 1);
        text += "\n";
        text += where;
    }
    text += "\n\n";
    text += plantools::app::translate("Das wird zu einem nicht berechenbaren Netz führen.");
    text += "\n";
    text += plantools::app::translate("Soll das Schema trotzdem gezeichnet werden?");
    return AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDNO;
}

CSgDrawing::tSheetHook& CSgDrawing::sheetHook()
{
    static tSheetHook hook = [](CSgDrawing& drawing, const SG::tDrawOptions& options) {
        drawing.drawSheet(options);
    };
    return hook;
}

CSgDrawing::tStepHook& CSgDrawing::usageUnitsHook()
{
    static tStepHook hook;
    return hook;
}

void CSgDrawing::linkUsageUnits()
{
    if (document->getTrade() != CSgFiler::kSanitary)
        return;
    if (tStepHook& hook = usageUnitsHook())
        hook(*this);
}

bool CSgDrawing::drawSingleSymbol(SG::tSymbol& symbol, const SG::tSymbolPos& position)
{
    if (extentsKey.IsEmpty() && !prepare())
        return false;
    SG::tSymbolDrawState& state = symbol.drawState;
    const CString layer = getSymbolLayer(0, false, position.storey, "SYMBOLE");
    host::db::Database* db = host::db::workingDatabase();
    state.layerId = db && !layer.IsEmpty() ? db->findLayer(layer.str()) : ObjectId();
    const Point3d at(100, 100, 0);
    state.insertionPoint = at;
    state.pos = position;

    if (drawSymbol(symbol, 0) != 0) {
        // Multi-meters are shown by one meter of their kind.
        const char* representative = symbol.isType(SG::eMultiWaterCounter) ? "S_WWZ"
                                     : symbol.isType(53)                   ? "G_GZE"
                                                                           : nullptr;
        if (!representative)
            return !state.entityId.isNull();
        const ObjectId block = getSymbolBlock(representative, false);
        state.entityId =
            block.isNull() ? ObjectId()
                           : TarvexInsert(block, at, 0.0, {}, host::geom::Vector3d::kZAxis, layer);
        return !state.entityId.isNull();
    }
    const SG::tSymbolProps props = getSymbolProps(symbol);
    CString name = symbol.BlockName;
    host::geom::Scale3d scale = getSymbolScale(props.UseSymbolFactor, 0);
    Point3d where = at;
    if (symbol.isType(SG::eConnType)) {
        // A row of connections and a T-piece distribution are drawn with the plastic manifold.
        const int connType = getConnTypeIndex(symbol.BlockName);
        name = connType == 1 || connType == 3 ? "pex_starr" : "VV_L01";
        scale = unitScale;
        where = Point3d();
    } else if (name.IsEmpty()) {
        return false;
    }
    const ObjectId block = getSymbolBlock(name, props.Explode != 0);
    state.entityId = block.isNull() ? ObjectId()
                                    : TarvexInsert(block, where, 0.0, scale,
                                                   host::geom::Vector3d::kZAxis, layer);
    return !state.entityId.isNull();
}
