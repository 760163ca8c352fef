// Device chains: a chain part that begins at an assembly is connected by the assembly's draw
// data.
#include "plantools/SchemeGenerator/CSgMultiWaterCounter.h"
#include "plantools/SchemeGenerator/SgDrawing.h"

int CSgDrawing::drawDevicePart(EDeviceKind kind, SG::tSymbolChain& chain, SG::tSymbol& start,
                               SG::tSymbolEntity& second)
{
    switch (kind) {
    case EDeviceKind::kMultiWaterCounter: {
        auto* counter = SgDraw::getDrawData<CSgMultiWaterCounter>(start);
        if (!counter)
            return 0;
        if (!counter->isPrepared())
            counter->prepare(this, start, false);
        return counter->connectChain(chain, start, second) ? 1 : 0;
    }
    default:
        return 0;
    }
}
