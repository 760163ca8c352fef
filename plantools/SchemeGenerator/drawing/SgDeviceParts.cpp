// Device chains: a chain part that begins at an assembly is connected by the assembly's draw
// data.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgGasMeter.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldHeating.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"
#include "plantools/SchemeGenerator/drawing/CSgMultiGasMeter.h"
#include "plantools/SchemeGenerator/drawing/CSgMultiWaterCounter.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

// Returns 1 only when a counter or meter has connected the chain; 0 also covers the manifolds, a
// symbol that holds other draw data, and unhandled kinds.
int CSgDrawing::drawDevicePart(EDeviceKind kind, SG::tSymbolChain& chain, SG::tSymbol& start,
                               SG::tSymbolEntity& second)
{
    switch (kind) {
    case EDeviceKind::kMainManifold:
        // The manifold's chains are drawn through its sockets; the part only makes its data.
        if (document->getTrade() == CSgFiler::kHeating)
            SgDraw::getDrawData<CSgManifoldHeating>(start);
        else
            SgDraw::getDrawData<CSgManifoldSanitary>(start);
        return 0;
    case EDeviceKind::kMultiWaterCounter: {
        auto* counter = SgDraw::getDrawData<CSgMultiWaterCounter>(start);
        if (!counter)
            return 0;
        // Several chains can start at one counter, so it is prepared only once, before the first
        // chain is connected.
        if (!counter->isPrepared())
            counter->prepare(this, start, false);
        return counter->connectChain(chain, start, second) ? 1 : 0;
    }
    case EDeviceKind::kMultiGasMeter: {
        CSgMultiGasMeter* meter = getMultiGasMeterDrawData(start);
        if (!meter)
            return 0;
        // Here the meter's `drawing` member serves as the mark that preparation has been done.
        if (!meter->drawing)
            meter->prepare(this, start, false);
        return meter->connectChain(chain, start, second) ? 1 : 0;
    }
    default:
        return 0;
    }
}

CSgGasMeter* CSgDrawing::getGasMeterDrawData(SG::tSymbol& symbol)
{
    return SgDraw::getDrawData<CSgGasMeter>(symbol);
}

// Creates the meter record on the first call, so asking for it can change the symbol.
CSgMultiGasMeter* CSgDrawing::getMultiGasMeterDrawData(SG::tSymbol& symbol)
{
    return SgDraw::getDrawData<CSgMultiGasMeter>(symbol);
}
