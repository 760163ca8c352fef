// CSgMultiGasMeter: the draw data of a multi gas meter, a row of gas meters side by side, one per
// flat, each with its riser up to its own level and a pipe across to the strand it supplies.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldBase.h"
#include "platform/cadkitdb/tLineSeg.h"

#include <memory>
#include <vector>

class CSgDrawing;

// One meter of the row, for one storey of one strand.
struct CSgMultiGasMeterSocket {
    SG::tStrangPos position;
    SG::tSymbol* symbol = nullptr;
    CSgDrawing* drawing = nullptr;
    int index = -1;
    // The meter's connection block ("G_VB"), where the main shut-off joins the row.
    host::db::ObjectId connectionBlock;
    // Meter outlet to riser top, and the line drawn for it.
    tLineSeg riserPipe;

    // Draws the riser when it has a length.
    void drawRiserPipe(SG::tSymbol& meter);
};

class CSgMultiGasMeter : public CSgMultiMeter<CSgMultiGasMeterSocket> {
public:
    CSgMultiGasMeter() : CSgMultiMeter(8192) {}
    ~CSgMultiGasMeter() override = default;

    // Keeps the drawing and the strands served; with `build` the sockets are found in the
    // scheme (a flat with its own main shut-off gets none), and the result is whether there
    // are any.
    bool prepare(CSgDrawing* owner, SG::tSymbol& symbol, bool build)
    {
        return prepareMeter(owner, symbol, build, 52);
    }
    // The meters side by side from the symbol's point; true when every meter was drawn with
    // its connection block.
    bool draw(SG::tSymbol& symbol, int flag);
    // Connects a chain part that begins at the main shut-off or at a strand entry.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbol& meter, SG::tSymbolEntity& part);

private:
    bool connectShutOff(SG::tSymbol& meter, SG::tSymbol& shutOff);
    bool connectStrand(SG::tSymbolChain& chain, SG::tSymbol& meter, const SG::tStrangPos& at);
};
