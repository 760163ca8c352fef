// CSgMultiWaterCounter: the draw data of a multi water counter, a row of water meters side by
// side on one header, each with its own pipe up to its level and across to the flat strand it
// supplies.
#pragma once

#include "plantools/SchemeGenerator/drawing/CSgManifoldBase.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "platform/cadkitdb/tLineSeg.h"

class CSgDrawing;

// One meter place of the counter, for one storey of one strand.
struct CSgMultiWaterCounterSocket {
    SG::tStrangPos position;
    SG::tSymbol* symbol = nullptr;
    CSgDrawing* drawing = nullptr;
    int index = -1;
    // The meter with its connection points, in the cold-water record.
    SgDraw::tArmature armature;
    SG::tAttrConn* current = nullptr;
    // Header point to riser top, and the line drawn for it.
    tLineSeg socketPipe;

    // The meter 200u up the socket pipe and the pipe on to the riser top; nothing when the
    // socket has no height.
    void drawMeter(SG::tSymbol& counter);
    // One armature block at the point: piped from the current connection (the header point
    // when there is none) to its inlet; its outlet becomes the current connection. Its id.
    host::db::ObjectId insertArmature(SG::tSymbol& counter, const host::geom::Point3d& point,
                                      double rotation, const CString& blockName, double factor);
};

class CSgMultiWaterCounter : public CSgMultiMeter<CSgMultiWaterCounterSocket> {
public:
    CSgMultiWaterCounter() : CSgMultiMeter(8) {}
    ~CSgMultiWaterCounter() override = default;

    // Keeps the drawing and the strands the counter serves; with `build` the sockets are found
    // in the scheme, and the result is whether there are any.
    bool prepare(CSgDrawing* owner, SG::tSymbol& symbol, bool build)
    {
        return prepareMeter(owner, symbol, build, SG::eWaterMeter);
    }
    // Sorts the sockets and draws the header between them; false without sockets.
    bool layout(SG::tSymbol& counter);
    // Connects a chain part that begins at the house connection or at a strand entry.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbol& counter, SG::tSymbolEntity& part);

private:
    bool connectHouseConnection(SG::tSymbol& counter, SG::tSymbol& house);
    bool connectStrand(SG::tSymbolChain& chain, SG::tSymbol& counter, SG::tSymbolEntity& part);
};
